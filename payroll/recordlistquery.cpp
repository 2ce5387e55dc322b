/*
 * Serves the production-record lists and editors: amount arithmetic, employee lookup by code,
 * number text for edit boxes, and the list's SQL. ProdListQuery builds every statement from the
 * ProdListDesc it points to (table, column names, query kinds and side kinds). list() joins the
 * department restriction, the date period, the chosen query condition and an optional side
 * condition. readSideValues reads the values offered for one side kind, dropping duplicates by
 * case and sorting them in Chinese order.
 */
#include "recordlistquery.h"

#include "core/chineseorder.h"
#include "core/database.h"
#include "core/dbaccess.h"
#include "core/deptrestriction.h"
#include "core/emptydate.h"
#include "core/sqldialect.h"
#include "core/tabledesc.h"

#include <QSet>

namespace prodlist {

QString allRowCaption() {
    return QStringLiteral("全  部");
}

Money amountOf(Money quantity, Money price) {
    // An invalid quantity or price makes the amount invalid, rather than treating it as zero.
    if (!quantity.isValid() || !price.isValid())
        return Money::invalid();
    // The product is formed as a decimal and converted back to Money.
    return (quantity.toDecimal() * price.toDecimal()).toMoney();
}

Money amountLimit() {
    // amounts below it keep all four decimals exactly on every path to the database
    return Money::fromYuan(100000000000LL);
}

// The code is trimmed, and the lowest F_ID wins when codes repeat. Failed, NoRow and Found tell a
// read error apart from an unknown code.
Db::Lookup::Status findEmployee(const QString &code, Employee *out) {
    QList<QVariantList> rows;
    if (!Db::readAll(
             QStringLiteral(
                 "select F_code, F_name, F_dept from t_employee where F_code = ? order by F_ID limit 1"),
             {code.trimmed()}, &rows)
             .ok)
        return Db::Lookup::Failed;
    if (rows.isEmpty())
        return Db::Lookup::NoRow;
    const QVariantList &row = rows.first();
    *out = Employee{row.value(0).toString(), row.value(1).toString(), row.value(2).toString()};
    return Db::Lookup::Found;
}

QString editText(Money value, int minDecimals) {
    // Trailing zeros beyond minDecimals are dropped, and the dot too if nothing follows it. For
    // example, 12.5 gives "12.5000"; with minDecimals 2 it becomes "12.50", with 0 it becomes
    // "12.5", and 3 with 0 becomes "3".
    QString text = value.toString(4);
    const int dot = text.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return text;
    const int keep = qBound(0, minDecimals, 4);
    while (text.size() > dot + 1 + keep && text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

int fixedDecimals(const QString &format) {
    const int dot = format.indexOf(QLatin1Char('.'));
    // Counts the zeros after the first dot, so "#,##0.00" gives 2 and "0.0#" gives 1; a format
    // with no dot gives 0.
    return dot < 0 ? 0 : int(format.mid(dot + 1).count(QLatin1Char('0')));
}

SqlPart ProdListQuery::list(const ProdListFilter &filter) const {
    const ProdListDesc &d = *m_desc;
    SqlPart q;
    // The always-true "(1=1)" gives the conditions added after it a WHERE clause to join.
    q.sql = QStringLiteral("select * from %1 where (1=1) ").arg(d.table->table());
    q.add(deptRestriction(d.deptColumn));
    q.add(dateConditions(filter.from, filter.to));
    q.add(queryCondition(filter.queryKind, filter.queryText));
    if (filter.side)
        q.add(sideCondition(filter.sideKind, *filter.side));
    // Rows are ordered by date, then employee code, then key, so records on the same day keep a
    // stable order.
    q.sql += QStringLiteral("order by %1,%2,%3").arg(d.dateColumn, d.empCodeColumn, d.table->key());
    return q;
}

SqlPart ProdListQuery::dateConditions(const std::optional<QDate> &from,
                                      const std::optional<QDate> &to) const {
    SqlPart part;
    part.andPeriod(m_desc->dateColumn, from, to);
    return part;
}

SqlPart ProdListQuery::queryCondition(int kind, const QString &text) const {
    SqlPart part;
    // An out-of-range kind adds no condition, so the list is not filtered by query text.
    if (kind < 0 || kind >= m_desc->queryKinds.size())
        return part;
    const QueryKind &k = m_desc->queryKinds.at(kind);
    return part.andLike(k.column, text.trimmed(), k.match);
}

SqlPart ProdListQuery::sideCondition(int kind, const QString &value) const {
    SqlPart part;
    if (kind < 0 || kind >= m_desc->sideKinds.size())
        return part;
    return part.andEquals(m_desc->sideKinds.at(kind).column, value);
}

SqlPart ProdListQuery::sideValues(int kind) const {
    SqlPart part;
    if (kind < 0 || kind >= m_desc->sideKinds.size())
        return part;
    const SideKind &k = m_desc->sideKinds.at(kind);
    // distinct over the stored text: a case-folding comparison on every row would cost more than
    // the reading itself on a server
    part.sql = QStringLiteral("select distinct %1 as F_name from %2 where (%1 <> '') ")
                   .arg(Database::dialect().storedText(k.column), m_desc->table->table());
    if (k.inService)
        part.andWhere(m_desc->empCodeColumn +
                      QStringLiteral(" in (select F_code from t_employee where F_useFlag = 0)"));
    part.add(deptRestriction(m_desc->deptColumn));
    return part;
}

QStringList ProdListQuery::readSideValues(int kind, bool *ok) const {
    const SqlPart q = sideValues(kind);
    QList<QVariantList> rows;
    // An invalid kind gives an empty statement, which is not run and reports false through ok.
    const bool read = !q.isEmpty() && Db::readAll(q.sql, q.binds, &rows).ok;
    if (ok)
        *ok = read;
    QStringList values;
    QSet<QString> seen;
    for (const QVariantList &row : std::as_const(rows)) {
        const QString v = row.value(0).toString();
        // Values that differ only by case are listed once, under the spelling read first.
        if (!seen.contains(v.toCaseFolded())) {
            seen.insert(v.toCaseFolded());
            values << v;
        }
    }
    ChineseOrder::sort(values);
    return values;
}

QStringList ProdListQuery::queryKindCaptions() const {
    QStringList items;
    for (const QueryKind &k : m_desc->queryKinds)
        items << k.caption;
    return items;
}

QStringList ProdListQuery::sideKindCaptions() const {
    QStringList items;
    for (const SideKind &k : m_desc->sideKinds)
        items << k.caption;
    return items;
}

} // namespace prodlist
