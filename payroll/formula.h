#pragma once
#include "taxsettings.h"
#include "wageitems.h"

#include <QString>
#include <QVector>
#include <memory>

// What keeps a formula from being compiled.
struct FormulaFault {
    enum Kind {
        None,
        Empty,       // nothing but spaces
        Syntax,      // not a formula: a character, a missing operand or bracket, a wrong iif
        UnknownName, // a name that is no item of the set
        TextItem,    // a descriptive text item used as a number
        ZeroDivisor, // division by a constant zero
        ReadsItself  // the formula reads its own item (found by checkFormula)
    };
    Kind kind = None;
    int position = -1; // character index of the fault; the text's length for its end
    QString text;      // plain Chinese to follow "<item>的公式": "第12个字符处缺少右括号“)”"
};

// Why a compiled formula could not run on one wage row.
enum class FormulaError {
    None,
    ZeroDivisor, // a divisor read from the row is zero
    OutOfRange   // the result (or an amount read) lies outside the range of money
};
// The error in plain Chinese: "除数为零".
QString formulaErrorText(FormulaError error);

// A wage item formula compiled once and evaluated on any number of wage rows.
//
// A formula is an expression over the numeric items of the same row: numbers (".03", "3500"),
// item codes in any case, + - * /, unary minus, the comparisons = <> < > <= >=, and, or, not,
// brackets and iif(condition, value-if-true, value-if-false), nested, the functions round, trunc,
// min, max and abs, and those of income tax and insurance. These read values prepared for the
// row's employee (WageRow): ytd(item), the item's sum in his rows of the earlier months of the tax
// year; taxmonths(), the months of the tax year from his first wage table of the year through
// this one; special(), his cumulative special additional deductions; sibase() (or sibase('医疗')
// for the limits of that kind) and fundbase(), his social insurance and housing fund base held
// within the kind's limits, 0 when he is not insured or pays no fund; basicytd(), his cumulative
// basic deduction (60,000 with that flag, else a month's times taxmonths()). These are constants
// of the company's settings (TaxSettings), fixed when the formula is compiled: rate('养老') and
// corprate('养老'), the employee's and the employer's rate as a fraction; siround('养老', x), x
// rounded as that kind's amounts are; taxytd(x), the tax on a cumulative taxable income x by the
// bracket table, never below 0. A kind is named in quotes ('养老', “养老” or ‘养老’). Arithmetic is exact
// (Decimal); the value is rounded once, half to even, when it becomes money. Comparisons give
// -1 for true and 0 for false, and any number other than 0 counts as true. iif evaluates only
// the branch it takes, and "and"/"or" stop when the left side decides, so a guarded division
// (iif(f_gz101 = 0, 0, f_gz100 / f_gz101)) never divides by zero.
class Formula {
public:
    // An item the formula reads, with the position of its first mention.
    struct Read {
        int slot;
        int position;
    };

    Formula();
    // Compiles text over the item set items (names resolved without regard to case) and the
    // company's settings. A formula that cannot be compiled is invalid and tells its fault.
    static Formula compile(const QString &text, const QList<WageItem> &items,
                           const TaxSettings &settings = TaxSettings::delivered());

    bool isValid() const { return m_program != nullptr; }
    const FormulaFault &fault() const { return m_fault; }
    // The numeric items read, each once, in the order of their first mention.
    const QVector<Read> &reads() const { return m_reads; }
    // The prepared values read (kYtdSlot0 + item, kTaxMonthsSlot, kSpecialSlot …), each once.
    const QVector<int> &prepared() const { return m_prepared; }

    // The exact value on row. An invalid formula gives OutOfRange.
    FormulaError evaluate(const WageRow &row, Decimal *value) const;
    // The value as an item column stores it: rounded once, half to even, to four places.
    FormulaError evaluate(const WageRow &row, Money *value) const;

    struct Program;

private:
    std::shared_ptr<const Program> m_program;
    FormulaFault m_fault;
    QVector<Read> m_reads;
    QVector<int> m_prepared;
};
