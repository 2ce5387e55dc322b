#pragma once
// Small helpers that work a window's controls as its user would.
#include <QLineEdit>
#include <QString>
#include <QWidget>

// Types text into w key by key, as a user would (characters beyond ASCII too).
void typeText(QWidget *w, const QString &text);

// Gives w the focus and presses Enter on it.
void pressEnter(QWidget *w);

// Empties e, then types text into it.
void retype(QLineEdit *e, const QString &text);

// The child of w with the object name; nullptr when there is none (or no w).
template <typename T> T *child(QWidget *w, const char *name) {
    return w ? w->findChild<T *>(QString::fromLatin1(name)) : nullptr;
}
