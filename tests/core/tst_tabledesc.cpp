#include "core/database.h"
#include "core/dbaccess.h"
#include "core/sqldialect.h"
#include "core/tabledesc.h"
#include "core/transaction.h"
#include "support/testdb.h"
#include "support/testregistry.h"
#include "support/testsql.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace {

// A small table with one column of every kind.
const TableDesc &demoTable() {
    using T = ColumnType;
    static const TableDesc desc(QStringLiteral("t_demo"), QStringLiteral("F_ID"),
                                {
                                    {QStringLiteral("F_name"), T::Text, QStringLiteral("名称")},
                                    {QStringLiteral("F_count"), T::Integer, QStringLiteral("数量")},
                                    {QStringLiteral("F_amount"), T::Money, QStringLiteral("金额")},
                                    {QStringLiteral("F_day"), T::Date, QStringLiteral("日期")},
                                    {QStringLiteral("F_flag"), T::YesNo, {}},
                                    {QStringLiteral("F_memo"), T::Memo, QStringLiteral("备注")},
                                    {QStringLiteral("F_pic"), T::Blob, {}},
                                });
    return desc;
}

// The demo table made from its description, as a new database's tables are.
bool createDemoTable() {
    for (const QString &statement : Database::dialect().createStatements(demoTable()))
        if (!TestSql::exec(statement))
            return false;
    return true;
}

QString stored(qint64 id, const QString &column) {
    return TestSql::lookupStr(QStringLiteral("select %1 from t_demo where F_ID = ?").arg(column), {id});
}

} // namespace

class TestTableDesc : public QObject {
    Q_OBJECT
private slots:
    // The statements name the columns a row holds, in the description's order whatever the
    // order they were set in, and bind the stored values in the same order.
    void statements() {
        TableRow row(demoTable());
        row.set(QStringLiteral("F_memo"), QStringLiteral("说明"));
        row.set(QStringLiteral("f_NAME"), QStringLiteral("甲")); // names compare without case
        row.set(QStringLiteral("F_day"), QDate(2024, 2, 29));
        row.setKey(7);

        const SqlPart insert = demoTable().insertStatement(row);
        QCOMPARE(insert.sql, QStringLiteral("insert into t_demo(F_name,F_day,F_memo) values(?,?,?)"));
        QCOMPARE(insert.binds,
                 (QVariantList{QStringLiteral("甲"), QStringLiteral("2024-02-29"), QStringLiteral("说明")}));

        const SqlPart update = demoTable().updateStatement(row);
        QCOMPARE(update.sql,
                 QStringLiteral("update t_demo set F_name = ?,F_day = ?,F_memo = ? where F_ID = ?"));
        QCOMPARE(update.binds, (QVariantList{QStringLiteral("甲"), QStringLiteral("2024-02-29"),
                                             QStringLiteral("说明"), 7}));

        const SqlPart load = demoTable().loadStatement(7);
        QCOMPARE(load.sql,
                 QStringLiteral("select F_ID,F_name,F_count,F_amount,F_day,F_flag,F_memo,F_pic from t_demo "
                                "where F_ID = ?"));
        QCOMPARE(load.binds, QVariantList{7});

        // a row that holds nothing inserts the defaults and updates nothing
        TableRow empty(demoTable());
        QCOMPARE(demoTable().insertStatement(empty).sql, QStringLiteral("insert into t_demo default values"));
        QVERIFY(demoTable().updateStatement(empty).sql.isEmpty());
    }

