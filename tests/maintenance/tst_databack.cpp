/*
 * Tests `DbMaint`'s backup naming, pruning, backup, check, restore and compaction, then
 * `TFrmDataBack`, the folder picker and `RunCompactCommand`. Each test opens its own `TestDb`. The
 * responder records every message and hands out queued answers, typed inputs and file names in the
 * order the code asks for them, so each queue is filled in that order. Most restore tests follow
 * one pattern: add a marker code, back up, add a second marker, restore, then count both markers
 * with `codes` to see which state the database now holds.
 */
#include "core/autobackup.h"
#include "core/configini.h"
#include "core/dataservices.h"
#include "core/dbaccess.h"
#include "core/dbmaint.h"
#include "core/passwordhash.h"
#include "core/session.h"
#include "core/windowplacement.h"
#include "maintenance/backupwindow.h"
#include "maintenance/compactcommand.h"
#include "maintenance/folderchooser.h"
#include "operators/sessionload.h"
#include "support/testdb.h"
#include "support/testregistry.h"
#include "support/testsql.h"

#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>
#include <sys/stat.h>

namespace {

// Returns 1 or 0 for a marker added once, which tells whether that data survived a restore.
int codes(const QString &name) {
    return TestSql::lookupInt("select count(*) from t_code where F_name = ?", {name});
}

bool addCode(const QString &name) {
    return TestSql::exec("insert into t_code(F_type, F_name) values ('dept', ?)", {name});
}

// A file that cannot be opened reads as an empty array, so a missing file and an empty file look
// the same here.
QByteArray readAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only when the file opens, is truncated, and every byte is written.
bool writeAll(const QString &path, const QByteArray &data) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// Files of a folder, sorted.
QStringList files(const QString &folder) {
    // QDir::Files leaves out folders and, without QDir::Hidden, hidden files.
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

class TestDataBack : public QObject {
    Q_OBJECT
private slots:
    void backupNames_data() {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("name");
        // The name is "dp", then the date as yyyyMMdd, then ".back". For example, 2028-02-29 gives
        // dp20280229.back.
        QTest::newRow("march") << QDate(2024, 3, 15) << "dp20240315.back";
        QTest::newRow("new year") << QDate(2027, 1, 1) << "dp20270101.back";
        QTest::newRow("leap day") << QDate(2028, 2, 29) << "dp20280229.back";
    }
    void backupNames() {
        QFETCH(QDate, day);
        QFETCH(QString, name);
        QCOMPARE(DbMaint::backupFileName(day), name);
        // Every name the program produces must also be recognised as a day-backup name, which is
        // what pruning relies on.
        QVERIFY(DbMaint::isDayBackupName(name));
    }

    // The newest day files stay; other files of the folder (a kept database, notes) are never
    // counted or removed.
    void retention_data() {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<int>("keep");
        QTest::addColumn<QStringList>("left");
        // The day files are listed out of order and span a year end, so pruning has to order them
        // by the date in the name.
        const QStringList five{"dp20261201.back", "dp20261202.back", "dp20261130.back", "dp20251231.back",
                               "dp20261203.back"};
        // The decoys are names too short for a date, a non-backup file, a restore's kept copy and
        // a name with a letter before "dp". None of them is a day backup.
        const QStringList decoys{"dp2026.back", "notes.txt", "恢复前-20260101-120000.back",
                                 "xdp20200101.back"};
        // With five day files and keep 3, the three newest (1201, 1202, 1203) stay. 20261130 and
        // 20251231 are removed, and every decoy stays.
        QTest::newRow("keep 3") << five + decoys << 3
                                << QStringList{"dp20261201.back", "dp20261202.back", "dp20261203.back"} +
                                       decoys;
        // Zero keeps every file.
        QTest::newRow("keep all (0)") << five + decoys << 0 << five + decoys;
        QTest::newRow("fewer than kept")
            << QStringList{"dp20261201.back"} << 30 << QStringList{"dp20261201.back"};
        QTest::newRow("keep 1") << five << 1 << QStringList{"dp20261203.back"};
    }
    void retention() {
        QFETCH(QStringList, present);
        QFETCH(int, keep);
        QFETCH(QStringList, left);
        QTemporaryDir dir;
        for (const QString &n : present)
            QVERIFY(writeAll(dir.filePath(n), "x"));
        DbMaint::pruneBackups(dir.path(), keep);
        // Both lists are sorted so that the comparison ignores directory order.
        left.sort();
        QStringList now = files(dir.path());
        now.sort();
        QCOMPARE(now, left);
    }

    // The automatic backup keeps the newest files of the backup window's setting.
    void autoBackupKeepsTheNewest() {
        TestDb db;
        const QString folder = db.dir() + "/bak";
        QVERIFY(QDir().mkpath(folder));
        // The automatic backup takes its folder from SysInfo.f_BakPath.
        QVERIFY(TestSql::exec("update SysInfo set f_BakPath = ?", {folder}));
        QVERIFY(DbMaint::setBackupsToKeep(2));
        // Four daily runs with keep 2 leave only the last two days, and an empty responder shows
        // that the automatic backup displays no message.
        for (int d = 1; d <= 4; ++d)
            TdmData::AutoBackup(QDate(2026, 12, d));
        QCOMPARE(db.responder.texts(), QStringList{});
        QCOMPARE(files(folder), (QStringList{"dp20261203.back", "dp20261204.back"}));
    }

    // A backup holds what was committed when it began, not what another transaction has under
    // way; it passes its check and leaves no temporary file.
    void backupIsAConsistentCheckedCopy() {
        TestDb db;
        QVERIFY(addCode("备份前"));
        QSqlDatabase other = db.otherWorkstation("writer", 3000);
        QVERIFY(other.isValid());
        const QString file = db.dir() + "/copy.back";
        QString error;
        {
            QSqlQuery q(other);
            // The other connection holds an uncommitted row while the backup runs. The backup must
            // finish without waiting for it and must not contain that row.
            QVERIFY(q.exec("begin"));
            QVERIFY(q.exec("insert into t_code(F_type, F_name) values ('dept', '未提交')"));
            QVERIFY2(DbMaint::backup(file, &error), qPrintable(error));
            // The temporary .part file must be gone once the backup succeeds.
            QVERIFY(!QFile::exists(file + ".part"));
            QCOMPARE(int(DbMaint::checkBackup(file)), int(DbMaint::BackupCheck::Ok));
            QVERIFY(q.exec("commit"));
        }
        // This handle is released first so that no copy of the connection is still held when the
        // workstation is closed.
        other = QSqlDatabase();
        TestDb::closeWorkstation("writer");
        QVERIFY(addCode("备份后"));
        QString kept;
        QCOMPARE(int(DbMaint::restore(file, db.dir(), &kept, &error)), int(DbMaint::Restore::Done));
        // The restored database holds the row committed before the backup, not the uncommitted row
        // and not the row added after the backup.
        QCOMPARE(codes("备份前"), 1);
        QCOMPARE(codes("未提交"), 0);
        QCOMPARE(codes("备份后"), 0);
    }

    // A backup into a folder that cannot be written fails with the cause and leaves nothing.
    void backupToAnUnwritableFolder() {
        TestDb db;
        QString error;
        // A folder under /proc cannot be created, so the backup fails, and its error starts by
        // naming the file.
        QVERIFY(!DbMaint::backup("/proc/no-such-dir/dp20261201.back", &error));
        QVERIFY(error.startsWith("无法写入备份文件 /proc/no-such-dir/dp20261201.back"));
    }

    // Restore of a good backup, and its undo with the file the restore kept.
    void restoreAndUndo() {
        TestDb db;
        QVERIFY(addCode("旧的"));
        const QString file = db.dir() + "/dp20261201.back";
        QVERIFY(DbMaint::backup(file));
        QVERIFY(addCode("新的"));
        QString kept, message;
        QCOMPARE(int(DbMaint::restore(file, db.dir(), &kept, &message)), int(DbMaint::Restore::Done));
        // After the restore the connection is open again.
        QVERIFY(Database::isOpen());
        QCOMPARE(codes("旧的"), 1);
        QCOMPARE(codes("新的"), 0);
        // The restore keeps the replaced database as a "恢复前-" file ending in .back.
        QVERIFY(QFileInfo(kept).fileName().startsWith("恢复前-"));
        QVERIFY(kept.endsWith(".back"));
        // the database goes on working after the restore
        QVERIFY(addCode("恢复后"));
        QString keptAgain;
        // Restoring the kept copy undoes the first restore: 新的 returns, and 恢复后 disappears because
        // it was added after that copy was made. The second kept copy gets a name of its own.
        QCOMPARE(int(DbMaint::restore(kept, db.dir(), &keptAgain, &message)), int(DbMaint::Restore::Done));
        QCOMPARE(codes("旧的"), 1);
        QCOMPARE(codes("新的"), 1);
        QCOMPARE(codes("恢复后"), 0);
        QVERIFY(keptAgain != kept);
    }

    // Files that are no backup of this program, or damaged ones, are refused before anything
    // is changed.
    void badFilesAreRefused_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("check");
        QTest::newRow("text") << "text" << int(DbMaint::BackupCheck::NotBackup);
        QTest::newRow("empty") << "empty" << int(DbMaint::BackupCheck::NotBackup);
        QTest::newRow("truncated") << "truncated" << int(DbMaint::BackupCheck::Damaged);
        QTest::newRow("overwritten") << "overwritten" << int(DbMaint::BackupCheck::Damaged);
        QTest::newRow("other engine") << "other engine" << int(DbMaint::BackupCheck::OtherEngine);
        QTest::newRow("missing") << "missing" << int(DbMaint::BackupCheck::Missing);
    }
    void badFilesAreRefused() {
        QFETCH(QString, kind);
        QFETCH(int, check);
        TestDb db;
        // Enough rows are added that the backup exceeds 8192 bytes, so the truncated and
        // overwritten variants damage more than the file's start.
        for (int i = 0; i < 300; ++i)
            QVERIFY(addCode(QString("部门%1").arg(i)));
        const QString good = db.dir() + "/good.back";
        QVERIFY(DbMaint::backup(good));
        QByteArray data = readAll(good);
        QVERIFY(data.size() > 8192);
        const QString file = db.dir() + "/bad.back";
        if (kind == "text") {
            QVERIFY(writeAll(file, "这不是备份文件\n"));
        } else if (kind == "empty") {
            QVERIFY(writeAll(file, ""));
        } else if (kind == "truncated") {
            QVERIFY(writeAll(file, data.left(data.size() / 2)));
        } else if (kind == "overwritten") {
            // The middle third is overwritten with bytes derived from the index while the start
            // stays intact. This must be reported as Damaged, not as NotBackup.
            for (int i = data.size() / 3; i < data.size() * 2 / 3; ++i)
                data[i] = char(i * 7);
            QVERIFY(writeAll(file, data));
        } else if (kind == "other engine") {
            // The file is made to look like the engine not in use. A SQLite header is written when
            // the test runs on the server, and a PGDMP start when it runs on a file. "missing"
            // writes nothing, so the file does not exist.
            QVERIFY(writeAll(file, TestDb::onServer()
                                       ? QByteArray("SQLite format 3\0", 16) + QByteArray(4080, 0)
                                       : QByteArray("PGDMP") + QByteArray(500, 1)));
        }
        QString message;
        // Every outcome of the check comes with a non-empty message.
        QCOMPARE(int(DbMaint::checkBackup(file, &message)), check);
        QVERIFY(!message.isEmpty());
        QVERIFY(addCode("恢复前的数据"));
        // The folder listing is taken before the restore, so the test can show that a refused
        // restore leaves no kept copy or other file behind.
        const QStringList before = files(db.dir());
        QString kept;
        QCOMPARE(int(DbMaint::restore(file, db.dir(), &kept, &message)), int(DbMaint::Restore::Refused));
        QVERIFY(kept.isEmpty());
        QCOMPARE(files(db.dir()), before);
        QVERIFY(Database::isOpen());
        QCOMPARE(codes("恢复前的数据"), 1);
        // The last of the 300 rows is still present, so the data was not touched.
        QCOMPARE(codes("部门299"), 1);
    }

    // A backup holding what the program's own schema lacks or has otherwise (a planted trigger that
    // would change every recalculation, a column, an index) is made, as the database holds it, but
    // refused for a restore with what is wrong named; the database stays as it was.
    void plantedSchemaIsRefused_data() {
        QTest::addColumn<QString>("plant");
        QTest::addColumn<QString>("named");
        QTest::newRow("trigger") << "trigger"
                                 << "planted";
        QTest::newRow("column") << "alter table wg_salaryREC add column F_extra integer not null default 0"
                                << "wg_salaryrec";
        QTest::newRow("index") << "create index idx_planted on wg_salaryREC (F_gz200)"
                               << "idx_planted";
        QTest::newRow("view") << "create view v_planted as select F_Code from wg_salaryREC"
                              << "v_planted";
    }
    void plantedSchemaIsRefused() {
        QFETCH(QString, plant);
        QFETCH(QString, named);
        TestDb db;
        QVERIFY(addCode("原有的"));
        if (plant == "trigger")
            QVERIFY(failWhen("planted", "before update", "wg_salaryREC", "", "planted"));
        else
            QVERIFY(TestSql::exec(plant));
        const QString file = db.dir() + "/planted.back";
        QString message;
        // The backup copies the altered schema as it is. Only the check refuses it, with a message
        // that names the planted object, in lower case for the column's table.
        QVERIFY2(DbMaint::backup(file, &message), qPrintable(message));
        QCOMPARE(int(DbMaint::checkBackup(file, &message)), int(DbMaint::BackupCheck::Altered));
        QVERIFY2(message.contains("不能用来恢复") && message.contains(named), qPrintable(message));
        QVERIFY(addCode("恢复前"));
        QString kept;
        QCOMPARE(int(DbMaint::restore(file, db.dir(), &kept, &message)), int(DbMaint::Restore::Refused));
        QVERIFY(kept.isEmpty());
        QCOMPARE(codes("恢复前"), 1);
    }

    // Backups and the copies a restore keeps hold every wage and password hash: their owner alone
    // may read them, whatever the umask.
    void backupsAreOwnerOnly() {
        TestDb db;
        // Under umask 002 a file created with mode 0666 would get 0664. Expecting 0600 shows that
        // the permissions are set on purpose. The umask is restored before any QVERIFY can return
        // early.
        const mode_t old = ::umask(002);
        const QString file = db.dir() + "/dp20261201.back";
        QString message, kept;
        const bool made = DbMaint::backup(file, &message);
        const DbMaint::Restore restored = DbMaint::restore(file, db.dir(), &kept, &message);
        ::umask(old);
        QVERIFY2(made, qPrintable(message));
        QCOMPARE(int(restored), int(DbMaint::Restore::Done));
        for (const QString &path : {file, kept}) {
            struct stat st {};
            QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
            // Masking with 0777 keeps only the permission bits.
            QCOMPARE(int(st.st_mode & 0777), 0600);
        }
    }

    // What an interrupted backup or restore left is removed by the next backup; a finished
    // backup, another program's file and a part still being written stay.
    void leftoversOfInterruptedWorkGo() {
        TestDb db;
        const QString folder = db.dir() + "/backups";
        QVERIFY(QDir().mkpath(folder));
        // The leftovers are given a modification time one hour old, so they count as abandoned. A
        // fresh .part counts as still being written.
        const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
        // .part and .part-journal leftovers of both day backups and restore copies are to be
        // removed.
        const QStringList gone{"dp20261130.back.part", "dp20261130.back.part-journal",
                               "恢复前-20261130-101010.back.part",
                               "恢复前-20261130-101010-2.back.part-journal"};
        // These stay: a finished backup, a .part whose name is not one of this program's, and a
        // ".partial" suffix, which is not ".part".
        const QStringList stay{"dp20261129.back", "other.back.part", "dp20261130.back.partial"};
        for (const QString &name : gone + stay) {
            QVERIFY(writeAll(folder + "/" + name, "x"));
            QFile f(folder + "/" + name);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(old, QFileDevice::FileModificationTime));
        }
        // This part has just been written, so it stays even though its name matches a day backup.
        QVERIFY(writeAll(folder + "/dp20261201.back.part", "being written")); // fresh
        // The cleanup happens as part of the next backup.
        QVERIFY(DbMaint::backup(folder + "/dp20261202.back"));
        QCOMPARE(files(folder), (QStringList{"dp20261129.back", "dp20261130.back.partial",
                                             "dp20261201.back.part", "dp20261202.back", "other.back.part"}));
    }

