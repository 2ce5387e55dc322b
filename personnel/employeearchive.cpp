/*
 * Builds the employee-archive window on the TListWindow base: a filtered employee list, a side
 * value list that narrows it, and bottom tabs whose grids show the current employee's sub-records.
 * The filter row, the value list and the advanced-query button all end in refreshList, and
 * buildQuery picks the stored advanced condition while m_advanced is set and the filter fields
 * otherwise. A change of current employee marks every tab stale and reloads only the visible one;
 * the rest load when shown. Department changes of selected rows go through the grid's write-back,
 * whose failures setDeptOfSelected gathers into one message.
 */
#include "employeearchive.h"

#include "employeeeditor.h"
#include "employeequery.h"
#include "personneltables.h"

#include "codes/captiondialog.h"
#include "core/chineseorder.h"
#include "core/database.h"
#include "core/dataservices.h"
#include "core/dbaccess.h"
#include "core/dberror.h"
#include "core/dbgrid.h"
#include "core/enternavigation.h"
#include "core/gridexport.h"
#include "core/gridlayout.h"
#include "core/gridtools.h"
#include "core/messages.h"
#include "core/permission.h"
#include "core/prompter.h"
#include "core/session.h"
#include "core/valuelistpanel.h"
#include "core/waitcursor.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Shared by every archive window and set only through setTabEditor; while empty, adding or editing
// a tab row shows an under-construction message instead.
TfrmHRMman::TabEditor g_tabEditor;

// The employee grid's design columns in their order; titles are the captions of t_employee.
const char *const kMainColumns[] = {
    "F_code",     "F_name",       "F_dept",      "F_sex",        "F_duty",    "F_IFhun",     "F_minzu",
    "F_jiguan",   "F_birthDay",   "F_xueli",     "F_xueliLB",    "F_DAcode",  "F_jishuZC",   "F_xuexiao",
    "F_zhuanye",  "F_biyeDate",   "F_homePhone", "F_movePhone",  "F_address", "F_SFZcode",   "F_beginDate",
    "F_laiyuan",  "F_gongziCode", "F_mem1",      "F_mem2",       "F_useFlag", "F_ZZmianmao", "F_PYxingshi",
    "F_gongZI",   "F_QDdate",     "F_HTqixian",  "F_endDate",    "F_CBflag",  "F_IDType",    "F_SIBase",
    "F_FundBase", "F_FundFlag",   "F_Tax60k",    "F_CardExempt",
};

// The tab grids' design columns, "field title" pairs separated by commas.
const char *const kDetailColumns[7] = {
    "F_fromDate 开始日期,F_toDate 截止日期,F_name 公司名称,F_hangye 行业,F_type 公司性质,F_dept 部门,F_duty "
    "职位",
    "F_fromDate 开始日期,F_toDate 截止日期,F_name 培训机构,F_address 培训地点,F_kecheng 培训项目,"
    "F_zhengshu 获得证书",
    "F_code 员工编号,F_name 员工名称,F_OLDdaCode 原档案号,F_DDdate 调动日期,F_OLDdept 原部门,F_OLDduty "
    "原职务,"
    "F_DAcode 新档案号,F_NewDept 新部门,F_NewDuty 新职务,F_Memo1 调动原因,F_PZemp 批准人员,F_Memo2 备注信息",
    "F_KHdate 考评日期,F_KHtype 考评类型,F_KHqixian 考核期限,F_KHtime 考评时间,F_KHcj 考核成绩,F_KHdj "
    "考核等级,"
    "F_Memo1 考核评价,F_PJemp 评价人员,F_Memo2 备注",
    "F_HTcode 合同编号,F_HTname 合同名称,F_HTdate 合同日期,F_HTtype 合同类型,F_beginDate 合同开始日期,"
    "F_endDate 合同截止日期,F_YFamount 月份,F_Memo1 合同主要内容,F_HTstatus 合同状态,F_FilePath 文档位置,"
    "F_PZemp 批准人员,F_Memo2 备注",
    "F_TXdate 调薪日期,F_reason 调薪理由,F_beginPrice 调前薪资,F_endPrice 调后薪资,F_memo1 备注,F_PZemp "
    "批准人",
    "F_QCitem 奖惩项目,F_QCtype 奖惩类型,F_QCdate 奖惩日期,F_Memo1 奖惩内容,F_Memo2 奖惩原因,F_PZdept 部门,"
    "F_PZemp 批准人员,F_Memo3 备注信息,F_CXdate 撤消日期,F_Memo4 撤消理由",
};

