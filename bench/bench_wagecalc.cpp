// bench_wagecalc: a monthly wage table of a generated company of 5000 employees with a month of
// piece-rate, time-rate, deduction and allowance records. Creating the month from the period's
// piece-rate records against the bare grouped read of its source; the first and second
// recalculation within one second each. Then a recalculation whose rows all change against the
// same work done the plainest way: set-wise SQL (written below), one UPDATE of every row of the
// month from common table expressions that fill the same sums and work out the delivered formulas
// with the company's rates and brackets; best of three each, taken in turn, and the rows both
// leave compared item by item.
// Target: within 1.5 times. Then the year to date: the month is taken as paid in December of its
// tax year, after eleven tables of the same year copied from it, and recalculated with the
// delivered tax items, which read the year so far (ytd, basicytd, special), against the same
// items worked out on the month alone, best of three each, taken in turn. Target: within 1.5
// times. And a recalculation that changes every row with the change log against the same without
// it: within 1.3 times.
//
//     bench_wagecalc [--db <path>] [--employees N]  (default: a generated company, 5000 employees)
//         [--engine sqlite|postgresql] [--pg-host H] [--pg-port P] [--pg-user U] [--pg-database D]
#include "bench/benchsetup.h"
#include "bench/generator.h"
#include "core/changelog.h"
#include "core/database.h"
#include "core/dbaccess.h"
#include "core/money.h"
#include "core/transaction.h"
#include "payroll/taxsettings.h"
#include "payroll/wageitems.h"
#include "payroll/wagemonth.h"

#include <QSqlQuery>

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

