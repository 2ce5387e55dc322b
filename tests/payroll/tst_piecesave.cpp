#include "piecefixtures.h"

#include "core/datetickedit.h"
#include "core/session.h"
#include "payroll/piecerecordeditor.h"
#include "payroll/payrolltables.h"
#include "payroll/piecerecords.h"
#include "payroll/processpicker.h"
#include "personnel/employeepicker.h"
#include "support/modal.h"
#include "support/tablerows.h"
#include "support/testdb.h"
#include "support/testregistry.h"
#include "support/testsql.h"
#include "support/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

using namespace piecefix;

namespace {

const QString kToday = QDate::currentDate().toString(Qt::ISODate);

// A form for employee E1 and process 衬衫/01 that can be saved.
piece::Form goodForm() {
    piece::Form f;
    f.date = QDate(2024, 3, 5);
    f.orderNo = " SC-1 ";
    f.empCode = "E1";
    f.gxCode = "01";
    f.priceText = "0.35";
    f.quantityText = "12";
    f.memo = " 备注 ";
    return f;
}

Money money(const QString &text) {
    return *Money::parse(text);
}

} // namespace

// Saving piece-rate records: the checks and completion of a form, the amount, and the editor in
// add mode (keep boxes, continuous adds) and edit mode (guarded update).
class TestPieceSave : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db;
    qint64 shirt01 = 0;

