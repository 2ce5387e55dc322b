#pragma once
#include <QPointer>
#include <QString>

#include "waitcursor.h"

class QProgressDialog;
class QWidget;

// Long work on the window thread: the wait cursor at once and, when the work lasts, a modal
// progress dialog with "取消". Each step lets the windows repaint and reads the cancel button,
// so a long report or export never freezes the program. Without a GUI it only counts.
//
//     LongTask task(QStringLiteral("正在排版报表..."), this);
//     task.setRange(pages);
//     for (int i = 0; i < pages; ++i)
//         if (!task.step(i))
//             return; // cancelled
class LongTask {
public:
    explicit LongTask(const QString &label, QWidget *parent = nullptr);
    ~LongTask();
    LongTask(const LongTask &) = delete;
    LongTask &operator=(const LongTask &) = delete;

    // A new stage: its text and the number of steps (0: no count, the bar only shows activity).
    void setStage(const QString &label, int maximum = 0);
    // Reports that value steps of the stage are done; false once the user has cancelled.
    bool step(int value);
    // Lets the windows repaint between two pieces of work; false once the user has cancelled.
    bool keepGoing();
    bool cancelled() const;
    // The progress dialog (nullptr before it is shown or without a GUI).
    QProgressDialog *dialog() const;

    // How long work may run before the dialog appears, in milliseconds (tests set 0).
    static void setShowDelay(int ms);

private:
    void ensureDialog();
    void pump(bool force);

    WaitCursor m_wait;
    QPointer<QProgressDialog> m_dialog;
    QWidget *m_parent = nullptr;
    QString m_label;
    int m_maximum = 0;
    int m_value = 0;
    bool m_cancelled = false;
    bool m_gui = false;
    qint64 m_started = 0;
    qint64 m_lastPump = 0;
};
