/*
 * Builds the tax client's import workbook for one wage table. It reads the table's items and
 * effective tax month, then maps five amount headers to item columns by item name. It then reads
 * the month's wage rows in the operator's departments, joined to one employee record per code, and
 * the tax year's special deductions keyed by employee code. The 24 header columns are laid out
 * first, then one row of cells per wage row in header order, with amounts rounded to two places.
 * Employees lacking an identity number or document type are always listed, and they are dropped
 * only when asked.
 */
#include "taxexport.h"

#include "wageitems.h"
#include "wagemonth.h"

#include "personnel/idnumber.h"

#include "core/dbaccess.h"
#include "core/deptrestriction.h"
#include "core/money.h"

#include <QHash>

namespace taxexport {

namespace {

// The amount columns fed from items of the table, by the delivered item names.
struct ItemSource {
    const char *header;
    const char *itemName;
};
// The order matters: the first source fills 本期收入 from query position 4, and the others fill the
// insurance and fund columns that follow the tax-free column.
const ItemSource kItemSources[] = {
    {"本期收入", "本期收入"},   {"基本养老保险费", "养老保险"}, {"基本医疗保险费", "医疗保险"},
    {"失业保险费", "失业保险"}, {"住房公积金", "住房公积金"},
};

// The special deduction columns and the columns of wg_Special they come from.
struct SpecialSource {
    const char *header;
    const char *column;
};
// These are listed in header order; build reads value i + 1 of a special row, because column 0 is
// F_Code.
const SpecialSource kSpecialSources[] = {
    {"累计子女教育", "F_Child"},     {"累计继续教育", "F_Study"}, {"累计住房贷款利息", "F_Loan"},
    {"累计住房租金", "F_Rent"},      {"累计赡养老人", "F_Elder"}, {"累计3岁以下婴幼儿照护", "F_Infant"},
    {"累计个人养老金", "F_Pension"},
};

ExportCell amountCell(Money m) {
    ExportCell c;
    // The text and the sheet number both come from the value rounded to two places, so the two
    // never disagree.
    const Money shown = m.shown(2);
    c.text = shown.toString(2);
    c.sheetNumber = shown.toDecimal().toDouble();
    c.hasSheetNumber = true;
    c.numeric = true;
    return c;
}

ExportCell textCell(const QString &text) {
    ExportCell c;
    c.text = text;
    return c;
}

} // namespace

// There are 24 titles; build treats columns 4 through 22 as amounts and the last one, 备注, as text.
const QStringList &headers() {
    static const QStringList list = {
        QStringLiteral("工号"),
        QStringLiteral("*姓名"),
        QStringLiteral("*证件类型"),
        QStringLiteral("*证件号码"),
        QStringLiteral("本期收入"),
        QStringLiteral("本期免税收入"),
        QStringLiteral("基本养老保险费"),
        QStringLiteral("基本医疗保险费"),
        QStringLiteral("失业保险费"),
        QStringLiteral("住房公积金"),
        QStringLiteral("累计子女教育"),
        QStringLiteral("累计继续教育"),
        QStringLiteral("累计住房贷款利息"),
        QStringLiteral("累计住房租金"),
        QStringLiteral("累计赡养老人"),
        QStringLiteral("累计3岁以下婴幼儿照护"),
        QStringLiteral("累计个人养老金"),
        QStringLiteral("企业(职业)年金"),
        QStringLiteral("商业健康保险"),
        QStringLiteral("税延养老保险"),
        QStringLiteral("其他"),
        QStringLiteral("准予扣除的捐赠额"),
        QStringLiteral("减免税额"),
        QStringLiteral("备注"),
    };
    return list;
}

bool build(const QString &key, bool leaveOutWithoutId, Workbook *out, DbError *error) {
    *out = Workbook();
    // Every failure returns false, with the error copied when error is given; out was reset first,
    // so it then holds an empty workbook.
    const auto failed = [&](const DbError &e) {
        if (error)
            *error = e;
        return false;
    };
    DbError e;
    const QList<WageItem> items = readWageItems(key, &e);
    if (e.isError())
        return failed(e);
    const QString taxMonth = wagemonth::effectiveTaxMonth(key, &e);
    if (e.isError())
        return failed(e);

    // the item column of each amount header; an item the table does not have gives 0
    QHash<QString, QString> itemOf;
    // Only non-text items whose trimmed name equals the delivered name count; when several match,
    // the last one read wins because insert replaces.
    for (const ItemSource &s : kItemSources)
        for (const WageItem &item : items)
            if (!item.isText() && item.name.trimmed() == QString::fromUtf8(s.itemName))
                itemOf.insert(QString::fromUtf8(s.header), item.code);
    QStringList terms{QStringLiteral("s.F_Code"), QStringLiteral("s.F_Name"), QStringLiteral("e.F_IDType"),
                      QStringLiteral("e.F_SFZcode")};
    for (const ItemSource &s : kItemSources) {
        const QString code = itemOf.value(QString::fromUtf8(s.header));
        // A header without an item selects the literal 0, so every wage row keeps the same layout:
        // code, name, type and number, then the five amounts at positions 4 to 8.
        terms << (code.isEmpty() ? QStringLiteral("0") : QStringLiteral("s.") + code);
    }
    QList<QVariantList> rows;
    // the rows the operator may see: his departments only
    const SqlPart dept = deptRestriction(QStringLiteral("s.F_Dept"));
    // The inner select picks the smallest F_ID for each employee code, so a code registered twice
    // in t_employee still yields one row per wage record.
    Db::Result r = Db::readAll(
        QStringLiteral(
            "select %1 from wg_salaryREC s left join (select F_code as code, min(F_ID) as id from "
            "t_employee group by F_code) k on k.code = s.F_Code left join t_employee e on e.F_ID = k.id "
            "where s.F_Month = ? %2 order by s.F_Code")
            .arg(terms.join(QLatin1Char(',')), dept.sql),
        QVariantList{key} + dept.binds, &rows);
    if (!r)
        return failed(r.error);

    // the newest special deductions of the tax year up to the table's tax month
    QStringList specialTerms{QStringLiteral("F_Code")};
    for (const SpecialSource &s : kSpecialSources)
        specialTerms << QString::fromLatin1(s.column);
    QList<QVariantList> specials;
    // The range runs from month 01 of the tax month's year (its first four characters) up to the
    // tax month. Because rows come ordered by month, a later insert into specialOf replaces an
    // earlier one, leaving each employee's newest row.
    r = Db::readAll(
        QStringLiteral("select %1 from wg_Special where F_Month >= ? and F_Month <= ? order by F_Month")
            .arg(specialTerms.join(QLatin1Char(','))),
        {taxMonth.left(4) + QStringLiteral("01"), taxMonth}, &specials);
    if (!r)
        return failed(r.error);
    QHash<QString, QVariantList> specialOf;
    for (const QVariantList &s : std::as_const(specials))
        specialOf.insert(s.value(0).toString().toCaseFolded(), s);

    for (const QString &h : headers()) {
        ExportColumn c;
        c.title = h;
        c.sheetColumn = int(out->sheet.columns.size());
        // Titles longer than six characters get the wider column; for example, 累计住房贷款利息 has eight
        // characters and gets 150.
        c.width = h.size() > 6 ? 150 : 100;
        // Columns 4 to 22 are numeric with a two-place format, while the first four and 备注 are
        // text.
        const bool amount = c.sheetColumn >= 4 && c.sheetColumn < int(headers().size()) - 1;
        c.number = amount;
        c.alignment = amount ? 2 : 0;
        c.numberFormat = amount ? QStringLiteral("0.00") : QString();
        out->sheet.columns << c;
    }
    for (const QVariantList &row : std::as_const(rows)) {
        const QString code = row.value(0).toString();
        const QString name = row.value(1).toString();
        const QString idNumber = row.value(3).toString().trimmed();
        // an employee kept before the document type was: a resident identity number tells it
        QString type = row.value(2).toString().trimmed();
        // A missing type is filled in only when the number checks out as a resident identity
        // number; any other number stays without a type.
        if (type.isEmpty() && !idNumber.isEmpty() &&
            idnumber::check(idNumber).verdict == idnumber::Verdict::Valid)
            type = idnumber::documentTypes().constFirst();
        // These employees are listed either way; they are skipped only when leaveOutWithoutId is
        // set, and otherwise written with the empty field.
        if (idNumber.isEmpty() || type.isEmpty()) {
            out->withoutId << (idNumber.isEmpty() ? QStringLiteral("%1 %2（没有证件号码）")
                                                  : QStringLiteral("%1 %2（没有证件类型）"))
                                  .arg(code, name);
            if (leaveOutWithoutId)
                continue;
        }
        QVector<ExportCell> cells = {textCell(code), textCell(name), textCell(type), textCell(idNumber)};
        // A value that does not convert to money counts as zero.
        const auto money = [](const QVariant &v) { return Money::fromVariant(v).value_or(Money()); };
        // 本期免税收入 has no source and is always zero.
        cells << amountCell(money(row.value(4))) << amountCell(Money()); // 本期收入, 本期免税收入
        // Sources 1 to 4 come from query positions 5 to 8.
        for (int i = 1; i < int(std::size(kItemSources)); ++i)
            cells << amountCell(money(row.value(4 + i)));
        const QVariantList special = specialOf.value(code.toCaseFolded());
        for (int i = 0; i < int(std::size(kSpecialSources)); ++i)
            cells << amountCell(special.isEmpty() ? Money() : money(special.value(1 + i)));
        for (int i = 0; i < 6; ++i) // 年金 … 减免税额: no source in the payroll
            cells << amountCell(Money());
        // The empty 备注 cell brings the row to 24 cells, matching headers().
        cells << textCell(QString());
        out->sheet.rows << cells;
    }
    return true;
}

} // namespace taxexport
