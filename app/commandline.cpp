/*
 * Runs one maintenance or payroll command without a window. parse turns the arguments into Options
 * and checks that each option belongs to the chosen command. runCommandLine then installs a
 * prompter that writes to err, silences non-fatal Qt messages and dispatches to one run function.
 * Every run function except runInit opens the database and logs the operator in through openFor or
 * login, does its work through the shared payroll and maintenance calls, and returns an exit code.
 * Failed logins are counted across runs in a per-user settings file, keyed by database and
 * operator, so repeated wrong passwords lock that operator out for a while.
 */
#include "commandline.h"

#include "startup.h"

#include "core/autobackup.h"
#include "core/configini.h"
#include "core/database.h"
#include "core/dbaccess.h"
#include "core/dberror.h"
#include "core/dbmaint.h"
#include "core/prompter.h"
#include "core/session.h"
#include "core/transaction.h"
#include "operators/actions.h"
#include "operators/sessionload.h"
#include "payroll/wageitems.h"
#include "payroll/wagemonth.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSettings>
#include <QStandardPaths>
#include <QTextStream>
#include <QtGlobal>
#include <optional>
#include <unistd.h>

namespace {

// Each argument listed here is a command; parse accepts exactly one of them, anywhere among the
// arguments.
const QStringList kCommands{
    QStringLiteral("--help"),           QStringLiteral("--init"),      QStringLiteral("--backup"),
    QStringLiteral("--copy-to-server"), QStringLiteral("--new-month"), QStringLiteral("--recalc"),
    QStringLiteral("--restore"),        QStringLiteral("--close"),     QStringLiteral("--reopen")};
// Options that take a value, with the command they belong to (empty: every command).
const QList<QPair<QString, QString>> kValueOptions{
    {QStringLiteral("--db"), QString()},
    {QStringLiteral("--operator"), QString()},
    {QStringLiteral("--from"), QStringLiteral("--new-month")},
    {QStringLiteral("--to"), QStringLiteral("--new-month")},
    {QStringLiteral("--source"), QStringLiteral("--new-month")},
    {QStringLiteral("--tax-month"), QStringLiteral("--new-month")},
    {QStringLiteral("--times"), QStringLiteral("--recalc")}};

// Messages of the shared code go to the error stream; questions are answered "no", so that
// nothing is done that nobody agreed to.
class StreamPrompter : public Prompter {
public:
    explicit StreamPrompter(QTextStream &err) : m_err(err) {}
    // Each message is written with a line ending. The button and title arguments are ignored, and
    // the same value 2 is returned for every message.
    int message(const QString &text, int, const QString &, const QString &) override {
        m_err << text << Qt::endl;
        return 2;
    }
    // File and folder choices always return an empty path, and text input always reports no entry,
    // so no path or text ever reaches the shared code from here.
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &, int *) override {
        return {};
    }
    QString existingDirectory(QWidget *, const QString &, const QString &) override { return {}; }
    bool inputText(QWidget *, const QString &, const QString &, QString *) override { return false; }

private:
    QTextStream &m_err;
};

// Holds everything parse collects; the run functions only read it. Fields that a command does not
// use stay at their defaults.
struct Options {
    QString command;
    QString month; // --new-month, --recalc, --close and --reopen
    QString dbDir;
    QString operatorCode = QStringLiteral("000");
    // Keyed by the option name itself, e.g. values["--times"] == "3"; --tax-month is stored here
    // as well.
    QHash<QString, QString> values; // --from, --to, --source, --times
    bool replace = false;
    QString file; // --restore
    bool yes = false;
};

