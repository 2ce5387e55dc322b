#include "core/database.h"
#include "core/dbgrid.h"
#include "core/gridexport.h"
#include "core/money.h"
#include "core/transaction.h"
#include "support/files.h"
#include "support/scriptedresponder.h"
#include "support/testdb.h"
#include "support/testregistry.h"
#include "support/testsql.h"
#include "support/xlsxread.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <sys/stat.h>

namespace {

const QByteArray kBom = QByteArrayLiteral("\xEF\xBB\xBF");

// Six columns, the fourth hidden: a code, a name, an amount with a sum footer, the hidden one,
// a date and a memo. The cells hold Chinese text, an apostrophe, a comma, quotes, markup, a line
// break and the stored empty date.
void fillFixture(DBGridEh &grid) {
    grid.addColumn({"F_code", "编号", 60});
    grid.addColumn({"F_name", "名称", 100});
    GridColumn amount("F_amount", "金额", 90);
    amount.displayFormat = ",0.00";
    amount.footerType = FooterKind::Sum;
    grid.addColumn(amount);
    GridColumn hidden("F_hidden", "隐藏", 50);
    hidden.visible = false;
    grid.addColumn(hidden);
    grid.addColumn({"F_date", "日期", 80});
    grid.addColumn({"F_mem", "备注", 120});
    grid.setRows({"F_code", "F_name", "F_amount", "F_hidden", "F_date", "F_mem"},
                 {
                     {"001", "张三", 1234.5, "h1", "2024-01-02", "It's"},
                     {"002", "李四, 王五", -3.0, "h2", "1900-08-14", "say \"hi\""},
                     {"003", "A<b>&", QVariant(), "h3", "2024-03-04", "line1\nline2"},
                 });
}

// Only the dot-less names in dir (the export leaves no temporary file behind).
QStringList filesIn(const QString &dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestGridExport : public QObject {
    Q_OBJECT
private slots:
    void extensionRules_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("expected");
        QTest::newRow("xlsx kept") << "list.xlsx" << 1 << "list.xlsx";
        QTest::newRow("upper case kept") << "list.XLSX" << 1 << "list.XLSX";
        QTest::newRow("csv added") << "list" << 5 << "list.csv";
        QTest::newRow("txt then csv") << "list.txt" << 5 << "list.txt.csv";
        QTest::newRow("mixed case csv") << "list.Csv" << 5 << "list.Csv";
        QTest::newRow("name ending in the letters") << "mycsv" << 5 << "mycsv.csv";
        QTest::newRow("xls is not xlsx") << "list.xls" << 1 << "list.xls.xlsx";
        QTest::newRow("htm") << "报表.htm" << 3 << "报表.htm";
        QTest::newRow("rtf") << "报表" << 4 << "报表.rtf";
        QTest::newRow("rtf chosen as text") << "a.rtf" << 2 << "a.rtf.txt";
    }
    void extensionRules() {
        QFETCH(QString, chosen);
        QFETCH(int, filter);
        QFETCH(QString, expected);
        QCOMPARE(exportFileName(chosen, filter), expected);
    }

    // The save dialog names each type in Chinese; the position of a type is its filter index.
    void filterNames_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::newRow("1") << 1 << "Excel 工作簿 (*.xlsx)"
                           << "xlsx";
        QTest::newRow("2") << 2 << "文本文件 (*.txt)"
                           << "txt";
        QTest::newRow("3") << 3 << "网页文件 (*.htm)"
                           << "htm";
        QTest::newRow("4") << 4 << "RTF 文档 (*.rtf)"
                           << "rtf";
        QTest::newRow("5") << 5 << "CSV 文件 (*.csv)"
                           << "csv";
    }
    void filterNames() {
        QFETCH(int, index);
        QFETCH(QString, name);
        QFETCH(QString, extension);
        const QStringList filters = exportFilters().split(";;");
        QCOMPARE(filters.size(), 5);
        QCOMPARE(filters.at(index - 1), name);
        QCOMPARE(exportExtension(index), extension);
    }

