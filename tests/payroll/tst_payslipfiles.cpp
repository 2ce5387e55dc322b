/*
 * Tests the payslip helpers against one fixed report and template: file names built from code,
 * name and month, one employee's slice of the report, and PDF writing into a temporary folder with
 * a progress callback that can stop the run. slips() and kTemplate feed every test, and each call
 * builds fresh data, so no test sees another's changes.
 */
#include "payroll/payslipfiles.h"
#include "support/testregistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Three payslips: a main row per employee (E2 twice) and two item lines of E1.
ReportData slips() {
    ReportData data(ReportDataSet(QString::fromLatin1(kReportMainSet), {"F_ID", "F_Code", "F_Name"},
                                  {{1, "E1", "张三"}, {2, "E2", "李四"}, {3, "E2", "李四"}}));
    data.add(
        ReportDataSet("frxItems", {"F_ID", "N1", "V1"},
                      {{1, "基本工资", "3000.00"}, {1, "实发工资", "2900.00"}, {2, "基本工资", "2500.00"}}));
    // Items join main rows by F_ID, so row 0 (F_ID 1) owns two item lines and row 2 (F_ID 3) owns
    // none, as oneEmployeesData expects.
    data.link("frxItems", QString::fromLatin1(kReportMainSet), "F_ID");
    return data;
}

const QString kTemplate = QStringLiteral(
    "<html><body>{{#frxDM}}<h3>{{F_Code}} {{F_Name}}</h3>{{#frxItems}}<p>{{N1}}：{{V1}}</p>{{/frxItems}}"
    "{{/frxDM}}</body></html>");

} // namespace

// The payslip files: their names, one employee's data each, the folder checked, a cancel.
class TestPayslipFiles : public QObject {
    Q_OBJECT
private slots:
    void names() {
        QCOMPARE(payslips::fileName("E1", "张三", "202605"), QString("E1_张三_2026年05月.pdf"));
        // Spaces are trimmed, and each of / : * ? becomes one underscore.
        QCOMPARE(payslips::fileName(" A/1 ", "王:五*?", "202612"), QString("A_1_王_五___2026年12月.pdf"));
        // The second E2 row repeats a name, so it gets a "_2" suffix instead of overwriting the
        // first file.
        QCOMPARE(
            payslips::fileNames(slips(), "202605"),
            (QStringList{"E1_张三_2026年05月.pdf", "E2_李四_2026年05月.pdf", "E2_李四_2026年05月_2.pdf"}));
    }

    void oneEmployeesData() {
        const ReportData one = payslips::slipData(slips(), 0);
        QCOMPARE(one.mainRowCount(), 1);
        QCOMPARE(one.find("frxItems")->rowCount(), 2);
        QCOMPARE(payslips::slipData(slips(), 2).find("frxItems")->rowCount(), 0);
    }

    void writesAndCancels() {
        QTemporaryDir dir;
        const QStringList names = payslips::fileNames(slips(), "202605");
        QCOMPARE(payslips::folderProblem(dir.filePath("nowhere")),
                 QString("文件夹“%1”不存在。").arg(QDir::toNativeSeparators(dir.filePath("nowhere"))));
        payslips::Outcome out = payslips::writeSlips(kTemplate, slips(), {}, names, dir.path(),
                                                     [](int done, int) { return done < 1; });
        QVERIFY(out.cancelled);
        QCOMPARE(out.written, 1);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"E1_张三_2026年05月.pdf"});
        // Without a callback, all three files are written, including the one already there.
        out = payslips::writeSlips(kTemplate, slips(), {}, names, dir.path());
        QCOMPARE(out.written, 3);
        QVERIFY(out.error.isEmpty());
        QCOMPARE(payslips::existing(names, dir.path()), names);
        QFile pdf(dir.filePath(names.first()));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // One employee's slip renders as a single PDF page.
        QCOMPARE(pdf.readAll().count("/Type /Page\n"), 1);
        // a template that cannot be rendered stops before its file
        out = payslips::writeSlips("{{#frxDM}}", slips(), {}, {"x.pdf"}, dir.path());
        QCOMPARE(out.written, 0);
        QVERIFY(!out.error.isEmpty());
        QVERIFY(!QFile::exists(dir.filePath("x.pdf")));
    }
};

REGISTER_TEST(TestPayslipFiles)
#include "tst_payslipfiles.moc"
