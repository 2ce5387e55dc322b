// bench_wagestats: the wage statistics windows over twelve monthly wage tables of a generated
// company (5000 employees by default). The employee totals over the year "员工工资汇总统计列表"
// (TfrmYGGZtotalTJ) and the employee annual report "员工工资年报汇总统计列表" (TfrmYGNBtotalTJ):
// 查询 until every row is read and the footer sums stand, each against the bare aggregate
// statement of the same sums read with a plain QSqlQuery in the same run. Target: each within
// twice its baseline. The department totals and the wage calculation totals are measured the
// same way for information.
//
//     bench_wagestats [--db <path>] [--employees N]
//         [--engine sqlite|postgresql] [--pg-host H] [--pg-port P] [--pg-user U] [--pg-database D]
//
// The wage rows of January to December 2026 are written set-wise from the register, one row per
// employee and month, with amounts that vary by employee and month; one employee in fifty moves
// to another department in July.
#include "bench/benchsetup.h"
#include "core/database.h"
#include "core/dbaccess.h"
#include "core/dbgrid.h"
#include "core/periodpicker.h"
#include "core/transaction.h"
#include "payroll/wageitems.h"
#include "statistics/wagestatswindow.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QSpinBox>
#include <QTemporaryDir>

namespace {

// Twelve wage tables of 2026 for every employee of the register. False after saying why.
bool writeWageTables(int *rows) {
    Transaction t(Database::db());
    if (!t.active()) {
        benchSay(QStringLiteral("cannot begin: ") + t.error().databaseText);
        return false;
    }
    for (int m = 1; m <= 12; ++m) {
        const QString key = QStringLiteral("2026%1").arg(m, 2, 10, QLatin1Char('0'));
        // amounts of whole fen that differ by employee and month
        const QString dept = m >= 7
                                 ? QStringLiteral("case when F_ID % 50 = 0 then '调入部门' else F_dept end")
                                 : QStringLiteral("F_dept");
        const QString sql =
            QStringLiteral(
                "insert into wg_salaryREC (F_Month, F_Code, F_Name, F_Dept, F_Bank, F_gz102, F_gz103, "
                "F_gz200, "
                "F_gz201, F_gz205, F_gz207, F_gz300, F_gz301, F_gz116, F_gz115, F_gz117, F_gz118, F_gz119) "
                "select ?, F_code, F_name, %1, F_gongZIcode, (F_ID %% 9), 12.5, 1800 + (F_ID %% 37), "
                "(F_ID %% 7) * 0.1, ((F_ID * ?) %% 300001) * 0.01, (F_ID %% 9) * 12.5, 150, (F_ID %% 3) * "
                "0.35, "
                "1800 + (F_ID %% 37) + (F_ID %% 7) * 0.1 + ((F_ID * ?) %% 300001) * 0.01 + (F_ID %% 9) * "
                "12.5 - 150 "
                "- (F_ID %% 3) * 0.35, 1700, 0, 0, 1700 from t_employee")
                .arg(dept);
        const Db::Result r =
            Db::exec(QString(sql).replace(QStringLiteral("%%"), QStringLiteral("%")), {key, m, m});
        if (!r) {
            benchSay(QStringLiteral("cannot write the wage rows: ") + r.error.databaseText);
            return false;
        }
        if (!Db::exec(
                QStringLiteral(
                    "insert into wg_Month (F_Year, F_Month, F_TableName, F_cnTitle) values (?, ?, ?, ?)"),
                {2026, m, key, key})) {
            benchSay(QStringLiteral("cannot write the wage table"));
            return false;
        }
    }
    if (!t.commit()) {
        benchSay(QStringLiteral("cannot commit: ") + t.error().databaseText);
        return false;
    }
    Db::exec(QStringLiteral("analyze wg_salaryREC"));
    const Db::Lookup n = Db::lookup(QStringLiteral("select count(*) from wg_salaryREC"));
    *rows = n.value.toInt();
    return true;
}

struct Figure {
    QString what;
    double window = 0;
    double bare = 0;
    bool target = true; // counted against the target (else for information)
};

bool report(const Figure &f) {
    const double ratio = f.bare > 0 ? f.window / f.bare : 0;
    const bool ok = !f.target || ratio <= 2;
    benchSay(QStringLiteral("%1: window %2 ms, bare %3 ms, ratio %4 %5")
                 .arg(f.what)
                 .arg(f.window, 0, 'f', 1)
                 .arg(f.bare, 0, 'f', 1)
                 .arg(ratio, 0, 'f', 2)
                 .arg(!f.target ? QStringLiteral("(information)")
                                : (ok ? QStringLiteral("OK") : QStringLiteral("OVER TARGET"))));
    return ok;
}

// 查询 of a window until every row is read and the footer of field stands; the better of two
// runs. *rows the grid's rows, *footer the footer's text.
double queryMs(TStatWindow &w, const QString &field, int *rows, QString *footer) {
    double best = -1;
    for (int run = 0; run < 2; ++run) {
        QElapsedTimer t;
        t.start();
        if (!w.query())
            return -1;
        w.grid()->fetchAll();
        w.grid()->last();
        *footer = w.grid()->footerText(w.grid()->columnOf(field));
        QApplication::processEvents();
        const double ms = t.nsecsElapsed() / 1e6;
        best = best < 0 ? ms : qMin(best, ms);
    }
    *rows = w.grid()->rowCount();
    return best;
}

// The bare aggregate of the employee totals: every numeric wage column summed per employee.
SqlPart bareTotals(const QString &keys) {
    QStringList sums;
    for (int slot = 0; slot < kWageSlots; ++slot)
        sums << QStringLiteral("sum(%1)").arg(wageSlotCode(slot));
    SqlPart q;
    q.add(QStringLiteral("select %1, %2 from wg_salaryREC group by %1")
              .arg(keys, sums.join(QStringLiteral(", "))));
    return q;
}

// The bare aggregate of the annual report: the item per month and over the year per employee.
SqlPart bareAnnual() {
    QStringList months;
    QVariantList binds;
    for (int m = 1; m <= 12; ++m) {
        months << QStringLiteral("sum(case when F_Month = ? then F_gz116 else 0 end)");
        binds << QStringLiteral("2026%1").arg(m, 2, 10, QLatin1Char('0'));
    }
    SqlPart q;
    q.add(QStringLiteral("select F_code, F_name, %1, sum(F_gz116) from wg_salaryREC where F_Month >= ? and "
                         "F_Month <= ? group by F_code, F_name")
              .arg(months.join(QStringLiteral(", "))),
          binds + QVariantList{QStringLiteral("202601"), QStringLiteral("202612")});
    return q;
}

} // namespace

