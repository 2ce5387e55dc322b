/*
 * Shows the operator list and the role list on two tabs and runs the add, edit and delete commands
 * on whichever tab is current. Buttons, the shared pop-up menu, double-click and keys all end in
 * the same three slots, and each slot checks the permission again itself. The editor functions
 * return the code they saved, and refreshLists uses it to refill both lists and reselect a row.
 * All reading and writing goes through the opermanager functions, whose Notice results are shown
 * here.
 */
#include "operatorlist.h"

#include "operatoreditor.h"
#include "opermanager.h"

#include "core/dataservices.h"
#include "core/enternavigation.h"
#include "core/messages.h"
#include "core/notice.h"
#include "core/permission.h"
#include "core/session.h"
#include "core/windowplacement.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Columns of both lists: running number, code, name; then role and description (operators) or
// description (roles).
constexpr int kCodeColumn = 1;
constexpr int kNameColumn = 2;

// A description may hold line breaks but a tree row shows one line, so each newline becomes a
// space: "a\nb" shows as "a b".
QString oneLine(QString text) {
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// Column 0 carries this icon, so a disabled operator or role shows the offline icon and an enabled
// one the online icon.
QIcon flagIcon(bool disabled) {
    return QIcon::fromTheme(disabled ? QStringLiteral("user-offline") : QStringLiteral("user-online"));
}

} // namespace

