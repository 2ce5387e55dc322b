#include "bench/generator.h"
#include "core/database.h"
#include "core/dbcopy.h"
#include "support/testdb.h"
#include "support/testregistry.h"
#include "support/testsql.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// An empty database on the test server for the copy, dropped again at the end of the scope.
struct EmptyServerDatabase {
    QString name;
    Database::ServerSettings settings;
    explicit EmptyServerDatabase(const QString &n) : name(n), settings(TestDb::server(n)) {
        TestDb::serverAdmin("drop database if exists " + name + " with (force)");
        TestDb::serverAdmin("create database " + name);
    }
    ~EmptyServerDatabase() { TestDb::serverAdmin("drop database if exists " + name + " with (force)"); }
    qint64 count(const QString &sql) const { return TestDb::serverCount(name, sql); }
};

// A generated company in an embedded database file, open as the program's connection.
bool makeCompany(const QTemporaryDir &dir) {
    GenOptions o;
    o.dbPath = dir.filePath("DodEdazod.mdb");
    o.employees = 40;
    o.months = 1;
    o.seed = 3;
    QString error;
    return generateCompany(o, &error);
}

} // namespace

// Moving a company from the embedded file to a database server.
class TestDbCopy : public QObject {
    Q_OBJECT
private slots:
    void copiesEveryRowAndChecksSums() {
        if (!TestDb::onServer())
            QSKIP("needs the test database server");
        QTemporaryDir dir;
        QVERIFY(makeCompany(dir));
        const qint64 employees = TestSql::lookupInt("select count(*) from t_employee");
        const qint64 pieces = TestSql::lookupInt("select count(*) from wg_ShengChanRec");
        QVERIFY(pieces > 100);
        EmptyServerDatabase target(QString("lanhe_copy_%1").arg(QCoreApplication::applicationPid()));
        int calls = 0;
        const DbCopy::Outcome out = DbCopy::copyToServer(target.settings, [&](qint64 done, qint64 total) {
            ++calls;
            return done <= total;
        });
        QVERIFY2(out.ok, qPrintable(out.message));
        QVERIFY(out.mismatch.isEmpty());
        QVERIFY(calls > 0);
        QCOMPARE(target.count("select count(*) from t_employee"), employees);
        QCOMPARE(target.count("select count(*) from wg_ShengChanRec"), pieces);
        // new rows on the server continue the keys
        Database::close();
        QVERIFY(Database::openServer(target.settings).ok());
        QVERIFY(TestSql::exec("insert into t_employee (F_code, F_name) values ('NEW1', '新人')"));
        QCOMPARE(TestSql::lookupInt("select count(*) from t_employee"), int(employees + 1));
        Database::close();
    }

    // Text that COPY's text format must escape, a photo with every byte value, a missing photo
    // and money to the fourth place arrive exactly as they were.
    void carriesAwkwardValuesExactly() {
        if (!TestDb::onServer())
            QSKIP("needs the test database server");
        QTemporaryDir dir;
        QVERIFY(makeCompany(dir));
        QByteArray photo;
        for (int i = 0; i < 256; ++i)
            photo.append(char(i));
        const QString address = QString::fromUtf8("厂区\t3号\n宿舍\\N 楼\r\\ 东");
        QSqlQuery q(Database::db());
        QVERIFY(q.prepare("update t_employee set F_address = ?, F_EmpImage = ?, F_gongZI = ? where F_ID = "
                          "(select min(F_ID) from t_employee)"));
        q.addBindValue(address);
        q.addBindValue(photo);
        q.addBindValue(1234.5678);
        QVERIFY(q.exec());
        QVERIFY(TestSql::exec("update t_employee set F_EmpImage = null, F_address = '\\N' where F_ID = "
                              "(select max(F_ID) from t_employee)"));
        EmptyServerDatabase target(QString("lanhe_copy_v%1").arg(QCoreApplication::applicationPid()));
        const DbCopy::Outcome out = DbCopy::copyToServer(target.settings);
        QVERIFY2(out.ok, qPrintable(out.message));
        Database::close();
        QVERIFY(Database::openServer(target.settings).ok());
        QSqlQuery r(Database::db());
        QVERIFY(r.exec("select F_address, F_EmpImage, F_gongZI from t_employee order by F_ID"));
        QVERIFY(r.first());
        QCOMPARE(r.value(0).toString(), address);
        QCOMPARE(r.value(1).toByteArray(), photo);
        QCOMPARE(r.value(2).toString(), QString("1234.5678"));
        QVERIFY(r.last());
        QCOMPARE(r.value(0).toString(), QString("\\N"));
        QVERIFY(r.value(1).isNull());
        r.finish();
        Database::close();
    }

    // A row the server refuses (text where the server keeps a number) names its table, and the
    // target stays empty.
    void refusedRowLeavesTheTargetEmpty() {
        if (!TestDb::onServer())
            QSKIP("needs the test database server");
        QTemporaryDir dir;
        QVERIFY(makeCompany(dir));
        QVERIFY(TestSql::exec("update t_employee set F_deptid = 'abc' where F_ID = (select max(F_ID) from "
                              "t_employee)"));
        EmptyServerDatabase target(QString("lanhe_copy_r%1").arg(QCoreApplication::applicationPid()));
        const DbCopy::Outcome out = DbCopy::copyToServer(target.settings);
        QVERIFY(!out.ok);
        QVERIFY(!out.cancelled);
        QVERIFY2(out.message.startsWith("复制失败，目标数据库保持为空：t_employee：") &&
                     out.message.contains("abc"),
                 qPrintable(out.message));
        QCOMPARE(target.count("select count(*) from information_schema.tables where table_schema = 'public'"),
                 0);
        Database::close();
    }

    // A cancel, or a target that already holds tables, leaves the target as it was.
    void refusesAndCancelsCleanly() {
        if (!TestDb::onServer())
            QSKIP("needs the test database server");
        QTemporaryDir dir;
        QVERIFY(makeCompany(dir));
        EmptyServerDatabase target(QString("lanhe_copy_c%1").arg(QCoreApplication::applicationPid()));
        // asked after every few thousand rows and once more before the end
        DbCopy::Outcome out = DbCopy::copyToServer(target.settings, [](qint64, qint64) { return false; });
        QVERIFY(!out.ok);
        QVERIFY(out.cancelled);
        QCOMPARE(target.count("select count(*) from information_schema.tables where table_schema = 'public'"),
                 0);
        {
            QSqlDatabase db = Database::addServerConnection("copy-fill", target.settings);
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec("create table notes (x text)"));
            db.close();
        }
        QSqlDatabase::removeDatabase("copy-fill");
        out = DbCopy::copyToServer(target.settings);
        QVERIFY(!out.ok);
        QVERIFY(out.message.contains("不是空的"));
        QCOMPARE(target.count("select count(*) from information_schema.tables where table_schema = 'public'"),
                 1);
        Database::close();
    }
};

REGISTER_TEST(TestDbCopy)
#include "tst_dbcopy.moc"
