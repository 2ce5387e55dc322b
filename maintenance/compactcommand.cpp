#include "compactcommand.h"

#include "core/dbmaint.h"
#include "core/messages.h"
#include "core/waitcursor.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

void RunCompactCommand(QWidget *owner) {
    if (owner) {
        // the desktop and every other child of the main window, from the last to the first
        const QList<QMdiArea *> areas = owner->findChildren<QMdiArea *>();
        for (QMdiArea *area : areas) {
            const QList<QMdiSubWindow *> children = area->subWindowList(QMdiArea::CreationOrder);
            for (auto it = children.crbegin(); it != children.crend(); ++it)
                (*it)->close();
        }
    }
    WaitCursor wait;
    QString why;
    const bool ok = DbMaint::compact(&why);
    wait.release();
    if (ok)
        ShowMess(QStringLiteral("压缩数据库成功！"), MsgInfo);
    else
        ShowMess(QStringLiteral("压缩数据库失败！\n") + why, MsgError);
}
