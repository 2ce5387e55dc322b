/*
 * Lists the rows of a derived window's query in a DBGridEh, under a tool bar of eleven commands
 * built in the order of the Command enum, and keeps their enabled state, the record count and a
 * note about saved but unlisted records in step with the grid. Control comes in through the tool
 * bar actions, handleKey, grid double-clicks and the database reconnect signal; keys and
 * double-clicks go through triggerCommand, which checks visibility and permission before firing an
 * action. The list first opens from showEvent, and every reopen runs through refreshList, which
 * calls openRows, restores the selection by key or position, and updates the count and commands.
 * Rows are found by their m_keyField value, through rowOfId, which fetches more rows as needed, or
 * keyAtRow, which queries one row past what the grid has read.
 */
#include "listwindow.h"
#include "waitcursor.h"

#include "database.h"
#include "dbaccess.h"
#include "dberror.h"
#include "dbgrid.h"
#include "editdialog.h"
#include "enternavigation.h"
#include "gridexport.h"
#include "messages.h"
#include "permission.h"
#include "prompter.h"
#include "windowplacement.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One tool bar entry: its caption, read as UTF-8, and the theme icon name passed to
// QIcon::fromTheme.
struct CommandDef {
    const char *text;
    const char *icon;
};

// Indexed by Command, so the entries must stay in the enum's order, and a new command needs an
// entry here.
const CommandDef kCommands[TListWindow::CommandCount] = {
    {"新增", "list-add"},        {"修改", "document-edit"},    {"删除", "edit-delete"},
    {"首项", "go-first"},        {"前项", "go-previous"},      {"后项", "go-next"},
    {"末项", "go-last"},         {"打印", "document-print"},   {"设置", "configure"},
    {"输出", "document-export"}, {"退出", "application-exit"},
};

} // namespace

