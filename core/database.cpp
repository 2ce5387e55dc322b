#include "database.h"

#include "appfolders.h"
#include "configini.h"
#include "dberror.h"
#include "schema.h"
#include "serverconnect.h"
#include "sqldialect.h"
#include "transaction.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <cstdio>
#include <limits>
#include <sys/vfs.h>

// Resources of a static library must be registered by hand.
static void initCoreResources() {
    static const bool done = [] {
        Q_INIT_RESOURCE(core);
        return true;
    }();
    Q_UNUSED(done);
}

namespace Database {

namespace {

constexpr int kSchemaVersion = 11;

QString g_path;
int g_reconnects = 0;

QString readResource(const QString &name) {
    initCoreResources();
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// Runs statements in order; false with the failing statement's cause at the first that fails.
bool runStatements(QSqlDatabase &db, const QStringList &statements, QString *error) {
    QSqlQuery q(db);
    for (const QString &stmt : statements) {
        if (!q.exec(stmt)) {
            if (error)
                *error = q.lastError().text() + QLatin1Char('\n') + stmt.left(200);
            return false;
        }
    }
    return true;
}

bool runScript(QSqlDatabase &db, const QString &resource, QString *error) {
    const QString script = readResource(resource);
    if (script.isEmpty()) {
        if (error)
            *error = QStringLiteral("程序文件不完整：缺少 %1").arg(resource);
        return false;
    }
    return runStatements(db, splitStatements(script), error);
}

// Makes every described table of list with its indexes.
bool createTables(QSqlDatabase &db, const QVector<TableDesc> &list, QString *error) {
    const SqlDialect &dialect = SqlDialect::of(db);
    for (const TableDesc &t : list)
        if (!runStatements(db, dialect.createStatements(t), error))
            return false;
    return true;
}

// A described column a step of the schema adds to a table, unless the table has it already.
struct NewColumn {
    const char *table;
    const char *column;
};

// One forward step of the schema: the columns it adds, then the scripts that bring version-1 to
// version (a step may run again over a database set back to an older version). The first step
// makes every table as described (core/schema.cpp), so a new database has every column and index
// of the newest version from the start; the later steps bring an older database there.
struct Migration {
    int version;
    QStringList scripts;
    QList<NewColumn> columns = {};
    bool makesTables = false;
    QStringList newTables = {}; // described tables the step makes, unless the database has them
};

const QList<Migration> &migrations() {
    static const QList<Migration> list = {
        {1, {QStringLiteral(":/sql/seed.sql")}, {}, true},
        {2, {QStringLiteral(":/sql/migrate2.sql")}},
        {3, {QStringLiteral(":/sql/migrate3.sql")}},
        {4, {}}, // engine statements alone (SqlDialect::engineMigration)
        // an item of a month that a deduction or allowance of its period was booked to stays fed
        // by the records for that month (the template's rows keep 0)
        {5, {QStringLiteral(":/sql/migrate5.sql")}, {{"Sys_wgcols", "F_fed"}}},
        // the tax month of each wage table (the month after the wage month for tables made before)
        {6, {QStringLiteral(":/sql/migrate6.sql")}, {{"wg_Month", "F_TaxMonth"}}},
        // social insurance, the housing fund and income tax by cumulative withholding: the
        // company's kinds and bracket table, the employees' bases and flags, the special
        // additional deductions
        {7,
         {QStringLiteral(":/sql/migrate7.sql")},
         {{"SysInfo", "F_BasicDeduct"},
          {"t_employee", "F_IDType"},
          {"t_employee", "F_SIBase"},
          {"t_employee", "F_FundBase"},
          {"t_employee", "F_FundFlag"},
          {"t_employee", "F_Tax60k"}},
         false,
         {QStringLiteral("sys_Insure"), QStringLiteral("sys_TaxRate"), QStringLiteral("wg_Special")}},
        // closing a paid month (结账) and the right to reopen it
        {8,
         {QStringLiteral(":/sql/migrate8.sql")},
         {{"wg_Month", "F_Closed"}, {"wg_Month", "F_ClosedBy"}, {"wg_Month", "F_ClosedAt"}}},
        // the change log
        {9, {}, {}, false, {QStringLiteral("sys_ChangeLog")}},
        // the right to look up the change log
        {10, {QStringLiteral(":/sql/migrate10.sql")}},
        // paying through the bank: the card exemption, the transfer formats, the month's last file
        {11,
         {QStringLiteral(":/sql/migrate11.sql")},
         {{"t_employee", "F_CardExempt"}, {"wg_Month", "F_BankFile"}},
         false,
         {QStringLiteral("sys_BankFormat")}},
    };
    return list;
}

// Copies the embedded database of path (at version) into the backup folder (the company's
// setting, else the program's backup folder) under a name that says what it is, before a
// migration. False with *error.
bool backUpBeforeMigration(QSqlDatabase &db, const QString &path, int version, QString *backup,
                           QString *error) {
    QSqlQuery q(db);
    QString folder;
    if (q.exec(QStringLiteral("select F_BakPath from SysInfo")) && q.next())
        folder = q.value(0).toString().trimmed();
    q.finish();
    if (folder.isEmpty())
        folder = appfolders::folders().backup;
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("无法建立备份目录 %1").arg(folder);
        return false;
    }
    const QString base = QDir(folder).filePath(
        QStringLiteral("%1_升级前_第%2版_%3")
            .arg(QFileInfo(path).completeBaseName())
            .arg(version)
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss"))));
    *backup = base + QStringLiteral(".mdb");
    for (int n = 2; QFileInfo::exists(*backup); ++n) // a second try within the same second
        *backup = base + QStringLiteral("_%1.mdb").arg(n);
    if (!q.prepare(QStringLiteral("vacuum into ?"))) {
        *error = q.lastError().text();
        return false;
    }
    q.addBindValue(*backup);
    if (!q.exec()) {
        *error = QStringLiteral("%1（%2）").arg(*backup, q.lastError().databaseText());
        QFile::remove(*backup);
        return false;
    }
    return true;
}

bool migrate(QSqlDatabase &db, int from, QString *error, int to = std::numeric_limits<int>::max()) {
    Transaction t(db);
    for (const Migration &m : migrations()) {
        if (m.version <= from || m.version > to)
            continue;
        if (m.makesTables && !createTables(db, Schema::tables(), error))
            return false;
        QSqlQuery q(db);
        for (const QString &name : m.newTables) {
            if (!q.exec(SqlDialect::of(db).tableColumns(name))) {
                if (error)
                    *error = q.lastError().text();
                return false;
            }
            if (!q.next() && !createTables(db, {Schema::table(name)}, error))
                return false;
        }
        for (const NewColumn &c : m.columns) {
            bool present = false;
            if (!q.exec(SqlDialect::of(db).tableColumns(QLatin1String(c.table)))) {
                if (error)
                    *error = q.lastError().text();
                return false;
            }
            while (q.next())
                present = present ||
                          q.value(0).toString().compare(QLatin1String(c.column), Qt::CaseInsensitive) == 0;
            const TableDesc &table = Schema::table(QLatin1String(c.table));
            const QString add = QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                                    .arg(table.table(), QLatin1String(c.column),
                                         SqlDialect::of(db).columnDefinition(
                                             table, table.column(table.indexOf(QLatin1String(c.column)))));
            if (!present && !q.exec(add)) {
                if (error)
                    *error = q.lastError().text() + QLatin1Char('\n') + add;
                return false;
            }
        }
        // the step's scripts after its columns: a script may fill a column the step adds
        for (const QString &script : m.scripts)
            if (!runScript(db, script, error))
                return false;
        for (const QString &stmt : SqlDialect::of(db).engineMigration(m.version)) {
            if (!q.exec(stmt)) {
                if (error)
                    *error = q.lastError().text() + QLatin1Char('\n') + stmt;
                return false;
            }
        }
        if (!q.exec(SqlDialect::of(db).writeVersion(m.version))) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
    }
    if (!t.commit()) {
        if (error)
            *error = dbErrorText(QStringLiteral("提交失败。"), t.error());
        return false;
    }
    return true;
}

OpenStatus status(OpenResult r, const QString &message) {
    OpenStatus s;
    s.result = r;
    s.message = message;
    return s;
}

OpenStatus classifyError(const QSqlError &e, const QString &path) {
    const DbError err = DbError::fromSql(e, QString(), path);
    switch (err.kind) {
    case DbError::Busy:
        return status(OpenResult::Locked,
                      QStringLiteral("数据库文件 %1 正被其他程序独占使用，请稍后再试。").arg(path));
    case DbError::Damaged:
        return status(OpenResult::NotDatabase,
                      QStringLiteral("文件 %1 已损坏或不是本程序的数据库。").arg(path) +
                          QStringLiteral("\n\n") + err.cause());
    default:
        return status(OpenResult::Failed,
                      dbErrorText(QStringLiteral("无法打开数据库文件 %1。").arg(path), err));
    }
}

// A file that does not exist, or is empty (a creation that never got going), counts as missing.
bool isMissing(const QString &path) {
    const QFileInfo fi(path);
    return !fi.exists() || (fi.isFile() && fi.size() == 0);
}

bool hasProgramTables(QSqlDatabase &db) {
    return Database::hasProgramTables(db.tables());
}

bool g_readOnly = false;
bool g_network = false;
bool g_server = false;
ServerSettings g_serverSettings;
// What the program's connection was last opened to, kept for reconnecting after it was lost.
struct LastTarget {
    bool server = false;
    QString path;
    ServerSettings settings;
} g_last;
bool g_assumeNetwork = false;

// Closes the program's connection; transaction guards still open on it are forgotten (what they
// had not committed ended with the connection).
void closeConnection() {
    if (QSqlDatabase::contains(QLatin1String(kConnection))) {
        QSqlDatabase::database(QLatin1String(kConnection), false).close();
        QSqlDatabase::removeDatabase(QLatin1String(kConnection));
    }
    Transaction::connectionClosed(QLatin1String(kConnection));
}

// The program's connection to path. A database that nobody can write (its folder is read-only)
// may be opened as immutable: SQLite then needs none of the journal files it cannot create.
QSqlDatabase addConnection(const QString &path, bool readOnly = false, bool immutable = false) {
    closeConnection();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(kConnection));
    if (immutable) {
        db.setDatabaseName(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) +
                           QStringLiteral("?immutable=1"));
        db.setConnectOptions(
            QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000;QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
    } else {
        db.setDatabaseName(path);
        db.setConnectOptions(readOnly ? QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000;QSQLITE_OPEN_READONLY")
                                      : QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    }
    return db;
}

// Builds a new database with its delivered content in a temporary file beside path and renames
// it to path when complete, so that an interrupted creation never leaves a half-made database.
OpenStatus createNew(const QString &path) {
    const QString temp = path + QStringLiteral(".creating");
    const QString name = QStringLiteral("create-database");
    QFile::remove(temp);
    QFile::remove(temp + QStringLiteral("-journal"));
    QString error;
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(temp);
        if (!db.open()) {
            error = dbErrorText(QStringLiteral("无法建立数据库文件 %1。").arg(path),
                                DbError::fromSql(db.lastError()));
        } else {
            ok = migrate(db, 0, &error);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (ok && std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0) {
        ok = false;
        error = QStringLiteral("无法把新建的数据库改名为 %1。").arg(path);
    }
    if (!ok) {
        QFile::remove(temp);
        QFile::remove(temp + QStringLiteral("-journal"));
        return status(OpenResult::Failed, QStringLiteral("数据库 %1 初始化失败：%2").arg(path, error));
    }
    return status(OpenResult::Ok, QString());
}

void dropConnection() {
    closeConnection();
    g_path.clear();
    g_readOnly = false;
    g_network = false;
    g_server = false;
    g_serverSettings = ServerSettings();
}

} // namespace

const QStringList &markerTables() {
    static const QStringList tables{QStringLiteral("OperList"),   QStringLiteral("PartList"),
                                    QStringLiteral("Limits"),     QStringLiteral("SysInfo"),
                                    QStringLiteral("t_employee"), QStringLiteral("cfg_Grid")};
    return tables;
}

bool hasProgramTables(const QStringList &tables) {
    for (const QString &t : markerTables())
        if (!tables.contains(t, Qt::CaseInsensitive))
            return false;
    return true;
}

int schemaVersion() {
    return kSchemaVersion;
}

QStringList splitStatements(const QString &script) {
    QStringList out;
    QString cur;
    bool inQuote = false;
    const int n = script.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = script.at(i);
        if (!inQuote && c == QLatin1Char('-') && i + 1 < n && script.at(i + 1) == QLatin1Char('-')) {
            while (i < n && script.at(i) != QLatin1Char('\n'))
                ++i;
            cur += QLatin1Char('\n');
            continue;
        }
        if (c == QLatin1Char('\''))
            inQuote = !inQuote; // a doubled quote toggles twice
        if (!inQuote && c == QLatin1Char(';')) {
            if (!cur.trimmed().isEmpty())
                out << cur.trimmed();
            cur.clear();
            continue;
        }
        cur += c;
    }
    if (!cur.trimmed().isEmpty())
        out << cur.trimmed();
    return out;
}

OpenStatus probe(const QString &path) {
    QFileInfo fi(path);
    if (isMissing(path))
        return status(OpenResult::Missing, QStringLiteral("数据库文件 %1 不存在。").arg(path));
    if (!fi.isFile())
        return status(OpenResult::NotDatabase, QStringLiteral("%1 不是数据库文件。").arg(path));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return status(OpenResult::Failed,
                      QStringLiteral("无法读取数据库文件 %1：%2").arg(path, f.errorString()));
    const QByteArray head = f.read(100);
    if (head.mid(4, 15) == "Standard Jet DB" || head.mid(4, 15) == "Standard ACE DB")
        return status(
            OpenResult::AccessFile,
            QStringLiteral("文件 %1 是 Microsoft Access 数据库，本程序不能使用它（文件未作任何改动）。"
                           "请选择本程序的数据库文件。")
                .arg(path));
    if (!head.startsWith(QByteArray("SQLite format 3\0", 16)))
        return status(OpenResult::NotDatabase,
                      QStringLiteral("文件 %1 已损坏或不是本程序的数据库。").arg(path));
    return status(OpenResult::Ok, QString());
}

OpenStatus open(const QString &path, bool create) {
    if (isMissing(path)) {
        if (!create)
            return probe(path);
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            return status(OpenResult::Failed,
                          QStringLiteral("无法创建数据库目录 %1。").arg(QFileInfo(path).absolutePath()));
        OpenStatus s = createNew(path);
        if (!s.ok())
            return s;
    } else {
        OpenStatus s = probe(path);
        if (!s.ok())
            return s;
    }

    const QString folder = QFileInfo(path).absolutePath();
    // SQLite writes its journal beside the file: both must be writable to save anything
    const bool writable = QFileInfo(path).isWritable() && QFileInfo(folder).isWritable();
    const bool network = g_assumeNetwork || isNetworkFileSystem(folder);
    QSqlDatabase db = addConnection(path, !writable);
    if (!db.open()) {
        OpenStatus s = classifyError(db.lastError(), path);
        dropConnection();
        return s;
    }
    QSqlQuery q(db);
    auto failWith = [&](const OpenStatus &s) {
        q = QSqlQuery(); // a query still holding the connection would outlive it
        db = QSqlDatabase();
        dropConnection();
        return s;
    };
    bool read = q.exec(SqlDialect::of(db).readVersion()) && q.next();
    if (!read && !writable && !QFileInfo(folder).isWritable()) {
        // a WAL database in a read-only folder cannot get its shared-memory file
        q = QSqlQuery();
        db = QSqlDatabase();
        db = addConnection(path, true, true);
        if (db.open()) {
            q = QSqlQuery(db);
            read = q.exec(SqlDialect::of(db).readVersion()) && q.next();
        }
    }
    if (!read)
        return failWith(classifyError(q.lastError().isValid() ? q.lastError() : db.lastError(), path));
    const int version = q.value(0).toInt();
    q.finish();
    if (version > kSchemaVersion)
        return failWith(
            status(OpenResult::TooNew,
                   QStringLiteral("数据库文件 %1 由更新版本的程序建立，请升级本程序后再打开。").arg(path)));
    if (version == 0 || !hasProgramTables(db))
        return failWith(
            status(OpenResult::NotDatabase, QStringLiteral("文件 %1 不是本程序的数据库。").arg(path)));
    if (version < kSchemaVersion) {
        if (!writable)
            return failWith(
                status(OpenResult::Failed,
                       QStringLiteral("数据库文件 %1 需要升级，但文件或其所在的文件夹是只读的。").arg(path)));
        // a named copy of the database as it was goes into the backup folder first
        QString error, backup;
        if (!backUpBeforeMigration(db, path, version, &backup, &error))
            return failWith(
                status(OpenResult::Failed,
                       QStringLiteral("数据库 %1 需要从第 %2 版升级到第 %3 版，但升级前无法备份：%4\n"
                                      "数据库没有改动。")
                           .arg(path)
                           .arg(version)
                           .arg(kSchemaVersion)
                           .arg(error)));
        // the migration is one transaction: when it fails, the database stays as it was
        if (!migrate(db, version, &error))
            return failWith(
                status(OpenResult::Failed,
                       QStringLiteral("数据库 %1 升级失败：%2\n数据库仍是升级前的样子，升级前的备份在 %3。")
                           .arg(path, error, backup)));
    }
    if (writable) {
        // WAL lets readers and one writer work side by side; it needs shared memory that
        // network file systems do not offer, so a database there keeps the rollback journal
        if (!q.exec(SqlDialect::of(db).journalMode(network)))
            return failWith(classifyError(q.lastError(), path));
        q.finish();
    }
    QString error;
    if (!createScratchTables(db, &error))
        return failWith(classifyError(db.lastError().isValid() ? db.lastError() : QSqlError(error), path));
    g_path = QFileInfo(path).absoluteFilePath();
    g_last = LastTarget{false, g_path, ServerSettings()};
    g_readOnly = !writable;
    g_network = network;
    OpenStatus ok = status(OpenResult::Ok, QString());
    if (!writable)
        ok.warning =
            QStringLiteral("数据库文件 %1 或其所在的文件夹是只读的：可以查看数据，但不能保存任何修改。\n"
                           "请检查文件和文件夹的写入权限后重新启动程序。")
                .arg(path);
    return ok;
}

namespace {

// Sorts a failed server login into the causes the start-up form names.
OpenStatus classifyServerError(const QSqlError &e, const ServerSettings &st) {
    return ServerConnect::classify(e, st);
}

} // namespace

ServerSettings ServerSettings::fromConfig() {
    ServerSettings st;
    const ConfigIni &ini = configIni();
    const QString section = QStringLiteral("database");
    st.host = ini.readString(section, QStringLiteral("host"), st.host).trimmed();
    st.port = ini.readInteger(section, QStringLiteral("port"), st.port);
    st.database = ini.readString(section, QStringLiteral("name")).trimmed();
    st.user = ini.readString(section, QStringLiteral("user")).trimmed();
    return st;
}

bool ServerSettings::writeToConfig() const {
    ConfigIni &ini = configIni();
    const QString section = QStringLiteral("database");
    // the engine last: a write that fails halfway leaves the program opening what it opened before
    return ini.writeString(section, QStringLiteral("host"), host) &&
           ini.writeString(section, QStringLiteral("port"), QString::number(port)) &&
           ini.writeString(section, QStringLiteral("name"), database) &&
           ini.writeString(section, QStringLiteral("user"), user) &&
           ini.writeString(section, QStringLiteral("engine"), QStringLiteral("postgresql"));
}

QStringList tableNames(QSqlDatabase &db, QString *error) {
    QStringList names;
    QSqlQuery q(db);
    if (!q.exec(SqlDialect::of(db).tableNames())) {
        if (error)
            *error = q.lastError().text();
        return names;
    }
    while (q.next())
        names << q.value(0).toString();
    return names;
}

QSqlDatabase addServerConnection(const QString &name, const ServerSettings &st) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    if (!db.isValid())
        return db;
    db.setHostName(st.host);
    db.setPort(st.port);
    db.setDatabaseName(st.database);
    db.setUserName(st.user);
    if (!st.password.isEmpty())
        db.setPassword(st.password);
    db.setConnectOptions(QStringLiteral("connect_timeout=5;application_name=lanhehr"));
    return db;
}

bool serverAdminExec(const QString &connection, const ServerSettings &settings, const QString &sql,
                     QString *error) {
    QSqlDatabase db;
    if (QSqlDatabase::contains(connection)) {
        db = QSqlDatabase::database(connection, false);
    } else {
        ServerSettings maintenance = settings;
        maintenance.database = QStringLiteral("postgres");
        db = addServerConnection(connection, maintenance);
    }
    if (!db.isOpen() && !db.open()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

bool serverConfigured() {
    return configIni()
               .readString(QStringLiteral("database"), QStringLiteral("engine"))
               .trimmed()
               .compare(QLatin1String("postgresql"), Qt::CaseInsensitive) == 0;
}

OpenStatus openServer(const ServerSettings &st, bool create) {
    closeConnection();
    g_path.clear();
    QSqlDatabase db = addServerConnection(QLatin1String(kConnection), st);
    if (!db.isValid()) {
        db = QSqlDatabase();
        dropConnection();
        return status(OpenResult::Failed,
                      QStringLiteral("本机没有安装连接 PostgreSQL 数据库服务器所需的驱动程序。"));
    }
    QSqlQuery q;
    auto failWith = [&](const OpenStatus &s) {
        q = QSqlQuery();
        db = QSqlDatabase();
        dropConnection();
        return s;
    };
    if (!db.open())
        return failWith(classifyServerError(db.lastError(), st));
    q = QSqlQuery(db);
    const SqlDialect &d = SqlDialect::of(db);
    // every statement of a session sees dates and text the same way as on the embedded file
    if (!q.exec(QStringLiteral("set client_encoding to 'UTF8'")))
        return failWith(classifyServerError(q.lastError(), st));
    if (!q.exec(d.tableNames()))
        return failWith(classifyServerError(q.lastError(), st));
    int tables = 0;
    while (q.next())
        ++tables;
    q.finish();
    const QString name = QStringLiteral("%1:%2/%3").arg(st.host).arg(st.port).arg(st.database);
    if (tables == 0) {
        if (!create)
            return failWith(status(OpenResult::Missing,
                                   QStringLiteral("数据库 %1 是空的，还没有本程序的数据。").arg(name)));
        QString error;
        bool ok = true;
        {
            Transaction t(db);
            for (const QString &stmt : d.prepareEmpty())
                if (!q.exec(stmt)) {
                    error = dbErrorText(QStringLiteral("无法准备数据库。"),
                                        DbError::fromSql(q.lastError(), stmt));
                    ok = false;
                    break;
                }
            if (ok)
                ok = t.commit();
            if (!ok && error.isEmpty())
                error = dbErrorText(QStringLiteral("无法准备数据库。"), t.error());
        }
        if (ok)
            ok = migrate(db, 0, &error);
        if (!ok) {
            // leave the database as empty as it was
            for (const char *drop : {"drop table if exists SchemaVersion"})
                q.exec(QLatin1String(drop));
            return failWith(
                status(OpenResult::Failed, QStringLiteral("数据库 %1 初始化失败：%2").arg(name, error)));
        }
    }
    if (!hasProgramTables(db) || !db.tables().contains(QStringLiteral("schemaversion"), Qt::CaseInsensitive))
        return failWith(
            status(OpenResult::NotDatabase, QStringLiteral("数据库 %1 不是本程序的数据库。").arg(name)));
    if (!q.exec(d.readVersion()) || !q.next())
        return failWith(classifyServerError(q.lastError(), st));
    const int version = q.value(0).toInt();
    q.finish();
    if (version > kSchemaVersion)
        return failWith(
            status(OpenResult::TooNew,
                   QStringLiteral("数据库 %1 由更新版本的程序建立，请升级本程序后再打开。").arg(name)));
    if (version < kSchemaVersion) {
        QString error;
        if (!migrate(db, version, &error))
            return failWith(
                status(OpenResult::Failed, QStringLiteral("数据库 %1 升级失败：%2").arg(name, error)));
    }
    QString error;
    if (!createScratchTables(db, &error))
        return failWith(status(OpenResult::Failed, QStringLiteral("无法建立临时表：%1").arg(error)));
    g_server = true;
    g_serverSettings = st;
    g_last = LastTarget{true, QString(), st};
    return status(OpenResult::Ok, QString());
}

bool createSchema(QSqlDatabase &db, QString *error, int version) {
    QSqlQuery q(db);
    for (const QString &stmt : SqlDialect::of(db).prepareEmpty())
        if (!q.exec(stmt)) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
    return version > 0 ? migrate(db, 0, error, version) : migrate(db, 0, error);
}

bool isServer() {
    return isOpen() && g_server;
}

ServerSettings serverSettings() {
    return g_serverSettings;
}

bool isReadOnly() {
    return isOpen() && g_readOnly;
}

bool onNetworkFolder() {
    return isOpen() && g_network;
}

QString networkFolderHint() {
    if (!onNetworkFolder())
        return QString();
    return QStringLiteral("数据库文件 %1 位于网络文件夹中。\n\n"
                          "网络文件夹上的数据库只适合一台电脑使用：几台工作站同时使用时，文件锁不可靠，"
                          "保存时可能互相等待甚至损坏数据。多台工作站共用数据时，请改用数据库服务器。")
        .arg(QDir::toNativeSeparators(g_path));
}

bool isNetworkFileSystem(const QString &folder) {
    struct statfs info;
    if (statfs(QFile::encodeName(folder).constData(), &info) != 0)
        return false;
    switch (static_cast<unsigned long>(info.f_type)) {
    case 0x6969UL:     // NFS
    case 0x517BUL:     // SMB
    case 0xFF534D42UL: // CIFS
    case 0xFE534D42UL: // SMB2
    case 0x564C0000UL: // NCP
    case 0x5346414FUL: // AFS
        return true;
    default:
        return false;
    }
}

void setAssumeNetworkFolder(bool on) {
    g_assumeNetwork = on;
}

bool createScratchTables(QSqlDatabase &db, QString *error) {
    // the connection's settings first: the scratch tables are made on every new connection
    QSqlQuery q(db);
    for (const QString &setting : SqlDialect::of(db).sessionSettings()) {
        if (!q.exec(setting)) {
            if (error)
                *error = q.lastError().text() + QLatin1Char('\n') + setting;
            return false;
        }
    }
    return createTables(db, Schema::scratchTables(), error);
}

void close() {
    dropConnection();
}

OpenStatus reconnect() {
    const LastTarget last = g_last;
    if (!last.server && last.path.isEmpty())
        return status(OpenResult::Failed, QStringLiteral("程序还没有连接过数据库。"));
    const OpenStatus st = last.server ? openServer(last.settings) : open(last.path);
    if (st.ok()) {
        ++g_reconnects;
        emit events()->reconnected();
    }
    return st;
}

int reconnects() {
    return g_reconnects;
}

DatabaseEvents *events() {
    static DatabaseEvents e;
    return &e;
}

bool mayReconnect() {
    return g_last.server || !g_last.path.isEmpty();
}

bool isOpen() {
    return QSqlDatabase::contains(QLatin1String(kConnection)) &&
           QSqlDatabase::database(QLatin1String(kConnection), false).isOpen();
}

QSqlDatabase db() {
    return QSqlDatabase::database(QLatin1String(kConnection), false);
}

QString filePath() {
    return g_path;
}

const SqlDialect &dialect() {
    return SqlDialect::of(db());
}

} // namespace Database
