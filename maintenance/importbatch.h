#pragma once
#include "importreader.h"

#include "core/dberror.h"
#include "core/tabledesc.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <QVariantList>

#include <functional>

// The rows of one spreadsheet import on their way to the database: converted from the sheet
// through the column mapping, checked cell by cell against the rules and the database, corrected
// by the clerk, and written in one transaction.
namespace excelimport {

// The import kinds the main window passes (commands 504 to 508).
enum Kind { Employees = 1, PieceRecords = 2, TimeRecords = 3, Processes = 4, SpecialDeductions = 5 };
constexpr int kLastKind = SpecialDeductions;

// Whether a row of the kind cannot do without the column (it must be mapped and filled).
bool isRequiredField(int kind, const QString &field);
// How the import fills the column when the sheet has none for it ("将按档案填入"), with the
// columns mapped; empty when it stays empty.
QString filledFrom(int kind, const QString &field, const QStringList &mapped);
// The target table of a kind as cfg_import names it; empty for an unknown kind.
QString targetTable(int kind);
// The window caption's kind name ("员工信息", ...).
QString kindTitle(int kind);
// The file name of the kind's sample workbook beside the program.
QString sampleName(int kind);

// One row of the mapping: a target column, its caption, the spreadsheet heading mapped to it
// (empty: not imported).
struct MappingRow {
    QString field;
    QString caption;
    QString sheetColumn;
};

// The importable columns of a kind from cfg_import, in their stored order, with their default
// headings. False with *error when the read fails.
bool loadMapping(int kind, QList<MappingRow> *rows, DbError *error);

// The kind's sample sheet: the default headings of its mapping and a few example rows.
importfile::Sheet sampleSheet(int kind);

// A fault of one cell. An acceptable fault (a piece-rate row whose process does not exist, a
// name or department that is not the register's for the code, a number that is no citizen
// identity number) may be written once the clerk agrees.
struct Fault {
    QString reason;
    bool acceptable = false;
};

class ImportBatch {
public:
    explicit ImportBatch(int kind);
    int kind() const { return m_kind; }
    QString table() const { return targetTable(m_kind); }

    // The file the rows come from, as the change log names the import.
    void setSource(const QString &fileName) { m_source = fileName; }
    const QString &source() const { return m_source; }

    // --- mapping ---
    void setMapping(const QList<MappingRow> &mapping);
    const QList<MappingRow> &mapping() const { return m_mapping; }
    // What keeps the mapping from being used: no column chosen, a column the import needs left
    // empty, a heading the sheet does not have. Empty when it can be used.
    QString mappingProblem(const QStringList &sheetHeaders) const;

    // --- rows ---
    // Copies the sheet's rows through the mapping (values as text, trimmed). progress gets the
    // rows done; false from it stops (and false is returned).
    bool convert(const importfile::Sheet &sheet,
                 const std::function<bool(int done, int total)> &progress = {});
    // The target columns the preview shows: the mapped ones in mapping order, and those the
    // import fills from the database (names, prices, amounts).
    const QStringList &fields() const { return m_fields; }
    QString caption(int column) const { return m_captions.value(column); }
    int columnOf(const QString &field) const;
    int rowCount() const { return int(m_rows.size()); }
    QString value(int row, int column) const { return m_rows.at(row).at(column); }
    QString value(int row, const QString &field) const;
    // Changes a cell as the clerk typed it and checks the rows again.
    void setValue(int row, int column, const QString &text);
    // Writes text into one column of several rows and checks again.
    void setValues(const QList<int> &rows, int column, const QString &text);
    // Drops rows (numbers of the current rows) and checks again.
    void removeRows(QList<int> rows);
    // The spreadsheet's number of a row (the one the clerk sees beside it in the sheet).
    int sheetRow(int row) const;
    // The captions of the columns that would be written empty in every row: those a sheet of
    // the kind is expected to have (the default mapping, defaults, takes them from a column of
    // the sample) that have no column now, and those whose column is empty all the way down.
    QStringList fieldsWrittenEmpty(const QList<MappingRow> &defaults) const;

    // --- checks ---
    // Reads what the checks need from the database (employees, processes, keys that exist) and
    // checks every row. False with *error when the database cannot be read.
    bool check(DbError *error);
    // Checks every row again with what was read before (after an edit).
    void recheck();
    // The fault of a cell, nullptr when it has none.
    const Fault *fault(int row, int column) const;
    // Rows with a fault the clerk must correct or drop; rows whose only faults are acceptable.
    int faultyRows() const;
    int acceptableRows() const;
    // What accepting the acceptable faults found does, one text per kind of fault.
    const QStringList &acceptableReasons() const { return m_acceptableReasons; }
    // A row whose mapped cells are all empty (kept, and removed by the clean-up after the import).
    bool isBlank(int row) const;

    // --- writing ---
    // Writes every row without a fault that must be corrected (rows with acceptable faults when
    // acceptFaults; faulty rows only when dropFaulty, else nothing is written and false comes
    // back) in one transaction, with one entry in the change log naming the kind, the count and
    // the source file. *written: the rows written that are not blank.
    bool write(bool dropFaulty, bool acceptFaults, int *written, DbError *error);

private:
    struct Lookups {
        QHash<QString, QPair<QString, QString>> employees; // lower-case code -> name, dept
        struct Process {
            qint64 id;
            QString name, type, guige, unit, price;
        };
        QHash<QString, QList<Process>> processes; // lower-case product + "\n" + process code
        QSet<QString> existingKeys;               // lower-case keys that exist (codes, product + process)
        QHash<QString, QPair<QString, QString>> workTypes; // lower-case name -> unit, price
    };
    void buildFields();
    // The columns the import fills from the database or from other columns.
    QStringList filledHere() const;
    void checkRow(int row, QHash<QString, int> *keys);
    // summary: what accepting a fault of its kind does, for the question before writing
    void addFault(int row, int column, const QString &reason, bool acceptable = false,
                  const QString &summary = QString());
    QString keyOf(int row) const;
    // The column of the employee's name in a record of the kind.
    QString employeeNameField() const;

    int m_kind;
    QString m_source;
    QList<MappingRow> m_mapping;
    QStringList m_fields;
    QStringList m_captions;
    void clearFilled();

    QVector<int> m_sheetColumn;        // per field: the sheet column copied (-1: none)
    QVector<ColumnType> m_types;       // per field
    QVector<bool> m_required;          // per field
    QHash<QString, int> m_columnIndex; // lower-case field -> column
    QVector<QStringList> m_rows;
    QVector<qint64> m_gxIds;          // piece-rate rows: the process found (0 none)
    QVector<int> m_sheetRows;         // per row: its number in the sheet
    QVector<QList<int>> m_cutColumns; // per row: columns whose number the spreadsheet cut
    QHash<qint64, Fault> m_faults;    // row << 16 | column
    QSet<qint64> m_filled;            // cells the import filled (row << 16 | column)
    QSet<int> m_hardRows, m_softRows;
    QStringList m_acceptableReasons;
    Lookups m_lookups;
};

// Turns a date as a clerk writes it ("2024-3-5", "2024/03/05", "2024.3.5", "2024年3月5日",
// "20240305", a spreadsheet day number, a trailing time) into "yyyy-MM-dd"; empty when it is
// no date.
QString normalizeDate(const QString &text);

} // namespace excelimport
