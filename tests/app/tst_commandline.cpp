/*
 * Tests runCommandLine as a function call: run sends its standard output and error into strings,
 * and each test works in a temporary program directory with its own config.ini. Most tests build a
 * database with --init, then check exit codes and exact messages. Exit code 0 means done, 1 means
 * refused or failed, and 2 means the arguments were wrong. Between runs a test opens the database
 * directly to seed or check rows, and closes it again so the next run opens the file itself. The
 * LANHE_PASSWORD environment variable carries the operator's password into a run.
 */
#include "app/commandline.h"
#include "core/configini.h"
#include "core/database.h"
#include "support/testregistry.h"
#include "support/testsql.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <unistd.h>

namespace {

// One run's exit code and everything it wrote to each stream.
struct Run {
    int code = -1;
    QString out, err;
};

// Both text streams write into the returned Run's strings, so a test reads the output as text.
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
    // Test mode keeps QStandardPaths away from the user's real folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // init and cleanup both unset LANHE_PASSWORD, so a password set by one test cannot reach the
    // next.
    void init() { qunsetenv("LANHE_PASSWORD"); }
    void cleanup() {
        Database::close();
        qunsetenv("LANHE_PASSWORD");
    }

    // Bad arguments end with exit code 2, the problem and the usage; nothing is opened or made.
    void badArguments_data() {
        // Each row holds the arguments and the text the error output must begin with. For example,
        // "--init --frob" fails on the unknown argument even though --init is a valid command.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("problem");
        QTest::newRow("no command") << QStringList{"--db", "x"} << "没有给出命令。";
        QTest::newRow("unknown") << QStringList{"--init", "--frob"} << "不认识的参数：--frob";
        QTest::newRow("two commands")
            << QStringList{"--init", "--backup"} << "只能给出一个命令（--init 和 --backup）。";
        QTest::newRow("db without folder") << QStringList{"--init", "--db"} << "--db 后面缺少它的值。";
        QTest::newRow("month missing")
            << QStringList{"--recalc", "--db", "x"} << "--recalc 后面缺少月份（yyyyMM）。";
        QTest::newRow("option of another command")
            << QStringList{"--recalc", "202605", "--from", "2026-05-01"} << "--from 只用于 --new-month。";
        QTest::newRow("replace with recalc")
            << QStringList{"--recalc", "202605", "--replace"} << "--replace 只用于 --new-month。";
        QTest::newRow("operator without code")
            << QStringList{"--backup", "--operator", "--db", "x"} << "--operator 后面缺少它的值。";
    }
    void badArguments() {
        QFETCH(QStringList, args);
        QFETCH(QString, problem);
        QTemporaryDir dir;
        // config.ini is pointed into the temporary directory. The final empty listing therefore
        // proves that bad arguments write not even config.ini.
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
        // --help exits 0, and its output must name every command and option in this list.
        for (const char *c :
             {"--init", "--backup", "--restore", "--yes", "--copy-to-server", "--db", "--operator"})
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
        // The database file DodEdazod.mdb is created inside the folder given with --db.
        QCOMPARE(r.out.trimmed(), QString("已建立新的数据库：%1").arg(file));
        QVERIFY(Database::open(file).ok());
        // This row is inserted between the two runs. After the second --init exits 1, the row is
        // still present, proving the file was not rebuilt.
        QVERIFY(TestSql::exec("insert into t_code(F_type, F_name) values ('kept', '旧数据')"));
        Database::close();
        r = run({"--init", "--db", folder}, dir.path());
        QCOMPARE(r.code, 1);
        QCOMPARE(r.err.trimmed(), QString("数据库已经存在：%1，没有改动。").arg(file));
        QVERIFY(Database::open(file).ok());
        QCOMPARE(TestSql::lookupStr("select F_name from t_code where F_type = 'kept'"), QString("旧数据"));
    }

