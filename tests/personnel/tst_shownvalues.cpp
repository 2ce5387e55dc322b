/*
 * Checks that one stored value reads the same in every view of the personnel archive. For the
 * employee list, those views are the grid cell, the grid's tab-separated export and the frxDM and
 * frxMain report data sets; for a sub-record tab, they are the tab's grid and its detail report
 * data set. Each case writes one row with plain SQL, opens TfrmHRMman and compares each view's
 * text for that row with the expected string. The two helpers reduce an export and a report to the
 * text of a single cell, so every check is a string comparison.
 */
#include "core/database.h"
#include "core/dbaccess.h"
#include "core/dbgrid.h"
#include "core/gridexport.h"
#include "core/report.h"
#include "personnel/employeearchive.h"
#include "support/testdb.h"
#include "support/testregistry.h"
#include "support/testsql.h"

#include <QCheckBox>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <memory>

namespace {

// The cell of field in the first data line of a tab-separated export of the grid.
QString exportedCell(DBGridEh *grid, const QString &field) {
    // The export holds only the visible columns, so the grid's column index is mapped to its
    // position among them. A hidden or unknown field gives a marker string, so the comparison
    // fails on a readable value instead of on another column.
    const GridSnapshot snap = snapshotGrid(grid);
    const QList<int> shown = grid->visibleColumns();
    const int at = shown.indexOf(grid->columnOf(field));
    if (at < 0)
        return QStringLiteral("<not shown>");
    const QString text = QString::fromUtf8(exportTextBytes(snap)).remove(QChar(0xFEFF));
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    if (lines.size() < 2)
        return QStringLiteral("<no row>");
    // value() gives a marker when the line has fewer cells than the column's position, for example
    // a line of 3 cells asked for position 5.
    return lines.at(1).split(QLatin1Char('\t')).value(at, QStringLiteral("<no cell>"));
}

// The text a report prints for field of the first row of a data set.
QString reportCell(const ReportData &data, const QString &set, const QString &field) {
    QString error;
    // The template repeats over the set's rows and wraps the field in brackets. An empty value
    // then prints as "[]" rather than as nothing, and a set of one row prints exactly one
    // bracketed value.
    const QString text =
        renderReportText(QStringLiteral("{{#%1}}[{{%2}}]{{/%1}}").arg(set, field), data, {}, &error);
    // A render error is returned in place of the text, so the comparison failure shows it.
    return error.isEmpty() ? text : error;
}

} // namespace

// Dates and yes/no values look the same in the archive's grid, its export and its reports:
// the empty date is an empty cell, yes/no reads 是/否. The rule follows the column's type.
class TestShownValues : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db;

private slots:
    void init() {
        db = std::make_unique<TestDb>();
        QVERIFY(db->ok());
    }
    void cleanup() { db.reset(); }

    // Each row pairs a stored value with the text every view must show. Stored 1900-08-14 and
    // 1901-08-13 show empty, 1901-08-14 and later dates show unchanged, F_useFlag 0 shows 否 and 1
    // shows 是.
    void employeeList_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("hiring date empty") << "F_beginDate" << QVariant("1900-08-14") << "";
        QTest::newRow("hiring date before the first real date")
            << "F_beginDate" << QVariant("1901-08-13") << "";
        QTest::newRow("hiring date") << "F_beginDate" << QVariant("2024-03-05") << "2024-03-05";
        QTest::newRow("first real date") << "F_birthDay" << QVariant("1901-08-14") << "1901-08-14";
        QTest::newRow("birthday empty") << "F_birthDay" << QVariant("1900-08-14") << "";
        QTest::newRow("contract end empty") << "F_endDate" << QVariant("1900-08-14") << "";
        QTest::newRow("in service") << "F_useFlag" << QVariant(0) << "否";
        QTest::newRow("has left") << "F_useFlag" << QVariant(1) << "是";
    }
    void employeeList() {
        QFETCH(QString, field);
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        QSqlQuery q(Database::db());
        // Only the field under test is set besides code and name. Its name comes from the data
        // table and is spliced into the SQL, while the three values are bound.
        q.prepare(QStringLiteral("insert into t_employee (F_code, F_name, %1) values (?, ?, ?)").arg(field));
        Db::bindAll(q, {QStringLiteral("E01"), QStringLiteral("张三"), stored});
        QVERIFY(q.exec());

        TfrmHRMman w;
        w.show();
        if (!w.CheckBox2->isChecked())
            w.CheckBox2->click(); // employees who have left are listed too
        DBGridEh *grid = w.grid();
        // Exactly one employee was inserted, so row 0 is that employee.
        QCOMPARE(grid->rowCount(), 1);
        const int column = grid->columnOf(field);
        QVERIFY(column >= 0);
        QCOMPARE(grid->cellText(0, column), shown);
        QCOMPARE(exportedCell(grid, field), shown);
        const ReportData data = w.reportData();
        QCOMPARE(reportCell(data, QStringLiteral("frxDM"), field), QStringLiteral("[%1]").arg(shown));
        QCOMPARE(reportCell(data, QStringLiteral("frxMain"), field), QStringLiteral("[%1]").arg(shown));
        // No message was raised while the window loaded, exported or rendered.
        QVERIFY(db->responder.messages.isEmpty());
    }

    // The tabs of sub-records show every date column of their table by the same rule, in the
    // tab grid and in the report's detail data set.
    void subRecordTabs_data() {
        // tab is the page index in rpcList. The report's detail set is numbered one higher, so tab
        // 4 reads frxDetail5.
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("work history from") << 0 << "t_gongzuoJL"
                                           << "F_fromDate"
                                           << "1900-08-14"
                                           << "";
        QTest::newRow("transfer date") << 2 << "T_DDrec"
                                       << "F_DDdate"
                                       << "1900-08-14"
                                       << "";
        QTest::newRow("contract end") << 4 << "T_HTrec"
                                      << "F_endDate"
                                      << "1900-08-14"
                                      << "";
        QTest::newRow("contract end set") << 4 << "T_HTrec"
                                          << "F_endDate"
                                          << "2025-12-31"
                                          << "2025-12-31";
        QTest::newRow("revoked") << 6 << "T_QCrec"
                                 << "F_CXdate"
                                 << "1900-08-14"
                                 << "";
    }
    void subRecordTabs() {
        QFETCH(int, tab);
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QSqlQuery q(Database::db());
        QVERIFY(q.exec(QStringLiteral("insert into t_employee (F_code, F_name) values ('E01', '张三')")));
        const qint64 id = q.lastInsertId().toLongLong();
        // The sub-record is tied to the employee through F_empID, taken from the id the employee
        // insert returned.
        q.prepare(QStringLiteral("insert into %1 (F_empID, %2) values (?, ?)").arg(table, field));
        Db::bindAll(q, {id, stored});
        QVERIFY(q.exec());

        TfrmHRMman w;
        w.show();
        w.rpcList->setCurrentIndex(tab);
        // The page's widget is cast to the grid class; the cast gives null, and the check fails,
        // when the page is something else.
        auto *grid = qobject_cast<DBGridEh *>(w.rpcList->currentWidget());
        QVERIFY(grid);
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(grid->cellText(0, grid->columnOf(field)), shown);
        QCOMPARE(reportCell(w.reportData(), QStringLiteral("frxDetail%1").arg(tab + 1), field),
                 QStringLiteral("[%1]").arg(shown));
    }
};

REGISTER_TEST(TestShownValues)
#include "tst_shownvalues.moc"
