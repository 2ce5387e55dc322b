#pragma once
#include "core/database.h"
#include "core/dbcopy.h"

#include <QString>

// What the server form does with the settings typed into it: try them, connect the program, copy
// the embedded database into a server database. Windows show what these return.
namespace ServerForm {

// What the form is filled in for: connecting the program, or naming the empty database that the
// embedded file is copied into.
enum class Purpose { Connect, CopyTarget };

// What "测试连接" found.
struct TestResult {
    bool ok = false;           // the program can use the database for the purpose
    QString text;              // says plainly that it worked, or names the cause
    bool needPassword = false; // the server wants a password that neither the form nor ~/.pgpass gave
};

// Tries settings on a connection of its own (the program's connection stays as it is) and says
// whether the program can use the database for purpose; nothing is written anywhere.
TestResult testConnection(const Database::ServerSettings &settings, Purpose purpose);

// The outcome of connecting the program to the server settings name.
struct Attempt {
    enum Result {
        Connected,    // the program's connection is open on the server
        NeedPassword, // the server asks for a password that neither the form nor ~/.pgpass gave
        Declined,     // an empty database, and the user did not want the program's data made in it
        Failed        // the cause is in message
    };
    Result result = Failed;
    QString message;            // the cause; when connected, a config.ini that could not be written
    bool configWritten = false; // config.ini names the server now
};

// Connects the program's connection to the server database of settings. An empty database is
// given the program's data when the user agrees (a question through the prompter). Only once
// connected, and when writeConfig is true, are the settings (never the password) and
// engine=postgresql written to config.ini; when that fails, message says that they hold for this
// run only. A failure writes nothing, to config.ini or to the database.
Attempt connectServer(const Database::ServerSettings &settings, bool writeConfig);

// The message that asks for the password the server wants for settings' user.
QString passwordRequest(const Database::ServerSettings &settings);

// After a copy into the server of settings: asks whether the next start should open that server,
// and when the user agrees writes it (without the password) and engine=postgresql to config.ini;
// a failed write is said. True when config.ini names the server now.
bool offerServerAtNextStart(const Database::ServerSettings &settings);

// What a copy of the embedded database into a server came to: tables, rows and the check of
// counts and money sums, or what failed or differs.
QString copyOutcomeText(const DbCopy::Outcome &outcome);

// "host:port/database" of settings, as the messages name a server database.
QString serverName(const Database::ServerSettings &settings);

} // namespace ServerForm
