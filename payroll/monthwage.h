#pragma once
#include "formulaset.h"
#include "wagemonth.h"

#include "core/dberror.h"
#include "core/dbgridmodel.h"
#include "core/money.h"
#include "core/sqlpart.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

// What the monthly wage window does with a month's table besides creating and recalculating it
// (wagemonth.h): the rows it shows, its columns from the month's own item set, the cells the
// grid works out at once, the writing of an edited row, the batch change of one item, the
// removal of a row and of the whole table. Plain functions the window and the tests call; none
// shows a message.
namespace monthwage {

// "<yyyy>年<MM>月份工资汇总表": the title above the month's grid.
QString summaryTitle(const QString &key);

// The month's wage rows the operator's department restriction lets him see, of dept when it is
// not blank, ordered by employee code.
SqlPart monthRowsQuery(const QString &key, const QString &dept);
// The non-empty departments of the month's rows, each once.
SqlPart monthDeptsQuery(const QString &key);

// Which item columns a wage grid shows and the columns before them. The monthly wage table and
// the wage statistics windows build their columns through this one description.
struct WageColumnRequest {
    QString itemSet = QStringLiteral("sys");      // a month key, or "sys" for the current definitions
    QList<GridColumn> fixed;                      // the columns before the items, as they stand
    bool textItems = true;                        // descriptive text items (f_gzt..) get a column too
    bool storedVisibility = true;                 // F_visible decides; otherwise every item column shows
    QString moneyFormat;                          // cells and footer of every numeric item but rates
    QString rateFormat;                           // cells of a rate item (the session's price format
                                                  // when empty); a rate gets no sum
    QString footerText = QStringLiteral("合 计"); // the first column's footer
};

// The grid columns of request: its fixed columns, then one column per item of the item set that is
// in use, in display order, with its title (centred), width, visibility, read-only flag and
// alignment; the footer text under the first column and money sums under every numeric item. An
// empty list (and *error empty) when the item set has no item in use.
QList<GridColumn> wageItemColumns(const WageColumnRequest &request, DbError *error = nullptr);

// What the month's grid works out itself or takes from records.
struct MonthCalculation {
    TaxSettings settings;    // the company's insurance and tax settings the formulas were compiled with
    FormulaSet formulas;     // the template's formulas in use, as the recalculation runs them
    QHash<int, QString> fed; // the fed items' slots with the records window that feeds each
    // the values the formulas read through ytd() and taxmonths(), for the month's employees; read
    // only where the formulas are worked out row by row (readMonthPrepared)
    QVector<int> preparedSlots;
    wagemonth::PreparedValues prepared;
    // Why the item of slot cannot be typed into: it is fed by records or worked out by a
    // formula; empty when it can.
    QString lockedReason(int slot) const;
};
// The formulas and the fed items of month key; *error set when they could not be read.
MonthCalculation monthCalculation(const QString &key, DbError *error = nullptr);
// Reads into calc the values its formulas read through ytd() and taxmonths() for the employees of
// month key (one grouped read, none when no formula reads them); false with *error when it fails.
bool readMonthPrepared(const QString &key, MonthCalculation *calc, DbError *error = nullptr);

// The grid columns of a month: 员工编码, 员工姓名 and the hidden 所属部门, then the items of the
// month's own item set as wageItemColumns gives them, "合 计" under the first column. The items
// fed by records or worked out by a formula are read-only, with a tooltip that says where their
// amounts come from.
QList<GridColumn> wageGridColumns(const QString &key, const QString &moneyFormat, DbError *error = nullptr);

// Stores the grid's column layout in the item rows of itemSet (a month's own rows or the
// current definitions "sys"): width, read-only and visible flags, the position as display
// order, and with captions also the item's name and alignment. Columns that are no item change
// nothing. One transaction.
bool saveWageLayout(const QString &itemSet, const QList<GridColumn> &columns, DbError *error = nullptr,
                    bool captions = false);

// The cells the grid works out at once when the numeric item field changed: every formula item
// of the row of employee code, in calculation order, as a recalculation would give them from the
// row's current values and the month's prepared values. Keys are lower-case codes of the items
// whose value changes; empty for other fields.
QMap<QString, Money> instantValues(const MonthCalculation &calc, const QString &code, const QString &field,
                                   const std::function<Money(const QString &)> &value);

// An edited wage row refused before it reached the database.
struct RowRefusal {
    QString text; // plain Chinese naming the item; empty when the row was written or the database refused
};

// Writes the changed fields of a wage row as the grid hands them over. Numeric items must be
// amounts (rounded once to four places); the row is written only when it is still as it was
// read (another workstation's change or a recalculation meanwhile refuses it: Db::lastError()
// kind Stale or Vanished).
bool writeWageRow(const GridRowChange &change, RowRefusal *refusal);

// The outcome of a batch change.
struct BatchOutcome {
    bool ok = false;
    QString message;    // why nothing was written: a faulty expression named, a bad item, no table
    DbError error;      // a database failure (rolled back)
    int rows = 0;       // rows written
    int failedRows = 0; // rows on which the expression could not run (kept)
};

// Sets item code of every row of the month (whatever department the window shows) to
// expression, an item formula over the row's numeric items evaluated with exact money
// arithmetic, and works out the formula items of each row it changed again. A faulty
// expression, a code that is no numeric item, an item fed by records or worked out by a
// formula write nothing; the message says why and, for a fed item, names the records window.
// One transaction that locks the rows against a concurrent recalculation.
BatchOutcome batchChange(const QString &key, const QString &code, const QString &expression);

// The items offered to the batch change of month key: the template's in-use neutral, payable
// and deduction items in calculation order, as (name, code) pairs, without the items fed by
// records or worked out by a formula.
QList<QPair<QString, QString>> batchItems(const QString &key, DbError *error = nullptr);

// Deletes the month's wage rows, its wg_Month row and its item set together.
bool deleteMonth(const QString &key, DbError *error = nullptr);

// Deletes one wage row by its key.
bool deleteWageRow(qint64 id, DbError *error = nullptr);

// True when the month has a table.
bool monthExists(const QString &key);

} // namespace monthwage
