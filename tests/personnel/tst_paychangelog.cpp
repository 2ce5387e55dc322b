#include "core/dbaccess.h"
#include "personnel/archivequery.h"
#include "personnel/employeestore.h"
#include "personnel/subrecords.h"
#include "support/tablerows.h"
#include "support/testdb.h"
#include "support/testregistry.h"
#include "support/testsql.h"

#include <QTest>

namespace {

// The log's entries as "kind|name|field|old|new", oldest first.
QStringList entries() {
    return joinedRows("select F_Kind, F_RecName, F_Field, F_Old, F_New from sys_ChangeLog order by F_ID");
}

} // namespace

// The fields of an employee that pay depends on are logged by every way they change: the
// editor's save, a transfer, the archive grid's department, a new and a deleted employee; other
// fields are not, and a change refused or rolled back leaves no entry.
class TestPayChangeLog : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db;
    qint64 id = 0;
private slots:
    void init() {
        db = std::make_unique<TestDb>();
        QVERIFY(db->ok());
        empstore::Employee e;
        e.set("F_code", "E1");
        e.set("F_name", "张三");
        e.set("F_dept", "一车间");
        e.set("F_gongZI", "3000");
        e.set("F_useFlag", 0);
        id = empstore::insert(e);
        QVERIFY(id > 0);
    }
    void cleanup() { db.reset(); }

    void addedAndChanged() {
        QCOMPARE(entries(),
                 QStringList{
                     "新增员工|E1 张三||"
                     "|员工编号：E1；员工名称：张三；部门：一车间；基本工资：3000；离职否：否；社保基数：0；"
                     "公积金基数：0；缴公积金：否；6万元减除：否；非银联卡：否"});
        Db::exec("delete from sys_ChangeLog");
        empstore::Employee read;
        QVERIFY(empstore::load(id, &read));
        empstore::Employee changed = read;
        changed.set("F_gongZI", "3200.5");
        changed.set("F_gongziCode", "6222020200112233445");
        changed.set("F_movePhone", "13800000000"); // not a pay field
        changed.set("F_SIBase", "4500");
        QVERIFY(empstore::update(changed, read));
        QCOMPARE(entries(), (QStringList{"修改员工档案|E1 张三|基本工资|3000|3200.5",
                                         "修改员工档案|E1 张三|工资卡号||6222020200112233445",
                                         "修改员工档案|E1 张三|社保基数|0|4500"}));
        // the same save again: another workstation changed the row meanwhile, refused, no entry
        QVERIFY(!empstore::update(changed, read));
        QCOMPARE(entries().size(), 3);
    }

    void transferGridAndDeletion() {
        Db::exec("delete from sys_ChangeLog");
        QVERIFY(subrec::applyTransfer(id, "二车间", "组长", "DA-1"));
        QCOMPARE(entries(),
                 (QStringList{"员工调动|E1 张三|部门|一车间|二车间", "员工调动|E1 张三|职务||组长"}));
        QVERIFY(!subrec::applyTransfer(id + 100, "二车间", "组长", "")); // no such employee
        QCOMPARE(entries().size(), 2);
        QVERIFY(hrm::setEmployeeDept(id, "三车间", {{"F_dept", "二车间"}}));
        QCOMPARE(entries().last(), QString("修改员工档案|E1 张三|部门|二车间|三车间"));
        DbError error;
        QVERIFY(hrm::deleteEmployee(id, &error));
        QCOMPARE(entries().last(),
                 QString("删除员工|E1 张三||员工编号：E1；员工名称：张三；部门：三车间；职务：组长；"
                         "基本工资：3000；离职否：否；社保基数：0；公积金基数：0；缴公积金：否；6万元减除：否"
                         "；非银联卡：否|"));
    }

    // An entry that cannot be written takes its change back with it.
    void failedEntryRollsTheChangeBack() {
        empstore::Employee read;
        QVERIFY(empstore::load(id, &read));
        empstore::Employee changed = read;
        changed.set("F_gongZI", "9999");
        QVERIFY(failWhen("no_log", "before insert", "sys_ChangeLog", "", "logged"));
        QVERIFY(!empstore::update(changed, read));
        QVERIFY(!subrec::applyTransfer(id, "二车间", "", ""));
        QVERIFY(stopFailing("no_log", "sys_ChangeLog"));
        QCOMPARE(TestSql::lookupStr("select F_dept || '|' || cast(F_gongZI as integer) from t_employee"),
                 QString("一车间|3000"));
        QCOMPARE(entries().size(), 1); // the employee's own entry of being added
    }
};

REGISTER_TEST(TestPayChangeLog)
#include "tst_paychangelog.moc"
