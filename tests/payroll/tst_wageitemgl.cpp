/*
 * Drives the wage item window, its formula editor and its order dialog through simulated clicks
 * and keys, then checks both what the widgets show and what is stored. Each test gets a fresh
 * TestDb. Every message the code would show is recorded in db->responder, which answers questions
 * from its queue of answers. whenModal runs a callback when a dialog of the given type opens
 * modally, so the test can act inside it. Changes made in the window stay pending in its draft
 * until the apply command. The helpers read stored template rows with stored and grid contents
 * with column and rowOf.
 */
#include "core/dbgrid.h"
#include "core/messages.h"
#include "core/report.h"
#include "core/reportpreview.h"
#include "core/session.h"
#include "payroll/formulaeditor.h"
#include "payroll/wageitemorder.h"
#include "payroll/wageitemswindow.h"
#include "payroll/wagemonth.h"
#include "payroll/wagetablechooser.h"
#include "support/modal.h"
#include "support/testdb.h"
#include "support/testregistry.h"
#include "support/testsql.h"
#include "support/widgets.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <memory>

namespace {

// Reads one column of a 'sys' template row as text. The field name is put into the SQL text, so
// only column names from the test itself belong here.
QString stored(const QString &field, const QString &code) {
    return TestSql::lookupStr(
        QStringLiteral("select %1 from Sys_wgcols where F_tblName = 'sys' and F_code = ?").arg(field),
        {code});
}

// A grid column's values, row by row, as text.
QStringList column(DBGridEh *g, const QString &field) {
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r)
        out << g->value(r, field).toString();
    return out;
}

// Row index of a code in the grid, or -1 when the grid does not hold it.
int rowOf(DBGridEh *g, const QString &code) {
    return int(column(g, QStringLiteral("F_Code")).indexOf(code));
}

// A double-click as the mouse makes it: press, release, then the double-click. (No events are
// processed before it: a window it opens is still to be met by the test's whenModal.)
void doubleClick(QAbstractItemView *view, const QModelIndex &index) {
    // Scrolls first so the item's rectangle lies in the viewport and the clicks land on it.
    view->scrollTo(index);
    const QPoint at = view->visualRect(index).center();
    // Item views receive mouse events on their viewport, not on the view itself.
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}

// Replaces the whole text of the formula editor by typing.
void retypeFormula(TDlgWageFormula *d, const QString &text) {
    // Selecting all and pressing Delete empties the editor; the new text is then typed key by key,
    // so the editor's check runs as it would while the clerk types.
    d->edtFormula->selectAll();
    QTest::keyClick(d->edtFormula, Qt::Key_Delete);
    typeText(d->edtFormula, text);
}

// When fewer messages were shown than asked for, a placeholder comes back, so QCOMPARE prints a
// mismatch instead of reading past the list.
QString messageText(const ScriptedResponder &r, int i) {
    return i < r.messages.size() ? r.messages.at(i).text : QStringLiteral("<no message>");
}

// Texts of the apply question and of the success message; the order dialog and the restore command
// use the same success message.
const QString kApplyQuestion = QStringLiteral("工资表计算真的要启用此设置吗？");
const QString kApplied = QStringLiteral("工资项目更改设置成功！");
const QString kPay = QStringLiteral("“应发工资”（f_gz116）");
const QString kOvertime = QStringLiteral("“加班工资”（f_gz207）");

} // namespace

// The wage item window and its order dialog.
class TestWageItemGl : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db;
    // Kept as a member so the helpers reach the open window; cleanup drops it before the database.
    std::unique_ptr<TFrmWageItemGl> w;

    // Waits until the window is exposed, so later clicks and grabs reach a shown window.
    void openWindow() {
        w = std::make_unique<TFrmWageItemGl>();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    }
    // The grid showing the item, with that item's row current.
    DBGridEh *gridOf(const QString &code, int *row) {
        w->selectItem(code);
        DBGridEh *g = w->grid(w->currentTab());
        *row = rowOf(g, code);
        return g;
    }
    // Types a value into an item's cell as the grid takes it, and leaves the row.
    void setCell(const QString &code, const QString &field, const QVariant &value) {
        // Stays -1 if the code is not in the grid, which the QVERIFY2 below reports with the code.
        int row = -1;
        DBGridEh *g = gridOf(code, &row);
        QVERIFY2(row >= 0, qPrintable(code));
        QVERIFY(g->setValue(row, field, value));
        // Posting commits the edited row to the window's draft as a pending change; nothing is
        // stored until apply.
        g->post();
    }

