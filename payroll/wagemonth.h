#pragma once
#include "wageitems.h"

#include "core/dberror.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

// The monthly wage tables: a month's wg_Month row, its copy of the item set in Sys_wgcols and
// its wage rows in wg_salaryREC, all tied by the month key yyyyMM. Creating a month and
// recalculating it work set-wise in one transaction each and never show a message; the caller
// reports what they return.
namespace wagemonth {

// True for a month key: four-digit year from 1900 and two-digit month 01..12 ("200403").
bool isMonthKey(const QString &key);
// The key of a year and month: monthKey(2004, 3) is "200403".
QString monthKey(int year, int month);
// "2004年03月工资表": the title of a month's table.
QString monthTitle(const QString &key);

// Where the wage rows of a new month come from.
enum class Source {
    PieceRecords, // one row per employee code, name, bank account and department of the period's piece-rate
                  // records
    Register,     // one row per active employee of the register, the wage card number as bank account
    CopyOfMonth   // the rows of an older month; the in-use items not kept start empty
};

// What a new month is made of.
struct NewMonth {
    QString key;    // yyyyMM
    QDate from, to; // the production period, both days included
    Source source = Source::PieceRecords;
    QString copyOf;       // CopyOfMonth: the older month's key; empty for a table without rows
    QStringList kept;     // CopyOfMonth: codes of the in-use template items whose values are copied
    bool replace = false; // an existing table of the month is deleted and made anew
    QString creator;      // the operator's name
    QDateTime createdAt;  // the creation time; now when not given
};

// The outcome of creating a month.
struct Created {
    enum Status {
        Done,
        BadKey,    // not a month key (nothing written)
        BadPeriod, // a bound missing or the end before the beginning (nothing written)
        Exists,    // the month has a table and replace was not asked (nothing written)
        Failed     // the database refused: everything rolled back, error says why
    };
    Status status = Failed;
    QString message; // the refusal in plain Chinese (for Exists the rebuild question)
    DbError error;
    int rows = 0; // wage rows made
    bool ok() const { return status == Done; }
};

// Creates the month's table as nm says: its wg_Month row, its copy of the template item set
// (each item visible exactly when it is in use) and its wage rows (numeric items 0 and text
// items '' unless copied). All in one transaction: a failure leaves the database as it was.
Created createMonth(const NewMonth &nm);

// The period of a month's table; false when the month has no table (*error stays empty) or
// the read failed.
bool monthPeriod(const QString &key, QDate *from, QDate *to, DbError *error = nullptr);

// A formula item the recalculation could not write.
struct RefusedItem {
    QString code;
    QString name;
    QString reason; // plain Chinese, naming the item
};

// The outcome of a recalculation.
struct Recalculated {
    bool ok = false;
    bool noTable = false;       // the month has no table: nothing done (message says so)
    QString message;            // why nothing was done
    DbError error;              // a database failure: everything rolled back
    int rows = 0;               // wage rows of the month
    int evaluated = 0;          // formula items written
    QList<RefusedItem> refused; // formula items that cannot run, or failed on some rows
    // One warning naming every refused item; empty when none was refused.
    QString warning() const;
};

// Recalculates the month's table, in one transaction that first locks wg_salaryREC so that
// another workstation's edit of a row comes wholly before or after it:
//  1. a base wage (F_gz200) of exactly 0 takes the employee's archive wage;
//  2. F_gz205 takes the sum of the employee's piece-rate amounts of the period, F_gz208 that of
//     the time-rate amounts;
//  3. the template's formulas in use run in calculation order on every row, with exact money
//     arithmetic rounded once to four places, and are written back;
//  4. each item booked in the period's deduction and allowance records takes the sum of the
//     employee's amounts booked to it.
// Each step changes only the rows its source has a sum for. Formulas read the deduction and
// allowance items of the previous recalculation, so a second recalculation brings the items
// computed from them up to date. A formula that cannot run keeps its item and is named in
// refused; the other items are written.
Recalculated recalculate(const QString &key);

} // namespace wagemonth
