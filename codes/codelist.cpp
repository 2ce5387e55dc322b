/*
 * Holds the code entries of one kind from t_code in memory and keeps edits pending until save
 * writes them. load reads the stored rows. rows() overlays the pending renames (keyed by stored
 * id) and appends new entries, which get decreasing ids from m_lastNewId. save runs check, asks
 * about moving employees of renamed departments, then in one transaction moves those employees,
 * logs the moves, renames, updates the operators' department lists and inserts the new names, and
 * finally reloads. remove acts on the database immediately and does not wait for save.
 */
#include "codelist.h"

#include "core/deptrestriction.h"

#include "core/changelog.h"
#include "core/database.h"
#include "core/dataservices.h"
#include "core/dbaccess.h"
#include "core/dberror.h"
#include "core/messages.h"
#include "core/notice.h"
#include "core/transaction.h"

// For example, " 职    务 " becomes "职务".
QString CodeKind::plainName() const {
    QString s = caption;
    return s.remove(QLatin1Char(' '));
}

// Built once, on the first call. Each key drops the tab's first letter, so "tdept" gives "dept",
// which is the kind isDeptKind recognises.
const QList<CodeKind> &codeKinds() {
    static const QList<CodeKind> kinds = [] {
        const char *const table[][2] = {
            {" 职    务 ", "tduty"},     {" 民    族 ", "tminzu"},     {" 政治面貌 ", "tzzmianmao"},
            {" 学历类别 ", "txueliLB"},  {" 学    历 ", "txueli"},     {" 技术职称 ", "tjishuZC"},
            {" 录用来源 ", "tlaiyuan"},  {" 聘用形式 ", "tpyxingshi"}, {" 行    业 ", "thangye"},
            {" 公司性质 ", "tgstype"},   {" 培训项目 ", "tkecheng"},   {" 资格证书 ", "tzhengshu"},
            {" 合同类型 ", "thttype"},   {" 合同状态 ", "thtstatus"},  {" 批准人员 ", "tpzemp"},
            {" 奖惩项目 ", "tqcitem"},   {" 奖惩类型 ", "tqctype"},    {" 考评类型 ", "tkhtype"},
            {" 考核期限 ", "tkhqixian"}, {" 考核等级 ", "tkhdj"},      {" 考评人员 ", "tpjemp"},
            {" 考核时间 ", "tkhtime"},   {" 应扣类型 ", "tzctype"},    {" 应发类型 ", "tsrtype"},
            {" 部    门 ", "tdept"},
        };
        QList<CodeKind> out;
        for (const auto &k : table) {
            const QString tab = QString::fromUtf8(k[1]);
            // the kind key is the tab's name without its first letter
            out.append(CodeKind{QString::fromUtf8(k[0]), tab, tab.mid(1)});
        }
        return out;
    }();
    return kinds;
}

bool isDeptKind(const QString &kind) {
    return kind.compare(QLatin1String("dept"), Qt::CaseInsensitive) == 0;
}

// Returns -1 when the lookup fails, so that a read error is not taken for an empty department.
int employeesInDept(const QString &name) {
    const Db::Lookup r =
        Db::lookup(QStringLiteral("select count(*) from t_employee where F_dept = ?"), {name.trimmed()});
    return r.found() ? r.value.toInt() : -1;
}

// Stored rows and pending edits are cleared before the read, so a failed read leaves an empty list
// with the new kind already set.
bool CodeList::load(const QString &kind, Notice *said) {
    m_kind = kind;
    m_stored.clear();
    discard();
    QList<QVariantList> rows;
    const Db::Result r = Db::readAll(
        QStringLiteral("select F_ID, F_Name from t_code where F_type = ? order by F_ID"), {kind}, &rows);
    if (!r) {
        *said = Notice::dbFailure(QStringLiteral("打开操作失败，请检查数据连接... "), r.error);
        return false;
    }
    for (const QVariantList &row : std::as_const(rows))
        m_stored.append(CodeEntry{row.value(0).toLongLong(), row.value(1).toString()});
    return true;
}

// Stored rows come first, in F_ID order and carrying any pending rename, then the added rows in
// the order they were appended.
QList<CodeEntry> CodeList::rows() const {
    QList<CodeEntry> out;
    out.reserve(m_stored.size() + m_added.size());
    for (const CodeEntry &e : m_stored)
        out.append(CodeEntry{e.id, m_renamed.value(e.id, e.name)});
    out.append(m_added);
    return out;
}

CodeEntry CodeList::row(qint64 id) const {
    for (const CodeEntry &e : rows())
        if (e.id == id)
            return e;
    return CodeEntry{};
}

// discard does not reset m_lastNewId, so an id handed out here is not handed out again by this
// list.
qint64 CodeList::append(const QString &name) {
    m_added.append(CodeEntry{--m_lastNewId, name});
    return m_lastNewId;
}

