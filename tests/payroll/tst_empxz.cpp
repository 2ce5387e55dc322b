/*
 * Tests the employee selection dialog TDLGempXZ against a fresh test database for each test,
 * seeded with the same staff by the fixture's addStaff. The helpers in the anonymous namespace
 * write and read wg_Month and wg_salaryREC rows directly through TestSql. They also drive the grid
 * and the value list with simulated mouse events, so the assertions compare what the grid shows
 * (gridCodes) with what was written. Wage-month mode is entered through setWageMonth, using an
 * appender that forwards to TFrmMonthWageGl::appendToMonth, so the real append runs. Modal flows
 * are scripted with whenModal before the call that opens them, and the responder collects any
 * message shown.
 */
#include "personnel/empxzfixture.h"

#include "core/session.h"
#include "payroll/monthwagewindow.h"
#include "personnel/employeeeditor.h"
#include "personnel/employeepicker.h"
#include "personnel/employeepickerquery.h"
#include "support/modal.h"
#include "support/testdb.h"
#include "support/testregistry.h"
#include "support/testsql.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QTableWidget>
#include <memory>

using namespace empxzfix;

namespace {

// A six-digit year-month key. addMonth splits it into year 2024 and month 3.
const char *const kMonth = "202403";

// 增人员's appender for a month: what the wage window hands the dialog.
WageRowAppender appenderOf(const QString &key) {
    // The lambda captures the key by value, so the appender stays usable after the argument is
    // gone. It returns whatever appendToMonth returns, which is -1 for a refused pick, as
    // appendRefusals checks.
    return [key](const QList<qint64> &ids) { return TFrmMonthWageGl::appendToMonth(key, ids); };
}

// Registers a month's wage table: "202403" becomes F_Year 2024, F_Month 3 and F_TableName
// "202403". Without this row, an append to the month is refused as a month without a wage table.
void addMonth(const QString &key) {
    TestSql::exec("insert into wg_Month (F_Year, F_Month, F_TableName) values (?, ?, ?)",
                  {key.left(4).toInt(), key.mid(4).toInt(), key});
}

// A bare row with name "x" and no department or bank. wageRows reads it back as "001|x||", and it
// makes an employee count as already present in the month.
void addWageRow(const QString &month, const QString &code) {
    TestSql::exec("insert into wg_salaryREC (F_Month, F_Code, F_Name) values (?, ?, ?)", {month, code, "x"});
}

// code -> "name|dept|bank" of the wage rows of a month.
QStringList wageRows(const QString &month) {
    // Empty columns still give their separators, and ordering by F_Code keeps the comparison
    // independent of insertion order.
    QStringList out;
    QSqlQuery q;
    TestSql::open("select F_Code, F_Name, F_Dept, F_Bank from wg_salaryREC where F_Month = ? order by F_Code",
                  q, {month});
    while (q.next())
        out << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                           q.value(3).toString()}
                   .join('|');
    return out;
}

// Counts rows of every month, so a refusal test can show that nothing at all was written, not just
// nothing in the target month.
int wageRowCount() {
    return TestSql::lookupInt("select count(*) from wg_salaryREC");
}

// The middle of a row's first cell, once the grid is laid out.
QPoint rowPoint(DBGridEh *grid, int row) {
    // Pending events are processed first so the freshly shown grid has its geometry. scrollTo
    // brings the row into view so the returned point lies inside the viewport.
    QCoreApplication::processEvents();
    const QModelIndex index = grid->model()->index(row, 0);
    grid->scrollTo(index);
    return grid->visualRect(index).center();
}

// A double-click on a row as the mouse makes it: press, release, then the double-click.
void doubleClickRow(DBGridEh *grid, int row) {
    const QPoint at = rowPoint(grid, row);
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
}

// Returns -1 when the code is not listed.
int rowOf(DBGridEh *grid, const QString &code) {
    return gridCodes(grid).indexOf(code);
}

