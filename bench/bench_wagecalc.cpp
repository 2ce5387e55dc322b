// bench_wagecalc: a monthly wage table of a generated company of 5000 employees with a month of
// piece-rate, time-rate, deduction and allowance records. Creating the month from the period's
// piece-rate records against the bare grouped read of its source; recalculating it (base wages,
// piece-rate and time-rate sums, the delivered formulas, deductions and allowances) against the
// bare aggregate statements of the same sums. Target: each within one second and within three
// times its baseline, measured in the same run. Then the year to date: the month is taken as paid
// in December of its tax year, after eleven tables of the same year copied from it, and
// recalculated with the delivered tax items, which read the year so far (ytd, basicytd, special),
// against the same items worked out on the month alone, best of three each, taken in turn.
// Target: within 1.5 times. And a recalculation that changes every row with the change log against
// the same without it: within 1.3 times.
//
//     bench_wagecalc [--db <path>] [--employees N]  (default: a generated company, 5000 employees)
//         [--engine sqlite|postgresql] [--pg-host H] [--pg-port P] [--pg-user U] [--pg-database D]
#include "bench/benchsetup.h"
#include "bench/generator.h"
#include "core/changelog.h"
#include "core/database.h"
#include "core/dbaccess.h"
#include "payroll/wageitems.h"
#include "payroll/wagemonth.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

const QString kKey = QStringLiteral("202601");
const QString kFrom = QStringLiteral("2026-01-01");
const QString kEnd = QStringLiteral("2026-02-01"); // the day after the period

bool report(const QString &what, double ms, double bare, const QString &detail) {
    const double ratio = bare > 0 ? ms / bare : 0;
    const bool ok = ratio <= 3 && ms <= 1000;
    benchSay(QStringLiteral("%1: %2 ms, bare %3 ms, ratio %4 %5 (%6)")
                 .arg(what)
                 .arg(ms, 0, 'f', 1)
                 .arg(bare, 0, 'f', 1)
                 .arg(ratio, 0, 'f', 2)
                 .arg(ok ? QStringLiteral("OK") : QStringLiteral("OVER TARGET"), detail));
    return ok;
}

// Sets the template's formula of item code (in use, calculated in calcOrder).
bool setFormula(const QString &code, const QString &expression, int calcOrder) {
    return Db::exec(QStringLiteral("update Sys_wgcols set F_flag = 1, F_expression = ?, F_caluOrder = ? "
                                   "where F_tblName = 'sys' and F_code = ?"),
                    {expression, calcOrder, code})
        .ok;
}

// The taxable income and the tax as the delivered items work them out by cumulative withholding
// (the year so far through ytd(), basicytd() and special()), and the same two items on this
// month's figures alone.
const QString kTaxableSoFar = QStringLiteral(
    "max(ytd(f_gz104) + f_gz104 - basicytd() - (ytd(f_gz303) + f_gz303 + ytd(f_gz304) + f_gz304 + "
    "ytd(f_gz305) + f_gz305 + ytd(f_gz306) + f_gz306) - special(), 0)");
const QString kTaxSoFar = QStringLiteral("max(round(taxytd(f_gz117), 2) - ytd(f_gz118), 0)");
const QString kTaxableThisMonth =
    QStringLiteral("max(f_gz104 - 5000 - (f_gz303 + f_gz304 + f_gz305 + f_gz306), 0)");
const QString kTaxThisMonth = QStringLiteral("max(round(f_gz117 * 0.03, 2), 0)");

// The best of three recalculations of key with the delivered tax items and with the same items on
// the month alone, taken in turn; false when one failed. The delivered formulas stay.
bool bestRecalculations(const QString &key, double *withoutMs, double *withMs) {
    *withoutMs = *withMs = 1e12;
    // first with the delivered items, untimed: from then on every run changes and writes the
    // month's rows, whichever side it is
    if (!setFormula(QStringLiteral("f_gz117"), kTaxableSoFar, 310) ||
        !setFormula(QStringLiteral("f_gz118"), kTaxSoFar, 315) || !wagemonth::recalculate(key).ok)
        return false;
    for (int run = 0; run < 3; ++run) {
        for (const bool ytd : {false, true}) {
            if (!setFormula(QStringLiteral("f_gz117"), ytd ? kTaxableSoFar : kTaxableThisMonth, 310) ||
                !setFormula(QStringLiteral("f_gz118"), ytd ? kTaxSoFar : kTaxThisMonth, 315))
                return false;
            QElapsedTimer t;
            t.start();
            const wagemonth::Recalculated r = wagemonth::recalculate(key);
            const double ms = t.nsecsElapsed() / 1e6;
            if (!r.ok) {
                benchSay(QStringLiteral("recalculation failed: %1 %2").arg(r.message, r.error.databaseText));
                return false;
            }
            double &best = ytd ? *withMs : *withoutMs;
            best = qMin(best, ms);
        }
    }
    return true;
}