// Reads args into *o; the problem in words when they cannot be used.
QString parse(const QStringList &args, Options *o) {
    // Collects the non-command options so that the check after the loop can compare each one with
    // the command, which may come later in the arguments.
    QStringList used; // options given, to check them against the command
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        // A second command is an error rather than an override of the first.
        if (kCommands.contains(a)) {
            if (!o->command.isEmpty())
                return QStringLiteral("只能给出一个命令（%1 和 %2）。").arg(o->command, a);
            o->command = a;
            if (a == QLatin1String("--new-month") || a == QLatin1String("--recalc") ||
                a == QLatin1String("--close") || a == QLatin1String("--reopen")) {
                // A following argument that begins with -- counts as missing, so "--recalc --db X"
                // reports the missing month instead of taking --db as the month.
                if (i + 1 >= args.size() || args.at(i + 1).startsWith(QLatin1String("--")))
                    return QStringLiteral("%1 后面缺少月份（yyyyMM）。").arg(a);
                // The month is only trimmed here; the run functions check it with isMonthKey.
                o->month = args.at(++i).trimmed();
            }
            if (a == QLatin1String("--restore")) {
                if (i + 1 >= args.size() || args.at(i + 1).startsWith(QLatin1String("--")))
                    return QStringLiteral("--restore 后面缺少备份文件。");
                // The backup path is taken as written, without trimming; runRestore makes it
                // absolute.
                o->file = args.at(++i);
            }
            continue;
        }
        if (a == QLatin1String("--replace")) {
            used << a;
            o->replace = true;
            continue;
        }
        if (a == QLatin1String("--yes")) {
            used << a;
            o->yes = true;
            continue;
        }
        bool known = false;
        // Any name that is not a command, not one of the two flags and not in kValueOptions stops
        // the parse with an error.
        for (const auto &opt : kValueOptions)
            known = known || opt.first == a;
        if (!known)
            return QStringLiteral("不认识的参数：%1").arg(a);
        if (i + 1 >= args.size() || args.at(i + 1).startsWith(QLatin1String("--")))
            return QStringLiteral("%1 后面缺少它的值。").arg(a);
        // Values are trimmed. A repeated option keeps its last value, because both the fields and
        // QHash::insert overwrite.
        const QString value = args.at(++i).trimmed();
        used << a;
        if (a == QLatin1String("--db"))
            o->dbDir = value;
        else if (a == QLatin1String("--operator"))
            o->operatorCode = value;
        else
            o->values.insert(a, value);
    }
    // Reached when no argument was a command, e.g. "--db /data" given alone.
    if (o->command.isEmpty())
        return QStringLiteral("没有给出命令。");
    // Finds the owning commands of each option. The two flags are listed by hand, and value
    // options take their owners from kValueOptions. An empty owner list, as for --db and
    // --operator, fits every command. Example: "--recalc 202605 --from 2026-05-01" fails, because
    // --from belongs only to --new-month.
    for (const QString &u : std::as_const(used)) {
        QStringList owners;
        if (u == QLatin1String("--replace"))
            owners << QStringLiteral("--new-month");
        else if (u == QLatin1String("--yes"))
            owners << QStringLiteral("--restore") << QStringLiteral("--new-month");
        for (const auto &opt : kValueOptions)
            if (opt.first == u && !opt.second.isEmpty())
                owners << opt.second;
        if (!owners.isEmpty() && !owners.contains(o->command))
            return QStringLiteral("%1 只用于 %2。").arg(u, owners.join(QStringLiteral(" 和 ")));
    }
    return QString();
}

// The database file the command works on: DIR/DodEdazod.mdb of --db, else the folder of
// config.ini as at start-up.
QString databaseFile(const Options &o, const QString &programDir) {
    // A given --db is used as the folder exactly as typed; otherwise databaseFolder(programDir)
    // supplies it. Either way the fixed file name is appended.
    const QString folder = o.dbDir.isEmpty() ? databaseFolder(programDir) : o.dbDir;
    return QDir(folder).absoluteFilePath(QString::fromLatin1(Database::kFileName));
}

// Opens the database as start-up does (the server when config.ini chooses it and no --db is
// given); the message on failure.
QString openDatabase(const Options &o, const QString &programDir) {
    Database::OpenStatus st;
    // Giving --db always opens the local file, even when config.ini selects a server.
    if (o.dbDir.isEmpty() && Database::serverConfigured())
        st = Database::openServer(Database::ServerSettings::fromConfig());
    else
        st = Database::open(databaseFile(o, programDir));
    // An empty string means the database is open; callers print any other text as the error.
    return st.ok() ? QString() : st.message;
}

// Failed command-line logins, kept between runs as the login window keeps them within one
// opening: after kMaxFailures wrong passwords in a row an operator may not log in on the command
// line for kLockMinutes. Kept per database and operator in a file of the user's own.
constexpr int kMaxFailures = 4;
constexpr int kLockMinutes = 5;

// The per-user application data folder is created on each call if it is missing, so QSettings can
// write the file.
QString failuresFile() {
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QDir().mkpath(dir);
    return QDir(dir).filePath(QStringLiteral("command-line-logins.ini"));
}

QString failureKey(const QString &code) {
    // The location part is host:port/database for a server, else the absolute file path, so the
    // same operator has separate counts on different databases.
    const QString where = Database::isServer() ? QStringLiteral("%1:%2/%3")
                                                     .arg(Database::serverSettings().host)
                                                     .arg(Database::serverSettings().port)
                                                     .arg(Database::serverSettings().database)
                                               : QFileInfo(Database::filePath()).absoluteFilePath();
    // The code is trimmed and lowercased before hashing, so "000" and " 000 " share one count. The
    // SHA-256 hex digest becomes the INI group name, which keeps slashes and colons out of the
    // key.
    return QString::fromLatin1(
        QCryptographicHash::hash((where + QLatin1Char('\n') + code.trimmed().toLower()).toUtf8(),
                                 QCryptographicHash::Sha256)
            .toHex());
}

