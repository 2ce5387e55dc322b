#include "testsql.h"

#include "core/dbaccess.h"

#include <QDebug>

namespace TestSql {

namespace {

bool reported(const Db::Result &r, const QString &sql) {
    if (!r.ok)
        qWarning().noquote() << "statement failed:" << sql << "--" << r.error.databaseText;
    return r.ok;
}

QVariant first(const QString &sql, const QVariantList &binds) {
    const Db::Lookup l = Db::lookup(sql, binds);
    if (l.failed())
        qWarning().noquote() << "read failed:" << sql << "--" << l.error.databaseText;
    return l.value;
}

} // namespace

bool exec(const QString &sql, const QVariantList &binds) {
    return reported(Db::exec(sql, binds), sql);
}

bool open(const QString &sql, QSqlQuery &query, const QVariantList &binds) {
    return reported(Db::run(query, sql, binds), sql);
}

QString lookupStr(const QString &sql, const QVariantList &binds) {
    return first(sql, binds).toString();
}

int lookupInt(const QString &sql, const QVariantList &binds) {
    return first(sql, binds).toInt();
}

double lookupFloat(const QString &sql, const QVariantList &binds) {
    return first(sql, binds).toDouble();
}

} // namespace TestSql
