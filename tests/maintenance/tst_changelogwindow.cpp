/*
 * Tests the change-log window and the changelog query functions against five log entries written
 * fresh for each test function. `init` opens a new `TestDb` and only then runs `fixture`, because
 * `fixture` writes through `Db::exec` on that database; `cleanup` drops it, so no test sees
 * another's rows. `filters` builds a `changelog::Filter` from each data row, requires
 * `filterProblem` to accept it, runs `listQuery` and compares the times in result order. The two
 * window tests drive `TfrmChangeLog` through its fields and actions, and read what it said from
 * the test database's responder.
 */
#include "core/dbaccess.h"
#include "core/dbgrid.h"
#include "core/messages.h"
#include "core/periodpicker.h"
#include "maintenance/changelogquery.h"
#include "maintenance/changelogwindow.h"
#include "support/testdb.h"
#include "support/testregistry.h"
#include "support/testsql.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace {

// Five entries of two operators, two months and three kinds over two days.
void fixture() {
    // The seven columns bind, in order, to F_Time, F_OperName, F_Kind, F_RecName, F_Month, F_Field
    // and F_New; every other column of the insert is a constant. The last entry has an empty
    // month.
    const char *rows[][7] = {
        {"2025-03-01 08:00:00", "管理员", "建立", "2025年03月工资表", "202503", "工资行数", "1"},
        {"2025-03-01 09:30:00", "张会计", "重新计算", "E1 张三", "202503", "基本工资", "3000.00"},
        {"2025-03-02 10:00:00", "张会计", "修改", "E2 李四", "202503", "全勤奖金", "50.00"},
        {"2025-03-02 11:00:00", "管理员", "修改", "E1 张三", "202502", "职务津贴", "100.00"},
        {"2025-03-02 23:59:59", "管理员", "修改员工档案", "E10 王五", "", "基本工资", "2800.00"},
    };
    // On a failed insert QVERIFY records the failure and returns from this helper, so the
    // remaining rows are not written.
    for (const auto &r : rows)
        QVERIFY(
            Db::exec("insert into sys_ChangeLog (F_Time, F_OperCode, F_OperName, F_Host, F_Kind, F_Table, "
                     "F_RecKey, F_RecName, F_Month, F_Field, F_Old, F_New) values (?, '001', ?, 'ws1', ?, "
                     "'wg_salaryREC', '7', ?, ?, ?, '0.00', ?)",
                     {r[0], r[1], r[2], r[3], r[4], r[5], r[6]})
                .ok);
}

} // namespace

