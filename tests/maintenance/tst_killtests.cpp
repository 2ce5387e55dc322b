#include "core/database.h"
#include "core/dbmaint.h"
#include "support/testdb.h"
#include "support/testregistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

// Each maintenance operation runs in a helper process with the program's own code and is killed
// at a random moment, 20 times. Afterwards the database must open, pass its check and hold either
// everything it held before the operation or, when the operation had finished, its effect.
namespace {

constexpr int kKills = 20;

// What a database holds, as a few numbers that any lost or half-written change alters.
QList<qint64> fingerprint() {
    QList<qint64> fp;
    for (const char *sql :
         {"select count(*) from t_code", "select coalesce(sum(length(F_name)), 0) from t_code",
          "select count(*) from T_employee", "select count(*) from wg_ShengChanRec",
          "select count(*) from wg_EnterOut", "select count(*) from wg_WorkingProduct",
          "select count(*) from Sys_wgcols"}) {
        QSqlQuery q(Database::db());
        if (!q.exec(QLatin1String(sql)) || !q.next())
            return {};
        fp << q.value(0).toLongLong();
    }
    return fp;
}

QString fpText(const QList<qint64> &fp) {
    QStringList parts;
    for (qint64 v : fp)
        parts << QString::number(v);
    return parts.join(QLatin1Char(','));
}

bool run(const QString &sql, const QVariantList &binds = {}) {
    QSqlQuery q(Database::db());
    q.prepare(sql);
    for (const QVariant &b : binds)
        q.addBindValue(b);
    if (q.exec())
        return true;
    qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return false;
}

// Fills the open database with enough rows that each operation takes a while.
bool fill() {
    bool ok = run("insert into t_code(F_type, F_name) values ('dept', '部门甲乙丙丁戊己庚辛壬癸')") &&
              run("insert into T_employee (F_code, F_name, F_dept) values ('E1', '张三', '一车间')") &&
              run("insert into wg_ShengChanRec (F_EmpCode, F_EmpName) values ('E1', '张三')") &&
              run("insert into wg_EnterOut (F_Code, F_operFlag) values ('E1', -1)") &&
              run("insert into wg_EnterOut (F_Code, F_operFlag) values ('E1', 1)");
    for (int i = 0; ok && i < 9; ++i)
        ok = run("insert into t_code(F_type, F_name) select F_type, F_name || 'x' from t_code") &&
             run("insert into wg_ShengChanRec (F_EmpCode, F_EmpName) select F_EmpCode, F_EmpName from "
                 "wg_ShengChanRec") &&
             (i >= 7 || run("insert into T_employee (F_code, F_name, F_dept) select F_code || '1', F_name, "
                            "F_dept from T_employee"));
    return ok;
}

// The databases of one engine: the one the helper works on, reset to the pristine content before
// each run.
class Bench {
public:
    explicit Bench(const QString &dir) : m_dir(dir) {}
    ~Bench() {
        Database::close();
        if (TestDb::onServer()) {
            for (const QString &n : {work(), pristine()})
                TestDb::serverAdmin(QStringLiteral("drop database if exists %1 with (force)").arg(n));
            QSqlDatabase::database("kill-admin", false).close();
            QSqlDatabase::removeDatabase("kill-admin");
        }
    }
    QString folder(const QString &name) const {
        QDir(m_dir).mkpath(name);
        return QDir(m_dir).filePath(name);
    }
    QString work() const {
        return TestDb::onServer()
                   ? QStringLiteral("lanhe_kill_%1_work").arg(QCoreApplication::applicationPid())
                   : folder("work") + "/DodEdazod.mdb";
    }
    QString pristine() const {
        return TestDb::onServer()
                   ? QStringLiteral("lanhe_kill_%1_pristine").arg(QCoreApplication::applicationPid())
                   : folder("pristine") + "/DodEdazod.mdb";
    }
    // The helper's name for the work database.
    QString target() const { return TestDb::onServer() ? "pg:" + work() : work(); }

