#pragma once
#include "scriptedresponder.h"

#include "core/database.h"

#include <QTemporaryDir>

// A fresh database in a temporary folder, opened as the program's connection, with a scripted
// responder installed and the session reset to the super user.
//
// The engine follows LANHE_TEST_ENGINE: "postgresql" runs on a database server
// (LANHE_TEST_PGHOST, LANHE_TEST_PGPORT, LANHE_TEST_PGUSER; a fresh database per test, copied
// from one made once per program), anything else on an SQLite file in a temporary folder.
class TestDb {
public:
    TestDb();
    ~TestDb();
    bool ok() const { return m_ok; }
    QString dir() const { return m_dir.path(); }
    // The database file (SQLite only).
    QString path() const;
    // Opens the test's database again after Database::close().
    bool reopen() const;
    // A second connection to the test's database, as another workstation opens it, that waits
    // at most waitMs for a lock; invalid when it cannot be opened. Close it with
    // closeWorkstation(name) before the test ends.
    QSqlDatabase otherWorkstation(const QString &name, int waitMs = 300) const;
    static void closeWorkstation(const QString &name);
    // True when the tests run on the database server.
    static bool onServer();
    // Where the test server's database of that name is.
    static Database::ServerSettings server(const QString &database);
    // Runs sql on the test server's maintenance database (create or drop a database).
    static bool serverAdmin(const QString &sql);
    // The first value sql gives on the server database of that name; -1 when it fails.
    static qint64 serverCount(const QString &database, const QString &sql);
    ScriptedResponder responder;

private:
    QTemporaryDir m_dir;
    QString m_database; // on the server
    bool m_ok = false;
};

// Makes a statement fail halfway through, on either engine: a trigger name that refuses the
// event ("before insert", "before update of F_x", "before delete") on table with message when
// condition (over new.<column>; empty for always) holds.
bool failWhen(const QString &name, const QString &event, const QString &table, const QString &condition,
              const QString &message);

// Removes a trigger made by failWhen.
bool stopFailing(const QString &name, const QString &table);

// Skips the rest of a test that is about the database file itself (journal, file checks).
#define SQLITE_FILE_ONLY()                                                                                   \
    do {                                                                                                     \
        if (TestDb::onServer())                                                                              \
            QSKIP("about the embedded database file; the server engine has its own tests");                  \
    } while (false)
