#include "piecefixtures.h"

#include "core/datetickedit.h"
#include "core/dbgrid.h"
#include "core/gridlayout.h"
#include "core/periodpicker.h"
#include "core/report.h"
#include "core/session.h"
#include "payroll/piecerecordeditor.h"
#include "payroll/piecerecordlist.h"
#include "support/modal.h"
#include "support/testdb.h"
#include "support/testregistry.h"
#include "support/testsql.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <memory>

using namespace piecefix;

namespace {

const QString kToday = QDate::currentDate().toString(Qt::ISODate);
// The period a record list opens on before there is a wage table: last month and this one.
const QDate kListFrom = QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1).addMonths(-1);
const QDate kListTo =
    QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1).addMonths(1).addDays(-1);

// The window with its report variables at hand.
class PieceWindow : public TFrmSCJJcountGl {
public:
    using TFrmSCJJcountGl::reportValue;
};

QStringList column(DBGridEh *g, const QString &field) {
    g->fetchAll();
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r)
        out << g->value(r, field).toString();
    return out;
}

QStringList sideValues(QTableWidget *t) {
    QStringList out;
    for (int r = 0; r < t->rowCount(); ++r)
        out << t->item(r, 0)->text() + " " + t->item(r, 1)->text();
    return out;
}

} // namespace

// The piece-rate list window "员工生产计件管理".
class TestPieceWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db;

    // Today's records of two employees and one of three months ago.
    void todaysRecords() {
        employee("E1", "张三", "一车间");
        employee("E2", "李四", "二车间");
        process("衬衫", "01", "裁剪", "0.35");
        record(kToday, "E2", "李四", "衬衫", "01", "10", "0.35", {{"F_Dept", "二车间"}, {"F_Name", "裁剪"}});
        record(kToday, "E1", "张三", "衬衫", "01", "4", "0.3", {{"F_Dept", "一车间"}, {"F_Name", "裁剪"}});
        record(QDate::currentDate().addMonths(-3).toString(Qt::ISODate), "E1", "张三", "衬衫", "01", "1",
               "0.35", {{"F_Dept", "一车间"}, {"F_Name", "裁剪"}});
    }

