/*
 * Tests personnel::EmpCxQuery and the dialog TDlgEmpCX that fills it. The query turns typed column
 * conditions, a status and date ranges into a bound SQL condition and a full statement. The status
 * is in service, left or all, and the ranges cover hiring, graduation, leaving and birthdays.
 * Every test starts from the seven employees of addStaff in a fresh TestDb. Results are compared
 * as F_code lists: codesWith splices the condition into a select of its own, codesOf runs the
 * query's statement, and both must find the same employees.
 */
#include "empxzfixture.h"

#include "core/datetickedit.h"
#include "core/session.h"
#include "personnel/employeequery.h"
#include "personnel/employeequerybuilder.h"
#include "support/modal.h"
#include "support/testdb.h"
#include "support/testregistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <memory>

using namespace empxzfix;
using personnel::EmpCxQuery;

// Lets EmpCxQuery::Status serve as a column type in QTest data tables.
Q_DECLARE_METATYPE(EmpCxQuery::Status)

namespace {

// The employees a condition piece finds, as the archive appends it to its own statement.
QStringList codesWith(const SqlPart &condition) {
    // The piece goes straight after "(1=1) " and before "order by", with nothing added. An empty
    // condition lists the whole table, and a non-empty one has to read as a continuation of the
    // where clause.
    return codesOf("select * from t_employee where (1=1) " + condition.sql + "order by F_code",
                   condition.binds);
}

} // namespace

// The advanced employee query: its conditions combined into one bound statement, the date
// checks, and the dialog that collects them.
class TestEmpCx : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db;