    // A good backup made with another page size (by another SQLite, or compacted elsewhere) is
    // restored like any other.
    void otherPageSizeRestores() {
        SQLITE_FILE_ONLY();
        TestDb db;
        QVERIFY(addCode("备份里的"));
        const QString file = db.dir() + "/bigpages.back";
        QVERIFY(DbMaint::backup(file));
        {
            QSqlDatabase f = QSqlDatabase::addDatabase("QSQLITE", "pages");
            f.setDatabaseName(file);
            QVERIFY(f.open());
            QSqlQuery q(f);
            // SQLite cannot change the page size while in WAL mode, so the journal mode is
            // switched to DELETE before VACUUM rebuilds the file with 16384-byte pages.
            QVERIFY(q.exec("PRAGMA journal_mode = DELETE"));
            QVERIFY(q.exec("PRAGMA page_size = 16384"));
            QVERIFY(q.exec("VACUUM"));
            // Confirms that VACUUM applied the new page size before the file is restored.
            QVERIFY(q.exec("PRAGMA page_size") && q.next());
            QCOMPARE(q.value(0).toInt(), 16384);
            // The query is finished and the connection closed, so removeDatabase finds nothing
            // still in use.
            q.finish();
            f.close();
        }
        QSqlDatabase::removeDatabase("pages");
        QVERIFY(addCode("备份后的"));
        QString kept, message;
        QCOMPARE(int(DbMaint::restore(file, db.dir(), &kept, &message)), int(DbMaint::Restore::Done));
        // An empty message means the restore gave no warning for the different page size.
        QVERIFY2(message.isEmpty(), qPrintable(message));
        QCOMPARE(codes("备份里的"), 1);
        QCOMPARE(codes("备份后的"), 0);
        QVERIFY(addCode("恢复后可以写"));
        // After restoring and writing, the database passes SQLite's integrity check.
        QCOMPARE(TestSql::lookupStr("PRAGMA integrity_check"), QString("ok"));
    }

