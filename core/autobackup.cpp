/*
 * Makes at most one backup file per day in the folder stored in SysInfo, then reports the outcome.
 * makeDailyBackup does the work without messages, and WithProgressWindow supplies the waiting
 * callback that the copy calls. AutoBackup runs the two together, asks before creating a missing
 * folder, and then retries.
 */
#include "autobackup.h"

#include "dbmaint.h"
#include "messages.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProgressDialog>
#include <memory>

namespace TdmData {

QString backupFolder(DbError *error) {
    const Db::Lookup l = Db::lookup(QStringLiteral("select F_BakPath from SysInfo"));
    if (l.failed() && error)
        *error = l.error;
    return l.value.toString().trimmed();
}

Db::Result saveBackupFolder(const QString &folder) {
    return Db::exec(QStringLiteral("update SysInfo set F_BakPath = ?"), {folder});
}

DailyBackup makeDailyBackup(const QDate &today, bool createFolder, QString *target, QString *error,
                            const std::function<void()> &waiting) {
    DbError unread;
    const QString folder = backupFolder(&unread);
    if (unread.isError()) {
        if (error)
            *error = unread.databaseText;
        return DailyBackup::Failed;
    }
    if (folder.isEmpty())
        return DailyBackup::NoFolder;
    QDir dir(folder);
    if (target)
        *target = dir.filePath(DbMaint::backupFileName(today));
    if (!dir.exists()) {
        if (!createFolder)
            return DailyBackup::FolderMissing;
        if (!QDir().mkpath(folder))
            return DailyBackup::FolderNotCreated;
    }
    const QString file = dir.filePath(DbMaint::backupFileName(today));
    // An existing file for the day ends the run, which keeps the backups to one per day. Pruning
    // runs only after a new file has been written.
    if (QFileInfo::exists(file))
        return DailyBackup::AlreadyMade;
    if (!DbMaint::backup(file, error, waiting))
        return DailyBackup::Failed;
    DbMaint::pruneBackups(dir.absolutePath(), DbMaint::backupsToKeep());
    return DailyBackup::Made;
}

bool WithProgressWindow(const QString &text, QWidget *parent,
                        const std::function<bool(const std::function<void()> &waiting)> &work) {
    // Without a QApplication, waiting does nothing, not even processing events.
    const bool gui = qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
    std::unique_ptr<QProgressDialog> dialog;
    QElapsedTimer clock;
    clock.start();
    auto waiting = [&] {
        if (!gui)
            return;
        // The dialog is built on the first waiting call after 400 ms, so short copies never show
        // it. A null cancel text gives no cancel button, and the 0..0 range shows a busy
        // indicator. User input is excluded while events are processed, so the window repaints
        // without taking clicks or keys. The unique_ptr closes it when the function returns.
        if (!dialog && clock.elapsed() >= 400) {
            dialog = std::make_unique<QProgressDialog>(text, QString(), 0, 0, parent);
            dialog->setWindowTitle(QStringLiteral("请稍候"));
            dialog->setWindowModality(Qt::ApplicationModal);
            dialog->setMinimumDuration(0);
            dialog->show();
        }
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    return work(waiting);
}

void AutoBackup(const QDate &today, QWidget *parent) {
    const QString folder = backupFolder();
    QString target, error;
    DailyBackup result = DailyBackup::Failed;
    // The outcome is read back through the captured result; WithProgressWindow's return value is
    // ignored.
    auto run = [&](bool create) {
        WithProgressWindow(QStringLiteral("正在自动备份数据库，请稍候..."), parent,
                           [&](const std::function<void()> &waiting) {
                               result = makeDailyBackup(today, create, &target, &error, waiting);
                               return result == DailyBackup::Made;
                           });
    };
    run(false);
    // Declining the question ends silently. After the retry with creation, the switch reports the
    // new result. Made and AlreadyMade show nothing.
    if (result == DailyBackup::FolderMissing) {
        if (ShowMess(QStringLiteral("当前目录") + folder + QStringLiteral(" 不存在，是否创建！"),
                     MsgQuestion) != MsgYes)
            return;
        run(true);
    }
    switch (result) {
    case DailyBackup::NoFolder:
        ShowMess(QStringLiteral("没有设置备份目录，自动备份未执行。请在数据备份窗口中设置备份目录。"),
                 MsgWarning);
        break;
    case DailyBackup::FolderNotCreated:
        ShowMess(QStringLiteral("目录") + folder + QStringLiteral(" 创建失败,请检测路径是否合法!"), MsgError);
        break;
    case DailyBackup::Failed:
        ShowMess(QStringLiteral("数据备份失败！") + QLatin1Char('\n') + error, MsgError);
        break;
    default:
        break;
    }
}

} // namespace TdmData
