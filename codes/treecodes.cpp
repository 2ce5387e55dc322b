/*
 * Keeps the department tree in t_treecode and the department paths of employees in step, matching
 * paths by whole backslash-separated names without regard to case. The matching is done in the
 * program: rows are read with readRows and tested with PathIsUnder, and a rename rewrites each
 * matching row through rebaseRows inside one transaction. NextCode derives a new code from the
 * largest stored code of a level, and DeleteSubtree removes a node with its descendants by code
 * prefix.
 */
#include "treecodes.h"

#include "core/database.h"
#include "core/dbaccess.h"
#include "core/dberror.h"
#include "core/sqldialect.h"
#include "core/transaction.h"

#include <QVector>
#include <utility>

namespace TreeCodes {

namespace {

const QString kInsertFailed = QStringLiteral("数据连接失败，请与作者联系... ");
const QString kOpFailed = QStringLiteral("操作失败，请检查数据连接... ");

using Rows = QVector<std::pair<qint64, QString>>;

// The key and text of every row that sql selects (F_ID first, the text second).
bool readRows(const QString &sql, const QVariantList &binds, Rows *rows) {
    // Appends to *rows without clearing it; a failed read appends nothing.
    QList<QVariantList> read;
    if (!Db::readAll(sql, binds, &read))
        return false;
    for (const QVariantList &row : std::as_const(read))
        rows->append({row.value(0).toLongLong(), row.value(1).toString()});
    return true;
}

// Rewrites the text column of every row under oldPath; false on the first failure.
bool rebaseRows(const QString &table, const QString &column, const Rows &rows, const QString &oldPath,
                const QString &newPath) {
    // Rows not under oldPath are skipped. A failed update stops the loop and leaves the rows
    // already rewritten to the caller's transaction.
    const QString sql = QStringLiteral("update %1 set %2 = ? where F_ID = ?").arg(table, column);
    for (const auto &[id, path] : rows) {
        if (!PathIsUnder(path, oldPath))
            continue;
        if (!Db::exec(sql, {RebasePath(path, oldPath, newPath), id}))
            return false;
    }
    return true;
}

} // namespace

// A blank parent or the root gives the root's two backslashes followed directly by the name, with
// no separator: the root and A give "\\A", while "\\A" and B give "\\A\B".
QString ChildPath(const QString &parentPath, const QString &name) {
    const QString parent = parentPath.trimmed();
    if (parent.isEmpty() || parent == rootPath())
        return rootPath() + name;
    return parent + QLatin1Char('\\') + name;
}

bool PathIsUnder(const QString &path, const QString &base) {
    // An empty base matches nothing. Because the prefix test ignores case, "\\a\x" counts as under
    // "\\A".
    if (base.isEmpty() || path.size() < base.size())
        return false;
    if (QStringView(path).left(base.size()).compare(base, Qt::CaseInsensitive) != 0)
        return false;
    // the match must end where a name ends
    return path.size() == base.size() || path.at(base.size()) == QLatin1Char('\\');
}

QString RebasePath(const QString &path, const QString &oldBase, const QString &newBase) {
    return newBase + path.mid(oldBase.size());
}

QString CheckNodeName(const QString &name) {
    if (name.trimmed().isEmpty())
        return QStringLiteral("部门名称不能为空！");
    if (name.contains(QLatin1Char('\\')))
        return QStringLiteral("部门名称不能包含反斜杠“\\”，它是部门路径的分隔符！");
    return QString();
}

// Compares in the program without regard to case. exceptCode lets a node being renamed leave its
// own row out of the check.
bool PathTaken(const QString &path, const QString &kind, const QString &exceptCode) {
    Rows rows;
    if (!readRows(QStringLiteral("select F_ID, F_likecode from t_treecode where F_flag = ? and F_code <> ?"),
                  {kind, exceptCode}, &rows))
        return false;
    for (const auto &row : rows)
        if (row.second.compare(path, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool AddNode(const QString &code, const QString &name, const QString &path, const QString &kind,
             Notice *why) {
    if (Db::exec(
            QStringLiteral("insert into t_treecode (F_code, F_name, F_likecode, F_flag) values (?, ?, ?, ?)"),
            {code, name, path, kind}))
        return true;
    *why = Notice::says(kInsertFailed, MsgError);
    return false;
}

bool RenameNode(const QString &code, const QString &kind, const QString &name, const QString &oldPath,
                const QString &newPath, Notice *why) {
    Transaction t(Database::db());
    if (!t.active()) {
        *why = Notice::dbFailure(kOpFailed, t.error());
        return false;
    }
    // This comparison is case-sensitive, so a change of case alone still moves employees and
    // descendants. The && chain stops at the first failed read or update.
    if (oldPath != newPath) {
        Rows employees;
        Rows nodes;
        const bool moved =
            readRows(QStringLiteral("select F_ID, F_dept from t_employee where F_dept <> ''"), {},
                     &employees) &&
            rebaseRows(QStringLiteral("t_employee"), QStringLiteral("F_dept"), employees, oldPath, newPath) &&
            readRows(QStringLiteral("select F_ID, F_likecode from t_treecode where F_flag = ?"), {kind},
                     &nodes) &&
            rebaseRows(QStringLiteral("t_treecode"), QStringLiteral("F_likecode"), nodes, oldPath, newPath);
        if (!moved) {
            *why = Notice::dbFailure(kOpFailed, Db::lastError());
            return false;
        }
    }
    // When the path changed, the node's own row already holds newPath from the rebase. This
    // statement sets the name, and nothing is committed unless it succeeds.
    if (!Db::exec(QStringLiteral(
                      "update t_treecode set F_name = ?, F_likecode = ? where F_code = ? and F_flag = ?"),
                  {name, newPath, code, kind}) ||
        !t.commit()) {
        *why = Notice::says(kInsertFailed, MsgError);
        return false;
    }
    return true;
}

bool Nodes(const QString &kind, QVector<Node> *nodes, DbError *error) {
    QList<QVariantList> rows;
    const Db::Result r = Db::readAll(
        QStringLiteral("select F_code, F_name, F_likecode from t_treecode where F_flag = ? order by F_code"),
        {kind}, &rows);
    if (!r.ok) {
        *error = r.error;
        return false;
    }
    // Cleared only after a successful read, so on failure nodes keeps what it held.
    nodes->clear();
    for (const QVariantList &row : std::as_const(rows))
        nodes->append({row.value(0).toString(), row.value(1).toString(), row.value(2).toString()});
    return true;
}

QString NextCode(const QString &code, const QString &kind, int mode, Notice *why) {
    // A sibling searches with the code minus its last three digits, a child with the whole code.
    // The length test below admits only codes up to three digits longer than the prefix, so deeper
    // descendants do not count.
    QString prefix = mode == 1 ? code.left(qMax(0, code.size() - 3)) : code;
    const Db::Lookup l =
        Db::lookup(QStringLiteral("select max(F_code) from t_treecode where substr(F_code, 1, ?) = ? "
                                  "and F_flag = ? and %1 <= ?")
                       .arg(Database::dialect().length(QStringLiteral("F_code"))),
                   {prefix.size(), prefix, kind, prefix.size() + 3});
    if (l.failed()) {
        *why = Notice::dbFailure(kOpFailed, l.error);
        return QString();
    }
    QString top = l.value.toString();
    // In mode 2 a parent without children is its own maximum, so 000 is appended and the first
    // child gets 001. Parent 001 yields 001001, and with children up to 001004 it yields 001005.
    // An empty tree with an empty code yields 001.
    if (mode == 1) {
        if (top.size() > code.size())
            top = top.left(code.size());
    } else if (top.size() == code.size()) {
        top += QStringLiteral("000");
    }
    QString suffix;
    if (top.size() < 3) {
        prefix.clear();
    } else {
        prefix = top.left(top.size() - 3);
        suffix = top.right(3);
    }
    if (suffix.isEmpty())
        return prefix + QStringLiteral("001"); // prefix is empty here in both modes
    bool ok = false;
    const int n = suffix.toInt(&ok);
    // A suffix that is not a number, or that is already 999, refuses the level.
    if (!ok || n >= 999) {
        *why = Notice::says(QStringLiteral("同一级最多只能有999个节点！"), MsgWarning);
        return QString();
    }
    return prefix + QStringLiteral("%1").arg(n + 1, 3, 10, QLatin1Char('0'));
}

int EmployeesUnder(const QString &path) {
    Rows employees;
    // Counts in the program so that PathIsUnder's whole-name, case-insensitive match applies.
    if (!readRows(QStringLiteral("select F_ID, F_dept from t_employee where F_dept <> ''"), {}, &employees))
        return -1;
    int n = 0;
    for (const auto &e : std::as_const(employees))
        if (PathIsUnder(e.second, path))
            ++n;
    return n;
}

bool DeleteSubtree(const QString &code, const QString &kind, Notice *why) {
    // An empty code would make the prefix test match every row of kind, so it is refused without
    // setting *why. Code 001 deletes 001 and every code starting with 001.
    if (code.isEmpty())
        return false;
    const Db::Result r =
        Db::exec(QStringLiteral("delete from t_treecode where substr(F_code, 1, ?) = ? and F_flag = ?"),
                 {code.size(), code, kind});
    if (!r)
        *why = Notice::dbFailure(kOpFailed, r.error);
    return r.ok;
}

} // namespace TreeCodes