    // An embedded database file of another program, or of a newer version, is refused.
    void foreignOrNewerFilesAreRefused() {
        SQLITE_FILE_ONLY();
        TestDb db;
        const QString good = db.dir() + "/good.back";
        QVERIFY(DbMaint::backup(good));
        const QString newer = db.dir() + "/newer.back";
        QVERIFY(QFile::copy(good, newer));
        const QString foreign = db.dir() + "/foreign.back";
        {
            QSqlDatabase f = QSqlDatabase::addDatabase("QSQLITE", "foreign");
            f.setDatabaseName(foreign);
            QVERIFY(f.open());
            QSqlQuery q(f);
            // A SQLite file with a table of its own and user_version 3 must be reported as
            // NotBackup.
            QVERIFY(q.exec("create table customers (id integer)"));
            QVERIFY(q.exec("PRAGMA user_version = 3"));
            f.close();
            f = QSqlDatabase();
        }
        QSqlDatabase::removeDatabase("foreign");
        {
            QSqlDatabase f = QSqlDatabase::addDatabase("QSQLITE", "newer");
            f.setDatabaseName(newer);
            QVERIFY(f.open());
            QSqlQuery q(f);
            // A real backup with user_version one above the program's schema version is reported
            // as TooNew, so the check reads user_version.
            QVERIFY(q.exec(QString("PRAGMA user_version = %1").arg(Database::schemaVersion() + 1)));
            f.close();
            f = QSqlDatabase();
        }
        QSqlDatabase::removeDatabase("newer");
        QCOMPARE(int(DbMaint::checkBackup(foreign)), int(DbMaint::BackupCheck::NotBackup));
        QCOMPARE(int(DbMaint::checkBackup(newer)), int(DbMaint::BackupCheck::TooNew));
    }

