#pragma once
// Small helpers that work a window's controls as its user would.
#include <QLineEdit>
#include <QString>
#include <QWidget>

class QComboBox;

// Types text into w key by key, as a user would (characters beyond ASCII too).
void typeText(QWidget *w, const QString &text);

// Gives w the focus and presses Enter on it.
void pressEnter(QWidget *w);

// Enters combo as a user does (the window made active, the focus given by Tab), then chooses
// item from its drop-down list: with the keyboard (Alt+Down, Down to the item, Enter) or with
// the mouse (a click opens the list, a click on the item). The box's text afterwards.
QString chooseByKeyboard(QComboBox *combo, const QString &item);
// Enters combo as chooseByKeyboard does, without choosing (its list is read on entry).
void enterBox(QComboBox *combo);
QString chooseByMouse(QComboBox *combo, const QString &item);

// Empties e, then types text into it.
void retype(QLineEdit *e, const QString &text);

// The child of w with the object name; nullptr when there is none (or no w).
template <typename T> T *child(QWidget *w, const char *name) {
    return w ? w->findChild<T *>(QString::fromLatin1(name)) : nullptr;
}
