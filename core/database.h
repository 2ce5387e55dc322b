#pragma once
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class SqlDialect;

// What happens to the program's connection that open windows follow (Database::events()).
class DatabaseEvents : public QObject {
    Q_OBJECT
signals:
    // The connection was lost and is open again: what windows show may be stale, and an edit
    // refused on the way may be saved now.
    void reconnected();
};

// The one connection of the program to its database file. The file keeps the name
// DodEdazod.mdb but holds an SQLite database.
namespace Database {

inline constexpr const char *kFileName = "DodEdazod.mdb";
inline constexpr const char *kConnection = "main";

enum class OpenResult {
    Ok,
    Missing,        // no file at that path
    AccessFile,     // a real Access (Jet/ACE) database: refused, left untouched
    NotDatabase,    // some other file, or a damaged database
    Locked,         // another program holds the file
    TooNew,         // written by a newer version of the program
    Unreachable,    // the database server cannot be reached
    LoginRefused,   // the server refused the user or the password
    NoSuchDatabase, // the server has no database of that name
    Failed          // could not be opened or prepared for another reason
};

// Where the shared database server is and who logs in to it. The password is never written to
// config.ini: it comes from the user's ~/.pgpass (read by the client library) or is typed at
// start-up and kept in memory.
struct ServerSettings {
    QString host = QStringLiteral("localhost");
    int port = 5432;
    QString database;
    QString user;
    QString password;

    // The settings of config.ini's section [database] (engine, host, port, name, user).
    static ServerSettings fromConfig();
    // Writes them (without the password) and engine=postgresql; false when config.ini cannot
    // be written.
    bool writeToConfig() const;
};

struct OpenStatus {
    OpenResult result = OpenResult::Failed;
    QString message; // a clear Chinese text for the user; empty on success
    QString warning; // on success: what the user must know at once (a read-only database)
    bool ok() const { return result == OpenResult::Ok; }
};

// Opens the database file at path (creating a new database with its delivered content when
// create is true and no file exists). On success the connection is the program's connection
// and the scratch tables of this connection exist.
OpenStatus open(const QString &path, bool create = false);
// Tells what the file at path is without opening it for writing.
OpenStatus probe(const QString &path);
// Closes the program's connection.
void close();
// Opens the program's connection again to the same database file or server (the password kept in
// memory included), after the connection was lost. What was not committed before is gone: the
// engine rolled it back when the connection ended.
OpenStatus reconnect();
// The object whose signal reconnected() is emitted when reconnect() opened the connection again,
// for the windows that are open to read their rows anew.
DatabaseEvents *events();
// How many times reconnect() opened the connection again since the program started.
int reconnects();
// True when the program's connection was opened before, so that reconnect() knows where to.
bool mayReconnect();
bool isOpen();
// The program's connection (invalid when closed).
QSqlDatabase db();
// The names of the tables of db (not the scratch tables); empty with *error when the read fails.
QStringList tableNames(QSqlDatabase &db, QString *error = nullptr);
// Adds a connection named name to the server database of settings (not opened yet); an invalid
// connection when this machine lacks the driver.
QSqlDatabase addServerConnection(const QString &name, const ServerSettings &settings);

// Runs sql (creating or dropping a database) on the maintenance database "postgres" of the server
// of settings, through the connection named connection: opened on first use and kept for the calls
// that follow until its owner removes it. False with *error when it fails.
bool serverAdminExec(const QString &connection, const ServerSettings &settings, const QString &sql,
                     QString *error = nullptr);

// True when config.ini chooses the database server (engine=postgresql) over the embedded file.
bool serverConfigured();
// Opens the program's connection to a database on the server; an empty database is given the
// schema and its delivered content when create is true.
OpenStatus openServer(const ServerSettings &settings, bool create = false);
// Gives an empty database the schema and its delivered content, at the current version or at an
// older version when one is given (the program's own schema as that version had it), inside the
// caller's transaction when one is open. False with *error when a statement fails.
bool createSchema(QSqlDatabase &db, QString *error, int version = 0);
// True when the program's connection is to a database server.
bool isServer();
// The settings of the open server connection (password included, in memory only).
ServerSettings serverSettings();
// Path of the open database file.
QString filePath();
// True when the open database could only be opened for reading (file or folder read-only).
bool isReadOnly();
// True when the open database lies on a network file system (NFS, SMB/CIFS): it then keeps
// the rollback journal instead of WAL, and several workstations should share a server instead.
bool onNetworkFolder();
// The hint shown once after login when the database lies on a network folder; empty otherwise.
QString networkFolderHint();
// True when folder lies on a network file system.
bool isNetworkFileSystem(const QString &folder);
// Makes the next opens treat every folder as a network folder (or not); for tests.
void setAssumeNetworkFolder(bool on);
// True when tables (a database's table names) hold the tables every database of this program
// has; a database without them belongs to another program.
bool hasProgramTables(const QStringList &tables);
// The tables every database of this program has; a file or backup without them is someone else's.
const QStringList &markerTables();
// The schema version this program writes.
int schemaVersion();
// Applies the connection's settings (SqlDialect::sessionSettings) and recreates its scratch
// tables (at opening and after a reconnect).
bool createScratchTables(QSqlDatabase &db, QString *error = nullptr);
// The statements of a script text, split at semicolons that end a statement outside quotes.
QStringList splitStatements(const QString &script);
// Writes a consistent, checked copy of the open database, on either engine, to target (through a
// temporary file that is renamed when the check passes): DbMaint::backup without a waiting
// callback. False with *error when it cannot be written.
bool backupTo(const QString &target, QString *error = nullptr);
// The dialect of the open connection's engine.
const SqlDialect &dialect();

} // namespace Database