    // Another workstation in the middle of a change: the restore is refused and the database
    // stays as it was.
    void restoreWhileAnotherWorkstationWrites() {
        TestDb db;
        const QString file = db.dir() + "/dp20261201.back";
        QVERIFY(DbMaint::backup(file));
        QVERIFY(addCode("之后"));
        QSqlDatabase other = db.otherWorkstation("busy", 100);
        QVERIFY(other.isValid());
        QString kept, message;
        {
            QSqlQuery q(other);
            // On SQLite, "begin immediate" takes the write lock at once. The restore then meets an
            // open write transaction and reports InUse.
            QVERIFY(q.exec(other.driverName() == "QSQLITE" ? "begin immediate" : "begin"));
            QVERIFY(q.exec("insert into t_code(F_type, F_name) values ('dept', '另一台')"));
            QCOMPARE(int(DbMaint::restore(file, db.dir(), &kept, &message)), int(DbMaint::Restore::InUse));
            QCOMPARE(message, QString("数据库正在被使用！请确定已关闭其它使用该数据库程序！"));
            QVERIFY(q.exec("commit"));
        }
        other = QSqlDatabase();
        TestDb::closeWorkstation("busy");
        QVERIFY(Database::isOpen());
        QCOMPARE(codes("之后"), 1);
        // Both the row added after the backup and the other workstation's row are present, so the
        // refused restore changed nothing.
        QCOMPARE(codes("另一台"), 1);
    }

