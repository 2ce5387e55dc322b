/*
 * The options window that edits, one kind at a time, the names of codeKinds(). A tool bar, a row
 * of exclusive kind tabs, a grid and a status bar are built once in the constructor. In browsing
 * the grid is read-only. 新增 and 修改 call setEditing(true), and from then on names typed into the
 * grid reach m_list as pending changes through the grid's write-back callback, until 保存 stores
 * them or 取消 drops them. 删除 is stored at once through m_list.remove. After each change showRows
 * rebuilds the grid from m_list, keeping the current entry by id or else by position. Keys reach
 * handleKey, which fires the same actions, so an action's enabled state also governs its key.
 */
#include "optionnames.h"

#include "core/dbaccess.h"
#include "core/dberror.h"
#include "core/dbgrid.h"
#include "core/enternavigation.h"
#include "core/gridprint.h"
#include "core/messages.h"
#include "core/notice.h"
#include "core/permission.h"
#include "core/windowplacement.h"

#include <QAction>
#include <QButtonGroup>
#include <QGridLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The vendor caption of the status bar's last panel.
const QString kVendorCaption = QStringLiteral("澜禾软件  ");
// Kind tabs in one row.
constexpr int kTabsPerRow = 9;

} // namespace

TFrmCodeMan::TFrmCodeMan(QWidget *parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("选项设置管理"));
    setModal(true);

    toolBar = new QToolBar(this);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolBar->setMovable(false);
    toolBar->setIconSize(QSize(24, 24));
    // Each command is a tool bar action wired to a member slot; the action is returned so the
    // constructor can keep it in an act* field for setEditing to enable or disable.
    const auto addCommand = [this](const QString &text, const char *icon, void (TFrmCodeMan::*slot)()) {
        QAction *a = toolBar->addAction(QIcon::fromTheme(QString::fromLatin1(icon)), text);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    actAdd = addCommand(QStringLiteral("新增"), "list-add", &TFrmCodeMan::btnAddClick);
    actEdit = addCommand(QStringLiteral("修改"), "document-edit", &TFrmCodeMan::btnEditClick);
    actDelete = addCommand(QStringLiteral("删除"), "edit-delete", &TFrmCodeMan::btnDeleteClick);
    toolBar->addSeparator();
    actSave = addCommand(QStringLiteral("保存"), "document-save", &TFrmCodeMan::btnSaveClick);
    actCancel = addCommand(QStringLiteral("取消"), "dialog-cancel", &TFrmCodeMan::btnCancelClick);
    toolBar->addSeparator();
    actPrint = addCommand(QStringLiteral("打印"), "document-print", &TFrmCodeMan::btnPrintClick);
    actRefresh = addCommand(QStringLiteral("刷新"), "view-refresh", &TFrmCodeMan::btnRefreshClick);
    toolBar->addSeparator();
    // 退出 is built by hand because it closes the dialog through QDialog::reject rather than a
    // TFrmCodeMan slot.
    actExit =
        toolBar->addAction(QIcon::fromTheme(QStringLiteral("application-exit")), QStringLiteral("退出"));
    connect(actExit, &QAction::triggered, this, &QDialog::reject);

    // the kind tabs: buttons in rows, one checked at a time
    auto *tabs = new QWidget(this);
    auto *tabGrid = new QGridLayout(tabs);
    tabGrid->setContentsMargins(4, 4, 4, 4);
    tabGrid->setSpacing(2);
    // The button id is the kind's index in codeKinds(), and idClicked passes that id straight to
    // selectKind.
    m_tabs = new QButtonGroup(this);
    m_tabs->setExclusive(true);
    const QList<CodeKind> &kinds = codeKinds();
    for (int i = 0; i < kinds.size(); ++i) {
        auto *b = new QToolButton(tabs);
        b->setObjectName(kinds.at(i).tabName);
        b->setText(kinds.at(i).caption);
        b->setCheckable(true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Tabs fill row by row, for example index 11 goes to row 11 / 9 = 1, column 11 % 9 = 2.
        tabGrid->addWidget(b, i / kTabsPerRow, i % kTabsPerRow);
        m_tabs->addButton(b, i);
        kindTabs << b;
    }
    connect(m_tabs, &QButtonGroup::idClicked, this, &TFrmCodeMan::selectKind);

    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->addColumn(GridColumn(QStringLiteral("F_Name"), QStringLiteral("名称"), 320));
    DBGridEh1->setEditable(false);
    // The callback returns true, letting the grid take the edit, when not editing or when F_Name
    // is untouched; otherwise the row's F_ID picks the entry and m_list.setName's result is
    // returned.
    DBGridEh1->setWriteBack([this](const GridRowChange &change) {
        // a typed name becomes a pending change of the list (only while editing)
        if (!m_editing || !change.newValues.contains(QStringLiteral("F_Name")))
            return true;
        const qint64 id = DBGridEh1->value(change.row, QStringLiteral("F_ID")).toLongLong();
        return m_list.setName(id, change.newValues.value(QStringLiteral("F_Name")).toString());
    });
    // The filter lets Down on the last row open a new row while editing.
    DBGridEh1->installEventFilter(this);

    statusBar = new QStatusBar(this);
    const int widths[] = {150, 150, 100, 50};
    for (int i = 0; i < 4; ++i) {
        auto *panel = new QLabel(statusBar);
        panel->setMinimumWidth(widths[i]);
        if (i == 3)
            panel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Only the last panel stretches; it holds the right-aligned vendor caption.
        statusBar->addWidget(panel, i == 3 ? 1 : 0);
        statusPanels << panel;
    }
    statusBar->setSizeGripEnabled(false);
    statusPanels.at(3)->setText(kVendorCaption);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(toolBar);
    layout->addWidget(tabs);
    layout->addWidget(DBGridEh1, 1);
    layout->addWidget(statusBar);

    // Keys are handed to handleKey through DialogKeyFilter; keys that reach keyPressEvent go
    // through handleKey as well.
    new DialogKeyFilter(this, [this](QWidget *focus, QKeyEvent *event) { return handleKey(focus, event); });

    // Puts the actions and tabs into the browsing state before selectKind, which does nothing
    // while editing, loads the first kind.
    setEditing(false);
    selectKind(0);
    resize(800, 560);
    CentreOnOwner(this);
}

QString TFrmCodeMan::kind() const {
    return m_list.kind();
}

void TFrmCodeMan::selectKind(int index) {
    const QList<CodeKind> &kinds = codeKinds();
    // Refused while editing (the tabs are disabled then too) and for an index outside codeKinds().
    if (m_editing || index < 0 || index >= kinds.size())
        return;
    m_kindIndex = index;
    // Checks the tab itself because selectKind is also called directly, not only from a tab click.
    kindTabs.at(index)->setChecked(true);
    // The only grid column takes the kind's caption as its title.
    GridColumn title = DBGridEh1->column(0);
    title.caption = kinds.at(index).caption;
    DBGridEh1->setColumn(0, title);
    Notice said;
    // On a failed load the notice is shown, but the grid is still rebuilt from whatever m_list
    // holds.
    if (!m_list.load(kinds.at(index).key, &said))
        showNotice(said);
    // No row has id -1, so the first row becomes current.
    showRows(-1);
}

// --- rows ------------------------------------------------------------------------------------

void TFrmCodeMan::showRows(qint64 currentId, int row) {
    // F_ID and F_type travel with each row as field values; only F_Name has a visible column.
    QList<QVariantList> rows;
    for (const CodeEntry &e : m_list.rows())
        rows.append({e.id, m_list.kind(), e.name});
    DBGridEh1->setRows({QStringLiteral("F_ID"), QStringLiteral("F_type"), QStringLiteral("F_Name")}, rows);
    if (rows.isEmpty())
        return;
    const int at = rowOfId(currentId);
    // When the id is not found the saved position is clamped, for example row 7 with 5 rows gives
    // qBound(0, 7, 4) = 4, the last row.
    DBGridEh1->setCurrentRow(at >= 0 ? at : qBound(0, row, int(rows.size()) - 1));
}

qint64 TFrmCodeMan::currentId() const {
    const int row = DBGridEh1->currentRow();
    // 0 stands for no current row, which rowOfId reads as "none".
    return row < 0 ? 0 : DBGridEh1->value(row, QStringLiteral("F_ID")).toLongLong();
}

int TFrmCodeMan::rowOfId(qint64 id) const {
    if (id == 0)
        return -1;
    for (int r = 0; r < DBGridEh1->rowCount(); ++r)
        if (DBGridEh1->value(r, QStringLiteral("F_ID")).toLongLong() == id)
            return r;
    return -1;
}

// A row of -1 (an id rowOfId did not find) opens nothing.
void TFrmCodeMan::editCell(int row) {
    if (row < 0)
        return;
    const QModelIndex cell = DBGridEh1->gridModel()->index(row, 0);
    DBGridEh1->setFocus();
    DBGridEh1->setCurrentIndex(cell);
    DBGridEh1->edit(cell);
}

void TFrmCodeMan::setEditing(bool on) {
    m_editing = on;
    DBGridEh1->setEditable(on);
    // While editing, exit, refresh, print and the tabs are off, while save and cancel are on. Add,
    // edit and delete go through enableForPermission with their permission and are requested
    // enabled only when browsing.
    for (QAction *a : {actExit, actRefresh, actPrint})
        a->setEnabled(!on);
    enableForPermission(actAdd, Permission::New, !on);
    enableForPermission(actEdit, Permission::Edit, !on);
    enableForPermission(actDelete, Permission::Delete, !on);
    actSave->setEnabled(on);
    actCancel->setEnabled(on);
    for (QToolButton *b : std::as_const(kindTabs))
        b->setEnabled(!on);
}

// --- commands --------------------------------------------------------------------------------

void TFrmCodeMan::btnAddClick() {
    // Asks for the permission only when not already editing.
    if (m_editing || !requirePermission(Permission::New))
        return;
    setEditing(true);
    appendRow();
}

void TFrmCodeMan::appendRow() {
    // Reached from 新增 and from Down on the last row; it does nothing outside editing or without
    // the New permission.
    if (!m_editing || !session().may(Permission::New))
        return;
    // Posts the open cell first, so its text reaches m_list through the write-back callback before
    // the rows are read.
    DBGridEh1->post();
    const QList<CodeEntry> rows = m_list.rows();
    qint64 id = 0;
    // A last row with a negative id and no name is reused, so pressing Down repeatedly on an empty
    // new row does not stack empty rows.
    if (!rows.isEmpty() && rows.last().id < 0 && rows.last().name.isEmpty())
        id = rows.last().id; // the empty new row is still there
    else
        id = m_list.append();
    showRows(id);
    editCell(rowOfId(id));
}

void TFrmCodeMan::btnEditClick() {
    if (m_editing)
        return;
    if (m_list.isEmpty()) {
        ShowMess(QStringLiteral("此表为空，没有记录需要修改！"), MsgError);
        return;
    }
    if (!requirePermission(Permission::Edit))
        return;
    setEditing(true);
    // With no current row, the first row is opened.
    editCell(qMax(0, DBGridEh1->currentRow()));
}

void TFrmCodeMan::btnDeleteClick() {
    if (m_editing)
        return;
    if (m_list.isEmpty()) {
        ShowMess(QStringLiteral("此表是空表，不需要删除！"), MsgInfo);
        return;
    }
    if (!requirePermission(Permission::Delete))
        return;
    // The position is kept so the grid stays near the deleted row afterwards.
    const int row = qMax(0, DBGridEh1->currentRow());
    const qint64 id = currentId();
    const QString question = QStringLiteral("真的要删除 \"") + codeKinds().at(m_kindIndex).caption +
                             QStringLiteral("\"") + m_list.row(id).name + QStringLiteral("吗？");
    QString inUse;
    // Only stored department entries (id > 0) are counted by name; a negative count means the
    // count could not be read, and nothing is deleted.
    if (isDeptKind(m_list.kind()) && id > 0) {
        const int users = employeesInDept(m_list.row(id).name);
        if (users < 0) {
            ShowDbError(QStringLiteral("读取部门的员工人数失败，请检查数据连接... "), Db::lastError());
            return;
        }
        // Employees in the department only add a warning in front of the question; the delete is
        // still allowed.
        if (users > 0)
            inUse = QStringLiteral("还有 %1 名员工的部门是“%2”，删除后他们的部门资料不变。\n")
                        .arg(users)
                        .arg(m_list.row(id).name.trimmed());
    }
    if (ShowMess(inUse + question, MsgQuestion) != MsgYes)
        return;
    Notice said;
    if (m_list.remove(id, &said))
        showRows(-1, row);
    else
        showNotice(said);
}

// Passed to m_list.save as the question for a renamed department that employees use.
bool TFrmCodeMan::askToCarry(int employees, const QString &from, const QString &to) {
    return ShowMess(QStringLiteral("有 %1 名员工的部门是“%2”，是否把他们的部门一起改为“%3”？")
                        .arg(employees)
                        .arg(from, to),
                    MsgQuestion) == MsgYes;
}

void TFrmCodeMan::btnSaveClick() {
    if (!m_editing)
        return;
    DBGridEh1->post(); // what is typed in the open cell
    // new names need "新  增", changed names "修  改"; without one nothing is stored
    if (m_list.hasPendingAdditions() && !requirePermission(Permission::New))
        return;
    if (m_list.hasPendingRenames() && !requirePermission(Permission::Edit))
        return;
    const int row = DBGridEh1->currentRow();
    qint64 badId = 0;
    Notice said;
    // The save reports into said, shown whether or not it succeeds, and puts into badId the id of
    // a row it refused.
    const bool saved = m_list.save(askToCarry, &said, &badId);
    showNotice(said);
    if (!saved) {
        // On failure the window stays in editing, with the refused row's cell opened when there is
        // one.
        if (badId != 0)
            editCell(rowOfId(badId));
        return;
    }
    setEditing(false);
    showRows(-1, row);
    DBGridEh1->setFocus();
}

void TFrmCodeMan::btnCancelClick() {
    if (!m_editing)
        return;
    const int row = DBGridEh1->currentRow();
    m_editing = false; // what the grid still holds is not handed to the list any more
    // The grid's uncommitted cell edits and the list's pending changes are both dropped;
    // setEditing(false) then restores the browsing controls.
    DBGridEh1->gridModel()->cancel();
    m_list.discard();
    setEditing(false);
    showRows(-1, row);
    DBGridEh1->setFocus();
}

void TFrmCodeMan::btnPrintClick() {
    // The title is the grid column's caption followed by 设置.
    PrintGrid(DBGridEh1, DBGridEh1->column(0).caption + QStringLiteral("设置"), 1, QStringLiteral("date"),
              QString(), this);
}

void TFrmCodeMan::btnRefreshClick() {
    if (m_editing)
        return;
    const int row = DBGridEh1->currentRow();
    // The id and row are taken before the reload, so the same entry stays current, or the same
    // position when the entry is gone.
    const qint64 id = currentId();
    Notice said;
    if (!m_list.reload(&said))
        showNotice(said);
    showRows(id, row);
}

// --- keys ------------------------------------------------------------------------------------

bool TFrmCodeMan::trigger(QAction *action) {
    // Always reports the key as handled, even when the action is disabled.
    if (action->isEnabled())
        action->trigger();
    return true;
}

bool TFrmCodeMan::trigger(QAction *action, Permission permission) {
    // Outside editing the permission is checked first and a refused key is still consumed; while
    // editing the action's enabled state decides.
    if (!m_editing && !requirePermission(permission))
        return true;
    return trigger(action);
}

bool TFrmCodeMan::handleKey(QWidget *focus, QKeyEvent *event) {
    // The keypad flag is ignored so keypad keys count as plain keys.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::ControlModifier) {
        switch (event->key()) {
        case Qt::Key_A:
            return trigger(actAdd, Permission::New);
        case Qt::Key_E:
            return trigger(actEdit, Permission::Edit);
        case Qt::Key_S:
            return trigger(actSave);
        default:
            return false;
        }
    }
    if (mods != Qt::NoModifier)
        return false;
    switch (event->key()) {
    case Qt::Key_Escape:
        // Escape cancels editing when that is possible, and otherwise closes the window.
        return trigger(actCancel->isEnabled() ? actCancel : actExit);
    case Qt::Key_Delete:
        // In a text input, Delete is left to the input so it edits the text.
        return isTextInput(focus) ? false : trigger(actDelete, Permission::Delete);
    default:
        return false;
    }
}

void TFrmCodeMan::keyPressEvent(QKeyEvent *event) {
    // keys a cell editor left unused (Ctrl+S while typing a name) arrive here
    if (handleKey(focusWidget(), event)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TFrmCodeMan::eventFilter(QObject *watched, QEvent *event) {
    // Down on the last row while editing (also from the open cell) starts a new row
    if (watched == DBGridEh1 && event->type() == QEvent::KeyPress && m_editing) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Down && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
            DBGridEh1->currentRow() == DBGridEh1->rowCount() - 1 && session().may(Permission::New)) {
            // Consuming the key keeps the grid from handling Down itself.
            appendRow();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
