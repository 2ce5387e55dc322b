#include "testdb.h"

#include "core/appfolders.h"

#include "core/configini.h"
#include "core/database.h"
#include "core/passwordhash.h"
#include "core/session.h"
#include "core/sqldialect.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QtGlobal>
#include <cstdio>

namespace {

const char *const kAdmin = "test-server-admin";

// Creates and drops the test databases through the server's maintenance connection.
bool adminExec(const QString &sql) {
    QString error;
    if (Database::serverAdminExec(QLatin1String(kAdmin), TestDb::server(QStringLiteral("postgres")), sql,
                                  &error))
        return true;
    std::fprintf(stderr, "test database server: %s\n  %s\n", qPrintable(error), qPrintable(sql));
    return false;
}

// A database with the schema and delivered content, copied for every test: making the schema
// once per program keeps the suites fast.
QString templateDatabase() {
    static QString name;
    if (!name.isEmpty())
        return name;
    const QString wanted = QStringLiteral("lanhe_tpl_%1").arg(QCoreApplication::applicationPid());
    if (!adminExec(QStringLiteral("drop database if exists %1").arg(wanted)) ||
        !adminExec(QStringLiteral("create database %1").arg(wanted)))
        return QString();
    const Database::OpenStatus st = Database::openServer(TestDb::server(wanted), true);
    Database::close();
    if (!st.ok()) {
        std::fprintf(stderr, "test database server: %s\n", qPrintable(st.message));
        return QString();
    }
    name = wanted;
    qAddPostRoutine([] {
        adminExec(QStringLiteral("drop database if exists %1").arg(name));
        QSqlDatabase::database(QLatin1String(kAdmin), false).close();
    });
    return name;
}

int g_serial = 0;

} // namespace

bool TestDb::onServer() {
    return qEnvironmentVariable("LANHE_TEST_ENGINE")
               .compare(QLatin1String("postgresql"), Qt::CaseInsensitive) == 0;
}

Database::ServerSettings TestDb::server(const QString &database) {
    Database::ServerSettings s;
    s.host = qEnvironmentVariable("LANHE_TEST_PGHOST", QStringLiteral("127.0.0.1"));
    s.port = qEnvironmentVariableIntValue("LANHE_TEST_PGPORT")
                 ? qEnvironmentVariableIntValue("LANHE_TEST_PGPORT")
                 : 5432;
    s.user = qEnvironmentVariable("LANHE_TEST_PGUSER", QStringLiteral("postgres"));
    s.database = database;
    return s;
}

TestDb::TestDb() {
    // the lightest Argon2id cost keeps the suites fast; a test of the login cost restores it
    setPasswordHashCostForTests(1, 8192);
    setConfigIniPath(QDir(m_dir.path()).filePath(QStringLiteral("config.ini")));
    // backups the program makes by itself (before a migration) go into the test's folder
    appfolders::Folders folders = appfolders::folders();
    folders.backup = QDir(m_dir.path()).filePath(QStringLiteral("backup"));
    appfolders::setFolders(folders);
    session() = Session();
    session().CurOperCode = QStringLiteral("000");
    if (!onServer()) {
        m_ok = Database::open(path(), true).ok();
        return;
    }
    const QString tpl = templateDatabase();
    if (tpl.isEmpty())
        return;
    m_database = QStringLiteral("lanhe_t_%1_%2").arg(QCoreApplication::applicationPid()).arg(++g_serial);
    if (!adminExec(QStringLiteral("create database %1 template %2").arg(m_database, tpl)))
        return;
    const Database::OpenStatus st = Database::openServer(server(m_database));
    if (!st.ok())
        std::fprintf(stderr, "test database: %s\n", qPrintable(st.message));
    m_ok = st.ok();
}

TestDb::~TestDb() {
    Database::close();
    if (!m_database.isEmpty())
        adminExec(QStringLiteral("drop database if exists %1 with (force)").arg(m_database));
}

bool TestDb::serverAdmin(const QString &sql) {
    return adminExec(sql);
}

qint64 TestDb::serverCount(const QString &database, const QString &sql) {
    qint64 n = -1;
    {
        QSqlDatabase db =
            Database::addServerConnection(QStringLiteral("test-server-count"), server(database));
        QSqlQuery q(db);
        if (db.open() && q.exec(sql) && q.next())
            n = q.value(0).toLongLong();
        q = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("test-server-count"));
    return n;
}

QString TestDb::path() const {
    return QDir(m_dir.path()).filePath(QString::fromLatin1(Database::kFileName));
}

QSqlDatabase TestDb::otherWorkstation(const QString &name, int waitMs) const {
    QSqlDatabase db;
    if (onServer()) {
        db = Database::addServerConnection(name, server(m_database));
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path());
    }
    if (!db.open()) {
        std::fprintf(stderr, "other workstation: %s\n", qPrintable(db.lastError().text()));
        return QSqlDatabase();
    }
    QSqlQuery q(db);
    if (!q.exec(SqlDialect::of(db).lockWait(waitMs))) {
        std::fprintf(stderr, "other workstation: %s\n", qPrintable(q.lastError().text()));
        return QSqlDatabase();
    }
    return db;
}

void TestDb::closeWorkstation(const QString &name) {
    if (!QSqlDatabase::contains(name))
        return;
    QSqlDatabase::database(name, false).close();
    QSqlDatabase::removeDatabase(name);
}

bool TestDb::reopen() const {
    if (onServer())
        return Database::openServer(server(m_database)).ok();
    return Database::open(path()).ok();
}

bool failWhen(const QString &name, const QString &event, const QString &table, const QString &condition,
              const QString &message) {
    QSqlQuery q(Database::db());
    auto run = [&q](const QString &sql) {
        if (q.exec(sql))
            return true;
        std::fprintf(stderr, "failWhen: %s\n  %s\n", qPrintable(q.lastError().text()), qPrintable(sql));
        return false;
    };
    if (!TestDb::onServer())
        return run(QStringLiteral("create trigger %1 %2 on %3 %4 begin select raise(abort, '%5'); end")
                       .arg(name, event, table,
                            condition.isEmpty() ? QString() : QStringLiteral("when ") + condition, message));
    const QString test = condition.isEmpty() ? QStringLiteral("true") : condition;
    return run(QStringLiteral("create function %1_fn() returns trigger language plpgsql as $f$ begin "
                              "if %2 then raise exception '%3'; end if; "
                              "if tg_op = 'DELETE' then return old; end if; return new; end $f$")
                   .arg(name, test, message)) &&
           run(QStringLiteral("create trigger %1 %2 on %3 for each row execute function %1_fn()")
                   .arg(name, event, table));
}

bool stopFailing(const QString &name, const QString &table) {
    QSqlQuery q(Database::db());
    const QString sql = TestDb::onServer() ? QStringLiteral("drop trigger %1 on %2").arg(name, table)
                                           : QStringLiteral("drop trigger %1").arg(name);
    if (q.exec(sql))
        return true;
    std::fprintf(stderr, "stopFailing: %s\n", qPrintable(q.lastError().text()));
    return false;
}
