/*
 * Keeps the pick list in the scratch table tempWageItem by single SQL statements. refill()
 * rebuilds it inside a transaction, setAll() and setTicked() change ticks, and tickedCodes() reads
 * the ticked codes back in F_ID order. Every failure goes through fail(), which copies the error
 * only when the caller passed somewhere to put it.
 */
#include "wageitempicks.h"

#include "core/database.h"
#include "core/dbaccess.h"
#include "core/sqldialect.h"
#include "core/transaction.h"

namespace wageitempicks {

namespace {

bool fail(const DbError &e, DbError *error) {
    if (error)
        *error = e;
    return false;
}

} // namespace

bool refill(DbError *error) {
    // Emptying and filling share one transaction, so a refusal in either step returns before
    // commit().
    Transaction t(Database::db());
    if (!t.active())
        return fail(t.error(), error);
    Db::Result r = Db::exec(Database::dialect().emptyScratch(QStringLiteral("tempWageItem")));
    if (!r)
        return fail(r.error, error);
    // Every in-use template row goes in unticked (F_Check 0), sorted by calculation order with
    // F_ID breaking ties.
    r = Db::exec(QStringLiteral("insert into tempWageItem(F_Check, F_Code, F_Name) "
                                "select 0, F_Code, F_Name from Sys_wgcols "
                                "where F_Flag = ? and F_tblName = ? order by F_caluOrder, F_ID"),
                 {1, QStringLiteral("sys")});
    if (!r)
        return fail(r.error, error);
    if (!t.commit())
        return fail(t.error(), error);
    return true;
}

bool setAll(bool on, DbError *error) {
    const Db::Result r = Db::exec(QStringLiteral("update tempWageItem set F_Check = ?"), {on ? 1 : 0});
    return r ? true : fail(r.error, error);
}

bool setTicked(qint64 id, bool on, DbError *error) {
    const Db::Result r =
        Db::exec(QStringLiteral("update tempWageItem set F_Check = ? where F_ID = ?"), {on ? 1 : 0, id});
    return r ? true : fail(r.error, error);
}

// A failed read returns an empty list, which a caller can tell from "nothing ticked" only by the
// error.
QStringList tickedCodes(DbError *error) {
    QList<QVariantList> rows;
    const Db::Result r = Db::readAll(
        QStringLiteral("select F_Code from tempWageItem where F_Check = ? order by F_ID"), {1}, &rows);
    if (!r) {
        fail(r.error, error);
        return {};
    }
    QStringList codes;
    for (const QVariantList &row : rows)
        codes << row.value(0).toString();
    return codes;
}

} // namespace wageitempicks
