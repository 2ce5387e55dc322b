#include "piecefixtures.h"

#include "core/changelog.h"
#include "core/database.h"
#include "core/session.h"
#include "core/sqldialect.h"
#include "core/tabledesc.h"
#include "core/transaction.h"
#include "payroll/deductionrecords.h"
#include "payroll/monthwage.h"
#include "payroll/payrolltables.h"
#include "payroll/piecerecords.h"
#include "payroll/taxsettings.h"
#include "payroll/wageitems.h"
#include "payroll/wagemonth.h"
#include "support/tablerows.h"
#include "support/testdb.h"
#include "support/testregistry.h"
#include "support/testsql.h"

#include <QSemaphore>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <memory>
#include <thread>

using namespace piecefix;
using wagemonth::Created;
using wagemonth::Source;

namespace {

const QString kKey = QStringLiteral("202403");

qint64 person(const QString &code, const QString &name, const QString &dept, const QString &wage,
              const QString &bank, bool left = false) {
    return insert("t_employee", {{"F_code", code},
                                 {"F_name", name},
                                 {"F_dept", dept},
                                 {"F_gongZI", Money::parse(wage)->toSqlValue()},
                                 {"F_gongziCode", bank},
                                 {"F_useFlag", left ? 1 : 0}});
}

qint64 timeRecord(const QString &date, const QString &code, const QString &total) {
    return insert(
        "wg_ShengChanJSrec",
        {{"F_SCdate", date}, {"F_EmpCode", code}, {"F_totalprice", Money::parse(total)->toSqlValue()}});
}

qint64 enterOut(const QString &date, const QString &code, const QString &item, const QString &price) {
    return insert("wg_EnterOut", {{"F_MakeDate", date},
                                  {"F_Code", code},
                                  {"F_Itemcode", item},
                                  {"F_OperFlag", item.startsWith("f_gz3") ? -1 : 1},
                                  {"F_Price", Money::parse(price)->toSqlValue()}});
}

// Gives a template item a formula, in use, at calculation order.
void formula(const QString &code, const QString &expression, int order) {
    QVERIFY(Db::exec("update Sys_wgcols set F_expression = ?, F_flag = 1, F_caluOrder = ? "
                     "where F_tblName = 'sys' and F_code = ?",
                     {expression, order, code})
                .ok);
}

wagemonth::NewMonth month(Source source, const QString &key = kKey) {
    wagemonth::NewMonth nm;
    nm.key = key;
    nm.from = QDate(2024, 3, 1);
    nm.to = QDate(2024, 3, 31);
    nm.source = source;
    nm.creator = QStringLiteral("管理员");
    nm.createdAt = QDateTime(QDate(2024, 4, 2), QTime(9, 30, 5));
    return nm;
}

// An item of an employee's wage row in a month, as four-place text.
QString item(const QString &code, const QString &column, const QString &key = kKey) {
    const Db::Lookup l =
        Db::lookup(QStringLiteral("select %1 from wg_salaryREC where F_Month = ? and F_Code = ?").arg(column),
                   {key, code});
    return l.found() ? Money::fromVariant(l.value).value_or(Money::invalid()).toString(4)
                     : QStringLiteral("<none>");
}

void setItem(const QString &code, const QString &column, const QString &value) {
    QVERIFY(Db::exec(
                QStringLiteral("update wg_salaryREC set %1 = ? where F_Month = ? and F_Code = ?").arg(column),
                {Money::parse(value)->toSqlValue(), kKey, code})
                .ok);
}

// The month's wage rows as "code|name|dept|bank", sorted.
QStringList wageRows(const QString &key = kKey) {
    QList<QVariantList> rows;
    Db::readAll("select F_Code, F_Name, F_Dept, F_Bank from wg_salaryREC where F_Month = ?", {key}, &rows);
    QStringList out;
    for (const QVariantList &r : rows)
        out << QStringLiteral("%1|%2|%3|%4")
                   .arg(r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString());
    out.sort();
    return out;
}

int count(const QString &sql, const QVariantList &binds = {}) {
    return Db::lookup(sql, binds).value.toInt();
}

} // namespace

// Creating a monthly wage table and recalculating it.
class TestWageMonth : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db;

