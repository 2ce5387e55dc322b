#include "core/report.h"
#include "core/reporttable.h"
#include "support/testregistry.h"

#include <QPageLayout>
#include <QTest>

namespace {

const QString kHeaderLine = QStringLiteral("序号\t姓名\t备注");

// A list report of rows numbered from 1: a title, one long table under a header row, the print
// date after it. memoEvery: every so many rows carry a memo long enough to wrap in its column;
// breakEvery: every so many rows end their page.
QString listReport(int rows, int memoEvery, int breakEvery) {
    QString html =
        QStringLiteral("<html><head><meta name=\"page-size\" content=\"A4\"></head><body>"
                       "<h2 align=\"center\">员工名单</h2>"
                       "<table width=\"100%\" border=\"0.5\" cellspacing=\"0\" cellpadding=\"3\">"
                       "<thead><tr><th>序号</th><th width=\"60%\">姓名</th><th>备注</th></tr></thead>\n");
    const QString memo = QStringLiteral("本行备注较长，在这一栏里要折成好几行才能放下。").repeated(2);
    for (int i = 1; i <= rows; ++i) {
        const bool brk = breakEvery > 0 && i % breakEvery == 0 && i < rows;
        html += QStringLiteral("<tr%1><td align=\"center\">%2</td><td>员工&amp;%2</td><td>%3</td></tr>\n")
                    .arg(brk ? QStringLiteral(" style=\"page-break-after: always\"") : QString())
                    .arg(i)
                    .arg(memoEvery > 0 && i % memoEvery == 0 ? memo : QString());
    }
    html += QStringLiteral("</table><p align=\"right\">打印日期：2026-01-01</p></body></html>");
    return html;
}

} // namespace

class TestReportTable : public QObject {
    Q_OBJECT

private slots:
    // A long table is spread over pages: the header row on top of every page, every row once and
    // in order, rows with a wrapped memo taking more room, a page ended where a row asks for it,
    // the text after the table on the last page.
    void pagesOfALongTable_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("memoEvery");
        QTest::addColumn<int>("breakEvery");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QList<int>>("firstRows"); // the first row of each page
        QTest::newRow("plain rows") << 300 << 0 << 0 << 9
                                    << QList<int>{1, 36, 72, 108, 144, 180, 216, 252, 288};
        QTest::newRow("wrapped memos")
            << 300 << 5 << 0 << 11 << QList<int>{1, 29, 57, 86, 113, 141, 170, 198, 226, 255, 283};
        QTest::newRow("page break after every 25th row")
            << 250 << 0 << 25 << 10 << QList<int>{1, 26, 51, 76, 101, 126, 151, 176, 201, 226};
    }
    void pagesOfALongTable() {
        QFETCH(int, rows);
        QFETCH(int, memoEvery);
        QFETCH(int, breakEvery);
        QFETCH(int, pages);
        QFETCH(QList<int>, firstRows);
        const QString html = listReport(rows, memoEvery, breakEvery);
        ReportPages laid;
        QVERIFY(laid.layout(html, reportPageLayout(html)));
        QCOMPARE(laid.pageCount(), pages);
        QList<int> seen;
        QList<int> firsts;
        for (int page = 1; page <= pages; ++page) {
            const QStringList lines = laid.pageText(page).split(QLatin1Char('\n'));
            const int header = int(lines.indexOf(kHeaderLine));
            QVERIFY2(header == (page == 1 ? 1 : 0), qPrintable(lines.mid(0, 3).join(QLatin1String(" | "))));
            if (page == 1)
                QCOMPARE(lines.first(), QStringLiteral("员工名单"));
            QCOMPARE(lines.count(kHeaderLine), 1);
            bool first = true;
            for (const QString &line : lines.mid(header + 1)) {
                const QStringList cells = line.split(QLatin1Char('\t'));
                if (cells.size() != 3)
                    continue;
                const int n = cells.at(0).toInt();
                QCOMPARE(cells.at(1), QStringLiteral("员工&%1").arg(n));
                if (first)
                    firsts << n;
                first = false;
                seen << n;
            }
            QCOMPARE(lines.last() == QStringLiteral("打印日期：2026-01-01"), page == pages);
        }
        QCOMPARE(firsts, firstRows);
        QList<int> all;
        for (int i = 1; i <= rows; ++i)
            all << i;
        QCOMPARE(seen, all);
    }

    // Tables the row layout does not take are laid out as rich text, as before: a short table, a
    // table whose cells hold more than text.
    void otherTablesLaidOutAsRichText_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<int>("pages");
        const QString row = QStringLiteral("<tr><td>1</td><td>甲</td><td></td></tr>");
        QTest::newRow("short table") << QStringLiteral("<table border=\"1\">%1</table>").arg(row.repeated(30))
                                     << 1;
        QTest::newRow("a picture in a cell")
            << QStringLiteral("<table border=\"1\">%1<tr><td><img src=\"x.png\"></td></tr></table>")
                   .arg(row.repeated(ReportTableLayout::kMinRows))
            << 5;
    }
    void otherTablesLaidOutAsRichText() {
        QFETCH(QString, html);
        QFETCH(int, pages);
        ReportTableLayout table;
        const QPageLayout page = reportPageLayout(html);
        QCOMPARE(table.layout(html, page.paintRectPixels(96).width(), 1000, nullptr),
                 ReportTableLayout::Result::NotSuited);
        ReportPages laid;
        QVERIFY(laid.layout(html, page));
        QCOMPARE(laid.pageCount(), pages);
    }
};

REGISTER_TEST(TestReportTable)
#include "tst_reporttable.moc"