private slots:
    void init() {
        db = std::make_unique<TestDb>();
        QVERIFY(db->ok());
        employee("E1", "张三", "一车间");
        employee("E2", "李四", "二车间");
        shirt01 =
            process("衬衫", "01", "裁剪", "0.35", {{"F_type", "上衣"}, {"F_spec", "XL"}, {"F_unit", "件"}});
        process("裤子", "02", "缝合", "1.2", {{"F_unit", "条"}});
    }
    void cleanup() { db.reset(); }

    // quantity × price, exact, rounded once half to even to four places
    void amountIsExact_data() {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("amount");
        QTest::newRow("plain") << "12"
                               << "0.35"
                               << "4.2000";
        QTest::newRow("thirds") << "3"
                                << "0.3333"
                                << "0.9999";
        QTest::newRow("half up to even") << "1.5"
                                         << "0.0005"
                                         << "0.0008";
        QTest::newRow("half down to even") << "2.5"
                                           << "0.0001"
                                           << "0.0002";
        QTest::newRow("binary trap") << "0.1"
                                     << "0.3"
                                     << "0.0300";
        QTest::newRow("long") << "123456.789"
                              << "0.0123"
                              << "1518.5185";
        QTest::newRow("correction") << "-3"
                                    << "1.1"
                                    << "-3.3000";
    }
    void amountIsExact() {
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(QString, amount);
        QCOMPARE(piece::amountOf(money(quantity), money(price)).toString(4), amount);
    }

    // Every refusal of a form names the field; nothing of it is written.
    void formRefusals_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("field");
        const int emp = int(piece::Field::Employee), proc = int(piece::Field::Process);
        const int price = int(piece::Field::Price), qty = int(piece::Field::Quantity);
        QTest::newRow("no employee") << "empCode"
                                     << ""
                                     << "员工姓名不能为空，请输入！" << emp;
        QTest::newRow("unknown employee") << "empCode"
                                          << "E7"
                                          << "员工工号“E7”在员工档案中不存在，请重新输入或选择员工！" << emp;
        QTest::newRow("no process") << "gxCode"
                                    << ""
                                    << "工序名称不能为空，请输入！" << proc;
        QTest::newRow("unknown process") << "gxCode"
                                         << "99"
                                         << "工序编码“99”不存在，请重新输入或选择工序！" << proc;
        QTest::newRow("blank price") << "price"
                                     << " "
                                     << "单价不能为空，请输入！" << price;
        QTest::newRow("price not a number") << "price"
                                            << "1.2.3"
                                            << "单价必须是数字，请重新输入！" << price;
        QTest::newRow("negative price") << "price"
                                        << "-0.5"
                                        << "单价不能为负数，请重新输入！" << price;
        QTest::newRow("blank quantity") << "quantity"
                                        << ""
                                        << "数量不能为空，请输入！" << qty;
        QTest::newRow("quantity not a number") << "quantity"
                                               << "十二"
                                               << "数量必须是数字，请重新输入！" << qty;
        QTest::newRow("amount out of range") << "quantity"
                                             << "1000000000000"
                                             << "计件金额超出范围，请检查数量和单价！" << qty;
        QTest::newRow("date before 1901")
            << "date"
            << "1900-12-31"
            << "生产日期必须在1901-08-14至2999-12-31之间，请重新输入！" << int(piece::Field::Date);
        QTest::newRow("date after 2999")
            << "date"
            << "3000-01-01"
            << "生产日期必须在1901-08-14至2999-12-31之间，请重新输入！" << int(piece::Field::Date);
    }
    void formRefusals() {
        QFETCH(QString, what);
        QFETCH(QString, value);
        QFETCH(QString, message);
        QFETCH(int, field);
        piece::Form f = goodForm();
        if (what == "empCode")
            f.empCode = value;
        else if (what == "gxCode")
            f.gxCode = value;
        else if (what == "price") {
            f.processName = "裁剪"; // the process as shown: its price is the one typed
            f.priceText = value;
        } else if (what == "quantity")
            f.quantityText = value;
        else
            f.date = QDate::fromString(value, Qt::ISODate);
        const piece::Check c = piece::checkForSave(&f);
        QCOMPARE(c.message, message);
        QCOMPARE(int(c.field), field);
        QVERIFY(!c.dbFailed);
    }

    // A blank employee name is filled from the register by the code, with the employee's current
    // department; a blank process name takes every field of the process, its price included. A
    // negative quantity is a correction and passes.
    void formIsCompletedFromTheRegisters() {
        piece::Form f = goodForm();
        f.dept = "旧部门";
        f.priceText = "9"; // replaced by the process's price: the process was looked up
        f.quantityText = "-2";
        const piece::Check c = piece::checkForSave(&f);
        QVERIFY2(c.ok(), qPrintable(c.message));
        QCOMPARE(f.empName, QString("张三"));
        QCOMPARE(f.dept, QString("一车间"));
        QCOMPARE(f.processId, shirt01);
        QCOMPARE(QStringList({f.processName, f.goodName, f.type, f.guige, f.unit}),
                 QStringList({"裁剪", "衬衫", "上衣", "XL", "件"}));
        QCOMPARE(c.price.toString(4), QString("0.3500"));
        QCOMPARE(c.amount.toString(4), QString("-0.7000"));

        const TableRow r = piece::recordOf(f, c, QDate(2024, 4, 1));
        const qint64 id = piece::saveRecord(r, TableRow(pieceRecordTable()));
        QVERIFY(id > 0);
        QCOMPARE(textOf("wg_ShengChanRec", "F_ShengChanCode", id), QString("SC-1"));
        QCOMPARE(textOf("wg_ShengChanRec", "F_Mem", id), QString(" 备注 "));
        QCOMPARE(textOf("wg_ShengChanRec", "F_DateTime", id), QString("2024-03-05"));
        QCOMPARE(textOf("wg_ShengChanRec", "F_EditDate", id), QString("2024-04-01"));
        QCOMPARE(moneyOf("wg_ShengChanRec", "F_TotalPrice", id), QString("-0.7000"));
    }

    // The editor in add mode: Enter in the code boxes looks up the employee and the process; the
    // keep boxes keep their fields for the next record, the others are emptied.
    void addWithKeepBoxes() {
        TFrmSCJJcountEdit dlg;
        dlg.setAddMode();
        dlg.show();
        QCOMPARE(dlg.windowTitle(), QString("员工计件数据编辑 - 新增"));
        QVERIFY(dlg.keepGroup->isVisible());
        QVERIFY(dlg.chkKeepDate->isChecked());
        QVERIFY(!dlg.chkKeepOrder->isChecked() && !dlg.chkKeepEmp->isChecked() &&
                !dlg.chkKeepProcess->isChecked());
        QCOMPARE(dlg.dtpDate->date(), QDate::currentDate());

        dlg.chkKeepEmp->setChecked(true);
        dlg.chkKeepProcess->setChecked(true);
        dlg.chkKeepDate->setChecked(false);
        dlg.dtpDate->setDate(QDate(2024, 3, 5));
        dlg.edtOrderNo->setText("SC-9");
        dlg.edtEmpCode->setText("E1");
        pressEnter(dlg.edtEmpCode);
        QCOMPARE(dlg.edtEmpName->text(), QString("张三"));
        QCOMPARE(dlg.edtDept->text(), QString("一车间"));
        dlg.edtGxCode->setText("01");
        pressEnter(dlg.edtGxCode);
        QCOMPARE(dlg.edtGxName->text(), QString("裁剪"));
        QCOMPARE(dlg.edtGoodName->text(), QString("衬衫"));
        QCOMPARE(dlg.cePrice->text(), QString("0.35"));
        typeText(dlg.ceAmount, "3");
        QCOMPARE(dlg.edtTotal->text(), QString("1.05"));
        dlg.memo->setPlainText("第一条");
        QVERIFY(dlg.saveRecord());
        QVERIFY(dlg.isVisible()); // 连续增加
        const qint64 first = dlg.savedId();
        QCOMPARE(tableRows("wg_ShengChanRec").size(), 1);
        QCOMPARE(textOf("wg_ShengChanRec", "F_EmpName", first), QString("张三"));
        QCOMPARE(textOf("wg_ShengChanRec", "F_EditDate", first), kToday);
        QCOMPARE(moneyOf("wg_ShengChanRec", "F_TotalPrice", first), QString("1.0500"));

        // kept: employee and process; emptied: order number, quantity, remarks; the date is today
        QCOMPARE(dlg.edtEmpCode->text(), QString("E1"));
        QCOMPARE(dlg.edtGxName->text(), QString("裁剪"));
        QCOMPARE(dlg.cePrice->text(), QString("0.35"));
        QVERIFY(dlg.edtOrderNo->text().isEmpty());
        QVERIFY(dlg.ceAmount->text().isEmpty());
        QVERIFY(dlg.edtTotal->text().isEmpty());
        QVERIFY(dlg.memo->toPlainText().isEmpty());
        QCOMPARE(dlg.dtpDate->date(), QDate::currentDate());
        // Tab passes the kept fields over
        QCOMPARE(dlg.edtEmpCode->focusPolicy(), Qt::ClickFocus);
        QCOMPARE(dlg.edtOrderNo->focusPolicy(), Qt::StrongFocus);

        typeText(dlg.ceAmount, "2");
        QVERIFY(dlg.saveRecord());
        QCOMPARE(tableRows("wg_ShengChanRec").size(), 2);
        QCOMPARE(textOf("wg_ShengChanRec", "F_gxCode", dlg.savedId()), QString("01"));
        QCOMPARE(moneyOf("wg_ShengChanRec", "F_Amount", dlg.savedId()), QString("2.0000"));
        QVERIFY(db->responder.messages.isEmpty());
    }

    // Bad input in the editor is refused with its message and nothing is written; a zero quantity
    // is saved only when the clerk says so.
    void editorRefusesAndAsks() {
        TFrmSCJJcountEdit dlg;
        dlg.setAddMode();
        dlg.continuousBox()->setChecked(false);
        dlg.show();
        dlg.edtEmpCode->setText("E1");
        dlg.edtGxCode->setText("01");
        dlg.ceAmount->setText("abc");
        QVERIFY(!dlg.saveRecord());
        QCOMPARE(db->responder.texts(), QStringList{"数量必须是数字，请重新输入！"});
        // the look-ups done on the way show in the form
        QCOMPARE(dlg.edtEmpName->text(), QString("张三"));
        QCOMPARE(dlg.edtGxName->text(), QString("裁剪"));

        db->responder.clear();
        dlg.ceAmount->setText("0");
        db->responder.answers.enqueue(2);
        QVERIFY(!dlg.saveRecord());
        QCOMPARE(db->responder.messages.size(), 1);
        QCOMPARE(db->responder.messages.first().kind, 1);
        QVERIFY(tableRows("wg_ShengChanRec").isEmpty());
        db->responder.answers.enqueue(1);
        QVERIFY(dlg.saveRecord());
        QCOMPARE(moneyOf("wg_ShengChanRec", "F_TotalPrice", dlg.savedId()), QString("0.0000"));
    }

    // A typed code that finds nobody opens the selection dialog with it; the chosen employee
    // fills the form. A typed process code that finds nothing opens the process picker.
    void unknownCodesOpenThePickers() {
        TFrmSCJJcountEdit dlg;
        dlg.setAddMode();
        dlg.show();
        dlg.edtEmpCode->setText("E");
        bool seen = false;
        whenModal<TDLGempXZ>(
            [](TDLGempXZ *x) {
                QCOMPARE(x->edtCode->text(), QString("E"));
                retype(x->edtCode, "E2");
                x->BitBtn1->click();
            },
            &seen);
        pressEnter(dlg.edtEmpCode);
        QVERIFY(seen);
        QCOMPARE(dlg.edtEmpCode->text(), QString("E2"));
        QCOMPARE(dlg.edtEmpName->text(), QString("李四"));

        const qint64 trousers =
            TestSql::lookupInt("select F_ID from wg_WorkingProduct where F_gxCode = '02'");
        dlg.edtGxCode->setText("9");
        whenModal<TDlggxXz>(
            [](TDlggxXz *x) {
                x->edtName->setText("缝");
                x->btnOK->click();
            },
            &seen);
        pressEnter(dlg.edtGxCode);
        QVERIFY(seen);
        QCOMPARE(dlg.processId(), trousers);
        QCOMPARE(dlg.edtGxCode->text(), QString("02"));
        QCOMPARE(dlg.edtUnit->text(), QString("条"));
        QCOMPARE(dlg.cePrice->text(), QString("1.20"));
    }

    // Edit mode: the record loads, a changed code forgets the old employee and saving fills the
    // new one from the register; the edit date becomes today. A save over a record that another
    // workstation saved in between is refused and nothing is overwritten.
    void editSavesAndRefusesStaleSave() {
        const qint64 id = record("2024-03-01", "E1", "张三", "衬衫", "01", "4", "0.35",
                                 {{"F_Dept", "一车间"}, {"F_Name", "裁剪"}, {"F_gxID", shirt01}});
        const qint64 other = record("2024-03-02", "E1", "张三", "衬衫", "01", "1", "0.35",
                                    {{"F_Name", "裁剪"}, {"F_gxID", shirt01}});
        {
            TFrmSCJJcountEdit dlg;
            dlg.setEditMode(QList<qint64>{id, other}, 0);
            dlg.show();
            QCOMPARE(dlg.windowTitle(), QString("员工计件数据编辑 - 修改"));
            QVERIFY(!dlg.keepGroup->isVisible());
            QVERIFY(!dlg.continuousBox()->isVisible());
            QCOMPARE(dlg.dtpDate->date(), QDate(2024, 3, 1));
            QCOMPARE(dlg.ceAmount->text(), QString("4"));
            QCOMPARE(dlg.edtTotal->text(), QString("1.40"));
            dlg.edtEmpCode->setFocus();
            dlg.edtEmpCode->selectAll();
            QTest::keyClicks(dlg.edtEmpCode, "E2");
            QVERIFY(dlg.edtEmpName->text().isEmpty());
            retype(dlg.ceAmount, "5");
            QVERIFY(dlg.saveRecord());
            QVERIFY(!dlg.isVisible());
        }
        QCOMPARE(textOf("wg_ShengChanRec", "F_EmpName", id), QString("李四"));
        QCOMPARE(textOf("wg_ShengChanRec", "F_Dept", id), QString("二车间"));
        QCOMPARE(textOf("wg_ShengChanRec", "F_EditDate", id), kToday);
        QCOMPARE(moneyOf("wg_ShengChanRec", "F_TotalPrice", id), QString("1.7500"));

        TFrmSCJJcountEdit dlg;
        dlg.setEditMode(QList<qint64>{id}, 0);
        dlg.show();
        retype(dlg.ceAmount, "6");
        QVERIFY(
            TestSql::exec("update wg_ShengChanRec set F_Amount = 9, F_Mem = '别处' where F_ID = ?", {id}));
        const QStringList before = tableRows("wg_ShengChanRec");
        db->responder.answers.enqueue(2); // do not load the other version
        QVERIFY(!dlg.saveRecord());
        QCOMPARE(tableRows("wg_ShengChanRec"), before);
        QCOMPARE(db->responder.messages.size(), 1);
        QVERIFY(db->responder.messages.first().text.startsWith("保存失败！"));
    }
};

REGISTER_TEST(TestPieceSave)
#include "tst_piecesave.moc"
