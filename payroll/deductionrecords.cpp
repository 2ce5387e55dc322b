/*
 * Builds the SQL and runs the checks behind the deduction and allowance lists and editors, which
 * share the table wg_EnterOut and are told apart only by F_OperFlag. Two function-local EnterKind
 * singletons supply each kind's values. kQueryTypes maps each QueryType to a column and match mode
 * for listQuery and queryValues. bookableItems holds the rule for which template items may take a
 * record; itemNamesQuery, itemCodeOf and through them checkBooking and rowOf all use it. A save
 * goes checkInput, then checkBooking, then insertRecord or updateRecord, which refuse dates in
 * closed wage periods and log each write that succeeds.
 */
#include "payroll/deductionrecords.h"

#include "core/dbaccess.h"
#include "core/deptrestriction.h"
#include "core/emptydate.h"
#include "payroll/payrolltables.h"
#include "payroll/wageitems.h"
#include "payroll/wagemonth.h"

namespace enterrecords {

namespace {

// Produces the stored text form of a date, so that the string comparisons on F_MakeDate in
// listQuery order the same way the dates do.
QString dateText(const QDate &date) {
    return date.toString(QLatin1String(EmptyDate::kFormat));
}

// One query type: its caption in the choice box, the wg_EnterOut column it searches, and whether
// the text may match anywhere or only at the start.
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
// Derived from the table itself, so listQuery's bounds check follows any row added or removed.
// QueryType's enumerators must keep the same order as the rows.
constexpr int kQueryTypeCount = int(sizeof(kQueryTypes) / sizeof(kQueryTypes[0]));

// The template items of the kind's range that a record can be booked to: all but those the
// recalculation works out itself (WageItem::filledByRecalculation).
SqlPart bookableItems(const EnterKind &kind) {
    SqlPart q;
    // The fragment begins with "where", so callers append it directly after their "from" and go on
    // with "and" clauses.
    q.add(QStringLiteral("where (F_tblName = 'sys') "));
    // A prefix match: "f_gz3" keeps every code starting with it and leaves the other kind's range
    // out.
    q.andLike(QStringLiteral("F_code"), kind.itemCodePrefix, SqlPart::Match::StartsWith);
    // The three fixed wage slots are excluded by code, whatever the kind's prefix.
    q.andWhere(QStringLiteral("F_code not in (?, ?, ?)"),
               {wageSlotCode(kBaseWageSlot), wageSlotCode(kPieceWageSlot), wageSlotCode(kTimeWageSlot)});
    // An item is dropped only when F_flag is 1 and its trimmed expression is non-empty. An item
    // carrying a formula but not flagged stays bookable.
    q.andWhere(QStringLiteral("not (F_flag = 1 and trim(F_expression) <> '')"));
    return q;
}

// A record whose employee code is in the register.
const char *const kInRegister = "exists (select 1 from t_employee e where e.F_code = wg_EnterOut.F_Code)";

} // namespace

// Initialised once on first call, so the returned reference stays valid for the rest of the
// program, as the list window requires of its kind.
const EnterKind &deductionKind() {
    static const EnterKind kind = [] {
        EnterKind k;
        // Every query of this kind filters on this flag, and insertRecord writes it into each new
        // row.
        k.operFlag = -1;
        k.itemKind = 3;
        k.itemCodePrefix = QStringLiteral("f_gz3");
        k.codeType = QStringLiteral("zctype");
        k.word = QStringLiteral("应扣");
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

// Built the same way as deductionKind; only the values differ.
const EnterKind &allowanceKind() {
    static const EnterKind kind = [] {
        EnterKind k;
        k.operFlag = 1;
        k.itemKind = 2;
        k.itemCodePrefix = QStringLiteral("f_gz2");
        k.codeType = QStringLiteral("srtype");
        k.word = QStringLiteral("应发");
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

// The captions come in kQueryTypes order, so a combo box index converts straight to QueryType:
// index 0 is EmpCode, and None (-1) means no selection.
QStringList queryTypeCaptions() {
    QStringList captions;
    for (const QueryTypeDesc &t : kQueryTypes)
        captions << QString::fromUtf8(t.caption);
    return captions;
}

// Only these two types offer a drop-down; queryValues returns an empty SqlPart for all the others.
bool queryTypeHasValues(QueryType type) {
    return type == QueryType::ItemName || type == QueryType::ItemType;
}

// Assembles the select with its binds; the fixed clauses come first and each filter appends one
// "and" condition.
SqlPart listQuery(const EnterKind &kind, const EnterFilter &filter) {
    SqlPart q;
    // The CASE reuses kInRegister, so F_Unregistered is 0 when the code exists in t_employee and 1
    // otherwise.
    q.add(QStringLiteral("select wg_EnterOut.*, case when %1 then 0 else 1 end as F_Unregistered "
                         "from wg_EnterOut where (F_OperFlag = ?) ")
              .arg(QLatin1String(kInRegister)),
          {kind.operFlag});
    // the restriction follows the employee's current department in the register; a record whose
    // code is no longer there belongs to no department and is shown to everybody
    const SqlPart restriction = deptRestriction(QStringLiteral("F_dept"));
    // With no restriction the condition is skipped entirely, and every record of the kind is
    // listed.
    if (!restriction.isEmpty()) {
        SqlPart employees;
        employees.add(QStringLiteral("select F_code from t_employee where (1=1) "));
        employees.add(restriction);
        // Suppose the operator is limited to one department. A record whose code sits in
        // t_employee under another department fails both branches and is hidden. A record whose
        // code was removed from t_employee passes through "not exists".
        q.andWhere(QStringLiteral("(F_Code in (%1) or not %2)")
                       .arg(employees.sql.trimmed(), QLatin1String(kInRegister)),
                   employees.binds);
    }
    // dates are stored as "yyyy-MM-dd" text (an imported one may carry a time of day)
    if (filter.from)
        q.andWhere(QStringLiteral("F_MakeDate >= ?"), {dateText(*filter.from)});
    // A "< next day" bound keeps to-date values that carry a time. Such text sorts after the bare
    // to-date string, so "<= to" would drop those records.
    if (filter.to)
        q.andWhere(QStringLiteral("F_MakeDate < ?"), {dateText(filter.to->addDays(1))});
    // None (-1) fails the range check, so no text condition is added.
    const int type = int(filter.type);
    if (type >= 0 && type < kQueryTypeCount) {
        const QueryTypeDesc &t = kQueryTypes[type];
        // Item name and type match by prefix, so a value picked from the drop-down also finds
        // longer names beginning with it. The other columns match anywhere.
        q.andLike(QString::fromLatin1(t.column), filter.text.trimmed(), t.match);
    }
    q.add(QStringLiteral("order by F_MakeDate,F_Code,F_ID"));
    return q;
}

// Builds the drop-down source for a query type, limited to the kind's own records.
SqlPart queryValues(const EnterKind &kind, QueryType type) {
    SqlPart q;
    if (!queryTypeHasValues(type))
        return q;
    // queryTypeHasValues has already limited type to ItemName or ItemType, so this index lies
    // within kQueryTypes.
    const QString column = QString::fromLatin1(kQueryTypes[int(type)].column);
    // The column name spliced into the SQL text always comes from kQueryTypes. Blank values are
    // excluded, so the drop-down shows no empty entry.
    q.add(QStringLiteral("select distinct %1 from wg_EnterOut where (%1 <> '') ").arg(column));
    q.andEquals(QStringLiteral("F_OperFlag"), kind.operFlag);
    q.add(QStringLiteral("order by %1").arg(column));
    return q;
}

// DISTINCT is needed because several template rows may share a name.
SqlPart itemNamesQuery(const EnterKind &kind) {
    SqlPart q;
    q.add(QStringLiteral("select distinct F_name from Sys_wgcols "));
    q.add(bookableItems(kind));
    // On top of bookableItems, only items in use (F_flag = 1) with a non-blank name are offered.
    q.add(QStringLiteral("and (F_flag = 1) and (F_name <> '') "));
    q.andEquals(QStringLiteral("F_i"), kind.itemKind);
    q.add(QStringLiteral("order by F_name"));
    return q;
}

// Runs the lookup immediately. When several bookable items share the name, the ordering returns
// the lowest code. A failed read also yields an empty string, so callers cannot tell it apart from
// no match.
QString itemCodeOf(const EnterKind &kind, const QString &itemName) {
    if (itemName.trimmed().isEmpty())
        return {};
    SqlPart q;
    q.add(QStringLiteral("select F_code from Sys_wgcols "));
    q.add(bookableItems(kind));
    q.andEquals(QStringLiteral("F_name"), itemName.trimmed());
    q.add(QStringLiteral("order by F_code"));
    QList<QVariantList> rows;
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

// Checks code, item, amount and date in that order and returns only the first fault, without
// touching the database. A negative amount passes; only an unparsable amount or zero is rejected.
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

// Verifies the employee first, then the item. The first fault found is returned, so an unknown
// code hides any item problem.
std::optional<EnterProblem> checkBooking(const EnterKind &kind, const EnterInput &input, QString *name) {
    const EnterProblem unreadable{EnterField::Code, QStringLiteral("读取员工资料失败，请检查数据连接！")};
    const QString code = input.code.trimmed();
    // When a code appears on several rows, this ordering decides which row's name comes first.
    const Db::Lookup employee = Db::lookup(
        QStringLiteral("select F_name from t_employee where F_code = ? order by F_useFlag, F_ID"), {code});
    // A failed read is reported on the code field, with its own message, separate from a code that
    // is simply absent.
    if (employee.failed())
        return unreadable;
    if (!employee.found())
        return EnterProblem{EnterField::Code,
                            QStringLiteral("员工工号“%1”在职工档案中不存在，记录无法计入工资表；"
                                           "请输入正确的工号，或按回车从员工列表中选择！")
                                .arg(code)};
    // *name is filled once the employee is found, even if the item check then fails; every earlier
    // return leaves it untouched.
    if (name)
        *name = employee.value.toString().trimmed();
    const QString item = input.itemName.trimmed();
    // A bookable item of that name ends the checks with no problem.
    if (!itemCodeOf(kind, item).isEmpty())
        return std::nullopt;
    // the item of that name in the kind's range that the recalculation works out itself, if any
    const Db::Lookup computed = Db::lookup(
        QStringLiteral(
            "select F_code from Sys_wgcols where F_tblName = 'sys' and F_name = ? and F_code like ?"),
        {item, kind.itemCodePrefix + QLatin1Char('%')});
    if (computed.failed())
        return EnterProblem{EnterField::Item, QStringLiteral("读取工资项目失败，请检查数据连接！")};
    if (computed.found())
        return EnterProblem{
            EnterField::Item,
            QStringLiteral("“%1”由系统计算（基本工资、计件工资、计时工资和按公式计算的项目），"
                           "不能记入%2记录，请选择其他项目！")
                .arg(item, kind.word)};
    // The name is neither bookable nor computed, so it is not an item of the kind's range at all.
    return EnterProblem{
        EnterField::Item,
        QStringLiteral("“%1”不是%2项目，记录无法计入工资表；请从项目名称列表中选择！").arg(item, kind.word)};
}

// F_Itemcode comes from a fresh itemCodeOf query, so it is empty when the name is not bookable.
// Neither the key nor F_OperFlag is set here.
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
    // An amount that does not parse is stored as Money(); checkInput is expected to have rejected
    // it beforehand.
    row.set(QStringLiteral("F_Price"), Money::parse(input.amount).value_or(Money()).toSqlValue());
    // The remarks are kept as typed, untrimmed, unlike the other text columns.
    row.set(QStringLiteral("F_Mem"), input.mem);
    return row;
}

bool loadRecord(qint64 id, TableRow *record) {
    return loadRow(enterRecordTable(), id, record);
}

QVariant insertRecord(const EnterKind &kind, const EnterInput &input, const QString &operName,
                      const QDate &today) {
    // The closed-period check runs before anything is written. On refusal the error becomes the
    // last error and an invalid key is returned.
    if (const DbError closed =
            wagemonth::refuseIfInClosedPeriod({input.makeDate}, QStringLiteral("保存记录"));
        closed.isError()) {
        Db::setLastError(closed);
        return QVariant();
    }
    TableRow row = rowOf(kind, input, operName, today);
    row.set(QStringLiteral("F_OperFlag"), kind.operFlag);
    // An invalid key from insertRow is passed straight back, with whatever error insertRow
    // recorded.
    const QVariant key = insertRow(row);
    if (!key.isValid())
        return key;
    // An empty row of the table stands where updateRecord passes the row as read, so the whole new
    // row is logged. A logging failure returns invalid even though the row is already inserted;
    // whether it stays depends on the caller's transaction.
    if (DbError logged;
        !wagemonth::logRecordSave(row, TableRow(enterRecordTable()), key.toLongLong(), &logged)) {
        Db::setLastError(logged);
        return QVariant();
    }
    return key;
}

UpdateOutcome updateRecord(const EnterKind &kind, const EnterInput &input, const TableRow &asRead,
                           const QString &operName, const QDate &today, DbError *error) {
    // Both the new date and the date as read are checked, so a record can be moved neither into
    // nor out of a closed period.
    if (const DbError closed = wagemonth::refuseIfInClosedPeriod(
            {input.makeDate, asRead.date(QStringLiteral("F_MakeDate"))}, QStringLiteral("修改记录"));
        closed.isError()) {
        Db::setLastError(closed);
        // The error is reported both as the last error and through *error when one is given.
        if (error)
            *error = closed;
        return UpdateOutcome::Failed;
    }
    TableRow row = rowOf(kind, input, operName, today);
    // The key comes from asRead, so the write targets the row the editor loaded.
    row.setKey(asRead.key());
    const UpdateOutcome outcome = updateRowIfUnchanged(row, asRead, error);
    // Conflict and failure outcomes are returned as they are, and nothing is logged for them.
    if (outcome != UpdateOutcome::Updated)
        return outcome;
    // asRead is passed as the previous state, so the log records what the edit changed.
    if (DbError logged; !wagemonth::logRecordSave(row, asRead, asRead.key().toLongLong(), &logged)) {
        Db::setLastError(logged);
        if (error)
            *error = logged;
        return UpdateOutcome::Failed;
    }
    return outcome;
}

} // namespace enterrecords
