/*
 * Lists employees' insurance records with an extra radio group (正常, 离职, 全部) whose choice reaches
 * the list statement as the text filter "RadioGroup1", and opens the insurance edit dialog for 修改.
 */
#include "ufrmbxdetailtj.h"

#include "leftemployees.h"
#include "personstats.h"
#include "udlgempbx.h"

#include "core/dbgrid.h"
#include "personnel/personneltables.h"

#include <QAction>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QToolBar>

TfrmBXdetailTJ::TfrmBXdetailTJ(QWidget *parent) : TStatWindow(stats::insuranceDesc(), parent) {
    setCommandVisible(Edit, true);
    // 查询 before 修改
    toolBar()->removeAction(tbQuery);
    toolBar()->insertAction(action(Edit), tbQuery);
    grid()->setRowSelect(true);
    grid()->setTableDesc(employeeTable());
    markLeftEmployees(grid());
    auto *box = new QGroupBox;
    box->setObjectName(QStringLiteral("RadioGroup1"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(6, 0, 6, 0);
    rbNormal = new QRadioButton(QStringLiteral("正常"), box);
    rbLeft = new QRadioButton(QStringLiteral("离职"), box);
    rbAll = new QRadioButton(QStringLiteral("全部"), box);
    // 正常 is checked at start, so the first query sends "0".
    rbNormal->setChecked(true);
    for (QRadioButton *b : {rbNormal, rbLeft, rbAll})
        row->addWidget(b);
    addFilterControl(QString(), box);
}

stats::FilterValues TfrmBXdetailTJ::filterValues() const {
    stats::FilterValues v = TStatWindow::filterValues();
    // The key matches the group box's object name; 全部 sends "2", 离职 "1", and anything else, 正常
    // included, "0".
    v.texts.insert(QStringLiteral("RadioGroup1"), rbAll->isChecked()    ? QStringLiteral("2")
                                                  : rbLeft->isChecked() ? QStringLiteral("1")
                                                                        : QStringLiteral("0"));
    return v;
}

SqlPart TfrmBXdetailTJ::buildQuery() const {
    // This window's filterValues is called, so the radio choice reaches insuranceList together
    // with the other filters.
    return stats::insuranceList(filterValues());
}

void TfrmBXdetailTJ::editRecord() {
    TDLGempBX dlg(this);
    runEditDialog(&dlg, false);
}
