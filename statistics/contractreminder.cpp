#include "contractreminder.h"

#include "personstats.h"

#include "core/datetickedit.h"
#include "core/dbgrid.h"
#include "core/periodpicker.h"

#include <QAction>

TfrmHTawokeGL::TfrmHTawokeGL(QWidget *parent) : TStatEmpWindow(stats::contractReminderDesc(), parent) {
    const QDate today = QDate::currentDate();
    // both dates always hold a date: the pickers have no tick boxes
    period->dtpFromDate->setTickable(false);
    period->dtpToDate->setTickable(false);
    period->setPeriod(today, today.addMonths(1), true);
    // the reminder's own buttons and count caption
    tbQuery->setText(QStringLiteral("刷新(&R)"));
    setCommandText(Print, QStringLiteral("打印(&P)"));
    setCommandText(Export, QStringLiteral("导出(&F)"));
    setCountCaption(QStringLiteral("记录数："));
    connect(period, &TPeriodPicker::changed, this, [this] {
        if (isVisible())
            query();
    });
    resize(776, 596);
}

void TfrmHTawokeGL::openList() {
    TStatEmpWindow::openList();
    query();
}
