#include "goodfixture.h"

#include "core/database.h"
#include "core/dbgrid.h"
#include "core/messages.h"
#include "core/session.h"
#include "payroll/processassistant.h"
#include "payroll/processcopy.h"
#include "payroll/producteditor.h"
#include "payroll/productprocesses.h"
#include "payroll/productstore.h"
#include "support/modal.h"
#include "support/testdb.h"
#include "support/testregistry.h"
#include "support/testsql.h"
#include "support/widgets.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTest>
#include <memory>

namespace {

QStringList gridColumn(DBGridEh *g, const QString &field) {
    g->fetchAll();
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r)
        out << g->value(r, field).toString();
    return out;
}

// Three products in Chinese order 衬衫 (chen), 裤子 (ku), 外套 (wai), one stopped process.
void fixture() {
    addProcessRow("裤子", "B01", "裁裤", "2", "下装", "32");
    addProcessRow("衬衫", "A01", "裁剪", "1.25", "上衣", "XL", false, "件", "先裁");
    addProcessRow("衬衫", "A02", "车缝", "2.5", "上衣", "L");
    addProcessRow("衬衫", "A03", "熨烫", "0.8", "上衣", "L", true);
    addProcessRow("外套", "C01", "裁剪", "3");
}

} // namespace

class TestGoodMan : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db;