// Selects the value-list row showing value.
void clickValue(TDLGempXZ *dlg, const QString &value) {
    // Matches on column 1, the value text; column 0 holds the index that valueListTexts shows.
    // QFAIL marks the test failed and returns from this helper only.
    for (int r = 0; r < dlg->vleList->rowCount(); ++r) {
        if (dlg->vleList->item(r, 1)->text() == value) {
            const QRect rect = dlg->vleList->visualItemRect(dlg->vleList->item(r, 1));
            QTest::mouseClick(dlg->vleList->viewport(), Qt::LeftButton, {}, rect.center());
            return;
        }
    }
    QFAIL(qPrintable("no value " + value));
}

// Each row reads as "index:value", for example "0:全部", so a whole list is compared at once.
QStringList valueListTexts(TDLGempXZ *dlg) {
    QStringList out;
    for (int r = 0; r < dlg->vleList->rowCount(); ++r)
        out << dlg->vleList->item(r, 0)->text() + ":" + dlg->vleList->item(r, 1)->text();
    return out;
}

} // namespace

// The employee selection dialog: its searches, the value list, picking by code, and the
// wage-month mode that appends wage rows.
class TestEmpXz : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db;

    // The dialog is shown so that mouse and key events reach real, laid-out widgets. The
    // unique_ptr makes the test own it until the test ends.
    std::unique_ptr<TDLGempXZ> openDialog() {
        auto dlg = std::make_unique<TDLGempXZ>();
        dlg->show();
        return dlg;
    }

