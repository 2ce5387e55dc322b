/*
 * Routes every prompt of the program to real Qt dialogs unless another Prompter has been
 * installed. prompter() hands out the installed one, or else the file-level DialogPrompter.
 * setPrompter swaps it without taking ownership, so a test installs its responder before the code
 * under test runs and passes nullptr afterwards to get the dialogs back.
 */
#include "prompter.h"

#include "messages.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

// The real-dialog responder: message boxes, file and folder pickers and input boxes, each shown
// modally and answered before the call returns.
class DialogPrompter : public Prompter {
public:
    // The box's parent is whatever window is active at the moment of the call. Kinds other than
    // the three named ones fall to the information icon and its default caption.
    int message(const QString &text, int kind, const QString &caption, const QString &details) override {
        QMessageBox box(QApplication::activeWindow());
        box.setText(text);
        if (!details.isEmpty())
            box.setDetailedText(details);
        switch (kind) {
        case MsgQuestion:
            box.setIcon(QMessageBox::Question);
            box.setWindowTitle(caption.isEmpty() ? QStringLiteral("询问") : caption);
            break;
        case MsgWarning:
            box.setIcon(QMessageBox::Warning);
            box.setWindowTitle(caption.isEmpty() ? QStringLiteral("警告") : caption);
            break;
        case MsgError:
            box.setIcon(QMessageBox::Critical);
            box.setWindowTitle(caption.isEmpty() ? QStringLiteral("错误") : caption);
            break;
        default:
            box.setIcon(QMessageBox::Information);
            box.setWindowTitle(caption.isEmpty() ? QStringLiteral("提示") : caption);
            break;
        }
        // A question gets exactly two buttons and returns MsgYes only for the yes button; every
        // other kind gets one button and returns 1 however the box is closed.
        if (kind == MsgQuestion) {
            QPushButton *yes = box.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
            QPushButton *no = box.addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
            box.setDefaultButton(yes);
            // With no as the escape button, Esc or closing the window also answers MsgNo.
            box.setEscapeButton(no);
            box.exec();
            return box.clickedButton() == yes ? MsgYes : MsgNo;
        }
        box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
        box.exec();
        return 1;
    }

    QString openFileName(QWidget *parent, const QString &title, const QString &dir,
                         const QString &filter) override {
        return QFileDialog::getOpenFileName(parent, title, dir, filter);
    }

    QString saveFileName(QWidget *parent, const QString &title, const QString &fileName,
                         const QString &filter, int *filterIndex) override {
        // The 1-based filterIndex picks the filter shown first. For "Text (*.txt);;CSV (*.csv)"
        // and *filterIndex 2, the dialog opens on "CSV (*.csv)"; an index out of range leaves the
        // choice to the dialog.
        const QStringList filters = filter.split(QStringLiteral(";;"));
        QString selected;
        if (filterIndex && *filterIndex >= 1 && *filterIndex <= filters.size())
            selected = filters.at(*filterIndex - 1);
        const QString name = QFileDialog::getSaveFileName(parent, title, fileName, filter, &selected);
        // Only a confirmed save writes the index back: if the user switches to the first filter,
        // indexOf gives 0 and *filterIndex becomes 1. A cancel leaves the caller's index as it
        // was.
        if (filterIndex && !name.isEmpty())
            *filterIndex = filters.indexOf(selected) + 1;
        return name;
    }

    QString existingDirectory(QWidget *parent, const QString &title, const QString &dir) override {
        return QFileDialog::getExistingDirectory(parent, title, dir);
    }

    bool inputText(QWidget *parent, const QString &title, const QString &label, QString *value) override {
        bool ok = false;
        // The caller's text is offered for editing; *value changes only when the user presses OK.
        const QString v = QInputDialog::getText(parent, title, label, QLineEdit::Normal, *value, &ok);
        if (ok)
            *value = v;
        return ok;
    }
    bool inputPassword(QWidget *parent, const QString &title, const QString &label, QString *value) override {
        bool ok = false;
        // The password box always opens empty, whatever *value held, and *value changes only on
        // OK.
        const QString v = QInputDialog::getText(parent, title, label, QLineEdit::Password, QString(), &ok);
        if (ok)
            *value = v;
        return ok;
    }
};

DialogPrompter g_dialogs;
// The installed responder, not owned; nullptr means the dialogs above.
Prompter *g_current = nullptr;

} // namespace

Prompter &prompter() {
    return g_current ? *g_current : g_dialogs;
}

void setPrompter(Prompter *p) {
    g_current = p;
}