// Minutes the operator must still wait; 0 when he may log in.
int lockedMinutes(const QString &code) {
    QSettings f(failuresFile(), QSettings::IniFormat);
    f.beginGroup(failureKey(code));
    // Missing keys read as count 0 and an invalid time, and either one means no lock.
    const int count = f.value(QStringLiteral("count")).toInt();
    const QDateTime last = QDateTime::fromString(f.value(QStringLiteral("last")).toString(), Qt::ISODate);
    if (count < kMaxFailures || !last.isValid())
        return 0;
    // The lock ends kLockMinutes after the last failure, and the remaining seconds are rounded up
    // to whole minutes. Example: last failure at 10:00:00 and now 10:02:30 leave 150 s, and (150 +
    // 59) / 60 gives 3.
    const qint64 left = QDateTime::currentDateTime().secsTo(last.addSecs(kLockMinutes * 60));
    return left > 0 ? int((left + 59) / 60) : 0;
}

void noteLogin(const QString &code, bool failed) {
    QSettings f(failuresFile(), QSettings::IniFormat);
    const QString key = failureKey(code);
    // A successful login removes the whole group, which resets the count.
    if (!failed) {
        f.remove(key);
        return;
    }
    f.beginGroup(key);
    const QDateTime last = QDateTime::fromString(f.value(QStringLiteral("last")).toString(), Qt::ISODate);
    // a wait served begins a new count
    int count = f.value(QStringLiteral("count")).toInt();
    // After a served lock, e.g. count 4 with the last failure more than five minutes ago, the
    // count restarts, so this failure is stored as 1 rather than 5.
    if (count >= kMaxFailures && last.isValid() &&
        last.addSecs(kLockMinutes * 60) <= QDateTime::currentDateTime())
        count = 0;
    f.setValue(QStringLiteral("count"), count + 1);
    // The time is rewritten on each failure, so the lock measured in lockedMinutes runs from the
    // latest one.
    f.setValue(QStringLiteral("last"), QDateTime::currentDateTime().toString(Qt::ISODate));
}

// Logs the operator in without a window and checks the command's right; the refusal in words.
// Nothing is written to config.ini: the last operator is the login window's to remember.
QString login(const Options &o, const QString &action) {
    const QString code = o.operatorCode;
    // The password comes only from the environment; an unset variable gives an empty password,
    // which checkLogin judges like any other.
    const QString password = qEnvironmentVariable("LANHE_PASSWORD");
    // The lock is checked before the password. A locked operator therefore gets no verdict, and
    // the count does not grow while the lock lasts.
    if (const int wait = lockedMinutes(code))
        return QStringLiteral("操作员“%1”的密码已连续输错 %2 次，请 %3 分钟后再试。")
            .arg(code)
            .arg(kMaxFailures)
            .arg(wait);
    switch (checkLogin(code, password)) {
    case LoginVerdict::Ok:
        noteLogin(code, false);
        break;
    // Unknown codes return without calling noteLogin, so they never build up a count.
    case LoginVerdict::NoCode:
    case LoginVerdict::UnknownOperator:
        return QStringLiteral("没有编号为“%1”的操作员。").arg(code);
    case LoginVerdict::Unreadable:
        return QStringLiteral("无法读取操作员“%1”：%2").arg(code, Db::lastError().databaseText);
    case LoginVerdict::WrongPassword:
        noteLogin(code, true);
        return QStringLiteral("操作员“%1”的密码不对（密码放在环境变量 LANHE_PASSWORD 中）。").arg(code);
    // A disabled operator is counted as a failure, just as a wrong password is.
    case LoginVerdict::Disabled:
        noteLogin(code, true);
        return QStringLiteral("操作员“%1”已被禁用。").arg(code);
    }
    // The session is loaded before any right is checked, because permittedActions and
    // session().may read the codes it holds.
    if (!loadSession(code, operatorName(code), false))
        return QStringLiteral("无法读取操作员“%1”的权限。").arg(code);
    // An empty action asks for the login alone, with no action right checked.
    if (action.isEmpty())
        return QString();
    DbError unread;
    const QSet<QString> allowed = permittedActions(session().CurOperCode, session().CurPartCode, &unread);
    // An error while reading the rights refuses the command, so it never runs on a partial set.
    if (unread.isError())
        return QStringLiteral("无法读取操作员“%1”的权限。").arg(code);
    if (!allowed.contains(action))
        return QStringLiteral("操作员“%1”没有执行此命令的权限。").arg(code);
    return QString();
}

