#pragma once
// What the benchmarks and the data generator share: their command line (the database file, a
// count, the engine and its server) and the server database a run works on.
#include "core/database.h"
#include "core/sqlpart.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

enum class BenchEngine { Sqlite, Postgresql };

// What the shared command line said.
struct BenchArgs {
    QString db;    // --db: the database file (generated there when missing)
    int count = 0; // the count option (--rows, --employees); 0 when the command line was refused
    BenchEngine engine = BenchEngine::Sqlite;
    // --pg-host, --pg-port, --pg-user, --pg-database: the server of --engine postgresql. Without a
    // database name a benchmark makes a database of its own there and drops it at the end.
    Database::ServerSettings server;
    // --pg-reuse: the company a previous run copied into --pg-database is used as it stands
    bool reuse = false;
    bool onServer() const { return engine == BenchEngine::Postgresql; }
};

// How one program names and explains the shared options.
struct BenchCommandLine {
    int defaultCount = 0;
    QString countHelp;
    QString countOption = QStringLiteral("rows");
    QString dbHelp = QStringLiteral("Database file (generated there when missing).");
};

// The command line of a benchmark that generates a company of employees: --employees N, by
// default defaultCount.
inline BenchCommandLine employeesLine(int defaultCount) {
    return {defaultCount, QStringLiteral("Employees to generate (default %1).").arg(defaultCount),
            QStringLiteral("employees")};
}

// Adds the shared options to p (which may already hold the program's own options), parses
// arguments (the program's name first) and fills *out. False with *error naming the bad value.
// True at once, *out unfilled, when --help is given.
bool readBenchArgs(QCommandLineParser &p, const QStringList &arguments, const BenchCommandLine &line,
                   BenchArgs *out, QString *error);

// For main(): reads the application's command line with p; --help prints the options and ends
// the program. A count of 0 after telling on stderr what is wrong.
BenchArgs parseBenchArgs(QCommandLineParser &p, const BenchCommandLine &line);
BenchArgs parseBenchArgs(const BenchCommandLine &line);

// "engine sqlite" or "engine postgresql (host:port/database)", for the header line of a run.
QString engineText(const BenchArgs &args);

// Writes a line of text to stdout at once.
void benchSay(const QString &text);

// The baseline of the list benchmarks: runs the statement on the program's connection and reads
// every field of every row; milliseconds, *rows the row count.
double bareQueryMs(const SqlPart &query, int *rows);
// The better of two runs of bareQueryMs (the first also warms the caches).
double bestBareQueryMs(const SqlPart &query, int *rows);

// The server database of a run with --engine postgresql: the company of the open database file
// copied into it and opened as the program's connection. A database made by start() is dropped
// again when this ends.
class BenchServer {
public:
    BenchServer() = default;
    BenchServer(const BenchServer &) = delete;
    BenchServer &operator=(const BenchServer &) = delete;
    ~BenchServer();

    // Does nothing on sqlite. On postgresql copies the program's open database file into the
    // server database of args (which must be empty; a new one of its own when args names none),
    // brings the server's statistics up to date and opens it as the program's connection. False
    // after saying why.
    bool start(const BenchArgs &args);
    // The database the company was copied into; empty before start() or on sqlite.
    QString database() const { return m_settings.database; }

private:
    Database::ServerSettings m_settings;
    bool m_own = false; // made by start(), dropped at the end
};

class QTemporaryDir;

// For main() of a benchmark that shows windows, before its application object is made: renders
// offscreen unless QT_QPA_PLATFORM chooses otherwise.
void renderOffscreen();
// The start of main() of a payroll benchmark: the command line (--employees, by default
// defaultCount, and the engine) into *args, then its company (openMonthCompany, headed name).
// 0 to go on, else the exit code: 2 for a refused command line, 1 when there is no company.
int startMonthBench(const QString &name, int defaultCount, QTemporaryDir &dir, BenchServer &server,
                    BenchArgs *args);

// Opens args.db, or generates a company with about args.count piece-rate records (two a working
// day for each employee in service, a tenth of them leavers) over months months from January 2026
// there (in dir without --db); on postgresql copies it to the server. Says what it does under
// benchName; false after saying why.
bool openPieceCompany(const QString &benchName, const BenchArgs &args, int months, QTemporaryDir &dir,
                      BenchServer &server);
// The company of a payroll benchmark: the database of args.db when it exists, else a generated
// company of args.count employees with one month of records (January 2026) in dir (or at
// args.db); then the server of args when one is asked for. The name heads the first line said.
bool openMonthCompany(const QString &benchName, const BenchArgs &args, QTemporaryDir &dir,
                      BenchServer &server);