// The month paid in December of its tax year after eleven earlier tables of the year, recalculated
// with and without formulas that read the year so far.
bool yearToDate() {
    DbError error;
    QStringList kept;
    for (const WageItem &item : readWageItems(QStringLiteral("sys"), &error))
        if (item.inUse)
            kept << item.code;
    // wage months 2025-02 … 2025-12 paid in 2026-01 … 2026-11, the month itself in 2026-12
    for (int m = 1; m <= 11; ++m) {
        wagemonth::NewMonth nm;
        nm.key = wagemonth::monthKey(2025, m + 1);
        nm.taxMonth = wagemonth::monthKey(2026, m);
        nm.from = QDate(2025, m + 1, 1);
        nm.to = nm.from.addMonths(1).addDays(-1);
        nm.source = wagemonth::Source::CopyOfMonth;
        nm.copyOf = kKey;
        nm.kept = kept;
        nm.replace = true;
        nm.creator = QStringLiteral("bench");
        const wagemonth::Created c = wagemonth::createMonth(nm);
        if (!c.ok()) {
            benchSay(
                QStringLiteral("creating %1 failed: %2 %3").arg(nm.key, c.message, c.error.databaseText));
            return false;
        }
    }
    const Notice paid = wagemonth::setTaxMonth(kKey, QStringLiteral("202612"));
    if (!paid.isEmpty()) {
        benchSay(
            QStringLiteral("setting the tax month failed: %1 %2").arg(paid.text, paid.cause.databaseText));
        return false;
    }
    double withoutMs = 0, withMs = 0;
    if (!bestRecalculations(kKey, &withoutMs, &withMs))
        return false;
    const double ratio = withoutMs > 0 ? withMs / withoutMs : 0;
    const bool ok = ratio <= 1.5;
    benchSay(
        QStringLiteral("year to date: the month paid in December with the delivered cumulative withholding "
                       "(ytd, basicytd, special, taxytd) %1 ms, the same items on the month alone %2 ms, "
                       "ratio %3 %4 (eleven earlier tables; best of three each)")
            .arg(withMs, 0, 'f', 1)
            .arg(withoutMs, 0, 'f', 1)
            .arg(ratio, 0, 'f', 2)
            .arg(ok ? QStringLiteral("OK") : QStringLiteral("OVER TARGET")));
    return ok;
}