int main(int argc, char **argv) {
    renderOffscreen();
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("bench_wagestats"));
    QTemporaryDir dir;
    BenchServer server;
    BenchArgs args;
    if (const int code = startMonthBench(QStringLiteral("bench_wagestats"), 5000, dir, server, &args))
        return code;
    int wageRows = 0;
    QElapsedTimer gen;
    gen.start();
    if (!writeWageTables(&wageRows))
        return 1;
    benchSay(QStringLiteral("twelve wage tables of 2026: %1 wage rows written in %2 ms")
                 .arg(wageRows)
                 .arg(gen.nsecsElapsed() / 1e6, 0, 'f', 1));

    bool ok = true;
    int rows = 0, groups = 0;
    QString footer;

    TfrmYGGZtotalTJ totals;
    totals.resize(1016, 711);
    totals.period->setPeriod(QDate(2026, 1, 1), QDate(2026, 12, 31), true);
    totals.show();
    QApplication::processEvents();
    Figure ft{QStringLiteral("employee totals over 2026: 查询 to every row read, footer sums")};
    ft.bare = bestBareQueryMs(bareTotals(QStringLiteral("F_code, F_name")), &groups);
    ft.window = queryMs(totals, QStringLiteral("f_gz116"), &rows, &footer);
    ok = report(ft) && ok;
    int own = 0;
    const double ownMs = bestBareQueryMs(
        stats::StatQuery(stats::employeeWageTotalsDesc().stat).list(totals.filterValues()), &own);
    benchSay(
        QStringLiteral("  %1 rows (aggregate %2), 应发工资 %3; the window's own statement read bare %4 ms")
            .arg(rows)
            .arg(groups)
            .arg(footer)
            .arg(ownMs, 0, 'f', 1));
    ok = ok && rows == groups && ft.window >= 0;
    totals.close();

    TfrmYGNBtotalTJ annual;
    annual.resize(1016, 711);
    annual.rseYear->setValue(2026);
    annual.cbbItem->setEditText(QStringLiteral("应发工资"));
    annual.show();
    QApplication::processEvents();
    Figure fa{QStringLiteral("employee annual report 2026: 查询 to every row read, footer sums")};
    fa.bare = bestBareQueryMs(bareAnnual(), &groups);
    fa.window = queryMs(annual, QStringLiteral("F_HJprice"), &rows, &footer);
    ok = report(fa) && ok;
    benchSay(QStringLiteral("  %1 rows (aggregate %2), year total %3").arg(rows).arg(groups).arg(footer));
    ok = ok && rows == groups && fa.window >= 0;
    annual.close();

    TfrmBMGZtotalTJ depts;
    depts.resize(1016, 711);
    depts.show();
    QApplication::processEvents();
    Figure fd{QStringLiteral("department totals, every month"), 0, 0, false};
    fd.bare = bestBareQueryMs(bareTotals(QStringLiteral("F_dept")), &groups);
    fd.window = queryMs(depts, QStringLiteral("f_gz116"), &rows, &footer);
    report(fd);
    benchSay(QStringLiteral("  %1 rows (aggregate %2), 应发工资 %3").arg(rows).arg(groups).arg(footer));
    depts.close();

    TfrmGZHStotalTJ calc;
    calc.resize(1016, 711);
    calc.show();
    QApplication::processEvents();
    Figure fc{QStringLiteral("wage calculation totals, every month"), 0, 0, false};
    SqlPart bareCalc;
    bareCalc.add(
        QStringLiteral("select F_code, F_name, F_dept, F_bank, sum(F_gz116), sum(F_gz115), "
                       "sum(F_gz116 - F_gz115) from wg_salaryREC group by F_code, F_name, F_dept, F_bank"));
    fc.bare = bestBareQueryMs(bareCalc, &groups);
    fc.window = queryMs(calc, QStringLiteral("F_yfPrice"), &rows, &footer);
    report(fc);
    benchSay(QStringLiteral("  %1 rows (aggregate %2), 应发工资 %3").arg(rows).arg(groups).arg(footer));
    return ok ? 0 : 1;
}
