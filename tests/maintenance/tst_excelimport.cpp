/*
 * Exercises the spreadsheet import from file to database. The importfile reader turns .xlsx, .xls
 * and .csv files into a Sheet of headings and text cells. An ImportBatch maps that sheet onto one
 * record kind's fields, converts and checks it cell by cell, and writes it. The TfrmExcelImport
 * wizard drives the same chain through its file, sheet, mapping and preview steps. Each test gets
 * a fresh TestDb in init and loses it in cleanup, and all generated files share one temporary
 * directory for the whole run. Record kinds appear both by enum name and by number; the sample
 * tests tie 1 to employees, 2 to piece-rate records, 3 to time-rate records, 4 to processes and 5
 * to special deductions.
 */
#include "../payroll/piecefixtures.h"

#include "app/menucommands.h"
#include "core/dbaccess.h"
#include "core/dbgrid.h"
#include "core/gridtools.h"
#include "core/money.h"
#include "maintenance/importbatch.h"
#include "maintenance/importreader.h"
#include "maintenance/importsamples.h"
#include "maintenance/importwizard.h"
#include "payroll/wagemonth.h"
#include "support/modal.h"
#include "support/testdb.h"
#include "support/testregistry.h"
#include "support/urlcatcher.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStringEncoder>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <memory>
#include <xlsxwriter.h>

using excelimport::ImportBatch;
using importfile::Sheet;
using namespace piecefix;

// Lets Sheet travel through QTest data columns, as marksFaults_data needs for addColumn<Sheet> and
// QFETCH(Sheet, sheet).
Q_DECLARE_METATYPE(Sheet)

namespace {

// Writes bytes into dir under name and returns the full path. It returns an empty string when the
// file cannot be opened or is written short, so a data row built from a failed write carries an
// empty file name rather than a broken file.
QString writeFile(const QString &dir, const QString &name, const QByteArray &bytes) {
    const QString path = QDir(dir).filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return QString();
    return path;
}

// Writes sheet as the only worksheet, Sheet1, of a new workbook, with typed cells unless another
// CellStyle is asked for. Unlike writeFile it returns the path even when writing failed and leaves
// only a warning, so the problem surfaces when the test reads the file.
QString writeXlsx(const QString &dir, const QString &name, const Sheet &sheet,
                  excelimport::CellStyle style = excelimport::CellStyle::Typed) {
    const QString path = QDir(dir).filePath(name);
    QString error;
    if (!excelimport::writeWorkbook(path, {{QStringLiteral("Sheet1"), sheet}}, style, &error))
        qWarning("%s", qPrintable(error));
    return path;
}

// A zip of the given parts, stored without compression (the reader does not look at checksums).
QByteArray storedZip(const QList<QPair<QByteArray, QByteArray>> &parts) {
    // out collects each part's local record followed by its data, in order. central collects the
    // directory entries that point back into out, and it is appended only after the last part.
    QByteArray out, central;
    // u16 and u32 append little-endian values, the byte order the zip format uses throughout; u32
    // is two u16 calls, low half first.
    auto u16 = [](QByteArray &b, int v) { b.append(char(v & 0xff)).append(char((v >> 8) & 0xff)); };
    auto u32 = [&](QByteArray &b, quint32 v) {
        u16(b, int(v & 0xffff));
        u16(b, int(v >> 16));
    };
    for (const auto &[name, data] : parts) {
        // The position of this part's local record, stored later in its directory entry so a
        // reader starting from the directory can find the part.
        const quint32 offset = quint32(out.size());
        u32(out, 0x04034b50);
        for (int v : {20, 0, 0, 0, 0})
            u16(out, v);
        // The checksum stays zero. The two sizes that follow are equal because the data is stored
        // as it is, not compressed.
        u32(out, 0);
        u32(out, quint32(data.size()));
        u32(out, quint32(data.size()));
        u16(out, int(name.size()));
        u16(out, 0);
        // The local record is followed directly by the name and the unchanged data, with no extra
        // field since its length was written as zero.
        out += name + data;
        u32(central, 0x02014b50);
        for (int v : {20, 20, 0, 0, 0, 0})
            u16(central, v);
        // The directory entry repeats the zero checksum and the equal sizes of the local record.
        u32(central, 0);
        u32(central, quint32(data.size()));
        u32(central, quint32(data.size()));
        // The name length, then zero for the extra field and comment lengths and for the disk and
        // internal attribute fields.
        for (int v : {int(name.size()), 0, 0, 0, 0})
            u16(central, v);
        u32(central, 0);
        u32(central, offset);
        central += name;
    }
    // Where the directory starts in the finished archive; the end record stores this offset.
    const quint32 at = quint32(out.size());
    out += central;
    u32(out, 0x06054b50);
    // The end record: two zero disk numbers, then the entry count twice, once for this disk and
    // once in total, followed by the directory's size and offset and an empty comment.
    for (int v : {0, 0, int(parts.size()), int(parts.size())})
        u16(out, v);
    u32(out, quint32(central.size()));
    u32(out, at);
    u16(out, 0);
    return out;
}

// Counts rows of table. The argument is pasted after "from", so callers also pass a table followed
// by a where clause, as in count("sys_ChangeLog where F_Kind = '导入'").
qint64 count(const QString &table) {
    return Db::lookup("select count(*) from " + table).value.toLongLong();
}

// The first value a query returns, as text. Comparisons with it go by the text form the database
// gives that value.
QString text(const QString &sql) {
    return Db::lookup(sql).value.toString();
}

// Reads a query's value as Money and falls back to Money::invalid() when it does not convert. A
// null or odd value then fails the comparison instead of dereferencing an empty optional.
Money money(const QString &sql) {
    return Money::fromVariant(Db::lookup(sql).value).value_or(Money::invalid());
}

// Two employees and two processes of one product, as the record kinds need them.
void recordFixture() {
    // E1 in 一车间 and E2 in 二车间 are the register entries that the name and department checks compare
    // sheet values against.
    employee("E1", "张三", "一车间");
    employee("E2", "李四", "二车间");
    // Process 01 at 0.35 and process 02 at 1.2 supply the price whenever a sheet leaves it empty;
    // for example, 12 pieces of process 01 give 12 × 0.35 = 4.2.
    process("衬衫", "01", "裁剪", "0.35", {{"F_type", "上衣"}, {"F_unit", "件"}});
    process("衬衫", "02", "车缝", "1.2", {{"F_type", "上衣"}, {"F_unit", "件"}});
}

// The kind's mapping with its default headings, cleared where the sheet has no such heading.
QList<excelimport::MappingRow> defaultMapping(int kind, const QStringList &headers) {
    // The error from loadMapping is not looked at. An empty or partial mapping shows up later as
    // failed checks in the calling test.
    QList<excelimport::MappingRow> rows;
    DbError error;
    excelimport::loadMapping(kind, &rows, &error);
    // A mapping row keeps its default heading only if that exact heading is among the sheet's
    // headers. Otherwise its field is left unmapped, which is the same start the wizard gives a
    // freshly chosen file.
    for (auto &r : rows)
        if (!headers.contains(r.sheetColumn))
            r.sheetColumn.clear();
    return rows;
}

// A batch of kind over sheet, converted and checked.
std::unique_ptr<ImportBatch> checkedBatch(int kind, const Sheet &sheet) {
    // The steps keep this order: the mapping is in place before convert reads the sheet through
    // it, and check runs on the converted values. A failed check is only logged, so each test
    // still inspects the batch's own faults.
    auto batch = std::make_unique<ImportBatch>(kind);
    batch->setMapping(defaultMapping(kind, sheet.headers));
    batch->convert(sheet);
    DbError error;
    if (!batch->check(&error))
        qWarning("check failed: %s", qPrintable(error.databaseText));
    return batch;
}

// Three piece-rate rows. The first takes its price from process 01 (12 × 0.35). The second states
// 5 × 1.2 = 6 itself. The third leaves price and amount empty, so both come from process 02: 2.5 ×
// 1.2 = 3.
const Sheet kPieces{{"生产日期", "员工编号", "产品名称", "工序编号", "数量", "计件单价", "计件金额"},
                    {{"2024-03-01", "E1", "衬衫", "01", "12", "0.35", ""},
                     {"2024-03-02", "E2", "衬衫", "02", "5", "1.2", "6"},
                     {"2024-03-02", "E1", "衬衫", "02", "2.5", "", ""}}};

// Drives the wizard from the first page to the preview on file.
void toPreview(TfrmExcelImport &w, const QString &file) {
    // Each goNext moves one page: from the file (step 0) to the sheet (1), the mapping (2) and the
    // preview (3). A refusal on the way leaves the wizard on an earlier page, which callers detect
    // through step().
    w.edtFile->setText(file);
    w.goNext();
    w.goNext();
    w.goNext();
}

} // namespace

// Qt test class. Each slot runs against its own fresh database, while files is shared by the data
// functions and the tests they feed.
class TestExcelImport : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db;
    // Created once with the test object, so files written in a _data function still exist when its
    // test runs.
    QTemporaryDir files;

