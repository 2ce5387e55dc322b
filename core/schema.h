#pragma once
#include "tabledesc.h"

#include <QVector>

// The description of every table of the program: the one place where a table's columns, their
// kinds and its indexes are written. A new database is made from these descriptions on either
// engine (SqlDialect::createStatements); each subsystem hands its windows and stores the
// descriptions of the tables it owns (personnel/personneltables.h, payroll/payrolltables.h).
namespace Schema {

// The tables of the database, in the order a new database makes them.
const QVector<TableDesc> &tables();
// The scratch tables each connection makes for itself when it opens (TableDesc::Scratch).
const QVector<TableDesc> &scratchTables();
// The description of a table or scratch table, found by name without regard to case; nullptr
// when the program has no such table.
const TableDesc *find(const QString &name);
// The description of a table the program has; a name it does not have is a fault of the program
// and stops it.
const TableDesc &table(const QString &name);

} // namespace Schema
