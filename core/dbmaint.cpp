/*
 * Backs up, checks, restores and compacts the program's database on either engine. An embedded
 * SQLite file is copied with VACUUM INTO and restored with the SQLite backup API, each through a
 * connection of its own; a server database is dumped and restored by running pg_dump and
 * pg_restore. A backup is written to a private ".part" file, checked, and only then renamed over
 * the target, so a failed copy never replaces an earlier good one. Before a file may be restored,
 * its header, integrity, marker tables and schema version are checked, and its schema objects are
 * compared with a reference schema built once per version in a scratch file. A restore first keeps
 * the current database under a fresh "恢复前-" name, then closes the program's connection, replaces
 * the data and opens the connection again even when the replacement failed.
 */
#include "dbmaint.h"

#include "configini.h"
#include "database.h"
#include "sqldialect.h"
#include "transaction.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <signal.h>
#include <sqlite3.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DbMaint {

namespace {

// Why a restore was refused while another program holds the database.
const QString kInUse = QStringLiteral("数据库正在被使用！请确定已关闭其它使用该数据库程序！");

// Stores text in out when out is given and always returns false, so bool callers can write "return
// fail(error, ...)"; callers returning an enum call it only for the message.
bool fail(QString *out, const QString &text) {
    if (out)
        *out = text;
    return false;
}

// Makes path a new empty file that its owner alone may read and write, so that the copy written
// into it (every wage and password hash) is never readable by others, whatever the umask.
bool createPrivate(const QString &path, QString *why) {
    // O_EXCL makes the call fail when path already exists, so a file left from elsewhere is never
    // reused with its old mode; callers remove a stale part before calling.
    const int fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) {
        *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // the mode given to open() passes the umask; set it as it must be
    const bool ok = ::fchmod(fd, 0600) == 0;
    if (!ok)
        *why = QString::fromLocal8Bit(std::strerror(errno));
    ::close(fd);
    return ok;
}

// std::rename replaces an existing target in one step, unlike QFile::rename, which refuses an
// existing target, so the target names either the old backup or the complete new one.
bool renameOver(const QString &from, const QString &to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Declared here for the restore functions below; defined after keptFileName, which it needs.
QString freshKeptPath(const QString &folder);

// --- the embedded file -----------------------------------------------------------------------

// A plain SQLite connection of its own (not the program's), closed when it goes.
struct Sqlite {
    // sqlite3_open_v2 returns a handle even when opening fails, so error() can still read the
    // cause; the handle is null only when SQLite could not allocate one.
    sqlite3 *h = nullptr;
    // Result of the last call made through this object: the open, then each first(); callers test
    // it right after construction.
    int rc = SQLITE_OK;
    // immutable: a database in a folder nobody can write, read without the journal files SQLite
    // could not create there (nobody can be changing it)
    Sqlite(const QString &path, bool write, bool immutable = false) {
        // The immutable parameter needs a URI filename, so the path becomes a percent-encoded
        // file: URL, and SQLITE_OPEN_URI makes SQLite read the parameter.
        if (immutable)
            rc = sqlite3_open_v2(
                (QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QStringLiteral("?immutable=1"))
                    .toUtf8()
                    .constData(),
                &h, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        else
            rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &h,
                                 write ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY, nullptr);
        // A statement waits up to three seconds for another connection's lock before it reports
        // SQLITE_BUSY.
        if (h)
            sqlite3_busy_timeout(h, 3000);
    }
    // sqlite3_close accepts a null handle; first() finalizes each statement it prepares, so
    // nothing stays open here.
    ~Sqlite() { sqlite3_close(h); }
    QString error() const {
        return h ? QString::fromUtf8(sqlite3_errmsg(h)) : QStringLiteral("out of memory");
    }
    // The first column of the first row of sql as text; false when it fails.
    bool first(const char *sql, QString *value, const QString &bind = QString()) {
        sqlite3_stmt *st = nullptr;
        rc = sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
        if (rc != SQLITE_OK)
            return false;
        const QByteArray b = bind.toUtf8();
        // A null bind leaves the parameter unbound; an empty but non-null string still binds the
        // empty text.
        if (!bind.isNull())
            sqlite3_bind_text(st, 1, b.constData(), b.size(), SQLITE_TRANSIENT);
        rc = sqlite3_step(st);
        const bool row = rc == SQLITE_ROW;
        if (row)
            *value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        else
            value->clear();
        sqlite3_finalize(st);
        // A statement that runs to its end without a row, such as VACUUM INTO, counts as success:
        // rc goes back to SQLITE_OK so callers testing rc see no error, and value is left empty.
        if (rc == SQLITE_DONE)
            rc = SQLITE_OK;
        return row || rc == SQLITE_OK;
    }
};

// The schema objects of an embedded database: "type name" (lower case) with its SQL text, spaces
// made single and in lower case; and the columns of each table. Internal objects (sqlite_…)
// are left out.
struct SchemaOutline {
    // Key is "type name", e.g. "table t1" for a table t1; the value is its normalized SQL, so a
    // changed column list shows as a different table text.
    QMap<QString, QString> objects;
    // Column names of each table in declaration order, used for the server archive comparison.
    QMap<QString, QStringList> columns;
};

// The word a message uses for a schema object's type; any other type is shown as SQLite names it.
QString kindWord(const QString &type) {
    if (type == QLatin1String("table"))
        return QStringLiteral("表");
    if (type == QLatin1String("index"))
        return QStringLiteral("索引");
    if (type == QLatin1String("trigger"))
        return QStringLiteral("触发器");
    if (type == QLatin1String("view"))
        return QStringLiteral("视图");
    return type;
}

bool outlineOf(Sqlite &db, SchemaOutline *out) {
    sqlite3_stmt *st = nullptr;
    // The backslash escapes the underscore, which LIKE otherwise matches to any one character, so
    // only names beginning with "sqlite_" are left out.
    if (sqlite3_prepare_v2(db.h,
                           "select type, name, coalesce(sql, '') from sqlite_master "
                           "where name not like 'sqlite\\_%' escape '\\'",
                           -1, &st, nullptr) != SQLITE_OK)
        return false;
    auto text = [&](int c) {
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c)));
    };
    QStringList tables;
    while (sqlite3_step(st) == SQLITE_ROW) {
        // Type and name are lower-cased so the comparison with the reference ignores case.
        const QString type = text(0).toLower(), name = text(1).toLower();
        // simplified() makes every run of whitespace a single space, so two schemas made by the
        // same statements compare equal whatever their line breaks or indentation.
        out->objects.insert(type + QLatin1Char(' ') + name, text(2).simplified().toLower());
        if (type == QLatin1String("table"))
            tables << name;
    }
    sqlite3_finalize(st);
    for (const QString &t : std::as_const(tables)) {
        if (sqlite3_prepare_v2(db.h, "select name from pragma_table_info(?)", -1, &st, nullptr) != SQLITE_OK)
            return false;
        const QByteArray b = t.toUtf8();
        sqlite3_bind_text(st, 1, b.constData(), b.size(), SQLITE_TRANSIENT);
        QStringList cols;
        while (sqlite3_step(st) == SQLITE_ROW)
            cols << text(0).toLower();
        sqlite3_finalize(st);
        out->columns.insert(t, cols);
    }
    return true;
}