    // A save over a row that another workstation changed or deleted since it was read is
    // refused and writes nothing; a row nobody touched is written, whatever the kinds of its
    // values (money, dates, pictures read back compare equal to what was read).
    void guardedUpdate_data() {
        QTest::addColumn<QString>("otherWorkstation"); // what the other workstation ran first
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("nameAfter");
        QTest::newRow("nobody") << QString() << int(UpdateOutcome::Updated) << int(DbError::None) << "乙";
        QTest::newRow("same value written again")
            << "update t_demo set F_name = '甲'" << int(UpdateOutcome::Updated) << int(DbError::None) << "乙";
        QTest::newRow("same column") << "update t_demo set F_name = '丙'" << int(UpdateOutcome::Changed)
                                     << int(DbError::Stale) << "丙";
        QTest::newRow("other column") << "update t_demo set F_amount = 12.5" << int(UpdateOutcome::Changed)
                                      << int(DbError::Stale) << "甲";
        QTest::newRow("case only") << "update t_demo set F_name = 'ab'" << int(UpdateOutcome::Changed)
                                   << int(DbError::Stale) << "ab";
        QTest::newRow("deleted") << "delete from t_demo" << int(UpdateOutcome::Deleted)
                                 << int(DbError::Vanished) << QString();
    }
    void guardedUpdate() {
        QFETCH(QString, otherWorkstation);
        QFETCH(int, outcome);
        QFETCH(int, kind);
        QFETCH(QString, nameAfter);
        TestDb db;
        QVERIFY(db.ok());
        QVERIFY(createDemoTable());
        TableRow row(demoTable());
        row.set(QStringLiteral("F_name"), QStringLiteral("甲"));
        row.set(QStringLiteral("F_count"), 3);
        row.set(QStringLiteral("F_amount"), 0.1 + 0.2); // stored as 0.3
        row.set(QStringLiteral("F_day"), QDate(2024, 2, 29));
        row.set(QStringLiteral("F_flag"), true);
        row.set(QStringLiteral("F_pic"), QByteArray("\x89PNG\0\1", 6));
        const QVariant id = insertRow(row);
        QVERIFY(id.isValid());
        TableRow asRead(demoTable());
        QVERIFY(loadRow(demoTable(), id, &asRead));
        if (otherWorkstation == QLatin1String("update t_demo set F_name = 'ab'")) {
            // a name that differs from the one read in case only is a change too
            QVERIFY(TestSql::exec("update t_demo set F_name = 'AB'"));
            QVERIFY(loadRow(demoTable(), id, &asRead));
        }
        if (!otherWorkstation.isEmpty()) {
            QSqlDatabase other = db.otherWorkstation(QStringLiteral("other"));
            QVERIFY(other.isOpen());
            QSqlQuery q(other);
            QVERIFY2(q.exec(otherWorkstation), qPrintable(q.lastError().text()));
            q = QSqlQuery();
            other = QSqlDatabase();
            TestDb::closeWorkstation(QStringLiteral("other"));
        }
        TableRow change(demoTable());
        change.setKey(id);
        change.set(QStringLiteral("F_name"), QStringLiteral("乙"));
        DbError why;
        QCOMPARE(int(updateRowIfUnchanged(change, asRead, &why)), outcome);
        QCOMPARE(int(why.kind), kind);
        if (kind != int(DbError::None)) {
            QCOMPARE(int(Db::lastError().kind), kind);
            QVERIFY2(why.cause().contains(QStringLiteral("其他用户")), qPrintable(why.cause()));
        }
        QCOMPARE(stored(id.toLongLong(), QStringLiteral("F_name")), nameAfter);
        QCOMPARE(Transaction::depth(Database::db()), 0);
    }

    // A list's row as read becomes a row of the table: fields of other tables are left out,
    // the key is found by its name whatever its case.
    void rowFromListValues() {
        const QVariantMap values{{QStringLiteral("f_id"), 9},
                                 {QStringLiteral("F_NAME"), QStringLiteral("甲")},
                                 {QStringLiteral("F_day"), QStringLiteral("1900-08-14")},
                                 {QStringLiteral("F_deptName"), QStringLiteral("车间")}};
        const TableRow row = rowFromValues(demoTable(), values);
        QCOMPARE(row.key().toInt(), 9);
        QCOMPARE(row.heldColumns(), (QStringList{QStringLiteral("F_name"), QStringLiteral("F_day")}));
        QVERIFY(row.date(QStringLiteral("F_day")).isNull()); // the empty date
    }

