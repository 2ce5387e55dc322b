/*
 * Window for one month's wage table. SelectMonth sets m_key, the closure state, the tax month and
 * the department list, then builds the columns and m_calc (buildWageGrid) and loads the rows
 * (loadMonthRows). Cell edits reach the database through writeBack and monthwage::writeWageRow.
 * Meanwhile the model's dataChanged signal calls recomputeCells, which uses m_calc to fill formula
 * cells at once; m_recomputing keeps those writes from triggering it again. showClosure combines
 * the operator's rights with the month's closed state to decide which writing commands are
 * enabled. Printing, payslips and the grid export read the grid model as loaded, so the chosen
 * department, and for payslip files the selected rows, decide what goes out.
 */
#include "monthwagewindow.h"

#include "bankfiledialog.h"
#include "batchchange.h"
#include "monthwage.h"
#include "newwagetable.h"
#include "payrolltables.h"
#include "payslipfiles.h"
#include "taxexport.h"
#include "wageitems.h"
#include "wagemonth.h"
#include "wagetablechooser.h"

#include "core/dataservices.h"
#include "core/dbaccess.h"
#include "core/dberror.h"
#include "core/dbgrid.h"
#include "core/gridexport.h"
#include "core/gridlayout.h"
#include "core/gridprint.h"
#include "core/longtask.h"
#include "core/messages.h"
#include "core/notice.h"
#include "core/permission.h"
#include "core/prompter.h"
#include "core/report.h"
#include "core/session.h"
#include "core/waitcursor.h"
#include "core/windowplacement.h"
#include "operators/actions.h"
#include "personnel/employeepicker.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kPayslip = QStringLiteral("frMonthWageGL1");
// Items per line of a payslip.
constexpr int kSlipItemsPerLine = 8;

// The payslip variables the designer lists: the title and one caption per item column.
QStringList payslipVariables() {
    // The variables are MemCaption, sGZ100..sGZ119, sGZ200..sGZ219, sGZ300..sGZ319 and
    // sGZT00..sGZT09, 71 names in all. payslipValue answers each of them.
    QStringList names{QStringLiteral("MemCaption")};
    for (int group : {100, 200, 300})
        for (int i = 0; i < 20; ++i)
            names << QStringLiteral("sGZ%1").arg(group + i);
    for (int i = 0; i < 10; ++i)
        names << QStringLiteral("sGZT%1").arg(i, 2, 10, QLatin1Char('0'));
    return names;
}

} // namespace

