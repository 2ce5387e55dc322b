/*
 * Runs the insurance window: it plugs in the insurance edit dialog and the red marking of
 * employees who have left. It also adds three radio buttons as a filter control, whose state
 * filterValues passes as text under RadioGroup1 to stats::insuranceList.
 */
#include "insurancestats.h"

#include "personnel/insuranceeditor.h"
#include "personstats.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>

TfrmBXdetailTJ::TfrmBXdetailTJ(QWidget *parent) : TStatEmpWindow(stats::insuranceDesc(), parent) {
    setEditDialog([](QWidget *owner) { return std::make_unique<TDLGempBX>(owner); });
    // This is the base class's member, acting on this window's grid.
    markLeftEmployees();
    auto *box = new QGroupBox;
    box->setObjectName(QStringLiteral("RadioGroup1"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(6, 0, 6, 0);
    rbNormal = new QRadioButton(QStringLiteral("正常"), box);
    rbLeft = new QRadioButton(QStringLiteral("离职"), box);
    rbAll = new QRadioButton(QStringLiteral("全部"), box);
    rbNormal->setChecked(true);
    for (QRadioButton *b : {rbNormal, rbLeft, rbAll})
        row->addWidget(b);
    addFilterControl(QString(), box);
}

stats::FilterValues TfrmBXdetailTJ::filterValues() const {
    stats::FilterValues v = TStatEmpWindow::filterValues();
    // 正常, 离职 and 全部 become "0", "1" and "2"; stats::insuranceList treats anything other than "1"
    // and "2" as in service.
    v.texts.insert(QStringLiteral("RadioGroup1"), rbAll->isChecked()    ? QStringLiteral("2")
                                                  : rbLeft->isChecked() ? QStringLiteral("1")
                                                                        : QStringLiteral("0"));
    return v;
}

SqlPart TfrmBXdetailTJ::buildQuery() const {
    return stats::insuranceList(filterValues());
}
