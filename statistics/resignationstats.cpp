/*
 * The resignation list: the common employee statistics window over resignationDesc, with the
 * leaving-data editor as its edit dialog and one extra pop-up action that exports card numbers.
 */
#include "resignationstats.h"

#include "personnel/resignationeditor.h"
#include "personstats.h"

#include "core/dbgrid.h"
#include "personnel/cardnumberexport.h"

#include <QAction>
#include <QMenu>

TfrmLZdetailTJ::TfrmLZdetailTJ(QWidget *parent) : TStatEmpWindow(stats::resignationDesc(), parent) {
    // A fresh TDLGempLZ is made for each edit, with the window passed as its owner.
    setEditDialog([](QWidget *owner) { return std::make_unique<TDLGempLZ>(owner); });
    grid()->popupMenu()->addSeparator();
    actExportCode = grid()->popupMenu()->addAction(QStringLiteral("导出员工档案号"));
    connect(actExportCode, &QAction::triggered, this, &TfrmLZdetailTJ::exportCardNumbers);
}

void TfrmLZdetailTJ::exportCardNumbers() {
    QList<gzcode::CardRow> rows;
    // Without a result the dialog still opens, with no rows.
    if (hasResult()) {
        // Every row is fetched first, so rowCount covers the whole result.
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
