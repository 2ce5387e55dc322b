/*
 * Holds the social-insurance and income-tax settings. It provides the delivered defaults, lookups
 * over the insurance kinds, a check that returns the first problem as a message, and the tax on an
 * income from the bracket table. It also reads and saves the settings in sys_Insure, sys_TaxRate
 * and SysInfo. Saving runs problem() first and writes nothing when it finds one, while reading
 * falls back to the delivered settings whenever a statement fails. Order is stored in F_Order, so
 * a save followed by a read gives back the same order of kinds and brackets.
 */
#include "taxsettings.h"

#include "recordlistquery.h"

#include "core/dbaccess.h"

#include <QSet>

namespace {

Money yuan(qint64 y) {
    return Money::fromYuan(y);
}

// 36000, 2520, 0.5: the value as a clerk types it.
QString amount(Money m) {
    return prodlist::editText(m, 0);
}

} // namespace

TaxSettings TaxSettings::delivered() {
    TaxSettings s;
    // Rates are held as percentages in Money; the lambda takes tenths of a percent, so percent(80)
    // is 8 and percent(5) is 0.5.
    const auto percent = [](qint64 tenths) { return Money::fromUnits(tenths * 1000); };
    s.kinds = {
        {QStringLiteral("养老"), percent(80), percent(160), Money(), Money(), 2, false, false},
        {QStringLiteral("医疗"), percent(20), percent(80), Money(), Money(), 2, false, false},
        {QStringLiteral("失业"), percent(5), percent(5), Money(), Money(), 2, false, false},
        {QStringLiteral("住房公积金"), percent(50), percent(50), Money(), Money(), 0, false, true},
    };
    s.basicDeduction = yuan(5000);
    // Each bracket holds an upper bound, a rate in percent and a quick deduction. The last bracket
    // has a zero bound, meaning no upper limit, and the quick deductions satisfy the rule
    // problem() checks; for example, 2520 + 144000 × (20 − 10) % = 16920.
    s.brackets = {
        {yuan(36000), yuan(3), yuan(0)},       {yuan(144000), yuan(10), yuan(2520)},
        {yuan(300000), yuan(20), yuan(16920)}, {yuan(420000), yuan(25), yuan(31920)},
        {yuan(660000), yuan(30), yuan(52920)}, {yuan(960000), yuan(35), yuan(85920)},
        {Money(), yuan(45), yuan(181920)},
    };
    return s;
}

const InsuranceKind *TaxSettings::kind(const QString &name) const {
    // Names match after trimming and case folding; the first match is returned, or null when there
    // is none.
    for (const InsuranceKind &k : kinds)
        if (k.name.trimmed().toCaseFolded() == name.trimmed().toCaseFolded())
            return &k;
    return nullptr;
}

const InsuranceKind *TaxSettings::firstKind(bool fundBase) const {
    // Returns the first kind whose fundBase flag equals the argument, or null.
    for (const InsuranceKind &k : kinds)
        if (k.fundBase == fundBase)
            return &k;
    return nullptr;
}

QString TaxSettings::kindNames() const {
    QStringList names;
    for (const InsuranceKind &k : kinds)
        names << k.name.trimmed();
    return names.join(QStringLiteral("、"));
}

