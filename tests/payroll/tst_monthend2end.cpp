#include "piecefixtures.h"

#include "core/datetickedit.h"
#include "core/dbgrid.h"
#include "core/report.h"
#include "payroll/batchchange.h"
#include "payroll/cashdistribution.h"
#include "payroll/deductioneditor.h"
#include "payroll/deductionrecords.h"
#include "payroll/monthwagewindow.h"
#include "payroll/newwagetable.h"
#include "payroll/piecerecordeditor.h"
#include "support/modal.h"
#include "support/tablerows.h"
#include "support/testdb.h"
#include "support/testregistry.h"
#include "support/widgets.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <memory>

using namespace piecefix;

namespace {

void person(const QString &code, const QString &name, const QString &dept, const QString &wage) {
    QVERIFY(insert("t_employee", {{"F_code", code},
                                  {"F_name", name},
                                  {"F_dept", dept},
                                  {"F_gongZI", Money::parse(wage)->toSqlValue()},
                                  {"F_gongziCode", "622" + code},
                                  {"F_useFlag", 0}}) > 0);
}

// A piece-rate record typed into the piece-rate editor.
void pieceRecord(const QDate &date, const QString &code, const QString &quantity) {
    TFrmSCJJcountEdit dlg;
    dlg.setAddMode();
    dlg.show();
    dlg.dtpDate->setDate(date);
    dlg.edtEmpCode->setText(code);
    pressEnter(dlg.edtEmpCode);
    dlg.edtGxCode->setText("01");
    pressEnter(dlg.edtGxCode);
    typeText(dlg.ceAmount, quantity);
    QVERIFY(dlg.saveRecord());
}

// A deduction typed into the deduction editor.
void deduction(const QDate &date, const QString &code, const QString &name, const QString &item,
               const QString &amount) {
    TFrmEnterEdit e(enterrecords::deductionKind());
    e.setAddMode();
    e.show();
    e.edtCode->setText(code);
    e.edtName->setText(name);
    e.cbbItem->setEditText(item);
    e.edtPrice->setText(amount);
    e.dtpDate->setDate(date);
    QVERIFY(e.saveRecord());
}

QString cell(DBGridEh *g, const QString &code, const QString &field) {
    for (int r = 0; r < g->rowCount(); ++r)
        if (g->value(r, "F_Code").toString() == code)
            return Money::fromVariant(g->value(r, field)).value_or(Money::invalid()).toString(2);
    return "<none>";
}

} // namespace

// A month run through the windows as a clerk runs it: records typed in, the table made with the
// new-table dialog, recalculated once (a second time changes nothing), corrected in the grid and by
// a batch change, which work out the formula items at once, the payslips printed and the cash
// counted.
class TestMonthEndToEnd : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db;