// Splits at commas, then at the first space into field and title; a pair without a space gives
// indexOf -1, so field and title are both the whole pair. tab must be below 7, the size of
// kDetailColumns.
QList<GridColumn> detailColumns(int tab) {
    QList<GridColumn> cols;
    for (const QString &pair : QString::fromUtf8(kDetailColumns[tab]).split(QLatin1Char(','))) {
        const int space = pair.indexOf(QLatin1Char(' '));
        cols << GridColumn(pair.left(space), pair.mid(space + 1));
    }
    return cols;
}

} // namespace

// The permission switches come after buildBottomPanel because tbdNew, tbdEdit and tbdDel exist
// only from then on.
TfrmHRMman::TfrmHRMman(QWidget *parent) : TListWindow(QStringLiteral("员工档案管理"), parent) {
    setObjectName(QStringLiteral("frmHRMman"));
    setFont(QFont(QStringLiteral("宋体"), -1));
    setCommandText(Export, QStringLiteral("导出"));
    setGridLayoutKey(QStringLiteral("hrmman"));
    setExportFileName(QStringLiteral("员工档案信息列表"));

    for (const char *c : kMainColumns) {
        const QString field = QLatin1String(c);
        grid()->addColumn(GridColumn(field, employeeTable().caption(field)));
    }
    // Several rows can be selected so that one department change covers them all.
    grid()->setMultiSelect(true);
    // Returning false refuses the change; a failed database write also appends Db::lastError() to
    // m_writeBackErrors, which setDeptOfSelected reads after its loop.
    grid()->setWriteBack([this](const GridRowChange &change) {
        // the only change written from the grid is the department, an edit of the employee
        if (!change.fields.contains(QStringLiteral("F_dept"), Qt::CaseInsensitive) ||
            !session().may(Permission::Edit))
            return false;
        const qint64 id = grid()->value(change.row, QStringLiteral("F_ID")).toLongLong();
        if (hrm::setEmployeeDept(id, change.newValues.value(change.fields.first()).toString(), change.asRead))
            return true;
        m_writeBackErrors << Db::lastError();
        return false;
    });
    grid()->setRowStyle([this](int row) {
        GridRowStyle s;
        // Any nonzero F_useFlag marks the row, with red text on the palette's button colour.
        if (grid()->value(row, QStringLiteral("F_useFlag")).toInt() != 0) {
            s.text = QColor(Qt::red);
            s.background = palette().color(QPalette::Button);
        }
        return s;
    });
    // Added to the grid's context menu; it changes the department of every selected row.
    N5 = grid()->popupMenu()->addAction(QStringLiteral("更改员工部门"));
    connect(N5, &QAction::triggered, this, &TfrmHRMman::changeDeptOfSelected);

    // 打印 and 设置 with their drop-down menus; the buttons themselves run the first entry
    const char *const printItems[3] = {"员工档案简历", "员工统计列表", "员工详单表格"};
    const char *const setItems[3] = {"员工档案简历", "员工统计列表", "员工详细表格"};
    printMenu = new QMenu(this);
    setMenu = new QMenu(this);
    // Entry i runs report i + 1, so the three entries of each menu map through reportTemplateName
    // to frHrmMan, frHrmMan1 and frHrmMan2.
    for (int i = 0; i < 3; ++i) {
        nPrint[i] = printMenu->addAction(QString::fromUtf8(printItems[i]));
        connect(nPrint[i], &QAction::triggered, this, [this, i] { printReport(i + 1); });
        nSet[i] = setMenu->addAction(QString::fromUtf8(setItems[i]));
        connect(nSet[i], &QAction::triggered, this, [this, i] { designReport(i + 1); });
    }
    setCommandMenu(Print, printMenu);
    setCommandMenu(Design, setMenu);

    buildFilterArea();
    buildSidePanel();
    buildBottomPanel();

    // the commands the operator's permissions leave (the base sees to its own tool bar)
    enableForPermission(N5, Permission::Edit);
    for (QAction *a : nSet)
        enableForPermission(a, Permission::Design);
    enableForPermission(tbdNew, Permission::New);
    enableForPermission(tbdEdit, Permission::Edit);
    enableForPermission(tbdDel, Permission::Delete);
    setSideAreaVisible(true);
    statusPanel(3)->setText(QStringLiteral("澜禾软件  员工档案  "));

    // Both signals lead to currentEmployeeChanged, whose id test makes a refresh that keeps the
    // same current employee reload nothing.
    connect(grid(), &DBGridEh::currentRowChanged, this, [this] { currentEmployeeChanged(); });
    connect(this, &TListWindow::listRefreshed, this, [this] { currentEmployeeChanged(); });

    // Delete in the search box deletes the current employee; F3 searches
    new DialogKeyFilter(this, [this](QWidget *focus, QKeyEvent *event) {
        // Any modifier other than the keypad one leaves the key to normal handling, so
        // Shift+Delete or Ctrl+F3 are not caught here.
        if (event->modifiers() & ~Qt::KeypadModifier)
            return false;
        // Only a Delete typed in the search box runs the command; the command's result decides
        // whether the key is consumed.
        if (event->key() == Qt::Key_Delete && focus == Edit1)
            return triggerCommand(Delete);
        if (event->key() == Qt::Key_F3) {
            bbFind->click();
            return true;
        }
        return false;
    });
}

