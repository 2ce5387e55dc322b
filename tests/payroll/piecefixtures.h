#pragma once
// Employees, processes and piece-rate records for the payroll tests, written straight into the
// tables as another workstation or an import would leave them.
#include "core/dbaccess.h"
#include "core/money.h"
#include "support/testsql.h"

#include <QStringList>
#include <QVariantMap>

namespace piecefix {

// Inserts a row into table with the given columns; its F_ID (-1 when refused).
inline qint64 insert(const QString &table, const QVariantMap &values) {
    QStringList cols, marks;
    QVariantList binds;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        cols << it.key();
        marks << QStringLiteral("?");
        binds << it.value();
    }
    const Db::Result r = Db::insert(
        QStringLiteral("insert into %1 (%2) values (%3)").arg(table, cols.join(','), marks.join(',')), binds);
    return r.ok ? r.lastInsertId.toLongLong() : -1;
}

inline qint64 employee(const QString &code, const QString &name, const QString &dept, bool left = false) {
    return insert("t_employee",
                  {{"F_code", code}, {"F_name", name}, {"F_dept", dept}, {"F_useFlag", left ? 1 : 0}});
}

inline qint64 process(const QString &good, const QString &gxCode, const QString &name, const QString &price,
                      const QVariantMap &more = {}) {
    QVariantMap v{{"F_Code", good + gxCode},
                  {"F_GoodName", good},
                  {"F_gxCode", gxCode},
                  {"F_Name", name},
                  {"F_Price", Money::parse(price)->toSqlValue()}};
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        v.insert(it.key(), it.value());
    return insert("wg_WorkingProduct", v);
}

// A record of employee code on date for process gxCode of good; quantity and price as text, the
// amount their product unless given in more.
inline qint64 record(const QString &date, const QString &code, const QString &name, const QString &good,
                     const QString &gxCode, const QString &quantity, const QString &price,
                     const QVariantMap &more = {}) {
    const Money q = *Money::parse(quantity);
    const Money p = *Money::parse(price);
    QVariantMap v{{"F_DateTime", date},
                  {"F_EmpCode", code},
                  {"F_EmpName", name},
                  {"F_goodName", good},
                  {"F_gxCode", gxCode},
                  {"F_Name", good + gxCode},
                  {"F_Amount", q.toSqlValue()},
                  {"F_Price", p.toSqlValue()},
                  {"F_TotalPrice", (q.toDecimal() * p.toDecimal()).toMoney().toSqlValue()},
                  {"F_EditDate", "2024-01-01"}};
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        v.insert(it.key(), it.value());
    return insert("wg_ShengChanRec", v);
}

// A money column of a row as four-place text ("12.3400").
inline QString moneyOf(const QString &table, const QString &column, qint64 id) {
    Db::Lookup l = Db::lookup(QStringLiteral("select %1 from %2 where F_ID = ?").arg(column, table), {id});
    return l.found() ? Money::fromVariant(l.value).value_or(Money::invalid()).toString(4)
                     : QStringLiteral("<none>");
}

inline QString textOf(const QString &table, const QString &column, qint64 id) {
    return TestSql::lookupStr(QStringLiteral("select %1 from %2 where F_ID = ?").arg(column, table), {id});
}

} // namespace piecefix