// The program's own schema at version, made once per version in a scratch file.
const SchemaOutline *referenceOutline(int version, QString *why) {
    // The cache lives for the whole program and may be reached from the backup worker thread as
    // well as the window thread; the mutex serializes both the lookup and the building.
    static QMutex lock;
    static QHash<int, SchemaOutline> made;
    const QMutexLocker locked(&lock);
    const auto it = made.constFind(version);
    if (it != made.constEnd())
        return &it.value();
    // The scratch folder and reference.db are deleted when dir goes out of scope, so the outline
    // must be read before this function returns.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("reference.db"));
    // A unique connection name keeps this connection apart from the program's own and from any
    // earlier reference build.
    const QString name =
        QStringLiteral("schema-reference-%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // Builds the schema the program would create at exactly this version, not at its current
        // one.
        ok = db.open() && Database::createSchema(db, why, version);
        // A schema step that failed without a cause of its own falls back to the driver's error
        // text.
        if (!ok && why->isEmpty())
            *why = db.lastError().text();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!ok)
        return nullptr;
    // Read back through a plain read-only SQLite connection so that outlineOf treats the reference
    // exactly as it treats a backup.
    Sqlite ref(path, false);
    SchemaOutline outline;
    if (ref.rc != SQLITE_OK || !outlineOf(ref, &outline)) {
        *why = ref.error();
        return nullptr;
    }
    // Cached per version, so later checks of backups of the same version skip the build.
    return &made.insert(version, outline).value();
}

// What is extra, missing or different in outline against the reference, each named.
QStringList schemaDifferences(const SchemaOutline &outline, const SchemaOutline &reference) {
    QStringList out;
    auto named = [](const QString &key) {
        return kindWord(key.section(QLatin1Char(' '), 0, 0)) + QLatin1Char(' ') +
               key.section(QLatin1Char(' '), 1);
    };
    // Each object of the backup is either absent from the reference (extra) or present with
    // different SQL text; e.g. a trigger t the reference lacks yields the extra-trigger line for
    // t.
    for (auto it = outline.objects.cbegin(); it != outline.objects.cend(); ++it) {
        const auto own = reference.objects.constFind(it.key());
        if (own == reference.objects.cend())
            out << QStringLiteral("多出的%1").arg(named(it.key()));
        else if (own.value() != it.value())
            out << QStringLiteral("与本程序不同的%1").arg(named(it.key()));
    }
    // Second pass the other way: reference objects the backup lacks are reported as missing.
    for (auto it = reference.objects.cbegin(); it != reference.objects.cend(); ++it)
        if (!outline.objects.contains(it.key()))
            out << QStringLiteral("缺少的%1").arg(named(it.key()));
    return out;
}

QString alteredText(const QString &path, const QStringList &differences) {
    // At most eight differences are listed; with more, the total count is appended, e.g. 12
    // differences show the first eight and then the count 12.
    QStringList shown = differences.mid(0, 8);
    if (differences.size() > 8)
        shown << QStringLiteral("等%1处").arg(differences.size());
    return QStringLiteral("备份文件 %1 的数据库结构与本程序的不同（%2），可能被改动过，不能用来恢复。")
        .arg(path, shown.join(QStringLiteral("、")));
}

