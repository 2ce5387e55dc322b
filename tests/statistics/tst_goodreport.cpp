/*
 * Checks that the product process list prints its window's rows through the frGoodDetailTj
 * template. init gives each test row a fresh TestDb, a company name and three processes, and
 * cleanup clears the report folder before dropping the database. The test ticks or clears the
 * window's cbUseFlag box, queries, and renders the template over the grid model with the window
 * answering the template's named values. It then compares the title, the text of every table row,
 * the page layout and the page count. The PDF is written only when LANHE_TEST_SHOTS is set.
 */
#include "../payroll/piecefixtures.h"

#include "core/dbgrid.h"
#include "core/report.h"
#include "core/session.h"
#include "statistics/statwindows.h"
#include "support/testdb.h"
#include "support/testregistry.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QRegularExpression>
#include <QTest>
#include <memory>

using namespace piecefix;

namespace {

// The rows of every table of report HTML, each as its cells' text joined by "|" (tags removed,
// entities kept as written).
QStringList tableRows(const QString &html) {
    // The lazy capture together with DotMatchesEverythingOption makes a row that spans lines one
    // match, and keeps two neighbouring rows from merging into one. The expressions are static, so
    // they are compiled once.
    static const QRegularExpression row(QStringLiteral("<tr[^>]*>(.*?)</tr>"),
                                        QRegularExpression::DotMatchesEverythingOption);
    // Both td and th are matched, so the header row is collected the same way as the data rows.
    static const QRegularExpression cell(QStringLiteral("<t[dh][^>]*>(.*?)</t[dh]>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    // Only tags are stripped, and entities are not tags, so "缝&lt;领&gt;" keeps its escaped form in
    // the collected text.
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QStringList out;
    for (auto r = row.globalMatch(html); r.hasNext();) {
        const QString inner = r.next().captured(1);
        QStringList cells;
        for (auto c = cell.globalMatch(inner); c.hasNext();)
            cells << c.next().captured(1).remove(tag).simplified();
        // An empty last cell leaves a trailing bar, as in "1|衬衫01|衬衫|01|裁剪|XL|上衣|件|0.35|" for a
        // process without a remark.
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace

// The product process list's template (frGoodDetailTj) over the window's rows.
class TestGoodReport : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db;

private slots:
    void init() {
        db = std::make_unique<TestDb>();
        QVERIFY(db->ok());
        // The title checked later must contain this company name.
        session().CompanyName = QStringLiteral("澜禾服装厂");
        process("衬衫", "01", "裁剪", "0.35", {{"F_type", "上衣"}, {"F_spec", "XL"}, {"F_unit", "件"}});
        // The angle brackets in the name and the ampersand in the remark test escaping. The price
        // 1234.5 must print as "1,234.50", with a thousands separator and two decimals.
        process("衬衫", "02", "缝<领>", "1234.5",
                {{"F_type", "上衣"}, {"F_unit", "件"}, {"F_Mem", "返工 & 加急"}});
        // With F_useFlag set to 1, this process appears only in the data row that lists processes
        // out of use.
        process("裤子", "01", "裁剪", "0.5", {{"F_type", "下装"}, {"F_useFlag", 1}});
    }
    void cleanup() {
        setReportFolder(QString());
        db.reset();
    }

    // The printed list: a title with the company, one row per listed process in the window's
    // order with the price in the price format and texts escaped, the count, the signature line;
    // processes out of use only when the window lists them.
    void printsTheListedProcesses_data() {
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<QStringList>("rows");
        const QString head = QStringLiteral("序号|编码|产品名称|工序编号|工序名称|规格|类型|单位|工价|备注");
        // The signature row ends with the print date, so the expected text is built from today's
        // date.
        const QString sign =
            QStringLiteral("制表：|审核：|打印日期：") + QDate::currentDate().toString(Qt::ISODate);
        QTest::newRow("in use") << false
                                << QStringList{
                                       head, "1|衬衫01|衬衫|01|裁剪|XL|上衣|件|0.35|",
                                       "2|衬衫02|衬衫|02|缝&lt;领&gt;||上衣|件|1,234.50|返工 &amp; 加急",
                                       "共 2 道工序", sign};
        QTest::newRow("with those out of use")
            << true
            << QStringList{head,
                           "1|衬衫01|衬衫|01|裁剪|XL|上衣|件|0.35|",
                           "2|衬衫02|衬衫|02|缝&lt;领&gt;||上衣|件|1,234.50|返工 &amp; 加急",
                           "3|裤子01|裤子|01|裁剪||下装||0.50|",
                           "共 3 道工序",
                           sign};
    }
    void printsTheListedProcesses() {
        QFETCH(bool, stopped);
        QFETCH(QStringList, rows);
        TfrmGoodDetailTJ w;
        w.show();
        // Ticking cbUseFlag makes the query include processes out of use.
        qobject_cast<QCheckBox *>(w.filterControl(QStringLiteral("cbUseFlag")))->setChecked(stopped);
        QVERIFY(w.query());

        // The template is looked up in the Qr folder beside the test executable. cleanup resets
        // this folder.
        setReportFolder(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Qr")));
        const QString path = reportTemplatePath(w.desc().reportTemplate);
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        QString error;
        const QString html = renderReport(
            path, ReportDataSet::fromModel(*w.grid()->gridModel()),
            [&w](const QString &name) { return w.reportValue(name); }, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(html.contains(QStringLiteral("<h2>澜禾服装厂 产品工序明细统计表</h2>")));
        // tableRows reads every table in the page, so the comparison covers the header, the
        // process rows, the count row and the signature row together.
        QCOMPARE(tableRows(html), rows);

        // one portrait A4 page
        const QPageLayout page = reportPageLayout(html);
        QCOMPARE(page.orientation(), QPageLayout::Portrait);
        QCOMPARE(page.pageSize().id(), QPageSize::A4);
        ReportPages pages;
        QVERIFY(pages.layout(html, page));
        QCOMPARE(pages.pageCount(), 1);
        // The laid-out page text shows "缝<领>" unescaped, while the HTML holds it as entities.
        QVERIFY(pages.pageText(1).contains(QStringLiteral("缝<领>")));

        const QString dir = qEnvironmentVariable("LANHE_TEST_SHOTS");
        // Only the data row with processes out of use writes the PDF, so the two rows never write
        // the same file.
        if (!dir.isEmpty() && stopped)
            QVERIFY(exportReportPdf(html, dir + QStringLiteral("/frGoodDetailTj.pdf")));
    }
};

REGISTER_TEST(TestGoodReport)
#include "tst_goodreport.moc"
