#pragma once
#include "core/tabledesc.h"

// The descriptions of the personnel tables: the tables the personnel office keeps, as described
// with every other table in core/schema.cpp; stores, editors and lists take them from here.

// t_employee, the employee archive (key F_ID). Captions are the titles of the archive's list.
const TableDesc &employeeTable();

// The sub-record tables (key F_ID each), found by name without regard to case: t_gongzuoJL,
// T_PXrec, T_DDrec, t_KHrec, T_HTrec, T_TXrec, T_QCrec, t_ZJZrec, t_JSZrec. nullptr for any other
// name. Captions are the titles lists show (the archive's tabs and the sub-record lists name a
// few columns their own way).
const TableDesc *subRecordTable(const QString &table);
