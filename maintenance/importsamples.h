#pragma once
#include "importreader.h"

#include <QList>
#include <QPair>
#include <QString>

// Writing workbooks for the import: the sample workbooks shipped beside the program, and the
// workbooks tests and benchmarks read back.
namespace excelimport {

// How cells are written: as text exactly as given, or typed as a spreadsheet program stores what
// a clerk types (a "yyyy-MM-dd" text as a date cell, a plain number as a number cell).
enum class CellStyle { Text, Typed };

// Writes an .xlsx workbook with one sheet per (name, sheet): the headings in the first row, the
// rows below. False with *error when it cannot be written.
bool writeWorkbook(const QString &path, const QList<QPair<QString, importfile::Sheet>> &sheets,
                   CellStyle style, QString *error = nullptr);

// Writes the sample workbooks of the four kinds into folder; false with *error on failure.
bool writeSampleWorkbooks(const QString &folder, QString *error = nullptr);

} // namespace excelimport