TListWindow::TListWindow(const QString &caption, QWidget *parent)
    : QDialog(parent), m_grid(new DBGridEh(this)), m_toolBar(new QToolBar(this)),
      m_filterArea(new QWidget(this)), m_sideArea(new QWidget(this)),
      m_splitter(new QSplitter(Qt::Horizontal, this)), m_statusBar(new QStatusBar(this)),
      m_countCaption(QStringLiteral("记录数：")), m_keyField(QStringLiteral("F_ID")) {
    setWindowTitle(caption);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    resize(1016, 711);

    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolBar->setMovable(false);
    m_toolBar->setIconSize(QSize(24, 24));
    // Separators before First, Print and Exit split the bar into four groups: editing, navigation,
    // report and export, and exit.
    for (int c = 0; c < CommandCount; ++c) {
        if (c == First || c == Print || c == Exit)
            m_toolBar->addSeparator();
        QAction *a = m_toolBar->addAction(QIcon::fromTheme(QString::fromLatin1(kCommands[c].icon)),
                                          QString::fromUtf8(kCommands[c].text));
        // The command is captured by value, so each action's lambda dispatches its own command;
        // m_actions receives the actions in the same order, which is what action(command) indexes.
        const auto command = static_cast<Command>(c);
        connect(a, &QAction::triggered, this, [this, command] {
            switch (command) {
            case New:
                newRecord();
                break;
            case Edit:
                editCurrent();
                break;
            case Delete:
                deleteCurrent();
                break;
            case First:
                goFirst();
                break;
            case Prior:
                goPrior();
                break;
            case Next:
                goNext();
                break;
            case Last:
                goLast();
                break;
            case Print:
                printList();
                break;
            case Design:
                // Design is checked here and again in designReport; the other editing commands
                // check permission inside newRecord, editCurrent and deleteCurrent.
                if (requirePermission(Permission::Design))
                    designReport();
                break;
            case Export:
                exportList();
                break;
            case Exit:
                reject();
                break;
            // Not a real command; listed so that the switch covers every enumerator.
            case CommandCount:
                break;
            }
        });
        m_actions << a;
    }

    // The side area starts hidden but already sits at splitter index 0 with stretch 0, so showing
    // it later takes only its own width and the grid keeps the extra space.
    m_sideArea->hide();
    m_splitter->addWidget(m_sideArea);
    m_splitter->addWidget(m_grid);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setChildrenCollapsible(false);

    // Only the last panel stretches (factor 1) and is right-aligned; panel 2 holds the count
    // through countLabel.
    const int widths[] = {150, 150, 100, 50};
    for (int i = 0; i < 4; ++i) {
        auto *panel = new QLabel(m_statusBar);
        panel->setMinimumWidth(widths[i]);
        if (i == 3)
            panel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_statusBar->addWidget(panel, i == 3 ? 1 : 0);
        m_panels << panel;
    }
    m_statusBar->setSizeGripEnabled(false);
    // the note of a record saved outside what the list shows
    m_hiddenNote = new QWidget(m_statusBar);
    m_hiddenNote->setObjectName(QStringLiteral("hiddenNote"));
    auto *noteRow = new QHBoxLayout(m_hiddenNote);
    noteRow->setContentsMargins(0, 0, 0, 0);
    auto *noteText = new QLabel(
        QStringLiteral("刚保存的记录不在当前列出的范围内（例如日期在所选期间之外）。"), m_hiddenNote);
    noteText->setStyleSheet(QStringLiteral("color: #a05a00"));
    m_revealButton = new QPushButton(QStringLiteral("显示该记录"), m_hiddenNote);
    m_revealButton->setObjectName(QStringLiteral("btnReveal"));
    m_revealButton->setAutoDefault(false);
    noteRow->addWidget(noteText);
    noteRow->addWidget(m_revealButton);
    m_statusBar->addPermanentWidget(m_hiddenNote);
    m_hiddenNote->hide();
    connect(m_revealButton, &QPushButton::clicked, this, [this] {
        // The id is copied first because revealRecord may reopen the list, and refreshList resets
        // m_hiddenId to -1. The note is hidden here only when the reveal succeeded.
        const qint64 id = m_hiddenId;
        if (id >= 0 && revealRecord(id))
            m_hiddenNote->hide();
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_filterArea);
    layout->addWidget(m_splitter, 1);
    layout->addWidget(m_statusBar);

    m_grid->setRowSelect(true);
    connect(m_grid, &DBGridEh::currentRowChanged, this, [this] { updateCommands(); });
    // after a lost connection came back (queued: the message that reconnected has closed first)
    connect(Database::events(), &DatabaseEvents::reconnected, this, &TListWindow::afterReconnect,
            Qt::QueuedConnection);
    // Rows fetched later, or a reset, change whether the current row is the last one, so the
    // commands are recomputed on both.
    connect(m_grid->gridModel(), &QAbstractItemModel::rowsInserted, this, [this] { updateCommands(); });
    connect(m_grid->gridModel(), &QAbstractItemModel::modelReset, this, [this] { updateCommands(); });
    // A double-click goes through triggerCommand, so a hidden Edit or a missing permission is
    // handled exactly as Ctrl+E is.
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { triggerCommand(Edit); });

    new DialogKeyFilter(this, [this](QWidget *focus, QKeyEvent *event) { return handleKey(focus, event); });
    // The initial state, before any query: with no current row, all four navigation commands start
    // disabled.
    updateCommands();
    updateCount();
}

TListWindow::~TListWindow() = default;

QLabel *TListWindow::statusPanel(int index) const {
    // QList::value gives nullptr for an index outside 0..3 instead of asserting.
    return m_panels.value(index);
}

void TListWindow::setSideAreaVisible(bool on) {
    m_sideArea->setVisible(on);
}

void TListWindow::setCommandVisible(Command command, bool visible) {
    action(command)->setVisible(visible);
}

