// bench_wagegrid: opening a monthly wage table of a generated company of 5000 employees in the
// monthly wage window (SelectMonth: its columns, its rows in the grid and the footer sum of every
// amount item), every one of the 70 items in use and shown, against reading the same rows with
// the window's own query through a bare QSqlQuery in the same run. Target: the window within
// three times the bare query.
//
//     bench_wagegrid [--db <path>] [--employees N]  (default: a generated company, 5000 employees)
//         [--engine sqlite|postgresql] [--pg-host H] [--pg-port P] [--pg-user U] [--pg-database D]
#include "bench/benchsetup.h"
#include "bench/generator.h"
#include "core/database.h"
#include "core/dbaccess.h"
#include "core/dbgrid.h"
#include "core/session.h"
#include "payroll/monthwage.h"
#include "payroll/monthwagewindow.h"
#include "payroll/wagemonth.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

const QString kKey = QStringLiteral("202601");
constexpr int kRuns = 3;

// The month of every employee in service, recalculated, with all its items in use and shown.
bool makeMonth() {
    wagemonth::NewMonth nm;
    nm.key = kKey;
    nm.from = QDate(2026, 1, 1);
    nm.to = QDate(2026, 1, 31);
    nm.source = wagemonth::Source::Register;
    nm.replace = true;
    nm.creator = QStringLiteral("bench");
    const wagemonth::Created c = wagemonth::createMonth(nm);
    if (!c.ok()) {
        benchSay(QStringLiteral("creating the month failed: %1 %2").arg(c.message, c.error.databaseText));
        return false;
    }
    const wagemonth::Recalculated r = wagemonth::recalculate(kKey);
    if (!r.ok) {
        benchSay(QStringLiteral("recalculation failed: %1 %2").arg(r.message, r.error.databaseText));
        return false;
    }
    const Db::Result shown = Db::exec(
        QStringLiteral("update Sys_wgcols set F_flag = 1, F_visible = 1 where F_tblName = ?"), {kKey});
    if (!shown) {
        benchSay(QStringLiteral("showing every item failed: ") + shown.error.databaseText);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    renderOffscreen();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    BenchServer server;
    BenchArgs args;
    if (const int code = startMonthBench(QStringLiteral("bench_wagegrid"), 5000, dir, server, &args))
        return code;
    session().CurOperCode = QStringLiteral("000");
    if (!makeMonth())
        return 1;

    int rows = 0;
    const SqlPart query = monthwage::monthRowsQuery(kKey, QString());
    const double bare = bestBareQueryMs(query, &rows);

    TFrmMonthWageGl window;
    window.resize(1200, 800);
    window.show();
    QApplication::processEvents();
    double best = 0;
    int sums = 0;
    QString total;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer t;
        t.start();
        window.SelectMonth(kKey);
        QApplication::processEvents(); // the grid painted with its footer
        DBGridEh *grid = window.grid();
        sums = 0;
        for (int c = 0; c < grid->gridModel()->columnCount(); ++c) {
            if (grid->gridModel()->column(c).footerType != FooterKind::Sum)
                continue;
            ++sums;
            if (grid->gridModel()->column(c).field.compare(QLatin1String("f_gz116"), Qt::CaseInsensitive) ==
                0)
                total = grid->footerText(c);
        }
        const double ms = t.nsecsElapsed() / 1e6;
        benchSay(QStringLiteral("run %1: %2 ms").arg(run + 1).arg(ms, 0, 'f', 1));
        best = run == 0 ? ms : qMin(best, ms);
        if (grid->rowCount() != rows) {
            benchSay(QStringLiteral("the grid holds %1 rows, the query %2").arg(grid->rowCount()).arg(rows));
            return 1;
        }
    }
    const int columns = window.grid()->gridModel()->columnCount();
    const double ratio = bare > 0 ? best / bare : 0;
    benchSay(QStringLiteral("rows %1, columns %2, footer sums %3 (应发工资 %4)")
                 .arg(rows)
                 .arg(columns)
                 .arg(sums)
                 .arg(total));
    benchSay(QStringLiteral("opening the month in the window: best %1 ms, bare %2 ms, ratio %3 %4")
                 .arg(best, 0, 'f', 1)
                 .arg(bare, 0, 'f', 1)
                 .arg(ratio, 0, 'f', 2)
                 .arg(ratio <= 3 ? QStringLiteral("OK") : QStringLiteral("OVER TARGET")));
    return ratio <= 3 ? 0 : 1;
}