private slots:
    // A new TestDb per test keeps rows, mappings and recorded messages from leaking between tests.
    // ok() stops the test at once if the database could not be set up.
    void init() {
        db = std::make_unique<TestDb>();
        QVERIFY(db->ok());
    }
    // Dropping the database after each test also discards any responder answers that were queued
    // and not used.
    void cleanup() { db.reset(); }

    // The same sheet from every kind of file reads as the same headings and cells: dates as
    // yyyy-MM-dd where the workbook marks them, numbers in their plain form, text as written.
    void readsEveryFormat_data() {
        QTest::addColumn<QString>("file");
        const QString dir = files.path();
        // The second row holds a quote and a comma inside one cell, plus a decimal number. These
        // are the cells a CSV or number reader most easily gets wrong.
        const Sheet s{{"生产日期", "员工编号", "数量", "备注"},
                      {{"2024-03-01", "E1", "12", "早班"}, {"2024-03-02", "E2", "0.35", "王\"五\", 夜班"}}};
        // The same sheet as CSV text, with CRLF endings and the quoted cell's inner quotes
        // doubled. The trailing empty line must not become a third row.
        QString quoted = "生产日期,员工编号,数量,备注\r\n2024-03-01,E1,12,早班\r\n"
                         "2024-03-02,E2,0.35,\"王\"\"五\"\", 夜班\"\r\n\r\n";
        QTest::newRow("xlsx typed cells") << writeXlsx(dir, "typed.xlsx", s);
        QTest::newRow("xlsx text cells") << writeXlsx(dir, "text.xlsx", s, excelimport::CellStyle::Text);
        QTest::newRow("csv utf-8") << writeFile(dir, "plain.csv", quoted.toUtf8());
        // The same UTF-8 text after the three-byte UTF-8 byte order mark, which must not end up in
        // the first heading.
        QTest::newRow("csv utf-8 with mark") << writeFile(dir, "bom.csv", "\xef\xbb\xbf" + quoted.toUtf8());
        // This file has no mark, so the reader has to tell GB18030 from UTF-8 by the bytes alone.
        QStringEncoder gb("GB18030");
        QTest::newRow("csv gb18030") << writeFile(dir, "gb.csv", QByteArray(gb(quoted)));
        QString tabbed = quoted;
        // Every comma becomes a tab, then the comma inside the quoted cell is put back, so the
        // tab-separated file yields the same cell text.
        tabbed.replace(",", "\t").replace("\t 夜班", ", 夜班");
        QTest::newRow("csv tab-separated") << writeFile(dir, "tabs.csv", tabbed.toUtf8());
    }
    void readsEveryFormat() {
        QFETCH(QString, file);
        QStringList names;
        // Every format offers exactly one sheet, including CSV files, which have no sheet names of
        // their own.
        QVERIFY(importfile::sheetNames(file, &names).ok());
        QCOMPARE(names.size(), 1);
        Sheet s;
        // Every cell comes back as text, so 0.35 must read exactly as written and not in some
        // other floating-point form.
        const importfile::Result r = importfile::readSheet(file, 0, &s);
        QVERIFY2(r.ok(), qPrintable(r.message));
        QCOMPARE(s.headers, QStringList({"生产日期", "员工编号", "数量", "备注"}));
        QCOMPARE(s.rows.size(), 2);
        QCOMPARE(s.rows.at(0), QStringList({"2024-03-01", "E1", "12", "早班"}));
        QCOMPARE(s.rows.at(1), QStringList({"2024-03-02", "E2", "0.35", "王\"五\", 夜班"}));
    }

    // The .xls fixture (our own sheet, saved once as Excel 97-2003 by LibreOffice): a merged
    // title above the header, dates as date cells and as text, numbers as text, empty bordered
    // rows at the end, a second sheet.
    void readsXlsThroughFreeXL() {
        // QFINDTESTDATA gives an empty string when it finds no such file, which the next check
        // catches.
        const QString file = QFINDTESTDATA("data/import_pieces.xls");
        QVERIFY(!file.isEmpty());
        QStringList names;
        QVERIFY(importfile::sheetNames(file, &names).ok());
        QCOMPARE(names, QStringList({"计件记录", "说明"}));
        Sheet s;
        QVERIFY(importfile::readSheet(file, 0, &s).ok());
        QCOMPARE(s.headers, QStringList({"生产日期", "员工编号", "产品名称", "工序编号", "数量", "计件单价",
                                         "备注信息"}));
        QCOMPARE(s.rows.size(), 3);
        QCOMPARE(s.rows.at(0), QStringList({"2024-03-01", "E1", "衬衫", "01", "12", "0.35", "早班"}));
        // A date typed as text keeps its text form. Only cells the workbook marks as dates become
        // yyyy-MM-dd, and normalizeDate handles the rest when the batch converts.
        QCOMPARE(s.rows.at(1), QStringList({"2024/3/2", "E2", "衬衫", "02", "5", "1.2", ""}));
        // Only the first five cells of this row are compared; its price and note are left
        // unchecked.
        QCOMPARE(s.rows.at(2).mid(0, 5), QStringList({"2024-03-02", "E1", "衬衫", "02", "2.5"}));

        // and the whole import of it: prices from the processes, amounts computed exactly
        recordFixture();
        // The fixture's processes supply the prices that the sheet leaves empty.
        TfrmExcelImport w(excelimport::PieceRecords);
        toPreview(w, file);
        // Step 3 is the preview. Reaching it with no faulty rows means the next goNext writes.
        QCOMPARE(w.step(), 3);
        QCOMPARE(w.batch().faultyRows(), 0);
        w.goNext();
        // The responder records every message the wizard shows. The last one after writing reports
        // all 3 records.
        QCOMPARE(db->responder.texts().last(), QString("导入非常成功，共导入 3 条记录，请检查资料表核对！"));
        // E1's process 02 row has quantity 2.5 and no price, so 2.5 × 1.2 gives 3. It is compared
        // as Money so the stored text form does not matter.
        QCOMPARE(money("select F_TotalPrice from wg_ShengChanRec where F_EmpCode = 'E1' and F_gxCode = '02'"),
                 *Money::parse("3"));
        // The 2024/3/2 that was read as text is stored as 2024-03-02.
        QCOMPARE(text("select F_DateTime from wg_ShengChanRec where F_EmpCode = 'E2'"),
                 QString("2024-03-02"));
    }

    // A title merged over the header row, a heading merged over two columns, day numbers in a
    // date column without a date format, and empty rows at the end.
    void readsMergedCellsAndSerialDates() {
        const QString path = QDir(files.path()).filePath("merged.xlsx");
        // Built with libxlsxwriter calls directly to get merged ranges, a bare number in a date
        // column and bordered blank cells.
        lxw_workbook *wb = workbook_new(path.toUtf8().constData());
        lxw_worksheet *ws = workbook_add_worksheet(wb, "计件");
        lxw_format *border = workbook_add_format(wb);
        format_set_border(border, LXW_BORDER_THIN);
        // The title merged across columns 0 to 3 of the first row must be skipped, so the headings
        // come from row 1.
        worksheet_merge_range(ws, 0, 0, 0, 3, "三月计件", nullptr);
        worksheet_write_string(ws, 1, 0, "生产日期", nullptr);
        worksheet_write_string(ws, 1, 1, "员工编号", nullptr);
        // A heading merged over two columns. The reader gives the second column the heading with
        // (2) appended, so both stay distinct choices on the mapping page.
        worksheet_merge_range(ws, 1, 2, 1, 3, "数量", nullptr);
        // The number carries no date format, so the reader returns the plain number and only
        // normalizeDate turns it into a date.
        worksheet_write_number(ws, 2, 0, 45352, nullptr); // 2024-03-01 as a plain day number
        worksheet_write_string(ws, 2, 1, "E1", nullptr);
        worksheet_write_number(ws, 2, 2, 3, nullptr);
        worksheet_write_number(ws, 2, 3, 4, nullptr);
        // Rows 3 to 5 have a border but no value; they must not appear as rows of empty cells.
        for (int r = 3; r < 6; ++r)
            worksheet_write_blank(ws, lxw_row_t(r), 0, border);
        // workbook_close is what actually writes the file, so its status decides whether there is
        // anything to read.
        QCOMPARE(int(workbook_close(wb)), int(LXW_NO_ERROR));

        Sheet s;
        QVERIFY(importfile::readSheet(path, 0, &s).ok());
        // The headings come from row 1, not from the merged title in row 0, and the second column
        // of the merged 数量 gets its own heading.
        QCOMPARE(s.headers, QStringList({"生产日期", "员工编号", "数量", "数量(2)"}));
        QCOMPARE(s.rows, QList<QStringList>({{"45352", "E1", "3", "4"}}));
        QCOMPARE(excelimport::normalizeDate(s.rows.at(0).at(0)), QString("2024-03-01"));
    }

    // Accepted forms map to yyyy-MM-dd; anything that is not one real day maps to the empty
    // string.
    void normalizesDates_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("date");
        QTest::newRow("iso") << "2024-03-05"
                             << "2024-03-05";
        QTest::newRow("short") << "2024-3-5"
                               << "2024-03-05";
        QTest::newRow("slashes") << "2024/3/5"
                                 << "2024-03-05";
        QTest::newRow("dots") << "2024.03.05"
                              << "2024-03-05";
        QTest::newRow("chinese") << "2024年3月5日"
                                 << "2024-03-05";
        QTest::newRow("compact") << "20240305"
                                 << "2024-03-05";
        QTest::newRow("with time") << "2024-03-05 08:30:00"
                                   << "2024-03-05";
        // 45356 is four days after the 45352 that readsMergedCellsAndSerialDates maps to
        // 2024-03-01, so it gives 2024-03-05.
        QTest::newRow("day number") << "45356"
                                    << "2024-03-05";
        QTest::newRow("leap day") << "2024-02-29"
                                  << "2024-02-29";
        // 2023 is not a leap year, so 29 February is refused rather than rolled over into March.
        QTest::newRow("no such day") << "2023-02-29"
                                     << "";
        QTest::newRow("words") << "三月五日"
                               << "";
        // Slashes with the year last are not accepted at all, so 03/05/2024 gives neither 5 March
        // nor 3 May.
        QTest::newRow("month first") << "03/05/2024"
                                     << "";
    }
    void normalizesDates() {
        QFETCH(QString, typed);
        QFETCH(QString, date);
        QCOMPARE(excelimport::normalizeDate(typed), date);
    }

    // What cannot be read says so clearly; nothing is read.
    void refusesBadFiles_data() {
        // status holds an importfile::Status as an int, a type QFETCH can carry without
        // registration.
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("status");
        const QString dir = files.path();
        // No file is written here, so the path does not exist.
        QTest::newRow("missing") << dir + "/none.xlsx" << int(importfile::Status::Missing);
        // The leading bytes of a picture file under an .xlsx name: the content decides, not the
        // extension.
        QTest::newRow("picture named xlsx")
            << writeFile(dir, "pic.xlsx", QByteArray::fromHex("89504e470d0a1a0a0000000d49484452"))
            << int(importfile::Status::NotSpreadsheet);
        QTest::newRow("text named xls")
            << writeFile(dir, "note.xls", "just some notes\n") << int(importfile::Status::NotSpreadsheet);
        // This starts like a zip local record but is followed only by filler, so it is reported as
        // damaged rather than as some other kind of file.
        QTest::newRow("zip without workbook")
            << writeFile(dir, "other.xlsx", QByteArray("PK\x03\x04", 4) + QByteArray(60, 'x'))
            << int(importfile::Status::Damaged);
        {
            // a good workbook cut in half
            const QString good = writeXlsx(dir, "whole.xlsx", kPieces);
            // The whole workbook is read back so that only its first half can be written out
            // below.
            QFile f(good);
            f.open(QIODevice::ReadOnly);
            const QByteArray bytes = f.readAll();
            // Half of a real workbook keeps the zip start but loses the rest, so it is also
            // Damaged.
            QTest::newRow("truncated xlsx") << writeFile(dir, "cut.xlsx", bytes.left(bytes.size() / 2))
                                            << int(importfile::Status::Damaged);
        }
        {
            // the compound file an office program writes for a workbook with an opening password
            QByteArray cfb = QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(504, '\0');
            // After the compound-file signature and padding to 512 bytes, the stream name is
            // appended with a zero byte after each character, the two-byte form compound files use
            // for names. 1024 zero bytes follow.
            for (const char c : QByteArray("EncryptedPackage"))
                if (c)
                    cfb.append(c).append('\0');
            cfb.append(QByteArray(1024, '\0'));
            QTest::newRow("password-protected")
                << writeFile(dir, "secret.xlsx", cfb) << int(importfile::Status::Encrypted);
        }
        // A valid stored zip whose parts belong to a word-processing document and include no
        // workbook. It is recognised as a zip and refused as not a spreadsheet, not as damaged.
        QTest::newRow("word document named xlsx")
            << writeFile(
                   dir, "letter.xlsx",
                   storedZip({{"[Content_Types].xml", "<Types/>"}, {"word/document.xml", "<w:document/>"}}))
            << int(importfile::Status::NotSpreadsheet);
        {
            // the compound file of an older word processor's document
            QByteArray cfb = QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(504, '\0');
            // The same layout as the password-protected case with a different stream name. The
            // name is what separates Encrypted from NotSpreadsheet here.
            for (const char c : QByteArray("WordDocument"))
                if (c)
                    cfb.append(c).append('\0');
            cfb.append(QByteArray(1024, '\0'));
            QTest::newRow("word 97 document named xls")
                << writeFile(dir, "letter.xls", cfb) << int(importfile::Status::NotSpreadsheet);
        }
        // Zero bytes give EmptyFile, whose message names the file, checked in refusesBadFiles.
        QTest::newRow("empty file") << writeFile(dir, "nothing.xlsx", QByteArray())
                                    << int(importfile::Status::EmptyFile);
        // Every first-row cell is a date or a number, so no row can serve as the headings.
        QTest::newRow("no header row")
            << writeFile(dir, "numbers.csv", "2024-03-01,12,0.35\n2024-03-02,5,1.2\n")
            << int(importfile::Status::NoHeader);
        // Only a blank line and a line of bare commas, so there is no heading row either.
        QTest::newRow("empty sheet") << writeFile(dir, "empty.csv", "\r\n,,\r\n")
                                     << int(importfile::Status::NoHeader);
    }
    void refusesBadFiles() {
        QFETCH(QString, file);
        QFETCH(int, status);
        QStringList names;
        Sheet s;
        // A failure may come from listing the sheets or from reading the first one. readSheet runs
        // only when sheetNames succeeded, and whichever result came last is compared.
        importfile::Result r = importfile::sheetNames(file, &names);
        if (r.ok())
            r = importfile::readSheet(file, 0, &s);
        QCOMPARE(int(r.status), status);
        QVERIFY(!r.message.isEmpty());
        if (status == int(importfile::Status::NotSpreadsheet))
            QVERIFY2(r.message.contains("不是电子表格"), qPrintable(r.message));
        if (status == int(importfile::Status::EmptyFile))
            QCOMPARE(r.message, QString("所选文件“nothing.xlsx”是空文件，没有可导入的内容，请重新选择！"));
        // Whatever stage refused the file, no rows reach the sheet.
        QVERIFY(s.rows.isEmpty());
    }

    // Numbers come as the workbook stores them, written out without an exponent; a fraction's
    // binary noise as the cell shows it; 15 significant digits of a binary value.
    void writesNumbersOut_data() {
        // stored is a number cell's value in the text form the workbook keeps; shown is what
        // storedNumberText must return.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("price") << "0.085"
                               << "0.085";
        QTest::newRow("whole") << "42"
                               << "42";
        QTest::newRow("negative") << "-12.50"
                                  << "-12.5";
        QTest::newRow("small exponent") << "1.5E-3"
                                        << "0.0015";
        // An 18-digit identity number cut to 15 significant digits by the spreadsheet. Written out
        // in full, the lost digits come back as zeros, which the batch later recognises as a cut
        // number.
        QTest::newRow("id number cut by the spreadsheet") << "1.10101199003071E+17"
                                                          << "110101199003071000";
        QTest::newRow("long whole number kept") << "110101199003071234"
                                                << "110101199003071234";
        // Rounding to 15 significant digits drops the binary noise: 0.30000000000000004 becomes
        // 0.3.
        QTest::newRow("binary noise") << "0.30000000000000004"
                                      << "0.3";
        QTest::newRow("amount noise") << "1234.5600000000002"
                                      << "1234.56";
        // Text that is no number passes through unchanged.
        QTest::newRow("no number") << "abc"
                                   << "abc";
    }
    void writesNumbersOut() {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QCOMPARE(importfile::storedNumberText(stored), shown);
    }
    void numbersOfBinaryCells() {
        // An 18-digit whole number held as a double keeps 15 significant digits in its text, so
        // the last three come out as 000.
        QCOMPARE(importfile::numberText(110101199003071234.0), QString("110101199003071000"));
        QCOMPARE(importfile::numberText(0.085), QString("0.085"));
        QCOMPARE(importfile::numberText(0.1 + 0.2), QString("0.3"));
        QCOMPARE(importfile::numberText(-7.0), QString("-7"));
    }

    // Number cells of a workbook read exactly; those longer than a spreadsheet keeps are marked,
    // and the import refuses them with the way to mend the sheet.
    void marksNumbersTheSpreadsheetCut() {
        // Row 1 holds 18- and 19-digit numbers in number cells. Row 2 holds its identity number as
        // text and a 15-digit card number, which a number cell keeps without loss.
        const QString path = QDir(files.path()).filePath("numbers.xlsx");
        lxw_workbook *wb = workbook_new(path.toUtf8().constData());
        lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
        const char *heads[] = {"员工编号", "员工姓名", "身份证号", "工资卡号", "基本工资"};
        for (int c = 0; c < 5; ++c)
            worksheet_write_string(ws, 0, c, heads[c], nullptr);
        worksheet_write_string(ws, 1, 0, "N1", nullptr);
        worksheet_write_string(ws, 1, 1, "甲", nullptr);
        // Too long for a double to hold exactly; the reader must mark this cell as cut.
        worksheet_write_number(ws, 1, 2, 110101199003071234.0, nullptr);
        worksheet_write_number(ws, 1, 3, 6222020200112345678.0, nullptr);
        worksheet_write_number(ws, 1, 4, 2345.85, nullptr);
        worksheet_write_string(ws, 2, 0, "N2", nullptr);
        worksheet_write_string(ws, 2, 1, "乙", nullptr);
        worksheet_write_string(ws, 2, 2, "110101199003071233", nullptr);
        // 15 digits, within what the spreadsheet keeps, so this cell gets no mark.
        worksheet_write_number(ws, 2, 3, 622848012345674.0, nullptr);
        worksheet_write_number(ws, 2, 4, 0.085, nullptr);
        QCOMPARE(workbook_close(wb), LXW_NO_ERROR);

        Sheet s;
        // isCutNumber(row, column) counts data rows from 0, so row 0 is the workbook's second row.
        QVERIFY(importfile::readSheet(path, 0, &s).ok());
        QCOMPARE(s.rows.at(0).at(4), QString("2345.85"));
        QCOMPARE(s.rows.at(1).at(4), QString("0.085"));
        QCOMPARE(s.rows.at(1).at(3), QString("622848012345674"));
        QVERIFY(s.isCutNumber(0, 2) && s.isCutNumber(0, 3));
        QVERIFY(!s.isCutNumber(1, 3) && !s.isCutNumber(0, 4));

        // The employees kind checks identity and card numbers. Both cut cells become faults the
        // clerk cannot accept.
        auto batch = checkedBatch(excelimport::Employees, s);
        const excelimport::Fault *id = batch->fault(0, batch->columnOf("F_SFZcode"));
        QVERIFY(id);
        QCOMPARE(id->reason, QString("身份证号已被表格软件截断，请把该列设为文本后重新导出"));
        QVERIFY(!id->acceptable);
        const excelimport::Fault *card = batch->fault(0, batch->columnOf("F_gongziCode"));
        QVERIFY(card);
        QCOMPARE(
            card->reason,
            QString(
                "“工资卡号”的数字已被表格软件截断（只保留了 15 位有效数字），请把该列设为文本后重新导出"));
        // Both cut cells are in data row 0, so exactly one row is faulty.
        QCOMPARE(batch->faultyRows(), 1);
        // the clerk types the number from the paper: the mark goes
        batch->setValue(0, batch->columnOf("F_SFZcode"), "110101199003071233");
        // setValue checks the edited cell again. The typed number has the right check character,
        // so its fault goes while the card number's stays.
        QVERIFY(!batch->fault(0, batch->columnOf("F_SFZcode")));
        QVERIFY(batch->fault(0, batch->columnOf("F_gongziCode")));
        // a card number typed from the paper is checked as a bank card's; 非银联卡 keeps any
        batch->setValue(0, batch->columnOf("F_gongziCode"), "6222 0202 0011 2345 678");
        // The spaces are removed before checking, as the number in the message shows, and the
        // check character is still wrong.
        QCOMPARE(batch->fault(0, batch->columnOf("F_gongziCode"))->reason,
                 QString("工资卡号“6222020200112345678”的校验位不对，可能有数字输错或前后颠倒；"
                         "不是银联卡请在“非银联卡”列填“是”"));
        // A number that passes the card check clears the card fault as well.
        batch->setValue(0, batch->columnOf("F_gongziCode"), "6222021001123456789");
        QVERIFY(!batch->fault(0, batch->columnOf("F_gongziCode")));
        // The second row's 15-digit card number was read exactly and is kept as it is.
        QCOMPARE(batch->value(1, "F_gongziCode"), QString("622848012345674"));
    }

    // Every fault kind is marked in its cell with its reason; the other cells stay clean.
    void marksFaults_data() {
        // kind is the record kind by number, row the data row that must carry the fault, and field
        // the name of that column's field.
        QTest::addColumn<int>("kind");
        QTest::addColumn<Sheet>("sheet");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("acceptable");
        const QStringList pieceHeads = kPieces.headers;
        // Each piece-rate case is the clean first row of kPieces plus one bad row, so the bad row
        // is always row 1.
        auto piece = [&](const QStringList &bad) { return Sheet{pieceHeads, {kPieces.rows.at(0), bad}}; };
        QTest::newRow("required empty")
            << 2 << piece({"2024-03-01", "", "衬衫", "01", "1", "", ""}) << 1 << "F_EmpCode"
            << "“员工编号”不能为空" << false;
        QTest::newRow("number") << 2 << piece({"2024-03-01", "E1", "衬衫", "01", "十二", "", ""}) << 1
                                << "F_Amount"
                                << "“十二”不是数字" << false;
        QTest::newRow("date") << 2 << piece({"2024-13-01", "E1", "衬衫", "01", "1", "", ""}) << 1
                              << "F_DateTime"
                              << "“2024-13-01”不是日期" << false;
        QTest::newRow("unknown employee")
            << 2 << piece({"2024-03-01", "E9", "衬衫", "01", "1", "", ""}) << 1 << "F_EmpCode"
            << "员工编号“E9”在员工档案中不存在" << false;
        // An unknown process is an acceptable fault. Once the clerk agrees it is imported with
        // process id 0, as dropsFaultyRowsOnlyWhenTheClerkAgrees shows.
        QTest::newRow("unknown process")
            << 2 << piece({"2024-03-01", "E1", "衬衫", "09", "1", "2", ""}) << 1 << "F_gxCode"
            << "产品“衬衫”没有工序编号为“09”的工序（可确认按工序ID 0 导入）" << true;
        // 10 × 0.35 = 3.5, which the stated 3.6 does not match.
        QTest::newRow("amount disagrees")
            << 2 << piece({"2024-03-01", "E1", "衬衫", "01", "10", "0.35", "3.6"}) << 1 << "F_TotalPrice"
            << "金额与数量×单价（3.5）不符" << false;
        // The time-rate kind uses its own heading, 员工工号. E1 exists, while e7 does not.
        QTest::newRow("time-rate employee") << 3
                                            << Sheet{{"生产日期", "员工工号", "生产用时"},
                                                     {{"2024-03-01", "E1", "8"}, {"2024-03-01", "e7", "8"}}}
                                            << 1 << "F_EmpCode"
                                            << "员工编号“e7”在员工档案中不存在" << false;
        const QStringList empHeads{"员工编号", "员工姓名", "出生日期"};
        // n1 differs from N1 only in case and still counts as the same code. The fault names sheet
        // row 2, where N1 stands below the heading row.
        QTest::newRow("employee code twice in the sheet")
            << 1 << Sheet{empHeads, {{"N1", "甲", ""}, {"N2", "乙", ""}, {"n1", "丙", ""}}} << 2 << "F_code"
            << "员工编号“n1”与第 2 行重复" << false;
        // E2 comes from recordFixture, so importing it as a new employee collides.
        QTest::newRow("employee code in the database")
            << 1 << Sheet{empHeads, {{"N1", "甲", ""}, {"E2", "乙", "1990-01-01"}}} << 1 << "F_code"
            << "员工编号“E2”在数据库中已存在" << false;
        const QStringList gxHeads{"产品名称", "工序编号", "工序名称", "工价"};
        // The same product and code appear twice in the sheet, at data rows 0 and 1.
        QTest::newRow("process code twice in the sheet")
            << 4 << Sheet{gxHeads, {{"裤子", "01", "裁剪", "0.5"}, {"裤子", "01", "熨烫", "0.2"}}} << 1
            << "F_gxCode"
            << "该产品的工序编号“01”与第 2 行重复" << false;
        // Process 02 of 衬衫 already exists from recordFixture.
        QTest::newRow("process code in the database")
            << 4 << Sheet{gxHeads, {{"裤子", "01", "裁剪", "0.5"}, {"衬衫", "02", "车缝", "1.3"}}} << 1
            << "F_gxCode"
            << "该产品的工序编号“02”在数据库中已存在" << false;
        // a code that is someone else's than the name or department beside it says
        const QStringList namedPiece{"生产日期", "员工编号", "员工姓名", "部门",
                                     "产品名称", "工序编号", "数量"};
        // Code E1 belongs to 张三, so 李四 beside it is an acceptable fault and the register's name is
        // the one written.
        QTest::newRow("name not the register's")
            << 2
            << Sheet{namedPiece,
                     {{"2024-03-01", "E1", "张三", "一车间", "衬衫", "01", "1"},
                      {"2024-03-01", "E1", "李四", "一车间", "衬衫", "01", "1"}}}
            << 1 << "F_EmpName"
            << "员工编号“E1”在员工档案中是“张三”，不是表中的“李四”（确认导入则记在“张三”名下）" << true;
        QTest::newRow("department not the register's")
            << 3
            << Sheet{{"生产日期", "员工工号", "部门", "生产用时"},
                     {{"2024-03-01", "E2", "二车间", "8"}, {"2024-03-01", "E2", "一车间", "8"}}}
            << 1 << "F_Dept"
            << "员工编号“E2”（李四）在员工档案中属于“二车间”，不是表中的“一车间”（确认导入则按档案的部门记入"
               "）"
            << true;
        // identity numbers: the check character, a real birth date, the length, a cut number
        const QStringList idHeads{"员工编号", "员工姓名", "身份证号"};
        auto ids = [&](const QString &bad) {
            return Sheet{idHeads, {{"N1", "甲", "110101199003071233"}, {"N2", "乙", bad}}};
        };
        // The first 17 digits are those of the valid 110101199003071233, so the check character
        // must be 3, not 4.
        QTest::newRow("id check character") << 1 << ids("110101199003071234") << 1 << "F_SFZcode"
                                            << "身份证号“110101199003071234”的校验位不对（按前 17 位应为 "
                                               "3），请核对号码（其他证件的号码可确认导入）"
                                            << true;
        // The birth date digits give 30 February 1990, a day that does not exist.
        QTest::newRow("id birth date") << 1 << ids("110101199002301236") << 1 << "F_SFZcode"
                                       << "身份证号“110101199002301236”中的出生日期“19900230”不是真实的日期"
                                          "（其他证件的号码可确认导入）"
                                       << true;
        QTest::newRow("id length")
            << 1 << ids("11010119900307123") << 1 << "F_SFZcode"
            << "身份证号“11010119900307123”是 17 位，应为 18 位（其他证件的号码可确认导入）" << true;
        // A cut number in the mantissa-and-exponent text that a CSV file carries.
        QTest::newRow("id cut in a text file")
            << 1 << ids("1.10101E+17") << 1 << "F_SFZcode"
            << "身份证号已被表格软件截断，请把该列设为文本后重新导出" << false;
        // The zero-ending 18-digit form that storedNumberText produces from such a value is
        // recognised as cut too.
        QTest::newRow("id cut to zeros") << 1 << ids("110101199003071000") << 1 << "F_SFZcode"
                                         << "身份证号已被表格软件截断，请把该列设为文本后重新导出" << false;
    }
    void marksFaults() {
        QFETCH(int, kind);
        QFETCH(Sheet, sheet);
        QFETCH(int, row);
        QFETCH(QString, field);
        QFETCH(QString, reason);
        QFETCH(bool, acceptable);
        recordFixture();
        // recordFixture runs for every case, including kinds that do not need it, so the database
        // checks have employees and processes to compare with.
        auto batch = checkedBatch(kind, sheet);
        // convert neither drops nor adds rows, blank or faulty.
        QCOMPARE(batch->rowCount(), sheet.rows.size());
        const int column = batch->columnOf(field);
        QVERIFY(column >= 0);
        const excelimport::Fault *f = batch->fault(row, column);
        QVERIFY(f);
        QCOMPARE(f->reason, reason);
        QCOMPARE(f->acceptable, acceptable);
        // the other rows are clean
        QCOMPARE(batch->faultyRows() + batch->acceptableRows(), 1);
        // Exactly one row is at fault, counted as faulty or as acceptable, and row 0 carries no
        // fault in any column.
        for (int c = 0; c < batch->fields().size(); ++c)
            QVERIFY2(!batch->fault(0, c), qPrintable(batch->fault(0, c) ? batch->fault(0, c)->reason : ""));
        // a correction clears the fault
        if (kind == 2 && field == "F_Amount") {
            // Only the non-numeric quantity is corrected here: typing a number leaves no faulty
            // row.
            batch->setValue(row, column, "12");
            QCOMPARE(batch->faultyRows(), 0);
        }
    }

    // Records dated in a closed month's period are not imported: nothing is written and the
    // month and who closed it are named.
    void closedPeriodRefusesTheImport() {
        recordFixture();
        // Month 202403 spans all of March 2024, so every kPieces date falls inside it.
        wagemonth::NewMonth nm;
        nm.key = QStringLiteral("202403");
        nm.from = QDate(2024, 3, 1);
        nm.to = QDate(2024, 3, 31);
        nm.source = wagemonth::Source::Register;
        nm.creator = QStringLiteral("管理员");
        QVERIFY(wagemonth::createMonth(nm).ok());
        // closeMonth returns an empty text when it succeeds.
        QCOMPARE(wagemonth::closeMonth(nm.key, QStringLiteral("管理员")).text, QString());
        auto batch = checkedBatch(excelimport::PieceRecords, kPieces);
        // The closed period is not a cell fault: the batch checks clean and the refusal comes only
        // from write.
        QCOMPARE(batch->faultyRows(), 0);
        int written = 0;
        DbError error;
        // As the tests use them, the first flag lets write drop faulty rows and the second accepts
        // rows with acceptable faults. Even with both set, write refuses the whole batch here.
        QVERIFY(!batch->write(true, true, &written, &error));
        QCOMPARE(error.kind, DbError::Closed);
        QVERIFY2(error.cause().contains("不能导入记录（2024-03-01 在它的期间 2024-03-01 至 2024-03-31 内）"),
                 qPrintable(error.cause()));
        // Neither records nor a change-log entry remain after the refusal.
        QCOMPARE(count("wg_ShengChanRec"), 0);
        QCOMPARE(count("sys_ChangeLog where F_Kind = '导入'"), 0);
    }

    // Amounts come from quantity × price in exact decimals, with prices and names taken from the
    // database where the sheet leaves them out.
    void fillsAndComputesAmounts() {
        recordFixture();
        // Row 1's quantity has a thousands separator, so 1,234.5 must read as 1234.5.
        const Sheet s{{"生产日期", "员工编号", "产品名称", "工序编号", "数量", "计件单价"},
                      {{"2024-03-01", "E1", "衬衫", "01", "3", ""},
                       {"2024-03-01", "E2", "衬衫", "02", "1,234.5", "0.07"},
                       {"2024-03-01", "E2", "衬衫", "01", "0.0001", "0.5"}}};
        // Kind 2 is the piece-rate kind.
        auto b = checkedBatch(2, s);
        QCOMPARE(b->faultyRows(), 0);
        // Row 0 has no price, so 0.35 comes from process 01 and the amount is 3 × 0.35 = 1.05. The
        // employee's name and the process name and unit come from the database as well.
        QCOMPARE(b->value(0, "F_Price"), QString("0.35"));
        QCOMPARE(b->value(0, "F_TotalPrice"), QString("1.05"));
        QCOMPARE(b->value(0, "F_EmpName"), QString("张三"));
        QCOMPARE(b->value(0, "F_Name"), QString("裁剪"));
        QCOMPARE(b->value(0, "F_unit"), QString("件"));
        QCOMPARE(b->value(1, "F_Dept"), QString("二车间"));
        // 1234.5 × 0.07 = 86.415 exactly, with no binary rounding.
        QCOMPARE(b->value(1, "F_TotalPrice"), QString("86.415"));
        QCOMPARE(b->value(2, "F_TotalPrice"), QString("0")); // 0.00005 rounds half to even
        // a changed quantity changes the computed amount
        b->setValue(0, b->columnOf("F_Amount"), "4");
        // setValue recomputes the dependent amount: 4 × 0.35 = 1.4.
        QCOMPARE(b->value(0, "F_TotalPrice"), QString("1.4"));
        int written = 0;
        DbError error;
        // Nothing is faulty or acceptable, so neither flag is needed.
        QVERIFY(b->write(false, false, &written, &error));
        QCOMPARE(written, 3);
        QCOMPARE(money("select F_TotalPrice from wg_ShengChanRec where F_Amount > 1000"),
                 *Money::parse("86.415"));
        // The record links to the process row's F_ID, compared as text.
        QCOMPARE(text("select F_gxID from wg_ShengChanRec where F_EmpCode = 'E1'"),
                 text("select F_ID from wg_WorkingProduct where F_gxCode = '01'"));
    }

    // Accepted rows go under the code's employee with the register's name and department; a
    // valid identity number gives the birth date and the sex the sheet leaves out.
    void writesTheRegistersNamesAndTheIdNumbersBirthDate() {
        recordFixture();
        const Sheet pieces{{"生产日期", "员工编号", "员工姓名", "部门", "产品名称", "工序编号", "数量"},
                           {{"2024-03-01", "E1", "李四", "二车间", "衬衫", "01", "1"}}};
        // E1 appears with 李四 and 二车间 beside it. Both are acceptable faults, and acceptableReasons
        // gives one summary for each kind of acceptable fault.
        auto b = checkedBatch(excelimport::PieceRecords, pieces);
        QCOMPARE(b->acceptableRows(), 1);
        QCOMPARE(b->acceptableReasons(),
                 QStringList({"姓名与员工档案不符的按档案记入", "部门与员工档案不符的按档案记入"}));
        int written = 0;
        DbError error;
        // Without the second flag write refuses the acceptable row and writes nothing.
        QVERIFY(!b->write(false, false, &written, &error));
        QCOMPARE(count("wg_ShengChanRec"), 0);
        QVERIFY(b->write(false, true, &written, &error));
        QCOMPARE(text("select F_EmpName from wg_ShengChanRec where F_EmpCode = 'E1'"), QString("张三"));
        QCOMPARE(text("select F_Dept from wg_ShengChanRec where F_EmpCode = 'E1'"), QString("一车间"));

        // N1's identity number ends in a lower-case x and has no birth date; N2 has both.
        const Sheet people{
            {"员工编号", "员工姓名", "身份证号", "出生日期"},
            {{"N1", "甲", "11010519491231002x", ""}, {"N2", "乙", "110101199003071233", "1990-03-08"}}};
        auto e = checkedBatch(excelimport::Employees, people);
        QCOMPARE(e->faultyRows() + e->acceptableRows(), 0);
        // N1's birth date and sex come from the digits of its identity number.
        QCOMPARE(e->value(0, "F_birthDay"), QString("1949-12-31"));
        QCOMPARE(e->value(0, "F_sex"), QString("女"));
        QCOMPARE(e->value(1, "F_birthDay"), QString("1990-03-08")); // the sheet's own stays
        QCOMPARE(e->value(1, "F_sex"), QString("男"));
        // No fault of any kind, so the employees go in without flags.
        QVERIFY(e->write(false, false, &written, &error));
        QCOMPARE(text("select F_birthDay from t_employee where F_code = 'N1'"), QString("1949-12-31"));
        QCOMPARE(text("select F_sex from t_employee where F_code = 'N1'"), QString("女"));
    }

    // Time-rate rows take the work type's unit and price where the sheet leaves them out.
    void fillsWorkTypePrices() {
        employee("E1", "张三", "一车间");
        // Work type 电工 with unit 小时 and price 15.5, stored through Money's SQL form.
        insert("T_GZtype",
               {{"F_name", "电工"}, {"F_unit", "小时"}, {"F_price", Money::parse("15.5")->toSqlValue()}});
        const Sheet s{{"生产日期", "员工工号", "工种", "计时单价", "生产用时"},
                      {{"2024-03-01", "E1", "电工", "", "8"},
                       {"2024-03-01", "E1", "电工", "20", "2"},
                       {"2024-03-01", "E1", "杂工", "", "3"}}};
        // Kind 3 is the time-rate kind.
        auto b = checkedBatch(3, s);
        QCOMPARE(b->faultyRows(), 0);
        QCOMPARE(b->value(0, "F_JSunit"), QString("小时"));
        QCOMPARE(b->value(0, "F_JSprice"), QString("15.5"));
        // 8 hours × 15.5 = 124.
        QCOMPARE(b->value(0, "F_totalprice"), QString("124"));
        // The sheet's own price wins: 2 × 20 = 40.
        QCOMPARE(b->value(1, "F_totalprice"), QString("40"));
        // An unknown work type is not a fault; its price and amount just stay empty.
        QCOMPARE(b->value(2, "F_JSprice"), QString());
        QCOMPARE(b->value(2, "F_totalprice"), QString());
    }

    // Each kind imports from its sample workbook shipped beside the program without a fault.
    // Each kind from the sample workbook shipped beside the program, and from the same sheet
    // written by hand as a CSV file.
    void importsTheSamples_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("csv");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("expected");
        // Each case runs twice: once from the sample workbook and once from a CSV written from the
        // same sample sheet.
        for (const bool csv : {false, true}) {
            const char *from = csv ? " (csv)" : " (sample)";
            QTest::addRow("employees%s", from) << 1 << csv << "t_employee"
                                               << "select F_birthDay from t_employee where F_code = '1002'"
                                               << "1995-11-03";
            QTest::addRow("employee id number stays text%s", from)
                << 1 << csv << "t_employee"
                << "select F_SFZcode from t_employee where F_code = '1001'"
                << "330102199005120016";
            QTest::addRow("piece-rate amount%s", from)
                << 2 << csv << "wg_ShengChanRec"
                << "select F_TotalPrice from wg_ShengChanRec where F_EmpCode = '1002'"
                << "96";
            QTest::addRow("piece-rate process%s", from)
                << 2 << csv << "wg_ShengChanRec"
                << "select count(*) from wg_ShengChanRec r join wg_WorkingProduct p on p.F_ID = r.F_gxID"
                << "2";
            QTest::addRow("time-rate amount%s", from)
                << 3 << csv << "wg_shengchanJSrec"
                << "select F_totalprice from wg_shengchanJSrec where F_EmpCode = '1002'"
                << "50";
            QTest::addRow("processes%s", from)
                << 4 << csv << "wg_WorkingProduct"
                << "select F_Price from wg_WorkingProduct where F_gxCode = '02'"
                << "1.2";
            QTest::addRow("special deductions%s", from)
                << 5 << csv << "wg_Special"
                << "select F_Pension from wg_Special where F_Code = '1002' and F_Month = '202503'"
                << "500";
        }
    }
    void importsTheSamples() {
        QFETCH(int, kind);
        QFETCH(bool, csv);
        QFETCH(QString, table);
        QFETCH(QString, query);
        QFETCH(QString, expected);
        // Kinds 2, 3 and 5 refer to employees, so the two codes the samples use must exist. Kind 2
        // also needs the processes it references.
        if (kind == 2 || kind == 3 || kind == 5) {
            employee("1001", "张三", "一车间");
            employee("1002", "李四", "二车间");
        }
        if (kind == 2) {
            process("衬衫", "01", "裁剪", "0.35");
            process("衬衫", "02", "车缝", "1.2");
        }
        // The test compares counts before and after the import rather than absolute numbers.
        const qint64 before = count(table);
        TfrmExcelImport w(kind);
        QVERIFY(QFileInfo::exists(w.samplePath()));
        QString file = w.samplePath();
        if (csv) {
            const Sheet sample = excelimport::sampleSheet(kind);
            // A plain comma join without quoting, which holds only as long as no sample cell
            // contains a comma, quote or line break.
            QByteArray text = sample.headers.join(',').toUtf8() + "\n";
            for (const QStringList &r : sample.rows)
                text += r.join(',').toUtf8() + "\n";
            file = writeFile(files.path(), QStringLiteral("sample%1.csv").arg(kind), text);
        }
        toPreview(w, file);
        QCOMPARE(w.step(), 3);
        // Reaching the preview writes nothing.
        QCOMPARE(count(table), before); // nothing written before 完成
        QCOMPARE(w.batch().faultyRows() + w.batch().acceptableRows(), 0);
        w.goNext();
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(w.writtenRows(), 2);
        QCOMPARE(count(table), before + 2);
        const QVariant v = Db::lookup(query).value;
        // Dates (with a dash) and long identity numbers compare as text; everything else compares
        // as Money, so 96 matches whatever decimal form the database returns.
        if (expected.contains('-') || expected.size() > 10)
            QCOMPARE(v.toString(), expected);
        else
            QCOMPARE(Money::fromVariant(v).value_or(Money::invalid()), *Money::parse(expected));
    }

    // The tax client's special deductions: an unknown employee, an amount that is no number or
    // is negative, a month that is none and a month twice are faults to correct; a month kept
    // already is replaced once the clerk agrees, with the archive's name and department.
    void specialDeductions() {
        recordFixture();
        // A row for E2 in month 202503 already exists, which makes the sheet's E2 row a
        // replacement.
        QVERIFY(Db::exec("insert into wg_Special (F_Code, F_Name, F_Month, F_Child) values ('E2', '李四', "
                         "'202503', 1)")
                    .ok);
        // Row 0 is clean and rows 1 to 5 carry one fault each. Row 6 uses lower-case e2, an empty
        // name and a full date for the month.
        const Sheet s{{"工号", "*姓名", "税款所属月份", "累计子女教育", "累计住房租金"},
                      {{"E1", "张三", "2025年3月", "2000", "1500.5"},
                       {"E9", "无名", "202503", "1", "1"},
                       {"E1", "张三", "202504", "十", "1"},
                       {"E1", "张三", "2025-13", "1", "1"},
                       {"E1", "张三", "202503", "1", "-1"},
                       {"E1", "张三", "2025-03", "3", "3"},
                       {"e2", "", "2025/3/1", "3000", "0"}}};
        auto batch = checkedBatch(excelimport::SpecialDeductions, s);
        const auto reason = [&](int row, const char *field) {
            const excelimport::Fault *f = batch->fault(row, batch->columnOf(QLatin1String(field)));
            return f ? f->reason : QString();
        };
        // 2025年3月 becomes 202503.
        QCOMPARE(batch->value(0, "F_Month"), QString("202503"));
        QCOMPARE(reason(1, "F_Code"), QString("员工编号“E9”在员工档案中不存在"));
        QCOMPARE(reason(2, "F_Child"), QString("“十”不是数字"));
        QCOMPARE(reason(3, "F_Month"), QString("“2025-13”不是年月（如 202503）"));
        QCOMPARE(reason(4, "F_Rent"), QString("“累计住房租金”不能为负数"));
        // 2025-03 is the same month as row 0, which stands at sheet row 2.
        QCOMPARE(reason(5, "F_Month"), QString("员工“E1”202503的数额与第 2 行重复"));
        QCOMPARE(reason(6, "F_Month"),
                 QString("员工“e2”202503的专项附加扣除已登记（确认导入则替换原有数额）"));
        // Rows 1 to 5 are faulty and row 6 is acceptable.
        QCOMPARE(batch->faultyRows(), 5);
        QCOMPARE(batch->acceptableRows(), 1);
        int written = 0;
        DbError error;
        QVERIFY(!batch->write(true, false, &written, &error)); // the replacement needs the clerk's word
        QCOMPARE(count("wg_Special"), 1);
        // With both flags the five faulty rows are dropped, and rows 0 and 6 are written. E1 is
        // added and E2's row is replaced, so the table grows from 1 row to 2.
        QVERIFY(batch->write(true, true, &written, &error));
        QCOMPARE(written, 2);
        QCOMPARE(count("wg_Special"), 2);
        // Name and department come from the register: 一车间 is E1's department in recordFixture.
        QCOMPARE(text("select F_Name || '|' || F_Dept from wg_Special where F_Code = 'E1'"),
                 QString("张三|一车间"));
        QCOMPARE(money("select F_Rent from wg_Special where F_Code = 'E1'"), *Money::parse("1500.5"));
        QCOMPARE(money("select F_Child from wg_Special where F_Code = 'E2'"), *Money::parse("3000"));
        // The empty name in the sheet is filled with the register's 李四.
        QCOMPARE(text("select F_Name from wg_Special where F_Code = 'E2'"), QString("李四"));
    }

    // After kind 4 the main window's clean-up removes the rows left blank and gives each process
    // its code of product name and process code.
    void cleanupAfterProcessImport() {
        // A blank row lies between two processes.
        const Sheet s{{"产品名称", "工序编号", "工序名称", "工价"},
                      {{"裤子", "01", "裁剪", "0.5"}, {"", "", "", ""}, {"裤子", "02", "熨烫", "0.2"}}};
        TfrmExcelImport w(excelimport::Processes);
        toPreview(w, writeXlsx(files.path(), "gx.xlsx", s));
        QCOMPARE(w.batch().rowCount(), 3);
        // The blank row stays in the batch as a row, marked blank.
        QVERIFY(w.batch().isBlank(1));
        w.goNext();
        // The message counts 2 records, yet the table holds 3: the blank row is written too, until
        // the clean-up command removes it.
        QCOMPARE(db->responder.texts().last(), QString("导入非常成功，共导入 2 条记录，请检查资料表核对！"));
        QCOMPARE(count("wg_WorkingProduct"), 3);
        AfterCommand("507");
        QCOMPARE(count("wg_WorkingProduct"), 2);
        // The code is the product name followed by the process code.
        QCOMPARE(text("select F_Code from wg_WorkingProduct where F_gxCode = '02'"), QString("裤子02"));
    }

    // 完成 with faulty rows: declining writes nothing and stays on the preview; agreeing drops
    // them and writes the rest. A process that does not exist is written with process id 0 once
    // the clerk accepts it.
    void dropsFaultyRowsOnlyWhenTheClerkAgrees() {
        recordFixture();
        Sheet s = kPieces;
        // Row 3 has an unknown employee (faulty) and row 4 an unknown process 77 (acceptable).
        s.rows << QStringList{"2024-03-05", "E9", "衬衫", "01", "1", "", ""}
               << QStringList{"2024-03-05", "E1", "衬衫", "77", "1", "2", ""};
        TfrmExcelImport w(excelimport::PieceRecords);
        toPreview(w, writeXlsx(files.path(), "faulty.xlsx", s));
        QCOMPARE(w.batch().faultyRows(), 1);
        QCOMPARE(w.batch().acceptableRows(), 1);
        // The preview model shows a fault by its background colour and gives its reason as the
        // tooltip; model row 3 is the fourth data row.
        const QModelIndex bad = w.resultModel->index(3, w.batch().columnOf("F_EmpCode"));
        QCOMPARE(bad.data(Qt::BackgroundRole).value<QColor>(), ImportPreviewModel::faultColor());
        QCOMPARE(bad.data(Qt::ToolTipRole).toString(), QString("员工编号“E9”在员工档案中不存在"));
        // Screenshots are saved only when this environment variable names a directory.
        const QString shots = qEnvironmentVariable("LANHE_TEST_SHOTS");
        if (!shots.isEmpty()) {
            w.show();
            w.grab().save(shots + "/TfrmExcelImport-faults.png");
        }

        // Judging by the outcomes, the responder's answer 2 declines and 1 agrees. Declining keeps
        // the preview with nothing written.
        db->responder.answers << 2;
        w.goNext();
        QCOMPARE(w.step(), 3);
        QCOMPARE(count("wg_ShengChanRec"), 0);
        // Five rows with one faulty leave 4 to import.
        QCOMPARE(db->responder.messages.last().text,
                 QString("有 1 行数据有错误（红色单元格）。是否放弃这些行，只导入其余的 4 行？"));

        // Three answers for the messages that follow: the acceptable rows, the columns written
        // empty, and the final report.
        db->responder.answers << 1 << 1 << 1;
        w.goNext();
        QCOMPARE(
            db->responder.texts().mid(db->responder.texts().size() - 3),
            QStringList({"有 1 行有需要确认的地方（黄色单元格）：工序不存在的计件记录按工序ID 0 导入。"
                         "是否按提示确认导入这些行？",
                         "以下字段在工作表中没有对应的列或整列为空，将全部导入为空：生产单号、备注信息。\n"
                         "是否继续导入？",
                         "导入非常成功，共导入 4 条记录，请检查资料表核对！"}));
        QCOMPARE(count("wg_ShengChanRec"), 4);
        QCOMPARE(count("wg_ShengChanRec where F_EmpCode = 'E9'"), 0);
        // The unknown process gets process id 0, and its stated price gives 1 × 2 = 2.
        QCOMPARE(text("select F_gxID from wg_ShengChanRec where F_gxCode = '77'"), QString("0"));
        QCOMPARE(money("select F_TotalPrice from wg_ShengChanRec where F_gxCode = '77'"), *Money::parse("2"));
    }

    // The preview's pop-up commands: a batch edit of the current column over the selected rows,
    // and deleting the current or the selected rows.
    void batchEditAndDelete() {
        recordFixture();
        Sheet s = kPieces;
        s.rows[0][1] = "X1";
        s.rows[1][1] = "X2";
        TfrmExcelImport w(excelimport::PieceRecords);
        // The tester checks the model's signals and indexes through every edit and removal below.
        QAbstractItemModelTester tester(w.resultModel,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        w.show();
        toPreview(w, writeXlsx(files.path(), "edit.xlsx", s));
        // X1 and X2 are unknown employees in rows 0 and 1.
        QCOMPARE(w.batch().faultyRows(), 2);
        const int codeCol = w.batch().columnOf("F_EmpCode");

        // without selected rows: the hint
        w.gridResult->setCurrentIndex(w.resultModel->index(0, codeCol));
        // setCurrentIndex also selects the item unless the view's selection mode is NoSelection,
        // so the selection is cleared right after it, leaving a current cell with no selected
        // rows.
        w.gridResult->selectionModel()->clearSelection();
        w.batchEditSelected();
        QCOMPARE(db->responder.texts().last(),
                 QString("请选中要更新的行，前面的固定行显示为箭头，\r表示选中行！"));

        auto *sel = w.gridResult->selectionModel();
        // Selects rows 0 and 1 as whole rows.
        sel->select(w.resultModel->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        sel->select(w.resultModel->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // NoUpdate moves the current cell into the code column, the one the batch edit changes,
        // without touching the selection.
        w.gridResult->selectionModel()->setCurrentIndex(w.resultModel->index(1, codeCol),
                                                        QItemSelectionModel::NoUpdate);
        // The handler is registered before the dialog opens; once the dialog is modal it enters E2
        // and confirms.
        whenModal<TDLGeditCurList>([](TDLGeditCurList *d) {
            d->edit()->setText("E2");
            d->okButton()->click();
        });
        w.batchEditSelected();
        QCOMPARE(w.batch().value(0, "F_EmpCode"), QString("E2"));
        QCOMPARE(w.batch().value(1, "F_EmpCode"), QString("E2"));
        // Changing the code refills the name from the register.
        QCOMPARE(w.batch().value(0, "F_EmpName"), QString("李四"));
        QCOMPARE(w.batch().faultyRows(), 0);

        // the selected rows, after the question
        sel->select(w.resultModel->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        sel->select(w.resultModel->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // The first delete is declined and keeps all three rows.
        db->responder.answers << 2;
        w.deleteSelected();
        QCOMPARE(w.batch().rowCount(), 3);
        QCOMPARE(db->responder.texts().last(), QString("真的要删除当前选中的多行数据吗？"));
        db->responder.answers << 1;
        w.deleteSelected();
        QCOMPARE(w.batch().rowCount(), 1);
        QCOMPARE(w.resultModel->rowCount(), 1);
        // The remaining row is the third of kPieces, with quantity 2.5.
        QCOMPARE(w.batch().value(0, "F_Amount"), QString("2.5"));
        // the current row when none is selected
        w.gridResult->selectionModel()->clearSelection();
        // With no selected rows deleteSelected acts on the current row and asks a different
        // question.
        w.gridResult->setCurrentIndex(w.resultModel->index(0, 0));
        w.gridResult->selectionModel()->clearSelection();
        db->responder.answers << 1;
        w.deleteSelected();
        QCOMPARE(db->responder.texts().last(), QString("真的要删除当前行吗？"));
        QCOMPARE(w.batch().rowCount(), 0);
    }

    // A failure in the middle of the write leaves nothing behind, says so, and keeps the preview.
    void failedWriteLeavesNothing() {
        recordFixture();
        Sheet s{kPieces.headers, {}};
        // 120 rows, all E1 except row 100, so the failure strikes partway through the write.
        for (int i = 0; i < 120; ++i)
            s.rows << QStringList{
                "2024-03-01", i == 100 ? "E2" : "E1", "衬衫", "01", QString::number(i + 1), "", ""};
        // failWhen sets up a failure with the message 磁盘已满 before inserts into wg_ShengChanRec
        // whose employee code is E2.
        QVERIFY(failWhen("imp_fail", "before insert", "wg_ShengChanRec", "new.F_EmpCode = 'E2'", "磁盘已满"));
        TfrmExcelImport w(excelimport::PieceRecords);
        toPreview(w, writeXlsx(files.path(), "many.xlsx", s));
        QCOMPARE(w.batch().rowCount(), 120);
        w.goNext();
        QCOMPARE(db->responder.texts().last(), QString("导入失败，请联系管理人员....."));
        QCOMPARE(db->responder.messages.last().kind, 3);
        // The wizard stays on the preview and the dialog is not accepted.
        QCOMPARE(w.step(), 3);
        QVERIFY(w.result() != QDialog::Accepted);
        // The failure is removed before counting; none of the rows sent before it remain.
        QVERIFY(stopFailing("imp_fail", "wg_ShengChanRec"));
        QCOMPARE(count("wg_ShengChanRec"), 0);
        QCOMPARE(count("sys_ChangeLog"), 0);
        // once the cause is gone the same preview goes in, with one entry in the change log
        w.goNext();
        // The same preview, written again without rebuilding it, now goes in whole.
        QCOMPARE(count("wg_ShengChanRec"), 120);
        // One change-log entry covers the whole import and names the kind, the table, the record
        // kind's caption, the file path and the count.
        QCOMPARE(text("select F_Kind || '|' || F_Table || '|' || F_RecName || '|' || F_Field || '|' || F_New "
                      "from sys_ChangeLog"),
                 QString("导入|wg_ShengChanRec|计件记录|%1|共 120 条").arg(files.path() + "/many.xlsx"));
        // an entry that cannot be written takes the import back with it
        QVERIFY(failWhen("no_log", "before insert", "sys_ChangeLog", "", "logged"));
        auto again = checkedBatch(excelimport::PieceRecords, kPieces);
        int written = 0;
        DbError error;
        // With the change log failing, the write fails and takes its 3 new records with it, so the
        // counts stay at 120 and 1.
        QVERIFY(!again->write(true, true, &written, &error));
        QVERIFY(stopFailing("no_log", "sys_ChangeLog"));
        QCOMPARE(count("wg_ShengChanRec"), 120);
        QCOMPARE(count("sys_ChangeLog"), 1);
    }

    // The steps: a missing workbook keeps the first page; a mapping without any column, or
    // without a column the kind needs, keeps the mapping page; going back from the preview and
    // forward again rebuilds it from the sheet.
    void wizardSteps() {
        recordFixture();
        TfrmExcelImport w(excelimport::PieceRecords);
        w.show();
        QCOMPARE(w.windowTitle(), QString("Excel 数据导入"));
        QVERIFY(!w.btnPrev->isEnabled());
        // A name of only spaces counts as no file chosen.
        w.edtFile->setText("  ");
        w.goNext();
        QCOMPARE(w.step(), 0);
        QCOMPARE(db->responder.texts().last(), QString("请选择要导入的excel源文件！"));

        // The queued file name answers the file dialog that btnChooseFile opens.
        db->responder.fileNames << writeXlsx(files.path(), "steps.xlsx", kPieces);
        w.btnChooseFile->click();
        QCOMPARE(db->responder.dialogTitles.last(), QString("请选择excel源文件"));
        w.goNext();
        QCOMPARE(w.step(), 1);
        // Only the sheet page's tab is shown.
        QVERIFY(w.tabs->isTabVisible(1) && !w.tabs->isTabVisible(0));
        QCOMPARE(w.cbbSheet->currentText(), QString("Sheet1"));
        QCOMPARE(w.gridSheet->rowCount(), 3);
        QCOMPARE(w.progressBar->value(), 1000);
        w.goNext();
        QCOMPARE(w.step(), 2);
        // In the mapping grid, column 0 holds the field's caption, the box holds the chosen sheet
        // heading, and column 2 notes what happens to an unmapped field.
        QCOMPARE(w.gridMapping->item(0, 0)->text(), QString("生产日期"));
        QCOMPARE(w.mappingBox(0)->currentText(), QString("生产日期"));
        // 生产单号 is not in the sheet: its row starts cleared
        QCOMPARE(w.gridMapping->item(1, 0)->text(), QString("生产单号"));
        QCOMPARE(w.mappingBox(1)->currentText(), QString());
        QCOMPARE(w.gridMapping->item(1, 2)->text(), QString("表中没有“生产单号”列，将导入为空"));
        // 员工姓名 is not in the sheet but is filled from the register, so its note differs from
        // 生产单号's.
        QCOMPARE(w.gridMapping->item(3, 2)->text(), QString("表中没有“员工姓名”列，将按档案填入"));

        // no column at all
        QList<int> kept;
        for (int i = 0; i < w.gridMapping->rowCount(); ++i) {
            kept << w.mappingBox(i)->currentIndex();
            // Index 0 of each box is the empty choice, meaning no column.
            w.mappingBox(i)->setCurrentIndex(0);
        }
        w.goNext();
        QCOMPARE(w.step(), 2);
        QCOMPARE(db->responder.texts().last(),
                 QString("没有选择任何对应的Excel字段，请至少为一个源字段选择对应的Excel字段！"));
        // Every choice is restored before the next case.
        for (int i = 0; i < kept.size(); ++i)
            w.mappingBox(i)->setCurrentIndex(kept.at(i));
        // a column the records need
        w.mappingBox(2)->setCurrentIndex(0); // 员工编号
        w.goNext();
        QCOMPARE(w.step(), 2);
        QCOMPARE(db->responder.texts().last(),
                 QString("“员工编号”是必须导入的字段，请为它选择对应的Excel字段！"));
        // Index 2 is the sheet's second heading, 员工编号, after the empty choice and 生产日期.
        w.mappingBox(2)->setCurrentIndex(2);
        // a choice survives a look back at the sheet
        w.mappingBox(8)->setCurrentIndex(0);  // 产品类型: nothing
        w.mappingBox(13)->setCurrentIndex(0); // 计件金额: computed instead
        // Back to the sheet page and forward again keeps the choices made on the mapping page.
        w.goBack();
        w.goNext();
        QCOMPARE(w.mappingBox(13)->currentText(), QString());
        QCOMPARE(w.mappingBox(2)->currentText(), QString("员工编号"));
        w.goNext();
        QCOMPARE(w.step(), 3);
        QCOMPARE(w.btnNext->text(), QString("完成"));

        const int amount = w.batch().columnOf("F_Amount");
        // Editing through the model recomputes the amount: 99 × 0.35 = 34.65.
        QVERIFY(w.resultModel->setData(w.resultModel->index(0, amount), "99"));
        QCOMPARE(w.batch().value(0, "F_TotalPrice"), QString("34.65"));
        w.goBack();
        QCOMPARE(w.step(), 2);
        QCOMPARE(w.btnNext->text(), QString("下一步"));
        w.goNext();
        // Going forward from the mapping page rebuilds the preview from the sheet, so the edit is
        // gone and the quantity is 12 again.
        QCOMPARE(w.batch().value(0, "F_Amount"), QString("12"));
        // Moving between pages never writes.
        QCOMPARE(count("wg_ShengChanRec"), 0);

        const QString dir = qEnvironmentVariable("LANHE_TEST_SHOTS");
        if (!dir.isEmpty()) {
            w.grab().save(dir + "/TfrmExcelImport-3.png");
            // Saves the preview and then each earlier page, walking back from step 2 to step 0.
            for (int step = 2; step >= 0; --step) {
                w.goBack();
                w.grab().save(QStringLiteral("%1/TfrmExcelImport-%2.png").arg(dir).arg(step));
            }
        }
    }

    // Another file chosen in the same wizard starts from the default mapping: nothing mapped
    // for the first file is lost. Headings the sheet lacks are shown on the mapping page, and
    // 完成 names the columns that would be written empty before it writes.
    void anotherFileStartsFromTheDefaultMapping() {
        const QString dir = files.path();
        TfrmExcelImport w(excelimport::Employees);
        // a time-rate sheet by mistake: only 员工姓名 finds its heading
        w.edtFile->setText(writeXlsx(
            dir, "time.xlsx",
            Sheet{{"生产日期", "员工工号", "员工姓名", "生产用时"}, {{"2024-03-01", "1001", "张三", "8"}}}));
        // Two steps reach the mapping page.
        w.goNext();
        w.goNext();
        QCOMPARE(w.step(), 2);
        // Finds a mapping row by its caption, or -1 when none matches.
        auto rowOf = [&](const QString &caption) {
            for (int i = 0; i < w.gridMapping->rowCount(); ++i)
                if (w.gridMapping->item(i, 0)->text() == caption)
                    return i;
            return -1;
        };
        const int code = rowOf("员工编号"), birth = rowOf("出生日期"), id = rowOf("身份证号");
        QVERIFY(code >= 0 && birth >= 0 && id >= 0);
        QCOMPARE(w.mappingBox(rowOf("员工姓名"))->currentText(), QString("员工姓名"));
        // 员工编号 is required, so its note asks for a column instead of announcing an empty import.
        QCOMPARE(w.gridMapping->item(code, 2)->text(),
                 QString("表中没有“员工编号”列，必须导入，请选择对应的列"));
        QCOMPARE(w.gridMapping->item(birth, 2)->text(), QString("表中没有“出生日期”列，将导入为空"));
        // Index 2 is 员工工号, the time sheet's second heading; once it is mapped the note clears.
        w.mappingBox(code)->setCurrentIndex(2); // 员工工号
        QCOMPARE(w.gridMapping->item(code, 2)->text(), QString());

        // back to the first page for the right file
        w.goBack();
        // Two steps back reach the file page.
        w.goBack();
        const Sheet sample = excelimport::sampleSheet(excelimport::Employees);
        w.edtFile->setText(writeXlsx(dir, "people.xlsx", sample));
        w.goNext();
        w.goNext();
        // The mapping rows keep their positions. For the new file the default headings apply again
        // instead of the 员工工号 chosen for the first file.
        QCOMPARE(w.mappingBox(code)->currentText(), QString("员工编号"));
        QCOMPARE(w.mappingBox(birth)->currentText(), QString("出生日期"));
        QCOMPARE(w.mappingBox(id)->currentText(), QString("身份证号"));
        QCOMPARE(w.gridMapping->item(birth, 2)->text(), QString());

        // the clerk leaves the birth dates and the mobile numbers out and empties the wage
        // column: 完成 asks first (the birth dates come from the identity numbers)
        w.mappingBox(birth)->setCurrentIndex(0);
        w.mappingBox(rowOf("手机"))->setCurrentIndex(0);
        w.goNext();
        QCOMPARE(w.step(), 3);
        // setValues empties the wage column in both rows, which then counts as a column written
        // empty.
        w.batch().setValues({0, 1}, w.batch().columnOf("F_gongZI"), "");
        // Declining leaves the preview with nothing written.
        db->responder.answers << 2;
        w.goNext();
        // The unmapped 出生日期 is absent from the list, unlike 手机.
        QCOMPARE(db->responder.texts().last(), QString("以下字段在工作表中没有对应的列或整列为空，将全部导入"
                                                       "为空：手机、基本工资。\n是否继续导入？"));
        QCOMPARE(w.step(), 3);
        QCOMPARE(count("t_employee"), 0);
        db->responder.answers << 1;
        w.goNext();
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(count("t_employee"), 2);
        QCOMPARE(text("select F_SFZcode from t_employee where F_code = '1002'"),
                 QString("330102199511030021"));
        QCOMPARE(text("select F_birthDay from t_employee where F_code = '1002'"), QString("1995-11-03"));
    }

    // The preview numbers its rows as the sheet does (a title above the header pushes them
    // down), its counts follow each edit, and a sheet without rows says so.
    void previewSpeaksOfTheSheetsRows() {
        const QString dir = files.path();
        TfrmExcelImport w(excelimport::Employees);
        // A title line stands above the headings, so the heading is sheet row 2 and the data rows
        // are sheet rows 3 to 5.
        w.edtFile->setText(
            writeFile(dir, "titled.csv", "员工名单\n员工编号,员工姓名\nN1,甲\nN2,乙\nn1,丙\n"));
        toPreview(w, w.edtFile->text());
        QCOMPARE(w.step(), 3);
        QCOMPARE(w.resultModel->headerData(0, Qt::Vertical).toInt(), 3);
        QCOMPARE(w.resultModel->headerData(2, Qt::Vertical).toInt(), 5);
        const QModelIndex dup = w.resultModel->index(2, w.batch().columnOf("F_code"));
        // n1 at sheet row 5 duplicates N1 at sheet row 3.
        QCOMPARE(dup.data(Qt::ToolTipRole).toString(), QString("员工编号“n1”与第 3 行重复"));
        QVERIFY(w.lblResult->text().startsWith("共 3 行（行号为工作表中的行号）。其中 1 行有错误"));
        // Correcting the code through the model also updates the summary label.
        QVERIFY(w.resultModel->setData(dup, "N3"));
        QVERIFY2(w.lblResult->text().contains("没有发现错误"), qPrintable(w.lblResult->text()));
        // deleting a row keeps the others' numbers
        w.batch().removeRows({0});
        // The old second row, sheet row 4, keeps its number after the first row is removed.
        QCOMPARE(w.resultModel->headerData(0, Qt::Vertical).toInt(), 4);

        TfrmExcelImport none(excelimport::Employees);
        // Headings only, with no data row: the preview is reached but writing is refused.
        toPreview(none, writeFile(dir, "heads.csv", "员工编号,员工姓名\n"));
        QCOMPARE(none.step(), 3);
        QCOMPARE(none.lblResult->text(),
                 QString("工作表中没有数据行，没有可导入的数据。请选择另一个工作表或文件。"));
        none.goNext();
        QCOMPARE(db->responder.texts().last(), QString("没有可导入的数据！"));
    }

    // The sample: opened with its registered program, or the message when it is missing.
    void opensTheSample() {
        UrlCatcher catcher;
        // UrlCatcher takes file URLs instead of the desktop, so nothing is opened.
        QDesktopServices::setUrlHandler("file", &catcher, "open");
        TfrmExcelImport w(excelimport::Processes);
        // For kind 4 the sample is sample4.xlsx in the application's directory, shown read-only.
        QCOMPARE(w.edtSample->text(), QDir(QCoreApplication::applicationDirPath()).filePath("sample4.xlsx"));
        QVERIFY(w.edtSample->isReadOnly());
        w.btnOpenSample->click();
        QCOMPARE(catcher.urls, QList<QUrl>({QUrl::fromLocalFile(w.samplePath())}));
        QVERIFY(db->responder.messages.isEmpty());

        // Kind 9 has no sample, so a message appears instead of an open.
        TfrmExcelImport other(9);
        other.btnOpenSample->click();
        QCOMPARE(db->responder.texts(), QStringList({"例子Excel文件不存在，请检查！"}));
        // Removes the handler so later tests open URLs normally.
        QDesktopServices::unsetUrlHandler("file");
    }

    // Bad input through the window: a clear message, nothing written, the window usable.
    void windowSurvivesBadInput() {
        const QString dir = files.path();
        TfrmExcelImport w(excelimport::Employees);
        w.show();
        // A text file under an .xlsx name keeps the wizard on the first page.
        w.edtFile->setText(writeFile(dir, "bad.xlsx", "not a workbook at all"));
        w.goNext();
        QCOMPARE(w.step(), 0);
        QCOMPARE(db->responder.texts().last(),
                 QString("所选文件不是电子表格（支持 .xls、.xlsx 和 .csv 文件），请重新选择！"));

        // a sheet of 1,000,000 rows
        QByteArray big = "员工编号,员工姓名\n";
        // Reserves about 16 MB up front so the million appends do not keep reallocating.
        big.reserve(16 * 1000 * 1000);
        for (int i = 0; i < 1000000; ++i)
            big += "N" + QByteArray::number(i) + ",某\n";
        w.edtFile->setText(writeFile(dir, "million.csv", big));
        w.goNext();
        // The file is accepted, but its sheet is refused on the sheet page for exceeding 200000
        // rows.
        QCOMPARE(w.step(), 1);
        QCOMPARE(db->responder.texts().last(),
                 QString("工作表超过 200000 行，一次导入不了这么多行，请分成几个文件导入！"));
        // With no sheet loaded, going on asks for one.
        w.goNext();
        QCOMPARE(w.step(), 1);
        QCOMPARE(db->responder.texts().last(), QString("请先选择一个有标题行的工作表！"));

        // the window goes on with a good file
        w.goBack();
        // After going back to the file page, a small good file must import normally.
        w.edtFile->setText(writeFile(dir, "ok.csv", "员工编号,员工姓名\nN1,甲\n"));
        w.goNext();
        w.goNext();
        w.goNext();
        QCOMPARE(w.step(), 3);
        w.goNext();
        QCOMPARE(count("t_employee"), 1);
    }

    // 取  消 while a long sheet is read stops the reading; the window stays open and usable.
    void cancelStopsReading() {
        // 40000 rows make the read long enough for the cancel to land during it.
        Sheet s{{"员工编号", "员工姓名", "部门", "手机"}, {}};
        for (int i = 0; i < 40000; ++i)
            s.rows << QStringList{"N" + QString::number(i), "某某", "一车间", "13800000000"};
        const QString file = writeXlsx(files.path(), "long.xlsx", s);
        TfrmExcelImport w(excelimport::Employees);
        w.show();
        w.edtFile->setText(file);
        // A zero-delay timer fires only when the event loop runs. The click can therefore land
        // only while goNext is reading and processing events.
        QTimer::singleShot(0, w.btnCancel, &QPushButton::click);
        w.goNext();
        QCOMPARE(db->responder.texts().last(), QString("已取消读取工作表。"));
        QVERIFY(w.isVisible());
        QCOMPARE(w.step(), 1);
        // choosing the sheet again reads it
        QVERIFY(w.loadSheet(0));
        // loadSheet(0) read the whole sheet again after the cancel.
        QCOMPARE(w.sheet().rows.size(), 40000);
    }
};

// Registers the class with the test registry so it runs with the other tests.
REGISTER_TEST(TestExcelImport)
#include "tst_excelimport.moc"
