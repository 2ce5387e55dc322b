#pragma once
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

struct Notice;

// One kind of names edited in the options window: its tab caption (one space on each side), the
// tab's component name and the kind key stored in t_code.F_type.
struct CodeKind {
    QString caption;
    QString tabName;
    QString key;

    // The caption without its spaces ("部门" for " 部    门 "), for messages.
    QString plainName() const;
};

// The 25 kinds of the options window, in tab order.
const QList<CodeKind> &codeKinds();
// True for the department kind ("dept", without regard to case).
bool isDeptKind(const QString &kind);
// The number of employees whose department is name (without regard to case); -1 when the count
// could not be read.
int employeesInDept(const QString &name);

// One row of a code list; a row not stored yet has a negative id.
struct CodeEntry {
    qint64 id = 0;
    QString name;
};

// Asked when a department that employees use is renamed: true when those employees follow the
// new name (employees counts them).
using CarryQuestion = std::function<bool(int employees, const QString &from, const QString &to)>;

// The names of one kind of t_code with the changes made to them that are not stored yet. It never
// shows a message: what it has to say goes into a Notice for the window to show.
// Additions and renames are kept in memory until save() writes them all in one transaction;
// discard() forgets them. Deleting is stored at once.
class CodeList {
public:
    // Reads the stored names of kind in entry order, forgetting any pending change. On failure:
    // "打开操作失败，请检查数据连接... " in *said, an empty list and false.
    bool load(const QString &kind, Notice *said);
    // Reads the current kind again (pending changes are forgotten).
    bool reload(Notice *said) { return load(m_kind, said); }
    QString kind() const { return m_kind; }

    // The stored rows with their pending names, followed by the pending additions.
    QList<CodeEntry> rows() const;
    // The row with id; a row with id 0 and an empty name when there is none.
    CodeEntry row(qint64 id) const;
    bool isEmpty() const { return m_stored.isEmpty() && m_added.isEmpty(); }

    // Adds a pending row with name; returns its (negative) id.
    qint64 append(const QString &name = QString());
    // Gives the row with id a pending new name; false when there is no such row.
    bool setName(qint64 id, const QString &name);
    // True when an addition or a rename waits for save().
    bool hasPendingChanges() const;
    // True when a stored row has a pending new name.
    bool hasPendingRenames() const { return !m_renamed.isEmpty(); }
    // True when an added row with a name waits for save() (empty added rows are not stored).
    bool hasPendingAdditions() const;
    // Forgets every pending change.
    void discard();

    // Checks the pending rows and writes them in one transaction, then reads the list again.
    // Renaming a department that employees use first asks carry; on yes those employees get the
    // new name in the same transaction, on no only the name in the list changes.
    // An added row left empty is not stored. A pending name that is blank, or that another row of
    // the kind already has (compared trimmed and without regard to case), is refused in *said,
    // *badId receiving its row, and nothing is written. A database failure rolls back
    // everything: "保存失败，请检测数据库连接！" (kind 3). Pending changes stay after a failure.
    bool save(const CarryQuestion &carry, Notice *said, qint64 *badId = nullptr);

    // Deletes the stored row with id at once (a pending addition is only dropped). False with
    // "删除操作失败，请检查数据连接... " in *said when the database refuses.
    bool remove(qint64 id, Notice *said);

private:
    bool check(qint64 *badId, Notice *said) const;
    // The departments whose employees follow a pending rename (old name, new name), as asked.
    bool askDeptCarries(QList<QPair<QString, QString>> *carries, const CarryQuestion &carry,
                        Notice *said) const;
    // Renames departments in the lists of operators restricted to several departments, inside
    // the caller's transaction; false when a statement failed.
    bool carryRenamesToOperators() const;
    QString kindName() const;

    QString m_kind;
    QList<CodeEntry> m_stored;        // as read, in entry order
    QHash<qint64, QString> m_renamed; // stored id -> pending name
    QList<CodeEntry> m_added;         // pending additions, ids -1, -2, ...
    qint64 m_lastNewId = 0;
};
