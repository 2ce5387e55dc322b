#pragma once
#include "core/dberror.h"

#include <QString>
#include <optional>

// The delivered wage item set and the delivered orders, which the clerk can go back to.

// What restoring the defaults gives one template item: its name, formula and display order,
// and its in-use flag unless keepsFlag ("计件工资" keeps whether it is in use). An unnamed item
// gets an empty name, no formula and order 0.
struct DefaultWageItem {
    QString name;
    QString formula;
    int order = 0;
    bool inUse = false;
    bool keepsFlag = false;
};

// The defaults of an item by its code (any case); none for f_gzt00, which restoring leaves
// alone, and for codes that are no item.
std::optional<DefaultWageItem> defaultWageItem(const QString &code);

// The display and calculation order "默认设置" gives an item in use; none for codes it leaves
// as they are.
std::optional<int> defaultWageOrder(const QString &code);

// Restores the default name, in-use flag, formula and display order of every template item
// ('sys'), in one transaction that joins the caller's. Only those columns change, and only in
// rows where they differ from the defaults: widths, read-only flags, alignments, kinds,
// visibility and calculation orders stay, and a row already at its defaults is not written.
// The number of rows written; -1 with *error when the database refused (nothing is changed).
int restoreWageItemDefaults(DbError *error);
