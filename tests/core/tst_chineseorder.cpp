/*
 * Checks ChineseOrder and TdmData::FillCombo. ChineseOrder sorts names by pinyin, ignores letter
 * case and compares runs of digits by value, and the combo lists FillCombo fills from the code
 * dictionary come out in the same order. The order test checks the whole sorted list and also that
 * compare puts each neighbouring pair strictly in order.
 */
#include "core/chineseorder.h"
#include "core/database.h"
#include "core/dataservices.h"
#include "support/testdb.h"
#include "support/testregistry.h"

#include <QComboBox>
#include <QSqlQuery>
#include <QTest>
#include <memory>

// Lists of names follow pinyin order, not the order of the characters' code points.
class TestChineseOrder : public QObject {
    Q_OBJECT

private slots:
    void order_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("departments by pinyin")
            << QStringList{"一车间", "二车间", "仓库", "包装车间", "财务部"}
            << QStringList{"包装车间", "财务部", "仓库", "二车间", "一车间"};
        // code points would give 人事部, 质检部, 采购部, 销售部
        QTest::newRow("first character decides") << QStringList{"销售部", "人事部", "质检部", "采购部"}
                                                 << QStringList{"采购部", "人事部", "销售部", "质检部"};
        // With the first syllable equal, the shorter name comes first, and 二 sorts before 一 by its
        // pinyin.
        QTest::newRow("same first syllable")
            << QStringList{"生产二部", "生产一部", "生产部"} << QStringList{"生产部", "生产二部", "生产一部"};
        QTest::newRow("letters without regard to case")
            << QStringList{"b组", "A组", "C组"} << QStringList{"A组", "b组", "C组"};
        QTest::newRow("numbers by value")
            << QStringList{"10号线", "2号线", "1号线"} << QStringList{"1号线", "2号线", "10号线"};
        QTest::newRow("empty list") << QStringList{} << QStringList{};
    }
    void order() {
        QFETCH(QStringList, names);
        QFETCH(QStringList, expected);
        QCOMPARE(ChineseOrder::sorted(names), expected);
        // Requires a result below zero, so a sorted list holding two equal names would fail here;
        // the data rows hold none.
        for (int i = 1; i < expected.size(); ++i)
            QVERIFY2(ChineseOrder::compare(expected.at(i - 1), expected.at(i)) < 0,
                     qPrintable(expected.at(i - 1) + " < " + expected.at(i)));
    }

    // Choice lists filled from the code dictionary come in the same order.
    void comboLists() {
        TestDb db;
        QVERIFY(db.ok());
        QSqlQuery q(Database::db());
        QVERIFY(q.exec("delete from t_code where F_type = 'duty'"));
        // The repeated 组长 and the empty name test that the query's distinct and F_name <> '' drop
        // them, leaving four of the six rows.
        for (const char *name : {"组长", "车间主任", "安全员", "组长", "", "班长"}) {
            q.prepare("insert into t_code (F_type, F_Name) values ('duty', ?)");
            q.addBindValue(QString::fromUtf8(name));
            QVERIFY(q.exec());
        }
        QComboBox combo;
        QVERIFY(TdmData::FillCombo("select distinct F_name from t_code where (F_name <> '') and F_type = ?",
                                   &combo, {"duty"}));
        QStringList items;
        for (int i = 0; i < combo.count(); ++i)
            items << combo.itemText(i);
        // Code points would give another order, so this list shows FillCombo sorts by pinyin.
        QCOMPARE(items, (QStringList{"安全员", "班长", "车间主任", "组长"}));
    }
};

REGISTER_TEST(TestChineseOrder)
#include "tst_chineseorder.moc"
