#include "core/dbaccess.h"
#include "maintenance/clearwindow.h"
#include "maintenance/dataclear.h"
#include "support/tablerows.h"
#include "support/testdb.h"
#include "support/testregistry.h"
#include "support/testsql.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QPushButton>
#include <QTest>

namespace {

// What the fixture puts into every table the clearing touches, counted by these reads.
const QStringList kWatched{
    "T_employee",
    "t_gongzuoJL",
    "T_HTrec",
    "T_PXrec",
    "t_KHrec",
    "T_DDrec",
    "T_QCrec",
    "T_TXrec",
    "t_ZJZrec",
    "t_JSZrec",
    "wg_ShengChanRec",
    "wg_shengchanJSrec",
    "wg_EnterOut where F_operFlag = -1",
    "wg_EnterOut where F_operFlag = 1",
    "wg_salaryREC",
    "wg_Month",
    "Sys_wgcols where F_tblName <> 'sys'",
    "Sys_wgcols where F_tblName = 'sys'",
    "wg_WorkingProduct",
    "T_code",
    "OperList",
    "SysInfo",
};

int count(const QString &watched) {
    return TestSql::lookupInt("select count(*) from " + watched);
}

// A row in each table of the clearing (two in wg_EnterOut: a deduction and an allowance), a
// month's wage table with its item copy, and a changed template item.
void fixture() {
    for (const char *t : {"T_employee", "t_gongzuoJL", "T_HTrec", "T_PXrec", "t_KHrec", "T_DDrec", "T_QCrec",
                          "T_TXrec", "t_ZJZrec", "t_JSZrec", "wg_ShengChanRec", "wg_shengchanJSrec",
                          "wg_salaryREC", "wg_WorkingProduct"})
        QVERIFY2(TestSql::exec(QString("insert into %1 default values").arg(t)), t);
    QVERIFY(TestSql::exec("insert into wg_EnterOut (F_Code, F_operFlag) values ('E1', -1)"));
    QVERIFY(TestSql::exec("insert into wg_EnterOut (F_Code, F_operFlag) values ('E1', 1)"));
    QVERIFY(TestSql::exec("insert into wg_Month (F_TableName) values ('202611')"));
    QVERIFY(TestSql::exec("insert into Sys_wgcols (F_tblName, F_code, F_name) values ('202611', 'f_gz101', "
                          "'日工资')"));
    QVERIFY(TestSql::exec("insert into T_code (F_type, F_name) values ('dept', '一车间')"));
    QVERIFY(TestSql::exec("update Sys_wgcols set F_name = '改过的名字', F_order = 999 where "
                          "F_tblName = 'sys' and F_code = 'f_gz101'"));
}

QMap<QString, int> counts() {
    QMap<QString, int> m;
    for (const QString &w : kWatched)
        m.insert(w, count(w));
    return m;
}

} // namespace

class TestDataClear : public QObject {
    Q_OBJECT
private slots:
    // Each box empties exactly its tables and leaves every other one as it was.
    void eachBoxClearsItsTables_data() {
        QTest::addColumn<int>("box");
        QTest::addColumn<QStringList>("emptied");
        QTest::newRow("员工档案资料") << int(dataclear::Employees) << QStringList{"T_employee"};
        QTest::newRow("员工工作经历") << int(dataclear::WorkHistory) << QStringList{"t_gongzuoJL"};
        QTest::newRow("员工合同档案") << int(dataclear::Contracts) << QStringList{"T_HTrec"};
        QTest::newRow("员工培训记录") << int(dataclear::Training) << QStringList{"T_PXrec"};
        QTest::newRow("员工考评记录") << int(dataclear::Assessments) << QStringList{"t_KHrec"};
        QTest::newRow("员工调动记录") << int(dataclear::Transfers) << QStringList{"T_DDrec"};
        QTest::newRow("员工奖惩记录") << int(dataclear::RewardsPenalties) << QStringList{"T_QCrec"};
        QTest::newRow("员工调薪记录") << int(dataclear::SalaryChanges) << QStringList{"T_TXrec"};
        QTest::newRow("员工暂住证") << int(dataclear::ResidencePermits) << QStringList{"t_ZJZrec"};
        QTest::newRow("员工计生证") << int(dataclear::BirthPermits) << QStringList{"t_JSZrec"};
        QTest::newRow("生产计件记录") << int(dataclear::PieceRecords) << QStringList{"wg_ShengChanRec"};
        QTest::newRow("生产计时记录") << int(dataclear::TimeRecords) << QStringList{"wg_shengchanJSrec"};
        QTest::newRow("应扣项目记录")
            << int(dataclear::Deductions) << QStringList{"wg_EnterOut where F_operFlag = -1"};
        QTest::newRow("应发项目记录")
            << int(dataclear::Allowances) << QStringList{"wg_EnterOut where F_operFlag = 1"};
        QTest::newRow("工资核算记录")
            << int(dataclear::WageTables)
            << QStringList{"wg_salaryREC", "wg_Month", "Sys_wgcols where F_tblName <> 'sys'"};
        QTest::newRow("工资项目") << int(dataclear::WageItems) << QStringList{};
        QTest::newRow("产品工序") << int(dataclear::Products) << QStringList{"wg_WorkingProduct"};
        QTest::newRow("选项设置") << int(dataclear::Codes) << QStringList{"T_code"};
    }
    void eachBoxClearsItsTables() {
        QFETCH(int, box);
        QFETCH(QStringList, emptied);
        TestDb db;
        fixture();
        const QMap<QString, int> before = counts();
        for (const QString &w : kWatched)
            QVERIFY2(before.value(w) > 0, qPrintable(w));
        const dataclear::Outcome out = dataclear::run({dataclear::Box(box)});
        QVERIFY(out.ok);
        QVERIFY(out.itemsReset);
        for (const QString &w : kWatched)
            QCOMPARE(count(w), emptied.contains(w) ? 0 : before.value(w));
    }