void TListWindow::setCommandMenu(Command command, QMenu *menu) {
    action(command)->setMenu(menu);
    // Only a QToolButton can show the split arrow; MenuButtonPopup keeps a click on the button for
    // the command and puts the menu on the arrow.
    if (auto *b = qobject_cast<QToolButton *>(m_toolBar->widgetForAction(action(command))))
        b->setPopupMode(QToolButton::MenuButtonPopup);
}

void TListWindow::setCommandText(Command command, const QString &text) {
    action(command)->setText(text);
}

QAction *TListWindow::addCommand(const QString &text, const QString &iconName, Command before) {
    auto *a = new QAction(QIcon::fromTheme(iconName), text, this);
    // The new action is not added to m_actions, so action(), updateCommands and the keys know
    // nothing of it; the caller connects it and enables it.
    m_toolBar->insertAction(action(before), a);
    return a;
}

void TListWindow::setCountCaption(const QString &caption) {
    m_countCaption = caption;
    updateCount();
}

void TListWindow::setReportTemplate(const QString &name, const QStringList &variables) {
    m_reportTemplate = name;
    m_reportVariables = variables;
}

// --- the list --------------------------------------------------------------------------------

SqlPart TListWindow::deptCondition(const QString &column) {
    return deptRestriction(column);
}

void TListWindow::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // m_opened makes this run once, so later shows after a hide neither reopen nor reset the list;
    // afterReconnect also waits for it.
    if (!m_opened) {
        m_opened = true;
        // the window's filter boxes come first in Tab order, the grid last
        moveToEndOfTabOrder(this, {m_grid});
        openList();
    }
}

void TListWindow::openList() {
    if (!m_layoutKey.isEmpty())
        m_grid->loadLayout(m_layoutKey);
    refreshList();
}

bool TListWindow::refreshList(qint64 keepId) {
    m_hiddenNote->hide();
    // A reopen clears any pending hidden-record note; runEditDialog sets it again after this
    // returns when the saved record is still unlisted.
    m_hiddenId = -1;
    const int oldRow = m_grid->currentRow();
    bool ok = false;
    {
        WaitCursor wait;
        ok = openRows();
        if (ok && m_grid->rowCount() > 0) {
            // Selection order: the row with keepId if it is listed, otherwise the old position
            // clamped to the last row, otherwise row 0. Example: old row 7, keepId -1 and 5 rows
            // after the query give row 4.
            int row = keepId >= 0 ? rowOfId(keepId) : -1;
            if (row < 0 && oldRow > 0) {
                m_grid->setCurrentRow(oldRow);
                row = qMin(oldRow, m_grid->rowCount() - 1);
            }
            m_grid->setCurrentRow(qMax(row, 0));
        }
        updateCount();
    }
    updateCommands();
    // Emitted whether or not the query succeeded.
    emit listRefreshed();
    return ok;
}

bool TListWindow::openRows() {
    const SqlPart query = buildQuery();
    return m_grid->setQuery(query.sql, query.binds);
}

int TListWindow::rowOfId(qint64 id) const {
    auto *model = m_grid->gridModel();
    // Walks the rows the model has read and fetches the next batch when it runs out. Returns -1
    // once nothing more can be fetched or a fetch adds no rows, so a missing key reads the whole
    // result. Null keys never match.
    for (int r = 0;; ++r) {
        if (r >= model->rowCount()) {
            if (!model->canFetchMore())
                return -1;
            model->fetchMore();
            if (r >= model->rowCount())
                return -1;
        }
        const QVariant v = model->value(r, m_keyField);
        if (!v.isNull() && v.toLongLong() == id)
            return r;
    }
}

bool TListWindow::selectId(qint64 id) {
    const int row = rowOfId(id);
    if (row < 0)
        return false;
    m_grid->setCurrentRow(row);
    return true;
}

