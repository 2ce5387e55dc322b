#pragma once
#include <QString>

// The operator permissions kept in OperList (F_new, F_edit, F_del, F_check, F_set).
enum class Permission {
    New,    // "新  增": add records
    Edit,   // "修  改": change records
    Delete, // "删  除": delete records
    Check,  // "审  核": kept, no command asks for it yet
    Design  // "设  置": change report templates in the designer
};

// Values of the logged-in operator, replaced at every successful login and read everywhere.
struct Session {
    QString CurOperCode;
    QString CurOperName;
    QString CurPartCode;
    int CurDeptFlag = 0;  // 0 all departments, 1 own department, 2 listed departments
    QString CurDeptScope; // own department name, or the quoted list "'a','b'"
    QString CompanyName;
    QString CompanyPhone;
    QString CompanyFax;
    int iAmount = 2;
    int iPrice = 2;
    int iTotal = 2;
    QString FmtAmount = QStringLiteral("0.##");
    QString FmtPrice = QStringLiteral(",0.00");
    QString FmtTotal = QStringLiteral(",0.00");
    // The operator's permissions as read at login (the super user holds all whatever these say).
    bool CanNew = false;
    bool CanEdit = false;
    bool CanDelete = false;
    bool CanCheck = false;
    bool CanDesign = false;

    bool isSuperUser() const { return CurOperCode.trimmed() == QLatin1String("000"); }
    // True when the logged-in operator holds permission.
    bool may(Permission permission) const;
    // Gives or takes every permission at once.
    void setAllPermissions(bool on);
};

Session &session();
