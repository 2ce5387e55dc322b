/*
 * Implements the shared behaviour of the statistics windows. The constructor hides the editing
 * commands, adds 查询, applies the description's columns, builds the filter panel and disables the
 * result commands. query() checks the period, calls the prepareQuery hook and then refreshList.
 * buildQuery, overridden from the list base, turns filterValues() into SQL through the StatQuery
 * made from the description. m_hasResult is shared by query, closeResult, printList and
 * exportList, and print and export do nothing without it. Filter controls are found again by
 * object name, so with duplicate names only one of them is found.
 */
#include "statwindow.h"

#include "core/dataservices.h"
#include "core/datetickedit.h"
#include "core/dbgrid.h"
#include "core/deptrestriction.h"
#include "core/emppicker.h"
#include "core/gridexport.h"
#include "core/gridprint.h"
#include "core/messages.h"
#include "core/periodpicker.h"
#include "core/session.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace stats;

TStatWindow::TStatWindow(const StatDesc &desc, QWidget *parent)
    : TListWindow(desc.caption, parent), m_desc(desc), m_query(m_desc) {
    setObjectName(desc.objectName);
    for (Command c : {New, Edit, Delete})
        setCommandVisible(c, false);
    setCommandText(Export, QStringLiteral("导出"));
    // First puts 查询 ahead of the other tool bar commands; the window shortcut context lets Ctrl+Q
    // work from whichever control in this window has focus.
    tbQuery = addCommand(QStringLiteral("查询"), QStringLiteral("edit-find"), First);
    tbQuery->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    tbQuery->setShortcutContext(Qt::WindowShortcut);
    connect(tbQuery, &QAction::triggered, this, [this] { query(); });
    setCountCaption(QStringLiteral("记录数："));
    setGridLayoutKey(desc.layoutKey);
    setExportFileName(desc.exportTitle);
    // Without a template there is nothing to design, so 设置 is hidden, and printList falls back to
    // printing the grid.
    if (!desc.reportTemplate.isEmpty())
        setReportTemplate(desc.reportTemplate, desc.variables);
    else
        setCommandVisible(Design, false);
    statusPanel(3)->setText(desc.credit.isEmpty() ? QStringLiteral("澜禾软件  ") : desc.credit);

    DBGridEh *g = grid();
    g->setTitleSorting(true);
    g->setUpMarkerAscending(desc.upAscending);
    // Unless the description allows it, any field whose name contains mem in any case, such as
    // F_memo1 or F_mem, is never sorted by a title click.
    if (!desc.sortRemarks)
        g->setNeverSortRule(
            [](const QString &field) { return field.contains(QLatin1String("mem"), Qt::CaseInsensitive); });
    applyDescColumns();
    buildFilters();
    // No result exists before the first query, so 打印, 设置 and 导出 start disabled.
    setResultCommandsEnabled(false);
}

TStatWindow::~TStatWindow() = default;