private slots:
    void init() {
        db = std::make_unique<TestDb>();
        QVERIFY(db->ok());
    }
    void cleanup() { db.reset(); }

    void monthKeys_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("valid");
        QTest::newRow("march") << "202403" << true;
        QTest::newRow("december") << "199912" << true;
        QTest::newRow("one-digit month") << "20243" << false;
        QTest::newRow("month 13") << "202413" << false;
        QTest::newRow("month 00") << "202400" << false;
        QTest::newRow("letters") << "2024ab" << false;
        QTest::newRow("seven characters") << "2024031" << false;
        QTest::newRow("before 1900") << "189912" << false;
        QTest::newRow("blank") << "" << false;
    }
    // A key is four-digit year and two-digit month; a bad key creates nothing.
    void monthKeys() {
        QFETCH(QString, key);
        QFETCH(bool, valid);
        QCOMPARE(wagemonth::isMonthKey(key), valid);
        if (valid)
            return;
        wagemonth::NewMonth nm = month(Source::Register, key);
        const Created c = wagemonth::createMonth(nm);
        QCOMPARE(c.status, Created::BadKey);
        QVERIFY(!c.message.isEmpty());
        QCOMPARE(count("select count(*) from wg_Month"), 0);
        QCOMPARE(wagemonth::monthKey(2024, 3), QString("202403"));
        QCOMPARE(wagemonth::addMonths("202412", 1), QString("202501"));
        QCOMPARE(wagemonth::addMonths("202401", -1), QString("202312"));
        QCOMPARE(wagemonth::addMonths("202403", 12), QString("202503"));
    }

    void periodRefusals_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<int>("status");
        QTest::newRow("end before begin")
            << QDate(2024, 3, 31) << QDate(2024, 3, 30) << int(Created::BadPeriod);
        QTest::newRow("no end") << QDate(2024, 3, 1) << QDate() << int(Created::BadPeriod);
        QTest::newRow("no begin") << QDate() << QDate(2024, 3, 1) << int(Created::BadPeriod);
        QTest::newRow("one day") << QDate(2024, 3, 5) << QDate(2024, 3, 5) << int(Created::Done);
    }
    void periodRefusals() {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(int, status);
        wagemonth::NewMonth nm = month(Source::Register);
        nm.from = from;
        nm.to = to;
        const Created c = wagemonth::createMonth(nm);
        QCOMPARE(int(c.status), status);
        QCOMPARE(count("select count(*) from wg_Month"), status == Created::Done ? 1 : 0);
        QCOMPARE(count("select count(*) from Sys_wgcols where F_tblName = ?", {kKey}),
                 status == Created::Done ? 70 : 0);
    }

    // The tax month: the month after the wage month unless chosen, the wage month itself up to
    // twelve months after it; another is refused and nothing is written.
    void taxMonths_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("stored"); // empty: refused
        QTest::newRow("default") << "202403"
                                 << ""
                                 << "202404";
        QTest::newRow("default over the year's end") << "202412"
                                                     << ""
                                                     << "202501";
        QTest::newRow("paid in the wage month") << "202403"
                                                << "202403"
                                                << "202403";
        QTest::newRow("twelve months later") << "202403"
                                             << "202503"
                                             << "202503";
        QTest::newRow("before the wage month") << "202403"
                                               << "202402"
                                               << "";
        QTest::newRow("thirteen months later") << "202403"
                                               << "202504"
                                               << "";
        QTest::newRow("not a month") << "202403"
                                     << "2024-04"
                                     << "";
        QTest::newRow("month 13") << "202403"
                                  << "202413"
                                  << "";
    }
    void taxMonths() {
        QFETCH(QString, key);
        QFETCH(QString, chosen);
        QFETCH(QString, stored);
        wagemonth::NewMonth nm = month(Source::Register, key);
        nm.taxMonth = chosen;
        const Created c = wagemonth::createMonth(nm);
        if (stored.isEmpty()) {
            QCOMPARE(c.status, Created::BadKey);
            QVERIFY2(c.message.contains(QStringLiteral("税款所属月份")), qPrintable(c.message));
            QCOMPARE(count("select count(*) from wg_Month"), 0);
            return;
        }
        QVERIFY2(c.ok(), qPrintable(c.message));
        QCOMPARE(wagemonth::taxMonthOf(key), stored);
    }

    // ytd() and taxmonths() read the employee's rows of the wage tables paid earlier in the same
    // tax year, by their tax month, not their wage month: December's wages paid in January count
    // for the new year; the year before and a later table do not; a hire's months start with his
    // first table. The batch change reads them as the recalculation does.
    void yearToDate() {
        person("E1", "张三", "一车间", "0", "6222-01");
        person("E2", "李四", "二车间", "0", "6222-02");
        formula("f_gz110", "ytd(f_gz200)", 1);
        formula("f_gz111", "taxmonths()", 2);
        struct Month {
            QString key, tax, e1, e2; // E2 empty: no row of his
        };
        const QList<Month> months = {
            {"202311", "202312", "5000", "5000"},                                      // the year before
            {"202312", "202401", "1000", ""},                                          // paid in January
            {"202401", "202402", "2000", ""},     {"202402", "202403", "3000", "700"}, // 李四's first table
            {"202403", "202404", "4000", "800"},                                       // recalculated
            {"202404", "202405", "9999", "9999"},                                      // later
        };
        for (const Month &m : months) {
            wagemonth::NewMonth nm = month(Source::Register, m.key);
            nm.taxMonth = m.tax;
            QVERIFY2(wagemonth::createMonth(nm).ok(), qPrintable(m.key));
            QVERIFY(Db::exec("update wg_salaryREC set F_gz200 = ? where F_Month = ? and F_Code = 'E1'",
                             {m.e1, m.key})
                        .ok);
            QVERIFY(m.e2.isEmpty()
                        ? Db::exec("delete from wg_salaryREC where F_Month = ? and F_Code = 'E2'", {m.key}).ok
                        : Db::exec("update wg_salaryREC set F_gz200 = ? where F_Month = ? and F_Code = 'E2'",
                                   {m.e2, m.key})
                              .ok);
        }
        const wagemonth::Recalculated r = wagemonth::recalculate("202403");
        QVERIFY2(r.ok, qPrintable(r.message));
        // the table paid later in the year reads this month's figures
        QCOMPARE(r.laterTables, QStringList{"2024年04月工资表"});
        QCOMPARE(r.warning(),
                 QString("同一纳税年度中还有以后发放的工资表，它们按公式累计的数额（ytd、taxmonths）"
                         "取自本月，请依次重新计算：\n2024年04月工资表"));
        QCOMPARE(wagemonth::recalculate("202404").laterTables, QStringList{});
        QCOMPARE(item("E1", "F_gz110", "202403"), QString("6000.0000"));
        QCOMPARE(item("E1", "F_gz111", "202403"), QString("4.0000"));
        QCOMPARE(item("E2", "F_gz110", "202403"), QString("700.0000"));
        QCOMPARE(item("E2", "F_gz111", "202403"), QString("2.0000"));

        const monthwage::BatchOutcome b =
            monthwage::batchChange("202403", "f_gz112", "ytd(f_gz200) + f_gz200");
        QVERIFY2(b.ok, qPrintable(b.message));
        QCOMPARE(item("E1", "F_gz112", "202403"), QString("10000.0000"));
        QCOMPARE(item("E2", "F_gz112", "202403"), QString("1500.0000"));
        QCOMPARE(item("E2", "F_gz111", "202403"), QString("2.0000"));
    }

    // A closed month refuses every change to it, each with the month, who closed it and what was
    // refused; reopened, each works again.
    void closedMonthRefusesEveryChange() {
        person("E1", "张三", "一车间", "3000", "6222-01");
        const qint64 e2 = person("E2", "李四", "一车间", "2000", "6222-02");
        QVERIFY(wagemonth::createMonth(month(Source::Register)).ok());
        QCOMPARE(wagemonth::closeMonth("209912", "管理员").text, QString("2099年12月的工资表不存在。"));
        QVERIFY(Db::exec("delete from wg_salaryREC where F_Code = 'E2'").ok);
        QCOMPARE(wagemonth::closeMonth(kKey, "管理员").text, QString());
        const wagemonth::Closure c = wagemonth::closureOf(kKey);
        QVERIFY(c.closed);
        QCOMPARE(c.by, QString("管理员"));
        QCOMPARE(c.at.size(), 19); // yyyy-MM-dd hh:mm:ss by the database's clock
        QCOMPARE(wagemonth::closeMonth(kKey, "张三").text,
                 QString("2024年03月工资表已于%1由管理员结账。").arg(c.at));
        const QString said = QStringLiteral(
            "2024年03月工资表已于%1由管理员结账，不能%2。如确需修改，请由有“结账管理”权限的操作员先反结账。");
        const auto closedText = [&](const QString &what) { return said.arg(c.at, what); };
        const QString before = item("E1", "F_gz200");

        const wagemonth::Recalculated r = wagemonth::recalculate(kKey);
        QVERIFY(!r.ok && r.closed);
        QCOMPARE(r.message, closedText("重新计算"));
        QCOMPARE(monthwage::batchChange(kKey, "f_gz201", "100").message, closedText("成批修改工资数据"));
        const wagemonth::Appended a = wagemonth::appendEmployees(kKey, {e2});
        QCOMPARE(a.status, wagemonth::Appended::Refused);
        QCOMPARE(a.message, closedText("增加人员"));
        DbError error;
        QVERIFY(!monthwage::deleteMonth(kKey, &error));
        QCOMPARE(error.kind, DbError::Closed);
        QCOMPARE(error.cause(), closedText("删除"));
        const qint64 row = TestSql::lookupInt("select F_ID from wg_salaryREC where F_Code = 'E1'");
        QVERIFY(!monthwage::deleteWageRow(row, &error));
        QCOMPARE(error.cause(), closedText("删除人员"));
        GridRowChange change;
        change.asRead = {{"F_ID", row}, {"F_Month", kKey}, {"F_gz201", "0"}};
        change.newValues = {{"F_gz201", "50"}};
        monthwage::RowRefusal refusal;
        QVERIFY(!monthwage::writeWageRow(change, &refusal));
        QCOMPARE(refusal.text, closedText("修改工资数据"));
        QVERIFY(!wagemonth::applyTemplateItems(kKey, &error));
        QCOMPARE(error.cause(), closedText("修改工资项目"));
        QCOMPARE(wagemonth::setTaxMonth(kKey, "202405").text, closedText("修改税款所属月份"));
        wagemonth::NewMonth again = month(Source::Register);
        again.replace = true;
        const wagemonth::Created rebuilt = wagemonth::createMonth(again);
        QCOMPARE(rebuilt.status, wagemonth::Created::Closed);
        QCOMPARE(rebuilt.message, closedText("重建"));
        QCOMPARE(item("E1", "F_gz200"), before);
        QCOMPARE(TestSql::lookupInt("select count(*) from wg_salaryREC"), 1);
        QCOMPARE(wagemonth::effectiveTaxMonth(kKey), QString("202404"));

        QCOMPARE(wagemonth::reopenMonth(kKey, "管理员").text, QString());
        QVERIFY(!wagemonth::closureOf(kKey).closed);
        QCOMPARE(wagemonth::reopenMonth(kKey, "管理员").text,
                 QString("2024年03月工资表没有结账，不需要反结账。"));
        QVERIFY(wagemonth::recalculate(kKey).ok);
        QCOMPARE(item("E1", "F_gz200"), QString("3000.0000"));
        QVERIFY(monthwage::batchChange(kKey, "f_gz201", "100").ok);
        QCOMPARE(wagemonth::appendEmployees(kKey, {e2}).status, wagemonth::Appended::Done);
        QCOMPARE(wagemonth::setTaxMonth(kKey, "202405").text, QString());
    }

    // The records of a closed month's period can be neither saved, moved in or out, deleted nor
    // repriced; those of other days can.
    void closedPeriodKeepsItsRecords() {
        person("E1", "张三", "一车间", "3000", "6222-01");
        QVERIFY(wagemonth::createMonth(month(Source::Register)).ok()); // 2024-03-01 … 2024-03-31
        const qint64 inside = record("2024-03-05", "E1", "张三", "P1", "01", "10", "2");
        const qint64 outside = record("2024-04-02", "E1", "张三", "P1", "01", "10", "2");
        QCOMPARE(wagemonth::closeMonth(kKey, "管理员").text, QString());
        const auto refused = [](const DbError &e, const QString &what, const QString &day) {
            return e.kind == DbError::Closed &&
                   e.databaseText.contains("不能" + what + "（" + day +
                                           " 在它的期间 2024-03-01 至 2024-03-31 内）");
        };
        TableRow read(pieceRecordTable());
        QVERIFY(piece::loadRecord(outside, &read));
        TableRow moved = read;
        moved.set("F_DateTime", QDate(2024, 3, 31));
        QCOMPARE(piece::saveRecord(moved, read), qint64(-1));
        QVERIFY2(refused(Db::lastError(), "保存计件记录", "2024-03-31"),
                 qPrintable(Db::lastError().databaseText));
        TableRow old(pieceRecordTable());
        QVERIFY(piece::loadRecord(inside, &old));
        TableRow out = old;
        out.set("F_DateTime", QDate(2024, 4, 3));
        QCOMPARE(piece::saveRecord(out, old), qint64(-1)); // moved out of the period
        TableRow fresh(pieceRecordTable());
        fresh.set("F_DateTime", QDate(2024, 3, 1));
        fresh.set("F_EmpCode", "E1");
        QCOMPARE(piece::saveRecord(fresh, TableRow(pieceRecordTable())), qint64(-1));
        QVERIFY(refused(wagemonth::deleteDatedRow("wg_ShengChanRec", inside, "F_DateTime", "删除记录"),
                        "删除记录", "2024-03-05"));
        const piece::RepriceResult repriced =
            piece::repriceListed(SqlPart().add("select * from wg_ShengChanRec"));
        QVERIFY(!repriced.ok && refused(repriced.error, "重新取价", "2024-03-05"));
        enterrecords::EnterInput in{"E1", "张三", "伙食费", "", "10", QDate(2024, 3, 20), "", ""};
        QVERIFY(!enterrecords::insertRecord(enterrecords::deductionKind(), in, "管理员", QDate(2024, 4, 1))
                     .isValid());
        QVERIFY(refused(Db::lastError(), "保存记录", "2024-03-20"));
        QCOMPARE(TestSql::lookupInt("select count(*) from wg_ShengChanRec"), 2);
        QCOMPARE(TestSql::lookupInt("select count(*) from wg_EnterOut"), 0);
        // the other days go on
        TableRow later = read;
        later.set("F_DateTime", QDate(2024, 4, 30));
        QCOMPARE(piece::saveRecord(later, read), outside);
        QCOMPARE(wagemonth::deleteDatedRow("wg_ShengChanRec", outside, "F_DateTime", "删除记录").kind,
                 DbError::None);
        in.makeDate = QDate(2024, 4, 1);
        QVERIFY(enterrecords::insertRecord(enterrecords::deductionKind(), in, "管理员", QDate(2024, 4, 1))
                    .isValid());
        // reopened, the period is open again
        QCOMPARE(wagemonth::reopenMonth(kKey, "管理员").text, QString());
        QCOMPARE(wagemonth::deleteDatedRow("wg_ShengChanRec", inside, "F_DateTime", "删除记录").kind,
                 DbError::None);
    }

    // The change log of wage cells: a recalculation leaves one entry per changed row with the
    // items it changed, the batch change and a grid edit one per cell; nothing unchanged is
    // logged, and a change that fails leaves no entry, nor an entry that fails its change.
    void changeLogOfWageCells() {
        person("E1", "张三", "一车间", "3000", "6222-01");
        QVERIFY(wagemonth::createMonth(month(Source::Register)).ok());
        const auto entries = [](const QString &kind) {
            QList<QVariantList> rows;
            Db::readAll("select F_RecName, F_Field, F_Old, F_New, F_OperName, F_Host, F_Month, F_Time from "
                        "sys_ChangeLog "
                        "where F_Kind = ? order by F_ID",
                        {kind}, &rows);
            QStringList out;
            for (const QVariantList &r : std::as_const(rows))
                out << QStringList{r.value(0).toString(), r.value(1).toString(), r.value(2).toString(),
                                   r.value(3).toString()}
                           .join('|');
            return out;
        };
        QCOMPARE(entries("建立"), QStringList{"2024年03月工资表|工资行数||1"});
        QVERIFY(wagemonth::recalculate(kKey).ok);
        QCOMPARE(entries("重新计算"),
                 QStringList{"E1 张三|本期收入、实发工资、应发工资、基本工资|0.00；0.00；0.00；0.00|"
                             "3000.00；3000.00；3000.00；3000.00"});
        QCOMPARE(
            TestSql::lookupStr(
                "select F_OperName || '|' || F_Host || '|' || F_Month || '|' || F_Table from sys_ChangeLog "
                "where F_Kind = '重新计算'"),
            session().CurOperName + "|" + workstationName() + "|" + kKey + "|wg_salaryREC");
        QCOMPARE(TestSql::lookupStr("select F_Time from sys_ChangeLog").size(), 19);
        QVERIFY(wagemonth::recalculate(kKey).ok); // nothing changes: nothing is logged
        QCOMPARE(TestSql::lookupInt("select count(*) from sys_ChangeLog"), 2);

        QVERIFY(monthwage::batchChange(kKey, "f_gz201", "100").ok);
        QCOMPARE(entries("批量修改"),
                 (QStringList{"E1 张三|本期收入|3000.00|3100.00", "E1 张三|实发工资|3000.00|3100.00",
                              "E1 张三|应发工资|3000.00|3100.00", "E1 张三|职务津贴|0.00|100.00"}));

        const qint64 row = TestSql::lookupInt("select F_ID from wg_salaryREC where F_Code = 'E1'");
        GridRowChange change;
        QList<QVariantList> stored;
        QStringList fields;
        QVERIFY(Db::readAll("select * from wg_salaryREC where F_ID = ?", {row}, &stored, &fields).ok);
        for (int i = 0; i < fields.size(); ++i)
            change.asRead.insert(fields.at(i), stored.first().value(i));
        change.newValues = {{"F_gz202", "50"}};
        monthwage::RowRefusal refusal;
        QVERIFY(monthwage::writeWageRow(change, &refusal));
        QCOMPARE(entries("修改"), QStringList{"E1 张三|全勤奖金|0.00|50.00"});
        // another workstation's change meanwhile: refused, no entry
        QVERIFY(!monthwage::writeWageRow(change, &refusal));
        QCOMPARE(entries("修改").size(), 1);

        // a write that fails leaves no entry; an entry that fails leaves no change
        QVERIFY(failWhen("no_update", "before update", "wg_salaryREC", "", "written"));
        QVERIFY(!monthwage::batchChange(kKey, "f_gz201", "200").ok);
        QVERIFY(stopFailing("no_update", "wg_salaryREC"));
        QVERIFY(failWhen("no_log", "before insert", "sys_ChangeLog", "", "logged"));
        QVERIFY(!monthwage::batchChange(kKey, "f_gz201", "300").ok);
        QVERIFY(!wagemonth::recalculate(kKey).ok || item("E1", "F_gz200") == QString("3000.0000"));
        QVERIFY(stopFailing("no_log", "sys_ChangeLog"));
        QCOMPARE(item("E1", "F_gz201"), QString("100.0000"));
        QCOMPARE(TestSql::lookupInt("select count(*) from sys_ChangeLog"), 7);

        // the month's own changes
        QCOMPARE(wagemonth::closeMonth(kKey, "管理员").text, QString());
        QCOMPARE(wagemonth::reopenMonth(kKey, "管理员").text, QString());
        QCOMPARE(entries("结账"), QStringList{"2024年03月工资表|结账|否|是"});
        QCOMPARE(entries("反结账"), QStringList{"2024年03月工资表|结账|是|否"});
        wagemonth::NewMonth again = month(Source::Register);
        again.replace = true;
        QVERIFY(wagemonth::createMonth(again).ok());
        QCOMPARE(entries("重建"), QStringList{"2024年03月工资表|工资行数||1"});
        DbError error;
        QVERIFY(monthwage::deleteMonth(kKey, &error));
        QCOMPARE(entries("删除"), QStringList{"2024年03月工资表|工资行数|1|"});
    }

    // Records added, changed and deleted through their stores are logged with the change: the
    // whole record when added or deleted, each changed field with its old and new value.
    void changeLogOfRecords() {
        const qint64 id = record("2024-04-02", "E1", "张三", "P1", "01", "10", "2");
        TableRow read(pieceRecordTable());
        QVERIFY(piece::loadRecord(id, &read));
        TableRow changed = read;
        changed.set("F_Amount", "12.5");
        QCOMPARE(piece::saveRecord(changed, read), id);
        TableRow fresh(pieceRecordTable());
        fresh.set("F_DateTime", QDate(2024, 4, 3));
        fresh.set("F_EmpCode", "E2");
        fresh.set("F_EmpName", "李四");
        fresh.set("F_Amount", "3");
        const qint64 added = piece::saveRecord(fresh, TableRow(pieceRecordTable()));
        QVERIFY(added > 0);
        QCOMPARE(wagemonth::deleteDatedRow("wg_ShengChanRec", id, "F_DateTime", "删除记录").kind,
                 DbError::None);
        enterrecords::EnterInput in{"E1", "张三", "伙食费", "", "10", QDate(2024, 4, 1), "", ""};
        QVERIFY(enterrecords::insertRecord(enterrecords::deductionKind(), in, "管理员", QDate(2024, 4, 1))
                    .isValid());
        QList<QVariantList> rows;
        QVERIFY(Db::readAll(
                    "select F_Kind, F_Table, F_RecKey, F_RecName, F_Field, F_Old, F_New from sys_ChangeLog "
                    "order by F_ID",
                    {}, &rows)
                    .ok);
        QCOMPARE(rows.size(), 4);
        const auto at = [&](int i, int field) { return rows.at(i).value(field).toString(); };
        QCOMPARE(
            (QStringList{at(0, 0), at(0, 1), at(0, 2), at(0, 3), at(0, 4), at(0, 5), at(0, 6)}),
            (QStringList{"修改", "wg_ShengChanRec", QString::number(id), "E1 张三", "数量", "10", "12.5"}));
        QCOMPARE(at(1, 0), QString("新增"));
        QCOMPARE(at(1, 3), QString("E2 李四"));
        QVERIFY2(at(1, 6).startsWith("生产日期：2024-04-03；员工编号：E2；员工姓名：李四"),
                 qPrintable(at(1, 6)));
        QCOMPARE(at(2, 0), QString("删除"));
        QVERIFY2(at(2, 5).contains("数量：12.5；"), qPrintable(at(2, 5)));
        QCOMPARE(at(2, 6), QString());
        QCOMPARE(at(3, 0), QString("新增"));
        QCOMPARE(at(3, 1), QString("wg_EnterOut"));
        QCOMPARE(at(3, 3), QString("E1 张三"));
    }

    // Two tables paid in the same month are withheld together: the second (by key) counts the
    // first in its year so far, the first names the second as paid later. A second row of one
    // employee gets 0 from the formulas of his own year.
    void twoTablesPaidInOneMonth() {
        person("E1", "张三", "一车间", "0", "6222-01");
        formula("f_gz110", "ytd(f_gz200)", 1);
        formula("f_gz111", "taxmonths()", 2);
        formula("f_gz112", "f_gz200 * 2", 3);
        for (const auto &[key, base] : {std::pair{"202502", "10000"}, std::pair{"202503", "5000"}}) {
            wagemonth::NewMonth nm = month(Source::Register, key);
            nm.taxMonth = QStringLiteral("202503");
            QVERIFY(wagemonth::createMonth(nm).ok());
            QVERIFY(Db::exec("update wg_salaryREC set F_gz200 = ? where F_Month = ?", {base, key}).ok);
        }
        QVERIFY(Db::exec("insert into wg_salaryREC (F_Month, F_Code, F_Name, F_gz200) values "
                         "('202503', 'E1', '张三', 7)")
                    .ok);
        const wagemonth::Recalculated first = wagemonth::recalculate("202502");
        QVERIFY(first.ok);
        QCOMPARE(first.laterTables, QStringList{"2025年03月工资表"});
        QCOMPARE(item("E1", "F_gz110", "202502"), QString("0.0000"));
        const wagemonth::Recalculated second = wagemonth::recalculate("202503");
        QVERIFY(second.ok);
        QCOMPARE(second.laterTables, QStringList{});
        QCOMPARE(second.duplicateEmployees, QStringList{"张三（E1）"});
        QList<QVariantList> rows;
        QVERIFY(
            Db::readAll(
                "select F_gz110, F_gz111, F_gz112 from wg_salaryREC where F_Month = '202503' order by F_ID",
                {}, &rows)
                .ok);
        QStringList got;
        for (const QVariantList &r : std::as_const(rows))
            got << QStringList{Money::fromVariant(r.value(0))->toString(0),
                               Money::fromVariant(r.value(1))->toString(0),
                               Money::fromVariant(r.value(2))->toString(0)}
                       .join('/');
        QCOMPARE(got, (QStringList{"10000/1/10000", "0/0/0"}));
    }

    // A code written in another case in an earlier table is the same employee: his year so far
    // adds up every table, and his months count from the first.
    void yearToDateFoldsTheCase() {
        person("E1", "张三", "一车间", "0", "6222-01");
        formula("f_gz110", "ytd(f_gz200)", 1);
        formula("f_gz111", "taxmonths()", 2);
        const QStringList keys = {"202412", "202501", "202502"};
        const QStringList codes = {"e1", "E1", "E1"};
        for (int i = 0; i < keys.size(); ++i) {
            QVERIFY(wagemonth::createMonth(month(Source::Register, keys.at(i))).ok());
            QVERIFY(Db::exec("update wg_salaryREC set F_Code = ?, F_gz200 = ? where F_Month = ?",
                             {codes.at(i), QString::number(1000 * (i + 1)), keys.at(i)})
                        .ok);
        }
        QVERIFY(wagemonth::recalculate("202502").ok);
        QCOMPARE(item("E1", "F_gz110", "202502"), QString("3000.0000"));
        QCOMPARE(item("E1", "F_gz111", "202502"), QString("3.0000"));
    }

    // A year of cumulative withholding with the delivered items, every amount worked by hand.
    // 2025's twelve tables (wage months 2024-12 … 2025-11, paid the month after); settings:
    // 养老 8 % with the base held within 4,000–20,000, 医疗 2 %, 失业 0.5 %, 住房公积金 7 % within
    // 0–31,234.56 to the yuan; 5,000 a month.
    // E1 earns 12,000 insured on a base of 10,000: 1,050 insurance, 5,950 taxable a month, 3 %
    //   (178.50) until the year's 41,650 in July crosses 36,000: 4,165 − 2,520 − 1,071 = 574, then
    //   595 a month.
    // E2 is hired with the June table (paid in July), earns 8,000, and his special deductions
    //   grow (2,000, 4,000, then 9,600 with continuing education, 11,600; November's not entered
    //   takes October's; 15,600): 30, 30, 0 (the year's tax 0 is below the 60 withheld), 0, 42
    //   (102 − 60, catching up), 0.
    // E3 earns 7,000 with the 60,000 deduction: nothing until September's 63,000, then 90 and
    //   210 a month.
    // E4 earns 9,000 insured on a base of 3,000 (the pension takes the lower limit 4,000) and a
    //   fund base of 35,000 (held at 31,234.56: 2,186.4192 to the yuan 2,186): 2,581 insurance,
    //   1,419 taxable, 42.57 tax a month, 6,376.43 paid.
    void yearOfWithholding() {
        TaxSettings settings = TaxSettings::delivered();
        settings.kinds[0].lower = *Money::parse("4000");
        settings.kinds[0].upper = *Money::parse("20000");
        settings.kinds[3].employeeRate = *Money::parse("7");
        settings.kinds[3].upper = *Money::parse("31234.56");
        QCOMPARE(saveTaxSettings(settings).text, QString());
        const auto insured = [](qint64 id, const QString &siBase, const QString &fundBase, bool flag60k) {
            QVERIFY(
                Db::exec("update t_employee set F_CBflag = ?, F_SIBase = ?, F_FundBase = ?, F_FundFlag = ?, "
                         "F_Tax60k = ? where F_ID = ?",
                         {siBase.isEmpty() ? "否" : "是",
                          Money::parse(siBase.isEmpty() ? "0" : siBase)->toSqlValue(),
                          Money::parse(fundBase.isEmpty() ? "0" : fundBase)->toSqlValue(),
                          fundBase.isEmpty() ? 0 : 1, flag60k ? 1 : 0, id})
                    .ok);
        };
        insured(person("E1", "稳定", "一车间", "12000", "6222-01"), "10000", "", false);
        insured(person("E2", "新人", "一车间", "8000", "6222-02"), "", "", false);
        insured(person("E3", "六万", "二车间", "7000", "6222-03"), "", "", true);
        insured(person("E4", "基数", "二车间", "9000", "6222-04"), "3000", "35000", false);
        const QList<QPair<QString, QString>> special = {{"202507", "2000"},
                                                        {"202508", "4000"},
                                                        {"202509", "6000"},
                                                        {"202510", "8000"},
                                                        {"202512", "12000"}};
        for (const auto &[taxMonth, amount] : special)
            QVERIFY(Db::exec("insert into wg_Special (F_Code, F_Name, F_Month, F_Child, F_Study) values "
                             "('E2', '新人', ?, ?, ?)",
                             {taxMonth, Money::parse(amount)->toSqlValue(),
                              Money::parse(taxMonth >= "202509" ? "3600" : "0")->toSqlValue()})
                        .ok);
        // 子女教育 as above and 继续教育 3,600 from September; another year's figures stay out
        QVERIFY(
            Db::exec("insert into wg_Special (F_Code, F_Month, F_Child) values ('E1', '202412', 99999)").ok);

        const QStringList e1 = {"178.5000", "178.5000", "178.5000", "178.5000", "178.5000", "178.5000",
                                "574.0000", "595.0000", "595.0000", "595.0000", "595.0000", "595.0000"};
        const QStringList e2 = {"",        "",        "",       "",       "",        "",
                                "30.0000", "30.0000", "0.0000", "0.0000", "42.0000", "0.0000"};
        const QStringList e3 = {"0.0000", "0.0000", "0.0000",  "0.0000",   "0.0000",   "0.0000",
                                "0.0000", "0.0000", "90.0000", "210.0000", "210.0000", "210.0000"};
        for (int m = 0; m < 12; ++m) {
            const QString key = wagemonth::addMonths("202412", m);
            QVERIFY2(wagemonth::createMonth(month(Source::Register, key)).ok(), qPrintable(key));
            if (e2.at(m).isEmpty())
                QVERIFY(Db::exec("delete from wg_salaryREC where F_Month = ? and F_Code = 'E2'", {key}).ok);
            const wagemonth::Recalculated r = wagemonth::recalculate(key);
            QVERIFY2(r.ok && r.refused.isEmpty(), qPrintable(key + r.message));
            QCOMPARE(item("E1", "F_gz118", key), e1.at(m));
            QCOMPARE(item("E2", "F_gz118", key), e2.at(m).isEmpty() ? QString("<none>") : e2.at(m));
            QCOMPARE(item("E3", "F_gz118", key), e3.at(m));
            QCOMPARE(item("E4", "F_gz118", key), QString("42.5700"));
        }
        // the parts of E4 and E1 in December, and what is paid
        const QString dec = wagemonth::addMonths("202412", 11);
        QCOMPARE(item("E4", "F_gz303", dec), QString("320.0000"));
        QCOMPARE(item("E4", "F_gz304", dec), QString("60.0000"));
        QCOMPARE(item("E4", "F_gz305", dec), QString("15.0000"));
        QCOMPARE(item("E4", "F_gz306", dec), QString("2186.0000"));
        QCOMPARE(item("E4", "F_gz117", dec), QString("17028.0000")); // 1,419 × 12
        QCOMPARE(item("E4", "F_gz115", dec), QString("6376.4300"));
        QCOMPARE(item("E1", "F_gz117", dec), QString("71400.0000"));
        QCOMPARE(item("E1", "F_gz115", dec), QString("10355.0000")); // 12,000 − 1,050 − 595
        QCOMPARE(item("E2", "F_gz117", dec), QString("2400.0000"));
        QCOMPARE(item("E3", "F_gz306", dec), QString("0.0000")); // no fund
    }

    void createsFromEachSource_data() {
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("copyOf");
        QTest::addColumn<QStringList>("rows");
        // piece-rate records: one row per code, with the register's name, card and current department,
        // or the latest record's where the code is not in the register
        QTest::newRow("piece-rate records")
            << int(Source::PieceRecords) << ""
            << QStringList{"E1|张三|一车间|6222-1", "E4|赵六|二车间|6222-4", "E9|离职者|二车间|P9"};
        // the register: active employees with their wage card numbers
        QTest::newRow("register") << int(Source::Register) << ""
                                  << QStringList{"E1|张三|一车间|6222-1", "E3|王五|二车间|6222-3",
                                                 "E4|赵六|二车间|6222-4"};
        // an older month: its rows as they were, names and departments included; the card is
        // the register's where the employee has one
        QTest::newRow("copy of a month") << int(Source::CopyOfMonth) << "202402"
                                         << QStringList{"E1|张三旧|旧部门|6222-1", "E7|孙七|三车间|B7"};
        QTest::newRow("copy without template") << int(Source::CopyOfMonth) << "" << QStringList{};
    }
    void createsFromEachSource() {
        QFETCH(int, source);
        QFETCH(QString, copyOf);
        QFETCH(QStringList, rows);
        person("E1", "张三", "一车间", "3000", "6222-1");
        person("E2", "李四", "一车间", "2000", "6222-2", true); // left the company
        person("E3", "王五", "二车间", "1000", "6222-3");
        person("E4", "赵六", "二车间", "1500", "6222-4");
        record("2024-03-01", "E1", "张三", "衬衫", "01", "2", "1", {{"F_Dept", "一车间"}, {"F_bank", "P1"}});
        record("2024-03-31", "E1", "张三", "衬衫", "01", "1", "1", {{"F_Dept", "一车间"}, {"F_bank", "P1"}});
        record("2024-03-10", "E4", "赵六", "衬衫", "01", "1", "1", {{"F_Dept", "一车间"}});
        record("2024-03-20", "E4", "赵六", "衬衫", "01", "1", "1", {{"F_Dept", "二车间"}});
        record("2024-03-15", "E9", "离职者", "衬衫", "01", "1", "1",
               {{"F_Dept", "二车间"}, {"F_bank", "P9"}});
        record("2024-03-12", "E9", "离职者旧名", "衬衫", "01", "1", "1",
               {{"F_Dept", "一车间"}, {"F_bank", "P0"}});
        record("2024-02-29", "E3", "王五", "衬衫", "01", "1", "1",
               {{"F_Dept", "二车间"}}); // before the period
        record("2024-04-01", "E3", "王五", "衬衫", "01", "1", "1", {{"F_Dept", "二车间"}}); // after it
        insert("wg_salaryREC", {{"F_Month", "202402"},
                                {"F_Code", "E1"},
                                {"F_Name", "张三旧"},
                                {"F_Dept", "旧部门"},
                                {"F_Bank", "B-old"}});
        insert("wg_salaryREC", {{"F_Month", "202402"},
                                {"F_Code", "E7"},
                                {"F_Name", "孙七"},
                                {"F_Dept", "三车间"},
                                {"F_Bank", "B7"}});
        // the template's visible flag of an item in use is off: the month's copy shows it anyway
        QVERIFY(Db::exec("update Sys_wgcols set F_visible = 0 where F_tblName = 'sys' and F_code = 'f_gz200'")
                    .ok);
        QVERIFY(Db::exec("update Sys_wgcols set F_visible = 1 where F_tblName = 'sys' and F_code = 'f_gz117'")
                    .ok);

        wagemonth::NewMonth nm = month(Source(source));
        nm.copyOf = copyOf;
        const Created c = wagemonth::createMonth(nm);
        QVERIFY2(c.ok(), qPrintable(c.message + c.error.databaseText));
        QCOMPARE(c.rows, rows.size());
        QCOMPARE(wageRows(), rows);

        QList<QVariantList> m;
        QVERIFY(
            Db::readAll("select F_Year, F_Month, F_cnTitle, F_CreateTime, F_Creater, F_begDate, F_endDate "
                        "from wg_Month where F_TableName = ?",
                        {kKey}, &m)
                .ok);
        QCOMPARE(m.size(), 1);
        QStringList fields;
        for (const QVariant &v : m.first())
            fields << v.toString();
        QCOMPARE(fields, (QStringList{"2024", "3", "2024年03月工资表", "2024-04-02 09:30:05", "管理员",
                                      "2024-03-01", "2024-03-31"}));
        // the month's item set is the template's, each item visible exactly when in use
        QCOMPARE(count("select count(*) from Sys_wgcols where F_tblName = ?", {kKey}), 70);
        QCOMPARE(
            count("select count(*) from Sys_wgcols m join Sys_wgcols s on s.F_code = m.F_code "
                  "and s.F_tblName = 'sys' where m.F_tblName = ? and (m.F_visible <> m.F_flag "
                  "or m.F_name <> s.F_name or m.F_expression <> s.F_expression or m.F_order <> s.F_order)",
                  {kKey}),
            0);
        // copied rows are numbers and texts of their own, other sources start empty
        if (source != int(Source::CopyOfMonth))
            QCOMPARE(
                count("select count(*) from wg_salaryREC where F_Month = ? and (F_gz200 <> 0 or F_gz319 <> 0 "
                      "or F_gzt00 <> '' or F_gzt09 <> '')",
                      {kKey}),
                0);
    }

    // A copied month keeps the values of the kept items; every other item starts empty, in use
    // or not, so that no value nobody sees is paid again.
    void copyKeepsChosenItems() {
        QVERIFY(Db::exec("update Sys_wgcols set F_flag = 1 where F_tblName = 'sys' and F_code in "
                         "('f_gz200', 'f_gz201', 'f_gzt00', 'f_gzt01')")
                    .ok);
        QVERIFY(
            Db::exec("update Sys_wgcols set F_flag = 0 where F_tblName = 'sys' and F_code = 'f_gz117'").ok);
        insert("wg_salaryREC", {{"F_Month", "202402"},
                                {"F_Code", "E1"},
                                {"F_gz200", Money::parse("3000.1234")->toSqlValue()},
                                {"F_gz201", Money::parse("99")->toSqlValue()},
                                {"F_gz117", Money::parse("7.5")->toSqlValue()},
                                {"F_gzt00", "保留"},
                                {"F_gzt01", "清空"}});
        wagemonth::NewMonth nm = month(Source::CopyOfMonth);
        nm.copyOf = "202402";
        nm.kept = QStringList{"f_gz200", "F_GZT00"};
        QVERIFY(wagemonth::createMonth(nm).ok());
        QCOMPARE(item("E1", "F_gz200"), QString("3000.1234"));
        QCOMPARE(item("E1", "F_gz201"), QString("0.0000"));
        QCOMPARE(item("E1", "F_gz117"), QString("0.0000")); // not in use: not copied either
        QCOMPARE(TestSql::lookupStr("select F_gzt00 || '/' || F_gzt01 from wg_salaryREC where F_Month = ?",
                                    {kKey}),
                 QString("保留/"));
        QCOMPARE(item("E1", "F_gz200", "202402"), QString("3000.1234")); // the older month is untouched
    }

    // A copy is checked before the month is deleted: a copy of itself, of a month without rows or
    // of one that does not exist is refused and the month stays whole.
    void copyRefusedBeforeAnythingIsDeleted_data() {
        QTest::addColumn<QString>("copyOf");
        QTest::addColumn<QString>("message");
        QTest::newRow("itself")
            << kKey << "模板工资表就是要创建的2024年03月工资表，请选择另一个月份的工资表作为模板。";
        QTest::newRow("month without rows")
            << "202402"
            << "模板工资表2024年02月工资表不存在或其中没有工资记录，没有改动。";
        QTest::newRow("no such month") << "202312"
                                       << "模板工资表2023年12月工资表不存在或其中没有工资记录，没有改动。";
    }
    void copyRefusedBeforeAnythingIsDeleted() {
        QFETCH(QString, copyOf);
        QFETCH(QString, message);
        person("E1", "张三", "一车间", "3000", "6222-1");
        QVERIFY(wagemonth::createMonth(month(Source::Register)).ok());
        QVERIFY(wagemonth::createMonth(month(Source::CopyOfMonth, "202402")).ok()); // a table without rows
        const QStringList before =
            tableRows("wg_salaryREC") + tableRows("wg_Month") + tableRows("Sys_wgcols");
        wagemonth::NewMonth nm = month(Source::CopyOfMonth);
        nm.copyOf = copyOf;
        nm.replace = true;
        const Created c = wagemonth::createMonth(nm);
        QCOMPARE(c.status, Created::BadSource);
        QCOMPARE(c.message, message);
        QCOMPARE(tableRows("wg_salaryREC") + tableRows("wg_Month") + tableRows("Sys_wgcols"), before);
    }

    // An existing month is refused with the rebuild question; replacing it makes it anew.
    void existingMonthRefusedUnlessReplaced() {
        person("E1", "张三", "一车间", "3000", "6222-1");
        QVERIFY(wagemonth::createMonth(month(Source::Register)).ok());
        setItem("E1", "F_gz200", "5");
        person("E3", "王五", "二车间", "1000", "6222-3");

        Created c = wagemonth::createMonth(month(Source::Register));
        QCOMPARE(c.status, Created::Exists);
        // the typed base wage is what a rebuild loses
        QCOMPARE(c.message,
                 QString("警告！2024年03月的工资表已经存在，是否要删除它并开始重建？\n\n"
                         "重建会丢失录入到该表中的数据（手工输入或批量修改的金额、复制来的固定工资和文字），"
                         "该表有1行这样的数据。"));
        QCOMPARE(wageRows(), QStringList{"E1|张三|一车间|6222-1"});
        QCOMPARE(item("E1", "F_gz200"), QString("5.0000"));

        wagemonth::NewMonth nm = month(Source::Register);
        nm.replace = true;
        c = wagemonth::createMonth(nm);
        QVERIFY(c.ok());
        QCOMPARE(wageRows(), (QStringList{"E1|张三|一车间|6222-1", "E3|王五|二车间|6222-3"}));
        QCOMPARE(item("E1", "F_gz200"), QString("0.0000"));
        QCOMPARE(count("select count(*) from wg_Month"), 1);
        QCOMPARE(count("select count(*) from Sys_wgcols where F_tblName = ?", {kKey}), 70);
    }

    // A creation that fails at its last statement leaves no part of the month, and a rebuild
    // that fails leaves the old table whole.
    void failureLeavesNoHalfMonth() {
        person("E1", "张三", "一车间", "3000", "6222-1");
        QVERIFY(failWhen("no_rows", "before insert", "wg_salaryREC", "", "refused"));
        Created c = wagemonth::createMonth(month(Source::Register));
        QCOMPARE(c.status, Created::Failed);
        QVERIFY(c.error.isError());
        QCOMPARE(count("select count(*) from wg_Month"), 0);
        QCOMPARE(count("select count(*) from Sys_wgcols where F_tblName = ?", {kKey}), 0);
        QCOMPARE(count("select count(*) from wg_salaryREC"), 0);
        QVERIFY(stopFailing("no_rows", "wg_salaryREC"));

        QVERIFY(wagemonth::createMonth(month(Source::Register)).ok());
        const QStringList before =
            tableRows("wg_salaryREC") + tableRows("wg_Month") + tableRows("Sys_wgcols");
        QVERIFY(failWhen("no_rebuild", "before insert", "wg_salaryREC", "", "refused"));
        wagemonth::NewMonth nm = month(Source::Register);
        nm.replace = true;
        QCOMPARE(wagemonth::createMonth(nm).status, Created::Failed);
        QVERIFY(stopFailing("no_rebuild", "wg_salaryREC"));
        QCOMPARE(tableRows("wg_salaryREC") + tableRows("wg_Month") + tableRows("Sys_wgcols"), before);
    }

    // The recalculation in its order, to the exact amount: base wages (only where 0, only from
    // the archive), piece-rate and time-rate sums of the period, the deductions and allowances,
    // then the formulas with four-place rounding half to even, so that pay after deductions is
    // final at once; records deleted bring their items back to 0.
    void recalculationInOrder() {
        person("E1", "张三", "一车间", "3000.5", "6222-1");
        person("E3", "王五", "二车间", "1000", "6222-3");
        record("2024-03-01", "E1", "张三", "衬衫", "01", "3", "0.3333");
        record("2024-03-31", "E1", "张三", "衬衫", "02", "2", "1.25");
        record("2024-04-01", "E1", "张三", "衬衫", "02", "100", "1"); // after the period
        record("2024-03-15", "E3", "王五", "衬衫", "01", "1", "0.01");
        record("2024-03-15", "E9", "离职者", "衬衫", "01", "4", "2.5"); // no longer in the register
        timeRecord("2024-03-02", "E1", "100");
        timeRecord("2024-03-31 18:00:00", "E1", "33.3333"); // the last day counts whole
        timeRecord("2024-02-29", "E1", "1000");
        enterOut("2024-03-05", "E1", "f_gz301", "50.25");
        enterOut("2024-03-06", "E1", "F_GZ301", "49.75");
        enterOut("2024-03-07", "E1", "f_gz210", "12.34");
        enterOut("2024-04-02", "E1", "f_gz301", "1000"); // after the period
        enterOut("2024-03-07", "E3", "f_gzt00", "5");    // no numeric item: nowhere to go
        enterOut("2024-03-08", "E3", "f_gz205", "7");    // the piece-rate wage is no booking's place
        formula("f_gz110", "f_gz100 * 0.5", 10);
        QVERIFY(wagemonth::createMonth(month(Source::PieceRecords)).ok());
        setItem("E3", "F_gz200", "0.01"); // a typed base wage stays
        setItem("E1", "F_gz102", "8");
        setItem("E1", "F_gz103", "25");
        setItem("E1", "F_gz100", "0.0001"); // half of it is 0.00005: to the even 0.0000
        setItem("E9", "F_gz100", "0.0003"); // 0.00015: to the even 0.0002

        wagemonth::Recalculated r = wagemonth::recalculate(kKey);
        QVERIFY2(r.ok, qPrintable(r.message + r.error.databaseText));
        QCOMPARE(r.rows, 3);
        // f_gz110, f_gz207, the four insurance parts, f_gz104, f_gz116, f_gz117, f_gz118, f_gz115
        QCOMPARE(r.evaluated, 11);
        QVERIFY(r.refused.isEmpty());
        QCOMPARE(r.ignored.size(), 2);
        QCOMPARE(r.ignored[0].code, QString("f_gz205"));
        QCOMPARE(r.ignored[0].records, 1);
        QCOMPARE(r.ignored[1].code, QString("f_gzt00"));
        QVERIFY2(r.warning().contains("“计件工资”（f_gz205）：1条记录"), qPrintable(r.warning()));

        QCOMPARE(item("E1", "F_gz200"), QString("3000.5000"));
        QCOMPARE(item("E3", "F_gz200"), QString("0.0100"));
        QCOMPARE(item("E9", "F_gz200"), QString("0.0000"));
        QCOMPARE(item("E1", "F_gz205"), QString("3.4999"));
        QCOMPARE(item("E3", "F_gz205"), QString("0.0100"));
        QCOMPARE(item("E9", "F_gz205"), QString("10.0000"));
        QCOMPARE(item("E1", "F_gz208"), QString("133.3333"));
        QCOMPARE(item("E1", "F_gz207"), QString("200.0000"));
        QCOMPARE(item("E1", "F_gz110"), QString("0.0000"));
        QCOMPARE(item("E9", "F_gz110"), QString("0.0002"));
        // the deductions and allowances were booked before the formulas ran
        QCOMPARE(item("E1", "F_gz301"), QString("100.0000"));
        QCOMPARE(item("E1", "F_gz210"), QString("12.3400"));
        QCOMPARE(item("E1", "F_gz116"), QString("3249.6732"));
        QCOMPARE(item("E1", "F_gz115"), QString("3249.6700"));
        QCOMPARE(item("E3", "F_gz116"), QString("0.0200"));
        QCOMPARE(item("E3", "F_gz205"), QString("0.0100")); // the booking to it left out

        // records of E3 and E1's allowance deleted: their items go back to 0; the archive
        // changes nothing typed
        QVERIFY(Db::exec("delete from wg_ShengChanRec where F_EmpCode = 'E3'").ok);
        QVERIFY(Db::exec("delete from wg_EnterOut where F_Itemcode = 'f_gz210'").ok);
        r = wagemonth::recalculate(kKey);
        QVERIFY(r.ok);
        QCOMPARE(item("E1", "F_gz210"), QString("0.0000"));
        QCOMPARE(item("E1", "F_gz116"), QString("3237.3332"));
        QCOMPARE(item("E3", "F_gz205"), QString("0.0000"));
        QCOMPARE(item("E3", "F_gz200"), QString("0.0100"));
        QCOMPARE(item("E3", "F_gz116"), QString("0.0100"));
        QCOMPARE(item("E1", "F_gz301"), QString("100.0000"));
    }

    // A month of more rows than one write statement takes: every row gets its own sums and
    // formula results, a row without records gets 0 in the fed item, and a second
    // recalculation changes nothing.
    void manyRowsEachGetTheirOwn() {
        const int employees = 520;
        auto code = [](int i) { return QStringLiteral("E%1").arg(i, 3, 10, QLatin1Char('0')); };
        QStringList expected;
        for (int i = 1; i <= employees; ++i) {
            person(code(i), QStringLiteral("员工%1").arg(i), "一车间", QStringLiteral("%1.25").arg(i), "");
            if (i % 2 == 1) {
                timeRecord("2024-03-10", code(i), QStringLiteral("%1.0001").arg(i));
                expected << QStringLiteral("%1|%2.2500|%2.0001|%3.2501").arg(code(i)).arg(i).arg(2 * i);
            } else {
                expected << QStringLiteral("%1|%2.2500|0.0000|%2.2500").arg(code(i)).arg(i);
            }
        }
        QVERIFY(wagemonth::createMonth(month(Source::Register)).ok());
        for (int i = 2; i <= employees; i += 2)
            setItem(code(i), "F_gz208", "7.5");

        auto rows = [] {
            QList<QVariantList> read;
            Db::readAll("select F_Code, F_gz200, F_gz208, F_gz116 from wg_salaryREC where F_Month = ? "
                        "order by F_Code",
                        {kKey}, &read);
            QStringList out;
            for (const QVariantList &r : read)
                out << QStringLiteral("%1|%2|%3|%4")
                           .arg(r[0].toString(), Money::fromVariant(r[1])->toString(4),
                                Money::fromVariant(r[2])->toString(4), Money::fromVariant(r[3])->toString(4));
            return out;
        };
        for (int pass = 0; pass < 2; ++pass) {
            const wagemonth::Recalculated r = wagemonth::recalculate(kKey);
            QVERIFY2(r.ok, qPrintable(r.message + r.error.databaseText));
            QCOMPARE(r.rows, employees);
            QCOMPARE(rows(), expected);
        }
    }

    // A formula that cannot run is named, with the reason; the others are written.
    void refusedFormulaNamedRestWritten() {
        person("E1", "张三", "一车间", "100", "6222-1");
        person("E3", "王五", "二车间", "200", "6222-3");
        QVERIFY(
            Db::exec("update Sys_wgcols set F_name = '坏公式' where F_tblName = 'sys' and F_code = 'f_gz112'")
                .ok);
        QVERIFY(
            Db::exec("update Sys_wgcols set F_name = '人均' where F_tblName = 'sys' and F_code = 'f_gz113'")
                .ok);
        formula("f_gz112", "f_gz200 +", 5);
        formula("f_gz113", "f_gz200 / f_gz101", 6);
        QVERIFY(wagemonth::createMonth(month(Source::Register)).ok());
        setItem("E3", "F_gz101", "3");

        const wagemonth::Recalculated r = wagemonth::recalculate(kKey);
        QVERIFY(r.ok);
        QCOMPARE(r.evaluated,
                 10); // f_gz207, the insurance parts, f_gz104, f_gz116, f_gz117, f_gz118, f_gz115
        QCOMPARE(r.refused.size(), 2);
        QCOMPARE(r.refused[0].code, QString("f_gz112"));
        QCOMPARE(r.refused[0].name, QString("坏公式"));
        QCOMPARE(r.refused[1].code, QString("f_gz113"));
        QCOMPARE(r.refused[1].name, QString("人均"));
        QVERIFY2(r.refused[1].reason.contains("1行") && r.refused[1].reason.contains("除数为零"),
                 qPrintable(r.refused[1].reason));
        QVERIFY(r.warning().contains("坏公式") && r.warning().contains("人均"));
        QCOMPARE(item("E1", "F_gz116"), QString("100.0000"));
        QCOMPARE(item("E3", "F_gz116"), QString("200.0000"));
        QCOMPARE(item("E3", "F_gz113"), QString("66.6667")); // written where it could run
        QCOMPARE(item("E1", "F_gz113"), QString("0.0000"));
    }

    // Months as a new clerk makes them, each recalculated once and then again: one row per
    // employee, every fed item its own sum or 0, the formulas on the final amounts, and the
    // second recalculation changes nothing. Rows are "code|dept|200|205|208|300|301|116|115" in
    // key order.
    void monthsPaidOnce_data() {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("twice"); // employees named as having more than one row
        // 3000 + 10.00 + 5.50 + 20 − 12.50 = 3023.00; the register's department, once
        QTest::newRow("employee under two departments")
            << "two departments"
            << QStringList{"E1|一车间|3000.0000|15.5000|20.0000|12.5000|0.0000|3023.0000|3023.0000"}
            << QStringList{};
        // the piece-rate record deleted, the deduction moved out of the period: both back to 0
        QTest::newRow("records deleted and moved")
            << "records gone"
            << QStringList{"E1|一车间|3000.0000|0.0000|0.0000|0.0000|0.0000|3000.0000|3000.0000"}
            << QStringList{};
        // the older month's hidden time-rate wage is not copied, nor paid again
        QTest::newRow("copy with a hidden time-rate item")
            << "copy" << QStringList{"E1|一车间|3100.0000|0.0000|0.0000|0.0000|0.0000|3100.0000|3100.0000"}
            << QStringList{};
        // E2 typed 40 into 住宿费 before E1's record was booked there: the item is now fed, E2 has none
        QTest::newRow("deduction another has none of")
            << "booked for one"
            << QStringList{"E1|一车间|3000.0000|0.0000|0.0000|0.0000|33.3350|2966.6650|2966.6700",
                           "E2|二车间|2000.0000|0.0000|0.0000|0.0000|0.0000|2000.0000|2000.0000"}
            << QStringList{};
        // a month made before one row per employee: sums to the lowest key, 0 to the other
        QTest::newRow("old two-row month")
            << "two rows"
            << QStringList{"E1|一车间|3000.0000|15.5000|20.0000|12.5000|0.0000|3023.0000|3023.0000",
                           "E1|二车间|0.0000|0.0000|0.0000|0.0000|0.0000|0.0000|0.0000"}
            << QStringList{"张三（E1）"};
    }
    void monthsPaidOnce() {
        QFETCH(QString, scenario);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, twice);
        person("E1", "张三", "一车间", "3000", "6222-1");
        person("E2", "李四", "二车间", "2000", "6222-2");
        auto rowsNow = [] {
            QList<QVariantList> read;
            Db::readAll(
                "select F_Code, F_Dept, F_gz200, F_gz205, F_gz208, F_gz300, F_gz301, F_gz116, F_gz115 "
                "from wg_salaryREC where F_Month = ? order by F_ID",
                {kKey}, &read);
            QStringList out;
            for (const QVariantList &r : read) {
                QStringList fields{r[0].toString(), r[1].toString()};
                for (int i = 2; i < r.size(); ++i)
                    fields << Money::fromVariant(r[i])->toString(4);
                out << fields.join('|');
            }
            return out;
        };
        if (scenario == "two departments" || scenario == "two rows" || scenario == "records gone") {
            record("2024-03-04", "E1", "张三", "衬衫", "01", "4", "2.5", {{"F_Dept", "一车间"}});
            record("2024-03-20", "E1", "张三", "衬衫", "02", "1", "5.5", {{"F_Dept", "二车间"}});
            timeRecord("2024-03-09", "E1", "20");
            enterOut("2024-03-10", "E1", "f_gz300", "12.5");
        }
        if (scenario == "two departments" || scenario == "records gone") {
            QVERIFY(wagemonth::createMonth(month(Source::PieceRecords)).ok());
        } else if (scenario == "two rows") {
            QVERIFY(wagemonth::createMonth(month(Source::CopyOfMonth)).ok()); // a table without rows
            for (const char *dept : {"一车间", "二车间"})
                insert("wg_salaryREC", {{"F_Month", kKey},
                                        {"F_Code", "E1"},
                                        {"F_Name", "张三"},
                                        {"F_Dept", dept},
                                        {"F_gz200", Money::parse("3000")->toSqlValue()}});
            QCOMPARE(wagemonth::duplicateEmployees(kKey), twice);
        } else if (scenario == "copy") {
            insert("wg_salaryREC", {{"F_Month", "202402"},
                                    {"F_Code", "E1"},
                                    {"F_Name", "张三"},
                                    {"F_Dept", "一车间"},
                                    {"F_gz200", Money::parse("3100")->toSqlValue()},
                                    {"F_gz208", Money::parse("500")->toSqlValue()}});
            QVERIFY(
                Db::exec("update Sys_wgcols set F_flag = 0 where F_tblName = 'sys' and F_code = 'f_gz208'")
                    .ok);
            wagemonth::NewMonth nm = month(Source::CopyOfMonth);
            nm.copyOf = "202402";
            nm.kept = QStringList{"f_gz200"};
            QVERIFY(wagemonth::createMonth(nm).ok());
        } else if (scenario == "booked for one") {
            QVERIFY(wagemonth::createMonth(month(Source::Register)).ok());
            setItem("E2", "F_gz301", "40");
            enterOut("2024-03-11", "E1", "f_gz301", "33.335");
        }
        wagemonth::Recalculated r = wagemonth::recalculate(kKey);
        QVERIFY2(r.ok, qPrintable(r.message + r.error.databaseText));
        if (scenario == "records gone") {
            QVERIFY(Db::exec("delete from wg_ShengChanRec where F_EmpCode = 'E1'").ok);
            QVERIFY(Db::exec("delete from wg_ShengChanJSrec where F_EmpCode = 'E1'").ok);
            QVERIFY(Db::exec("update wg_EnterOut set F_MakeDate = '2024-04-01' where F_Code = 'E1'").ok);
            r = wagemonth::recalculate(kKey);
            QVERIFY(r.ok);
        }
        QCOMPARE(r.duplicateEmployees, twice);
        QCOMPARE(rowsNow(), rows);
        // once is enough: a second recalculation without new records changes nothing
        const QStringList before = tableRows("wg_salaryREC");
        QVERIFY(wagemonth::recalculate(kKey).ok);
        QCOMPARE(tableRows("wg_salaryREC"), before);
    }

    // The items fed by records: 计件工资 and 计时工资 always, an item booked in the period from
    // then on for that month, even after its last record went; never an item the recalculation
    // works out itself.
    void fedItemsKeptWithTheMonth() {
        person("E1", "张三", "一车间", "3000", "6222-1");
        QVERIFY(wagemonth::createMonth(month(Source::Register)).ok());
        auto fed = [] {
            QStringList out;
            for (const wagemonth::FedItem &f : wagemonth::fedItems(kKey))
                out << wageSlotCode(f.slot) + QLatin1Char(' ') + f.window;
            return out;
        };
        QCOMPARE(fed(), (QStringList{"f_gz205 生产计件", "f_gz208 生产计时"}));
        const qint64 id = enterOut("2024-03-11", "E1", "f_gz301", "10");
        enterOut("2024-03-12", "E1", "f_gz202", "50");
        enterOut("2024-03-12", "E1", "f_gz116", "50"); // worked out by its formula
        const QStringList booked{"f_gz205 生产计件", "f_gz208 生产计时", "f_gz202 应发管理",
                                 "f_gz301 应扣管理"};
        QCOMPARE(fed(), booked);
        QVERIFY(wagemonth::recalculate(kKey).ok);
        QVERIFY(Db::exec("delete from wg_EnterOut where F_ID = ?", {id}).ok);
        QCOMPARE(fed(), booked); // kept with the month's items
        setItem("E1", "F_gz301", "99");
        QVERIFY(wagemonth::recalculate(kKey).ok);
        QCOMPARE(item("E1", "F_gz301"), QString("0.0000"));
        // another month does not inherit it
        QVERIFY(wagemonth::createMonth(month(Source::Register, "202404")).ok());
        QCOMPARE(count("select count(*) from Sys_wgcols where F_tblName = '202404' and F_fed = 1"), 0);
    }

    // Two workstations make the same month at once: the one that comes second is told the month
    // exists (the question of a rebuild), on either engine, never a database's raw text.
    void sameMonthMadeTwiceAtOnce() {
        person("E1", "张三", "一车间", "3000", "6222-1");
        QSqlDatabase params = db->otherWorkstation("maker");
        QVERIFY(params.isValid());
        params = QSqlDatabase();
        QSemaphore inserted;
        bool otherOk = false;
        std::thread other([&] {
            {
                QSqlDatabase c =
                    QSqlDatabase::cloneDatabase(QStringLiteral("maker"), QStringLiteral("maker-thread"));
                QSqlQuery q(c);
                otherOk = c.open() && q.exec(SqlDialect::of(c).beginWrite()) &&
                          q.exec("insert into wg_Month (F_Year, F_Month, F_TableName, F_cnTitle) "
                                 "values (2024, 3, '202403', '2024年03月工资表')");
                inserted.release();
                QThread::msleep(600);
                otherOk = q.exec("commit") && otherOk;
                c.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("maker-thread"));
        });
        inserted.acquire();
        const Created c = wagemonth::createMonth(month(Source::Register));
        other.join();
        TestDb::closeWorkstation("maker");
        QVERIFY(otherOk);
        QCOMPARE(c.status, Created::Exists);
        QVERIFY2(c.message.startsWith("警告！2024年03月的工资表已经存在"), qPrintable(c.message));
        QCOMPARE(count("select count(*) from wg_Month"), 1);
    }

    // A month without a table says so and changes nothing.
    void monthWithoutTable() {
        const wagemonth::Recalculated r = wagemonth::recalculate("202405");
        QVERIFY(!r.ok);
        QVERIFY(r.noTable);
        QCOMPARE(r.message, QString("2024年05月的工资表不存在。"));
    }

    // A failing write rolls the whole recalculation back.
    void recalculationAllOrNothing() {
        person("E1", "张三", "一车间", "100", "6222-1");
        record("2024-03-01", "E1", "张三", "衬衫", "01", "1", "5");
        QVERIFY(wagemonth::createMonth(month(Source::Register)).ok());
        const QStringList before = tableRows("wg_salaryREC");
        QVERIFY(failWhen("no_116", "before update of F_gz116", "wg_salaryREC", "", "refused"));
        const wagemonth::Recalculated r = wagemonth::recalculate(kKey);
        QVERIFY(!r.ok);
        QVERIFY(r.error.isError());
        QVERIFY(stopFailing("no_116", "wg_salaryREC"));
        QCOMPARE(tableRows("wg_salaryREC"), before);
    }

    // Another workstation's cell edit and a recalculation come one after the other, never
    // mixed: an edit not yet committed keeps the recalculation out, a recalculation not yet
    // committed keeps the edit out, and an edit read before a recalculation is refused.
    void editAndRecalculationSerial() {
        person("E1", "张三", "一车间", "100", "6222-1");
        QVERIFY(wagemonth::createMonth(month(Source::Register)).ok());
        setItem("E1", "F_gz103", "25");
        const qint64 id = Db::lookup("select F_ID from wg_salaryREC where F_Code = 'E1'").value.toLongLong();
        // on the server a statement waits for another session's lock as long as on the embedded file
        if (TestDb::onServer())
            QCOMPARE(Db::lookup("show lock_timeout").value.toString(), QString("5s"));
        QVERIFY(Db::exec(SqlDialect::of(Database::db()).lockWait(300)).ok);
        QSqlDatabase other = db->otherWorkstation("other");
        QVERIFY(other.isValid());
        {
            // the other workstation's edit holds the row: the recalculation waits and gives up
            QSqlQuery q(other);
            QVERIFY(q.exec(SqlDialect::of(other).beginWrite()));
            QVERIFY(q.prepare("update wg_salaryREC set F_gz102 = ? where F_ID = ? and F_gz102 = 0"));
            q.addBindValue(Money::parse("8")->toSqlValue());
            q.addBindValue(id);
            QVERIFY(q.exec());
            const QStringList before = tableRows("wg_salaryREC");
            const wagemonth::Recalculated r = wagemonth::recalculate(kKey);
            QVERIFY(!r.ok);
            QCOMPARE(r.error.kind, DbError::Busy);
            QCOMPARE(r.message, QString("另一台工作站正在修改2024年03月的工资表，请稍后再试。"));
            QCOMPARE(tableRows("wg_salaryREC"), before);
            QVERIFY(q.exec("commit"));
        }
        {
            // a recalculation not yet committed keeps the other workstation's edit out
            Transaction t(Database::db());
            const wagemonth::Recalculated r = wagemonth::recalculate(kKey);
            QVERIFY(r.ok);
            QCOMPARE(item("E1", "F_gz207"), QString("200.0000")); // after the whole edit
            QSqlQuery q(other);
            QVERIFY(q.exec(SqlDialect::of(other).lockWait(300)));
            QVERIFY(!q.exec("update wg_salaryREC set F_gz102 = 9 where F_ID = " + QString::number(id)));
            QVERIFY(t.commit());
        }
        // a cell edit read before the recalculation is refused instead of overwriting it
        QVERIFY(Db::exec("update wg_salaryREC set F_gz102 = 10 where F_ID = ?", {id}).ok);
        TableRow asRead(wageRowTable());
        QVERIFY(loadRow(wageRowTable(), id, &asRead));
        QVERIFY(wagemonth::recalculate(kKey).ok);
        TableRow edit(wageRowTable());
        edit.setKey(id);
        edit.set("F_gz100", 3.0);
        QCOMPARE(updateRowIfUnchanged(edit, asRead), UpdateOutcome::Changed);
        QCOMPARE(item("E1", "F_gz207"), QString("250.0000"));
        QCOMPARE(item("E1", "F_gz100"), QString("0.0000"));
        other = QSqlDatabase();
        TestDb::closeWorkstation("other");
    }
};

REGISTER_TEST(TestWageMonth)
#include "tst_wagemonth.moc"
