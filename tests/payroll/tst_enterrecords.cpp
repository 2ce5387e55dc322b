/*
 * Tests the deduction and allowance records of enterrecords against a fresh test database: list
 * queries with date, field and department filters, drop-down values, item code lookup, input and
 * booking checks, insert, guarded update and report templates. Both kinds live in wg_EnterOut and
 * are told apart by F_OperFlag, -1 or 1 as a save writes it. The tests pick a kind by the same
 * sign through kindOf. Most tests seed with records(), which goes through insertRecord, and
 * compare results by F_Mem, which names each seeded record.
 */
#include "core/database.h"
#include "core/dataservices.h"
#include "core/dbaccess.h"
#include "core/dberror.h"
#include "core/report.h"
#include "core/session.h"
#include "payroll/deductionrecords.h"
#include "payroll/payrolltables.h"
#include "support/tablerows.h"
#include "support/testdb.h"
#include "support/testregistry.h"
#include "support/testsql.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <memory>

using namespace enterrecords;

namespace {

const EnterKind &kindOf(int flag) {
    // Any negative flag picks deductions, and zero or above picks allowances. The data rows use -1
    // and 1, the values a save stores.
    return flag < 0 ? deductionKind() : allowanceKind();
}

// The F_Mem of the rows a statement lists, in its order.
QStringList memsOf(const SqlPart &q) {
    QSqlQuery query(Database::db());
    // A statement that fails to open yields the single entry "<failed>". That way the failure
    // cannot pass as an expected empty list.
    if (!TestSql::open(q.sql, query, q.binds))
        return {QStringLiteral("<failed>")};
    QStringList out;
    while (query.next())
        out << query.value(QStringLiteral("F_Mem")).toString();
    return out;
}

bool exec(const QString &sql, const QVariantList &binds = {}) {
    // Keeps only the success flag of Db::exec, for use inside QVERIFY.
    return Db::exec(sql, binds).ok;
}

EnterInput input(const QString &code, const QString &item, const QString &amount, const QDate &date,
                 const QString &mem, const QString &type = {}, const QString &maker = {}) {
    EnterInput in;
    in.code = code;
    // The name follows the trimmed code: " E1 " and "E1" give 张三, and any other code gives 李四.
    // Type and maker default to empty.
    in.name = code.trimmed() == "E1" ? "张三" : "李四";
    in.itemName = item;
    in.type = type;
    in.amount = amount;
    in.makeDate = date;
    in.maker = maker;
    in.mem = mem;
    return in;
}

} // namespace

class TestEnterRecords : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db;

    // Two employees in two departments; deductions d1..d4 and allowances a1..a3.
    void records() {
        QVERIFY(exec("insert into t_employee (F_code, F_name, F_dept) values ('E1', '张三', '一车间'), "
                     "('E2', '李四', '二车间')"));
        // zctype holds deduction types and srtype allowance types. The zctype entry with an empty
        // name must not show up among the type names in dropDowns.
        QVERIFY(exec("insert into t_code (F_type, F_name) values ('zctype', '罚款'), ('srtype', '奖金'), "
                     "('zctype', '')"));
        const EnterKind &out = deductionKind();
        const EnterKind &in = allowanceKind();
        // Every seed gets the same edit date, separate from the make dates. The make dates in list
        // order are d3 Feb 29, d2 Mar 1, d1 Mar 31, d4 Apr 1, and a3 Jan 6, a1 Mar 5, a2 Mar 6. d3
        // also carries a negative amount and a % in its remark.
        const QDate today(2024, 4, 1);
        QVERIFY(insertRecord(out, input("E2", "住宿费", "50", QDate(2024, 3, 31), "d1", "罚款", "王"), "op",
                             today)
                    .isValid());
        QVERIFY(insertRecord(out, input("E1", "伙食费", "120.5", QDate(2024, 3, 1), "d2", "餐费", "赵"), "op",
                             today)
                    .isValid());
        QVERIFY(insertRecord(out, input("E1", "伙食费", "-3", QDate(2024, 2, 29), "d3 100%"), "op", today)
                    .isValid());
        QVERIFY(
            insertRecord(out, input("E2", "伙食费", "9", QDate(2024, 4, 1), "d4"), "op", today).isValid());
        QVERIFY(insertRecord(in, input("E1", "职务津贴", "300", QDate(2024, 3, 5), "a1", "奖金"), "op", today)
                    .isValid());
        QVERIFY(
            insertRecord(in, input("E2", "全勤奖金", "80", QDate(2024, 3, 6), "a2"), "op", today).isValid());
        QVERIFY(
            insertRecord(in, input("E1", "全勤奖金", "1", QDate(2024, 1, 6), "a3"), "op", today).isValid());
    }