private slots:
    void init() {
        db = std::make_unique<TestDb>();
        QVERIFY(db->ok());
        addStaff();
    }
    void cleanup() { db.reset(); }

    void conditionsCombine_data() {
        QTest::addColumn<QStringList>("texts"); // column=value pairs
        QTest::addColumn<EmpCxQuery::Status>("status");
        QTest::addColumn<QStringList>(
            "ranges"); // kind:from:to (kind 0 hiring, 1 graduation, 2 leaving, 3 birthday)
        QTest::addColumn<QStringList>("expected");
        using S = EmpCxQuery::Status;
        // Nothing typed and the status InService find everyone but 102, the one employee marked as
        // left.
        QTest::newRow("nothing asked: those in service")
            << QStringList{} << S::InService << QStringList{}
            << QStringList{"001", "002", "011", "101", "A%1", "AB1"};
        // All takes the left employee 102 in as well; the women are 002, 101 and 102.
        QTest::newRow("all, left included")
            << QStringList{"F_sex=女"} << S::All << QStringList{} << QStringList{"002", "101", "102"};
        QTest::newRow("left only") << QStringList{} << S::Left << QStringList{} << QStringList{"102"};
        // The code text works as a prefix: 0 matches 001, 002 and 011, and the exact department
        // 生产部 then drops 011. 102 has left.
        QTest::newRow("code prefix and exact department")
            << QStringList{"F_code=0", "F_dept=生产部"} << S::InService << QStringList{}
            << QStringList{"001", "002"};
        // Department text must match the whole department: 生产 finds nobody, even with All.
        QTest::newRow("department is exact, not a part")
            << QStringList{"F_dept=生产"} << S::All << QStringList{} << QStringList{};
        // The typed text carries an apostrophe and is found inside the name 张'明; the test below
        // checks that such values never reach the SQL text.
        QTest::newRow("apostrophe in the name")
            << QStringList{"F_name='明"} << S::InService << QStringList{} << QStringList{"101"};
        QTest::newRow("apostrophe in the address")
            << QStringList{"F_address=O'Neil"} << S::InService << QStringList{} << QStringList{"101"};
        // a% finds only A%1 and not AB1: the percent sign is matched as a character, and letter
        // case is ignored.
        QTest::newRow("percent found as typed")
            << QStringList{"F_code=a%"} << S::InService << QStringList{} << QStringList{"A%1"};
        // 本科 fits 002 and 011, and 浙江 fits 001 and 011. 主任 is found inside 车间主任 of 011, and the
        // three conditions joined with and leave 011.
        QTest::newRow("three conditions and") << QStringList{"F_xueli=本科", "F_jiguan=浙江", "F_duty=主任"}
                                              << S::InService << QStringList{} << QStringList{"011"};
        // Texts of spaces or of nothing add no condition, so only the status Left is asked and 102
        // is found.
        QTest::newRow("blank texts ask nothing")
            << QStringList{"F_name=  ", "F_sex="} << S::Left << QStringList{} << QStringList{"102"};
        // Both ends count: 011, hired on the start day 2019-01-15, is in, and so is 001, hired
        // 2020-03-10. 002, hired in 2021, and 102, hired in 2018, are out.
        QTest::newRow("hiring range, both ends")
            << QStringList{} << S::All << QStringList{"0:2019-01-15:2020-12-31"} << QStringList{"001", "011"};
        // An empty start leaves the range open below. 102, hired in 2018, is found, and so are
        // 101, A%1 and AB1, which have no hiring date in the fixture. 011, hired one day after the
        // end, is not.
        QTest::newRow("hiring range, open start") << QStringList{} << S::All << QStringList{"0::2019-01-14"}
                                                  << QStringList{"101", "102", "A%1", "AB1"};
        // Left together with a leaving range: 102 left on 2023-05-20, inside May but outside June.
        QTest::newRow("left within a leaving range")
            << QStringList{} << S::Left << QStringList{"2:2023-05-01:2023-05-31"} << QStringList{"102"};
        QTest::newRow("left outside the leaving range")
            << QStringList{} << S::Left << QStringList{"2:2023-06-01:2023-06-30"} << QStringList{};
        // The end falls before the start in the year, so the range wraps from 12-25 to 01-05. It
        // catches 001, born 12-28, and 002, born 01-03, but not 011, born 12-20; the year of the
        // range plays no part.
        QTest::newRow("birthday over the new year")
            << QStringList{} << S::All << QStringList{"3:2026-12-25:2026-01-05"} << QStringList{"001", "002"};
        // The range covers 08-14, the birthday of 101, and still finds no employee who has no
        // birth date.
        QTest::newRow("birthday range, the empty date is no birthday")
            << QStringList{} << S::All << QStringList{"3:2026-08-10:2026-08-20"} << QStringList{"101"};
        QTest::newRow("birthday and sex")
            << QStringList{"F_sex=男"} << S::All << QStringList{"3:2026-12-01:2026-12-31"}
            << QStringList{"001", "011"};
    }
    void conditionsCombine() {
        QFETCH(QStringList, texts);
        QFETCH(EmpCxQuery::Status, status);
        QFETCH(QStringList, ranges);
        QFETCH(QStringList, expected);
        EmpCxQuery q;
        for (const QString &t : texts)
            QVERIFY(q.setText(t.section('=', 0, 0), t.section('=', 1)));
        q.setStatus(status);
        for (const QString &r : ranges) {
            // Kind 3 is the birthday range and has its own setter; kinds 0 to 2 build a DateRange
            // and are cast to DateKind.
            const int kind = r.section(':', 0, 0).toInt();
            if (kind == 3) {
                q.setBirthdayRange(true, r.section(':', 1, 1), r.section(':', 2, 2));
            } else {
                EmpCxQuery::DateRange range;
                range.on = true;
                range.from = r.section(':', 1, 1);
                range.to = r.section(':', 2, 2);
                q.setDateRange(EmpCxQuery::DateKind(kind), range);
            }
        }
        QString error;
        // Every data row must pass validation; on failure the error text is printed.
        QVERIFY2(q.validate(&error), qPrintable(error));
        const SqlPart c = q.condition();
        // None of the typed values may appear in the SQL text; they must all travel as binds.
        QVERIFY(!c.sql.contains("'明") && !c.sql.contains("O'Neil") && !c.sql.contains("本科"));
        // One placeholder per bind, counted as question marks in the SQL text.
        QCOMPARE(c.sql.count('?'), c.binds.size());
        QCOMPARE(codesWith(c), expected);
        // statement() alone must find the same employees as the condition spliced in by codesWith.
        QCOMPARE(codesOf(q.statement()), expected);
        // Building and running the query shows no message.
        QVERIFY(db->responder.messages.isEmpty());
    }

    void onlyTheFormsColumnsAreAccepted() {
        EmpCxQuery q;
        // The column name matches in any letter case, and 6222 then finds the two cards 6222-001
        // and 6222-002.
        QVERIFY(q.setText("f_gongzicode", "6222"));
        // Anything that is not a plain column of the form is refused. That includes F_gongZI, a
        // real t_employee column that the form does not offer.
        QVERIFY(!q.setText("F_ID) or (1=1", "x"));
        QVERIFY(!q.setText("F_gongZI", "1"));
        // The refused texts add nothing, so the condition holds the card text only.
        QCOMPARE(codesWith(q.condition()), QStringList({"001", "002"}));
    }

    void birthdayDays_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("days");
        // A from date after the to date wraps over the new year; the days come back as MM-dd in
        // walking order.
        QTest::newRow("over the new year")
            << QDate(2026, 12, 30) << QDate(2026, 1, 2) << QStringList{"12-30", "12-31", "01-01", "01-02"};
        QTest::newRow("one day") << QDate(2026, 5, 1) << QDate(2026, 5, 1) << QStringList{"05-01"};
        // 02-29 is listed even in the common year 2026. The days are month-days a birthday can
        // fall on, not dates of that year.
        QTest::newRow("end of february of a common year")
            << QDate(2026, 2, 27) << QDate(2026, 3, 1) << QStringList{"02-27", "02-28", "02-29", "03-01"};
        QTest::newRow("leap year") << QDate(2028, 2, 28) << QDate(2028, 3, 1)
                                   << QStringList{"02-28", "02-29", "03-01"};
    }
    void birthdayDays() {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, days);
        QCOMPARE(EmpCxQuery::birthdayDays(from, to), days);
    }

    void badDatesRefused_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("message");
        // Kind 0 is hiring. The message names the field and the end, and the empty end beside it
        // is not an error.
        QTest::newRow("no such day") << 0 << "2024-02-30"
                                     << ""
                                     << "录用日期的起始日期“2024-02-30”不是正确的日期，请按yyyy-MM-dd输入！";
        // The text of a bad date is quoted in the message as typed, apostrophe included.
        QTest::newRow("not a date") << 2 << "2024-01-01"
                                    << "x'y"
                                    << "离职日期的截止日期“x'y”不是正确的日期，请按yyyy-MM-dd输入！";
        // A reversed range is refused for graduation, while a birthday range may run past the year
        // end.
        QTest::newRow("reversed") << 1 << "2024-05-01"
                                  << "2024-03-01"
                                  << "毕业日期的起始日期不能晚于截止日期！";
        // Birthday ends are also typed as yyyy-MM-dd, so a month-day text such as 13-01 is
        // refused.
        QTest::newRow("birthday") << 3 << "13-01"
                                  << "2024-01-01"
                                  << "生日的起始日期“13-01”不是正确的日期，请按yyyy-MM-dd输入！";
    }
    void badDatesRefused() {
        QFETCH(int, kind);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, message);
        EmpCxQuery q;
        // Birthday ranges use their own setter. Other kinds get a DateRange whose brace list fills
        // on, from and to in that order.
        if (kind == 3)
            q.setBirthdayRange(true, from, to);
        else
            q.setDateRange(EmpCxQuery::DateKind(kind), {true, from, to});
        QString error;
        QVERIFY(!q.validate(&error));
        QCOMPARE(error, message);
        // the same range switched off asks nothing and is not checked
        if (kind == 3)
            q.setBirthdayRange(false, from, to);
        else
            q.setDateRange(EmpCxQuery::DateKind(kind), {false, from, to});
        // Ranges that are switched off are not checked, so the same bad values now pass.
        QVERIFY(q.validate(&error));
    }

    // The dialog as the archive uses it: typed conditions, status and a hiring range.
    void dialogBuildsTheCondition() {
        SqlPart condition;
        bool driven = false;
        // whenModal runs this on the dialog once RunEmpQuery shows it modally. It checks the
        // defaults (in service, hiring dates disabled), asks for 浙江, all staff and hiring in 2019,
        // and presses Button1.
        whenModal<TDlgEmpCX>([&](TDlgEmpCX *dlg) {
            driven = true;
            QCOMPARE(dlg->windowTitle(), QString("员工查询对话框"));
            QVERIFY(dlg->rbNormal->isChecked());
            QVERIFY(!dlg->fromDate[0]->isEnabled());
            typeText(dlg->control("F_jiguan"), "浙江");
            QTest::mouseClick(dlg->rbAll, Qt::LeftButton);
            QTest::mouseClick(dlg->rangeBox[0], Qt::LeftButton);
            QVERIFY(dlg->fromDate[0]->isEnabled());
            dlg->fromDate[0]->setDate(QDate(2019, 1, 1));
            dlg->toDate[0]->setDate(QDate(2019, 12, 31));
            QTest::mouseClick(dlg->Button1, Qt::LeftButton);
        });
        // RunEmpQuery returns true for an accepted dialog and writes the built condition into
        // condition.
        QVERIFY(RunEmpQuery(nullptr, &condition));
        QVERIFY(driven);
        // 011 is from 浙江宁波 and was hired 2019-01-15; 001, also from 浙江, was hired in 2020.
        QCOMPARE(codesWith(condition), QStringList{"011"});
    }

    void dialogRefusesAReversedRange() {
        TDlgEmpCX dlg;
        dlg.show();
        // A name with an apostrophe goes in first; the refusal below comes from the reversed
        // leaving range alone.
        dlg.setConditionText("F_name", "张'");
        QTest::mouseClick(dlg.rangeBox[2], Qt::LeftButton);
        dlg.fromDate[2]->setDate(QDate(2024, 6, 1));
        dlg.toDate[2]->setDate(QDate(2024, 1, 1));
        QTest::mouseClick(dlg.Button1, Qt::LeftButton);
        // The message names the leaving date, and the dialog stays open for a correction.
        QCOMPARE(db->responder.texts(), QStringList{"离职日期的起始日期不能晚于截止日期！"});
        QCOMPARE(db->responder.messages.first().kind, 2);
        QVERIFY(dlg.isVisible());
        // an unticked end leaves the range open and is accepted
        dlg.toDate[2]->setTicked(false);
        QTest::mouseClick(dlg.Button1, Qt::LeftButton);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // Nobody qualifies: 101 matches the name but has no leaving date, and 102 left in 2023,
        // before the range.
        QCOMPARE(codesOf(dlg.query().statement()), QStringList{});
    }

    void keysPressTheButtons_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("result");
        // Ctrl+S acts as the accept button and Esc as cancel, both pressed in the focused name
        // box; the dialog hides in either case.
        QTest::newRow("Ctrl+S") << int(Qt::Key_S) << int(Qt::ControlModifier) << int(QDialog::Accepted);
        QTest::newRow("Esc") << int(Qt::Key_Escape) << int(Qt::NoModifier) << int(QDialog::Rejected);
    }
    void keysPressTheButtons() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, result);
        TDlgEmpCX dlg;
        dlg.show();
        // Waits until the dialog is shown so the key press reaches the name box.
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QWidget *name = dlg.control("F_name");
        name->setFocus();
        QTest::keyClick(name, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(dlg.result(), result);
        QVERIFY(!dlg.isVisible());
    }

    // With the own-department restriction the department box shows that department, disabled,
    // and the whole statement keeps to it.
    void ownDepartmentRestriction() {
        // Flag 1 with one department: the department box is fixed to 销售部 and disabled, and the
        // statement finds only 011 and 101.
        session().CurDeptFlag = 1;
        session().CurDeptScope = "销售部";
        TDlgEmpCX dlg;
        auto *dept = qobject_cast<QComboBox *>(dlg.control("F_dept"));
        QVERIFY(dept);
        QVERIFY(!dept->isEnabled());
        QCOMPARE(dept->currentText(), QString("销售部"));
        QCOMPARE(codesOf(dlg.query().statement()), QStringList({"011", "101"}));
        // the archive adds the restriction to its own statement; the condition keeps to the form
        session().CurDeptFlag = 2;
        // Flag 2 with a list: the statement keeps to 生产部 and 质检部 and, with the default in-service
        // status, leaves out 102.
        session().CurDeptScope = formatDeptList({"生产部", "质检部"});
        EmpCxQuery q;
        QCOMPARE(codesOf(q.statement()), QStringList({"001", "002", "A%1", "AB1"}));
    }
};

REGISTER_TEST(TestEmpCx)
#include "tst_empcx.moc"
