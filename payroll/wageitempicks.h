#pragma once
#include "core/dberror.h"

#include <QStringList>

// The pick list of the new-wage-table dialog in the connection's scratch table tempWageItem:
// one row per in-use template item, in calculation order, with a tick F_Check that says whether
// the item keeps the values of the month a new table is copied from.
namespace wageitempicks {

// Empties the pick list and fills it with the in-use template items, none ticked. False (the
// list as it was) when the database refused; *error says why.
bool refill(DbError *error = nullptr);
// Ticks (on) or unticks every item of the list.
bool setAll(bool on, DbError *error = nullptr);
// Ticks or unticks the list row id.
bool setTicked(qint64 id, bool on, DbError *error = nullptr);
// The codes of the ticked items in list order; empty (and *error set) when the read failed.
QStringList tickedCodes(DbError *error = nullptr);

} // namespace wageitempicks
