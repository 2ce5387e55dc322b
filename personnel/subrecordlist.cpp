/*
 * Builds and runs the list window for one kind of employee sub-record from its ListMember
 * description. The constructor adds the grid columns and the filter row, and adds the side value
 * list only when the member has value attributes. Every filter control ends in refresh(), which
 * reloads only while the window is visible and m_filling is clear, so filling the combos or the
 * value list from code runs no query. filter() reads the controls into a ListFilter, and
 * buildQuery() passes it to subrec::listQuery. openList() applies the saved layout and formats,
 * then loads the list through refillValueList() when there is a value list, or directly otherwise.
 */
#include "subrecordlist.h"

#include "personneltables.h"
#include "subrecordeditor.h"

#include "core/chineseorder.h"
#include "core/database.h"
#include "core/dataservices.h"
#include "core/datetickedit.h"
#include "core/dbgrid.h"
#include "core/periodpicker.h"
#include "core/session.h"
#include "core/valuelistpanel.h"
#include "core/windowplacement.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

TfrmSubRecList::TfrmSubRecList(const subrec::ListMember &member, QWidget *parent)
    : TListWindow(member.caption, parent), m_member(&member) {
    setObjectName(member.className);
    setCommandText(Export, QStringLiteral("导出"));
    setGridLayoutKey(member.layoutKey);
    setReportTemplate(member.reportTemplate);
    setExportFileName(member.exportName);

    const TableDesc &desc = member.record().desc();
    // A column whose caption is empty in the member takes the caption that the table description
    // gives for its field.
    for (const subrec::ListColumn &c : member.columns)
        grid()->addColumn(GridColumn(c.field, c.caption.isEmpty() ? desc.caption(c.field) : c.caption));
    buildFilterArea();
    // The side panel is built only for members with value attributes. Without it vleList stays
    // null, and filter() and openList() both test for that.
    if (!member.values.isEmpty())
        buildSidePanel();
    statusPanel(3)->setText(QStringLiteral("澜禾软件  %1  ").arg(member.caption));
}

TfrmSubRecList::~TfrmSubRecList() = default;

