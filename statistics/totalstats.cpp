/*
 * Turns a totals description into SQL and reads its grouped rows. copySelect writes the copyFill
 * pairs as a select over copyFrom. records() adds the StatQuery conditions and the order to that
 * select, and aggregate() wraps it as a subquery grouped by the mode's columns, summing quantity
 * and amount. read() runs the aggregate and reshapes each row, replacing the placeholder price
 * with amount ÷ quantity computed exactly in Money units. On any failure, out is left empty. The
 * file also builds the piece-rate totals description over wg_ShengChanRec left-joined to
 * wg_WorkingProduct.
 */
#include "totalstats.h"

#include "core/dbaccess.h"
#include "core/money.h"

namespace stats {

namespace {

// The date of every total row that is not a total by day; no grid shows it.
const QString kTotalDate = QStringLiteral("'2008-08-14'");

// A number of a total row as the grid holds it, as a result read from the embedded file holds
// money: a double where its shortest form gives back the amount exactly (fifteen digits at
// most), else the exact decimal text. The grid reads either back into money as it was.
QVariant cellOf(Money m) {
    // The limit is 10^15 units. Below it, the amount goes into the grid as a double; at 10^15 or
    // beyond, it goes as the exact SQL value.
    constexpr qint64 kExactDouble = 1000000000000000LL;
    if (m.units() > -kExactDouble && m.units() < kExactDouble)
        return m.toDecimal().toDouble();
    return m.toSqlValue();
}

// amount ÷ quantity rounded once, half to even, to four places, worked out exactly in whole
// ten-thousandths; the amount when the quantity is 0. Invalid when it leaves the money range.
Money averagePrice(Money quantity, Money amount) {
    // A zero quantity gives the amount itself as the price, so no division by zero happens.
    if (quantity.isZero())
        return amount;
    // n scales the amount by kUnitsPerYuan, so the quotient comes out in units again; __int128
    // keeps that product from overflowing. For example, 10.0000 over 3.0000 gives n = 100000 ×
    // 10000 and d = 30000, so q = 33333 with r = 10000; twice the rest is 20000 < 30000, so the
    // price is 3.3333.
    const __int128 n = __int128(amount.units()) * Money::kUnitsPerYuan;
    const __int128 d = quantity.units();
    __int128 q = n / d; // truncated toward zero
    const __int128 r = n % d;
    const __int128 twiceRest = 2 * (r < 0 ? -r : r);
    const __int128 divisor = d < 0 ? -d : d;
    // Truncation went toward zero, so rounding moves q away from zero: up when n and d share a
    // sign, down otherwise. Ties go to an even q. For example, 0.0003 over 2 gives q = 1 with an
    // exact half, so q becomes 2 (0.0002), while 0.0001 over 2 stays at 0.
    if (twiceRest > divisor || (twiceRest == divisor && q % 2 != 0))
        q += (n < 0) == (d < 0) ? 1 : -1;
    // Anything past qint64's maximum is refused, and so is its minimum.
    if (q > std::numeric_limits<qint64>::max() || q <= std::numeric_limits<qint64>::min())
        return Money::invalid();
    return Money::fromUnits(qint64(q));
}

// A sum as money; NULL (a group of records without the number) counts as 0.
std::optional<Money> sumOf(const QVariant &v) {
    // A value that does not convert to money gives nullopt, which makes read fail with the range
    // error.
    if (v.isNull())
        return Money();
    return Money::fromVariant(v);
}

} // namespace

// For example, the pair F_flag and 0 gives "0 as F_flag". The pairs are joined with commas and
// followed by copyFrom, so copyFrom must begin with from.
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

// The plain records in the description's order, with no grouping; the conditions come from the
// same StatQuery as the aggregate's.
SqlPart TotalsBuilder::records(const FilterValues &values) const {
    SqlPart q;
    q.add(m_desc->copySelect());
    q.add(StatQuery(m_desc->stat).conditions(values));
    if (!m_desc->stat.orderBy.isEmpty())
        q.add(m_desc->stat.orderBy);
    return q;
}

// Mode 0 or an out-of-range mode gives an empty statement. F_datetime is taken out of the keys:
// when it was present, each group keeps its day; otherwise every row gets kTotalDate. The sums and
// the 0 price come last in the select, which read's shape relies on. For example, the piece-rate
// mode 产品名称 groups and orders by F_goodName, F_gxcode and F_Name.
SqlPart TotalsBuilder::aggregate(int mode, const FilterValues &values) const {
    if (mode <= 0 || mode >= m_desc->modes.size())
        return {};
    const QStringList &keys = m_desc->modes.at(mode).groupBy;
    QStringList others = keys;
    others.removeAll(QStringLiteral("F_datetime"));
    const bool byDay = others.size() != keys.size();
    const QString by = keys.join(QStringLiteral(", "));
    SqlPart q;
    q.add(QStringLiteral("select %1 as F_datetime, %2, sum(F_Amount) as F_Amount, 0 as F_Price, "
                         "sum(F_totalprice) as F_totalprice from (")
              .arg(byDay ? QStringLiteral("F_datetime") : kTotalDate, others.join(QStringLiteral(", "))));
    q.add(m_desc->copySelect());
    q.add(StatQuery(m_desc->stat).conditions(values));
    q.add(QStringLiteral(") src group by %1 order by %1").arg(by));
    return q;
}

// out is cleared first and assigned only after a successful read, so mode 0 or any error leaves it
// empty.
DbError TotalsBuilder::read(int mode, const FilterValues &values, TotalRows *out) const {
    out->fields.clear();
    out->rows.clear();
    if (mode <= 0 || mode >= m_desc->modes.size())
        return {};
    const SqlPart q = aggregate(mode, values);
    // each row as it is read: its last three values are the quantity's sum, the price's place
    // and the amount's sum
    const auto shape = [&q](QVariantList &row) {
        const qsizetype amountAt = row.size() - 1;
        const std::optional<Money> quantity = sumOf(row.at(amountAt - 2));
        const std::optional<Money> amount = sumOf(row.at(amountAt));
        // A sum that is not money, or a price out of range, leaves the price invalid, and the row
        // returns an error that carries the statement's SQL.
        const Money price = quantity && amount ? averagePrice(*quantity, *amount) : Money::invalid();
        if (!price.isValid())
            return DbError::make(DbError::Other, QStringLiteral("合计超出金额的范围（约 ±922 万亿）"), q.sql);
        // *quantity is used only after the check, since a valid price needs both sums present.
        row[amountAt - 2] = cellOf(*quantity);
        row[amountAt - 1] = cellOf(price);
        row[amountAt] = cellOf(*amount);
        return DbError();
    };
    TotalRows read;
    const Db::Result r = Db::readAll(q.sql, q.binds, &read.rows, &read.fields, shape);
    if (!r)
        return r.error;
    *out = std::move(read);
    return {};
}

const TotalsDesc &pieceTotalsDesc() {
    // The period and department columns carry the sc alias because the copied select joins
    // wg_ShengChanRec to wg_WorkingProduct.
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
        // Setting listOnFocus to false sends the product list to buildFilters' immediate fill
        // unless the filter has fixed items.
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
        // The left join can find no process row; coalesce then gives empty text, so such records
        // group together under blanks rather than NULL.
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
        // Every grouping mode includes F_gxcode and F_Name, so each total belongs to a single
        // process.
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
