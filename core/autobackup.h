#pragma once
#include "dbaccess.h"

#include <QDate>
#include <QString>
#include <functional>

class QWidget;

// The automatic daily backup, and the progress window that long copies show.
namespace TdmData {

// The backup folder of the company settings (SysInfo's F_BakPath), trimmed; empty when none is
// set. *error (when given) receives why it could not be read (the folder is empty then).
QString backupFolder(DbError *error = nullptr);
// Stores folder as the backup folder of the company settings.
Db::Result saveBackupFolder(const QString &folder);
// Runs the automatic backup to the folder of SysInfo.f_BakPath: one file "dp<yyyyMMdd>.back"
// per day, a consistent copy of the open database, keeping the newest day files
// (DbMaint::backupsToKeep). today is the date to name the file by. A copy that lasts more than a
// moment shows a progress window over parent.
void AutoBackup(const QDate &today, QWidget *parent = nullptr);

// Calls work's waiting steps under a progress window with text that appears over parent once the
// work lasts more than a moment (no window without a GUI); returns what work returns.
bool WithProgressWindow(const QString &text, QWidget *parent,
                        const std::function<bool(const std::function<void()> &waiting)> &work);

// What makeDailyBackup did.
enum class DailyBackup {
    Made,             // the day's file was written
    AlreadyMade,      // the day's file exists already: nothing written
    NoFolder,         // the company settings name no backup folder
    FolderMissing,    // the folder does not exist (and was not to be created)
    FolderNotCreated, // the folder could not be created
    Failed            // the copy could not be written (*error says why)
};
// The day's backup of AutoBackup without any message: *target receives the file's path (also
// when it exists already or the folder is missing), *error the reason of a failed copy. A
// missing folder is created when createFolder is set. After a new file the folder keeps the newest
// day files only (DbMaint::backupsToKeep). waiting is called often while the copy is written.
DailyBackup makeDailyBackup(const QDate &today, bool createFolder, QString *target, QString *error,
                            const std::function<void()> &waiting = {});

} // namespace TdmData
