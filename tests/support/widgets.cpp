#include "widgets.h"

#include <QTest>

void typeText(QWidget *w, const QString &text) {
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

void retype(QLineEdit *e, const QString &text) {
    e->clear();
    typeText(e, text);
}

void pressEnter(QWidget *w) {
    w->setFocus();
    QTest::keyClick(w, Qt::Key_Return);
}
