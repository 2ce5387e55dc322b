#include "permission.h"

#include "messages.h"

#include <QAction>
#include <QWidget>

QString permissionRefusal(Permission permission) {
    switch (permission) {
    case Permission::New:
        return QStringLiteral("您没有新增记录的权限！");
    case Permission::Edit:
        return QStringLiteral("您没有修改记录的权限！");
    case Permission::Delete:
        return QStringLiteral("您没有删除记录的权限！");
    case Permission::Check:
        return QStringLiteral("您没有审核记录的权限！");
    case Permission::Design:
        return QStringLiteral("您没有设置报表的权限！");
    }
    return QString();
}

bool requirePermission(Permission permission) {
    if (session().may(permission))
        return true;
    ShowMess(permissionRefusal(permission), MsgWarning);
    return false;
}

void enableForPermission(QAction *action, Permission permission, bool enabled) {
    if (action)
        action->setEnabled(enabled && session().may(permission));
}

void enableForPermission(QWidget *control, Permission permission, bool enabled) {
    if (control)
        control->setEnabled(enabled && session().may(permission));
}