// Opens the database and logs the operator in for a command that needs action and the
// permissions given; the refusal in words, empty when the command may run.
QString openFor(const Options &o, const QString &programDir, const QString &action,
                const QList<Permission> &permissions = {}) {
    // Each step runs only while no problem has been found: the open, then the login, then each
    // permission in the order given. The first refusal is the one reported.
    QString problem = openDatabase(o, programDir);
    if (problem.isEmpty())
        problem = login(o, action);
    for (const Permission p : permissions)
        if (problem.isEmpty() && !session().may(p))
            problem = QStringLiteral("操作员“%1”没有%2记录的权限。")
                          .arg(o.operatorCode, p == Permission::New      ? QStringLiteral("新增")
                                               : p == Permission::Edit   ? QStringLiteral("修改")
                                               : p == Permission::Delete ? QStringLiteral("删除")
                                                                         : QStringLiteral("设置"));
    // On any refusal the database is closed here, so callers just return the text. On success the
    // caller must close the open database itself.
    if (!problem.isEmpty())
        Database::close();
    return problem;
}

// Prints the message with a line ending and returns exit code 1 for a failed command.
int fail(QTextStream &err, const QString &message) {
    err << message << Qt::endl;
    return 1;
}

int runInit(const Options &o, const QString &programDir, QTextStream &out, QTextStream &err) {
    // With no --db and a server chosen in config.ini, --init refuses, because it builds only a
    // local file.
    if (o.dbDir.isEmpty() && Database::serverConfigured())
        return fail(
            err, QStringLiteral(
                     "--init 只建立本机数据库文件；config.ini 选择了数据库服务器，请用 --db 指明文件夹。"));
    const QString file = databaseFile(o, programDir);
    // Only the probe result Missing lets it go on; any other result leaves the file untouched.
    if (Database::probe(file).result != Database::OpenResult::Missing)
        return fail(err, QStringLiteral("数据库已经存在：%1，没有改动。").arg(file));
    // The folder is created first, parents included, so --db may name a folder that does not exist
    // yet.
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return fail(err, QStringLiteral("无法建立文件夹 %1。").arg(QFileInfo(file).absolutePath()));
    // The file is opened with the second argument true, and on success it is closed at once
    // without further writes.
    const Database::OpenStatus st = Database::open(file, true);
    if (!st.ok())
        return fail(err, st.message);
    Database::close();
    out << QStringLiteral("已建立新的数据库：%1").arg(file) << Qt::endl;
    return 0;
}

int runBackup(const Options &o, const QString &programDir, QTextStream &out, QTextStream &err) {
    // The login and action right "501" are checked before anything is written; no further
    // permission is required.
    const QString refused = openFor(o, programDir, QStringLiteral("501"));
    if (!refused.isEmpty())
        return fail(err, refused);
    QString target, error;
    // makeDailyBackup fills target and error, and the cases below read them.
    const TdmData::DailyBackup r = TdmData::makeDailyBackup(QDate::currentDate(), true, &target, &error);
    // The database is closed before the result is printed, so every case below returns with it
    // closed.
    Database::close();
    switch (r) {
    case TdmData::DailyBackup::Made:
        out << QStringLiteral("已备份到 %1").arg(target) << Qt::endl;
        return 0;
    // An existing backup for today counts as success, with exit code 0.
    case TdmData::DailyBackup::AlreadyMade:
        out << QStringLiteral("今天的备份已经存在：%1").arg(target) << Qt::endl;
        return 0;
    case TdmData::DailyBackup::NoFolder:
        return fail(err, QStringLiteral("没有设置备份目录，请在数据备份窗口中设置备份目录。"));
    case TdmData::DailyBackup::FolderMissing:
    case TdmData::DailyBackup::FolderNotCreated:
        return fail(err, QStringLiteral("无法建立备份目录：%1").arg(QFileInfo(target).absolutePath()));
    // Failed falls through to the general message that carries error.
    case TdmData::DailyBackup::Failed:
        break;
    }
    return fail(err, QStringLiteral("数据备份失败：%1").arg(error));
}

// The answer to a question typed on the terminal; true for yes.
bool askOnTerminal(QTextStream &err, const QString &question) {
    // The question goes to err and is flushed before reading, so it shows even when out is
    // redirected.
    err << question << QStringLiteral(" (y/N) ") << Qt::flush;
    QTextStream in(stdin);
    const QString answer = in.readLine().trimmed().toLower();
    // Only y, yes or 是, in any letter case, count as agreement; an empty line or the end of input
    // means no.
    return answer == QLatin1String("y") || answer == QLatin1String("yes") || answer == QStringLiteral("是");
}

