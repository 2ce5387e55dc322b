/*
 * Tests the dialog that creates a month's wage table and the chooser that picks an existing table,
 * by driving their widgets directly and then reading the database. Each test gets a fresh TestDb
 * in init(), with the operator name set and the employee and piece-record fixtures from staff()
 * inserted; cleanup() drops it. The dialog() helper builds and shows the dialog on a month, and
 * its select-month callback appends every key it receives to `switched`. Modal windows are
 * answered by callbacks registered with whenModal or ModalWatch before the call that opens them.
 * Message boxes go through db->responder, whose recorded texts and kinds are compared and whose
 * queued answers settle yes/no questions.
 */
#include "piecefixtures.h"

#include "core/datetickedit.h"
#include "core/dbgrid.h"
#include "core/session.h"
#include "payroll/monthwagewindow.h"
#include "payroll/newwagetable.h"
#include "payroll/wageitempicks.h"
#include "payroll/wagemonth.h"
#include "payroll/wagetablechooser.h"
#include "support/modal.h"
#include "support/testdb.h"
#include "support/testregistry.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>

using namespace piecefix;

namespace {

// Year-month key of March 2024, the month dialog() opens on by default; wage rows, wg_Month rows
// and column rows are all looked up by this key.
const QString kKey = QStringLiteral("202403");
// The exact question the dialog asks when March already has a table; rebuild() expects it once,
// after setting one entered amount by hand in that table.
const QString kRebuild = QStringLiteral(
    "警告！2024年03月的工资表已经存在，是否要删除它并开始重建？\n\n重建会丢失录入到该表中的数据"
    "（手工输入或批量修改的金额、复制来的固定工资和文字），该表有1行这样的数据。");

// Saves a picture of w when LANHE_TEST_SHOTS names a folder.
void shoot(QWidget *w, const QString &name) {
    // An empty or unset variable means no picture, so the tests write no files unless asked to.
    const QString dir = qEnvironmentVariable("LANHE_TEST_SHOTS");
    if (!dir.isEmpty())
        w->grab().save(dir + "/" + name + ".png");
}

// Three employees (王五 has left) and piece-rate records of February to April 2024: 张三 worked
// in March under two departments, 王五 in March before leaving, 李四 only outside March.
void staff() {
    // F_useFlag 0 keeps E1 and E2 in the register; E3 gets 1, and the register way of wayOne()
    // leaves E3 out while the piece-record way still includes E3.
    QVERIFY(insert("t_employee", {{"F_code", "E1"},
                                  {"F_name", "张三"},
                                  {"F_dept", "一车间"},
                                  {"F_gongziCode", "6222-01"},
                                  {"F_useFlag", 0}}) > 0);
    QVERIFY(insert("t_employee", {{"F_code", "E2"},
                                  {"F_name", "李四"},
                                  {"F_dept", "二车间"},
                                  {"F_gongziCode", "6222-02"},
                                  {"F_useFlag", 0}}) > 0);
    QVERIFY(insert("t_employee", {{"F_code", "E3"},
                                  {"F_name", "王五"},
                                  {"F_dept", "一车间"},
                                  {"F_gongziCode", "6222-03"},
                                  {"F_useFlag", 1}}) > 0);
    // Every record carries the same item values; only date, employee, department and bank vary.
    // The bank and department given here differ from the register's, which lets wayOne() show that
    // rows take the register's department and card.
    const auto rec = [](const QString &date, const QString &code, const QString &name, const QString &dept,
                        const QString &bank) {
        QVERIFY(record(date, code, name, "A", "01", "10", "1.5", {{"F_Dept", dept}, {"F_bank", bank}}) > 0);
    };
    // Three March records for E1 still make a single wage row, since way 1 makes one row per
    // employee code.
    rec("2024-03-01", "E1", "张三", "一车间", "B1");
    rec("2024-03-20", "E1", "张三", "一车间", "B1");
    // E1's last March record is under another department, yet the expected row shows the
    // register's 一车间.
    rec("2024-03-31", "E1", "张三", "二车间", "B1");
    // E3's only record is on March 5, so a period of March 6 to 19 finds no one.
    rec("2024-03-05", "E3", "王五", "一车间", "B3");
    // E2's records fall on February 29 and April 1, one day outside March on each side, so the
    // piece-record way leaves E2 out of March.
    rec("2024-02-29", "E2", "李四", "二车间", "B2");
    rec("2024-04-01", "E2", "李四", "二车间", "B2");
}

// A month's wage rows as "code|name|dept|bank", sorted.
QStringList wageRows(const QString &key = kKey) {
    QList<QVariantList> rows;
    // Only the month is filtered on; the other columns are compared as text after conversion.
    Db::readAll("select F_Code, F_Name, F_Dept, F_Bank from wg_salaryREC where F_Month = ?", {key}, &rows);
    QStringList out;
    for (const QVariantList &r : rows)
        out << QStringLiteral("%1|%2|%3|%4")
                   .arg(r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString());
    // Sorted so the comparisons do not depend on the order the query returns rows in.
    out.sort();
    return out;
}

// An item of an employee's row: money as four-place text, text items as they stand.
QString item(const QString &code, const QString &column, const QString &key = kKey) {
    // The column name is pasted into the SQL because a column cannot be a bound parameter; callers
    // pass only literal column names.
    const Db::Lookup l =
        Db::lookup(QStringLiteral("select %1 from wg_salaryREC where F_Month = ? and F_Code = ?").arg(column),
                   {key, code});
    if (!l.found())
        return QStringLiteral("<none>");
    // Columns starting with f_gzt are text items and come back as stored; everything else is
    // money, so 3000.5 reads as "3000.5000".
    if (column.startsWith("f_gzt", Qt::CaseInsensitive))
        return l.value.toString();
    // A value Money cannot read falls back to Money::invalid() rather than ending the test here.
    return Money::fromVariant(l.value).value_or(Money::invalid()).toString(4);
}

// A wage table written as another workstation left it.
void table(const QString &key, const QString &title) {
    // The key is split into year and month, so "202401" gives F_Year 2024, F_Month 1, period
    // 2024-01-01 to 2024-01-28; refused() later checks that this begin date survives.
    QVERIFY(insert("wg_Month", {{"F_Year", key.left(4).toInt()},
                                {"F_Month", key.mid(4).toInt()},
                                {"F_TableName", key},
                                {"F_cnTitle", title},
                                {"F_CreateTime", "2024-01-05 08:00:00"},
                                {"F_Creater", "王会计"},
                                {"F_begDate", key.left(4) + "-" + key.mid(4) + "-01"},
                                {"F_endDate", key.left(4) + "-" + key.mid(4) + "-28"}}) > 0);
}

// Returns the first column of the query's result as an int, for count(*) queries.
int count(const QString &sql, const QVariantList &binds = {}) {
    return Db::lookup(sql, binds).value.toInt();
}

// The item panel's codes and ticks as "code:0/1", in list order.
QStringList picks(DBGridEh *g) {
    // fetchAll() is called first so rowCount() covers the whole list.
    g->fetchAll();
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r)
        out << g->value(r, "F_Code").toString() + ":" + QString::number(g->value(r, "F_Check").toInt());
    return out;
}

