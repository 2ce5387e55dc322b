#pragma once
#include "core/dberror.h"
#include "core/sqlpart.h"
#include "core/tabledesc.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// The cumulative special additional deductions (专项附加扣除) of the employees by tax month
// (wg_Special): the seven cumulative amounts the tax client shows for the month, which special()
// adds up for the wage table paid in that month. One record per employee code and month.
namespace special {

// wg_Special (key F_ID); captions are the titles of the list.
const TableDesc &table();
// The seven amount columns in the tax client's order (子女教育 … 个人养老金).
inline constexpr int kAmounts = 7;
const std::array<const char *, kAmounts> &amountColumns();

// A record as its editor or an import row holds it, as typed.
struct Form {
    QString code;
    QString month; // yyyyMM
    std::array<QString, kAmounts> amounts;
    QString memo;
};

// What a refusal is about.
enum class Field { None, Code, Month, Amount };

struct Check {
    QString message; // the refusal; empty when the record can be saved
    Field field = Field::None;
    int amount = -1;       // Field::Amount: which of the seven
    bool dbFailed = false; // a look-up failed: message is the headline, error the cause
    DbError error;
    QString code, name, dept; // the employee's, from the archive
    bool ok() const { return message.isEmpty(); }
};

// Checks a record as saving does: an employee code the archive does not have, a month that is
// no yyyyMM, an amount that is not a number or is negative, and a second record of the same
// employee and month (editingId may keep its own) are refused, naming the field.
Check checkForSave(const Form &form, qint64 editingId);
// The values a checked record writes (the name and department from the archive).
TableRow recordOf(const Form &form, const Check &check);
// The editor's form of a stored record.
Form formOf(const TableRow &record);
// Reads a record; false when it is missing or cannot be read (Db::lastError()).
bool loadRecord(qint64 id, TableRow *record);
// Saves a record (saveRow); its key, or -1 with the reason in Db::lastError().
qint64 saveRecord(const TableRow &record, const TableRow &asRead);

// What the list shows: the tax months of a period (both bounds optional, by their months), a
// department (empty for all) and a text found in the code or the name.
struct Filter {
    std::optional<QDate> from, to;
    QString dept;
    QString text;
};
// The list's statement, within the operator's departments, by month and code.
SqlPart listQuery(const Filter &filter);

} // namespace special
