#include "core/database.h"
#include "core/sqldialect.h"
#include "support/testdb.h"
#include "support/testregistry.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <memory>

// The indexes the statistics statements read by: a period of piece-rate records is found through
// an index led by the date, in the order the detail list sorts by; the processes by their codes.
class TestStatIndexes : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db;

    // The indexes of table as "column,column,..." in key order, lower case.
    static QStringList indexColumns(const QString &table) {
        QSqlQuery q(Database::db());
        q.prepare(SqlDialect::of(Database::db()).tableIndexes());
        q.addBindValue(table);
        if (!q.exec())
            return {QStringLiteral("<failed: ") + q.lastError().text() + QLatin1Char('>')};
        QStringList out;
        while (q.next())
            out << q.value(1).toString().toLower();
        return out;
    }

private slots:
    void init() {
        db = std::make_unique<TestDb>();
        QVERIFY(db->ok());
    }
    void cleanup() { db.reset(); }

    void periodIndexes_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("columns");
        QTest::newRow("piece-rate records by date, employee, key") << "wg_ShengChanRec"
                                                                   << "f_datetime,f_empcode,f_id";
        QTest::newRow("piece-rate records by employee") << "wg_ShengChanRec"
                                                        << "f_empcode";
        QTest::newRow("products by code") << "wg_WorkingProduct"
                                          << "f_code";
        QTest::newRow("processes by product and process code") << "wg_WorkingProduct"
                                                               << "f_goodname,f_gxcode";
    }
    void periodIndexes() {
        QFETCH(QString, table);
        QFETCH(QString, columns);
        const QStringList found = indexColumns(table);
        QVERIFY2(found.contains(columns), qPrintable(found.join(QLatin1String(" / "))));
    }

    void unknownTableHasNone() { QCOMPARE(indexColumns(QStringLiteral("no_such_table")), QStringList()); }
};

REGISTER_TEST(TestStatIndexes)
#include "tst_statindexes.moc"