// The frame has a title bar but no system buttons, so the window is left through the 关闭 button,
// which rejects.
TFrmOperGl::TFrmOperGl(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_tabs(new QTabWidget(this)), m_menu(new QMenu(this)) {
    setWindowTitle(QStringLiteral("操作员管理"));

    auto *hint =
        new QLabel(QStringLiteral("增加用户权限时，应该先增加角色(指的是同一类权限的用户)，然后在选择用户所属"
                                  "的角色，就可以了"),
                   this);
    hint->setWordWrap(true);

    // The column order here must match kCodeColumn and kNameColumn, which currentCode, selectCode
    // and deleteRecord read by position.
    m_operList = makeList({QStringLiteral("序"), QStringLiteral("编号"), QStringLiteral("用户名称"),
                           QStringLiteral("角色"), QStringLiteral("用户描述")},
                          "lvOper");
    m_roleList = makeList({QStringLiteral("序"), QStringLiteral("编号"), QStringLiteral("角色名称"),
                           QStringLiteral("角色描述")},
                          "lvPart");
    m_tabs->setObjectName(QStringLiteral("tabs"));
    m_tabs->setDocumentMode(true);
    m_tabs->addTab(m_operList, QIcon::fromTheme(QStringLiteral("user-identity")),
                   QStringLiteral(" 用户列表 "));
    m_tabs->addTab(m_roleList, QIcon::fromTheme(QStringLiteral("system-users")),
                   QStringLiteral(" 角色列表 "));

    m_add = new QPushButton(QIcon::fromTheme(QStringLiteral("list-add")), QStringLiteral("新增"), this);
    m_edit = new QPushButton(QIcon::fromTheme(QStringLiteral("document-edit")), QStringLiteral("修改"), this);
    m_delete = new QPushButton(QIcon::fromTheme(QStringLiteral("list-remove")), QStringLiteral("删除"), this);
    m_close = new QPushButton(QIcon::fromTheme(QStringLiteral("window-close")), QStringLiteral("关闭"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // With auto-default and default off, Enter in a list never presses one of these buttons.
    for (QPushButton *b : {m_add, m_edit, m_delete, m_close}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        buttons->addWidget(b);
    }
    // the delete command stays on the Delete key and the pop-up menu for everyone
    m_delete->setVisible(session().isSuperUser());

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(buttons);

    // The menu calls the same slots as the buttons, so the permission checks inside the slots also
    // cover the menu and the keys.
    QAction *menuAdd = m_menu->addAction(QIcon::fromTheme(QStringLiteral("list-add")), QStringLiteral("新增"),
                                         this, &TFrmOperGl::addRecord);
    QAction *menuEdit = m_menu->addAction(QIcon::fromTheme(QStringLiteral("document-edit")),
                                          QStringLiteral("修改"), this, &TFrmOperGl::editRecord);
    QAction *menuDelete = m_menu->addAction(QIcon::fromTheme(QStringLiteral("list-remove")),
                                            QStringLiteral("删除"), this, &TFrmOperGl::deleteRecord);
    // the commands the operator's permissions leave ("000" holds them all)
    enableForPermission(m_add, Permission::New);
    enableForPermission(menuAdd, Permission::New);
    enableForPermission(m_edit, Permission::Edit);
    enableForPermission(menuEdit, Permission::Edit);
    enableForPermission(m_delete, Permission::Delete);
    enableForPermission(menuDelete, Permission::Delete);

    connect(m_add, &QPushButton::clicked, this, &TFrmOperGl::addRecord);
    connect(m_edit, &QPushButton::clicked, this, &TFrmOperGl::editRecord);
    connect(m_delete, &QPushButton::clicked, this, &TFrmOperGl::deleteRecord);
    // Closing rejects, so exec returns QDialog::Rejected whatever was changed.
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    // Key presses reach handleKey through this filter, which gives the shortcuts Ctrl+A, Ctrl+E
    // and Delete.
    new DialogKeyFilter(this, [this](QWidget *focus, QKeyEvent *event) { return handleKey(focus, event); });

    // The first tab added is already current here and no row is selected yet. The remembered row
    // is therefore -1, which qBound turns into the first row.
    refreshLists();
    m_tabs->setCurrentIndex(0);
    m_operList->setFocus();

    // The size is set before DispFormPos so the placement works with the final size.
    resize(640, 440);
    DispFormPos(this, PlaceDialog);
}

// Builds one list for either tab. Both lists share m_menu, and a double-click edits the row.
QTreeWidget *TFrmOperGl::makeList(const QStringList &titles, const char *name) {
    auto *list = new QTreeWidget(this);
    list->setObjectName(QString::fromLatin1(name));
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setHeaderLabels(titles);
    list->header()->setStretchLastSection(true);
    list->setColumnWidth(0, 60);
    list->setColumnWidth(kCodeColumn, 90);
    list->setColumnWidth(kNameColumn, 140);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &QTreeWidget::customContextMenuRequested, this,
            [this, list](const QPoint &pos) { m_menu->popup(list->viewport()->mapToGlobal(pos)); });
    connect(list, &QTreeWidget::itemDoubleClicked, this, [this] { editRecord(); });
    return list;
}

// Depends on the operator list having been added as the first tab, at index 0.
bool TFrmOperGl::onOperatorTab() const {
    return m_tabs->currentIndex() == 0;
}

QTreeWidget *TFrmOperGl::currentList() const {
    return onOperatorTab() ? m_operList : m_roleList;
}

// Clears first, so after a failed read the list stays empty and the notice is shown. Rows are
// numbered from 1 and the first row is selected.
void TFrmOperGl::fillOperators() {
    m_operList->clear();
    QList<OperatorLine> lines;
    Notice said;
    if (!listOperators(&lines, &said)) {
        showNotice(said);
        return;
    }
    int n = 0;
    for (const OperatorLine &o : std::as_const(lines)) {
        auto *item = new QTreeWidgetItem(m_operList,
                                         {QString::number(++n), o.code, o.name, o.roleName, oneLine(o.mem)});
        item->setIcon(0, flagIcon(o.disabled));
    }
    if (m_operList->topLevelItemCount() > 0)
        m_operList->setCurrentItem(m_operList->topLevelItem(0));
}

void TFrmOperGl::fillRoles() {
    m_roleList->clear();
    QList<RoleLine> lines;
    Notice said;
    if (!listRoles(&lines, &said)) {
        showNotice(said);
        return;
    }
    int n = 0;
    for (const RoleLine &r : std::as_const(lines)) {
        auto *item = new QTreeWidgetItem(m_roleList, {QString::number(++n), r.code, r.name, oneLine(r.mem)});
        item->setIcon(0, flagIcon(r.disabled));
    }
    if (m_roleList->topLevelItemCount() > 0)
        m_roleList->setCurrentItem(m_roleList->topLevelItem(0));
}

// The row index is taken before refilling, because clear() drops the current item. Both lists are
// refilled, but only the current tab's selection is restored; the other tab keeps the first row
// that its fill selected. Example: deleting the last of five rows gives row 4; four rows remain,
// and qBound(0, 4, 3) selects row 3, the new last row.
void TFrmOperGl::refreshLists(const QString &code) {
    const int row = currentList()->indexOfTopLevelItem(currentList()->currentItem());
    fillOperators();
    fillRoles();
    if (!code.isEmpty() && selectCode(code))
        return;
    // the row at the same position (the one that took the place of a deleted row)
    QTreeWidget *list = currentList();
    if (list->topLevelItemCount() > 0)
        list->setCurrentItem(list->topLevelItem(qBound(0, row, list->topLevelItemCount() - 1)));
}

// Returns the code column as displayed, untrimmed; the store functions trim it where needed.
QString TFrmOperGl::currentCode() const {
    const QTreeWidgetItem *item = currentList()->currentItem();
    return item ? item->text(kCodeColumn) : QString();
}

// Looks for an exact text match in the code column, top to bottom, and stops at the first hit.
bool TFrmOperGl::selectCode(const QString &code) {
    QTreeWidget *list = currentList();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->text(kCodeColumn) == code) {
            list->setCurrentItem(list->topLevelItem(i));
            return true;
        }
    }
    return false;
}

