#include "serverconnect.h"

#include "dberror.h"
#include "sqldialect.h"

#include <QSqlError>
#include <QSqlQuery>

namespace ServerConnect {

namespace {

const char *const kProbe = "server-probe";

Database::OpenStatus status(Database::OpenResult r, const QString &message) {
    Database::OpenStatus s;
    s.result = r;
    s.message = message;
    return s;
}

// Reads what the open connection db holds.
Database::OpenStatus inspect(QSqlDatabase &db, const Database::ServerSettings &st) {
    using Database::OpenResult;
    const SqlDialect d(SqlDialect::PostgreSQL);
    const QString name = QStringLiteral("%1:%2/%3").arg(st.host).arg(st.port).arg(st.database);
    QSqlQuery q(db);
    if (!q.exec(d.tableNames()))
        return classify(q.lastError(), st);
    QStringList tables;
    while (q.next())
        tables << q.value(0).toString();
    q.finish();
    if (tables.isEmpty())
        return status(OpenResult::Missing,
                      QStringLiteral("数据库 %1 是空的，还没有本程序的数据。").arg(name));
    if (!tables.contains(QLatin1String("schemaversion"), Qt::CaseInsensitive) ||
        !Database::hasProgramTables(tables))
        return status(OpenResult::NotDatabase, QStringLiteral("数据库 %1 不是本程序的数据库。").arg(name));
    if (!q.exec(d.readVersion()) || !q.next())
        return classify(q.lastError(), st);
    if (q.value(0).toInt() > Database::schemaVersion())
        return status(OpenResult::TooNew,
                      QStringLiteral("数据库 %1 由更新版本的程序建立，请升级本程序后再打开。").arg(name));
    return status(OpenResult::Ok, QString());
}

} // namespace

Database::OpenStatus classify(const QSqlError &e, const Database::ServerSettings &st, bool *passwordWanted) {
    using Database::OpenResult;
    const QString text = e.text();
    if (passwordWanted)
        *passwordWanted = text.contains(QLatin1String("no password supplied"));
    const QString where = QStringLiteral("%1:%2").arg(st.host).arg(st.port);
    if (text.contains(QLatin1String("password authentication failed")) ||
        text.contains(QLatin1String("no password supplied")) ||
        text.contains(QLatin1String("authentication failed")) || text.contains(QLatin1String("role \"")))
        return status(
            OpenResult::LoginRefused,
            QStringLiteral("数据库服务器 %1 拒绝了用户“%2”的登录：密码不正确，或该用户没有登录权限。")
                .arg(where, st.user));
    if (text.contains(QLatin1String("database \"")) && text.contains(QLatin1String("does not exist")))
        return status(
            OpenResult::NoSuchDatabase,
            QStringLiteral("数据库服务器 %1 上没有名为“%2”的数据库。请先建立该数据库，或检查数据库名称。")
                .arg(where, st.database));
    if (text.contains(QLatin1String("could not connect")) ||
        text.contains(QLatin1String("Connection refused")) ||
        text.contains(QLatin1String("timeout expired")) ||
        text.contains(QLatin1String("could not translate host")) ||
        text.contains(QLatin1String("No route to host")) ||
        text.contains(QLatin1String("Connection timed out")) ||
        text.contains(QLatin1String("server closed the connection")))
        return status(
            OpenResult::Unreachable,
            QStringLiteral(
                "无法连接数据库服务器 %1。请检查服务器地址、端口和网络，并确认数据库服务器已经启动。")
                .arg(where));
    return status(OpenResult::Failed,
                  dbErrorText(QStringLiteral("无法打开服务器 %1 上的数据库“%2”。").arg(where, st.database),
                              DbError::fromSql(e)));
}

Database::OpenStatus probe(const Database::ServerSettings &st, bool *passwordWanted) {
    if (passwordWanted)
        *passwordWanted = false;
    Database::OpenStatus out;
    {
        QSqlDatabase db = Database::addServerConnection(QLatin1String(kProbe), st);
        if (!db.isValid())
            out = status(Database::OpenResult::Failed,
                         QStringLiteral("本机没有安装连接 PostgreSQL 数据库服务器所需的驱动程序。"));
        else if (!db.open())
            out = classify(db.lastError(), st, passwordWanted);
        else
            out = inspect(db, st);
        db.close();
    }
    QSqlDatabase::removeDatabase(QLatin1String(kProbe));
    return out;
}

} // namespace ServerConnect
