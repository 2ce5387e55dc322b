#include "../payroll/piecefixtures.h"
#include "filtervalues.h"

#include "core/datetickedit.h"
#include "core/dbaccess.h"
#include "core/dbgrid.h"
#include "core/deptrestriction.h"
#include "core/emppicker.h"
#include "core/gridprint.h"
#include "core/messages.h"
#include "core/money.h"
#include "core/periodpicker.h"
#include "core/report.h"
#include "core/session.h"
#include "statistics/wagestats.h"
#include "statistics/wagestatswindow.h"
#include "support/testdb.h"
#include "support/testregistry.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <memory>

using stats::AnnualReport;
using stats::FilterValues;

namespace {

// Wage rows of January to March 2024 and a decoy of December 2023. 张三 (E1) moves from 一车间
// to 二车间 in March; 李四 (E2) changes his bank account in March; O'Neil is paid in February
// only. Amounts of 0.1 and 0.2 add up to 0.3 only when sums keep the money rule.
void fixture() {
    // month, code, name, dept, bank, 基本工资 f_gz200, 职务津贴 f_gz201, 伙食费 f_gz300,
    // 应发 f_gz116, 实发 f_gz115, 扣款事由 f_gzt01
    const QList<QStringList> rows = {
        {"202312", "X1", "王五", "一车间", "B-X1", "500", "0", "0", "500", "500", ""},
        {"202401", "E1", "张三", "一车间", "B-E1", "1000.10", "0.1", "10", "990.20", "900.05", "迟到"},
        {"202401", "E2", "李四", "二车间", "B-E2", "800.01", "0", "0", "800.01", "800.01", ""},
        {"202402", "E1", "张三", "一车间", "B-E1", "1000.20", "0.2", "10", "990.40", "900", ""},
        {"202402", "E10", "O'Neil", "二车间", "B-E10", "700", "0", "5.5", "694.50", "694.50", "工服"},
        {"202403", "E1", "张三", "二车间", "B-E1", "1100.30", "0", "0", "1100.30", "1000", ""},
        {"202403", "E2", "李四", "二车间", "B-E2X", "810", "0", "0", "810", "800", "迟到早退"},
    };
    for (const QStringList &r : rows)
        QVERIFY(
            Db::exec("insert into wg_salaryREC (F_Month, F_Code, F_Name, F_Dept, F_Bank, F_gz200, F_gz201, "
                     "F_gz300, F_gz116, F_gz115, F_gzt01) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {r[0], r[1], r[2], r[3], r[4], r[5].toDouble(), r[6].toDouble(), r[7].toDouble(),
                      r[8].toDouble(), r[9].toDouble(), r[10]})
                .ok);
    piecefix::employee("E2", "李四", "二车间");
    for (const char *key : {"202312", "202401", "202402", "202403"})
        QVERIFY(Db::exec("insert into wg_Month (F_Year, F_Month, F_TableName) values (?, ?, ?)",
                         {QString(key).left(4).toInt(), QString(key).mid(4).toInt(), key})
                    .ok);
}

// An amount as read: two places, or the raw value when it is not exactly an amount of four
// places (a binary sum the money rule did not round).
QString amount(const QVariant &v) {
    const std::optional<Money> m = Money::fromVariant(v);
    const std::optional<Decimal> exact = Decimal::fromText(v.toString());
    if (!m || (exact && *exact != m->toDecimal()))
        return "<" + v.toString() + ">";
    return m->toString(2);
}

