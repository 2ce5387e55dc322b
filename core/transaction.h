#pragma once
#include "dberror.h"

#include <QSqlDatabase>

// Runs the statements of its scope in one transaction that is rolled back unless commit()
// succeeds.
//
// Guards nest: the outermost guard of a connection begins a write transaction (a writer from the
// start, so that a transaction that reads before it writes waits for another workstation like any
// other instead of failing at once); a guard opened inside it is a savepoint that commits into the
// outer transaction or rolls back only its own statements. A store function that opens a guard
// therefore joins its caller's transaction.
class Transaction {
public:
    explicit Transaction(QSqlDatabase db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    bool active() const { return m_active; }
    // True for a savepoint inside another guard's transaction.
    bool nested() const { return m_level > 1; }
    // Commits (an inner guard releases its savepoint into the outer transaction); false, and
    // everything of this guard rolled back, when that fails.
    bool commit();
    void rollback();
    // Why beginning or committing failed: the database's own error (not that of the rollback
    // that followed a failed commit).
    const DbError &error() const { return m_error; }

    // The number of guards open on a connection.
    static int depth(const QSqlDatabase &db);

private:
    bool execute(const QString &sql);
    void leave();

    QSqlDatabase m_db;
    bool m_active = false;
    int m_level = 0;
    QString m_savepoint;
    DbError m_error;
};
