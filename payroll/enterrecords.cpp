/*
 * Builds the SQL behind the deduction and allowance lists and editors over wg_EnterOut, where
 * F_OperFlag separates the two kinds. Each kind is a function-local EnterKind singleton.
 * kQueryTypes maps a QueryType to its column and match mode for listQuery and queryValues.
 * checkInput validates the typed fields without the database; rowOf turns input into a row.
 * insertRecord and updateRecord then write it through insertRow and updateRowIfUnchanged.
 */
#include "payroll/enterrecords.h"

#include "core/dbaccess.h"
#include "core/deptrestriction.h"
#include "core/emptydate.h"
#include "payroll/payrolltables.h"

namespace enterrecords {

namespace {

// Produces the text form in which F_MakeDate is stored and compared.
QString dateText(const QDate &date) {
    return date.toString(QLatin1String(EmptyDate::kFormat));
}

// A query type's caption, the searched column, and whether the text matches anywhere or only at
// the start.
struct QueryTypeDesc {
    const char *caption;
    const char *column;
    SqlPart::Match match;
};

// in the order of QueryType
const QueryTypeDesc kQueryTypes[] = {
    {"员工工号", "F_Code", SqlPart::Match::Contains},
    {"员工姓名", "F_Name", SqlPart::Match::Contains},
    {"项目名称", "F_ItemName", SqlPart::Match::StartsWith},
    {"项目类型", "F_Type", SqlPart::Match::StartsWith},
    {"负 责 人", "F_Maker", SqlPart::Match::Contains},
    {"备  注", "F_Mem", SqlPart::Match::Contains},
};
// Counted from the table, so listQuery's bounds check follows it; QueryType must keep the same
// order.
constexpr int kQueryTypeCount = int(sizeof(kQueryTypes) / sizeof(kQueryTypes[0]));

} // namespace

// Initialised on first call and never rebuilt, so callers may keep the reference.
const EnterKind &deductionKind() {
    static const EnterKind kind = [] {
        EnterKind k;
        // -1 marks deductions; every query and insert of this kind uses it.
        k.operFlag = -1;
        k.itemKind = 3;
        k.itemCodePrefix = QStringLiteral("f_gz3");
        k.codeType = QStringLiteral("zctype");
        k.listCaption = QStringLiteral("员工工资代扣记录管理");
        k.objectName = QStringLiteral("TFrmEnterOutMan");
        k.layoutKey = QStringLiteral("enteroutman");
        k.itemTitle = QStringLiteral("应扣项目");
        k.dateTitle = QStringLiteral("支出日期");
        k.voucherTemplate = QStringLiteral("frEnterOutMan");
        k.listTemplate = QStringLiteral("frEnterOutMan1");
        k.printVoucherCaption = QStringLiteral("打印代扣凭证");
        k.printListCaption = QStringLiteral("打印记录列表");
        k.designVoucherCaption = QStringLiteral("设置代扣凭证");
        k.designListCaption = QStringLiteral("设置记录列表");
        k.exportTitle = QStringLiteral("员工应扣项目统计列表");
        k.editorCaption = QStringLiteral("员工代扣项目记录");
        k.remarksLabel = QStringLiteral("说明备注：");
        return k;
    }();
    return kind;
}

// Same construction as deductionKind, with the allowance values.
const EnterKind &allowanceKind() {
    static const EnterKind kind = [] {
        EnterKind k;
        k.operFlag = 1;
        k.itemKind = 2;
        k.itemCodePrefix = QStringLiteral("f_gz2");
        k.codeType = QStringLiteral("srtype");
        k.listCaption = QStringLiteral("员工工资应发记录管理");
        k.objectName = QStringLiteral("TFrmEnterInMan");
        k.layoutKey = QStringLiteral("enterinman");
        k.itemTitle = QStringLiteral("应发项目");
        k.dateTitle = QStringLiteral("日期");
        k.voucherTemplate = QStringLiteral("frEnterInMan");
        k.listTemplate = QStringLiteral("frEnterInMan1");
        k.printVoucherCaption = QStringLiteral("打印应发凭证");
        k.printListCaption = QStringLiteral("打印应发列表");
        k.designVoucherCaption = QStringLiteral("设置应发凭证");
        k.designListCaption = QStringLiteral("设置应发列表");
        k.exportTitle = QStringLiteral("员工应发项目统计列表");
        k.editorCaption = QStringLiteral("员工应发项目记录");
        k.remarksLabel = QStringLiteral("备注信息：");
        return k;
    }();
    return kind;
}

// Combo box indices line up with QueryType; None (-1) stands for no selection.
QStringList queryTypeCaptions() {
    QStringList captions;
    for (const QueryTypeDesc &t : kQueryTypes)
        captions << QString::fromUtf8(t.caption);
    return captions;
}

// queryValues builds a query only for these two types.
bool queryTypeHasValues(QueryType type) {
    return type == QueryType::ItemName || type == QueryType::ItemType;
}

// The employee subquery is added every time. When deptRestriction contributes nothing, it selects
// every code in t_employee, so records whose code is not in the register are never listed.
SqlPart listQuery(const EnterKind &kind, const EnterFilter &filter) {
    SqlPart q;
    q.add(QStringLiteral("select * from wg_EnterOut where (F_OperFlag = ?) "), {kind.operFlag});
    // the restriction follows the employee's current department in the register
    SqlPart employees;
    employees.add(QStringLiteral("select F_code from t_employee where (1=1) "));
    employees.add(deptRestriction(QStringLiteral("F_dept")));
    q.andWhere(QStringLiteral("F_Code in (%1)").arg(employees.sql.trimmed()), employees.binds);
    // dates are stored as "yyyy-MM-dd" text (an imported one may carry a time of day)
    if (filter.from)
        q.andWhere(QStringLiteral("F_MakeDate >= ?"), {dateText(*filter.from)});
    // "< next day" keeps to-date values that carry a time of day, which "<= to" would lose.
    if (filter.to)
        q.andWhere(QStringLiteral("F_MakeDate < ?"), {dateText(filter.to->addDays(1))});
    const int type = int(filter.type);
    // None (-1) adds no text condition. Item name and type match by prefix, the rest anywhere.
    if (type >= 0 && type < kQueryTypeCount) {
        const QueryTypeDesc &t = kQueryTypes[type];
        q.andLike(QString::fromLatin1(t.column), filter.text.trimmed(), t.match);
    }
    q.add(QStringLiteral("order by F_MakeDate,F_Code,F_ID"));
    return q;
}

// Returns an empty SqlPart for types without a drop-down.
SqlPart queryValues(const EnterKind &kind, QueryType type) {
    SqlPart q;
    if (!queryTypeHasValues(type))
        return q;
    // The index is within range because only ItemName and ItemType get this far.
    const QString column = QString::fromLatin1(kQueryTypes[int(type)].column);
    q.add(QStringLiteral("select distinct %1 from wg_EnterOut where (%1 <> '') ").arg(column));
    q.andEquals(QStringLiteral("F_OperFlag"), kind.operFlag);
    q.add(QStringLiteral("order by %1").arg(column));
    return q;
}

// Offers in-use items (F_flag = 1) of the kind's F_i and code prefix, with blank names excluded.
SqlPart itemNamesQuery(const EnterKind &kind) {
    SqlPart q;
    q.add(QStringLiteral("select distinct F_name from Sys_wgcols where (F_tblName = 'sys') and (F_flag = 1) "
                         "and (F_name <> '') "));
    q.andEquals(QStringLiteral("F_i"), kind.itemKind);
    q.andLike(QStringLiteral("F_code"), kind.itemCodePrefix, SqlPart::Match::StartsWith);
    q.add(QStringLiteral("order by F_name"));
    return q;
}

// Unlike itemNamesQuery, this ignores F_flag and F_i. With no ordering, the first row the database
// returns decides the code when several match.
QString itemCodeOf(const EnterKind &kind, const QString &itemName) {
    if (itemName.trimmed().isEmpty())
        return {};
    SqlPart q;
    q.add(QStringLiteral("select F_code from Sys_wgcols where (F_tblName = 'sys') "));
    q.andEquals(QStringLiteral("F_name"), itemName.trimmed());
    q.andLike(QStringLiteral("F_code"), kind.itemCodePrefix, SqlPart::Match::StartsWith);
    QList<QVariantList> rows;
    // A failed read and no match both return an empty string.
    if (!Db::readAll(q.sql, q.binds, &rows).ok || rows.isEmpty())
        return {};
    return rows.first().value(0).toString();
}

SqlPart typeNamesQuery(const EnterKind &kind) {
    SqlPart q;
    q.add(QStringLiteral("select distinct F_name from t_code where (F_name <> '') "));
    q.andEquals(QStringLiteral("F_type"), kind.codeType);
    q.add(QStringLiteral("order by F_name"));
    return q;
}

// Only the first fault is returned, in the order code, item, amount, date. Negative amounts pass.
std::optional<EnterProblem> checkInput(const EnterInput &input) {
    if (input.code.trimmed().isEmpty())
        return EnterProblem{EnterField::Code, QStringLiteral("员工编码不能为空，请输入！")};
    if (input.itemName.trimmed().isEmpty())
        return EnterProblem{EnterField::Item, QStringLiteral("项目名称不能为空，请选择！")};
    const std::optional<Money> amount = Money::parse(input.amount);
    if (!amount)
        return EnterProblem{EnterField::Amount, QStringLiteral("金额必须是数字，请重新输入！")};
    if (amount->isZero())
        return EnterProblem{EnterField::Amount, QStringLiteral("金额不能为0，请输入发生金额！")};
    if (!input.makeDate.isValid())
        return EnterProblem{EnterField::Date, QStringLiteral("日期不能为空，请输入！")};
    return std::nullopt;
}

// The key and F_OperFlag are left for the caller. An item name that matches nothing leaves
// F_Itemcode empty.
TableRow rowOf(const EnterKind &kind, const EnterInput &input, const QString &operName, const QDate &today) {
    TableRow row(enterRecordTable());
    row.set(QStringLiteral("F_Code"), input.code.trimmed());
    row.set(QStringLiteral("F_Name"), input.name.trimmed());
    row.set(QStringLiteral("F_Itemcode"), itemCodeOf(kind, input.itemName));
    row.set(QStringLiteral("F_ItemName"), input.itemName.trimmed());
    row.set(QStringLiteral("F_Type"), input.type.trimmed());
    row.set(QStringLiteral("F_EditDate"), today);
    row.set(QStringLiteral("F_MakeDate"), input.makeDate);
    row.set(QStringLiteral("F_Maker"), input.maker.trimmed());
    row.set(QStringLiteral("F_OperName"), operName);
    row.set(QStringLiteral("F_Price"), Money::parse(input.amount).value_or(Money()).toSqlValue());
    row.set(QStringLiteral("F_Mem"), input.mem);
    return row;
}

// The flag is set only here, so a new row always carries its kind.
QVariant insertRecord(const EnterKind &kind, const EnterInput &input, const QString &operName,
                      const QDate &today) {
    TableRow row = rowOf(kind, input, operName, today);
    row.set(QStringLiteral("F_OperFlag"), kind.operFlag);
    return insertRow(row);
}

// F_OperFlag is not set, so the stored flag stays; the key is copied from asRead.
UpdateOutcome updateRecord(const EnterKind &kind, const EnterInput &input, const TableRow &asRead,
                           const QString &operName, const QDate &today, DbError *error) {
    TableRow row = rowOf(kind, input, operName, today);
    row.setKey(asRead.key());
    return updateRowIfUnchanged(row, asRead, error);
}

} // namespace enterrecords
