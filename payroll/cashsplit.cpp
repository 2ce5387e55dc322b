/*
 * Keeps the scratch table tempWagePutOut for the cash distribution. fillPutOutTable copies a
 * month's wage rows with all counts at zero, putOutRowsQuery selects the rows the operator may
 * see, and writeCounts fills in the counts of exactly the rows a query lists, from each row's net
 * pay. Each writer runs in its own transaction and rolls back on the first failed statement.
 */
#include "payroll/cashsplit.h"

#include "payroll/denominations.h"

#include "core/database.h"
#include "core/dbaccess.h"
#include "core/deptrestriction.h"
#include "core/sqldialect.h"
#include "core/transaction.h"

namespace wageputout {

QString putOutTitle(const QString &monthKey) {
    // Reads the key as four characters of year followed by two of month.
    return QStringLiteral("%1年%2月份工资发放零币兑换表").arg(monthKey.left(4), monthKey.mid(4, 2));
}

bool fillPutOutTable(const QString &monthKey) {
    Transaction t(Database::db());
    if (!t.active())
        return false;
    QStringList counts;
    for (const Denomination &d : denominations())
        counts << QString(d.column);
    // Appends one ",0" per denomination after F_gz115; with three denominations the select list
    // ends "F_gz115,0,0,0". This matches the insert's column list only while kDenominationCount
    // equals the number of entries denominations() gives.
    const QString zeros = QStringLiteral(",0").repeated(kDenominationCount);
    const bool ok =
        Db::exec(Database::dialect().emptyScratch(QStringLiteral("tempWagePutOut"))).ok &&
        Db::exec(
            QStringLiteral("insert into tempWagePutOut (F_Code, F_Name, F_dept, F_Price, %1) "
                           "select F_Code, F_Name, F_Dept, F_gz115%2 from wg_salaryREC where F_Month = ?")
                .arg(counts.join(QLatin1Char(',')), zeros),
            {monthKey})
            .ok;
    if (!ok) {
        t.rollback();
        return false;
    }
    return t.commit();
}

SqlPart putOutRowsQuery(const QString &dept) {
    SqlPart q;
    // The "(1=1)" lets every condition added after it join the where clause in the same way.
    q.add(QStringLiteral("select * from tempWagePutOut where (1=1) "));
    q.add(deptRestriction(QStringLiteral("F_dept")));
    if (!dept.trimmed().isEmpty())
        q.andEquals(QStringLiteral("F_dept"), dept.trimmed());
    q.add(QStringLiteral("order by F_Code, F_ID"));
    return q;
}

bool writeCounts(const SqlPart &rows) {
    QList<QVariantList> listed;
    // The listed rows are read in full before the transaction opens. The query is wrapped as a
    // subquery so that its binds still apply.
    if (!Db::readAll(QStringLiteral("select F_ID, F_Price from (%1) r").arg(rows.sql), rows.binds, &listed)
             .ok)
        return false;
    // the amount paid is the net pay as it is shown, to the fen; the counts add up to it
    QStringList sets{QStringLiteral("F_Price = ?")};
    for (const Denomination &d : denominations())
        sets << QString(d.column) + QStringLiteral(" = ?");
    const QString sql =
        QStringLiteral("update tempWagePutOut set %1 where F_ID = ?").arg(sets.join(QStringLiteral(", ")));
    Transaction t(Database::db());
    if (!t.active())
        return false;
    for (const QVariantList &row : std::as_const(listed)) {
        // A price that cannot be read as money falls back to a default-constructed Money.
        const Money net = Money::fromVariant(row.value(1)).value_or(Money());
        const DenominationCounts counts = BreakIntoDenominations(net);
        // The binds follow the order of the set clauses: the price, then one count per
        // denomination, then F_ID for the where clause.
        QVariantList binds{net.shown(2).toSqlValue()};
        for (const qint64 c : counts)
            binds << c;
        binds << row.value(0);
        // A single failed row rolls back every update made by this call.
        if (!Db::exec(sql, binds).ok) {
            t.rollback();
            return false;
        }
    }
    return t.commit();
}

SqlPart departmentsQuery(const QString &monthKey) {
    SqlPart q;
    // Blank departments are left out, and distinct gives each department only once.
    q.add(QStringLiteral("select distinct F_Dept from wg_salaryREC where (F_Dept <> '') "));
    q.andEquals(QStringLiteral("F_Month"), monthKey);
    q.add(QStringLiteral("order by F_Dept"));
    return q;
}

} // namespace wageputout
