/*
 * Compiles the wage item formulas for a recalculation and evaluates them row by row. The
 * constructor keeps only items in use with non-blank formulas and stable-sorts them by calcOrder.
 * Each one then goes either to m_refused (no slot, or a compile fault) or to m_entries with its
 * slot and compiled Formula. calculate walks m_entries in that order, so a later formula reads the
 * values that earlier ones just stored.
 */
#include "formulaset.h"

#include <algorithm>

QString formulaFaultMessage(const WageItem &item, const FormulaFault &fault) {
    return QStringLiteral("%1的公式%2。").arg(item.label(), fault.text);
}

FormulaSet::FormulaSet(const QList<WageItem> &items, const TaxSettings &settings) {
    QList<WageItem> ordered;
    for (const WageItem &item : items)
        if (item.inUse && !item.formula.trimmed().isEmpty())
            ordered << item;
    // Stable sort: items with equal calcOrder keep their order in items.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const WageItem &a, const WageItem &b) { return a.calcOrder < b.calcOrder; });
    for (const WageItem &item : ordered) {
        const int slot = wageSlot(item.code);
        if (slot < 0) {
            m_refused.push_back(
                {item, QStringLiteral("%1是说明性文字项目，不能设置公式。").arg(item.label())});
            continue;
        }
        // Compiled against the full item list, including items out of use or without a formula.
        Formula f = Formula::compile(item.formula, items, settings);
        if (!f.isValid())
            m_refused.push_back({item, formulaFaultMessage(item, f.fault())});
        else
            m_entries.push_back({item, slot, f});
    }
}

QVector<int> FormulaSet::preparedSlots() const {
    QVector<int> out;
    for (const Entry &e : m_entries)
        for (int slot : e.formula.prepared())
            if (!out.contains(slot))
                out << slot;
    std::sort(out.begin(), out.end());
    return out;
}

bool FormulaSet::calculate(WageRow &row, QVector<int> *failures) const {
    bool all = true;
    // failures only grows, so counts from earlier rows are kept and add up across calls.
    if (failures && failures->size() < m_entries.size())
        failures->resize(m_entries.size());
    for (int i = 0; i < m_entries.size(); ++i) {
        const Entry &e = m_entries.at(i);
        Money value;
        if (e.formula.evaluate(row, &value) == FormulaError::None) {
            row[size_t(e.slot)] = value;
        } else {
            all = false;
            if (failures)
                ++(*failures)[i];
        }
    }
    return all;
}