// The panel is a grid of cells with four label and control pairs per row, and each pair takes two
// grid columns. When the description has a period column, the period takes all four cells of row 0
// and m_nextCell starts at 4, so the first filter lands on row 1.
void TStatWindow::buildFilters() {
    auto *outer = new QVBoxLayout(filterArea());
    outer->setContentsMargins(6, 2, 6, 2);
    m_filterGrid = new QGridLayout;
    m_filterGrid->setHorizontalSpacing(6);
    m_filterGrid->setVerticalSpacing(3);
    outer->addLayout(m_filterGrid);
    if (!m_desc.periodColumn.isEmpty()) {
        period = new TPeriodPicker(m_desc.periodLabel);
        period->setObjectName(QStringLiteral("period"));
        const QDate today = QDate::currentDate();
        // The period runs from the first of the current month to today, and the false leaves it
        // unticked.
        period->setPeriod(QDate(today.year(), today.month(), 1), today, false);
        // Month periods show only the year and the month and have no calendar popup.
        if (m_desc.periodByMonth)
            for (TDateTickEdit *e : {period->dtpFromDate, period->dtpToDate}) {
                e->dateEdit()->setDisplayFormat(QStringLiteral("yyyy-MM"));
                e->dateEdit()->setCalendarPopup(false);
            }
        m_filterGrid->addWidget(period, 0, 0, 1, 4, Qt::AlignLeft);
        m_nextCell = 4;
    }
    for (const Filter &f : std::as_const(m_desc.filters)) {
        switch (f.kind) {
        case Filter::Text: {
            auto *e = new QLineEdit;
            e->setObjectName(f.name);
            addFilterControl(f.label, e);
            break;
        }
        case Filter::Combo: {
            auto *c = new QComboBox;
            c->setObjectName(f.name);
            c->setEditable(true);
            c->setInsertPolicy(QComboBox::NoInsert);
            c->setMinimumContentsLength(8);
            // A combo is filled in one of three ways: from its fixed items, from its SQL on first
            // focus, or from its SQL right away. The two immediate fills clear the selection, so
            // the box starts empty.
            if (!f.items.isEmpty()) {
                c->addItems(f.items);
                c->setCurrentIndex(-1);
            } else if (f.listOnFocus) {
                const QString sql = f.listSql;
                TdmData::FillComboOnFocus(c, [sql] { return SqlPart().add(sql); });
            } else {
                TdmData::FillCombo(f.listSql, c);
                c->setCurrentIndex(-1);
            }
            addFilterControl(f.label, c);
            break;
        }
        case Filter::Dept:
            cbbDept = new QComboBox;
            cbbDept->setObjectName(f.name);
            cbbDept->setEditable(true);
            cbbDept->setInsertPolicy(QComboBox::NoInsert);
            cbbDept->setMinimumContentsLength(8);
            fillDeptCombo(cbbDept);
            // Only an enabled box is cleared, so a box that fillDeptCombo disabled keeps the entry
            // it was given.
            if (cbbDept->isEnabled())
                cbbDept->setCurrentIndex(-1);
            addFilterControl(f.label, cbbDept);
            break;
        case Filter::Employee:
            // The code edit takes the filter's name so that filterValues finds it as a QLineEdit;
            // the name edit is read separately.
            empPicker = new TEmpPicker(f.label + QStringLiteral("："), f.nameLabel + QStringLiteral("："));
            empPicker->edtEmpCode->setObjectName(f.name);
            // The picker has no outer label and spans two cells, which is four grid columns.
            addFilterControl(QString(), empPicker, 2);
            break;
        case Filter::Check: {
            auto *b = new QCheckBox(f.label);
            b->setObjectName(f.name);
            addFilterControl(QString(), b);
            break;
        }
        // A Slot is an empty container named after the filter plus Slot, and fillFilterSlot later
        // puts the window's own control into it.
        case Filter::Slot: {
            auto *slot = new QWidget;
            slot->setObjectName(f.name + QStringLiteral("Slot"));
            auto *l = new QHBoxLayout(slot);
            l->setContentsMargins(0, 0, 0, 0);
            addFilterControl(f.label, slot);
            break;
        }
        }
    }
    // Column 8 lies just past the four pairs in columns 0 to 7; it takes the spare width, so the
    // controls stay packed to the left.
    m_filterGrid->setColumnStretch(8, 1);
}

void TStatWindow::addFilterControl(const QString &label, QWidget *control, int span) {
    constexpr int kPerRow = 4; // label and control pairs per row
    // A control that would run past the end of a row starts the next row. For example, with
    // m_nextCell at 3 and a span of 2, 3 + 2 = 5 > 4, so m_nextCell becomes 4, which is row 1,
    // column 0.
    if (m_nextCell % kPerRow + span > kPerRow)
        m_nextCell += kPerRow - m_nextCell % kPerRow;
    const int row = m_nextCell / kPerRow;
    const int col = (m_nextCell % kPerRow) * 2;
    // A labelled control puts its label in column col and itself in col+1, spanning span*2-1
    // columns. An unlabelled control takes all span*2 columns.
    if (!label.isEmpty()) {
        auto *l = new QLabel(label + QStringLiteral("："));
        l->setBuddy(control);
        m_filterGrid->addWidget(l, row, col, Qt::AlignRight);
        m_filterGrid->addWidget(control, row, col + 1, 1, span * 2 - 1);
    } else {
        m_filterGrid->addWidget(control, row, col, 1, span * 2, Qt::AlignLeft);
    }
    m_nextCell += span;
}

void TStatWindow::fillFilterSlot(const QString &name, QWidget *control) {
    // The name is built the same way buildFilters built it. A missing slot asserts in debug builds
    // and is ignored otherwise.
    QWidget *slot = filterArea()->findChild<QWidget *>(name + QStringLiteral("Slot"));
    Q_ASSERT(slot);
    if (!slot)
        return;
    slot->layout()->addWidget(control);
    // The label that addFilterControl made was buddied to the container, so its buddy moves to the
    // real control.
    for (QLabel *label : filterArea()->findChildren<QLabel *>())
        if (label->buddy() == slot)
            label->setBuddy(control);
}

QWidget *TStatWindow::filterControl(const QString &name) const {
    return filterArea()->findChild<QWidget *>(name);
}

