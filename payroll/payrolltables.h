#pragma once
#include "core/tabledesc.h"

// The descriptions of the payroll tables: the tables the payroll clerk keeps, as described with
// every other table in core/schema.cpp; stores, editors and lists take them from here. Prices,
// quantities and amounts are kept with four decimal places (ColumnType::Money).

// wg_WorkingProduct, the processes of the products with their piece prices (key F_ID). F_Code is
// the product name followed by the process code. Captions are the titles of the process list.
const TableDesc &processTable();

// wg_ShengChanRec, the piece-rate production records (key F_ID). A record keeps copies of the
// employee's and the process's values as they were when it was saved. Captions are the titles
// of the piece-rate list.
const TableDesc &pieceRecordTable();

// wg_ShengChanJSrec, the time-rate records (key F_ID). A record keeps copies of the employee's and
// the work type's values as they were when it was saved. Captions are the titles of the time-rate
// list.
const TableDesc &timeRecordTable();

// T_GZtype, the work types of time-rate work with their time unit and price (key F_ID); names are
// unique. Captions are the titles of the work type list.
const TableDesc &workTypeTable();

// Sys_wgcols, the wage item definitions (key F_ID): the template set (F_tblName 'sys') and one
// copy per monthly wage table. Captions are the titles of the wage item windows.
const TableDesc &wageItemTable();

// wg_salaryREC, the wage rows of the monthly wage tables (key F_ID): one row per employee per
// month key, with the sixty numeric and ten text item columns.
const TableDesc &wageRowTable();

// wg_EnterOut, the deductions (F_OperFlag -1) and allowances (1) booked to wage items (key F_ID).
// Captions are the titles of the deduction list.
const TableDesc &enterRecordTable();
