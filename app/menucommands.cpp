/*
 * Carries out the menu commands that need no window of their own, and the shared steps of a few
 * commands that do. The startup backup reads its mode from config.ini and checks it against the
 * date. The wage and cash commands look up the newest monthly table and pass it to callbacks
 * supplied by the caller. The import commands are followed by SQL clean-up run in one transaction.
 * Copying to a server repeats the connect dialog until ServerForm accepts an empty target, then
 * runs DbCopy under a progress dialog; helper programs are found by trying executable names in
 * order and are started detached.
 */
#include "menucommands.h"

#include "appinfo.h"
#include "connectdialog.h"
#include "core/autobackup.h"
#include "core/configini.h"
#include "core/dbaccess.h"
#include "core/dberror.h"
#include "core/messages.h"
#include "payroll/wagemonth.h"
#include "serverform.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QUrl>

// Any mode outside 1..3, including the 0 read when the key is absent, never triggers a backup. For
// example, mode 2 on a Monday gives true, and mode 3 on the 15th gives false.
bool IsBackupDue(int mode, const QDate &date) {
    switch (mode) {
    case 1:
        return true;
    case 2:
        return date.dayOfWeek() == Qt::Monday;
    case 3:
        return date.day() == 1;
    default:
        return false;
    }
}

void RunStartupBackup(const QDate &today, QWidget *parent) {
    // 0 is the fallback when config.ini has no ibak key, and IsBackupDue treats 0 as never.
    const int mode = configIni().readInteger(QStringLiteral("config"), QStringLiteral("ibak"), 0);
    if (IsBackupDue(mode, today))
        TdmData::AutoBackup(today, parent);
}

QString PendingCommandMessage(const QString &functionName) {
    return QStringLiteral("“") + functionName + QStringLiteral("”功能尚在建设中，将在后续版本提供。");
}

QString NewestWageTable() {
    return wagemonth::newestMonth();
}

// When no table exists yet, createTable runs; a missing createTable or a dialog that returns false
// ends the command. The name is then looked up again, because the new table is known only through
// NewestWageTable.
void RunMonthWageCommand(const MonthWageCommand &steps) {
    QString table = NewestWageTable();
    if (table.isEmpty()) {
        if (!steps.createTable || !steps.createTable())
            return;
        // resetPosition runs only on the path where a new table was just made, and before showOn
        // opens the window.
        if (steps.resetPosition)
            steps.resetPosition();
        table = NewestWageTable();
        if (table.isEmpty())
            return;
    }
    if (steps.showOn)
        steps.showOn(table);
}

// Unlike command 305, this one never offers to create a table.
void RunCashCommand(const std::function<void(const QString &table)> &showOn) {
    const QString table = NewestWageTable();
    if (!table.isEmpty() && showOn)
        showOn(table);
}

// Each delete removes the rows whose two key columns are both empty strings. For 507 the update
// follows the delete in the list and rebuilds F_code from F_goodName joined to F_gxCode (|| is SQL
// string concatenation), over the rows that remain.
QStringList ImportCleanupStatements(const QString &code) {
    if (code == QLatin1String("504"))
        return {QStringLiteral("delete from T_employee where F_code = '' and F_name = ''")};
    if (code == QLatin1String("505"))
        return {QStringLiteral("delete from wg_ShengChanRec where F_EmpCode = '' and F_EmpName = ''")};
    if (code == QLatin1String("506"))
        return {QStringLiteral("delete from wg_shengchanJSrec where F_EmpCode = '' and F_EmpName = ''")};
    if (code == QLatin1String("507"))
        return {QStringLiteral("delete from wg_WorkingProduct where F_gxCode = '' and F_name = ''"),
                QStringLiteral("update wg_WorkingProduct set F_code = F_goodName || F_gxCode")};
    return {};
}

// Each statement becomes its own SqlPart, and all of them run through one execInTransaction call,
// so the 507 delete and update share a transaction. Codes without statements return before
// touching the database.
void AfterCommand(const QString &code) {
    QList<SqlPart> steps;
    for (const QString &sql : ImportCleanupStatements(code))
        steps << SqlPart().add(sql);
    if (steps.isEmpty())
        return;
    const DbError failed = Db::execInTransaction(steps);
    if (failed.isError())
        ShowDbError(QStringLiteral("操作失败，请检查数据连接... "), failed);
}

bool CopyToServerOffered(const QSet<QString> &visibleActions) {
    return visibleActions.contains(QStringLiteral("501")) && Database::isOpen() && !Database::isServer();
}