    // The reset of the wage items puts the template back to its defaults by code and keeps its
    // rows; clearing the wage tables with it removes the month's copy only.
    void wageItemResetKeepsTheTemplateRows() {
        TestDb db;
        fixture();
        const int sysRows = count("Sys_wgcols where F_tblName = 'sys'");
        const dataclear::Outcome out = dataclear::run({dataclear::WageTables, dataclear::WageItems});
        QVERIFY(out.ok && out.itemsReset);
        QCOMPARE(count("Sys_wgcols where F_tblName = 'sys'"), sysRows);
        QCOMPARE(count("Sys_wgcols where F_tblName <> 'sys'"), 0);
        QCOMPARE(TestSql::lookupStr(
                     "select F_name from Sys_wgcols where F_tblName = 'sys' and F_code = 'f_gz101'"),
                 QString("日工资"));
        QCOMPARE(TestSql::lookupInt(
                     "select F_order from Sys_wgcols where F_tblName = 'sys' and F_code = 'f_gz101'"),
                 113);
    }

    // A deletion that fails undoes every deletion before it: all or nothing.
    void failedDeletionRollsEverythingBack() {
        TestDb db;
        fixture();
        const QMap<QString, int> before = counts();
        QVERIFY(failWhen("no_month_delete", "before delete", "wg_Month", "", "refused"));
        TFrmDataClear w;
        w.btnAll->click();
        w.btnOk->click();
        QCOMPARE(counts(), before);
        QCOMPARE(db.responder.texts(), (QStringList{"数据清理，将删除所有列表框所选中的所有数据表的数据，\n"
                                                    "建议您在清理之前，备份当前数据，真的要清除当前数据吗？",
                                                    "操作失败，请检查连接..."}));
        QCOMPARE(db.responder.messages.last().kind, 3);
        QVERIFY(stopFailing("no_month_delete", "wg_Month"));
    }

    // A failing wage item reset is rolled back alone and reported; the clearing goes on.
    void failedResetDoesNotStopTheClearing() {
        TestDb db;
        fixture();
        QVERIFY(failWhen("no_item_update", "before update of F_name", "Sys_wgcols", "", "refused"));
        TFrmDataClear w;
        w.boxes.at(dataclear::PieceRecords)->setChecked(true);
        w.boxes.at(dataclear::WageItems)->setChecked(true);
        w.btnOk->click();
        QCOMPARE(count("wg_ShengChanRec"), 0);
        QCOMPARE(TestSql::lookupStr(
                     "select F_name from Sys_wgcols where F_tblName = 'sys' and F_code = 'f_gz101'"),
                 QString("改过的名字"));
        QCOMPARE(db.responder.texts().mid(1), (QStringList{"操作失败，请检查数据连接...", "数据清理成功！"}));
        QVERIFY(stopFailing("no_item_update", "Sys_wgcols"));
    }

