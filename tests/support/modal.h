#pragma once
// Driving the modal windows that the code under test opens with exec().
//
// exec() returns only once its window closes, so a test arranges beforehand what is to be done
// with the window, then makes the call that opens it. Two ways:
//
//   whenModal<Dialog>(fn)      one shot: fn runs on the modal window that is up as soon as the
//                              event loop turns, which is the one the next exec() opened.
//   ModalWatch<Dialog> watch(fn)  scoped: while it lives it keeps looking for a modal Dialog
//                              that was not up when it was made, and runs fn once on the first.
//
// Both make sure a test never hangs: a window fn leaves open is rejected (or closed), and
// whenModal closes a modal window of another class than the one the test expects. A modal
// window that is no QDialog is driven as whenModal<QWidget>.
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <functional>

// Closes w as its user would give up on it: reject() for a dialog, close() for any other window.
void dismissModal(QWidget *w);

// Runs what the code under test left queued (posted events, zero-delay timers, and what those
// queue in turn), so that a window they would open has opened: what a test waits for before it
// checks that none did. Never waits out a fixed time.
void settleEvents();

// How long whenModal leaves a window open after fn before it rejects it. fn may close its window
// through something that finishes later (a double-click, a queued signal), so the check waits.
constexpr int kModalSafetyDelayMs = 3000;

namespace modaldetail {
// Marks w as driven by one more whenModal; the mark tells a later safety check whether the
// window it looks at is still the same opening or has been opened again since.
int nextTurn(QWidget *w);
int currentTurn(const QWidget *w);
// Dismisses w, which the test's fn left open, and says so in the test's output.
void dismissLeftOpen(QWidget *w);
// T itself, in a form the compiler does not deduce T from: `ModalWatch watch(fn)` then takes the
// default class instead of failing to deduce it from a lambda.
template <class T> struct same { using type = T; };
} // namespace modaldetail

// Runs fn on the modal window of class Dialog that the next exec() opens; *seen (when given)
// tells whether it came. Another modal window is closed at once so that the test goes on (and
// fails on its checks) instead of hanging; a Dialog that fn leaves open is rejected after
// kModalSafetyDelayMs, with a warning in the test's output.
template <class Dialog> void whenModal(std::function<void(Dialog *)> fn, bool *seen = nullptr) {
    QTimer::singleShot(0, [fn = std::move(fn), seen] {
        QWidget *modal = QApplication::activeModalWidget();
        auto *dlg = dynamic_cast<Dialog *>(modal);
        if (seen)
            *seen = dlg != nullptr;
        if (!dlg) {
            if (modal)
                dismissModal(modal);
            return;
        }
        const int turn = modaldetail::nextTurn(dlg);
        fn(dlg);
        QTimer::singleShot(kModalSafetyDelayMs, dlg, [dlg, turn] {
            if (dlg->isVisible() && modaldetail::currentTurn(dlg) == turn)
                modaldetail::dismissLeftOpen(dlg);
        });
    });
}

// While it lives, looks every 10 ms for a modal window of class Dialog that was not the modal
// window when the watch was made, runs fn once on the first one, then rejects it if fn left it
// open. opened() tells whether one came. Modal windows of other classes are left alone, so that
// a watch can wait for a window that opens behind another one the test drives.
template <class Dialog = QDialog> class ModalWatch {
public:
    explicit ModalWatch(std::function<void(typename modaldetail::same<Dialog>::type *)> fn)
        : m_before(QApplication::activeModalWidget()) {
        QObject::connect(&m_timer, &QTimer::timeout, [this, fn = std::move(fn)] {
            QWidget *modal = QApplication::activeModalWidget();
            auto *dlg = dynamic_cast<Dialog *>(modal);
            if (!dlg || modal == m_before)
                return;
            m_timer.stop();
            m_opened = true;
            fn(dlg);
            if (dlg->isVisible())
                dismissModal(dlg);
        });
        m_timer.start(10);
    }
    ModalWatch(const ModalWatch &) = delete;
    ModalWatch &operator=(const ModalWatch &) = delete;

    bool opened() const { return m_opened; }

private:
    QTimer m_timer;
    QWidget *m_before;
    bool m_opened = false;
};