// A backup's check; with schema, also its schema objects against the program's own (a restore
// takes nothing else). A backup just written is checked without: it is a faithful copy of what
// the database holds, and is made whatever that is.
BackupCheck checkFile(const QString &path, QString *message, bool schema = true) {
    // Opened only to read the first 100 bytes; the file is closed again before SQLite opens it.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        fail(message, QStringLiteral("无法读取备份文件 %1：%2").arg(path, f.errorString()));
        return BackupCheck::Missing;
    }
    const QByteArray head = f.read(100);
    f.close();
    // "PGDMP" opens a pg_dump custom-format archive, which belongs to the server engine.
    if (head.startsWith("PGDMP")) {
        fail(message, QStringLiteral("文件 %1 是数据库服务器的备份，不能恢复到本机数据库文件。").arg(path));
        return BackupCheck::OtherEngine;
    }
    // The SQLite header is 16 bytes including its terminating NUL; the QByteArray built with an
    // explicit size keeps that NUL in the comparison.
    if (!head.startsWith(QByteArray("SQLite format 3\0", 16))) {
        fail(message, QStringLiteral("文件 %1 不是本程序的备份文件。").arg(path));
        return BackupCheck::NotBackup;
    }
    Sqlite db(path, false);
    QString value;
    // integrity_check returns the single row "ok" for a sound file, otherwise its findings, cut to
    // 200 characters here; when the file could not be read, value is empty and the connection's
    // error is shown.
    if (db.rc != SQLITE_OK || !db.first("PRAGMA integrity_check", &value) || value != QLatin1String("ok")) {
        fail(message, QStringLiteral("备份文件 %1 已损坏（%2），不能用来恢复。")
                          .arg(path, value.isEmpty() ? db.error() : value.left(200)));
        return BackupCheck::Damaged;
    }
    // Each marker table must exist exactly once, compared without regard to case; a SQLite file
    // without them belongs to some other program.
    for (const QString &t : Database::markerTables()) {
        if (!db.first("select count(*) from sqlite_master where type = 'table' and name = ? collate nocase",
                      &value, t) ||
            value.toInt() != 1) {
            fail(message, QStringLiteral("文件 %1 不是本程序的备份文件。").arg(path));
            return BackupCheck::NotBackup;
        }
    }
    // user_version holds the schema version; 0, the value of any SQLite file that never set it,
    // marks a file that is not this program's.
    if (!db.first("PRAGMA user_version", &value) || value.toInt() <= 0) {
        fail(message, QStringLiteral("文件 %1 不是本程序的备份文件。").arg(path));
        return BackupCheck::NotBackup;
    }
    if (value.toInt() > Database::schemaVersion()) {
        fail(message, QStringLiteral("备份文件 %1 由更新版本的程序建立，请升级本程序后再恢复。").arg(path));
        return BackupCheck::TooNew;
    }
    if (!schema)
        return BackupCheck::Ok;
    // nothing but the program's own schema of that version: no planted trigger, view or column
    QString why;
    // The reference is built at the backup's own version, so an older backup is compared with the
    // schema that version had, not with the current one.
    const SchemaOutline *reference = referenceOutline(value.toInt(), &why);
    SchemaOutline outline;
    if (!reference || !outlineOf(db, &outline)) {
        // Names the backup's error when its own outline failed, otherwise the cause of the
        // reference build's failure.
        fail(message,
             QStringLiteral("无法检查备份文件 %1 的数据库结构：%2").arg(path, reference ? db.error() : why));
        return BackupCheck::Damaged;
    }
    const QStringList differences = schemaDifferences(outline, *reference);
    if (!differences.isEmpty()) {
        fail(message, alteredText(path, differences));
        return BackupCheck::Altered;
    }
    return BackupCheck::Ok;
}

// Copies the database file dbPath to target through a connection of its own: what was committed
// when the copy began, whatever the program's connection is doing.
bool backupFile(const QString &dbPath, const QString &target, QString *error) {
    const QString part = target + QStringLiteral(".part");
    // A part left by an earlier failed run is removed first; otherwise the O_EXCL open in
    // createPrivate would refuse it.
    QFile::remove(part);
    QString privateWhy;
    if (!createPrivate(part, &privateWhy))
        return fail(error, QStringLiteral("无法写入备份文件 %1：%2").arg(target, privateWhy));
    {
        // a database whose folder cannot be written is read as it lies: it is read, not written
        const bool frozen = !QFileInfo(QFileInfo(dbPath).absolutePath()).isWritable();
        Sqlite src(dbPath, false, frozen);
        QString none;
        // VACUUM INTO accepts an existing target only when it is empty, so the private file made
        // above receives the copy and keeps its owner-only mode.
        if (src.rc != SQLITE_OK || !src.first("VACUUM INTO ?", &none, part)) {
            const QString why = src.error();
            // rc may hold an extended result code; its low byte is the primary code compared
            // below.
            const int code = src.rc & 0xff;
            QFile::remove(part);
            // the cause where it lies: the database that cannot be read, or the backup file
            if (src.rc != SQLITE_OK && (code == SQLITE_CANTOPEN || code == SQLITE_NOTADB ||
                                        code == SQLITE_CORRUPT || code == SQLITE_PERM))
                return fail(error, QStringLiteral("无法读取数据库文件 %1：%2").arg(dbPath, why));
            return fail(error, QStringLiteral("无法写入备份文件 %1：%2").arg(target, why));
        }
    }
    QString problem;
    // Checked without the schema comparison: a fresh copy is judged only on being a sound,
    // readable backup of this program.
    if (checkFile(part, &problem, false) != BackupCheck::Ok) {
        QFile::remove(part);
        return fail(error, QStringLiteral("备份文件 %1 写入后检查未通过：%2").arg(target, problem));
    }
    if (!renameOver(part, target)) {
        QFile::remove(part);
        return fail(error, QStringLiteral("无法写入备份文件 %1。").arg(target));
    }
    return true;
}