    bool open(const QString &db, bool create = false) const {
        return TestDb::onServer() ? Database::openServer(TestDb::server(db), create).ok()
                                  : Database::open(db, create).ok();
    }
    bool makePristine() {
        if (TestDb::onServer() && !TestDb::serverAdmin("create database " + pristine()))
            return false;
        if (!open(pristine(), true) || !fill())
            return false;
        m_pristine = fingerprint();
        Database::close();
        return !m_pristine.isEmpty();
    }
    // The work database as the pristine one.
    bool reset() {
        Database::close();
        if (TestDb::onServer()) {
            return waitIdle() && TestDb::serverAdmin("drop database if exists " + work() + " with (force)") &&
                   TestDb::serverAdmin("create database " + work() + " template " + pristine());
        }
        QDir(folder("work")).removeRecursively();
        return QFile::copy(pristine(), work());
    }
    // On the server: waits until the sessions of a killed helper are gone.
    bool waitIdle() {
        if (!TestDb::onServer())
            return true;
        QSqlDatabase admin = QSqlDatabase::contains("kill-admin")
                                 ? QSqlDatabase::database("kill-admin")
                                 : Database::addServerConnection("kill-admin", TestDb::server("postgres"));
        if (!admin.isOpen() && !admin.open())
            return false;
        for (int i = 0; i < 500; ++i) {
            QSqlQuery q(admin);
            q.prepare("select count(*) from pg_stat_activity where datname = ?");
            q.addBindValue(work());
            if (!q.exec() || !q.next())
                return false;
            if (q.value(0).toInt() == 0)
                return true;
            QThread::msleep(10);
        }
        return false;
    }
    // Opens the work database after a run and checks it; its fingerprint, empty when it fails.
    QList<qint64> check() {
        if (!waitIdle() || !open(work()))
            return {};
        if (!TestDb::onServer()) {
            QSqlQuery q(Database::db());
            if (!q.exec("PRAGMA integrity_check") || !q.next() || q.value(0).toString() != "ok")
                return {};
        }
        return fingerprint();
    }
    const QList<qint64> &pristineFp() const { return m_pristine; }

private:
    QString m_dir;
    QList<qint64> m_pristine;
};

struct Outcome {
    bool finished = false; // the helper printed DONE
    bool ready = false;
};

QString helper() {
    return QDir(QCoreApplication::applicationDirPath()).filePath("maint_killhelper");
}

// Runs the helper and kills it killAfterMs after it reported READY (never, when negative).
Outcome runHelper(const QStringList &args, int killAfterMs, qint64 *elapsed = nullptr) {
    Outcome out;
    QProcess p;
    p.start(helper(), args);
    if (!p.waitForStarted())
        return out;
    QByteArray text;
    while (!text.contains("READY\n") && p.waitForReadyRead(10000))
        text += p.readAllStandardOutput();
    out.ready = text.contains("READY\n");
    QElapsedTimer clock;
    clock.start();
    if (killAfterMs >= 0) {
        if (!p.waitForFinished(killAfterMs))
            p.kill();
    }
    p.waitForFinished(60000);
    if (elapsed)
        *elapsed = clock.elapsed();
    text += p.readAllStandardOutput();
    out.finished = text.contains("DONE\n");
    if (killAfterMs < 0 && !out.finished)
        qWarning("helper: %s", p.readAllStandardError().constData());
    return out;
}

} // namespace

