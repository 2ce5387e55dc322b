#include "editdialog.h"

#include "dbaccess.h"
#include "dberror.h"
#include "waitcursor.h"

#include "database.h"
#include "enternavigation.h"
#include "messages.h"
#include "permission.h"
#include "transaction.h"
#include "windowplacement.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QPushButton>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton *navButton(QWidget *parent, const char *icon, const char *tip) {
    auto *b = new QToolButton(parent);
    b->setIcon(QIcon::fromTheme(QString::fromLatin1(icon)));
    b->setToolTip(QString::fromUtf8(tip));
    b->setText(QString::fromUtf8(tip));
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

NeighbourSource NeighbourSource::fromIds(const QList<qint64> &ids) {
    return {[ids] { return int(ids.size()); }, [ids](int row) { return ids.value(row, -1); }};
}

TEditDialog::TEditDialog(const QString &recordName, QWidget *parent)
    : QDialog(parent), m_recordName(recordName), m_body(new QWidget(this)) {
    auto *bar = new QWidget(this);
    m_continuous = new QCheckBox(QStringLiteral("连续新增"), bar);
    m_continuous->setChecked(true);
    m_navigator = new QWidget(bar);
    m_first = navButton(m_navigator, "go-first", "首项");
    m_prior = navButton(m_navigator, "go-previous", "前项");
    m_next = navButton(m_navigator, "go-next", "后项");
    m_last = navButton(m_navigator, "go-last", "末项");
    auto *nav = new QHBoxLayout(m_navigator);
    nav->setContentsMargins(0, 0, 0, 0);
    nav->setSpacing(0);
    for (QToolButton *b : {m_first, m_prior, m_next, m_last})
        nav->addWidget(b);
    m_ok = new QPushButton(QIcon::fromTheme(QStringLiteral("dialog-ok")), QStringLiteral("确定"), bar);
    m_cancel =
        new QPushButton(QIcon::fromTheme(QStringLiteral("dialog-cancel")), QStringLiteral("取消"), bar);
    // Enter moves between the fields; it never presses a button the focus is not on.
    for (QPushButton *b : {m_ok, m_cancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->addWidget(m_continuous);
    barLayout->addWidget(m_navigator);
    barLayout->addStretch(1);
    barLayout->addWidget(m_ok);
    barLayout->addWidget(m_cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_body, 1);
    layout->addWidget(bar);

    connect(m_ok, &QPushButton::clicked, this, [this] { saveRecord(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_first, &QToolButton::clicked, this, &TEditDialog::goFirst);
    connect(m_prior, &QToolButton::clicked, this, &TEditDialog::goPrior);
    connect(m_next, &QToolButton::clicked, this, &TEditDialog::goNext);
    connect(m_last, &QToolButton::clicked, this, &TEditDialog::goLast);

    new DialogKeyFilter(this, [this](QWidget *focus, QKeyEvent *event) { return handleKey(focus, event); });
    m_navigator->hide();
    setWindowTitle(m_recordName + QStringLiteral(" - 新增"));
    updateOkButton();
}

TEditDialog::~TEditDialog() = default;

void TEditDialog::setAddMode() {
    m_mode = Mode::Add;
    m_rows = NeighbourSource();
    m_index = -1;
    m_currentId = -1;
    setWindowTitle(m_recordName + QStringLiteral(" - 新增"));
    m_continuous->show();
    m_navigator->hide();
    updateOkButton();
    clearForNew();
    markUnmodified();
}

void TEditDialog::setEditMode(const QList<qint64> &ids, int index) {
    setEditMode(NeighbourSource::fromIds(ids), index);
}

void TEditDialog::setEditMode(const NeighbourSource &rows, int index) {
    m_mode = Mode::Edit;
    m_rows = rows;
    setWindowTitle(m_recordName + QStringLiteral(" - 修改"));
    m_continuous->hide();
    m_navigator->show();
    updateOkButton();
    m_index = -1;
    m_currentId = -1;
    moveTo(qBound(0, index, qMax(0, rowCount() - 1)));
}

int TEditDialog::rowCount() const {
    return m_mode == Mode::Edit && m_rows.count ? m_rows.count() : 0;
}

qint64 TEditDialog::currentId() const {
    return m_mode == Mode::Edit && m_index >= 0 ? m_currentId : -1;
}

void TEditDialog::moveTo(int index) {
    if (index < 0 || index >= rowCount() || index == m_index || (m_index >= 0 && !mayDiscard())) {
        updateNavigator();
        return;
    }
    const qint64 id = m_rows.keyAt ? m_rows.keyAt(index) : -1;
    if (id >= 0) {
        m_index = index;
        m_currentId = id;
        loadRecord(id);
        markUnmodified();
    }
    updateNavigator();
}

void TEditDialog::updateNavigator() {
    const int count = rowCount();
    const bool rows = m_mode == Mode::Edit && m_index >= 0 && count > 0;
    const bool atFirst = !rows || m_index == 0;
    const bool atLast = !rows || m_index >= count - 1;
    m_first->setEnabled(!atFirst);
    m_prior->setEnabled(!atFirst);
    m_next->setEnabled(!atLast);
    m_last->setEnabled(!atLast);
}

void TEditDialog::goFirst() {
    moveTo(0);
}

void TEditDialog::goPrior() {
    moveTo(m_index - 1);
}

void TEditDialog::goNext() {
    moveTo(m_index + 1);
}

void TEditDialog::goLast() {
    moveTo(rowCount() - 1);
}

bool TEditDialog::maySave() const {
    return session().may(m_mode == Mode::Add ? Permission::New : Permission::Edit);
}

void TEditDialog::updateOkButton() {
    m_ok->setEnabled(maySave());
}

int TEditDialog::exec() {
    if (m_mode == Mode::Add && !requirePermission(Permission::New))
        return QDialog::Rejected;
    return QDialog::exec();
}

bool TEditDialog::saveRecord() {
    if (!requirePermission(m_mode == Mode::Add ? Permission::New : Permission::Edit))
        return false;
    if (!validate())
        return false;
    qint64 id = kSaveFailed;
    DbError why;
    {
        WaitCursor wait;
        Db::clearLastError();
        Transaction t(Database::db());
        if (t.active()) {
            id = save(t);
            if (id >= 0 && !t.commit())
                id = kSaveFailed;
        }
        // the transaction's own error, else that of the statement that failed inside save()
        why = t.error().isError() ? t.error() : Db::lastError();
        if (id < 0)
            t.rollback();
    }
    if (id < 0) {
        if (id == kSaveRefused)
            return false;
        if (why.kind == DbError::Stale && m_mode == Mode::Edit) {
            // another workstation saved this record first: show its version if the user wants
            if (ShowMess(dbErrorText(QStringLiteral("保存失败！"), why) +
                             QStringLiteral("\n\n是否重新读取这条记录？（窗口中的修改将被放弃）"),
                         MsgQuestion, why.details()) == MsgYes) {
                loadRecord(currentId());
                markUnmodified();
            }
        } else {
            ShowSaveError(why);
        }
        return false;
    }
    m_savedId = id;
    ++m_saveCount;
    emit recordSaved(id);
    if (m_mode == Mode::Add && m_continuous->isChecked()) {
        clearForNew();
        markUnmodified();
        focusFirstField();
    } else {
        accept();
    }
    return true;
}

bool TEditDialog::mayDiscard() {
    if (!isModified())
        return true;
    const QString question = m_mode == Mode::Add
                                 ? QStringLiteral("新增的%1还没有保存，真的要放弃吗？").arg(m_recordName)
                                 : QStringLiteral("%1的修改还没有保存，真的要放弃吗？").arg(m_recordName);
    return ShowMess(question, MsgQuestion) == MsgYes;
}

void TEditDialog::reject() {
    if (isVisible() && !mayDiscard())
        return;
    QDialog::reject();
}

void TEditDialog::focusFirstField() {
    for (QWidget *w = m_body->nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (!m_body->isAncestorOf(w) || w->focusProxy() || (w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus)
            continue;
        if (w->isVisibleTo(this) && w->isEnabled()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

bool TEditDialog::enterKey(QWidget *) {
    return false;
}

void TEditDialog::showEvent(QShowEvent *event) {
    // the fields of the derived dialog come first in Tab order, then 确定, 取消, 连续新增
    moveToEndOfTabOrder(this, {m_ok, m_cancel, m_continuous});
    QDialog::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        KeepInsideScreen(this);
        markUnmodified(); // the form as the dialog opens it
        focusFirstField();
    }
}

bool TEditDialog::handleKey(QWidget *focus, QKeyEvent *event) {
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::ControlModifier && event->key() == Qt::Key_S) {
        if (m_ok->isVisible() && !maySave())
            saveRecord(); // refused with the message
        else if (m_ok->isVisible() && m_ok->isEnabled())
            m_ok->click();
        return true;
    }
    if (mods != Qt::NoModifier)
        return false;
    if (event->key() == Qt::Key_Escape) {
        m_cancel->click();
        return true;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return enterKey(focus);
    return false;
}

bool TEditDialog::execSql(const QString &sql, const QVariantList &binds) {
    return Db::exec(sql, binds).ok;
}

qint64 TEditDialog::insertSql(const QString &sql, const QVariantList &binds) {
    const Db::Result r = Db::insert(sql, binds);
    if (!r.ok)
        return kSaveFailed;
    return r.lastInsertId.isValid() ? r.lastInsertId.toLongLong() : kSaveFailed;
}
