#pragma once
#include "core/dberror.h"
#include "core/money.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <array>

// The wage items of a monthly wage table: seventy item columns of wg_salaryREC, sixty of them
// numeric (F_gz100..F_gz119, F_gz200..F_gz219, F_gz300..F_gz319) and ten text (F_gzt00..F_gzt09).

// The numeric item columns are numbered 0..59 in that order: a wage row's amounts are an array
// indexed by that number.
inline constexpr int kWageSlots = 60;
// Beside its items a wage row holds values prepared for its employee, which formulas read
// through functions: the year-to-date sum of each numeric item (ytd(f_gzNNN), at kYtdSlot0 plus
// the item's number), the months of the tax year so far (taxmonths()), his cumulative special
// additional deductions (special()), and from the archive his social insurance and housing fund
// bases and whether he is insured, pays into the fund and has the 60,000 yuan deduction (1 for
// yes), which sibase(), fundbase() and basicytd() read. They are never stored.
inline constexpr int kYtdSlot0 = kWageSlots;
inline constexpr int kTaxMonthsSlot = kYtdSlot0 + kWageSlots;
inline constexpr int kSpecialSlot = kTaxMonthsSlot + 1;
inline constexpr int kSiBaseSlot = kSpecialSlot + 1;
inline constexpr int kFundBaseSlot = kSiBaseSlot + 1;
inline constexpr int kInsuredSlot = kFundBaseSlot + 1;
inline constexpr int kFundFlagSlot = kInsuredSlot + 1;
inline constexpr int kFlag60kSlot = kFundFlagSlot + 1;
inline constexpr int kRowSlots = kFlag60kSlot + 1;
using WageRow = std::array<Money, kRowSlots>;

// The number of a numeric item column by its code in any case ("f_gz116", "F_GZ116"); -1 for
// anything else (text items included).
int wageSlot(QStringView code);
// The lower-case code of a numeric item column: wageSlotCode(16) is "f_gz116".
QString wageSlotCode(int slot);

// The item columns a recalculation fills from the register and the records by itself.
inline constexpr int kBaseWageSlot = 20;  // f_gz200 基本工资: the register's wage where it is 0
inline constexpr int kPieceWageSlot = 25; // f_gz205 计件工资: the period's piece-rate records
inline constexpr int kTimeWageSlot = 28;  // f_gz208 计时工资: the period's time-rate records

// True when an item of this name is a rate or unit price (时工资, 日工资, 计件单价, 提成比例, 费率), not an
// amount: it is shown with the decimals it holds and never added up in a footer.
bool isRateName(const QString &name);

// One item definition of Sys_wgcols.
struct WageItem {
    enum Kind { Neutral = 1, Payable = 2, Deduction = 3, Text = 4 }; // F_i

    QString code; // lower case
    QString name;
    int kind = Neutral;
    bool inUse = false; // F_flag: shown in the monthly grid and calculated
    int calcOrder = 0;  // F_caluOrder
    QString formula;    // F_expression; empty for none

    bool isText() const { return kind == Text; }
    // True when a recalculation works the item out by itself: the base, piece-rate and
    // time-rate wage, and every item in use with a formula. No deduction or allowance can be
    // booked to such an item.
    bool filledByRecalculation() const;
    // "“应发工资”（f_gz116）", or the code alone for an item without a name: how messages name
    // the item.
    QString label() const;
};

// The seventy item columns with their kinds, unnamed, not in use, without formulas, in column
// order.
QList<WageItem> wageItemColumns();

class ChangeLog;
// Adds to log the change of one field of the template's item code (named label) from was to now
// as kind ("修改工资项目", "恢复默认"), for the fields pay depends on (name, in use, formula,
// calculation order, kind); other fields and unchanged values add nothing.
void logItemField(ChangeLog *log, const QString &kind, const QString &code, const QString &label,
                  const QString &field, const QVariant &was, const QVariant &now);

// The item set of the table (F_tblName 'sys' for the template, else the month key) in
// calculation order, items of equal order in the order they were stored. Empty with *error set
// when the database cannot be read.
QList<WageItem> readWageItems(const QString &table, DbError *error);
