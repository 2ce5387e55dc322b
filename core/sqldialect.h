#pragma once
#include <QString>
#include <QStringList>

class TableDesc;
struct ColumnDesc;

class QSqlDatabase;

// The few places where SQLite and PostgreSQL differ; every other statement is written in the
// subset both run.
class SqlDialect {
public:
    enum Engine { SQLite, PostgreSQL };
    explicit SqlDialect(Engine e = SQLite) : m_engine(e) {}
    Engine engine() const { return m_engine; }
    // The dialect of a connection's engine.
    static const SqlDialect &of(const QSqlDatabase &db);

    // Length of a text expression in characters.
    QString length(const QString &expr) const;
    // 1-based position of needle in haystack, 0 when absent.
    QString instr(const QString &haystack, const QString &needle) const;
    // Today's date as yyyy-MM-dd text.
    QString today() const;
    // The database's clock now, as text "yyyy-MM-dd hh:mm:ss" (local time).
    QString now() const;
    // Text expression to the whole number it holds.
    QString toInt(const QString &expr) const;
    // Case-insensitive text comparison operator for "like".
    QString like() const;
    // A case-insensitive text column as its plain stored text, for reading the distinct values of a
    // large table or grouping by it fast: each case-folding comparison costs, and a distinct or a
    // grouping over many rows pays for it on every row. Values that differ only in case
    // may then come back as separate rows; the caller folds them.
    QString storedText(const QString &column) const;
    // The statement that begins a write transaction (a writer from the start).
    QString beginWrite() const;
    // A statement run just before COMMIT that fails when an error has aborted the transaction
    // (a server answers COMMIT of such a transaction with a silent rollback); empty where a
    // failed statement leaves the transaction usable.
    QString commitProbe() const;
    // The clause after a select that keeps the rows read from being changed by another
    // workstation until the transaction ends (empty where a write transaction already excludes
    // every other writer).
    QString lockRows() const;
    // The statement that lets no other workstation change table until the transaction ends,
    // while readers go on (empty where a write transaction already excludes every other writer).
    // Set-wise work that reads and writes many rows of a table takes it first, so that an edit
    // of one row happens before or after it, never in between.
    QString lockTable(const QString &table) const;
    // The statement that makes this connection give up after ms milliseconds of waiting for
    // another workstation's lock.
    QString lockWait(int ms) const;
    // The statements that make a described table and its indexes on this engine (a scratch table
    // only where the connection has none yet).
    QStringList createStatements(const TableDesc &table) const;
    // How this engine declares a column of a described table: text that compares without regard
    // to case (citext on the server), whole numbers and yes/no as integers, amounts as exact
    // decimals with four places on the server (REAL on SQLite, whose values are rounded to four
    // places when written), dates as text with the empty date for default, pictures as bytes.
    // A column takes no value only where it is a picture or the text of a scratch table.
    QString columnDefinition(const TableDesc &table, const ColumnDesc &column) const;
    // Statements that read and set the schema version of the database.
    QString readVersion() const;
    QString writeVersion(int version) const;
    // The statement that chooses the journal of a database file (empty on a server): WAL on a
    // local disk, the rollback journal on a network folder.
    QString journalMode(bool networkFolder) const;
    // True when a select over a derived table that is already in the order of the select's own
    // order by reads it so without sorting again (the server), so that a value worked out once
    // in a level below costs nothing more. The embedded engine sorts again; there a statement
    // spells an expression out at each mention, which it evaluates cheaply.
    bool layersKeepOrder() const { return m_engine == PostgreSQL; }
    // The statement that empties one of the connection's own scratch tables. The server keeps a
    // deleted row until a vacuum, which never comes to a session's scratch tables: every later
    // read of the table would step over every row it ever held. Emptied whole, the table starts
    // afresh, and a rollback still brings its rows back.
    QString emptyScratch(const QString &table) const;
    // Settings of every new connection. The server compiles a statement it deems costly to
    // machine code first; for the program's statements, which end within seconds, that
    // compilation costs more than it saves (a tenth of a second on a month's recalculation).
    QStringList sessionSettings() const;
    // The names of the database's own tables, in name order.
    QString tableNames() const;
    // A table's columns in their order, each as name, declared type (the extension type's own name,
    // such as citext, where the engine has one) and 1 for the row key.
    QString tableColumns(const QString &table) const;
    // The indexes of the table bound as the one parameter, one row each: the index name and its
    // columns in key order, joined by commas (the primary key's own index included where the
    // engine keeps one).
    QString tableIndexes() const;
    // The database's indexes that belong to no key or constraint, one row each: the index name and
    // the statement that makes it again (a table filled in bulk is filled faster without them).
    QString plainIndexes() const;
    // The statement after rows were written into table with keys of their own, so that a new row
    // gets a key above them; empty where the engine does that by itself.
    QString continueKeys(const QString &table) const;
    // Statements that prepare an empty database for the schema (extensions), empty when none.
    QStringList prepareEmpty() const;
    // Statements of this engine alone that schema version brings after its scripts, empty when
    // none: on a server, the wage rows keep room in their pages so that a recalculation's rewrite
    // of a row stays in its page and leaves the indexes alone.
    QStringList engineMigration(int version) const;
    // How many bound values one statement that writes many rows takes at most before binding
    // them costs more than running a further statement.
    int valuesPerStatement() const;
    // How the rows of a select go into a table ("name (columns)", the select's columns in the
    // same order and each named). The server runs the select of an insert in one process only,
    // while a table made from a select may share the work among several: there the select is
    // prepared under the name given, a table of the transaction is made from it and the rows go
    // on from that table (so the steps run inside a transaction). The statement at valuesAt
    // takes the select's values: bound to its "?" placeholders, or, when literals is set, as the
    // driver's literals in place of "%VALUES%" (the way the server's driver passes the values of
    // every prepared statement).
    struct InsertSteps {
        QStringList statements;
        int valuesAt = 0;
        bool literals = false;
    };
    InsertSteps insertSelect(const QString &into, const QString &select, const QString &name) const;
    // The clause that makes an insert hand back its new key (empty where the driver tells it).
    QString returningKey(const QString &keyColumn) const;
    // Column type of a binary floating-point number (never for money).
    QString floatType() const;
    // An insert of many rows into table whose values come as one bound text per column: the
    // column's values, each preceded by the unit separator U+001F (which bound text never holds);
    // casts names the type each column's text is cast to (empty: none). Empty where the engine
    // takes a multi-row "values" list faster; a server parses one value list of thousands of
    // rows far slower than a few long texts. The first fixed columns take one bound value each,
    // the same in every row, before the texts of the others.
    QString insertFromColumnTexts(const QString &table, const QStringList &columns, const QStringList &casts,
                                  int fixed = 0) const;
    // The same for an update of many rows by their key: the first text holds the keys (cast to
    // keyCast), the others the new values of columns, row by row in the keys' order.
    QString updateFromColumnTexts(const QString &table, const QString &key, const QString &keyCast,
                                  const QStringList &columns, const QStringList &casts) const;
    // The statement that counts the other workstations connected to the same database (empty where
    // the engine does not tell).
    QString otherSessions() const;
    // Column type of a counter key.
    QString autoKey() const;

private:
    Engine m_engine;
};
