#include "core/dbaccess.h"
#include "core/messages.h"
#include "payroll/bankfiledialog.h"
#include "payroll/bankformatswindow.h"
#include "payroll/banktransfer.h"
#include "payroll/wagemonth.h"
#include "personnel/bankcard.h"
#include "support/testdb.h"
#include "support/testregistry.h"
#include "support/testsql.h"
#include "support/xlsxread.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace banktransfer;

namespace {

Payee payee(const QString &code, const QString &name, const QString &card, const QString &amount) {
    Payee p;
    p.code = code;
    p.name = name;
    p.card = card;
    p.amount = *Money::parse(amount);
    return p;
}

const QList<Payee> kTwo{payee("E1", "张三", "6222021001123456789", "1234.5"),
                        payee("E2", "李四", "6225880123456783", "800.05")};
const QString kMemo = QStringLiteral("2026年05月工资");

Format preset(const QString &name) {
    for (const Format &f : presets())
        if (f.name == name)
            return f;
    return {};
}

// The month 202605 of seven employees: a good card, a card typed in groups, none, a wrong one,
// one card for two employees, nothing to pay, a card that is no UnionPay card.
void month() {
    const char *people[][5] = {
        {"E1", "张三", "6222021001123456789", "0", "3000"},
        {"E2", "李四", "6225 8801 2345 6783", "0", "2500.5"},
        {"E3", "王五", "", "0", "2000"},
        {"E4", "赵六", "6225880123456738", "0", "1800"},
        {"E5", "钱七", "6222021001123456789", "0", "1700"},
        {"E6", "孙八", "622848012345674", "0", "0"},
        {"E7", "周九", "4000123", "1", "1600"},
    };
    QVERIFY(Db::exec("insert into wg_Month (F_TableName, F_Year, F_Month, F_begDate, F_endDate) values "
                     "('202605', 2026, 5, '2026-05-01', '2026-05-31')")
                .ok);
    QVERIFY(
        Db::exec(
            "insert into Sys_wgcols (F_tblName, F_code, F_name, F_flag, F_expression, F_width, F_readonly, "
            "F_order, F_Alignment, F_i, F_caluOrder, F_visible) select '202605', F_code, F_name, F_flag, "
            "F_expression, F_width, F_readonly, F_order, F_Alignment, F_i, F_caluOrder, F_visible "
            "from Sys_wgcols where F_tblName = 'sys'")
            .ok);
    for (const auto &p : people) {
        QVERIFY(
            Db::exec("insert into t_employee (F_code, F_name, F_dept, F_gongziCode, F_CardExempt, F_useFlag) "
                     "values (?, ?, '一车间', ?, ?, 0)",
                     {p[0], p[1], p[2], QString(p[3]).toInt()})
                .ok);
        QVERIFY(Db::exec("insert into wg_salaryREC (F_Month, F_Code, F_Name, F_Dept, F_Bank, F_gz115) values "
                         "('202605', ?, ?, '一车间', '', ?)",
                         {p[0], p[1], p[4]})
                    .ok);
    }
}

} // namespace

// Salary-transfer files: card numbers checked, the problems of a month found, the delivered
// formats written byte for byte, nothing half-written.
class TestBankTransfer : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db;
    QTemporaryDir dir;