// The rows of a statement as "text text amount amount …": the first textFields fields as they
// stand, the named amount fields after them.
QStringList rowsOf(const SqlPart &q, int textFields, const QStringList &amounts) {
    QList<QVariantList> rows;
    QStringList fields;
    const Db::Result r = Db::readAll(q.sql, q.binds, &rows, &fields);
    if (!r)
        return {"<failed: " + r.error.databaseText + ">"};
    QStringList out;
    // the scratch tables' row key is no part of the answer
    const int skip = !fields.isEmpty() && fields[0].compare("F_ID", Qt::CaseInsensitive) == 0 ? 1 : 0;
    for (const QVariantList &row : rows) {
        QStringList parts;
        for (int i = skip; i < skip + textFields; ++i)
            parts << row.value(i).toString();
        for (const QString &a : amounts) {
            int at = -1;
            for (int i = 0; i < fields.size(); ++i)
                if (fields[i].compare(a, Qt::CaseInsensitive) == 0)
                    at = i;
            parts << (at < 0 ? "<no " + a + ">" : amount(row.value(at)));
        }
        out << parts.join(' ');
    }
    return out;
}

const stats::WageColumnsDesc &wageView(const QString &name) {
    if (name == "employees")
        return stats::employeeWageTotalsDesc();
    if (name == "departments")
        return stats::deptWageTotalsDesc();
    if (name == "employee ledger")
        return stats::employeeLedgerDesc();
    if (name == "department ledger")
        return stats::deptLedgerDesc();
    return stats::wageCalcDetailDesc();
}

const QStringList kMonths{"F_m1", "F_m2", "F_m3",  "F_m4",  "F_m5",  "F_m6",     "F_m7",
                          "F_m8", "F_m9", "F_m10", "F_m11", "F_m12", "F_HJprice"};

void restrictTo(const QStringList &depts) {
    session().CurDeptFlag = depts.isEmpty() ? 0 : 2;
    session().CurDeptScope = formatDeptList(depts);
}

QString shotsDir() {
    return qEnvironmentVariable("LANHE_TEST_SHOTS");
}

QString render(const QString &name, TStatWindow &w) {
    setReportFolder(QDir(QCoreApplication::applicationDirPath()).filePath("Qr"));
    QString error;
    const QString html = renderReport(
        reportTemplatePath(name), ReportDataSet::fromModel(*w.grid()->gridModel()),
        [&w](const QString &n) { return w.reportValue(n); }, &error);
    if (!shotsDir().isEmpty() && error.isEmpty())
        exportReportPdf(html, shotsDir() + "/" + name + ".pdf");
    return error.isEmpty() ? html : "<error " + error + ">";
}

} // namespace

// Wage totals, ledgers, annual reports and the wage calculation statistics.
class TestWageStats : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db;