// Setting a stored row back to its stored name drops the pending rename, so hasPendingChanges can
// turn false again.
bool CodeList::setName(qint64 id, const QString &name) {
    for (CodeEntry &e : m_added)
        if (e.id == id) {
            e.name = name;
            return true;
        }
    for (const CodeEntry &e : m_stored)
        if (e.id == id) {
            if (name == e.name)
                m_renamed.remove(id); // back to what is stored
            else
                m_renamed.insert(id, name);
            return true;
        }
    return false;
}

// An added row counts here even while its name is empty, so save still opens a transaction even
// when nothing ends up being inserted.
bool CodeList::hasPendingChanges() const {
    return !m_renamed.isEmpty() || !m_added.isEmpty();
}

bool CodeList::hasPendingAdditions() const {
    for (const CodeEntry &e : m_added)
        if (!e.name.isEmpty())
            return true;
    return false;
}

void CodeList::discard() {
    m_renamed.clear();
    m_added.clear();
}

QString CodeList::kindName() const {
    for (const CodeKind &k : codeKinds())
        if (k.key.compare(m_kind, Qt::CaseInsensitive) == 0)
            return k.plainName();
    return QString();
}

// Only pending rows are checked, but each one is compared against every row that would be kept.
// Comparison uses trimmed names and ignores case, so renaming one row to " a " fails when another
// holds "A". The first failing row in kept order is reported, through badId when given.
bool CodeList::check(qint64 *badId, Notice *said) const {
    // the rows that will be stored: an added row left empty is not one of them
    QList<CodeEntry> kept;
    QList<qint64> pending;
    for (const CodeEntry &e : m_stored) {
        kept.append(CodeEntry{e.id, m_renamed.value(e.id, e.name)});
        if (m_renamed.contains(e.id))
            pending << e.id;
    }
    for (const CodeEntry &e : m_added)
        if (!e.name.isEmpty()) {
            kept.append(e);
            pending << e.id;
        }
    for (const CodeEntry &e : std::as_const(kept)) {
        if (!pending.contains(e.id))
            continue;
        const QString name = e.name.trimmed();
        QString message;
        if (name.isEmpty())
            message = QStringLiteral("%1名称不能为空！").arg(kindName());
        // Once a message is set, the message.isEmpty() condition keeps it, so a blank name is
        // reported in preference to a duplicate.
        for (const CodeEntry &other : std::as_const(kept))
            if (message.isEmpty() && other.id != e.id &&
                other.name.trimmed().compare(name, Qt::CaseInsensitive) == 0)
                message = QStringLiteral("%1名称“%2”已经存在，不能重复！").arg(kindName(), name);
        if (!message.isEmpty()) {
            if (badId)
                *badId = e.id;
            *said = Notice::says(message, MsgInfo);
            return false;
        }
    }
    return true;
}

// All renames are collected first and each name in a list is replaced once, so A→B and B→A swap
// cleanly without chaining. Only operators with F_deptFlag = 2 are touched. The method runs inside
// save's transaction, so an early false leaves that transaction uncommitted.
bool CodeList::carryRenamesToOperators() const {
    if (!isDeptKind(m_kind))
        return true;
    // every rename at once, so that two departments swapping names swap in the lists too
    QHash<QString, QString> renames;
    for (const CodeEntry &e : m_stored) {
        const QString from = e.name.trimmed();
        const QString to = m_renamed.value(e.id).trimmed();
        if (m_renamed.contains(e.id) && !from.isEmpty() && from != to)
            renames.insert(from, to);
    }
    if (renames.isEmpty())
        return true;
    QList<QVariantList> operators;
    if (!Db::readAll(QStringLiteral("select F_ID, F_deptQX from OperList where F_deptFlag = 2"), {},
                     &operators)
             .ok)
        return false;
    for (const QVariantList &op : std::as_const(operators)) {
        QStringList names = parseDeptList(op.value(1).toString());
        bool changed = false;
        for (QString &n : names)
            if (renames.contains(n)) {
                n = renames.value(n);
                changed = true;
            }
        // An operator's list is rewritten only when one of its names changed.
        if (changed && !Db::exec(QStringLiteral("update OperList set F_deptQX = ? where F_ID = ?"),
                                 {formatDeptList(names), op.value(0)})
                            .ok)
            return false;
    }
    return true;
}