void TfrmSubRecList::buildFilterArea() {
    auto *row = new QHBoxLayout(filterArea());
    row->setContentsMargins(6, 2, 6, 2);
    // The toggle button exists only when there is a side area for it to show or hide.
    if (!m_member->values.isEmpty()) {
        SpeedButton2 = new QToolButton;
        SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
        SpeedButton2->setIcon(QIcon::fromTheme(QStringLiteral("view-split-left-right")));
        SpeedButton2->setText(QStringLiteral("列表"));
        SpeedButton2->setToolTip(QStringLiteral("显示或隐藏列表"));
        row->addWidget(SpeedButton2);
        connect(SpeedButton2, &QToolButton::clicked, this,
                [this] { setSideAreaVisible(!sideArea()->isVisible()); });
    }
    ComboBox1 = new QComboBox;
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    for (const subrec::SearchKind &k : m_member->searches)
        ComboBox1->addItem(k.item);
    ComboBox1->setCurrentIndex(-1); // no search kind chosen at opening
    // The minimum width is the pixel advance of that text plus 40, so the longest search item fits
    // in the combo.
    ComboBox1->setMinimumWidth(ComboBox1->fontMetrics().horizontalAdvance(QStringLiteral("合同内容概述")) +
                               40);
    Edit1 = new QLineEdit;
    Edit1->setObjectName(QStringLiteral("Edit1"));
    ComboBox2 = new QComboBox;
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setEditable(true);
    ComboBox2->setInsertPolicy(QComboBox::NoInsert);
    // The drop-down stays hidden until searchKindChanged() picks a kind that is chosen from a
    // list; only one of Edit1 and ComboBox2 is visible at a time.
    ComboBox2->hide();
    period = new TPeriodPicker(QString());
    period->setObjectName(QStringLiteral("period"));
    period->setCaption(m_member->periodLabel);
    const QDate today = QDate::currentDate();
    // The period starts on the first day of the current month and ends today, so opening on the
    // 15th gives the 1st to the 15th. The member decides whether the period is ticked at opening.
    period->setPeriod(QDate(today.year(), today.month(), 1), today, m_member->periodTickedAtOpen);
    dtpFromDate = period->dtpFromDate;
    dtpToDate = period->dtpToDate;
    btnFind = new QPushButton(QIcon::fromTheme(QStringLiteral("edit-find")), QStringLiteral("查询"));
    btnFind->setObjectName(QStringLiteral("btnFind"));
    btnFind->setAutoDefault(false);

    row->addWidget(new QLabel(QStringLiteral("查询类型：")));
    row->addWidget(ComboBox1);
    row->addWidget(new QLabel(QStringLiteral("查询内容：")));
    row->addWidget(Edit1, 1);
    row->addWidget(ComboBox2, 1);
    row->addSpacing(8);
    row->addWidget(period);
    if (m_member->statusFilter) {
        auto *box = new QWidget;
        box->setObjectName(QStringLiteral("RadioGroup1"));
        auto *l = new QHBoxLayout(box);
        l->setContentsMargins(8, 0, 0, 0);
        m_status = new QButtonGroup(this);
        rbNormal = new QRadioButton(QStringLiteral("正常"), box);
        rbLeft = new QRadioButton(QStringLiteral("离职"), box);
        rbAll = new QRadioButton(QStringLiteral("全部"), box);
        // The ids 0, 1 and 2 are cast to subrec::Status in filter(), so the order of these buttons
        // decides which status each one sends.
        int id = 0;
        for (QRadioButton *b : {rbNormal, rbLeft, rbAll}) {
            m_status->addButton(b, id++);
            l->addWidget(b);
        }
        rbNormal->setChecked(true);
        row->addWidget(box);
        connect(m_status, &QButtonGroup::idClicked, this, [this] { refresh(); });
    }
    row->addWidget(btnFind);

    // Changing the kind swaps the input control and clears it, then reloads once.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TfrmSubRecList::searchKindChanged);
    connect(Edit1, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(ComboBox2, &QComboBox::currentTextChanged, this, [this] { refresh(); });
    connect(period, &TPeriodPicker::changed, this, [this] { refresh(); });
    connect(btnFind, &QPushButton::clicked, this, [this] { refresh(); });
}

void TfrmSubRecList::buildSidePanel() {
    auto *col = new QVBoxLayout(sideArea());
    col->setContentsMargins(2, 2, 2, 2);
    QStringList items;
    for (const subrec::ValueAttribute &a : m_member->values)
        items << a.item;
    const ValueListPanel panel = createValueListPanel(col, items, 40);
    vleList = panel.vleList;
    cbbListType = panel.cbbListType;
    Button1 = panel.Button1;
    sideArea()->setMinimumWidth(150);
    // The side area starts at 170 pixels out of an initial 1000, and the list takes the rest.
    splitter()->setSizes({170, 830});
    setSideAreaVisible(true);
    connect(vleList, &QTableWidget::currentCellChanged, this, [this] { refresh(); });
    // Changes made during a refill are ignored, so a refill cannot start another one.
    connect(cbbListType, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            refillValueList();
    });
    connect(Button1, &QPushButton::clicked, this, &TfrmSubRecList::refillValueList);
}

void TfrmSubRecList::searchKindChanged() {
    // a kind chosen from a list puts its drop-down over the text box; either starts empty
    const int kind = ComboBox1->currentIndex();
    // The bounds test also covers -1, the value when no kind is chosen; that case keeps the text
    // box.
    const bool list = kind >= 0 && kind < m_member->searches.size() && m_member->searches.at(kind).isList();
    // clear() and addItems() emit the text signals that call refresh(). m_filling holds those
    // back, so only the single refresh at the end runs a query.
    m_filling = true;
    Edit1->clear();
    ComboBox2->clear();
    if (list) {
        const subrec::SearchKind &k = m_member->searches.at(kind);
        // The code values of the kind come first, read from t_code by F_type, and the kind's fixed
        // items are added after them.
        if (!k.codeKind.isEmpty())
            TdmData::FillCombo(
                QStringLiteral("select distinct F_name from t_code where (F_name <> '') and F_type = ?"),
                ComboBox2, {k.codeKind});
        ComboBox2->addItems(k.items);
        // Emptying the edit text keeps the first item from becoming the search text.
        ComboBox2->setEditText(QString());
    }
    Edit1->setVisible(!list);
    ComboBox2->setVisible(list);
    m_filling = false;
    refresh();
}

