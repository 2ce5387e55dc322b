/*
 * Reads and writes operators, roles and their rights in the database, and returns a Notice or a
 * result code instead of showing messages. Checks in a save run before its transaction opens. Each
 * write in a save runs inside one Transaction, and a local fail lambda rolls it back and builds
 * the notice. Passwords are stored only as hashes from SavePass and checked with CheckPass.
 * Lookups tell "no row" apart from "query failed", and the role and duplicate checks rely on that
 * difference.
 */
#include "opermanager.h"
#include "core/chineseorder.h"

#include "core/database.h"
#include "core/dbaccess.h"
#include "core/dberror.h"
#include "core/messages.h"
#include "core/notice.h"
#include "core/passwordhash.h"
#include "core/transaction.h"

#include <QSqlQuery>

namespace {

// Shared by saves and the password change for every database failure notice.
const QString kSaveFailed = QStringLiteral("保存失败，请检测数据库连接！");

// Runs sql with binds on the program's connection without a message.
bool run(QSqlQuery &q, const QString &sql, const QVariantList &binds = {}) {
    // Drops the error detail; callers that need the reason read Db::lastError straight after a
    // failure.
    return Db::run(q, sql, binds).ok;
}

// The first field of the first row (an invalid value when there is none); false on failure.
bool lookup(const QString &sql, const QVariantList &binds, QVariant *out) {
    // Returns true with an invalid value when no row matches, and false only when the query fails.
    // saveOperator uses the invalid value to detect an unknown role name.
    QSqlQuery q;
    if (!run(q, sql, binds))
        return false;
    *out = q.next() ? q.value(0) : QVariant();
    return true;
}

// The first column of every row whose trimmed text is not empty; nothing, with *error (when
// given) saying why, when it cannot be read.
QStringList column(const QString &sql, const QVariantList &binds = {}, DbError *error = nullptr) {
    // Blank and whitespace-only values are dropped, so a list read from the database never holds
    // empty names.
    QSqlQuery q;
    QStringList out;
    const Db::Result r = Db::run(q, sql, binds);
    if (!r.ok) {
        if (error)
            *error = r.error;
        return out;
    }
    while (q.next()) {
        const QString s = q.value(0).toString();
        if (!s.trimmed().isEmpty())
            out << s;
    }
    return out;
}

// Takes its text from Db::lastError, so it must be called before another query replaces that
// error.
SaveResult failed(Notice *said) {
    *said = Notice::dbFailure(kSaveFailed, Db::lastError());
    return SaveResult::Failed;
}

// With no kind given, the notice uses MsgInfo.
SaveResult refuse(Notice *said, const QString &text, SaveResult result, int kind = MsgInfo) {
    *said = Notice::says(text, kind);
    return result;
}

} // namespace

// The left join keeps operators whose role code matches no role; their role name is empty. Lines
// are cleared only after a successful read, so on failure the caller's list is left unchanged. Any
// non-zero F_Flag counts as disabled.
bool listOperators(QList<OperatorLine> *lines, Notice *said) {
    QList<QVariantList> rows;
    const Db::Result r =
        Db::readAll(QStringLiteral("select O.F_Code, O.F_Name, P.F_Name as P_Name, O.F_Mem, O.F_Flag "
                                   "from OperList as O left join PartList as P on O.F_PartCode = P.F_Code "
                                   "order by O.F_Code"),
                    {}, &rows);
    if (!r) {
        *said = Notice::dbFailure(QStringLiteral("打开操作失败，请检查数据连接... "), r.error);
        return false;
    }
    lines->clear();
    for (const QVariantList &row : std::as_const(rows))
        lines->append(OperatorLine{row.value(0).toString(), row.value(1).toString(), row.value(2).toString(),
                                   row.value(3).toString(), row.value(4).toInt() != 0});
    return true;
}

// Works like listOperators, without the join.
bool listRoles(QList<RoleLine> *lines, Notice *said) {
    QList<QVariantList> rows;
    const Db::Result r = Db::readAll(
        QStringLiteral("select F_Code, F_Name, F_Mem, F_Flag from PartList order by F_Code"), {}, &rows);
    if (!r) {
        *said = Notice::dbFailure(QStringLiteral("打开操作失败，请检查数据连接... "), r.error);
        return false;
    }
    lines->clear();
    for (const QVariantList &row : std::as_const(rows))
        lines->append(RoleLine{row.value(0).toString(), row.value(1).toString(), row.value(2).toString(),
                               row.value(3).toInt() != 0});
    return true;
}

// Only Limits rows with F_Flag 1 are offered; loadRole applies the same filter to the rights it
// holds.
QStringList rightNames(DbError *error) {
    return column(QStringLiteral("select F_Name from Limits where F_Flag = 1 order by F_Code"), {}, error);
}

