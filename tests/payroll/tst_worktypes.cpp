/*
 * Covers the work types: the check worktype::checkForSave on its own, the editor TfrmGZtypeEdit in
 * add and edit modes, and the list window TfrmGZtypeSET with its stored grid layout, delete and
 * edit. init seeds Welder at 12.5 per 小时 and 钳工 at 100 per 天, so in a fresh TestDb their keys are
 * 1 and 2. The helpers insert a type, read T_GZtype back in key order as "name|price|unit|memo",
 * and fill the editor's three main fields.
 */
#include "piecefixtures.h"

#include "core/dbgrid.h"
#include "core/session.h"
#include "payroll/worktypeeditor.h"
#include "payroll/worktypelist.h"
#include "payroll/worktypes.h"
#include "support/modal.h"
#include "support/testdb.h"
#include "support/testregistry.h"
#include "support/testsql.h"
#include "support/widgets.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <memory>

using namespace piecefix;

namespace {

// Stores the price as Money::parse makes it into an SQL value and returns the key that piecefix
// insert gives back.
qint64 workType(const QString &name, const QString &price, const QString &unit) {
    return insert("T_GZtype",
                  {{"F_name", name}, {"F_price", Money::parse(price)->toSqlValue()}, {"F_unit", unit}});
}

// The work types as "name|price|unit|memo" in list order.
QStringList workTypes() {
    QList<QVariantList> rows;
    // Key order is insert order here. The price goes through Money::fromVariant with four
    // decimals, so a stored 12.5 reads "12.5000".
    Db::readAll("select F_name, F_price, F_unit, F_memo1 from T_GZtype order by F_ID", {}, &rows);
    QStringList out;
    for (const QVariantList &r : rows)
        out << QStringLiteral("%1|%2|%3|%4")
                   .arg(r[0].toString(), Money::fromVariant(r[1])->toString(4), r[2].toString(),
                        r[3].toString());
    return out;
}

// Fills name, price and unit through retype and leaves the memo as it is.
void fill(TfrmGZtypeEdit *e, const QString &name, const QString &price, const QString &unit) {
    retype(e->edtName, name);
    retype(e->cePrice, price);
    retype(e->edtUnit, unit);
}

} // namespace

// The work types "工种设置": the checks of a work type, its editor and the list window.
class TestWorkTypes : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db;
    // Keys of the two seeded types, used by the edit tests; checks() expects welder to be 1
    // because its rows pass that key as a literal.
    qint64 welder = 0, fitter = 0;