TfrmHRMman::~TfrmHRMman() = default;

void TfrmHRMman::setTabEditor(TabEditor editor) {
    g_tabEditor = std::move(editor);
}

// Any n other than 2 or 3, 1 and 0 included, names the first template.
QString TfrmHRMman::reportTemplateName(int n) {
    switch (n) {
    case 2:
        return QStringLiteral("frHrmMan1");
    case 3:
        return QStringLiteral("frHrmMan2");
    default:
        return QStringLiteral("frHrmMan");
    }
}

// --- building ----------------------------------------------------------------------------------

void TfrmHRMman::buildFilterArea() {
    auto *row = new QHBoxLayout(filterArea());
    row->setContentsMargins(6, 2, 6, 2);
    SpeedButton2 = new QToolButton;
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setIcon(QIcon::fromTheme(QStringLiteral("view-split-left-right")));
    SpeedButton2->setText(QStringLiteral("列表"));
    SpeedButton2->setToolTip(QStringLiteral("显示或隐藏列表"));
    ComboBox1 = new QComboBox;
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems(hrm::searchKinds());
    Edit1 = new QLineEdit;
    Edit1->setObjectName(QStringLiteral("Edit1"));
    CheckBox2 = new QCheckBox(QStringLiteral("包含已离职"));
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    bbFind = new QPushButton(QStringLiteral("查找(F3)"));
    bbFind->setObjectName(QStringLiteral("bbFind"));
    bbFind->setAutoDefault(false);
    sbGJfind = new QToolButton;
    sbGJfind->setObjectName(QStringLiteral("sbGJfind"));
    sbGJfind->setText(QStringLiteral("高级查找..."));
    sbGJfind->setCheckable(true);

    row->addWidget(SpeedButton2);
    row->addWidget(new QLabel(QStringLiteral("查询类型：")));
    row->addWidget(ComboBox1);
    row->addWidget(new QLabel(QStringLiteral("查询内容：")));
    row->addWidget(Edit1, 1);
    row->addWidget(CheckBox2);
    row->addWidget(bbFind);
    row->addWidget(sbGJfind);
    row->addStretch();

    // Clearing a non-empty box emits textChanged, which refreshes, so either branch refreshes
    // exactly once.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] {
        // clearing the box refreshes; an already empty box refreshes here
        if (Edit1->text().isEmpty())
            refreshFromFilters();
        else
            Edit1->clear();
    });
    // Every keystroke in the search box refreshes the list.
    connect(Edit1, &QLineEdit::textChanged, this, [this] { refreshFromFilters(); });
    connect(bbFind, &QPushButton::clicked, this, [this] { refreshFromFilters(); });
    connect(CheckBox2, &QCheckBox::clicked, this, [this] { refreshFromFilters(); });
    connect(sbGJfind, &QToolButton::clicked, this, &TfrmHRMman::advancedQuery);
    connect(SpeedButton2, &QToolButton::clicked, this,
            [this] { setSideAreaVisible(!sideArea()->isVisible()); });
}