Restore restoreFile(const QString &path, QString *kept, QString *message) {
    // The kept copy goes next to the database file; it is written before anything else happens, so
    // when it fails the database is untouched.
    const QString dbPath = Database::filePath();
    const QString keep = freshKeptPath(QFileInfo(dbPath).absolutePath());
    QString why;
    if (!backupFile(dbPath, keep, &why)) {
        fail(message, QStringLiteral("无法保留当前的数据库，恢复没有进行：%1").arg(why));
        return Restore::KeepFailed;
    }
    if (kept)
        *kept = keep;
    // The program's connection is closed so it holds no lock or cached pages while the file's
    // pages are replaced.
    Database::close();
    Restore result = Restore::Done;
    {
        // Both connections live in this scope and close before Database::open runs.
        Sqlite src(path, false);
        Sqlite dest(dbPath, true);
        if (src.rc != SQLITE_OK || dest.rc != SQLITE_OK) {
            fail(message, src.rc != SQLITE_OK ? src.error() : dest.error());
            result = Restore::Failed;
        } else {
            // a database in WAL mode only takes pages of its own size: in rollback mode it takes
            // the backup's (opening it again sets its journal mode as ever)
            QString mode;
            dest.first("PRAGMA journal_mode = DELETE", &mode);
            sqlite3_backup *b = sqlite3_backup_init(dest.h, "main", src.h, "main");
            if (!b) {
                fail(message, dest.error());
                result = Restore::Failed;
            } else {
                // A step of -1 copies every page in one call; finish releases the backup object
                // and reports its own result, so both are tested.
                const int step = sqlite3_backup_step(b, -1);
                const int done = sqlite3_backup_finish(b);
                // Busy or locked means another connection holds the destination, which is reported
                // with the in-use message.
                if (step == SQLITE_BUSY || step == SQLITE_LOCKED || done == SQLITE_BUSY ||
                    done == SQLITE_LOCKED) {
                    fail(message, kInUse);
                    result = Restore::InUse;
                } else if (step != SQLITE_DONE || done != SQLITE_OK) {
                    // Shows the text of whichever code failed, the step's first.
                    fail(message, QString::fromUtf8(sqlite3_errstr(step != SQLITE_DONE ? step : done)));
                    result = Restore::Failed;
                }
            }
        }
    }
    // Reached after every outcome since the close; a failure to reopen replaces the restore's
    // result with NotReopened.
    const Database::OpenStatus st = Database::open(dbPath);
    if (!st.ok()) {
        fail(message, st.message);
        return Restore::NotReopened;
    }
    return result;
}

// --- the database server ---------------------------------------------------------------------

struct ToolRun {
    // -1 until the tool ends normally; it stays -1 when the tool never started, was killed or
    // crashed.
    int exitCode = -1;
    QString out;
    QString err;
    bool started = false;
};

// Runs a client program of the server with the open connection's login; it dies with the program.
ToolRun runTool(const QString &name, const QStringList &args, const Database::ServerSettings &st,
                int timeoutMs = -1) {
    ToolRun r;
    // No tool found leaves started false, which callers turn into their own message.
    const QString tool = serverTool(name);
    if (tool.isEmpty())
        return r;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The password goes through the environment, so it does not appear among the tool's arguments.
    if (!st.password.isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), st.password);
    // A five-second connect timeout makes an unreachable server fail quickly; UTF8 client encoding
    // matches the fromUtf8 decoding of the output below.
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("5"));
    env.insert(QStringLiteral("PGCLIENTENCODING"), QStringLiteral("UTF8"));
    p.setProcessEnvironment(env);
    // Runs in the child before exec: PR_SET_PDEATHSIG makes the kernel send SIGKILL to the tool
    // when its parent ends.
    p.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    p.start(tool, args);
    if (!p.waitForStarted())
        return r;
    r.started = true;
    // Closing standard input means a tool that asks for input, such as a password prompt, reads
    // end of input instead of waiting.
    p.closeWriteChannel();
    // The default timeout of -1 waits without limit; on a timeout the tool is killed and waited
    // for, so its exit status becomes a crash and exitCode -1.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
    }
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

// Host, port, user and database from the open connection's settings, as pg_dump and pg_restore
// take them.
QStringList connectArgs(const Database::ServerSettings &st) {
    return {QStringLiteral("-h"), st.host, QStringLiteral("-p"), QString::number(st.port),
            QStringLiteral("-U"), st.user, QStringLiteral("-d"), st.database};
}

QString noTool(const QString &name) {
    return QStringLiteral("本机没有安装数据库服务器的备份工具 %1（Debian 的 postgresql-client 软件包）。")
        .arg(name);
}

