#pragma once
#include "money.h"
#include "sqlpart.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class QSqlRecord;
struct DbError;
class TableRow;

// One description per table: its columns (name, kind of value, caption where a screen shows
// one) in the table's order, and its indexes. A new database's tables and indexes are made from
// the descriptions (SqlDialect::createStatements), and so are a table's insert, update and load
// statements, so a table's column list is written in one place only: core/schema.cpp.

// The kinds of value a column holds, with the value a row holds and the value stored:
enum class ColumnType {
    Text,    // QString, stored as is (no value becomes empty text)
    Integer, // qint64
    Money,   // the amount's exact decimal text with four places (Money::toSqlValue), rounded
             // half to even from what was given, and bound as that text
    Date,    // QDate, null for no date; stored as "yyyy-MM-dd" or the empty date (EmptyDate)
    YesNo,   // bool, stored as 1 or 0
    Memo,    // long QString, stored as is
    Blob,    // QByteArray; an empty one is stored as no value
};

// The text lists, exports and reports show for a stored value of a column of this type: no
// text for the empty date (and for no value), the date as stored otherwise; 是 or 否 for yes/no;
// other types as their plain text. One rule for every screen and file that shows a value.
QString shownValue(ColumnType type, const QVariant &stored);

struct ColumnDesc {
    QString name;
    ColumnType type = ColumnType::Text;
    QString caption; // the title a list shows; empty where no screen shows the column
};

// An index of a table: named idx_<table>_<suffix>, over columns in order; a unique index may be
// limited to the rows a condition (SQL both engines run as written) holds for.
struct IndexDesc {
    enum Kind { Plain, Unique };
    QString suffix;
    QStringList columns;
    Kind kind = Plain;
    QString where = {};
};

class TableDesc {
public:
    // Stored: a table of the database. Scratch: a table each connection makes for itself when it
    // opens (temporary, its rows its own); its text columns also accept no value, as several are
    // filled from outer joins.
    enum Scope { Stored, Scratch };

    // table and its key column (a counter numbered by the database), then the other columns and
    // the indexes.
    TableDesc(const QString &table, const QString &key, const QVector<ColumnDesc> &columns,
              const QVector<IndexDesc> &indexes = {}, Scope scope = Stored);

    QString table() const { return m_table; }
    QString key() const { return m_key; }
    Scope scope() const { return m_scope; }
    const QVector<ColumnDesc> &columns() const { return m_columns; }
    const QVector<IndexDesc> &indexes() const { return m_indexes; }
    // An index's full name: idx_<table>_<suffix>.
    QString indexName(const IndexDesc &index) const;
    int count() const { return int(m_columns.size()); }
    const ColumnDesc &column(int index) const { return m_columns.at(index); }
    // The position of a column (names compared without regard to case); -1 when not described.
    int indexOf(const QString &column) const;
    bool contains(const QString &column) const { return indexOf(column) >= 0; }
    // The column names in order.
    QStringList names() const;
    // The caption of a column; empty when it has none or is not described.
    QString caption(const QString &column) const;

    // "insert into <table>(<columns>) values(?,...)" over the columns row holds, in column
    // order, with their stored values bound in the same order ("default values" when the row
    // holds no column).
    SqlPart insertStatement(const TableRow &row) const;
    // "update <table> set <column> = ?,... where <key> = ?" over the columns row holds, in
    // column order; the row's key is bound last. Empty when the row holds no column.
    SqlPart updateStatement(const TableRow &row) const;
    // "select <key>,<every column> from <table> where <key> = ?".
    SqlPart loadStatement(const QVariant &key) const;
    // The row of a record read by loadStatement: the key and every described column the record
    // has.
    TableRow rowFromRecord(const QSqlRecord &record) const;