    // 确定 saves the folder, the frequency and the number of files kept; a missing folder is
    // created after the question.
    void saveSettings() {
        TestDb db;
        TFrmDataBack w;
        QCOMPARE(w.windowTitle(), QString("系统备份及恢复"));
        // The defaults are 30 files kept and frequency button 0.
        QCOMPARE(w.spnKeep->value(), 30);
        QCOMPARE(w.rgBackup->checkedId(), 0);
        const QString folder = db.dir() + "/新备份/子目录";
        w.edtPath->setText(folder);
        w.rgBackup->button(2)->click();
        w.spnKeep->setValue(7);
        // Answer 1 accepts the question about creating the folder. The two texts show the question
        // first and the success message after it.
        db.responder.answers.enqueue(1);
        w.btnOk->click();
        QCOMPARE(db.responder.texts(),
                 (QStringList{"当前目录" + folder + " 不存在，是否创建！", "当前软件设置更改成功！"}));
        QVERIFY(QDir(folder).exists());
        // The three settings are stored in three places: the folder in SysInfo, the frequency as
        // config/ibak in the ini file, and the count through DbMaint.
        QCOMPARE(TestSql::lookupStr("select F_BakPath from SysInfo"), folder);
        QCOMPARE(configIni().readInteger("config", "ibak", -1), 2);
        QCOMPARE(DbMaint::backupsToKeep(), 7);

        // declined: nothing saved, the focus back in the field
        db.responder.clear();
        w.edtPath->setText(db.dir() + "/另一个");
        w.rgBackup->button(1)->click();
        // Answer 2 declines the folder question. Only that question is shown, and ibak and the
        // folder keep the values saved above.
        db.responder.answers.enqueue(2);
        w.btnOk->click();
        QCOMPARE(db.responder.messages.size(), 1);
        QCOMPARE(configIni().readInteger("config", "ibak", -1), 2);
        QCOMPARE(TestSql::lookupStr("select F_BakPath from SysInfo"), folder);

        // an uncreatable folder
        db.responder.clear();
        w.edtPath->setText("/proc/forbidden/bak");
        w.btnOk->click();
        // Creating the folder fails. The message has kind 3, the same kind the wrong-password
        // refusal uses.
        QCOMPARE(db.responder.texts().last(), QString("目录/proc/forbidden/bak创建失败,请检测路径是否合法!"));
        QCOMPARE(db.responder.messages.last().kind, 3);
    }