private slots:
    void init() {
        db = std::make_unique<TestDb>();
        QVERIFY(db->ok());
    }
    void cleanup() {
        // Clears the report folder that templatesRender sets, so no later test inherits it.
        setReportFolder(QString());
        db.reset();
    }

    void listQuery_data() {
        QTest::addColumn<int>("flag");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("mems");
        // An invalid date here means no bound. A type of -1 means no text field is searched.
        const QDate none;
        QTest::newRow("deductions, all")
            << -1 << none << none << -1 << "" << QStringList{"d3 100%", "d2", "d1", "d4"};
        QTest::newRow("allowances, all") << 1 << none << none << -1 << "" << QStringList{"a3", "a1", "a2"};
        // d2 on Mar 1 and d1 on Mar 31 are both included, so both ends of the range count.
        QTest::newRow("march") << -1 << QDate(2024, 3, 1) << QDate(2024, 3, 31) << -1 << ""
                               << QStringList{"d2", "d1"};
        QTest::newRow("from only") << 1 << QDate(2024, 3, 6) << none << -1 << "" << QStringList{"a2"};
        // The text is trimmed to "2", which is found inside E2, giving d1 and d4.
        QTest::newRow("code contains")
            << -1 << none << none << int(QueryType::EmpCode) << " 2 " << QStringList{"d1", "d4"};
        QTest::newRow("name") << 1 << none << none << int(QueryType::EmpName) << "张"
                              << QStringList{"a3", "a1"};
        QTest::newRow("item starts with")
            << -1 << none << none << int(QueryType::ItemName) << "伙" << QStringList{"d3 100%", "d2", "d4"};
        // 伙 finds 伙食费 but 食 finds nothing, so item names match only at the start.
        QTest::newRow("item not inside")
            << -1 << none << none << int(QueryType::ItemName) << "食" << QStringList{};
        QTest::newRow("type") << 1 << none << none << int(QueryType::ItemType) << "奖" << QStringList{"a1"};
        QTest::newRow("maker") << -1 << none << none << int(QueryType::Maker) << "赵" << QStringList{"d2"};
        // "0%" finds only "d3 100%". As a wildcard pattern it would also match d1..d4.
        QTest::newRow("remarks, % as itself")
            << -1 << none << none << int(QueryType::Remarks) << "0%" << QStringList{"d3 100%"};
        QTest::newRow("empty text matches all")
            << 1 << none << none << int(QueryType::Remarks) << " " << QStringList{"a3", "a1", "a2"};
    }
    void listQuery() {
        QFETCH(int, flag);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(int, type);
        QFETCH(QString, text);
        QFETCH(QStringList, mems);
        records();
        EnterFilter filter;
        // Only valid dates are assigned, so a "none" row leaves that bound at the filter's
        // default.
        if (from.isValid())
            filter.from = from;
        if (to.isValid())
            filter.to = to;
        filter.type = QueryType(type);
        filter.text = text;
        QCOMPARE(memsOf(enterrecords::listQuery(kindOf(flag), filter)), mems);
    }

    // The restriction goes by the employee's current department: moving him moves his records.
    void deptRestriction() {
        records();
        session().CurDeptFlag = 1;
        // Flag 1 restricts to one department named plainly. Flag 2 takes a list of quoted names,
        // and the entry with a doubled apostrophe must not stop the list from matching 二车间.
        session().CurDeptScope = "一车间";
        QCOMPARE(memsOf(enterrecords::listQuery(deductionKind(), {})), QStringList({"d3 100%", "d2"}));
        session().CurDeptFlag = 2;
        session().CurDeptScope = "'二车间','O''Neil'";
        QCOMPARE(memsOf(enterrecords::listQuery(allowanceKind(), {})), QStringList({"a2"}));
        QVERIFY(exec("update t_employee set F_dept = '二车间' where F_code = 'E1'"));
        QCOMPARE(memsOf(enterrecords::listQuery(allowanceKind(), {})), QStringList({"a3", "a1", "a2"}));
    }

    void dropDowns() {
        records();
        // Values come sorted, with 伙食费 ahead of 住宿费, though 住宿费 was saved first.
        QCOMPARE(firstColumn(queryValues(deductionKind(), QueryType::ItemName)),
                 QStringList({"伙食费", "住宿费"}));
        // Only a1 has a type, so the empty types of a2 and a3 are not offered.
        QCOMPARE(firstColumn(queryValues(allowanceKind(), QueryType::ItemType)), QStringList({"奖金"}));
        // Makers offer no values, even though d1 and d2 carry makers.
        QVERIFY(queryValues(deductionKind(), QueryType::Maker).isEmpty());
        // each kind its own dictionary (the delivered entries besides)
        const QStringList outTypes = firstColumn(typeNamesQuery(deductionKind()));
        const QStringList inTypes = firstColumn(typeNamesQuery(allowanceKind()));
        QVERIFY2(outTypes.contains("罚款") && !outTypes.contains("奖金") && !outTypes.contains(""),
                 qPrintable(outTypes.join(',')));
        QVERIFY2(inTypes.contains("奖金") && !inTypes.contains("罚款"), qPrintable(inTypes.join(',')));
        // the in-use template items of the kind's range only
        QVERIFY(
            exec("update Sys_wgcols set F_name = '伙食费' where F_tblName = 'sys' and F_code = 'f_gz204'"));
        QVERIFY(exec("update Sys_wgcols set F_flag = 1 where F_tblName = 'sys' and F_code = 'f_gz204'"));
        QStringList out = firstColumn(itemNamesQuery(deductionKind()));
        QVERIFY2(out.contains("伙食费") && out.contains("住宿费") && !out.contains("其他费用") &&
                     !out.contains("基本工资"),
                 qPrintable(out.join(',')));
        // nor the items the recalculation works out: base, piece-rate and time-rate wage, formulas
        QStringList in = firstColumn(itemNamesQuery(allowanceKind()));
        QVERIFY2(in.contains("职务津贴") && in.contains("伙食费") && !in.contains("住宿费") &&
                     !in.contains("夜餐补贴") && !in.contains("基本工资") && !in.contains("计件工资") &&
                     !in.contains("计时工资") && !in.contains("加班工资"),
                 qPrintable(in.join(',')));
    }

    // The item code comes from the kind's range; a name of another range or none gives no code.
    void itemCodes_data() {
        QTest::addColumn<int>("flag");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        // Deduction items resolve to f_gz3xx codes and allowance items to f_gz2xx codes. A
        // deduction item looked up as an allowance, like 住宿费 with flag 1, yields no code.
        QTest::newRow("deduction") << -1 << "住宿费"
                                   << "f_gz301";
        QTest::newRow("trimmed") << -1 << " 伙食费 "
                                 << "f_gz300";
        QTest::newRow("item not in use still found") << -1 << "其他费用"
                                                     << "f_gz302";
        QTest::newRow("allowance") << 1 << "职务津贴"
                                   << "f_gz201";
        QTest::newRow("other range") << 1 << "住宿费"
                                     << "";
        QTest::newRow("piece-rate wage") << 1 << "计件工资"
                                         << "";
        QTest::newRow("base wage") << 1 << "基本工资"
                                   << "";
        QTest::newRow("item with a formula") << 1 << "加班工资"
                                             << "";
        QTest::newRow("unknown") << -1 << "停车费"
                                 << "";
        QTest::newRow("blank") << -1 << "  "
                               << "";
    }
    void itemCodes() {
        QFETCH(int, flag);
        QFETCH(QString, name);
        QFETCH(QString, code);
        // Lower-cased so the stored code's case does not matter.
        QCOMPARE(itemCodeOf(kindOf(flag), name).toLower(), code);
    }

    void badInput_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QDate>("date");
        // An accepted row has field -1 and an empty message.
        QTest::addColumn<int>("field"); // -1: accepted
        QTest::addColumn<QString>("message");
        const QDate d(2024, 3, 1);
        QTest::newRow("no employee") << " "
                                     << "伙食费"
                                     << "5" << d << int(EnterField::Code) << "员工编码不能为空，请输入！";
        QTest::newRow("no item") << "E1"
                                 << ""
                                 << "5" << d << int(EnterField::Item) << "项目名称不能为空，请选择！";
        QTest::newRow("not a number")
            << "E1"
            << "伙食费"
            << "5元" << d << int(EnterField::Amount) << "金额必须是数字，请重新输入！";
        QTest::newRow("empty amount") << "E1"
                                      << "伙食费"
                                      << "" << d << int(EnterField::Amount) << "金额必须是数字，请重新输入！";
        QTest::newRow("zero") << "E1"
                              << "伙食费"
                              << "0.00" << d << int(EnterField::Amount) << "金额不能为0，请输入发生金额！";
        // 0.00004 counts as zero, consistent with amounts being kept at four decimals, as
        // saveAndEdit's 12.3450 shows.
        QTest::newRow("rounds to zero")
            << "E1"
            << "伙食费"
            << "0.00004" << d << int(EnterField::Amount) << "金额不能为0，请输入发生金额！";
        QTest::newRow("no date") << "E1"
                                 << "伙食费"
                                 << "5" << QDate() << int(EnterField::Date) << "日期不能为空，请输入！";
        QTest::newRow("negative accepted") << "E1"
                                           << "伙食费"
                                           << "-5" << d << -1 << "";
        // checkInput accepts an unknown item and a thousands separator. Whether an item can be
        // booked is checkBooking's question.
        QTest::newRow("unknown item accepted") << "E1"
                                               << "停车费"
                                               << "1,234.5" << d << -1 << "";
    }
    void badInput() {
        QFETCH(QString, code);
        QFETCH(QString, item);
        QFETCH(QString, amount);
        QFETCH(QDate, date);
        QFETCH(int, field);
        QFETCH(QString, message);
        // No records() call: checkInput works on the input alone. An accepted input maps to -1 and
        // an empty message.
        const std::optional<EnterProblem> problem = checkInput(input(code, item, amount, date, "m"));
        QCOMPARE(problem ? int(problem->field) : -1, field);
        QCOMPARE(problem ? problem->message : QString(), message);
    }

    // A record that could never be booked is refused, naming the field: an employee code that is
    // not in the register, an item outside the kind's range, and an item the recalculation works
    // out itself. The register's name comes with a code that is found.
    void bookingRefusals_data() {
        QTest::addColumn<int>("flag");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("field"); // -1: accepted
        QTest::addColumn<QString>("message");
        // For accepted rows, message holds the register name expected through the out-parameter. "
        // e2 " is found trimmed and regardless of case, yielding 李四.
        QTest::newRow("known code and item") << -1 << "E1"
                                             << "伙食费" << -1 << "张三";
        QTest::newRow("code in another case") << 1 << " e2 "
                                              << "职务津贴" << -1 << "李四";
        QTest::newRow("unknown code") << -1 << "E9"
                                      << "伙食费" << int(EnterField::Code)
                                      << "员工工号“E9”在职工档案中不存在，记录无法计入工资表；请输入正确的工"
                                         "号，或按回车从员工列表中选择！";
        QTest::newRow("item of the other kind")
            << -1 << "E1"
            << "职务津贴" << int(EnterField::Item)
            << "“职务津贴”不是应扣项目，记录无法计入工资表；请从项目名称列表中选择！";
        QTest::newRow("no wage item") << 1 << "E1"
                                      << "停车费" << int(EnterField::Item)
                                      << "“停车费”不是应发项目，记录无法计入工资表；请从项目名称列表中选择！";
        QTest::newRow("piece-rate wage") << 1 << "E1"
                                         << "计件工资" << int(EnterField::Item)
                                         << "“计件工资”由系统计算（基本工资、计件工资、计时工资和按公式计算的"
                                            "项目），不能记入应发记录，请选择其他项目！";
        QTest::newRow("item with a formula") << 1 << "E2"
                                             << "加班工资" << int(EnterField::Item)
                                             << "“加班工资”由系统计算（基本工资、计件工资、计时工资和按公式计"
                                                "算的项目），不能记入应发记录，请选择其他项目！";
    }
    void bookingRefusals() {
        QFETCH(int, flag);
        QFETCH(QString, code);
        QFETCH(QString, item);
        QFETCH(int, field);
        QFETCH(QString, message);
        // records() puts E1 and E2 in t_employee so that the known codes resolve.
        records();
        QString name;
        const std::optional<EnterProblem> problem =
            checkBooking(kindOf(flag), input(code, item, "5", QDate(2024, 3, 1), "m"), &name);
        QCOMPARE(problem ? int(problem->field) : -1, field);
        // With no problem, the out-parameter name is compared instead of a message.
        QCOMPARE(problem ? problem->message : name, message);
    }

    // Records of codes no longer in the register are listed, marked, also to an operator
    // restricted to one department, so that none is hidden for ever.
    void unregisteredRecordsListed() {
        records();
        // Inserted directly, past checkBooking, with code E9 absent from t_employee and an empty
        // name.
        QVERIFY(
            exec("insert into wg_EnterOut (F_Code, F_Name, F_Itemcode, F_ItemName, F_OperFlag, F_Price, "
                 "F_MakeDate, F_Mem) values ('E9', '', 'f_gz300', '伙食费', -1, 8, '2024-03-02', 'gone')"));
        // Collects the F_Mem of the rows the query marks with F_Unregistered = 1.
        const auto marked = [](const SqlPart &q) {
            QSqlQuery query(Database::db());
            QStringList out;
            if (TestSql::open(q.sql, query, q.binds))
                while (query.next())
                    if (query.value("F_Unregistered").toInt() == 1)
                        out << query.value("F_Mem").toString();
            return out;
        };
        // "gone", made on Mar 2, sorts between d2 (Mar 1) and d1 (Mar 31).
        QCOMPARE(memsOf(enterrecords::listQuery(deductionKind(), {})),
                 QStringList({"d3 100%", "d2", "gone", "d1", "d4"}));
        QCOMPARE(marked(enterrecords::listQuery(deductionKind(), {})), QStringList{"gone"});
        session().CurDeptFlag = 1;
        session().CurDeptScope = "一车间";
        // Under the 一车间 scope, E1's d3 and d2 remain, and the unregistered record is still listed.
        QCOMPARE(memsOf(enterrecords::listQuery(deductionKind(), {})),
                 QStringList({"d3 100%", "d2", "gone"}));
        // Leaves the session unrestricted again.
        session().CurDeptFlag = 0;
        session().CurDeptScope.clear();
    }

    // What a save writes, for both kinds; an edit keeps the flag.
    void saveAndEdit_data() {
        QTest::addColumn<int>("flag");
        QTest::newRow("deduction") << -1;
        QTest::newRow("allowance") << 1;
    }
    void saveAndEdit() {
        QFETCH(int, flag);
        const EnterKind &kind = kindOf(flag);
        const QString item = flag < 0 ? "住宿费" : "职务津贴";
        const QString code = flag < 0 ? "f_gz301" : "f_gz201";
        // The input is padded with blanks. Code, item, type and maker are stored trimmed while the
        // remark keeps its blanks. The name comes from the register, and the operator and edit
        // date come from the arguments.
        const QVariant key = insertRecord(
            kind, input(" E1 ", " " + item, "12.345", QDate(2024, 3, 9), " 备注 ", " 类 ", " 王 "), "管理员",
            QDate(2024, 3, 10));
        QVERIFY(key.isValid());
        TableRow row(enterRecordTable());
        QVERIFY(loadRow(enterRecordTable(), key, &row));
        QCOMPARE(row.text("F_Code"), QString("E1"));
        QCOMPARE(row.text("F_Name"), QString("张三"));
        QCOMPARE(row.text("F_Itemcode").toLower(), code);
        QCOMPARE(row.text("F_ItemName"), item);
        QCOMPARE(row.text("F_Type"), QString("类"));
        QCOMPARE(row.text("F_Maker"), QString("王"));
        QCOMPARE(row.text("F_Mem"), QString(" 备注 "));
        QCOMPARE(row.text("F_OperName"), QString("管理员"));
        QCOMPARE(row.integer("F_OperFlag"), qint64(flag));
        QCOMPARE(row.date("F_MakeDate"), QDate(2024, 3, 9));
        QCOMPARE(row.date("F_EditDate"), QDate(2024, 3, 10));
        // 12.345 reads back as 12.3450 at four decimals.
        QCOMPARE(Money::fromVariant(row.value("F_Price"))->toString(4), QString("12.3450"));

        // 停车费 has a code in neither range, so the edited row stores an empty F_Itemcode. The flag
        // stays the kind's, and the new operator 甲 replaces 管理员.
        const UpdateOutcome out = updateRecord(kind, input("E2", "停车费", "-7", QDate(2024, 3, 11), "改"),
                                               row, "甲", QDate(2024, 3, 12));
        QCOMPARE(out, UpdateOutcome::Updated);
        TableRow after(enterRecordTable());
        QVERIFY(loadRow(enterRecordTable(), key, &after));
        QCOMPARE(after.text("F_Code"), QString("E2"));
        QCOMPARE(after.text("F_Itemcode"), QString());
        QCOMPARE(after.integer("F_OperFlag"), qint64(flag));
        QCOMPARE(Money::fromVariant(after.value("F_Price"))->toString(2), QString("-7.00"));
        QCOMPARE(after.text("F_OperName"), QString("甲"));

        // Deleting by the returned key removes the only row, so the key is the record's F_ID.
        QVERIFY(TestSql::exec("delete from wg_EnterOut where F_ID = ?", {key.toLongLong()}));
        QCOMPARE(firstColumn({"select count(*) from wg_EnterOut", {}}), QStringList({"0"}));
    }

    // An edit over a record another workstation saved or deleted in between writes nothing.
    void guardedEdit_data() {
        QTest::addColumn<QString>("other");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("errorKind");
        QTest::newRow("changed") << "update wg_EnterOut set F_Price = 99" << int(UpdateOutcome::Changed)
                                 << int(DbError::Stale);
        QTest::newRow("deleted") << "delete from wg_EnterOut" << int(UpdateOutcome::Deleted)
                                 << int(DbError::Vanished);
    }
    void guardedEdit() {
        QFETCH(QString, other);
        QFETCH(int, outcome);
        QFETCH(int, errorKind);
        const QVariant key = insertRecord(deductionKind(), input("E1", "伙食费", "5", QDate(2024, 3, 9), "m"),
                                          "op", QDate(2024, 3, 9));
        // The row as read before the other workstation acts. updateRecord compares against it to
        // detect the change or the deletion.
        TableRow asRead(enterRecordTable());
        QVERIFY(loadRow(enterRecordTable(), key, &asRead));
        {
            QSqlDatabase ws = db->otherWorkstation("ws2");
            QSqlQuery q(ws);
            QVERIFY2(q.exec(other), qPrintable(q.lastError().text()));
        }
        TestDb::closeWorkstation("ws2");
        DbError error;
        // A changed row gives Changed with a Stale error, and a deleted row gives Deleted with a
        // Vanished error. In both cases no row with the remark "mine" may exist.
        QCOMPARE(int(updateRecord(deductionKind(), input("E1", "伙食费", "6", QDate(2024, 3, 9), "mine"),
                                  asRead, "op", QDate(2024, 3, 9), &error)),
                 outcome);
        QCOMPARE(int(error.kind), errorKind);
        QCOMPARE(firstColumn({"select count(*) from wg_EnterOut where F_Mem = 'mine'", {}}),
                 QStringList({"0"}));
    }

    // The vouchers and lists of both kinds render over the listed records.
    void templatesRender_data() {
        QTest::addColumn<int>("flag");
        QTest::addColumn<bool>("voucher");
        QTest::addColumn<QStringList>("texts");
        // Fragments that must appear in the HTML. The voucher checks d1's data although d1 is
        // third in list order. The deduction list total is 50 + 120.5 - 3 + 9 = 176.50 over 4
        // records, and the allowance total is 300 + 80 + 1 = 381.00 over 3. Amounts appear with
        // two decimals and in capital-number words.
        QTest::newRow("deduction voucher")
            << -1 << true
            << QStringList{"员工工资代扣凭证", "应扣项目",   "住宿费",          "李四", "50.00", "伍拾零元整",
                           "负责人：王",       "2024-03-31", "page-break-after"};
        QTest::newRow("deduction list") << -1 << false << QStringList{"员工应扣项目统计列表",
                                                                      "统计日期",
                                                                      "支出日期",
                                                                      "伙食费",
                                                                      "120.50",
                                                                      "合计：4 条记录",
                                                                      "176.50",
                                                                      "壹佰柒拾陆元伍角零分"};
        QTest::newRow("allowance voucher")
            << 1 << true
            << QStringList{"员工工资应发凭证", "应发项目", "职务津贴", "300.00", "叁佰零拾零元整"};
        QTest::newRow("allowance list")
            << 1 << false << QStringList{"员工应发项目统计列表", ">日期<", "全勤奖金",
                                         "合计：3 条记录",       "381.00", "叁佰捌拾壹元整"};
    }
    void templatesRender() {
        QFETCH(int, flag);
        QFETCH(bool, voucher);
        QFETCH(QStringList, texts);
        records();
        const EnterKind &kind = kindOf(flag);
        const SqlPart q = enterrecords::listQuery(kind, {});
        QSqlQuery query(Database::db());
        QVERIFY(TestSql::open(q.sql, query, q.binds));
        // The data set is built from the same list query the screen uses, so the templates render
        // over the listed rows.
        ReportDataSet set = ReportDataSet::fromQuery(query);
        set.showKinds(enterRecordTable());
        // Templates are looked up in the Qr folder beside the test executable; cleanup clears this
        // setting.
        setReportFolder(QDir(QCoreApplication::applicationDirPath()).filePath("Qr"));
        const QString path = reportTemplatePath(voucher ? kind.voucherTemplate : kind.listTemplate);
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        QString error;
        // The variable callback answers only memoDate, and any other name gets an invalid
        // QVariant. The render must leave error empty.
        const QString html = renderReport(
            path, ReportData(set),
            [](const QString &name) {
                return name == "memoDate" ? QVariant("统计日期：2024-03-01 至 2024-03-31") : QVariant();
            },
            &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        for (const QString &text : texts)
            QVERIFY2(html.contains(text), qPrintable(text));
    }
};

// The class is declared in this .cpp with Q_OBJECT, so the generated moc file is included at the
// end.
REGISTER_TEST(TestEnterRecords)
#include "tst_enterrecords.moc"
