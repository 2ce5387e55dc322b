/*
 * Runs the employee archive list: it adds a left-employee choice to the filters the base window
 * collects, and builds its query through stats::empDetailList. The 打印 and 设置 buttons and their
 * drop-down menus run one of two report templates, each fed with the grid's current rows and the
 * window's report values.
 */
#include "employeestats.h"

#include "personstats.h"

#include "core/dbgrid.h"
#include "core/report.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>

TfrmEmpDetailTJ::TfrmEmpDetailTJ(QWidget *parent) : TStatEmpWindow(stats::empDetailDesc(), parent) {
    // 离职否 is the yes/no column F_useFlag
    cbbLZflag = new QComboBox;
    cbbLZflag->setObjectName(QStringLiteral("cbbLZflag"));
    // The empty first item puts no condition on F_useFlag; 是 and 否 become the conditions in
    // stats::empDetailList.
    cbbLZflag->addItems({QString(), QStringLiteral("是"), QStringLiteral("否")});
    addFilterControl(QStringLiteral("离职否"), cbbLZflag);

    const QStringList entries{QStringLiteral("员工统计列表"), QStringLiteral("员工档案简历")};
    // One menu for printing and one for designing; entry i of either runs reportTemplates().at(i).
    for (const bool design : {false, true}) {
        auto *menu = new QMenu(this);
        for (int i = 0; i < entries.size(); ++i)
            connect(menu->addAction(entries.at(i)), &QAction::triggered, this,
                    [this, i, design] { runReport(i, design); });
        setCommandMenu(design ? Design : Print, menu);
    }
}

QStringList TfrmEmpDetailTJ::reportTemplates() {
    return {QStringLiteral("frEmpDetailTj"), QStringLiteral("frEmpDetailTj1")};
}

stats::FilterValues TfrmEmpDetailTJ::filterValues() const {
    stats::FilterValues v = TStatEmpWindow::filterValues();
    v.texts.insert(QStringLiteral("cbbLZflag"), cbbLZflag->currentText());
    return v;
}

SqlPart TfrmEmpDetailTJ::buildQuery() const {
    return stats::empDetailList(filterValues());
}

void TfrmEmpDetailTJ::runReport(int index, bool design) {
    const ReportValues values = [this](const QString &name) { return reportValue(name); };
    const QString name = reportTemplates().at(index);
    // Designing opens even without a result, while printing needs one.
    if (design)
        DesignReport(name, ReportDataSet::fromModel(*grid()->gridModel()), values, this, desc().variables);
    else if (hasResult())
        PrintReport(name, ReportDataSet::fromModel(*grid()->gridModel()), values, this);
}

void TfrmEmpDetailTJ::printList() {
    runReport(0, false);
}

void TfrmEmpDetailTJ::designReport() {
    runReport(0, true);
}