    // The folder picker starts in the field's folder, or its nearest existing parent.
    void folderPicker() {
        TestDb db;
        TFrmDataBack w;
        w.edtPath->setText(db.dir() + "/missing/deeper");
        // The trailing space of the chosen folder is trimmed before it goes into the field.
        db.responder.fileNames.enqueue(db.dir() + "/chosen ");
        w.btnPath->click();
        QCOMPARE(w.edtPath->text(), db.dir() + "/chosen");
        // The start folder walks up to the nearest existing parent: db.dir()/missing/deeper gives
        // db.dir().
        QCOMPARE(TDlgSelectPath::startFolder(db.dir() + "/missing/deeper"), db.dir());
        QCOMPARE(TDlgSelectPath::startFolder(db.dir()), db.dir());
        db.responder.fileNames.enqueue(QString()); // cancelled: the field stays
        w.btnPath->click();
        QCOMPARE(w.edtPath->text(), db.dir() + "/chosen");
    }

    // 备份: one file per day; a second backup of the day asks before it replaces it.
    void backupFromTheWindow() {
        TestDb db;
        TFrmDataBack w;
        const QString folder = db.dir() + "/bak";
        w.edtPath->setText(folder);
        // The answers are used in the order asked: create the folder, then no to compaction.
        db.responder.answers << 1 << 2; // create the folder; no compaction
        w.btnBackup->click();
        const QString file = QDir(folder).filePath(DbMaint::backupFileName(QDate::currentDate()));
        QCOMPARE(db.responder.texts(), (QStringList{"当前目录" + folder + " 不存在，是否创建！",
                                                    "是否需要压缩当前数据库！", "数据备份成功！"}));
        QCOMPARE(int(DbMaint::checkBackup(file)), int(DbMaint::BackupCheck::Ok));
        const QByteArray first = readAll(file);

        QVERIFY(addCode("第二次"));
        db.responder.clear();
        // A second backup on the same day asks before replacing. Answer 2 keeps the day's file
        // byte for byte.
        db.responder.answers << 2; // keep the day's file
        w.btnBackup->click();
        QCOMPARE(db.responder.texts(),
                 QStringList{"备份文件 \"" + file + "\" 已经存在，\n真的要复盖当前备份吗？"});
        QCOMPARE(readAll(file), first);

        db.responder.clear();
        // Replacing writes a new file, which now holds the 第二次 row, so its bytes differ from the
        // first.
        db.responder.answers << 1 << 1; // replace it; compact
        w.btnBackup->click();
        QCOMPARE(db.responder.texts().last(), QString("数据备份成功！"));
        QVERIFY(readAll(file) != first);
        QVERIFY(Database::isOpen());
        QCOMPARE(codes("第二次"), 1);

        const QString dir = qEnvironmentVariable("LANHE_TEST_SHOTS");
        if (!dir.isEmpty())
            w.grab().save(dir + "/TFrmDataBack.png");
    }