    // The value a row holds for a column of this type, from a value as given or as stored.
    static QVariant rowValue(ColumnType type, const QVariant &value);
    // The value stored for a value a row holds.
    static QVariant storedValue(ColumnType type, const QVariant &rowValue);

private:
    QString m_table;
    QString m_key;
    QVector<ColumnDesc> m_columns;
    QVector<IndexDesc> m_indexes;
    Scope m_scope = Stored;
};

// Values for some or all columns of a described table, and the row's key. Statements write
// the columns a row holds, so a window that edits part of a row writes only that part. The
// description must outlive the row (descriptions are kept for the program's life).
class TableRow {
public:
    explicit TableRow(const TableDesc &desc);

    const TableDesc &desc() const { return *m_desc; }
    QVariant key() const { return m_key; }
    void setKey(const QVariant &key) { m_key = key; }

    // Sets a column's value, converted to its type (a date from a QDate or from stored text).
    // False, with a warning, for a column the description does not have.
    bool set(const QString &column, const QVariant &value);
    // Forgets a column's value: statements leave the column alone.
    void unset(const QString &column);
    bool holds(const QString &column) const;
    bool holds(int index) const { return m_held.at(index); }
    // The names of the columns held, in column order.
    QStringList heldColumns() const;
    // The stored values of the columns held, in column order.
    QVariantList storedValues() const;

    // A column's value as held; the type's empty value when it is not held.
    QVariant value(const QString &column) const;
    QString text(const QString &column) const { return value(column).toString(); }
    qint64 integer(const QString &column) const { return value(column).toLongLong(); }
    Money money(const QString &column) const { return Money::fromVariant(value(column)).value_or(Money()); }
    QDate date(const QString &column) const { return value(column).toDate(); }
    bool yesNo(const QString &column) const { return value(column).toBool(); }
    QByteArray blob(const QString &column) const { return value(column).toByteArray(); }

private:
    const TableDesc *m_desc;
    QVariant m_key;
    QVector<QVariant> m_values;
    QVector<bool> m_held;
};

// --- statements on the program's connection, without any message (the caller reports) ---
// Reads the row with this key into *row. False when there is no such row or the statement
// failed (*error then says why; it stays empty when the row is missing).
bool loadRow(const TableDesc &desc, const QVariant &key, TableRow *row, QString *error = nullptr);
// Inserts the columns row holds; the new key, or an invalid value on failure.
QVariant insertRow(const TableRow &row, QString *error = nullptr);
// Updates the columns row holds in the row with row.key(); false on failure or when no row
// has that key. A row that holds no column writes nothing and succeeds.
bool updateRow(const TableRow &row, QString *error = nullptr);

// What became of a guarded update.
enum class UpdateOutcome {
    Updated, // written
    Changed, // another workstation changed the row since it was read: nothing written
    Deleted, // another workstation deleted the row since it was read: nothing written
    Failed   // a statement failed: nothing written
};
// Writes the columns changes holds into the row with changes.key(), but only when the row
// still holds the values of every column asRead holds (what this workstation read before the
// user changed it); a second workstation's save over a record the first has saved in between is
// refused instead of silently overwriting it. The row is locked while it is compared and written,
// inside the caller's transaction when one is open. Anything but Updated leaves *error (when
// given) and Db::lastError() with the reason: kind DbError::Stale for Changed, DbError::Vanished for Deleted.
UpdateOutcome updateRowIfUnchanged(const TableRow &changes, const TableRow &asRead, DbError *error = nullptr);
// Saves a record as an editor does: a row without a key is inserted, a row with a key is written
// over the stored one provided it still holds what asRead holds (updateRowIfUnchanged). The
// record's key, or -1 with the reason in Db::lastError() (DbError::Stale or DbError::Vanished when
// another workstation changed or deleted the record since it was read).
qint64 saveRow(const TableRow &row, const TableRow &asRead);
// A row of desc from values by field name, as a list or a grid read them: the key from the
// field named like desc's key, every described column found (names compared without regard to
// case); other fields are left out.
TableRow rowFromValues(const TableDesc &desc, const QVariantMap &values);