// The 变更记录 window and its query: the filters, the refused ones, the entry shown whole, and
// that looking never writes.
class TestChangeLogWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db;
private slots:
    void init() {
        db = std::make_unique<TestDb>();
        QVERIFY(db->ok());
        fixture();
    }
    void cleanup() { db.reset(); }

    void filters_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("oper");
        QTest::addColumn<QString>("employee");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("kind");
        // Order matters: QTEST compares the whole list, so the query must sort by time descending.
        QTest::addColumn<QStringList>("times"); // the entries found, newest first
        const QDate d1(2025, 3, 1), d2(2025, 3, 2);
        // With every filter empty all five entries come back.
        QTest::newRow("everything") << QDate() << QDate() << ""
                                    << ""
                                    << ""
                                    << ""
                                    << QStringList{"2025-03-02 23:59:59", "2025-03-02 11:00:00",
                                                   "2025-03-02 10:00:00", "2025-03-01 09:30:00",
                                                   "2025-03-01 08:00:00"};
        // A period of 2025-03-02 to 2025-03-02 must reach 23:59:59. If the end date were taken as
        // midnight, all three entries of that day would be lost.
        QTest::newRow("one day, to its last second")
            << d2 << d2 << ""
            << ""
            << ""
            << "" << QStringList{"2025-03-02 23:59:59", "2025-03-02 11:00:00", "2025-03-02 10:00:00"};
        // The operator filter combined with an open-ended period: of the entries from 2025-03-01
        // on, only the two written by that operator remain.
        QTest::newRow("from a day on") << d1 << QDate() << "张会计"
                                       << ""
                                       << ""
                                       << "" << QStringList{"2025-03-02 10:00:00", "2025-03-01 09:30:00"};
        // The code "E1" also matches the record "E10 王五" (23:59:59), so the employee match is not
        // an exact comparison on the code.
        QTest::newRow("employee by code")
            << QDate() << d2 << ""
            << "E1"
            << ""
            << "" << QStringList{"2025-03-02 23:59:59", "2025-03-02 11:00:00", "2025-03-01 09:30:00"};
        QTest::newRow("employee by name") << QDate() << QDate() << ""
                                          << "张三"
                                          << ""
                                          << "" << QStringList{"2025-03-02 11:00:00", "2025-03-01 09:30:00"};
        // Both conditions apply together. The 11:00:00 entry has kind 修改 but month 202502, and
        // 修改员工档案 is not taken as 修改, so the kind is compared whole: one entry is left.
        QTest::newRow("month and kind") << QDate() << QDate() << ""
                                        << ""
                                        << "202503"
                                        << "修改" << QStringList{"2025-03-02 10:00:00"};
        // The % is matched literally. Every record name starts with E, but none contains "E%", so
        // nothing is found.
        QTest::newRow("a wildcard typed is a character") << QDate() << QDate() << ""
                                                         << "E%"
                                                         << ""
                                                         << "" << QStringList{};
    }
    void filters() {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        changelog::Filter f;
        // An invalid QDate in the data row leaves that bound of the Filter at its default, meaning
        // no bound.
        if (from.isValid())
            f.from = from;
        if (to.isValid())
            f.to = to;
        QFETCH(QString, oper);
        QFETCH(QString, employee);
        QFETCH(QString, month);
        QFETCH(QString, kind);
        f.oper = oper;
        f.employee = employee;
        f.month = month;
        f.kind = kind;
        QCOMPARE(changelog::filterProblem(f), QString());
        const SqlPart q = changelog::listQuery(f);
        QList<QVariantList> rows;
        QVERIFY(Db::readAll(q.sql, q.binds, &rows).ok);
        QStringList times;
        // Column 1 of each result row is the entry's time.
        for (const QVariantList &r : std::as_const(rows))
            times << r.value(1).toString();
        QTEST(times, "times");
    }

    // A reversed period and a month that is not one are refused by name; the window says so and
    // keeps its list.
    void refusedFilters() {
        changelog::Filter f;
        f.from = QDate(2025, 3, 2);
        f.to = QDate(2025, 3, 1);
        QCOMPARE(changelog::filterProblem(f), TPeriodPicker::reversedMessage());
        // Resetting to a default Filter removes the reversed period, so only the month can be
        // refused.
        f = {};
        f.month = "2025-3";
        QCOMPARE(changelog::filterProblem(f),
                 QString("工资月份“2025-3”不正确，应为六位的年月（如202401）！"));

        TfrmChangeLog w;
        // The March period covers all five entries by time, including the one whose month is
        // 202502.
        w.period->setPeriod(QDate(2025, 3, 1), QDate(2025, 3, 31), true);
        w.show();
        QCOMPARE(w.recordCount(), 5);
        // "202513" has six digits, but month 13 is still refused, so the check goes beyond the
        // length. Return applies the filter, and the count stays 5 because the list is not
        // replaced.
        w.cbbMonth->setEditText("202513");
        QTest::keyClick(w.cbbMonth->lineEdit(), Qt::Key_Return);
        QCOMPARE(db->responder.texts(), QStringList{"工资月份“202513”不正确，应为六位的年月（如202401）！"});
        QCOMPARE(w.recordCount(), 5);
    }

    // The window lists the entries newest first, its lists offer what the log holds, 查看 shows
    // an entry whole, and nothing it does writes: the log is as it was.
    void windowShowsAndNeverWrites() {
        // Joining the count and the largest F_ID catches an added row as well as a delete followed
        // by an insert.
        const QString before = TestSql::lookupStr("select count(*) || '|' || max(F_ID) from sys_ChangeLog");
        TfrmChangeLog w;
        // The log is read-only, so the new, edit and delete actions must stay hidden.
        QVERIFY(!w.action(TListWindow::New)->isVisible());
        QVERIFY(!w.action(TListWindow::Edit)->isVisible());
        QVERIFY(!w.action(TListWindow::Delete)->isVisible());
        w.period->setPeriod(QDate(2025, 3, 1), QDate(2025, 3, 31), true);
        w.show();
        QCOMPARE(w.recordCount(), 5);
        // After opening, the current row is the newest entry.
        QCOMPARE(w.grid()->currentValue("F_Time").toString(), QString("2025-03-02 23:59:59"));
        QStringList opers;
        for (int i = 0; i < w.cbbOper->count(); ++i)
            opers << w.cbbOper->itemText(i);
        QCOMPARE(opers.size(), 3); // every operator, 管理员 and 张会计
        QVERIFY(opers.contains("张会计") && opers.first().isEmpty());
        QCOMPARE(w.cbbMonth->itemText(1), QString("202503")); // the newest month first
        w.cbbKind->setCurrentIndex(w.cbbKind->findText("修改员工档案"));
        // Qt emits activated only on user interaction, not on setCurrentIndex, so the signal is
        // emitted here by hand to apply the kind filter.
        w.cbbKind->activated(w.cbbKind->currentIndex());
        QCOMPARE(w.recordCount(), 1);
        w.actView->trigger();
        // The detail text combines operator name and code, workstation, record name with table and
        // key, field, old value and new value.
        QCOMPARE(
            db->responder.texts(),
            QStringList{"时间：2025-03-02 23:59:59\n操作员：管理员（001），工作站：ws1\n操作：修改员工档案\n"
                        "记录：E10 王五（wg_salaryREC 7）\n项目：基本工资\n原值：0.00\n新值：2800.00"});
        // The kind filter 修改员工档案 is still active, and this employee has no entry of that kind, so
        // the list becomes empty.
        w.edtEmployee->setText("李四");
        QTest::keyClick(w.edtEmployee, Qt::Key_Return);
        QCOMPARE(w.recordCount(), 0);
        // Clearing first means the check below sees only the message about the empty selection.
        db->responder.clear();
        w.actView->trigger();
        QCOMPARE(db->responder.texts(), QStringList{"没有选中的变更记录！"});
        // An unchanged count and F_ID show that nothing was inserted or deleted.
        QCOMPARE(TestSql::lookupStr("select count(*) || '|' || max(F_ID) from sys_ChangeLog"), before);
        // The screenshot is taken only when the variable is set. The filters are reset first so
        // that the picture shows the whole list.
        const QString shots = qEnvironmentVariable("LANHE_TEST_SHOTS");
        if (!shots.isEmpty()) {
            w.cbbKind->setCurrentIndex(0);
            w.edtEmployee->clear();
            QTest::keyClick(w.edtEmployee, Qt::Key_Return);
            w.grab().save(shots + "/TfrmChangeLog.png");
        }
    }
};

REGISTER_TEST(TestChangeLogWindow)
#include "tst_changelogwindow.moc"
