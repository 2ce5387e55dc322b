/*
 * Builds the SQL for the process table wg_WorkingProduct from the filter bar's values, and the
 * report's master and detail data. kKinds ties each QueryKind index to its caption, column and
 * match mode, so its rows must follow the enum's order. filterCondition is shared by the product,
 * process and report statements, so the two lists and the report agree on which processes pass.
 * Column names go into the statement text only from kKinds or a fixed list.
 */
#include "productquery.h"

#include "payrolltables.h"

#include "core/database.h"
#include "core/dbaccess.h"
#include "core/sqldialect.h"

#include <QHash>

namespace goods {

namespace {

struct KindDef {
    const char *caption;
    const char *column;
    SqlPart::Match match;
};

// A kind's index selects its row, so this table and QueryKind must keep the same order.
const KindDef kKinds[] = {
    {"工序编号", "F_gxCode", SqlPart::Match::StartsWith},
    {"工序名称", "F_Name", SqlPart::Match::Contains},
    {"产品名称", "F_GoodName", SqlPart::Match::StartsWith},
    {"产品类型", "F_type", SqlPart::Match::StartsWith},
    {"产品规格", "F_spec", SqlPart::Match::StartsWith},
    {"工序工价", "F_Price", SqlPart::Match::Exactly},
};
constexpr int kKindCount = int(sizeof(kKinds) / sizeof(kKinds[0]));

} // namespace

QStringList queryKinds() {
    QStringList out;
    for (const KindDef &k : kKinds)
        out << QString::fromUtf8(k.caption);
    return out;
}

QString queryColumn(int kind) {
    // Guards NoQuery (-1) and any index past the table.
    if (kind < 0 || kind >= kKindCount)
        return QString();
    return QString::fromLatin1(kKinds[kind].column);
}

std::optional<Money> filterPrice(const QString &text) {
    if (text.trimmed().isEmpty())
        return Money();
    return Money::parse(text);
}

SqlPart filterCondition(const Filter &filter) {
    SqlPart part;
    if (!filter.includeStopped)
        part.andWhere(QStringLiteral("F_UseFlag = 0"));
    // NoQuery or an out-of-range kind adds nothing beyond the stopped condition.
    if (filter.kind < 0 || filter.kind >= kKindCount)
        return part;
    if (filter.kind == ByPrice) {
        const std::optional<Money> price = filterPrice(filter.text);
        if (price)
            part.andWhere(QStringLiteral("F_Price = ?"), {price->toSqlValue()});
        else
            part.andWhere(QStringLiteral("1 = 0"));
        return part;
    }
    return part.andLike(queryColumn(filter.kind), filter.text.trimmed(), kKinds[filter.kind].match);
}

SqlPart productsQuery(const Filter &filter) {
    SqlPart q;
    // distinct gives one row per product name.
    q.sql = QStringLiteral("select distinct F_GoodName from wg_WorkingProduct where (F_GoodName <> '') ");
    q.add(filterCondition(filter));
    q.sql += QStringLiteral("order by F_GoodName");
    return q;
}

SqlPart processesQuery(const Filter &filter, const QString &goodName) {
    SqlPart q;
    q.sql = QStringLiteral("select * from wg_WorkingProduct where (1=1) ");
    q.add(filterCondition(filter));
    if (goodName.isEmpty())
        q.andWhere(QStringLiteral("1 = 0"));
    else
        q.andEquals(QStringLiteral("F_GoodName"), goodName);
    q.sql += QStringLiteral("order by F_Code");
    return q;
}

SqlPart allProcessesQuery(const Filter &filter) {
    SqlPart q;
    q.sql = QStringLiteral("select * from wg_WorkingProduct where (F_GoodName <> '') ");
    q.add(filterCondition(filter));
    q.sql += QStringLiteral("order by F_GoodName, F_Code");
    return q;
}

// A column name cannot be bound, so it is checked case-insensitively against a fixed list and the
// list's own spelling goes into the text. An unknown column leaves sql empty.
SqlPart distinctValues(const QString &column) {
    SqlPart q;
    static const QStringList allowed{QStringLiteral("F_GoodName"), QStringLiteral("F_type"),
                                     QStringLiteral("F_spec"), QStringLiteral("F_unit")};
    for (const QString &c : allowed)
        if (c.compare(column, Qt::CaseInsensitive) == 0)
            q.sql = QStringLiteral("select distinct %1 from wg_WorkingProduct where (%1 <> '')").arg(c);
    return q;
}

SqlPart copySourceQuery(const QString &goodName) {
    SqlPart q;
    q.sql = QStringLiteral("select * from wg_WorkingProduct where F_GoodName = ? order by F_Code");
    q.binds << goodName;
    return q;
}

SqlPart assistantQuery(const AssistantFilter &filter) {
    SqlPart q;
    // tempWageItem's F_Code is converted to an integer through the dialect so it can be compared
    // with the process key F_ID.
    q.sql =
        QStringLiteral("select * from wg_WorkingProduct where (not (F_ID in (select %1 from tempWageItem))) ")
            .arg(Database::dialect().toInt(QStringLiteral("F_Code")));
    if (!filter.gxCode.trimmed().isEmpty())
        q.andLike(QStringLiteral("F_gxCode"), filter.gxCode.trimmed(), SqlPart::Match::StartsWith);
    if (!filter.goodName.trimmed().isEmpty())
        q.andEquals(QStringLiteral("F_GoodName"), filter.goodName.trimmed());
    if (!filter.type.trimmed().isEmpty())
        q.andLike(QStringLiteral("F_type"), filter.type.trimmed(), SqlPart::Match::StartsWith);
    q.sql += QStringLiteral("order by F_Code");
    return q;
}

bool processReport(const Filter &filter, const QStringList &products, ReportData *data) {
    const SqlPart q = allProcessesQuery(filter);
    QList<QVariantList> rows;
    QStringList fields;
    const bool ok = Db::readAll(q.sql, q.binds, &rows, &fields).ok;
    if (!ok)
        rows.clear();
    ReportDataSet processes(QStringLiteral("frxDD"), fields, rows);
    // each product's count and price sum, exact in four places
    const int nameAt = processes.columnIndex(QStringLiteral("F_GoodName"));
    const int priceAt = processes.columnIndex(QStringLiteral("F_Price"));
    QHash<QString, QPair<int, Money>> totals;
    for (const QVariantList &r : std::as_const(rows)) {
        // Totals are keyed by the lower-cased name and looked up the same way, so 'Abc' rows count
        // toward a listed 'ABC'. For example, two processes priced 1.5 and 2.25 give F_Count 2 and
        // a sum of 3.75, written with four places.
        auto &t = totals[r.value(nameAt).toString().toLower()];
        ++t.first;
        // A price that does not convert adds 0 but still counts as a process.
        t.second += Money::fromVariant(r.value(priceAt)).value_or(Money());
    }
    ReportDataSet main(
        QString::fromLatin1(kReportMainSet),
        {QStringLiteral("F_GoodName"), QStringLiteral("F_Count"), QStringLiteral("F_PriceSum")});
    for (const QString &name : products) {
        // A product with no process row gets count 0 and a zero sum.
        const auto t = totals.value(name.toLower(), qMakePair(0, Money()));
        main.rows << QVariantList{name, t.first, t.second.toString(4)};
    }
    processes.showKinds(processTable());
    *data = ReportData(main);
    data->add(processes);
    // Each detail row belongs to the master row with the same F_GoodName.
    data->link(processes.name, main.name, QStringLiteral("F_GoodName"));
    return ok;
}

} // namespace goods
