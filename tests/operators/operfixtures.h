/*
 * Helpers that seed roles, their rights, operators and employees, and read results back through
 * the shared database connection. A failing QVERIFY inside these void helpers records the failure
 * and returns from the helper only, so the calling test keeps running.
 */
#pragma once
// Shared helpers of the operator management tests.
#include "core/database.h"
#include "core/passwordhash.h"
#include "support/modal.h"
#include "support/tablerows.h"
#include "support/testsql.h"
#include "support/widgets.h"

#include <QSqlQuery>
#include <QTest>

namespace operfixtures {

// The disabled flag is stored as 0 or 1 in F_Flag, and each right code becomes its own PartLimit
// row under the role's code.
inline void addRole(const QString &code, const QString &name, const QStringList &rightCodes = {},
                    bool disabled = false) {
    QVERIFY(TestSql::exec("insert into PartList (F_Code, F_Name, F_Mem, F_Flag) values (?, ?, '', ?)",
                          {code, name, int(disabled)}));
    for (const QString &r : rightCodes)
        QVERIFY(TestSql::exec("insert into PartLimit (F_PartCode, F_LmtCode) values (?, ?)", {code, r}));
}

inline void addOperator(const QString &code, const QString &name, const QString &password,
                        const QString &part = {}, int deptFlag = 0, const QString &deptQX = {}) {
    // The password goes through SavePass, so the row holds its output rather than the typed text,
    // which is why checks use CheckPass. All five permission columns start at 1.
    QVERIFY(
        TestSql::exec("insert into OperList (F_Code, F_Name, F_PassWord, F_PartCode, F_new, F_edit, "
                      "F_del, F_check, F_set, F_deptFlag, F_deptQX) values (?, ?, ?, ?, 1, 1, 1, 1, 1, ?, ?)",
                      {code, name, SavePass(password), part, deptFlag, deptQX}));
}

inline void addEmployee(const QString &code, const QString &dept) {
    // The employee's name is set equal to its code.
    QVERIFY(TestSql::exec("insert into t_employee (F_code, F_name, F_dept) values (?, ?, ?)",
                          {code, code, dept}));
}

// The first column of every row of sql, in the statement's order.
inline QStringList column(const QString &sql, const QVariantList &binds = {}) {
    QSqlQuery q(Database::db());
    QStringList out;
    // A failure yields one marker string instead of an empty list, so the comparison fails visibly
    // instead of matching an expected empty result.
    if (!q.prepare(sql))
        return {QStringLiteral("<prepare failed>")};
    for (const QVariant &v : binds)
        q.addBindValue(v);
    if (!q.exec())
        return {QStringLiteral("<exec failed>")};
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// The action codes a role holds, sorted, duplicates kept.
inline QStringList roleRights(const QString &role) {
    // Rows are sorted by the code itself, not by insertion order.
    return column("select F_LmtCode from PartLimit where F_PartCode = ? order by F_LmtCode", {role});
}

inline QString storedPassword(const QString &code) {
    // Returns the raw stored F_PassWord value.
    return TestSql::lookupStr("select F_PassWord from OperList where F_Code = ?", {code});
}

} // namespace operfixtures
