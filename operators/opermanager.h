#pragma once
#include <QString>
#include <QStringList>

// The code of the built-in super user, which can be neither edited nor deleted.
inline const QString kSuperUserCode = QStringLiteral("000");

struct DbError;
struct Notice;

// One operator as the editor shows and saves it.
struct OperatorData {
    qint64 id = -1; // OperList.F_ID; -1 for a new operator
    QString code;
    QString name;
    // The password exactly as typed (spaces are part of it). For an existing operator the empty
    // text keeps the stored password; for a new one it is the empty password.
    QString password;
    QString roleName; // PartList.F_Name of the operator's role
    QString mem;
    bool disabled = false;
    bool rightNew = true;
    bool rightEdit = true;
    bool rightDelete = true;
    bool rightCheck = true;
    bool rightSet = true;
    int deptFlag = 0; // 0 all departments, 1 own department, 2 listed departments
    QString deptList; // the listed departments in their stored form "'a','b'"
};

// One role with the display names (Limits.F_Name) of the rights it holds.
struct RoleData {
    qint64 id = -1; // PartList.F_ID; -1 for a new role
    QString code;
    QString name;
    QString mem;
    bool disabled = false;
    QStringList rights;
};

// The operators and roles store: it never shows a message. Each change tells the window what to
// say in a Notice (core/notice.h), which the window shows with showNotice.

// What a save did. Every refusal has said why in its notice and written nothing.
enum class SaveResult {
    Saved,
    EmptyCode,     // "操作员编号不能为空！" / "角色编号不能为空！"
    EmptyRole,     // "角色类型不能为空，请选择角色！"
    DuplicateCode, // "操作员编号重复!" / "角色编号重复!"
    EmptyName,     // "角色名称不能为空！"
    DuplicateName, // "角色名称重复!"
    SuperUser,     // "此用户为系统专用用户，不能被编辑！"
    Failed         // rolled back after "保存失败，请检测数据库连接！"
};

// What a password change did; every outcome has said so in its notice.
enum class PasswordChange {
    Changed,         // "更改口令成功！"
    UnknownOperator, // the operator is no longer there
    WrongOld,        // "旧口令输入错误，不能更改！"
    Mismatch,        // "新口令错误，不能更改！"
    Failed           // "保存失败，请检测数据库连接！"
};

// One line of the operator list: an operator with the name of its role.
struct OperatorLine {
    QString code, name, roleName, mem;
    bool disabled = false;
};
// One line of the role list.
struct RoleLine {
    QString code, name, mem;
    bool disabled = false;
};
// The operators in code order; false with *said when they cannot be read.
bool listOperators(QList<OperatorLine> *lines, Notice *said);
// The roles in code order; false with *said when they cannot be read.
bool listRoles(QList<RoleLine> *lines, Notice *said);

// The display names of the rights offered (Limits rows that are switched on), in code order.
// Each of these lists is empty, with *error (when given) saying why, when it cannot be read.
QStringList rightNames(DbError *error = nullptr);
// The names of the roles an operator may be given (roles not marked "角色禁用").
QStringList roleChoices(DbError *error = nullptr);
// The department names offered by the department picker, in Chinese order (ChineseOrder).
QStringList departmentChoices(DbError *error = nullptr);

// Reads the operator with the trimmed code; its password stays empty (the stored hash is never
// shown). False when there is no such operator or it could not be read (*error, when given, then
// says why).
bool loadOperator(const QString &code, OperatorData *out, DbError *error = nullptr);
// Reads the role with the trimmed code and the switched-on rights it holds; false as
// loadOperator.
bool loadRole(const QString &code, RoleData *out, DbError *error = nullptr);

// Checks and writes an operator in one transaction: code, name and description trimmed, the
// password (untrimmed) as an Argon2id hash (kept when left empty on an existing operator), the role by its
// name, the department list only with restriction 2. A new operator's id is filled in.
SaveResult saveOperator(OperatorData &data, Notice *said);
// Checks and writes a role and replaces all its rights with the ticked ones, in one transaction.
SaveResult saveRole(RoleData &data, Notice *said);

// Deletes the operator with code; "000" is refused with "此用户为系统专用用户，不能被删除！".
bool deleteOperator(const QString &code, Notice *said);
// Deletes the role with code and its rights; its operators keep the role code.
bool deleteRole(const QString &code, Notice *said);

// Changes the password of the operator with code when oldPassword fits and the new password
// equals its repetition; passwords are taken exactly as typed.
PasswordChange changePassword(const QString &code, const QString &oldPassword, const QString &newPassword,
                              const QString &repeated, Notice *said);
