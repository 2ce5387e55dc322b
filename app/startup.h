#pragma once
#include <QString>

// Where start-up reports its progress (the splash window).
class SplashSink {
public:
    virtual ~SplashSink() = default;
    virtual void setText(const QString &text) = 0;
    virtual void showSplash() = 0;
    virtual void hideSplash() = 0;
};

// Makes the folder of config.ini (the user's own when the program is installed) and points the
// program at its config.ini there. Empty when done; otherwise why not, naming the folder.
QString prepareFolders();

// The database folder of config.ini's [config] ds, or data/ under programDir when it is blank.
QString databaseFolder(const QString &programDir);

// Connects the program to its database: the database server that config.ini's [database] names
// (engine=postgresql), or else the database file in the folder of config.ini (or data/ under
// programDir), offering to create a new database where the folder holds none. When that fails
// the cause is said and the form "连接网络数据库" (TDlgConnect) offers the database file or a
// server, filled from config.ini, until a database opens or the user cancels. A server is written
// to config.ini (never its password) only once connected. True when connected. splash may be
// nullptr.
bool connectDatabase(const QString &programDir, SplashSink *splash);

class QTextStream;

// The work of the command "--copy-to-server" once the database file is open and the operator
// logged in: copies it into the empty database that config.ini's [database] section names (the
// password from ~/.pgpass or PGPASSWORD), progress and the outcome on out, a failure on err;
// closes the database. Returns the process exit code.
int copyOpenFileToServer(QTextStream &out, QTextStream &err);