void TfrmHRMman::buildSidePanel() {
    auto *col = new QVBoxLayout(sideArea());
    col->setContentsMargins(2, 2, 2, 2);
    const ValueListPanel panel = createValueListPanel(col, hrm::valueAttributes(), 40);
    vleList = panel.vleList;
    cbbListType = panel.cbbListType;
    Button1 = panel.Button1;
    // The side area starts at 170 of 1000 splitter units and cannot shrink below 150 pixels.
    sideArea()->setMinimumWidth(150);
    splitter()->setSizes({170, 830});

    // m_filling is set while refillValueList rebuilds the rows, so its own cell changes do not
    // each refresh the list.
    connect(vleList, &QTableWidget::currentCellChanged, this, [this] {
        if (!m_filling)
            refreshFromFilters();
    });
    // The same guard keeps openList's reset of the type from refilling the list a second time.
    connect(cbbListType, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            refillValueList();
    });
    connect(Button1, &QPushButton::clicked, this, &TfrmHRMman::refillValueList);
}

void TfrmHRMman::buildBottomPanel() {
    auto *bottom = new QWidget;
    auto *row = new QHBoxLayout(bottom);
    row->setContentsMargins(0, 0, 0, 0);
    ListView1 = new QListWidget;
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setMaximumWidth(110);
    auto *right = new QVBoxLayout;
    tbDetail = new QToolBar;
    tbDetail->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tbDetail->setIconSize(QSize(16, 16));
    tbdNew = tbDetail->addAction(QIcon::fromTheme(QStringLiteral("list-add")), QStringLiteral("新增"));
    tbdEdit = tbDetail->addAction(QIcon::fromTheme(QStringLiteral("document-edit")), QStringLiteral("修改"));
    tbdDel = tbDetail->addAction(QIcon::fromTheme(QStringLiteral("edit-delete")), QStringLiteral("删除"));
    tbdPX = tbDetail->addAction(QIcon::fromTheme(QStringLiteral("view-sort")), QStringLiteral("排序"));
    tbdExport =
        tbDetail->addAction(QIcon::fromTheme(QStringLiteral("document-export")), QStringLiteral("导出"));
    rpcList = new QTabWidget;
    rpcList->setObjectName(QStringLiteral("rpcList"));
    rpcList->setTabPosition(QTabWidget::South);

    const QList<hrm::DetailTab> &tabs = hrm::detailTabs();
    // One grid, tab and list entry per detail tab in the same order, so a tab index also indexes
    // m_details, m_detailStale and kDetailColumns; each starts stale so it loads when first shown.
    for (int t = 0; t < tabs.size(); ++t) {
        auto *g = new DBGridEh;
        g->setObjectName(QStringLiteral("dbgDetail%1").arg(t + 1));
        g->setRowSelect(true);
        g->setColumns(detailColumns(t));
        g->setLayoutKey(tabs.at(t).layoutKey);
        // A double-click on a detail row runs the same edit as 修改, permission check included.
        connect(g, &QAbstractItemView::doubleClicked, this, &TfrmHRMman::detailEdit);
        rpcList->addTab(g, tabs.at(t).caption);
        ListView1->addItem(tabs.at(t).caption);
        m_details << g;
        m_detailStale << true;
    }
    right->addWidget(tbDetail);
    right->addWidget(rpcList, 1);
    row->addWidget(ListView1);
    row->addLayout(right, 1);

    connect(ListView1, &QListWidget::currentRowChanged, this,
            [this](int r) { rpcList->setCurrentIndex(qMax(r, 0)); });
    connect(rpcList, &QTabWidget::currentChanged, this, [this](int t) {
        // Switching tabs reloads the grid only if the current employee changed since it last
        // loaded.
        if (t >= 0 && t < m_detailStale.size() && m_detailStale.at(t))
            reloadDetail(t);
    });
    connect(tbdNew, &QAction::triggered, this, &TfrmHRMman::detailNew);
    connect(tbdEdit, &QAction::triggered, this, &TfrmHRMman::detailEdit);
    connect(tbdDel, &QAction::triggered, this, &TfrmHRMman::detailDelete);
    connect(tbdPX, &QAction::triggered, this, &TfrmHRMman::detailSort);
    connect(tbdExport, &QAction::triggered, this, &TfrmHRMman::detailExport);

    // the list and the tabs one above the other, behind a splitter
    auto *vertical = new QSplitter(Qt::Vertical, this);
    layout()->replaceWidget(splitter(), vertical);
    vertical->addWidget(splitter());
    vertical->addWidget(bottom);
    vertical->setStretchFactor(0, 3);
    vertical->setStretchFactor(1, 1);
    vertical->setChildrenCollapsible(false);
    if (auto *box = qobject_cast<QBoxLayout *>(layout()))
        box->setStretchFactor(vertical, 1);
}

