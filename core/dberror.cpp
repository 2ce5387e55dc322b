#include "dberror.h"

#include "database.h"
#include "messages.h"

#include <QFileInfo>
#include <QSqlError>
#include <QStorageInfo>

namespace {

DbError::Kind sqliteKind(int code) {
    switch (code & 0xff) { // extended result codes keep the primary code in the low byte
    case 5:                // SQLITE_BUSY
    case 6:                // SQLITE_LOCKED
        return DbError::Busy;
    case 8: // SQLITE_READONLY
        return DbError::ReadOnly;
    case 13: // SQLITE_FULL
        return DbError::DiskFull;
    case 11: // SQLITE_CORRUPT
    case 26: // SQLITE_NOTADB
        return DbError::Damaged;
    case 10: // SQLITE_IOERR
    case 14: // SQLITE_CANTOPEN
        return DbError::ConnectionLost;
    case 19: // SQLITE_CONSTRAINT
        return DbError::Conflict;
    default:
        return DbError::Other;
    }
}

DbError::Kind postgresKind(const QString &state) {
    if (state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01") ||
        state == QLatin1String("57P02") || state == QLatin1String("57P03"))
        return DbError::ConnectionLost;
    if (state == QLatin1String("53100"))
        return DbError::DiskFull;
    if (state == QLatin1String("55P03") || state == QLatin1String("40P01") || state == QLatin1String("40001"))
        return DbError::Busy;
    if (state == QLatin1String("25006") || state == QLatin1String("42501"))
        return DbError::ReadOnly;
    if (state.startsWith(QLatin1String("XX")))
        return DbError::Damaged;
    if (state.startsWith(QLatin1String("23")))
        return DbError::Conflict;
    return DbError::Other;
}

// The database's message without the statement excerpt a server adds on further lines, and
// without its "ERROR:" label.
QString firstLine(const QString &text) {
    QString line = text.section(QLatin1Char('\n'), 0, 0).trimmed();
    if (line.startsWith(QLatin1String("ERROR:")))
        line = line.mid(6).trimmed();
    return line;
}

} // namespace

DbError DbError::make(Kind kind, const QString &text, const QString &statement) {
    DbError e;
    e.kind = kind;
    e.databaseText = text;
    e.statement = statement;
    return e;
}

namespace {

// Less room than SQLite needs to grow its files by a page or its shared-memory index.
constexpr qint64 kNearlyFull = 64 * 1024;

// True when the disk holding path (the open database file when empty) has next to no room.
bool diskNearlyFull(const QString &path) {
    const QString file =
        path.isEmpty() && Database::isOpen() && !Database::isServer() ? Database::filePath() : path;
    if (file.isEmpty())
        return false;
    const QStorageInfo disk(QFileInfo(file).absolutePath());
    return disk.isValid() && disk.bytesAvailable() >= 0 && disk.bytesAvailable() < kNearlyFull;
}

} // namespace

DbError DbError::fromSql(const QSqlError &error, const QString &statement, const QString &filePath) {
    if (error.type() == QSqlError::NoError)
        return DbError();
    const QString text = error.text().trimmed();
    const QString native = error.nativeErrorCode().trimmed();
    Kind kind = Other;
    bool numeric = false;
    const int code = native.toInt(&numeric);
    if (native.size() == 5) // SQLSTATE; SQLite's extended codes have at most four digits
        kind = postgresKind(native.toUpper());
    else if (numeric && !native.isEmpty())
        kind = sqliteKind(code);
    // SQLITE_IOERR_SHMSIZE, or any I/O error on a disk without room: the disk is full
    if (numeric && (code & 0xff) == 10 && (code == 4874 || diskNearlyFull(filePath)))
        kind = DiskFull;
    if (kind == Other) {
        // drivers that give no code still say what happened
        const QString t = text.toLower();
        if (t.contains(QLatin1String("database is locked")) || t.contains(QLatin1String("busy")))
            kind = Busy;
        else if (t.contains(QLatin1String("readonly")) || t.contains(QLatin1String("read-only")) ||
                 t.contains(QLatin1String("read only")))
            kind = ReadOnly;
        else if (t.contains(QLatin1String("disk is full")) || t.contains(QLatin1String("no space")))
            kind = DiskFull;
        else if (t.contains(QLatin1String("malformed")) || t.contains(QLatin1String("not a database")))
            kind = Damaged;
        else if (t.contains(QLatin1String("disk i/o error")) && diskNearlyFull(filePath))
            kind = DiskFull;
        else if (error.type() == QSqlError::ConnectionError ||
                 t.contains(QLatin1String("server closed the connection")) ||
                 t.contains(QLatin1String("no connection")) || t.contains(QLatin1String("disk i/o error")))
            kind = ConnectionLost;
    }
    return make(kind, text.isEmpty() ? QStringLiteral("未知错误") : text, statement);
}

