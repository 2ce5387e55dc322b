/*
 * Checks one item's new formula before it is kept: it finds the item, compiles the formula and
 * rejects one that reads its own item. It then looks across the items a recalculation evaluates
 * for reads of items calculated later, and for a circle of reads through this item. A fault stops
 * the check with its kind, position and message. Order problems only add warnings and the circle's
 * codes.
 */
#include "formulacheck.h"

#include "formulaset.h"

#include <QHash>
#include <QQueue>

FormulaCheck checkFormula(const QString &formula, const QString &itemCode, const QList<WageItem> &items,
                          const TaxSettings &settings) {
    FormulaCheck check;
    // A formula of nothing but spaces returns the check as constructed, with no kind or fault set.
    if (formula.trimmed().isEmpty())
        return check;
    int self = -1;
    // The first item whose code matches without regard to case is taken, and the loop stops there.
    for (int i = 0; i < items.size() && self < 0; ++i)
        if (items.at(i).code.compare(itemCode, Qt::CaseInsensitive) == 0)
            self = i;
    if (self < 0) {
        check.kind = FormulaFault::UnknownName;
        check.fault = QStringLiteral("没有工资项目“%1”。").arg(itemCode);
        return check;
    }
    const WageItem &item = items.at(self);
    const int selfSlot = wageSlot(item.code);
    // A negative slot marks an item with no numeric column, so it cannot carry a formula.
    if (selfSlot < 0) {
        check.kind = FormulaFault::TextItem;
        check.fault = QStringLiteral("%1是说明性文字项目，不能设置公式。").arg(item.label());
        return check;
    }
    const Formula f = Formula::compile(formula, items, settings);
    if (!f.isValid()) {
        check.kind = f.fault().kind;
        check.position = f.fault().position;
        check.fault = formulaFaultMessage(item, f.fault());
        return check;
    }
    // Each read is listed once with its first mention, so only that position is reported; position
    // + 1 gives a count from 1.
    for (const Formula::Read &r : f.reads()) {
        if (r.slot == selfSlot) {
            FormulaFault fault;
            fault.kind = FormulaFault::ReadsItself;
            fault.position = r.position;
            fault.text = QStringLiteral("第%1个字符处读取了本项目自己").arg(r.position + 1);
            check.kind = fault.kind;
            check.position = fault.position;
            check.fault = formulaFaultMessage(item, fault);
            return check;
        }
    }

    // The items the recalculation evaluates (this one with its new formula, whatever its
    // flag): their positions in calculation order and what each reads.
    QHash<int, int> itemOfSlot; // slot -> index in items
    // Only items with a slot count, and only if they are this item or are in use with a formula
    // that is not blank. Reads of any other item are not followed.
    for (int i = 0; i < items.size(); ++i) {
        const int slot = wageSlot(items.at(i).code);
        if (slot >= 0 && (i == self || (items.at(i).inUse && !items.at(i).formula.trimmed().isEmpty())))
            itemOfSlot.insert(slot, i);
    }
    // Ties in calcOrder fall to the index in items: two items with order 5 at indices 2 and 7 put
    // index 2 first.
    auto before = [&](int a, int b) { // a is calculated before b
        const int oa = items.at(a).calcOrder, ob = items.at(b).calcOrder;
        return oa < ob || (oa == ob && a < b);
    };
    QHash<int, QVector<int>> readsOf; // item -> the calculated items its formula reads
    for (auto it = itemOfSlot.cbegin(); it != itemOfSlot.cend(); ++it) {
        const int i = it.value();
        // Reads of items outside itemOfSlot, and an item's reads of itself, are dropped.
        const Formula g = i == self ? f : Formula::compile(items.at(i).formula, items, settings);
        QVector<int> reads;
        for (const Formula::Read &r : g.reads())
            if (itemOfSlot.contains(r.slot) && itemOfSlot.value(r.slot) != i)
                reads << itemOfSlot.value(r.slot);
        readsOf.insert(i, reads);
    }

    // One warning is added for each read item that is calculated after this one.
    for (const int other : readsOf.value(self))
        if (before(self, other))
            check.warnings << QStringLiteral("%1读取的%2在它之后才计算，计算%1时用的是%2原来的值。")
                                  .arg(item.label(), items.at(other).label());

    // The shortest circle through this item: breadth first from what it reads back to it.
    QHash<int, int> cameFrom;
    QQueue<int> queue;
    // cameFrom holds each reached item's predecessor; seeding it with self lets the walk back stop
    // there.
    for (const int other : readsOf.value(self)) {
        if (!cameFrom.contains(other)) {
            cameFrom.insert(other, self);
            queue.enqueue(other);
        }
    }
    int last = -1;
    // Breadth first, the first item found that reads self closes a shortest circle, and last is
    // that item.
    while (!queue.isEmpty() && last < 0) {
        const int i = queue.dequeue();
        for (const int next : readsOf.value(i)) {
            if (next == self) {
                last = i;
                break;
            }
            if (!cameFrom.contains(next)) {
                cameFrom.insert(next, i);
                queue.enqueue(next);
            }
        }
    }
    if (last >= 0) {
        QStringList circle;
        // Prepending while walking cameFrom back from last gives the circle in read order: A reads
        // B, B reads C, C reads A gives A→B→C→A.
        for (int i = last; i != self; i = cameFrom.value(i)) {
            circle.prepend(items.at(i).label());
            check.circle.prepend(items.at(i).code);
        }
        circle.prepend(item.label());
        check.circle.prepend(item.code);
        // Two members means the two items read each other directly.
        if (circle.size() == 2)
            check.warnings
                << QStringLiteral("%1与%2互相读取，计算结果取决于计算顺序。").arg(circle.at(0), circle.at(1));
        else
            check.warnings << QStringLiteral("%1循环读取，计算结果取决于计算顺序。")
                                  .arg(circle.join(QStringLiteral("→")) + QStringLiteral("→") + item.label());
    }
    return check;
}
