#include "login.h"

#include "actions.h"
#include "loginwindow.h"
#include "passwordchange.h"

#include "core/dberror.h"
#include "core/messages.h"
#include "core/session.h"

#include <QWidget>

bool RunLogin(int mode, LoginHost *host) {
    TfrmOperLogin dlg(mode, dynamic_cast<QWidget *>(host));
    if (dlg.exec() != QDialog::Accepted)
        return false;
    SetLimits(host);
    if (dlg.loggedInWithEmptyPassword())
        OfferPasswordChange(dynamic_cast<QWidget *>(host));
    return true;
}

bool OfferPasswordChange(QWidget *owner) {
    if (ShowMess(QStringLiteral("您的登录密码为空，任何人都可以用您的编号登录。\n是否现在设置密码？"),
                 MsgQuestion) != MsgYes)
        return false;
    TfrmModPass w(owner);
    w.exec();
    return true;
}

void SetLimits(LoginHost *host) {
    if (!host)
        return;
    const Session &s = session();
    DbError unread;
    host->applyActions(permittedActions(s.CurOperCode, s.CurPartCode, &unread));
    if (unread.isError())
        ShowDbError(QStringLiteral("操作失败，请检查数据连接... "), unread);
    host->showOperator(s.CurOperName);
}