// Asks once per renamed department, skipping any old name already in carries (ignoring case). A
// department with no employees is never asked about, and with no carry callback nothing is moved.
bool CodeList::askDeptCarries(QList<QPair<QString, QString>> *carries, const CarryQuestion &carry,
                              Notice *said) const {
    if (!isDeptKind(m_kind))
        return true;
    for (const CodeEntry &e : m_stored) {
        if (!m_renamed.contains(e.id))
            continue;
        const QString from = e.name.trimmed();
        const QString to = m_renamed.value(e.id).trimmed();
        if (from.isEmpty() || from == to)
            continue;
        bool seen = false;
        for (const auto &c : std::as_const(*carries))
            seen = seen || c.first.compare(from, Qt::CaseInsensitive) == 0;
        if (seen)
            continue;
        const int n = employeesInDept(from);
        if (n < 0) {
            *said = Notice::dbFailure(QStringLiteral("读取部门的员工人数失败，请检查数据连接... "),
                                      Db::lastError());
            return false;
        }
        if (n > 0 && carry && carry(n, from, to))
            carries->append(qMakePair(from, to));
    }
    return true;
}

// check runs first so that invalid names never reach the database. With nothing pending it returns
// true without a reload.
bool CodeList::save(const CarryQuestion &carry, Notice *said, qint64 *badId) {
    if (!check(badId, said))
        return false;
    if (!hasPendingChanges())
        return true;
    QList<QPair<QString, QString>> carries;
    if (!askDeptCarries(&carries, carry, said))
        return false;
    bool ok = false;
    {
        Transaction t(Database::db());
        // Every later step is chained on ok, so nothing runs after the first failure.
        ok = t.active();
        // the employees of each renamed department are found before any of them moves, so that
        // two departments swapping names swap their employees too
        QList<QPair<QString, QList<QVariantList>>> movers;
        for (const auto &c : std::as_const(carries)) {
            QList<QVariantList> ids;
            ok = ok &&
                 Db::readAll(QStringLiteral("select F_ID from t_employee where F_dept = ?"), {c.first}, &ids)
                     .ok;
            // Appended even when the read failed, so that movers stays index-aligned with carries,
            // which the log loop below relies on.
            movers.append(qMakePair(c.second, ids));
        }
        for (const auto &m : std::as_const(movers))
            for (const QVariantList &id : m.second)
                if (ok)
                    ok = Db::exec(QStringLiteral("update t_employee set F_dept = ? where F_ID = ?"),
                                  {m.first, id.value(0)})
                             .ok;
        // the employees' new department goes into the change log, one entry per department
        ChangeLog log;
        // A department whose rename moved no employees gets no log entry.
        for (int i = 0; i < carries.size(); ++i)
            if (!movers.at(i).second.isEmpty())
                log.add({QStringLiteral("部门改名"), QStringLiteral("t_employee"), QString(),
                         QStringLiteral("%1 名员工").arg(movers.at(i).second.size()), QString(),
                         QStringLiteral("部门"), carries.at(i).first, carries.at(i).second});
        ok = ok && log.write(nullptr);
        for (const CodeEntry &e : std::as_const(m_stored)) {
            if (!ok || !m_renamed.contains(e.id))
                continue;
            // only over the name as read: another workstation's rename or deletion is kept
            const Db::Result r =
                Db::exec(QStringLiteral("update t_code set F_Name = ? where F_ID = ? and F_Name = ?"),
                         {m_renamed.value(e.id), e.id, e.name});
            // Zero rows affected means the stored name changed after it was read. The Stale error
            // set below is what the failure notice then reports.
            ok = r.ok && r.rowsAffected == 1;
            if (r.ok && !ok)
                Db::setLastError(DbError::make(
                    DbError::Stale, QStringLiteral("“%1”在您读取之后已被其他用户修改或删除。").arg(e.name)));
        }
        if (ok)
            ok = carryRenamesToOperators();
        // Added rows left empty are skipped, as check already leaves them out.
        for (const CodeEntry &e : std::as_const(m_added))
            if (ok && !e.name.isEmpty())
                ok = Db::exec(QStringLiteral("insert into t_code (F_type, F_Name) values (?, ?)"),
                              {m_kind, e.name})
                         .ok;
        ok = ok && t.commit();
    }
    if (!ok) {
        *said = Notice::dbFailure(saveFailedHeadline(Db::lastError()), Db::lastError());
        return false;
    }
    // The result of reload is ignored: once the commit has succeeded, save reports success.
    reload(said); // what it could not read is said; the names are stored all the same
    return true;
}

// An added row is only dropped from memory. A stored id is deleted from t_code at once, in its own
// statement and outside any transaction; its pending rename is then dropped as well.
bool CodeList::remove(qint64 id, Notice *said) {
    for (int i = 0; i < m_added.size(); ++i)
        if (m_added.at(i).id == id) {
            m_added.removeAt(i);
            return true;
        }
    const Db::Result r = Db::exec(QStringLiteral("delete from t_code where F_ID = ?"), {id});
    if (!r) {
        *said = Notice::dbFailure(QStringLiteral("删除操作失败，请检查数据连接... "), r.error);
        return false;
    }
    for (int i = 0; i < m_stored.size(); ++i)
        if (m_stored.at(i).id == id) {
            m_stored.removeAt(i);
            break;
        }
    m_renamed.remove(id);
    return true;
}