QString DbError::cause() const {
    switch (kind) {
    case None:
        return QString();
    case Busy:
        return QStringLiteral("数据库正被其他工作站使用（另一台电脑正在保存数据），请稍后再试。");
    case ReadOnly:
        return QStringLiteral(
            "数据库文件或其所在的文件夹是只读的，不能保存修改。请检查文件和文件夹的写入权限。");
    case DiskFull:
        return QStringLiteral("磁盘空间已满，数据没有保存。请清理磁盘空间后再试。");
    case Damaged:
        return QStringLiteral("数据库文件已损坏。请使用“数据维护—压缩修复”修复，或从备份恢复数据库。");
    case ConnectionLost:
        return QStringLiteral("与数据库的连接已中断（数据库文件或服务器无法访问）。这次没有完成的修改已撤销，"
                              "已经保存的数据不受影响。请检查网络或数据库位置。");
    case Conflict:
        return QStringLiteral(
                   "数据与已有记录冲突或不符合数据库的规则（例如编号重复），没有保存。数据库报告：%1")
            .arg(databaseText);
    case Stale:
        return databaseText +
               QStringLiteral("您的修改没有保存，以免覆盖别人的修改；请重新打开该记录后再修改。");
    case Vanished:
        return databaseText + QStringLiteral("您的修改没有保存。");
    case Closed:
        return databaseText;
    case Other:
        break;
    }
    return QStringLiteral("数据库报告：%1").arg(firstLine(databaseText));
}

QString DbError::details() const {
    QString d = databaseText;
    if (!statement.isEmpty())
        d += (d.isEmpty() ? QString() : QStringLiteral("\n\n")) + statement;
    return d;
}

QString dbErrorText(const QString &headline, const DbError &error) {
    const QString cause = error.cause();
    if (cause.isEmpty())
        return headline;
    return headline + QStringLiteral("\n\n原因：") + cause;
}

void ShowDbError(const QString &headline, const DbError &error) {
    // a closed month is no failure: its text says what was refused and why
    if (error.kind == DbError::Closed) {
        ShowMess(error.databaseText, MsgWarning);
        return;
    }
    if (error.kind != DbError::ConnectionLost || !Database::mayReconnect()) {
        ShowMess(dbErrorText(headline, error), MsgError, error.details());
        return;
    }
    // a lost connection: offer to open it again at once instead of ending the program
    if (ShowMess(dbErrorText(headline, error) + QStringLiteral("\n\n是否重新连接数据库？"), MsgQuestion,
                 error.details()) != MsgYes)
        return;
    const Database::OpenStatus st = Database::reconnect();
    if (st.ok())
        ShowMess(QStringLiteral("已重新连接数据库。请重新执行刚才没有完成的操作。"), MsgInfo);
    else
        ShowMess(QStringLiteral("无法重新连接数据库：%1\n\n请检查网络或数据库位置后再试，或重新启动程序。")
                     .arg(st.message),
                 MsgError);
}

QString saveFailedHeadline(const DbError &error) {
    const bool otherWorkstation =
        error.kind == DbError::Stale || error.kind == DbError::Vanished || error.kind == DbError::Closed;
    return otherWorkstation ? QStringLiteral("保存失败！") : QStringLiteral("保存失败，请检测数据库连接！");
}

void ShowSaveError(const DbError &error) {
    ShowDbError(saveFailedHeadline(error), error);
}
