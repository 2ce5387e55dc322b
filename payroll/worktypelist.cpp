/*
 * Shows the T_GZtype work types as a TListWindow. The constructor trims the toolbar, adds a bold
 * title header and the four grid columns. buildQuery supplies the list statement, and add and edit
 * each run a fresh TfrmGZtypeEdit through runEditDialog, true for a new row and false for the
 * current one. execute is the entry point and shows the window modally over its owner.
 */
#include "worktypelist.h"

#include "payrolltables.h"
#include "worktypeeditor.h"

#include "core/dbgrid.h"
#include "core/session.h"
#include "core/windowplacement.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolBar>

TfrmGZtypeSET::TfrmGZtypeSET(QWidget *parent) : TListWindow(QStringLiteral("工种设置"), parent) {
    setObjectName(QStringLiteral("frmGZtypeSET"));
    setGridLayoutKey(QStringLiteral("gztypeset"));
    // Leaves only the add, edit, delete and exit commands visible.
    for (Command c : {First, Prior, Next, Last, Print, Design, Export})
        setCommandVisible(c, false);
    setCommandText(Exit, QStringLiteral("关闭"));
    // the groups of the hidden commands leave no separators behind
    for (QAction *a : toolBar()->actions())
        if (a->isSeparator())
            a->setVisible(false);

    auto *header = new QHBoxLayout(filterArea());
    header->setContentsMargins(8, 4, 8, 4);
    auto *title = new QLabel(QStringLiteral("员工工种设置"), filterArea());
    title->setObjectName(QStringLiteral("lblTitle"));
    QFont f = title->font();
    f.setBold(true);
    // The title is 1.4 times the label's font; for example, 9 points becomes 12.6.
    f.setPointSizeF(f.pointSizeF() * 1.4);
    title->setFont(f);
    header->addWidget(title);
    header->addStretch(1);

    const TableDesc &t = workTypeTable();
    grid()->addColumn(GridColumn(QStringLiteral("F_name"), t.caption(QStringLiteral("F_name")), 120));
    GridColumn price(QStringLiteral("F_price"), t.caption(QStringLiteral("F_price")), 80);
    // The price column shows values in the session's price format rather than the raw stored
    // number.
    price.displayFormat = session().FmtPrice;
    grid()->addColumn(price);
    grid()->addColumn(GridColumn(QStringLiteral("F_unit"), t.caption(QStringLiteral("F_unit")), 80));
    grid()->addColumn(GridColumn(QStringLiteral("F_memo1"), t.caption(QStringLiteral("F_memo1")), 200));
    // The table description is given to the grid after the columns are added.
    grid()->setTableDesc(t);
    resize(560, 400);
}

void TfrmGZtypeSET::openList() {
    TListWindow::openList();
    // a stored layout keeps its columns; the price follows the session's format
    grid()->setFieldFormat(QStringLiteral("F_price"), session().FmtPrice);
}

SqlPart TfrmGZtypeSET::buildQuery() const {
    SqlPart q;
    q.sql = QStringLiteral("select * from T_GZtype order by F_ID");
    return q;
}

void TfrmGZtypeSET::addRecord() {
    TfrmGZtypeEdit dlg(this);
    runEditDialog(&dlg, true);
}

void TfrmGZtypeSET::editRecord() {
    TfrmGZtypeEdit dlg(this);
    runEditDialog(&dlg, false);
}

QString TfrmGZtypeSET::deleteQuestion() const {
    // The name is read from the grid's current row at the moment the question is asked.
    return QStringLiteral("真的要删除工种 “%1” 吗？")
        .arg(grid()->currentValue(QStringLiteral("F_name")).toString());
}

QString TfrmGZtypeSET::recordTable() const {
    return workTypeTable().table();
}

void TfrmGZtypeSET::execute(QWidget *owner) {
    // The window lives on the stack and exec blocks until it closes.
    TfrmGZtypeSET w(owner);
    DispFormPos(&w, PlaceDialog);
    w.exec();
}