qint64 TListWindow::keyAtRow(int row) const {
    // The range is checked against the total count, not the rows read, so a row past the fetched
    // ones is still valid.
    if (row < 0 || row >= recordCount())
        return -1;
    const DBGridModel *model = m_grid->gridModel();
    if (row < model->rowCount()) {
        const QVariant v = model->value(row, m_keyField);
        return v.isNull() ? -1 : v.toLongLong();
    }
    // not read by the grid yet: that one row of the list's statement, nothing before it
    QString sql = model->sql().trimmed();
    // Trailing semicolons are stripped because the limit clause is appended to the statement text.
    // Example: row 500 runs the list's statement plus " limit 1 offset ?" with its binds and 500
    // appended, which returns the 501st row.
    while (sql.endsWith(QLatin1Char(';')))
        sql.chop(1);
    if (sql.isEmpty())
        return -1;
    QSqlQuery q(Database::db());
    if (!Db::run(q, sql + QStringLiteral(" limit 1 offset ?"), model->binds() << row).ok || !q.next())
        return -1;
    // The key is looked up by name in the result; a statement without that column, or a null key,
    // gives -1.
    const int field = q.record().indexOf(m_keyField);
    return field < 0 || q.value(field).isNull() ? -1 : q.value(field).toLongLong();
}

NeighbourSource TListWindow::neighbourSource() const {
    // Both lambdas capture this, so the source may be used only while this window exists.
    return {[this] { return recordCount(); }, [this](int row) { return keyAtRow(row); }};
}

int TListWindow::recordCount() const {
    // Gives 0 while the grid has no open query, so the count shows 0 before the first open.
    return m_grid->isOpen() ? m_grid->totalRowCount() : 0;
}

qint64 TListWindow::currentId() const {
    const int row = m_grid->currentRow();
    if (row < 0)
        return -1;
    const QVariant v = m_grid->value(row, m_keyField);
    return v.isNull() ? -1 : v.toLongLong();
}

void TListWindow::updateCount() {
    countLabel()->setText(m_countCaption + QString::number(recordCount()));
}

void TListWindow::updateCommands() {
    // rows also requires a current row; without one, atFirst and atLast are both true and all four
    // navigation commands are off. Edit stays enabled over an empty list when an empty-edit
    // message is set, so that editCurrent can show it.
    const bool rows = m_grid->rowCount() > 0 && m_grid->currentRow() >= 0;
    const bool atFirst = !rows || m_grid->isFirst();
    const bool atLast = !rows || m_grid->isLast();
    enableForPermission(action(New), Permission::New);
    enableForPermission(action(Edit), Permission::Edit, rows || !m_emptyEditMessage.isEmpty());
    enableForPermission(action(Delete), Permission::Delete, rows);
    enableForPermission(action(Design), Permission::Design);
    action(First)->setEnabled(!atFirst);
    action(Prior)->setEnabled(!atFirst);
    action(Next)->setEnabled(!atLast);
    action(Last)->setEnabled(!atLast);
}

// --- commands --------------------------------------------------------------------------------

void TListWindow::newRecord() {
    // Permission is checked at call time as well as through the enabled state, because newRecord
    // can be called directly.
    if (requirePermission(Permission::New))
        addRecord();
}

void TListWindow::setEmptyEditMessage(const QString &text) {
    m_emptyEditMessage = text;
    // Edit's enabled state depends on this message, so the commands are recomputed at once.
    updateCommands();
}

void TListWindow::editCurrent() {
    // On an empty list the default text shows as an error and a custom text as information;
    // permission is not checked in that case.
    if (m_grid->rowCount() == 0 || m_grid->currentRow() < 0) {
        if (m_emptyEditMessage.isEmpty())
            ShowMess(QStringLiteral("此表为空，没有记录需要修改！"), MsgError);
        else
            ShowMess(m_emptyEditMessage, MsgInfo);
        return;
    }
    if (requirePermission(Permission::Edit))
        editRecord();
}

QString TListWindow::deleteQuestion() const {
    return QStringLiteral("真的要删除当前记录吗？");
}

