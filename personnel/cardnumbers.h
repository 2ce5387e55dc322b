#pragma once
#include "core/dberror.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

// The card-number export: resigned employees' names and mobile numbers written into a text file,
// one "name    number" line each, UTF-8 with a byte-order mark.
namespace gzcode {

// One employee as the export reads it.
struct CardRow {
    QString name;
    QString movePhone;
};

// The line of a row: name, four blanks and the mobile number, trimmed; empty when both are blank.
QString lineOf(const CardRow &row);
// The file's content: the byte-order mark, then the line of each row that is not empty, each
// ended by CR LF. step(i) runs before row i; when it returns false the export stops and
// *cancelled is set.
QByteArray fileBytes(const QList<CardRow> &rows, const std::function<bool(int)> &step = {},
                     bool *cancelled = nullptr);
// Every resigned employee (F_useFlag 1), ordered by mobile number.
bool resignedRows(QList<CardRow> *rows, DbError *error = nullptr);
// Why a typed file name cannot be used (blank, or holding characters a file name cannot hold);
// empty when it can.
QString fileNameProblem(const QString &name);
// The folder the file is written to: the program's folder unless a test set another.
QString exportFolder();
void setExportFolder(const QString &folder);

} // namespace gzcode