private slots:
    void init() {
        db = std::make_unique<TestDb>();
        QVERIFY(db->ok());
    }
    // The report runner and folder are global settings, set in itemListTemplateRenders; they are
    // reset so the next test sees the defaults.
    void cleanup() {
        w.reset();
        db.reset();
        setReportDialogRunner({});
        setReportFolder(QString());
    }

    // Four tabs by kind with the items in stored order; "项目分类" and the tabs follow each
    // other; items in use are red on the button colour.
    void tabsShowTheItemsOfTheirKind() {
        openWindow();
        QCOMPARE(w->windowTitle(), QString("自定义工资栏目"));
        QCOMPARE(w->tabs->count(), 4);
        QStringList captions, entries;
        // Reads each tab's caption and the matching kind button's text, in the same order.
        for (int t = 0; t < 4; ++t) {
            captions << w->tabs->tabText(t);
            entries << w->kindButtons.at(t)->text();
        }
        QCOMPARE(captions, (QStringList{" 应发项目 ", " 应扣项目 ", " 不直接加减项目 ", " 说明性文字项目 "}));
        QCOMPARE(entries,
                 (QStringList{"应发项目    +", "应扣项目    -", "不直接加减项目", "说明性文字项目"}));
        const QStringList firsts{"f_gz200", "f_gz300", "f_gz100", "f_gzt00"};
        for (int t = 0; t < 4; ++t) {
            const QStringList codes = column(w->grid(t), "F_Code");
            // Tabs 0 to 2 hold 20 items each and the text tab 10, which makes the 70 template
            // rows.
            QCOMPARE(codes.size(), t == 3 ? 10 : 20);
            QCOMPARE(codes.first(), firsts.at(t));
        }
        QStringList titles;
        for (const GridColumn &c : w->grid(0)->columns())
            titles << c.caption;
        QCOMPARE(titles, (QStringList{"字段名称", "有效", "项目名称", "计算工式", "只读"}));
        QCOMPARE(w->lblNote->text(),
                 QString("（\"计件工资\"）是内定栏目，系统自动计算。不得修改名称和公式，可选是否设置有效）"));

        // A kind button selects its tab, and selecting a tab checks its button, so the two stay in
        // step both ways.
        QTest::mouseClick(w->kindButtons.at(2), Qt::LeftButton);
        QCOMPARE(w->currentTab(), 2);
        w->tabs->setCurrentIndex(3);
        QVERIFY(w->kindButtons.at(3)->isChecked());

        // red rows: in use; a ticked box (Space on the cell) turns its row red at once
        w->showTab(0);
        DBGridEh *g = w->grid(0);
        // Column 2 is the item name column; the colour is read through the model's foreground and
        // background roles.
        const auto colour = [g](const QString &code, int role) {
            return g->gridModel()->index(rowOf(g, code), 2).data(role).value<QColor>();
        };
        QCOMPARE(colour("f_gz200", Qt::ForegroundRole), QColor(Qt::red));
        QCOMPARE(colour("f_gz200", Qt::BackgroundRole), g->palette().color(QPalette::Button));
        // No foreground is set for an item not in use.
        QVERIFY(!colour("f_gz203", Qt::ForegroundRole).isValid());
        g->setFocus();
        // Column 1 is the in-use column; Space toggles its box, and the row turns red at once
        // while the stored flag stays 0, because the change is only pending.
        g->setCurrentIndex(g->gridModel()->index(rowOf(g, "f_gz203"), 1));
        QTest::keyClick(g, Qt::Key_Space);
        QCOMPARE(colour("f_gz203", Qt::ForegroundRole), QColor(Qt::red));
        QCOMPARE(stored("F_flag", "f_gz203"), QString("0"));
        QVERIFY(db->responder.messages.isEmpty());
    }

    // Changes stay in the window; closing it drops them.
    void closingDropsPendingChanges() {
        openWindow();
        // The three changes fall on three different tabs; all of them wait in the one draft.
        setCell("f_gz203", "F_Name", "夜班补贴");
        setCell("f_gz302", "F_Flag", 1);
        setCell("f_gzt02", "F_Name", "工号");
        QCOMPARE(w->draft().pendingCodes(), (QStringList{"f_gz203", "f_gz302", "f_gzt02"}));
        // Escape closes the window without writing anything and without a question.
        QTest::keyClick(w->grid(w->currentTab()), Qt::Key_Escape);
        QVERIFY(!w->isVisible());
        QCOMPARE(stored("F_name", "f_gz203"), QString("夜餐补贴"));
        QCOMPARE(stored("F_flag", "f_gz302"), QString("0"));
        QCOMPARE(stored("F_name", "f_gzt02"), QString());
        QVERIFY(db->responder.messages.isEmpty());
        // A new window reads the stored set again, so the dropped name is gone.
        openWindow();
        QCOMPARE(w->grid(0)->value(rowOf(w->grid(0), "f_gz203"), "F_Name").toString(), QString("夜餐补贴"));
    }

    // "!工资表启用此设置" asks; yes writes the changes of every tab and closes the window, no
    // writes nothing and keeps the changes.
    void applyWritesEveryTab_data() {
        // The answer is passed as an int, as the data column takes it, and queued for the
        // question.
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << int(MsgYes);
        QTest::newRow("no") << int(MsgNo);
    }
    void applyWritesEveryTab() {
        QFETCH(int, answer);
        openWindow();
        // Five changes on all four tabs, to show that apply writes every tab and not just the
        // visible one.
        setCell("f_gz203", "F_Name", "夜班补贴");
        setCell("f_gz302", "F_Flag", 1);
        setCell("f_gz119", "F_Expression", "f_gz116 - f_gz118 - 1");
        setCell("f_gz117", "F_ReadOnly", 0);
        setCell("f_gzt02", "F_Name", "工号");
        db->responder.answers.enqueue(answer);
        QTest::mouseClick(w->btnApply, Qt::LeftButton);
        QCOMPARE(messageText(db->responder, 0), kApplyQuestion);
        QCOMPARE(db->responder.messages.first().kind, int(MsgQuestion));
        // On No only the question was shown, the window stays open and all five changes are still
        // pending.
        if (answer == MsgNo) {
            QCOMPARE(db->responder.messages.size(), 1);
            QVERIFY(w->isVisible());
            QCOMPARE(stored("F_name", "f_gz203"), QString("夜餐补贴"));
            QCOMPARE(w->draft().pendingCodes().size(), 5);
            return;
        }
        QCOMPARE(messageText(db->responder, 1), kApplied);
        QCOMPARE(db->responder.messages.at(1).kind, int(MsgInfo));
        QVERIFY(!w->isVisible());
        // On Yes the information message follows, and the window closes as accepted.
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QCOMPARE(stored("F_name", "f_gz203"), QString("夜班补贴"));
        QCOMPARE(stored("F_flag", "f_gz302"), QString("1"));
        QCOMPARE(stored("F_expression", "f_gz119"), QString("f_gz116 - f_gz118 - 1"));
        QCOMPARE(stored("F_readonly", "f_gz117"), QString("0"));
        QCOMPARE(stored("F_name", "f_gzt02"), QString("工号"));
    }

    // Applied settings may also go to a month that exists, the newest offered first: its names,
    // in-use flags (an item switched on is shown) and formulas follow, its amounts stay.
    void applyReachesAnExistingMonth() {
        // One employee so that the created months have salary rows.
        QVERIFY(TestSql::exec("insert into t_employee (F_code, F_name, F_dept, F_gongZI) "
                              "values ('E1', '张三', '一车间', 3000)"));
        // Creates the months 202402 and 202403 from the register, each running from its first day
        // to its last day.
        for (const char *key : {"202402", "202403"}) {
            wagemonth::NewMonth nm;
            nm.key = key;
            nm.from = QDate::fromString(QString(key) + "01", "yyyyMMdd");
            nm.to = nm.from.addMonths(1).addDays(-1);
            nm.source = wagemonth::Source::Register;
            QVERIFY(wagemonth::createMonth(nm).ok());
        }
        // Amounts entered in 202403 must be the same after the settings reach that month.
        QVERIFY(TestSql::exec("update wg_salaryREC set F_gz102 = 8, F_gz201 = 120 where F_Month = '202403'"));
        const QString rowsBefore = TestSql::lookupStr(
            "select F_gz102 || '/' || F_gz201 || '/' || F_gz200 from wg_salaryREC where F_Month = '202403'");
        openWindow();
        setCell("f_gz206", "F_Flag", 1);
        setCell("f_gz201", "F_Name", "岗位津贴");
        // The first Yes answers the apply question, the second the offer to use the settings for
        // an existing month.
        db->responder.answers.enqueue(MsgYes); // apply
        db->responder.answers.enqueue(MsgYes); // also to a month
        QString offered;
        // Records which month the chooser offers as current, then accepts it; the newest month,
        // 202403, must come first.
        whenModal<TDlgOpenWage>([&](TDlgOpenWage *d) {
            offered = d->DBGridEh1->currentValue("F_TableName").toString();
            d->accept();
        });
        QTest::mouseClick(w->btnApply, Qt::LeftButton);
        QCOMPARE(offered, QString("202403"));
        QCOMPARE(db->responder.texts(),
                 (QStringList{kApplyQuestion, kApplied,
                              "是否把这些设置（项目名称、有效、公式和顺序）也用于一张已经建立的工资表？\n"
                              "表中已有的金额不会改变，刷新重新计算时才按新的公式计算。",
                              "工资项目设置已用于2024年03月的工资表。"}));
        // Reads a column of one month's item row, found by month key and code.
        const auto month = [](const char *key, const char *field, const char *code) {
            return TestSql::lookupStr(
                QStringLiteral("select %1 from Sys_wgcols where F_tblName = ? and F_code = ?").arg(field),
                {QString(key), QString(code)});
        };
        // The month that was chosen takes the new flag, shows the item switched on and takes the
        // new name.
        QCOMPARE(month("202403", "F_flag", "f_gz206"), QString("1"));
        QCOMPARE(month("202403", "F_visible", "f_gz206"), QString("1"));
        QCOMPARE(month("202403", "F_name", "f_gz201"), QString("岗位津贴"));
        QCOMPARE(month("202403", "F_visible", "f_gz200"), QString("1"));
        // The other month keeps its item settings.
        QCOMPARE(month("202402", "F_flag", "f_gz206"), QString("0"));
        QCOMPARE(month("202402", "F_name", "f_gz201"), QString("职务津贴"));
        QCOMPARE(TestSql::lookupStr("select F_gz102 || '/' || F_gz201 || '/' || F_gz200 from wg_salaryREC "
                                    "where F_Month = '202403'"),
                 rowsBefore);
    }

    // A formula with a fault is refused by the apply command with the message that names the
    // item and the fault; nothing is written, the item's row is shown.
    void faultyFormulaIsRefusedAtApply_data() {
        // "tab" is the tab holding the item, where apply must bring the clerk back. Positions
        // count characters from 1: in "f_gz117 * 0.1 + f_gz999", f_gz999 starts at character 17;
        // in "f_gz200 * * 2" the second "*" is character 11.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("formula");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown column")
            << "f_gz118"
            << "f_gz117 * 0.1 + f_gz999" << 2
            << "“个人所得税”（f_gz118）的公式第17个字符处的“f_gz999”不是工资项目。";
        QTest::newRow("text item in arithmetic") << "f_gz207"
                                                 << "f_gz102 * f_gzt01" << 0
                                                 << "“加班工资”（f_gz207）的公式第11个字符处的“扣款事由”（f_"
                                                    "gzt01）是说明性文字项目，不能参加计算。";
        QTest::newRow("syntax error with its position")
            << "f_gz201"
            << "f_gz200 * * 2" << 0 << "“职务津贴”（f_gz201）的公式第11个字符处的“*”前缺少运算数。";
        QTest::newRow("bracket not closed")
            << "f_gz119"
            << "(f_gz116-f_gz118" << 2
            << "“税后工资”（f_gz119）的公式末尾缺少右括号“)”（与第1个字符的左括号配对）。";
        // In "f_gz300 / (1 - 1)" the "/" is character 9; the divisor is constant, so it is zero
        // before anything runs.
        QTest::newRow("division by a constant zero")
            << "f_gz301"
            << "f_gz300 / (1 - 1)" << 1 << "“住宿费”（f_gz301）的公式第9个字符处除以零。";
        // The item's own code written in capitals still counts as reading itself.
        QTest::newRow("reads its own item")
            << "f_gz116"
            << "f_gz200 + F_GZ116" << 2 << "“应发工资”（f_gz116）的公式第11个字符处读取了本项目自己。";
        QTest::newRow("formula of a text item")
            << "f_gzt09"
            << "1" << 3 << "“签名”（f_gzt09）是说明性文字项目，不能设置公式。";
    }
    void faultyFormulaIsRefusedAtApply() {
        QFETCH(QString, code);
        QFETCH(QString, formula);
        QFETCH(int, tab);
        QFETCH(QString, message);
        openWindow();
        const QString before = stored("F_expression", code);
        // A correct pending change on another item shows that a refusal writes nothing at all, not
        // just the bad formula.
        setCell("f_gz203", "F_Name", "夜班补贴");
        setCell(code, "F_Expression", formula);
        // Moves to a tab other than the item's (1 when the item is on tab 0, otherwise 0), so the
        // test can tell that apply brought the item's tab back.
        w->showTab(tab == 0 ? 1 : 0);
        QTest::mouseClick(w->btnApply, Qt::LeftButton);
        // Exactly one message, a warning; there is no apply question after a refusal.
        QCOMPARE(db->responder.texts(), QStringList{message});
        QCOMPARE(db->responder.messages.first().kind, int(MsgWarning));
        QVERIFY(w->isVisible());
        QCOMPARE(w->currentTab(), tab);
        QCOMPARE(w->grid(tab)->currentValue("F_Code").toString(), code);
        QCOMPARE(stored("F_expression", code), before);
        QCOMPARE(stored("F_name", "f_gz203"), QString("夜餐补贴"));
    }

    // The formula cell opens the editor: the items in use to insert, the check shown as the
    // clerk types, a formula with a fault refused, a good one kept as a pending change.
    void formulaEditorChecksAsTyped() {
        openWindow();
        int row = -1;
        // Makes f_gz118's row current; the editor is opened by double-clicking its formula cell at
        // the end of the test.
        DBGridEh *g = gridOf("f_gz118", &row);
        bool seen = false;
        whenModal<TDlgWageFormula>(
            [this](TDlgWageFormula *d) {
                // The insert list holds the items in use, but neither f_gz118 itself nor the text
                // items. The 21 items in use, minus f_gzt01, f_gzt09 and f_gz118, leave 18.
                QStringList listed;
                for (int i = 0; i < d->lstItems->count(); ++i)
                    listed << d->lstItems->item(i)->text();
                QVERIFY(listed.contains("f_gz200  基本工资"));
                QVERIFY(listed.contains("f_gz116  应发工资"));
                QVERIFY(listed.contains("f_gz115  实发工资"));
                QVERIFY(!listed.contains("f_gz107  （未命名）")); // not in use
                QVERIFY(!listed.contains("f_gz118  个人所得税")); // itself
                QVERIFY(!listed.contains("f_gz100  出勤日"));     // not in use
                QVERIFY(!listed.contains("f_gzt01  扣款事由"));   // text
                QCOMPARE(listed.size(), 18);

                // In "f_gz116 / 0" the "/" is character 9; the check label updates as the formula
                // is typed.
                retypeFormula(d, "f_gz116 / 0");
                QCOMPARE(d->lblCheck->text(), QString("“个人所得税”（f_gz118）的公式第9个字符处除以零。"));
                // OK is refused with the same text, and the editor stays open.
                QTest::mouseClick(d->btnOk, Qt::LeftButton);
                QCOMPARE(db->responder.texts(),
                         QStringList{"“个人所得税”（f_gz118）的公式第9个字符处除以零。"});
                QVERIFY(d->isVisible());

                retypeFormula(d, "");
                QCOMPARE(d->lblCheck->text(), QString("没有公式：此项目不按公式计算。"));
                // the functions, one line of help each; a double-click inserts the name and bracket
                QCOMPARE(d->lstFunctions->count(), 15);
                QVERIFY(d->lstFunctions->item(1)->text().startsWith("round(x, n)  四舍五入到 n 位小数"));
                QVERIFY(d->lstFunctions->item(6)->text().startsWith("ytd(项目)  本纳税年度以前各月的累计"));
                // Double-clicking round inserts its name and an opening bracket only.
                doubleClick(d->lstFunctions, d->lstFunctions->model()->index(1, 0));
                QCOMPARE(d->edtFormula->toPlainText(), QString("round("));
                typeText(d->edtFormula, "f_gz116, 5)");
                // In "round(f_gz116, 5)" the 5 is character 16; the check shows that the number of
                // decimals must be 0 to 4.
                QCOMPARE(
                    d->lblCheck->text(),
                    QString(
                        "“个人所得税”（f_gz118）的公式第16个字符处的 round 的小数位数应为 0 到 4 的整数。"));
                // A screenshot is saved only when the environment variable names a folder.
                const QString shots = qEnvironmentVariable("LANHE_TEST_SHOTS");
                if (!shots.isEmpty())
                    d->grab().save(shots + "/TDlgWageFormula.png");
                retypeFormula(d, "");
                // Entry 7 inserts "taxmonths()" with both brackets, as the text below shows after
                // " * 5000 …" is typed.
                doubleClick(d->lstFunctions, d->lstFunctions->model()->index(7, 0));
                typeText(d->edtFormula, " * 5000 - ytd(f_gz116)");
                QCOMPARE(d->edtFormula->toPlainText(), QString("taxmonths() * 5000 - ytd(f_gz116)"));
                QCOMPARE(d->lblCheck->text(), QString("公式正确。"));
                retypeFormula(d, "");
                // listed was built in list order, so its index is also the row in lstItems.
                const int at = int(listed.indexOf("f_gz116  应发工资"));
                // Double-clicking an item inserts its code alone.
                doubleClick(d->lstItems, d->lstItems->model()->index(at, 0));
                typeText(d->edtFormula, " * 0.2");
                QCOMPARE(d->edtFormula->toPlainText(), QString("f_gz116 * 0.2"));
                QCOMPARE(d->lblCheck->text(), QString("公式正确。"));
                QTest::mouseClick(d->btnOk, Qt::LeftButton);
                QVERIFY(!d->isVisible());
            },
            &seen);
        // Column 3 is the formula cell; the modal callback runs while the double-click is handled.
        doubleClick(g, g->gridModel()->index(row, 3));
        QVERIFY(seen);
        // Only the one refusal from inside the editor was shown.
        QCOMPARE(db->responder.messages.size(), 1);
        QCOMPARE(g->value(row, "F_Expression").toString(), QString("f_gz116 * 0.2"));
        QCOMPARE(w->draft().pendingCodes(), QStringList{"f_gz118"});
        // The accepted formula is pending in the grid and draft only; the stored formula is still
        // the delivered one, which starts with "max(".
        QCOMPARE(stored("F_expression", "f_gz118").left(4), QString("max("));
    }

    // A formula that reads an item calculated later, here in a circle, is warned about by the
    // editor and by the apply command; the clerk may keep it.
    void formulaReadingALaterItemMayBeKept() {
        // later warns that f_gz207 reads f_gz116, which is calculated after it; circle warns that
        // the two items read each other.
        openWindow();
        int row = -1;
        DBGridEh *g = gridOf("f_gz207", &row);
        const QString later = kOvertime + "读取的" + kPay + "在它之后才计算，计算" + kOvertime + "时用的是" +
                              kPay + "原来的值。";
        const QString circle = kOvertime + "与" + kPay + "互相读取，计算结果取决于计算顺序。";
        bool seen = false;
        whenModal<TDlgWageFormula>(
            [&](TDlgWageFormula *d) {
                // the character typed on the cell follows the formula
                QCOMPARE(d->edtFormula->toPlainText(), QString("f_gz102 * f_gz103+"));
                typeText(d->edtFormula, " f_gz116");
                QCOMPARE(d->lastCheck().warnings, (QStringList{later, circle}));
                QCOMPARE(d->lblCheck->text(), "注意：" + later + "\n" + circle);
                // Answering No to the confirmation keeps the editor open; Yes then accepts the
                // formula.
                db->responder.answers.enqueue(MsgNo);
                QTest::mouseClick(d->btnOk, Qt::LeftButton);
                QCOMPARE(messageText(db->responder, 0), later + "\n" + circle + "\n\n仍要使用这个公式吗？");
                QVERIFY(d->isVisible());
                db->responder.answers.enqueue(MsgYes);
                QTest::mouseClick(d->btnOk, Qt::LeftButton);
                QVERIFY(!d->isVisible());
            },
            &seen);
        g->setFocus();
        g->setCurrentIndex(g->gridModel()->index(row, 3));
        // Typing a character on the formula cell opens the editor, just like a double-click.
        typeText(g, "+");
        QVERIFY(seen);
        QCOMPARE(g->value(row, "F_Expression").toString(), QString("f_gz102 * f_gz103+ f_gz116"));

        // Clears the recorded messages so that only those from apply are checked.
        db->responder.clear();
        db->responder.answers.enqueue(MsgYes);
        QTest::mouseClick(w->btnApply, Qt::LeftButton);
        // the circle is told once, by the first of its items in the list
        const QString circleFromPay = kPay + "与" + kOvertime + "互相读取，计算结果取决于计算顺序。";
        QCOMPARE(db->responder.texts(),
                 (QStringList{circleFromPay + "\n" + later + "\n\n" + kApplyQuestion, kApplied}));
        QCOMPARE(stored("F_expression", "f_gz207"), QString("f_gz102 * f_gz103+ f_gz116"));
    }

    // "计件工资" keeps its name and formula (the note above the tabs says so); its flag may change.
    void pieceWageKeepsNameAndFormula() {
        openWindow();
        int row = -1;
        DBGridEh *g = gridOf("f_gz205", &row);
        const QString refusal = QStringLiteral("“计件工资”是内定栏目，系统自动计算，不得修改名称和公式。");
        // setValue takes the new name, but posting the row refuses it and the cell goes back to
        // the stored name.
        QVERIFY(g->setValue(row, "F_Name", "计件"));
        QVERIFY(!g->post());
        QCOMPARE(g->value(row, "F_Name").toString(), QString("计件工资"));
        bool seen = false;
        whenModal<TDlgWageFormula>([](TDlgWageFormula *) {}, &seen);
        doubleClick(g, g->gridModel()->index(row, 3));
        // Lets an editor that was queued to open appear before the check that none did.
        QCoreApplication::processEvents();
        QVERIFY(!seen);
        // One refusal for the name and one for the double-click on the formula cell.
        QCOMPARE(db->responder.texts(), (QStringList{refusal, refusal}));
        // The flag of f_gz205 may still change, and it becomes a pending change.
        setCell("f_gz205", "F_Flag", 0);
        QCOMPARE(w->draft().pendingCodes(), QStringList{"f_gz205"});
    }

    // "恢复默认" asks; yes restores the delivered set and shows it (pending changes go), no
    // changes nothing.
    void restoreDefaults_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << int(MsgYes);
        QTest::newRow("no") << int(MsgNo);
    }
    void restoreDefaults() {
        QFETCH(int, answer);
        // A stored name and calculation order that differ from the delivered values, plus a
        // pending rename, before the restore question.
        QVERIFY(
            TestSql::exec("update Sys_wgcols set F_name = '底薪', F_caluOrder = 1 where F_code = 'f_gz200'"));
        openWindow();
        setCell("f_gz201", "F_Name", "岗位津贴");
        db->responder.answers.enqueue(answer);
        QTest::mouseClick(w->btnRestore, Qt::LeftButton);
        QCOMPARE(messageText(db->responder, 0),
                 QString("启用默认设置，你所做的工资项目修改将丢失，真的\n要重新设置吗？"));
        DBGridEh *g = w->grid(0);
        // The names are read after the click, so they show what the grid holds after either
        // answer.
        const QStringList names = column(g, "F_Name");
        if (answer == MsgNo) {
            QCOMPARE(db->responder.messages.size(), 1);
            // On No the stored change and the pending rename both remain.
            QCOMPARE(stored("F_name", "f_gz200"), QString("底薪"));
            QCOMPARE(names.mid(0, 2), (QStringList{"底薪", "岗位津贴"}));
            return;
        }
        QCOMPARE(messageText(db->responder, 1), kApplied);
        QCOMPARE(stored("F_name", "f_gz200"), QString("基本工资"));
        // Calculation order 1 stays, because restoring does not touch the calculation order.
        QCOMPARE(stored("F_caluOrder", "f_gz200"), QString("1"));
        // On Yes the grid shows the delivered names, the pending rename is gone and the window
        // stays open.
        QCOMPARE(names.mid(0, 2), (QStringList{"基本工资", "职务津贴"}));
        QVERIFY(!w->draft().hasPendingChanges());
        QVERIFY(w->isVisible());
    }

    // Without "修  改" nothing can be changed: the grids are read-only, the commands refused.
    void changesNeedTheEditPermission() {
        // All permissions but editing, to show that the edit permission alone decides.
        session().CurOperCode = QStringLiteral("001");
        session().setAllPermissions(true);
        session().CanEdit = false;
        openWindow();
        QVERIFY(!w->grid(0)->isEditable());
        QVERIFY(!w->btnApply->isEnabled());
        QVERIFY(!w->btnRestore->isEnabled());
        QVERIFY(w->btnPrint->isEnabled());
        // Calling applyChanges directly, bypassing the disabled button, is refused with the
        // permission message.
        QVERIFY(!w->applyChanges());
        QCOMPARE(db->responder.texts(), QStringList{"您没有修改记录的权限！"});
        // The order dialog also honours the permission on its own.
        TFrmEditWageOrder d;
        QVERIFY(!d.DBGridEh1->isEditable());
        QVERIFY(!d.btnApply->isEnabled());
        QVERIFY(!d.btnDefault->isEnabled());
    }

    // The order dialog lists the items in use by display order; changed orders are written by
    // "设置生效" after its question.
    void orderDialogWritesOnApply() {
        TFrmEditWageOrder d;
        d.show();
        QCOMPARE(d.windowTitle(), QString("显示计算顺序调整"));
        // The count is the number of items in use, the same 21 the report lists.
        QCOMPARE(d.lblCount->text(), QString("共显示 \"21\" 个字段"));
        QCOMPARE(d.shownCodes(),
                 (QStringList{"f_gz200", "f_gz205", "f_gz208", "f_gz102", "f_gz103", "f_gz201", "f_gz202",
                              "f_gz207", "f_gz300", "f_gz301", "f_gz303", "f_gz304", "f_gz305", "f_gz306",
                              "f_gz104", "f_gz116", "f_gz117", "f_gz118", "f_gz115", "f_gzt01", "f_gzt09"}));
        QStringList titles;
        for (const GridColumn &c : d.DBGridEh1->columns())
            titles << c.caption;
        QCOMPARE(titles, (QStringList{"计算顺序", "显示顺序", "字段名称", "有效", "项目名称", "计算工式"}));
        const int row = int(d.shownCodes().indexOf("f_gz201"));
        QVERIFY(d.DBGridEh1->setValue(row, "F_CaluOrder", "99"));
        QVERIFY(d.DBGridEh1->setValue(row, "F_Order", "98"));
        // Columns 2 to 5 are read-only here; only the two order columns, 0 and 1, can be edited.
        for (int c = 2; c < 6; ++c) // the other columns are not edited here
            QVERIFY(!(d.DBGridEh1->gridModel()->index(row, c).flags() & Qt::ItemIsEditable));
        db->responder.answers.enqueue(MsgNo);
        // On No nothing is written: 120 is the delivered calculation order of f_gz201.
        QTest::mouseClick(d.btnApply, Qt::LeftButton);
        QCOMPARE(db->responder.texts(), QStringList{"工资表显示顺序真的要启用此设置吗？"});
        QCOMPARE(stored("F_caluOrder", "f_gz201"), QString("120"));
        db->responder.clear();
        db->responder.answers.enqueue(MsgYes);
        // On Yes the orders are written, the success message follows and the dialog reads the list
        // again.
        QTest::mouseClick(d.btnApply, Qt::LeftButton);
        QCOMPARE(db->responder.texts(), (QStringList{"工资表显示顺序真的要启用此设置吗？", kApplied}));
        QCOMPARE(stored("F_caluOrder", "f_gz201"), QString("99"));
        QCOMPARE(stored("F_order", "f_gz201"), QString("98"));
        // read again: display order 98 comes before the base wage's 100
        QCOMPARE(d.shownCodes().indexOf("f_gz201") + 1, d.shownCodes().indexOf("f_gz200"));
        QVERIFY(d.isVisible());
    }

    // "默认设置" gives the shown items of its table both default orders and writes every
    // pending change at once, without a question; items not in use and items it does not list
    // keep their orders.
    void defaultOrders_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("order");
        QTest::addColumn<int>("calcOrder");
        QTest::newRow("f_gz200") << "f_gz200" << 100 << 100;
        QTest::newRow("f_gz205") << "f_gz205" << 105 << 105;
        QTest::newRow("f_gz102") << "f_gz102" << 116 << 116;
        QTest::newRow("f_gz103") << "f_gz103" << 117 << 117;
        QTest::newRow("f_gz201") << "f_gz201" << 120 << 120;
        QTest::newRow("f_gz207") << "f_gz207" << 130 << 130;
        QTest::newRow("f_gz301") << "f_gz301" << 210 << 210;
        QTest::newRow("f_gz116") << "f_gz116" << 305 << 305;
        QTest::newRow("f_gzt09") << "f_gzt09" << 500 << 500;
        QTest::newRow("in use, not listed") << "f_gz107" << 1 << 2;
        QTest::newRow("in use, not listed, edited") << "f_gzt01" << 1 << 77;
        QTest::newRow("f_gz117") << "f_gz117" << 310 << 310;
        QTest::newRow("not in use, listed") << "f_gz119" << 1 << 2;
        QTest::newRow("f_gzt00 not in use") << "f_gzt00" << 1 << 2;
        QTest::newRow("f_gz100 not in use") << "f_gz100" << 1 << 2;
    }
    // The order and calcOrder data are the values each row must have after "默认设置".
    void defaultOrders() {
        QFETCH(QString, code);
        QFETCH(int, order);
        QFETCH(int, calcOrder);
        // With no where clause every row of every table gets display order 1 and calculation order
        // 2, so any row that "默认设置" leaves alone shows 1 and 2.
        QVERIFY(TestSql::exec("update Sys_wgcols set F_order = 1, F_caluOrder = 2"));
        TFrmEditWageOrder d;
        d.show();
        // A pending calculation order of 77 on f_gzt01, which has no default order; the button
        // writes it as it is.
        QVERIFY(d.DBGridEh1->setValue(int(d.shownCodes().indexOf("f_gzt01")), "F_CaluOrder", 77));
        QTest::mouseClick(d.btnDefault, Qt::LeftButton);
        // Only the success message: the button asks no question.
        QCOMPARE(db->responder.texts(), QStringList{kApplied});
        QCOMPARE(stored("F_order", code).toInt(), order);
        QCOMPARE(stored("F_caluOrder", code).toInt(), calcOrder);
    }

    // "关闭" offers to write changes not written yet: yes writes them, no drops them.
    void closeOffersToWrite_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("expected");
        QTest::newRow("yes") << int(MsgYes) << "99";
        QTest::newRow("no") << int(MsgNo) << "120";
    }
    void closeOffersToWrite() {
        QFETCH(int, answer);
        QFETCH(QString, expected);
        TFrmEditWageOrder d;
        d.show();
        // 99 replaces the delivered calculation order of 120, which the No case expects to find
        // stored again.
        const int row = int(d.shownCodes().indexOf("f_gz201"));
        QVERIFY(d.DBGridEh1->setValue(row, "F_CaluOrder", 99));
        d.DBGridEh1->setCurrentRow(0); // the row is left: its change waits in the dialog
        db->responder.answers.enqueue(answer);
        // Either answer closes the dialog; only Yes writes the pending order.
        QTest::mouseClick(d.btnClose, Qt::LeftButton);
        QCOMPARE(db->responder.texts(), QStringList{"当前设置已更改，是否保存当前设置？"});
        QVERIFY(!d.isVisible());
        QCOMPARE(stored("F_caluOrder", "f_gz201"), expected);
        // nothing changed: no question
        db->responder.clear();
        // A freshly opened dialog with no changes closes without a question.
        TFrmEditWageOrder again;
        again.show();
        QTest::mouseClick(again.btnClose, Qt::LeftButton);
        QVERIFY(db->responder.messages.isEmpty());
        QVERIFY(!again.isVisible());
    }

    // The item window opens the order dialog; orders written there are seen by its checks.
    void orderDialogOpensFromTheItemWindow() {
        openWindow();
        // A pending rename that must survive the order dialog's writing.
        setCell("f_gz203", "F_Name", "夜班补贴");
        bool seen = false;
        whenModal<TFrmEditWageOrder>(
            [this](TFrmEditWageOrder *d) {
                // Sets f_gz207's calculation order to 400 and writes it with Yes; the dialog then
                // closes without a question, as nothing is left pending.
                QVERIFY(d->DBGridEh1->setValue(int(d->shownCodes().indexOf("f_gz207")), "F_CaluOrder", 400));
                db->responder.answers.enqueue(MsgYes);
                QTest::mouseClick(d->btnApply, Qt::LeftButton);
                QTest::mouseClick(d->btnClose, Qt::LeftButton);
            },
            &seen);
        QTest::mouseClick(w->btnOrder, Qt::LeftButton);
        QVERIFY(seen);
        // The window's draft has read the new order again while keeping the rename pending.
        QCOMPARE(w->draft().row("f_gz207").calcOrder, 400);
        QCOMPARE(w->draft().pendingCodes(), QStringList{"f_gz203"});
        // With f_gz207 calculated at 400, after f_gz116, the check of f_gz116's formula now gives
        // one warning.
        QCOMPARE(w->draft().checkFormula("f_gz116", w->draft().row("f_gz116").formula).warnings.size(), 1);
    }

    // The item list renders through its template: the items in use by display order, with
    // their kind and read-only flag; "打印工资项目表" previews it.
    void itemListTemplateRenders() {
        // A name with angle brackets shows that the rendered HTML escapes item names.
        QVERIFY(TestSql::exec("update Sys_wgcols set F_name = ? where F_code = 'f_gz300'", {"伙食<费>"}));
        // Templates are looked up in the Qr folder beside the test executable.
        setReportFolder(QDir(QCoreApplication::applicationDirPath()).filePath("Qr"));
        ReportData data;
        DbError error;
        QVERIFY(TFrmWageItemGl::readReportData(&data, &error));
        // 21 main rows, one for each item in use.
        QCOMPARE(data.mainRowCount(), 21);
        const QString path = reportTemplatePath(TFrmWageItemGl::reportTemplateName());
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        QString fault;
        const QString html = renderReport(path, data, {}, &fault);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QVERIFY(html.contains("工资项目表"));
        QVERIFY(html.contains("伙食&lt;费&gt;"));
        QVERIFY(!html.contains("出勤日")); // not in use
        // indexOf returns -1 for text that is missing, so the chain of comparisons checks that all
        // four are present and in display order: 100, 105, the 205 of f_gz300, then 305. ">应发工资<"
        // finds the name's own cell.
        const int base = int(html.indexOf("基本工资")), piece = int(html.indexOf("计件工资")),
                  board = int(html.indexOf("伙食&lt;费&gt;")), pay = int(html.indexOf(">应发工资<"));
        QVERIFY(base > 0 && base < piece && piece < board && board < pay);
        // The row of f_gz116 shows its code, name, kind name and read-only flag.
        QVERIFY(html.contains(
            "<td>f_gz116</td><td>应发工资</td><td>不直接加减项目</td>\n<td class=\"c\">是</td>"));
        QVERIFY(html.contains("共 21 个有效工资项目"));

        QString previewed;
        // The runner stands in for showing the dialog and captures the preview's HTML; print must
        // preview exactly what was rendered directly.
        setReportDialogRunner([&previewed](QDialog *dlg) {
            if (auto *p = qobject_cast<TfrmReportPreview *>(dlg))
                previewed = p->html();
        });
        openWindow();
        QTest::mouseClick(w->btnPrint, Qt::LeftButton);
        QCOMPARE(previewed, html);
        QVERIFY(db->responder.messages.isEmpty());
    }
};

// Adds the class to the test registry; the moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
REGISTER_TEST(TestWageItemGl)
#include "tst_wageitemgl.moc"
