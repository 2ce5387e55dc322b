#pragma once
#include "core/dbaccess.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

// A process row written straight into wg_WorkingProduct (F_Code composed as the program does);
// its F_ID, -1 when the insert failed.
inline qint64 addProcessRow(const QString &good, const QString &code, const QString &name,
                            const QString &price, const QString &type = QString(),
                            const QString &guige = QString(), bool stopped = false,
                            const QString &unit = QStringLiteral("件"), const QString &mem = QString()) {
    const Db::Result r = Db::insert(
        QStringLiteral("insert into wg_WorkingProduct (F_Code, F_Name, F_GoodName, F_gxCode, F_spec, F_type, "
                       "F_unit, F_Price, F_Mem, F_UseFlag) values (?,?,?,?,?,?,?,?,?,?)"),
        {good + code, name, good, code, guige, type, unit, price, mem, stopped ? 1 : 0});
    return r.ok ? r.lastInsertId.toLongLong() : -1;
}

// The first column of every row of sql, as text.
inline QStringList column(const QString &sql, const QVariantList &binds = {}) {
    QList<QVariantList> rows;
    if (!Db::readAll(sql, binds, &rows).ok)
        return {QStringLiteral("<failed>")};
    QStringList out;
    for (const QVariantList &r : rows)
        out << r.value(0).toString();
    return out;
}

// The processes of wg_WorkingProduct as "product/code/name/price" (price with four places), by
// F_ID: compared before and after a change.
QStringList processRows();