// The editor gets an empty code and false for a new record. An empty result leaves the selection
// at the old row position.
void TFrmOperGl::addRecord() {
    if (!requirePermission(Permission::New))
        return;
    const QString saved =
        onOperatorTab() ? ShowOperatorEditor(QString(), false, this) : ShowRoleEditor(QString(), false, this);
    refreshLists(saved);
}

// Permission is checked before the selection. If the editor returns an empty code (nothing saved),
// the old code is selected again; if a save changed the code, the new code is selected.
void TFrmOperGl::editRecord() {
    if (!requirePermission(Permission::Edit))
        return;
    const QString code = currentCode();
    if (code.isEmpty()) {
        ShowMess(QStringLiteral("请选择要修改的行！"), MsgError);
        return;
    }
    const QString saved =
        onOperatorTab() ? ShowOperatorEditor(code, true, this) : ShowRoleEditor(code, true, this);
    refreshLists(saved.isEmpty() ? code : saved);
}

// With no selected row the method returns before the permission check, so nothing is shown. The
// super user is refused here before any question, and again in deleteOperator.
void TFrmOperGl::deleteRecord() {
    const QTreeWidgetItem *item = currentList()->currentItem();
    if (!item || !requirePermission(Permission::Delete))
        return;
    const QString code = item->text(kCodeColumn);
    const QString name = item->text(kNameColumn);
    if (onOperatorTab()) {
        if (code.trimmed() == kSuperUserCode) {
            ShowMess(QStringLiteral("此用户为系统专用用户，不能被删除！"), MsgWarning);
            return;
        }
        if (ShowMess(QStringLiteral("真的要删除当前用户") + name + QStringLiteral("吗？"), MsgQuestion) !=
            MsgYes)
            return;
        Notice said;
        if (!deleteOperator(code, &said))
            showNotice(said);
    } else {
        if (ShowMess(QStringLiteral("真的要删除当前角色") + name + QStringLiteral("吗？"), MsgQuestion) !=
            MsgYes)
            return;
        Notice said;
        if (!deleteRole(code, &said))
            showNotice(said);
    }
    // Refreshes even after a failed delete. With no code given, the row that moved into the
    // deleted row's place is selected.
    refreshLists();
}

// Drops the keypad modifier so the keypad Delete key counts as plain Delete. Any other key returns
// false and is left to the dialog.
bool TFrmOperGl::handleKey(QWidget *, QKeyEvent *event) {
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::ControlModifier && event->key() == Qt::Key_A) {
        addRecord();
        return true;
    }
    if (mods == Qt::ControlModifier && event->key() == Qt::Key_E) {
        editRecord();
        return true;
    }
    if (mods == Qt::NoModifier && event->key() == Qt::Key_Delete) {
        deleteRecord();
        return true;
    }
    return false;
}
