// gendata: fills a database with a synthetic company for benchmarks and manual checks, in the
// database file or (--engine postgresql) in an empty database on the server.
#include "bench/benchsetup.h"
#include "bench/generator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLocale>
#include <QTemporaryDir>
#include <cstdio>
#include <type_traits>

namespace {

// Unlike benchSay this does not flush, and the caller chooses between stdout and stderr.
void say(FILE *to, const QString &text) {
    std::fputs(text.toLocal8Bit().constData(), to);
    std::fputc('\n', to);
}

// The whole number given to option name (out unchanged when the option is absent), or false with
// an error text.
template <typename T>
bool wholeNumber(const QCommandLineParser &p, const QString &name, T *out, QString *error) {
    if (!p.isSet(name))
        return true;
    bool ok = false;
    T v;
    if constexpr (std::is_same_v<T, quint32>)
        v = p.value(name).trimmed().toUInt(&ok);
    else
        v = p.value(name).trimmed().toInt(&ok);
    if (!ok) {
        *error = QStringLiteral("--%1 needs a whole number, not \"%2\"").arg(name, p.value(name));
        return false;
    }
    *out = v;
    return true;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("gendata"));

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Fills a database with a synthetic company: employees in departments, products and processes,\n"
        "daily piece-rate and time-rate records, deductions and allowances. On postgresql the company\n"
        "is written to the file first, then copied into the empty database of --pg-database."));
    // Added before parseBenchArgs parses, so --help lists these alongside the shared options.
    p.addOptions({
        {QStringLiteral("months"), QStringLiteral("Months of records (default 3)."), QStringLiteral("M")},
        {QStringLiteral("records-per-day"),
         QStringLiteral("Piece-rate records per employee and working day (default 1)."), QStringLiteral("R")},
        {QStringLiteral("seed"),
         QStringLiteral("Random seed; the same seed gives the same data (default 1)."), QStringLiteral("S")},
        {QStringLiteral("start"), QStringLiteral("First month of records (default 2026-01)."),
         QStringLiteral("yyyy-MM")},
        {QStringLiteral("append"),
         QStringLiteral("Use an existing file: its employees, processes and work types are reused "
                        "and the records of the months are added.")},
    });
    GenOptions o;
    const BenchArgs args = parseBenchArgs(
        p, {o.employees, QStringLiteral("Employees of a new company (default %1).").arg(o.employees),
            QStringLiteral("employees"),
            QStringLiteral("Database file to create (or add to with --append); on postgresql a temporary "
                           "file when not given.")});
    if (args.count == 0)
        return 2;
    // A benchmark-owned server database is dropped when BenchServer ends, which would throw the
    // generated data away, so gendata insists on a named one.
    if (args.onServer() && args.server.database.isEmpty()) {
        say(stderr, QStringLiteral("gendata: --engine postgresql needs --pg-database, the empty database "
                                   "to fill"));
        return 2;
    }

    QTemporaryDir dir;
    // On the server without --db, the file goes into the temporary directory and disappears with
    // dir once the copy is done.
    o.dbPath = args.db.isEmpty() && args.onServer() ? dir.filePath(QStringLiteral("gendata.mdb")) : args.db;
    o.employees = args.count;
    o.append = p.isSet(QStringLiteral("append"));
    QString error;
    if (!wholeNumber(p, QStringLiteral("months"), &o.months, &error) ||
        !wholeNumber(p, QStringLiteral("records-per-day"), &o.recordsPerDay, &error) ||
        !wholeNumber(p, QStringLiteral("seed"), &o.seed, &error)) {
        say(stderr, QStringLiteral("gendata: ") + error);
        return 2;
    }
    if (p.isSet(QStringLiteral("start"))) {
        // "-01" is appended to make a full date, so "2026-03" becomes 1 March 2026; a value like
        // "2026-13" gives an invalid date and is refused.
        o.start = QDate::fromString(p.value(QStringLiteral("start")).trimmed() + QStringLiteral("-01"),
                                    QStringLiteral("yyyy-MM-dd"));
        if (!o.start.isValid()) {
            say(stderr, QStringLiteral("gendata: --start needs a month as yyyy-MM, not \"%1\"")
                            .arg(p.value(QStringLiteral("start"))));
            return 2;
        }
    }
    const QString bad = checkGenOptions(o);
    if (!bad.isEmpty()) {
        say(stderr, QStringLiteral("gendata: ") + bad);
        return 2;
    }
    o.progress = [](const QString &line) { say(stdout, QStringLiteral("  ") + line); };

    // arg() fills the lowest-numbered marker first, so the path fills %1 and engineText, supplied
    // last, fills %5.
    say(stdout, QStringLiteral("gendata: %5, writing %1 (seed %2, from %3, %4 month(s))")
                    .arg(o.dbPath)
                    .arg(o.seed)
                    .arg(o.start.toString(QStringLiteral("yyyy-MM")))
                    .arg(o.months)
                    .arg(engineText(args)));
    GenStats s;
    if (!generateCompany(o, &error, &s)) {
        say(stderr, QStringLiteral("gendata: nothing written: ") + error);
        return 1;
    }
    const QLocale c = QLocale::c();
    const double seconds = s.elapsedMs / 1000.0;
    // A zero elapsed time reports a rate of 0 instead of dividing by zero.
    const double rate = s.elapsedMs > 0 ? s.rowsWritten / seconds : 0;
    say(stdout,
        QStringLiteral("gendata: %1 rows in %2 s (%3 rows/s)")
            .arg(c.toString(s.rowsWritten), QString::number(seconds, 'f', 2), c.toString(qint64(rate))));
    // On sqlite start() does nothing and returns true. On postgresql it copies the finished file
    // into the named database, which stays after exit because this run did not make it.
    BenchServer server;
    return server.start(args) ? 0 : 1;
}
