#include "core/database.h"
#include "core/sqldialect.h"
#include "support/testdb.h"
#include "support/testregistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace {

// The folder of the expected schemas, one file per engine.
QString expectedPath() {
    return QStringLiteral(LANHE_TESTS_DIR "/core/schema/%1.txt")
        .arg(TestDb::onServer() ? QStringLiteral("postgresql") : QStringLiteral("sqlite"));
}

QStringList rows(const QString &sql, int fields) {
    QStringList out;
    QSqlQuery q(Database::db());
    if (!q.exec(sql))
        qWarning().noquote() << "schema read failed:" << sql << q.lastError().text();
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < fields; ++i)
            values << (q.value(i).isNull() ? QStringLiteral("∅") : q.value(i).toString().simplified());
        out << values.join(QLatin1String(" | "));
    }
    return out;
}

// The schema of the open database as lines of text: every table with its columns in their order
// (name, type, not null, default, key), then every index, view and trigger with its definition;
// the connection's scratch tables when scratch is true.
QStringList schemaLines(bool scratch) {
    QStringList lines;
    if (!TestDb::onServer()) {
        const QString master =
            scratch ? QStringLiteral("sqlite_temp_master") : QStringLiteral("sqlite_master");
        const QStringList tables = rows(QStringLiteral("select name from %1 where type = 'table' and "
                                                       "name not like 'sqlite_%' order by name")
                                            .arg(master),
                                        1);
        for (const QString &t : tables) {
            lines << QStringLiteral("table %1").arg(t);
            // the engine keeps a column's collation only in the table's statement
            const QString create =
                rows(QStringLiteral("select sql from %1 where type = 'table' and name = '%2'").arg(master, t),
                     1)
                    .value(0);
            QSqlQuery q(Database::db());
            q.exec(
                QStringLiteral("select name, type, \"notnull\", dflt_value, pk from pragma_table_info('%1') "
                               "order by cid")
                    .arg(t));
            while (q.next()) {
                const QString name = q.value(0).toString();
                const QRegularExpression collate(
                    QStringLiteral("(?:^|[(,])\\s*\"?%1\"?\\s[^,]*?\\bCOLLATE\\s+(\\w+)")
                        .arg(QRegularExpression::escape(name)),
                    QRegularExpression::CaseInsensitiveOption);
                const QRegularExpressionMatch m = collate.match(create);
                lines << QStringLiteral("  %1 | %2 | %3 | %4 | %5 | %6")
                             .arg(name, q.value(1).toString(), q.value(2).toString(),
                                  q.value(3).isNull() ? QStringLiteral("∅") : q.value(3).toString(),
                                  q.value(4).toString(),
                                  m.hasMatch() ? m.captured(1).toUpper() : QStringLiteral("∅"));
            }
        }
        for (const QString &o :
             rows(QStringLiteral("select type, name, tbl_name, sql from %1 where "
                                 "type in ('index', 'view', 'trigger') and sql is not null "
                                 "order by type, name")
                      .arg(master),
                  4))
            lines << o;
        return lines;
    }
    // the connection's scratch tables are in a schema of its own
    const QString schema = scratch ? QStringLiteral("(select nspname from pg_namespace where oid = "
                                                    "pg_my_temp_schema())")
                                   : QStringLiteral("current_schema()");
    const QStringList tables =
        rows(QStringLiteral("select table_name from information_schema.tables where table_schema = "
                            "%1 and table_type in ('BASE TABLE', 'LOCAL TEMPORARY') order by table_name")
                 .arg(schema),
             1);
    for (const QString &t : tables) {
        lines << QStringLiteral("table %1").arg(t);
        for (const QString &c :
             rows(QStringLiteral("select column_name, case when data_type = 'USER-DEFINED' then "
                                 "udt_name else data_type end, numeric_precision, numeric_scale, "
                                 "is_nullable, column_default, is_identity, identity_generation, "
                                 "collation_name from "
                                 "information_schema.columns where table_schema = "
                                 "%1 and table_name = '%2' order by ordinal_position")
                      .arg(schema, t),
                  9))
            lines << QStringLiteral("  ") + c;
    }
    for (const QString &o :
         rows(QStringLiteral(
                  "select 'index', indexname, tablename, indexdef from pg_indexes where schemaname = "
                  "%1 union all select 'view', viewname, viewname, definition from "
                  "pg_views where schemaname = %1 union all select 'trigger', "
                  "trigger_name, event_object_table, action_timing || ' ' || event_manipulation || ' ' "
                  "|| action_statement from information_schema.triggers where trigger_schema = "
                  "%1 union all select 'storage', c.relname, c.relname, "
                  "array_to_string(c.reloptions, ',') "
                  "from pg_class c join pg_namespace n on n.oid = c.relnamespace where n.nspname = "
                  "%1 and c.reloptions is not null order by 1, 2, 3, 4")
                  .arg(schema),
              4))
        lines << o;
    // the scratch schema's number differs from one connection to the next
    if (scratch)
        lines.replaceInStrings(QRegularExpression(QStringLiteral("\\bpg_temp_\\d+\\b")),
                               QStringLiteral("pg_temp"));
    return lines;
}

} // namespace