TFrmMonthWageGl::TFrmMonthWageGl(QWidget *parent) : TListWindow(QStringLiteral("月工资核算管理"), parent) {
    setObjectName(QStringLiteral("TFrmMonthWageGl"));
    // The window is not deleted on close, because execute creates it on the stack.
    setAttribute(Qt::WA_DeleteOnClose, false);
    for (Command c : {Edit, First, Prior, Next, Last})
        setCommandVisible(c, false);
    setCommandText(Delete, QStringLiteral("删人员"));
    actOpen = addCommand(QStringLiteral("打开"), QStringLiteral("document-open"), New);
    actDeleteTable = addCommand(QStringLiteral("删除"), QStringLiteral("edit-delete"), Delete);
    actAddEmployees = addCommand(QStringLiteral("增人员"), QStringLiteral("list-add-user"), Delete);
    connect(actOpen, &QAction::triggered, this, &TFrmMonthWageGl::openTable);
    connect(actDeleteTable, &QAction::triggered, this, &TFrmMonthWageGl::deleteTable);
    connect(actAddEmployees, &QAction::triggered, this, &TFrmMonthWageGl::addEmployees);
    actClose = addCommand(QStringLiteral("结账"), QStringLiteral("document-encrypt"), Print);
    actReopen = addCommand(QStringLiteral("反结账"), QStringLiteral("document-decrypt"), Print);
    actClose->setObjectName(QStringLiteral("actClose"));
    actReopen->setObjectName(QStringLiteral("actReopen"));
    connect(actClose, &QAction::triggered, this, &TFrmMonthWageGl::closeTable);
    connect(actReopen, &QAction::triggered, this, &TFrmMonthWageGl::reopenTable);
    setReportTemplate(kPayslip, payslipVariables());

    printMenu = new QMenu(this);
    connect(printMenu->addAction(QStringLiteral("打印工资表")), &QAction::triggered, this,
            &TFrmMonthWageGl::printTable);
    connect(printMenu->addAction(QStringLiteral("打印工资条")), &QAction::triggered, this,
            &TFrmMonthWageGl::printPayslips);
    setCommandMenu(Print, printMenu);
    setMenu = new QMenu(this);
    connect(setMenu->addAction(QStringLiteral("设置工资条")), &QAction::triggered, this, [this] {
        // Design permission is checked at the moment the menu item is chosen, not when the menu is
        // built.
        if (requirePermission(Permission::Design))
            designPayslip();
    });
    setCommandMenu(Design, setMenu);
    exportMenu = new QMenu(this);
    connect(exportMenu->addAction(QStringLiteral("导出工资表")), &QAction::triggered, this,
            &TFrmMonthWageGl::exportList);
    connect(exportMenu->addAction(QStringLiteral("导出个税申报表")), &QAction::triggered, this,
            &TFrmMonthWageGl::exportTaxWorkbook);
    actPayslipFiles = exportMenu->addAction(QStringLiteral("导出工资条（每人一个PDF）"));
    actPayslipFiles->setObjectName(QStringLiteral("actPayslipFiles"));
    connect(actPayslipFiles, &QAction::triggered, this, &TFrmMonthWageGl::exportPayslipFiles);
    actBankFile = exportMenu->addAction(QStringLiteral("代发工资文件"));
    actBankFile->setObjectName(QStringLiteral("actBankFile"));
    connect(actBankFile, &QAction::triggered, this, [this] {
        // The bank file is offered only for an open month with rows, for the trimmed department
        // currently chosen, where blank means every department.
        if (m_key.isEmpty() || recordCount() == 0)
            return;
        TDlgBankFile d(m_key, cbbDept->currentText().trimmed(), this);
        d.exec();
    });
    setCommandMenu(Export, exportMenu);

    // the panel above the grid
    lblTitle = new QLabel;
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont f = lblTitle->font();
    f.setPointSize(f.pointSize() + 5);
    f.setBold(true);
    lblTitle->setFont(f);
    lblTitle->setAlignment(Qt::AlignCenter);
    auto *note = new QLabel(QStringLiteral("基本工资为零时，刷新计算时会自动取自员工档案资料里的基本工资。"));
    note->setStyleSheet(QStringLiteral("color: #0000c0"));
    cbbDept = new QComboBox;
    cbbDept->setObjectName(QStringLiteral("cbbDept"));
    cbbDept->setMinimumContentsLength(12);
    btnRecalc =
        new QPushButton(QIcon::fromTheme(QStringLiteral("view-refresh")), QStringLiteral("刷新重新计算"));
    btnRecalc->setObjectName(QStringLiteral("btnRecalc"));
    btnRecalc->setAutoDefault(false);
    btnBatch =
        new QPushButton(QIcon::fromTheme(QStringLiteral("document-edit")), QStringLiteral("批量修改数据"));
    btnBatch->setObjectName(QStringLiteral("btnBatch"));
    btnBatch->setAutoDefault(false);
    dtpTaxMonth = new QDateEdit;
    dtpTaxMonth->setObjectName(QStringLiteral("dtpTaxMonth"));
    dtpTaxMonth->setDisplayFormat(QStringLiteral("yyyy年MM月"));
    dtpTaxMonth->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    dtpTaxMonth->setMinimumWidth(dtpTaxMonth->fontMetrics().horizontalAdvance(QStringLiteral("0000年00月")) +
                                 36);
    dtpTaxMonth->setToolTip(QStringLiteral("发放本表工资的月份，个人所得税按它预扣"));
    auto *row = new QHBoxLayout;
    row->addWidget(note);
    row->addStretch();
    row->addWidget(new QLabel(QStringLiteral("税款所属月份：")));
    row->addWidget(dtpTaxMonth);
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("部    门：")));
    row->addWidget(cbbDept);
    row->addSpacing(12);
    row->addWidget(btnRecalc);
    row->addWidget(btnBatch);
    auto *panel = new QVBoxLayout(filterArea());
    panel->setContentsMargins(6, 2, 6, 2);
    panel->addWidget(lblTitle);
    panel->addLayout(row);
    // Changing the department reloads the rows. SelectMonth blocks this signal while it refills
    // the list.
    connect(cbbDept, &QComboBox::currentIndexChanged, this, [this] { loadMonthRows(); });
    // showClosure enables the box once a month is open and writable.
    dtpTaxMonth->setEnabled(false); // until a table is open
    connect(dtpTaxMonth, &QDateEdit::dateChanged, this, &TFrmMonthWageGl::taxMonthChanged);
    connect(btnRecalc, &QPushButton::clicked, this, &TFrmMonthWageGl::recalculate);
    connect(btnBatch, &QPushButton::clicked, this, &TFrmMonthWageGl::batchChange);

    DBGridEh *g = grid();
    g->setRowSelect(false);
    g->setMultiSelect(true); // cells of several rows choose whose payslips are exported
    // This first setting follows rights alone. showClosure later also takes the month's closed
    // state into account.
    g->setEditable(session().may(Permission::Edit));
    g->setTableDesc(wageRowTable());
    g->setWriteBack([this](const GridRowChange &change) { return writeBack(change); });
    g->setSaveLayoutHandler([this] { saveLayout(); });
    connect(g->gridModel(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &to) {
                // Only single-row changes are followed, and none while recomputeCells itself is
                // writing cells, which stops it from recomputing its own results.
                if (m_recomputing || from.row() != to.row())
                    return;
                for (int c = from.column(); c <= to.column(); ++c)
                    recomputeCells(from.row(), grid()->gridModel()->column(c).field);
            });
    // the commands that write follow the operator's rights
    btnRecalc->setEnabled(session().may(Permission::Edit));
    btnBatch->setEnabled(session().may(Permission::Edit));
    actDeleteTable->setEnabled(session().may(Permission::Delete));
    actAddEmployees->setEnabled(session().may(Permission::New));
    statusPanel(3)->setText(QStringLiteral("澜禾软件  工资核算  "));
}

