/*
 * Tests the month's cash put-out against a fresh test database for each test. fillPutOutTable
 * copies one month of wage rows into tempWagePutOut. writeCounts then fills the thirteen counts
 * for the rows a putOutRowsQuery lists. rowsOf reads them back as text to compare. Other tests
 * cover the title, the rounding of a net pay finer than the fen, and the department list.
 */
#include "core/database.h"
#include "core/money.h"
#include "core/numberformat.h"
#include "core/session.h"
#include "payroll/cashsplit.h"
#include "support/testdb.h"
#include "support/testregistry.h"
#include "support/testsql.h"

#include <QSqlQuery>
#include <QTest>
#include <memory>

using namespace wageputout;

namespace {

// code: the thirteen counts and the net pay of each listed row, in order.
QStringList rowsOf(const SqlPart &q) {
    QSqlQuery query(Database::db());
    // If the query fails, a single "<failed>" entry is returned so the comparison fails visibly
    // rather than matching an empty list.
    if (!TestSql::open(q.sql, query, q.binds))
        return {QStringLiteral("<failed>")};
    const QStringList cols{"F_yibai",  "F_wushi",  "F_ershi",  "F_yishi", "F_wuyuan", "F_eryuan", "F_yiyuan",
                           "F_wujiao", "F_erjiao", "F_yijiao", "F_wufen", "F_erfen",  "F_yifen"};
    QStringList out;
    while (query.next()) {
        QStringList counts;
        for (const QString &c : cols)
            counts << query.value(c).toString();
        out << query.value("F_Code").toString() + ": " + counts.join("") + " " +
                   Money::fromVariant(query.value("F_Price"))->toString(2);
    }
    return out;
}

} // namespace

class TestWagePutOut : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db;

    // Four March rows, including a zero and a negative pay and one with an empty department, plus
    // a February row for E1 so that refilling with another month can be checked.
    void wageRows() {
        QVERIFY(TestSql::exec("insert into wg_salaryREC (F_Month, F_Code, F_Name, F_Dept, F_gz115) values "
                              "('202403', 'E2', '李四', '二车间', 12.01), "
                              "('202403', 'E1', '张三', '一车间', 188.88), "
                              "('202403', 'E3', '王五', '一车间', 0), "
                              "('202403', 'E4', '赵六', '', -5), "
                              "('202402', 'E1', '张三', '一车间', 99.99)"));
    }

private slots:
    // A new TestDb per test keeps rows and session changes from one test out of the next.
    void init() {
        db = std::make_unique<TestDb>();
        QVERIFY(db->ok());
    }
    void cleanup() { db.reset(); }

    void title() { QCOMPARE(putOutTitle("202403"), QString("2024年03月份工资发放零币兑换表")); }

    // The month's rows with their counts; another month replaces them; the wage table stays.
    void fillAndCount() {
        wageRows();
        QVERIFY(fillPutOutTable("202403"));
        const SqlPart all = putOutRowsQuery("");
        QVERIFY(writeCounts(all));
        QCOMPARE(rowsOf(all), QStringList({"E1: 1111111111111 188.88", "E2: 0001010000001 12.01",
                                           "E3: 0000000000000 0.00", "E4: 0000000000000 -5.00"}));
        // The restriction is given with surrounding spaces and still matches 一车间, so only E1 and
        // E3 come back.
        QCOMPARE(rowsOf(putOutRowsQuery(" 一车间 ")),
                 QStringList({"E1: 1111111111111 188.88", "E3: 0000000000000 0.00"}));
        QVERIFY(fillPutOutTable("202402"));
        QVERIFY(writeCounts(all));
        QCOMPARE(rowsOf(all), QStringList({"E1: 0120120120120 99.99"}));
        // The five wage rows are still there after two fills, so filling reads the wage table and
        // never deletes from it.
        QCOMPARE(TestSql::lookupInt("select count(*) from wg_salaryREC"), 5);
    }

    // A net pay beyond the fen is paid as it is printed on the payslip and in capitals: 174.045
    // shows as 174.05 and is paid with notes and coins of 174.05.
    void paidAsPrinted() {
        QVERIFY(TestSql::exec("insert into wg_salaryREC (F_Month, F_Code, F_Name, F_Dept, F_gz115) values "
                              "('202403', 'E1', '张三', '一车间', 174.045), "
                              "('202403', 'E2', '李四', '一车间', 0.005)"));
        QVERIFY(fillPutOutTable("202403"));
        QVERIFY(writeCounts(putOutRowsQuery("")));
        QCOMPARE(rowsOf(putOutRowsQuery("")),
                 QStringList({"E1: 1110020000100 174.05", "E2: 0000000000001 0.01"}));
        // The stored price is already 174.0500, not 174.045, so the table holds the rounded amount
        // that is split.
        QCOMPARE(
            Money::fromVariant(TestSql::lookupStr("select F_Price from tempWagePutOut where F_Code = 'E1'"))
                ->toString(4),
            QString("174.0500"));
        QCOMPARE(FormatFloat(PriceFormat(2), 174.045), QString("174.05"));
        // The two capital forms differ only in how the zero between yuan and fen is written:
        // "零角伍分" here, "零伍分" below.
        QCOMPARE(MoneyMinToBig(*Money::parse("174.045")), QString("壹佰柒拾肆元零角伍分"));
        QCOMPARE(moneyCapitals(*Money::parse("174.045")), QString("壹佰柒拾肆元零伍分"));
    }

    // Counts are written only for the rows listed; the restriction narrows the list.
    void countsFollowTheList() {
        wageRows();
        QVERIFY(fillPutOutTable("202403"));
        QVERIFY(writeCounts(putOutRowsQuery("二车间")));
        // E1 sits in 一车间, outside the list given to writeCounts, so its counts stay zero while its
        // pay is kept.
        QCOMPARE(rowsOf(putOutRowsQuery("")).first(), QString("E1: 0000000000000 188.88"));
        // With a department scope set in the session, even an empty restriction lists only 二车间's
        // row.
        session().CurDeptFlag = 1;
        session().CurDeptScope = "二车间";
        QCOMPARE(rowsOf(putOutRowsQuery("")), QStringList({"E2: 0001010000001 12.01"}));
    }

    // A failed refill keeps the rows there were.
    void failedFillKeepsRows() {
        wageRows();
        QVERIFY(fillPutOutTable("202403"));
        // Renaming the February row makes the trigger below refuse it on insert.
        QVERIFY(TestSql::exec("update wg_salaryREC set F_Code = 'BAD' where F_Month = '202402'"));
        QVERIFY(failWhen("refuse", "before insert", "tempWagePutOut", "new.F_Code = 'BAD'", "refused"));
        QVERIFY(!fillPutOutTable("202402"));
        // Still the four March rows, so a refused insert leaves the earlier fill in place rather
        // than an emptied table.
        QCOMPARE(TestSql::lookupInt("select count(*) from tempWagePutOut"), 4);
    }

    void departments() {
        wageRows();
        QSqlQuery q(Database::db());
        const SqlPart d = departmentsQuery("202403");
        QVERIFY(TestSql::open(d.sql, q, d.binds));
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        // E4's empty department is not listed, and 一车间 appears once although two rows carry it.
        QCOMPARE(out, QStringList({"一车间", "二车间"}));
    }
};

REGISTER_TEST(TestWagePutOut)
#include "tst_wageputout.moc"