    // Set-wise work that locks a table and a guarded edit of one of its rows happen one after
    // the other, never interleaved: the edit waits (here: gives up after its short wait) while
    // the batch runs, and once the batch has committed the edit, made over the values read
    // before, is refused. The other way round the batch waits for the edit.
    void batchAndEditRunOneAfterTheOther() {
        TestDb db;
        QVERIFY(db.ok());
        QVERIFY(createDemoTable());
        TableRow row(demoTable());
        row.set(QStringLiteral("F_name"), QStringLiteral("甲"));
        row.set(QStringLiteral("F_amount"), 10);
        const QVariant id = insertRow(row);
        QVERIFY(id.isValid());
        TableRow asRead(demoTable());
        QVERIFY(loadRow(demoTable(), id, &asRead));
        QVERIFY(TestSql::exec(Database::dialect().lockWait(300)));
        TableRow change(demoTable());
        change.setKey(id);
        change.set(QStringLiteral("F_amount"), 99);

        QSqlDatabase other = db.otherWorkstation(QStringLiteral("batch"));
        QVERIFY(other.isOpen());
        {
            // the other workstation recalculates the table
            Transaction batch(other);
            QVERIFY(batch.active());
            QVERIFY(batch.lockTable(QStringLiteral("t_demo")));
            QSqlQuery q(other);
            QVERIFY(q.exec("update t_demo set F_amount = F_amount * 2"));
            DbError why;
            QCOMPARE(int(updateRowIfUnchanged(change, asRead, &why)), int(UpdateOutcome::Failed));
            QCOMPARE(int(why.kind), int(DbError::Busy));
            QCOMPARE(stored(id.toLongLong(), QStringLiteral("F_amount")).toDouble(), 10.0);
            q = QSqlQuery();
            QVERIFY(batch.commit());
        }
        DbError why;
        QCOMPARE(int(updateRowIfUnchanged(change, asRead, &why)), int(UpdateOutcome::Changed));
        QCOMPARE(stored(id.toLongLong(), QStringLiteral("F_amount")).toDouble(), 20.0);

        // the edit first: while its transaction is open the batch cannot begin its work
        QVERIFY(loadRow(demoTable(), id, &asRead));
        {
            Transaction edit(Database::db());
            QVERIFY(edit.active());
            QCOMPARE(int(updateRowIfUnchanged(change, asRead)), int(UpdateOutcome::Updated));
            Transaction batch(other);
            QSqlQuery q(other);
            const bool batchRan = batch.active() && batch.lockTable(QStringLiteral("t_demo")) &&
                                  q.exec("update t_demo set F_amount = F_amount * 2");
            QVERIFY(!batchRan);
            q = QSqlQuery();
            batch.rollback();
            QVERIFY(edit.commit());
        }
        {
            Transaction batch(other);
            QSqlQuery q(other);
            QVERIFY(batch.active() && batch.lockTable(QStringLiteral("t_demo")) &&
                    q.exec("update t_demo set F_amount = F_amount * 2"));
            q = QSqlQuery();
            QVERIFY(batch.commit());
        }
        QCOMPARE(stored(id.toLongLong(), QStringLiteral("F_amount")).toDouble(), 198.0);
        other = QSqlDatabase();
        TestDb::closeWorkstation(QStringLiteral("batch"));
    }

