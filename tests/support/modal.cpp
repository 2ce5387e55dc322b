#include "modal.h"

#include <QDialog>
#include <QVariant>
#include <QtGlobal>

void dismissModal(QWidget *w) {
    if (auto *dlg = qobject_cast<QDialog *>(w))
        dlg->reject();
    else
        w->close();
}

namespace modaldetail {

// The property that counts how often whenModal has taken a window in hand.
static const char kTurnProperty[] = "_whenModalTurn";

int nextTurn(QWidget *w) {
    const int turn = w->property(kTurnProperty).toInt() + 1;
    w->setProperty(kTurnProperty, turn);
    return turn;
}

int currentTurn(const QWidget *w) {
    return w->property(kTurnProperty).toInt();
}

void dismissLeftOpen(QWidget *w) {
    qWarning("modal window %s (\"%s\") left open by the test: dismissed", w->metaObject()->className(),
             qPrintable(w->windowTitle()));
    dismissModal(w);
}

} // namespace modaldetail

void settleEvents() {
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}