QString TaxSettings::problem() const {
    const Money hundred = yuan(100);
    QSet<QString> seen;
    // Kinds are checked in order and the first problem ends the check, so the message names one
    // problem only.
    for (int i = 0; i < kinds.size(); ++i) {
        const InsuranceKind &k = kinds.at(i);
        const QString name = k.name.trimmed();
        const QString which =
            name.isEmpty() ? QStringLiteral("第%1个险种").arg(i + 1) : QStringLiteral("险种“%1”").arg(name);
        if (name.isEmpty())
            return QStringLiteral("第%1个险种没有名称。").arg(i + 1);
        if (name.contains(QLatin1Char('\'')) || name.contains(QLatin1Char('"')))
            return QStringLiteral("%1的名称不能含引号。").arg(which);
        // Duplicates are found after trimming and case folding, so names differing only in case
        // count as the same.
        if (seen.contains(name.toCaseFolded()))
            return QStringLiteral("险种“%1”重复了。").arg(name);
        seen.insert(name.toCaseFolded());
        const struct {
            Money value;
            const char *field;
        } rates[] = {{k.employeeRate, "个人比例"}, {k.employerRate, "单位比例"}};
        for (const auto &r : rates)
            if (!r.value.isValid() || r.value < Money() || r.value > hundred)
                return QStringLiteral("%1的%2应在 0 到 100（%）之间。")
                    .arg(which, QString::fromUtf8(r.field));
        if (!k.lower.isValid() || k.lower < Money())
            return QStringLiteral("%1的基数下限不能为负数。").arg(which);
        if (!k.upper.isValid() || k.upper < Money())
            return QStringLiteral("%1的基数上限不能为负数。").arg(which);
        // A zero upper limit means no limit, so the limits' order is checked only when an upper
        // limit is set.
        if (!k.upper.isZero() && k.lower > k.upper)
            return QStringLiteral("%1的基数下限（%2）高于上限（%3）。")
                .arg(which, amount(k.lower), amount(k.upper));
        // places must be 0, 1 or 2.
        if (k.places < 0 || k.places > 2)
            return QStringLiteral("%1的取整应为到分、到角或到元。").arg(which);
    }
    if (!basicDeduction.isValid() || basicDeduction < Money())
        return QStringLiteral("每月基本减除费用不能为负数。");
    if (brackets.isEmpty())
        return QStringLiteral("税率表至少要有一级。");
    for (int i = 0; i < brackets.size(); ++i) {
        const TaxBracket &b = brackets.at(i);
        const QString which = QStringLiteral("税率表第%1级").arg(i + 1);
        // The last bracket must have a zero upper bound, and it is the only one that may.
        const bool last = i == brackets.size() - 1;
        if (!b.rate.isValid() || b.rate < Money() || b.rate > hundred)
            return QStringLiteral("%1的税率应在 0 到 100（%）之间。").arg(which);
        if (!b.quick.isValid() || b.quick < Money())
            return QStringLiteral("%1的速算扣除数不能为负数。").arg(which);
        if (!b.upTo.isValid() || b.upTo < Money())
            return QStringLiteral("%1的上限不能为负数。").arg(which);
        if (last && !b.upTo.isZero())
            return QStringLiteral("%1是最后一级，不应有上限（请填 0）。").arg(which);
        if (!last && b.upTo.isZero())
            return QStringLiteral("%1缺少上限（只有最后一级没有上限）。").arg(which);
        // The first bracket has no previous bracket to compare with, and its quick deduction must
        // be 0.
        if (i == 0) {
            if (!b.quick.isZero())
                return QStringLiteral("%1的速算扣除数应为 0。").arg(which);
            continue;
        }
        const TaxBracket &p = brackets.at(i - 1);
        if (!last && b.upTo <= p.upTo)
            return QStringLiteral("%1的上限（%2）应高于上一级的上限（%3）。")
                .arg(which, amount(b.upTo), amount(p.upTo));
        if (b.rate <= p.rate)
            return QStringLiteral("%1的税率（%2%）应高于上一级的税率（%3%）。")
                .arg(which, amount(b.rate), amount(p.rate));
        // the tax must not jump at the border: quick = previous quick + border × (rate − previous rate)
        const Money expected =
            (p.quick.toDecimal() + p.upTo * Decimal::fromScaled((b.rate - p.rate).units(), 6)).toMoney();
        // The comparison is exact, so a quick deduction that differs by even the smallest unit is
        // refused.
        if (b.quick != expected)
            return QStringLiteral(
                       "%1的速算扣除数应为 %2（上一级的速算扣除数加上一级上限乘以两级税率之差），而不是 %3。")
                .arg(which, amount(expected), amount(b.quick));
    }
    return QString();
}

Decimal TaxSettings::taxOn(const Decimal &income) const {
    // The first bracket whose bound is at least the income is used, or the last bracket for any
    // larger income. For example, 50000 falls in the second delivered bracket: 50000 × 0.10 − 2520
    // = 2480.
    for (int i = 0; i < brackets.size(); ++i) {
        const TaxBracket &b = brackets.at(i);
        if (i == brackets.size() - 1 || income <= b.upTo.toDecimal()) {
            const Decimal tax = income * Decimal::fromScaled(b.rate.units(), 6) - b.quick.toDecimal();
            // A negative result is returned as zero.
            return tax > Decimal() ? tax : Decimal();
        }
    }
    // An empty bracket table gives no tax.
    return Decimal();
}