TFrmMonthWageGl::~TFrmMonthWageGl() = default;

void TFrmMonthWageGl::execute(QWidget *owner) {
    // The window is modal and lives on the stack for the duration of exec().
    TFrmMonthWageGl w(owner);
    DispFormPos(&w, PlaceList);
    QString key = wagemonth::newestMonth();
    // With no month yet, the new-table dialog runs first; its callback may already select the
    // month it creates.
    if (key.isEmpty()) {
        if (!TDlgNewWage::execute(&w, [&w](const QString &k) { w.SelectMonth(k); }))
            return;
        // The newest month is read again after the dialog, and the window closes without showing
        // if there is still none.
        key = wagemonth::newestMonth();
        if (key.isEmpty())
            return;
    }
    // The month is selected here only if the dialog's callback did not already select one.
    if (w.monthKey().isEmpty())
        w.SelectMonth(key);
    w.exec();
}

// --- the open table ----------------------------------------------------------------------------

void TFrmMonthWageGl::SelectMonth(const QString &key) {
    // A pending edit is posted before m_key changes, so it is written to the row of the month it
    // was made in.
    if (grid()->gridModel()->pendingRow() >= 0)
        grid()->post();
    m_key = key;
    lblTitle->setText(monthwage::summaryTitle(key));
    showClosure();
    {
        // Signals are blocked so that setting the range and date does not call taxMonthChanged and
        // store a tax month.
        const QSignalBlocker block(dtpTaxMonth);
        DbError error;
        const QString tax = wagemonth::effectiveTaxMonth(key, &error);
        if (error.isError())
            ShowDbError(QStringLiteral("读取税款所属月份失败，请检查数据连接！"), error);
        const QDate first = wagemonth::firstDay(key);
        // The range runs from the month's first day to kTaxMonthsAfter months later. With no
        // stored tax month, the box shows the following month: key 202403 gives 2024-04-01.
        dtpTaxMonth->setDateRange(first, first.addMonths(wagemonth::kTaxMonthsAfter));
        dtpTaxMonth->setDate(tax.isEmpty() ? first.addMonths(1) : wagemonth::firstDay(tax));
    }
    {
        // Signals are blocked so the refill does not load rows once per change. The blank item 0
        // stands for every department.
        const QSignalBlocker block(cbbDept);
        const SqlPart d = monthwage::monthDeptsQuery(key);
        TdmData::FillCombo(d.sql, cbbDept, d.binds);
        cbbDept->insertItem(0, QString()); // every department
        cbbDept->setCurrentIndex(0);
    }
    // The columns, and with them m_calc, are built before the rows are loaded, so the first load
    // already shows locked items and their formats.
    buildWageGrid();
    loadMonthRows();
    // a month made before a table held one row per employee may pay someone twice
    DbError error;
    const QStringList twice = wagemonth::duplicateEmployees(key, &error);
    if (error.isError())
        ShowDbError(QStringLiteral("操作失败，请检查数据连接... "), error);
    else if (!twice.isEmpty())
        ShowMess(QStringLiteral(
                     "以下员工在%1年%2月的工资表中有不止一行：%3。\n\n刷新重新计算时，他们的基本工资、计件、"
                     "计时和应扣应发只计入编号最小的一行，其他行为0；请删除多余的行。")
                     .arg(key.left(4), key.mid(4, 2), twice.join(QStringLiteral("、"))),
                 MsgWarning);
}

