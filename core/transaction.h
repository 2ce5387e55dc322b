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
    // Keeps every other workstation from changing table until this transaction ends (readers go
    // on). Set-wise work over a table (a month's recalculation) takes it before it reads, so that
    // another workstation's edit of a row comes wholly before or wholly after it. False with
    // error() when the lock cannot be had.
    bool lockTable(const QString &table);
    // Why beginning or committing failed: the database's own error (not that of the rollback
    // that followed a failed commit).
    const DbError &error() const { return m_error; }

    // The number of guards open on a connection.
    static int depth(const QSqlDatabase &db);
    // Tells the guards that the connection of that name was closed (or lost and opened anew):
    // the guards still open on it end without running statements on the new connection.
    static void connectionClosed(const QString &connectionName);

private:
    bool execute(const QString &sql);
    void leave();
    // False, and the guard ended, when its connection was closed since the guard began.
    bool sameConnection();

    QSqlDatabase m_db;
    bool m_active = false;
    int m_level = 0;
    quint64 m_generation = 0; // the connection's opening this guard began on
    QString m_savepoint;
    DbError m_error;
};