int runRestore(const Options &o, const QString &programDir, QTextStream &out, QTextStream &err) {
    // The path is made absolute once, so the check, the restore and the success line all name the
    // same file.
    const QString file = QFileInfo(o.file).absoluteFilePath();
    // Without --yes a terminal is required for the question. This check comes before the database
    // is opened, so a scripted run without --yes changes nothing.
    if (!o.yes && !isatty(STDIN_FILENO))
        return fail(err, QStringLiteral("恢复会替换当前的全部数据：没有终端可以询问，请加上 --yes 确认。"));
    // a restore replaces every record: the rights to change and to delete besides the backup right
    const QString refused =
        openFor(o, programDir, QStringLiteral("501"), {Permission::Edit, Permission::Delete});
    if (!refused.isEmpty())
        return fail(err, refused);
    QString message;
    // The backup is checked before the question, so the operator is asked only about a file that
    // passed.
    if (DbMaint::checkBackup(file, &message) != DbMaint::BackupCheck::Ok) {
        Database::close();
        return fail(err, QStringLiteral("恢复失败！") + message);
    }
    if (!o.yes && !askOnTerminal(err, QStringLiteral("此操作将使上次备份以来的所有数据丢失，是否继续？"))) {
        Database::close();
        return fail(err, QStringLiteral("没有恢复，数据库未作改动。"));
    }
    // a database too damaged to name its backup folder keeps the replaced one beside the backup
    const QString folder = TdmData::backupFolder();
    QString kept;
    const DbMaint::Restore r = DbMaint::restore(file, folder, &kept, &message);
    // The database is closed after restore whether it succeeded or not.
    Database::close();
    if (r != DbMaint::Restore::Done)
        return fail(err, QStringLiteral("恢复失败！") + message);
    out << QStringLiteral("已从 %1 恢复；恢复前的数据库保存为 %2（恢复它即可撤销）").arg(file, kept)
        << Qt::endl;
    return 0;
}

// Only the exact yyyy-MM-dd form is accepted; anything else gives an invalid date, which
// runNewMonth rejects.
QDate dateValue(const QString &text) {
    return QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
}