// Roles with F_Flag 0 are offered, the same flag that the lists show as not disabled.
QStringList roleChoices(DbError *error) {
    return column(QStringLiteral("select F_Name from PartList where F_Flag = 0 order by F_Code"), {}, error);
}

// Duplicate names are removed before ChineseOrder sorts them, so each department appears once.
QStringList departmentChoices(DbError *error) {
    QStringList names =
        column(QStringLiteral("select F_Name from t_code where F_type = 'dept' order by F_ID"), {}, error);
    names.removeDuplicates();
    return ChineseOrder::sorted(names);
}

// A missing operator returns false without touching *error, which is how a caller tells "not
// found" from "not readable". *out is written only on success.
bool loadOperator(const QString &code, OperatorData *out, DbError *error) {
    QSqlQuery q;
    const Db::Result r =
        Db::run(q,
                QStringLiteral("select O.F_ID, O.F_Code, O.F_Name, O.F_Mem, O.F_Flag, O.F_new, "
                               "O.F_edit, O.F_del, O.F_check, O.F_set, O.F_deptFlag, O.F_deptQX, "
                               "P.F_Name as P_Name from OperList as O left join PartList as P "
                               "on O.F_PartCode = P.F_Code where O.F_Code = ?"),
                {code.trimmed()});
    if (!r.ok && error)
        *error = r.error;
    if (!r.ok || !q.next())
        return false;
    OperatorData d;
    d.id = q.value(0).toLongLong();
    d.code = q.value(1).toString();
    d.name = q.value(2).toString();
    d.mem = q.value(3).toString();
    d.disabled = q.value(4).toInt() != 0;
    d.rightNew = q.value(5).toInt() != 0;
    d.rightEdit = q.value(6).toInt() != 0;
    d.rightDelete = q.value(7).toInt() != 0;
    d.rightCheck = q.value(8).toInt() != 0;
    d.rightSet = q.value(9).toInt() != 0;
    // An out-of-range stored value is clamped: 5 becomes 2 and -1 becomes 0.
    d.deptFlag = qBound(0, q.value(10).toInt(), 2);
    // The department list is read only under restriction 2, matching how saveOperator stores it.
    d.deptList = d.deptFlag == 2 ? q.value(11).toString() : QString();
    d.roleName = q.value(12).toString();
    *out = d;
    return true;
}

// Reads with the trimmed code, like loadOperator. The rights query then uses the code as stored.
bool loadRole(const QString &code, RoleData *out, DbError *error) {
    QSqlQuery q;
    const Db::Result r = Db::run(
        q, QStringLiteral("select F_ID, F_Code, F_Name, F_Mem, F_Flag from PartList where F_Code = ?"),
        {code.trimmed()});
    if (!r.ok && error)
        *error = r.error;
    if (!r.ok || !q.next())
        return false;
    RoleData d;
    d.id = q.value(0).toLongLong();
    d.code = q.value(1).toString();
    d.name = q.value(2).toString();
    d.mem = q.value(3).toString();
    d.disabled = q.value(4).toInt() != 0;
    d.rights =
        column(QStringLiteral("select L.F_Name from PartLimit as P left join Limits as L on P.F_LmtCode = "
                              "L.F_Code where (P.F_PartCode = ?) and (L.F_Flag = 1) order by L.F_Code"),
               {d.code}, error);
    // A failed rights read is caught here only when the caller passed an error object.
    if (error && error->isError())
        return false;
    d.rights.removeDuplicates();
    *out = d;
    return true;
}

