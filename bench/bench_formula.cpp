// bench_formula: the delivered wage formulas (with the tax items in use) evaluated over 5000
// wage rows, in rows per second, against the same arithmetic written directly in C++ with the
// same Money type in the same run.
//
//     bench_formula [--rows N] [--passes P]
#include "core/database.h"
#include "payroll/formulaset.h"
#include "payroll/wageitems.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

// Writes each line straight to stdout and flushes it at once, so the figures appear in order even
// when the output goes to a pipe or a file.
void say(const QString &text) {
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Looks up the row index of a wage item code. Every slot used below comes from here, so the rows
// and the direct calculation use the same layout as the formula engine.
int slot(const char *code) {
    return wageSlot(QString::fromLatin1(code));
}

// Wage rows whose pay falls into every tax bracket, negative pay included.
QVector<WageRow> makeRows(int count) {
    // A fixed seed gives the same rows on every run, so timings and differences can be compared
    // between runs.
    QRandomGenerator gen(20240601);
    QVector<WageRow> rows(count);
    for (WageRow &r : rows) {
        // Every slot starts from the default Money, so items that are not set here still have a
        // defined value when they are summed.
        r.fill(Money());
        // bounded(a, b) excludes b. For example, this slot ranges over 1000..29999 times 10000
        // units, so the pays spread across all the brackets in Direct.
        r[size_t(slot("f_gz200"))] = Money::fromUnits(qint64(gen.bounded(1000, 30000)) * 10000);
        r[size_t(slot("f_gz205"))] = Money::fromUnits(qint64(gen.bounded(0, 60000000)) * 100);
        r[size_t(slot("f_gz201"))] = Money::fromUnits(qint64(gen.bounded(0, 500)) * 10000);
        r[size_t(slot("f_gz102"))] = Money::fromUnits(qint64(gen.bounded(0, 600)) * 1000);
        r[size_t(slot("f_gz103"))] = Money::fromUnits(qint64(gen.bounded(1000, 5000)) * 100);
        r[size_t(slot("f_gz300"))] = Money::fromUnits(qint64(gen.bounded(0, 3000)) * 1000);
        r[size_t(slot("f_gz301"))] = Money::fromUnits(qint64(gen.bounded(0, 2000)) * 1000);
        // About one row in twenty gets a large value here, so some pays become negative.
        if (gen.bounded(20) == 0)
            r[size_t(slot("f_gz302"))] = Money::fromUnits(qint64(gen.bounded(0, 100000)) * 10000);
    }
    return rows;
}

// The same calculation as the delivered formulas, written by hand with the same Money type.
struct Direct {
    // The slots are resolved once when the object is built, so run() does no code lookups inside
    // the timed loop.
    int s102 = slot("f_gz102"), s103 = slot("f_gz103"), s207 = slot("f_gz207"), s116 = slot("f_gz116"),
        s117 = slot("f_gz117"), s118 = slot("f_gz118"), s119 = slot("f_gz119");
    Money threshold = Money::fromYuan(3500);
    Decimal rates[7] = {*Decimal::fromText(u"0.03"), *Decimal::fromText(u"0.1"), *Decimal::fromText(u"0.2"),
                        *Decimal::fromText(u"0.25"), *Decimal::fromText(u"0.3"), *Decimal::fromText(u"0.35"),
                        *Decimal::fromText(u"0.45")};
    Decimal quick[7] = {Decimal(),
                        Decimal::fromInt(105),
                        Decimal::fromInt(555),
                        Decimal::fromInt(1005),
                        Decimal::fromInt(2755),
                        Decimal::fromInt(5505),
                        Decimal::fromInt(13505)};
    Money bounds[6] = {Money::fromYuan(1500),  Money::fromYuan(4500),  Money::fromYuan(9000),
                       Money::fromYuan(35000), Money::fromYuan(55000), Money::fromYuan(80000)};

    // Returns false when an intermediate Money is invalid, and main counts that as a failure. The
    // row is changed in place and is left partly written in that case.
    bool run(WageRow &r) const {
        // The product is taken in Decimal and only then turned back into Money. It is stored
        // before the sums below, so the sums see it if its slot falls in their ranges.
        const Money overtime = (r[size_t(s102)].toDecimal() * r[size_t(s103)].toDecimal()).toMoney();
        if (!overtime.isValid())
            return false;
        r[size_t(s207)] = overtime;
        Money pay;
        // Slots 20..39 are added and slots 40..59 are subtracted. This layout only has to agree
        // with the formulas, which main checks through the count of differing rows.
        for (int s = 20; s < 40; ++s)
            pay += r[size_t(s)];
        for (int s = 40; s < 60; ++s)
            pay -= r[size_t(s)];
        if (!pay.isValid())
            return false;
        r[size_t(s116)] = pay;
        // Pay at or below the threshold, negative pay included, leaves nothing taxable.
        const Money taxable = pay > threshold ? pay - threshold : Money();
        r[size_t(s117)] = taxable;
        int b = 0;
        // Picks the bracket, b from 0 to 6, as the number of bounds that taxable reaches. For a
        // pay of 8000 the taxable amount is 4500: it reaches 1500 and 4500 but not 9000, so b is 2
        // and the tax is 4500 × 0.2 − 555 = 345.
        while (b < 6 && taxable >= bounds[b])
            ++b;
        const Money tax = (taxable * rates[b] - quick[b]).toMoney();
        if (!tax.isValid())
            return false;
        r[size_t(s118)] = tax;
        r[size_t(s119)] = pay - tax;
        return true;
    }
};

QString perSecond(qint64 rows, double ms) {
    // A zero time prints 0 rather than dividing by zero. For example, 5000 rows in 2.5 ms give
    // 2000000.
    return QString::number(ms > 0 ? qint64(rows * 1000.0 / ms) : 0);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.addHelpOption();
    p.addOptions({{QStringLiteral("rows"), QStringLiteral("Wage rows (default 5000)."), QStringLiteral("N")},
                  {QStringLiteral("passes"), QStringLiteral("Timed passes, the best counts (default 20)."),
                   QStringLiteral("P")}});
    p.process(app);
    // toInt gives 0 for text that is not a number, and the check below rejects that.
    const int rowCount = p.isSet(QStringLiteral("rows")) ? p.value(QStringLiteral("rows")).toInt() : 5000;
    const int passes = p.isSet(QStringLiteral("passes")) ? p.value(QStringLiteral("passes")).toInt() : 20;
    if (rowCount <= 0 || passes <= 0) {
        say(QStringLiteral("--rows and --passes need positive numbers"));
        return 2;
    }

    // The delivered template items of a new database, the tax items ticked.
    QTemporaryDir dir;
    const Database::OpenStatus st = Database::open(dir.filePath(QLatin1String(Database::kFileName)), true);
    if (!st.ok()) {
        say(QStringLiteral("cannot create a database: ") + st.message);
        return 1;
    }
    DbError error;
    // The items are read while the database is open. The database is closed before the error
    // check, so everything after this works on the list in memory.
    QList<WageItem> items = readWageItems(QStringLiteral("sys"), &error);
    Database::close();
    if (error.isError()) {
        say(QStringLiteral("cannot read the wage items: ") + error.databaseText);
        return 1;
    }
    // The three tax items are switched on so that their formulas are compiled and counted
    // alongside the others.
    for (WageItem &item : items)
        if (item.code == QLatin1String("f_gz117") || item.code == QLatin1String("f_gz118") ||
            item.code == QLatin1String("f_gz119"))
            item.inUse = true;

    QElapsedTimer t;
    t.start();
    // Compiling the formulas is timed once, apart from the passes.
    const FormulaSet set(items);
    const double compileMs = t.nsecsElapsed() / 1e6;
    if (!set.refused().isEmpty()) {
        say(set.refused().at(0).message);
        return 1;
    }

    const QVector<WageRow> input = makeRows(rowCount);
    QVector<WageRow> viaFormulas, viaDirect;
    const Direct direct;
    // Both start far above any real time, so the first pass always sets them.
    double formulaMs = 1e300, directMs = 1e300;
    int failed = 0;
    for (int pass = 0; pass < passes; ++pass) {
        // alternate so that neither side profits from running second
        viaFormulas = input;
        t.restart();
        for (WageRow &r : viaFormulas)
            failed += set.calculate(r) ? 0 : 1;
        formulaMs = std::min(formulaMs, t.nsecsElapsed() / 1e6);

        viaDirect = input;
        t.restart();
        for (WageRow &r : viaDirect)
            failed += direct.run(r) ? 0 : 1;
        directMs = std::min(directMs, t.nsecsElapsed() / 1e6);
    }
    // Only the rows of the last pass are compared. Any difference, like any failure, makes the
    // exit status 1.
    int differing = 0;
    for (int i = 0; i < rowCount; ++i)
        differing += viaFormulas.at(i) == viaDirect.at(i) ? 0 : 1;

    say(QStringLiteral("formulas:        %1 (compiled once in %2 ms)")
            .arg(set.entries().size())
            .arg(compileMs, 0, 'f', 3));
    say(QStringLiteral("wage rows:       %1, best of %2 passes").arg(rowCount).arg(passes));
    say(QStringLiteral("formula engine:  %1 ms (%2 rows/s)")
            .arg(formulaMs, 0, 'f', 3)
            .arg(perSecond(rowCount, formulaMs)));
    say(QStringLiteral("direct C++:      %1 ms (%2 rows/s)")
            .arg(directMs, 0, 'f', 3)
            .arg(perSecond(rowCount, directMs)));
    say(QStringLiteral("engine / direct: %1").arg(formulaMs / directMs, 0, 'f', 2));
    say(QStringLiteral("rows differing:  %1, failures: %2").arg(differing).arg(failed));
    return differing == 0 && failed == 0 ? 0 : 1;
}