private slots:
    void init() {
        db = std::make_unique<TestDb>();
        QVERIFY(db->ok());
        fixture();
    }
    void cleanup() {
        restrictTo({});
        db.reset();
    }

    // The wage-column statements: month ranges (year and month only), filters, one row per
    // group, sums that keep the money rule.
    void wageColumnQueries_data() {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QVariantMap>("texts");
        QTest::addColumn<int>("textFields");
        QTest::addColumn<QStringList>("rows");
        const QVariantMap none;
        // employee totals: code name 基本工资 职务津贴 伙食费 应发
        QTest::newRow("employees, every month")
            << "employees"
            << ""
            << "" << none << 2
            << QStringList{"E1 张三 3100.60 0.30 20.00 3080.90", "E10 O'Neil 700.00 0.00 5.50 694.50",
                           "E2 李四 1610.01 0.00 0.00 1610.01", "X1 王五 500.00 0.00 0.00 500.00"};
        QTest::newRow("employees, months by year and month only")
            << "employees"
            << "2024-01-31"
            << "2024-02-01" << none << 2
            << QStringList{"E1 张三 2000.30 0.30 20.00 1980.60", "E10 O'Neil 700.00 0.00 5.50 694.50",
                           "E2 李四 800.01 0.00 0.00 800.01"};
        QTest::newRow("employees, code begins with, department")
            << "employees"
            << ""
            << "" << QVariantMap{{"edtEmpCode", "E1"}, {"cbbDept", "二车间"}} << 2
            << QStringList{"E1 张三 1100.30 0.00 0.00 1100.30", "E10 O'Neil 700.00 0.00 5.50 694.50"};
        QTest::newRow("employees, name with a quote") << "employees"
                                                      << ""
                                                      << "" << QVariantMap{{"edtEmpName", "'ne"}} << 2
                                                      << QStringList{"E10 O'Neil 700.00 0.00 5.50 694.50"};
        // department totals: dept, number of wage rows, sums
        QTest::newRow("departments, 2024")
            << "departments"
            << "2024-01-01"
            << "2024-12-31" << none << 2
            << QStringList{"一车间 2 2000.30 0.30 20.00 1980.60", "二车间 4 3410.31 0.00 5.50 3404.81"};
        QTest::newRow("departments, name narrows the rows counted")
            << "departments"
            << ""
            << "" << QVariantMap{{"edtEmpName", "张"}} << 2
            << QStringList{"一车间 2 2000.30 0.30 20.00 1980.60", "二车间 1 1100.30 0.00 0.00 1100.30"};
        // employee ledger: month code name; the code matches by prefix
        QTest::newRow("ledger of E1: E10 too")
            << "employee ledger"
            << "2024-01-01"
            << "2024-12-31" << QVariantMap{{"edtEmpCode", "E1"}, {"edtEmpName", "张三"}} << 3
            << QStringList{
                   "202401 E1 张三 1000.10 0.10 10.00 990.20", "202402 E1 张三 1000.20 0.20 10.00 990.40",
                   "202402 E10 O'Neil 700.00 0.00 5.50 694.50", "202403 E1 张三 1100.30 0.00 0.00 1100.30"};
        // department ledger: month dept
        QTest::newRow("department ledger")
            << "department ledger"
            << "2024-02-01"
            << "" << none << 2
            << QStringList{"202402 一车间 1000.20 0.20 10.00 990.40", "202402 二车间 700.00 0.00 5.50 694.50",
                           "202403 二车间 1910.30 0.00 0.00 1910.30"};
        // wage calculation detail: the rows themselves, by month and code
        QTest::newRow("calculation detail, 扣款事由 contains")
            << "detail"
            << ""
            << "" << QVariantMap{{"edtGzt1", "迟到"}} << 2
            << QStringList{"202401 E1 1000.10 0.10 10.00 990.20", "202403 E2 810.00 0.00 0.00 810.00"};
    }
    void wageColumnQueries() {
        QFETCH(QString, view);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QVariantMap, texts);
        QFETCH(int, textFields);
        QFETCH(QStringList, rows);
        SqlPart q = stats::StatQuery(wageView(view).stat).list(filterValuesOf(from, to, texts));
        if (view == "detail")
            q.sql.replace("select * from", "select F_Month, F_Code, F_gz200, F_gz201, F_gz300, F_gz116 from");
        QCOMPARE(rowsOf(q, textFields, {"F_gz200", "F_gz201", "F_gz300", "F_gz116"}), rows);
    }

    // The operator's department restriction holds in every wage statement, the employee ledger's
    // included.
    void departmentRestriction() {
        restrictTo({"一车间"});
        const FilterValues all;
        QCOMPARE(rowsOf(stats::StatQuery(stats::employeeWageTotalsDesc().stat).list(all), 2, {"F_gz116"}),
                 QStringList({"E1 张三 1980.60", "X1 王五 500.00"}));
        FilterValues e1;
        e1.texts.insert("edtEmpCode", "E1");
        QCOMPARE(rowsOf(stats::StatQuery(stats::employeeLedgerDesc().stat).list(e1), 2, {"F_gz116"}),
                 QStringList({"202401 E1 990.20", "202402 E1 990.40"}));
        QCOMPARE(rowsOf(stats::StatQuery(stats::deptLedgerDesc().stat).list(all), 2, {"F_gz116"}),
                 QStringList({"202312 一车间 500.00", "202401 一车间 990.20", "202402 一车间 990.40"}));
        QVERIFY(!stats::WageCalcTotals::build(all).isError());
        QCOMPARE(rowsOf(stats::WageCalcTotals::result(), 3, {"F_yfPrice"}),
                 QStringList({"E1 张三 一车间 1980.60", "X1 王五 一车间 500.00"}));
        QVERIFY(!AnnualReport::build(AnnualReport::Departments, 2024, "f_gz116", all).isError());
        QCOMPARE(rowsOf(AnnualReport::result(AnnualReport::Departments), 0, {"F_m1", "F_HJprice"}),
                 QStringList({"990.20 1980.60"}));
    }

    // The annual reports: twelve months and the year total, an employee who changed department
    // in one row, a department per row, months without wage rows 0.
    void annualReports_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariantMap>("texts");
        QTest::addColumn<QStringList>("rows");
        const QVariantMap none;
        const QString zeros9 = QStringList(9, "0.00").join(' ');
        QTest::newRow("employees, 应发工资")
            << int(AnnualReport::Employees) << 2024 << "f_gz116" << none
            << QStringList{"E1 张三 990.20 990.40 1100.30 " + zeros9 + " 3080.90",
                           "E10 O'Neil 0.00 694.50 0.00 " + zeros9 + " 694.50",
                           "E2 李四 800.01 0.00 810.00 " + zeros9 + " 1610.01"};
        QTest::newRow("employees, 职务津贴 adds up exactly")
            << int(AnnualReport::Employees) << 2024 << "f_gz201"
            << QVariantMap{{"edtEmpCode", "E1"}, {"edtEmpName", "张"}}
            << QStringList{"E1 张三 0.10 0.20 0.00 " + zeros9 + " 0.30"};
        QTest::newRow("employees, department box")
            << int(AnnualReport::Employees) << 2024 << "f_gz200" << QVariantMap{{"cbbDept", "一车间"}}
            << QStringList{"E1 张三 1000.10 1000.20 0.00 " + zeros9 + " 2000.30"};
        QTest::newRow("departments, 伙食费") << int(AnnualReport::Departments) << 2024 << "f_gz300" << none
                                             << QStringList{"一车间 10.00 10.00 0.00 " + zeros9 + " 20.00",
                                                            "二车间 0.00 5.50 0.00 " + zeros9 + " 5.50"};
        QTest::newRow("the year before: December only")
            << int(AnnualReport::Departments) << 2023 << "f_gz116" << none
            << QStringList{"一车间 " + QStringList(11, "0.00").join(' ') + " 500.00 500.00"};
        QTest::newRow("a year without wage tables")
            << int(AnnualReport::Employees) << 2022 << "f_gz116" << none << QStringList{};
    }
    void annualReports() {
        QFETCH(int, kind);
        QFETCH(int, year);
        QFETCH(QString, column);
        QFETCH(QVariantMap, texts);
        QFETCH(QStringList, rows);
        const auto k = AnnualReport::Kind(kind);
        QVERIFY(!AnnualReport::build(k, year, column, filterValuesOf("", "", texts)).isError());
        const int textFields = k == AnnualReport::Employees ? 2 : 0;
        QStringList got = rowsOf(AnnualReport::result(k), textFields, kMonths);
        if (k == AnnualReport::Departments) {
            // the department in front
            const QStringList depts =
                rowsOf(SqlPart().add("select F_dept from tempGZNB order by F_dept, F_ID"), 1, {});
            for (int i = 0; i < got.size() && i < depts.size(); ++i)
                got[i] = depts[i] + ' ' + got[i];
        }
        QCOMPARE(got, rows);
    }

    // The items an annual report offers: payable and deduction items in use and 应发工资; an
    // item out of use, a neutral item or an unknown name has no column.
    void annualItems_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("column");
        QTest::newRow("应发工资") << "应发工资"
                                  << "f_gz116";
        QTest::newRow("payable in use") << " 基本工资 "
                                        << "f_gz200";
        QTest::newRow("deduction in use") << "伙食费"
                                          << "f_gz300";
        QTest::newRow("out of use") << "夜餐补贴"
                                    << "";
        QTest::newRow("neutral item") << "加班时数"
                                      << "";
        QTest::newRow("text item") << "扣款事由"
                                   << "";
        QTest::newRow("unknown") << "奖金'"
                                 << "";
    }
    void annualItems() {
        QFETCH(QString, name);
        QFETCH(QString, column);
        DbError error;
        QCOMPARE(AnnualReport::itemColumn(name, &error), column);
        QVERIFY(!error.isError());
    }

    // The wage calculation totals: one row per employee, department and bank account; the
    // difference summed row by row; a build that fails keeps the previous rows.
    void calculationTotals() {
        QVERIFY(!stats::WageCalcTotals::build(filterValuesOf("2024-01-01", "2024-03-31", {})).isError());
        QCOMPARE(rowsOf(stats::WageCalcTotals::result(), 4, {"F_yfPrice", "F_sfPrice", "F_wfPrice"}),
                 QStringList({"E1 张三 一车间 B-E1 1980.60 1800.05 180.55",
                              "E1 张三 二车间 B-E1 1100.30 1000.00 100.30",
                              "E10 O'Neil 二车间 B-E10 694.50 694.50 0.00",
                              "E2 李四 二车间 B-E2 800.01 800.01 0.00",
                              "E2 李四 二车间 B-E2X 810.00 800.00 10.00"}));
        QVERIFY(
            !stats::WageCalcTotals::build(filterValuesOf("", "", {{"edtGzt5", "x"}, {"cbbDept", "一车间"}}))
                 .isError());
        QCOMPARE(rowsOf(stats::WageCalcTotals::result(), 1, {}), QStringList());
        QVERIFY(!stats::WageCalcTotals::build(filterValuesOf("2023-12-01", "2023-12-31", {})).isError());
        // a failing build (the table is gone) leaves the previous result
        QVERIFY(Db::exec("alter table wg_salaryREC rename to wg_salaryREC_gone").ok);
        QVERIFY(stats::WageCalcTotals::build(FilterValues()).isError());
        QVERIFY(Db::exec("alter table wg_salaryREC_gone rename to wg_salaryREC").ok);
        QCOMPARE(rowsOf(stats::WageCalcTotals::result(), 1, {"F_yfPrice"}), QStringList({"X1 500.00"}));
    }

    // The employee totals window: columns from the items in use (captions, no text items, no item
    // out of use), money sums in the footers, month pickers showing year and month.
    void employeeTotalsWindow() {
        QVERIFY(
            Db::exec("update Sys_wgcols set F_name = '岗位津贴', F_visible = 0 where F_tblName = 'sys' and "
                     "F_code = 'f_gz201'")
                .ok);
        TfrmYGGZtotalTJ w;
        w.show();
        DBGridEh *g = w.grid();
        QCOMPARE(g->column(0).caption, QString("员工编码"));
        QCOMPARE(g->column(1).caption, QString("员工姓名"));
        const int allowance = g->columnOf("f_gz201");
        QVERIFY(allowance > 1);
        QCOMPARE(g->column(allowance).caption, QString("岗位津贴"));
        QVERIFY(g->column(allowance).visible); // every item column starts visible
        QCOMPARE(g->columnOf("f_gz203"), -1);  // out of use
        QCOMPARE(g->columnOf("f_gzt01"), -1);  // a text item
        QVERIFY(!w.grid()->isOpen());
        QCOMPARE(w.period->dtpFromDate->dateEdit()->displayFormat(), QString("yyyy-MM"));

        w.period->setPeriod(QDate(2024, 1, 1), QDate(2024, 3, 31), true);
        QVERIFY(w.query());
        QCOMPARE(g->rowCount(), 3);
        QCOMPARE(g->footerText(0), QString("合计"));
        QCOMPARE(g->footerText(g->columnOf("f_gz200")), QString("5,410.61"));
        QCOMPARE(g->footerText(allowance), QString("0.30"));
        if (!shotsDir().isEmpty())
            w.grab().save(shotsDir() + "/TfrmYGGZtotalTJ.png");

        // a reversed month range is refused, the result stays
        w.period->setPeriod(QDate(2024, 3, 1), QDate(2024, 2, 28), true);
        QVERIFY(!w.query());
        QCOMPARE(db->responder.texts(), QStringList{TPeriodPicker::reversedMessage()});
        QCOMPARE(g->rowCount(), 3);
    }

    // The wage-column windows print their grid under the window's caption; memoDate is the
    // range of wage months.
    void gridPrints_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("title");
        QTest::newRow("407") << "TfrmYGGZtotalTJ"
                             << "员工工资汇总统计列表";
        QTest::newRow("412") << "TfrmBMTZtotalTJ"
                             << "部门工资台帐统计列表";
        QTest::newRow("405") << "TFrmGZHSdetailTJ"
                             << "工资核算明细统计列表";
    }
    void gridPrints() {
        QFETCH(QString, window);
        QFETCH(QString, title);
        std::unique_ptr<TStatWindow> w;
        if (window == "TfrmYGGZtotalTJ")
            w = std::make_unique<TfrmYGGZtotalTJ>();
        else if (window == "TfrmBMTZtotalTJ")
            w = std::make_unique<TfrmBMTZtotalTJ>();
        else
            w = std::make_unique<TFrmGZHSdetailTJ>();
        w->show();
        w->period->setPeriod(QDate(2024, 1, 15), QDate(2024, 3, 2), true);
        QVERIFY(w->query());
        QCOMPARE(w->reportValue("memoDate").toString(), QString("统计月份：自 2024年01月 至 2024年03月"));
        QString printed;
        setGridPreviewRunner([&printed](QPrintPreviewDialog *dlg) { printed = dlg->printer()->docName(); });
        w->action(TListWindow::Print)->trigger();
        setGridPreviewRunner({});
        QCOMPARE(printed, title);
    }

    // The department totals window writes its layout into the current wage items, which the
    // other wage-column windows then show.
    void deptTotalsSavesIntoItems() {
        TfrmBMGZtotalTJ w;
        w.show();
        DBGridEh *g = w.grid();
        QCOMPARE(g->column(1).caption, QString("人数"));
        QVERIFY(w.query());
        QCOMPARE(g->rowCount(), 2);
        QCOMPARE(g->value(1, "F_num").toInt(), 4);
        const int base = g->columnOf("f_gz200");
        GridColumn c = g->column(base);
        c.caption = "底薪";
        c.width = 123;
        c.alignment = AlignCenter;
        g->setColumn(base, c);
        g->moveGridColumn(base, 2);
        db->responder.defaultAnswer = MsgYes;
        g->saveLayoutAction()->trigger();
        QCOMPARE(db->responder.texts(), QStringList{"真的要保存当前网格设置吗？"});
        QList<QVariantList> rows;
        QVERIFY(Db::readAll(
                    "select F_name, F_width, F_Alignment, F_order from Sys_wgcols where F_tblName = 'sys' "
                    "and F_code = 'f_gz200'",
                    {}, &rows)
                    .ok);
        QStringList stored;
        for (const QVariant &v : rows.value(0))
            stored << v.toString();
        QCOMPARE(stored, QStringList({"底薪", "123", "1", "2"}));
        if (!shotsDir().isEmpty())
            w.grab().save(shotsDir() + "/TfrmBMGZtotalTJ.png");

        TfrmYGGZtotalTJ other;
        other.show();
        QCOMPARE(other.grid()->columnOf("f_gz200"), 2);
        QCOMPARE(other.grid()->column(2).caption, QString("底薪"));
    }

    // The employee ledger needs an employee; the department ledger opens with its department
    // column hidden.
    void ledgerWindows() {
        setEmployeeChooser([](QWidget *, const QString &) { return QStringLiteral("E2"); });
        TfrmYGTZtotalTJ w;
        w.show();
        QVERIFY(w.empPicker->edtEmpName->isReadOnly());
        QCOMPARE(w.period->dtpFromDate->shownDate(), QDate(QDate::currentDate().year(), 1, 1));
        QVERIFY(!w.query());
        QCOMPARE(db->responder.texts(), QStringList{"请选择需要统计台帐的员工姓名！"});
        QVERIFY(!w.grid()->isOpen());
        w.empPicker->SpeedButton1->click();
        QVERIFY(w.query());
        QCOMPARE(w.grid()->rowCount(), 2);
        QCOMPARE(w.grid()->value(1, "F_month").toString(), QString("202403"));
        setEmployeeChooser({});
        if (!shotsDir().isEmpty())
            w.grab().save(shotsDir() + "/TfrmYGTZtotalTJ.png");

        TfrmBMTZtotalTJ d;
        d.show();
        QVERIFY(!d.grid()->column(d.grid()->columnOf("F_Dept")).visible);
        QVERIFY(d.query());
        QCOMPARE(d.grid()->rowCount(), 6);
        if (!shotsDir().isEmpty())
            d.grab().save(shotsDir() + "/TfrmBMTZtotalTJ.png");
    }

    // The annual report window: no item, an item not offered, a year without wage tables, then
    // the report printed through its template.
    void annualWindow() {
        TfrmYGNBtotalTJ w;
        w.show();
        QCOMPARE(w.cbbItem->currentText(), QString("应发工资"));
        w.cbbItem->setEditText("");
        QVERIFY(!w.query());
        w.cbbItem->setEditText("夜餐补贴");
        QVERIFY(!w.query());
        QCOMPARE(db->responder.texts(),
                 QStringList({"请选择需要统计的项目名称！",
                              "“夜餐补贴”不是可以统计年报的工资项目，请从列表中选择。"}));
        QVERIFY(!w.grid()->isOpen());

        w.cbbItem->setEditText("应发工资");
        w.rseYear->setValue(2022);
        QVERIFY(w.query());
        QCOMPARE(w.grid()->rowCount(), 0);
        QCOMPARE(w.statusPanel(0)->text(), QString("2022年没有工资表"));
        w.rseYear->setValue(2024);
        w.empPicker->edtEmpCode->setText("X");
        QVERIFY(w.query());
        QCOMPARE(w.statusPanel(0)->text(), QString("2024年没有符合条件的工资记录"));

        w.empPicker->edtEmpCode->clear();
        QVERIFY(w.query());
        QCOMPARE(w.grid()->rowCount(), 3);
        QCOMPARE(w.statusPanel(0)->text(), QString());
        QCOMPARE(w.grid()->footerText(w.grid()->columnOf("F_HJprice")), QString("5,385.41"));
        QVERIFY(!w.ProgressBar1->isVisible());
        if (!shotsDir().isEmpty())
            w.grab().save(shotsDir() + "/TfrmYGNBtotalTJ.png");
        const QString html = render("frYGNBtotalTj", w);
        QVERIFY2(html.contains("年份：2024") && html.contains("应发工资") && html.contains("Neil"),
                 qPrintable(html.left(300)));
        QVERIFY(html.contains("3,080.90"));

        TfrmBMNBtotalTJ d;
        d.show();
        d.rseYear->setValue(2024);
        QVERIFY(d.query());
        QCOMPARE(d.grid()->rowCount(), 2);
        QCOMPARE(d.grid()->footerText(0), QString("合  计"));
        const QString dhtml = render("frBMNBtotalTj", d);
        QVERIFY2(dhtml.contains("二车间") && dhtml.contains("3,404.81"), qPrintable(dhtml.left(300)));
        if (!shotsDir().isEmpty())
            d.grab().save(shotsDir() + "/TfrmBMNBtotalTJ.png");
    }

    // The annual report's filter panel reads 工资年份, 年报项目, then the employee and the
    // department, left to right and top to bottom.
    void annualWindowPanelOrder() {
        TfrmYGNBtotalTJ w;
        w.show();
        QList<QWidget *> order{w.rseYear, w.cbbItem, w.empPicker, w.cbbDept};
        // a before b: on a lower row, or on the same row (centres within a few pixels) further right
        auto before = [&w](QWidget *a, QWidget *b) {
            const QPoint pa = a->mapTo(&w, QPoint(0, a->height() / 2));
            const QPoint pb = b->mapTo(&w, QPoint(0, b->height() / 2));
            return pb.y() - pa.y() > 8 || (qAbs(pb.y() - pa.y()) <= 8 && pa.x() < pb.x());
        };
        for (int i = 1; i < order.size(); ++i)
            QVERIFY2(before(order.at(i - 1), order.at(i)), qPrintable(QString::number(i)));
    }

    // An empty annual report whose wage tables cannot be read says the read failed, not that
    // the year has no wage tables.
    void annualWindowTablesUnreadable() {
        TfrmYGNBtotalTJ w;
        w.show();
        w.rseYear->setValue(2022);
        QVERIFY(Db::exec("alter table wg_Month rename to wg_Month_gone").ok);
        QVERIFY(w.query());
        QVERIFY(Db::exec("alter table wg_Month_gone rename to wg_Month").ok);
        QCOMPARE(w.grid()->rowCount(), 0);
        QCOMPARE(w.statusPanel(0)->text(), QString());
        QCOMPARE(db->responder.texts(), QStringList{"打开操作失败，请检查数据连接... "});
    }

    // The wage calculation windows: the detail shows text items in use, the totals print through
    // their template with the month range.
    void calculationWindows() {
        TFrmGZHSdetailTJ w;
        w.show();
        DBGridEh *g = w.grid();
        QVERIFY(g->columnOf("f_gzt01") > 2);
        QCOMPARE(g->column(g->columnOf("f_gzt01")).footerType, FooterKind::None);
        QVERIFY(!g->column(2).visible);
        QVERIFY(!w.action(TListWindow::Design)->isVisible());
        qobject_cast<QLineEdit *>(w.filterControl("edtGzt5"))->setText("无");
        QVERIFY(w.query());
        QCOMPARE(g->rowCount(), 0);
        qobject_cast<QLineEdit *>(w.filterControl("edtGzt5"))->clear();
        w.period->setPeriod(QDate(2024, 1, 1), QDate(2024, 3, 31), true);
        QVERIFY(w.query());
        QCOMPARE(g->rowCount(), 6);
        if (!shotsDir().isEmpty())
            w.grab().save(shotsDir() + "/TFrmGZHSdetailTJ.png");

        TfrmGZHStotalTJ t;
        t.show();
        t.period->setPeriod(QDate(2024, 1, 1), QDate(2024, 3, 31), true);
        QVERIFY(t.query());
        QCOMPARE(t.grid()->rowCount(), 5);
        QCOMPARE(t.grid()->footerText(t.grid()->columnOf("F_wfPrice")), QString("290.85"));
        if (!shotsDir().isEmpty())
            t.grab().save(shotsDir() + "/TfrmGZHStotalTJ.png");
        const QString html = render("frGZHStotalTj", t);
        QVERIFY2(html.contains("统计月份：自 2024年01月 至 2024年03月") && html.contains("B-E2X") &&
                     html.contains("290.85"),
                 qPrintable(html.left(300)));
    }
};

REGISTER_TEST(TestWageStats)
#include "tst_wagestats.moc"