int runNewMonth(const Options &o, const QString &programDir, QTextStream &out, QTextStream &err) {
    wagemonth::NewMonth nm;
    nm.key = o.month;
    // The month, dates, source and tax month are all checked before the database is opened, so a
    // bad argument never touches the data.
    if (!wagemonth::isMonthKey(nm.key))
        return fail(err, QStringLiteral("“%1”不是月份，请写成 yyyyMM，例如 202605。").arg(nm.key));
    // The month key splits into year and month, e.g. 202602 gives 2026-02-01.
    const QDate first(nm.key.left(4).toInt(), nm.key.mid(4, 2).toInt(), 1);
    nm.from = o.values.contains(QStringLiteral("--from"))
                  ? dateValue(o.values.value(QStringLiteral("--from")))
                  : first;
    // The default end is the last day of the month: 2026-02-01 plus one month is 2026-03-01, less
    // one day is 2026-02-28.
    nm.to = o.values.contains(QStringLiteral("--to")) ? dateValue(o.values.value(QStringLiteral("--to")))
                                                      : first.addMonths(1).addDays(-1);
    if (!nm.from.isValid() || !nm.to.isValid())
        return fail(err, QStringLiteral("日期请写成 yyyy-MM-dd，例如 2026-05-01。"));
    // Without --source the table is built from piece records. copy:yyyyMM needs a valid month key
    // after the five-character prefix.
    const QString source = o.values.value(QStringLiteral("--source"), QStringLiteral("piece"));
    if (source == QLatin1String("piece"))
        nm.source = wagemonth::Source::PieceRecords;
    else if (source == QLatin1String("register"))
        nm.source = wagemonth::Source::Register;
    else if (source.startsWith(QLatin1String("copy:")) && wagemonth::isMonthKey(source.mid(5)))
        nm.source = wagemonth::Source::CopyOfMonth, nm.copyOf = source.mid(5);
    else
        return fail(
            err, QStringLiteral("--source 只能是 piece、register 或 copy:yyyyMM，而不是“%1”。").arg(source));
    // Without --tax-month the default is the key moved on by one month through
    // wagemonth::addMonths. taxMonthProblem then judges the pair whichever way it was given.
    nm.taxMonth = o.values.value(QStringLiteral("--tax-month"), wagemonth::addMonths(nm.key, 1));
    if (const QString problem = wagemonth::taxMonthProblem(nm.key, nm.taxMonth); !problem.isEmpty())
        return fail(err, problem);
    nm.replace = o.replace;
    // Creating needs action "305" and New. --replace also needs Delete, which is checked only
    // after openFor has succeeded, so that branch closes the database itself.
    QString refused = openFor(o, programDir, QStringLiteral("305"), {Permission::New});
    if (refused.isEmpty() && o.replace && !session().may(Permission::Delete)) {
        // a rebuild deletes the month's rows first
        refused = QStringLiteral("操作员“%1”没有删除记录的权限，不能重新建立工资表。").arg(o.operatorCode);
        Database::close();
    }
    if (!refused.isEmpty())
        return fail(err, refused);
    // For a copy, nm.kept lists the code of each wage item in use, as read for "sys"; a read error
    // stops the command before anything is created.
    if (nm.source == wagemonth::Source::CopyOfMonth) {
        // a copy keeps the values of every item in use
        DbError error;
        for (const WageItem &item : readWageItems(QStringLiteral("sys"), &error))
            if (item.inUse)
                nm.kept << item.code;
        if (error.isError())
            return fail(err, dbErrorText(QStringLiteral("读取工资项目失败。"), error));
    }
    nm.creator = session().CurOperName;
    // a rebuild that leaves fewer rows than it removes is confirmed before it is kept
    wagemonth::Created c;
    {
        Transaction t(Database::db());
        // The month's existing rows are counted inside the same transaction as createMonth, so a
        // refused shrink is rolled back together with the rebuild.
        const Db::Lookup before =
            Db::lookup(QStringLiteral("select count(*) from wg_salaryREC where F_Month = ?"), {nm.key});
        if (!t.active() || before.failed()) {
            // A transaction that did not start reports its own error; otherwise the failed count's
            // error is shown.
            const DbError e = t.active() ? before.error : t.error();
            Database::close();
            return fail(err, dbErrorText(QStringLiteral("创建失败，请检查数据连接......"), e));
        }
        c = wagemonth::createMonth(nm);
        const int removed = before.value.toInt();
        // Only a successful rebuild with --replace that ends with fewer rows needs agreement, e.g.
        // 120 rows before and 115 after. A new month, or an equal or larger count, commits without
        // asking.
        if (c.ok() && o.replace && c.rows < removed) {
            const QString shrink = QStringLiteral("重建后的%1只有 %2 行，原来有 %3 行。")
                                       .arg(wagemonth::monthTitle(nm.key))
                                       .arg(c.rows)
                                       .arg(removed);
            // --yes agrees at once. Without it the question is asked only when stdin is a
            // terminal, and no terminal means no.
            const bool agreed =
                o.yes || (isatty(STDIN_FILENO) && askOnTerminal(err, shrink + QStringLiteral("是否继续？")));
            if (!agreed) {
                t.rollback();
                Database::close();
                return fail(err, shrink + QStringLiteral("没有改动；确认要重建请加 --yes。"));
            }
        }
        // Only a successful creation is committed; a failed one reaches the end of the block
        // uncommitted.
        if (c.ok() && !t.commit()) {
            const DbError e = t.error();
            Database::close();
            return fail(err, dbErrorText(QStringLiteral("创建失败，请检查数据连接......"), e));
        }
    }
    Database::close();
    if (!c.ok()) {
        // An existing table without --replace gets the hint to add --replace. Other failures show
        // the message, with the database error when there is one.
        if (c.status == wagemonth::Created::Exists)
            return fail(err, QStringLiteral("%1的工资表已经存在；要重新建立请加 --replace。")
                                 .arg(wagemonth::monthTitle(nm.key).chopped(3)));
        return fail(err, c.error.isError() ? dbErrorText(c.message, c.error) : c.message);
    }
    // The summary splits the tax month into year and month, e.g. 202606 is shown as 2026年06月.
    out << QStringLiteral("已建立%1：%2 行，生产期间 %3 至 %4，税款所属月份 %5年%6月。")
               .arg(wagemonth::monthTitle(nm.key))
               .arg(c.rows)
               .arg(nm.from.toString(QStringLiteral("yyyy-MM-dd")),
                    nm.to.toString(QStringLiteral("yyyy-MM-dd")), nm.taxMonth.left(4), nm.taxMonth.mid(4, 2))
        << Qt::endl;
    return 0;
}

