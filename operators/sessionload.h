#pragma once
#include <QString>

struct Notice;

// What the login's check of a code and password found.
enum class LoginVerdict {
    Ok,              // the password fits and the operator may log in
    NoCode,          // the trimmed code is empty
    UnknownOperator, // no operator has that code
    Unreadable,      // the operator could not be read (Db::lastError() says why)
    WrongPassword,   // the password does not fit
    Disabled         // the password fits but the operator is marked "用户禁用" or its role "角色禁用"
};

// The name of the operator with the trimmed code; empty when there is none or it cannot be read.
QString operatorName(const QString &code);
// Checks the password, exactly as typed, against the stored hash of the operator with the
// trimmed code, and whether the operator and its role may log in.
LoginVerdict checkLogin(const QString &code, const QString &password);
// After a successful login: stores the password again as a hash of the current kind and cost
// when the stored one is older (a PBKDF2 hash) or cheaper. Quiet; true when it was rewritten.
bool refreshPasswordHash(const QString &code, const QString &password);
// The decimal places kept under key of section "sys" in config.ini: 2 when missing or outside 0..10.
int configDecimalPlaces(const QString &key);
// Makes the operator with the trimmed code and the shown name the logged-in operator: fills the
// session (role, permissions, department restriction, company values, decimal places and
// number formats; "000" holds every permission) and, when remember is true (the login window),
// remembers the code in config.ini. When the operator is missing or something cannot be read it
// leaves the session exactly as it was and returns false, *said (when given) telling why; it
// shows no message.
bool loadSession(const QString &code, const QString &name, bool remember = true, Notice *said = nullptr);
