#pragma once
// Works the server form TDlgConnect of the code under test as its user would.
#include "app/connectdialog.h"
#include "support/widgets.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>
#include <QQueue>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <functional>

// While it lives, takes every TDlgConnect that opens modally in hand once: the next of steps
// runs on it, or, when none is left, the default step: "浏览…" (the scripted responder answers
// the file dialog) and 连接 when a file was chosen, 取消 otherwise. A form a step leaves open is
// cancelled, and so is every form after the twentieth, so that a test never hangs.
class ConnectFormDriver {
public:
    using Step = std::function<void(TDlgConnect *)>;
    QQueue<Step> steps;
    int opened = 0; // forms taken in hand

    ConnectFormDriver() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *dlg = qobject_cast<TDlgConnect *>(QApplication::activeModalWidget());
            if (!dlg || dlg->property("_driven").toBool())
                return;
            dlg->setProperty("_driven", true);
            if (++opened > kMostForms) { // a loop the test did not expect: end it
                dlg->reject();
                return;
            }
            const Step step = steps.isEmpty() ? Step(browseOrCancel) : steps.dequeue();
            QPointer<TDlgConnect> alive(dlg);
            step(dlg);
            if (alive && dlg->isVisible())
                dlg->reject();
        });
        m_timer.start(10);
    }
    ConnectFormDriver(const ConnectFormDriver &) = delete;
    ConnectFormDriver &operator=(const ConnectFormDriver &) = delete;

    // The form's OK button (连接, or 复制 for a copy).
    static void confirm(TDlgConnect *dlg) {
        child<QDialogButtonBox>(dlg, "buttons")->button(QDialogButtonBox::Ok)->click();
    }
    // Looks for a file, and connects when one was chosen.
    static void browseOrCancel(TDlgConnect *dlg) {
        child<QLineEdit>(dlg, "edFile")->clear();
        child<QPushButton>(dlg, "btnBrowse")->click();
        if (!dlg->fileName().isEmpty())
            confirm(dlg);
    }
    // Types settings into the server side, as a user would.
    static void typeServer(TDlgConnect *dlg, const Database::ServerSettings &s) {
        retype(child<QLineEdit>(dlg, "edHost"), s.host);
        QLineEdit *port = child<QSpinBox>(dlg, "spPort")->findChild<QLineEdit *>();
        retype(port, QString::number(s.port));
        retype(child<QLineEdit>(dlg, "edDatabase"), s.database);
        retype(child<QLineEdit>(dlg, "edUser"), s.user);
        retype(child<QLineEdit>(dlg, "edPassword"), s.password);
    }

private:
    static constexpr int kMostForms = 20;
    QTimer m_timer;
};