private slots:
    void init() {
        db = std::make_unique<TestDb>();
        QVERIFY(db->ok());
    }
    void cleanup() { db.reset(); }

    void cardNumbers_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("problem");
        QTest::newRow("19 digits") << "6222021001123456789" << int(bankcard::Problem::None);
        QTest::newRow("16 digits") << "6225880123456783" << int(bankcard::Problem::None);
        QTest::newRow("15 digits") << "622848012345674" << int(bankcard::Problem::None);
        QTest::newRow("typed in groups") << "6225 8801 2345 6783" << int(bankcard::Problem::None);
        QTest::newRow("wrong check digit") << "6222021001123456788" << int(bankcard::Problem::CheckDigit);
        QTest::newRow("last two swapped") << "6225880123456738" << int(bankcard::Problem::CheckDigit);
        QTest::newRow("two inside swapped") << "6225880132456783" << int(bankcard::Problem::CheckDigit);
        QTest::newRow("a digit too many") << "62258801234567830" << int(bankcard::Problem::CheckDigit);
        QTest::newRow("14 digits") << "62258801234567" << int(bankcard::Problem::Length);
        QTest::newRow("20 digits") << "62220210011234567890" << int(bankcard::Problem::Length);
        QTest::newRow("a letter") << "6225880I23456783" << int(bankcard::Problem::NotDigits);
        QTest::newRow("empty") << "  " << int(bankcard::Problem::Empty);
    }
    void cardNumbers() {
        QFETCH(QString, number);
        QTEST(int(bankcard::check(number)), "problem");
    }

    // The delivered text formats, byte for byte: GB18030 and UTF-8 CSV with a header, fixed width
    // with the count and sum on top.
    void deliveredTextFormats() {
        QByteArray bytes;
        QString error;
        QVERIFY(textBytes(preset("通用CSV格式"), kTwo, kMemo, &bytes, &error));
        QCOMPARE(bytes.toHex(),
                 QByteArray(
                     "bfa8bac52cd0d5c3fb2cbdf0b6ee2cb1b8d7a20d0a363232323032313030313132333435363738392cd5c5"
                     "c8fd2c313233342e35302c32303236c4ea3035d4c2b9a4d7ca0d0a3632323538383031323334353637"
                     "38332cc0eecbc42c3830302e30352c32303236c4ea3035d4c2b9a4d7ca0d0a"));
        Format utf8 = preset("通用CSV格式");
        utf8.encoding = "UTF-8";
        QVERIFY(textBytes(utf8, kTwo, kMemo, &bytes, &error));
        QCOMPARE(bytes,
                 QStringLiteral("卡号,姓名,金额,备注\r\n6222021001123456789,张三,1234.50,2026年05月工资\r\n"
                                "6225880123456783,李四,800.05,2026年05月工资\r\n")
                     .toUtf8());
        QVERIFY(textBytes(preset("定长文本格式"), kTwo, kMemo, &bytes, &error));
        QCOMPARE(bytes,
                 QByteArray("         2          2034.55\r\n"
                            "1     6222021001123456789 \xd5\xc5\xc8\xfd                        1234.50\r\n"
                            "2     6225880123456783    \xc0\xee\xcb\xc4                         800.05\r\n"));
    }

    // The delivered workbook: a header, one row per payee with the amount as a number, the count
    // and the sum under them.
    void deliveredWorkbook() {
        const QString path = dir.filePath("bank.xlsx");
        QString error;
        QVERIFY2(writeFile(preset("通用Excel格式"), kTwo, kMemo, path, &error), qPrintable(error));
        const XlsxSheet s = readSheet(path);
        QCOMPARE(s.name, QString("代发工资"));
        QCOMPARE(
            (QStringList{s.text["A1"], s.text["B1"], s.text["C1"], s.text["D1"], s.text["E1"], s.text["F1"]}),
            (QStringList{"序号", "卡号", "姓名", "金额", "证件号码", "备注"}));
        QCOMPARE((QStringList{s.text["A2"], s.text["B2"], s.text["C2"], s.text["D2"], s.text["F2"]}),
                 (QStringList{"1", "6222021001123456789", "张三", "1234.5", kMemo}));
        QVERIFY(s.number["D2"] && !s.number["B2"]); // a card number stays text: no digit is lost
        QCOMPARE(s.text["A4"], QString("合计 2 笔"));
        QCOMPARE(s.text["D4"], QString("2034.55"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"bank.xlsx"}); // no temporary left
    }

    // A format without 卡号 or 金额, and a value wider than its column: named, nothing written.
    void refusedFormats() {
        Format f = preset("通用CSV格式");
        f.columns.removeFirst(); // 卡号
        QCOMPARE(formatProblem(f), QString("代发格式必须有“卡号”和“金额”两列！"));
        QString error;
        QVERIFY(!writeFile(f, kTwo, kMemo, dir.filePath("none.csv"), &error));
        QCOMPARE(error, QString("代发格式必须有“卡号”和“金额”两列！"));
        Format bare = preset("通用Excel格式");
        bare.header = false;
        QCOMPARE(formatProblem(bare),
                 QString("Excel 工作簿格式的第一行总是标题行，请勾选“第一行为标题行”！"));
        Format narrow = preset("定长文本格式");
        narrow.columns[2].width = 3; // 姓名 in 3 bytes
        QVERIFY(!writeFile(narrow, kTwo, kMemo, dir.filePath("narrow.txt"), &error));
        QCOMPARE(error,
                 QString("第 1 行（E1 张三）的“姓名”（张三）占 4 个字节，超过了格式“定长文本格式”规定的 3 "
                         "个字节，没有生成文件。"));
        QVERIFY(!QFile::exists(dir.filePath("none.csv")) && !QFile::exists(dir.filePath("narrow.txt")));
        QVERIFY(!writeFile(preset("通用CSV格式"), kTwo, kMemo, "/proc/no/such/folder/bank.csv", &error));
        QVERIFY(!error.isEmpty());
    }

    // A month's rows: the problems listed, the good rows paid, the others left for cash; a card
    // changed in the archive after the month was made is the one paid into.
    void problemsOfAMonth() {
        month();
        DbError error;
        QVERIFY(wagemonth::takeRegisterCards("202605", nullptr, &error));
        QList<Payee> payees;
        QVERIFY(readPayees("202605", "f_gz115", QString(), &payees, &error));
        QCOMPARE(payees.size(), 7);
        QCOMPARE(payees.at(1).card, QString("6225880123456783"));
        const QList<Problem> problems = findProblems(payees);
        QStringList texts;
        for (const Problem &p : problems)
            texts << p.text;
        QCOMPARE(texts,
                 (QStringList{"E1 张三：工资卡号6222021001123456789与E5 钱七相同", "E3 王五：没有工资卡号",
                              "E4 赵六：工资卡号“6225880123456738”的校验位不对，可能有数字输错或前后颠倒",
                              "E5 钱七：工资卡号6222021001123456789与E1 张三相同",
                              "E6 孙八：金额为 0.00，不发放"}));
        QList<int> left;
        const QList<Payee> paid = payable(payees, problems, &left);
        QCOMPARE(paid.size(), 2); // E2, and E7 whose card is no UnionPay card
        QCOMPARE(paid.at(1).code, QString("E7"));
        QCOMPARE(left, (QList<int>{0, 2, 3, 4}));
        const Totals t = totalsOf(paid);
        QCOMPARE(t.count, 2);
        QCOMPARE(t.sum, *Money::parse("4100.5"));
        // the file's sum and the cash list's make the month's
        QCOMPARE(t.sum + *Money::parse("3000") + *Money::parse("2000") + *Money::parse("1800") +
                     *Money::parse("1700"),
                 *Money::parse(TestSql::lookupStr("select sum(F_gz115) from wg_salaryREC")));
        QString why;
        QVERIFY(writeCashList(payees, problems, left, dir.filePath("cash.xlsx"), &why));
        const XlsxSheet cash = readSheet(dir.filePath("cash.xlsx"));
        QCOMPARE(cash.text["A5"], QString("E5"));
        QCOMPARE(cash.text["E3"], QString("没有工资卡号"));
        QCOMPARE(cash.text["D6"], QString("8500"));

        // the archive's card changes before payment: the recalculation takes it and logs it
        QVERIFY(Db::exec("update t_employee set F_gongziCode = '622848012345674' where F_code = 'E5'").ok);
        QVERIFY(wagemonth::recalculate("202605").ok);
        QCOMPARE(TestSql::lookupStr("select F_Bank from wg_salaryREC where F_Code = 'E5'"),
                 QString("622848012345674"));
        QCOMPARE(
            TestSql::lookupStr("select F_Old || '>' || F_New from sys_ChangeLog where F_Kind = '更新卡号'"),
            QString("6222021001123456789>622848012345674"));

        QCOMPARE(lastFile("202605"), QString());
        QVERIFY(recordFile("202605", dir.filePath("bank.xlsx"), t, &error));
        QVERIFY2(lastFile("202605").endsWith("生成“bank.xlsx”，2 笔，合计 4100.50 元"),
                 qPrintable(lastFile("202605")));
    }

    // 代发工资文件: the problems asked about (the list behind the box's details), the file and the
    // cash list written, the count and sum told; a second file for the month warns first, and a
    // declined question writes nothing.
    void dialogWritesTheFileAndTheCashList() {
        month();
        DbError error;
        QVERIFY(wagemonth::takeRegisterCards("202605", nullptr, &error));
        TDlgBankFile d("202605", QString());
        QCOMPARE(d.cbbItem->currentData().toString(), QString("f_gz115"));
        d.cbbFormat->setCurrentIndex(1); // 通用CSV格式
        db->responder.answers << MsgYes;
        db->responder.fileNames << dir.filePath("五月代发");
        QVERIFY(d.writeNow());
        QCOMPARE(db->responder.messages.size(), 2);
        QCOMPARE(
            db->responder.messages.at(0).text,
            QString(
                "以下行不能代发：没有卡号 1 行，卡号不对 1 行，卡号重复 2 行，金额不大于 0 1 行。\n\n"
                "是否剔除这些行生成代发文件？金额大于 0 的剔除行将另存为现金发放表。选“否”则不生成文件。"));
        QVERIFY(db->responder.messages.at(0).details.startsWith(
            "E1 张三：工资卡号6222021001123456789与E5 钱七相同\n"));
        QCOMPARE(
            db->responder.messages.at(1).text,
            QString(
                "已生成代发文件“五月代发.csv”：2 笔，合计 4100.50 元。\n工资表中“实发工资”大于 0 的共 6 行，"
                "合计 12600.50 元。\n另有 4 行合计 8500.00 元列入现金发放表“五月代发_现金发放.xlsx”。"));
        QCOMPARE(d.written(),
                 (QStringList{dir.filePath("五月代发.csv"), dir.filePath("五月代发_现金发放.xlsx")}));
        QFile csv(dir.filePath("五月代发.csv"));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        QCOMPARE(csv.readAll().count('\n'), 3); // the header and two rows
        // the second time: the first file is named and the clerk stops
        db->responder.clear();
        db->responder.answers << MsgYes << MsgNo;
        QVERIFY(!d.writeNow());
        QVERIFY2(db->responder.texts().last().startsWith("本月已经生成过代发文件（"),
                 qPrintable(db->responder.texts().last()));
        // declining the problems writes nothing
        QFile::remove(dir.filePath("五月代发.csv"));
        db->responder.clear();
        db->responder.answers << MsgNo;
        QVERIFY(!d.writeNow());
        QVERIFY(!QFile::exists(dir.filePath("五月代发.csv")));
    }

    // 银行代发格式: a delivered format is read only; 新增 copies it, 保存 checks and keeps it.
    void formatsWindow() {
        TfrmBankFormats w;
        QCOMPARE(w.lstFormats->count(), 3);
        QVERIFY(!w.btnSave->isEnabled() && !w.edtName->isEnabled());
        w.lstFormats->setCurrentRow(2); // 定长文本格式
        w.btnNew->click();
        QVERIFY(w.btnSave->isEnabled());
        QCOMPARE(w.edtName->text(), QString("定长文本格式（副本）"));
        w.edtName->setText("农行代发");
        w.btnRemoveColumn->click(); // the current row: none chosen, nothing removed
        QCOMPARE(w.tblColumns->rowCount(), 4);
        w.tblColumns->setCurrentCell(1, 1);
        w.btnRemoveColumn->click(); // 卡号
        QVERIFY(!w.save());
        QCOMPARE(db->responder.texts(), QStringList{"代发格式必须有“卡号”和“金额”两列！"});
        w.btnAddColumn->click();
        qobject_cast<QComboBox *>(w.tblColumns->cellWidget(3, 0))->setCurrentIndex(int(Field::Card));
        qobject_cast<QSpinBox *>(w.tblColumns->cellWidget(3, 2))->setValue(19);
        QVERIFY(w.save());
        QCOMPARE(w.lstFormats->count(), 4);
        QCOMPARE(w.lstFormats->currentItem()->text(), QString("农行代发"));
        QVERIFY(w.btnDelete->isEnabled());
        QList<Format> all;
        DbError error;
        QVERIFY(loadFormats(&all, &error));
        QCOMPARE(columnsText(all.last().columns),
                 QString("序号\t\t6\tL\t\n姓名\t\t20\tL\t\n金额\t\t15\tR\t\n卡号\t\t19\tL\t"));
        const QString shots = qEnvironmentVariable("LANHE_TEST_SHOTS");
        if (!shots.isEmpty()) {
            w.show();
            w.grab().save(shots + "/TfrmBankFormats.png");
            TDlgBankFile d("202605", QString());
            d.show();
            d.grab().save(shots + "/TDlgBankFile.png");
        }
    }

    // A company's own format is kept by name beside the delivered ones; a name taken is refused.
    void companyFormats() {
        Format f = preset("定长文本格式");
        f.name = "工行代发";
        f.encoding = "UTF-8";
        f.columns[3].title = "金额（元）";
        DbError error;
        QVERIFY(saveFormat(&f, &error));
        QVERIFY(f.id > 0);
        QList<Format> all;
        QVERIFY(loadFormats(&all, &error));
        QCOMPARE(all.size(), 4);
        QCOMPARE(all.last().name, QString("工行代发"));
        QCOMPARE(all.last().kind, FileKind::FixedText);
        QCOMPARE(all.last().encoding, QString("UTF-8"));
        QCOMPARE(all.last().total, TotalAt::Top);
        QCOMPARE(columnsText(all.last().columns), columnsText(f.columns));
        Format again = preset("通用CSV格式");
        again.name = "工行代发 ";
        QVERIFY(!saveFormat(&again, &error));
        QCOMPARE(error.databaseText, QString("已有名为“工行代发”的代发格式，请另取一个名称！"));
        again.name = "通用Excel格式";
        QVERIFY(!saveFormat(&again, &error));
        QVERIFY(deleteFormat(f.id, &error));
        QVERIFY(loadFormats(&all, &error));
        QCOMPARE(all.size(), 3);
    }
};

REGISTER_TEST(TestBankTransfer)
#include "tst_banktransfer.moc"