    // --restore replaces the database with a checked backup and keeps the replaced one; without
    // --yes and without a terminal to ask on it is refused, and a damaged file changes nothing.
    void restore() {
        QTemporaryDir dir;
        setConfigIniPath(dir.filePath("config.ini"));
        const QString folder = dir.filePath("company");
        QCOMPARE(run({"--init", "--db", folder}, dir.path()).code, 0);
        const QString dbFile = QDir(folder).filePath("DodEdazod.mdb");
        const QString backup = dir.filePath("dp20261201.back");
        QVERIFY(Database::open(dbFile).ok());
        QVERIFY(TestSql::exec("insert into t_code(F_type, F_name) values ('dept', '备份里的')"));
        // The backup holds only 备份里的. 备份后的 is added after the backup, so the two rows show which
        // state a restore leaves behind.
        QVERIFY(Database::backupTo(backup));
        QVERIFY(TestSql::exec("insert into t_code(F_type, F_name) values ('dept', '备份后的')"));
        Database::close();
        auto count = [&](const QString &name) {
            if (!Database::open(dbFile).ok())
                return -1;
            const int n = TestSql::lookupInt("select count(*) from t_code where F_name = ?", {name});
            Database::close();
            return n;
        };

        // A trailing --operator with no value is an argument error, giving 2.
        Run r = run({"--restore", backup, "--yes", "--operator"}, dir.path());
        QCOMPARE(r.code, 2);
        // --yes with --backup is also an argument error.
        r = run({"--backup", "--yes", "--db", folder}, dir.path());
        QCOMPARE(r.code, 2);
        QVERIFY(r.err.startsWith("--yes 只用于 --restore 和 --new-month。"));
        // The refusal without --yes is checked only when stdin is not a terminal, because with a
        // terminal the command would ask instead.
        if (!isatty(STDIN_FILENO)) {
            r = run({"--restore", backup, "--db", folder}, dir.path());
            QCOMPARE(r.code, 1);
            QCOMPARE(r.err.trimmed(),
                     QString("恢复会替换当前的全部数据：没有终端可以询问，请加上 --yes 确认。"));
            QCOMPARE(count("备份后的"), 1);
        }
        const QString bad = dir.filePath("bad.back");
        {
            QFile f(bad);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("SQLite format 3");
        }
        // The damaged file fails with 恢复失败！, and 备份后的 is still there afterwards.
        r = run({"--restore", bad, "--yes", "--db", folder}, dir.path());
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.startsWith("恢复失败！"));
        QCOMPARE(count("备份后的"), 1);

        // a restore replaces every record: the backup right alone is not enough
        QVERIFY(Database::open(dbFile).ok());
        QVERIFY(TestSql::exec("insert into PartList(F_Code, F_Name) values ('R2', '备份员')"));
        QVERIFY(TestSql::exec("insert into PartLimit(F_PartCode, F_LmtCode) values ('R2', '501')"));
        QVERIFY(TestSql::exec("insert into OperList(F_Code, F_Name, F_PartCode, F_new, F_edit, F_del) "
                              "values ('006', '备份员', 'R2', 1, 1, 0)"));
        Database::close();
        // Operator 006 belongs to R2 with F_del 0. The refusal names the missing delete right, and
        // nothing changes.
        r = run({"--restore", backup, "--yes", "--db", folder, "--operator", "006"}, dir.path());
        QCOMPARE(r.code, 1);
        QCOMPARE(r.err.trimmed(), QString("操作员“006”没有删除记录的权限。"));
        QCOMPARE(count("备份后的"), 1);