// The recalculation done the plainest way: set-wise SQL, one UPDATE of the month's rows whose
// values come from a chain of common table expressions that fill the same sums (base wage where
// it is 0, the period's piece-rate, time-rate, deduction and allowance records) and work out the
// delivered formulas in their order, with the company's rates and brackets written into the
// statement.
QStringList setWiseStatements(const QString &key, QVariantList *binds) {
    const TaxSettings tax = readTaxSettings(nullptr);
    const auto fraction = [](Money percent) {
        return QStringLiteral("(%1 / 100.0)").arg(percent.toString(4));
    };
    const auto nonNegative = [](const QString &x) {
        return QStringLiteral("case when %1 > 0 then %1 else 0 end").arg(x);
    };
    // the items the steps work out, named g<nnn> beside the row's own f_gz<nnn>
    const QSet<int> computed{200, 205, 207, 208, 300, 301, 303, 304, 305, 306};
    const auto sumOf = [&](int from, int to) {
        QStringList c;
        for (int i = from; i <= to; ++i)
            c << (computed.contains(i) ? QStringLiteral("g%1").arg(i) : QStringLiteral("f_gz%1").arg(i));
        return c.join(QLatin1Char('+'));
    };
    const QString yearStart = key.left(4) + QStringLiteral("01");
    const int thisMonth = key.left(4).toInt() * 12 + key.mid(4, 2).toInt();
    QString taxOn = QStringLiteral("case");
    for (const TaxBracket &b : tax.brackets)
        taxOn += b.upTo == Money()
                     ? QStringLiteral(" else g117 * %1 - %2 end").arg(fraction(b.rate), b.quick.toString(4))
                     : QStringLiteral(" when g117 <= %1 then g117 * %2 - %3")
                           .arg(b.upTo.toString(4), fraction(b.rate), b.quick.toString(4));
    QStringList insurance;
    for (int i = 0; i < tax.kinds.size() && i < 4; ++i) {
        const InsuranceKind &k = tax.kinds.at(i);
        insurance << QStringLiteral("coalesce(round(%1 * %2, %3), 0) as g%4")
                         .arg(k.fundBase ? QStringLiteral("a.fundbase") : QStringLiteral("a.sibase"),
                              fraction(k.employeeRate))
                         .arg(k.places)
                         .arg(303 + i);
    }
    QStringList sets;
    for (int item : {200, 205, 207, 208, 300, 301, 303, 304, 305, 306, 104, 116, 117, 118, 115})
        sets << QStringLiteral("f_gz%1 = v.g%1").arg(item);
    binds->clear();
    *binds << kFrom << kEnd << kFrom << kEnd << kFrom << kEnd << key;
    const QString sql =
        QStringLiteral(
            "with b as (select F_code as code, round(sum(F_gongZI), 4) as total from t_employee group by "
            "F_code), "
            "p as (select F_EmpCode as code, round(sum(F_TotalPrice), 4) as total from wg_ShengChanRec where "
            "F_DateTime >= ? and F_DateTime < ? group by F_EmpCode), "
            "t as (select F_EmpCode as code, round(sum(F_totalprice), 4) as total from wg_ShengChanJSrec "
            "where "
            "F_SCdate >= ? and F_SCdate < ? group by F_EmpCode), "
            "e as (select F_Code as code, round(sum(case when F_Itemcode = 'f_gz300' then F_Price end), 4) "
            "as s300, "
            "round(sum(case when F_Itemcode = 'f_gz301' then F_Price end), 4) as s301 from wg_EnterOut where "
            "F_MakeDate >= ? and F_MakeDate < ? group by F_Code), "
            // the archive's row of each code (its lowest key), his year so far, his special deductions
            "a as (select x.F_code as code, case when x.F_CBflag = '是' then x.F_SIBase else 0 end as "
            "sibase, case "
            "when x.F_FundFlag <> 0 then x.F_FundBase else 0 end as fundbase, x.F_Tax60k as k60 from "
            "t_employee x "
            "where x.F_ID = (select min(z.F_ID) from t_employee z where z.F_code = x.F_code)), "
            "y as (select s.F_Code as code, min(m.F_TaxMonth) as first, sum(s.f_gz104) as y104, "
            "sum(s.f_gz303 + "
            "s.f_gz304 + s.f_gz305 + s.f_gz306) as ysi, sum(s.f_gz118) as y118 from wg_salaryREC s join "
            "wg_Month m "
            "on m.F_TableName = s.F_Month where m.F_TaxMonth >= '%1' and (m.F_TaxMonth < '%2' or "
            "(m.F_TaxMonth = "
            "'%2' and m.F_TableName < '%2')) group by s.F_Code), "
            "sp as (select d.F_Code as code, d.F_Child + d.F_Study + d.F_Loan + d.F_Rent + d.F_Elder + "
            "d.F_Infant + "
            "d.F_Pension as total from wg_Special d where d.F_Month = (select max(c.F_Month) from wg_Special "
            "c where "
            "c.F_Code = d.F_Code and c.F_Month >= '%1' and c.F_Month <= '%2')), "
            // the sums, overtime and insurance
            "s1 as (select r.*, case when r.f_gz200 = 0 and b.total is not null then b.total else r.f_gz200 "
            "end as "
            "g200, coalesce(p.total, 0) as g205, coalesce(t.total, 0) as g208, coalesce(e.s300, 0) as g300, "
            "coalesce(e.s301, 0) as g301, round(r.f_gz102 * r.f_gz103, 4) as g207, %3, coalesce(a.k60, 0) as "
            "k60, "
            "coalesce(y.y104, 0) as y104, coalesce(y.ysi, 0) as ysi, coalesce(y.y118, 0) as y118, %4 as "
            "months, "
            "coalesce(sp.total, 0) as special from wg_salaryREC r left join b on b.code = r.F_Code left join "
            "p on "
            "p.code = r.F_Code left join t on t.code = r.F_Code left join e on e.code = r.F_Code left join a "
            "on "
            "a.code = r.F_Code left join y on y.code = r.F_Code left join sp on sp.code = r.F_Code where "
            "r.F_Month "
            "= ?), "
            // income, pay, the year's taxable income, the tax, the net pay
            "s2 as (select s1.*, round(%5, 4) as g104, round((%5) - (%6), 4) as g116 from s1), "
            // the taxable income once, for the many mentions of it in the bracket table
            "s3 as materialized (select s2.*, round(%7, 4) as g117 from s2), "
            "s4 as (select s3.*, %8 as g118 from s3), "
            "v as (select s4.*, round(g116 - g118, 2) as g115 from s4) "
            "update wg_salaryREC set %9 from v where v.F_ID = wg_salaryREC.F_ID")
            .arg(yearStart, key, insurance.join(QStringLiteral(", ")),
                 QStringLiteral(
                     "coalesce(%1 - (cast(substr(y.first, 1, 4) as integer) * 12 + cast(substr(y.first, "
                     "5, 2) as integer)) + 1, 1)")
                     .arg(thisMonth),
                 sumOf(200, 219), sumOf(300, 319),
                 nonNegative(
                     QStringLiteral("y104 + g104 - case when k60 <> 0 then 60000 else %1 * months end - "
                                    "(ysi + g303 + g304 + g305 + g306) - special")
                         .arg(tax.basicDeduction.toString(4))),
                 nonNegative(QStringLiteral("round(%1, 2) - y118").arg(nonNegative(taxOn))),
                 sets.join(QStringLiteral(", ")));
    return {sql};
}

// Runs the set-wise statements in one transaction; milliseconds, or -1 after saying why.
double setWiseMs(const QStringList &statements, const QVariantList &binds) {
    QElapsedTimer t;
    t.start();
    Transaction transaction(Database::db());
    int bound = 0;
    for (const QString &sql : statements) {
        const int marks = int(sql.count(QLatin1Char('?')));
        const Db::Result r = Db::exec(sql, binds.mid(bound, marks));
        bound += marks;
        if (!r) {
            benchSay(QStringLiteral("the set-wise statement failed: %1 (%2)").arg(r.error.databaseText, sql));
            return -1;
        }
    }
    if (!transaction.commit()) {
        benchSay(QStringLiteral("the set-wise transaction failed: ") + transaction.error().databaseText);
        return -1;
    }
    return t.nsecsElapsed() / 1e6;
}

