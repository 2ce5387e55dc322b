#include "tablerows.h"

#include "core/database.h"
#include "core/sqlpart.h"
#include "testsql.h"

#include <QSqlQuery>
#include <QSqlRecord>

QStringList tableRows(const QString &table) {
    QSqlQuery q(Database::db());
    QStringList out;
    if (!q.exec(QStringLiteral("select * from ") + table + QStringLiteral(" order by F_ID")))
        return {QStringLiteral("<exec failed>")};
    while (q.next()) {
        QStringList fields;
        for (int i = 0; i < q.record().count(); ++i)
            fields << q.value(i).toString();
        out << fields.join(QLatin1Char('|'));
    }
    return out;
}

QStringList firstColumn(const SqlPart &q) {
    QSqlQuery query(Database::db());
    if (!TestSql::open(q.sql, query, q.binds))
        return {QStringLiteral("<failed>")};
    QStringList out;
    while (query.next())
        out << query.value(0).toString();
    return out;
}

QStringList joinedRows(const QString &sql) {
    QSqlQuery query(Database::db());
    if (!TestSql::open(sql, query))
        return {QStringLiteral("<failed>")};
    QStringList out;
    while (query.next()) {
        QStringList fields;
        for (int i = 0; i < query.record().count(); ++i)
            fields << query.value(i).toString();
        out << fields.join(QLatin1Char('|'));
    }
    return out;
}
