// bench_piecelist: the piece-rate list "员工生产计件管理" on a generated company of about 200000
// piece-rate records over six months. Opening the window filtered to one month (layout, side list
// and the first rows of the list, its count and footer sums) against running the list's statement
// with a bare QSqlQuery and reading every row; refilling the side list against its bare
// statement; "刷新列表" (side list and list) against both bare statements. Target: each within
// three times its baseline, measured in the same run.
//
//     bench_piecelist [--db <path>] [--rows N]      (default: a generated company, 200000 records)
//         [--engine sqlite|postgresql] [--pg-host H] [--pg-port P] [--pg-user U] [--pg-database D]
#include "bench/benchsetup.h"
#include "core/database.h"
#include "core/datetickedit.h"
#include "core/dbgrid.h"
#include "payroll/piecerecordlist.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableWidget>
#include <QTemporaryDir>

namespace {

struct Figure {
    QString what;
    double window = 0;
    double bare = 0;
    int rows = 0;     // rows of the bare statement(s)
    int shown = 0;    // rows the window says it lists
    double paint = 0; // the repaint that follows, reported beside it
};

bool report(const Figure &f) {
    const double ratio = f.bare > 0 ? f.window / f.bare : 0;
    const bool ok = ratio <= 3;
    benchSay(
        QStringLiteral("%1: window %2 ms (+ %3 ms repaint), bare %4 ms (%5 rows, window %6), ratio %7 %8")
            .arg(f.what)
            .arg(f.window, 0, 'f', 1)
            .arg(f.paint, 0, 'f', 1)
            .arg(f.bare, 0, 'f', 1)
            .arg(f.rows)
            .arg(f.shown)
            .arg(ratio, 0, 'f', 2)
            .arg(ok ? QStringLiteral("OK") : QStringLiteral("OVER TARGET")));
    return ok;
}

} // namespace

int main(int argc, char **argv) {
    renderOffscreen();
    QApplication app(argc, argv);
    const BenchArgs args =
        parseBenchArgs({200000, QStringLiteral("Piece-rate records to generate (default 200000).")});
    if (args.count <= 0)
        return 2;
    QTemporaryDir dir;
    BenchServer server;
    if (!openPieceCompany(QStringLiteral("bench_piecelist"), args, 6, dir, server))
        return 1;

    bool ok = true;
    TFrmSCJJcountGl w;
    w.resize(1016, 711);
    // March 2026, set before the first show opens the list
    w.dtpFrom->setDate(QDate(2026, 3, 1));
    w.dtpTo->setDate(QDate(2026, 3, 31));
    const SqlPart listSql = w.query().list(w.filter());
    const SqlPart sideSql = w.query().sideValues(0);

    // every statement once, so that no figure pays for a cold cache the others do not
    int warm = 0;
    bareQueryMs(sideSql, &warm);
    Figure open{QStringLiteral("opening the list on March 2026")};
    open.bare = bestBareQueryMs(listSql, &open.rows);
    QElapsedTimer t;
    t.start();
    w.show(); // layout, side list, the list with its count
    const QString footer = w.grid()->footerText(w.grid()->columnOf(QStringLiteral("F_TotalPrice")));
    open.window = t.nsecsElapsed() / 1e6;
    t.restart();
    QApplication::processEvents();
    open.paint = t.nsecsElapsed() / 1e6;
    open.shown = w.recordCount();
    ok = report(open) && open.shown == open.rows && ok;
    benchSay(QStringLiteral("  the month's amount: %1").arg(footer));

    Figure reload{QStringLiteral("reloading the list (查询)")};
    reload.bare = bestBareQueryMs(listSql, &reload.rows);
    t.restart();
    w.btnSearch->click();
    reload.window = t.nsecsElapsed() / 1e6;
    t.restart();
    QApplication::processEvents();
    reload.paint = t.nsecsElapsed() / 1e6;
    reload.shown = w.recordCount();
    ok = report(reload) && reload.shown == reload.rows && ok;

    Figure side{QStringLiteral("refilling the side list (员工姓名)")};
    side.bare = bestBareQueryMs(sideSql, &side.rows);
    t.restart();
    w.fillSideList();
    side.window = t.nsecsElapsed() / 1e6;
    t.restart();
    QApplication::processEvents();
    side.paint = t.nsecsElapsed() / 1e6;
    side.shown = w.vleList->rowCount() - 1;
    ok = report(side) && side.shown == side.rows && ok;

    Figure click{QStringLiteral("刷新列表 (side list and list)")};
    int listRows = 0;
    click.bare = bestBareQueryMs(sideSql, &click.rows) + bestBareQueryMs(listSql, &listRows);
    t.restart();
    w.Button1->click();
    click.window = t.nsecsElapsed() / 1e6;
    t.restart();
    QApplication::processEvents();
    click.paint = t.nsecsElapsed() / 1e6;
    click.rows += listRows;
    click.shown = w.vleList->rowCount() - 1 + w.recordCount();
    ok = report(click) && ok;
    return ok ? 0 : 1;
}