SqlPart TFrmMonthWageGl::buildQuery() const {
    // Without a month the query returns no rows, so the grid opens empty.
    if (m_key.isEmpty())
        return SqlPart().add(QStringLiteral("select * from wg_salaryREC where 1 = 0"));
    return monthwage::monthRowsQuery(m_key, cbbDept->currentText());
}

void TFrmMonthWageGl::openList() {
    // the rows are opened by SelectMonth; a window shown without a month shows nothing
    if (!m_key.isEmpty() && !grid()->isOpen())
        loadMonthRows();
}

void TFrmMonthWageGl::loadMonthRows() {
    if (m_key.isEmpty())
        return;
    WaitCursor wait;
    // The current row id is passed so that the same row is selected again after the reload.
    refreshList(currentId());
    grid()->fetchAll(); // the footer sums follow every edit
    // a column too narrow for its total is widened so that the total shows in full
    const QFontMetrics fm(grid()->font());
    DBGridModel *model = grid()->gridModel();
    for (int c = 0; c < model->columnCount(); ++c) {
        // Only visible Sum columns are widened, and never narrowed, so a width the operator set
        // stays unless a total needs more room.
        if (model->column(c).footerType != FooterKind::Sum || !model->column(c).visible)
            continue;
        const int wanted = fm.horizontalAdvance(grid()->footerText(c)) + 16;
        if (wanted > grid()->columnWidth(c))
            grid()->setColumnWidth(c, wanted);
    }
}

void TFrmMonthWageGl::buildWageGrid() {
    DbError error;
    // m_calc is replaced first. The prepared values are read only when the calculation was read,
    // and the columns only when both reads succeeded.
    m_calc = monthwage::monthCalculation(m_key, &error);
    if (!error.isError())
        monthwage::readMonthPrepared(m_key, &m_calc, &error);
    const QList<GridColumn> columns =
        error.isError() ? QList<GridColumn>() : monthwage::wageGridColumns(m_key, session().FmtTotal, &error);
    // On an error the message is shown and the current columns stay, while m_calc holds whatever
    // was read.
    if (error.kind != DbError::None) {
        ShowDbError(QStringLiteral("操作失败，请检查数据连接... "), error);
        return;
    }
    if (columns.isEmpty())
        return; // a month without items keeps the columns shown
    grid()->setColumns(columns);
}

// --- editing -------------------------------------------------------------------------------------

void TFrmMonthWageGl::recomputeCells(int row, const QString &field) {
    DBGridModel *model = grid()->gridModel();
    // Cells that cannot be parsed are read as zero. The employee code selects that employee's
    // prepared values.
    const QMap<QString, Money> values =
        monthwage::instantValues(m_calc, model->value(row, QStringLiteral("F_Code")).toString(), field,
                                 [model, row](const QString &f) {
                                     return Money::fromVariant(model->value(row, f)).value_or(Money());
                                 });
    if (values.isEmpty())
        return;
    // The flag is set around the writes so the dataChanged handler skips the cells set here.
    m_recomputing = true;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        model->setValue(row, it.key(), it.value().toString(4));
    m_recomputing = false;
}

bool TFrmMonthWageGl::writeBack(const GridRowChange &change) {
    // Edit permission is checked at write time, so a row cannot be written without it.
    if (!requirePermission(Permission::Edit))
        return false;
    monthwage::RowRefusal refusal;
    // The last error is cleared first, so an error shown after a refusal comes from this write.
    Db::clearLastError();
    if (monthwage::writeWageRow(change, &refusal))
        return true;
    if (!refusal.text.isEmpty())
        ShowMess(refusal.text, MsgError);
    else
        ShowSaveError(Db::lastError());
    // the row as stored now, after the refusal has been read
    QTimer::singleShot(0, this, [this] { refreshList(currentId()); });
    return false;
}

void TFrmMonthWageGl::saveLayout() {
    if (m_key.isEmpty())
        return;
    DbError error;
    // The layout is stored in the month's own item set, without captions.
    if (!monthwage::saveWageLayout(m_key, grid()->gridModel()->columns(), &error))
        ShowDbError(QStringLiteral("操作失败，请检查数据连接... "), error);
}

// --- commands ----------------------------------------------------------------------------------

bool TFrmMonthWageGl::tableExists() {
    if (m_key.isEmpty())
        return false;
    if (monthwage::monthExists(m_key))
        return true;
    // The warning covers a table deleted from another workstation while this window had it open.
    ShowMess(QStringLiteral("%1年%2月的工资表已不存在（可能已被其他用户删除）。")
                 .arg(m_key.left(4), m_key.mid(4, 2)),
             MsgWarning);
    return false;
}

void TFrmMonthWageGl::openTable() {
    // An empty key means the chooser was cancelled, and the open month stays.
    const QString key = ChooseWageTable(this);
    if (!key.isEmpty())
        SelectMonth(key);
}