// What a server archive holds beyond or besides the program's own schema (the reference, made
// on the embedded engine: the same tables, columns and indexes by name), from its table of
// contents (toc, pg_restore --list) and its definitions (ddl, pg_restore --schema-only).
QStringList dumpDifferences(const QString &toc, const QString &ddl, const SchemaOutline &reference) {
    // The server keeps its version in a schemaversion table with the single column f_version,
    // which the reference does not have, so both are accepted here beside the reference's tables.
    QSet<QString> tables{QStringLiteral("schemaversion")}, indexes;
    QMap<QString, QStringList> columns = reference.columns;
    columns.insert(QStringLiteral("schemaversion"), {QStringLiteral("f_version")});
    for (auto it = reference.objects.cbegin(); it != reference.objects.cend(); ++it) {
        const QString type = it.key().section(QLatin1Char(' '), 0, 0),
                      name = it.key().section(QLatin1Char(' '), 1);
        if (type == QLatin1String("table"))
            tables.insert(name);
        else if (type == QLatin1String("index"))
            indexes.insert(name);
    }
    QStringList out;
    QSet<QString> tablesSeen;
    // A table-of-contents entry reads "id; oid oid TYPE schema name owner", e.g. "215; 1259 16390
    // TABLE public t owner", whose words put t at w.at(2); for "TABLE DATA" the name is at
    // w.at(3).
    static const QRegularExpression entry(QStringLiteral("^\\d+; \\d+ \\d+ (.*)$"));
    for (const QString &line : toc.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = entry.match(line.trimmed());
        if (!m.hasMatch())
            continue; // comments and blank lines
        const QString what = m.captured(1).trimmed();
        const QStringList w = what.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        auto known = [&](const QString &name, const QSet<QString> &set) {
            if (!set.contains(name))
                out << QStringLiteral("多出的“%1”").arg(what);
        };
        if (what.startsWith(QLatin1String("TABLE DATA public ")) && w.size() >= 4) {
            known(w.at(3), tables);
        } else if (what.startsWith(QLatin1String("TABLE public ")) && w.size() >= 3) {
            known(w.at(2), tables);
            tablesSeen.insert(w.at(2));
        } else if ((what.startsWith(QLatin1String("SEQUENCE SET public ")) ||
                    what.startsWith(QLatin1String("SEQUENCE OWNED BY public ")) ||
                    what.startsWith(QLatin1String("SEQUENCE public "))) &&
                   w.size() >= 3) {
            // the sequence of a table's counter key
            const QString name =
                what.startsWith(QLatin1String("SEQUENCE public ")) ? w.at(2) : w.at(w.size() - 2);
            // chopped(9) removes "_f_id_seq", so "t_f_id_seq" is accepted only when t is a known
            // table.
            if (!name.endsWith(QLatin1String("_f_id_seq")) || !tables.contains(name.chopped(9)))
                out << QStringLiteral("多出的“%1”").arg(what);
        } else if (what.startsWith(QLatin1String("CONSTRAINT public ")) && w.size() >= 4) {
            // The only constraint allowed is a known table's primary key named after it, e.g.
            // "CONSTRAINT public t t_pkey".
            if (!tables.contains(w.at(2)) || w.at(3) != w.at(2) + QLatin1String("_pkey"))
                out << QStringLiteral("多出的“%1”").arg(what);
        } else if (what.startsWith(QLatin1String("INDEX public ")) && w.size() >= 3) {
            known(w.at(2), indexes);
        } else if (what.startsWith(QLatin1String("EXTENSION - citext")) ||
                   what.startsWith(QLatin1String("COMMENT - EXTENSION citext")) ||
                   what.startsWith(QLatin1String("ACL ")) || what.startsWith(QLatin1String("ENCODING ")) ||
                   what.startsWith(QLatin1String("STDSTRINGS ")) ||
                   what.startsWith(QLatin1String("SEARCHPATH ")) ||
                   what.startsWith(QLatin1String("SCHEMA - public")) ||
                   what.startsWith(QLatin1String("COMMENT - SCHEMA public"))) {
            // the archive's settings, the extension the schema needs; privileges are not restored
        } else {
            out << QStringLiteral("多出的“%1”").arg(what); // a function, trigger, view, rule, …
        }
    }
    for (const QString &t : std::as_const(tables))
        if (!tablesSeen.contains(t))
            out << QStringLiteral("缺少的表 %1").arg(t);
    // each table's columns by name; no constraint or computed default beside them
    static const QRegularExpression create(QStringLiteral("CREATE TABLE public\\.(\\S+) \\((.*?)\\n\\)"),
                                           QRegularExpression::DotMatchesEverythingOption);
    QRegularExpressionMatchIterator it = create.globalMatch(ddl);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString table = m.captured(1);
        QStringList names;
        // Each line of the body is one column definition or one table constraint.
        for (QString def : m.captured(2).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            def = def.trimmed();
            if (def.endsWith(QLatin1Char(',')))
                def.chop(1);
            const QString name = def.section(QLatin1Char(' '), 0, 0);
            // A table constraint, or a definition with a parenthesis other than the numeric(19,4)
            // type, counts as something the program's schema does not add.
            if (name == QLatin1String("CONSTRAINT") ||
                (def.contains(QLatin1Char('(')) && !def.contains(QLatin1String("numeric(19,4)"))))
                out << QStringLiteral("表 %1 中多出的“%2”").arg(table, def.left(80));
            names << name.toLower();
        }
        // Column names are compared in order and only for tables the reference knows; unknown
        // tables were already reported from the table of contents.
        if (columns.contains(table) && names != columns.value(table))
            out << QStringLiteral("与本程序不同的表 %1（列 %2）").arg(table, names.join(QLatin1Char(',')));
    }
    return out;
}