TaxSettings readTaxSettings(DbError *error) {
    TaxSettings s = TaxSettings::delivered();
    QList<QVariantList> kinds, brackets;
    const Db::Result k =
        Db::readAll(QStringLiteral("select F_Name, F_EmpRate, F_CorpRate, F_Lower, F_Upper, "
                                   "F_Places, F_Up, F_Fund from sys_Insure order by F_Order, F_ID"),
                    {}, &kinds);
    // Each statement runs only after the previous one succeeded, and a skipped one carries the
    // earlier result, so the first failure is the one reported.
    const Db::Result b =
        k ? Db::readAll(
                QStringLiteral("select F_Upper, F_Rate, F_Quick from sys_TaxRate order by F_Order, F_ID"), {},
                &brackets)
          : k;
    const Db::Lookup d =
        b ? Db::lookup(QStringLiteral("select F_BasicDeduct from SysInfo order by F_ID")) : Db::Lookup();
    // On any failure the delivered settings come back together with the error.
    if (!k || !b || d.failed()) {
        if (error)
            *error = !k ? k.error : !b ? b.error : d.error;
        return s;
    }
    if (error)
        *error = DbError();
    const auto money = [](const QVariant &v) { return Money::fromVariant(v).value_or(Money()); };
    // Once reading has succeeded, the stored kinds and brackets replace the delivered ones
    // completely, even when a table is empty; unconvertible values count as zero.
    s.kinds.clear();
    for (const QVariantList &r : std::as_const(kinds))
        s.kinds.push_back({r.value(0).toString(), money(r.value(1)), money(r.value(2)), money(r.value(3)),
                           money(r.value(4)), r.value(5).toInt(), r.value(6).toInt() != 0,
                           r.value(7).toInt() != 0});
    s.brackets.clear();
    for (const QVariantList &r : std::as_const(brackets))
        s.brackets.push_back({money(r.value(0)), money(r.value(1)), money(r.value(2))});
    // The basic deduction keeps the delivered 5000 when SysInfo has no row.
    if (d.found())
        s.basicDeduction = money(d.value);
    return s;
}

Notice saveTaxSettings(const TaxSettings &settings) {
    // Invalid settings are refused with a warning before anything is written.
    if (const QString problem = settings.problem(); !problem.isEmpty())
        return Notice::says(problem, MsgWarning);
    const QString failed = QStringLiteral("保存社保与个税设置失败，请检查数据连接！");
    // The two tables are emptied and rewritten in one transaction, and the update sets
    // F_BasicDeduct on every SysInfo row.
    QList<SqlPart> steps = {
        {QStringLiteral("delete from sys_Insure"), {}},
        {QStringLiteral("delete from sys_TaxRate"), {}},
        {QStringLiteral("update SysInfo set F_BasicDeduct = ?"), {settings.basicDeduction.toSqlValue()}}};
    for (int i = 0; i < settings.kinds.size(); ++i) {
        const InsuranceKind &k = settings.kinds.at(i);
        steps.push_back(
            {QStringLiteral("insert into sys_Insure (F_Order, F_Name, F_EmpRate, F_CorpRate, F_Lower, "
                            "F_Upper, F_Places, F_Up, F_Fund) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {i + 1, k.name.trimmed(), k.employeeRate.toSqlValue(), k.employerRate.toSqlValue(),
              k.lower.toSqlValue(), k.upper.toSqlValue(), k.places, k.roundUp ? 1 : 0, k.fundBase ? 1 : 0}});
    }
    for (int i = 0; i < settings.brackets.size(); ++i) {
        const TaxBracket &b = settings.brackets.at(i);
        steps.push_back(
            {QStringLiteral(
                 "insert into sys_TaxRate (F_Order, F_Upper, F_Rate, F_Quick) values (?, ?, ?, ?)"),
             {i + 1, b.upTo.toSqlValue(), b.rate.toSqlValue(), b.quick.toSqlValue()}});
    }
    if (const DbError e = Db::execInTransaction(steps); e.isError())
        return Notice::dbFailure(failed, e);
    // An empty Notice means the save succeeded.
    return Notice();
}