void TFrmMonthWageGl::addRecord() {
    // The New command creates a new month's table, not a new row.
    newTable();
}

void TFrmMonthWageGl::newTable() {
    TDlgNewWage::execute(this, [this](const QString &key) { SelectMonth(key); });
}

void TFrmMonthWageGl::deleteTable() {
    if (!requirePermission(Permission::Delete) || !tableExists())
        return;
    if (prompter().message(
            QStringLiteral("真的要删除%1年%2月的工资表吗？").arg(m_key.left(4), m_key.mid(4, 2)), MsgQuestion,
            QStringLiteral("系统提示")) != MsgYes)
        return;
    // The pending edit is cancelled rather than posted, because its row is about to be deleted.
    grid()->gridModel()->cancel();
    DbError error;
    bool ok;
    {
        WaitCursor wait;
        ok = monthwage::deleteMonth(m_key, &error);
    }
    if (!ok) {
        ShowDbError(QStringLiteral("操作失败，请检查数据连接..."), error);
        return;
    }
    // After the delete the window shows no month: the query is closed, the columns are removed,
    // the combobox is cleared without a reload, and the count shows 0.
    m_key.clear();
    grid()->closeQuery();
    grid()->setColumns({});
    const QSignalBlocker block(cbbDept);
    cbbDept->clear();
    lblTitle->clear();
    dtpTaxMonth->setEnabled(false);
    updateCommands();
    countLabel()->setText(countCaption() + QStringLiteral("0"));
}

void TFrmMonthWageGl::taxMonthChanged() {
    if (m_key.isEmpty())
        return;
    const QDate d = dtpTaxMonth->date();
    // The date is stored as the key of its year and month.
    const Notice n = wagemonth::setTaxMonth(m_key, wagemonth::monthKey(d.year(), d.month()));
    // An empty notice means setTaxMonth reported nothing, and the box keeps the chosen date.
    if (n.isEmpty())
        return;
    showNotice(n);
    // the box shows what the table holds
    const QString stored = wagemonth::taxMonthOf(m_key);
    if (wagemonth::isMonthKey(stored)) {
        const QSignalBlocker block(dtpTaxMonth);
        dtpTaxMonth->setDate(wagemonth::firstDay(stored));
    }
}

void TFrmMonthWageGl::addEmployees() {
    if (!requirePermission(Permission::New) || !tableExists())
        return;
    // A pending edit is posted first, because SelectMonth reloads the rows afterwards.
    if (grid()->gridModel()->pendingRow() >= 0)
        grid()->post();
    const QString key = m_key;
    // Any positive count reopens the whole month, so new departments appear in the combobox as
    // well.
    if (AddToWageMonth(this, key, [key](const QList<qint64> &ids) { return appendToMonth(key, ids); }) > 0)
        SelectMonth(key);
}

int TFrmMonthWageGl::appendToMonth(const QString &key, const QList<qint64> &empIds) {
    const wagemonth::Appended r = wagemonth::appendEmployees(key, empIds);
    if (r.status == wagemonth::Appended::Refused)
        ShowMess(r.message, MsgWarning);
    else if (r.status == wagemonth::Appended::Failed)
        ShowDbError(QStringLiteral("操作失败，请检查数据连接..."), r.error);
    // -1 tells the picker that nothing was added, after the refusal or error has been shown.
    return r.status == wagemonth::Appended::Done ? r.rows : -1;
}

QString TFrmMonthWageGl::deleteQuestion() const {
    // The question names the employee of the current row.
    return QStringLiteral("真的要删除员工%1的工资记录吗？")
        .arg(grid()->currentValue(QStringLiteral("F_Name")).toString());
}

bool TFrmMonthWageGl::deleteRecord() {
    if (!tableExists())
        return false;
    // Any unposted edit of the row being deleted is cancelled first. The closure check happens
    // inside deleteWageRow.
    grid()->gridModel()->cancel();
    DbError error;
    if (!monthwage::deleteWageRow(currentId(), &error)) {
        ShowDbError(QStringLiteral("操作失败，请检查数据连接..."), error);
        return false;
    }
    return true;
}