void TfrmHRMman::applyDisplayRules() {
    const QString money = session().FmtTotal;
    grid()->setFieldFormat(QStringLiteral("F_gongZI"), money);
    // Every column whose field name contains "price", in any case, gets the money format too.
    for (const GridColumn &c : grid()->columns())
        if (c.field.toLower().contains(QLatin1String("price")))
            grid()->setFieldFormat(c.field, money);
    // dates and yes/no values show as the column's type in the table description says
    grid()->setTableDesc(employeeTable());
    // Indices 4 and 5 are the contract and salary tabs in kDetailColumns' order, so m_details must
    // hold at least six grids before this runs.
    m_details.at(4)->setFieldFormat(QStringLiteral("F_YFamount"), money);
    m_details.at(5)->setFieldFormat(QStringLiteral("F_beginPrice"), money);
    m_details.at(5)->setFieldFormat(QStringLiteral("F_endPrice"), money);
    for (int t = 0; t < m_details.size(); ++t)
        if (const TableDesc *desc = subRecordTable(hrm::detailTabs().at(t).table))
            m_details.at(t)->setTableDesc(*desc);
}

// --- the list ----------------------------------------------------------------------------------

hrm::ListFilter TfrmHRMman::filter() const {
    hrm::ListFilter f;
    f.searchKind = ComboBox1->currentIndex();
    f.searchText = Edit1->text().trimmed();
    f.includeLeft = CheckBox2->isChecked();
    f.valueAttribute = cbbListType->currentIndex();
    // Row 0 is the "全部" row, so only a row from 1 on filters by a value.
    const int row = vleList->currentRow();
    if (row > 0 && vleList->item(row, 1)) {
        f.hasValue = true;
        f.value = vleList->item(row, 1)->text();
    }
    return f;
}

SqlPart TfrmHRMman::buildQuery() const {
    // While m_advanced holds, the stored advanced condition replaces every filter field.
    if (m_advanced)
        return hrm::advancedQuery(m_advancedCondition);
    return hrm::listQuery(filter());
}

void TfrmHRMman::refreshFromFilters() {
    // any refresh by the filters goes back to the normal list; the button stays as it is
    m_advanced = false;
    // The normal list uses this caption; advancedQuery sets "员工总数：" instead.
    setCountCaption(QStringLiteral("记录数："));
    refreshList();
}

void TfrmHRMman::openList() {
    // Saved layouts load before applyDisplayRules so the formats land on the loaded columns; the
    // type is reset under m_filling so that only the explicit refillValueList below fills the list
    // and refreshes.
    for (int t = 0; t < m_details.size(); ++t)
        m_details.at(t)->loadLayout(hrm::detailTabs().at(t).layoutKey);
    grid()->loadLayout(QStringLiteral("hrmman"));
    applyDisplayRules();
    rpcList->setCurrentIndex(0);
    ListView1->setCurrentRow(0);
    m_filling = true;
    cbbListType->setCurrentIndex(0);
    m_filling = false;
    refillValueList();
}