// The schema a new database is given, compared with the one written down for each engine, so
// that a change to how the schema is made cannot change a single column of a database without
// the expected schema being changed with it. LANHE_WRITE_SCHEMA=1 writes the expected file
// anew from the database the program makes (for a change of the schema that is intended).
class TestSchema : public QObject {
    Q_OBJECT
private slots:
    void newDatabaseHasTheExpectedSchema() {
        TestDb db;
        QVERIFY(db.ok());
        const QStringList actual =
            schemaLines(false) + QStringList{QStringLiteral("scratch tables")} + schemaLines(true);
        QVERIFY(actual.size() > 100);
        QFile file(expectedPath());
        if (qEnvironmentVariableIsSet("LANHE_WRITE_SCHEMA")) {
            QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write((actual.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
            QSKIP("expected schema written");
        }
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        const QStringList expected =
            QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // the first line that differs, with the table it belongs to
        QString table;
        for (int i = 0; i < qMax(expected.size(), actual.size()); ++i) {
            const QString e = expected.value(i), a = actual.value(i);
            if (e.startsWith(QLatin1String("table ")))
                table = e;
            QVERIFY2(e == a, qPrintable(QStringLiteral("line %1 (%2):\n  expected: %3\n  actual:   %4")
                                            .arg(i + 1)
                                            .arg(table, e, a)));
        }
    }

    // What a bulk fill asks of the engine: the indexes it may drop and make again (keys stay),
    // and new rows keyed above the rows written with keys of their own.
    void bulkFillStatements() {
        TestDb db;
        QVERIFY(db.ok());
        const SqlDialect &d = SqlDialect::of(Database::db());
        QSqlQuery q(Database::db());
        QVERIFY2(q.exec(d.plainIndexes()), qPrintable(q.lastError().text()));
        QString definition;
        QStringList names;
        while (q.next()) {
            names << q.value(0).toString().toLower();
            if (names.last() == QLatin1String("idx_wg_shengchanrec_date"))
                definition = q.value(1).toString();
        }
        QVERIFY2(definition.startsWith(QLatin1String("CREATE INDEX"), Qt::CaseInsensitive),
                 qPrintable(definition));
        for (const QString &name : std::as_const(names))
            QVERIFY2(!name.endsWith(QLatin1String("_pkey")) &&
                         !name.startsWith(QLatin1String("sqlite_autoindex")),
                     qPrintable(name));
        // dropped and made again from its statement
        QVERIFY(q.exec(QStringLiteral("drop index idx_wg_ShengChanRec_date")));
        QVERIFY2(q.exec(definition), qPrintable(q.lastError().text()));
        QVERIFY(q.exec(d.plainIndexes()));
        int found = 0;
        while (q.next())
            found += q.value(0).toString().compare(QLatin1String("idx_wg_ShengChanRec_date"),
                                                   Qt::CaseInsensitive) == 0;
        QCOMPARE(found, 1);

        QVERIFY(q.exec(
            QStringLiteral("insert into wg_Special (F_ID, F_Code, F_Month) values (1000, 'K1', '202601')")));
        const QString continueKeys = d.continueKeys(QStringLiteral("wg_Special"));
        QVERIFY(continueKeys.isEmpty() || q.exec(continueKeys));
        QVERIFY(q.exec(QStringLiteral("insert into wg_Special (F_Code, F_Month) values ('K2', '202601')")));
        QVERIFY(q.exec(QStringLiteral("select F_ID from wg_Special where F_Code = 'K2'")) && q.next());
        QCOMPARE(q.value(0).toInt(), 1001);
    }
};

REGISTER_TEST(TestSchema)
#include "tst_schema.moc"
