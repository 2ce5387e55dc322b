#pragma once
#include <QString>

class QSqlError;

// What went wrong in a database call, sorted into the causes a clerk can act on.
struct DbError {
    enum Kind {
        None,           // no error
        Busy,           // another workstation holds the database (lock, busy timeout)
        ReadOnly,       // the database file or its folder cannot be written
        DiskFull,       // no space left for the database or its journal
        Damaged,        // the database file is corrupt or not a database
        ConnectionLost, // the file or the server cannot be reached any more
        Conflict,       // a value breaks a rule of the table (a key that exists already)
        Stale,          // another workstation changed the record since it was read
        Vanished,       // another workstation deleted the record since it was read
        Closed,         // the wage table is closed (结账): the text names it and who closed it
        Other           // anything else; the database's text says what
    };

    Kind kind = None;
    QString databaseText; // the database's own message
    QString statement;    // the statement that failed, when there was one

    bool isError() const { return kind != None; }
    // The cause in plain Chinese, one sentence or two; empty when there is no error.
    QString cause() const;
    // What goes into a message box's details: the database's text and the statement.
    QString details() const;

    // Sorts a driver error (SQLite result codes, PostgreSQL SQLSTATE codes, Qt's error type). An
    // I/O error of the embedded file is a full disk when the disk of filePath (the open database's
    // when empty) has next to no room left: SQLite reports such a disk as an I/O error when it
    // cannot grow its shared-memory file.
    static DbError fromSql(const QSqlError &error, const QString &statement = QString(),
                           const QString &filePath = QString());
    // An error of the given kind with a text of our own (file checks before opening).
    static DbError make(Kind kind, const QString &text, const QString &statement = QString());
};

// The headline followed by the cause: the text of every database failure message.
QString dbErrorText(const QString &headline, const DbError &error);
// Shows headline and cause as an error message, the statement in the message's details; a
// Closed error is shown as the warning its text is, without the headline.
void ShowDbError(const QString &headline, const DbError &error);
// The failure of a save: "保存失败！" when another workstation changed or deleted the record
// first (the cause says so), "保存失败，请检测数据库连接！" for every other failure.
void ShowSaveError(const DbError &error);
// The headline ShowSaveError gives error: "保存失败！" when another workstation changed or
// deleted the row, "保存失败，请检测数据库连接！" otherwise.
QString saveFailedHeadline(const DbError &error);