BackupCheck checkDump(const QString &path, QString *message, bool schema = true) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        fail(message, QStringLiteral("无法读取备份文件 %1：%2").arg(path, f.errorString()));
        return BackupCheck::Missing;
    }
    // Sixteen bytes cover both the SQLite header and the "PGDMP" mark.
    const QByteArray head = f.read(16);
    f.close();
    if (head.startsWith(QByteArray("SQLite format 3\0", 16))) {
        fail(message, QStringLiteral("文件 %1 是本机数据库文件的备份，不能恢复到数据库服务器。").arg(path));
        return BackupCheck::OtherEngine;
    }
    if (!head.startsWith("PGDMP")) {
        fail(message, QStringLiteral("文件 %1 不是本程序的备份文件。").arg(path));
        return BackupCheck::NotBackup;
    }
    if (serverTool(QStringLiteral("pg_restore")).isEmpty()) {
        fail(message, noTool(QStringLiteral("pg_restore")));
        return BackupCheck::NoTool;
    }
    // Default settings: these runs only read the archive file and need no login.
    const Database::ServerSettings none;
    // --list reads the archive's table of contents; a nonzero exit means the file cannot be read
    // as an archive.
    const ToolRun list = runTool(QStringLiteral("pg_restore"), {QStringLiteral("--list"), path}, none);
    if (list.exitCode != 0) {
        fail(message,
             QStringLiteral("备份文件 %1 已损坏（%2），不能用来恢复。").arg(path, list.err.left(300)));
        return BackupCheck::Damaged;
    }
    for (const QString &t : Database::markerTables()) {
        // Each marker table must have a data entry; the trailing space keeps a longer table name
        // from matching.
        const QRegularExpression entry(QStringLiteral("\\bTABLE DATA public %1 ").arg(t.toLower()));
        if (!list.out.contains(entry)) {
            fail(message, QStringLiteral("文件 %1 不是本程序的备份文件。").arg(path));
            return BackupCheck::NotBackup;
        }
    }
    // the whole archive read once: a truncated or overwritten data part fails here
    const ToolRun version = runTool(QStringLiteral("pg_restore"),
                                    {QStringLiteral("--data-only"), QStringLiteral("--table=schemaversion"),
                                     QStringLiteral("--file=-"), path},
                                    none);
    // The version table's data comes out as COPY text, its first data line holding the version
    // number, which the regular expression captures.
    const QRegularExpression copy(QStringLiteral("COPY public\\.schemaversion [^\\n]*\\n(\\d+)\\n"));
    const QRegularExpressionMatch m = copy.match(version.out);
    if (version.exitCode != 0 || !m.hasMatch()) {
        fail(message,
             QStringLiteral("备份文件 %1 已损坏（%2），不能用来恢复。")
                 .arg(path, version.err.isEmpty() ? QStringLiteral("没有版本记录") : version.err.left(300)));
        // A tool failure means damage; a readable archive without a version row is not this
        // program's backup.
        return version.exitCode != 0 ? BackupCheck::Damaged : BackupCheck::NotBackup;
    }
    if (m.captured(1).toInt() > Database::schemaVersion()) {
        fail(message, QStringLiteral("备份文件 %1 由更新版本的程序建立，请升级本程序后再恢复。").arg(path));
        return BackupCheck::TooNew;
    }
    // nothing but the program's own schema of that version: no function, trigger, view or column
    // planted in the archive
    QString why;
    // With schema off no reference is built and the structure checks below are passed over.
    const SchemaOutline *reference = schema ? referenceOutline(m.captured(1).toInt(), &why) : nullptr;
    if (schema && !reference) {
        fail(message, QStringLiteral("无法检查备份文件 %1 的数据库结构：%2").arg(path, why));
        return BackupCheck::Damaged;
    }
    const ToolRun ddl =
        schema ? runTool(QStringLiteral("pg_restore"),
                         {QStringLiteral("--schema-only"), QStringLiteral("--file=-"), path}, none)
               : ToolRun{0, {}, {}, true};
    if (ddl.exitCode != 0) {
        fail(message,
             QStringLiteral("备份文件 %1 已损坏（%2），不能用来恢复。").arg(path, ddl.err.left(300)));
        return BackupCheck::Damaged;
    }
    const QStringList differences = schema ? dumpDifferences(list.out, ddl.out, *reference) : QStringList();
    if (!differences.isEmpty()) {
        fail(message, alteredText(path, differences));
        return BackupCheck::Altered;
    }
    // every table's data readable to its end
    const ToolRun all =
        runTool(QStringLiteral("pg_restore"),
                {QStringLiteral("--data-only"), QStringLiteral("--file=/dev/null"), path}, none);
    if (all.exitCode != 0) {
        fail(message,
             QStringLiteral("备份文件 %1 已损坏（%2），不能用来恢复。").arg(path, all.err.left(300)));
        return BackupCheck::Damaged;
    }
    return BackupCheck::Ok;
}

bool backupServer(const Database::ServerSettings &st, const QString &target, QString *error) {
    if (serverTool(QStringLiteral("pg_dump")).isEmpty())
        return fail(error, noTool(QStringLiteral("pg_dump")));
    const QString part = target + QStringLiteral(".part");
    QFile::remove(part);
    QString privateWhy;
    if (!createPrivate(part, &privateWhy))
        return fail(error, QStringLiteral("无法写入备份文件 %1：%2").arg(target, privateWhy));
    // The custom format is the one pg_restore reads and checkDump recognizes by its "PGDMP" mark.
    QStringList args{QStringLiteral("--format=custom"), QStringLiteral("--file=") + part};
    args << connectArgs(st);
    // When pg_dump never started its error output is empty, so a fixed message is shown instead.
    const ToolRun r = runTool(QStringLiteral("pg_dump"), args, st);
    if (r.exitCode != 0) {
        QFile::remove(part);
        return fail(error, QStringLiteral("无法写入备份文件 %1：%2")
                               .arg(target, r.started ? r.err : QStringLiteral("pg_dump 无法启动")));
    }
    QString problem;
    // The fresh archive is checked without schema comparison, as with the embedded copy, and the
    // part is removed when it fails.
    if (checkDump(part, &problem, false) != BackupCheck::Ok) {
        QFile::remove(part);
        return fail(error, QStringLiteral("备份文件 %1 写入后检查未通过：%2").arg(target, problem));
    }
    if (!renameOver(part, target)) {
        QFile::remove(part);
        return fail(error, QStringLiteral("无法写入备份文件 %1。").arg(target));
    }
    return true;
}