        // Run without --operator, the restore succeeds. The backup's row returns and the later row
        // is gone.
        r = run({"--restore", backup, "--yes", "--db", folder}, dir.path());
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.startsWith("已从 " + backup + " 恢复；恢复前的数据库保存为 " + folder + "/恢复前-"));
        QCOMPARE(count("备份里的"), 1);
        QCOMPARE(count("备份后的"), 0);
        // The replaced database is kept once, as 恢复前-*.back in the folder. Restoring that kept
        // file brings 备份后的 back.
        const QStringList kept = QDir(folder).entryList({"恢复前-*.back"});
        QCOMPARE(kept.size(), 1);
        r = run({"--restore", QDir(folder).filePath(kept.first()), "--yes", "--db", folder}, dir.path());
        QCOMPARE(r.code, 0);
        QCOMPARE(count("备份后的"), 1);
    }

    // --backup makes the day's backup as the automatic backup does, once a day; without a folder,
    // or for an operator who cannot log in, it fails with the reason.
    void backup() {
        QTemporaryDir dir;
        setConfigIniPath(dir.filePath("config.ini"));
        const QString folder = dir.filePath("company");
        QCOMPARE(run({"--init", "--db", folder}, dir.path()).code, 0);
        // A fresh database has no backup folder set, so the run exits 1 with the reason.
        Run r = run({"--backup", "--db", folder}, dir.path());
        QCOMPARE(r.code, 1);
        QCOMPARE(r.err.trimmed(), QString("没有设置备份目录，请在数据备份窗口中设置备份目录。"));

        const QString backups = dir.filePath("backups");
        QVERIFY(Database::open(QDir(folder).filePath("DodEdazod.mdb")).ok());
        QVERIFY(TestSql::exec("update SysInfo set f_BakPath = ?", {backups}));
        Database::close();
        // The expected name is dp plus today's date as yyyyMMdd plus .back, inside f_BakPath. For
        // example, dp20261201.back.
        const QString target =
            QDir(backups).filePath("dp" + QDate::currentDate().toString("yyyyMMdd") + ".back");
        r = run({"--backup", "--db", folder}, dir.path());
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out.trimmed(), QString("已备份到 %1").arg(target));
        QVERIFY(QFile::exists(target));
        // A second run on the same day exits 0, writes nothing and reports the existing file.
        r = run({"--backup", "--db", folder}, dir.path());
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out.trimmed(), QString("今天的备份已经存在：%1").arg(target));

        // An unknown operator code fails. A wrong LANHE_PASSWORD fails for the default operator
        // 000.
        r = run({"--backup", "--db", folder, "--operator", "999"}, dir.path());
        QCOMPARE(r.code, 1);
        QCOMPARE(r.err.trimmed(), QString("没有编号为“999”的操作员。"));
        qputenv("LANHE_PASSWORD", "wrong");
        r = run({"--backup", "--db", folder}, dir.path());
        QCOMPARE(r.code, 1);
        QCOMPARE(r.err.trimmed(), QString("操作员“000”的密码不对（密码放在环境变量 LANHE_PASSWORD 中）。"));
    }

    // Wrong passwords count across runs as in the login window: after four in a row the operator is
    // refused for a while, even with the right one. No run, refused or not, writes config.ini's
    // last operator.
    void failedPasswordsLockTheOperatorOut() {
        QTemporaryDir dir;
        setConfigIniPath(dir.filePath("config.ini"));
        // CurOperCode is set to 001 beforehand. The final read shows that no run, successful or
        // refused, overwrote it.
        configIni().writeString("Config", "CurOperCode", "001");
        const QString folder = dir.filePath("company");
        QCOMPARE(run({"--init", "--db", folder}, dir.path()).code, 0);
        QVERIFY(Database::open(QDir(folder).filePath("DodEdazod.mdb")).ok());
        QVERIFY(TestSql::exec("update SysInfo set f_BakPath = ?", {dir.filePath("backups")}));
        Database::close();
        // One successful run without a password comes first, followed by four wrong ones in a row.
        QCOMPARE(run({"--backup", "--db", folder}, dir.path()).code, 0);
        qputenv("LANHE_PASSWORD", "guess");
        for (int i = 0; i < 4; ++i)
            QCOMPARE(run({"--backup", "--db", folder}, dir.path()).err.trimmed(),
                     QString("操作员“000”的密码不对（密码放在环境变量 LANHE_PASSWORD 中）。"));
        qunsetenv("LANHE_PASSWORD"); // the right password, too late
        const Run r = run({"--backup", "--db", folder}, dir.path());
        QCOMPARE(r.code, 1);
        // The fifth attempt is refused with the right password, and the message gives the count of
        // 4 and the wait of 5 minutes.
        QCOMPARE(r.err.trimmed(), QString("操作员“000”的密码已连续输错 4 次，请 5 分钟后再试。"));
        QCOMPARE(configIni().readString("Config", "CurOperCode", ""), QString("001"));
    }

    // 结账 and 反结账 from the command line: a closed month refuses its recalculation and its
    // rebuild, naming who closed it; reopening needs the right 结账管理.
    void closingFromTheCommandLine() {
        QTemporaryDir dir;
        setConfigIniPath(dir.filePath("config.ini"));
        const QString folder = dir.filePath("company");
        QCOMPARE(run({"--init", "--db", folder}, dir.path()).code, 0);
        QVERIFY(Database::open(QDir(folder).filePath("DodEdazod.mdb")).ok());
        QVERIFY(TestSql::exec("insert into t_employee(F_code, F_name, F_dept, F_gongZI) values ('E1', "
                              "'张三', '一车间', 2000)"));
        // a clerk who may recalculate but not reopen
        QVERIFY(TestSql::exec("insert into PartList(F_Code, F_Name) values ('R1', '制表员')"));
        // Operator 005 in role R1 holds right 305. With it, 005 can close the month but, as shown
        // further on, cannot reopen it.
        QVERIFY(TestSql::exec("insert into PartLimit(F_PartCode, F_LmtCode) values ('R1', '305')"));
        QVERIFY(TestSql::exec("insert into OperList(F_Code, F_Name, F_PartCode, F_new, F_edit, F_del) "
                              "values ('005', '制表员', 'R1', 1, 1, 1)"));
        Database::close();
        // Closing a month whose wage table does not exist names the missing month.
        QCOMPARE(run({"--close", "202605", "--db", folder}, dir.path()).err.trimmed(),
                 QString("2026年05月的工资表不存在。"));
        QCOMPARE(run({"--new-month", "202605", "--source", "register", "--db", folder}, dir.path()).code, 0);
        Run r = run({"--close", "202605", "--operator", "005", "--db", folder}, dir.path());
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out.trimmed(), QString("2026年05月工资表已结账。"));
        // The verbs match refused by index: --recalc is refused with 重新计算, and --new-month
        // --replace with 重建. Each message also names 制表员, the operator who closed the month.
        const QStringList refusedVerbs = {"重新计算", "重建"};
        const QList<QStringList> refused = {{"--recalc", "202605"},
                                            {"--new-month", "202605", "--replace", "--source", "register"}};
        for (int i = 0; i < refused.size(); ++i) {
            r = run(refused.at(i) + QStringList{"--db", folder}, dir.path());
            QCOMPARE(r.code, 1);
            QVERIFY2(r.err.startsWith("2026年05月工资表已于") &&
                         r.err.contains("由制表员结账，不能" + refusedVerbs.at(i) + "。"),
                     qPrintable(r.err));
        }
        r = run({"--reopen", "202605", "--operator", "005", "--db", folder}, dir.path());
        QCOMPARE(r.code, 1);
        QCOMPARE(r.err.trimmed(), QString("操作员“005”没有执行此命令的权限。"));
        // The default operator may reopen where 005 may not.
        r = run({"--reopen", "202605", "--db", folder}, dir.path());
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out.trimmed(), QString("2026年05月工资表已反结账。"));
        // After reopening, recalculation works again. A second reopen is refused because the month
        // is no longer closed.
        QCOMPARE(run({"--recalc", "202605", "--db", folder}, dir.path()).code, 0);
        QCOMPARE(run({"--reopen", "202605", "--db", folder}, dir.path()).err.trimmed(),
                 QString("2026年05月工资表没有结账，不需要反结账。"));
    }

    // A month made and recalculated from the command line as the windows do it; bad months,
    // periods and sources are refused before anything is written.
    void monthFromTheCommandLine() {
        QTemporaryDir dir;
        setConfigIniPath(dir.filePath("config.ini"));
        const QString folder = dir.filePath("company");
        QCOMPARE(run({"--init", "--db", folder}, dir.path()).code, 0);
        QVERIFY(Database::open(QDir(folder).filePath("DodEdazod.mdb")).ok());
        QVERIFY(TestSql::exec("insert into t_employee(F_code, F_name, F_dept, F_gongZI) values "
                              "('E1', '张三', '一车间', 2000.5), ('E2', '李四', '二车间', 1800)"));
        Database::close();

        struct Refusal {
            QStringList args;
            QString message;
        };
        // Each refusal exits 1 before anything is written. The tax month must fall between the
        // wage month and twelve months later. For 202605 that range is 202605 to 202705, so both
        // 202604 and 202706 are refused.
        const QList<Refusal> refusals{
            {{"--new-month", "202613"}, "“202613”不是月份，请写成 yyyyMM，例如 202605。"},
            {{"--new-month", "202605", "--from", "2026-05-31", "--to", "2026-05-01"},
             "计件工资统计时段的截止日期不能早于开始日期。"},
            {{"--new-month", "202605", "--from", "5/1/2026"}, "日期请写成 yyyy-MM-dd，例如 2026-05-01。"},
            {{"--new-month", "202605", "--source", "bank"},
             "--source 只能是 piece、register 或 copy:yyyyMM，而不是“bank”。"},
            {{"--new-month", "202605", "--tax-month", "2026-06"},
             "税款所属月份“2026-06”不是有效的年月（yyyyMM）。"},
            {{"--new-month", "202605", "--tax-month", "202604"},
             "2026年05月工资表的税款所属月份只能是2026年05月至2027年05月中的一个月（发放工资的月份），"
             "而不是2026年04月。"},
            {{"--new-month", "202605", "--tax-month", "202706"},
             "2026年05月工资表的税款所属月份只能是2026年05月至2027年05月中的一个月（发放工资的月份），"
             "而不是2027年06月。"},
            {{"--recalc", "202605"}, "2026年05月的工资表不存在。"},
            {{"--recalc", "202605", "--times", "0"}, "--times 应是 1 到 10 的整数。"},
        };
        for (const Refusal &f : refusals) {
            const Run r = run(f.args + QStringList{"--db", folder}, dir.path());
            QCOMPARE(r.code, 1);
            QCOMPARE(r.err.trimmed(), f.message);
        }

        Run r = run({"--new-month", "202605", "--source", "register", "--db", folder}, dir.path());
        QCOMPARE(r.code, 0);
        // Without --tax-month the tax month is the next month, 202606. The production period
        // covers the whole of May.
        QCOMPARE(r.out.trimmed(), QString("已建立2026年05月工资表：2 行，生产期间 2026-05-01 至 2026-05-31，"
                                          "税款所属月份 2026年06月。"));
        r = run({"--new-month", "202605", "--db", folder}, dir.path());
        QCOMPARE(r.code, 1);
        QCOMPARE(r.err.trimmed(), QString("2026年05月的工资表已经存在；要重新建立请加 --replace。"));
        r = run({"--recalc", "202605", "--times", "2", "--db", folder}, dir.path());
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.startsWith("已重新计算2026年05月工资表 2 次：2 行"), qPrintable(r.out));
        // a later pass that fails says the earlier ones were saved
        QVERIFY(Database::open(QDir(folder).filePath("DodEdazod.mdb")).ok());
        // f_gz110 becomes a formula item that adds 1 on each pass. The trigger aborts any update
        // that would make it 2 or more. With --times 3, pass 1 (0 to 1) is saved and pass 2
        // aborts, which the check of 1 for E1 confirms.
        QVERIFY(TestSql::exec("update Sys_wgcols set F_flag = 1, F_expression = 'f_gz110 + 1' "
                              "where F_tblName = 'sys' and F_code = 'f_gz110'"));
        QVERIFY(TestSql::exec("create trigger stop_second before update of F_gz110 on wg_salaryREC "
                              "when new.F_gz110 >= 2 begin select raise(abort, '第二次'); end"));
        Database::close();
        r = run({"--recalc", "202605", "--times", "3", "--db", folder}, dir.path());
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.startsWith("第 2 次重新计算失败，这一次没有改动；前 1 次的结果已经保存。"),
                 qPrintable(r.err));
        QVERIFY(Database::open(QDir(folder).filePath("DodEdazod.mdb")).ok());
        QCOMPARE(TestSql::lookupInt("select F_gz110 from wg_salaryREC where F_Code = 'E1'"), 1);
        // The trigger and the item are restored so later runs calculate normally.
        QVERIFY(TestSql::exec("drop trigger stop_second"));
        QVERIFY(TestSql::exec("update Sys_wgcols set F_flag = 0, F_expression = '' "
                              "where F_tblName = 'sys' and F_code = 'f_gz110'"));
        Database::close();
        QVERIFY(Database::open(QDir(folder).filePath("DodEdazod.mdb")).ok());
        // E1's F_gz200 holds 2000.5, the F_gongZI given in the register.
        QCOMPARE(TestSql::lookupStr("select F_gz200 from wg_salaryREC where F_Code = 'E1'").toDouble(),
                 2000.5);
        // an operator who may make months but not delete rows, and 李四 leaves the company
        QVERIFY(TestSql::exec("insert into PartList(F_Code, F_Name) values ('R1', '制表员')"));
        QVERIFY(TestSql::exec("insert into PartLimit(F_PartCode, F_LmtCode) values ('R1', '305')"));
        QVERIFY(TestSql::exec("insert into OperList(F_Code, F_Name, F_PartCode, F_new, F_edit, F_del) "
                              "values ('005', '制表员', 'R1', 1, 1, 0)"));
        // With F_useFlag 1 set on E2, a rebuild from the register yields 1 row instead of 2.
        QVERIFY(TestSql::exec("update t_employee set F_useFlag = 1 where F_code = 'E2'"));
        Database::close();
        const auto rows = [&folder] {
            // QVERIFY returns nothing on failure, so it runs inside its own void lambda. The outer
            // lambda still returns the row count.
            [&] { QVERIFY(Database::open(QDir(folder).filePath("DodEdazod.mdb")).ok()); }();
            const int n = TestSql::lookupInt("select count(*) from wg_salaryREC where F_Month = '202605'");
            Database::close();
            return n;
        };
        // nothing is deleted by a copy of the month itself or of a month without rows
        const QList<Refusal> replaceRefusals{
            {{"--new-month", "202605", "--replace", "--source", "copy:202605"},
             "模板工资表就是要创建的2026年05月工资表，请选择另一个月份的工资表作为模板。"},
            {{"--new-month", "202605", "--replace", "--source", "copy:202601"},
             "模板工资表2026年01月工资表不存在或其中没有工资记录，没有改动。"},
            {{"--new-month", "202605", "--replace", "--source", "register", "--operator", "005"},
             "操作员“005”没有删除记录的权限，不能重新建立工资表。"},
        };
        for (const Refusal &f : replaceRefusals) {
            r = run(f.args + QStringList{"--db", folder}, dir.path());
            QCOMPARE(r.code, 1);
            QCOMPARE(r.err.trimmed(), f.message);
            // After each refusal the month still has its 2 rows.
            QCOMPARE(rows(), 2);
        }
        // a rebuild that leaves fewer rows than it removes is kept only when confirmed
        if (!isatty(STDIN_FILENO)) {
            r = run({"--new-month", "202605", "--replace", "--source", "register", "--db", folder},
                    dir.path());
            QCOMPARE(r.code, 1);
            QCOMPARE(
                r.err.trimmed(),
                QString("重建后的2026年05月工资表只有 1 行，原来有 2 行。没有改动；确认要重建请加 --yes。"));
            QCOMPARE(rows(), 2);
        }
        // wages paid in the wage month itself
        r = run({"--new-month", "202605", "--replace", "--yes", "--source", "register", "--tax-month",
                 "202605", "--db", folder},
                dir.path());
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.startsWith("已建立2026年05月工资表：1 行"), qPrintable(r.out + r.err));
        QVERIFY2(r.out.trimmed().endsWith("税款所属月份 2026年05月。"), qPrintable(r.out));
        QCOMPARE(rows(), 1);
        QVERIFY(Database::open(QDir(folder).filePath("DodEdazod.mdb")).ok());
        QCOMPARE(TestSql::lookupStr("select F_TaxMonth from wg_Month where F_TableName = '202605'"),
                 QString("202605"));
        Database::close();
    }
};

REGISTER_TEST(TestCommandLine)
#include "tst_commandline.moc"
