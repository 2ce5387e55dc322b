/*
 * Implements the department tree dialog, which edits the department nodes of TreeCodes as a
 * hierarchy and, in pick mode, returns the path of a chosen department. loadTree rebuilds the tree
 * under a fixed root item from TreeCodes::Nodes, and each item carries its level, code, name and
 * stored path in item data roles. The add, edit and delete commands can be reached from buttons,
 * from the tree's pop-up menu and from keys. Each command checks a permission and asks TreeCodes
 * to write the change, then patches the visible tree to match instead of reloading it.
 * PickTreePath shows OK and Cancel, preselects a path and returns the stored path of the picked
 * node.
 */
#include "departmenttree.h"

#include "captiondialog.h"
#include "treecodes.h"

#include "core/dbaccess.h"
#include "core/dberror.h"
#include "core/messages.h"
#include "core/notice.h"
#include "core/permission.h"
#include "core/windowplacement.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <tuple>

namespace {

// Serves as both the window title and the root item's text.
const QString kRootCaption = QStringLiteral("员工部门资料");

using Role = TFrmTreeCodeMan::NodeRole;
constexpr Role LevelRole = TFrmTreeCodeMan::LevelRole;
constexpr Role CodeRole = TFrmTreeCodeMan::CodeRole;
constexpr Role NameRole = TFrmTreeCodeMan::NameRole;
constexpr Role PathRole = TFrmTreeCodeMan::PathRole;

// The level is the code's length, so deeper nodes carry longer codes, and loadTree relies on this
// to find parents. The root's level is overridden to 0 afterwards.
QTreeWidgetItem *makeNode(const QString &code, const QString &name, const QString &path) {
    auto *item = new QTreeWidgetItem(QStringList{name});
    item->setData(0, LevelRole, int(code.size()));
    item->setData(0, CodeRole, code);
    item->setData(0, NameRole, name);
    item->setData(0, PathRole, path);
    return item;
}

// Only the root built in loadTree has no parent, because every node that is read or added goes
// under it.
bool isRoot(const QTreeWidgetItem *item) {
    return item && !item->parent();
}
QString codeOf(const QTreeWidgetItem *item) {
    return item->data(0, CodeRole).toString();
}
QString nameOf(const QTreeWidgetItem *item) {
    return item->data(0, NameRole).toString();
}
// Returns the path stored with the node, while pathOf rebuilds a path from the displayed names;
// after a rename, btnEditClick rewrites the stored paths to keep the two in step.
QString likeOf(const QTreeWidgetItem *item) {
    return item->data(0, PathRole).toString();
}

// The path of a node from the names of the tree: two backslashes, then the names from the top
// level down joined by backslashes ("\\A\B").
QString pathOf(const QTreeWidgetItem *item) {
    QString path;
    // For a node B under A under the root, the loop builds "\B", then "\A\B", and one more
    // backslash is prefixed. For the root the loop adds nothing and only a single backslash is
    // returned, so basePath uses TreeCodes::rootPath() there instead.
    for (const QTreeWidgetItem *n = item; n && n->parent(); n = n->parent())
        path.prepend(QLatin1Char('\\') + nameOf(n));
    return QLatin1Char('\\') + path;
}

// The path new children of item are built on: the root's two backslashes, otherwise the names
// from the top level down.
QString basePath(const QTreeWidgetItem *item) {
    return isRoot(item) ? TreeCodes::rootPath() : pathOf(item);
}

QPushButton *commandButton(const QString &name, const QString &text) {
    auto *b = new QPushButton(text);
    b->setObjectName(name);
    // Enter belongs to the tree (see eventFilter), never to a button
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

} // namespace

TFrmTreeCodeMan::TFrmTreeCodeMan(QWidget *parent) : QDialog(parent), m_kind(TreeCodes::deptKind()) {
    setWindowTitle(kRootCaption);
    setModal(true);

    // Icons are indexed by nodeImage: 0 for the root, 1 for a top-level node with children, 2 for
    // any other node and 3 for any other node while it is current.
    m_images[0] = QIcon::fromTheme(QStringLiteral("folder-root"));
    m_images[1] = QIcon::fromTheme(QStringLiteral("folder-open"));
    m_images[2] = QIcon::fromTheme(QStringLiteral("folder"));
    // The icon for the current node falls back to the plain folder icon when the theme has no
    // folder-open icon.
    m_images[3] = QIcon::fromTheme(QStringLiteral("folder-open"), QIcon::fromTheme(QStringLiteral("folder")));

    auto *hint = new QLabel(
        QStringLiteral("    增加节点，需先选中左边框里的节点成灰色，然后才能选择增加同级节点或子节点"));
    hint->setWordWrap(true);

    tvCodes = new QTreeWidget;
    tvCodes->setObjectName(QStringLiteral("tvCodes"));
    tvCodes->setHeaderHidden(true);
    tvCodes->setColumnCount(1);
    // Names are never edited in place; the edit command asks for them in a separate caption
    // dialog.
    tvCodes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvCodes->setSelectionMode(QAbstractItemView::SingleSelection);
    // Double-click is kept for picking a node in pick mode, so it does not toggle expansion.
    tvCodes->setExpandsOnDoubleClick(false);
    tvCodes->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The filter lets Enter, Delete and Ctrl+S on the tree reach the commands before the tree
    // handles them itself.
    tvCodes->installEventFilter(this);

    btnAddSibling = commandButton(QStringLiteral("btnAddSibling"), QStringLiteral("添加同类(&A)"));
    btnAddChild = commandButton(QStringLiteral("btnAddChild"), QStringLiteral("添加子类(&C)"));
    btnDelete = commandButton(QStringLiteral("btnDelete"), QStringLiteral("删除(包含子类)"));
    btnEdit = commandButton(QStringLiteral("btnEdit"), QStringLiteral("修    改(&E)"));
    btnOk = commandButton(QStringLiteral("btnOk"), QStringLiteral("确定"));
    btnCancel = commandButton(QStringLiteral("btnCancel"), QStringLiteral("取消"));
    // OK and Cancel are shown only by PickTreePath.
    btnOk->setVisible(false);
    btnCancel->setVisible(false);

    // the same four commands on the tree's pop-up menu
    // (each disabled when the operator lacks its permission)
    const std::tuple<QPushButton *, void (TFrmTreeCodeMan::*)(), Permission> commands[] = {
        {btnAddSibling, &TFrmTreeCodeMan::btnAddSiblingClick, Permission::New},
        {btnAddChild, &TFrmTreeCodeMan::btnAddChildClick, Permission::New},
        {btnDelete, &TFrmTreeCodeMan::btnDeleteClick, Permission::Delete},
        {btnEdit, &TFrmTreeCodeMan::btnEditClick, Permission::Edit}};
    for (const auto &[button, handler, permission] : commands) {
        connect(button, &QPushButton::clicked, this, handler);
        // Each menu action copies its button's text and is enabled by the same permission as that
        // button.
        auto *action = new QAction(button->text(), tvCodes);
        connect(action, &QAction::triggered, this, handler);
        tvCodes->addAction(action);
        enableForPermission(button, permission);
        enableForPermission(action, permission);
    }
    connect(btnOk, &QPushButton::clicked, this, &TFrmTreeCodeMan::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(tvCodes, &QTreeWidget::itemDoubleClicked, this, &TFrmTreeCodeMan::itemDoubleClicked);
    connect(tvCodes, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current, QTreeWidgetItem *previous) {
                // Both the node losing the current mark and the node gaining it are redrawn,
                // because nodeImage depends on which item is current.
                showImage(previous);
                showImage(current);
            });

    auto *panel = new QVBoxLayout;
    for (QPushButton *b : {btnAddSibling, btnAddChild, btnDelete, btnEdit})
        panel->addWidget(b);
    panel->addStretch();
    panel->addWidget(btnOk);
    panel->addWidget(btnCancel);
    auto *body = new QHBoxLayout;
    body->addWidget(tvCodes, 1);
    body->addLayout(panel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addLayout(body, 1);

    resize(520, 460);
    CentreOnOwner(this);
}

void TFrmTreeCodeMan::ShowTreeCodes(int mode) {
    // Any mode other than 2 becomes 1. loadTree adds the root even when reading fails, so
    // topLevelItem(0) exists here.
    m_mode = mode == 2 ? 2 : 1;
    setWindowTitle(kRootCaption);
    loadTree();
    QTreeWidgetItem *root = tvCodes->topLevelItem(0);
    root->setExpanded(true);
    tvCodes->setCurrentItem(root);
    showImages();
    tvCodes->setFocus();
}

void TFrmTreeCodeMan::loadTree() {
    tvCodes->clear();
    // The root gets code "000" only to fill its roles; its level is then forced to 0 so that every
    // node read sorts below it.
    QTreeWidgetItem *root = makeNode(QStringLiteral("000"), kRootCaption, TreeCodes::rootPath());
    root->setData(0, LevelRole, 0);
    tvCodes->addTopLevelItem(root);
    QVector<TreeCodes::Node> nodes;
    DbError unread;
    // On a read failure only the root remains and the error is shown.
    if (!TreeCodes::Nodes(m_kind, &nodes, &unread)) {
        ShowDbError(QStringLiteral("操作失败，请检查数据连接... "), unread);
        return;
    }
    QTreeWidgetItem *last = root;
    for (const TreeCodes::Node &n : std::as_const(nodes)) {
        QTreeWidgetItem *node = makeNode(n.code, n.name, n.path);
        // the nearest node read before it whose code is shorter is its parent
        QTreeWidgetItem *parent = last;
        while (parent != root && parent->data(0, LevelRole).toInt() >= n.code.size())
            parent = parent->parent();
        parent->addChild(node);
        // Top-level departments start expanded, so their children are visible.
        if (parent == root)
            node->setExpanded(true);
        last = node;
    }
}

// Cancelling, closing, or accepting with no current item returns the given path unchanged.
// Otherwise the result is the stored path of the chosen node, not a path rebuilt from names.
QString TFrmTreeCodeMan::PickTreePath(const QString &path) {
    btnOk->setVisible(true);
    btnCancel->setVisible(true);
    selectPath(path);
    if (exec() != QDialog::Accepted || !tvCodes->currentItem())
        return path;
    return likeOf(tvCodes->currentItem());
}

// Matches stored paths, trimmed and without regard to case. Every match has its ancestors
// expanded, but only the first in tree order becomes current, and a blank path or one matching
// nothing selects the root.
void TFrmTreeCodeMan::selectPath(const QString &path) {
    const QString wanted = path.trimmed();
    QTreeWidgetItem *first = nullptr;
    for (QTreeWidgetItemIterator it(tvCodes); *it; ++it) {
        QTreeWidgetItem *item = *it;
        if (isRoot(item) || wanted.isEmpty() ||
            likeOf(item).trimmed().compare(wanted, Qt::CaseInsensitive) != 0)
            continue;
        for (QTreeWidgetItem *p = item; p; p = p->parent())
            p->setExpanded(true);
        if (!first)
            first = item;
    }
    tvCodes->setCurrentItem(first ? first : tvCodes->topLevelItem(0));
}

// Only a top-level node with children gets icon 1, whether or not it is current. Deeper nodes and
// childless top-level nodes switch between 2 and 3 with the current mark.
int TFrmTreeCodeMan::nodeImage(const QTreeWidgetItem *item, bool selected) {
    if (isRoot(item))
        return 0;
    if (isRoot(item->parent()) && item->childCount() > 0)
        return 1;
    return selected ? 3 : 2;
}

void TFrmTreeCodeMan::showImage(QTreeWidgetItem *item) {
    if (item)
        item->setIcon(0, m_images[nodeImage(item, item == tvCodes->currentItem())]);
}

void TFrmTreeCodeMan::showImages() {
    for (QTreeWidgetItemIterator it(tvCodes); *it; ++it)
        showImage(*it);
}

// Returns an empty string both when the entered name is blank after trimming and when
// CheckNodeName refuses it (its non-empty text is the message shown), so callers only test for
// empty.
QString TFrmTreeCodeMan::askName(const QString &caption, const QString &value) {
    const QString name = TDLGenterCaption::Execute(this, caption, value).trimmed();
    if (name.isEmpty())
        return QString();
    const QString refused = TreeCodes::CheckNodeName(name);
    if (!refused.isEmpty()) {
        ShowMess(refused, MsgInfo);
        return QString();
    }
    return name;
}

void TFrmTreeCodeMan::addNode(QTreeWidgetItem *parent, const QString &code, const QString &name) {
    // The path is the parent's base path plus the new name, and a path already taken in this kind
    // is refused before anything is written.
    const QString path = TreeCodes::ChildPath(basePath(parent), name);
    if (TreeCodes::PathTaken(path, m_kind)) {
        ShowMess(QStringLiteral("同一级中已有名为“%1”的部门，请换一个名称！").arg(name), MsgInfo);
        return;
    }
    Notice why;
    if (!TreeCodes::AddNode(code, name, path, m_kind, &why)) {
        showNotice(why);
        return;
    }
    // The item is added only after AddNode succeeds. The parent's icon is redrawn because the
    // parent may now have children.
    QTreeWidgetItem *item = makeNode(code, name, path);
    parent->addChild(item);
    parent->setExpanded(true);
    tvCodes->setCurrentItem(item);
    showImage(parent);
}

void TFrmTreeCodeMan::btnAddSiblingClick() {
    if (!requirePermission(Permission::New))
        return;
    QTreeWidgetItem *node = tvCodes->currentItem();
    if (!node)
        return;
    if (isRoot(node)) {
        ShowMess(QStringLiteral("不能增加根节点的同类节点，该节点只能增加子节点！"), MsgInfo);
        return;
    }
    Notice why;
    // The new code is obtained before the name is asked for. NextCode gets the selected node's
    // code and 1 here (the child command passes 2), and an empty code means refusal, explained by
    // the Notice.
    const QString code = TreeCodes::NextCode(codeOf(node), m_kind, 1, &why);
    if (code.isEmpty()) {
        showNotice(why);
        return;
    }
    const QString name = askName(QStringLiteral("添加 ") + codeOf(node) + QLatin1Char(' ') + nameOf(node) +
                                 QStringLiteral(" 同类"));
    if (!name.isEmpty())
        addNode(node->parent(), code, name);
}

void TFrmTreeCodeMan::btnAddChildClick() {
    if (!requirePermission(Permission::New))
        return;
    QTreeWidgetItem *node = tvCodes->currentItem();
    if (!node)
        return;
    Notice why;
    // For the root an empty code is passed rather than its placeholder 000.
    const QString code = TreeCodes::NextCode(isRoot(node) ? QString() : codeOf(node), m_kind, 2, &why);
    if (code.isEmpty()) {
        showNotice(why);
        return;
    }
    const QString name = askName(QStringLiteral("添加 ") + codeOf(node) + QLatin1Char(' ') + nameOf(node) +
                                 QStringLiteral(" 子类"));
    if (!name.isEmpty())
        addNode(node, code, name);
}

void TFrmTreeCodeMan::btnEditClick() {
    if (!requirePermission(Permission::Edit))
        return;
    QTreeWidgetItem *node = tvCodes->currentItem();
    if (!node)
        return;
    if (isRoot(node)) {
        ShowMess(QStringLiteral("根节点不能修改！"), MsgInfo);
        return;
    }
    const QString code = codeOf(node);
    const QString name = askName(QStringLiteral("修改类别 ") + code + QLatin1Char(' ') + nameOf(node) +
                                     QStringLiteral(" 子类"),
                                 nameOf(node));
    if (name.isEmpty())
        return;
    const QString newPath = TreeCodes::ChildPath(basePath(node->parent()), name);
    const QString oldPath = pathOf(node);
    if (newPath == oldPath)
        return; // the same name: nothing to write
    // Unlike the check in addNode, this one also passes the node's own code.
    if (TreeCodes::PathTaken(newPath, m_kind, code)) {
        ShowMess(QStringLiteral("同一级中已有名为“%1”的部门，请换一个名称！").arg(name), MsgInfo);
        return;
    }
    Notice why;
    // Once RenameNode succeeds the tree is patched locally: every non-root item whose stored path
    // lies under oldPath is rebased onto newPath, and the node's own path is set last.
    if (!TreeCodes::RenameNode(code, m_kind, name, oldPath, newPath, &why)) {
        showNotice(why);
        return;
    }
    node->setText(0, name);
    node->setData(0, NameRole, name);
    for (QTreeWidgetItemIterator it(tvCodes); *it; ++it) {
        const QString path = likeOf(*it);
        if (!isRoot(*it) && TreeCodes::PathIsUnder(path, oldPath))
            (*it)->setData(0, PathRole, TreeCodes::RebasePath(path, oldPath, newPath));
    }
    node->setData(0, PathRole, newPath);
}

void TFrmTreeCodeMan::btnDeleteClick() {
    if (!requirePermission(Permission::Delete))
        return;
    QTreeWidgetItem *node = tvCodes->currentItem();
    if (!node)
        return;
    if (isRoot(node)) {
        ShowMess(QStringLiteral("根节点不能删除！"), MsgInfo);
        return;
    }
    const QString code = codeOf(node);
    const QString question =
        node->childCount() == 0
            ? QStringLiteral("真的要删除当前节点 “") + code + nameOf(node) + QStringLiteral("” 吗？")
            : QStringLiteral("此节点包含有子节点，真的要删除所有的子节点吗？");
    // Employees are counted under the path rebuilt from names; a negative count means the read
    // failed, and nothing is deleted.
    const int users = TreeCodes::EmployeesUnder(pathOf(node));
    if (users < 0) {
        ShowDbError(QStringLiteral("读取部门的员工人数失败，请检查数据连接... "), Db::lastError());
        return;
    }
    // Employees do not block the deletion; the question only warns them that their department data
    // stays as it is.
    const QString inUse =
        users > 0 ? QStringLiteral("还有 %1 名员工属于“%2”或它的下级部门，删除后他们的部门资料不变。\n")
                        .arg(users)
                        .arg(nameOf(node))
                  : QString();
    if (ShowMess(inUse + question, MsgQuestion) != MsgYes)
        return;
    Notice why;
    if (!TreeCodes::DeleteSubtree(code, m_kind, &why)) {
        showNotice(why);
        return;
    }
    QTreeWidgetItem *parent = node->parent();
    // The current mark moves to the parent before the item is destroyed. The parent's icon is
    // redrawn because it may have lost its last child.
    tvCodes->setCurrentItem(parent);
    delete node;
    showImage(parent);
}

void TFrmTreeCodeMan::btnOkClick() {
    QTreeWidgetItem *node = tvCodes->currentItem();
    // Accepting needs a non-root current node, so PickTreePath never returns the root's path.
    if (!node || isRoot(node)) {
        ShowMess(QStringLiteral("不能选择根节点！"), MsgInfo);
        return;
    }
    accept();
}

void TFrmTreeCodeMan::itemDoubleClicked(QTreeWidgetItem *item) {
    // Double-click picks a node only in pick mode, that is mode 2 with OK shown; otherwise it does
    // nothing, since expansion on double-click is turned off.
    if (m_mode == 2 && btnOk->isVisible() && item && !isRoot(item)) {
        tvCodes->setCurrentItem(item);
        accept();
    }
}

bool TFrmTreeCodeMan::eventFilter(QObject *watched, QEvent *event) {
    // Enter on the tree is always swallowed, and it confirms the pick only in pick mode. Delete
    // and Ctrl+S run the delete and edit commands, which check permissions themselves.
    if (watched == tvCodes && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (m_mode == 2 && btnOk->isVisible())
                btnOkClick();
            return true;
        }
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            btnDeleteClick();
            return true;
        }
        if (key->key() == Qt::Key_S && key->modifiers() == Qt::ControlModifier) {
            btnEditClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmTreeCodeMan::keyPressEvent(QKeyEvent *event) {
    // Gives the same Ctrl+S and Delete shortcuts for key presses that reach the dialog from its
    // other widgets.
    if (event->key() == Qt::Key_S && event->modifiers() == Qt::ControlModifier) {
        btnEditClick();
        return;
    }
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        btnDeleteClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

namespace codes {

// Opens the tree in pick mode (2) and returns the chosen department's path, or path itself when
// nothing is picked.
QString PickTreePath(QWidget *parent, const QString &path) {
    TFrmTreeCodeMan w(parent);
    w.ShowTreeCodes(2);
    return w.PickTreePath(path);
}

} // namespace codes
