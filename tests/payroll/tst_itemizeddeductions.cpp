/*
 * Tests the special additional deductions: the save checks in special::checkForSave, the
 * TfrmSpecialEdit editor and the TfrmSpecialDeductions list. Each slot starts from a fresh TestDb
 * holding two employees, E1 and E2, and one stored record for E2 in month 202503. That record is
 * the one found by the list's search, and the clash that "the month twice" must refuse. Message
 * boxes go through db->responder, whose texts are checked and whose queued answers reply to
 * confirmations.
 */
#include "core/dbaccess.h"
#include "core/dbgrid.h"
#include "core/messages.h"
#include "core/periodpicker.h"
#include "payroll/itemizeddeductioneditor.h"
#include "payroll/itemizeddeductionlist.h"
#include "payroll/itemizeddeductions.h"
#include "payroll/recordeditorparts.h"
#include "support/modal.h"
#include "support/testdb.h"
#include "support/testregistry.h"
#include "support/testsql.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QTest>

// The special additional deductions: the checks of a record, the editor and the list.
class TestSpecialDeductions : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db;
private slots:
    void init() {
        db = std::make_unique<TestDb>();
        QVERIFY(db->ok());
        QVERIFY(Db::exec("insert into t_employee (F_code, F_name, F_dept) values ('E1', '张三', '一车间'), "
                         "('E2', '李四', '二车间')")
                    .ok);
        // The stored E2 record for 202503 makes "the month twice" refuse e2, so the code is
        // matched without regard to case.
        QVERIFY(Db::exec("insert into wg_Special (F_Code, F_Name, F_Dept, F_Month, F_Child) values "
                         "('E2', '李四', '二车间', '202503', 6000)")
                    .ok);
    }
    void cleanup() { db.reset(); }

    void checks_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("amount"); // 累计住房租金
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("message");
        QTest::newRow("good") << "e1"
                              << "202503"
                              << "4,500" << int(special::Field::None) << "";
        QTest::newRow("unknown employee")
            << "E9"
            << "202503"
            << "1" << int(special::Field::Code) << "员工工号“E9”在员工档案中不存在！";
        QTest::newRow("no month") << "E1"
                                  << "2025-03"
                                  << "1" << int(special::Field::Month)
                                  << "税款所属月份“2025-03”不是有效的年月（如 202503）！";
        QTest::newRow("not a number")
            << "E1"
            << "202503"
            << "一千" << int(special::Field::Amount) << "“累计住房租金”应为不小于 0 的金额，而不是“一千”！";
        QTest::newRow("negative") << "E1"
                                  << "202503"
                                  << "-1" << int(special::Field::Amount)
                                  << "“累计住房租金”应为不小于 0 的金额，而不是“-1”！";
        QTest::newRow("the month twice")
            << "e2"
            << "202503"
            << "1" << int(special::Field::Month)
            << "员工“e2”2025年03月的专项附加扣除已经登记过了，请修改原有的记录！";
    }
    void checks() {
        QFETCH(QString, code);
        QFETCH(QString, month);
        QFETCH(QString, amount);
        special::Form f;
        f.code = code;
        f.month = month;
        f.amounts[3] = amount;
        // The form carries only the code, the month and amounts[3], so each row isolates one
        // check; -1 is passed as the second argument.
        const special::Check c = special::checkForSave(f, -1);
        QTEST(c.message, "message");
        QTEST(int(c.field), "field");
    }

    // 新增 through the editor stores the record with the archive's name and department; the list
    // finds it by department and text, and 删除 asks first.
    void editorAndList() {
        TfrmSpecialDeductions w;
        // A period spanning 2025 shows the one stored record before anything is added.
        w.period->setPeriod(QDate(2025, 1, 1), QDate(2025, 12, 31), true);
        w.show();
        QCOMPARE(w.recordCount(), 1);
        bool seen = false;
        whenModal<TfrmSpecialEdit>(
            [](TfrmSpecialEdit *e) {
                e->employee->code->setText("E1");
                e->dtpMonth->setDate(QDate(2025, 4, 1));
                e->amounts[0]->setText("8000");
                e->amounts[4]->setText("12,000.5");
                // Ctrl+S saves the form; seen records that the editor was shown at all.
                QTest::keyClick(e, Qt::Key_S, Qt::ControlModifier);
            },
            &seen);
        w.triggerCommand(TListWindow::New);
        QVERIFY(seen);
        QCOMPARE(db->responder.texts(), QStringList());
        // Name and department come from t_employee for E1, and the month is built from the date
        // 2025-04-01 as 202504.
        QCOMPARE(TestSql::lookupStr("select F_Name || '|' || F_Dept || '|' || F_Month from wg_Special where "
                                    "F_Code = 'E1'"),
                 QString("张三|一车间|202504"));
        // amounts[4] lands in F_Elder: "12,000.5" becomes 12000.5, times 100 and rounded gives
        // 1200050.
        QCOMPARE(TestSql::lookupStr(
                     "select cast(round(F_Elder * 100) as integer) from wg_Special where F_Code = 'E1'"),
                 QString("1200050"));
        QCOMPARE(w.recordCount(), 2);
        // Searching 李 with Return leaves only E2's record, which becomes current.
        w.edtSearch->setText("李");
        QTest::keyClick(w.edtSearch, Qt::Key_Return);
        QCOMPARE(w.recordCount(), 1);
        QCOMPARE(w.grid()->currentValue("F_Code").toString(), QString("E2"));
        w.edtSearch->clear();
        // With the search cleared, narrowing the period to April 2025 leaves only the new E1
        // record, so the delete below hits it.
        w.period->setPeriod(QDate(2025, 4, 1), QDate(2025, 4, 30), true);
        QCOMPARE(w.recordCount(), 1);
        // When LANHE_TEST_SHOTS names a folder, a picture of the list is saved there.
        const QString shots = qEnvironmentVariable("LANHE_TEST_SHOTS");
        if (!shots.isEmpty())
            w.grab().save(shots + "/TfrmSpecialDeductions.png");
        // The queued yes answers the confirmation, whose text names the employee and month;
        // afterwards only E2's record remains.
        db->responder.answers.enqueue(MsgYes);
        w.triggerCommand(TListWindow::Delete);
        QCOMPARE(db->responder.texts(), QStringList{"真的要删除员工“张三”2025年04月的专项附加扣除吗？"});
        QCOMPARE(TestSql::lookupInt("select count(*) from wg_Special"), 1);
    }
};

REGISTER_TEST(TestSpecialDeductions)
#include "tst_itemizeddeductions.moc"