void TFrmMonthWageGl::showClosure() {
    DbError error;
    // With no month open nothing is read, and a default Closure is used.
    const wagemonth::Closure c = m_key.isEmpty() ? wagemonth::Closure() : wagemonth::closureOf(m_key, &error);
    if (error.isError())
        ShowDbError(QStringLiteral("读取工资表失败，请检查数据连接！"), error);
    const QString title = monthwage::summaryTitle(m_key);
    lblTitle->setText(c.closed ? title + QStringLiteral("（已结账）") : title);
    lblTitle->setToolTip(c.closed ? QStringLiteral("%1于%2结账").arg(c.by, c.at) : QString());
    // Writing needs Edit permission and an open month. The grid, recalculation, batch change and
    // tax month all follow this.
    const bool edit = session().may(Permission::Edit) && !c.closed;
    grid()->setEditable(edit);
    btnRecalc->setEnabled(edit);
    btnBatch->setEnabled(edit);
    dtpTaxMonth->setEnabled(edit);
    actDeleteTable->setEnabled(session().may(Permission::Delete) && !c.closed);
    actAddEmployees->setEnabled(session().may(Permission::New) && !c.closed);
    action(Delete)->setEnabled(session().may(Permission::Delete) && !c.closed);
    actClose->setEnabled(!m_key.isEmpty() && !c.closed && session().may(Permission::Edit));
    // Reopening is enabled by the closed state alone; reopenTable checks the right when it is
    // chosen.
    actReopen->setEnabled(c.closed);
}

void TFrmMonthWageGl::closeTable() {
    if (m_key.isEmpty() || !requirePermission(Permission::Edit))
        return;
    // An edit that cannot be posted stops the closing, so no unsaved change is shut out.
    if (grid()->gridModel()->pendingRow() >= 0 && !grid()->post())
        return;
    if (ShowMess(
            QStringLiteral("结账后，%1和生产期间内的记录都不能再修改，直到有“结账管理”权限的操作员反结账。"
                           "\n\n确定要结账吗？")
                .arg(wagemonth::monthTitle(m_key)),
            MsgQuestion) != MsgYes)
        return;
    const Notice n = wagemonth::closeMonth(m_key, session().CurOperName);
    showNotice(n);
    showClosure();
}

void TFrmMonthWageGl::reopenTable() {
    if (m_key.isEmpty())
        return;
    DbError error;
    // The rights are read from the database now rather than from the session, and they must
    // include "311".
    const QSet<QString> rights = permittedActions(session().CurOperCode, session().CurPartCode, &error);
    if (error.isError()) {
        ShowDbError(QStringLiteral("读取权限失败，请检查数据连接！"), error);
        return;
    }
    if (!rights.contains(QStringLiteral("311"))) {
        ShowMess(QStringLiteral("您没有“结账管理”的权限，不能反结账。"), MsgWarning);
        return;
    }
    if (ShowMess(QStringLiteral("反结账后，%1又可以修改和重新计算。确定要反结账吗？")
                     .arg(wagemonth::monthTitle(m_key)),
                 MsgQuestion) != MsgYes)
        return;
    const Notice n = wagemonth::reopenMonth(m_key, session().CurOperName);
    showNotice(n);
    showClosure();
}

void TFrmMonthWageGl::recalculate() {
    if (m_key.isEmpty() || !requirePermission(Permission::Edit))
        return;
    // A pending edit is posted first, so the recalculation sees it.
    if (grid()->gridModel()->pendingRow() >= 0 && !grid()->post())
        return;
    wagemonth::Recalculated r;
    {
        WaitCursor wait;
        r = wagemonth::recalculate(m_key);
    }
    // A missing table or a closed month is a warning; any other failure shows the database error.
    if (r.noTable || r.closed) {
        ShowMess(r.message, MsgWarning);
        return;
    }
    if (!r.ok) {
        ShowDbError(r.message, r.error);
        return;
    }
    buildWageGrid(); // an item booked for the first time is now fed by its records
    loadMonthRows();
    // A successful recalculation may still carry a warning, which is shown after the rows have
    // reloaded.
    const QString warning = r.warning();
    if (!warning.isEmpty())
        ShowMess(warning, MsgWarning);
}

void TFrmMonthWageGl::batchChange() {
    if (!requirePermission(Permission::Edit) || !tableExists())
        return;
    // A pending edit is posted first, because the batch change reads the stored rows.
    if (grid()->gridModel()->pendingRow() >= 0 && !grid()->post())
        return;
    TDlgEditWages dlg(m_key, this);
    DispFormPos(&dlg, PlaceDialog);
    // The batch change covers every row of the month, so the rows are reloaded whatever department
    // is shown.
    if (dlg.exec() == QDialog::Accepted)
        loadMonthRows();
}

// --- printing and export -----------------------------------------------------------------------

void TFrmMonthWageGl::printList() {
    printTable();
}