    // Ticking 员工档案资料 ticks the nine sub-record boxes; unticking changes nothing else, and a
    // sub-record box unticked afterwards keeps its table.
    void employeeBoxTicksTheSubRecords() {
        TestDb db;
        fixture();
        TFrmDataClear w;
        QCOMPARE(w.boxes.size(), 18);
        for (QCheckBox *b : std::as_const(w.boxes))
            QVERIFY(!b->isChecked());
        w.boxes.at(dataclear::Employees)->click();
        for (int b = 0; b < w.boxes.size(); ++b)
            QCOMPARE(w.boxes.at(b)->isChecked(), b <= dataclear::BirthPermits);
        w.boxes.at(dataclear::Training)->click();
        w.boxes.at(dataclear::Employees)->click();
        w.boxes.at(dataclear::Employees)->click();
        QVERIFY(w.boxes.at(dataclear::Training)->isChecked()); // ticked again with the employees
        w.boxes.at(dataclear::Training)->click();
        w.btnOk->click();
        QCOMPARE(count("T_employee"), 0);
        QCOMPARE(count("t_JSZrec"), 0);
        QCOMPARE(count("T_PXrec"), 1);
        QCOMPARE(db.responder.texts().last(), QString("数据清理成功！"));
        QCOMPARE(w.result(), 0);

        const QString dir = qEnvironmentVariable("LANHE_TEST_SHOTS");
        if (!dir.isEmpty())
            w.grab().save(dir + "/TFrmDataClear.png");
    }

    // The change log's box clears the entries older than its day and keeps the rest; the clearing
    // of the log and each box that deleted rows leave an entry of their own. A day after today is
    // refused before anything is asked.
    void changeLogClearedBeforeADay() {
        TestDb db;
        fixture();
        for (const char *time : {"2024-12-31 23:59:59", "2025-01-01 00:00:00", "2025-06-30 08:00:00"})
            QVERIFY(TestSql::exec(
                QString("insert into sys_ChangeLog (F_Time, F_Kind) values ('%1', '修改')").arg(time)));
        TFrmDataClear w;
        w.cbLog->setChecked(true);
        w.dtpLog->setDate(QDate::currentDate().addDays(1));
        w.btnOk->click();
        QCOMPARE(db.responder.texts(), QStringList{QString("清理变更记录的日期不能晚于今天（%1）！")
                                                       .arg(QDate::currentDate().toString(Qt::ISODate))});
        QCOMPARE(count("sys_ChangeLog"), 3);

        db.responder.clear();
        w.dtpLog->setDate(QDate(2025, 1, 1));
        w.boxes.at(dataclear::PieceRecords)->setChecked(true);
        w.boxes.at(dataclear::Products)->setChecked(true);
        w.btnOk->click();
        QCOMPARE(db.responder.texts().last(), QString("数据清理成功！"));
        QCOMPARE(joinedRows("select F_Kind, F_Table, F_Field, F_Old from sys_ChangeLog order by F_ID"),
                 (QStringList{"修改|||", "修改|||", "数据清理||生产计件记录|1 条", "数据清理||产品工序|1 条",
                              "清理变更记录|sys_ChangeLog|早于 2025-01-01|1 条"}));
        QCOMPARE(count("wg_ShengChanRec"), 0);

        // a clearing that fails leaves the log as it was
        QVERIFY(failWhen("no_month_delete", "before delete", "wg_Month", "", "refused"));
        QCOMPARE(dataclear::run({dataclear::WageTables}, QDate::currentDate()).ok, false);
        QVERIFY(stopFailing("no_month_delete", "wg_Month"));
        QCOMPARE(count("sys_ChangeLog"), 5);
    }

    // Declining the question changes nothing; confirming with nothing ticked reports success.
    void questionDeclinedOrNothingTicked() {
        TestDb db;
        fixture();
        const QMap<QString, int> before = counts();
        TFrmDataClear w;
        w.btnAll->click();
        db.responder.answers.enqueue(2);
        w.btnOk->click();
        QCOMPARE(counts(), before);
        QCOMPARE(db.responder.messages.size(), 1);
        w.btnNone->click();
        db.responder.clear();
        w.btnOk->click();
        QCOMPARE(counts(), before);
        QCOMPARE(db.responder.texts().size(), 2);
        QCOMPARE(db.responder.texts().last(), QString("数据清理成功！"));
    }
};

REGISTER_TEST(TestDataClear)
#include "tst_dataclear.moc"