// --close and --reopen: 结账 needs the edit right of 工资核算, 反结账 the right 结账管理.
int runClosing(const Options &o, const QString &programDir, QTextStream &out, QTextStream &err, bool close) {
    // The month key is checked before anything is opened.
    if (!wagemonth::isMonthKey(o.month))
        return fail(err, QStringLiteral("“%1”不是月份，请写成 yyyyMM，例如 202605。").arg(o.month));
    // Closing uses action "305" with Edit, and reopening uses action "311" with no extra
    // permission.
    const QString refused = close ? openFor(o, programDir, QStringLiteral("305"), {Permission::Edit})
                                  : openFor(o, programDir, QStringLiteral("311"));
    if (!refused.isEmpty())
        return fail(err, refused);
    // Both calls record the session's operator name and return an empty Notice on success.
    const Notice n = close ? wagemonth::closeMonth(o.month, session().CurOperName)
                           : wagemonth::reopenMonth(o.month, session().CurOperName);
    Database::close();
    // A non-empty notice is printed as its text, with the database error added through dbErrorText
    // when it carries one.
    if (!n.isEmpty())
        return fail(err, n.cause.isError() ? dbErrorText(n.text, n.cause) : n.text);
    out << (close ? QStringLiteral("%1已结账。") : QStringLiteral("%1已反结账。"))
               .arg(wagemonth::monthTitle(o.month))
        << Qt::endl;
    return 0;
}

int runRecalc(const Options &o, const QString &programDir, QTextStream &out, QTextStream &err) {
    if (!wagemonth::isMonthKey(o.month))
        return fail(err, QStringLiteral("“%1”不是月份，请写成 yyyyMM，例如 202605。").arg(o.month));
    bool number = true;
    // A missing --times counts as 1. Text that is not a whole number, or that lies outside 1 to
    // 10, is refused.
    const int times = o.values.value(QStringLiteral("--times"), QStringLiteral("1")).toInt(&number);
    if (!number || times < 1 || times > 10)
        return fail(err, QStringLiteral("--times 应是 1 到 10 的整数。"));
    // Recalculation needs action "305" and Edit, the same as closing.
    const QString refused = openFor(o, programDir, QStringLiteral("305"), {Permission::Edit});
    if (!refused.isEmpty())
        return fail(err, refused);
    wagemonth::Recalculated r;
    int saved = 0; // passes written before one failed: each is a transaction of its own
    // Passes run in order and stop at the first failure; r keeps the last result, whose counts are
    // printed.
    for (int i = 0; i < times; ++i) {
        r = wagemonth::recalculate(o.month);
        if (!r.ok)
            break;
        ++saved;
    }
    Database::close();
    if (!r.ok) {
        // A missing table or a closed month is reported with its own message only, without any
        // pass count.
        if (r.noTable || r.closed)
            return fail(err, r.message);
        // Example: --times 3 with the second pass failing leaves saved at 1, so the message names
        // pass 2 and says one earlier pass was kept.
        const QString headline =
            saved == 0 ? QStringLiteral("重新计算失败，没有改动。")
                       : QStringLiteral("第 %1 次重新计算失败，这一次没有改动；前 %2 次的结果已经保存。")
                             .arg(saved + 1)
                             .arg(saved);
        return fail(err, r.error.isError() ? dbErrorText(headline, r.error) : headline + r.message);
    }
    QStringList codes;
    // The codes of the items that could not be calculated are appended to the summary; with none,
    // the line simply ends with a full stop.
    for (const wagemonth::RefusedItem &item : std::as_const(r.refused))
        codes << item.code;
    out << QStringLiteral("已重新计算%1 %2 次：%3 行，计算了 %4 个公式项目")
               .arg(wagemonth::monthTitle(o.month))
               .arg(times)
               .arg(r.rows)
               .arg(r.evaluated);
    out << (codes.isEmpty() ? QStringLiteral("。")
                            : QStringLiteral("，未能计算：%1。").arg(codes.join(QStringLiteral("、"))))
        << Qt::endl;
    // A warning goes only to err and leaves the exit code at 0.
    const QString warning = r.warning();
    if (!warning.isEmpty())
        err << warning << Qt::endl;
    return 0;
}

// Copies the embedded database file (of --db, else of config.ini's folder; never the server)
// into the empty server database config.ini names, after the login and the backup right.
int runCopyToServer(const Options &o, const QString &programDir, QTextStream &out, QTextStream &err) {
    // The target comes only from config.ini. A missing name or user returns 2 before anything is
    // opened.
    const Database::ServerSettings target = Database::ServerSettings::fromConfig();
    if (target.database.isEmpty() || target.user.isEmpty()) {
        err << QStringLiteral("config.ini 的 [database] 一节没有写明目标数据库（name）和用户（user）。")
            << Qt::endl;
        return 2;
    }
    // The source is always the local file, even when config.ini selects the server, because
    // Database::open is used here rather than openDatabase.
    const Database::OpenStatus st = Database::open(databaseFile(o, programDir));
    if (!st.ok())
        return fail(err, st.message);
    // Only the login and action "501" are checked; no further permission is asked.
    const QString refused = login(o, QStringLiteral("501"));
    if (!refused.isEmpty()) {
        Database::close();
        return fail(err, refused);
    }
    // copyOpenFileToServer works on the file opened above and supplies the exit code.
    return copyOpenFileToServer(out, err);
}

} // namespace

