#pragma once
#include "core/notice.h"

#include <QString>
#include <QVector>

// The statements of the department tree (t_treecode) and of the department paths of employees.
// They never show a message: a change that fails says why in a Notice for the window to show.
// A path is two backslashes followed by the node names from the top level down, joined by single
// backslashes ("\\A\B"); the root's path is two backslashes.
namespace TreeCodes {

// The tree kind the department tree keeps.
inline QString deptKind() {
    return QStringLiteral("dept");
}
// The path of the root node.
inline QString rootPath() {
    return QStringLiteral("\\\\");
}

// The path of a node named name under the node whose path is parentPath.
QString ChildPath(const QString &parentPath, const QString &name);
// True when path is base itself or a path below it, comparing whole names (without regard to
// case): "\\A\B" is under "\\A", "\\AB" is not.
bool PathIsUnder(const QString &path, const QString &base);
// path (under oldBase) with its leading oldBase replaced by newBase.
QString RebasePath(const QString &path, const QString &oldBase, const QString &newBase);

// A stored node: its code (three digits per level, "001002" is the second child of "001"), its
// name and its path.
struct Node {
    QString code;
    QString name;
    QString path;
};
// The nodes of kind in code order (so that every node follows its parent); false with *error
// when they cannot be read.
bool Nodes(const QString &kind, QVector<Node> *nodes, DbError *error);
// The code for a new node of kind: mode 1 a sibling of the node code, mode 2 a child of it (of
// the root when code is empty). Empty, with *why saying so, when that level already holds code
// 999 or the codes cannot be read.
QString NextCode(const QString &code, const QString &kind, int mode, Notice *why);

// Empty when name may name a node; otherwise the message that refuses it.
QString CheckNodeName(const QString &name);
// True when a node of kind other than exceptCode already has this path (a sibling of the same
// name, without regard to case).
bool PathTaken(const QString &path, const QString &kind, const QString &exceptCode = QString());

// Stores a new node. Failure: "数据连接失败，请与作者联系... ".
bool AddNode(const QString &code, const QString &name, const QString &path, const QString &kind, Notice *why);
// Renames the node code of kind to name and moves the department of every employee and the path
// of every node of kind from oldPath (and below it) to newPath, all in one transaction.
// Failure: nothing is changed.
bool RenameNode(const QString &code, const QString &kind, const QString &name, const QString &oldPath,
                const QString &newPath, Notice *why);
// The number of employees whose department is path or a department below it; -1 when it could
// not be read.
int EmployeesUnder(const QString &path);
// Deletes the node code of kind with every node below it.
bool DeleteSubtree(const QString &code, const QString &kind, Notice *why);

} // namespace TreeCodes
