/*
 * Opens each window that has boxes marked to read their list on entry: the record editors, the
 * deduction and allowance editors and list, the employee editor, picker and query, the sub-record
 * editors and the product editor. In every such box it picks the last item with the keyboard and
 * the first with the mouse, then checks the box holds each pick. init fills a fresh database so
 * that no such box opens empty. Each window lives in its own block and is destroyed before the
 * next opens. A count of visited boxes makes the test fail if the marker search finds too few.
 */
#include "piecefixtures.h"

#include "payroll/deductioneditor.h"
#include "payroll/deductionlist.h"
#include "payroll/deductionrecords.h"
#include "payroll/piecerecordeditor.h"
#include "payroll/producteditor.h"
#include "payroll/timerecordeditor.h"
#include "personnel/employeeeditor.h"
#include "personnel/employeepicker.h"
#include "personnel/employeequery.h"
#include "personnel/subrecordeditor.h"
#include "personnel/subrecords.h"
#include "support/testdb.h"
#include "support/testregistry.h"
#include "support/widgets.h"

#include <QComboBox>
#include <QTest>
#include <memory>

using namespace piecefix;

namespace {

// Every box of w whose list is read when the clerk enters it, shown and enabled.
QList<QComboBox *> boxesReadOnEntry(QWidget *w) {
    QList<QComboBox *> boxes;
    for (QComboBox *c : w->findChildren<QComboBox *>())
        if (c->findChild<QObject *>(QStringLiteral("listOnEntry"), Qt::FindDirectChildrenOnly) &&
            c->isEnabled())
            boxes << c;
    return boxes;
}

} // namespace

// The boxes that read their list each time they are entered (work types, item types, the
// employee's duty, education and the like): a choice made with the keyboard or the mouse is
// taken, in every window that has them.
class TestDropDowns : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db;

    // Values for every list: two names of every code kind, work types, processes and records.
    void values() {
        // Two names for each code kind give every code box at least two entries, so the keyboard
        // and mouse picks can land on different items.
        for (const char *kind :
             {"dept",     "duty",      "gstype", "hangye",    "htstatus", "httype", "jieyu",  "khdj",
              "khqixian", "khtime",    "khtype", "pjemp",     "pzemp",    "qcitem", "qctype", "txreason",
              "laiyuan",  "pyxingshi", "xueli",  "zzmianmao", "minzu",    "zctype", "srtype"})
            for (const char *name : {"甲", "乙"})
                QVERIFY(insert("t_code", {{"F_type", kind}, {"F_name", QString(name) + kind}}) > 0);
        for (const char *name : {"钳工", "车工"})
            QVERIFY(insert("T_GZtype", {{"F_name", name}, {"F_unit", "小时"}}) > 0);
        // The processes carry a type, spec and unit, so the product editor's boxes for these have
        // values to list.
        QVERIFY(process("衬衫", "01", "裁剪", "0.35",
                        {{"F_type", "上衣"}, {"F_spec", "XL"}, {"F_unit", "件"}}) > 0);
        QVERIFY(process("裤子", "01", "裁剪", "0.5",
                        {{"F_type", "下装"}, {"F_spec", "L"}, {"F_unit", "条"}}) > 0);
        QVERIFY(employee("E1", "张三", "一车间") > 0);
        // Two wg_EnterOut rows of E1, each with its own item name and type, fill the deduction
        // windows' item boxes.
        QVERIFY(insert("wg_EnterOut", {{"F_Code", "E1"},
                                       {"F_ItemName", "伙食费"},
                                       {"F_Type", "餐费"},
                                       {"F_OperFlag", -1},
                                       {"F_MakeDate", "2024-03-01"}}) > 0);
        QVERIFY(insert("wg_EnterOut", {{"F_Code", "E1"},
                                       {"F_ItemName", "住宿费"},
                                       {"F_Type", "房租"},
                                       {"F_OperFlag", -1},
                                       {"F_MakeDate", "2024-03-01"}}) > 0);
    }

    // Chooses the last entry of every such box with the keyboard and the first with the mouse.
    void chooseInEvery(QWidget *w, const QString &window, int *boxes) {
        for (QComboBox *c : boxesReadOnEntry(w)) {
            const QString where = window + "/" + c->objectName();
            // The list is read only once the box is entered, so the emptiness check must follow
            // enterBox.
            enterBox(c);
            QVERIFY2(c->count() > 0, qPrintable(where + ": empty list"));
            const QString last = c->itemText(c->count() - 1);
            QCOMPARE(chooseByKeyboard(c, last), last);
            // Focus leaves the box after each choice, so the mouse pick starts from a box that is
            // entered afresh.
            c->clearFocus();
            const QString first = c->itemText(0);
            QCOMPARE(chooseByMouse(c, first), first);
            c->clearFocus();
            ++*boxes;
        }
    }

private slots:
    void init() {
        db = std::make_unique<TestDb>();
        QVERIFY(db->ok());
        values();
    }
    void cleanup() { db.reset(); }

    void everyBoxTakesTheChoice() {
        int boxes = 0;
        {
            TFrmSCJScountEdit w;
            w.setAddMode();
            chooseInEvery(&w, "TFrmSCJScountEdit", &boxes);
        }
        {
            TFrmSCJJcountEdit w;
            w.setAddMode();
            chooseInEvery(&w, "TFrmSCJJcountEdit", &boxes);
        }
        // The deduction and allowance kinds share one editor class, so each kind is opened and
        // named by its own object name.
        for (const enterrecords::EnterKind *k :
             {&enterrecords::deductionKind(), &enterrecords::allowanceKind()}) {
            TFrmEnterEdit w(*k);
            w.setAddMode();
            chooseInEvery(&w, k->objectName, &boxes);
        }
        {
            TFrmEnterMan w(enterrecords::deductionKind());
            // Choosing the item-type query first matters, because boxesReadOnEntry skips any box
            // not enabled when the boxes are gathered.
            w.cbbQueryType->setCurrentIndex(int(enterrecords::QueryType::ItemType));
            chooseInEvery(&w, "TFrmEnterMan", &boxes);
        }
        {
            TfrmEmpEdit w;
            w.setAddMode();
            chooseInEvery(&w, "TfrmEmpEdit", &boxes);
        }
        // One editor per sub-record kind, with its table name marking any failure.
        for (const subrec::Record &r : subrec::records()) {
            TfrmSubRecEdit w(r, TfrmSubRecEdit::Variant::List);
            w.setAddMode();
            chooseInEvery(&w, r.table, &boxes);
        }
        {
            TDlgEmpCX w;
            chooseInEvery(&w, "TDlgEmpCX", &boxes);
        }
        {
            TDLGempXZ w;
            chooseInEvery(&w, "TDLGempXZ", &boxes);
        }
        {
            TfrmGoodEdit w;
            w.setAddMode();
            chooseInEvery(&w, "TfrmGoodEdit", &boxes);
        }
        // At least 20 boxes must be visited; without this floor, windows whose markers vanished
        // would pass by visiting no box at all.
        QVERIFY2(boxes >= 20, qPrintable(QString::number(boxes)));
    }
};

REGISTER_TEST(TestDropDowns)
#include "tst_dropdowns.moc"