    // The workbook's sheet carries the export's title, whatever name the user gave the file.
    void sheetNamedAfterTitle() {
        QTemporaryDir dir;
        ScriptedResponder r;
        r.fileNames << dir.filePath("abc");
        r.filterIndexes << 1;
        r.answers << 2;
        DBGridEh grid;
        fillFixture(grid);
        QVERIFY(ExportGrid(&grid, "员工档案信息列表", 1));
        QCOMPARE(readSheet(dir.filePath("abc.xlsx")).name, QString("员工档案信息列表"));
        QCOMPARE(exportTitle("合同信息.xls", "/x/y.xlsx"), QString("合同信息"));
        QCOMPARE(exportTitle("", "/x/y.xlsx"), QString("y"));
    }

    // An exported file holds wages and personal data: its owner alone reads it, whatever the
    // umask, in every format.
    void exportsAreOwnerOnly_data() {
        QTest::addColumn<int>("filter");
        QTest::addColumn<int>("umask");
        QTest::addColumn<int>("mode");
        QTest::newRow("xlsx 022") << 1 << 022 << 0600;
        QTest::newRow("xlsx 002") << 1 << 002 << 0600;
        QTest::newRow("csv 027") << 5 << 027 << 0600;
        QTest::newRow("text 022") << 2 << 022 << 0600;
        QTest::newRow("html 000") << 3 << 000 << 0600;
        QTest::newRow("rtf 022") << 4 << 022 << 0600;
    }
    void exportsAreOwnerOnly() {
        QFETCH(int, filter);
        QFETCH(int, umask);
        QFETCH(int, mode);
        QTemporaryDir dir;
        ScriptedResponder r;
        r.fileNames << dir.filePath("out");
        r.filterIndexes << filter;
        r.answers << 2;
        DBGridEh grid;
        fillFixture(grid);
        const mode_t old = ::umask(mode_t(umask));
        const bool ok = ExportGrid(&grid, "列表", 1);
        ::umask(old);
        QVERIFY(ok);
        const QString file = dir.filePath("out." + exportExtension(filter));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), mode);
    }

    void excelNumberFormats_data() {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("excel");
        QTest::newRow("money") << ",0.00"
                               << "#,##0.00";
        QTest::newRow("quantity") << "0.##"
                                  << "0.##";
        QTest::newRow("four places") << ",0.00##"
                                     << "#,##0.00##";
        QTest::newRow("integer with separators") << ",0"
                                                 << "#,##0";
        QTest::newRow("already excel") << "#,##0.00"
                                       << "#,##0.00";
        QTest::newRow("plain") << "0.00"
                               << "0.00";
        QTest::newRow("sections") << ",0.00;-,0.00"
                                  << "#,##0.00;-#,##0.00";
        QTest::newRow("blank") << ""
                               << "";
    }
    void excelNumberFormats() {
        QFETCH(QString, display);
        QFETCH(QString, excel);
        QCOMPARE(excelNumberFormat(display), excel);
    }

    // Text and CSV through the save dialog, byte for byte: BOM, visible columns only, cells as
    // shown, quoting, the footer line.
    void textFormatsByteExact_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("csv") << "list" << 5 << "list.csv"
                             << QByteArray(kBom + "编号,名称,金额,日期,备注\r\n"
                                                  "001,张三,\"1,234.50\",2024-01-02,It's\r\n"
                                                  "002,\"李四, 王五\",-3.00,1900-08-14,\"say \"\"hi\"\"\"\r\n"
                                                  "003,A<b>&,,2024-03-04,\"line1\nline2\"\r\n"
                                                  ",,\"1,231.50\",,\r\n");
        QTest::newRow("csv after txt")
            << "list.txt" << 5 << "list.txt.csv"
            << QByteArray(kBom + "编号,名称,金额,日期,备注\r\n"
                                 "001,张三,\"1,234.50\",2024-01-02,It's\r\n"
                                 "002,\"李四, 王五\",-3.00,1900-08-14,\"say \"\"hi\"\"\"\r\n"
                                 "003,A<b>&,,2024-03-04,\"line1\nline2\"\r\n"
                                 ",,\"1,231.50\",,\r\n");
        QTest::newRow("txt") << "列表" << 2 << "列表.txt"
                             << QByteArray(kBom + "编号\t名称\t金额\t日期\t备注\r\n"
                                                  "001\t张三\t1,234.50\t2024-01-02\tIt's\r\n"
                                                  "002\t李四, 王五\t-3.00\t1900-08-14\t\"say \"\"hi\"\"\"\r\n"
                                                  "003\tA<b>&\t\t2024-03-04\tline1 line2\r\n"
                                                  "\t\t1,231.50\t\t\r\n");
    }
    void textFormatsByteExact() {
        QFETCH(QString, chosen);
        QFETCH(int, filter);
        QFETCH(QString, written);
        QFETCH(QByteArray, expected);
        QTemporaryDir dir;
        ScriptedResponder r;
        r.fileNames << dir.filePath(chosen);
        r.filterIndexes << filter;
        r.answers << 2;
        DBGridEh grid;
        fillFixture(grid);
        QVERIFY(ExportGrid(&grid, "员工档案信息列表", 1));
        QCOMPARE(filesIn(dir.path()), QStringList{written});
        QCOMPARE(readFile(dir.filePath(written)), expected);
        QCOMPARE(r.texts(), QStringList{"导出 “" + written + "” 成功，打开该文件吗？"});
        QCOMPARE(r.messages.first().kind, 1);
    }

    void htmlIsEscaped() {
        DBGridEh grid;
        fillFixture(grid);
        const QString html = QString::fromUtf8(exportHtmlBytes(snapshotGrid(&grid), "a<b>"));
        QVERIFY(html.contains("<meta charset=\"utf-8\">"));
        QVERIFY(html.contains("<title>a&lt;b&gt;</title>"));
        QVERIFY(html.contains("<td>A&lt;b&gt;&amp;</td>"));
        QVERIFY(html.contains("say &quot;hi&quot;"));
        QVERIFY(html.contains("line1<br>line2"));
        QVERIFY(html.contains("<td align=\"right\">1,234.50</td>"));
        QVERIFY(!html.contains("A<b>&"));
        QVERIFY(!html.contains("隐藏"));
        QCOMPARE(html.count("<tr>"), 5); // titles, three rows, footer
        QCOMPARE(html.count("<th>"), 5);
    }

    void rtfEscapes() {
        GridSnapshot snap;
        ExportColumn c;
        c.title = "名";
        snap.columns << c;
        ExportCell cell;
        cell.text = QString::fromUtf8("{a}\\b￥😀\nx");
        snap.rows << QVector<ExportCell>{cell};
        const QByteArray rtf = exportRtfBytes(snap);
        QVERIFY(rtf.startsWith("{\\rtf1"));
        QVERIFY(rtf.contains("\\u21517?")); // 名
        // braces and backslash escaped; U+FFE5 and both halves of U+1F600 as signed numbers
        QVERIFY(rtf.contains("\\{a\\}\\\\b\\u-27?\\u-10179?\\u-8704?\\line x\\cell"));
        QCOMPARE(rtf.count("\\row"), 2);
        for (char ch : rtf)
            QVERIFY(uchar(ch) < 0x80);
        int depth = 0;
        for (int i = 0; i < rtf.size(); ++i) {
            if (rtf.at(i) == '\\') {
                ++i;
                continue;
            }
            depth += rtf.at(i) == '{' ? 1 : rtf.at(i) == '}' ? -1 : 0;
            QVERIFY(depth >= 0);
        }
        QCOMPARE(depth, 0);
    }

    // The workbook written by ExportGrid: titles in row 1, visible columns side by side, numbers
    // as numbers with the Excel format, text as shared strings, the footer line.
    void xlsxThroughSaveDialog() {
        QTemporaryDir dir;
        ScriptedResponder r;
        r.fileNames << dir.filePath("list.xlsx");
        r.answers << 1;
        QList<QUrl> opened;
        setDocumentOpener([&](const QUrl &u) {
            opened << u;
            return true;
        });
        DBGridEh grid;
        fillFixture(grid);
        const bool ok = ExportGrid(&grid, "list", 1);
        setDocumentOpener({});
        QVERIFY(ok);
        QCOMPARE(filesIn(dir.path()), QStringList{"list.xlsx"});
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(dir.filePath("list.xlsx"))});

        const XlsxSheet s = readSheet(dir.filePath("list.xlsx"));
        QCOMPARE(s.name, QString("list"));
        QCOMPARE(s.text.value("A1"), QString("编号"));
        QCOMPARE(s.text.value("D1"), QString("日期")); // the hidden column is left out
        QCOMPARE(s.text.value("E1"), QString("备注"));
        QVERIFY(!s.text.contains("F1"));
        QCOMPARE(s.text.value("A2"), QString("001"));
        QVERIFY(!s.number.value("A2")); // codes stay text
        QVERIFY(s.sharedStrings.contains("张三"));
        QCOMPARE(s.text.value("B3"), QString("李四, 王五"));
        QCOMPARE(s.text.value("E2"), QString("It's"));
        QCOMPARE(s.text.value("E3"), QString("say \"hi\""));
        QCOMPARE(s.text.value("B4"), QString("A<b>&"));
        QVERIFY(s.number.value("C2"));
        QCOMPARE(s.text.value("C2").toDouble(), 1234.5);
        QCOMPARE(s.text.value("C3").toDouble(), -3.0);
        QVERIFY(!s.text.contains("C4")); // an empty amount stays empty
        QVERIFY(s.number.value("C5"));   // footer sum
        QCOMPARE(s.text.value("C5").toDouble(), 1231.5);
        QVERIFY(s.numberFormats.contains("#,##0.00"));
        QVERIFY(s.style.value("C2") != s.style.value("A2"));
    }

    // ExportGridToExcel: hidden columns leave their spreadsheet column empty, the empty date is
    // emptied, no footer line, the grid goes back to its first row, the file is opened.
    void excelSheetKeepsPositions() {
        ScriptedResponder r;
        QList<QUrl> opened;
        setDocumentOpener([&](const QUrl &u) {
            opened << u;
            return true;
        });
        DBGridEh grid;
        fillFixture(grid);
        grid.setCurrentRow(2);
        const QString path = ExportGridToExcel(&grid, "产品工序明细统计", true);
        setDocumentOpener({});
        QVERIFY(!path.isEmpty());
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(path)});
        QVERIFY(r.messages.isEmpty());
        QCOMPARE(grid.currentRow(), 0);

        const XlsxSheet s = readSheet(path);
        QFile::remove(path);
        QCOMPARE(s.name, QString("产品工序明细统计"));
        QCOMPARE(s.text.value("A1"), QString("编号"));
        QCOMPARE(s.text.value("C1"), QString("金额"));
        QVERIFY(!s.text.contains("D1")); // hidden column: empty
        QVERIFY(!s.text.contains("D2"));
        QCOMPARE(s.text.value("E1"), QString("日期"));
        QCOMPARE(s.text.value("F1"), QString("备注"));
        QCOMPARE(s.text.value("E2"), QString("2024-01-02"));
        QVERIFY(!s.text.contains("E3")); // 1900-08-14 emptied
        QVERIFY(s.number.value("C2"));
        QCOMPARE(s.text.value("C3").toDouble(), -3.0);
        QVERIFY(!s.text.contains("C5")); // no footer line
        QVERIFY(!s.text.contains("A5"));
        QVERIFY(s.numberFormats.contains("#,##0.00"));
    }

    void excelWithoutProgram() {
        ScriptedResponder r;
        QString tried;
        setDocumentOpener([&](const QUrl &u) {
            tried = u.toLocalFile();
            return false;
        });
        DBGridEh grid;
        fillFixture(grid);
        const QString path = ExportGridToExcel(&grid, "sheet", true);
        setDocumentOpener({});
        QVERIFY(path.isEmpty());
        QVERIFY(!tried.isEmpty());
        QVERIFY(!QFile::exists(tried)); // the unseen workbook is not left behind
        QCOMPARE(r.messages.size(), 1);
        QCOMPARE(r.messages.first().text, QString("系统中的MS Excel软件没有安装或安装不正确！"));
        QCOMPARE(r.messages.first().kind, 3);
    }

    void excelInvisibleIsNotOpened() {
        ScriptedResponder r;
        int calls = 0;
        setDocumentOpener([&](const QUrl &) { return ++calls, true; });
        DBGridEh grid;
        fillFixture(grid);
        const QString path = ExportGridToExcel(&grid, "a/b:c", false);
        setDocumentOpener({});
        QVERIFY(QFile::exists(path));
        QCOMPARE(calls, 0);
        QCOMPARE(readSheet(path).name, QString("a_b_c")); // made a valid sheet name
        QFile::remove(path);
    }

    // A file that cannot be written gives a message naming it, asks nothing and leaves nothing
    // behind; an existing folder of that name stays as it was.
    void writeErrors_data() {
        QTest::addColumn<int>("filter");
        QTest::addColumn<bool>("folderInTheWay");
        for (int f = 1; f <= 5; ++f) {
            QTest::addRow("missing folder, filter %d", f) << f << false;
            QTest::addRow("folder in the way, filter %d", f) << f << true;
        }
    }
    void writeErrors() {
        QFETCH(int, filter);
        QFETCH(bool, folderInTheWay);
        QTemporaryDir dir;
        const QString name = "out." + exportExtension(filter);
        QString target = dir.filePath("missing/" + name);
        if (folderInTheWay) {
            QVERIFY(QDir(dir.path()).mkdir(name));
            QFile keep(dir.filePath(name + "/keep"));
            QVERIFY(keep.open(QIODevice::WriteOnly));
            keep.close();
            target = dir.filePath(name);
        }
        const QStringList before = filesIn(dir.path());
        ScriptedResponder r;
        r.fileNames << target;
        r.filterIndexes << filter;
        DBGridEh grid;
        fillFixture(grid);
        QVERIFY(!ExportGrid(&grid, "out", 1));
        QCOMPARE(r.messages.size(), 1);
        QCOMPARE(r.messages.first().kind, 3);
        QVERIFY2(r.messages.first().text.startsWith("导出 “" + name + "” 失败："),
                 qPrintable(r.messages.first().text));
        QCOMPARE(filesIn(dir.path()), before);
        if (folderInTheWay)
            QCOMPARE(filesIn(dir.filePath(name)), QStringList{"keep"});
    }

    // Exporting again over an existing file replaces it whole.
    void replacesExistingFile_data() {
        QTest::addColumn<int>("filter");
        for (int f = 1; f <= 5; ++f)
            QTest::addRow("filter %d", f) << f;
    }
    void replacesExistingFile() {
        QFETCH(int, filter);
        QTemporaryDir dir;
        const QString target = dir.filePath("old." + exportExtension(filter));
        QVERIFY(writeFile(target, QByteArray(100000, 'x')));
        ScriptedResponder r;
        r.fileNames << target;
        r.filterIndexes << filter;
        r.answers << 2;
        DBGridEh grid;
        fillFixture(grid);
        QVERIFY(ExportGrid(&grid, "old", 1));
        QCOMPARE(filesIn(dir.path()), QStringList{"old." + exportExtension(filter)});
        const QByteArray bytes = readFile(target);
        QVERIFY(!bytes.contains("xxxxxxxx"));
        QVERIFY(bytes.size() < 100000);
    }

    // A name completed with its extension may meet an existing file: replaced only on yes.
    void completedNameAsksBeforeReplacing() {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("list.csv"), "old"));
        ScriptedResponder r;
        DBGridEh grid;
        fillFixture(grid);
        r.fileNames << dir.filePath("list");
        r.filterIndexes << 5;
        r.answers << 2;
        QVERIFY(!ExportGrid(&grid, "list", 1));
        QCOMPARE(r.texts(), QStringList{"文件 “list.csv” 已存在，要替换它吗？"});
        QCOMPARE(readFile(dir.filePath("list.csv")), QByteArray("old"));

        r.clear();
        r.fileNames << dir.filePath("list");
        r.filterIndexes << 5;
        r.answers << 1 << 2;
        QVERIFY(ExportGrid(&grid, "list", 1));
        QCOMPARE(r.texts(), (QStringList{"文件 “list.csv” 已存在，要替换它吗？",
                                         "导出 “list.csv” 成功，打开该文件吗？"}));
        QVERIFY(readFile(dir.filePath("list.csv")).startsWith(kBom + "编号,名称"));
    }

    void cancelledOrNothingToExport() {
        QTemporaryDir dir;
        ScriptedResponder r;
        DBGridEh grid;
        fillFixture(grid);
        QVERIFY(!ExportGrid(&grid, "list", 1)); // dialog cancelled
        QVERIFY(r.messages.isEmpty());
        QCOMPARE(r.dialogTitles.size(), 1);

        DBGridEh empty;
        empty.addColumn({"F_a", "甲"});
        empty.setColumnVisible(0, false);
        r.fileNames << dir.filePath("x.csv");
        QVERIFY(!ExportGrid(&empty, "x", 5));
        QCOMPARE(r.messages.size(), 1);
        QCOMPARE(r.messages.first().kind, 2);
        QCOMPARE(r.dialogTitles.size(), 1); // no dialog for a grid without columns
        QVERIFY(filesIn(dir.path()).isEmpty());
    }

    // A grid with columns but no rows still writes its titles.
    void emptyGridWritesTitles() {
        DBGridEh grid;
        grid.addColumn({"F_a", "甲"});
        grid.addColumn({"F_b", "乙"});
        grid.setRows({"F_a", "F_b"}, {});
        QCOMPARE(exportCsvBytes(snapshotGrid(&grid)), QByteArray(kBom + "甲,乙\r\n"));
    }

    // A text cell that a spreadsheet would read as a formula is written with an apostrophe in
    // front (CSV also quotes it); numbers stay numbers: -12.50 of a money column and -5 of a
    // whole-number column without a display format.
    void formulaLikeTextIsGuarded_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QByteArray>("txt");
        QTest::newRow("equals") << "=1+1" << QByteArray("\"'=1+1\"") << QByteArray("'=1+1");
        QTest::newRow("plus") << "+86 13800000000" << QByteArray("\"'+86 13800000000\"")
                              << QByteArray("'+86 13800000000");
        QTest::newRow("minus in a text column")
            << "-12.50" << QByteArray("\"'-12.50\"") << QByteArray("'-12.50");
        QTest::newRow("at") << "@SUM(A1:A9)" << QByteArray("\"'@SUM(A1:A9)\"") << QByteArray("'@SUM(A1:A9)");
        QTest::newRow("tab") << "\t=1+1" << QByteArray("\"'\t=1+1\"") << QByteArray("' =1+1");
        QTest::newRow("carriage return") << "\r=1+1" << QByteArray("\"'\r=1+1\"") << QByteArray("' =1+1");
        QTest::newRow("quotes and comma")
            << "=HYPERLINK(\"http://x\",\"看\")" << QByteArray("\"'=HYPERLINK(\"\"http://x\"\",\"\"看\"\")\"")
            << QByteArray("\"'=HYPERLINK(\"\"http://x\"\",\"\"看\"\")\"");
        // a leading double quote would open a quoted field whose text starts with = in a reader
        QTest::newRow("leading double quote")
            << "\"=HYPERLINK(\"http://x\")" << QByteArray("\"\"\"=HYPERLINK(\"\"http://x\"\")\"")
            << QByteArray("\"\"\"=HYPERLINK(\"\"http://x\"\")\"");
        QTest::newRow("quote inside") << "5\" 屏" << QByteArray("\"5\"\" 屏\"") << QByteArray("\"5\"\" 屏\"");
        QTest::newRow("sign later in the text") << "A-1=2" << QByteArray("A-1=2") << QByteArray("A-1=2");
        QTest::newRow("apostrophe already") << "'=1" << QByteArray("'=1") << QByteArray("'=1");
        QTest::newRow("blank") << "" << QByteArray() << QByteArray();
    }
    void formulaLikeTextIsGuarded() {
        QFETCH(QString, text);
        QFETCH(QByteArray, csv);
        QFETCH(QByteArray, txt);
        DBGridEh grid;
        grid.addColumn({"F_text", "内容"});
        GridColumn amount("F_amount", "金额");
        amount.displayFormat = ",0.00";
        grid.addColumn(amount);
        grid.addColumn({"F_score", "成绩"});
        grid.setRows({"F_text", "F_amount", "F_score"}, {{text, -12.5, -5}});
        const GridSnapshot snap = snapshotGrid(&grid);
        QCOMPARE(exportCsvBytes(snap), QByteArray(kBom + "内容,金额,成绩\r\n" + csv + ",-12.50,-5\r\n"));
        QCOMPARE(exportTextBytes(snap), QByteArray(kBom + "内容\t金额\t成绩\r\n" + txt + "\t-12.50\t-5\r\n"));
        // the export of the grid itself reads its rows one at a time and writes the same
        QTemporaryDir dir;
        QString error;
        QVERIFY(exportGrid(ExportFormat::Csv, &grid, dir.filePath("a.csv"), "x", &error));
        QCOMPARE(readFile(dir.filePath("a.csv")), exportCsvBytes(snap));
        QVERIFY(exportGrid(ExportFormat::Text, &grid, dir.filePath("a.txt"), "x", &error));
        QCOMPARE(readFile(dir.filePath("a.txt")), exportTextBytes(snap));
    }

    // Titles and footer texts are text cells like any other; a footer sum is a number.
    void formulaLikeTitlesAndFooters() {
        GridSnapshot snap;
        ExportColumn title;
        title.title = "-扣款";
        ExportColumn sum;
        sum.title = "合计";
        sum.number = true;
        sum.numberFormat = "0.00";
        snap.columns = {title, sum};
        ExportCell sumCell;
        sumCell.text = "-3.00";
        sumCell.sheetNumber = -3;
        sumCell.hasSheetNumber = true;
        sumCell.numeric = true;
        ExportCell label;
        label.text = "=合计";
        snap.hasFooter = true;
        snap.footer = {label, sumCell};
        QCOMPARE(exportCsvBytes(snap), QByteArray(kBom + "\"'-扣款\",合计\r\n\"'=合计\",-3.00\r\n"));
        QCOMPARE(exportTextBytes(snap), QByteArray(kBom + "'-扣款\t合计\r\n'=合计\t-3.00\r\n"));
    }

    // The workbook needs no guard: text is written as a string cell, never as a formula.
    void xlsxWritesFormulaLikeTextAsText() {
        QTemporaryDir dir;
        DBGridEh grid;
        grid.addColumn({"F_text", "内容"});
        GridColumn amount("F_amount", "金额");
        amount.displayFormat = ",0.00";
        grid.addColumn(amount);
        grid.setRows({"F_text", "F_amount"}, {{"=1+1", -12.5}, {"@SUM(A1)", 3.0}});
        const QString path = dir.filePath("f.xlsx");
        QString error;
        QVERIFY2(writeXlsx(snapshotGrid(&grid), path, "表", &error), qPrintable(error));
        const XlsxSheet s = readSheet(path);
        QCOMPARE(s.text.value("A2"), QString("=1+1"));
        QVERIFY(!s.number.value("A2"));
        QCOMPARE(s.text.value("A3"), QString("@SUM(A1)"));
        QVERIFY(s.number.value("B2"));
        QCOMPARE(s.text.value("B2").toDouble(), -12.5);
        QVERIFY(!zipEntry(path, "xl/worksheets/sheet1.xml").contains("<f>"));
    }

    // A long list the grid holds in part goes to a text file as its rows are read: every row,
    // the footer's sum over all of them, the same bytes as once the grid has read everything,
    // and the grid keeps only what it had; a read that fails writes no file.
    void longListWrittenAsRead_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<QByteArray>("footer");
        QTest::newRow("csv") << int(ExportFormat::Csv) << QByteArray(",\"1,803.00\"\r\n");
        QTest::newRow("txt") << int(ExportFormat::Text) << QByteArray("\t1,803.00\r\n");
    }
    void longListWrittenAsRead() {
        QFETCH(int, format);
        QFETCH(QByteArray, footer);
        TestDb db;
        QVERIFY(db.ok());
        {
            Transaction t(Database::db());
            for (int i = 1; i <= 600; ++i)
                QVERIFY(TestSql::exec(
                    "insert into T_GZtype (F_name, F_price) values (?, ?)",
                    {QString("W%1").arg(i, 3, 10, QChar('0')), Money::fromUnits(i * 100).toSqlValue()}));
            QVERIFY(t.commit());
        }
        DBGridEh grid;
        grid.addColumn({"F_name", "工种", 60});
        GridColumn price("F_price", "单价", 80);
        price.displayFormat = ",0.00";
        price.footerType = FooterKind::Sum;
        grid.addColumn(price);
        QVERIFY(grid.setQuery("select * from T_GZtype where F_name like 'W%' order by F_name"));
        const int held = grid.rowCount();
        QVERIFY(held < 600);

        QTemporaryDir dir;
        QString error;
        const QString streamed = dir.filePath("streamed");
        QVERIFY2(exportGrid(ExportFormat(format), &grid, streamed, "x", &error), qPrintable(error));
        QCOMPARE(grid.rowCount(), held);
        const QByteArray bytes = readFile(streamed);
        QCOMPARE(bytes.count('\n'), 602);
        QVERIFY(
            bytes.contains(format == int(ExportFormat::Csv) ? "\r\nW600,6.00\r\n" : "\r\nW600\t6.00\r\n"));
        QVERIFY(bytes.endsWith(footer));
        grid.fetchAll();
        QCOMPARE(grid.rowCount(), 600);
        const QString whole = dir.filePath("whole");
        QVERIFY2(exportGrid(ExportFormat(format), &grid, whole, "x", &error), qPrintable(error));
        QCOMPARE(readFile(whole), bytes);

        // the table gone under the open grid: a message, no file
        QVERIFY(grid.setQuery("select * from T_GZtype where F_name like 'W%' order by F_name"));
        QVERIFY(TestSql::exec("drop table T_GZtype"));
        const QString failed = dir.filePath("failed");
        QVERIFY(!exportGrid(ExportFormat(format), &grid, failed, "x", &error));
        QVERIFY2(error.startsWith("读取表格的数据失败："), qPrintable(error));
        QVERIFY(!QFile::exists(failed));
    }
};

REGISTER_TEST(TestGridExport)
#include "tst_export.moc"
