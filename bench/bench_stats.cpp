// bench_stats: the statistics windows on a generated company of about one million piece-rate
// records over twelve months. The piece-rate detail list "生产计件明细统计列表" (TfrmSCJJdetailTJ)
// filtered to one month: the time until 查询 shows the first block of rows (target 100 ms; its ratio
// to the window's own statement limited to the rows of that block run with a bare QSqlQuery is
// reported, with the window's counting of its rows and painting apart), and the time until every
// row is read and the footer sums stand, against the same statement reading every row, measured in
// the same run, within twice its baseline. Every figure is the best of three runs of each side,
// taken in turn. The run also lists the indexes of wg_ShengChanRec and says whether the period
// column leads one. Then the totals window "生产计件汇总统计列表" (TFrmSCJJtotalTJ) over the whole
// period in each total mode: 查询 until every row is read, against the plain aggregate select of
// the same groups and sums (the records themselves in the first mode) read with a bare QSqlQuery;
// target twice the baseline, 1.3 times for the totals by day.
//
//     bench_stats [--db <path>] [--rows N] [--months M]
//         [--engine sqlite|postgresql] [--pg-host H] [--pg-port P] [--pg-user U] [--pg-database D]
//         [--pg-reuse]
//
// Defaults: 1000000 records over 12 months from January 2026, the month measured is June 2026.
// A smaller company for a quick run: --rows 200000 --months 3 (the month measured is then the
// last whole month before the middle of the period).
#include "bench/benchsetup.h"
#include "core/database.h"
#include "core/dbgrid.h"
#include "core/periodpicker.h"
#include "core/sqldialect.h"
#include "statistics/piecestats.h"
#include "statistics/statwindows.h"
#include "statistics/totalstats.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

// The indexes of wg_ShengChanRec with their columns; true when one begins with the period column.
bool reportIndexes() {
    QSqlQuery q(Database::db());
    q.prepare(SqlDialect::of(Database::db()).tableIndexes());
    q.addBindValue(QStringLiteral("wg_ShengChanRec"));
    if (!q.exec()) {
        benchSay(QStringLiteral("cannot list the indexes: ") + q.lastError().text());
        return false;
    }
    bool periodLeads = false;
    while (q.next()) {
        const QString columns = q.value(1).toString();
        const bool leads = columns.section(QLatin1Char(','), 0, 0)
                               .compare(QLatin1String("F_DateTime"), Qt::CaseInsensitive) == 0;
        periodLeads = periodLeads || leads;
        benchSay(
            QStringLiteral("  index %1 (%2)%3")
                .arg(q.value(0).toString(), columns, leads ? QStringLiteral("  <- the period") : QString()));
    }
    return periodLeads;
}

// Runs of each figure; the best of them counts.
constexpr int kRuns = 3;

struct Figure {
    QString what;
    double window = 0;
    double bare = 0;
    double target = 2; // the most the window may take, in times its baseline; 0: the ratio is only reported
};

bool report(const Figure &f) {
    const double ratio = f.bare > 0 ? f.window / f.bare : 0;
    const bool ok = f.target <= 0 || ratio <= f.target;
    const QString verdict = f.target <= 0 ? QStringLiteral("(reported)")
                            : ok          ? QStringLiteral("OK (target %1)").arg(f.target)
                                          : QStringLiteral("OVER TARGET (target %1)").arg(f.target);
    benchSay(QStringLiteral("%1: window %2 ms, bare %3 ms, ratio %4 %5")
                 .arg(f.what)
                 .arg(f.window, 0, 'f', 1)
                 .arg(f.bare, 0, 'f', 1)
                 .arg(ratio, 0, 'f', 2)
                 .arg(verdict));
    return ok;
}

} // namespace

