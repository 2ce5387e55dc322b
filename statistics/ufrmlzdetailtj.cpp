/*
 * Lists resigned employees, opens the resignation edit dialog for 修改, and adds a popup entry that
 * hands the result's F_name and F_movePhone values to the card-number export dialog.
 */
#include "ufrmlzdetailtj.h"

#include "personstats.h"
#include "udlgemplz.h"

#include "core/dbgrid.h"
#include "payroll/ufrmexportgzcode.h"
#include "personnel/personneltables.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>

TfrmLZdetailTJ::TfrmLZdetailTJ(QWidget *parent) : TStatWindow(stats::resignationDesc(), parent) {
    setCommandVisible(Edit, true);
    // 查询 before 修改
    toolBar()->removeAction(tbQuery);
    toolBar()->insertAction(action(Edit), tbQuery);
    grid()->setRowSelect(true);
    grid()->setTableDesc(employeeTable());
    grid()->popupMenu()->addSeparator();
    // The entry sits under a separator at the end of the grid's popup menu.
    actExportCode = grid()->popupMenu()->addAction(QStringLiteral("导出员工档案号"));
    connect(actExportCode, &QAction::triggered, this, &TfrmLZdetailTJ::exportCardNumbers);
}

void TfrmLZdetailTJ::exportCardNumbers() {
    QList<gzcode::CardRow> rows;
    // With no result the dialog still opens, with an empty list.
    if (hasResult()) {
        // All rows are fetched first so the loop's rowCount covers the whole result.
        grid()->fetchAll();
        for (int r = 0; r < grid()->rowCount(); ++r)
            rows.append({grid()->value(r, QStringLiteral("F_name")).toString(),
                         grid()->value(r, QStringLiteral("F_movePhone")).toString()});
    }
    TfrmExportGZcode dlg(this);
    dlg.setWindowTitle(QStringLiteral("导出离职员工的档案卡号"));
    dlg.setCurrentRows(rows);
    dlg.exec();
}

void TfrmLZdetailTJ::editRecord() {
    TDLGempLZ dlg(this);
    runEditDialog(&dlg, false);
}
