#include "transaction.h"

#include "database.h"
#include "dbaccess.h"
#include "sqldialect.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Open guards per connection name.
QHash<QString, int> &levels() {
    static QHash<QString, int> map;
    return map;
}

} // namespace

int Transaction::depth(const QSqlDatabase &db) {
    return levels().value(db.connectionName(), 0);
}

Transaction::Transaction(QSqlDatabase db) : m_db(db) {
    if (!m_db.isOpen()) {
        m_error = DbError::make(DbError::ConnectionLost, QStringLiteral("数据库未连接"));
        return;
    }
    const int outer = depth(m_db);
    if (outer == 0) {
        const SqlDialect d(m_db.driverName() == QLatin1String("QPSQL") ? SqlDialect::PostgreSQL
                                                                       : SqlDialect::SQLite);
        if (!execute(d.beginWrite()))
            return;
    } else {
        m_savepoint = QStringLiteral("sp_level_%1").arg(outer + 1);
        if (!execute(QStringLiteral("savepoint ") + m_savepoint))
            return;
    }
    m_level = outer + 1;
    levels()[m_db.connectionName()] = m_level;
    m_active = true;
}

Transaction::~Transaction() {
    if (m_active)
        rollback();
}

bool Transaction::execute(const QString &sql) {
    QSqlQuery q(m_db);
    if (q.exec(sql))
        return true;
    m_error = DbError::fromSql(q.lastError(), sql);
    Db::setLastError(m_error);
    return false;
}

void Transaction::leave() {
    m_active = false;
    levels()[m_db.connectionName()] = m_level - 1;
}

bool Transaction::commit() {
    if (!m_active)
        return false;
    // a server answers COMMIT of a transaction that an error aborted with a silent rollback:
    // ask first, so that such a commit is reported as the failure it is
    if (m_savepoint.isEmpty() && m_db.driverName() == QLatin1String("QPSQL")) {
        const DbError earlier = Db::lastError();
        if (!execute(QStringLiteral("select 1"))) {
            if (earlier.isError())
                m_error = earlier;
            rollback();
            Db::setLastError(m_error);
            return false;
        }
    }
    const bool ok = m_savepoint.isEmpty() ? execute(QStringLiteral("commit"))
                                          : execute(QStringLiteral("release savepoint ") + m_savepoint);
    if (ok) {
        leave();
        return true;
    }
    const DbError why = m_error;
    rollback();
    m_error = why; // the commit's error, not the rollback's
    return false;
}

void Transaction::rollback() {
    if (!m_active)
        return;
    if (m_savepoint.isEmpty()) {
        execute(QStringLiteral("rollback"));
    } else {
        // roll back to the savepoint, then drop it: the outer transaction goes on
        execute(QStringLiteral("rollback to savepoint ") + m_savepoint);
        execute(QStringLiteral("release savepoint ") + m_savepoint);
    }
    leave();
}
