#pragma once
#include <QString>

// The kinds of a message: its icon and, for a question, its two answers.
enum MsgKind { MsgInfo = 0, MsgQuestion = 1, MsgWarning = 2, MsgError = 3 };
// The answers of a question.
enum MsgAnswer { MsgYes = 1, MsgNo = 2 };

// Shows a modal message (kinds 0 information, 1 question, 2 warning, 3 error).
// For kind 1 the result is 1 when the user agrees and 2 when the user declines.
int ShowMess(const QString &text, int kind);
// The same with details (a failed statement, the database's own text) behind a details button.
int ShowMess(const QString &text, int kind, const QString &details);
