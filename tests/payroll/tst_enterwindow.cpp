/*
 * Drives the deduction and allowance record windows through their widgets, against a fresh test
 * database for each test function. init builds a TestDb and cleanup drops it, so every test starts
 * from empty tables and must call records() itself to seed two employees and four records. Editor
 * dialogs are handled by callbacks given to whenModal before triggerCommand opens them. Messages
 * the windows raise are collected by db->responder, whose queued or default answers go back to the
 * window as the user's reply. Rows are read back either through the grid with column() or straight
 * from the table with TestSql.
 */
#include "core/datetickedit.h"
#include "core/dbgrid.h"
#include "core/gridlayout.h"
#include "core/session.h"
#include "payroll/deductioneditor.h"
#include "payroll/deductionlist.h"
#include "support/modal.h"
#include "support/testdb.h"
#include "support/testregistry.h"
#include "support/testsql.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <memory>

using namespace enterrecords;

namespace {

// A negative flag picks the deduction kind; zero and positive flags pick the allowance kind. These
// match the F_OperFlag values -1 and 1 that addRefusesBadInput reads back.
const EnterKind &kindOf(int flag) {
    return flag < 0 ? deductionKind() : allowanceKind();
}

QStringList column(DBGridEh *g, const QString &field) {
    // Fetches every row before counting, then returns the field's text for each row in grid order.
    // The tests compare whole lists, so the order matters.
    g->fetchAll();
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r)
        out << g->value(r, field).toString();
    return out;
}

void fill(TFrmEnterEdit *e, const QString &code, const QString &item, const QString &amount,
          const QString &mem) {
    e->edtCode->setText(code);
    // A blank code gets a blank name, so the empty-code case has both fields empty. Any other code
    // gets E1's register name, even for codes that are not on the register.
    e->edtName->setText(code.isEmpty() ? QString() : QStringLiteral("张三"));
    // setEditText puts the text into the combo's edit field even when the list has no such entry.
    // This lets the bad-item cases type items the list does not offer.
    e->cbbItem->setEditText(item);
    e->edtPrice->setText(amount);
    e->memo->setPlainText(mem);
}

// Where the windows' pictures go when LANHE_TEST_SHOTS names a folder.
void shoot(QWidget *w, const QString &name) {
    const QString dir = qEnvironmentVariable("LANHE_TEST_SHOTS");
    if (!dir.isEmpty())
        w->grab().save(dir + "/" + name + ".png");
}

} // namespace

// The deduction and allowance lists and their editor.
class TestEnterWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db;

    // Seeds E1 and E2, then three deductions and one allowance. d1 (120.5) and d2 (50) fall in
    // this month, and a1 (300) is the only allowance. 'old' (7) is dated two months back, so it
    // lies before the default window and only appears once the from-date is unticked. Each insert
    // must give a valid result, or the test stops at that QVERIFY.
    void records() {
        QVERIFY(
            TestSql::exec("insert into t_employee (F_code, F_name, F_dept) values ('E1', '张三', '一车间'), "
                          "('E2', '李四', '二车间')"));
        const QDate today = QDate::currentDate();
        QVERIFY(insertRecord(deductionKind(), {"E1", "张三", "伙食费", "餐费", "120.5", today, "王", "d1"},
                             "op", today)
                    .isValid());
        QVERIFY(
            insertRecord(deductionKind(), {"E2", "李四", "住宿费", "", "50", today, "", "d2"}, "op", today)
                .isValid());
        QVERIFY(insertRecord(allowanceKind(), {"E1", "张三", "职务津贴", "奖金", "300", today, "", "a1"},
                             "op", today)
                    .isValid());
        QVERIFY(insertRecord(deductionKind(),
                             {"E1", "张三", "伙食费", "", "7", today.addMonths(-2), "", "old"}, "op", today)
                    .isValid());
    }

