#include "totalstats.h"

#include "core/database.h"
#include "core/dbaccess.h"
#include "core/money.h"
#include "core/sqldialect.h"
#include "core/transaction.h"

#include <QSqlError>
#include <QSqlQuery>

namespace stats {

namespace {

// The date of every total row that is not a total by day; no grid shows it.
const QString kTotalDate = QStringLiteral("'2008-08-14'");

DbError failure(const Db::Result &r) {
    return r.error;
}

// Amounts and quantities below this many yuan (or units) are averaged set-wise: their
// ten-thousandths times 10 000 stay within 64-bit integers.
const QString kSetWiseLimit = QStringLiteral("90000000000");

// The values a total row is made of, each as an expression or as the name of a level below.
struct TotalValues {
    QString sq, sa; // the quantity and amount sums
    QString qu, au; // the same in whole ten-thousandths
    QString d, r;   // au × 10 000 ÷ qu: quotient and remainder, truncated toward zero on either engine
    QString small;  // true when qu and au hold the sums
};

// The columns of a total row after its group's columns: the sums, and the average price in
// ten-thousandths (au × 10 000 ÷ qu rounded half to even; au when qu is 0) as money.
QString totalColumns(const TotalValues &v) {
    const QString price =
        QStringLiteral(
            "case when %1 = 0 then %2 else %3 + case when 2 * abs(%4) > abs(%1) or (2 * abs(%4) = "
            "abs(%1) and %3 % 2 <> 0) then case when (%2 < 0) = (%1 < 0) then 1 else -1 end else 0 "
            "end end")
            .arg(v.qu, v.au, v.d, v.r);
    return QStringLiteral(
               "case when %1 then %2 / 10000.0 else %3 end as F_Amount, "
               "case when %1 then (%4) / 10000.0 else 0 end as F_Price, "
               "case when %1 then %5 / 10000.0 else %6 end as F_totalprice, '' as F_mem, 1 as F_flag")
        .arg(v.small, v.qu, v.sq, price, v.au, v.sa);
}

} // namespace

QString TotalsDesc::copySelect() const {
    QStringList list;
    for (const Fill &f : copyFill)
        list << f.expr + QStringLiteral(" as ") + f.column;
    return QStringLiteral("select ") + list.join(QStringLiteral(", ")) + QLatin1Char(' ') + copyFrom;
}

QString TotalMode::text() const {
    QString t = caption;
    t.remove(QLatin1Char(' '));
    return t;
}

SqlPart TotalsBuilder::records(const FilterValues &values) const {
    SqlPart q;
    q.add(m_desc->copySelect());
    q.add(StatQuery(m_desc->stat).conditions(values));
    if (!m_desc->stat.orderBy.isEmpty())
        q.add(m_desc->stat.orderBy);
    return q;
}

SqlPart TotalsBuilder::grouped(int mode, const QString &sums, const FilterValues &values,
                               bool ordered) const {
    if (mode <= 0 || mode >= m_desc->modes.size())
        return {};
    const QStringList &keys = m_desc->modes.at(mode).groupBy;
    QStringList others = keys;
    others.removeAll(QStringLiteral("F_datetime"));
    const bool byDay = others.size() != keys.size();
    const QString by = keys.join(QStringLiteral(", "));
    SqlPart q;
    q.add(
        QStringLiteral("select %1 as F_datetime, %2, %3 from (")
            .arg(byDay ? QStringLiteral("F_datetime") : kTotalDate, others.join(QStringLiteral(", ")), sums));
    q.add(m_desc->copySelect());
    q.add(StatQuery(m_desc->stat).conditions(values));
    q.add(QStringLiteral(") src group by %1").arg(by));
    if (ordered)
        q.add(QStringLiteral(" order by %1").arg(by));
    return q;
}

SqlPart TotalsBuilder::aggregate(int mode, const FilterValues &values) const {
    return grouped(mode, QStringLiteral("sum(F_Amount) as sq, sum(F_totalprice) as sa"), values);
}

SqlPart TotalsBuilder::totals(int mode, const FilterValues &values) const {
    if (mode <= 0 || mode >= m_desc->modes.size())
        return {};
    // Each group's sums in whole ten-thousandths (qu, au) where they are small enough for it; a
    // larger group keeps its sums and price 0 for finishLargeTotals.
    const QString small =
        QStringLiteral("abs(sum(F_Amount)) < %1 and abs(sum(F_totalprice)) < %1").arg(kSetWiseLimit);
    const QString qu = QStringLiteral("cast(round(sum(F_Amount) * 10000) as bigint)");
    const QString au = QStringLiteral("cast(round(sum(F_totalprice) * 10000) as bigint)");
    if (!Database::dialect().layersKeepOrder())
        return grouped(mode,
                       totalColumns({QStringLiteral("sum(F_Amount)"), QStringLiteral("sum(F_totalprice)"), qu,
                                     au, QStringLiteral("(%1 * 10000 / %2)").arg(au, qu),
                                     QStringLiteral("(%1 * 10000 % %2)").arg(au, qu), small}),
                       values);
    // Where every mention of an expression is worked out again, each value is worked out once,
    // a level further out than the values it needs.
    QStringList others = m_desc->modes.at(mode).groupBy;
    others.removeAll(QStringLiteral("F_datetime"));
    SqlPart q;
    q.add(QStringLiteral("select F_datetime, %1, %2 from (select g.*, (au * 10000) / nullif(qu, 0) as d, "
                         "(au * 10000) % nullif(qu, 0) as r from (")
              .arg(others.join(QStringLiteral(", ")),
                   totalColumns({QStringLiteral("sq"), QStringLiteral("sa"), QStringLiteral("qu"),
                                 QStringLiteral("au"), QStringLiteral("d"), QStringLiteral("r"),
                                 QStringLiteral("qu is not null")})));
    q.add(grouped(
        mode,
        QStringLiteral("sum(F_Amount) as sq, sum(F_totalprice) as sa, case when %1 then %2 end as qu, "
                       "case when %1 then %3 end as au")
            .arg(small, qu, au),
        values, false));
    q.add(
        QStringLiteral(") g) h order by %1").arg(m_desc->modes.at(mode).groupBy.join(QStringLiteral(", "))));
    return q;
}

QString TotalsBuilder::totalsInto(int mode) const {
    QStringList others = m_desc->modes.at(mode).groupBy;
    others.removeAll(QStringLiteral("F_datetime"));
    return QStringLiteral("tempShengchanRec (F_datetime, %1, F_Amount, F_Price, F_totalprice, F_mem, F_flag)")
        .arg(others.join(QStringLiteral(", ")));
}

DbError TotalsBuilder::build(int mode, const FilterValues &values) const {
    if (mode <= 0 || mode >= m_desc->modes.size())
        return {};
    Transaction t(Database::db());
    if (!t.active())
        return t.error();
    Db::Result r = Db::exec(Database::dialect().emptyScratch(QStringLiteral("tempShengchanRec")));
    if (!r)
        return failure(r);
    r = Db::insertSelect(totalsInto(mode), totals(mode, values));
    if (!r)
        return failure(r);
    const DbError e = finishLargeTotals();
    if (e.isError())
        return e;
    if (!t.commit())
        return t.error();
    return {};
}

DbError finishLargeTotals() {
    QList<QVariantList> rows;
    // such a row has price 0 until it is finished: the cheap test first
    const QString read =
        QStringLiteral("select F_ID, F_Amount, F_totalprice from tempShengchanRec where F_flag = 1 and "
                       "F_Price = 0 and (abs(F_totalprice) >= %1 or abs(F_Amount) >= %1)")
            .arg(kSetWiseLimit);
    const Db::Result big = Db::readAll(read, {}, &rows);
    if (!big)
        return big.error;
    if (rows.isEmpty())
        return {};
    const QString write = QStringLiteral(
        "update tempShengchanRec set F_Amount = ?, F_Price = ?, F_totalprice = ? where F_ID = ?");
    QSqlQuery w(Database::db());
    if (!w.prepare(write))
        return DbError::fromSql(w.lastError(), write);
    for (const QVariantList &row : std::as_const(rows)) {
        const Money amount = Money::fromVariant(row.value(1)).value_or(Money::invalid());
        const Money total = Money::fromVariant(row.value(2)).value_or(Money::invalid());
        Money price = total;
        if (!amount.isZero()) {
            const std::optional<Decimal> quotient = total.dividedBy(amount.toDecimal());
            price = quotient ? quotient->toMoney() : Money::invalid();
        }
        if (!amount.isValid() || !total.isValid() || !price.isValid())
            return DbError::make(DbError::Other, QStringLiteral("汇总数值超出范围"), write);
        Db::bindAll(w, {amount.toSqlValue(), price.toSqlValue(), total.toSqlValue(), row.value(0)});
        if (!w.exec())
            return DbError::fromSql(w.lastError(), write);
    }
    return {};
}

const TotalsDesc &pieceTotalsDesc() {
    static const TotalsDesc d = [] {
        using M = SqlPart::Match;
        TotalsDesc t;
        StatDesc &s = t.stat;
        s.caption = QStringLiteral("生产计件汇总统计列表");
        s.objectName = QStringLiteral("TFrmSCJJtotalTJ");
        s.layoutKey = QStringLiteral("scjjtotaltj");
        s.deptColumn = QStringLiteral("sc.F_Dept");
        s.periodColumn = QStringLiteral("sc.F_DateTime");
        Filter goods = comboFilter(QStringLiteral("cbbGoodName"), QStringLiteral("产品名称"),
                                   QStringLiteral("wp.F_goodName"), M::Contains,
                                   QStringLiteral("select distinct F_GoodName from wg_WorkingProduct "
                                                  "where F_GoodName <> ''"));
        goods.listOnFocus = false;
        s.filters = {
            employeeFilter(QStringLiteral("sc.F_EmpCode"), QStringLiteral("sc.F_EmpName")),
            deptFilter(QStringLiteral("sc.F_Dept")),
            textFilter(QStringLiteral("edtSCcode"), QStringLiteral("生产单号"),
                       QStringLiteral("sc.F_ShengChanCode"), M::StartsWith),
            comboFilter(QStringLiteral("cbbGxName"), QStringLiteral("工序名称"), QStringLiteral("wp.F_Name"),
                        M::Exactly,
                        QStringLiteral("select distinct F_Name from wg_WorkingProduct where F_Name <> ''")),
            goods,
        };
        s.orderBy = QStringLiteral("order by sc.F_DateTime, sc.F_EmpCode, sc.F_ID");
        s.columns = {{QStringLiteral("F_DateTime"), QStringLiteral("生产日期"), 78},
                     {QStringLiteral("F_EmpCode"), QStringLiteral("员工编号"), 62},
                     {QStringLiteral("F_EmpName"), QStringLiteral("员工姓名"), 62},
                     {QStringLiteral("F_Dept"), QStringLiteral("部门"), 80},
                     {QStringLiteral("F_gxcode"), QStringLiteral("工序编号"), 62},
                     {QStringLiteral("F_Name"), QStringLiteral("工序名称"), 100},
                     {QStringLiteral("F_goodName"), QStringLiteral("商品名称"), 100},
                     {QStringLiteral("F_Amount"), QStringLiteral("数量"), 72, NumberKind::Amount},
                     {QStringLiteral("F_Price"), QStringLiteral("平均单价"), 72, NumberKind::Price},
                     {QStringLiteral("F_totalprice"), QStringLiteral("计件金额"), 90, NumberKind::Total}};
        s.reportTemplate = QStringLiteral("frSCJJtotalTJ");
        s.variables = {QStringLiteral("memoCaption")};
        s.exportTitle = QStringLiteral("生产计件汇总统计列表");
        s.credit = QStringLiteral("制作：澜禾软件  ");
        t.copyFill = {{QStringLiteral("F_datetime"), QStringLiteral("substr(sc.F_DateTime, 1, 10)")},
                      {QStringLiteral("F_empCode"), QStringLiteral("sc.F_EmpCode")},
                      {QStringLiteral("F_empName"), QStringLiteral("sc.F_EmpName")},
                      {QStringLiteral("F_dept"), QStringLiteral("sc.F_Dept")},
                      // product and process as the process list now defines them
                      {QStringLiteral("F_goodName"), QStringLiteral("coalesce(wp.F_goodName, '')")},
                      {QStringLiteral("F_gxcode"), QStringLiteral("coalesce(wp.F_gxCode, '')")},
                      {QStringLiteral("F_Name"), QStringLiteral("coalesce(wp.F_Name, '')")},
                      {QStringLiteral("F_Amount"), QStringLiteral("sc.F_Amount")},
                      {QStringLiteral("F_Price"), QStringLiteral("sc.F_Price")},
                      {QStringLiteral("F_totalprice"), QStringLiteral("sc.F_TotalPrice")},
                      {QStringLiteral("F_mem"), QStringLiteral("sc.F_Mem")},
                      {QStringLiteral("F_flag"), QStringLiteral("0")}};
        t.copyFrom = QStringLiteral("from wg_ShengChanRec as sc left join wg_WorkingProduct as wp on "
                                    "sc.F_gxID = wp.F_ID where (1=1) ");
        const QStringList process{QStringLiteral("F_gxcode"), QStringLiteral("F_Name")};
        const QStringList product = QStringList{QStringLiteral("F_goodName")} + process;
        const QStringList employee =
            QStringList{QStringLiteral("F_empCode"), QStringLiteral("F_empName"), QStringLiteral("F_dept")} +
            product;
        const QStringList people{QStringLiteral("F_DateTime"), QStringLiteral("F_EmpCode"),
                                 QStringLiteral("F_EmpName"), QStringLiteral("F_Dept")};
        t.modes = {
            {QStringLiteral("生产明细"), {}, {}},
            {QStringLiteral("生产日期"), QStringList{QStringLiteral("F_datetime")} + employee, {}},
            {QStringLiteral("员工编码"), employee, {QStringLiteral("F_DateTime")}},
            {QStringLiteral("产品名称"), product, people},
            {QStringLiteral("工序编码"), process, people + QStringList{QStringLiteral("F_goodName")}},
        };
        t.printTitle = QStringLiteral("生产计件汇总统计列表");
        t.exportTitle = QStringLiteral("生产计件汇总统计列");
        return t;
    }();
    return d;
}

} // namespace stats