bool TListWindow::deleteRecord() {
    const qint64 id = currentId();
    // Nothing is deleted when the window names no table or no row is current; false then keeps
    // deleteCurrent from reopening the list.
    if (recordTable().isEmpty() || id < 0)
        return false;
    // The table name is put into the statement text, while the key is bound. On failure the
    // database error is shown and false is returned.
    const Db::Result r = Db::exec(QStringLiteral("delete from %1 where F_ID = ?").arg(recordTable()), {id});
    if (!r.ok)
        ShowDbError(QStringLiteral("删除操作失败，请检查数据连接... "), r.error);
    return r.ok;
}

void TListWindow::deleteCurrent() {
    // Emptiness is checked first, then permission, then the question, so an operator without the
    // right never sees the question.
    if (m_grid->rowCount() == 0 || m_grid->currentRow() < 0)
        return;
    if (!requirePermission(Permission::Delete))
        return;
    if (prompter().message(deleteQuestion(), 1, QStringLiteral("系统提示")) != 1)
        return;
    // Reopening without keepId keeps the current position, which now shows the row after the
    // deleted one, or the new last row when the last row was deleted.
    if (deleteRecord())
        refreshList();
}

void TListWindow::goFirst() {
    m_grid->first();
    updateCommands();
}

void TListWindow::goPrior() {
    m_grid->prior();
    updateCommands();
}

void TListWindow::goNext() {
    m_grid->next();
    updateCommands();
}

void TListWindow::goLast() {
    m_grid->last();
    updateCommands();
}

QVariant TListWindow::reportValue(const QString &) const {
    // The base knows no variables, so every name gets an invalid value.
    return QVariant();
}

void TListWindow::printList() {
    // Without a template nothing is printed; printing asks for no permission, while designing
    // does.
    if (m_reportTemplate.isEmpty())
        return;
    PrintReport(
        m_reportTemplate, ReportDataSet::fromModel(*m_grid->gridModel()),
        [this](const QString &name) { return reportValue(name); }, this);
}

void TListWindow::designReport() {
    if (m_reportTemplate.isEmpty() || !requirePermission(Permission::Design))
        return;
    DesignReport(
        m_reportTemplate, ReportDataSet::fromModel(*m_grid->gridModel()),
        [this](const QString &name) { return reportValue(name); }, this, m_reportVariables);
}

void TListWindow::exportList() {
    if (m_exportFileName.isEmpty())
        return;
    ExportGrid(m_grid, m_exportFileName, 1, this);
}

void TListWindow::reloadAfterReconnect() {
    // Passing currentId makes the reopened list select the same record when it is still listed.
    refreshList(currentId());
}

void TListWindow::afterReconnect() {
    // Before the first show nothing is listed, so nothing is reloaded and any lost change stays in
    // the model.
    if (!m_opened)
        return;
    reloadAfterReconnect();
    // a row edit the lost connection refused is offered again, on the row as it is stored now
    const GridRowChange lost = m_grid->gridModel()->takeLostChange();
    // A row below 0 means no change was lost.
    if (lost.row < 0)
        return;
    // The key comes from the row as it was read before the edit; if that record is no longer
    // listed, nothing is offered.
    const qint64 id = lost.asRead.value(m_keyField).toLongLong();
    const int row = rowOfId(id);
    if (row < 0)
        return;
    QStringList shown;
    // The display text of the first two visible columns names the row in the question.
    for (int c = 0; c < m_grid->gridModel()->columnCount() && shown.size() < 2; ++c)
        if (m_grid->gridModel()->column(c).visible)
            shown << m_grid->gridModel()->displayText(row, c);
    if (ShowMess(QStringLiteral("连接中断前对“%1”这一行的修改还没有保存，是否现在保存？")
                     .arg(shown.join(QLatin1Char(' '))),
                 MsgQuestion) != MsgYes)
        return;
    m_grid->setCurrentRow(row);
    // Each edited field gets its new value over the row as it is stored now; post then writes it
    // like any grid edit.
    for (auto it = lost.newValues.cbegin(); it != lost.newValues.cend(); ++it)
        m_grid->gridModel()->setValue(row, it.key(), it.value());
    m_grid->post();
}