    // What a row holds and what is stored for each kind of column.
    void storedValues_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("given");
        QTest::addColumn<QVariant>("held");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("text") << "F_name" << QVariant(QStringLiteral(" O'Neil\\ ")) << QVariant(" O'Neil\\ ")
                              << QVariant(" O'Neil\\ ");
        QTest::newRow("no text") << "F_name" << QVariant(QString()) << QVariant("") << QVariant("");
        QTest::newRow("integer from text")
            << "F_count" << QVariant("-12") << QVariant(qint64(-12)) << QVariant(qint64(-12));
        // a number becomes the amount it stands for, rounded once to the column's four places
        QTest::newRow("money rounded when held")
            << "F_amount" << QVariant(1234.56789) << QVariant("1234.5679") << QVariant("1234.5679");
        QTest::newRow("money half to even when held")
            << "F_amount" << QVariant(0.00125) << QVariant("0.0012") << QVariant("0.0012");
        QTest::newRow("money text kept exact")
            << "F_amount" << QVariant("12345678901.23456") << QVariant("12345678901.2346")
            << QVariant("12345678901.2346");
        QTest::newRow("date") << "F_day" << QVariant(QDate(1901, 8, 14)) << QVariant(QDate(1901, 8, 14))
                              << QVariant("1901-08-14");
        QTest::newRow("date from stored text") << "F_day" << QVariant("2023-12-01 08:00:00")
                                               << QVariant(QDate(2023, 12, 1)) << QVariant("2023-12-01");
        QTest::newRow("no date") << "F_day" << QVariant(QDate()) << QVariant(QDate())
                                 << QVariant("1900-08-14");
        QTest::newRow("date before the first real one")
            << "F_day" << QVariant(QDate(1901, 8, 13)) << QVariant(QDate()) << QVariant("1900-08-14");
        QTest::newRow("stored empty date")
            << "F_day" << QVariant("1900-08-14") << QVariant(QDate()) << QVariant("1900-08-14");
        QTest::newRow("yes") << "F_flag" << QVariant(true) << QVariant(true) << QVariant(1);
        QTest::newRow("no from stored 0") << "F_flag" << QVariant(0) << QVariant(false) << QVariant(0);
        QTest::newRow("memo kept as typed")
            << "F_memo" << QVariant("  a\nb  ") << QVariant("  a\nb  ") << QVariant("  a\nb  ");
        QTest::newRow("picture") << "F_pic" << QVariant(QByteArray("\x89PNG", 4))
                                 << QVariant(QByteArray("\x89PNG", 4)) << QVariant(QByteArray("\x89PNG", 4));
    }
    void storedValues() {
        QFETCH(QString, column);
        QFETCH(QVariant, given);
        QFETCH(QVariant, held);
        QFETCH(QVariant, stored);
        TableRow row(demoTable());
        QVERIFY(row.set(column, given));
        QVERIFY(row.holds(column));
        QCOMPARE(row.value(column), held);
        QCOMPARE(row.storedValues(), QVariantList{stored});
    }

    void emptyPictureIsStoredAsNoValue() {
        TableRow row(demoTable());
        row.set(QStringLiteral("F_pic"), QByteArray());
        const QVariant v = row.storedValues().value(0);
        QVERIFY(v.isNull());
        QCOMPARE(v.typeId(), int(QMetaType::QByteArray));
    }

    void unknownColumnIsRefused() {
        TableRow row(demoTable());
        QTest::ignoreMessage(QtWarningMsg, "t_demo has no column F_nothing");
        QVERIFY(!row.set(QStringLiteral("F_nothing"), 1));
        QVERIFY(row.heldColumns().isEmpty());
    }

    // Insert, load and update through the database: every column comes back from its own
    // column; an update writes only what the row holds.
    void throughTheDatabase() {
        TestDb db;
        QVERIFY(db.ok());
        QVERIFY(createDemoTable());
        TableRow row(demoTable());
        row.set(QStringLiteral("F_name"), QStringLiteral("名'称"));
        row.set(QStringLiteral("F_count"), 41);
        row.set(QStringLiteral("F_amount"), 12.5);
        row.set(QStringLiteral("F_day"), QDate(2022, 3, 4));
        row.set(QStringLiteral("F_flag"), true);
        row.set(QStringLiteral("F_memo"), QStringLiteral("备注\n第二行"));
        row.set(QStringLiteral("F_pic"), QByteArray("pic"));
        QString error;
        const QVariant key = insertRow(row, &error);
        QVERIFY2(key.isValid(), qPrintable(error));
        const qint64 id = key.toLongLong();
        QCOMPARE(stored(id, "F_name"), QStringLiteral("名'称"));
        QCOMPARE(stored(id, "F_count"), QStringLiteral("41"));
        QCOMPARE(stored(id, "F_amount").toDouble(), 12.5);
        QCOMPARE(stored(id, "F_day"), QStringLiteral("2022-03-04"));
        QCOMPARE(stored(id, "F_flag"), QStringLiteral("1"));
        QCOMPARE(stored(id, "F_memo"), QStringLiteral("备注\n第二行"));
        QCOMPARE(stored(id, "F_pic"), QStringLiteral("pic"));

        TableRow loaded(demoTable());
        QVERIFY(loadRow(demoTable(), id, &loaded, &error));
        QCOMPARE(loaded.key().toLongLong(), id);
        QCOMPARE(loaded.heldColumns(), demoTable().names());
        QCOMPARE(loaded.text("F_name"), QStringLiteral("名'称"));
        QCOMPARE(loaded.integer("F_count"), qint64(41));
        QCOMPARE(loaded.money("F_amount").toString(), QString("12.5000"));
        QCOMPARE(loaded.date("F_day"), QDate(2022, 3, 4));
        QCOMPARE(loaded.yesNo("F_flag"), true);
        QCOMPARE(loaded.text("F_memo"), QStringLiteral("备注\n第二行"));
        QCOMPARE(loaded.blob("F_pic"), QByteArray("pic"));

        TableRow change(demoTable());
        change.setKey(id);
        change.set(QStringLiteral("F_count"), 42);
        change.set(QStringLiteral("F_day"), QDate());
        QVERIFY2(updateRow(change, &error), qPrintable(error));
        QCOMPARE(stored(id, "F_count"), QStringLiteral("42"));
        QCOMPARE(stored(id, "F_day"), QStringLiteral("1900-08-14"));
        QCOMPARE(stored(id, "F_name"), QStringLiteral("名'称"));
        QCOMPARE(stored(id, "F_memo"), QStringLiteral("备注\n第二行"));

        // a row the table does not have
        change.setKey(id + 100);
        QVERIFY(!updateRow(change, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!loadRow(demoTable(), id + 100, &loaded, &error));
        QCOMPARE(error, QString()); // missing, not failed
    }

    void failuresCarryTheDatabaseError() {
        TestDb db;
        QVERIFY(db.ok());
        // no table t_demo
        TableRow row(demoTable());
        row.set(QStringLiteral("F_name"), QStringLiteral("甲"));
        QString error;
        QVERIFY(!insertRow(row, &error).isValid());
        QVERIFY2(error.contains(QStringLiteral("t_demo")), qPrintable(error));
        TableRow loaded(demoTable());
        QVERIFY(!loadRow(demoTable(), 1, &loaded, &error));
        QVERIFY2(error.contains(QStringLiteral("t_demo")), qPrintable(error));
    }
};

REGISTER_TEST(TestTableDesc)
#include "tst_tabledesc.moc"
