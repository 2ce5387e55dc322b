/*
 * Runs long work on the GUI thread with a progress dialog that appears only after the work has
 * lasted g_showDelay milliseconds. step stores progress and pumps events at most every kPumpMs,
 * while setStage and keepGoing pump at once. pump creates the dialog lazily, only when a
 * QApplication exists, updates its bar and turns a cancel into the lasting m_cancelled flag. The
 * destructor hides and deletes the dialog.
 */
#include "longtask.h"

#include <QApplication>
#include <QDateTime>
#include <QProgressDialog>

namespace {

// Defaults to 600 ms; setShowDelay clamps negative values to 0, and 0 makes the constructor show
// the dialog at once.
int g_showDelay = 600;
// Events are processed at most this often while steps come faster.
constexpr qint64 kPumpMs = 40;

qint64 nowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

void LongTask::setShowDelay(int ms) {
    g_showDelay = qMax(0, ms);
}

LongTask::LongTask(const QString &label, QWidget *parent)
    : m_parent(parent), m_label(label), m_gui(qobject_cast<QApplication *>(QCoreApplication::instance())),
      m_started(nowMs()) {
    if (g_showDelay == 0)
        ensureDialog();
}

LongTask::~LongTask() {
    // m_dialog is a QPointer, so a dialog already deleted elsewhere is skipped.
    if (m_dialog) {
        m_dialog->hide();
        delete m_dialog;
    }
}

void LongTask::ensureDialog() {
    if (!m_gui || m_dialog)
        return;
    auto *dlg = new QProgressDialog(m_parent);
    dlg->setWindowTitle(QStringLiteral("请稍候"));
    dlg->setLabelText(m_label);
    dlg->setCancelButtonText(QStringLiteral("取消"));
    dlg->setWindowModality(Qt::ApplicationModal);
    // Reaching the maximum neither hides nor resets the dialog partway through a task.
    dlg->setAutoClose(false);
    dlg->setAutoReset(false);
    dlg->setMinimumDuration(0);
    dlg->setMinimumWidth(360);
    dlg->setRange(0, m_maximum);
    dlg->setValue(qMin(m_value, m_maximum));
    // the dialog's own cursor, so that "取消" looks clickable under the wait cursor
    dlg->setCursor(Qt::ArrowCursor);
    QObject::connect(dlg, &QProgressDialog::canceled, dlg, [this] { m_cancelled = true; });
    m_dialog = dlg;
    dlg->show();
}

void LongTask::setStage(const QString &label, int maximum) {
    m_label = label;
    m_maximum = qMax(0, maximum);
    m_value = 0;
    if (m_dialog) {
        m_dialog->setLabelText(label);
        m_dialog->setRange(0, m_maximum);
        m_dialog->setValue(0);
    }
    pump(true);
}

bool LongTask::step(int value) {
    m_value = value;
    pump(false);
    return !m_cancelled;
}

bool LongTask::keepGoing() {
    pump(true);
    return !m_cancelled;
}

bool LongTask::cancelled() const {
    return m_cancelled || (m_dialog && m_dialog->wasCanceled());
}

QProgressDialog *LongTask::dialog() const {
    return m_dialog;
}

void LongTask::pump(bool force) {
    if (!m_gui)
        return;
    const qint64 now = nowMs();
    // Example: steps 10 ms apart process events on about every fourth call.
    if (!force && now - m_lastPump < kPumpMs)
        return;
    m_lastPump = now;
    if (!m_dialog && now - m_started >= g_showDelay)
        ensureDialog();
    // With maximum 0 the range stays 0..0, a busy bar, and the value is left alone.
    if (m_dialog && m_maximum > 0)
        m_dialog->setValue(qBound(0, m_value, m_maximum));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (m_dialog && m_dialog->wasCanceled())
        m_cancelled = true;
}