private slots:
    void init() {
        db = std::make_unique<TestDb>();
        QVERIFY(db->ok());
    }
    void cleanup() { db.reset(); }

    // The window opens on last month and this (there is no wage table yet) with the stored layout,
    // the session's number formats,
    // the side list of employee names and the status text.
    void opensOnThisMonthAndLast() {
        todaysRecords();
        session().FmtPrice = ",0.000";
        PieceWindow w;
        w.show();
        QCOMPARE(w.windowTitle(), QString("员工生产计件管理"));
        QVERIFY(w.dtpFrom->isTicked() && w.dtpTo->isTicked());
        QCOMPARE(w.dtpFrom->date(), kListFrom);
        QCOMPARE(w.dtpTo->date(), kListTo);
        QCOMPARE(w.cbbQueryType->currentIndex(), -1);
        QCOMPARE(w.cbbQueryType->count(), 6);
        QCOMPARE(column(w.grid(), "F_EmpCode"), QStringList({"E1", "E2"}));
        QCOMPARE(w.countLabel()->text(), QString("计件记录：2"));
        QCOMPARE(GetColumnCaption(w.grid(), "F_TotalPrice"), QString("计件金额"));
        QCOMPARE(w.grid()->cellText(1, w.grid()->columnOf("F_Price")), QString("0.350"));
        QCOMPARE(w.grid()->footerText(w.grid()->columnOf("F_TotalPrice")), QString("4.70"));
        QCOMPARE(w.grid()->footerText(w.grid()->columnOf("F_DateTime")), QString("合计"));
        QCOMPARE(sideValues(w.vleList), QStringList({"0 全  部", "1 李四", "2 张三"}));
        QCOMPARE(w.vleList->horizontalHeaderItem(1)->text(), QString("员工姓名"));
        QCOMPARE(w.reportValue("memoDate").toString(), PeriodCaption(kListFrom, kListTo, "生产"));
        // "保存当前设置" keeps the layout under "scjjcountgl"
        w.grid()->setColumnVisible(w.grid()->columnOf("F_EditDate"), false);
        w.grid()->askSaveLayout();
        QCOMPARE(db->responder.texts(), QStringList{"真的要保存当前网格设置吗？"});
        QCOMPARE(
            TestSql::lookupInt(
                "select F_Visible from cfg_Grid where F_name = 'scjjcountgl' and F_FieldName = 'F_EditDate'"),
            0);
        db->responder.clear();
        // the from-date unticked lists the older record as well
        w.dtpFrom->setTicked(false);
        QCOMPARE(w.countLabel()->text(), QString("计件记录：3"));
        QVERIFY(w.reportValue("memoDate").toString().contains("启用系统"));
        QVERIFY(db->responder.messages.isEmpty());
    }

    // A side-list row filters the list; another kind refills the side list on "全  部".
    void sideListFiltersAndRefills() {
        todaysRecords();
        TFrmSCJJcountGl w;
        w.show();
        w.vleList->setCurrentCell(2, 1);
        QCOMPARE(column(w.grid(), "F_EmpName"), QStringList{"张三"});
        w.cbbListType->setCurrentIndex(1);
        QCOMPARE(w.vleList->horizontalHeaderItem(1)->text(), QString("班    组"));
        QCOMPARE(w.vleList->currentRow(), 0);
        QCOMPARE(w.recordCount(), 2);
        w.vleList->setCurrentCell(1, 1);
        QCOMPARE(w.vleList->item(1, 1)->text(), QString("二车间"));
        QCOMPARE(column(w.grid(), "F_EmpName"), QStringList{"李四"});
        // a query type with its content, searched by the button
        w.vleList->setCurrentCell(0, 1);
        w.cbbQueryType->setCurrentIndex(4);
        w.edtQuery->setText("张");
        QCOMPARE(w.recordCount(), 2); // not searched yet
        w.btnSearch->click();
        QCOMPARE(column(w.grid(), "F_EmpName"), QStringList{"张三"});
        // a new record shows after "刷新列表"
        employee("E3", "王五", "一车间");
        record(kToday, "E3", "王五", "衬衫", "01", "1", "1", {{"F_Dept", "三车间"}});
        w.Button1->click();
        QCOMPARE(sideValues(w.vleList), QStringList({"0 全  部", "1 二车间", "2 三车间", "3 一车间"}));
    }

    // 删除 asks with the employee's and the process's names; 修改 opens the editor on the row.
    void deleteAndEdit() {
        todaysRecords();
        TFrmSCJJcountGl w;
        w.show();
        w.grid()->setCurrentRow(1);
        db->responder.answers.enqueue(2);
        w.triggerCommand(TListWindow::Delete);
        QCOMPARE(db->responder.texts(), QStringList{"真的要删除员工“李四”的当前计件记录“裁剪”吗？"});
        QCOMPARE(w.recordCount(), 2);
        w.triggerCommand(TListWindow::Delete);
        QCOMPARE(w.recordCount(), 1);
        QCOMPARE(TestSql::lookupInt("select count(*) from wg_ShengChanRec where F_EmpCode = 'E2'"), 0);

        bool seen = false;
        whenModal<TFrmSCJJcountEdit>(
            [](TFrmSCJJcountEdit *e) {
                QCOMPARE(e->windowTitle(), QString("员工计件数据编辑 - 修改"));
                QCOMPARE(e->edtEmpName->text(), QString("张三"));
                e->reject();
            },
            &seen);
        w.triggerCommand(TListWindow::Edit);
        QVERIFY(seen);
    }

    // 刷新 reprices the listed records and says how many were left for a missing process; it
    // needs "修  改".
    void refreshRepricesAndTells() {
        todaysRecords();
        record(kToday, "E1", "张三", "帽子", "07", "1", "2", {{"F_Dept", "一车间"}});
        TFrmSCJJcountGl w;
        w.show();
        QCOMPARE(w.actRefresh->text(), QString("刷新"));
        const piece::RepriceResult r = w.repriceList();
        QVERIFY(r.ok);
        QCOMPARE(r.changed, 1);
        QCOMPARE(db->responder.messages.size(), 1);
        QCOMPARE(db->responder.messages.first().kind, 2);
        QCOMPARE(db->responder.texts().first(),
                 QString("按工序的现行单价刷新了所列的 3 条计件记录，其中 1 条的单价和金额已更新。\n"
                         "有 1 条记录的工序（工序编号和产品名称）已不存在，这些记录的单价和金额没有改变。"));
        QCOMPARE(w.grid()->footerText(w.grid()->columnOf("F_TotalPrice")), QString("6.90"));

        db->responder.clear();
        session().setAllPermissions(false);
        session().CurOperCode = "001";
        TFrmSCJJcountGl other;
        other.show();
        QVERIFY(!other.actRefresh->isEnabled());
        QVERIFY(!other.repriceList().ok);
        QCOMPARE(db->responder.messages.size(), 1);
        QCOMPARE(db->responder.messages.first().kind, 2);
    }

    // The shipped template prints the listed records with the period, the company, the totals
    // and the amount in capitals.
    void templateRenders() {
        todaysRecords();
        TestSql::exec("update wg_ShengChanRec set F_Mem = '<加急>' where F_EmpCode = 'E2'");
        session().CompanyName = "澜禾服装厂";
        PieceWindow w;
        w.show();
        setReportFolder(QDir(QCoreApplication::applicationDirPath()).filePath("Qr"));
        const QString path = reportTemplatePath(w.desc().reportTemplate);
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        QString error;
        const QString html = renderReport(
            path, ReportDataSet::fromModel(*w.grid()->gridModel()),
            [&w](const QString &name) { return w.reportValue(name); }, &error);
        setReportFolder(QString());
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(html.contains("澜禾服装厂 员工生产计件统计列表"));
        QVERIFY(html.contains(PeriodCaption(kListFrom, kListTo, "生产")));
        QVERIFY(html.contains("&lt;加急&gt;"));
        QVERIFY(html.contains(">3.50<")); // 10 × 0.35
        QVERIFY(html.contains(">4.70<")); // the total
        QVERIFY(html.contains("合计（共 2 条记录）"));
        QVERIFY(html.contains("肆元柒角零分"));
        QVERIFY(html.contains(kToday));
    }
};

REGISTER_TEST(TestPieceWindow)
#include "tst_piecewindow.moc"
