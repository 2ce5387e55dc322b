#pragma once
#include "core/tabledesc.h"

// The descriptions of the personnel tables: each table's columns are listed here and nowhere
// else; stores, editors and lists take them from these descriptions.

// t_employee, the employee archive (key F_ID). Captions are the titles of the archive's list.
const TableDesc &employeeTable();