bool TListWindow::revealRecord(qint64) {
    // The base cannot widen its list; with canReveal false the button stays hidden.
    return false;
}

bool TListWindow::enterKey(QWidget *) {
    return false;
}

int TListWindow::runEditDialog(TEditDialog *dlg, bool add) {
    // Edit mode gets neighbourSource and the current row, so the dialog can walk the whole result,
    // including rows the grid has not read yet.
    if (add)
        dlg->setAddMode();
    else
        dlg->setEditMode(neighbourSource(), m_grid->currentRow());
    DispFormPos(dlg, PlaceDialog);
    const int result = dlg->exec();
    // A savedId of 0 or more means the dialog saved, and the list reopens on that record. Example:
    // a record with id 42 saved outside the period is not found by rowOfId, so the note appears
    // with m_hiddenId 42, and its button only when canReveal.
    if (dlg->savedId() >= 0) {
        refreshList(dlg->savedId());
        // a record saved where the list does not reach is announced, never lost from view
        if (rowOfId(dlg->savedId()) < 0) {
            m_hiddenId = dlg->savedId();
            m_revealButton->setVisible(canReveal());
            m_hiddenNote->show();
        }
    } else if (!add && dlg->currentIndex() >= 0)
        m_grid->setCurrentRow(dlg->currentIndex());
    updateCommands();
    return result;
}

// --- keys ------------------------------------------------------------------------------------

bool TListWindow::commandPermission(Command command, Permission *permission) {
    switch (command) {
    case New:
        *permission = Permission::New;
        return true;
    case Edit:
        *permission = Permission::Edit;
        return true;
    case Delete:
        *permission = Permission::Delete;
        return true;
    case Design:
        *permission = Permission::Design;
        return true;
    default:
        return false;
    }
}

bool TListWindow::triggerCommand(Command command) {
    QAction *a = action(command);
    // A hidden command still consumes its key. Every path returns true, so the key is used even
    // when nothing runs.
    if (!a->isVisible())
        return true;
    Permission permission;
    // The permission refusal comes before the enabled check, so a key for a command disabled by
    // missing permission still shows the message.
    if (commandPermission(command, &permission) && !requirePermission(permission))
        return true;
    if (a->isEnabled())
        a->trigger();
    return true;
}

bool TListWindow::handleKey(QWidget *focus, QKeyEvent *event) {
    // The keypad flag is dropped, so keypad Enter and the keypad navigation keys count as
    // unmodified.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::ControlModifier) {
        if (event->key() == Qt::Key_A)
            return triggerCommand(New);
        if (event->key() == Qt::Key_E)
            return triggerCommand(Edit);
        // Other Ctrl combinations pass on to the focused control.
        return false;
    }
    if (mods != Qt::NoModifier)
        return false;
    switch (event->key()) {
    case Qt::Key_Delete:
        // In a text box, Delete edits the text.
        return isTextInput(focus) ? false : triggerCommand(Delete);
    // the list keys act on the list even from a search box; a multi-line box keeps them
    case Qt::Key_Home:
        return isMultiLineEditor(focus) ? false : triggerCommand(First);
    case Qt::Key_PageUp:
        return isMultiLineEditor(focus) ? false : triggerCommand(Prior);
    case Qt::Key_PageDown:
        return isMultiLineEditor(focus) ? false : triggerCommand(Next);
    case Qt::Key_End:
        return isMultiLineEditor(focus) ? false : triggerCommand(Last);
    case Qt::Key_Escape:
        reject();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // enterKey decides whether the key is used; the base uses none.
        return enterKey(focus);
    default:
        return false;
    }
}
