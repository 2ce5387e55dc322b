#pragma once
#include "core/money.h"
#include "core/sqlpart.h"
#include "core/tabledesc.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

struct DbError;

// The deductions (代扣) and allowances (应发) booked to single wage items of an employee's month,
// both kept in wg_EnterOut and told apart by F_OperFlag. The two lists and editors differ only
// by an EnterKind; the statements and the checks before saving live here, the windows only show.
namespace enterrecords {

struct EnterKind {
    int operFlag = 0;       // F_OperFlag: -1 deduction, 1 allowance
    int itemKind = 0;       // Sys_wgcols.F_i of the items: 3 deduction, 2 payable
    QString itemCodePrefix; // the item codes: "f_gz3" (f_gz300..319) or "f_gz2" (f_gz200..219)
    QString codeType;       // the category dictionary in t_code: "zctype" or "srtype"
    QString word;           // how messages call the kind's items: "应扣" or "应发"
    // list window
    QString listCaption;
    QString objectName;
    QString layoutKey;
    QString itemTitle; // grid title of F_ItemName
    QString dateTitle; // grid title of F_MakeDate
    QString voucherTemplate;
    QString listTemplate;
    QString printVoucherCaption;
    QString printListCaption;
    QString designVoucherCaption;
    QString designListCaption;
    QString exportTitle;
    // editor
    QString editorCaption; // followed by " - 新增" or " - 修改"
    QString remarksLabel;
};

const EnterKind &deductionKind();
const EnterKind &allowanceKind();

// The query types of the list, in the order of the choice box.
enum class QueryType { None = -1, EmpCode, EmpName, ItemName, ItemType, Maker, Remarks };
QStringList queryTypeCaptions();
// Whether the content of a query type is chosen from a drop-down (item name, item type).
bool queryTypeHasValues(QueryType type);

struct EnterFilter {
    std::optional<QDate> from; // ticked from-date (inclusive)
    std::optional<QDate> to;   // ticked to-date (inclusive)
    QueryType type = QueryType::None;
    QString text; // trimmed before use
};

// The kind's records with a column F_Unregistered (1 for a record whose employee code is not in
// the register): those of the employees the operator's department restriction lets him see (by
// their current department) and those of codes no longer in the register, which no department
// claims + ticked dates + the query type's condition + "order by F_MakeDate,F_Code,F_ID".
SqlPart listQuery(const EnterKind &kind, const EnterFilter &filter);
// The distinct non-empty values of the kind's records for a drop-down query type (item names
// or types); empty for the other types.
SqlPart queryValues(const EnterKind &kind, QueryType type);
// The names of the in-use template items of the kind's range that a record can be booked to:
// not the base, piece-rate or time-rate wage, nor an item with a formula, which the
// recalculation works out itself.
SqlPart itemNamesQuery(const EnterKind &kind);
// The code of the template item of the kind's range with this name that a record can be booked
// to; empty when the name is blank or names no such item.
QString itemCodeOf(const EnterKind &kind, const QString &itemName);
// The categories of the kind's dictionary.
SqlPart typeNamesQuery(const EnterKind &kind);

// What the editor holds, as typed.
struct EnterInput {
    QString code;
    QString name;
    QString itemName;
    QString type;
    QString amount; // as typed
    QDate makeDate;
    QString maker;
    QString mem;
};

// The first fault of an input, for the editor to show and put the focus on.
enum class EnterField { Code, Item, Amount, Date };
struct EnterProblem {
    EnterField field;
    QString message;
};
std::optional<EnterProblem> checkInput(const EnterInput &input);
// The faults of an input that passed checkInput that only the database tells, so that no record
// is saved that can never be booked: an employee code not in the register, an item name that
// is no item of the kind's range a record can be booked to (itemCodeOf), and a read that fails.
// *name (when given) receives the register's name of the employee.
std::optional<EnterProblem> checkBooking(const EnterKind &kind, const EnterInput &input,
                                         QString *name = nullptr);

// The row to write for an input that passed checkInput: every column but the key and the flag;
// the item code looked up now, F_EditDate today, F_OperName the operator.
TableRow rowOf(const EnterKind &kind, const EnterInput &input, const QString &operName, const QDate &today);

// Reads a record; false when it is missing or cannot be read (Db::lastError()).
bool loadRecord(qint64 id, TableRow *record);
// Inserts a new record of the kind (inside the caller's transaction when one is open); its key,
// or an invalid value on failure (Db::lastError() says why).
QVariant insertRecord(const EnterKind &kind, const EnterInput &input, const QString &operName,
                      const QDate &today);
// Writes an edited record over asRead (the row as the editor loaded it, key set) unless another
// workstation changed or deleted it in between; the flag stays.
UpdateOutcome updateRecord(const EnterKind &kind, const EnterInput &input, const TableRow &asRead,
                           const QString &operName, const QDate &today, DbError *error = nullptr);

} // namespace enterrecords
