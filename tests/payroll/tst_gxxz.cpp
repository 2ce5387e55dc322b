/*
 * Tests the process picker titled 产品选择: the filter statement from gxxz::pickQuery and the TDlggxXz
 * dialog that shows it. Each slot gets a fresh TestDb, and processes() seeds five rows under three
 * products, including a stopped one and a code made of like wildcards. The filter test compares
 * the F_Code of each returned row, in order. The dialog test drives TDlggxXz::Execute through
 * whenModal callbacks and checks which F_ID comes back.
 */
#include "piecefixtures.h"

#include "core/database.h"
#include "core/dbgrid.h"
#include "payroll/processpicker.h"
#include "payroll/processpickerquery.h"
#include "support/modal.h"
#include "support/testdb.h"
#include "support/testregistry.h"
#include "support/testsql.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <memory>

using namespace piecefix;

namespace {

// Reads the F_Code column of each row in the order the statement gives; a statement that fails to
// open yields the single entry "<failed>", so it can never equal an expected list.
QStringList codesOf(const SqlPart &q) {
    QSqlQuery query(Database::db());
    if (!TestSql::open(q.sql, query, q.binds))
        return {QStringLiteral("<failed>")};
    QStringList out;
    while (query.next())
        out << query.value(QStringLiteral("F_Code")).toString();
    return out;
}

} // namespace

// The process picker "产品选择".
class TestGxXz : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db;

    void processes() {
        process("衬衫", "0101", "裁剪", "0.35");
        process("衬衫", "0102", "缝合领口", "0.5");
        process("衬衣", "0201", "裁剪", "0.4", {{"F_UseFlag", 1}}); // stopped, still offered
        process("裤子", "1101", "缝合", "1.2");
        // Decoy code: with % and _ read literally, the prefix "01%" matches only this row, while
        // as wildcards it would also match 0101 and 0102.
        process("裤子", "01%_", "熨烫", "0.1");
    }

private slots:
    void init() {
        db = std::make_unique<TestDb>();
        QVERIFY(db->ok());
    }
    void cleanup() { db.reset(); }

    // The code and the product match from the start, the name anywhere; blank boxes add nothing;
    // typed % and _ are plain characters; the list goes by product and code.
    void filters_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("good");
        QTest::addColumn<QStringList>("found");
        // The name box holds only a space and must add no condition, so all five rows come back,
        // the stopped 0201 among them.
        QTest::newRow("nothing") << ""
                                 << " "
                                 << ""
                                 << QStringList{"衬衣0201", "衬衫0101", "衬衫0102", "裤子01%_", "裤子1101"};
        QTest::newRow("code from the start") << "01"
                                             << ""
                                             << "" << QStringList{"衬衫0101", "衬衫0102", "裤子01%_"};
        QTest::newRow("code with wildcards") << "01%"
                                             << ""
                                             << "" << QStringList{"裤子01%_"};
        QTest::newRow("name anywhere") << ""
                                       << "缝合"
                                       << "" << QStringList{"衬衫0102", "裤子1101"};
        QTest::newRow("product from the start") << ""
                                                << ""
                                                << "衬" << QStringList{"衬衣0201", "衬衫0101", "衬衫0102"};
        // Conditions add up: code 01 leaves 0101, 0102 and 01%_; name containing 裁 leaves 0101;
        // product 衬衫 keeps it.
        QTest::newRow("all three") << "01"
                                   << "裁"
                                   << "衬衫" << QStringList{"衬衫0101"};
        QTest::newRow("stopped process") << "02"
                                         << ""
                                         << "" << QStringList{"衬衣0201"};
    }
    void filters() {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, good);
        QFETCH(QStringList, found);
        processes();
        QCOMPARE(codesOf(gxxz::pickQuery({code, name, good})), found);
    }

    // The dialog returns the chosen process; cancelled, or on an empty list, the process it was
    // opened with. It opens on that process.
    void choosesOrGivesBack() {
        processes();
        const qint64 trousers =
            TestSql::lookupInt("select F_ID from wg_WorkingProduct where F_gxCode = '1101'");
        const qint64 collar =
            TestSql::lookupInt("select F_ID from wg_WorkingProduct where F_gxCode = '0102'");
        // Typing 裤 leaves the two 裤子 rows, ordered 01%_ then 1101, so row 1 is 1101 and Execute
        // must return its F_ID rather than the collar it opened on.
        whenModal<TDlggxXz>([](TDlggxXz *d) {
            QCOMPARE(d->windowTitle(), QString("产品选择"));
            d->cbbGoodName->setEditText("裤");
            QCOMPARE(d->DBGridEh1->rowCount(), 2);
            d->DBGridEh1->setCurrentRow(1);
            d->btnOK->click();
        });
        QCOMPARE(TDlggxXz::Execute(nullptr, collar), trousers);

        whenModal<TDlggxXz>([collar](TDlggxXz *d) {
            QCOMPARE(d->currentId(), collar); // opened on the given process
            d->btnCancel->click();
        });
        QCOMPARE(TDlggxXz::Execute(nullptr, collar), collar);

        // A code that matches nothing empties the grid, and OK then gives back the process the
        // dialog was opened with.
        whenModal<TDlggxXz>([](TDlggxXz *d) {
            d->edtCode->setText("nothing");
            QCOMPARE(d->DBGridEh1->rowCount(), 0);
            d->btnOK->click();
        });
        QCOMPARE(TDlggxXz::Execute(nullptr, collar), collar);

        // the grid keeps its layout under "dlggxxz"
        TDlggxXz d;
        QCOMPARE(d.DBGridEh1->layoutKey(), QString("dlggxxz"));
        // With no filter the first row is 衬衣0201, whose price 0.4 is shown with two places; the
        // product box lists the three distinct products.
        QCOMPARE(d.DBGridEh1->cellText(0, d.DBGridEh1->columnOf("F_Price")), QString("0.40"));
        QCOMPARE(d.cbbGoodName->count(), 3);
        QVERIFY(db->responder.messages.isEmpty());
    }
};

REGISTER_TEST(TestGxXz)
#include "tst_gxxz.moc"