Restore restoreServer(const QString &path, const QString &keptFolder, QString *kept, QString *message) {
    // the restore replaces every table: another workstation must not be working in them (the
    // archive's own settings let the restore wait for its locks without end)
    {
        QSqlQuery q(Database::db());
        // The dialect's query counts the other sessions on this database; no result row counts as
        // a failure.
        if (!q.exec(Database::dialect().otherSessions()) || !q.next()) {
            fail(message, q.lastError().text());
            return Restore::Failed;
        }
        // Any other session refuses the restore before the current database is kept.
        if (q.value(0).toInt() > 0) {
            fail(message, kInUse);
            return Restore::InUse;
        }
    }
    // Without a given folder the kept archive goes next to the archive being restored.
    const QString folder = keptFolder.isEmpty() ? QFileInfo(path).absolutePath() : keptFolder;
    const QString keep = freshKeptPath(folder);
    QString why;
    if (!backupServer(Database::serverSettings(), keep, &why)) {
        fail(message, QStringLiteral("无法保留当前的数据库，恢复没有进行：%1").arg(why));
        return Restore::KeepFailed;
    }
    if (kept)
        *kept = keep;
    // The settings are taken before the connection closes, for the restore run and for
    // reconnecting afterwards.
    const Database::ServerSettings st = Database::serverSettings();
    Database::close();
    // --clean with --if-exists drops the current objects first without failing on absent ones;
    // --single-transaction makes the restore all or nothing; ownership and grants are not
    // restored; the first error stops the run.
    QStringList args{QStringLiteral("--clean"),
                     QStringLiteral("--if-exists"),
                     QStringLiteral("--single-transaction"),
                     QStringLiteral("--no-owner"),
                     QStringLiteral("--no-privileges"),
                     QStringLiteral("--exit-on-error")};
    args << connectArgs(st) << path;
    const ToolRun r = runTool(QStringLiteral("pg_restore"), args, st);
    Restore result = Restore::Done;
    if (r.exitCode != 0) {
        // A deadlock reported by pg_restore means another session took locks during the restore,
        // shown as the in-use message.
        if (r.err.contains(QLatin1String("deadlock"))) {
            fail(message, kInUse);
            result = Restore::InUse;
        } else {
            fail(message, r.started ? r.err.left(500) : noTool(QStringLiteral("pg_restore")));
            result = Restore::Failed;
        }
    }
    // Reconnects after every outcome; a failed reconnect replaces the restore's result.
    const Database::OpenStatus reopened = Database::openServer(st);
    if (!reopened.ok()) {
        fail(message, reopened.message);
        return Restore::NotReopened;
    }
    return result;
}

} // namespace

// "dp", the day as eight digits in year, month, day order, then ".back"; isDayBackupName accepts
// exactly this form.
QString backupFileName(const QDate &day) {
    return QStringLiteral("dp") + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".back");
}

bool isDayBackupName(const QString &name) {
    static const QRegularExpression re(QStringLiteral("^dp\\d{8}\\.back$"));
    return re.match(name).hasMatch();
}

// keep of 0 or less removes nothing, which keeps every backup.
QStringList pruneBackups(const QString &folder, int keep) {
    QStringList removed;
    if (keep <= 0)
        return removed;
    QStringList names;
    // The glob also matches other names, so only exact day-backup names are counted; sorted by
    // name, their digits put them in date order.
    const QStringList all = QDir(folder).entryList({QStringLiteral("dp*.back")}, QDir::Files, QDir::Name);
    for (const QString &n : all)
        if (isDayBackupName(n))
            names << n;
    // the date in the name orders them: the newest last
    for (int i = 0; i + keep < names.size(); ++i)
        if (QFile::remove(QDir(folder).filePath(names.at(i))))
            removed << names.at(i);
    return removed;
}

QStringList removeLeftovers(const QString &folder) {
    // Matches only parts this program writes, day backups and kept files, plus the -journal, -wal
    // or -shm files SQLite may leave beside a part.
    static const QRegularExpression own(
        QStringLiteral("^(dp\\d{8}|恢复前-\\d{8}-\\d{6}(-\\d+)?)\\.back\\.part(-journal|-wal|-shm)?$"));
    // a part written in the last minutes may be another workstation's backup in progress
    const QDateTime before = QDateTime::currentDateTime().addSecs(-10 * 60);
    QStringList removed;
    // An empty folder would make QDir read the working directory, so nothing is removed.
    if (folder.isEmpty())
        return removed;
    const QDir dir(folder);
    // Hidden files are listed too, and only parts older than the ten-minute mark are removed.
    for (const QFileInfo &f : dir.entryInfoList({QStringLiteral("*.part*")}, QDir::Files | QDir::Hidden))
        if (own.match(f.fileName()).hasMatch() && f.lastModified() < before &&
            QFile::remove(f.absoluteFilePath()))
            removed << f.fileName();
    return removed;
}

int backupsToKeep() {
    // Read from the "config" section's "bakkeep" key, 30 when absent; a negative value is read as
    // 0.
    return qMax(0, configIni().readInteger(QStringLiteral("config"), QStringLiteral("bakkeep"), 30));
}

bool setBackupsToKeep(int keep) {
    // Stored clamped the same way, so a negative count is saved as 0.
    return configIni().writeString(QStringLiteral("config"), QStringLiteral("bakkeep"),
                                   QString::number(qMax(0, keep)));
}

// "恢复前-" plus the date and the time to the second, then ".back"; removeLeftovers recognizes parts
// of these names.
QString keptFileName(const QDateTime &moment) {
    return QStringLiteral("恢复前-") + moment.toString(QStringLiteral("yyyyMMdd-hhmmss")) +
           QStringLiteral(".back");
}

namespace {

// A kept file's path in folder that names no file yet (two restores in one second keep both).
QString freshKeptPath(const QString &folder) {
    const QDir dir(folder);
    const QString first = dir.filePath(keptFileName(QDateTime::currentDateTime()));
    QString path = first;
    // While the name exists a number is added before ".back", whose five characters left() drops:
    // "…-hhmmss.back" becomes "…-hhmmss-2.back", then "-3", and so on.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = first.left(first.size() - 5) + QStringLiteral("-%1.back").arg(n);
    return path;
}

} // namespace

