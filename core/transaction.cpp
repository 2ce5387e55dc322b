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

// How often each connection name was closed: a guard from before a close has nothing to end.
QHash<QString, quint64> &generations() {
    static QHash<QString, quint64> map;
    return map;
}

} // namespace

void Transaction::connectionClosed(const QString &connectionName) {
    levels().remove(connectionName);
    ++generations()[connectionName];
}

bool Transaction::sameConnection() {
    if (generations().value(m_db.connectionName(), 0) == m_generation)
        return true;
    m_active = false;
    if (!m_error.isError())
        m_error = DbError::make(DbError::ConnectionLost, QStringLiteral("数据库连接已关闭，事务没有提交"));
    return false;
}

int Transaction::depth(const QSqlDatabase &db) {
    return levels().value(db.connectionName(), 0);
}

Transaction::Transaction(QSqlDatabase db)
    : m_db(db), m_generation(generations().value(db.connectionName(), 0)) {
    if (!m_db.isOpen()) {
        m_error = DbError::make(DbError::ConnectionLost, QStringLiteral("数据库未连接"));
        return;
    }
    const int outer = depth(m_db);
    if (outer == 0) {
        if (!execute(SqlDialect::of(m_db).beginWrite()))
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
    if (!m_error.isError()) // the driver refused without an error of the database: it is not connected
        m_error = m_db.isOpen()
                      ? DbError::make(DbError::Other, QStringLiteral("未知错误"), sql)
                      : DbError::make(DbError::ConnectionLost, QStringLiteral("数据库连接已断开"), sql);
    Db::setLastError(m_error);
    return false;
}

void Transaction::leave() {
    m_active = false;
    levels()[m_db.connectionName()] = m_level - 1;
}

bool Transaction::commit() {
    if (!m_active || !sameConnection())
        return false;
    // a server answers COMMIT of a transaction that an error aborted with a silent rollback:
    // ask first, so that such a commit is reported as the failure it is
    const QString probe = SqlDialect::of(m_db).commitProbe();
    if (m_savepoint.isEmpty() && !probe.isEmpty()) {
        const DbError earlier = Db::lastError();
        if (!execute(probe)) {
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

bool Transaction::lockTable(const QString &table) {
    if (!m_active || !sameConnection())
        return false;
    const QString sql = SqlDialect::of(m_db).lockTable(table);
    return sql.isEmpty() || execute(sql);
}

void Transaction::rollback() {
    if (!m_active || !sameConnection())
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