void TfrmHRMman::refillValueList() {
    // The list is first cut to the selected "全部" row and the employee list refreshed with no value
    // filter, then the values are added; m_filling stays set throughout so these cell changes
    // trigger nothing. With values "A" and "B" the rows become 0 全部, 1 A, 2 B.
    m_filling = true;
    vleList->clearContents();
    vleList->setRowCount(0);
    const QStringList values = TdmData::ColumnValues(hrm::distinctValues(cbbListType->currentIndex()));
    vleList->setRowCount(1);
    vleList->setItem(0, 0, new QTableWidgetItem(QStringLiteral("0")));
    vleList->setItem(0, 1, new QTableWidgetItem(QStringLiteral("全部")));
    vleList->setCurrentCell(0, 1);
    refreshFromFilters();
    vleList->setHorizontalHeaderLabels({QString(), cbbListType->currentText()});
    vleList->setRowCount(values.size() + 1);
    for (int i = 0; i < values.size(); ++i) {
        vleList->setItem(i + 1, 0, new QTableWidgetItem(QString::number(i + 1)));
        vleList->setItem(i + 1, 1, new QTableWidgetItem(values.at(i)));
    }
    m_filling = false;
}

// down is the button's checked state after the click; unchecking returns to the filtered list.
void TfrmHRMman::advancedQuery(bool down) {
    if (!down) {
        sbGJfind->setStyleSheet(QString());
        refreshFromFilters();
        return;
    }
    SqlPart condition;
    // A cancelled query dialog unchecks the button and leaves the list as it was.
    if (!RunEmpQuery(this, &condition)) {
        sbGJfind->setChecked(false);
        sbGJfind->setStyleSheet(QString());
        return;
    }
    sbGJfind->setChecked(true);
    sbGJfind->setStyleSheet(QStringLiteral("color: red"));
    m_advanced = true;
    m_advancedCondition = condition;
    setCountCaption(QStringLiteral("员工总数："));
    refreshList();
}

// --- tabs --------------------------------------------------------------------------------------

void TfrmHRMman::currentEmployeeChanged() {
    const qint64 id = currentId();
    // Every tab goes stale but only the visible one reloads now; the others reload when shown.
    if (id == m_detailEmployee)
        return;
    m_detailEmployee = id;
    for (int t = 0; t < m_detailStale.size(); ++t)
        m_detailStale[t] = true;
    reloadDetail(rpcList->currentIndex());
}

void TfrmHRMman::reloadDetail(int tab) {
    // The range test covers currentIndex() of -1 when the tab widget has no tab.
    if (tab < 0 || tab >= m_details.size())
        return;
    // Reads by the current id at call time, which currentEmployeeChanged has just stored in
    // m_detailEmployee.
    const SqlPart q = hrm::detailQuery(tab, currentId());
    m_details.at(tab)->setQuery(q.sql, q.binds);
    m_detailStale[tab] = false;
}

int TfrmHRMman::visibleTab() const {
    // -1 when the tab widget is hidden relative to this window, which the detail commands treat as
    // no table chosen.
    return rpcList->isVisibleTo(this) ? rpcList->currentIndex() : -1;
}

void TfrmHRMman::detailNew() {
    if (!requirePermission(Permission::New))
        return;
    const int tab = visibleTab();
    if (tab < 0) {
        ShowMess(QStringLiteral("请点击一下需要相关的表格。"), MsgInfo);
        return;
    }
    const hrm::DetailTab &d = hrm::detailTabs().at(tab);
    // An empty list or a negative current id stops here.
    if (grid()->rowCount() == 0 || currentId() < 0) {
        ShowMess(QStringLiteral("请先选择要增加“%1”的员工！").arg(d.recordName), MsgInfo);
        grid()->setFocus();
        return;
    }
    if (!g_tabEditor) {
        ShowMess(QStringLiteral("“%1”的编辑窗口尚在建设中，将在后续版本提供。").arg(d.caption), MsgInfo);
        return;
    }
    // The editor gets true for adding, the employee's id and -1 as the row id; only a true answer
    // reloads the tab.
    if (g_tabEditor(this, tab, true, currentId(), -1))
        reloadDetail(tab);
}