    // The window opens centred on the main window.
    void opensCentredOnItsOwner() {
        TestDb db;
        QWidget owner;
        // an owner well inside the screen, so that keeping the window on screen moves nothing
        owner.setGeometry(QGuiApplication::primaryScreen()->availableGeometry().adjusted(20, 20, -20, -20));
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        TFrmDataBack w(&owner);
        CentreOnOwner(&w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QPoint off = w.frameGeometry().center() - owner.frameGeometry().center();
        // The two centres may differ by at most 4 pixels, counting x and y together.
        QVERIFY2(off.manhattanLength() <= 4, qPrintable(QString("%1,%2").arg(off.x()).arg(off.y())));
    }

    // The retention setting shows beside 备份, and the backup names the older backups it removed.
    void backupNamesTheBackupsItRemoved() {
        TestDb db;
        const QString folder = db.dir() + "/bak";
        QVERIFY(QDir().mkpath(folder));
        // Three empty files with old dates in their names.
        for (const char *old : {"dp20200101.back", "dp20200102.back", "dp20200103.back"}) {
            QFile f(QDir(folder).filePath(old));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        TFrmDataBack w;
        w.edtPath->setText(folder);
        w.spnKeep->setValue(2);
        QCOMPARE(w.lblKeep->text(), QString("（保留最近 2 个备份，更早的备份自动删除）"));
        db.responder.answers << 2; // no compaction
        w.btnBackup->click();
        // Three old files plus today's make four, and keep 2 removes the two oldest.
        // dp20200103.back and today's file remain, as the listing below shows.
        QCOMPARE(db.responder.texts().last(),
                 QString("数据备份成功！\n按“保留最近 2 个”的设置，已删除 2 个较早的备份：dp20200101.back、"
                         "dp20200102.back。"));
        QCOMPARE(QDir(folder).entryList({"dp*.back"}, QDir::Files, QDir::Name),
                 QStringList({"dp20200103.back", DbMaint::backupFileName(QDate::currentDate())}));
        w.spnKeep->setValue(0);
        // Zero switches the label to keeping every backup.
        QCOMPARE(w.lblKeep->text(), QString("（备份全部保留）"));
    }

    // A wrong password: the message, and no file is asked for.
    void restoreWithAWrongPassword() {
        TestDb db;
        QVERIFY(
            TestSql::exec("update OperList set F_PassWord = ? where F_Code = '000'", {SavePass("秘密 1")}));
        TFrmDataBack w;
        db.responder.inputs.enqueue("秘密1");
        w.btnRestore->click();
        QCOMPARE(db.responder.inputLabels, QStringList{"请输入您的登录密码（恢复数据要确认操作员本人）："});
        QCOMPARE(db.responder.texts(), QStringList{"对不起，登录密码错误，你没有恢复数据的权限！"});
        QCOMPARE(db.responder.messages.first().kind, 3);
        // The file dialog is never opened after a wrong password.
        QVERIFY(!db.responder.dialogTitles.contains("选择备份文件"));
        QCOMPARE(w.windowTitle(), QString("系统备份及恢复"));
        db.responder.clear();
        // An empty input means the prompt was cancelled, which shows no message at all.
        db.responder.inputs.enqueue(QString()); // cancelled
        w.btnRestore->click();
        QVERIFY(db.responder.messages.isEmpty());
    }

    // A restore replaces every record: without the rights to change and to delete the window
    // refuses it before asking for the password, and its button is off.
    void restoreNeedsTheRightsToChangeAndDelete() {
        TestDb db;
        // Operator 001 gets every right except delete.
        session().CurOperCode = "001";
        session().setAllPermissions(true);
        session().CanDelete = false;
        TFrmDataBack w;
        QVERIFY(!w.btnRestore->isEnabled());
        // Calling restoreNow directly shows that the refusal holds even without the disabled
        // button.
        w.restoreNow();
        QCOMPARE(db.responder.texts(), QStringList{"您没有删除记录的权限！"});
        // The refusal comes before the password prompt and the file dialog.
        QVERIFY(db.responder.inputs.isEmpty() && !db.responder.dialogTitles.contains("选择备份文件"));
    }

    // The restore through the window: the operator's own password, the question, the restored
    // content, then a damaged file refused with the database unchanged.
    void restoreFromTheWindow() {
        TestDb db;
        QVERIFY(
            TestSql::exec("update OperList set F_PassWord = ? where F_Code = '000'", {SavePass("秘密 1")}));
        QVERIFY(addCode("备份里的"));
        const QString file = db.dir() + "/dp20261201.back";
        QVERIFY(DbMaint::backup(file));
        QVERIFY(addCode("备份后的"));
        TFrmDataBack w;
        bool quit = false;
        // The quit hook is replaced so that a restart does not end the test run. It is reset to
        // nullptr at the end.
        TFrmDataBack::setQuitProgram([&quit] { quit = true; });
        db.responder.inputs.enqueue("秘密 1");
        db.responder.fileNames.enqueue(file);
        // Yes to losing the data since the last backup, no to the restart.
        db.responder.answers << 1 << 2; // go on; do not restart
        w.btnRestore->click();
        QCOMPARE(db.responder.texts(), (QStringList{"此操作将使上次备份以来的所有数据丢失，是否继续？",
                                                    "数据恢复成功,重新启动当前程序吗？"}));
        // The success message's details name the kept "恢复前-" copy.
        QVERIFY(db.responder.messages.last().details.contains("恢复前-"));
        QVERIFY(!quit);
        // After a successful restore the window title changes.
        QCOMPARE(w.windowTitle(), QString("数据备份及恢复"));
        QVERIFY(w.btnRestore->isEnabled());
        QCOMPARE(codes("备份里的"), 1);
        QCOMPARE(codes("备份后的"), 0);

        // a damaged file: refused before the question
        const QString bad = db.dir() + "/bad.back";
        QByteArray data = readAll(file);
        QVERIFY(writeAll(bad, data.left(data.size() / 2)));
        QVERIFY(addCode("损坏前"));
        db.responder.clear();
        db.responder.inputs.enqueue("秘密 1");
        db.responder.fileNames.enqueue(bad);
        w.btnRestore->click();
        // The half-length file is refused with a single message, before the question, and the 损坏前
        // row stays.
        QCOMPARE(db.responder.messages.size(), 1);
        QVERIFY(db.responder.messages.first().text.startsWith("恢复失败！\n"));
        QCOMPARE(codes("损坏前"), 1);

        // yes to the restart ends the program
        db.responder.clear();
        db.responder.inputs.enqueue("秘密 1");
        db.responder.fileNames.enqueue(file);
        db.responder.answers << 1 << 1;
        w.btnRestore->click();
        QVERIFY(quit);
        TFrmDataBack::setQuitProgram(nullptr);
    }

    // 压缩修复: the desktop and the other child windows close; the data stays and the connection
    // is open again.
    void compaction() {
        TestDb db;
        // 2000 padded rows are added and then deleted, leaving free space for compaction to
        // reclaim.
        for (int i = 0; i < 2000; ++i)
            QVERIFY(addCode(QString("临时%1 %2").arg(i).arg(QString(200, 'x'))));
        QVERIFY(TestSql::exec("delete from t_code where F_name like '临时%'"));
        QVERIFY(addCode("留下"));
        // The file size is measured only when the database is a local file.
        const qint64 before = TestDb::onServer() ? 0 : QFileInfo(db.path()).size();
        QMainWindow main;
        auto *area = new QMdiArea(&main);
        main.setCentralWidget(area);
        area->addSubWindow(new QWidget)->show();
        area->addSubWindow(new QWidget)->show();
        RunCompactCommand(&main);
        // Compaction closes every child window.
        QCOMPARE(area->subWindowList().size(), 0);
        QCOMPARE(db.responder.texts(), QStringList{"压缩数据库成功！"});
        QVERIFY(Database::isOpen());
        QCOMPARE(codes("留下"), 1);
        if (!TestDb::onServer())
            QVERIFY(QFileInfo(db.path()).size() < before);
    }
};

REGISTER_TEST(TestDataBack)
#include "tst_databack.moc"