// Codes are matched case-insensitively because the tests pass them in lower case; -1 means absent
// and callers check for it.
int pickRow(DBGridEh *g, const QString &code) {
    g->fetchAll();
    for (int r = 0; r < g->rowCount(); ++r)
        if (g->value(r, "F_Code").toString().compare(code, Qt::CaseInsensitive) == 0)
            return r;
    return -1;
}

// The in-use template items of a new database, in calculation order.
const QStringList kInUse{"f_gz200", "f_gz205", "f_gz208", "f_gz102", "f_gz103", "f_gz201", "f_gz202",
                         "f_gz207", "f_gz300", "f_gz301", "f_gz303", "f_gz304", "f_gz305", "f_gz306",
                         "f_gz104", "f_gz116", "f_gz117", "f_gz118", "f_gz115", "f_gzt01", "f_gzt09"};

} // namespace

// The new-wage-table dialog and the wage table chooser.
class TestNewWageDialog : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db;
    // Cleared in init() so each test sees only its own switches.
    QStringList switched; // keys the dialog switched the wage window to

    // The month is set before show(), so the period and tax-month fields have already followed it;
    // the default March 2024 gives kKey.
    std::unique_ptr<TDlgNewWage> dialog(const QDate &month = QDate(2024, 3, 1)) {
        auto dlg = std::make_unique<TDlgNewWage>();
        dlg->setSelectMonth([this](const QString &key) { switched << key; });
        dlg->dtpMonth->setDate(month);
        dlg->show();
        return dlg;
    }

