#pragma once
#include "wageitems.h"

#include "core/bulkwriter.h"
#include "core/changelog.h"
#include "core/dberror.h"
#include "core/notice.h"
#include "core/tabledesc.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

// The monthly wage tables: a month's wg_Month row, its copy of the item set in Sys_wgcols and
// its wage rows in wg_salaryREC, all tied by the month key yyyyMM. Creating a month and
// recalculating it work set-wise in one transaction each and never show a message; the caller
// reports what they return.
namespace wagemonth {

// True for a month key: four-digit year from 1900 and two-digit month 01..12 ("200403").
bool isMonthKey(const QString &key);
// The key of the newest monthly wage table; empty when there is none (or it cannot be read:
// Db::lastError() then says why).
QString newestMonth();
// True when there is at least one monthly wage table; false with *error (when given) saying why
// when that cannot be read.
bool hasMonths(DbError *error = nullptr);
// The key of a year and month: monthKey(2004, 3) is "200403".
QString monthKey(int year, int month);
// "2004年03月工资表": the title of a month's table.
QString monthTitle(const QString &key);
// The first day of the month of month key key.
QDate firstDay(const QString &key);
// The key of the month n months after the month key key (n may be negative): addMonths("202412",
// 1) is "202501".
QString addMonths(const QString &key, int n);

// The tax month (税款所属月份) of a wage table is the month its wages are paid in; income tax is
// withheld by it. A new table's is the month after its wage month unless the clerk chooses
// another: the wage month itself or a month up to twelve after it.
constexpr int kTaxMonthsAfter = 12;
// Why taxMonth cannot be the tax month of the wage table key, in plain Chinese; empty when it can.
QString taxMonthProblem(const QString &key, const QString &taxMonth);
// The tax month of the wage table key; empty when there is no such table or it cannot be read
// (*error then says why).
QString taxMonthOf(const QString &key, DbError *error = nullptr);
// The tax month withholding takes for the wage table key: its own, or the month after key when it
// has none; empty only when the read fails (*error then says why).
QString effectiveTaxMonth(const QString &key, DbError *error = nullptr);
// The values prepared for the employees of a month that formulas read through ytd(),
// taxmonths(), special(), sibase(), fundbase() and basicytd() (see WageRow), by employee code
// (case-folded).
struct PreparedValues {
    QHash<QString, WageRow> byCode; // the year so far and the special deductions
    // the archive's bases and flags (kSiBaseSlot … kFlag60kSlot), for every code of the archive
    QHash<QString, std::array<Money, kFlag60kSlot - kSiBaseSlot + 1>> archive;
    void clear() {
        byCode.clear();
        archive.clear();
    }
};
// Reads the prepared values wanted for the employees of the wage table key, one grouped read for
// each kind wanted: an item's year-to-date value is its sum in the employee's rows of the wage
// tables paid before this one in the same tax year (an earlier tax month, or the same tax month
// and a lower key: two tables paid in one month are withheld together); his tax months run from the
// tax month of the first of those tables (this table's when there is none) through this table's;
// his special deductions are the newest of the tax year up to this table's tax month; his bases
// and flags are those of the archive's row of his code. False with *error when a read fails.
bool readPrepared(const QString &key, const QVector<int> &wanted, PreparedValues *out, DbError *error);
// Puts the prepared values wanted of the employee code into row (0, and one tax month, for an
// employee of whom nothing was read).
void applyPrepared(const PreparedValues &values, const QVector<int> &wanted, const QString &code,
                   WageRow *row);

// Closing (结账): a table paid is closed; while it is closed nothing changes its rows, its item
// set or its tax month, and it cannot be deleted or replaced, until an operator with the right
// 结账管理 reopens it. Both are recorded with who and when.
struct Closure {
    bool closed = false;
    QString by; // the operator who closed it
    QString at; // when, by the database's clock ("yyyy-MM-dd hh:mm:ss")
};
// The closing of the wage table key (not closed when there is no such table); *error says why a
// read failed.
Closure closureOf(const QString &key, DbError *error = nullptr);
// The refusal of what (a verb phrase: "重新计算", "修改工资数据") on the closed table key: a
// DbError of kind Closed naming the table, who closed it and when, and how to reopen it.
DbError closedError(const QString &key, const Closure &closure, const QString &what);
// Within a change of the table key: a Closed error when it is closed, the read's error when that
// fails, none when the change may go on.
DbError refuseIfClosed(const QString &key, const QString &what);
// Within a change of dated records (piece-rate, time-rate, deductions and allowances): a Closed
// error when a day of dates lies in the production period of a closed table, naming it, the day
// and what (a verb phrase: "保存计件记录"); the read's error when that fails; none otherwise.
DbError refuseIfInClosedPeriod(const QList<QDate> &dates, const QString &what);
// Saves a dated record as an editor does (saveRow) unless its day, or the day it had as read,
// lies in the period of a closed table: then -1 with the Closed error in Db::lastError().
qint64 saveDatedRow(const TableRow &record, const TableRow &asRead, const QString &dateColumn,
                    const QString &what);
// Logs the save of a record (its key id) within the caller's transaction: "新增" with its values
// when asRead has no key, else "修改" for each field whose value changed. False with *error.
bool logRecordSave(const TableRow &record, const TableRow &asRead, qint64 id, DbError *error);
// Deletes the dated record id of table unless its day lies in the period of a closed table (the
// Closed error); the database's error when that fails, none when it is gone.
DbError deleteDatedRow(const QString &table, qint64 id, const QString &dateColumn, const QString &what);
// Adds to log what changed on one wage row between before and after in the item columns items:
// one entry with every changed item (a recalculation) or one entry per changed cell (cellByCell),
// each item named by labels (slot -> name), the amounts as the grid shows them.
void logWageRow(ChangeLog *log, const QString &kind, const QString &key, const QVariant &id,
                const QString &code, const QString &name, const WageRow &before, const WageRow &after,
                const QList<int> &items, const QHash<int, QString> &labels, bool cellByCell);
// The names of the numeric items of items by slot ("职务津贴"; the code for an unnamed one).
QHash<int, QString> itemLabels(const QList<WageItem> &items);
// Closes the table key for who. An empty notice when done; otherwise why not (no such table,
// closed already) or the database's cause.
Notice closeMonth(const QString &key, const QString &who);
// Reopens the closed table key for who (the caller checks the right 结账管理).
Notice reopenMonth(const QString &key, const QString &who);

// Within a change of the table key: every row whose employee has a card number in the register
// other than the row's takes it (a row whose employee has none keeps its own), each change added
// to log as "更新卡号" when log is given. False with *error.
bool takeRegisterCards(const QString &key, ChangeLog *log, DbError *error);

// Gives the wage table key the tax month taxMonth. An empty notice when it was written; otherwise
// what refused it (a month it cannot have, a table that no longer exists) or the database's cause.
Notice setTaxMonth(const QString &key, const QString &taxMonth);

// Writes computed items (slots) of wage rows found by their key, many rows per statement.
class RowWriter {
public:
    explicit RowWriter(const QList<int> &items);
    // Queues a row's amounts; false with *error when a full batch cannot be written.
    bool add(const QVariant &id, const WageRow &row, DbError *error);
    // Writes the rows queued; false with *error when that fails.
    bool flush(DbError *error) { return m_writer.flush(error); }

private:
    QList<int> m_slots;
    BulkWriter m_writer;
};

// What appending employees to a month did.
struct Appended {
    enum Status {
        Done,
        Refused, // a wrong month key, a month without a table, an unknown, departed or doubled
                 // employee, or one who has a row already: message says which, nothing written
        Failed   // the database refused: nothing written, error says why
    };
    Status status = Failed;
    QString message;
    DbError error;
    int rows = 0; // wage rows appended
};
// Appends one wage row of the month key for each employee F_ID of empIds, all in one
// transaction: code, name and department from the employee, the bank number from the wage card
// number, every numeric item 0, every text item empty. Employees outside the operator's
// departments count as unknown.
Appended appendEmployees(const QString &key, const QList<qint64> &empIds);

// Where the wage rows of a new month come from.
enum class Source {
    PieceRecords, // one row per employee code found in the period's piece-rate records; name, bank
                  // account and department from the register (its current department), or from the
                  // employee's latest record in the period when the code is not in the register
    Register,     // one row per active employee code of the register, the wage card number as bank account
    CopyOfMonth   // one row per employee code of an older month; every item not kept starts empty
};

// What a new month is made of.
struct NewMonth {
    QString key;    // yyyyMM
    QDate from, to; // the production period, both days included
    Source source = Source::PieceRecords;
    QString copyOf;       // CopyOfMonth: the older month's key; empty for a table without rows
    QStringList kept;     // CopyOfMonth: codes of the items whose values are copied
    QString taxMonth;     // 税款所属月份 yyyyMM; empty for the month after key
    bool replace = false; // an existing table of the month is deleted and made anew
    QString creator;      // the operator's name
    QDateTime createdAt;  // the creation time; now when not given
};

// The outcome of creating a month.
struct Created {
    enum Status {
        Done,
        BadKey,    // not a month key, or a tax month the table cannot have (nothing written)
        BadPeriod, // a bound missing or the end before the beginning (nothing written)
        BadSource, // a copy of the month itself, of a month without a table or without rows (nothing written)
        Exists,    // the month has a table and replace was not asked (nothing written)
        Closed,    // the month has a closed table, which cannot be replaced (nothing written)
        Failed     // the database refused: everything rolled back, error says why
    };
    Status status = Failed;
    QString message; // the refusal in plain Chinese (for Exists the rebuild question, which says how
                     // many rows hold values typed into the month that the rebuild loses)
    DbError error;
    int rows = 0; // wage rows made
    bool ok() const { return status == Done; }
};

// Creates the month's table as nm says: its wg_Month row, its copy of the template item set
// (each item visible exactly when it is in use) and its wage rows, never two of one employee
// code (numeric items 0 and text items '' unless copied). A copy is checked before anything
// is deleted: never of the month itself, only of a month whose table holds rows. All in one
// transaction: a failure leaves the database as it was.
Created createMonth(const NewMonth &nm);

// The number of the month's rows that hold a value no recalculation gives back: a base wage
// other than the register's, an amount in an item that is neither fed by records nor worked
// out by a formula, or a text. -1 with *error when the read failed.
int typedRows(const QString &key, DbError *error = nullptr);

// "name（code）" of every employee code that has more than one row in the month (a month made
// before a table held one row per employee), ordered by code; empty when there is none.
QStringList duplicateEmployees(const QString &key, DbError *error = nullptr);

// An item of a month whose amounts come from records: the recalculation gives every row its own
// sum, 0 when the row's employee has no records, and the grid and the batch change leave it alone.
struct FedItem {
    int slot = -1;
    QString window; // the records window that feeds it: "生产计件", "生产计时", "应扣管理", "应发管理"
};
// The fed items of the month: 计件工资, 计时工资, and every item that a deduction or allowance record
// of the month's period is booked to or ever was at a recalculation (kept with the month's items),
// except the items the recalculation works out itself. Empty with *error when the read failed.
QList<FedItem> fedItems(const QString &key, DbError *error = nullptr);

// Gives the month's own item set the template's names, in-use flags, formulas, display and
// calculation orders (an item switched on or off is shown or hidden with it); widths, alignments
// and every amount of the month stay. One transaction. False with *error when it failed or the
// month has no table.
bool applyTemplateItems(const QString &key, DbError *error = nullptr);

// The period the record lists open on: the production period of the newest wage table, or,
// before there is one (or when it cannot be read), the first day of last month to the last day
// of this month, so that a record of either month is in view.
void recordListPeriod(QDate *from, QDate *to, const QDate &today = QDate::currentDate());

// The period of a month's table; false when the month has no table (*error stays empty) or
// the read failed.
bool monthPeriod(const QString &key, QDate *from, QDate *to, DbError *error = nullptr);

// A formula item the recalculation could not write.
struct RefusedItem {
    QString code;
    QString name;
    QString reason; // plain Chinese, naming the item
};

// Deduction and allowance records of the period booked to an item that cannot take them (an
// item the recalculation works out itself, or no numeric item at all): left out of the sums.
struct IgnoredBooking {
    QString code;
    QString label; // how messages name the item
    int records = 0;
};

// The outcome of a recalculation.
struct Recalculated {
    bool ok = false;
    bool noTable = false;           // the month has no table: nothing done (message says so)
    bool closed = false;            // the month is closed (结账): nothing done (message says so)
    QString message;                // why nothing was done
    DbError error;                  // a database failure: everything rolled back
    int rows = 0;                   // wage rows of the month
    int evaluated = 0;              // formula items written
    QList<RefusedItem> refused;     // formula items that cannot run, or failed on some rows
    QList<IgnoredBooking> ignored;  // records that could not be booked
    QStringList duplicateEmployees; // "name（code）" of employees with more than one row
    // titles of the wage tables paid later in the same tax year, whose ytd() and taxmonths() read
    // this month's figures; listed only when the formulas read such values
    QStringList laterTables;
    // One warning naming every refused item, every item with records left out, every employee
    // with more than one row and the later tables of the tax year; empty when there is none.
    QString warning() const;
};

// Recalculates the month's table, in one transaction that first locks wg_salaryREC so that
// another workstation's edit of a row comes wholly before or after it. On each row in turn:
//  1. a base wage (F_gz200) of exactly 0 takes the employee's archive wage;
//  2. every fed item (fedItems) takes the employee's sum of the period: F_gz205 the piece-rate
//     amounts, F_gz208 the time-rate amounts, the others the deductions and allowances booked to
//     them; 0 when the employee has none;
//  3. the template's formulas in use run in calculation order, with exact money arithmetic
//     rounded once to four places.
// So one recalculation gives the final figures, and a second one without new records changes
// nothing. An employee code with more than one row gets its sums in the row of the lowest key
// only, and 0 (base wage included) in the others, so that nothing is paid twice; in the others the
// formulas that read his own prepared values (year so far, insurance bases) give 0 as well. A formula
// that cannot run keeps its item and is named in refused; the other items are written.
Recalculated recalculate(const QString &key);

} // namespace wagemonth
