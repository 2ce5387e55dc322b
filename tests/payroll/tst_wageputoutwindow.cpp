/*
 * Exercises the payroll cash-distribution window on one seeded month. Before each test, init adds
 * three salary rows for two departments to a fresh TestDb, and cleanup drops it. The window then
 * opens on month 202403, and the test reads the title, row order, column captions and footer
 * totals, narrows by department and deletes a row. The column helper turns one grid field into a
 * list of texts.
 */
#include "core/dbgrid.h"
#include "core/gridlayout.h"
#include "core/session.h"
#include "payroll/cashdistribution.h"
#include "support/testdb.h"
#include "support/testregistry.h"
#include "support/testsql.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <memory>

namespace {

// Calls fetchAll before walking rowCount, then returns the field's text for each row in grid
// order.
QStringList column(DBGridEh *g, const QString &field) {
    g->fetchAll();
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r)
        out << g->value(r, field).toString();
    return out;
}

} // namespace

// The cash distribution window "工资发放分钱管理".
class TestWagePutOutWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db;

private slots:
    void init() {
        db = std::make_unique<TestDb>();
        QVERIFY(db->ok());
        // The rows go in as E2, E1, E3, so the E1, E2, E3 order checked below comes from the
        // window and not from insert order.
        QVERIFY(TestSql::exec("insert into wg_salaryREC (F_Month, F_Code, F_Name, F_Dept, F_gz115) values "
                              "('202403', 'E2', '李四', '二车间', 12.01), "
                              "('202403', 'E1', '张三', '一车间', 188.88), "
                              "('202403', 'E3', '王五', '一车间', 0.99)"));
    }
    void cleanup() { db.reset(); }

    // The table's rows with their counts and totals; a department narrows rows and totals;
    // 删人员 drops the scratch row only.
    void showsCountsAndTotals() {
        TFrmWagePutOutGl w;
        QVERIFY(w.openTable("202403"));
        w.show();
        QCOMPARE(w.lblTitle->text(), QString("2024年03月份工资发放零币兑换表"));
        QCOMPARE(column(w.grid(), "F_Code"), QStringList({"E1", "E2", "E3"}));
        QCOMPARE(GetColumnCaption(w.grid(), "F_wujiao"), QString("5角"));
        QCOMPARE(GetColumnCaption(w.grid(), "F_yibai"), QString("100元"));
        QCOMPARE(w.grid()->footerText(0), QString("合计"));
        // The money total is the sum of the three rows: 188.88 + 12.01 + 0.99 = 201.88.
        QCOMPARE(w.grid()->footerText(w.grid()->columnOf("F_Price")), QString("201.88"));
        QCOMPARE(w.grid()->footerText(w.grid()->columnOf("F_yishi")), QString("2"));
        QCOMPARE(w.grid()->footerText(w.grid()->columnOf("F_erjiao")), QString("3"));
        QCOMPARE(w.grid()->footerText(w.grid()->columnOf("F_yifen")), QString("2"));
        // Two departments plus the entry at index 0, which lists every row again: after choosing
        // it, row 1 is 李四 of 二车间.
        QCOMPARE(w.cbbDept->count(), 3);
        const QString dir = qEnvironmentVariable("LANHE_TEST_SHOTS");
        if (!dir.isEmpty())
            w.grab().save(dir + "/TFrmWagePutOutGl.png");

        w.cbbDept->setCurrentText("一车间");
        QCOMPARE(column(w.grid(), "F_Code"), QStringList({"E1", "E3"}));
        // With only E1 and E3 left, the F_erjiao total stays 3 and F_yishi drops from 2 to 1, so
        // E2's 12.01 counted one F_yishi and no F_erjiao.
        QCOMPARE(w.grid()->footerText(w.grid()->columnOf("F_erjiao")), QString("3"));
        QCOMPARE(w.grid()->footerText(w.grid()->columnOf("F_yishi")), QString("1"));

        w.cbbDept->setCurrentIndex(0);
        w.grid()->setCurrentRow(1);
        // Row 1 is E2 again. The question names 李四 and the window drops the row, yet wg_salaryREC
        // still has all three rows.
        w.triggerCommand(TListWindow::Delete);
        QCOMPARE(db->responder.texts(), QStringList{"真的要删除员工李四的工资记录吗？"});
        QCOMPARE(column(w.grid(), "F_Code"), QStringList({"E1", "E3"}));
        QCOMPARE(TestSql::lookupInt("select count(*) from wg_salaryREC"), 3);
    }
};

REGISTER_TEST(TestWagePutOutWindow)
#include "tst_wageputoutwindow.moc"