void TFrmMonthWageGl::printTable() {
    if (!tableExists())
        return;
    const QString dept = cbbDept->currentText().trimmed();
    // The printed title names the chosen department, or "所有部门" when none is chosen.
    const QString title = session().CompanyName + QStringLiteral("工资表") + m_key.left(4) +
                          QStringLiteral("年") + m_key.mid(4, 2) + QStringLiteral("月(") +
                          (dept.isEmpty() ? QStringLiteral("所有部门") : dept) + QLatin1Char(')');
    PrintGrid(grid(), title, 0, QStringLiteral("date"), QString(), this, true);
}

QVariant TFrmMonthWageGl::payslipValue(const QString &name) const {
    if (name.compare(QLatin1String("MemCaption"), Qt::CaseInsensitive) == 0)
        return lblTitle->text();
    if (name.startsWith(QLatin1String("sGZ"), Qt::CaseInsensitive) && name.size() == 6) {
        // A six-character name maps to a field: "sGZ205" gives "f_gz205" and "sGZT03" gives
        // "f_gzt03". Only slots and text items are answered; an item without a column gives an
        // empty title.
        const QString field = QStringLiteral("f_gz") + name.mid(3).toLower();
        if (wageSlot(field) < 0 && !field.startsWith(QLatin1String("f_gzt")))
            return QVariant();
        const int c = grid()->gridModel()->columnOf(field);
        return c < 0 ? QString() : grid()->gridModel()->column(c).nameTitle();
    }
    return QVariant();
}

QVariant TFrmMonthWageGl::reportValue(const QString &name) const {
    return payslipValue(name);
}

ReportData TFrmMonthWageGl::payslipData() const {
    DBGridModel *model = grid()->gridModel();
    // The main data set is the model's rows as loaded, so only the chosen department's employees
    // print.
    ReportData data(ReportDataSet::fromModel(*model));
    // each row's shown items, a line of names and amounts per kSlipItemsPerLine items
    QList<int> shown;
    // The first three columns are the fixed code, name and department columns, which the item
    // lines leave out.
    for (int c = 3; c < model->columns().size(); ++c)
        if (model->column(c).visible)
            shown << c;
    QStringList columns{QStringLiteral("F_ID")};
    for (int i = 1; i <= kSlipItemsPerLine; ++i)
        columns << QStringLiteral("N%1").arg(i);
    for (int i = 1; i <= kSlipItemsPerLine; ++i)
        columns << QStringLiteral("V%1").arg(i);
    ReportDataSet items(QStringLiteral("frxItems"), columns);
    for (int row = 0; row < model->rowCount(); ++row) {
        // Visible items are split into lines of kSlipItemsPerLine. For 19 items each employee gets
        // three lines, holding 8, 8 and 3 items, and the rest of the last line stays null.
        for (int start = 0; start < shown.size(); start += kSlipItemsPerLine) {
            QVariantList line(columns.size());
            line[0] = model->value(row, QStringLiteral("F_ID"));
            for (int i = 0; i < kSlipItemsPerLine && start + i < shown.size(); ++i) {
                const int c = shown.at(start + i);
                line[1 + i] = model->column(c).nameTitle();
                line[1 + kSlipItemsPerLine + i] = model->displayText(row, c);
            }
            items.rows << line;
        }
    }
    data.add(items);
    // The item lines are linked to the main set through F_ID, so each payslip lists only its own
    // employee's lines.
    data.link(QStringLiteral("frxItems"), QString::fromLatin1(kReportMainSet), QStringLiteral("F_ID"));
    return data;
}

void TFrmMonthWageGl::printPayslips() {
    if (!tableExists())
        return;
    PrintReport(
        kPayslip, payslipData(), [this](const QString &name) { return payslipValue(name); }, this);
}