// Values are keyed by filter name: line edits and combos give their text, and check boxes give 1
// or an empty string. A Slot filter's container matches none of these casts and adds nothing, so a
// window that needs its value overrides this virtual. The picker's name edit is added under
// edtEmpName.
FilterValues TStatWindow::filterValues() const {
    FilterValues v;
    if (period) {
        v.from = period->from();
        v.to = period->to();
    }
    for (const Filter &f : m_desc.filters) {
        QWidget *w = filterControl(f.name);
        if (auto *e = qobject_cast<QLineEdit *>(w))
            v.texts.insert(f.name, e->text());
        else if (auto *c = qobject_cast<QComboBox *>(w))
            v.texts.insert(f.name, c->currentText());
        else if (auto *b = qobject_cast<QCheckBox *>(w))
            v.texts.insert(f.name, b->isChecked() ? QStringLiteral("1") : QString());
    }
    if (empPicker)
        v.texts.insert(QStringLiteral("edtEmpName"), empPicker->edtEmpName->text());
    return v;
}

SqlPart TStatWindow::buildQuery() const {
    return m_query.list(filterValues());
}

// Only Amount and Total columns get a sum footer; Price columns get none. The first column's
// footer is always replaced by 合计, even when it would have been a sum. For timeDetailDesc, the
// sums fall under 生产用时 and 计时金额, and 合计 under 生产日期.
QList<GridColumn> TStatWindow::gridColumns(const QList<Column> &described) {
    QList<GridColumn> columns;
    for (const Column &c : described) {
        GridColumn g(c.field, c.caption, c.width);
        g.displayFormat = numberFormat(c.kind);
        if (c.kind == NumberKind::Amount || c.kind == NumberKind::Total)
            g.footerType = FooterKind::Sum;
        columns << g;
    }
    if (!columns.isEmpty()) {
        columns[0].footerType = FooterKind::StaticText;
        columns[0].footerValue = QStringLiteral("合计");
    }
    return columns;
}

void TStatWindow::applyDescColumns() {
    grid()->setColumns(gridColumns(m_desc.columns));
}

void TStatWindow::applyNumberFormats() {
    for (const Column &c : m_desc.columns)
        if (c.kind != NumberKind::None)
            grid()->setFieldFormat(c.field, numberFormat(c.kind));
}

void TStatWindow::openList() {
    // a stored layout replaces the described columns; the formats are the session's
    if (!m_desc.layoutKey.isEmpty())
        grid()->loadLayout(m_desc.layoutKey);
    // The formats are applied after loadLayout, so the description's formats hold over whatever
    // the stored layout carried.
    applyNumberFormats();
}

// A reversed period stops before anything runs and leaves any previous result and the command
// states as they were. A failed prepareQuery or refresh closes the result, so no old rows stay on
// screen. The result commands are enabled after any run that passes the period check, even a
// failed one; printList and exportList still check m_hasResult.
bool TStatWindow::query() {
    if (period && period->isReversed()) {
        ShowMess(TPeriodPicker::reversedMessage(), MsgWarning);
        return false;
    }
    if (!prepareQuery()) {
        closeResult();
        return false;
    }
    m_hasResult = refreshList();
    if (!m_hasResult)
        closeResult();
    setResultCommandsEnabled(true);
    return m_hasResult;
}

// Resets the count label to its caption plus 0 and then refreshes the command states for the empty
// grid.
void TStatWindow::closeResult() {
    grid()->closeQuery();
    m_hasResult = false;
    countLabel()->setText(countCaption() + QStringLiteral("0"));
    updateCommands();
}

// 打印 and 导出 follow the flag directly. 设置 also needs designAvailable() and the session's Design
// permission, so with the flag on but no such permission it stays disabled.
void TStatWindow::setResultCommandsEnabled(bool on) {
    for (Command c : {Print, Design, Export})
        action(c)->setEnabled(on &&
                              (c != Design || (designAvailable() && session().may(Permission::Design))));
}

// The window's own variables win. memoDate, matched in any case, falls back to the period caption
// only when the window has a period; otherwise the result is an invalid QVariant.
QVariant TStatWindow::reportValue(const QString &name) const {
    const QVariant own = windowValue(name);
    if (own.isValid())
        return own;
    if (name.compare(QLatin1String("memoDate"), Qt::CaseInsensitive) == 0 && period)
        return periodCaption();
    return QVariant();
}

QString TStatWindow::periodCaption() const {
    if (!period)
        return QString();
    // Month periods use the month caption; date periods use PeriodCaption with the description's
    // prefix.
    if (m_desc.periodByMonth)
        return monthCaption(period->from(), period->to());
    return PeriodCaption(period->from(), period->to(), m_desc.periodPrefix);
}

QVariant TStatWindow::windowValue(const QString &) const {
    return QVariant();
}

// Without a result nothing prints. A template is printed by the list base, and otherwise the grid
// is printed under the caption with the period caption.
void TStatWindow::printList() {
    if (!m_hasResult)
        return;
    if (!m_desc.reportTemplate.isEmpty()) {
        TListWindow::printList();
        return;
    }
    PrintGrid(grid(), m_desc.caption, 0, QStringLiteral("date"), periodCaption(), this);
}

// Export follows the same rule as print: without a result nothing is written.
void TStatWindow::exportList() {
    if (m_hasResult)
        TListWindow::exportList();
}