private slots:
    // Runs before each test function and each data row.
    void init() {
        db = std::make_unique<TestDb>();
        QVERIFY(db->ok());
        // The operator name that wayOne() and rebuild() expect to find as the table's creator.
        session().CurOperName = QStringLiteral("李会计");
        switched.clear();
        staff();
    }
    void cleanup() { db.reset(); }

    // The dialog opens on the current month with its whole period; changing the month moves the
    // period to that month's first and last day; the up arrow steps to the next month.
    void monthMovesPeriod_data() {
        // nextTo is the last day of the month after `month`, reached with one up-arrow step.
        QTest::addColumn<QDate>("month");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QDate>("nextTo");
        // 2024 is a leap year, so February ends on the 29th; the 2023 row ends on the 28th.
        QTest::newRow("leap February") << QDate(2024, 2, 1) << "我要创建2024年02月的工资表"
                                       << QDate(2024, 2, 1) << QDate(2024, 2, 29) << QDate(2024, 3, 31);
        QTest::newRow("February") << QDate(2023, 2, 1) << "我要创建2023年02月的工资表" << QDate(2023, 2, 1)
                                  << QDate(2023, 2, 28) << QDate(2023, 3, 31);
        // A date mid-month still gives the whole month: April 17 becomes April 1 to 30.
        QTest::newRow("mid-month date") << QDate(2024, 4, 17) << "我要创建2024年04月的工资表"
                                        << QDate(2024, 4, 1) << QDate(2024, 4, 30) << QDate(2024, 5, 31);
    }
    void monthMovesPeriod() {
        QFETCH(QDate, month);
        QFETCH(QString, shown);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QDate, nextTo);
        // A dialog built without dialog() shows the defaults, which follow today's date.
        TDlgNewWage fresh;
        const QDate today = QDate::currentDate();
        QCOMPARE(fresh.dtpFrom->date(), QDate(today.year(), today.month(), 1));
        QCOMPARE(fresh.dtpTo->date(), QDate(today.year(), today.month(), today.daysInMonth()));

        auto dlg = dialog(month);
        QCOMPARE(dlg->dtpMonth->text(), shown);
        QCOMPARE(dlg->dtpFrom->date(), from);
        QCOMPARE(dlg->dtpTo->date(), to);
        // `from` is always a first of month, so adding one month gives the next first, e.g.
        // 2024-02-01 becomes 2024-03-01.
        QCOMPARE(dlg->dtpTaxMonth->date(), from.addMonths(1)); // paid the month after
        // A hand edit of the start date is overwritten by the next month change: from + 3 days
        // becomes the first of the next month.
        dlg->dtpFrom->setDate(from.addDays(3)); // edited freely, then replaced by the next month
        dlg->dtpMonth->setFocus();
        // Focus and the month section are both set so the up arrow steps the month, not the year
        // or day.
        dlg->dtpMonth->setCurrentSection(QDateTimeEdit::MonthSection);
        QTest::keyClick(dlg->dtpMonth, Qt::Key_Up);
        QCOMPARE(dlg->dtpFrom->date(), from.addMonths(1));
        QCOMPARE(dlg->dtpTo->date(), nextTo);
        QCOMPARE(dlg->dtpTaxMonth->date(), from.addMonths(2));
    }

    // The tax month is stored with the table: the month after by default, or the one chosen
    // between the wage month and twelve months after it (the box goes no further).
    void taxMonthIsStored_data() {
        // A null date leaves the default, the month after the wage month.
        QTest::addColumn<QDate>("chosen"); // null: left as it is
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("stored");
        QTest::newRow("default") << QDate() << "2024年04月"
                                 << "202404";
        QTest::newRow("paid in the wage month") << QDate(2024, 3, 1) << "2024年03月"
                                                << "202403";
        // A month before the wage month is held at the wage month: 2023-12 shows and stores
        // 202403.
        QTest::newRow("before the wage month") << QDate(2023, 12, 1) << "2024年03月"
                                               << "202403";
        QTest::newRow("a year later") << QDate(2025, 3, 1) << "2025年03月"
                                      << "202503";
        // A month past twelve months after is held at that limit: 2025-06 shows and stores 202503.
        QTest::newRow("beyond a year") << QDate(2025, 6, 1) << "2025年03月"
                                       << "202503";
    }
    void taxMonthIsStored() {
        QFETCH(QDate, chosen);
        QFETCH(QString, shown);
        QFETCH(QString, stored);
        auto dlg = dialog();
        if (chosen.isValid())
            dlg->dtpTaxMonth->setDate(chosen);
        QCOMPARE(dlg->dtpTaxMonth->text(), shown);
        // Only the default row takes a picture.
        if (!chosen.isValid())
            shoot(dlg.get(), QStringLiteral("newwage-taxmonth"));
        dlg->btnOK1->click();
        // A successful create shows no message box.
        QCOMPARE(db->responder.texts(), QStringList{});
        QCOMPARE(wagemonth::taxMonthOf(kKey), stored);
    }

    // Way 1 makes one row per employee code, with the register's name, current department and
    // wage card, every item empty; it records the month with its period and creator, switches the window to
    // it and closes with OK.
    void wayOne_data() {
        QTest::addColumn<bool>("fromRegister");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("piece records of March")
            << false << QDate(2024, 3, 1) << QDate(2024, 3, 31)
            << QStringList{"E1|张三|一车间|6222-01", "E3|王五|一车间|6222-03"};
        QTest::newRow("edited period") << false << QDate(2024, 3, 2) << QDate(2024, 3, 30)
                                       << QStringList{"E1|张三|一车间|6222-01", "E3|王五|一车间|6222-03"};
        // March 6 to 19 excludes the records of March 1, 5, 20 and 31, so no rows are made but the
        // month is still recorded.
        QTest::newRow("period without records")
            << false << QDate(2024, 3, 6) << QDate(2024, 3, 19) << QStringList{};
        // The register way takes E1 and E2 whatever their records say, and leaves out E3, whose
        // F_useFlag is 1.
        QTest::newRow("register") << true << QDate(2024, 3, 1) << QDate(2024, 3, 31)
                                  << QStringList{"E1|张三|一车间|6222-01", "E2|李四|二车间|6222-02"};
    }
    void wayOne() {
        QFETCH(bool, fromRegister);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, rows);
        auto dlg = dialog();
        dlg->dtpFrom->setDate(from);
        dlg->dtpTo->setDate(to);
        // The piece-record source is chosen by default.
        QVERIFY(dlg->rbPiece->isChecked());
        if (fromRegister)
            dlg->rbRegister->click();
        QVERIFY(dlg->btnOK1->isEnabled());
        dlg->btnOK1->click();

        QCOMPARE(db->responder.texts(), QStringList{});
        QCOMPARE(wageRows(), rows);
        QCOMPARE(switched, QStringList{kKey});
        // Way 1 accepts and hides the dialog; way 2, in wayTwo(), leaves it open.
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
        QVERIFY(!dlg->isVisible());
        QList<QVariantList> month;
        Db::readAll("select F_Year, F_Month, F_cnTitle, F_Creater, F_begDate, F_endDate from wg_Month "
                    "where F_TableName = ?",
                    {kKey}, &month);
        QCOMPARE(month.size(), 1);
        QCOMPARE(month[0][0].toInt(), 2024);
        QCOMPARE(month[0][1].toInt(), 3);
        // The title is built from the key's year and month.
        QCOMPARE(month[0][2].toString(), QString("2024年03月工资表"));
        QCOMPARE(month[0][3].toString(), QString("李会计"));
        QCOMPARE(month[0][4].toString(), from.toString("yyyy-MM-dd"));
        QCOMPARE(month[0][5].toString(), to.toString("yyyy-MM-dd"));
        QCOMPARE(count("select count(*) from Sys_wgcols where F_tblName = ?", {kKey}), 60 + 10);
        for (const QString &row : rows) {
            const QString code = row.section('|', 0, 0);
            // New rows start with money items at zero and text items empty.
            QCOMPARE(item(code, "F_gz200"), QString("0.0000"));
            QCOMPARE(item(code, "F_gz205"), QString("0.0000"));
            QCOMPARE(item(code, "F_gzt01"), QString());
        }
    }

    // A month that has a table: "No" keeps it as it was and still opens it; "Yes" rebuilds it.
    void rebuild_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("wage");
        QTest::addColumn<QString>("creator");
        // Answer 2 declines: the table made from the register keeps its E1/E2 rows, the hand-set
        // 3000.5 and its first creator.
        QTest::newRow("declined") << 2 << QStringList{"E1|张三|一车间|6222-01", "E2|李四|二车间|6222-02"}
                                  << "3000.5000"
                                  << "王会计";
        // Answer 1 accepts: the table is made again from March's piece records (E1, E3), amounts
        // back at zero, creator now the current operator.
        QTest::newRow("accepted") << 1 << QStringList{"E1|张三|一车间|6222-01", "E3|王五|一车间|6222-03"}
                                  << "0.0000"
                                  << "李会计";
    }
    void rebuild() {
        QFETCH(int, answer);
        QFETCH(QStringList, rows);
        QFETCH(QString, wage);
        QFETCH(QString, creator);
        wagemonth::NewMonth nm;
        nm.key = kKey;
        nm.from = QDate(2024, 3, 1);
        nm.to = QDate(2024, 3, 31);
        // The register source makes rows that differ from the dialog's default piece-record way,
        // so the result shows which way the table was made.
        nm.source = wagemonth::Source::Register;
        nm.creator = QStringLiteral("王会计");
        QVERIFY(wagemonth::createMonth(nm).ok());
        // This one entered amount is the row of data that the warning counts.
        QVERIFY(Db::exec("update wg_salaryREC set F_gz200 = ? where F_Code = 'E1'",
                         {Money::parse("3000.5")->toSqlValue()})
                    .ok);

        auto dlg = dialog();
        // The answer is queued before the click because the question is asked inside the click.
        db->responder.answers << answer;
        dlg->btnOK1->click();
        QCOMPARE(db->responder.texts(), QStringList{kRebuild});
        QCOMPARE(db->responder.messages[0].kind, 1);
        QCOMPARE(wageRows(), rows);
        QCOMPARE(item("E1", "F_gz200"), wage);
        // Rebuilding replaces the month's record rather than adding a second one.
        QCOMPARE(count("select count(*) from wg_Month"), 1);
        QCOMPARE(Db::lookup("select F_Creater from wg_Month").value.toString(), creator);
        // The same 70 column rows as a fresh table, so rebuilding does not add them twice.
        QCOMPARE(count("select count(*) from Sys_wgcols where F_tblName = ?", {kKey}), 70);
        QCOMPARE(switched, QStringList{kKey});
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
    }

    // Way 2 copies the template month's rows as they stand there; ticked items keep their values,
    // every other item starts at 0 or '', in use or not (f_gz210). The dialog stays open. Without
    // a template the table has no rows.
    void wayTwo_data() {
        QTest::addColumn<bool>("chooseTemplate");
        QTest::addColumn<QStringList>("tick");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("items"); // E1's f_gz200, f_gz201, f_gz102, f_gzt01, f_gzt09, f_gz210
        // the card is the register's where the employee has one
        const QStringList copied{"E1|张三(二月)|旧车间|6222-01", "E9|赵六|一车间|B-9"};
        QTest::newRow("two kept") << true << QStringList{"f_gz200", "f_gzt01"} << copied
                                  << QStringList{"3000.0000", "0.0000", "0.0000", "迟到", "", "0.0000"};
        QTest::newRow("none kept") << true << QStringList{} << copied
                                   << QStringList{"0.0000", "0.0000", "0.0000", "", "", "0.0000"};
        // Without a template there is nothing to copy, so a tick makes no rows, though the month
        // is still recorded.
        QTest::newRow("no template") << false << QStringList{"f_gz200"} << QStringList{} << QStringList{};
    }
    void wayTwo() {
        QFETCH(bool, chooseTemplate);
        QFETCH(QStringList, tick);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, items);
        table("202401", "2024年01月工资表");
        table("202402", "2024年02月工资表");
        QVERIFY(insert("wg_salaryREC", {{"F_Month", "202402"},
                                        {"F_Code", "E1"},
                                        {"F_Name", "张三(二月)"},
                                        {"F_Dept", "旧车间"},
                                        {"F_Bank", "B-old"},
                                        {"F_gz200", Money::parse("3000")->toSqlValue()},
                                        {"F_gz201", Money::parse("200")->toSqlValue()},
                                        {"F_gz102", Money::parse("12.5")->toSqlValue()},
                                        {"F_gz210", Money::parse("55")->toSqlValue()},
                                        {"F_gzt01", "迟到"},
                                        {"F_gzt09", "张"}}) > 0);
        QVERIFY(insert("wg_salaryREC", {{"F_Month", "202402"},
                                        {"F_Code", "E9"},
                                        {"F_Name", "赵六"},
                                        {"F_Dept", "一车间"},
                                        {"F_Bank", "B-9"}}) > 0);
        // A row of January, which must not appear: only the chosen template month is copied.
        QVERIFY(insert("wg_salaryREC", {{"F_Month", "202401"}, {"F_Code", "E7"}, {"F_Name", "旧人"}}) > 0);

        auto dlg = dialog();
        // The item panel stays hidden until way 2 is chosen.
        QVERIFY(!dlg->pnlItems->isVisible());
        dlg->rbWay2->click();
        QVERIFY(dlg->pnlItems->isVisible());
        QVERIFY(dlg->btnOK2->isEnabled());
        QVERIFY(!dlg->btnOK1->isEnabled());
        QCOMPARE(dlg->lblTemplate->text(), QString("(模板未选定)"));
        if (chooseTemplate) {
            bool seen = false;
            // Row 1 is the second table in key order, 202402, since the chooser lists 202401
            // first.
            whenModal<TDlgOpenWage>(
                [](TDlgOpenWage *d) {
                    d->DBGridEh1->setCurrentRow(1);
                    d->btnOK->click();
                },
                &seen);
            dlg->chooseTemplate();
            QVERIFY(seen);
            QCOMPARE(dlg->lblTemplate->text(), QString("2024年02月工资表"));
        }
        for (const QString &code : tick) {
            const int row = pickRow(dlg->DBGridEh1, code);
            QVERIFY(row >= 0);
            // Ticks are set in the grid before OK; unticked items, including f_gz201 = 200 and
            // f_gz102 = 12.5, come out as zero.
            QVERIFY(dlg->DBGridEh1->setValue(row, "F_Check", 1));
        }
        shoot(dlg.get(), "TDlgNewWage-way2");
        dlg->btnOK2->click();

        QCOMPARE(db->responder.texts(), QStringList{});
        QCOMPARE(wageRows(), rows);
        QCOMPARE(switched, QStringList{kKey});
        // Way 2 keeps the dialog open after creating.
        QVERIFY(dlg->isVisible());
        // The template month keeps both of its rows.
        QCOMPARE(count("select count(*) from wg_salaryREC where F_Month = '202402'"), 2);
        // Two tables from table() plus the one just made; this holds in the no-template row too.
        QCOMPARE(count("select count(*) from wg_Month"), 3);
        if (items.isEmpty())
            return;
        const QStringList columns{"F_gz200", "F_gz201", "F_gz102", "F_gzt01", "F_gzt09", "F_gz210"};
        for (int i = 0; i < columns.size(); ++i)
            QCOMPARE(item("E1", columns[i]), items[i]);
        // Copying leaves the template's own amounts untouched.
        QCOMPARE(item("E1", "F_gz200", "202402"), QString("3000.0000"));
    }

    // The item panel lists the in-use template items in calculation order, none ticked;
    // 全选 ticks all of them and 不选 none, a single tick in the grid reaches the list.
    void tickAllAndNone() {
        // A ticked row left over in the pick table; the list must show none of it, so it is built
        // again when way 2 is chosen.
        QVERIFY(Db::exec("insert into tempWageItem(F_Check, F_Code, F_Name) values (1, 'stale', '旧')").ok);
        auto dlg = dialog();
        dlg->rbWay2->click();
        QStringList none, all;
        for (const QString &code : kInUse) {
            none << code + ":0";
            all << code + ":1";
        }
        // All items unticked and the stale row gone.
        QCOMPARE(picks(dlg->DBGridEh1), none);
        QCOMPARE(dlg->DBGridEh1->value(pickRow(dlg->DBGridEh1, "f_gz200"), "F_Name").toString(),
                 QString("基本工资"));

        dlg->btnAll->click();
        QCOMPARE(picks(dlg->DBGridEh1), all);
        // tickedCodes() returns the codes in calculation order, the same order as the list.
        QCOMPARE(wageitempicks::tickedCodes(), kInUse);

        dlg->btnNone->click();
        QCOMPARE(picks(dlg->DBGridEh1), none);
        QCOMPARE(wageitempicks::tickedCodes(), QStringList{});

        QVERIFY(dlg->DBGridEh1->setValue(pickRow(dlg->DBGridEh1, "f_gz301"), "F_Check", 1));
        // post() writes the grid edit through, after which tickedCodes() sees the single tick.
        QVERIFY(dlg->DBGridEh1->post());
        QCOMPARE(wageitempicks::tickedCodes(), QStringList{"f_gz301"});
        QCOMPARE(db->responder.texts(), QStringList{});
    }

    // Choosing a way enables its own 确定 only.
    void waysEnableTheirButton() {
        auto dlg = dialog();
        QVERIFY(dlg->rbWay1->isChecked());
        QVERIFY(dlg->btnOK1->isEnabled());
        QVERIFY(!dlg->btnOK2->isEnabled());
        dlg->rbWay2->click();
        QVERIFY(!dlg->btnOK1->isEnabled());
        QVERIFY(dlg->btnOK2->isEnabled());
        dlg->rbWay1->click();
        QVERIFY(dlg->btnOK1->isEnabled());
        QVERIFY(!dlg->btnOK2->isEnabled());
        QVERIFY(!dlg->pnlItems->isVisible());
        // the red note shows whole in either size of the dialog
        for (QRadioButton *way : {dlg->rbWay2, dlg->rbWay1}) {
            way->click();
            // Lets the layout settle after the size change before the geometry is read.
            QCoreApplication::processEvents();
            const QLabel *note = dlg->lblNote;
            QVERIFY(note->geometry().right() < dlg->width());
            // A height below heightForWidth would cut off the wrapped text.
            QVERIFY(note->height() >= note->heightForWidth(note->width()));
            QVERIFY(note->geometry().bottom() < dlg->height());
        }
        shoot(dlg.get(), "TDlgNewWage-way1");
    }

    // Refusals before anything is written: a period that ends before it begins (either way), a
    // template that is the month being made, an operator without the right to add. Nothing
    // written, nothing switched, the dialog stays open.
    void refused_data() {
        QTest::addColumn<int>("way");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<bool>("mayAdd");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("kind");
        const QString endBeforeStart = "计件工资统计时段的截止日期不能早于开始日期。";
        // The start is set to March 20 below, so an end of March 19 comes before it.
        QTest::newRow("way 1, end before start") << 1 << QDate(2024, 3, 19) << true << endBeforeStart << 2;
        QTest::newRow("way 2, end before start") << 2 << QDate(2024, 3, 19) << true << endBeforeStart << 2;
        // Way 3 stands for way 2 with March's own table chosen as template.
        QTest::newRow("way 2, template is the month")
            << 3 << QDate(2024, 3, 31) << true
            << "模板工资表就是要创建的2024年03月工资表，请选择另一个月份的工资表作为模板。" << 2;
        QTest::newRow("way 1 without the right to add")
            << 1 << QDate(2024, 3, 31) << false << "您没有新增记录的权限！" << 2;
        QTest::newRow("way 2 without the right to add")
            << 2 << QDate(2024, 3, 31) << false << "您没有新增记录的权限！" << 2;
    }
    void refused() {
        QFETCH(int, way);
        QFETCH(QDate, to);
        QFETCH(bool, mayAdd);
        QFETCH(QString, message);
        QFETCH(int, kind);
        // the month's table as it stood before
        table(kKey, "2024年03月工资表");
        QVERIFY(insert("wg_salaryREC", {{"F_Month", kKey}, {"F_Code", "E1"}, {"F_Name", "张三"}}) > 0);
        // All rights are granted first, then only the right to add follows the data row.
        session().CurOperCode = "007";
        session().setAllPermissions(true);
        session().CanNew = mayAdd;

        auto dlg = dialog();
        dlg->dtpFrom->setDate(QDate(2024, 3, 20));
        dlg->dtpTo->setDate(to);
        if (way == 1) {
            dlg->btnOK1->click();
        } else {
            if (way == 3) {
                // The chooser's OK is clicked without moving the row; March's table is the only
                // one listed, and the dialog reports it as the template.
                whenModal<TDlgOpenWage>([](TDlgOpenWage *d) { d->btnOK->click(); });
                dlg->chooseTemplate();
                QCOMPARE(dlg->templateKey(), kKey);
            }
            dlg->rbWay2->click();
            dlg->btnOK2->click();
        }
        // Only the refusal is shown; the rebuild question is never reached, though March has a
        // table.
        QCOMPARE(db->responder.texts(), QStringList{message});
        QCOMPARE(db->responder.messages[0].kind, kind);
        QCOMPARE(count("select count(*) from wg_Month"), 1);
        // The existing table keeps its begin date, not the March 20 typed into the dialog.
        QCOMPARE(Db::lookup("select F_begDate from wg_Month").value.toString(), QString("2024-03-01"));
        QCOMPARE(count("select count(*) from Sys_wgcols where F_tblName <> 'sys'"), 0);
        // The single row from before, with empty department and bank, is still the month's only
        // row.
        QCOMPARE(wageRows(), QStringList{"E1|张三||"});
        QCOMPARE(switched, QStringList{});
        QVERIFY(dlg->isVisible());
    }

    // A database failure while creating: the error message, everything rolled back, nothing
    // switched.
    void failureRollsBack() {
        // Makes the insert of wage rows fail; the month record and column rows are then checked to
        // be absent as well.
        QVERIFY(failWhen("nw_refuse", "before insert", "wg_salaryREC", "", "refused"));
        auto dlg = dialog();
        dlg->btnOK1->click();
        QCOMPARE(db->responder.texts(), QStringList{"创建失败，请检查数据连接......"});
        // A failure reports a different message kind from the refusals in refused().
        QCOMPARE(db->responder.messages[0].kind, 3);
        QCOMPARE(count("select count(*) from wg_Month"), 0);
        QCOMPARE(count("select count(*) from Sys_wgcols where F_tblName = ?", {kKey}), 0);
        QCOMPARE(switched, QStringList{});
        QVERIFY(dlg->isVisible());
        QVERIFY(stopFailing("nw_refuse", "wg_salaryREC"));
    }

    // Command 305 without any table: the new-wage-table dialog comes first, and the wage window
    // then opens on the table it made; closing the dialog without a table shows no window.
    void firstTableOpensTheWindow_data() {
        QTest::addColumn<bool>("make");
        QTest::newRow("made") << true;
        QTest::newRow("closed") << false;
    }
    void firstTableOpensTheWindow() {
        QFETCH(bool, make);
        bool dialogSeen = false;
        // The dialog is answered as it opens: either way 1 on March or a plain close.
        whenModal<TDlgNewWage>(
            [make](TDlgNewWage *d) {
                d->dtpMonth->setDate(QDate(2024, 3, 1));
                if (make)
                    d->btnOK1->click();
                else
                    d->reject();
            },
            &dialogSeen);
        QString shownKey, shownTitle;
        // Records the key and title of the wage window if one opens.
        ModalWatch<TFrmMonthWageGl> window([&](TFrmMonthWageGl *w) {
            shownKey = w->monthKey();
            shownTitle = w->lblTitle->text();
        });
        // Runs with no wage table in the database, which opens the new-wage dialog first.
        TFrmMonthWageGl::execute(nullptr);
        QVERIFY(dialogSeen);
        QCOMPARE(window.opened(), make);
        QCOMPARE(shownKey, make ? kKey : QString());
        // The window's title differs from the table's title stored in wg_Month.
        QCOMPARE(shownTitle, make ? QString("2024年03月份工资汇总表") : QString());
        const QStringList made{"E1|张三|一车间|6222-01", "E3|王五|一车间|6222-03"};
        QCOMPARE(wageRows(), make ? made : QStringList{});
    }

    // The chooser lists the tables by key and gives the key and title of the row taken with 确定
    // or a double-click; 取消 gives none.
    void chooser_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("title");
        QTest::newRow("ok") << "ok" << 1 << "202402"
                            << "2024年02月工资表";
        // Row 2 in key order is 202403.
        QTest::newRow("double-click") << "dclick" << 2 << "202403"
                                      << "2024年03月工资表";
        QTest::newRow("enter") << "enter" << 1 << "202402"
                               << "2024年02月工资表";
        // Cancel returns an empty key and clears the title, whatever row is current.
        QTest::newRow("cancel") << "cancel" << 2 << ""
                                << "";
    }
    void chooser() {
        QFETCH(QString, action);
        QFETCH(int, row);
        QFETCH(QString, key);
        QFETCH(QString, title);
        // Inserted out of key order, so the listing shows the chooser sorts by key.
        table("202403", "2024年03月工资表");
        table("202401", "2024年01月工资表");
        table("202402", "2024年02月工资表");
        QStringList listed;
        bool seen = false;
        whenModal<TDlgOpenWage>(
            [&](TDlgOpenWage *d) {
                QCOMPARE(d->windowTitle(), QString("打开工资表"));
                QCOMPARE(d->lblCaption->text(), QString("选择打开数据表"));
                DBGridEh *g = d->DBGridEh1;
                QCOMPARE(g->column(0).caption, QString("工资表名"));
                QCOMPARE(g->column(1).caption, QString("创建时间"));
                QCOMPARE(g->column(2).caption, QString("创建人"));
                for (int r = 0; r < g->rowCount(); ++r)
                    listed << g->cellText(r, 0);
                shoot(d, "TDlgOpenWage");
                if (action == "ok") {
                    g->setCurrentRow(row);
                    d->btnOK->click();
                } else if (action == "enter") {
                    g->setCurrentRow(row);
                    g->setFocus();
                    QTest::keyClick(g, Qt::Key_Return);
                } else if (action == "cancel") {
                    g->setCurrentRow(row);
                    d->btnCancel->click();
                } else {
                    // a double-click as the mouse makes it: press, release, then the double-click
                    const QPoint at = g->visualRect(g->model()->index(row, 1)).center();
                    // Press and release come first because a real double-click follows a first
                    // click.
                    QTest::mousePress(g->viewport(), Qt::LeftButton, {}, at);
                    QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, at);
                    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, at);
                }
            },
            &seen);
        // Starts as "x" so the cancel row shows the title is cleared, not left alone.
        QString chosenTitle = "x";
        // The returned key must match the row chosen by the action.
        QCOMPARE(ChooseWageTable(nullptr, &chosenTitle), key);
        QVERIFY(seen);
        QCOMPARE(chosenTitle, title);
        QCOMPARE(listed, QStringList({"2024年01月工资表", "2024年02月工资表", "2024年03月工资表"}));
    }
};

// Registers the test class with the test runner.
REGISTER_TEST(TestNewWageDialog)
#include "tst_newwagedialog.moc"
