#pragma once
#include "core/report.h"

#include <QString>
#include <QStringList>

#include <functional>

// One payslip file per employee (导出工资条): each row of the payslip's data rendered alone from
// the payslip template into a PDF named after the employee and the month, in a folder the clerk
// chooses.
namespace payslips {

// "E1_张三_2026年05月.pdf" for the month key; characters a file name cannot hold (/ \ : * ? " < >
// | and control characters) become "_".
QString fileName(const QString &code, const QString &name, const QString &key);
// The file names of the rows of data's main set (columns F_Code and F_Name), a name that repeats
// (an employee with two rows) numbered "_2", "_3" before the extension.
QStringList fileNames(const ReportData &data, const QString &key);
// The data of some payslips: the main set's rows (their numbers, in that order) and, of each set
// linked to the main set, the rows that belong to them; other sets whole.
ReportData rowsData(const ReportData &data, const QList<int> &rows);
// The data of one payslip.
inline ReportData slipData(const ReportData &data, int row) {
    return rowsData(data, {row});
}
// Why nothing can be written into folder (it does not exist or cannot be written); empty when it
// can.
QString folderProblem(const QString &folder);
// The names that already stand in folder.
QStringList existing(const QStringList &names, const QString &folder);

struct Outcome {
    int written = 0;
    bool cancelled = false;
    QString error; // why writing stopped; the file it was writing is not left behind
};
// Renders and writes the payslip of each row (names from fileNames) into folder, each file under
// a temporary name renamed when complete (an existing file is replaced). progress(done, total)
// runs before each file; false from it stops, leaving the files already written.
Outcome writeSlips(const QString &templateText, const ReportData &data, const ReportValues &values,
                   const QStringList &names, const QString &folder,
                   const std::function<bool(int done, int total)> &progress = {});

} // namespace payslips