private slots:
    void init() {
        db = std::make_unique<TestDb>();
        QVERIFY(db->ok());
        welder = workType("Welder", "12.5", "小时");
        fitter = workType("钳工", "100", "天");
    }
    void cleanup() { db.reset(); }

    // Every refusal names its field; a work type may keep its own name when edited.
    void checks_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("price");
        QTest::addColumn<qint64>("editing");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("field");
        const int name = int(worktype::Field::Name), price = int(worktype::Field::Price);
        // -1 as the editing key means a new type is being added, so no row is excused from the
        // duplicate check.
        const qint64 add = -1;
        QTest::newRow("blank name") << "  "
                                    << "1" << add << "当前工种名称不能为空！" << name;
        QTest::newRow("duplicate name") << "钳工"
                                        << "1" << add << "工种重复，请重新输入！" << name;
        // Even with spaces around it and in another case, the name still collides with the stored
        // "Welder".
        QTest::newRow("duplicate in another case") << " welder "
                                                   << "1" << add << "工种重复，请重新输入！" << name;
        // Editing key 1 (Welder) and taking the name of 钳工 collides with the other row, not with
        // the row being edited.
        QTest::newRow("renamed to another's name") << "钳工"
                                                   << "1" << qint64(1) << "工种重复，请重新输入！" << name;
        QTest::newRow("blank price") << "电工"
                                     << "" << add << "计时单价不能为空，请输入！" << price;
        QTest::newRow("price not a number") << "电工"
                                            << "12元" << add << "计时单价必须是数字，请重新输入！" << price;
        QTest::newRow("negative price") << "电工"
                                        << "-1" << add << "计时单价不能为负数，请重新输入！" << price;
        // Accepted rows expect an empty message and field 0.
        QTest::newRow("new name") << "电工"
                                  << "8.25" << add << "" << 0;
        QTest::newRow("own name kept on edit") << "Welder"
                                               << "13" << qint64(1) << "" << 0;
        // Editing Welder under "WELDER" is not a duplicate: the only row with that name in any
        // case is the one being edited.
        QTest::newRow("own name in another case") << "WELDER"
                                                  << "13" << qint64(1) << "" << 0;
    }
    void checks() {
        QFETCH(QString, name);
        QFETCH(QString, price);
        QFETCH(qint64, editing);
        QFETCH(QString, message);
        QFETCH(int, field);
        QCOMPARE(welder, qint64(1)); // the rows' keys the table names
        // The record passed is the name, the price, unit 小时 and an empty memo. Nothing is written;
        // only the message and the field it names come back.
        const worktype::Check c = worktype::checkForSave({name, price, "小时", ""}, editing);
        QCOMPARE(c.message, message);
        QCOMPARE(int(c.field), field);
    }

    // The editor adds with "连续新增" (fields emptied for the next), refuses a duplicate with its
    // message and writes nothing, and edits a work type under its own name.
    void editorAddsAndEdits() {
        TfrmGZtypeEdit e;
        e.setAddMode();
        e.show();
        QApplication::setActiveWindow(&e);
        QCOMPARE(e.windowTitle(), QString("员工工种 - 编辑"));
        // A new editor starts with 连续新增 shown and ticked, so a save empties the fields for the
        // next type instead of closing.
        QVERIFY(e.continuousBox()->isVisible() && e.continuousBox()->isChecked());
        // The name is saved trimmed as "电工", while the memo " 夜班 " keeps its spaces, as the list
        // read at the end of this step shows.
        fill(&e, " 电工 ", "8.125", "小时");
        e.memo->setPlainText(" 夜班 ");
        QVERIFY(e.saveRecord());
        QCOMPARE(e.edtName->text(), QString());
        // 钳工 already exists: the save returns false, the message appears once, and the focus goes
        // back to the name box.
        fill(&e, "钳工", "1", "天");
        QVERIFY(!e.saveRecord());
        QCOMPARE(db->responder.texts(), QStringList{"工种重复，请重新输入！"});
        QCOMPARE(db->responder.messages.first().kind, 0);
        QCOMPARE(e.focusWidget(), e.edtName);
        // Only three rows: the two seeded ones and 电工, with 8.125 held to four decimals. The
        // refused 钳工 left no row.
        QCOMPARE(workTypes(),
                 QStringList({"Welder|12.5000|小时|", "钳工|100.0000|天|", "电工|8.1250|小时| 夜班 "}));

        // Cleared so the check at the end of this test proves that the edit raised no message.
        db->responder.clear();
        TfrmGZtypeEdit ed;
        // The editor walks the keys given, starting at index 0 (Welder). The price is shown with
        // two decimals although four are stored.
        ed.setEditMode(QList<qint64>{welder, fitter}, 0);
        ed.show();
        QCOMPARE(ed.windowTitle(), QString("员工工种 - 编辑"));
        QCOMPARE(ed.cePrice->text(), QString("12.50"));
        retype(ed.cePrice, "13");
        QVERIFY(ed.saveRecord());
        QCOMPARE(workTypes().first(), QString("Welder|13.0000|小时|"));
        QVERIFY(db->responder.messages.isEmpty());
    }

    // The list opens with the stored layout "gztypeset"; 删除 asks with the name and leaves the
    // time-rate records that copied the work type as they were.
    void listLoadsLayoutAndDeletes() {
        {
            // The first window lives only in this block, so the second window below has to read
            // the layout back from cfg_Grid.
            TfrmGZtypeSET first;
            first.show();
            first.grid()->setColumnVisible(first.grid()->columnOf("F_memo1"), false);
            // Saving the layout first asks the question checked below; with no answer queued, it
            // then stores the hidden memo column under gztypeset with F_Visible 0.
            first.grid()->askSaveLayout();
            QCOMPARE(db->responder.texts(), QStringList{"真的要保存当前网格设置吗？"});
            db->responder.clear();
            QCOMPARE(TestSql::lookupInt(
                         "select count(*) from cfg_Grid where F_name = 'gztypeset' and F_Visible = 0"),
                     1);
        }
        // A time-rate record that copied 钳工 and its price 100; deleting the work type must leave
        // both values in this record as they were.
        const qint64 rec = insert("wg_ShengChanJSrec", {{"F_SCdate", "2024-03-05"},
                                                        {"F_EmpCode", "E1"},
                                                        {"F_GZtype", "钳工"},
                                                        {"F_JSunit", "天"},
                                                        {"F_JSprice", 100},
                                                        {"F_amount", 2},
                                                        {"F_totalprice", 200}});
        TfrmGZtypeSET w;
        w.show();
        QCOMPARE(w.windowTitle(), QString("工种设置"));
        QVERIFY(!w.grid()->column(w.grid()->columnOf("F_memo1")).visible);
        QVERIFY(w.grid()->column(w.grid()->columnOf("F_name")).visible);
        // The list labels Exit as 关闭 and hides the First navigation button.
        QCOMPARE(w.action(TListWindow::Exit)->text(), QString("关闭"));
        QVERIFY(!w.action(TListWindow::First)->isVisible());
        QCOMPARE(w.recordCount(), 2);
        // Row 1 is 钳工, as the question below names it.
        w.grid()->setCurrentRow(1);
        db->responder.answers.enqueue(2); // no
        w.triggerCommand(TListWindow::Delete);
        QCOMPARE(db->responder.texts(), QStringList{"真的要删除工种 “钳工” 吗？"});
        QCOMPARE(w.recordCount(), 2);
        // With no answer queued, the second delete goes ahead and leaves Welder only.
        w.triggerCommand(TListWindow::Delete);
        QCOMPARE(w.recordCount(), 1);
        QCOMPARE(textOf("wg_ShengChanJSrec", "F_GZtype", rec), QString("钳工"));
        QCOMPARE(moneyOf("wg_ShengChanJSrec", "F_JSprice", rec), QString("100.0000"));

        // 修改 on the list opens the editor on the current work type
        bool seen = false;
        // whenModal runs the lambda once the editor opens modally and sets seen; reject closes the
        // editor without saving.
        whenModal<TfrmGZtypeEdit>(
            [](TfrmGZtypeEdit *e) {
                // After the delete the current row is Welder, so 修改 opens the editor on it.
                QCOMPARE(e->edtName->text(), QString("Welder"));
                e->reject();
            },
            &seen);
        w.triggerCommand(TListWindow::Edit);
        QVERIFY(seen);
    }
};

REGISTER_TEST(TestWorkTypes)
#include "tst_worktypes.moc"