private slots:
    void init() {
        db = std::make_unique<TestDb>();
        QVERIFY(db->ok());
    }
    void cleanup() { db.reset(); }

    void opens_data() {
        QTest::addColumn<int>("flag");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("itemTitle");
        QTest::addColumn<QString>("dateTitle");
        QTest::addColumn<QStringList>("mems");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QStringList>("printMenu");
        // The deduction total is 120.5 + 50 = 170.5, shown as 170.50 under the price format 0.00
        // that opens() sets. The old record lies outside the window and is not added.
        QTest::newRow("deductions") << -1 << "员工工资代扣记录管理"
                                    << "应扣项目"
                                    << "支出日期" << QStringList{"d1", "d2"} << "170.50"
                                    << QStringList{"打印代扣凭证", "打印记录列表"};
        QTest::newRow("allowances") << 1 << "员工工资应发记录管理"
                                    << "应发项目"
                                    << "日期" << QStringList{"a1"} << "300.00"
                                    << QStringList{"打印应发凭证", "打印应发列表"};
    }
    // The list opens on last month and this one (no wage table yet), with its records of its kind,
    // titles, total and menus.
    void opens() {
        QFETCH(int, flag);
        QFETCH(QString, caption);
        QFETCH(QString, itemTitle);
        QFETCH(QString, dateTitle);
        QFETCH(QStringList, mems);
        QFETCH(QString, total);
        QFETCH(QStringList, printMenu);
        records();
        // Set before the window is built, so the footer total is formatted with two places.
        session().FmtPrice = "0.00";
        TFrmEnterMan w(kindOf(flag));
        w.show();
        QCOMPARE(w.windowTitle(), caption);
        // without a wage table: last month and this one
        const QDate first(QDate::currentDate().year(), QDate::currentDate().month(), 1);
        // Example: on 15 May the window spans 1 April to 31 May. addMonths(1).addDays(-1) gives
        // the month's last day whatever its length.
        QCOMPARE(w.dtpFrom->date(), first.addMonths(-1));
        QCOMPARE(w.dtpTo->date(), first.addMonths(1).addDays(-1));
        QVERIFY(w.dtpFrom->isTicked() && w.dtpTo->isTicked());
        QCOMPARE(w.cbbQueryType->count(), 6);
        QCOMPARE(column(w.grid(), "F_Mem"), mems);
        QCOMPARE(w.countLabel()->text(), QString("记录数：%1").arg(mems.size()));
        QCOMPARE(GetColumnCaption(w.grid(), "F_ItemName"), itemTitle);
        QCOMPARE(GetColumnCaption(w.grid(), "F_MakeDate"), dateTitle);
        QCOMPARE(w.grid()->footerText(w.grid()->columnOf("F_Price")), total);
        QStringList menu;
        for (QAction *a : w.printMenu->actions())
            menu << a->text();
        QCOMPARE(menu, printMenu);
        // unticking the from-date brings the older record of the deductions
        w.dtpFrom->setTicked(false);
        // Deductions then show d1, d2 and old (3); allowances still show only a1.
        QCOMPARE(w.recordCount(), flag < 0 ? 3 : 1);
        shoot(&w, w.objectName());
        // No message may have been raised while opening and filtering.
        QVERIFY(db->responder.messages.isEmpty());
    }

    // Bad input is refused with its message and nothing is written; a good record is saved with
    // the kind's flag and item code and shows in the list.
    void addRefusesBadInput_data() {
        QTest::addColumn<int>("flag");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("code");
        QTest::newRow("deduction") << -1 << "住宿费"
                                   << "f_gz301";
        QTest::newRow("allowance") << 1 << "职务津贴"
                                   << "f_gz201";
    }
    void addRefusesBadInput() {
        QFETCH(int, flag);
        QFETCH(QString, item);
        QFETCH(QString, code);
        records();
        TFrmEnterMan w(kindOf(flag));
        w.show();
        // Taken before the editor opens, so the final count proves that exactly one row was added.
        const int before = w.recordCount();
        bool seen = false;
        // The callback runs on the editor that New opens. seen lets the test check afterwards that
        // it ran at all; otherwise a callback that never ran would pass silently.
        whenModal<TFrmEnterEdit>(
            [&](TFrmEnterEdit *e) {
                QCOMPARE(e->windowTitle(), kindOf(flag).editorCaption + " - 新增");
                QVERIFY(e->cbbItem->findText(item) >= 0);
                QVERIFY(!e->continuousBox()->isChecked());
                shoot(e, e->objectName());
                // the item the recalculation works out is not offered either
                QCOMPARE(e->cbbItem->findText(flag < 0 ? "伙食费" : "计件工资") >= 0, flag < 0);
                // The other kind's item: an allowance item in the deduction editor and a deduction
                // item in the allowance editor. Each is refused with this kind's word.
                const QString other = flag < 0 ? "职务津贴" : "住宿费";
                const QString word = flag < 0 ? "应扣" : "应发";
                // Each case holds the code, item and amount, then the single expected message and
                // the field that must hold focus afterwards. E7 is not on the register. 计件工资 is
                // refused by both kinds, but with different messages.
                const QList<QStringList> bad = {
                    {"", item, "5", "员工编码不能为空，请输入！", "code"},
                    {"E1", "", "5", "项目名称不能为空，请选择！", "item"},
                    {"E1", item, "五元", "金额必须是数字，请重新输入！", "amount"},
                    {"E1", item, "0", "金额不能为0，请输入发生金额！", "amount"},
                    {"E7", item, "5",
                     "员工工号“E7”在职工档案中不存在，记录无法计入工资表；请输入正确的工号，或按回车从员工列"
                     "表中选择！",
                     "code"},
                    {"E1", other, "5",
                     "“" + other + "”不是" + word + "项目，记录无法计入工资表；请从项目名称列表中选择！",
                     "item"},
                    {"E1", "计件工资", "5",
                     flag < 0 ? "“计件工资”不是应扣项目，记录无法计入工资表；请从项目名称列表中选择！"
                              : "“计件工资”由系统计算（基本工资、计件工资、计时工资和按公式计算的项目），"
                                "不能记入应发记录，请选择其他项目！",
                     "item"}};
                // responder is cleared for each case, so texts() holds only this attempt's
                // message. Focus may also sit in a child of the named field, because an editable
                // combo gives focus to its inner line edit.
                for (const QStringList &b : bad) {
                    db->responder.clear();
                    fill(e, b[0], b[1], b[2], "new");
                    QVERIFY(!e->saveRecord());
                    QCOMPARE(db->responder.texts(), QStringList{b[3]});
                    QWidget *focus = b[4] == "code"   ? static_cast<QWidget *>(e->edtCode)
                                     : b[4] == "item" ? static_cast<QWidget *>(e->cbbItem)
                                                      : static_cast<QWidget *>(e->edtPrice);
                    QVERIFY2(e->focusWidget() == focus || focus->isAncestorOf(e->focusWidget()),
                             qPrintable(b[3]));
                }
                // None of the refused attempts, all with memo 'new', reached the table.
                QCOMPARE(TestSql::lookupInt("select count(*) from wg_EnterOut where F_Mem = 'new'"), 0);
                db->responder.clear();
                // A negative amount is accepted; only zero and non-numbers are refused above.
                fill(e, "E1", item, "-12.5", "new");
                e->edtName->clear(); // the code typed without Enter: the register's name is taken
                // OK is clicked, rather than saveRecord being called, so the editor's own accept
                // path saves and closes it.
                e->okButton()->click();
            },
            &seen);
        w.triggerCommand(TListWindow::New);
        QVERIFY(seen);
        QVERIFY(db->responder.messages.isEmpty());
        QCOMPARE(w.recordCount(), before + 1);
        QCOMPARE(w.grid()->currentValue("F_Mem").toString(), QString("new"));
        // The stored item code is lower-cased before comparing, so the check holds whatever case
        // the code is stored in. The deduction item maps to f_gz301 and the allowance item to
        // f_gz201.
        QCOMPARE(TestSql::lookupStr("select F_Itemcode from wg_EnterOut where F_Mem = 'new'").toLower(),
                 code);
        QCOMPARE(TestSql::lookupInt("select F_OperFlag from wg_EnterOut where F_Mem = 'new'"), flag);
        // The name is E1's register name, even though the field was cleared before saving.
        QCOMPARE(TestSql::lookupStr("select F_Name from wg_EnterOut where F_Mem = 'new'"), QString("张三"));
    }

    // A record whose employee left the register is still listed, in red, and counted in the
    // status bar.
    void unregisteredRecordShown() {
        records();
        QVERIFY(TestSql::exec("delete from t_employee where F_code = 'E2'"));
        TFrmEnterMan w(deductionKind());
        w.show();
        QCOMPARE(column(w.grid(), "F_Mem"), (QStringList{"d1", "d2"}));
        // The row of d2 is looked up rather than assumed, since the test does not fix the list's
        // order. With exactly two rows, 1 - row is the other one.
        const int row = column(w.grid(), "F_Mem").indexOf("d2");
        QCOMPARE(w.grid()
                     ->gridModel()
                     ->data(w.grid()->gridModel()->index(row, 0), Qt::ForegroundRole)
                     .value<QColor>(),
                 QColor(Qt::red));
        // A row whose employee is on the register has no foreground role set at all, rather than
        // some other colour.
        QVERIFY(!w.grid()
                     ->gridModel()
                     ->data(w.grid()->gridModel()->index(1 - row, 0), Qt::ForegroundRole)
                     .isValid());
        QCOMPARE(w.statusPanel(3)->text(), QString("红色的1条记录：员工工号已不在职工档案中"));
        shoot(&w, "TFrmEnterOutMan-unregistered");
    }

    // The list opens on the period of the newest wage table; a record saved outside it is announced
    // in the status bar, and its button widens the period to show the record.
    void recordSavedOutsideThePeriodIsShown() {
        records();
        // Each key becomes one wage table. For "202403", mid(4) gives month 3, the begin date
        // 2024-03-01 and the end date 2024-03-25, so the period ends on the 25th rather than at
        // the month's end.
        for (const char *key : {"202402", "202403"})
            QVERIFY(TestSql::exec("insert into wg_Month (F_Year, F_Month, F_TableName, F_begDate, "
                                  "F_endDate) values (?, ?, ?, ?, ?)",
                                  {2024, QString(key).mid(4).toInt(), key,
                                   QString(key).left(4) + "-" + QString(key).mid(4) + "-01",
                                   QString(key).left(4) + "-" + QString(key).mid(4) + "-25"}));
        TFrmEnterMan w(deductionKind());
        w.show();
        // 202403 is the newest table, so its begin and end dates become the window's period.
        QCOMPARE(w.dtpFrom->date(), QDate(2024, 3, 1));
        QCOMPARE(w.dtpTo->date(), QDate(2024, 3, 25));
        QVERIFY(!w.hiddenNote()->isVisible());
        // Saves a record dated 28 February, which is before the period, then accepts to close the
        // editor.
        whenModal<TFrmEnterEdit>([](TFrmEnterEdit *e) {
            fill(e, "E1", "伙食费", "12", "二月底的");
            e->dtpDate->setDate(QDate(2024, 2, 28));
            QVERIFY(e->saveRecord());
            e->accept();
        });
        w.triggerCommand(TListWindow::New);
        QVERIFY(w.hiddenNote()->isVisible());
        QVERIFY(w.revealButton()->isVisible());
        // The record is saved, but the list keeps its period, so the record is not shown.
        QVERIFY(!column(w.grid(), "F_Mem").contains("二月底的"));
        w.revealButton()->click();
        // Revealing moves only the from-date, and it moves it to the record's own date, not to the
        // start of February. The to-date stays.
        QCOMPARE(w.dtpFrom->date(), QDate(2024, 2, 28));
        QCOMPARE(w.dtpTo->date(), QDate(2024, 3, 25));
        QCOMPARE(w.grid()->currentValue("F_Mem").toString(), QString("二月底的"));
        QVERIFY(!w.hiddenNote()->isVisible());
    }

    // 删除 asks with the employee's name; 修改 over a record another workstation changed in the
    // meantime writes nothing.
    void deleteAndGuardedEdit() {
        records();
        TFrmEnterMan w(deductionKind());
        w.show();
        // selectId reports whether the id was found; d2's id is read from the table.
        QVERIFY(w.selectId(TestSql::lookupInt("select F_ID from wg_EnterOut where F_Mem = 'd2'")));
        // The queued answer 2 declines the first deletion, so the count stays at 2. The second
        // Delete has no queued answer, and the record goes, leaving 1.
        db->responder.answers.enqueue(2);
        w.triggerCommand(TListWindow::Delete);
        // The question names the selected record's employee: 李四 for d2.
        QCOMPARE(db->responder.texts(), QStringList{"真的要删除当前员工\"李四\"的项目记录吗？"});
        QCOMPARE(w.recordCount(), 2);
        w.triggerCommand(TListWindow::Delete);
        QCOMPARE(w.recordCount(), 1);
        // Cleared so that the final check sees only messages raised by the edit.
        db->responder.clear();

        bool seen = false;
        whenModal<TFrmEnterEdit>(
            [&](TFrmEnterEdit *e) {
                QCOMPARE(e->windowTitle(), QString("员工代扣项目记录 - 修改"));
                QCOMPARE(e->edtName->text(), QString("张三"));
                QCOMPARE(e->cbbItem->currentText(), QString("伙食费"));
                {
                    // ws and q live only in this block, so both are gone before closeWorkstation
                    // removes the connection; Qt warns when a connection still in use is removed.
                    // The update changes d1 while the editor still holds its older values.
                    QSqlDatabase ws = db->otherWorkstation("ws2");
                    QSqlQuery q(ws);
                    QVERIFY(q.exec("update wg_EnterOut set F_Price = 99 where F_Mem = 'd1'"));
                }
                TestDb::closeWorkstation("ws2");
                e->edtPrice->setText("1");
                db->responder.defaultAnswer = 2; // do not load the other version
                QVERIFY(!e->saveRecord());
                e->reject();
            },
            &seen);
        db->responder.answers.enqueue(1); // discard the change on closing
        w.triggerCommand(TListWindow::Edit);
        QVERIFY(seen);
        // The other workstation's 99 remains. Neither the refused save nor the discarded close
        // wrote the editor's value of 1.
        QCOMPARE(TestSql::lookupStr("select F_Price from wg_EnterOut where F_Mem = 'd1'").toDouble(), 99.0);
        // The conflict must have raised at least one message.
        QVERIFY(!db->responder.messages.isEmpty());
    }
};

REGISTER_TEST(TestEnterWindow)
#include "tst_enterwindow.moc"
