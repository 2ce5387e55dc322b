#include "windowplacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void DispFormPos(QWidget *form, int kind) {
    if (!form)
        return;
    QScreen *screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect avail = screen->availableGeometry();
    // a window not sized yet takes the size its layout asks for
    if (!form->testAttribute(Qt::WA_Resized))
        form->adjustSize();
    QSize size = form->size();
    if (kind == 2) {
        // list windows take most of the screen, never less than their own minimum
        size = QSize(qMax(form->minimumWidth(), avail.width() * 9 / 10),
                     qMax(form->minimumHeight(), avail.height() * 9 / 10));
        form->resize(size.boundedTo(avail.size()));
        size = form->size();
    } else {
        size = size.boundedTo(avail.size());
        form->resize(size);
    }
    form->move(avail.x() + (avail.width() - size.width()) / 2,
               avail.y() + (avail.height() - size.height()) / 2);
}

void CentreOnOwner(QWidget *form) {
    QWidget *owner = form->parentWidget() ? form->parentWidget()->window() : nullptr;
    if (!owner || !owner->isVisible()) {
        DispFormPos(form, PlaceDialog);
        return;
    }
    // centred at the size it will show at: one not sized yet takes its layout's size when shown
    if (!form->testAttribute(Qt::WA_Resized))
        form->adjustSize();
    const QRect frame = owner->frameGeometry();
    form->move(frame.center() - QPoint(form->width() / 2, form->height() / 2));
    KeepInsideScreen(form);
}

void KeepInsideScreen(QWidget *form) {
    if (!form)
        return;
    QScreen *screen = QGuiApplication::screenAt(form->frameGeometry().center());
    if (!screen)
        screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect avail = screen->availableGeometry();
    QRect frame = form->frameGeometry();
    const QSize decoration = frame.size() - form->size(); // title bar and borders, once known
    const QSize room = avail.size() - decoration;
    if (form->width() > room.width() || form->height() > room.height()) {
        form->resize(form->size().boundedTo(room));
        frame = form->frameGeometry();
    }
    const int x = qBound(avail.left(), frame.left(), qMax(avail.left(), avail.right() + 1 - frame.width()));
    const int y = qBound(avail.top(), frame.top(), qMax(avail.top(), avail.bottom() + 1 - frame.height()));
    if (x != frame.left() || y != frame.top())
        form->move(x, y);
}
