/*
 * Checks the personnel sub-record list windows against an expectation table that is kept apart
 * from the list descriptions. For each command, the table gives the table, the employee code
 * column, the department column, the period columns, which employees are shown and the search
 * kinds. listQueries turns every member into data rows, adds a few rows with addEmp and addRow,
 * and compares the sorted keys that listQuery returns. The other tests open a TfrmSubRecList on
 * one member and drive its widgets. Each test function gets a fresh TestDb from init, whose
 * responder hands out queued answers, file names and filter indexes and records the texts shown.
 */
#include "core/datetickedit.h"
#include "core/dbgrid.h"
#include "core/report.h"
#include "core/session.h"
#include "personnel/personneltables.h"
#include "personnel/subrecordlist.h"
#include "personnel/subrecords.h"
#include "subrecfixture.h"
#include "support/testdb.h"
#include "support/testregistry.h"
#include "support/testsql.h"

#include "core/messages.h"
#include "core/periodpicker.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <memory>

using namespace subrecfixture;

namespace {

// What each list window must do, written down independently of the descriptions.
struct Search {
    const char *column; // the column the kind looks in
    bool starts;        // the text must begin the value (else: anywhere in it)
    bool list;          // chosen from a drop-down instead of typed
};
// Which employees' records a list shows. Everyone also shows records whose code has no employee,
// InService shows only employees without F_useFlag set, and ByStatus follows the filter's status.
// The employees rows of listQueries pin these down.
enum Scope { Everyone, InService, ByStatus };
// One list window's expected behaviour, matched to subrec::listMember by its command string.
struct Member {
    const char *command;
    // Compared with the list member's own table name, so the case here must match it exactly.
    const char *table;
    const char *code; // the record's employee code
    const char *dept; // the record's column the restriction applies to; "" the employee's
    const char *from; // the period's columns
    const char *to;
    // The employee scope that the employees rows of listQueries check.
    Scope scope;
    // The search kinds in the order the window offers them; the position is the searchKind index
    // and the kind column of listQueries.
    QList<Search> searches;
};

// Builds the table once, as a function-local static, and returns it by reference so memberCase can
// hand out references into it.
const QList<Member> &members() {
    static const QList<Member> list = {
        {"202",
         "T_HTrec",
         "F_code",
         "F_dept",
         "F_HTdate",
         "F_HTdate",
         InService,
         {{"F_code", false, false},
          {"F_HTcode", false, false},
          {"F_Memo1", false, false},
          {"F_Memo2", false, false}}},
        {"203",
         "T_PXrec",
         "F_EmpCode",
         "F_EmpDept",
         "F_fromDate",
         "F_toDate",
         InService,
         {{"F_name", false, false}, {"F_address", false, false}, {"F_mem", false, false}}},
        {"204",
         "t_KHrec",
         "F_code",
         "F_dept",
         "F_KHdate",
         "F_KHdate",
         Everyone,
         {{"F_code", true, false},
          {"F_name", false, false},
          {"F_KHtype", true, true},
          {"F_KHqixian", true, true},
          {"F_KHdj", true, true},
          {"F_Memo1", false, false},
          {"F_PJemp", true, true},
          {"F_Memo2", false, false}}},
        {"205",
         "T_DDrec",
         "F_code",
         "",
         "F_DDdate",
         "F_DDdate",
         ByStatus,
         {{"F_code", true, false},
          {"F_name", false, false},
          {"F_OLDdaCode", false, false},
          {"F_OLDdept", true, true},
          {"F_OLDduty", true, true},
          {"F_DAcode", false, false},
          {"F_NewDept", true, true},
          {"F_NewDuty", true, true},
          {"F_Memo1", false, false},
          {"F_PZemp", true, true},
          {"F_Memo2", false, false}}},
        {"206",
         "T_QCrec",
         "F_code",
         "",
         "F_QCdate",
         "F_QCdate",
         Everyone,
         {{"F_code", true, false},
          {"F_name", false, false},
          {"F_QCitem", true, true},
          {"F_Memo2", false, false},
          {"F_QCtype", true, true},
          {"F_Memo1", false, false},
          {"F_PZdept", true, true},
          {"F_PZemp", true, true}}},
        {"207",
         "T_TXrec",
         "F_code",
         "F_dept",
         "F_TXdate",
         "F_TXdate",
         Everyone,
         {{"F_code", true, false},
          {"F_name", false, false},
          {"F_dept", true, true},
          {"F_reason", true, true},
          {"F_memo1", true, false},
          {"F_PZemp", false, true}}},
        {"210",
         "t_ZJZrec",
         "F_code",
         "",
         "F_editDate",
         "F_editDate",
         ByStatus,
         {{"F_code", false, false},
          {"F_name", false, false},
          {"F_Sex", true, true},
          {"F_GScode", false, false},
          {"F_GSname", false, false},
          {"F_jiguan", false, false},
          {"F_address", true, false},
          {"F_IFyou", true, true},
          {"F_Memo1", false, false}}},
        {"211",
         "t_JSZrec",
         "F_code",
         "",
         "F_editDate",
         "F_editDate",
         ByStatus,
         {{"F_code", false, false},
          {"F_name", false, false},
          {"F_IFhun", true, true},
          {"F_jiguan", false, false},
          {"F_Address", true, false},
          {"F_IFyou", true, true},
          {"F_IFnei", false, true},
          {"F_memo1", false, false},
          {"F_jieyu", false, false},
          {"F_memo2", false, false}}},
    };
    return list;
}

// Finds the expected member by command string with a linear scan over members().
const Member &memberCase(const QString &command) {
    for (const Member &m : members())
        if (QLatin1String(m.command) == command)
            return m;
    // An unknown command stops the whole test run here instead of returning an invalid reference.
    qFatal("no member %s", qPrintable(command));
}

// The text and memo columns of a table.
QStringList textColumns(const QString &table) {
    // Collects columns of type Text or Memo in the table's column order. The restriction and
    // search cases fill only these with strings.
    QStringList out;
    for (const ColumnDesc &c : subRecordTable(table)->columns())
        if (c.type == ColumnType::Text || c.type == ColumnType::Memo)
            out << c.name;
    return out;
}

// Takes the list by value and sorts the copy in place, so the caller's list is left as it was.
QList<qint64> sorted(QList<qint64> ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The keys of the rows a list shows, in key order.
QList<qint64> rowsOf(const subrec::ListMember &m, const subrec::ListFilter &f = {}) {
    // The statement's own row order is not compared; sorting lets the expected lists be written in
    // key order, such as {a, b, c, d}.
    return sorted(idsOf(subrec::listQuery(m, f)));
}
} // namespace

// Qt Test calls init before and cleanup after every test function call, including each data row.
// Every case therefore starts on an empty database.
class TestSubRecLists : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db;

private slots:
    void init() {
        // A TestDb that fails to open fails the case at once, before any row is added.
        db = std::make_unique<TestDb>();
        QVERIFY(db->ok());
    }
    // Dropping the TestDb also drops the responder's queued answers and recorded texts.
    void cleanup() { db.reset(); }

