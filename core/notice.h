#pragma once
#include "dberror.h"
#include "messages.h"

#include <QString>

// What a store has to tell the user about an operation it was asked for: a refusal, a failure or
// a confirmation, with its kind (MsgInfo … MsgError) and, when the database refused, the cause.
// Stores fill it and never show it; the window shows it with showNotice.
struct Notice {
    QString text;
    int kind = MsgInfo;
    DbError cause;

    bool isEmpty() const { return text.isEmpty(); }
    // A refusal or confirmation told as text of a kind.
    static Notice says(const QString &text, int kind) { return Notice{text, kind, DbError()}; }
    // A failure of the database under headline, with the database's cause.
    static Notice dbFailure(const QString &headline, const DbError &cause) {
        return Notice{headline, MsgError, cause};
    }
};

// Shows a notice: a failure of the database through ShowDbError (its cause after the headline,
// and the offer to reconnect a lost connection), anything else as a message of its kind. An empty
// notice shows nothing.
void showNotice(const Notice &notice);
