/*
 * Checks the workbook the tax export builds for a wage month, and the file the month window writes
 * from it. Each test gets a fresh database from init holding four insured employees whose identity
 * data differ, special deductions for one of them, and a recalculated wage month. The builder is
 * called either keeping or leaving out employees who lack an identity number. The window path
 * answers its question and its file name through the responder queues. The expected sheet is
 * compared column by column, then read back cell by cell from the saved xlsx.
 */
#include "core/dbaccess.h"
#include "core/session.h"
#include "payroll/monthwagewindow.h"
#include "payroll/taxexport.h"
#include "payroll/wagemonth.h"
#include "support/testdb.h"
#include "support/testregistry.h"
#include "support/testsql.h"
#include "support/xlsxread.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Key of the wage month created in init; the same text is its tax month and the month of the
// special deductions the export should take.
const QString kKey = QStringLiteral("202502");

// Every employee is insured on a base of 6000. The wage text must parse, because the parsed result
// is dereferenced. A blank idType or id is stored as an empty string, which the export reports as
// missing.
void person(const QString &code, const QString &name, const QString &wage, const QString &idType,
            const QString &id, const QString &dept = QStringLiteral("一车间")) {
    // QVERIFY in a helper returns only from the helper; the failure is still recorded against the
    // running test.
    QVERIFY(
        Db::exec("insert into t_employee (F_code, F_name, F_dept, F_gongZI, F_CBflag, F_SIBase, F_IDType, "
                 "F_SFZcode) values (?, ?, ?, ?, '是', 6000, ?, ?)",
                 {code, name, dept, Money::parse(wage)->toSqlValue(), idType, id})
            .ok);
}

// The texts of a row (from 1) of the first sheet, columns A onwards.
QStringList sheetRow(const XlsxSheet &sheet, int row, int columns) {
    QStringList out;
    // A cell is named by letter plus row, e.g. row 2 and c = 3 give "D2". Single letters hold only
    // up to 26 columns, and the callers here ask for 24 and 10. A cell absent from the sheet gives
    // an empty text.
    for (int c = 0; c < columns; ++c)
        out << sheet.text.value(QStringLiteral("%1%2").arg(QChar(char16_t('A' + c))).arg(row));
    return out;
}

} // namespace

