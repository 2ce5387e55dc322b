/*
 * Base of the archive statistics windows: it sets the grid over the employee table and lets a
 * subclass plug in a factory for its edit dialog, which editRecord calls on each edit.
 */
#include "employeestatwindow.h"

#include "core/dbgrid.h"
#include "core/editdialog.h"
#include "personnel/personneltables.h"

#include <QAction>
#include <QPalette>
#include <QToolBar>

TStatEmpWindow::TStatEmpWindow(const stats::StatDesc &desc, QWidget *parent) : TStatWindow(desc, parent) {
    grid()->setRowSelect(true);
    grid()->setTableDesc(employeeTable());
    // the personnel lists offer 打印, 设置 and 导出 before the first query (they do nothing
    // without a result)
    setResultCommandsEnabled(true);
}

void TStatEmpWindow::setEditDialog(DialogMaker maker) {
    m_dialog = std::move(maker);
    setCommandVisible(Edit, true);
    setEmptyEditMessage(QStringLiteral("没有员工离职记录需要被删除！"));
    toolBar()->removeAction(tbQuery);
    toolBar()->insertAction(action(Edit), tbQuery);
}

void TStatEmpWindow::editRecord() {
    if (!m_dialog)
        return;
    // A fresh dialog is made for each edit and destroyed when editRecord returns; without a maker
    // nothing happens.
    const std::unique_ptr<TEditDialog> dlg = m_dialog(this);
    runEditDialog(dlg.get(), false);
}

void TStatEmpWindow::markLeftEmployees() {
    DBGridEh *g = grid();
    // The style is worked out for each row as it is drawn, so it follows the row's current
    // F_useFlag; other rows keep the default style.
    g->setRowStyle([g](int row) {
        GridRowStyle style;
        if (g->value(row, QStringLiteral("F_useFlag")).toInt() == 1) {
            style.text = Qt::red;
            style.background = g->palette().color(QPalette::Button);
        }
        return style;
    });
}