subrec::ListFilter TfrmSubRecList::filter() const {
    subrec::ListFilter f;
    f.from = period->from();
    f.to = period->to();
    f.searchKind = ComboBox1->currentIndex();
    const bool list = f.searchKind >= 0 && f.searchKind < m_member->searches.size() &&
                      m_member->searches.at(f.searchKind).isList();
    f.searchText = (list ? ComboBox2->currentText() : Edit1->text()).trimmed();
    if (vleList) {
        f.valueAttribute = cbbListType->currentIndex();
        const int row = vleList->currentRow();
        // Row 0 is "全部" and means no value filter, so only a row above 0 with a value in column 1
        // narrows the list.
        if (row > 0 && vleList->item(row, 1)) {
            f.hasValue = true;
            f.value = vleList->item(row, 1)->text();
        }
    }
    if (m_status)
        f.status = static_cast<subrec::Status>(qMax(0, m_status->checkedId()));
    return f;
}

SqlPart TfrmSubRecList::buildQuery() const {
    return subrec::listQuery(*m_member, filter());
}

// A hidden window skips the reload; openList() does the first load when the window opens.
void TfrmSubRecList::refresh() {
    if (!m_filling && isVisible())
        refreshList();
}

void TfrmSubRecList::openList() {
    grid()->loadLayout(m_member->layoutKey);
    // dates show the empty date as an empty cell, yes/no as 是/否, amounts in the money format
    grid()->setTableDesc(m_member->record().desc());
    for (const QString &f : m_member->moneyFields)
        grid()->setFieldFormat(f, session().FmtTotal);
    // The value list's own refresh loads the grid, so refreshList() is called only when there is
    // no value list.
    if (vleList)
        refillValueList(); // loads the list once
    else
        refreshList();
}

// The values are read first. Then "全部" is made the only row and the current row, and a refresh
// runs with no value filter. The remaining rows are added afterwards under m_filling, so inserting
// them starts no further query.
void TfrmSubRecList::refillValueList() {
    m_filling = true;
    vleList->clearContents();
    vleList->setRowCount(0);
    const QStringList values =
        TdmData::ColumnValues(subrec::distinctValues(*m_member, cbbListType->currentIndex()));
    vleList->setRowCount(1);
    vleList->setItem(0, 0, new QTableWidgetItem(QStringLiteral("0")));
    vleList->setItem(0, 1, new QTableWidgetItem(QStringLiteral("全部")));
    vleList->setCurrentCell(0, 1);
    m_filling = false;
    refresh();
    m_filling = true;
    vleList->setHorizontalHeaderLabels({QString(), cbbListType->currentText()});
    vleList->setRowCount(values.size() + 1);
    for (int i = 0; i < values.size(); ++i) {
        vleList->setItem(i + 1, 0, new QTableWidgetItem(QString::number(i + 1)));
        vleList->setItem(i + 1, 1, new QTableWidgetItem(values.at(i)));
    }
    m_filling = false;
}

// Variable names are matched without regard to case; any other name gives an empty QVariant.
QVariant TfrmSubRecList::reportValue(const QString &name) const {
    if (name.compare(QLatin1String("memoDate"), Qt::CaseInsensitive) == 0) {
        return PeriodCaption(period->from(), period->to(), m_member->periodWord);
    }
    if (name.compare(QLatin1String("sCurKHname"), Qt::CaseInsensitive) == 0)
        return session().CompanyName;
    return QVariant();
}

void TfrmSubRecList::addRecord() {
    // The editor lives on the stack for the duration of runEditDialog; true opens it for a new
    // record, false for the current row.
    TfrmSubRecEdit dialog(m_member->record(), TfrmSubRecEdit::Variant::List, this);
    runEditDialog(&dialog, true);
}

void TfrmSubRecList::editRecord() {
    TfrmSubRecEdit dialog(m_member->record(), TfrmSubRecEdit::Variant::List, this);
    runEditDialog(&dialog, false);
}

// Every field of the current grid row is copied into the map. subrec::deleteQuestion picks the
// member's delete field from it.
QString TfrmSubRecList::deleteQuestion() const {
    QVariantMap row;
    const int r = grid()->currentRow();
    for (const QString &f : grid()->gridModel()->fieldNames())
        row.insert(f, grid()->value(r, f));
    return subrec::deleteQuestion(*m_member, row);
}

// Enter in the search text reloads at once. For any other control, false leaves the key to the
// base window.
bool TfrmSubRecList::enterKey(QWidget *focus) {
    if (focus == Edit1) {
        refresh();
        return true;
    }
    return false;
}

// The window is modal and shown at the list placement; false means the command has no list member
// and nothing was opened.
bool RunSubRecList(QWidget *owner, const QString &command) {
    const subrec::ListMember *member = subrec::listMember(command);
    if (!member)
        return false;
    TfrmSubRecList w(*member, owner);
    DispFormPos(&w, PlaceList);
    w.exec();
    return true;
}
