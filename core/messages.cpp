/*
 * Passes each message to prompter().message and returns its result unchanged.
 */
#include "messages.h"

#include "prompter.h"

int ShowMess(const QString &text, int kind) {
    return prompter().message(text, kind);
}

int ShowMess(const QString &text, int kind, const QString &details) {
    // The third argument stays empty so the details go in the fourth.
    return prompter().message(text, kind, QString(), details);
}
