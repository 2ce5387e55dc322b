#pragma once
// Logins on the test database server: a role that needs its password, and the password file
// that libpq reads.
#include "support/files.h"
#include "support/testdb.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

// For as long as it lives, libpq reads its passwords from a file of these lines
// ("host:port:database:user:password"; no lines: no file at all) and PGPASSWORD is set aside,
// so that a test knows which passwords the server can be given besides the form's.
class PassFile {
public:
    explicit PassFile(const QByteArray &lines = QByteArray())
        : m_oldFile(qgetenv("PGPASSFILE")), m_oldPassword(qgetenv("PGPASSWORD")),
          m_hadFile(qEnvironmentVariableIsSet("PGPASSFILE")),
          m_hadPassword(qEnvironmentVariableIsSet("PGPASSWORD")) {
        const QString path = m_dir.filePath("pgpass");
        if (!lines.isEmpty() && writeFile(path, lines))
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        qputenv("PGPASSFILE", path.toLocal8Bit());
        qunsetenv("PGPASSWORD");
    }
    ~PassFile() {
        restore("PGPASSFILE", m_hadFile, m_oldFile);
        restore("PGPASSWORD", m_hadPassword, m_oldPassword);
    }
    PassFile(const PassFile &) = delete;
    PassFile &operator=(const PassFile &) = delete;

private:
    static void restore(const char *name, bool had, const QByteArray &value) {
        if (had)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    QTemporaryDir m_dir;
    QByteArray m_oldFile, m_oldPassword;
    bool m_hadFile, m_hadPassword;
};

// A login role of the test server that logs in with its password only (the test cluster trusts
// none but the superuser), dropped again at the end. It may read the tables of the databases
// that grantReading names.
class PasswordRole {
public:
    const QString name = QStringLiteral("lanhe_clerk_%1").arg(QCoreApplication::applicationPid());
    const QString password = QStringLiteral("Clerk pass 7'\\");
    bool ok = false;

    PasswordRole() {
        QString quoted = password;
        quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
        TestDb::serverAdmin(QStringLiteral("drop role if exists %1").arg(name));
        ok = TestDb::serverAdmin(QStringLiteral("create role %1 login password '%2'").arg(name, quoted));
    }
    ~PasswordRole() { TestDb::serverAdmin(QStringLiteral("drop role if exists %1").arg(name)); }
    PasswordRole(const PasswordRole &) = delete;
    PasswordRole &operator=(const PasswordRole &) = delete;

    // The statement, run on a database of the program, that lets the role read it.
    QString grantReading() const {
        return QStringLiteral("grant select on all tables in schema public to %1").arg(name);
    }
};