void TfrmHRMman::detailEdit() {
    if (!requirePermission(Permission::Edit))
        return;
    const int tab = visibleTab();
    if (tab < 0) {
        ShowMess(QStringLiteral("请点击一下需要相关的表格。"), MsgInfo);
        return;
    }
    const hrm::DetailTab &d = hrm::detailTabs().at(tab);
    DBGridEh *g = m_details.at(tab);
    // An empty grid or no current row shows the tab's own editEmpty text as an error.
    if (g->rowCount() == 0 || g->currentRow() < 0) {
        ShowMess(d.editEmpty, MsgError);
        return;
    }
    if (!g_tabEditor) {
        ShowMess(QStringLiteral("“%1”的编辑窗口尚在建设中，将在后续版本提供。").arg(d.caption), MsgInfo);
        return;
    }
    const qint64 rowId = g->currentValue(QStringLiteral("F_ID")).toLongLong();
    // After the reload the row with the same F_ID is made current again; if it is gone, the
    // reload's current row stays.
    if (g_tabEditor(this, tab, false, currentId(), rowId)) {
        reloadDetail(tab);
        for (int r = 0; r < g->rowCount(); ++r)
            if (g->value(r, QStringLiteral("F_ID")).toLongLong() == rowId)
                g->setCurrentRow(r);
    }
}

void TfrmHRMman::detailDelete() {
    if (!requirePermission(Permission::Delete))
        return;
    const int tab = visibleTab();
    if (tab < 0) {
        ShowMess(QStringLiteral("请点击一下相关的表格。"), MsgInfo);
        return;
    }
    DBGridEh *g = m_details.at(tab);
    // With no row to delete nothing happens, and no message is shown.
    if (g->rowCount() == 0 || g->currentRow() < 0)
        return;
    const hrm::DetailTab &d = hrm::detailTabs().at(tab);
    // Goes on only when the prompt returns 1.
    if (prompter().message(d.deleteAsk, 1, QStringLiteral("系统提示")) != 1)
        return;
    // Deletes by the F_ID of the current detail row; on failure the grid is not reloaded.
    const DbError failed = hrm::deleteDetail(tab, g->currentValue(QStringLiteral("F_ID")).toLongLong());
    if (failed.isError()) {
        ShowDbError(QStringLiteral("删除操作失败，请检查数据连接... "), failed);
        return;
    }
    reloadDetail(tab);
}

void TfrmHRMman::detailSort() {
    const int tab = visibleTab();
    if (tab < 0)
        return;
    DBGridEh *g = m_details.at(tab);
    const QString text = TfrmRowArrangeGl::ChooseSortOrder(g);
    // An empty answer leaves the grid's sort as it is.
    if (!text.isEmpty())
        g->setSortText(text);
}

void TfrmHRMman::detailExport() {
    const int tab = visibleTab();
    if (tab < 0)
        return;
    ExportGrid(m_details.at(tab), hrm::detailTabs().at(tab).exportName, 1, this);
}

// --- commands ----------------------------------------------------------------------------------

qint64 TfrmHRMman::runEditor(bool add) {
    // Adding passes -1 as the row, editing the current grid row; a saved id above zero refreshes
    // the list with that id, and the id is returned as is.
    const qint64 saved = RunEmpEdit(this, add, neighbourSource(), add ? -1 : grid()->currentRow());
    if (saved > 0)
        refreshList(saved);
    return saved;
}

void TfrmHRMman::addRecord() {
    runEditor(true);
}

void TfrmHRMman::editRecord() {
    runEditor(false);
}

QString TfrmHRMman::deleteQuestion() const {
    // The name comes from the current grid row at the moment of asking.
    return QStringLiteral("删除当前员工，将删除当前员工所有相关资料，\n真的要删除当前员工") +
           grid()->currentValue(QStringLiteral("F_name")).toString() + QStringLiteral("吗？");
}

bool TfrmHRMman::deleteRecord() {
    DbError failed;
    if (hrm::deleteEmployee(currentId(), &failed))
        return true;
    // A false result without a database error shows no message.
    if (failed.isError())
        ShowDbError(QStringLiteral("操作失败，请检查连接..."), failed);
    return false;
}