    // Every list's statement over a small fixture: the period's bounds, the operator's
    // department restriction (on the record's own department copy or on the employee's), the
    // records of employees in service or the status filter, and every search kind looking in
    // its own column only, typed or chosen, from the start of the value or anywhere in it.
    void listQueries_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("kind");
        // Fails when the list descriptions and the expectation table have a different number of
        // members, so no member goes untested.
        QCOMPARE(subrec::listMembers().size(), members().size());
        for (const Member &m : members()) {
            QTest::newRow(qPrintable(QStringLiteral("%1 period").arg(m.command)))
                << m.command << "period" << -1;
            QTest::newRow(qPrintable(QStringLiteral("%1 restriction").arg(m.command)))
                << m.command << "restriction" << -1;
            QTest::newRow(qPrintable(QStringLiteral("%1 employees").arg(m.command)))
                << m.command << "employees" << -1;
            // Adds one row per search kind, named with its index and column, so a failing kind
            // names itself.
            for (int k = 0; k < m.searches.size(); ++k)
                QTest::newRow(qPrintable(
                    QStringLiteral("%1 search %2 %3").arg(m.command).arg(k).arg(m.searches.at(k).column)))
                    << m.command << "search" << k;
        }
    }
    void listQueries() {
        QFETCH(QString, command);
        QFETCH(QString, what);
        QFETCH(int, kind);
        // The expected member and the real one are looked up by the same command. The table name
        // and the number of search kinds must agree before any row is added.
        const Member &t = memberCase(command);
        const subrec::ListMember *m = subrec::listMember(command);
        QVERIFY(m);
        QCOMPARE(m->table, QString::fromLatin1(t.table));
        QCOMPARE(m->searches.size(), t.searches.size());
        const QString table = QLatin1String(t.table);
        const QString code = QLatin1String(t.code);
        // Adds a row to the member's table with the employee code set in the member's code column.
        // It returns the new row's key, which the comparisons use.
        const auto row = [&](const QString &empCode, QVariantMap fields) {
            fields.insert(code, empCode);
            return addRow(table, fields);
        };

        if (what == "period") {
            addEmp("P1", {{"F_dept", "一车间"}});
            const QString from = QLatin1String(t.from), to = QLatin1String(t.to);
            // The to value is inserted before the from value. When both name the same column, the
            // later insert wins and the single date column holds the first date. For 202 the four
            // rows are then dated 3-05, 2-10, 4-01 and 2-25.
            const auto dated = [&](const char *a, const char *b) {
                return row("P1", {{to, QLatin1String(b)}, {from, QLatin1String(a)}});
            };
            const qint64 a = dated("2024-03-05", "2024-03-20");
            const qint64 b = dated("2024-02-10", "2024-02-20");
            const qint64 c = dated("2024-04-01", "2024-04-10");
            const qint64 d = dated("2024-02-25", "2024-03-10");
            subrec::ListFilter f;
            // With no bounds every row is shown, whatever its dates.
            QCOMPARE(rowsOf(*m, f), (QList<qint64>{a, b, c, d}));
            f.from = QDate(2024, 3, 1);
            f.to = QDate(2024, 3, 31);
            // Both bounds must hold, the from bound on the from column and the to bound on the to
            // column. d (2-25 to 3-10) begins before March 1, so only a is left.
            QCOMPARE(rowsOf(*m, f), (QList<qint64>{a}));
            f.to.reset();
            // Only the lower bound remains: a (3-05) and c (4-01) start on or after March 1, and b
            // and d do not.
            QCOMPARE(rowsOf(*m, f), (QList<qint64>{a, c}));
            f.from.reset();
            f.to = QDate(2024, 3, 31);
            // Only the upper bound remains: a ends 3-20, b 2-20 and d 3-10, all within March 31,
            // while c ends in April.
            QCOMPARE(rowsOf(*m, f), (QList<qint64>{a, b, d}));
        } else if (what == "restriction") {
            addEmp("R1", {{"F_dept", "一车间"}});
            addEmp("R2", {{"F_dept", "二车间"}});
            const QString deptColumn = QLatin1String(t.dept);
            qint64 shown = 0;
            // An empty dept in the table means the record has no department column of its own, so
            // the employee's department is the one tested.
            if (!deptColumn.isEmpty()) {
                // the record's own copy decides, not the employee's department
                shown = row("R2", {{deptColumn, "一车间"}});
                row("R1", {{deptColumn, "二车间"}});
            } else {
                // the employee's department decides, not any department the record names
                QVariantMap one, two;
                // Every text column whose name contains dept gets the department that disagrees
                // with the employee's. The row is still expected to follow the employee's own
                // department.
                for (const QString &c : textColumns(table))
                    if (c.contains(QLatin1String("dept"), Qt::CaseInsensitive)) {
                        one.insert(c, "二车间");
                        two.insert(c, "一车间");
                    }
                shown = row("R1", one);
                row("R2", two);
            }
            // Flag 1 is given a single department name and flag 2 a quoted, comma-separated list.
            // Both must narrow the list to the row that belongs to 一车间.
            session().CurDeptFlag = 1;
            session().CurDeptScope = QStringLiteral("一车间");
            QCOMPARE(rowsOf(*m), (QList<qint64>{shown}));
            session().CurDeptFlag = 2;
            session().CurDeptScope = QStringLiteral("'三车间','一车间'");
            QCOMPARE(rowsOf(*m), (QList<qint64>{shown}));
            // Flag 0 shows both rows. The scope text is left set, so it must be ignored under this
            // flag.
            session().CurDeptFlag = 0;
            QCOMPARE(rowsOf(*m).size(), 2);
        } else if (what == "employees") {
            addEmp("S1");
            // S3 is marked by F_useFlag, and the GONE row below has no employee at all. These give
            // the three cases each scope is checked on.
            addEmp("S3", {{"F_useFlag", 1}});
            const qint64 inService = row("S1", {});
            const qint64 left = row("S3", {});
            const qint64 gone = row("GONE", {});
            subrec::ListFilter f;
            switch (t.scope) {
            case Everyone:
                QCOMPARE(rowsOf(*m, f), (QList<qint64>{inService, left, gone}));
                break;
            case InService:
                QCOMPARE(rowsOf(*m, f), (QList<qint64>{inService}));
                break;
            case ByStatus:
                QCOMPARE(rowsOf(*m, f), (QList<qint64>{inService}));
                // The default status shows only the in-service employee's row. Left shows only
                // S3's row, and All also shows the row with no employee.
                f.status = subrec::Status::Left;
                QCOMPARE(rowsOf(*m, f), (QList<qint64>{left}));
                f.status = subrec::Status::All;
                QCOMPARE(rowsOf(*m, f), (QList<qint64>{inService, left, gone}));
                break;
            }
        } else {
            const Search &s = t.searches.at(kind);
            // A kind's list flag decides whether the window offers a drop-down or a text box, so
            // it is compared before the query.
            QCOMPARE(m->searches.at(kind).isList(), s.list);
            const QString column = QLatin1String(s.column);
            // Mixes a quote, the LIKE wildcard characters % and _ and non-Latin text, so the
            // condition must carry these characters through the statement.
            const QString needle = QStringLiteral("O'关%_");
            // When the searched column is the code column itself, the needle has to go into the
            // employee codes, because row() always writes the code.
            const bool byCode = column.compare(code, Qt::CaseInsensitive) == 0;
            // the target's column begins with the text, the inner row's holds it inside; the
            // decoy holds it in every other text column
            const QString targetCode = byCode ? needle + QStringLiteral("后") : QStringLiteral("T1");
            const QString innerCode = byCode ? QStringLiteral("前") + needle : QStringLiteral("T2");
            // In the other case the decoy's code holds the needle, which shows the code column is
            // not searched when another kind is chosen.
            const QString decoyCode = byCode ? QStringLiteral("D1") : QStringLiteral("D") + needle;
            addEmp(targetCode);
            addEmp(innerCode);
            addEmp(decoyCode);
            QVariantMap target, inner, decoy;
            for (const QString &c : textColumns(table)) {
                // The code column is written by row() from the employee code, so the map leaves it
                // out.
                if (c.compare(code, Qt::CaseInsensitive) == 0)
                    continue;
                // Only the searched column holds the needle in target and inner. The decoy has it
                // in every other text column and plain text in the searched one.
                const bool searched = c.compare(column, Qt::CaseInsensitive) == 0;
                target.insert(c, searched ? needle + QStringLiteral("后") : QStringLiteral("平"));
                inner.insert(c, searched ? QStringLiteral("前") + needle + QStringLiteral("后")
                                         : QStringLiteral("平"));
                decoy.insert(c, searched ? QStringLiteral("平") : QStringLiteral("前") + needle);
            }
            const qint64 a = row(targetCode, target);
            const qint64 b = row(innerCode, inner);
            row(decoyCode, decoy);
            subrec::ListFilter f;
            f.searchKind = kind;
            // The spaces around the needle must be trimmed; the target's value begins with the
            // needle itself and would not match otherwise.
            f.searchText = QStringLiteral(" ") + needle + QStringLiteral(" ");
            // A kind that must begin the value finds only the target. An anywhere kind also finds
            // the inner row, where the needle follows 前. The decoy is never found.
            const QList<qint64> found = s.starts ? QList<qint64>{a} : QList<qint64>{a, b};
            QCOMPARE(rowsOf(*m, f), found);
            // an empty text still applies the kind; no kind, no condition
            f.searchText.clear();
            QCOMPARE(rowsOf(*m, f).size(), 3);
            // A kind of -1 means none is chosen, so even a text that matches nothing leaves all
            // three rows.
            f.searchKind = -1;
            f.searchText = QStringLiteral("不存在");
            QCOMPARE(rowsOf(*m, f).size(), 3);
        }
    }

    // 删除 asks the member's question about the current row; yes removes exactly that row, no
    // removes nothing.
    void deleteRemovesThatRow_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("question");
        QTest::newRow("202") << "202"
                             << "真的要删除当前合同编号 为 HT-2 记录吗？";
        QTest::newRow("203") << "203"
                             << "真的要删除当前员工名称 为 名2 培训记录吗？";
        QTest::newRow("204") << "204"
                             << "真的要删除当前员工姓名为 “名2”的考评记录吗？";
        QTest::newRow("205") << "205"
                             << "真的要删除当前员工名2的调动记录吗？";
        QTest::newRow("206") << "206"
                             << "真的要删除当前员工名2的奖惩记录吗？";
        QTest::newRow("207") << "207"
                             << "真的要删除当前员工名2的调薪记录吗？";
        QTest::newRow("210") << "210"
                             << "真的要删除当前员工名2的暂住证档案记录吗？";
        QTest::newRow("211") << "211"
                             << "真的要删除当前员工名2的计生证档案记录吗？";
    }
    void deleteRemovesThatRow() {
        QFETCH(QString, command);
        QFETCH(QString, question);
        const Member &t = memberCase(command);
        const QString table = QLatin1String(t.table);
        // Member 203 names its employee in F_EmpName; every other member uses F_name.
        const QString name = command == "203" ? QStringLiteral("F_EmpName") : QStringLiteral("F_name");
        addEmp("E1");
        QList<qint64> ids;
        // Each of the three rows gets 名1 to 名3, and for 202 also HT-1 to HT-3 in F_HTcode. The
        // question for grid row 1 therefore names the second row. For the other members the last
        // pair writes the name column again with the same value.
        for (int i = 1; i <= 3; ++i)
            ids << addRow(
                table, {{QLatin1String(t.code), "E1"},
                        {name, QStringLiteral("名%1").arg(i)},
                        {QLatin1String(t.from), QDate::currentDate()},
                        {QLatin1String(t.to), QDate::currentDate()},
                        {command == "202" ? QStringLiteral("F_HTcode") : name,
                         command == "202" ? QStringLiteral("HT-%1").arg(i) : QStringLiteral("名%1").arg(i)}});
        // Shows the window so that its query runs and the grid holds the three rows dated today.
        TfrmSubRecList w(*subrec::listMember(command));
        w.show();
        QCOMPARE(w.recordCount(), 3);
        // Grid row 1 holds the second inserted row. The expected keys after deletion are those of
        // the first and third rows.
        w.grid()->setCurrentRow(1);
        // The queued No answers the question, and the count of 3 then shows nothing was removed.
        db->responder.answers << MsgNo;
        w.triggerCommand(TListWindow::Delete);
        QCOMPARE(db->responder.texts(), QStringList{question});
        QCOMPARE(count(QStringLiteral("select count(*) from %1").arg(table)), 3);
        // Clears the recorded texts so the second comparison sees only the question asked with Yes
        // queued.
        db->responder.clear();
        db->responder.answers << MsgYes;
        w.triggerCommand(TListWindow::Delete);
        QCOMPARE(db->responder.texts(), QStringList{question});
        QCOMPARE(sorted(idsOf({QStringLiteral("select F_ID from %1").arg(table), {}})),
                 (QList<qint64>{ids.at(0), ids.at(2)}));
        // After deletion the window's record count and its count label must both follow the table.
        QCOMPARE(w.recordCount(), 2);
        QCOMPARE(w.countLabel()->text(), QStringLiteral("记录数：2"));
    }

    // Choosing a search kind that is chosen from a list puts the drop-down of its names over
    // the text box and re-runs the query with an empty condition; a typed kind brings the box back.
    void searchKindSwitchesBox() {
        // Removes any existing khtype entries so the drop-down offers exactly the two added here.
        QVERIFY(TestSql::exec("delete from t_code where F_type = 'khtype'"));
        for (const char *k : {"年度", "季度"})
            QVERIFY(addRow("t_code", {{"F_type", "khtype"}, {"F_Name", QString::fromUtf8(k)}}) > 0);
        addEmp("E1");
        addRow("t_KHrec", {{"F_code", "E1"}, {"F_KHtype", "年度"}, {"F_KHdate", QDate::currentDate()}});
        addRow("t_KHrec", {{"F_code", "E1"}, {"F_KHtype", "季度"}, {"F_KHdate", QDate::currentDate()}});
        // The 2001 row lies outside the window's opening period, which is why the first count is
        // 2.
        addRow("t_KHrec", {{"F_code", "E1"}, {"F_KHtype", "年度"}, {"F_KHdate", QDate(2001, 1, 1)}});
        TfrmSubRecList w(*subrec::listMember("204"));
        w.show();
        QVERIFY(w.dtpFromDate->isTicked() && w.dtpToDate->isTicked());
        QCOMPARE(w.recordCount(), 2); // this month
        // Unticking the start date removes the lower bound, and the old row comes back.
        w.dtpFromDate->setTicked(false);
        QCOMPARE(w.recordCount(), 3);
        QCOMPARE(w.ComboBox1->currentIndex(), -1);
        w.Edit1->setText(QStringLiteral("x")); // no kind chosen: nothing searched
        QCOMPARE(w.recordCount(), 3);
        // Index 2 is F_KHtype in member 204's search table, a kind chosen from a list.
        w.ComboBox1->setCurrentIndex(2); // 考核类型
        QVERIFY(w.ComboBox2->isVisible());
        QVERIFY(!w.Edit1->isVisible());
        QVERIFY(w.Edit1->text().isEmpty());
        QStringList items;
        for (int i = 0; i < w.ComboBox2->count(); ++i)
            items << w.ComboBox2->itemText(i);
        items.sort();
        QCOMPARE(items, (QStringList{"季度", "年度"}));
        // Switching to a list kind clears the text, and an empty text leaves all three rows.
        QCOMPARE(w.recordCount(), 3);
        // Both 年度 rows match, the 2001 one too, because only the end date is still ticked.
        w.ComboBox2->setCurrentText(QStringLiteral("年度"));
        QCOMPARE(w.recordCount(), 2);
        // Index 1 is F_name, a typed kind, so the text box returns and the list choice no longer
        // filters.
        w.ComboBox1->setCurrentIndex(1); // 员工姓名: typed again
        QVERIFY(w.Edit1->isVisible());
        QVERIFY(!w.ComboBox2->isVisible());
        QCOMPARE(w.recordCount(), 3);
    }

    // The contract list's value list offers the values of employees in service; a value
    // filters the list, "全部" shows every record again.
    void valueListFilters() {
        addEmp("E1");
        // E2 is marked by F_useFlag. Its 临时 row is neither counted by the in-service contract list
        // nor offered as a value.
        addEmp("E2", {{"F_useFlag", 1}});
        const QDate today = QDate::currentDate();
        addRow("T_HTrec", {{"F_code", "E1"}, {"F_HTtype", "固定期限"}, {"F_HTdate", today}});
        addRow("T_HTrec", {{"F_code", "E1"}, {"F_HTtype", "无固定期限"}, {"F_HTdate", today}});
        addRow("T_HTrec", {{"F_code", "E1"}, {"F_HTtype", "固定期限"}, {"F_HTdate", today}});
        addRow("T_HTrec", {{"F_code", "E2"}, {"F_HTtype", "临时"}, {"F_HTdate", today}});
        TfrmSubRecList w(*subrec::listMember("202"));
        w.show();
        QVERIFY(w.vleList && w.vleList->isVisible());
        QCOMPARE(w.recordCount(), 3);
        // Index 2 of the value-list type box is the contract type column.
        w.cbbListType->setCurrentIndex(2); // 合同类型
        QStringList offered;
        for (int r = 0; r < w.vleList->rowCount(); ++r)
            offered << w.vleList->item(r, 1)->text();
        // The first value row is always the 全部 entry; the values after it are compared sorted.
        QCOMPARE(offered.first(), QStringLiteral("全部"));
        offered.removeFirst();
        offered.sort();
        QCOMPARE(offered, (QStringList{"固定期限", "无固定期限"}));
        // Selecting the 固定期限 row filters to E1's two contracts of that type.
        for (int r = 1; r < w.vleList->rowCount(); ++r)
            if (w.vleList->item(r, 1)->text() == QStringLiteral("固定期限"))
                w.vleList->setCurrentCell(r, 1);
        QCOMPARE(w.recordCount(), 2);
        // Row 0, 全部, removes the value condition again.
        w.vleList->setCurrentCell(0, 1);
        QCOMPARE(w.recordCount(), 3);
    }

    // The status radio group of the lists that join the employee.
    void statusFilterShowsLeftEmployees() {
        addEmp("E1");
        addEmp("E2", {{"F_useFlag", 1}});
        addRow("T_DDrec", {{"F_code", "E1"}, {"F_name", "甲"}});
        addRow("T_DDrec", {{"F_code", "E2"}, {"F_name", "乙"}});
        // E9 has no employee, so its row appears only under the all status.
        addRow("T_DDrec", {{"F_code", "E9"}, {"F_name", "丙"}});
        TfrmSubRecList w(*subrec::listMember("205"));
        w.show();
        QVERIFY(!w.dtpFromDate->isTicked() && !w.dtpToDate->isTicked()); // the transfer list opens unticked
        QVERIFY(w.rbNormal->isChecked());
        // The normal status shows only E1's row, since E2 is marked by F_useFlag.
        QCOMPARE(w.recordCount(), 1);
        w.rbLeft->click();
        QCOMPARE(w.recordCount(), 1);
        // The single row left under the left status is E2's, named 乙.
        QCOMPARE(w.grid()->currentValue("F_name").toString(), QStringLiteral("乙"));
        w.rbAll->click();
        QCOMPARE(w.recordCount(), 3);
    }

    // Each member's template renders its list: the rows (text escaped, the empty date as
    // nothing, amounts in the money format), the period caption and the company; the grid shows
    // the empty date as an empty cell in every date column.
    void templatesRender_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("period");
        QTest::newRow("202") << "202"
                             << "签订日期：自 启用系统 至 记帐最后一天";
        QTest::newRow("203") << "203"
                             << "培训日期：自 启用系统 至 记帐最后一天";
        QTest::newRow("204") << "204"
                             << "考评日期：自 启用系统 至 记帐最后一天";
        QTest::newRow("205") << "205"
                             << "调动日期：自 启用系统 至 记帐最后一天";
        QTest::newRow("206") << "206"
                             << "奖惩日期：自 启用系统 至 记帐最后一天";
        QTest::newRow("207") << "207"
                             << "调薪日期：自 启用系统 至 记帐最后一天";
        QTest::newRow("210") << "210"
                             << "统计日期：自 启用系统 至 记帐最后一天";
        QTest::newRow("211") << "211"
                             << "统计日期：自 启用系统 至 记帐最后一天";
    }
    void templatesRender() {
        QFETCH(QString, command);
        QFETCH(QString, period);
        const Member &t = memberCase(command);
        const QString table = QLatin1String(t.table);
        const QString name = command == "203" ? QStringLiteral("F_EmpName") : QStringLiteral("F_name");
        // The company name is set in the session so the rendered report must carry it.
        session().CompanyName = QStringLiteral("澜禾测试公司");
        addEmp("E1");
        // The angle brackets in the name test HTML escaping in the report and plain output in the
        // export.
        QVariantMap full{{QLatin1String(t.code), "E1"}, {name, "张<三>"}};
        // Every Date column of the member's table gets the same date, so each date column shown
        // has a known value to compare.
        for (const ColumnDesc &c : subRecordTable(table)->columns())
            if (c.type == ColumnType::Date)
                full.insert(c.name, QDate(2024, 3, 5));
        if (command == "207") {
            full.insert("F_beginPrice", 1234.5);
            full.insert("F_endPrice", 2000);
        }
        addRow(table, full);
        // A row with no dates shows that empty dates render as nothing.
        addRow(table, {{QLatin1String(t.code), "E1"}, {name, "李四"}}); // every date empty
        // Reports are looked up in a Qr folder beside the test binary, and the folder is set back
        // to empty after rendering.
        setReportFolder(QDir(QCoreApplication::applicationDirPath()).filePath("Qr"));
        TfrmSubRecList w(*subrec::listMember(command));
        w.show();
        w.dtpFromDate->setTicked(false);
        w.dtpToDate->setTicked(false);
        QCOMPARE(w.recordCount(), 2);
        // the empty date shows as an empty cell, a real one as it is
        int dateColumns = 0;
        // Only grid columns that map to a Date column of the table are checked. Rows are told
        // apart by name, because the grid's order is not assumed.
        for (int c = 0; c < w.grid()->gridColumnCount(); ++c) {
            const int at = subRecordTable(table)->indexOf(w.grid()->column(c).field);
            if (at < 0 || subRecordTable(table)->column(at).type != ColumnType::Date)
                continue;
            ++dateColumns;
            for (int r = 0; r < 2; ++r) {
                const bool empty = w.grid()->value(r, name).toString() == QStringLiteral("李四");
                QCOMPARE(w.grid()->cellText(r, c), empty ? QString() : QStringLiteral("2024-03-05"));
            }
        }
        // At least one date column must be shown, or the loop above would check nothing.
        QVERIFY(dateColumns >= 1);
        const QString path = reportTemplatePath(w.member().reportTemplate);
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        QString error;
        // The report reads the rows from the grid's model and asks the window for named values,
        // such as the period caption and the company.
        const QString html = renderReport(
            path, ReportDataSet::fromModel(*w.grid()->gridModel()),
            [&w](const QString &n) { return w.reportValue(n); }, &error);
        // The folder is reset before the error check, so a failing render still leaves no folder
        // set for later tests.
        setReportFolder(QString());
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(html.contains("澜禾测试公司"));
        QVERIFY2(html.contains(period), qPrintable(html.left(600)));
        QVERIFY(html.contains("张&lt;三&gt;"));
        QVERIFY(html.contains("李四"));
        QVERIFY(html.contains("2024-03-05"));
        QVERIFY(!html.contains("1900-08-14"));
        // Only 207 sets amounts; 1234.5 must appear with a thousands separator and two decimals.
        if (command == "207")
            QVERIFY(html.contains("1,234.50"));
        // 导出 writes what the grid shows
        QCOMPARE(w.action(TListWindow::Export)->text(), QStringLiteral("导出"));
        // The export file name, filter index and answer are queued for the responder in the order
        // the export asks for them.
        const QString csv = QDir(db->dir()).filePath("out.csv");
        db->responder.fileNames << csv;
        db->responder.filterIndexes << 5;
        db->responder.answers << MsgNo;
        w.triggerCommand(TListWindow::Export);
        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString written = QString::fromUtf8(f.readAll());
        // The export must contain the first grid column's caption and the unescaped name, unlike
        // the HTML report.
        QVERIFY(written.contains(w.grid()->column(0).caption));
        QVERIFY(written.contains("张<三>"));
        QVERIFY(written.contains("2024-03-05"));
        // When LANHE_SCREENSHOTS names a folder, the window is saved there as a PNG named after
        // its objectName.
        const QString shots = qEnvironmentVariable("LANHE_SCREENSHOTS");
        if (!shots.isEmpty())
            w.grab().save(QDir(shots).filePath(w.objectName() + QStringLiteral(".png")));
    }

    // The period bar is the shared period picker with each list's own caption; its date boxes
    // are the window's, and what it holds is the list's period.
    void periodBarCaptions_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("caption");
        QTest::newRow("contracts") << "202"
                                   << "签订日期：自";
        QTest::newRow("assessments") << "204"
                                     << "考核日期：";
        QTest::newRow("temporary residence") << "210"
                                             << "日    期：";
    }
    void periodBarCaptions() {
        QFETCH(QString, command);
        QFETCH(QString, caption);
        TfrmSubRecList w(*subrec::listMember(command));
        // The window is never shown here; the period widget and its date boxes exist from
        // construction.
        QVERIFY(w.period);
        QCOMPARE(w.period->caption(), caption);
        QVERIFY(w.period->dtpFromDate == w.dtpFromDate && w.period->dtpToDate == w.dtpToDate);
        // Setting the period through the shared picker must show up in the window's filter as both
        // bounds.
        w.period->setPeriod(QDate(2024, 3, 1), QDate(2024, 3, 31), true);
        QCOMPARE(w.filter().from, std::optional<QDate>(QDate(2024, 3, 1)));
        QCOMPARE(w.filter().to, std::optional<QDate>(QDate(2024, 3, 31)));
        // Unticking the window's end date box clears the filter's upper bound, since the picker
        // uses that same box.
        w.dtpToDate->setTicked(false);
        QCOMPARE(w.filter().to, std::optional<QDate>());
    }
};

// Registers the class with the test registry from support/testregistry.h.
REGISTER_TEST(TestSubRecLists)
#include "tst_subreclists.moc"
