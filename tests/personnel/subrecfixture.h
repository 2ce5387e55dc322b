#pragma once
// Rows for the sub-record tests: employees and records inserted directly, and the keys a
// statement returns.
#include "core/dbaccess.h"
#include "core/sqlpart.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>
#include <QVariantMap>

namespace subrecfixture {

// Inserts a row with the given columns into table; its F_ID (-1 on failure).
inline qint64 addRow(const QString &table, const QVariantMap &fields) {
    QStringList cols, marks;
    QVariantList values;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        cols << it.key();
        marks << QStringLiteral("?");
        values << it.value();
    }
    const Db::Result r = Db::insert(
        QStringLiteral("insert into %1 (%2) values (%3)").arg(table, cols.join(','), marks.join(',')),
        values);
    return r.ok ? r.lastInsertId.toLongLong() : -1;
}

// An employee in service with code, name "名<code>" and the given columns.
inline qint64 addEmp(const QString &code, QVariantMap fields = {}) {
    fields.insert(QStringLiteral("F_code"), code);
    if (!fields.contains(QStringLiteral("F_name")))
        fields.insert(QStringLiteral("F_name"), QStringLiteral("名") + code);
    return addRow(QStringLiteral("t_employee"), fields);
}

// The F_ID of every row a statement returns, in its order; {-1} when it fails.
inline QList<qint64> idsOf(const SqlPart &q) {
    QList<QVariantList> rows;
    QStringList fields;
    if (!Db::readAll(q.sql, q.binds, &rows, &fields))
        return {-1};
    const int key = int(fields.indexOf(
        QRegularExpression(QStringLiteral("^F_ID$"), QRegularExpression::CaseInsensitiveOption)));
    QList<qint64> ids;
    for (const QVariantList &r : rows)
        ids << r.value(key).toLongLong();
    return ids;
}

// The stored text of a column of a row (dates as stored, yes/no 1 or 0).
inline QString stored(const QString &table, qint64 id, const QString &column) {
    const Db::Lookup l =
        Db::lookup(QStringLiteral("select %1 from %2 where F_ID = ?").arg(column, table), {id});
    return l.found() ? l.value.toString() : QStringLiteral("<no row>");
}

inline int count(const QString &sql, const QVariantList &binds = {}) {
    const Db::Lookup l = Db::lookup(sql, binds);
    return l.found() ? l.value.toInt() : -1;
}

} // namespace subrecfixture
