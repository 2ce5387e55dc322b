#include "testdb.h"

#include "core/configini.h"
#include "core/database.h"
#include "core/keltrin.h"
#include "core/session.h"

#include <QDir>

TestDb::TestDb() {
    // the lightest Argon2id cost keeps the suites fast; a test of the login cost restores it
    setPasswordHashCostForTests(1, 8192);
    setConfigIniPath(QDir(m_dir.path()).filePath(QStringLiteral("config.ini")));
    session() = Session();
    session().CurOperCode = QStringLiteral("000");
    m_ok = Database::open(path(), true).ok();
}

TestDb::~TestDb() {
    Database::close();
}

QString TestDb::path() const {
    return QDir(m_dir.path()).filePath(QString::fromLatin1(Database::kFileName));
}
