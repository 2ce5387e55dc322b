#include "piecefixtures.h"

#include "core/dbgrid.h"
#include "core/gridlayout.h"
#include "core/messages.h"
#include "core/report.h"
#include "core/session.h"
#include "payroll/batchchange.h"
#include "payroll/formulaset.h"
#include "payroll/monthwage.h"
#include "payroll/monthwagewindow.h"
#include "payroll/wagemonth.h"
#include "personnel/employeepicker.h"
#include "support/modal.h"
#include "support/tablerows.h"
#include "support/testdb.h"
#include "support/testregistry.h"
#include "support/testsql.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <memory>

using namespace piecefix;

namespace {

const QString kKey = QStringLiteral("202403");

void person(const QString &code, const QString &name, const QString &dept, const QString &wage) {
    QVERIFY(insert("t_employee", {{"F_code", code},
                                  {"F_name", name},
                                  {"F_dept", dept},
                                  {"F_gongZI", Money::parse(wage)->toSqlValue()},
                                  {"F_gongziCode", "622" + code},
                                  {"F_useFlag", 0}}) > 0);
}

void makeMonth() {
    wagemonth::NewMonth nm;
    nm.key = kKey;
    nm.from = QDate(2024, 3, 1);
    nm.to = QDate(2024, 3, 31);
    nm.source = wagemonth::Source::Register;
    nm.creator = QStringLiteral("管理员");
    QVERIFY(wagemonth::createMonth(nm).ok());
}

// A stored item of an employee's row as four-place text.
QString stored(const QString &code, const QString &column) {
    const Db::Lookup l =
        Db::lookup(QStringLiteral("select %1 from wg_salaryREC where F_Month = ? and F_Code = ?").arg(column),
                   {kKey, code});
    return l.found() ? Money::fromVariant(l.value).value_or(Money::invalid()).toString(4)
                     : QStringLiteral("<none>");
}

// An item of a grid row as four-place text.
QString cell(DBGridEh *g, int row, const QString &field) {
    return Money::fromVariant(g->value(row, field)).value_or(Money::invalid()).toString(4);
}

int rowOf(DBGridEh *g, const QString &code) {
    for (int r = 0; r < g->rowCount(); ++r)
        if (g->value(r, "F_Code").toString() == code)
            return r;
    return -1;
}

int count(const QString &sql) {
    return TestSql::lookupInt(sql);
}

} // namespace

// The monthly wage window "月工资核算管理" and its batch change dialog.
class TestMonthWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db;

