// bench_wagecalc: a monthly wage table of a generated company of 5000 employees with a month of
// piece-rate, time-rate, deduction and allowance records. Creating the month from the period's
// piece-rate records against the bare grouped read of its source; recalculating it (base wages,
// piece-rate and time-rate sums, the delivered formulas, deductions and allowances) against the
// bare aggregate statements of the same sums. Target: each within one second and within three
// times its baseline, measured in the same run.
//
//     bench_wagecalc [--db <path>] [--employees N]  (default: a generated company, 5000 employees)
//         [--engine sqlite|postgresql] [--pg-host H] [--pg-port P] [--pg-user U] [--pg-database D]
#include "bench/benchsetup.h"
#include "bench/generator.h"
#include "core/database.h"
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
    return ok ? 0 : 1;
}