private slots:
    // Every test starts from a new database holding the same staff, so the code lists expected
    // below hold in each of them.
    void init() {
        db = std::make_unique<TestDb>();
        QVERIFY(db->ok());
        addStaff();
    }
    void cleanup() { db.reset(); }

    // Each keystroke in the code and name boxes re-reads the list; 查询 applies the duty box.
    void searchesFilterTheList_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("duty");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("nothing typed: all in service, by code")
            << ""
            << ""
            << "" << QStringList{"001", "002", "011", "101", "A%1", "AB1"};
        QTest::newRow("code is a prefix") << "01"
                                          << ""
                                          << "" << QStringList{"011"};
        QTest::newRow("code prefix, case and blanks ignored") << " ab"
                                                              << ""
                                                              << "" << QStringList{"AB1"};
        QTest::newRow("percent in a code is found as typed") << "A%"
                                                             << ""
                                                             << "" << QStringList{"A%1"};
        QTest::newRow("name anywhere") << ""
                                       << "三"
                                       << "" << QStringList{"001"};
        QTest::newRow("name with an apostrophe") << ""
                                                 << "'"
                                                 << "" << QStringList{"101"};
        QTest::newRow("code and name together") << "0"
                                                << "张"
                                                << "" << QStringList{"001"};
        QTest::newRow("employee who left never listed") << ""
                                                        << "赵"
                                                        << "" << QStringList{};
        QTest::newRow("duty is a prefix") << ""
                                          << ""
                                          << "车" << QStringList{"001", "011"};
    }
    // The duty value is set with setEditText, not typed. The size check then confirms the list was
    // not narrowed before 查询 (BitBtn3) is clicked. An empty responder means no message box
    // appeared during the searches.
    void searchesFilterTheList() {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, duty);
        QFETCH(QStringList, expected);
        auto dlg = openDialog();
        typeText(dlg->edtCode, code);
        typeText(dlg->edtName, name);
        if (!duty.isEmpty()) {
            dlg->cbbduty->setEditText(duty);
            // the duty box alone does not refresh the list
            QVERIFY(gridCodes(dlg->DBGridEh1).size() >= expected.size());
            QTest::mouseClick(dlg->BitBtn3, Qt::LeftButton);
        }
        QCOMPARE(gridCodes(dlg->DBGridEh1), expected);
        QVERIFY(db->responder.messages.isEmpty());
    }

    // The value list offers the distinct values of the employees in service; a click filters.
    void valueListFilters() {
        auto dlg = openDialog();
        QCOMPARE(dlg->windowTitle(), QString("员工选择"));
        // Twelve list types; the last text is compared with its trailing blank.
        QCOMPARE(dlg->cbbListType->count(), 12);
        QCOMPARE(dlg->cbbListType->itemText(11), QString("合同期限 "));
        // pinyin order: 男 (nan) before 女 (nv)
        QCOMPARE(valueListTexts(dlg.get()), QStringList({"0:全部", "1:男", "2:女"}));
        clickValue(dlg.get(), "女");
        // Choosing 女 narrows the grid to the two female employees.
        QCOMPARE(gridCodes(dlg->DBGridEh1), QStringList({"002", "101"}));

        dlg->cbbListType->setCurrentIndex(1); // 部门: refilled, back to 全部
        QCOMPARE(valueListTexts(dlg.get()), QStringList({"0:全部", "1:生产部", "2:销售部", "3:质检部"}));
        // Six rows again: changing the list type dropped the 女 filter along with the value.
        QCOMPARE(gridCodes(dlg->DBGridEh1).size(), 6);
        clickValue(dlg.get(), "销售部");
        QCOMPARE(gridCodes(dlg->DBGridEh1), QStringList({"011", "101"}));
        // a search keeps the chosen value
        typeText(dlg->edtName, "王");
        QCOMPARE(gridCodes(dlg->DBGridEh1), QStringList({"011"}));
        // Going back to 全部 lifts the department filter, but the name search 王 still applies, so
        // only 011 remains.
        clickValue(dlg.get(), "全部");
        QCOMPARE(gridCodes(dlg->DBGridEh1), QStringList({"011"}));
    }

    void departmentRestrictionLimitsTheList() {
        // Flag 2 takes a formatted list of departments, and flag 1 below takes a single name.
        // refreshList makes the open dialog re-read under the new scope.
        session().CurDeptFlag = 2;
        session().CurDeptScope = formatDeptList({"销售部", "质检部"});
        auto dlg = openDialog();
        QCOMPARE(gridCodes(dlg->DBGridEh1), QStringList({"011", "101", "A%1", "AB1"}));
        session().CurDeptFlag = 1;
        session().CurDeptScope = "生产部";
        dlg->refreshList();
        QCOMPARE(gridCodes(dlg->DBGridEh1), QStringList({"001", "002"}));
    }

    // SelectEmployee: the code of the current row on 确定 or a double-click, the caller's own
    // code on 取消 or with an empty list.
    void selectEmployeeByCode_data() {
        // expected is SelectEmployee's return value. "zz" matches nobody, so 确定 on the empty list
        // returns the initial code unchanged.
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("expected");
        QTest::newRow("initial code filters, 确定") << "01"
                                                    << ""
                                                    << "ok"
                                                    << "011";
        QTest::newRow("typing replaces the initial code") << "01"
                                                          << "00"
                                                          << "ok"
                                                          << "001";
        QTest::newRow("double-click") << ""
                                      << "AB"
                                      << "double"
                                      << "AB1";
        QTest::newRow("cancel keeps the caller's code") << "01"
                                                        << ""
                                                        << "cancel"
                                                        << "01";
        QTest::newRow("empty list keeps the caller's code") << "zz"
                                                            << ""
                                                            << "ok"
                                                            << "zz";
    }
    void selectEmployeeByCode() {
        QFETCH(QString, initial);
        QFETCH(QString, typed);
        QFETCH(QString, how);
        QFETCH(QString, expected);
        bool closed = false;
        QString shownCode;
        // The script is registered before SelectEmployee runs the dialog modally. It records the
        // code box as first shown, which must equal the initial code. It also reads visibility
        // while the dialog still exists, so the test can check that the chosen way of leaving
        // really closed it.
        whenModal<TDLGempXZ>([&](TDLGempXZ *dlg) {
            shownCode = dlg->edtCode->text();
            if (!typed.isEmpty())
                typeText(dlg->edtCode, typed); // the initial text is selected: typing replaces it
            if (how == "ok")
                QTest::mouseClick(dlg->BitBtn1, Qt::LeftButton);
            else if (how == "cancel")
                QTest::mouseClick(dlg->BitBtn2, Qt::LeftButton);
            else
                doubleClickRow(dlg->DBGridEh1, 0);
            closed = !dlg->isVisible();
        });
        const QString result = SelectEmployee(nullptr, initial);
        QVERIFY(closed);
        QCOMPARE(shownCode, initial);
        QCOMPARE(result, expected);
    }

    // "新增员工" opens the editor for a quick add; the list then shows the new employee as the
    // current row, in wage-month mode too.
    void quickAddMovesToTheNewEmployee() {
        // The month needs its wg_Month row so the final 确定 can append to it. The editor script is
        // registered before BitBtn4 is clicked, because that click opens the editor modally.
        addMonth(kMonth);
        auto dlg = openDialog();
        dlg->setWageMonth(kMonth, appenderOf(kMonth));
        bool edited = false;
        whenModal<TfrmEmpEdit>([&](TfrmEmpEdit *editor) {
            edited = true;
            editor->edtcode->setText("050");
            editor->edtname->setText("新来的");
            QTest::mouseClick(editor->okButton(), Qt::LeftButton);
        });
        QTest::mouseClick(dlg->BitBtn4, Qt::LeftButton);
        QVERIFY(edited);
        // After the save the list is re-read: 050 sorts between 011 and 101 and becomes the
        // current row.
        QCOMPARE(gridCodes(dlg->DBGridEh1), QStringList({"001", "002", "011", "050", "101", "A%1", "AB1"}));
        QCOMPARE(dlg->currentCode(), QString("050"));
        // the dialog goes on picking: 确定 appends the new employee to the month
        QTest::mouseClick(dlg->BitBtn1, Qt::LeftButton);
        // The expected department is read from the saved employee rather than assumed. The bank
        // stays empty.
        const QString dept = TestSql::lookupStr("select F_dept from t_employee where F_code = '050'");
        QCOMPARE(wageRows(kMonth), QStringList({"050|新来的|" + dept + "|"}));
    }

    // Wage-month mode lists only employees in service without a row in the month, also while
    // searching; a double-click appends the employee's wage row and keeps the dialog open.
    void monthModeAppendsWageRows() {
        addMonth(kMonth);
        // 001 already has a row in kMonth, so it is hidden. 002's row in 202402 must not hide it.
        addWageRow(kMonth, "001");
        addWageRow("202402", "002"); // another month does not count
        // A bank code with an apostrophe and a backslash must reach F_Bank unchanged, as the wage
        // row comparison below shows.
        TestSql::exec("update t_employee set F_gongziCode = ? where F_code = ?", {"O'Bank\\9", "002"});
        auto dlg = openDialog();
        dlg->setWageMonth(kMonth, appenderOf(kMonth));
        QCOMPARE(gridCodes(dlg->DBGridEh1), QStringList({"002", "011", "101", "A%1", "AB1"}));
        typeText(dlg->edtCode, "0");
        // The prefix "0" would list 001, 002 and 011, but 001 stays hidden in this mode.
        QCOMPARE(gridCodes(dlg->DBGridEh1), QStringList({"002", "011"}));
        clickValue(dlg.get(), "女");
        QCOMPARE(gridCodes(dlg->DBGridEh1), QStringList({"002"}));

        doubleClickRow(dlg->DBGridEh1, 0);
        QVERIFY(dlg->isVisible());
        QCOMPARE(dlg->addedCount(), 1);
        // The grid empties because 002 now has a row in the month. The 202402 row is left alone.
        QCOMPARE(gridCodes(dlg->DBGridEh1), QStringList{});
        QCOMPARE(wageRows(kMonth), QStringList({"001|x||", "002|李四|生产部|O'Bank\\9"}));
        QCOMPARE(wageRows("202402").size(), 1);

        // every numeric item 0, every text item empty
        QSqlQuery q;
        QVERIFY(
            TestSql::open("select * from wg_salaryREC where F_Month = ? and F_Code = ?", q, {kMonth, "002"}));
        QVERIFY(q.next());
        // Names starting with f_gzt are text items and the other f_gz names are numeric. The f_gzt
        // test comes first because those names also start with f_gz. The row must have 70 such
        // items.
        int items = 0;
        for (int i = 0; i < q.record().count(); ++i) {
            const QString f = q.record().fieldName(i).toLower();
            if (f.startsWith("f_gzt")) {
                QCOMPARE(q.value(i).toString(), QString());
                ++items;
            } else if (f.startsWith("f_gz")) {
                QCOMPARE(q.value(i).toDouble(), 0.0);
                ++items;
            }
        }
        QCOMPARE(items, 70);
        QVERIFY(db->responder.messages.isEmpty());
    }

    // 确定 appends every selected employee at once and closes the dialog.
    void monthModeOkAppendsTheSelection() {
        addMonth(kMonth);
        auto dlg = openDialog();
        dlg->setWageMonth(kMonth, appenderOf(kMonth));
        DBGridEh *grid = dlg->DBGridEh1;
        // A plain click selects 011. The Ctrl-click adds AB1 while keeping 011, so 确定 appends
        // both, with their names and departments and an empty bank.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rowPoint(grid, rowOf(grid, "011")));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          rowPoint(grid, rowOf(grid, "AB1")));
        QTest::mouseClick(dlg->BitBtn1, Qt::LeftButton);
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
        QCOMPARE(dlg->addedCount(), 2);
        QCOMPARE(wageRows(kMonth), QStringList({"011|王五|销售部|", "AB1|乙一|质检部|"}));
    }

    // A refused pick shows why and writes nothing, not even the other employees of the pick.
    void appendRefusals_data() {
        // Each case pairs a valid 011 with one bad member, so the expected message and unchanged
        // row count show that the whole pick is refused. "202413" fails as a key (month 13), while
        // "202404" is a valid key with no wg_Month row.
        QTest::addColumn<QString>("month");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("message");
        QTest::newRow("already in the month") << QString(kMonth) << QStringList{"011", "001"}
                                              << "员工张三（001）已有2024年03月的工资记录，不能重复增加！";
        QTest::newRow("left the company")
            << QString(kMonth) << QStringList{"011", "102"} << "员工赵六（102）已离职，不能增加到工资表！";
        QTest::newRow("same code twice")
            << QString(kMonth) << QStringList{"011", "011b"}
            << "所选员工中编号“011”出现了两次，同一编号在一个月只能有一条工资记录！";
        QTest::newRow("month without a wage table")
            << "202404" << QStringList{"011"} << "2024年04月的工资表不存在，请先新建工资表！";
        QTest::newRow("bad month key")
            << "202413" << QStringList{"011"} << "工资月份“202413”不正确，应为六位的年月（如202401）！";
        QTest::newRow("unknown employee") << QString(kMonth) << QStringList{"011", "none"}
                                          << "所选员工不存在或不在您可操作的部门中，请刷新列表后重新选择！";
    }
    void appendRefusals() {
        QFETCH(QString, month);
        QFETCH(QStringList, codes);
        QFETCH(QString, message);
        addMonth(kMonth);
        addWageRow(kMonth, "001");
        // "011b" picks this second employee, so the pick holds code 011 twice. "none" gives id
        // 99999. Every other code resolves to the smallest F_ID under it, which for 011 is the
        // first employee, not this one.
        const qint64 twin = addEmp("011", "王五二", "销售部"); // a second employee under code 011
        QList<qint64> ids;
        for (const QString &c : codes) {
            if (c == "011b")
                ids << twin;
            else if (c == "none")
                ids << 99999;
            else
                ids << TestSql::lookupStr("select min(F_ID) from t_employee where F_code = ?", {c})
                           .toLongLong();
        }
        const int before = wageRowCount();
        QCOMPARE(TFrmMonthWageGl::appendToMonth(month, ids), -1);
        // Exactly one message, with the expected text, is shown.
        QCOMPARE(db->responder.texts(), QStringList{message});
        QCOMPARE(wageRowCount(), before);
    }

    // An operator restricted to departments cannot append employees of other departments.
    void appendOutsideTheRestrictionRefused() {
        addMonth(kMonth);
        session().CurDeptFlag = 1;
        session().CurDeptScope = "生产部";
        // 011 belongs to 销售部, outside the 生产部 scope, so the direct append returns -1 and writes no
        // row. The dialog in month mode then lists only 001 and 002.
        const qint64 id = TestSql::lookupStr("select F_ID from t_employee where F_code = '011'").toLongLong();
        QCOMPARE(TFrmMonthWageGl::appendToMonth(kMonth, {id}), -1);
        QCOMPARE(wageRowCount(), 0);
        auto dlg = openDialog();
        dlg->setWageMonth(kMonth, appenderOf(kMonth));
        QCOMPARE(gridCodes(dlg->DBGridEh1), QStringList({"001", "002"}));
    }
};

// The class is declared in this .cpp with Q_OBJECT, so the generated moc file is included at the
// end.
REGISTER_TEST(TestEmpXz)
#include "tst_empxz.moc"