// The tax client's workbook of a month: its header, the amounts of the delivered items and the
// special deductions, and the employees without an identity number.
class TestTaxExport : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db;
private slots:
    void init() {
        // A new database per test, so the rows inserted below never carry over from one test to
        // the next.
        db = std::make_unique<TestDb>();
        QVERIFY(db->ok());
        person("E1", "张三", "9000", "居民身份证", "110101199003071233");
        person("E2", "李四", "4000", "外国护照", "");
        // kept before the document type was: a resident number tells it, a passport's does not
        person("E3", "王五", "3000", "", "11010519491231002X", "二车间");
        person("E4", "赵六", "3000", "", "E12345678", "二车间");
        // The January row of E1 must not reach the export: the expected row carries only
        // February's 4000 and 6000, not the sums.
        QVERIFY(Db::exec("insert into wg_Special (F_Code, F_Month, F_Child, F_Elder) values "
                         "('E1', '202502', 4000, 6000), ('E1', '202501', 2000, 3000)")
                    .ok);
        // The month is created from the register and then recalculated, so its wage rows hold the
        // wages and insurance deductions the export reads.
        wagemonth::NewMonth nm;
        nm.key = kKey;
        nm.from = QDate(2025, 2, 1);
        nm.to = QDate(2025, 2, 28);
        nm.source = wagemonth::Source::Register;
        nm.taxMonth = QStringLiteral("202502");
        QVERIFY(wagemonth::createMonth(nm).ok());
        QVERIFY(wagemonth::recalculate(kKey).ok);
    }
    void cleanup() { db.reset(); }

    // Leaves out employees without an identity number when leaveOut is set. On failure it only
    // logs the database text and returns the workbook as it stands, so the comparisons that follow
    // fail instead.
    static taxexport::Workbook book(bool leaveOut = false) {
        taxexport::Workbook b;
        DbError error;
        if (!taxexport::build(kKey, leaveOut, &b, &error))
            qWarning("%s", qPrintable(error.databaseText));
        return b;
    }

    void headerAndRows() {
        taxexport::Workbook book = TestTaxExport::book();
        QStringList titles;
        for (const ExportColumn &c : book.sheet.columns)
            titles << c.title;
        QCOMPARE(titles, (QStringList{"工号",
                                      "*姓名",
                                      "*证件类型",
                                      "*证件号码",
                                      "本期收入",
                                      "本期免税收入",
                                      "基本养老保险费",
                                      "基本医疗保险费",
                                      "失业保险费",
                                      "住房公积金",
                                      "累计子女教育",
                                      "累计继续教育",
                                      "累计住房贷款利息",
                                      "累计住房租金",
                                      "累计赡养老人",
                                      "累计3岁以下婴幼儿照护",
                                      "累计个人养老金",
                                      "企业(职业)年金",
                                      "商业健康保险",
                                      "税延养老保险",
                                      "其他",
                                      "准予扣除的捐赠额",
                                      "减免税额",
                                      "备注"}));
        // E3 has no document type but is not listed, because its resident number supplies one
        // (checked below); E4's number does not.
        QCOMPARE(book.withoutId, (QStringList{"E2 李四（没有证件号码）", "E4 赵六（没有证件类型）"}));
        // Without leaving out, all four employees get a row, in the order of their codes, so row 2
        // is E3.
        QCOMPARE(book.sheet.rows.size(), 4);
        QCOMPARE(book.sheet.rows.at(2).at(2).text, QString("居民身份证"));
        QStringList e1;
        for (const ExportCell &c : book.sheet.rows.at(0))
            e1 << c.text;
        // 6,000 insured: 480 pension, 120 medical, 30 unemployment, no fund; February's figures
        QCOMPARE(e1, (QStringList{"E1",      "张三", "居民身份证", "110101199003071233",
                                  "9000.00", "0.00", "480.00",     "120.00",
                                  "30.00",   "0.00", "4000.00",    "0.00",
                                  "0.00",    "0.00", "6000.00",    "0.00",
                                  "0.00",    "0.00", "0.00",       "0.00",
                                  "0.00",    "0.00", "0.00",       ""}));
        // Leaving out drops E2 and E4, keeping E1 and E3.
        QCOMPARE(TestTaxExport::book(true).sheet.rows.size(), 2);
        // an operator of one department exports its rows only
        session().CurDeptFlag = 1;
        session().CurDeptScope = QStringLiteral("二车间");
        const taxexport::Workbook own = TestTaxExport::book(true);
        // The flag is reset before comparing, since a failed QCOMPARE returns at once and would
        // leave the department scope set for later tests.
        session().CurDeptFlag = 0;
        // Of the department's E3 and E4, only E3 remains, because E4 has no document type and is
        // left out.
        QCOMPARE(own.sheet.rows.size(), 1);
        QCOMPARE(own.sheet.rows.at(0).at(0).text, QString("E3"));
    }

    // From the window: the employee without a number is named and left out when the clerk
    // agrees; the file's header and row read back cell by cell; "no" writes nothing.
    void fromTheWindow() {
        QTemporaryDir dir;
        const QString path = dir.filePath("个税.xlsx");
        TFrmMonthWageGl w;
        w.SelectMonth(kKey);
        // With "no" and no file name queued, the export returns false after naming the employees
        // it would leave out, and writes no file.
        db->responder.answers.enqueue(MsgNo);
        QVERIFY(!w.exportTaxWorkbook());
        QVERIFY(db->responder.messages.first().text.contains("E2 李四（没有证件号码）"));
        QVERIFY(!QFileInfo::exists(path));
        db->responder.clear();
        // Yes to leaving them out, then the path the file dialog returns.
        db->responder.answers.enqueue(MsgYes);
        db->responder.fileNames.enqueue(path);
        QVERIFY(w.exportTaxWorkbook());
        // Two employees are exported, since E2 and E4 are left out.
        QCOMPARE(db->responder.texts().last(), QString("已导出 2 名员工的个税申报表：%1").arg(path));
        const XlsxSheet sheet = readSheet(path);
        QCOMPARE(sheet.name, QString("正常工资薪金所得"));
        QStringList header;
        // The expected header is the one the builder produces, so the file is checked against the
        // same titles.
        for (const ExportColumn &c : book().sheet.columns)
            header << c.title;
        QCOMPARE(sheetRow(sheet, 1, 24), header);
        // numbers as numbers, the texts as written
        QCOMPARE(sheetRow(sheet, 2, 10), (QStringList{"E1", "张三", "居民身份证", "110101199003071233",
                                                      "9000", "0", "480", "120", "30", "0"}));
        // B2's neighbour E2 holds the wage, stored as a number, while D2, the identity number,
        // stays text although it is all digits.
        QVERIFY(sheet.number.value("E2") && !sheet.number.value("D2"));
        QCOMPARE(sheet.text.value("A3"), QString("E3")); // 李四 left out
        QCOMPARE(sheet.text.value("A4"), QString());     // and 赵六
    }
};

REGISTER_TEST(TestTaxExport)
#include "tst_taxexport.moc"