private slots:
    void init() {
        db = std::make_unique<TestDb>();
        QVERIFY(db->ok());
    }
    void cleanup() { db.reset(); }

    void wholeMonth() {
        person("E1", "张三", "一车间", "3000");
        person("E2", "李四", "二车间", "2500");
        person("E3", "王五", "二车间", "2800"); // no records: not in a table made from the records
        QVERIFY(process("衬衫", "01", "裁剪", "0.35") > 0);
        // net pay is pay after deductions in this company
        QVERIFY(Db::exec("update Sys_wgcols set F_flag = 1, F_visible = 1, F_expression = 'f_gz116' "
                         "where F_tblName = 'sys' and F_code = 'f_gz115'")
                    .ok);

        pieceRecord(QDate(2024, 3, 5), "E1", "1000");
        pieceRecord(QDate(2024, 3, 6), "E2", "500");
        pieceRecord(QDate(2024, 4, 1), "E2", "9"); // the next month
        deduction(QDate(2024, 3, 10), "E1", "张三", "伙食费", "120.5");
        QCOMPARE(db->responder.texts(), QStringList());

        // the table of March from the piece-rate records, through the new-table dialog
        TFrmMonthWageGl w;
        whenModal<TDlgNewWage>([](TDlgNewWage *d) {
            d->dtpMonth->setDate(QDate(2024, 3, 1));
            d->rbPiece->setChecked(true);
            QVERIFY(d->importEmployees());
        });
        w.newTable();
        QCOMPARE(w.monthKey(), QString("202403"));
        w.show();
        DBGridEh *g = w.grid();
        QCOMPARE(g->rowCount(), 2);
        QCOMPARE(cell(g, "E1", "f_gz200"), QString("0.00")); // creation sums nothing

        // one recalculation: base and piece-rate wages, the deduction booked, then the formulas
        w.recalculate();
        QCOMPARE(cell(g, "E1", "f_gz200"), QString("3000.00"));
        QCOMPARE(cell(g, "E1", "f_gz205"), QString("350.00"));
        QCOMPARE(cell(g, "E1", "f_gz300"), QString("120.50"));
        QCOMPARE(cell(g, "E1", "f_gz116"), QString("3229.50"));
        QCOMPARE(cell(g, "E1", "f_gz115"), QString("3229.50"));
        QCOMPARE(cell(g, "E2", "f_gz205"), QString("175.00"));
        // a second one changes nothing
        const QStringList once = tableRows("wg_salaryREC");
        w.recalculate();
        QCOMPARE(tableRows("wg_salaryREC"), once);

        // a grid edit: overtime of 李四 worked out at once and written when the row is left
        int e2 = -1;
        for (int r = 0; r < g->rowCount(); ++r)
            if (g->value(r, "F_Code").toString() == "E2")
                e2 = r;
        QVERIFY(g->setValue(e2, "f_gz102", "8"));
        QVERIFY(g->setValue(e2, "f_gz103", "25"));
        QCOMPARE(cell(g, "E2", "f_gz207"), QString("200.00"));
        QCOMPARE(cell(g, "E2", "f_gz116"), QString("2875.00"));
        QCOMPARE(cell(g, "E2", "f_gz115"), QString("2875.00"));
        QVERIFY(g->post());

        // a batch change: 职务津贴 100 for everybody
        whenModal<TDlgEditWages>([](TDlgEditWages *d) {
            d->cbbItem->setCurrentIndex(d->cbbItem->findText("职务津贴"));
            d->edtValue->setText("100");
            QVERIFY(d->apply());
        });
        w.batchChange();
        QCOMPARE(cell(g, "E1", "f_gz201"), QString("100.00"));
        QCOMPARE(cell(g, "E1", "f_gz116"), QString("3329.50"));
        QCOMPARE(cell(g, "E2", "f_gz116"), QString("2975.00"));
        QCOMPARE(cell(g, "E2", "f_gz115"), QString("2975.00"));
        const QStringList changed = tableRows("wg_salaryREC");
        w.recalculate();
        QCOMPARE(tableRows("wg_salaryREC"), changed);
        QCOMPARE(g->footerText(g->columnOf("f_gz116")), QString("6,304.50"));
        QCOMPARE(db->responder.texts(), QStringList());

        // the payslips
        setReportFolder(QDir(QCoreApplication::applicationDirPath()).filePath("Qr"));
        QString error;
        const QString html = renderReport(
            reportTemplatePath("frMonthWageGL1"), w.payslipData(),
            [&w](const QString &name) { return w.payslipValue(name); }, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        for (const char *text : {"张三", "李四", "职务津贴", "3,329.50", "2,975.00",
                                 "叁千叁佰贰拾玖元伍角零分", "贰千玖佰柒拾伍元整"})
            QVERIFY2(html.contains(QString::fromUtf8(text)), text);

        // the cash distribution of the newest table
        TFrmWagePutOutGl cash;
        QVERIFY(cash.openTable("202403"));
        cash.show();
        DBGridEh *c = cash.grid();
        QCOMPARE(c->footerText(c->columnOf("F_Price")), QString("6304.50"));
        const QList<QPair<const char *, const char *>> totals = {
            {"F_yibai", "62"}, {"F_wushi", "1"},  {"F_ershi", "2"},  {"F_yishi", "0"},
            {"F_wuyuan", "2"}, {"F_eryuan", "2"}, {"F_yiyuan", "0"}, {"F_wujiao", "1"}};
        for (const auto &t : totals)
            QCOMPARE(c->footerText(c->columnOf(t.first)), QString(t.second));
    }
};

REGISTER_TEST(TestMonthEndToEnd)
#include "tst_monthend2end.moc"