// This is the same database check as CopyToServerOffered, without the right, so a call on a server
// or a closed database only shows a warning.
void RunCopyToServerCommand(QWidget *parent) {
    if (!Database::isOpen() || Database::isServer()) {
        ShowMess(QStringLiteral("只能从本机的数据库文件复制到数据库服务器。"), MsgWarning);
        return;
    }
    // the target: an empty database; the form comes back until one is named or the user gives up
    Database::ServerSettings target = Database::ServerSettings::fromConfig();
    bool askPassword = false;
    // Each pass builds a fresh dialog on the settings typed last. After a test that reported
    // needPassword, the next dialog asks for the password. Only a cancel leaves without copying; a
    // failed test shows its text and the loop repeats.
    for (;;) {
        TDlgConnect dlg(TDlgConnect::CopyTarget, parent);
        dlg.setServer(target);
        dlg.chooseServer(true);
        if (askPassword)
            dlg.askForPassword();
        if (dlg.exec() != QDialog::Accepted)
            return;
        target = dlg.server();
        const ServerForm::TestResult check =
            ServerForm::testConnection(target, ServerForm::Purpose::CopyTarget);
        if (check.ok)
            break;
        askPassword = check.needPassword;
        ShowMess(check.text, MsgWarning);
    }

    // The range 0..1000 gives per-mille steps. With autoClose and autoReset off, the dialog stays
    // at its value until the close() call below.
    QProgressDialog progress(QStringLiteral("正在建立数据表 ……"), QStringLiteral("取消"), 0, 1000, parent);
    progress.setWindowTitle(QStringLiteral("复制到数据库服务器"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setMinimumWidth(360);
    progress.setValue(0);
    progress.show();
    // Lets the dialog paint before the copy starts to block.
    QCoreApplication::processEvents();
    // The callback returns false once cancel was pressed, which is how a cancel reaches the copy.
    // A total of 0 shows 1000, so nothing is divided by zero. For example, done 3 of total 8 gives
    // 3*1000/8 = 375.
    const DbCopy::Outcome outcome = DbCopy::copyToServer(target, [&progress](qint64 done, qint64 total) {
        progress.setLabelText(QStringLiteral("已复制 %1 / %2 行").arg(done).arg(total));
        progress.setValue(total > 0 ? int(done * 1000 / total) : 1000);
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    });
    progress.close();
    if (!outcome.ok) {
        // A cancelled copy is reported as information, and any other failure as an error.
        ShowMess(ServerForm::copyOutcomeText(outcome), outcome.cancelled ? MsgInfo : MsgError);
        return;
    }
    ShowMess(ServerForm::copyOutcomeText(outcome), MsgInfo);
    // Only a successful copy offers to write the server into config.ini.
    ServerForm::offerServerAtNextStart(target);
}

const QStringList &CalculatorPrograms() {
    static const QStringList list{QStringLiteral("gnome-calculator"),
                                  QStringLiteral("kcalc"),
                                  QStringLiteral("galculator"),
                                  QStringLiteral("qalculate-gtk"),
                                  QStringLiteral("qalculate-qt"),
                                  QStringLiteral("mate-calc"),
                                  QStringLiteral("xcalc")};
    return list;
}

const QStringList &EditorPrograms() {
    static const QStringList list{QStringLiteral("gedit"),    QStringLiteral("gnome-text-editor"),
                                  QStringLiteral("kate"),     QStringLiteral("kwrite"),
                                  QStringLiteral("mousepad"), QStringLiteral("xed"),
                                  QStringLiteral("pluma"),    QStringLiteral("featherpad"),
                                  QStringLiteral("leafpad"),  QStringLiteral("xedit")};
    return list;
}

// Names are tried in list order, so the earliest installed one wins even when a later one also
// exists. An empty paths list makes findExecutable search the system PATH.
QString FindProgram(const QStringList &names, const QStringList &paths) {
    for (const QString &name : names) {
        const QString found = QStandardPaths::findExecutable(name, paths);
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

namespace {

// When nothing is found, the message lists every name so the user knows what to install.
// startDetached lets the program keep running apart from this process.
bool startFirstOf(const QStringList &names, const QString &what) {
    const QString program = FindProgram(names);
    if (program.isEmpty()) {
        ShowMess(QStringLiteral("没有找到可用的") + what + QStringLiteral("程序，请先安装以下任一程序：\n") +
                     names.join(QStringLiteral("、")),
                 MsgWarning);
        return false;
    }
    if (!QProcess::startDetached(program, {})) {
        ShowMess(QStringLiteral("无法启动") + what + QStringLiteral("程序：") + program, MsgError);
        return false;
    }
    return true;
}

} // namespace

bool StartCalculator() {
    return startFirstOf(CalculatorPrograms(), QStringLiteral("计算器"));
}

bool StartEditor() {
    return startFirstOf(EditorPrograms(), QStringLiteral("文本编辑"));
}

// The file must both exist and be executable. It is started with folder as its working directory.
bool StartUpgrade(const QString &folder) {
    const QString program = QDir(folder).filePath(QStringLiteral("UpGrade"));
    const QFileInfo info(program);
    if (!info.exists() || !info.isExecutable()) {
        ShowMess(QStringLiteral("没有找到升级程序 UpGrade（应在程序目录 ") +
                     QDir::toNativeSeparators(folder) + QStringLiteral(" 中），无法升级。"),
                 MsgWarning);
        return false;
    }
    if (!QProcess::startDetached(program, {}, folder)) {
        ShowMess(QStringLiteral("无法启动升级程序：") + QDir::toNativeSeparators(program), MsgError);
        return false;
    }
    return true;
}

bool OpenHelp(const QString &folder) {
    const QString file = QDir(folder).filePath(QStringLiteral("help.html"));
    if (!QFileInfo::exists(file)) {
        ShowMess(QStringLiteral("没有找到帮助文件：") + QDir::toNativeSeparators(file), MsgWarning);
        return false;
    }
    // openUrl hands the file URL to the desktop's default handler, and a false result is reported
    // as a missing browser.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file))) {
        ShowMess(QStringLiteral("无法打开帮助文件，请检查是否安装了浏览器：") +
                     QDir::toNativeSeparators(file),
                 MsgError);
        return false;
    }
    return true;
}
