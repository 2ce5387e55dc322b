#pragma once
#include <QString>

// The few places where SQLite and PostgreSQL differ; every other statement is written in the
// subset both run.
class SqlDialect {
public:
    enum Engine { SQLite, PostgreSQL };
    explicit SqlDialect(Engine e = SQLite) : m_engine(e) {}
    Engine engine() const { return m_engine; }

    // Length of a text expression in characters.
    QString length(const QString &expr) const;
    // 1-based position of needle in haystack, 0 when absent.
    QString instr(const QString &haystack, const QString &needle) const;
    // Today's date as yyyy-MM-dd text.
    QString today() const;
    // Text expression to the whole number it holds.
    QString toInt(const QString &expr) const;
    // Case-insensitive text comparison operator for "like".
    QString like() const;
    // The statement that begins a write transaction (a writer from the start).
    QString beginWrite() const;
    // A schema script written for SQLite (the one source of the schema) as this engine runs it:
    // counter keys become identity columns, case-insensitive text citext, numbers with decimals
    // exact numeric(19,4), pictures bytea.
    QString schemaScript(const QString &sqliteScript) const;
    // Statements that read and set the schema version of the database.
    QString readVersion() const;
    QString writeVersion(int version) const;
    // The statement that chooses the journal of a database file (empty on a server): WAL on a
    // local disk, the rollback journal on a network folder.
    QString journalMode(bool networkFolder) const;
    // The names of the database's own tables, in name order.
    QString tableNames() const;
    // A table's columns in their order, each as name, declared type and 1 for the row key.
    QString tableColumns(const QString &table) const;
    // Statements that prepare an empty database for the schema (extensions), empty when none.
    QStringList prepareEmpty() const;
    // The clause that makes an insert hand back its new key (empty where the driver tells it).
    QString returningKey(const QString &keyColumn) const;
    // Column type of a binary floating-point number (never for money).
    QString floatType() const;
    // Column type of a counter key.
    QString autoKey() const;

private:
    Engine m_engine;
};
