#pragma once
#include <QString>
#include <QStringList>

class QTextStream;

// The command-line mode of the program, for scheduled work and administrators: no window and no
// display. Each command uses the same code as the windows, prints one summary line on out and
// returns 0; a failure prints a clear message on err and returns 1; bad arguments return 2 with
// the usage on err.
//
//   --help                       the commands and options
//   --init                       a new database in the folder (refused when one exists)
//   --backup                     the day's backup, as the automatic backup makes it
//   --restore FILE [--yes]       the database replaced by a checked backup (the replaced one kept);
//                                without --yes the question is asked on the terminal
//   --copy-to-server             the database file copied into the empty server database
//   --new-month yyyyMM [--from D --to D] [--source piece|register|copy:yyyyMM] [--replace]
//                                the month's wage table, as the new-table dialog makes it
//   --recalc yyyyMM [--times N]  the month's recalculation, N times
//   --close yyyyMM               the month's table closed (结账)
//   --reopen yyyyMM              the month's table reopened (needs the right 结账管理)
//   --db DIR                     the folder of DodEdazod.mdb instead of config.ini's choice
//   --operator CODE              run as that operator (password in LANHE_PASSWORD); "000" otherwise

// True when the arguments (without the program name) ask for the command-line mode.
bool isCommandLine(const QStringList &args);
// Runs the command of args (without the program name) for the program in programDir.
int runCommandLine(const QStringList &args, const QString &programDir, QTextStream &out, QTextStream &err);
// The usage text of --help.
QString commandLineUsage();