QString commandLineUsage() {
    return QStringLiteral(
        "用法：lanhehr 命令 [选项]\n"
        "命令：\n"
        "  --help             显示本说明\n"
        "  --init             在文件夹中建立新的数据库（已有数据库时拒绝）\n"
        "  --backup           按自动备份的方式做当天的备份\n"
        "  --copy-to-server   把本机数据库（或 --db 的）复制到 config.ini [database] 一节指定的空服务器数据库"
        "（需要数据备份权限）\n"
        "  --new-month yyyyMM [--from yyyy-MM-dd --to yyyy-MM-dd] [--source piece|register|copy:yyyyMM] "
        "[--tax-month yyyyMM] [--replace [--yes]]\n"
        "                     "
        "建立该月的工资表（期间默认为整月，来源默认为计件记录，税款所属月份默认为下一个月；"
        "已有工资表时拒绝，除非 --replace；\n"
        "                     重建需要删除权限，重建后的行数少于原来时需 --yes 确认或在终端上回答）\n"
        "  --restore 备份文件 [--yes]\n"
        "                     "
        "用备份文件替换当前数据库（先检查备份文件，并把当前数据库另存为“恢复前-日期.back”）；\n"
        "                     没有 --yes 时在终端上询问，标准输入不是终端时拒绝；需要修改和删除权限\n"
        "  --recalc yyyyMM [--times N]\n"
        "                     重新计算该月的工资表 N 次（默认 1 次）\n"
        "  --close yyyyMM     该月的工资表结账（需要工资核算的修改权限）；结账后不能再修改和重新计算\n"
        "  --reopen yyyyMM    该月的工资表反结账（需要“结账管理”权限）\n"
        "选项：\n"
        "  --db 文件夹         使用该文件夹中的 DodEdazod.mdb，而不是 config.ini 指定的数据库\n"
        "  --operator 编号     以该操作员身份执行（密码放在环境变量 LANHE_PASSWORD 中），默认 000；\n"
        "                     连续输错 4 次密码后，该操作员 5 分钟内不能在命令行登录\n"
        "成功时退出码为 0，失败为 1，参数错误为 2。\n");
}

// Any argument starting with -- selects command-line mode, even an unknown one, which parse then
// rejects with code 2.
bool isCommandLine(const QStringList &args) {
    for (const QString &a : args)
        if (a.startsWith(QLatin1String("--")))
            return true;
    return false;
}

int runCommandLine(const QStringList &args, const QString &programDir, QTextStream &out, QTextStream &err) {
    Options o;
    const QString problem = parse(args, &o);
    if (!problem.isEmpty()) {
        // A parse problem prints the reason, a blank line and the usage, all on err.
        err << problem << Qt::endl << Qt::endl << commandLineUsage();
        return 2;
    }
    // --help returns before the prompter and the message handler are installed.
    if (o.command == QLatin1String("--help")) {
        out << commandLineUsage();
        return 0;
    }
    StreamPrompter prompter(err);
    // The prompter is a local object, so it is cleared again before the function returns.
    setPrompter(&prompter);
    // only the program's own messages reach the terminal, not the drivers' warnings
    static QtMessageHandler previous = nullptr;
    // The lambda cannot capture anything, since qInstallMessageHandler takes a plain function
    // pointer, so the previous handler is reached through the static. Only fatal messages are
    // passed on; every other Qt message is dropped.
    previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
            if (type == QtFatalMsg && previous)
                previous(type, context, text);
        });
    // parse accepts only listed commands, and each command other than --help has a branch below.
    int code = 1;
    if (o.command == QLatin1String("--init"))
        code = runInit(o, programDir, out, err);
    else if (o.command == QLatin1String("--backup"))
        code = runBackup(o, programDir, out, err);
    else if (o.command == QLatin1String("--restore"))
        code = runRestore(o, programDir, out, err);
    else if (o.command == QLatin1String("--new-month"))
        code = runNewMonth(o, programDir, out, err);
    else if (o.command == QLatin1String("--recalc"))
        code = runRecalc(o, programDir, out, err);
    else if (o.command == QLatin1String("--close") || o.command == QLatin1String("--reopen"))
        code = runClosing(o, programDir, out, err, o.command == QLatin1String("--close"));
    else if (o.command == QLatin1String("--copy-to-server"))
        code = runCopyToServer(o, programDir, out, err);
    // The old handler is put back, and the prompter that points at the local object is cleared
    // before that object goes out of scope.
    qInstallMessageHandler(previous);
    setPrompter(nullptr);
    return code;
}
