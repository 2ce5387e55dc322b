/*
 * Holds the delivered wage item set as a static table and restores it into the template rows of
 * Sys_wgcols. defaultWageItem finds a code's entry in kDefaults and turns it into a
 * DefaultWageItem, while defaultWageOrder looks a code up in a separate order map.
 * restoreWageItemDefaults reads every 'sys' row and compares name, in-use flag, formula and order
 * with defaultWageItem. It updates only the differing columns row by row, logs name, flag and
 * formula changes, and commits the updates and the log together in one transaction.
 */
#include "wageitemdefaults.h"

#include "wageitems.h"

#include "core/changelog.h"
#include "core/database.h"
#include "core/dbaccess.h"
#include "core/transaction.h"

#include <QHash>
#include <QStringList>

namespace {

// Pay after deductions, given to f_gz116: the sum of the twenty payable items f_gz200 to f_gz219
// less the sum of the twenty deductions f_gz300 to f_gz319; e.g. 5000 payable and 800 deducted
// give 4200. Restoring compares these texts with the stored formulas exactly, spaces included.
const char *const kPayAfterDeductions =
    "(f_gz200+f_gz201+f_gz202 +f_gz203+f_gz204+f_gz205+f_gz206+f_gz207+f_gz208+f_gz209+f_gz210+f_gz211+"
    "f_gz212 +f_gz213+f_gz214+f_gz215+f_gz216+f_gz217+f_gz218+f_gz219) - (f_gz300+f_gz301+f_gz302+f_gz303+"
    "f_gz304+f_gz305+f_gz306+f_gz307+f_gz308+f_gz309+f_gz310+f_gz311+f_gz312+f_gz313+f_gz314+f_gz315+"
    "f_gz316+f_gz317+f_gz318+f_gz319)";

// The income of the period: every payable item.
const char *const kIncome = "f_gz200+f_gz201+f_gz202+f_gz203+f_gz204+f_gz205+f_gz206+f_gz207+f_gz208+f_gz209+"
                            "f_gz210+f_gz211+f_gz212+f_gz213+f_gz214+f_gz215+f_gz216+f_gz217+f_gz218+f_gz219";

// Cumulative withholding: the year's income so far less the basic deduction of the months, the
// employee's insurance parts of the year and his special additional deductions, never below 0;
// the tax withheld is the tax on that by the annual table less what the year's earlier months
// withheld, never below 0 (no refund through the payroll).
const char *const kTaxableSoFar =
    "max(ytd(f_gz104) + f_gz104 - basicytd() - (ytd(f_gz303) + f_gz303 + ytd(f_gz304) + f_gz304 + "
    "ytd(f_gz305) + f_gz305 + ytd(f_gz306) + f_gz306) - special(), 0)";
// The formula of f_gz118: e.g. a rounded annual tax of 900.46 on f_gz117 with 600 already withheld
// this year gives 300.46; with 1000 withheld it gives 0.
const char *const kIncomeTax = "max(round(taxytd(f_gz117), 2) - ytd(f_gz118), 0)";

// The employee's parts of social insurance and the housing fund.
const char *const kPension = "siround('养老', sibase('养老') * rate('养老'))";
const char *const kMedical = "siround('医疗', sibase('医疗') * rate('医疗'))";
const char *const kUnemployment = "siround('失业', sibase('失业') * rate('失业'))";
// Each part is the item's base times its rate, rounded per item by siround; the housing fund takes
// its base from fundbase() instead of sibase().
const char *const kHousingFund = "siround('住房公积金', fundbase() * rate('住房公积金'))";

// Net pay: pay after deductions less the income tax, to the fen.
const char *const kNetPay = "round(f_gz116 - f_gz118, 2)";

// Yes and No set the restored in-use flag; Kept leaves the stored flag as it is.
enum Flag { No, Yes, Kept };

// One row of kDefaults; a nullptr formula means no formula and is restored as empty text.
struct Entry {
    const char *code;
    Flag flag;
    const char *name; // nullptr: unnamed
    const char *formula;
    int order;
};

// The default item set; f_gzt00 is not listed (restoring leaves it alone).
const Entry kDefaults[] = {
    {"f_gz100", No, "出勤日", nullptr, 112},
    {"f_gz101", No, "日工资", nullptr, 113},
    {"f_gz102", Yes, "加班时数", nullptr, 116},
    {"f_gz103", Yes, "时工资", nullptr, 117},
    {"f_gz104", Yes, "本期收入", kIncome, 300},
    {"f_gz105", No, nullptr, nullptr, 0},
    {"f_gz106", No, nullptr, nullptr, 0},
    {"f_gz107", No, nullptr, nullptr, 0},
    {"f_gz108", No, nullptr, nullptr, 0},
    {"f_gz109", No, nullptr, nullptr, 0},
    {"f_gz110", No, nullptr, nullptr, 0},
    {"f_gz111", No, nullptr, nullptr, 0},
    {"f_gz112", No, nullptr, nullptr, 0},
    {"f_gz113", No, nullptr, nullptr, 0},
    {"f_gz114", No, nullptr, nullptr, 0},
    {"f_gz115", Yes, "实发工资", kNetPay, 325},
    {"f_gz116", Yes, "应发工资", kPayAfterDeductions, 305},
    {"f_gz117", Yes, "累计应纳税所得额", kTaxableSoFar, 310},
    {"f_gz118", Yes, "个人所得税", kIncomeTax, 315},
    {"f_gz119", No, "税后工资", "(f_gz116-f_gz118)", 320},
    {"f_gz200", Yes, "基本工资", nullptr, 100},
    {"f_gz201", Yes, "职务津贴", nullptr, 120},
    {"f_gz202", Yes, "全勤奖金", nullptr, 125},
    {"f_gz203", No, "夜餐补贴", nullptr, 135},
    {"f_gz204", No, "其他津贴", nullptr, 140},
    {"f_gz205", Kept, "计件工资", nullptr, 105},
    {"f_gz206", No, "考勤工资", "f_gz100 * f_gz101", 115},
    {"f_gz207", Yes, "加班工资", "f_gz102 * f_gz103", 130},
    {"f_gz208", Yes, "计时工资", nullptr, 110},
    {"f_gz209", No, nullptr, nullptr, 0},
    {"f_gz210", No, nullptr, nullptr, 0},
    {"f_gz211", No, nullptr, nullptr, 0},
    {"f_gz212", No, nullptr, nullptr, 0},
    {"f_gz213", No, nullptr, nullptr, 0},
    {"f_gz214", No, nullptr, nullptr, 0},
    {"f_gz215", No, nullptr, nullptr, 0},
    {"f_gz216", No, nullptr, nullptr, 0},
    {"f_gz217", No, nullptr, nullptr, 0},
    {"f_gz218", No, nullptr, nullptr, 0},
    {"f_gz219", No, nullptr, nullptr, 0},
    {"f_gz300", Yes, "伙食费", nullptr, 205},
    {"f_gz301", Yes, "住宿费", nullptr, 210},
    {"f_gz302", No, "其他费用", nullptr, 215},
    {"f_gz303", Yes, "养老保险", kPension, 220},
    {"f_gz304", Yes, "医疗保险", kMedical, 221},
    {"f_gz305", Yes, "失业保险", kUnemployment, 222},
    {"f_gz306", Yes, "住房公积金", kHousingFund, 223},
    {"f_gz307", No, nullptr, nullptr, 0},
    {"f_gz308", No, nullptr, nullptr, 0},
    {"f_gz309", No, nullptr, nullptr, 0},
    {"f_gz310", No, nullptr, nullptr, 0},
    {"f_gz311", No, nullptr, nullptr, 0},
    {"f_gz312", No, nullptr, nullptr, 0},
    {"f_gz313", No, nullptr, nullptr, 0},
    {"f_gz314", No, nullptr, nullptr, 0},
    {"f_gz315", No, nullptr, nullptr, 0},
    {"f_gz316", No, nullptr, nullptr, 0},
    {"f_gz317", No, nullptr, nullptr, 0},
    {"f_gz318", No, nullptr, nullptr, 0},
    {"f_gz319", No, nullptr, nullptr, 0},
    {"f_gzt01", Yes, "扣款事由", nullptr, 450},
    {"f_gzt02", No, nullptr, nullptr, 0},
    {"f_gzt03", No, nullptr, nullptr, 0},
    {"f_gzt04", No, nullptr, nullptr, 0},
    {"f_gzt05", No, nullptr, nullptr, 0},
    {"f_gzt06", No, nullptr, nullptr, 0},
    {"f_gzt07", No, nullptr, nullptr, 0},
    {"f_gzt08", No, nullptr, nullptr, 0},
    {"f_gzt09", Yes, "签名", nullptr, 500},
};

// The orders of "默认设置".
const QHash<QString, int> &defaultOrders() {
    // Kept apart from kDefaults: it covers only the codes listed here, f_gzt00 among them, and
    // defaultWageOrder answers none for any other.
    static const QHash<QString, int> orders{
        {QStringLiteral("f_gz200"), 100}, {QStringLiteral("f_gz205"), 105}, {QStringLiteral("f_gz208"), 110},
        {QStringLiteral("f_gz100"), 112}, {QStringLiteral("f_gz101"), 113}, {QStringLiteral("f_gz206"), 115},
        {QStringLiteral("f_gz115"), 325}, {QStringLiteral("f_gz102"), 116}, {QStringLiteral("f_gz103"), 117},
        {QStringLiteral("f_gz201"), 120}, {QStringLiteral("f_gz202"), 125}, {QStringLiteral("f_gz207"), 130},
        {QStringLiteral("f_gz300"), 205}, {QStringLiteral("f_gzt00"), 450}, {QStringLiteral("f_gz301"), 210},
        {QStringLiteral("f_gz302"), 215}, {QStringLiteral("f_gz116"), 305}, {QStringLiteral("f_gz117"), 310},
        {QStringLiteral("f_gz118"), 315}, {QStringLiteral("f_gz119"), 320}, {QStringLiteral("f_gzt09"), 500},
        {QStringLiteral("f_gz104"), 300}, {QStringLiteral("f_gz303"), 220}, {QStringLiteral("f_gz304"), 221},
        {QStringLiteral("f_gz305"), 222}, {QStringLiteral("f_gz306"), 223},
    };
    return orders;
}

} // namespace

