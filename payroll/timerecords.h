#pragma once
#include "recordlistquery.h"

#include "core/dbaccess.h"
#include "core/money.h"
#include "core/tabledesc.h"

#include <QDate>
#include <QString>

// The time-rate records (wg_ShengChanJSrec): the list's description, the checks and completion of
// a record before it is saved, its amount and saving. A record copies the employee's code, name
// and department and the work type's name, unit and price.
namespace timerate {

// The time-rate list "员工计时工资管理": its columns, query types, side-list kinds, layout,
// template and export name.
const prodlist::ProdListDesc &listDesc();

// What the editor's fields hold when a record is saved.
struct Form {
    QDate date;
    QString orderNo; // 生产单号
    QString empCode, empName, dept;
    QString workType, unit;
    QString priceText;  // 计时工价 as shown
    QString timeText;   // 生产用时 as typed
    QString amountText; // 计时金额 as shown: time × price, or typed over by hand
    QString memo;
};

// The field a refusal is about.
enum class Field { None, Date, Employee, WorkType, Price, Time, Amount };

// The outcome of checking a form before it is saved.
struct Check {
    QString message; // the refusal; empty when the form can be saved
    Field field = Field::None;
    bool dbFailed = false; // a look-up failed: message is the headline, error the cause
    DbError error;
    Money time, price, amount; // the form's numbers, when it can be saved
    bool byHand = false;       // the amount is not time × price: it was typed over
    bool ok() const { return message.isEmpty(); }
};

// Checks the form as saving does and completes it from the registers: a blank employee name with
// a code takes name and department from the register; a work type without price takes the work
// type's unit and price. Refused: a blank employee (code and name), an unknown employee code, a
// date outside the range of dates, a blank work type or one that is not in the list (except
// keptWorkType, the type of the record as loaded, which may since have been deleted), a blank,
// non-numeric or negative price or time, a non-numeric or negative amount, an amount out of range.
// A blank amount is time × price.
Check checkForSave(Form *form, const QString &keptWorkType = QString());
// The values a checked form writes: texts trimmed, remarks as typed, the numbers as checked, the
// edit date given.
TableRow recordOf(const Form &form, const Check &check, const QDate &editDate);
// The form showing a stored record; numbers as the editor shows them (prodlist::editText).
Form formOf(const TableRow &record, int priceDecimals, int timeDecimals, int amountDecimals);
// Reads a time-rate record; false when it is missing or cannot be read (Db::lastError()).
bool loadRecord(qint64 id, TableRow *record);
// Saves a time-rate record (saveRow): inserted when it has no key, else written over the stored one
// provided it still holds what asRead holds. Its key, or -1 with the reason in Db::lastError().
qint64 saveRecord(const TableRow &record, const TableRow &asRead);

} // namespace timerate
