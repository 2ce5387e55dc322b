/*
 * Shows a totals window whose radio group, built from the description's modes, switches the grid
 * between the record list of mode 0, left to the base window, and the total rows TotalsBuilder
 * reads for the other modes. A switch closes the result and rebuilds the columns, and the next
 * query goes through buildQuery or openRows for the checked mode. Titles, printing, design, export
 * and layout saving read mode() the same way.
 */
#include "totalstatwindow.h"

#include "core/dbgrid.h"
#include "core/gridprint.h"
#include "core/messages.h"
#include "core/periodpicker.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>

using namespace stats;

TStatTotalWindow::TStatTotalWindow(const TotalsDesc &desc, QWidget *parent)
    : TStatWindow(desc.stat, parent), m_totals(desc) {
    setCommandText(Export, QStringLiteral("输出"));
    auto *box = new QGroupBox(QStringLiteral("统计方式"));
    box->setObjectName(QStringLiteral("RadioGroup1"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(8, 2, 8, 2);
    RadioGroup1 = new QButtonGroup(box);
    // Each button's id is its index in modes, so checkedId() is the mode index every other method
    // uses.
    for (int i = 0; i < desc.modes.size(); ++i) {
        auto *b = new QRadioButton(desc.modes.at(i).caption);
        RadioGroup1->addButton(b, i);
        row->addWidget(b);
    }
    row->addStretch(1);
    RadioGroup1->button(0)->setChecked(true);
    // idToggled fires both for the button leaving the checked state and for the one entering it;
    // only the entering one rebuilds, so a switch rebuilds once.
    connect(RadioGroup1, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            modeChanged();
    });
    addFilterControl(QString(), box, 4);

    DBGridEh *g = grid();
    g->setCurrentRowColor(QColor(0, 255, 255));
    g->fieldListAction()->setText(QStringLiteral("选择显示的列"));
    // The grid's own save handler is swapped for the window's, so the question is skipped in the
    // modes that hide columns.
    disconnect(g->saveLayoutAction(), &QAction::triggered, g, &DBGridEh::askSaveLayout);
    connect(g->saveLayoutAction(), &QAction::triggered, this, &TStatTotalWindow::askSaveLayout);
    applyModeColumns();
}

int TStatTotalWindow::mode() const {
    // checkedId() is -1 while no button is checked; that case reads as mode 0.
    return qMax(0, RadioGroup1->checkedId());
}

void TStatTotalWindow::setMode(int mode) {
    if (QAbstractButton *b = RadioGroup1->button(mode))
        b->setChecked(true);
}

QString TStatTotalWindow::printTitle() const {
    return m_totals.printTitle + QStringLiteral("(按") + m_totals.modes.at(mode()).text() +
           QStringLiteral(")");
}

QString TStatTotalWindow::exportTitle() const {
    return m_totals.exportTitle + QStringLiteral("(按") + m_totals.modes.at(mode()).text() +
           QStringLiteral(")表");
}

SqlPart TStatTotalWindow::buildQuery() const {
    // the records themselves in the first mode, the groups the totals are made of in the others
    const TotalsBuilder builder(m_totals);
    return mode() == 0 ? builder.records(filterValues()) : builder.aggregate(mode(), filterValues());
}

bool TStatTotalWindow::openRows() {
    if (mode() == 0)
        return TStatWindow::openRows();
    TotalRows totals;
    // A failed read shows the error and returns false without calling setRows.
    const DbError e = TotalsBuilder(m_totals).read(mode(), filterValues(), &totals);
    if (e.isError()) {
        ShowDbError(QStringLiteral("汇总统计失败，没有得到统计结果。"), e);
        return false;
    }
    grid()->setRows(totals.fields, totals.rows);
    return true;
}

void TStatTotalWindow::openList() {
    applyModeColumns();
}

void TStatTotalWindow::modeChanged() {
    closeResult();
    applyModeColumns();
    // the commands stay as the last query left them; 设置 follows the mode
    setResultCommandsEnabled(action(Print)->isEnabled());
}

void TStatTotalWindow::applyModeColumns() {
    // the described columns, then the stored layout over them, less what the mode leaves empty
    applyDescColumns();
    TStatWindow::openList();
    DBGridEh *g = grid();
    for (const QString &field : m_totals.modes.at(mode()).removed)
        g->removeColumnsOf(field);
    // Removing fields can leave no column, so the 合计 footer goes on the first column only when one
    // remains.
    if (g->gridColumnCount() > 0)
        g->setColumnFooter(0, FooterKind::StaticText, QStringLiteral("合计"));
}

void TStatTotalWindow::askSaveLayout() {
    // the stored layout keeps every column: the modes that hide some store nothing
    if (mode() > 1)
        return;
    // Only modes 0 and 1 get to this question.
    if (ShowMess(QStringLiteral("真的要更改当前网格默认显示设置吗？"), MsgQuestion) == MsgYes)
        grid()->saveLayout();
}

QVariant TStatTotalWindow::windowValue(const QString &name) const {
    // The name is matched case-insensitively; a caption "工    种" gives "工种".
    if (name.compare(QLatin1String("memoCaption"), Qt::CaseInsensitive) == 0)
        return m_totals.modes.at(mode()).text();
    return TStatWindow::windowValue(name);
}

void TStatTotalWindow::printList() {
    if (!hasResult())
        return;
    if (mode() == 0) {
        TStatWindow::printList();
        return;
    }
    // The period caption is printed only when the window has a period picker.
    PrintGrid(grid(), printTitle(), 0, QStringLiteral("date"),
              period ? PeriodCaption(period->from(), period->to()) : QString(), this);
}

void TStatTotalWindow::designReport() {
    // In every other mode designing does nothing.
    if (mode() == 0)
        TStatWindow::designReport();
}

void TStatTotalWindow::exportList() {
    // The file name is set before the base export runs, so it carries the current mode, as
    // exportTitle followed by "(按工种)表".
    setExportFileName(exportTitle());
    TStatWindow::exportList();
}
