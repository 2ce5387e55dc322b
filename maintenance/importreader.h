#pragma once
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

// Reading the sheets of a workbook for the import: .xls (BIFF, through FreeXL), .xlsx (a zip of
// XML parts, read with zlib and QXmlStreamReader) and .csv (UTF-8 with or without a byte-order
// mark, or GB18030). The kind of file is told by its content, not by its name.
namespace importfile {

// One sheet as the clerk sees it: the headings of its header row and the rows under it, every
// cell as text. Dates come as "yyyy-MM-dd" where the workbook marks them as dates; numbers in
// their shortest decimal form. Empty rows at the end are dropped, empty rows in between kept.
struct Sheet {
    QStringList headers;
    QList<QStringList> rows; // each as long as headers
    // The spreadsheet's own number (from 1) of each row, as the clerk sees it beside the row;
    // empty: the header is row 1 and the rows follow it without a gap.
    QList<int> rowNumbers = {};
    int rowNumber(int row) const { return row < rowNumbers.size() ? rowNumbers.at(row) : row + 2; }
    // The number cells (row << 16 | column) that held more digits than a spreadsheet keeps (more
    // than 15 before the point): their last digits are lost.
    QSet<qint64> cutNumbers = {};
    bool isCutNumber(int row, int column) const { return cutNumbers.contains(qint64(row) << 16 | column); }
};

enum class Status {
    Ok,
    Missing,        // no such file
    EmptyFile,      // a file of no bytes
    NotSpreadsheet, // some other kind of file
    Encrypted,      // protected by a password
    Damaged,        // a workbook that cannot be read
    NoSheet,        // no sheet of that number
    NoHeader,       // the sheet has no header row
    TooManyRows,    // more rows than one import takes
    Cancelled
};

struct Result {
    Status status = Status::Ok;
    QString message; // a clear Chinese text for the clerk, empty when Ok
    bool ok() const { return status == Status::Ok; }
};

// The most data rows one import reads; a larger sheet is refused before it fills the memory.
inline constexpr int kMaxRows = 200000;

// Called now and then while a sheet is read with the share done (0 to 1000); reading stops
// (Status::Cancelled) once it returns false. It runs on the reading thread.
using Progress = std::function<bool(int permille)>;

// The names of the workbook's sheets in their order (a .csv file has one, its base name).
Result sheetNames(const QString &path, QStringList *names);

// Reads sheet number index (from 0) of the workbook. maxRows lets tests lower the limit.
Result readSheet(const QString &path, int index, Sheet *sheet, const Progress &progress = {},
                 int maxRows = kMaxRows);

// The text of a CSV file's bytes: UTF-8 with or without its byte-order mark, UTF-16 with one,
// anything else as GB18030 (what older Chinese spreadsheet programs write).
QString decodeCsvText(const QByteArray &bytes);

// The cells of CSV text: fields split at the delimiter the first line uses most (comma, tab or
// semicolon), quoted fields with doubled quotes and line breaks inside.
QList<QStringList> parseCsv(const QString &text);

// Turns the raw rows of a sheet into headings and data rows: rows above the header (a title
// over the table) are skipped, the header is the first row with two or more filled cells (or
// the first filled row of a one-column sheet), a heading left empty is named after its column
// letter, empty rows at the end are dropped. False when no row can be the header: none is
// filled, or the first candidate holds numbers and dates rather than names.
bool takeHeader(const QList<QStringList> &raw, Sheet *sheet);

// A number as a cell shows it: at most 15 significant digits, no exponent.
QString numberText(double value);
// A number as a workbook stores it in text ("1.10101199003071E+17", "0.085", "42") written out
// in plain decimals with exactly the digits stored; a fraction with more than 15 significant
// digits (the noise of binary values) as a cell shows it. Text that is no number comes back.
QString storedNumberText(const QString &stored);
// Decimal text without the zeros after its point, nor the point when nothing is left after it
// ("12.5000" -> "12.5", "3.0000" -> "3").
QString withoutTrailingZeros(QString text);

// The spreadsheet column letters of a column number from 0 ("A", "Z", "AA").
QString columnLetters(int column);

} // namespace importfile
