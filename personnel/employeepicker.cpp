/*
 * Builds and runs the employee selection dialog. Every re-read of the grid goes through
 * refreshList, which turns the search boxes and the value list's current row into an EmpXzFilter
 * and hands empXzQuery's statement to the grid. In wage-month mode (m_monthKey not empty) the grid
 * allows several selected rows, and picks go to the m_append callback instead of closing the
 * dialog; m_added totals the counts it reports. m_filling mutes the value list's click handler
 * while refillValueList rebuilds it.
 */
#include "employeepicker.h"
#include "personneltables.h"

#include "archivequery.h"
#include "core/chineseorder.h"
#include "employeeeditor.h"
#include "employeepickerquery.h"

#include "core/dataservices.h"
#include "core/dbgrid.h"
#include "core/permission.h"
#include "core/valuelistpanel.h"
#include "core/windowplacement.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace personnel;

TDLGempXZ::TDLGempXZ(QWidget *parent) : QDialog(parent) {
    setModal(true);
    setWindowTitle(QStringLiteral("员工选择"));

    // top panel: searches
    edtCode = new QLineEdit;
    edtCode->setObjectName(QStringLiteral("edtCode"));
    edtName = new QLineEdit;
    edtName->setObjectName(QStringLiteral("edtName"));
    cbbduty = new QComboBox;
    cbbduty->setObjectName(QStringLiteral("cbbduty"));
    cbbduty->setEditable(true);
    // the duty list is read each time the box is entered; what was typed stays
    TdmData::FillComboOnFocus(cbbduty, [] {
        // The type is bound rather than written into the SQL; only non-blank names of that type
        // are listed, each once.
        return SqlPart().add(
            QStringLiteral("select distinct F_name from t_code where (F_name <> '') and F_type = ?"),
            {QStringLiteral("duty")});
    });
    BitBtn3 = new QPushButton(QStringLiteral("查询"));
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    // Without auto-default, Enter pressed in a search box reaches the default 确定 button rather
    // than 查询.
    BitBtn3->setAutoDefault(false);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("员工编号：")));
    top->addWidget(edtCode);
    top->addWidget(new QLabel(QStringLiteral("员工名称：")));
    top->addWidget(edtName);
    top->addWidget(new QLabel(QStringLiteral("职    务：")));
    top->addWidget(cbbduty);
    top->addWidget(BitBtn3);
    top->addStretch();

    // left panel: the value list
    auto *left = new QVBoxLayout;
    const ValueListPanel panel = createValueListPanel(left, empListItems(), 36);
    // The panel's widgets are kept in members so that the handlers connected below can reach them.
    vleList = panel.vleList;
    cbbListType = panel.cbbListType;
    Button1 = panel.Button1;
    auto *leftPanel = new QWidget;
    leftPanel->setLayout(left);
    leftPanel->setFixedWidth(170);

    // the list
    DBGridEh1 = new DBGridEh;
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setRowSelect(true);
    DBGridEh1->setTableDesc(employeeTable());
    const QList<QPair<const char *, const char *>> cols{
        {"F_code", "员工编号"}, {"F_name", "员工名称"},    {"F_dept", "部门"},
        {"F_sex", "性别"},      {"F_duty", "职务"},        {"F_jiguan", "籍贯"},
        {"F_xueli", "学历"},    {"F_xueliLB", "学历类别"}, {"F_jishuZC", "技术职称"},
        {"F_xuexiao", "学校"},  {"F_address", "家庭住址"}, {"F_laiyuan", "客户来源"}};
    // Field names are Latin-1 and captions UTF-8; every column starts 85 wide.
    for (const auto &c : cols)
        DBGridEh1->addColumn(GridColumn(QString::fromLatin1(c.first), QString::fromUtf8(c.second), 85));

    auto *middle = new QHBoxLayout;
    middle->addWidget(leftPanel);
    middle->addWidget(DBGridEh1, 1);

    // bottom panel
    BitBtn1 = new QPushButton(QStringLiteral("确定"));
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("取消"));
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);
    BitBtn4 = new QPushButton(QStringLiteral("新增员工"));
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    BitBtn4->setAutoDefault(false);
    // the editor it opens refuses as well (see TEditDialog::exec)
    enableForPermission(BitBtn4, Permission::New);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(BitBtn4);
    bottom->addStretch();
    bottom->addWidget(BitBtn1);
    bottom->addWidget(BitBtn2);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addLayout(bottom);

    // Typing in the code or name box re-reads the list on each keystroke, but the duty box only
    // takes effect through 查询 or a value-list click.
    connect(edtCode, &QLineEdit::textChanged, this, [this] { refreshList(); });
    connect(edtName, &QLineEdit::textChanged, this, [this] { refreshList(); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { refreshList(); });
    // Skipped while m_filling is set, because refillValueList re-reads the list itself once its
    // "全部" row is in place.
    connect(vleList, &QTableWidget::cellClicked, this, [this] {
        if (!m_filling)
            refreshList();
    });
    // A new attribute rebuilds the value list, which in turn re-reads the employee list.
    connect(cbbListType, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this] { refillValueList(); });
    connect(Button1, &QPushButton::clicked, this, [this] { refillValueList(); });
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] { gridDoubleClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { okClick(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn4, &QPushButton::clicked, this, [this] { quickAddEmployee(); });

    resize(710, 523);
    DispFormPos(this, PlaceDialog);
    // the value list of the first attribute, which also loads the employee list
    cbbListType->setCurrentIndex(0);
    refillValueList();
    edtCode->setFocus();
}

QString TDLGempXZ::SelectEmployee(const QString &initialCode) {
    // setText fires textChanged, so the grid opens already filtered to codes starting with
    // initialCode.
    edtCode->setText(initialCode);
    // The selection lets the first keystroke replace the proposed code.
    edtCode->selectAll();
    if (exec() == QDialog::Accepted && DBGridEh1->rowCount() > 0)
        return currentCode();
    return initialCode;
}

// The free AddToWageMonth uses a fresh dialog, so m_added there counts only this run.
int TDLGempXZ::AddToWageMonth(const QString &monthKey, WageRowAppender append) {
    setWageMonth(monthKey, std::move(append));
    // The result of exec is ignored: rows were appended while the dialog was open, however it is
    // closed.
    exec();
    return m_added;
}

void TDLGempXZ::setWageMonth(const QString &monthKey, WageRowAppender append) {
    m_monthKey = monthKey;
    m_append = std::move(append);
    // An empty key turns multi-select off again, which is the ordinary single-pick mode.
    DBGridEh1->setMultiSelect(!monthKey.isEmpty());
    // Re-read so that employees already in the month drop out of the list.
    refreshList();
}

bool TDLGempXZ::refreshList() {
    EmpXzFilter f;
    f.code = edtCode->text();
    f.name = edtName->text();
    f.duty = cbbduty->currentText();
    f.listAttr = cbbListType->currentIndex();
    const int row = vleList->currentRow();
    // Row 0 is the "全部" row that refillValueList puts first, and -1 means no row at all; both
    // leave the value list out of the filter. For row 2, listValue is the text in column 1 of row
    // 2.
    f.listAll = row <= 0;
    if (!f.listAll && vleList->item(row, 1))
        f.listValue = vleList->item(row, 1)->text();
    f.monthKey = m_monthKey;
    const SqlPart q = empXzQuery(f);
    return DBGridEh1->setQuery(q.sql, q.binds);
}

void TDLGempXZ::refillValueList() {
    // Held until the end so that clicks on the half-built list do not re-read the grid.
    m_filling = true;
    vleList->setRowCount(0);
    const int attr = cbbListType->currentIndex();
    vleList->setHorizontalHeaderLabels({QString(), cbbListType->currentText()});
    vleList->insertRow(0);
    vleList->setItem(0, 0, new QTableWidgetItem(QStringLiteral("0")));
    vleList->setItem(0, 1, new QTableWidgetItem(QStringLiteral("全部")));
    // "全部" is made current before refreshList, so the grid is read once with no value restriction;
    // the value rows added afterwards cause no further re-read.
    vleList->setCurrentCell(0, 1);
    refreshList();
    for (const QString &name : TdmData::ColumnValues(hrm::distinctValues(attr))) {
        const int r = vleList->rowCount();
        vleList->insertRow(r);
        // Column 0 numbers the rows by position, so the first value after "全部" shows 1.
        vleList->setItem(r, 0, new QTableWidgetItem(QString::number(r)));
        vleList->setItem(r, 1, new QTableWidgetItem(name));
    }
    m_filling = false;
}

QString TDLGempXZ::currentCode() const {
    if (DBGridEh1->rowCount() == 0)
        return QString();
    return DBGridEh1->currentValue(QStringLiteral("F_code")).toString();
}

bool TDLGempXZ::locateEmployee(qint64 id) {
    // Every row is read into the grid first, so that the scan by F_ID covers the whole result.
    DBGridEh1->fetchAll();
    for (int r = 0; r < DBGridEh1->rowCount(); ++r) {
        if (DBGridEh1->value(r, QStringLiteral("F_ID")).toLongLong() == id) {
            DBGridEh1->setCurrentRow(r);
            return true;
        }
    }
    return false;
}

QList<qint64> TDLGempXZ::pickedIds() const {
    QList<qint64> ids;
    if (DBGridEh1->rowCount() == 0)
        return ids;
    for (const int r : DBGridEh1->selectedRows())
        ids << DBGridEh1->value(r, QStringLiteral("F_ID")).toLongLong();
    return ids;
}

bool TDLGempXZ::addSelectedToMonth() {
    const QList<qint64> ids = pickedIds();
    if (ids.isEmpty())
        return false;
    // A missing appender counts as a refusal (-1).
    const int n = m_append ? m_append(ids) : -1;
    // Zero or a refusal leaves m_added unchanged and the list as it was.
    if (n <= 0)
        return false;
    m_added += n;
    // The month query leaves out employees who now have a row, so the appended ones disappear from
    // the list.
    refreshList();
    return true;
}

bool TDLGempXZ::addCurrentToMonth() {
    // With no current row there is nothing to append.
    if (DBGridEh1->rowCount() == 0 || DBGridEh1->currentRow() < 0)
        return false;
    const int n = m_append ? m_append({DBGridEh1->currentValue(QStringLiteral("F_ID")).toLongLong()}) : -1;
    if (n <= 0)
        return false;
    m_added += n;
    refreshList();
    return true;
}

void TDLGempXZ::okClick() {
    // In ordinary mode the dialog closes at once, and SelectEmployee then reads the current row.
    if (m_monthKey.isEmpty()) {
        accept();
        return;
    }
    // an empty list closes without adding; a refused pick keeps the dialog open with its message
    if (DBGridEh1->rowCount() == 0 || addSelectedToMonth())
        accept();
}

void TDLGempXZ::gridDoubleClick() {
    // In month mode a double-click appends only the clicked employee and keeps the dialog open for
    // more picks.
    if (m_monthKey.isEmpty())
        accept();
    else
        addCurrentToMonth();
}

void TDLGempXZ::quickAddEmployee() {
    const qint64 id = RunEmpQuickAdd(this);
    // 0 means the editor saved nothing.
    if (id <= 0)
        return;
    // The list is re-read before locating, so that the new employee can be found; if the filters
    // exclude it, locateEmployee fails and the current row stays.
    refreshList();
    locateEmployee(id);
}

QString SelectEmployee(QWidget *owner, const QString &initialCode) {
    // The dialog lives on the stack and is freed when the function returns.
    TDLGempXZ dlg(owner);
    return dlg.SelectEmployee(initialCode);
}

int AddToWageMonth(QWidget *owner, const QString &monthKey, WageRowAppender append) {
    TDLGempXZ dlg(owner);
    return dlg.AddToWageMonth(monthKey, std::move(append));
}