// A recalculation of key that changes every row (an item set to a new constant each time), with
// the change log and without it (the log's switch for benchmarks), best of three each, taken in
// turn. Target: within 1.3 times.
bool changeLogCost(const QString &key) {
    double best[2] = {1e12, 1e12}; // without, with
    int rows = 0, constant = 0;
    for (int run = 0; run < 3; ++run)
        for (const bool logged : {false, true}) {
            if (!setFormula(QStringLiteral("f_gz105"), QString::number(++constant), 250))
                return false;
            ChangeLog::setWriting(logged);
            QElapsedTimer t;
            t.start();
            const wagemonth::Recalculated r = wagemonth::recalculate(key);
            const double ms = t.nsecsElapsed() / 1e6;
            ChangeLog::setWriting(true);
            if (!r.ok) {
                benchSay(QStringLiteral("recalculation failed: %1 %2").arg(r.message, r.error.databaseText));
                return false;
            }
            rows = r.rows;
            best[logged] = qMin(best[logged], ms);
        }
    const Db::Lookup entries =
        Db::lookup(QStringLiteral("select count(*) from sys_ChangeLog where F_Month = ?"), {key});
    const double ratio = best[0] > 0 ? best[1] / best[0] : 0;
    const bool ok = ratio <= 1.3;
    benchSay(QStringLiteral("change log: a recalculation changing all %1 rows with the log %2 ms, without it "
                            "%3 ms, ratio %4 %5 (best of three each, in turn; %6 entries written)")
                 .arg(rows)
                 .arg(best[1], 0, 'f', 1)
                 .arg(best[0], 0, 'f', 1)
                 .arg(ratio, 0, 'f', 2)
                 .arg(ok ? QStringLiteral("OK (target 1.3)") : QStringLiteral("OVER TARGET (1.3)"))
                 .arg(entries.value.toLongLong()));
    return ok;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    BenchCommandLine line{5000, QStringLiteral("Employees to generate (default 5000)."),
                          QStringLiteral("employees")};
    const BenchArgs args = parseBenchArgs(line);
    if (args.count <= 0)
        return 2;
    QTemporaryDir dir;
    BenchServer server;
    if (!openMonthCompany(QStringLiteral("bench_wagecalc"), args, dir, server))
        return 1;

    const SqlPart pieceRows{QStringLiteral("select F_EmpCode, F_EmpName, F_bank, F_Dept from wg_ShengChanRec "
                                           "where F_DateTime >= ? and F_DateTime < ? "
                                           "group by F_EmpCode, F_EmpName, F_bank, F_Dept"),
                            {kFrom, kEnd}};
    const QList<SqlPart> sums{
        {QStringLiteral("select F_code, sum(F_gongZI) from t_employee group by F_code"), {}},
        {QStringLiteral("select F_EmpCode, sum(F_TotalPrice) from wg_ShengChanRec "
                        "where F_DateTime >= ? and F_DateTime < ? group by F_EmpCode"),
         {kFrom, kEnd}},
        {QStringLiteral("select F_EmpCode, sum(F_totalprice) from wg_ShengChanJSrec "
                        "where F_SCdate >= ? and F_SCdate < ? group by F_EmpCode"),
         {kFrom, kEnd}},
        {QStringLiteral("select F_Code, F_Itemcode, sum(F_Price) from wg_EnterOut "
                        "where F_MakeDate >= ? and F_MakeDate < ? group by F_Code, F_Itemcode"),
         {kFrom, kEnd}},
    };

    bool ok = true;
    int rows = 0;
    const double createBare = bestBareQueryMs(pieceRows, &rows);
    wagemonth::NewMonth nm;
    nm.key = kKey;
    nm.from = QDate(2026, 1, 1);
    nm.to = QDate(2026, 1, 31);
    nm.source = wagemonth::Source::PieceRecords;
    nm.replace = true;
    nm.creator = QStringLiteral("bench");
    QElapsedTimer t;
    t.start();
    const wagemonth::Created c = wagemonth::createMonth(nm);
    const double createMs = t.nsecsElapsed() / 1e6;
    if (!c.ok()) {
        benchSay(QStringLiteral("creating the month failed: %1 %2").arg(c.message, c.error.databaseText));
        return 1;
    }
    ok = report(QStringLiteral("creating the month from piece-rate records"), createMs, createBare,
                QStringLiteral("%1 wage rows, bare %2 rows").arg(c.rows).arg(rows)) &&
         ok;

    double sumsBare = 0;
    int sumRows = 0;
    for (const SqlPart &s : sums) {
        int n = 0;
        sumsBare += bestBareQueryMs(s, &n);
        sumRows += n;
    }
    for (const QString &pass : {QStringLiteral("first"), QStringLiteral("second")}) {
        t.restart();
        const wagemonth::Recalculated r = wagemonth::recalculate(kKey);
        const double ms = t.nsecsElapsed() / 1e6;
        if (!r.ok) {
            benchSay(QStringLiteral("recalculation failed: %1 %2").arg(r.message, r.error.databaseText));
            return 1;
        }
        ok = report(QStringLiteral("%1 recalculation").arg(pass), ms, sumsBare,
                    QStringLiteral("%1 rows, %2 formulas, %3 refused; bare %4 sum rows")
                        .arg(r.rows)
                        .arg(r.evaluated)
                        .arg(r.refused.size())
                        .arg(sumRows)) &&
             ok;
    }
    ok = changeLogCost(kKey) && ok;
    ok = yearToDate() && ok;
    return ok ? 0 : 1;
}