BackupCheck checkBackup(const QString &path, QString *message) {
    // Anything but an existing regular file, a folder included, counts as missing.
    if (!QFileInfo(path).isFile()) {
        fail(message, QStringLiteral("备份文件 %1 不存在。").arg(path));
        return BackupCheck::Missing;
    }
    // The open connection's engine decides which checker runs, so a backup of the other engine is
    // refused as OtherEngine.
    return Database::isServer() ? checkDump(path, message) : checkFile(path, message);
}

bool backup(const QString &target, QString *error, const std::function<void()> &waiting) {
    if (!Database::isOpen())
        return fail(error, QStringLiteral("数据库未连接。"));
    // Stale parts in the target's folder are cleared before a new one is written there.
    removeLeftovers(QFileInfo(target).absolutePath());
    const bool server = Database::isServer();
    // Settings and path are read here on the calling thread; the worker uses only these copies.
    const Database::ServerSettings st = Database::serverSettings();
    const QString path = Database::filePath();
    QString why;
    bool ok = false;
    // Written by the worker when it ends and polled by this thread.
    std::atomic<bool> done{false};
    // the copy runs beside the window thread, which goes on painting (and shows the progress)
    std::unique_ptr<QThread> worker(QThread::create([&] {
        ok = server ? backupServer(st, target, &why) : backupFile(path, target, &why);
        done = true;
    }));
    worker->start();
    // waiting is called about every 20 ms until the worker ends, so the caller can process events
    // and show progress.
    while (!done) {
        if (waiting)
            waiting();
        worker->wait(20);
    }
    // A QThread must not be destroyed while running, so the thread is waited for before unique_ptr
    // deletes it.
    worker->wait();
    return ok ? true : fail(error, why);
}

Restore restore(const QString &path, const QString &keptFolder, QString *kept, QString *message) {
    if (!Database::isOpen()) {
        fail(message, QStringLiteral("数据库未连接。"));
        return Restore::Failed;
    }
    // An open transaction would be lost when the connection closes for the restore, so the restore
    // is refused.
    if (Transaction::depth(Database::db()) > 0) {
        fail(message, QStringLiteral("还有没有完成的数据修改，请稍后再恢复。"));
        return Restore::Failed;
    }
    // checkBackup has already written the reason into message.
    if (checkBackup(path, message) != BackupCheck::Ok)
        return Restore::Refused;
    return Database::isServer() ? restoreServer(path, keptFolder, kept, message)
                                : restoreFile(path, kept, message);
}

bool compact(QString *error) {
    if (!Database::isOpen())
        return fail(error, QStringLiteral("数据库未连接。"));
    if (Transaction::depth(Database::db()) > 0)
        return fail(error, QStringLiteral("还有没有完成的数据修改，请稍后再压缩。"));
    if (Database::isServer()) {
        QSqlQuery q(Database::db());
        // On the server, VACUUM with ANALYZE runs on the program's own connection, which stays
        // open.
        if (!q.exec(QStringLiteral("VACUUM (ANALYZE)")))
            return fail(error, q.lastError().text());
        return true;
    }
    const QString path = Database::filePath();
    // The embedded file is compacted through a connection of its own, so the program's connection
    // is closed first and opened again whatever the outcome.
    Database::close();
    QString why;
    const bool ok = CompactDatabase(path, &why);
    const Database::OpenStatus st = Database::open(path);
    if (!st.ok())
        return fail(error, st.message);
    // A failed reopen is reported before the compaction's own error.
    return ok ? true : fail(error, why);
}

QString serverTool(const QString &name) {
    // A tool on PATH is preferred.
    const QString found = QStandardPaths::findExecutable(name);
    if (!found.isEmpty())
        return found;
    // the server package keeps its programs in a versioned folder: the newest
    QStringList versions =
        QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Versions sort numerically, newest first: folders 9.6, 13 and 16 give 16, 13, 9.6, whereas
    // name order would put 9.6 last as the largest.
    std::sort(versions.begin(), versions.end(),
              [](const QString &a, const QString &b) { return a.toDouble() > b.toDouble(); });
    for (const QString &v : std::as_const(versions)) {
        const QString tool = QStringLiteral("/usr/lib/postgresql/%1/bin/%2").arg(v, name);
        if (QFileInfo(tool).isExecutable())
            return tool;
    }
    return QString();
}

} // namespace DbMaint

namespace Database {

// Passes no waiting callback, so the caller is blocked until the copy ends.
bool backupTo(const QString &target, QString *error) {
    return DbMaint::backup(target, error);
}

} // namespace Database

// Checks integrity, then runs VACUUM through a uniquely named connection of its own, which waits
// up to five seconds for a lock; a damaged file is not vacuumed.
bool CompactDatabase(const QString &fileName, QString *error) {
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (!QFileInfo::exists(fileName))
        return fail(QStringLiteral("数据库文件不存在：%1").arg(fileName));
    const QString name = QStringLiteral("compact-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    QString why;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(fileName);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            why = db.lastError().text();
        } else {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("PRAGMA integrity_check")) || !q.next()) {
                why = q.lastError().text();
            } else if (q.value(0).toString() != QLatin1String("ok")) {
                why = QStringLiteral("数据库文件已损坏：%1").arg(q.value(0).toString());
            } else {
                q.finish();
                if (!q.exec(QStringLiteral("VACUUM")))
                    why = q.lastError().text();
                else
                    ok = true;
            }
            db.close();
        }
    }
    // Runs after the QSqlDatabase object's scope has ended, so no copy of the connection is still
    // alive.
    QSqlDatabase::removeDatabase(name);
    return ok ? true : fail(why);
}
