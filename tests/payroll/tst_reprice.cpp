#include "piecefixtures.h"

#include "core/dbaccess.h"
#include "core/session.h"
#include "payroll/piecerecords.h"
#include "support/tablerows.h"
#include "support/testdb.h"
#include "support/testregistry.h"

#include <QTest>
#include <memory>

using namespace piecefix;
using prodlist::ProdListFilter;

namespace {

SqlPart listOf(const QString &from, const QString &to) {
    ProdListFilter f;
    f.from = QDate::fromString(from, Qt::ISODate);
    f.to = QDate::fromString(to, Qt::ISODate);
    return prodlist::ProdListQuery(piece::listDesc()).list(f);
}

} // namespace

// Repricing the listed records at their processes' current unit prices.
class TestReprice : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db;

private slots:
    void init() {
        db = std::make_unique<TestDb>();
        QVERIFY(db->ok());
    }
    void cleanup() { db.reset(); }

    // Only the listed records whose process has another price are written, with the exact
    // amount; a record whose process is gone and a record at the current price stay as they
    // were, edit date included; a record outside the list keeps its old price.
    void repricesListedRecordsOnly() {
        process("衬衫", "01", "裁剪", "0.3333");
        process("衬衫", "02", "缝合", "0.0005");
        process("裤子", "01", "裁剪", "2"); // the same code under another product
        const qint64 a = record("2024-03-01", "E1", "张三", "衬衫", "01", "3", "0.3", {{"F_Mem", "a"}});
        const qint64 b = record("2024-03-02", "E1", "张三", "衬衫", "02", "1.5", "0.0004");
        const qint64 same = record("2024-03-02", "E2", "李四", "裤子", "01", "7", "2");
        const qint64 gone = record("2024-03-03", "E2", "李四", "帽子", "01", "2", "5");
        const qint64 outside = record("2024-04-01", "E1", "张三", "衬衫", "01", "3", "0.3");
        // the record at the current price must not be written at all
        QVERIFY(failWhen("no_write_same", "before update", "wg_ShengChanRec",
                         QStringLiteral("new.F_ID = %1").arg(same), "written"));

        const piece::RepriceResult r = piece::repriceListed(listOf("2024-03-01", "2024-03-31"));
        QVERIFY2(r.ok, qPrintable(r.error.databaseText));
        QCOMPARE(r.listed, 4);
        QCOMPARE(r.changed, 2);
        QCOMPARE(r.missing, 1);
        QCOMPARE(moneyOf("wg_ShengChanRec", "F_Price", a), QString("0.3333"));
        QCOMPARE(moneyOf("wg_ShengChanRec", "F_TotalPrice", a), QString("0.9999"));
        QCOMPARE(moneyOf("wg_ShengChanRec", "F_Price", b), QString("0.0005"));
        QCOMPARE(moneyOf("wg_ShengChanRec", "F_TotalPrice", b), QString("0.0008")); // 0.00075, half to even
        QCOMPARE(moneyOf("wg_ShengChanRec", "F_TotalPrice", same), QString("14.0000"));
        QCOMPARE(moneyOf("wg_ShengChanRec", "F_Price", gone), QString("5.0000"));
        QCOMPARE(moneyOf("wg_ShengChanRec", "F_TotalPrice", gone), QString("10.0000"));
        QCOMPARE(moneyOf("wg_ShengChanRec", "F_Price", outside), QString("0.3000"));
        for (qint64 id : {a, b})
            QCOMPARE(textOf("wg_ShengChanRec", "F_EditDate", id), QString("2024-01-01"));
        QCOMPARE(textOf("wg_ShengChanRec", "F_Mem", a), QString("a"));
        QVERIFY(stopFailing("no_write_same", "wg_ShengChanRec"));
        // one entry per record repriced, with its old and new price and amount
        QCOMPARE(
            joinedRows("select F_Kind, F_RecKey, F_RecName, F_Field, F_Old, F_New from sys_ChangeLog "
                       "order by F_ID"),
            (QStringList{QString("重新取价|%1|E1 张三|单价、金额|0.30；0.90|0.3333；0.9999").arg(a),
                         QString("重新取价|%1|E1 张三|单价、金额|0.0004；0.0006|0.0005；0.0008").arg(b)}));
    }

    // An entry that cannot be written takes the repricing back with it.
    void failedEntryKeepsThePrices() {
        process("衬衫", "01", "裁剪", "1");
        const qint64 a = record("2024-03-01", "E1", "张三", "衬衫", "01", "3", "0.3");
        QVERIFY(failWhen("no_log", "before insert", "sys_ChangeLog", "", "logged"));
        const piece::RepriceResult r = piece::repriceListed(listOf("2024-03-01", "2024-03-31"));
        QVERIFY(stopFailing("no_log", "sys_ChangeLog"));
        QVERIFY(!r.ok);
        QCOMPARE(r.changed, 0);
        QCOMPARE(moneyOf("wg_ShengChanRec", "F_Price", a), QString("0.3000"));
    }

    // The operator's department restriction limits repricing to the records the list shows.
    void followsTheDeptRestriction() {
        process("衬衫", "01", "裁剪", "1");
        const qint64 mine =
            record("2024-03-01", "E1", "张三", "衬衫", "01", "2", "0.5", {{"F_Dept", "一车间"}});
        const qint64 theirs =
            record("2024-03-01", "E2", "李四", "衬衫", "01", "2", "0.5", {{"F_Dept", "二车间"}});
        session().CurDeptFlag = 1;
        session().CurDeptScope = "一车间";
        const piece::RepriceResult r = piece::repriceListed(listOf("2024-03-01", "2024-03-31"));
        QVERIFY(r.ok);
        QCOMPARE(r.changed, 1);
        QCOMPARE(moneyOf("wg_ShengChanRec", "F_TotalPrice", mine), QString("2.0000"));
        QCOMPARE(moneyOf("wg_ShengChanRec", "F_TotalPrice", theirs), QString("1.0000"));
    }

    // A write that fails half-way leaves every record as it was.
    void failureWritesNothing() {
        process("衬衫", "01", "裁剪", "1");
        record("2024-03-01", "E1", "张三", "衬衫", "01", "2", "0.5");
        const qint64 second = record("2024-03-02", "E1", "张三", "衬衫", "01", "3", "0.5");
        const QStringList before = tableRows("wg_ShengChanRec");
        QVERIFY(failWhen("fail_second", "before update", "wg_ShengChanRec",
                         QStringLiteral("new.F_ID = %1").arg(second), "refused"));
        const piece::RepriceResult r = piece::repriceListed(listOf("2024-03-01", "2024-03-31"));
        QVERIFY(!r.ok);
        QVERIFY(r.error.isError());
        QCOMPARE(r.changed, 0);
        QVERIFY(stopFailing("fail_second", "wg_ShengChanRec"));
        QCOMPARE(tableRows("wg_ShengChanRec"), before);
    }
};

REGISTER_TEST(TestReprice)
#include "tst_reprice.moc"
