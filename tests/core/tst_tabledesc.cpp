#include "core/database.h"
#include "core/datadm.h"
#include "core/sqldialect.h"
#include "core/tabledesc.h"
#include "support/testdb.h"
#include "support/testregistry.h"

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

bool createDemoTable() {
    return TdmData::ExecSqlQuiet(Database::dialect().schemaScript(
        QStringLiteral("create table t_demo (F_ID %1, F_name TEXT NOT NULL DEFAULT '', "
                       "F_count INTEGER NOT NULL DEFAULT 0, F_amount REAL NOT NULL DEFAULT 0, "
                       "F_day TEXT NOT NULL DEFAULT '1900-08-14', F_flag INTEGER NOT NULL DEFAULT 0, "
                       "F_memo TEXT NOT NULL DEFAULT '', F_pic BLOB)")
            .arg(Database::dialect().autoKey())));
}

QString stored(qint64 id, const QString &column) {
    return TdmData::LookupStr(QStringLiteral("select %1 from t_demo where F_ID = ?").arg(column), {id});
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
        QTest::newRow("money rounded when stored")
            << "F_amount" << QVariant(1234.56789) << QVariant(1234.56789) << QVariant(1234.5679);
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
        QCOMPARE(loaded.money("F_amount"), 12.5);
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
