#pragma once
#include "formula.h"

#include <QVector>

// The formulas a recalculation evaluates: the items in use whose formula is not empty, in
// calculation order (items of equal order in the order given), each compiled once.
class FormulaSet {
public:
    struct Entry {
        WageItem item;
        int slot = -1;
        Formula formula;
    };
    struct Refused {
        WageItem item;
        QString message; // names the item and the fault
    };

    FormulaSet() = default;
    explicit FormulaSet(const QList<WageItem> &items, const TaxSettings &settings = TaxSettings::delivered());

    // The formulas that run, in calculation order.
    const QVector<Entry> &entries() const { return m_entries; }
    // The prepared values the formulas read (Formula::prepared), each once, in slot order.
    QVector<int> preparedSlots() const;
    // The items in use whose formulas cannot run at all (a fault, or a text item with a formula).
    const QVector<Refused> &refused() const { return m_refused; }

    // Evaluates the formulas on row in calculation order; each result is rounded once and
    // stored into its item before the next formula reads it. A formula that cannot run on this
    // row leaves its item as it was and adds one to (*failures)[its entry's index]. True when
    // every formula ran.
    bool calculate(WageRow &row, QVector<int> *failures = nullptr) const;

private:
    QVector<Entry> m_entries;
    QVector<Refused> m_refused;
};

// "<item>的公式<fault>。": the message of a formula that cannot be compiled.
QString formulaFaultMessage(const WageItem &item, const FormulaFault &fault);