class TestKillTests : public QObject {
    Q_OBJECT
private slots:
    void killedAtRandomMoments_data() {
        QTest::addColumn<QString>("op");
        QTest::newRow("backup") << "backup";
        QTest::newRow("restore") << "restore";
        QTest::newRow("compact") << "compact";
        QTest::newRow("clear") << "clear";
        QTest::newRow("import") << "import";
    }
    void killedAtRandomMoments() {
        QFETCH(QString, op);
        QVERIFY2(QFile::exists(helper()), qPrintable(helper()));
        TestDb db;
        Database::close();
        Bench bench(db.dir());
        QVERIFY(bench.makePristine());
        const QList<qint64> before = bench.pristineFp();
        // every cleared table empty; the wage item template stays
        const QList<qint64> cleared{0, 0, 0, 0, 0, 0, before.last()};
        // the import's 20,000 processes, all of them
        QList<qint64> imported = before;
        imported[5] += 20000;

        // the restore's backup: the pristine content without half of its codes
        const QString backupFile = bench.folder("backups") + "/dp20261201.back";
        QList<qint64> restored;
        if (op == "restore") {
            QVERIFY(bench.reset());
            QVERIFY(bench.open(bench.work()));
            QVERIFY(run("delete from t_code where F_ID % 2 = 0"));
            restored = fingerprint();
            QString error;
            QVERIFY2(DbMaint::backup(backupFile, &error), qPrintable(error));
            Database::close();
        }
        const QString backupTarget = bench.folder("out") + "/dp20261202.back";
        QStringList args{op, bench.target()};
        if (op == "restore")
            args << backupFile;
        if (op == "backup")
            args << backupTarget;

        // how long one whole run takes
        QVERIFY(bench.reset());
        qint64 whole = 0;
        QVERIFY(runHelper(args, -1, &whole).finished);
        QVERIFY(bench.waitIdle());

        // the kill times are random; the seed is printed so that a failing run can be repeated
        // with LANHE_KILL_SEED=<seed>
        bool seeded = false;
        quint32 seed = qEnvironmentVariable("LANHE_KILL_SEED").toUInt(&seeded);
        if (!seeded)
            seed = quint32(QDateTime::currentMSecsSinceEpoch());
        qInfo("%s: kill times from seed %u", qPrintable(op), seed);
        QRandomGenerator random(seed);
        int during = 0;
        for (int i = 0; i < kKills; ++i) {
            QVERIFY(bench.reset());
            QDir(bench.folder("out")).removeRecursively();
            for (const QString &f : QDir(bench.folder("backups")).entryList({"恢复前-*"}))
                QFile::remove(bench.folder("backups") + "/" + f);
            const int at = random.bounded(int(whole * 12 / 10) + 1);
            const Outcome o = runHelper(args, at);
            QVERIFY(o.ready);
            if (!o.finished)
                ++during;
            const QList<qint64> after = bench.check();
            const QString where = QString("%1, kill %2 at %3 ms of %4: %5")
                                      .arg(op)
                                      .arg(i)
                                      .arg(at)
                                      .arg(whole)
                                      .arg(fpText(after));
            QVERIFY2(!after.isEmpty(), qPrintable(where));
            if (op == "backup" || op == "compact") {
                QVERIFY2(after == before, qPrintable(where));
            } else if (op == "clear") {
                QVERIFY2(after == before || after == cleared, qPrintable(where));
                if (o.finished)
                    QVERIFY2(after == cleared, qPrintable(where));
            } else if (op == "import") {
                QVERIFY2(after == before || after == imported, qPrintable(where));
                if (o.finished)
                    QVERIFY2(after == imported, qPrintable(where));
            } else {
                QVERIFY2(after == before || after == restored, qPrintable(where));
                if (o.finished)
                    QVERIFY2(after == restored, qPrintable(where));
            }
            if (op == "backup") {
                // the day's file is either absent or a whole, checked backup
                if (o.finished || QFile::exists(backupTarget))
                    QVERIFY2(DbMaint::checkBackup(backupTarget) == DbMaint::BackupCheck::Ok,
                             qPrintable(where));
            }
            if (op == "restore" && o.finished) {
                const QString keptFolder =
                    TestDb::onServer() ? bench.folder("backups") : bench.folder("work");
                const QStringList kept = QDir(keptFolder).entryList({"恢复前-*.back"});
                QCOMPARE(kept.size(), 1);
                QVERIFY(DbMaint::checkBackup(keptFolder + "/" + kept.first()) == DbMaint::BackupCheck::Ok);
            }
            Database::close();
        }
        // a loaded machine may run the whole operation before every kill: the outcome of each kill
        // was still checked, so such a run passes and says so
        qInfo("%s: %d kills, %d during the operation (%lld ms a whole run), %d after it had finished%s",
              qPrintable(op), kKills, during, whole, kKills - during,
              during == 0 ? " (no kill landed during it this time)" : "");
    }
};

REGISTER_TEST(TestKillTests)
#include "tst_killtests.moc"
