#pragma once
#include "database.h"

class QSqlError;

// A look at a database server that leaves the program's own connection alone: what the server
// form tells before the program connects to a server or copies its data there.
namespace ServerConnect {

// The cause of a failed login or statement on the server of settings, worded as start-up words
// it: an unreachable server, a refused login, a missing database, otherwise the database's text.
// *passwordWanted (when given) tells whether the login failed for want of a password.
Database::OpenStatus classify(const QSqlError &error, const Database::ServerSettings &settings,
                              bool *passwordWanted = nullptr);

// What the server database of settings is, read on a connection of its own that is closed again;
// nothing is written. Ok: a database of this program that this version opens (an older one is
// brought up to date when the program opens it); Missing: an empty database; otherwise the cause
// (Unreachable, LoginRefused, NoSuchDatabase, NotDatabase, TooNew, Failed) with its message.
// *passwordWanted (when given) tells whether the server asked for a password that neither
// settings nor ~/.pgpass gave.
Database::OpenStatus probe(const Database::ServerSettings &settings, bool *passwordWanted = nullptr);

} // namespace ServerConnect
