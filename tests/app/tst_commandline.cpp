#include "app/commandline.h"
#include "core/configini.h"
#include "core/database.h"
#include "core/datadm.h"
#include "support/testregistry.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

namespace {

struct Run {
    int code = -1;
    QString out, err;
};

Run run(const QStringList &args, const QString &programDir) {
    Run r;
    QTextStream out(&r.out), err(&r.err);
    r.code = runCommandLine(args, programDir, out, err);
    return r;
}

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void init() { qunsetenv("LANHE_PASSWORD"); }
    void cleanup() {
        Database::close();
        qunsetenv("LANHE_PASSWORD");
    }

    // Bad arguments end with exit code 2, the problem and the usage; nothing is opened or made.
    void badArguments_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("problem");
        QTest::newRow("no command") << QStringList{"--db", "x"} << "没有给出命令。";
        QTest::newRow("unknown") << QStringList{"--init", "--frob"} << "不认识的参数：--frob";
        QTest::newRow("two commands")
            << QStringList{"--init", "--backup"} << "只能给出一个命令（--init 和 --backup）。";
        QTest::newRow("db without folder") << QStringList{"--init", "--db"} << "--db 后面缺少它的值。";
        QTest::newRow("operator without code")
            << QStringList{"--backup", "--operator", "--db", "x"} << "--operator 后面缺少它的值。";
    }
    void badArguments() {
        QFETCH(QStringList, args);
        QFETCH(QString, problem);
        QTemporaryDir dir;
        setConfigIniPath(dir.filePath("config.ini"));
        const Run r = run(args, dir.path());
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.startsWith(problem), qPrintable(r.err));
        QVERIFY(r.err.contains("用法：lanhehr"));
        QVERIFY(r.out.isEmpty());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), QStringList{});
    }

    void help() {
        QTemporaryDir dir;
        const Run r = run({"--help"}, dir.path());
        QCOMPARE(r.code, 0);
        for (const char *c : {"--init", "--backup", "--copy-to-server", "--db", "--operator"})
            QVERIFY2(r.out.contains(QLatin1String(c)), c);
    }

    // --init makes a database once; a second --init leaves it as it is.
    void initMakesADatabaseOnce() {
        QTemporaryDir dir;
        setConfigIniPath(dir.filePath("config.ini"));
        const QString folder = dir.filePath("company");
        const QString file = QDir(folder).filePath("DodEdazod.mdb");
        Run r = run({"--init", "--db", folder}, dir.path());
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out.trimmed(), QString("已建立新的数据库：%1").arg(file));
        QVERIFY(Database::open(file).ok());
        QVERIFY(TdmData::ExecSqlQuiet("insert into t_code(F_type, F_name) values ('kept', '旧数据')"));
        Database::close();
        r = run({"--init", "--db", folder}, dir.path());
        QCOMPARE(r.code, 1);
        QCOMPARE(r.err.trimmed(), QString("数据库已经存在：%1，没有改动。").arg(file));
        QVERIFY(Database::open(file).ok());
        QCOMPARE(TdmData::LookupStr("select F_name from t_code where F_type = 'kept'"), QString("旧数据"));
    }

    // --backup makes the day's backup as the automatic backup does, once a day; without a folder,
    // or for an operator who cannot log in, it fails with the reason.
    void backup() {
        QTemporaryDir dir;
        setConfigIniPath(dir.filePath("config.ini"));
        const QString folder = dir.filePath("company");
        QCOMPARE(run({"--init", "--db", folder}, dir.path()).code, 0);
        Run r = run({"--backup", "--db", folder}, dir.path());
        QCOMPARE(r.code, 1);
        QCOMPARE(r.err.trimmed(), QString("没有设置备份目录，请在数据备份窗口中设置备份目录。"));

        const QString backups = dir.filePath("backups");
        QVERIFY(Database::open(QDir(folder).filePath("DodEdazod.mdb")).ok());
        QVERIFY(TdmData::ExecSqlQuiet("update SysInfo set f_BakPath = ?", {backups}));
        Database::close();
        const QString target =
            QDir(backups).filePath("dp" + QDate::currentDate().toString("yyyyMMdd") + ".back");
        r = run({"--backup", "--db", folder}, dir.path());
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out.trimmed(), QString("已备份到 %1").arg(target));
        QVERIFY(QFile::exists(target));
        r = run({"--backup", "--db", folder}, dir.path());
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out.trimmed(), QString("今天的备份已经存在：%1").arg(target));

        r = run({"--backup", "--db", folder, "--operator", "999"}, dir.path());
        QCOMPARE(r.code, 1);
        QCOMPARE(r.err.trimmed(), QString("没有编号为“999”的操作员。"));
        qputenv("LANHE_PASSWORD", "wrong");
        r = run({"--backup", "--db", folder}, dir.path());
        QCOMPARE(r.code, 1);
        QCOMPARE(r.err.trimmed(), QString("操作员“000”的密码不对（密码放在环境变量 LANHE_PASSWORD 中）。"));
    }
};

REGISTER_TEST(TestCommandLine)
#include "tst_commandline.moc"