bool TFrmMonthWageGl::exportPayslipFiles() {
    if (!tableExists() || recordCount() == 0)
        return false;
    const QString folder =
        prompter().existingDirectory(this, QStringLiteral("导出工资条：选择存放的文件夹"), QDir::homePath());
    if (folder.isEmpty())
        return false;
    if (const QString problem = payslips::folderProblem(folder); !problem.isEmpty()) {
        ShowMess(problem, MsgWarning);
        return false;
    }
    QString templateText, why;
    // The template is read before any file is written, so a missing template writes nothing.
    if (!readReportTemplate(reportTemplatePath(kPayslip), &templateText, &why)) {
        ShowMess(why, MsgError);
        return false;
    }
    // the rows chosen in the grid, else every row it shows (the department chosen)
    ReportData data = payslipData();
    const QList<int> chosen = grid()->selectedRows();
    // Only a selection of several rows narrows the export. A single selected row, usually just the
    // current cell, exports every row shown.
    if (chosen.size() > 1)
        data = payslips::rowsData(data, chosen);
    const QStringList names = payslips::fileNames(data, m_key);
    const QStringList there = payslips::existing(names, folder);
    // Existing files with the same names are replaced only after the operator confirms.
    if (!there.isEmpty() &&
        ShowMess(QStringLiteral("文件夹中已有 %1 个同名的工资条文件（如“%2”）。是否替换它们？")
                     .arg(there.size())
                     .arg(there.first()),
                 MsgQuestion) != MsgYes)
        return false;
    payslips::Outcome out;
    {
        LongTask task(QStringLiteral("正在导出工资条..."), this);
        task.setStage(QStringLiteral("正在导出工资条..."), names.size());
        out = payslips::writeSlips(
            templateText, data, [this](const QString &name) { return payslipValue(name); }, names, folder,
            [&task](int done, int) { return task.step(done); });
    }
    // A write error reports how many files were written before it, and cancelling reports the same
    // count. Only a complete export returns true.
    if (!out.error.isEmpty()) {
        ShowMess(QStringLiteral("已导出 %1 份工资条，其余没有导出：%2").arg(out.written).arg(out.error),
                 MsgError);
        return false;
    }
    if (out.cancelled) {
        ShowMess(QStringLiteral("已取消：导出了 %1 份工资条，没有半截的文件。").arg(out.written), MsgInfo);
        return false;
    }
    ShowMess(
        QStringLiteral("已导出 %1 份工资条到“%2”。").arg(out.written).arg(QDir::toNativeSeparators(folder)),
        MsgInfo);
    return true;
}

void TFrmMonthWageGl::designPayslip() {
    DesignReport(
        kPayslip, payslipData(), [this](const QString &name) { return payslipValue(name); }, this,
        payslipVariables());
}

void TFrmMonthWageGl::designReport() {
    designPayslip();
}

void TFrmMonthWageGl::reloadAfterReconnect() {
    // After a reconnect both the columns, with m_calc, and the rows are read again.
    if (m_key.isEmpty())
        return;
    buildWageGrid();
    loadMonthRows();
}

void TFrmMonthWageGl::exportList() {
    if (!m_key.isEmpty() && recordCount() > 0)
        ExportGrid(grid(), lblTitle->text(), 1, this);
}

bool TFrmMonthWageGl::exportTaxWorkbook() {
    if (m_key.isEmpty() || recordCount() == 0)
        return false;
    taxexport::Workbook book;
    DbError error;
    {
        WaitCursor wait;
        // The first build includes every employee, so those without an ID number are found.
        if (!taxexport::build(m_key, false, &book, &error)) {
            ShowDbError(QStringLiteral("读取工资表失败，请检查数据连接！"), error);
            return false;
        }
    }
    if (!book.withoutId.isEmpty()) {
        // At most 20 names are listed; with 25 such employees the list ends with "……共 25 人".
        const QStringList shown = book.withoutId.mid(0, 20);
        const QString more = book.withoutId.size() > shown.size()
                                 ? QStringLiteral("\n……共 %1 人").arg(book.withoutId.size())
                                 : QString();
        if (ShowMess(QStringLiteral("个税申报表要求每位员工都有证件号码，以下员工在员工档案中没有：\n%1%2\n\n"
                                    "是否不含这些员工导出？选“否”则不导出，请先补全证件号码。")
                         .arg(shown.join(QLatin1Char('\n')), more),
                     MsgQuestion) != MsgYes)
            return false;
        WaitCursor wait;
        // The second build excludes the employees without an ID number.
        if (!taxexport::build(m_key, true, &book, &error)) {
            ShowDbError(QStringLiteral("读取工资表失败，请检查数据连接！"), error);
            return false;
        }
    }
    int index = 1;
    const QString chosen = prompter().saveFileName(
        this, QStringLiteral("导出个税申报表"),
        QStringLiteral("个税申报表_%1年%2月.xlsx").arg(m_key.left(4), m_key.mid(4, 2)),
        QStringLiteral("Excel 工作簿 (*.xlsx)"), &index);
    if (chosen.isEmpty())
        return false;
    // ".xlsx" is added when the chosen name lacks it, whatever its case.
    const QString fileName = chosen.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)
                                 ? chosen
                                 : chosen + QStringLiteral(".xlsx");
    QString why;
    bool ok;
    {
        WaitCursor wait;
        ok = writeXlsx(book.sheet, fileName, QStringLiteral("正常工资薪金所得"), &why);
    }
    if (!ok) {
        ShowMess(QStringLiteral("导出 “%1” 失败：%2").arg(QFileInfo(fileName).fileName(), why), MsgError);
        return false;
    }
    ShowMess(QStringLiteral("已导出 %1 名员工的个税申报表：%2").arg(book.sheet.rows.size()).arg(fileName),
             MsgInfo);
    return true;
}
