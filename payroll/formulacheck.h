#pragma once
#include "formula.h"

#include <QStringList>

// The verdict on a formula typed in the wage item window.
struct FormulaCheck {
    FormulaFault::Kind kind = FormulaFault::None;
    int position = -1;    // character index of the fault
    QString fault;        // the refusal, naming the item and the fault; empty when it may be stored
    QStringList warnings; // what the user should know although the formula is stored
    QStringList circle;   // the codes of a circle of formulas through this item, this item first;
                          // its warning is then the last of warnings

    bool ok() const { return fault.isEmpty(); }
};

// Checks formula as the formula of the item itemCode within the item set items (codes, names,
// kinds, in-use flags, calculation orders and the other items' formulas). Refused: a fault of
// the formula (unknown column, text item, syntax, division by a constant zero), a formula that
// reads its own item, a formula for a text item. Warned: reading an item whose formula is
// calculated later, and items whose formulas read each other in a circle. An empty formula
// (no formula) is always fine.
FormulaCheck checkFormula(const QString &formula, const QString &itemCode, const QList<WageItem> &items,
                          const TaxSettings &settings = TaxSettings::delivered());