private slots:
    void init() {
        db = std::make_unique<TestDb>();
        QVERIFY(db->ok());
    }
    void cleanup() { db.reset(); }

    // The window opens on the first product; each product shows its processes in use with the
    // count in the status bar; the filter bar's query types, the search and "包含已停用".
    void listsAndFilters() {
        fixture();
        TFrmGoodMan w;
        w.show();
        QCOMPARE(w.windowTitle(), QString("产品工序定义"));
        QCOMPARE(w.products(), QStringList({"衬衫", "裤子", "外套"}));
        QCOMPARE(w.currentProduct(), QString("衬衫"));
        QCOMPARE(gridColumn(w.grid(), "F_gxCode"), QStringList({"A01", "A02"}));
        QCOMPARE(w.countLabel()->text(), QString("记录数：2"));
        QCOMPARE(w.grid()->column(w.grid()->columnOf("F_Price")).caption, QString("工价"));
        QCOMPARE(w.grid()->footerText(w.grid()->columnOf("F_Price")),
                 QString()); // a unit price adds up to nothing
        w.goodsGrid->setCurrentRow(1);
        QCOMPARE(gridColumn(w.grid(), "F_gxCode"), QStringList{"B01"});
        QCOMPARE(w.countLabel()->text(), QString("记录数：1"));

        // "包含已停用" applies at once
        QTest::mouseClick(w.cbIncludeStopped, Qt::LeftButton);
        w.goodsGrid->setCurrentRow(0);
        QCOMPARE(gridColumn(w.grid(), "F_gxCode"), QStringList({"A01", "A02", "A03"}));
        QTest::mouseClick(w.cbIncludeStopped, Qt::LeftButton);

        // 工序名称: a text box; the filter applies when searched, on both lists
        w.cbbQueryType->setCurrentIndex(goods::ByName);
        QCOMPARE(w.stkContent->currentWidget(), static_cast<QWidget *>(w.edtContent));
        typeText(w.edtContent, "裁");
        QCOMPARE(w.products().size(), 3);
        QTest::keyClick(w.edtContent, Qt::Key_Return);
        QCOMPARE(w.products(), QStringList({"衬衫", "裤子", "外套"}));
        QCOMPARE(gridColumn(w.grid(), "F_gxCode"), QStringList{"A01"});
        retype(w.edtContent, "车");
        QTest::mouseClick(w.btnSearch, Qt::LeftButton);
        QCOMPARE(w.products(), QStringList{"衬衫"});

        // 产品类型: a drop-down of the stored types
        w.cbbQueryType->setCurrentIndex(goods::ByType);
        QCOMPARE(w.stkContent->currentWidget(), static_cast<QWidget *>(w.cbbContent));
        QStringList types;
        for (int i = 0; i < w.cbbContent->count(); ++i)
            types << w.cbbContent->itemText(i);
        QCOMPARE(types, QStringList({"上衣", "下装"}));
        w.cbbContent->setCurrentIndex(1);
        QTest::mouseClick(w.btnSearch, Qt::LeftButton);
        QCOMPARE(w.products(), QStringList{"裤子"});

        // 工序工价: a price that is no amount is refused and the lists stay
        w.cbbQueryType->setCurrentIndex(goods::ByPrice);
        QCOMPARE(w.stkContent->currentWidget(), static_cast<QWidget *>(w.edtPrice));
        typeText(w.edtPrice, "两元");
        QVERIFY(!w.applyFilter());
        QCOMPARE(db->responder.texts(), QStringList{"查询的工价必须是数字，请重新输入！"});
        QCOMPARE(w.products(), QStringList{"裤子"});
        retype(w.edtPrice, "3.00");
        QVERIFY(w.applyFilter());
        QCOMPARE(w.products(), QStringList{"外套"});
    }

    // 保存 and 取消 stay disabled; a title click sorts descending first, then reverses; the remark
    // column does not sort; the navigation keys move in the process list.
    void toolBarSortingAndKeys() {
        addProcessRow("衬衫", "A01", "裁剪", "1.25", "", "", false, "件", "b");
        addProcessRow("衬衫", "A02", "车缝", "2.5", "", "", false, "件", "c");
        addProcessRow("衬衫", "A03", "包装", "0.5", "", "", false, "件", "a");
        TFrmGoodMan w;
        w.show();
        QCOMPARE(w.actSave->text(), QString("保存"));
        QVERIFY(!w.actSave->isEnabled());
        QVERIFY(!w.actCancel->isEnabled());
        const int price = w.grid()->columnOf("F_Price");
        w.grid()->clickTitle(price);
        QCOMPARE(gridColumn(w.grid(), "F_gxCode"), QStringList({"A02", "A01", "A03"}));
        w.grid()->clickTitle(price);
        QCOMPARE(gridColumn(w.grid(), "F_gxCode"), QStringList({"A03", "A01", "A02"}));
        w.grid()->clickTitle(w.grid()->columnOf("F_Mem"));
        QCOMPARE(gridColumn(w.grid(), "F_gxCode"), QStringList({"A03", "A01", "A02"}));

        w.grid()->setFocus();
        QTest::keyClick(w.grid(), Qt::Key_End);
        QCOMPARE(w.grid()->currentRow(), 2);
        QVERIFY(!w.action(TListWindow::Next)->isEnabled());
        QTest::keyClick(w.grid(), Qt::Key_PageUp);
        QCOMPARE(w.grid()->currentRow(), 1);
        QTest::keyClick(w.grid(), Qt::Key_Home);
        QCOMPARE(w.grid()->currentRow(), 0);
        QVERIFY(!w.action(TListWindow::Prior)->isEnabled());
    }

    // Ctrl+A opens the editor on the current product; a save reopens both lists on the new
    // process, a continuous add keeps product, type, specification and unit; a used code, a
    // blank or non-numeric price are refused with a message and nothing is written.
    void editorAdds() {
        fixture();
        TFrmGoodMan w;
        w.show();
        w.goodsGrid->setCurrentRow(1); // 裤子
        bool seen = false;
        whenModal<TfrmGoodEdit>(
            [this](TfrmGoodEdit *d) {
                QCOMPARE(d->windowTitle(), QString("产品工序 - 新增"));
                QCOMPARE(d->cbbGoodName->currentText(), QString("裤子"));
                QVERIFY(d->cbUseFlag->isChecked());
                const auto refused = [&](const QString &text) {
                    db->responder.clear();
                    QTest::mouseClick(d->okButton(), Qt::LeftButton);
                    QCOMPARE(db->responder.texts(), QStringList{text});
                    QVERIFY(d->isVisible());
                };
                refused("当前工序编码不能为空！");
                typeText(d->edtgxCode, "a01"); // 衬衫's code
                typeText(d->edtName, "缝裤");
                d->cbbType->setEditText("下装");
                d->cbbSpec->setEditText("32");
                d->cbbUnit->setEditText("条");
                typeText(d->edtPrice, "1.5");
                refused("工序编码重复，请重新输入！");
                QCOMPARE(d->focusWidget(), static_cast<QWidget *>(d->edtgxCode));
                retype(d->edtgxCode, "B02");
                d->edtPrice->clear();
                refused("单价不能为空，请输入！");
                typeText(d->edtPrice, "1.5元");
                refused("单价必须是数字，请重新输入！");
                QCOMPARE(d->focusWidget(), static_cast<QWidget *>(d->edtPrice));
                retype(d->edtPrice, "1.23445");
                db->responder.clear();
                QTest::keyClick(d->edtName, Qt::Key_S, Qt::ControlModifier);
                QVERIFY(db->responder.messages.isEmpty());
                QVERIFY(d->isVisible());
                // the next process of the same product
                QVERIFY(d->edtgxCode->text().isEmpty());
                QVERIFY(d->edtPrice->text().isEmpty());
                QCOMPARE(d->cbbGoodName->currentText(), QString("裤子"));
                QCOMPARE(d->cbbType->currentText() + d->cbbSpec->currentText() + d->cbbUnit->currentText(),
                         QString("下装32条"));
                auto *list = qobject_cast<TFrmGoodMan *>(d->parentWidget());
                QCOMPARE(list->currentProduct(), QString("裤子"));
                QCOMPARE(list->grid()->currentValue("F_gxCode").toString(), QString("B02"));
                QTest::keyClick(d->edtName, Qt::Key_Escape);
            },
            &seen);
        QTest::keyClick(w.grid(), Qt::Key_A, Qt::ControlModifier);
        QVERIFY(seen);
        QCOMPARE(column("select F_Code || '|' || F_Name || '|' || F_unit from wg_WorkingProduct where "
                        "F_gxCode = 'B02'"),
                 QStringList{"裤子B02|缝裤|条"});
        QCOMPARE(Money::fromVariant(
                     TestSql::lookupStr("select F_Price from wg_WorkingProduct where F_gxCode = 'B02'"))
                     ->toString(4),
                 QString("1.2344"));
        QCOMPARE(gridColumn(w.grid(), "F_gxCode"), QStringList({"B01", "B02"}));
    }

    // In edit mode the code is read-only and kept: the save is accepted although a copy under
    // another product shares the code; a price left as shown keeps its four places; "使用否"
    // stops the process, which leaves the list.
    void editorEditsKeepingTheCode() {
        const qint64 id = addProcessRow("衬衫", "A01", "裁剪", "1.2345");
        addProcessRow("衬衫二", "A01", "裁剪", "1");
        addProcessRow("衬衫", "A02", "车缝", "2");
        TFrmGoodMan w;
        w.show();
        QCOMPARE(w.grid()->currentValue("F_ID").toLongLong(), id);
        whenModal<TfrmGoodEdit>([this](TfrmGoodEdit *d) {
            QCOMPARE(d->windowTitle(), QString("产品工序 - 修改"));
            QVERIFY(d->edtgxCode->isReadOnly());
            QCOMPARE(d->edtPrice->text(), QString("1.23"));
            retype(d->edtName, "精裁");
            QTest::mouseClick(d->okButton(), Qt::LeftButton);
            QVERIFY(db->responder.messages.isEmpty());
            QVERIFY(!d->isVisible());
        });
        QTest::keyClick(w.grid(), Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(processRows().first(), QString("衬衫/A01/精裁/1.2345/衬衫A01"));
        whenModal<TfrmGoodEdit>([](TfrmGoodEdit *d) {
            d->cbUseFlag->setChecked(false);
            QTest::mouseClick(d->okButton(), Qt::LeftButton);
        });
        QTest::keyClick(w.grid(), Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(TestSql::lookupInt("select F_UseFlag from wg_WorkingProduct where F_ID = ?", {id}), 1);
        QCOMPARE(gridColumn(w.grid(), "F_gxCode"), QStringList{"A02"});
    }

    // A save over a process another workstation saved since the editor read it is refused.
    void editorRefusesOverwritingAnotherSave() {
        const qint64 id = addProcessRow("衬衫", "A01", "裁剪", "1");
        TfrmGoodEdit d;
        d.setEditMode({id}, 0);
        d.show();
        retype(d.edtName, "精裁");
        {
            QSqlDatabase c = db->otherWorkstation(QStringLiteral("other"));
            QVERIFY(c.isOpen());
            QSqlQuery q(c);
            QVERIFY(q.exec("update wg_WorkingProduct set F_Price = 3"));
            q = QSqlQuery();
            c = QSqlDatabase();
            TestDb::closeWorkstation(QStringLiteral("other"));
        }
        db->responder.answers << MsgNo;
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
        QCOMPARE(db->responder.texts().value(0), QString("保存失败！"));
        QVERIFY(d.isVisible());
        QCOMPARE(processRows(), QStringList{"衬衫/A01/裁剪/3.0000/衬衫A01"});
    }

    // 删除 asks about the product and the process, deletes only that process in a transaction and
    // reopens the lists on the product; a failed delete says so and keeps the process.
    void deleteAsksAndDeletesOneProcess() {
        fixture();
        TFrmGoodMan w;
        w.show();
        w.grid()->setCurrentRow(1); // 衬衫 A02 车缝
        db->responder.answers << MsgNo;
        QTest::keyClick(w.grid(), Qt::Key_Delete);
        QCOMPARE(db->responder.texts(),
                 QStringList{"删除当前产品，将同时删除当前产品\"衬衫\"下的工序\"车缝\"吗？"});
        QCOMPARE(db->responder.messages.first().kind, int(MsgQuestion));
        QCOMPARE(processRows().size(), 5);
        QTest::keyClick(w.grid(), Qt::Key_Delete);
        QCOMPARE(column("select F_gxCode from wg_WorkingProduct order by F_ID"),
                 QStringList({"B01", "A01", "A03", "C01"}));
        QCOMPARE(w.currentProduct(), QString("衬衫"));
        QCOMPARE(gridColumn(w.grid(), "F_gxCode"), QStringList{"A01"});

        QVERIFY(failWhen("no_del", "before delete", "wg_WorkingProduct", "", "refused"));
        db->responder.clear();
        QTest::keyClick(w.grid(), Qt::Key_Delete);
        QCOMPARE(db->responder.texts().value(1), QString("操作失败，请检查数据连接..."));
        QCOMPARE(db->responder.messages.value(1).kind, int(MsgError));
        QCOMPARE(processRows().size(), 4);
        QVERIFY(stopFailing("no_del", "wg_WorkingProduct"));

        // the last process of a product: the product goes, the list moves to the next one
        QTest::keyClick(w.grid(), Qt::Key_Delete);
        QCOMPARE(w.products(), QStringList({"裤子", "外套"}));
        QCOMPARE(w.countLabel()->text(), QString("记录数：1"));
    }

    // A code typed into the process grid recomposes F_Code; a used code is refused and the row
    // goes back to what is stored.
    void codeEditedInTheGrid() {
        addProcessRow("衬衫", "A01", "裁剪", "1");
        addProcessRow("裤子", "B01", "裁裤", "2");
        TFrmGoodMan w;
        w.show();
        QVERIFY(w.grid()->isEditable());
        QVERIFY(w.grid()->setValue(0, "F_gxCode", " A09 "));
        QVERIFY(w.grid()->post());
        QCOMPARE(column("select F_Code from wg_WorkingProduct order by F_ID"),
                 QStringList({"衬衫A09", "裤子B01"}));
        QTRY_COMPARE(w.grid()->value(0, "F_gxCode").toString(), QString("A09"));
        QVERIFY(w.grid()->setValue(0, "F_gxCode", "b01"));
        QVERIFY(!w.grid()->post());
        QCOMPARE(db->responder.texts(), QStringList{"工序编码重复，请重新输入！"});
        QCOMPARE(w.grid()->value(0, "F_gxCode").toString(), QString("A09"));
        QCOMPARE(column("select F_Code from wg_WorkingProduct order by F_ID"),
                 QStringList({"衬衫A09", "裤子B01"}));
    }

    // The copy dialog: rows deleted in its grid never leave the source product; a refusal keeps
    // the dialog open with what was prepared; the copy reopens the window on the new product.
    void copyDialog() {
        fixture();
        TFrmGoodMan w;
        w.show();
        const QStringList source = processRows();
        bool seen = false;
        whenModal<TDlgCopyGongXu>(
            [&](TDlgCopyGongXu *d) {
                QCOMPARE(d->windowTitle(), QString("工序复制"));
                QCOMPARE(d->cbbGoodName->currentText(), QString("衬衫"));
                QCOMPARE(gridColumn(d->grid, "F_gxCode"), QStringList({"A01", "A02", "A03"}));
                // 删除 asks, then drops the row from the dialog only
                d->grid->setCurrentRow(1);
                db->responder.answers << MsgYes;
                d->actDelete->trigger();
                QCOMPARE(db->responder.texts(), QStringList{"真的要删除当前工序 \"车缝\" 吗？"});
                QCOMPARE(gridColumn(d->grid, "F_gxCode"), QStringList({"A01", "A03"}));
                QCOMPARE(processRows(), source);
                // 新增 appends an empty row; without a code nothing is copied
                d->actNew->trigger();
                QCOMPARE(d->grid->rowCount(), 3);
                typeText(d->edtNewName, "衬衫");
                db->responder.clear();
                QTest::mouseClick(d->btnCopy, Qt::LeftButton);
                QCOMPARE(db->responder.texts(), QStringList{"该产品已经存在，请重新输入！"});
                QCOMPARE(db->responder.messages.first().kind, int(MsgWarning));
                QVERIFY(d->isVisible());
                QCOMPARE(d->edtNewName->selectedText(), QString("衬衫"));
                retype(d->edtNewName, "衬衫二");
                db->responder.clear();
                QTest::mouseClick(d->btnCopy, Qt::LeftButton);
                QVERIFY(
                    db->responder.texts().value(0).startsWith("第 3 行工序（空行）：当前工序编号不能为空！"));
                QCOMPARE(d->grid->currentRow(), 2);
                QCOMPARE(processRows(), source);
                QVERIFY(d->grid->setValue(2, "F_gxCode", "A09"));
                QVERIFY(d->grid->setValue(2, "F_Name", "包装"));
                QVERIFY(d->grid->setValue(2, "F_Price", "0.3"));
                db->responder.clear();
                QTest::mouseClick(d->btnCopy, Qt::LeftButton);
                QVERIFY(db->responder.messages.isEmpty());
                QVERIFY(!d->isVisible());
            },
            &seen);
        QTest::mouseClick(w.btnCopy, Qt::LeftButton);
        QVERIFY(seen);
        QCOMPARE(processRows().mid(0, 5), source);
        QCOMPARE(processRows().mid(5),
                 QStringList({"衬衫二/A01/裁剪/1.2500/衬衫二A01", "衬衫二/A03/熨烫/0.8000/衬衫二A03",
                              "衬衫二/A09/包装/0.3000/衬衫二A09"}));
        QCOMPARE(w.currentProduct(), QString("衬衫二"));
        QCOMPARE(gridColumn(w.grid(), "F_gxCode"), QStringList({"A01", "A03", "A09"}));
    }

    // The assistant does not offer a process twice while it is open; a pick names its product
    // first, a product holding the code refuses it; opened again it offers everything.
    void assistantOffersEachProcessOnce() {
        fixture();
        TFrmGoodMan w;
        w.show();
        bool seen = false;
        whenModal<TDlgGongXuXz>(
            [&](TDlgGongXuXz *d) {
                QCOMPARE(d->windowTitle(), QString("工序选择"));
                QCOMPARE(gridColumn(d->grid, "F_gxCode"), QStringList({"C01", "A01", "A02", "A03", "B01"}));
                d->grid->setCurrentRow(1);
                QVERIFY(!d->pickCurrent());
                QCOMPARE(db->responder.texts(), QStringList{"新产品名称不能为空，请输入！"});
                QCOMPARE(db->responder.messages.first().kind, int(MsgError));
                d->cbbNewName->setEditText("童装");
                QTest::mouseClick(d->btnOk, Qt::LeftButton); // A01
                // by F_Code: 童装A01 comes before 衬衫's processes; the list stays on the next process
                QCOMPARE(gridColumn(d->grid, "F_GoodName"),
                         QStringList({"外套", "童装", "衬衫", "衬衫", "裤子"}));
                QCOMPARE(d->grid->currentValue("F_gxCode").toString(), QString("A02"));
                QCOMPARE(w.currentProduct(), QString("童装"));
                QCOMPARE(gridColumn(w.grid(), "F_gxCode"), QStringList{"A01"});
                // the copy under 童装 is listed; picking it for 童装 again is refused
                d->grid->setCurrentRow(1);
                db->responder.clear();
                QVERIFY(!d->pickCurrent());
                QCOMPARE(db->responder.texts(), QStringList{"工序编号重复！"});
                // the filter: by product
                d->cbbGoodName->setEditText("衬衫");
                QCOMPARE(gridColumn(d->grid, "F_gxCode"), QStringList({"A02", "A03"}));
                QTest::mouseClick(d->btnCancel, Qt::LeftButton);
            },
            &seen);
        QTest::mouseClick(w.btnAssist, Qt::LeftButton);
        QVERIFY(seen);
        TDlgGongXuXz again;
        QCOMPARE(gridColumn(again.grid, "F_gxCode"), QStringList({"C01", "A01", "A01", "A02", "A03", "B01"}));
    }

    // Without the right to add or edit, the commands and the helpers that write are refused.
    void permissionsHold() {
        fixture();
        session().CurOperCode = "001";
        session().setAllPermissions(false);
        TFrmGoodMan w;
        w.show();
        QVERIFY(!w.action(TListWindow::New)->isEnabled());
        QVERIFY(!w.btnCopy->isEnabled());
        QVERIFY(!w.btnAssist->isEnabled());
        QVERIFY(!w.grid()->isEditable());
        w.copyProcesses();
        QCOMPARE(db->responder.texts(), QStringList{"您没有新增记录的权限！"});
    }
};

REGISTER_TEST(TestGoodMan)
#include "tst_goodman.moc"
