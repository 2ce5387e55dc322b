#pragma once
#include "recordlistquery.h"

#include "core/dbaccess.h"
#include "core/money.h"
#include "core/tabledesc.h"

#include <QDate>
#include <QString>

// The piece-rate production records (wg_ShengChanRec): the list's description, the look-ups of
// the editor, the checks and completion of a record before it is saved, its amount, saving, and
// the repricing of listed records at the processes' current prices.
namespace piece {

// The piece-rate list "员工生产计件管理": its columns, query types, side-list kinds, layout,
// template and export name.
const prodlist::ProdListDesc &listDesc();

// The amount, its limit, the employee of a record and the number texts are the production
// records' own (prodlist).
using prodlist::amountLimit;
using prodlist::amountOf;
using prodlist::editText;
using prodlist::Employee;
using prodlist::findEmployee;
using prodlist::fixedDecimals;

// A process of a product as a record copies it.
struct Process {
    qint64 id = 0;
    QString gxCode, name, goodName, type, guige, unit;
    Money price;
};

// The first process (in list order) with this process code, whatever its product.
Db::Lookup::Status findProcessByCode(const QString &gxCode, Process *out);
// The process with this key.
Db::Lookup::Status findProcessById(qint64 id, Process *out);

// What the editor's fields hold when a record is saved.
struct Form {
    QDate date;
    QString orderNo; // 生产单号
    QString empCode, empName, dept;
    qint64 processId = 0;
    QString gxCode, processName, goodName, type, guige, unit;
    QString priceText;    // 单价 as typed
    QString quantityText; // 数量 as typed
    QString memo;
};

// The field a refusal is about.
enum class Field { None, Date, Employee, Process, Price, Quantity };

// The outcome of checking a form before it is saved.
struct Check {
    QString message; // the refusal; empty when the form can be saved
    Field field = Field::None;
    bool dbFailed = false; // a look-up failed: message is the headline, error the cause
    DbError error;
    Money quantity, price, amount; // the form's numbers, when it can be saved
    bool ok() const { return message.isEmpty(); }
};

// Checks the form as saving does and completes it from the registers: a blank employee name with
// a code takes name and department from the register; a known code takes the employee's current
// department; a blank process name with a code takes the process's fields (price included). A
// blank employee (code and name) or process, an unknown code, a date outside the range of dates,
// a blank or non-numeric price or quantity, a negative price or an amount out of range is
// refused. A negative quantity (a correction) is accepted.
Check checkForSave(Form *form);
// The values a checked form writes (every column but F_bank): texts trimmed, remarks as typed,
// the amount computed, the edit date given.
TableRow recordOf(const Form &form, const Check &check, const QDate &editDate);
// The form showing a stored record; numbers as the editor shows them (editText).
Form formOf(const TableRow &record, int priceDecimals, int quantityDecimals);

// Reads a record; false when it is missing or cannot be read (Db::lastError()).
bool loadRecord(qint64 id, TableRow *record);
// Saves a record (saveRow): inserted when it has no key, else written over the stored one provided
// it still holds what asRead holds. Its key, or -1 with the reason in Db::lastError()
// (DbError::Stale or DbError::Vanished for another workstation's save).
qint64 saveRecord(const TableRow &record, const TableRow &asRead);

// What the repricing of a list did.
struct RepriceResult {
    bool ok = false;
    int listed = 0;     // records of the list
    int changed = 0;    // records written with the current price and amount
    int missing = 0;    // records whose process (code and product) no longer exists: left as they were
    int outOfRange = 0; // records whose new amount would leave the range of amounts: left as they were
    DbError error;
};
// Reprices the records of a list (its statement): each record whose process (process code and
// product name) has a unit price other than the record's gets that price and the amount quantity ×
// price; other records are not written, and the edit date stays. One transaction, the records'
// table locked for it; nothing is written when a statement fails.
RepriceResult repriceListed(const SqlPart &list);

} // namespace piece