// Checks run in this order: empty code, empty role, duplicate code, super user, unknown role. Each
// refusal returns before the transaction opens, so nothing is written. For example, a new operator
// coded "000" while "000" exists is reported as a duplicate, not as the super user.
SaveResult saveOperator(OperatorData &data, Notice *said) {
    const QString code = data.code.trimmed();
    if (code.isEmpty())
        return refuse(said, QStringLiteral("操作员编号不能为空！"), SaveResult::EmptyCode);
    if (data.roleName.trimmed().isEmpty())
        return refuse(said, QStringLiteral("角色类型不能为空，请选择角色！"), SaveResult::EmptyRole);

    QVariant found;
    // A new operator has id -1, which differs from every F_ID, so any existing row with this code
    // counts. When editing, the operator's own row is left out of the count.
    if (!lookup(QStringLiteral("select count(*) from OperList where F_Code = ? and F_ID <> ?"),
                {code, data.id}, &found))
        return failed(said);
    if (found.toInt() > 0)
        return refuse(said, QStringLiteral("操作员编号重复!"), SaveResult::DuplicateCode);
    if (code == kSuperUserCode)
        return refuse(said, QStringLiteral("此用户为系统专用用户，不能被编辑！"), SaveResult::SuperUser, 2);

    // If several roles share the name, the one with the lowest F_ID wins. No row gives an invalid
    // value, which is refused below as an empty role.
    if (!lookup(QStringLiteral("select F_Code from PartList where F_Name = ? order by F_ID"), {data.roleName},
                &found))
        return failed(said);
    const QString partCode = found.toString();
    if (!found.isValid())
        return refuse(said, QStringLiteral("角色类型不能为空，请选择角色！"), SaveResult::EmptyRole);

    // The order of these binds matches both the insert columns after F_Code and F_PassWord and the
    // update's set list.
    const QVariantList common{data.name.trimmed(),
                              partCode,
                              data.mem.trimmed(),
                              int(data.disabled),
                              int(data.rightNew),
                              int(data.rightEdit),
                              int(data.rightDelete),
                              int(data.rightCheck),
                              int(data.rightSet),
                              data.deptFlag,
                              data.deptFlag == 2 ? data.deptList.trimmed() : QString()};
    Transaction t(Database::db());
    // a failure is rolled back before it is reported
    const auto fail = [&t, said] {
        t.rollback();
        return failed(said);
    };
    if (!t.active())
        return fail();
    QSqlQuery q;
    // passwords are never trimmed: only an empty box keeps the stored one
    const bool keepPassword = data.id >= 0 && data.password.isEmpty();
    bool hashed = true;
    const QString hash = keepPassword ? QString() : SavePass(data.password, &hashed);
    if (!hashed) {
        t.rollback();
        return refuse(said, passHashFailedText(), SaveResult::Failed, 3);
    }
    if (data.id < 0) {
        const Db::Result r = Db::insert(
            QStringLiteral("insert into OperList (F_Code, F_PassWord, F_Name, F_PartCode, F_Mem, F_Flag, "
                           "F_new, F_edit, F_del, F_check, F_set, F_deptFlag, F_deptQX) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            QVariantList{code, hash} + common);
        if (!r.ok)
            return fail();
        // The id is read before commit but stored only after it, so a failed commit leaves data.id
        // at -1.
        const qint64 id = r.lastInsertId.toLongLong();
        if (!t.commit())
            return fail();
        data.id = id;
    } else {
        const QString set = QStringLiteral("F_Name = ?, F_PartCode = ?, F_Mem = ?, F_Flag = ?, F_new = ?, "
                                           "F_edit = ?, F_del = ?, F_check = ?, F_set = ?, F_deptFlag = ?, "
                                           "F_deptQX = ?");
        QVariantList binds = common;
        QString sql = QStringLiteral("update OperList set ") + set;
        // The password column and its bind are appended just before the where clause, keeping the
        // bind order the same as the placeholders.
        if (!keepPassword) {
            sql += QStringLiteral(", F_PassWord = ?");
            binds << hash;
        }
        sql += QStringLiteral(" where F_ID = ?");
        binds << data.id;
        // Anything other than one updated row (for example, the operator was deleted meanwhile) is
        // treated as a failure and rolled back.
        if (!run(q, sql, binds) || q.numRowsAffected() != 1 || !t.commit())
            return fail();
    }
    // The trimmed code is written back only on success, so the window can select the saved row by
    // it.
    data.code = code;
    return SaveResult::Saved;
}

// Checks run in this order: empty code, duplicate code, empty name, duplicate name; all of them
// run before the transaction opens. The rights are then replaced wholesale inside the same
// transaction as the role row.
SaveResult saveRole(RoleData &data, Notice *said) {
    const QString code = data.code.trimmed();
    const QString name = data.name.trimmed();
    if (code.isEmpty())
        return refuse(said, QStringLiteral("角色编号不能为空！"), SaveResult::EmptyCode);
    QVariant found;
    if (!lookup(QStringLiteral("select count(*) from PartList where F_Code = ? and F_ID <> ?"),
                {code, data.id}, &found))
        return failed(said);
    if (found.toInt() > 0)
        return refuse(said, QStringLiteral("角色编号重复!"), SaveResult::DuplicateCode);
    // operators are given a role by its name, so the name must tell the roles apart
    if (name.isEmpty())
        return refuse(said, QStringLiteral("角色名称不能为空！"), SaveResult::EmptyName);
    if (!lookup(QStringLiteral("select count(*) from PartList where F_Name = ? and F_ID <> ?"),
                {name, data.id}, &found))
        return failed(said);
    if (found.toInt() > 0)
        return refuse(said, QStringLiteral("角色名称重复!"), SaveResult::DuplicateName);

    Transaction t(Database::db());
    const auto fail = [&t, said] {
        t.rollback();
        return failed(said);
    };
    if (!t.active())
        return fail();
    QSqlQuery q;
    qint64 id = data.id;
    // The update changes the name, description and flag only; F_Code of an existing row is not
    // rewritten.
    if (id < 0) {
        const Db::Result r = Db::insert(
            QStringLiteral("insert into PartList (F_Code, F_Name, F_Mem, F_Flag) values (?, ?, ?, ?)"),
            {code, name, data.mem.trimmed(), int(data.disabled)});
        if (!r.ok)
            return fail();
        id = r.lastInsertId.toLongLong();
    } else if (!run(q, QStringLiteral("update PartList set F_Name = ?, F_Mem = ?, F_Flag = ? where F_ID = ?"),
                    {name, data.mem.trimmed(), int(data.disabled), id}) ||
               q.numRowsAffected() != 1) {
        return fail();
    }
    // Every right row of the code is deleted and the ticked ones inserted again. Example: rights
    // {"A", "A", "X"}, where X is not in Limits, give a single PartLimit row for A.
    if (!run(q, QStringLiteral("delete from PartLimit where F_PartCode = ?"), {code}))
        return fail();
    QStringList rights = data.rights;
    rights.removeDuplicates();
    for (const QString &right : rights) {
        if (!lookup(QStringLiteral("select F_Code from Limits where F_Name = ?"), {right}, &found))
            return fail();
        // A name with no Limits row is skipped rather than failing the save.
        if (!found.isValid())
            continue;
        if (!run(q, QStringLiteral("insert into PartLimit (F_PartCode, F_LmtCode) values (?, ?)"),
                 {code, found.toString()}))
            return fail();
    }
    if (!t.commit())
        return fail();
    // The data is updated only after a successful commit, so a failed save leaves the caller's id
    // and code as they were.
    data.id = id;
    data.code = code;
    data.name = name;
    return SaveResult::Saved;
}

// A single statement without a transaction or row count check, so an unknown code still returns
// true.
bool deleteOperator(const QString &code, Notice *said) {
    if (code.trimmed() == kSuperUserCode) {
        *said = Notice::says(QStringLiteral("此用户为系统专用用户，不能被删除！"), MsgWarning);
        return false;
    }
    const Db::Result r = Db::exec(QStringLiteral("delete from OperList where F_Code = ?"), {code});
    if (!r)
        *said = Notice::dbFailure(QStringLiteral("操作失败，请检查数据连接... "), r.error);
    return r.ok;
}

bool deleteRole(const QString &code, Notice *said) {
    // the role and its rights go together or not at all
    Transaction t(Database::db());
    QSqlQuery q;
    if (!t.active() || !run(q, QStringLiteral("delete from PartList where F_Code = ?"), {code}) ||
        !run(q, QStringLiteral("delete from PartLimit where F_PartCode = ?"), {code}) || !t.commit()) {
        *said = Notice::dbFailure(QStringLiteral("删除操作失败，请检查数据连接... "), Db::lastError());
        return false;
    }
    return true;
}

// Checks run in this order: the operator exists, the old password matches its stored hash, the new
// password equals its repetition. The hash is written only after all of them pass.
PasswordChange changePassword(const QString &code, const QString &oldPassword, const QString &newPassword,
                              const QString &repeated, Notice *said) {
    QSqlQuery q;
    if (!run(q, QStringLiteral("select F_ID, F_PassWord from OperList where F_Code = ?"), {code.trimmed()})) {
        *said = Notice::dbFailure(kSaveFailed, Db::lastError());
        return PasswordChange::Failed;
    }
    if (!q.next()) {
        *said = Notice::says(QStringLiteral("此操作员并不存在，请重新选择操作员！"), MsgWarning);
        return PasswordChange::UnknownOperator;
    }
    const qint64 id = q.value(0).toLongLong();
    // The stored hash is checked against the old password; both passwords are compared exactly as
    // typed, without trimming.
    if (!CheckPass(q.value(1).toString(), oldPassword)) {
        *said = Notice::says(QStringLiteral("旧口令输入错误，不能更改！"), MsgWarning);
        return PasswordChange::WrongOld;
    }
    if (newPassword != repeated) {
        *said = Notice::says(QStringLiteral("新口令错误，不能更改！"), MsgInfo);
        return PasswordChange::Mismatch;
    }
    bool hashed = true;
    const QString hash = SavePass(newPassword, &hashed);
    if (!hashed) {
        *said = Notice::says(passHashFailedText(), MsgError);
        return PasswordChange::Failed;
    }
    // The update goes by the F_ID read above, and anything other than one updated row reports a
    // failure.
    if (!run(q, QStringLiteral("update OperList set F_PassWord = ? where F_ID = ?"), {hash, id}) ||
        q.numRowsAffected() != 1) {
        *said = Notice::dbFailure(kSaveFailed, Db::lastError());
        return PasswordChange::Failed;
    }
    *said = Notice::says(QStringLiteral("更改口令成功！"), MsgInfo);
    return PasswordChange::Changed;
}