int main(int argc, char **argv) {
    renderOffscreen();
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("bench_stats"));
    QCommandLineParser p;
    p.addOption({QStringLiteral("months"), QStringLiteral("Months of records to generate (default 12)."),
                 QStringLiteral("M")});
    const BenchArgs args =
        parseBenchArgs(p, {1000000, QStringLiteral("Piece-rate records to generate (default 1000000).")});
    if (args.count <= 0)
        return 2;
    bool monthsOk = true;
    const int months =
        p.isSet(QStringLiteral("months")) ? p.value(QStringLiteral("months")).toInt(&monthsOk) : 12;
    if (!monthsOk || months < 1 || months > 120) {
        benchSay(QStringLiteral("bench_stats: --months needs a whole number from 1 to 120"));
        return 2;
    }
    QTemporaryDir dir;
    BenchServer server;
    if (!openPieceCompany(QStringLiteral("bench_stats"), args, months, dir, server))
        return 1;

    bool ok = true;
    benchSay(QStringLiteral("indexes of wg_ShengChanRec:"));
    if (!reportIndexes()) {
        benchSay(QStringLiteral("no index begins with F_DateTime: the month is read by a full scan"));
        ok = false;
    }

    // the month in the middle of the generated period (June 2026 over twelve months)
    const QDate first = QDate(2026, 1, 1).addMonths((months - 1) / 2);
    const QDate last = first.addMonths(1).addDays(-1);
    TfrmSCJJdetailTJ w;
    w.resize(1016, 711);
    w.period->setPeriod(first, last, true);
    w.show();
    QApplication::processEvents();
    const SqlPart listSql = stats::StatQuery(stats::pieceDetailDesc()).list(w.filterValues());

    // the statement once, so that neither figure pays for a cold cache
    int rows = 0;
    bareQueryMs(listSql, &rows);
    benchSay(QStringLiteral("%1 to %2: %3 records")
                 .arg(first.toString(Qt::ISODate), last.toString(Qt::ISODate))
                 .arg(rows));

    // Each figure is the best of kRuns, window and bare taken in turn, so that a moment of load on
    // a shared machine falls on neither side alone.
    Figure firstBlock{QStringLiteral("查询 to the first rows shown"), 0, 0, 0};
    Figure all{QStringLiteral("查询 to every row read, footer sums")};
    double fetchMs = 0, footerMs = 0, paintMs = 0, firstQueryMs = 0, firstPaintMs = 0;
    int shownFirst = 0, counted = 0, shownAll = 0;
    QString amount;
    // the first block the window reads, for the baseline of the first rows: the same statement
    // limited to as many rows
    w.grid()->closeQuery();
    if (!w.query()) {
        benchSay(QStringLiteral("the window's query failed"));
        return 1;
    }
    SqlPart firstSql = listSql;
    firstSql.sql += QStringLiteral(" limit ?");
    firstSql.binds << w.grid()->rowCount();
    int firstRows = 0;
    bareQueryMs(firstSql, &firstRows);
    benchSay(
        QStringLiteral("baselines: the window's statement run bare and read whole, and limited to the %1 "
                       "rows of the window's first block")
            .arg(w.grid()->rowCount()));
    for (int run = 0; run < kRuns; ++run) {
        const double bareFirst = bareQueryMs(firstSql, &firstRows);
        firstBlock.bare = run == 0 ? bareFirst : qMin(firstBlock.bare, bareFirst);
        const double bare = bareQueryMs(listSql, &rows);
        all.bare = run == 0 ? bare : qMin(all.bare, bare);
        w.grid()->closeQuery(); // a grid keeps its row on a new query: start at the top
        QElapsedTimer t;
        t.start();
        if (!w.query()) {
            benchSay(QStringLiteral("the window's query failed"));
            return 1;
        }
        const double queried = t.nsecsElapsed() / 1e6;
        QApplication::processEvents(); // the first rows painted
        const double firstMs = t.nsecsElapsed() / 1e6;
        shownFirst = w.grid()->rowCount();
        counted = w.grid()->totalRowCount();
        QElapsedTimer part;
        part.start();
        w.grid()->fetchAll();
        const double fetch = part.nsecsElapsed() / 1e6;
        part.restart();
        w.grid()->last();
        amount = w.grid()->footerText(w.grid()->columnOf(QStringLiteral("F_TotalPrice")));
        const double footer = part.nsecsElapsed() / 1e6;
        part.restart();
        QApplication::processEvents();
        const double paint = part.nsecsElapsed() / 1e6;
        const double allMs = t.nsecsElapsed() / 1e6;
        shownAll = w.grid()->rowCount();
        if (run == 0 || firstMs < firstBlock.window) {
            firstBlock.window = firstMs;
            firstQueryMs = queried;
            firstPaintMs = firstMs - queried;
        }
        if (run == 0 || allMs < all.window) {
            all.window = allMs;
            fetchMs = fetch;
            footerMs = footer;
            paintMs = paint;
        }
    }

    // the ratio says what the window does besides reading its first block: it counts the rows
    // for 记录数 and paints itself; the clerk waits for the sum of both, held to a tenth of a second
    report(firstBlock);
    const bool firstOk = firstBlock.window <= 100;
    ok = firstOk && ok;
    benchSay(
        QStringLiteral("  %1 rows in the grid of %2 counted; the statements (count and first block) %3 ms, "
                       "painting the window %4 ms; %5")
            .arg(shownFirst)
            .arg(counted)
            .arg(firstQueryMs, 0, 'f', 1)
            .arg(firstPaintMs, 0, 'f', 1)
            .arg(firstOk ? QStringLiteral("OK (target 100 ms)") : QStringLiteral("OVER TARGET (100 ms)")));
    ok = report(all) && ok;
    benchSay(QStringLiteral("  of which reading the rest %1 ms, last row and footer %2 ms, repaint %3 ms")
                 .arg(fetchMs, 0, 'f', 1)
                 .arg(footerMs, 0, 'f', 1)
                 .arg(paintMs, 0, 'f', 1));
    benchSay(QStringLiteral("  %1 rows in the grid, the month's amount %2").arg(shownAll).arg(amount));
    if (shownAll != rows || counted != rows) {
        benchSay(QStringLiteral("the window lists %1 rows (counted %2), the statement %3")
                     .arg(shownAll)
                     .arg(counted)
                     .arg(rows));
        ok = false;
    }

    // The totals window over the whole period in each mode against the bare aggregate statement
    // (the builder's own select of the same sums, its rows read) in the same run.
    w.close();
    const QDate yearFrom(2026, 1, 1);
    const QDate yearTo = yearFrom.addMonths(months).addDays(-1);
    TFrmSCJJtotalTJ tw;
    tw.resize(1016, 711);
    tw.period->setPeriod(yearFrom, yearTo, true);
    tw.show();
    QApplication::processEvents();
    const stats::TotalsDesc &td = stats::pieceTotalsDesc();
    benchSay(QStringLiteral("totals %1 to %2 (生产计件汇总统计列表):")
                 .arg(yearFrom.toString(Qt::ISODate), yearTo.toString(Qt::ISODate)));
    for (int mode = 0; mode < td.modes.size(); ++mode) {
        tw.setMode(mode);
        const stats::FilterValues v = tw.filterValues();
        const stats::TotalsBuilder builder(td);
        const SqlPart aggregate = mode > 0 ? builder.aggregate(mode, v) : builder.records(v);
        int groups = 0;
        Figure f{QStringLiteral("  %1: 查询 to every row read, footer sums").arg(td.modes.at(mode).text())};
        // the totals by day, nearly a group per record, are held to the closest target
        if (td.modes.at(mode).groupBy.contains(QStringLiteral("F_datetime")))
            f.target = 1.3;
        double firstMs = 0;
        QString sum;
        for (int run = 0; run < kRuns; ++run) {
            const double bare = bareQueryMs(aggregate, &groups);
            f.bare = run == 0 ? bare : qMin(f.bare, bare);
            tw.grid()->closeQuery();
            QElapsedTimer tt;
            tt.start();
            if (!tw.query()) {
                benchSay(QStringLiteral("the totals query failed in mode %1").arg(mode));
                return 1;
            }
            QApplication::processEvents();
            const double shown = tt.nsecsElapsed() / 1e6;
            tw.grid()->fetchAll();
            tw.grid()->last();
            sum = tw.grid()->footerText(tw.grid()->columnOf(QStringLiteral("F_TotalPrice")));
            QApplication::processEvents();
            const double windowMs = tt.nsecsElapsed() / 1e6;
            if (run == 0 || windowMs < f.window) {
                f.window = windowMs;
                firstMs = shown;
            }
        }
        ok = report(f) && ok;
        benchSay(QStringLiteral("    %1 rows (aggregate %2), first rows after %3 ms, amount %4")
                     .arg(tw.grid()->rowCount())
                     .arg(groups)
                     .arg(firstMs, 0, 'f', 1)
                     .arg(sum));
        if (tw.grid()->rowCount() != groups)
            ok = false;
    }
    return ok ? 0 : 1;
}