std::optional<DefaultWageItem> defaultWageItem(const QString &code) {
    // Codes match trimmed and lower-cased, so " F_GZ205" finds f_gz205; the table is searched in
    // order and the first match returned.
    const QString key = code.trimmed().toLower();
    for (const Entry &e : kDefaults) {
        if (key != QLatin1String(e.code))
            continue;
        DefaultWageItem d;
        // Null names and formulas become empty QStrings; in the comparison below, an empty or null
        // stored value counts as equal to them.
        d.name = e.name ? QString::fromUtf8(e.name) : QString();
        d.formula = e.formula ? QString::fromUtf8(e.formula) : QString();
        d.order = e.order;
        // Kept gives inUse false and keepsFlag true.
        d.inUse = e.flag == Yes;
        d.keepsFlag = e.flag == Kept;
        return d;
    }
    return std::nullopt;
}

std::optional<int> defaultWageOrder(const QString &code) {
    const auto it = defaultOrders().constFind(code.trimmed().toLower());
    if (it == defaultOrders().cend())
        return std::nullopt;
    return it.value();
}

// The error is reset first, so a caller sees no old error on success.
int restoreWageItemDefaults(DbError *error) {
    *error = DbError();
    // All updates and the change log share this transaction; every failure below returns -1 before
    // the commit.
    Transaction t(Database::db());
    if (!t.active()) {
        *error = t.error();
        return -1;
    }
    QList<QVariantList> rows;
    // Reads only template rows, ordered so that the updates and log entries run in display order.
    const Db::Result read = Db::readAll(
        QStringLiteral("select F_ID, F_code, F_name, F_flag, F_expression, F_order from Sys_wgcols "
                       "where F_tblName = ? order by F_order, F_ID"),
        {QStringLiteral("sys")}, &rows);
    if (!read.ok) {
        *error = read.error;
        return -1;
    }
    int written = 0;
    ChangeLog log; // what the defaults changed, in this transaction
    for (const QVariantList &row : std::as_const(rows)) {
        const std::optional<DefaultWageItem> d = defaultWageItem(row.at(1).toString());
        // Codes without defaults, such as f_gzt00 or unknown ones, stay as stored.
        if (!d)
            continue;
        const QString code = row.at(1).toString();
        // The log labels an item by its trimmed stored name, or by its code when that is blank.
        const QString label =
            row.at(2).toString().trimmed().isEmpty() ? code : row.at(2).toString().trimmed();
        const QString kind = QStringLiteral("恢复默认");
        QStringList sets;
        QVariantList binds;
        // Compared untrimmed, so a stored name that differs only by spaces is rewritten to the
        // default.
        if (row.at(2).toString() != d->name) {
            sets << QStringLiteral("F_name = ?");
            binds << d->name;
            logItemField(&log, kind, code, label, QStringLiteral("F_name"), row.at(2), d->name);
        }
        // A nonzero stored flag counts as in use: e.g. a stored 2 for an item whose default is in
        // use counts as equal and is not rewritten. Kept items never have their flag touched.
        if (!d->keepsFlag && (row.at(3).toInt() != 0) != d->inUse) {
            sets << QStringLiteral("F_flag = ?");
            binds << (d->inUse ? 1 : 0);
            logItemField(&log, kind, code, label, QStringLiteral("F_flag"), row.at(3), d->inUse ? 1 : 0);
        }
        if (row.at(4).toString() != d->formula) {
            sets << QStringLiteral("F_expression = ?");
            binds << d->formula;
            logItemField(&log, kind, code, label, QStringLiteral("F_expression"), row.at(4), d->formula);
        }
        // The order is compared and written like the others but gets no log entry.
        if (row.at(5).toInt() != d->order) {
            sets << QStringLiteral("F_order = ?");
            binds << d->order;
        }
        if (sets.isEmpty())
            continue; // already at its defaults: left untouched
        // The row's F_ID binds last, after the values of the set list, to match the where clause.
        binds << row.at(0);
        const Db::Result r = Db::exec(
            QStringLiteral("update Sys_wgcols set %1 where F_ID = ?").arg(sets.join(QStringLiteral(", "))),
            binds);
        if (!r.ok) {
            *error = r.error;
            return -1;
        }
        ++written;
    }
    // The log is written inside the transaction, so a failure here also leaves every update
    // uncommitted.
    if (!log.write(error))
        return -1;
    if (!t.commit()) {
        *error = t.error();
        return -1;
    }
    // Counts rows updated, not columns; 0 when every row already held its defaults.
    return written;
}