private slots:
    void init() {
        db = std::make_unique<TestDb>();
        QVERIFY(db->ok());
        person("E1", "张三", "一车间", "3000");
        person("E2", "李四", "二车间", "2500.5");
        makeMonth();
    }
    void cleanup() { db.reset(); }

    // The month's title, its rows, its departments and the columns of its own item set: the
    // three fixed columns, the items in use in display order with their names, the read-only
    // ones aqua, "合 计" and money sums in the footer.
    void showsTheMonth() {
        QVERIFY(
            Db::exec(
                "update Sys_wgcols set F_name = '应发|应发工资' where F_tblName = ? and F_code = 'f_gz116'",
                {kKey})
                .ok);
        TFrmMonthWageGl w;
        w.SelectMonth(kKey);
        w.show();
        QCOMPARE(w.lblTitle->text(), QString("2024年03月份工资汇总表"));
        DBGridEh *g = w.grid();
        QCOMPARE(g->rowCount(), 2);
        QCOMPARE(g->value(0, "F_Code").toString(), QString("E1"));
        QCOMPARE(g->value(1, "F_Bank").toString(), QString("622E2"));
        DBGridModel *m = g->gridModel();
        QCOMPARE(m->column(0).caption, QString("员工编码"));
        QCOMPARE(m->column(1).caption, QString("员工姓名"));
        QCOMPARE(m->column(2).field, QString("F_Dept"));
        QVERIFY(!m->column(2).visible);
        QCOMPARE(GetColumnCaption(g, "f_gz200"), QString("基本工资"));
        QCOMPARE(m->column(m->columnOf("f_gz116")).groupTitle(), QString("应发"));
        QVERIFY(m->column(m->columnOf("f_gz205")).readOnly); // 计件工资 comes from the records
        QVERIFY(m->column(m->columnOf("f_gz208")).readOnly);
        QVERIFY(m->column(m->columnOf("f_gz116")).readOnly); // worked out by its formula
        QVERIFY(!m->column(m->columnOf("f_gz200")).readOnly);
        QVERIFY(!m->column(m->columnOf("f_gz300")).readOnly); // no record booked to 伙食费 yet
        const QModelIndex piece = m->index(0, m->columnOf("f_gz205"));
        QVERIFY2(m->data(piece, Qt::ToolTipRole).toString().contains("工资管理 → 生产计件"),
                 qPrintable(m->data(piece, Qt::ToolTipRole).toString()));
        QVERIFY(m->headerData(m->columnOf("f_gz208"), Qt::Horizontal, Qt::ToolTipRole)
                    .toString()
                    .contains("工资管理 → 生产计时"));
        QVERIFY(m->data(m->index(0, m->columnOf("f_gz116")), Qt::ToolTipRole)
                    .toString()
                    .startsWith("此项目按公式计算："));
        QVERIFY(!m->data(m->index(0, m->columnOf("f_gz200")), Qt::ToolTipRole).isValid());
        QCOMPARE(m->columnOf("f_gz206"), -1); // 考勤工资 is not in use
        // a rate shows the decimals it holds and is never added up; hours and amounts are
        QCOMPARE(m->column(m->columnOf("f_gz103")).footerType, FooterKind::None);
        QCOMPARE(m->column(m->columnOf("f_gz103")).displayFormat, session().FmtPrice);
        QCOMPARE(m->column(m->columnOf("f_gz102")).footerType, FooterKind::Sum);
        QCOMPARE(m->column(m->columnOf("f_gz200")).footerType, FooterKind::Sum);
        // the table and the payslips are one click away, on the arrow beside 打印 and 设置
        for (TListWindow::Command c : {TListWindow::Print, TListWindow::Design}) {
            auto *b = qobject_cast<QToolButton *>(w.toolBar()->widgetForAction(w.action(c)));
            QVERIFY(b);
            QCOMPARE(b->popupMode(), QToolButton::MenuButtonPopup);
        }
        QStringList prints;
        for (QAction *a : w.printMenu->actions())
            prints << a->text();
        QCOMPARE(prints, (QStringList{"打印工资表", "打印工资条"}));
        QCOMPARE(g->footerText(0), QString("合 计"));
        QVERIFY(w.cbbDept->findText("一车间") >= 0 && w.cbbDept->findText("二车间") >= 0);

        // the department narrows the rows
        w.cbbDept->setCurrentIndex(w.cbbDept->findText("二车间"));
        QCOMPARE(g->rowCount(), 1);
        QCOMPARE(g->value(0, "F_Code").toString(), QString("E2"));

        const QString dir = qEnvironmentVariable("LANHE_TEST_SHOTS");
        if (!dir.isEmpty()) {
            w.cbbDept->setCurrentIndex(0);
            w.grab().save(dir + "/TFrmMonthWageGl.png");
        }
    }

    // Typing into the grid works out every formula item of the row at once, in calculation order
    // with exact money, before the row is written: 考勤工资, 加班工资, 应发工资 and from it 实发工资,
    // rounded to the fen; leaving the row writes them.
    void instantRecomputation_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("gz206");
        QTest::addColumn<QString>("gz207");
        QTest::addColumn<QString>("gz116");
        QTest::addColumn<QString>("gz115");
        QTest::addColumn<QString>("footer");
        // base wages 0 (not yet recalculated), 伙食费 f_gz300 = 0
        QTest::newRow("overtime hours") << "f_gz102"
                                        << "8"
                                        << "0.0000"
                                        << "200.0000"
                                        << "200.0000"
                                        << "200.0000"
                                        << "200.00";
        QTest::newRow("days") << "f_gz100"
                              << "21.5"
                              << "3225.0000"
                              << "200.0000"
                              << "3425.0000"
                              << "3425.0000"
                              << "3,425.00";
        QTest::newRow("base wage") << "f_gz200"
                                   << "1000.10"
                                   << "0.0000"
                                   << "200.0000"
                                   << "1200.1000"
                                   << "1200.1000"
                                   << "1,200.10";
        QTest::newRow("deduction") << "f_gz300"
                                   << "50.05"
                                   << "0.0000"
                                   << "200.0000"
                                   << "149.9500"
                                   << "149.9500"
                                   << "149.95";
        QTest::newRow("net pay to the fen") << "f_gz300"
                                            << "0.0049"
                                            << "0.0000"
                                            << "200.0000"
                                            << "199.9951"
                                            << "200.0000"
                                            << "200.00";
    }
    void instantRecomputation() {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, gz206);
        QFETCH(QString, gz207);
        QFETCH(QString, gz116);
        QFETCH(QString, gz115);
        QFETCH(QString, footer);
        QVERIFY(Db::exec("update wg_salaryREC set F_gz101 = 150, F_gz103 = 25 where F_Code = 'E1'").ok);
        QVERIFY(Db::exec("update Sys_wgcols set F_flag = 1 where F_tblName in (?, 'sys') "
                         "and F_code in ('f_gz100', 'f_gz206')",
                         {kKey})
                    .ok);
        TFrmMonthWageGl w;
        w.SelectMonth(kKey);
        DBGridEh *g = w.grid();
        const int row = rowOf(g, "E1");
        if (field != "f_gz102")
            QVERIFY(g->setValue(row, "f_gz102", "8"));
        QVERIFY(g->setValue(row, field, value));
        QCOMPARE(cell(g, row, "f_gz206"), gz206);
        QCOMPARE(cell(g, row, "f_gz207"), gz207);
        QCOMPARE(cell(g, row, "f_gz116"), gz116);
        QCOMPARE(cell(g, row, "f_gz115"), gz115);
        QCOMPARE(stored("E1", "F_gz116"), QString("0.0000")); // not written yet
        QVERIFY(g->post());
        QCOMPARE(stored("E1", "F_gz206"), gz206);
        QCOMPARE(stored("E1", "F_gz207"), gz207);
        QCOMPARE(stored("E1", "F_gz116"), gz116);
        QCOMPARE(stored("E1", "F_gz115"), gz115);
        QCOMPARE(stored("E2", "F_gz116"), QString("0.0000"));
        QCOMPARE(g->footerText(g->columnOf("f_gz116")), footer);
    }

    // A formula that reads the year so far is worked out at once from the employee's earlier
    // tables of the tax year, as the recalculation does.
    void instantYearToDate() {
        QVERIFY(Db::exec("update Sys_wgcols set F_flag = 1, F_expression = 'ytd(f_gz200) + f_gz200', "
                         "F_caluOrder = 1 where F_tblName in (?, 'sys') and F_code = 'f_gz110'",
                         {kKey})
                    .ok);
        wagemonth::NewMonth nm;
        nm.key = QStringLiteral("202402");
        nm.from = QDate(2024, 2, 1);
        nm.to = QDate(2024, 2, 29);
        nm.source = wagemonth::Source::Register;
        QVERIFY(wagemonth::createMonth(nm).ok()); // paid in March, this table in April
        QVERIFY(
            Db::exec("update wg_salaryREC set F_gz200 = 1000.5 where F_Month = '202402' and F_Code = 'E1'")
                .ok);
        TFrmMonthWageGl w;
        w.SelectMonth(kKey);
        DBGridEh *g = w.grid();
        const int row = rowOf(g, "E1");
        QVERIFY(g->setValue(row, "f_gz200", "3000"));
        QCOMPARE(cell(g, row, "f_gz110"), QString("4000.5000"));
        QVERIFY(g->setValue(rowOf(g, "E2"), "f_gz200", "100"));
        QCOMPARE(cell(g, rowOf(g, "E2"), "f_gz110"), QString("100.0000")); // nothing earlier
    }

    // The products are rounded once to four places, half to even; only the items whose value
    // changes are handed back, and a text item or a row without change gives none.
    void productRounding() {
        QVERIFY(
            Db::exec("update Sys_wgcols set F_flag = 1 where F_tblName = 'sys' and F_code = 'f_gz206'").ok);
        DbError error;
        monthwage::MonthCalculation formulas;
        formulas.formulas = FormulaSet(readWageItems("sys", &error));
        QVERIFY(!error.isError());
        const auto row = [](const QString &f) {
            if (f == "f_gz100")
                return *Money::parse("0.0125");
            if (f == "f_gz101")
                return *Money::parse("0.5");
            return Money();
        };
        const QMap<QString, Money> v = monthwage::instantValues(formulas, "E1", "F_GZ101", row);
        QCOMPARE(v.keys(), (QStringList{"f_gz104", "f_gz115", "f_gz116", "f_gz117", "f_gz206"}));
        QCOMPARE(v.value("f_gz206").toString(4), QString("0.0062")); // 0.00625
        QCOMPARE(v.value("f_gz116").toString(4), QString("0.0062"));
        QCOMPARE(v.value("f_gz115").toString(4), QString("0.0100"));
        QVERIFY(monthwage::instantValues(formulas, "E1", "f_gz201", [](const QString &) {
                    return Money();
                }).isEmpty());
        QVERIFY(monthwage::instantValues(formulas, "E1", "f_gzt01", row).isEmpty());
    }

    // An edit of a row that a recalculation changed meanwhile is refused with the other-user
    // message and does not overwrite the new values; a value that is no amount is refused.
    void staleEditRefused() {
        TFrmMonthWageGl w;
        w.SelectMonth(kKey);
        DBGridEh *g = w.grid();
        QVERIFY(wagemonth::recalculate(kKey).ok); // another workstation's recalculation
        QCOMPARE(stored("E1", "F_gz200"), QString("3000.0000"));
        const int row = rowOf(g, "E1");
        QVERIFY(g->setValue(row, "f_gz201", "100"));
        QVERIFY(!g->post());
        QVERIFY(db->responder.saw("保存失败！"));
        QVERIFY(db->responder.messages.last().details.contains("已被其他用户修改"));
        // the item changed meanwhile is named as the clerk sees it
        const QString said = db->responder.messages.last().text;
        QVERIFY2(said.contains("修改（本期收入）") && !said.contains("F_gz104"), qPrintable(said));
        QCOMPARE(stored("E1", "F_gz201"), QString("0.0000"));
        QCOMPARE(stored("E1", "F_gz200"), QString("3000.0000"));
        QCOMPARE(stored("E1", "F_gz116"), QString("3000.0000"));
    }

    // After a lost connection came back the window reads its rows again, and the row edit the
    // lost connection refused is offered for saving again.
    void editLostWithTheConnectionIsOffered() {
        if (!TestDb::onServer())
            QSKIP("only a server ends a connection on its own; the file engine has no such event");
        TFrmMonthWageGl w;
        w.show();
        w.SelectMonth(kKey);
        const qint64 pid = TestSql::lookupInt("select pg_backend_pid()");
        QVERIFY(TestDb::serverAdmin(QStringLiteral("select pg_terminate_backend(%1)").arg(pid)));
        QTRY_VERIFY_WITH_TIMEOUT(
            TestDb::serverCount("postgres", QStringLiteral("select count(*) from "
                                                           "pg_stat_activity where pid = %1")
                                                .arg(pid)) == 0,
            5000);
        DBGridEh *g = w.grid();
        db->responder.answers << MsgYes << MsgYes; // connect again; save the edit again
        QVERIFY(g->setValue(rowOf(g, "E1"), "f_gz201", "88"));
        QVERIFY(!g->post());
        QTRY_COMPARE(stored("E1", "F_gz201"), QString("88.0000"));
        QVERIFY2(
            db->responder.texts().contains("连接中断前对“E1 张三”这一行的修改还没有保存，是否现在保存？"),
            qPrintable(db->responder.texts().join('|')));
        QCOMPARE(g->rowCount(), 2);
        QCOMPARE(cell(g, rowOf(g, "E1"), "f_gz201"), QString("88.0000"));
    }

    // 批量修改数据: the expression runs on every row with exact money; a faulty one is refused
    // with a message naming the fault and nothing is written; blank input does nothing.
    void batchChange_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("e1");
        QTest::addColumn<QString>("e2");
        QTest::addColumn<QString>("message");
        QTest::newRow("same amount") << "f_gz201"
                                     << "100.25"
                                     << "100.2500"
                                     << "100.2500"
                                     << "";
        QTest::newRow("raise 3%") << "f_gz201"
                                  << "f_gz200 * 1.03"
                                  << "3090.0000"
                                  << "2575.5150"
                                  << "";
        QTest::newRow("half, half to even") << "f_gz201"
                                            << "f_gz200 / 3"
                                            << "1000.0000"
                                            << "833.5000"
                                            << "";
        QTest::newRow("unknown column") << "f_gz201"
                                        << "Gz20 + 75"
                                        << "7.0000"
                                        << "7.0000"
                                        << "“Gz20”";
        QTest::newRow("syntax") << "f_gz201"
                                << "f_gz200 *"
                                << "7.0000"
                                << "7.0000"
                                << "缺少运算数";
        QTest::newRow("text item") << "f_gz201"
                                   << "f_gzt01 + 1"
                                   << "7.0000"
                                   << "7.0000"
                                   << "f_gzt01";
        QTest::newRow("blank") << "f_gz201"
                               << "  "
                               << "7.0000"
                               << "7.0000"
                               << "";
    }
    void batchChange() {
        QFETCH(QString, code);
        QFETCH(QString, expression);
        QFETCH(QString, e1);
        QFETCH(QString, e2);
        QFETCH(QString, message);
        QVERIFY(Db::exec("update wg_salaryREC set F_gz201 = 7").ok);
        QVERIFY(wagemonth::recalculate(kKey).ok); // base wages 3000 and 2500.5
        TDlgEditWages dlg(kKey);
        dlg.cbbItem->setCurrentIndex(dlg.cbbItem->findText("职务津贴"));
        QCOMPARE(dlg.edtCode->text(), code);
        dlg.edtValue->setText(expression);
        const bool written = dlg.apply();
        QCOMPARE(written, e1 != "7.0000");
        QCOMPARE(stored("E1", "F_gz201"), e1);
        QCOMPARE(stored("E2", "F_gz201"), e2);
        if (message.isEmpty())
            QVERIFY2(db->responder.texts().isEmpty(), qPrintable(db->responder.texts().join('|')));
        else
            QVERIFY2(db->responder.texts().join('|').contains(message),
                     qPrintable(db->responder.texts().join('|')));
        QCOMPARE(dlg.result(), written ? int(QDialog::Accepted) : int(QDialog::Rejected));
    }

    // The examples the batch change shows are ones it accepts.
    void batchExamplesAreAccepted() {
        QVERIFY(wagemonth::recalculate(kKey).ok);
        for (const auto &example : TDlgEditWages::examples()) {
            const monthwage::BatchOutcome out = monthwage::batchChange(kKey, "f_gz203", example.second);
            QVERIFY2(out.ok, qPrintable(example.second + ": " + out.message));
        }
    }

    // The batch change refuses a month without a table, an item that is no numeric item, one fed
    // by records (naming the records window) and one worked out by a formula; none of them is
    // offered either.
    void batchRefusals() {
        monthwage::BatchOutcome out = monthwage::batchChange("202404", "f_gz201", "1");
        QVERIFY(!out.ok);
        QVERIFY(out.message.contains("工资表不存在"));
        out = monthwage::batchChange(kKey, "f_gzt01", "1");
        QVERIFY(!out.ok);
        QCOMPARE(count("select count(*) from wg_salaryREC where F_gzt01 <> ''"), 0);
        insert("wg_EnterOut", {{"F_MakeDate", "2024-03-09"},
                               {"F_Code", "E1"},
                               {"F_Itemcode", "f_gz300"},
                               {"F_OperFlag", -1},
                               {"F_Price", Money::parse("12")->toSqlValue()}});
        const QStringList before = tableRows("wg_salaryREC");
        out = monthwage::batchChange(kKey, "f_gz205", "100");
        QVERIFY(!out.ok);
        QCOMPARE(
            out.message,
            QString("“计件工资”（f_gz205）的数额由“工资管理 → 生产计件”中本期的记录合计得出，不能成批修改；"
                    "请修改那里的记录，再刷新重新计算。工资数据未作修改。"));
        out = monthwage::batchChange(kKey, "f_gz300", "100");
        QVERIFY(!out.ok);
        QVERIFY2(out.message.contains("“伙食费”（f_gz300）") && out.message.contains("工资管理 → 应扣管理"),
                 qPrintable(out.message));
        out = monthwage::batchChange(kKey, "f_gz116", "100");
        QVERIFY(!out.ok);
        QCOMPARE(out.message,
                 QString("“应发工资”（f_gz116）按公式计算，不能成批修改；请在“工资项目”中修改它的公式。"
                         "工资数据未作修改。"));
        QCOMPARE(tableRows("wg_salaryREC"), before);
        QStringList offered;
        for (const auto &item : monthwage::batchItems(kKey))
            offered << item.second;
        QVERIFY2(offered.contains("f_gz201") && !offered.contains("f_gz205") &&
                     !offered.contains("f_gz208") && !offered.contains("f_gz300") &&
                     !offered.contains("f_gz116") && !offered.contains("f_gz207"),
                 qPrintable(offered.join(',')));
    }

    // The batch change works out the formula items of the rows it changed at once: 应发工资 and
    // 实发工资 follow a new 职务津贴.
    void batchChangeRecomputesFormulas() {
        QVERIFY(wagemonth::recalculate(kKey).ok);
        const monthwage::BatchOutcome out = monthwage::batchChange(kKey, "f_gz201", "0.005");
        QVERIFY2(out.ok, qPrintable(out.message));
        QCOMPARE(stored("E1", "F_gz116"), QString("3000.0050"));
        QCOMPARE(stored("E1", "F_gz115"), QString("3000.0100"));
        QCOMPARE(stored("E2", "F_gz116"), QString("2500.5050"));
        QCOMPARE(stored("E2", "F_gz115"), QString("2500.5100"));
    }

    // A month made before a table held one row per employee opens with a warning naming those
    // employees.
    void twoRowsOfOneEmployeeWarned() {
        insert("wg_salaryREC",
               {{"F_Month", kKey}, {"F_Code", "E1"}, {"F_Name", "张三"}, {"F_Dept", "二车间"}});
        TFrmMonthWageGl w;
        w.SelectMonth(kKey);
        QCOMPARE(
            db->responder.texts(),
            QStringList{
                "以下员工在2024年03月的工资表中有不止一行：张三（E1）。\n\n刷新重新计算时，他们的基本工资、"
                "计件、计时和应扣应发只计入编号最小的一行，其他行为0；请删除多余的行。"});
        QCOMPARE(db->responder.messages.first().kind, int(MsgWarning));
        QCOMPARE(w.grid()->rowCount(), 3);
    }

    // 增人员 lists active employees without a row in the month; a pick appends the row with every
    // numeric item 0 and the wage card number as bank account, and the window shows it.
    void addsEmployees() {
        person("E3", "王五", "一车间", "1800");
        TFrmMonthWageGl w;
        w.SelectMonth(kKey);
        QStringList listed;
        whenModal<TDLGempXZ>([&](TDLGempXZ *dlg) {
            for (int r = 0; r < dlg->DBGridEh1->rowCount(); ++r)
                listed << dlg->DBGridEh1->value(r, "F_Code").toString();
            dlg->DBGridEh1->setCurrentRow(0);
            QVERIFY(dlg->addCurrentToMonth());
            dlg->accept();
        });
        w.addEmployees();
        QCOMPARE(listed, QStringList{"E3"});
        QCOMPARE(w.grid()->rowCount(), 3);
        QCOMPARE(stored("E3", "F_gz200"), QString("0.0000"));
        QCOMPARE(TestSql::lookupStr("select F_Bank from wg_salaryREC where F_Code = 'E3'"), QString("622E3"));
        QVERIFY(w.cbbDept->findText("一车间") >= 0);
    }

    // An operator restricted to one department sees only its rows and departments.
    void departmentRestriction() {
        session().CurDeptFlag = 1;
        session().CurDeptScope = "二车间";
        TFrmMonthWageGl w;
        w.SelectMonth(kKey);
        QStringList codes;
        for (int r = 0; r < w.grid()->rowCount(); ++r)
            codes << w.grid()->value(r, "F_Code").toString();
        session().CurDeptFlag = 0;
        session().CurDeptScope.clear();
        QCOMPARE(codes, QStringList{"E2"});
        QCOMPARE(w.cbbDept->findText("一车间"), -1);
    }

    // Without the rights to edit, add and delete, the grid is read-only and the commands that
    // write are disabled and refused.
    void permissionsHold() {
        session().CurOperCode = "001";
        session().setAllPermissions(false);
        TFrmMonthWageGl w;
        w.SelectMonth(kKey);
        QVERIFY(!w.grid()->isEditable());
        QVERIFY(!w.btnRecalc->isEnabled());
        QVERIFY(!w.btnBatch->isEnabled());
        QVERIFY(!w.actDeleteTable->isEnabled());
        QVERIFY(!w.actAddEmployees->isEnabled());
        QVERIFY(!w.action(TListWindow::New)->isEnabled());
        QVERIFY(!w.dtpTaxMonth->isEnabled());
        w.recalculate();
        w.deleteTable();
        QCOMPARE(db->responder.texts(), QStringList({"您没有修改记录的权限！", "您没有删除记录的权限！"}));
        QCOMPARE(stored("E1", "F_gz200"), QString("0.0000"));
        QCOMPARE(count("select count(*) from wg_Month"), 1);
    }

    // The tax month shows beside the department and is saved as soon as it is changed; a table
    // another workstation deleted meanwhile is said to be gone.
    void taxMonthIsShownAndSaved() {
        TFrmMonthWageGl w;
        QVERIFY(!w.dtpTaxMonth->isEnabled());
        w.SelectMonth(kKey);
        w.show();
        QVERIFY(w.dtpTaxMonth->isEnabled());
        QCOMPARE(w.dtpTaxMonth->text(), QString("2024年04月"));
        QCOMPARE(w.dtpTaxMonth->minimumDate(), QDate(2024, 3, 1));
        QCOMPARE(w.dtpTaxMonth->maximumDate(), QDate(2025, 3, 1));
        const QString dir = qEnvironmentVariable("LANHE_TEST_SHOTS");
        if (!dir.isEmpty())
            w.grab().save(dir + "/monthwage-taxmonth.png");
        w.dtpTaxMonth->setDate(QDate(2024, 3, 1));
        QCOMPARE(wagemonth::taxMonthOf(kKey), QString("202403"));
        QCOMPARE(db->responder.texts(), QStringList{});
        QVERIFY(TestSql::exec("delete from wg_Month"));
        w.dtpTaxMonth->setDate(QDate(2024, 5, 1));
        QCOMPARE(db->responder.texts(), QStringList{"2024年03月工资表已被其他用户删除。"});
    }

    // 导出工资条: one PDF per employee named after him and the month, each a page of his own
    // payslip; the rows chosen only when several are; files of the same name are replaced only
    // when the clerk agrees; a cancel leaves the files done and no half-written one.
    void payslipFiles() {
        person("E3", "王/五", "二车间", "1800");
        QVERIFY(wagemonth::appendEmployees(
                    kKey, {TestSql::lookupInt("select F_ID from t_employee where F_code = 'E3'")})
                    .status == wagemonth::Appended::Done);
        QTemporaryDir out;
        TFrmMonthWageGl w;
        w.SelectMonth(kKey);
        w.show();
        db->responder.fileNames << out.path();
        QVERIFY(w.exportPayslipFiles());
        QDir dir(out.path());
        QCOMPARE(
            dir.entryList(QDir::Files, QDir::Name),
            (QStringList{"E1_张三_2024年03月.pdf", "E2_李四_2024年03月.pdf", "E3_王_五_2024年03月.pdf"}));
        for (const QString &f : dir.entryList(QDir::Files)) {
            QFile pdf(dir.filePath(f));
            QVERIFY(pdf.open(QIODevice::ReadOnly));
            QCOMPARE(pdf.readAll().count("/Type /Page\n"), 1);
        }
        if (const QString shots = qEnvironmentVariable("LANHE_TEST_SHOTS"); !shots.isEmpty())
            QFile::copy(dir.filePath("E1_张三_2024年03月.pdf"), shots + "/payslip-E1.pdf");
        QCOMPARE(db->responder.texts().last(),
                 QString("已导出 3 份工资条到“%1”。").arg(QDir::toNativeSeparators(out.path())));
        // two rows chosen, the same names there: replaced once the clerk agrees
        w.grid()->selectionModel()->select(w.grid()->model()->index(0, 1),
                                           QItemSelectionModel::ClearAndSelect);
        w.grid()->selectionModel()->select(w.grid()->model()->index(2, 1), QItemSelectionModel::Select);
        db->responder.clear();
        db->responder.fileNames << out.path();
        db->responder.answers << MsgNo;
        QVERIFY(!w.exportPayslipFiles());
        QCOMPARE(
            db->responder.texts(),
            QStringList{"文件夹中已有 2 个同名的工资条文件（如“E1_张三_2024年03月.pdf”）。是否替换它们？"});
        // a folder that cannot be written
        db->responder.clear();
        db->responder.fileNames << dir.filePath("E1_张三_2024年03月.pdf");
        QVERIFY(!w.exportPayslipFiles());
        QVERIFY2(db->responder.texts().first().startsWith("文件夹“"),
                 qPrintable(db->responder.texts().first()));
        QCOMPARE(dir.entryList(QDir::Files).size(), 3);
    }

    // 结账 after its question: the title says 已结账 and what would change the table is off; the
    // store refuses a write that still comes. 反结账 turns them on again.
    void closeAndReopen() {
        TFrmMonthWageGl w;
        w.SelectMonth(kKey);
        w.show();
        QVERIFY(w.actClose->isEnabled() && !w.actReopen->isEnabled());
        db->responder.answers.enqueue(MsgNo);
        w.actClose->trigger();
        QVERIFY(!wagemonth::closureOf(kKey).closed);
        db->responder.clear();
        db->responder.answers.enqueue(MsgYes);
        w.actClose->trigger();
        QCOMPARE(db->responder.texts().size(), 1); // the question only
        QVERIFY(wagemonth::closureOf(kKey).closed);
        QCOMPARE(w.lblTitle->text(), monthwage::summaryTitle(kKey) + "（已结账）");
        QVERIFY(!w.btnRecalc->isEnabled() && !w.btnBatch->isEnabled() && !w.dtpTaxMonth->isEnabled());
        QVERIFY(!w.grid()->isEditable() && !w.actDeleteTable->isEnabled() && !w.actAddEmployees->isEnabled());
        QVERIFY(!w.actClose->isEnabled() && w.actReopen->isEnabled());
        const QString dir = qEnvironmentVariable("LANHE_TEST_SHOTS");
        if (!dir.isEmpty())
            w.grab().save(dir + "/monthwage-closed.png");
        db->responder.clear();
        w.recalculate(); // a command that still comes is refused by the store
        QCOMPARE(db->responder.texts().size(), 1);
        QVERIFY2(db->responder.texts().first().contains("不能重新计算"),
                 qPrintable(db->responder.texts().first()));
        // an operator without 结账管理 is refused and nothing is written
        const Session kept = session();
        session().CurOperCode = "001";
        session().CurPartCode = "R0";
        db->responder.clear();
        w.actReopen->trigger();
        session() = kept;
        QCOMPARE(db->responder.texts(), QStringList{"您没有“结账管理”的权限，不能反结账。"});
        QVERIFY(wagemonth::closureOf(kKey).closed);
        QCOMPARE(count("select count(*) from sys_ChangeLog where F_Kind = '反结账'"), 0);
        db->responder.clear();
        db->responder.answers.enqueue(MsgYes);
        w.actReopen->trigger();
        QVERIFY(!wagemonth::closureOf(kKey).closed);
        QCOMPARE(count("select count(*) from sys_ChangeLog where F_Kind = '反结账'"), 1);
        QCOMPARE(w.lblTitle->text(), monthwage::summaryTitle(kKey));
        QVERIFY(w.btnRecalc->isEnabled() && w.grid()->isEditable() && w.actClose->isEnabled());
    }

    // 删人员 removes one row after the question; 删除 removes the table, its items and rows
    // after the question and leaves the production records alone; "No" changes nothing.
    void deleteRowAndTable() {
        record("2024-03-05", "E1", "张三", "P1", "01", "10", "2");
        TFrmMonthWageGl w;
        w.SelectMonth(kKey);
        DBGridEh *g = w.grid();
        g->setCurrentRow(rowOf(g, "E2"));
        db->responder.answers.enqueue(2);
        w.triggerCommand(TListWindow::Delete);
        QCOMPARE(count("select count(*) from wg_salaryREC"), 2);
        db->responder.answers.enqueue(1);
        w.triggerCommand(TListWindow::Delete);
        QCOMPARE(db->responder.texts().last(), QString("真的要删除员工李四的工资记录吗？"));
        QCOMPARE(count("select count(*) from wg_salaryREC"), 1);
        QCOMPARE(g->rowCount(), 1);

        db->responder.answers.enqueue(2);
        w.deleteTable();
        QCOMPARE(db->responder.texts().last(), QString("真的要删除2024年03月的工资表吗？"));
        QCOMPARE(count("select count(*) from wg_Month"), 1);
        db->responder.answers.enqueue(1);
        w.deleteTable();
        QCOMPARE(count("select count(*) from wg_Month"), 0);
        QCOMPARE(count("select count(*) from Sys_wgcols where F_tblName = '202403'"), 0);
        QCOMPARE(count("select count(*) from wg_salaryREC"), 0);
        QCOMPARE(count("select count(*) from wg_ShengChanRec"), 1);
        QVERIFY(count("select count(*) from Sys_wgcols where F_tblName = 'sys'") >= 70);
        QCOMPARE(g->rowCount(), 0);
        QVERIFY(w.monthKey().isEmpty());
    }

    // 保存当前显示 stores the month's layout in its own item rows, never in the template's, and the
    // next opening shows it.
    void savesTheMonthLayout() {
        {
            TFrmMonthWageGl w;
            w.SelectMonth(kKey);
            DBGridModel *m = w.grid()->gridModel();
            const int c = m->columnOf("f_gz201");
            w.grid()->setColumnVisible(c, false);
            m->setColumnWidth(m->columnOf("f_gz200"), 123);
            w.grid()->moveGridColumn(m->columnOf("f_gz200"), 3);
            db->responder.answers.enqueue(1);
            w.grid()->askSaveLayout();
        }
        QCOMPARE(count("select F_width from Sys_wgcols where F_tblName = '202403' and F_code = 'f_gz200'"),
                 123);
        QCOMPARE(count("select F_order from Sys_wgcols where F_tblName = '202403' and F_code = 'f_gz200'"),
                 3);
        QCOMPARE(count("select F_visible from Sys_wgcols where F_tblName = '202403' and F_code = 'f_gz201'"),
                 0);
        QCOMPARE(count("select F_width from Sys_wgcols where F_tblName = 'sys' and F_code = 'f_gz200'"), 70);
        QCOMPARE(count("select F_visible from Sys_wgcols where F_tblName = 'sys' and F_code = 'f_gz201'"), 1);
        TFrmMonthWageGl w;
        w.SelectMonth(kKey);
        DBGridModel *m = w.grid()->gridModel();
        QCOMPARE(m->columnOf("f_gz200"), 3);
        QCOMPARE(m->column(3).width, 123);
        QVERIFY(!m->column(m->columnOf("f_gz201")).visible);
    }

    // 刷新重新计算 fills the grid; a formula that cannot run is named in one warning and the
    // other items are written.
    void recalculateWarnsOfRefusedFormula() {
        QVERIFY(Db::exec("update Sys_wgcols set F_expression = 'f_gz200 / f_gz202', F_flag = 1 "
                         "where F_tblName = 'sys' and F_code = 'f_gz111'")
                    .ok);
        TFrmMonthWageGl w;
        w.SelectMonth(kKey);
        w.recalculate();
        DBGridEh *g = w.grid();
        QCOMPARE(cell(g, rowOf(g, "E2"), "f_gz200"), QString("2500.5000"));
        QCOMPARE(cell(g, rowOf(g, "E2"), "f_gz116"), QString("2500.5000"));
        QCOMPARE(db->responder.texts().size(), 1);
        QVERIFY(db->responder.texts().first().contains("f_gz111"));
        QVERIFY(db->responder.texts().first().contains("除数为零"));
    }

    // A payslip never breaks across pages: every page holds whole slips, from the title line to
    // the receipt line.
    void payslipsKeepWhole() {
        for (int i = 3; i <= 40; ++i)
            person(QStringLiteral("E%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("员工%1").arg(i),
                   "一车间", "1000");
        wagemonth::NewMonth nm;
        nm.key = kKey;
        nm.from = QDate(2024, 3, 1);
        nm.to = QDate(2024, 3, 31);
        nm.source = wagemonth::Source::Register;
        nm.replace = true;
        QVERIFY(wagemonth::createMonth(nm).ok());
        QVERIFY(wagemonth::recalculate(kKey).ok);
        TFrmMonthWageGl w;
        w.SelectMonth(kKey);
        QCOMPARE(w.grid()->rowCount(), 40);
        setReportFolder(QDir(QCoreApplication::applicationDirPath()).filePath("Qr"));
        QString error;
        const QString html = renderReport(
            reportTemplatePath("frMonthWageGL1"), w.payslipData(),
            [&w](const QString &name) { return w.payslipValue(name); }, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        ReportPages pages;
        QVERIFY(pages.layout(html, reportPageLayout(html)));
        QVERIFY(pages.pageCount() > 2);
        int slips = 0;
        for (int p = 1; p <= pages.pageCount(); ++p) {
            const QString text = pages.pageText(p);
            QCOMPARE(text.count(QStringLiteral("· 工资条")), text.count(QStringLiteral("签收")));
            slips += int(text.count(QStringLiteral("签收")));
        }
        QCOMPARE(slips, 40);
        const QString dir = qEnvironmentVariable("LANHE_TEST_SHOTS");
        if (!dir.isEmpty()) {
            const QRect paper = reportPageLayout(html).paintRectPixels(96);
            QImage image(paper.size(), QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            pages.paintPage(&painter, 2, 96);
            painter.end();
            image.save(dir + "/payslips-page2.png");
        }
    }

    // The payslips: one per employee with every shown item under its name in this month's table
    // and the amount in capitals; the variables answer the month's names.
    void payslips() {
        QVERIFY(
            Db::exec("update Sys_wgcols set F_name = '岗位津贴' where F_tblName = ? and F_code = 'f_gz201'",
                     {kKey})
                .ok);
        QVERIFY(Db::exec("update wg_salaryREC set F_gz201 = 88.5 where F_Code = 'E1'").ok);
        QVERIFY(wagemonth::recalculate(kKey).ok);
        TFrmMonthWageGl w;
        w.SelectMonth(kKey);
        QCOMPARE(w.payslipValue("sGZ201").toString(), QString("岗位津贴"));
        QCOMPARE(w.payslipValue("sGZ116").toString(), QString("应发工资"));
        QCOMPARE(w.payslipValue("sGZ206").toString(), QString()); // not in use: no column
        QCOMPARE(w.payslipValue("MemCaption").toString(), QString("2024年03月份工资汇总表"));
        QVERIFY(!w.payslipValue("memoDate").isValid());

        setReportFolder(QDir(QCoreApplication::applicationDirPath()).filePath("Qr"));
        const QString path = reportTemplatePath("frMonthWageGL1");
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        QString error;
        const QString html = renderReport(
            path, w.payslipData(), [&w](const QString &name) { return w.payslipValue(name); }, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        for (const char *text : {"2024年03月份工资汇总表", "张三", "李四", "岗位津贴", "3,088.50", "2,500.50",
                                 "叁千零佰捌拾捌元伍角零分", "贰千伍佰零拾零元伍角零分", "沿此线剪开"})
            QVERIFY2(html.contains(QString::fromUtf8(text)), text);
        QCOMPARE(html.count(QStringLiteral("沿此线剪开")), 1);
    }
};

REGISTER_TEST(TestMonthWindow)
#include "tst_monthwindow.moc"