// The month's rows as their items hold them (F_ID -> the items of the delivered formulas and sums).
QHash<qint64, QStringList> monthValues(const QString &key) {
    QHash<qint64, QStringList> out;
    QSqlQuery q(Database::db());
    q.prepare(
        QStringLiteral("select F_ID, f_gz200, f_gz205, f_gz208, f_gz300, f_gz301, f_gz207, f_gz303, f_gz304, "
                       "f_gz305, f_gz306, f_gz104, f_gz116, f_gz117, f_gz118, f_gz115 from wg_salaryREC "
                       "where F_Month = ?"));
    q.addBindValue(key);
    q.exec();
    while (q.next()) {
        QStringList v;
        for (int i = 1; i < 16; ++i)
            v << Money::fromVariant(q.value(i)).value_or(Money()).toString(2);
        out.insert(q.value(0).toLongLong(), v);
    }
    return out;
}

// The recalculation of a month whose rows all change (their base wages and piece-rate wages set to
// 0 before each run) against the set-wise SQL of the same work, best of three each, taken in turn;
// the program with and without its change log. The rows both leave behind are compared.
bool againstSetWiseSql(const QString &key) {
    QVariantList binds;
    const QStringList statements = setWiseStatements(key, &binds);
    const auto unsettle = [&] {
        return Db::exec(QStringLiteral("update wg_salaryREC set f_gz200 = 0, f_gz205 = 0 where F_Month = ?"),
                        {key})
            .ok;
    };
    double best[3] = {1e12, 1e12, 1e12}; // program with the log, without it, set-wise SQL
    QHash<qint64, QStringList> program, plain;
    for (int run = 0; run < 3; ++run)
        for (int side = 0; side < 3; ++side) {
            if (!unsettle())
                return false;
            double ms = 0;
            if (side < 2) {
                ChangeLog::setWriting(side == 0);
                QElapsedTimer t;
                t.start();
                const wagemonth::Recalculated r = wagemonth::recalculate(key);
                ms = t.nsecsElapsed() / 1e6;
                ChangeLog::setWriting(true);
                if (!r.ok) {
                    benchSay(
                        QStringLiteral("recalculation failed: %1 %2").arg(r.message, r.error.databaseText));
                    return false;
                }
                if (run == 0 && side == 0)
                    program = monthValues(key);
            } else {
                ms = setWiseMs(statements, binds);
                if (ms < 0)
                    return false;
                if (run == 0)
                    plain = monthValues(key);
            }
            best[side] = qMin(best[side], ms);
        }
    int differ = 0;
    for (auto it = program.cbegin(); it != program.cend(); ++it)
        differ += plain.value(it.key()) != it.value();
    const double ratio = best[1] / best[2];
    const bool ok = ratio <= 1.5 && differ == 0 && !program.isEmpty();
    benchSay(QStringLiteral(
        "baseline: set-wise SQL, one UPDATE of every row of the month from common table "
        "expressions that fill the same sums and work out the delivered formulas in their order"));
    benchSay(QStringLiteral(
                 "recalculation of %1 rows that all change: program %2 ms without the change log, %3 ms "
                 "with it; set-wise SQL %4 ms; ratio %5 %6, with the log %7 (%8 rows differ afterwards; "
                 "best of three each, in turn)")
                 .arg(program.size())
                 .arg(best[1], 0, 'f', 1)
                 .arg(best[0], 0, 'f', 1)
                 .arg(best[2], 0, 'f', 1)
                 .arg(ratio, 0, 'f', 2)
                 .arg(ok ? QStringLiteral("OK (target 1.5)") : QStringLiteral("OVER TARGET (1.5)"))
                 .arg(best[0] / best[2], 0, 'f', 2)
                 .arg(differ));
    return ok;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    BenchServer server;
    BenchArgs args;
    if (const int code = startMonthBench(QStringLiteral("bench_wagecalc"), 5000, dir, server, &args))
        return code;

    const SqlPart pieceRows{QStringLiteral("select F_EmpCode, F_EmpName, F_bank, F_Dept from wg_ShengChanRec "
                                           "where F_DateTime >= ? and F_DateTime < ? "
                                           "group by F_EmpCode, F_EmpName, F_bank, F_Dept"),
                            {kFrom, kEnd}};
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

    for (const QString &pass : {QStringLiteral("first"), QStringLiteral("second")}) {
        t.restart();
        const wagemonth::Recalculated r = wagemonth::recalculate(kKey);
        const double ms = t.nsecsElapsed() / 1e6;
        if (!r.ok) {
            benchSay(QStringLiteral("recalculation failed: %1 %2").arg(r.message, r.error.databaseText));
            return 1;
        }
        ok = ok && ms <= 1000;
        benchSay(
            QStringLiteral("%1 recalculation: %2 ms %3 (%4 rows, %5 formulas, %6 refused)")
                .arg(pass)
                .arg(ms, 0, 'f', 1)
                .arg(ms <= 1000 ? QStringLiteral("OK (target 1 s)") : QStringLiteral("OVER TARGET (1 s)"))
                .arg(r.rows)
                .arg(r.evaluated)
                .arg(r.refused.size()));
    }
    ok = againstSetWiseSql(kKey) && ok;
    ok = changeLogCost(kKey) && ok;
    ok = yearToDate() && ok;
    return ok ? 0 : 1;
}
