#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

// Backup, restore and compaction of the database the program has open, on either engine. None of
// them shows a message: each returns what happened and a clear Chinese text for the window or the
// command line to show. Nothing committed before an operation is lost when it fails or is broken
// off: a backup is written to a temporary name and renamed when it passed its check, a restore
// keeps the database it replaces and replaces it in one transaction, a compaction replaces the
// file only when the compacted copy is complete.
// Checks and compacts the closed database file in place. False (and the file untouched) when
// the file fails the integrity check or cannot be compacted; *error says why.
bool CompactDatabase(const QString &fileName, QString *error = nullptr);

namespace DbMaint {

// The name of the day's backup file in a backup folder: "dp" + yyyyMMdd + ".back".
QString backupFileName(const QDate &day);
// True when name (without folder) is such a day's backup file.
bool isDayBackupName(const QString &name);
// Removes the oldest day backup files of folder so that the newest keep remain (0 keeps all);
// other files are left alone. The names of the removed files.
QStringList pruneBackups(const QString &folder, int keep);
// Removes from folder what the program's own interrupted work left there: the unfinished parts of
// day backups and of the copies a restore keeps ("….back.part" and their journals), once nobody
// has written them for a while (another workstation may be writing one now). A finished file is
// never touched. The names removed.
QStringList removeLeftovers(const QString &folder);

// The number of day backups a folder keeps: config.ini [config] bakkeep, default 30, 0 keeps all.
int backupsToKeep();
bool setBackupsToKeep(int keep);

// What a backup file is.
enum class BackupCheck {
    Ok,
    Missing,     // no such file
    NotBackup,   // not a backup of this program (another program's file, a text, ...)
    Damaged,     // a backup of this program that fails its check (truncated, overwritten)
    TooNew,      // made by a newer version of the program
    OtherEngine, // a backup of the other database engine (file versus server)
    NoTool,      // the server's backup tools are not installed
    Altered,     // holds schema objects the program's own schema of its version lacks or has otherwise
};
// Checks the backup file at path against the engine of the open database, and its schema
// objects (tables, columns, indexes, triggers, views; functions and the like on the server)
// against the program's own schema of the backup's version: anything extra, missing or
// different is refused, named. *message receives the reason in words when it is not Ok.
BackupCheck checkBackup(const QString &path, QString *message = nullptr);

// Writes a consistent copy of the open database to target and checks
// the copy before it takes the name target. While the copy is written, waiting is called every few
// milliseconds on the caller's thread (to keep the windows painted). False with *error when it
// cannot be written.
bool backup(const QString &target, QString *error = nullptr, const std::function<void()> &waiting = {});

// How a restore ended.
enum class Restore {
    Done,       // the database holds the backup's content and the connection is open again
    Refused,    // the file failed its check: nothing was changed
    KeepFailed, // the database to be replaced could not be kept: nothing was changed
    InUse,      // another workstation holds the database: nothing was changed
    Failed,     // the replacement failed and was rolled back: nothing was changed
    NotReopened // replaced, but the connection could not be opened again
};
// Replaces the open database with the content of the backup file at path. The replaced database
// is first kept as a dated backup file (*kept receives its path): beside the database file, or on
// a server in keptFolder (the folder of path when empty); restoring it undoes the restore. The
// program's connection is open again afterwards (except NotReopened). *message says why it failed.
Restore restore(const QString &path, const QString &keptFolder, QString *kept, QString *message);

// The name of the file that keeps the database a restore replaces, made at moment.
QString keptFileName(const QDateTime &moment);

// Compacts the open database: on the file, an integrity check and VACUUM with the connection
// closed and opened again; on a server, VACUUM (ANALYZE). False with *error when it fails (the
// database as it was).
bool compact(QString *error = nullptr);

// The full path of a PostgreSQL client program (pg_dump, pg_restore) of this machine; empty when
// it is not installed.
QString serverTool(const QString &name);

} // namespace DbMaint
