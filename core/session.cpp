#include "session.h"

Session &session() {
    static Session s;
    return s;
}

bool Session::may(Permission permission) const {
    if (isSuperUser())
        return true;
    switch (permission) {
    case Permission::New:
        return CanNew;
    case Permission::Edit:
        return CanEdit;
    case Permission::Delete:
        return CanDelete;
    case Permission::Check:
        return CanCheck;
    case Permission::Design:
        return CanDesign;
    }
    return false;
}

void Session::setAllPermissions(bool on) {
    CanNew = CanEdit = CanDelete = CanCheck = CanDesign = on;
}
