#pragma once
#include "session.h"

#include <QString>

class QAction;
class QWidget;

// The message that refuses a command for want of permission ("您没有新增记录的权限！", ...).
QString permissionRefusal(Permission permission);
// True when the logged-in operator holds permission; otherwise shows the refusal (kind 2) and
// returns false. Every command that adds, changes, deletes or designs asks this first.
bool requirePermission(Permission permission);
// Enables a command's action or control only when the operator holds permission and enabled
// is true as well.
void enableForPermission(QAction *action, Permission permission, bool enabled = true);
void enableForPermission(QWidget *control, Permission permission, bool enabled = true);
