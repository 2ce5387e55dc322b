/*
 * Seeds six employees whose departments differ in small ways: an apostrophe, an empty name and a
 * trailing space. For each flag and scope, the rows write the session's restriction fields and
 * then run deptRestriction's fragment inside an employee query, comparing the visible codes. A
 * separate case checks that parseDeptList undoes formatDeptList.
 */
#include "core/database.h"
#include "core/deptrestriction.h"
#include "core/session.h"
#include "support/testdb.h"
#include "support/testregistry.h"
#include "support/testsql.h"

#include <QSqlQuery>
#include <QTest>
#include <memory>

// The department restriction appended to an employee query, run against a small archive.
class TestDeptRestriction : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db;

    // The "1=1" gives the fragment a where clause to extend. The fragment's sql is placed directly
    // before "order by" with no space added between them, so any separating spaces must come from
    // the fragment.
    static QStringList visibleCodes() {
        const SqlPart part = deptRestriction();
        QSqlQuery q(Database::db());
        if (!q.prepare(QStringLiteral("select F_code from t_employee where 1=1 ") + part.sql +
                       QStringLiteral("order by F_code")))
            return {QStringLiteral("<prepare failed>")};
        // Binds are added in the fragment's order, so they must line up with its positional
        // placeholders.
        for (const QVariant &v : part.binds)
            q.addBindValue(v);
        if (!q.exec())
            return {QStringLiteral("<exec failed>")};
        QStringList codes;
        while (q.next())
            codes << q.value(0).toString();
        return codes;
    }

private slots:
    void init() {
        db = std::make_unique<TestDb>();
        QVERIFY(db->ok());
        // Under flag 1, E06's trailing space keeps it out of "一车间", which shows that names are
        // compared exactly. E05's empty department never matches an empty scope: the "not an
        // employee" row sees nothing.
        const QList<QPair<QString, QString>> staff{{"E01", "一车间"}, {"E02", "二车间"},
                                                   {"E03", "三车间"}, {"E04", "O'Neil车间"},
                                                   {"E05", ""},       {"E06", "一车间 "}};
        for (const auto &[code, dept] : staff)
            QVERIFY(TestSql::exec("insert into t_employee (F_code, F_name, F_dept) values (?, ?, ?)",
                                  {code, code, dept}));
    }
    void cleanup() { db.reset(); }

    void restriction_data() {
        QTest::addColumn<int>("flag");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QStringList>("visible");
        const QStringList all{"E01", "E02", "E03", "E04", "E05", "E06"};
        QTest::newRow("flag 0: all rows") << 0 << "" << all;
        // With flag 0 the scope is ignored, so all six rows stay visible even when a list is
        // stored.
        QTest::newRow("flag 0 ignores a scope") << 0 << "'一车间'" << all;
        QTest::newRow("flag 1: own department") << 1 << "一车间" << QStringList{"E01"};
        QTest::newRow("flag 1: department with apostrophe") << 1 << "O'Neil车间" << QStringList{"E04"};
        QTest::newRow("flag 1: not an employee") << 1 << "" << QStringList{};
        QTest::newRow("flag 2: two departments") << 2 << "'一车间','二车间'" << QStringList{"E01", "E02"};
        // Spaces after commas and at the end of a flag-2 list do not stop the names from matching.
        QTest::newRow("flag 2: spaces between names")
            << 2 << "'一车间', '二车间' " << QStringList{"E01", "E02"};
        QTest::newRow("flag 2: stored form with apostrophe")
            << 2 << formatDeptList({"O'Neil车间", "三车间"}) << QStringList{"E03", "E04"};
        // An empty or blank flag-2 list hides every row rather than showing all of them.
        QTest::newRow("flag 2: empty list") << 2 << "" << QStringList{};
        QTest::newRow("flag 2: blank list") << 2 << "  " << QStringList{};
    }
    void restriction() {
        QFETCH(int, flag);
        QFETCH(QString, scope);
        QFETCH(QStringList, visible);
        // The restriction is read from the session when visibleCodes runs, so both fields are set
        // before the call.
        session().CurDeptFlag = flag;
        session().CurDeptScope = scope;
        QCOMPARE(visibleCodes(), visible);
        // No message may be raised for any flag or scope.
        QCOMPARE(db->responder.texts(), QStringList());
    }

    void listFormRoundTrip_data() {
        QTest::addColumn<QStringList>("names");
        QTest::newRow("plain") << QStringList{"一车间", "二车间"};
        QTest::newRow("apostrophes and commas") << QStringList{"O'Neil车间", "a,b", "''"};
        QTest::newRow("one") << QStringList{"一车间"};
    }
    void listFormRoundTrip() {
        QFETCH(QStringList, names);
        // Names containing apostrophes, commas or a pair of quotes must come back unchanged after
        // being formatted and parsed.
        QCOMPARE(parseDeptList(formatDeptList(names)), names);
    }
};

REGISTER_TEST(TestDeptRestriction)
#include "tst_deptrestriction.moc"