void TfrmHRMman::changeDeptOfSelected() {
    if (!requirePermission(Permission::Edit))
        return;
    // The operator confirms before choosing the department; a blank name stops silently, and the
    // selection is checked only after the dialog.
    if (prompter().message(QStringLiteral("真的要改变当前所选人员的部门吗？"), 1,
                           QStringLiteral("系统提示")) != 1)
        return;
    const QString dept = TDLGenterCaption::Execute(this, QStringLiteral("部门结构名称"), QString(), true);
    if (dept.trimmed().isEmpty())
        return;
    // size() counts UTF-16 units, so 50 Chinese characters pass and 51 do not.
    if (dept.size() > 50) {
        ShowMess(QStringLiteral("部门名称不能超过50个字符！"), MsgWarning);
        return;
    }
    if (grid()->rowCount() == 0 || grid()->selectionModel()->selectedRows().isEmpty()) {
        ShowMess(QStringLiteral("请选择需要更改所选人员的部门资料！"), MsgInfo);
        return;
    }
    setDeptOfSelected(dept);
}

int TfrmHRMman::setDeptOfSelected(const QString &dept) {
    int changed = 0;
    // Cleared first so that only this run's write-back failures are counted.
    m_writeBackErrors.clear();
    {
        // The block ends the WaitCursor before any message is shown.
        WaitCursor wait;
        // Each setValue and post goes through the constructor's write-back; rows whose value
        // cannot be set are skipped, and only successful posts are counted.
        for (int row : grid()->selectedRows()) {
            if (!grid()->setValue(row, QStringLiteral("F_dept"), dept))
                continue;
            if (grid()->post())
                ++changed;
        }
    }
    if (m_writeBackErrors.isEmpty())
        return changed;
    // one message for all the rows left unchanged
    int stale = 0;
    const DbError *other = nullptr;
    for (const DbError &e : std::as_const(m_writeBackErrors)) {
        if (e.kind == DbError::Stale || e.kind == DbError::Vanished)
            ++stale;
        else if (!other)
            other = &e;
    }
    if (other)
        ShowDbError(QStringLiteral("有 %1 名员工的部门没有更改！").arg(m_writeBackErrors.size()), *other);
    else
        ShowMess(
            QStringLiteral("有 %1 名员工的部门没有更改：这些员工的资料在列表读取之后已被其他用户修改或删除。"
                           "请刷新列表后再改。")
                .arg(stale),
            MsgWarning);
    // other points into m_writeBackErrors, so the list is cleared only after the message has used
    // it.
    m_writeBackErrors.clear();
    return changed;
}

ReportData TfrmHRMman::reportData() {
    // The grid's rows serve twice, as the default data set and as "frxMain".
    ReportData data(ReportDataSet::fromModel(*grid()->gridModel()));
    ReportDataSet main = ReportDataSet::fromModel(*grid()->gridModel(), QStringLiteral("frxMain"));
    data.add(main);
    const qint64 id = currentId();
    // Each tab is read afresh from the database for the current employee, named frxDetail1 for tab
    // 0 and so on, whatever the grids now show.
    for (int t = 0; t < hrm::detailTabs().size(); ++t) {
        const SqlPart q = hrm::detailQuery(t, id);
        const QString name = QStringLiteral("frxDetail%1").arg(t + 1);
        QList<QVariantList> rows;
        QStringList fields;
        const Db::Result read = Db::readAll(q.sql, q.binds, &rows, &fields);
        // A failed read shows one message per tab and still adds an empty set under that name.
        if (!read) {
            ShowDbError(QStringLiteral("打开操作失败，请检查数据连接... "), read.error);
            data.add(ReportDataSet(name, {}));
            continue;
        }
        ReportDataSet set(name, fields, rows);
        if (const TableDesc *desc = subRecordTable(hrm::detailTabs().at(t).table))
            set.showKinds(*desc);
        data.add(set);
    }
    return data;
}

void TfrmHRMman::printReport(int n) {
    // An empty list prints nothing, while designReport opens the designer even then.
    if (grid()->rowCount() == 0)
        return;
    PrintReport(reportTemplateName(n), reportData(), {}, this);
}

void TfrmHRMman::designReport(int n) {
    if (!requirePermission(Permission::Design))
        return;
    DesignReport(reportTemplateName(n), reportData(), {}, this);
}

// The plain print and design commands use report 1.
void TfrmHRMman::printList() {
    printReport(1);
}

void TfrmHRMman::designReport() {
    designReport(1);
}

// Enter in the search box refreshes and is consumed; false leaves Enter in any other widget to the
// default handling.
bool TfrmHRMman::enterKey(QWidget *focus) {
    if (focus == Edit1) {
        refreshFromFilters();
        return true;
    }
    return false;
}
