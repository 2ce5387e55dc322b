#include "widgets.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QStackedWidget>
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

namespace {

// Shows the pages of tabs and stacks that hold w.
void reveal(QWidget *w) {
    for (QWidget *page = w; page && page->parentWidget(); page = page->parentWidget())
        if (auto *stack = qobject_cast<QStackedWidget *>(page->parentWidget()))
            stack->setCurrentWidget(page);
}

// Makes the window of combo active and gives combo the focus as the Tab key would.
void enter(QComboBox *combo) {
    reveal(combo);
    QWidget *window = combo->window();
    window->show();
    QApplication::setActiveWindow(window);
    [&] { QVERIFY(QTest::qWaitForWindowActive(window)); }();
    combo->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
}

} // namespace

QString chooseByKeyboard(QComboBox *combo, const QString &item) {
    enter(combo);
    QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
    QAbstractItemView *view = combo->view();
    [&] { QTRY_VERIFY(view->isVisible()); }();
    const int target = combo->findText(item);
    QTest::keyClick(view, Qt::Key_Home);
    for (int i = 0; i < target; ++i)
        QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Return);
    [&] { QTRY_VERIFY(!view->isVisible()); }();
    QApplication::processEvents();
    return combo->currentText();
}

QString chooseByMouse(QComboBox *combo, const QString &item) {
    enter(combo);
    combo->showPopup();
    QAbstractItemView *view = combo->view();
    [&] { QTRY_VERIFY(view->isVisible()); }();
    const QModelIndex index = view->model()->index(combo->findText(item), combo->modelColumn());
    view->scrollTo(index);
    const QPoint at = view->visualRect(index).center();
    QTest::mouseMove(view->viewport(), at);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    [&] { QTRY_VERIFY(!view->isVisible()); }();
    QApplication::processEvents();
    return combo->currentText();
}

void enterBox(QComboBox *combo) {
    enter(combo);
}
