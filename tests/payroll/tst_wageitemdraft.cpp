#include "core/dbaccess.h"
#include "payroll/wageitemdraft.h"
#include "support/tablerows.h"
#include "support/testdb.h"
#include "support/testregistry.h"
#include "support/testsql.h"

#include <QSqlQuery>
#include <QTest>
#include <memory>

namespace {

QString stored(const QString &field, const QString &code) {
    return TestSql::lookupStr(
        QStringLiteral("select %1 from Sys_wgcols where F_tblName = 'sys' and F_code = ?").arg(field),
        {code});
}

const QString kPay = QStringLiteral("“应发工资”（f_gz116）");
const QString kOvertime = QStringLiteral("“加班工资”（f_gz207）");

} // namespace

// The template item set with the clerk's pending changes: kept in memory, checked, written in
// one transaction without overwriting another workstation's change.
class TestWageItemDraft : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db;

private slots:
    void init() {
        db = std::make_unique<TestDb>();
        QVERIFY(db->ok());
    }
    void cleanup() { db.reset(); }

    // Pending values show in the rows and are written only by apply; a value set back to the
    // stored one is no change any more.
    void changesWaitForApply() {
        WageItemDraft d;
        QVERIFY(d.load(nullptr));
        QCOMPARE(d.rows().size(), 70);
        QCOMPARE(d.rowsOfKind(WageItem::Text).size(), 10);
        QCOMPARE(d.rowsOfKind(WageItem::Payable).first().code, QString("f_gz200"));
        QVERIFY(d.set("f_gz203", "F_Name", "夜班补贴"));
        QVERIFY(d.set("F_GZ203", "f_flag", "是"));
        QVERIFY(d.set("f_gz119", "F_Expression", "f_gz116 - f_gz118 - 1"));
        QVERIFY(d.set("f_gz300", "F_ReadOnly", 1));
        QVERIFY(d.set("f_gz300", "F_ReadOnly", 0)); // back as stored
        QVERIFY(!d.set("f_gz999", "F_Name", "x"));
        QVERIFY(!d.set("f_gz203", "F_width", 9)); // not edited here
        QCOMPARE(d.pendingCodes(), (QStringList{"f_gz119", "f_gz203"}));
        QCOMPARE(d.row("f_gz203").name, QString("夜班补贴"));
        QVERIFY(d.row("f_gz203").inUse);
        QCOMPARE(stored("F_name", "f_gz203"), QString("夜餐补贴"));

        DbError error;
        QVERIFY(d.apply(&error));
        QVERIFY(!d.hasPendingChanges());
        QCOMPARE(stored("F_name", "f_gz203"), QString("夜班补贴"));
        QCOMPARE(stored("F_flag", "f_gz203"), QString("1"));
        QCOMPARE(stored("F_expression", "f_gz119"), QString("f_gz116 - f_gz118 - 1"));
        QCOMPARE(stored("F_readonly", "f_gz300"), QString("0"));
        QCOMPARE(d.storedRows().at(23).name, QString("夜班补贴")); // read again
        // the change log has what pay depends on, the read-only flag set back is no change
        QCOMPARE(joinedRows("select F_Kind, F_RecKey, F_RecName, F_Field, F_Old, F_New from sys_ChangeLog "
                            "order by F_ID"),
                 (QStringList{"修改工资项目|f_gz119|“税后工资”（f_gz119）|计算工式|(f_gz116-f_gz118)|"
                              "f_gz116 - f_gz118 - 1",
                              "修改工资项目|f_gz203|“夜餐补贴”（f_gz203）|有效|否|是",
                              "修改工资项目|f_gz203|“夜餐补贴”（f_gz203）|项目名称|夜餐补贴|夜班补贴"}));
    }

    // "计件工资" keeps its name and formula; whether it is in use may change.
    void pieceWageKeepsNameAndFormula() {
        WageItemDraft d;
        QVERIFY(d.load(nullptr));
        QString refusal;
        QVERIFY(!d.set("f_gz205", "F_name", "计件", &refusal));
        QCOMPARE(refusal, QString("“计件工资”是内定栏目，系统自动计算，不得修改名称和公式。"));
        QVERIFY(!d.set("f_gz205", "F_expression", "1", &refusal));
        QVERIFY(d.set("f_gz205", "F_flag", false, &refusal));
        QVERIFY(refusal.isEmpty());
        QCOMPARE(d.pendingCodes(), QStringList{"f_gz205"});
    }

    // Another workstation changed an item since it was read: nothing is written, the message
    // names the item, and the pending changes stay.
    void anotherWorkstationsChangeIsKept() {
        WageItemDraft d;
        QVERIFY(d.load(nullptr));
        QVERIFY(d.set("f_gz200", "F_name", "底薪"));
        QVERIFY(d.set("f_gz201", "F_name", "岗位津贴"));
        {
            QSqlDatabase c = db->otherWorkstation(QStringLiteral("other"));
            QVERIFY(c.isOpen());
            QSqlQuery q(c);
            QVERIFY(q.exec(
                "update Sys_wgcols set F_name = '职务补贴' where F_tblName = 'sys' and F_code = 'f_gz201'"));
        }
        TestDb::closeWorkstation(QStringLiteral("other"));
        DbError error;
        QString code;
        QVERIFY(!d.apply(&error, &code));
        QCOMPARE(code, QString("f_gz201"));
        QCOMPARE(error.kind, DbError::Stale);
        QVERIFY2(error.cause().startsWith("工资项目“职务津贴”（f_gz201）在您读取之后已被其他用户修改。"),
                 qPrintable(error.cause()));
        QCOMPARE(stored("F_name", "f_gz200"), QString("基本工资")); // rolled back
        QCOMPARE(stored("F_name", "f_gz201"), QString("职务补贴"));
        QCOMPARE(d.pendingCodes(), (QStringList{"f_gz200", "f_gz201"}));
        // a change of another column of the same row is no conflict
        WageItemDraft fresh;
        QVERIFY(fresh.load(nullptr));
        QVERIFY(fresh.set("f_gz201", "F_readonly", true));
        QVERIFY(TestSql::exec("update Sys_wgcols set F_width = 99 where F_code = 'f_gz201'"));
        QVERIFY(fresh.apply(&error));
    }

    // The verdict: the first changed formula with a fault, or a formula of an item newly in
    // use; warnings only for what the changes bring.
    void verdict() {
        WageItemDraft d;
        QVERIFY(d.load(nullptr));
        QVERIFY(d.verify().ok());
        QVERIFY(d.verify().warnings.isEmpty());
        // a stored formula that cannot run is refused once its item is taken into use
        QVERIFY(TestSql::exec("update Sys_wgcols set F_expression = 'f_gz100 *' where F_code = 'f_gz206'"));
        QVERIFY(d.load(nullptr));
        QVERIFY(d.verify().ok()); // not in use: the recalculation never runs it
        QVERIFY(d.set("f_gz206", "F_flag", true));
        WageItemVerdict v = d.verify();
        QCOMPARE(v.code, QString("f_gz206"));
        QCOMPARE(v.fault, QString("“考勤工资”（f_gz206）的公式末尾缺少运算数。"));
        QVERIFY(d.set("f_gz206", "F_flag", false));
        // overtime pay calculated after the income and pay after deductions, which read it
        QVERIFY(d.set("f_gz207", "F_caluOrder", 400));
        v = d.verify();
        QVERIFY(v.ok());
        const QString income = QStringLiteral("“本期收入”（f_gz104）");
        QCOMPARE(v.warnings, (QStringList{income + "读取的" + kOvertime + "在它之后才计算，计算" + income +
                                              "时用的是" + kOvertime + "原来的值。",
                                          kPay + "读取的" + kOvertime + "在它之后才计算，计算" + kPay +
                                              "时用的是" + kOvertime + "原来的值。"}));
        // checks use the pending set: the order change is seen by a formula check too
        QCOMPARE(d.checkFormula("f_gz116", "f_gz207").warnings.size(), 1);
    }

    // After another window wrote the orders, they are read again without losing changes.
    void ordersReadAgain() {
        WageItemDraft d;
        QVERIFY(d.load(nullptr));
        QVERIFY(d.set("f_gz201", "F_name", "岗位津贴"));
        QVERIFY(d.set("f_gz202", "F_caluOrder", 50));
        QVERIFY(
            TestSql::exec("update Sys_wgcols set F_caluOrder = 50, F_order = 60 where F_code = 'f_gz202'"));
        DbError error;
        QVERIFY(d.reloadOrders(&error));
        QCOMPARE(d.row("f_gz202").order, 60);
        QCOMPARE(d.pendingCodes(), QStringList{"f_gz201"});
    }
};

REGISTER_TEST(TestWageItemDraft)
#include "tst_wageitemdraft.moc"
