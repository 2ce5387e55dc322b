#include "sessionload.h"

#include "core/configini.h"
#include "core/database.h"
#include "core/dbaccess.h"
#include "core/dberror.h"
#include "core/notice.h"
#include "core/numberformat.h"
#include "core/passwordhash.h"
#include "core/session.h"

#include <QSqlQuery>
#include <QVariantList>

namespace {

const QString kSuperUser = QStringLiteral("000");

const QString kReadFailed = QStringLiteral("操作失败，请检查数据连接... ");

// Runs sql with its values on the program's connection; false when it fails (Db::lastError()
// says why).
bool openQuery(QSqlQuery &q, const QString &sql, const QVariantList &binds) {
    return Db::run(q, sql, binds).ok;
}

} // namespace

QString operatorName(const QString &code) {
    const QString c = code.trimmed();
    if (c.isEmpty())
        return QString();
    QSqlQuery q;
    if (!openQuery(q, QStringLiteral("select F_Name from OperList where F_Code = ?"), {c}) || !q.next())
        return QString();
    return q.value(0).toString();
}

LoginVerdict checkLogin(const QString &code, const QString &password) {
    const QString c = code.trimmed();
    if (c.isEmpty())
        return LoginVerdict::NoCode;
    QSqlQuery q;
    // the role's "角色禁用" flag beside the operator's own; an operator without a role has none
    if (!openQuery(q,
                   QStringLiteral("select O.F_PassWord, O.F_Flag, "
                                  "(select max(P.F_Flag) from PartList as P where P.F_Code = O.F_PartCode) "
                                  "from OperList as O where O.F_Code = ?"),
                   {c}))
        return LoginVerdict::Unreadable;
    if (!q.next())
        return LoginVerdict::UnknownOperator;
    // the password is compared exactly as typed
    if (!CheckPass(q.value(0).toString(), password))
        return LoginVerdict::WrongPassword;
    // a disabled operator or role learns so only with the right password; "000" has no role
    if (q.value(1).toInt() == 1)
        return LoginVerdict::Disabled;
    if (c != kSuperUser && q.value(2).toInt() == 1)
        return LoginVerdict::Disabled;
    return LoginVerdict::Ok;
}

bool refreshPasswordHash(const QString &code, const QString &password) {
    QSqlQuery q;
    if (!Db::run(q, QStringLiteral("select F_PassWord from OperList where F_Code = ?"), {code.trimmed()}) ||
        !q.next())
        return false;
    const QString stored = q.value(0).toString();
    q.finish();
    if (!PassNeedsRehash(stored) || !CheckPass(stored, password))
        return false;
    bool hashed = true;
    const QString hash = SavePass(password, &hashed);
    if (!hashed || hash.isEmpty())
        return false; // the older hash stays; it is replaced at a later login
    // only the hash just checked is replaced (not one another workstation wrote meanwhile)
    QSqlQuery u;
    return Db::run(u,
                   QStringLiteral("update OperList set F_PassWord = ? where F_Code = ? and F_PassWord = ?"),
                   {hash, code.trimmed(), stored}) &&
           u.numRowsAffected() == 1;
}

int configDecimalPlaces(const QString &key) {
    const int places = configIni().readInteger(QStringLiteral("sys"), key, 2);
    return places < 0 || places > 10 ? 2 : places;
}

bool loadSession(const QString &code, const QString &name, bool remember, Notice *said) {
    Notice ignored;
    if (!said)
        said = &ignored;
    const auto failed = [said] {
        *said = Notice::dbFailure(kReadFailed, Db::lastError());
        return false;
    };
    // fill a copy: the running session changes only when everything could be read
    Session s = session();
    s.CurOperCode = code.trimmed();
    s.CurOperName = name;
    if (s.CurOperCode == kSuperUser) {
        s.CurPartCode.clear();
        s.CurDeptScope.clear();
        s.CurDeptFlag = 0;
        s.setAllPermissions(true);
    } else {
        QSqlQuery q;
        if (!openQuery(q,
                       QStringLiteral(
                           "select F_PartCode, F_deptQX, F_deptFlag, F_new, F_edit, F_del, F_check, F_set "
                           "from OperList where F_Code = ?"),
                       {s.CurOperCode}))
            return failed();
        if (!q.next()) {
            *said = Notice::says(QStringLiteral("此操作员并不存在，请重新选择操作员！"), MsgInfo);
            return false;
        }
        s.CurPartCode = q.value(0).toString();
        s.CurDeptScope = q.value(1).toString();
        s.CurDeptFlag = q.value(2).toInt();
        s.CanNew = q.value(3).toInt() != 0;
        s.CanEdit = q.value(4).toInt() != 0;
        s.CanDelete = q.value(5).toInt() != 0;
        s.CanCheck = q.value(6).toInt() != 0;
        s.CanDesign = q.value(7).toInt() != 0;
        if (s.CurDeptFlag == 1) {
            // the own department is the one of the employee with the operator's code, if any
            if (!openQuery(q, QStringLiteral("select F_dept from t_employee where F_code = ? order by F_ID"),
                           {s.CurOperCode}))
                return failed();
            s.CurDeptScope = q.next() ? q.value(0).toString() : QString();
        }
    }

    QSqlQuery info;
    if (!openQuery(info, QStringLiteral("select F_Code, F_Phone, F_HandPhone from SysInfo order by F_ID"),
                   {}))
        return failed();
    const bool hasInfo = info.next();
    s.CompanyName = hasInfo ? info.value(0).toString() : QString();
    s.CompanyPhone = hasInfo ? info.value(1).toString() : QString();
    s.CompanyFax = hasInfo ? info.value(2).toString() : QString();

    s.iAmount = configDecimalPlaces(QStringLiteral("iAmount"));
    s.iPrice = configDecimalPlaces(QStringLiteral("iPrice"));
    s.iTotal = configDecimalPlaces(QStringLiteral("iTotal"));

    if (remember)
        configIni().writeString(QStringLiteral("Config"), QStringLiteral("CurOperCode"), s.CurOperCode);
    session() = s;
    BuildNumberFormats();
    return true;
}
