/*
 * Builds a production-record list window from a ProdListDesc. The grid columns come from the
 * description, the constructor builds the filter bar and side list, and every reload turns the
 * widgets' state into a ProdListFilter that ProdListQuery makes into the list statement. Nothing
 * is loaded until openList runs, and reload does nothing before that. The side list is refilled
 * under m_filling, so the signals fired by its own changes do not reload; refillSideList then
 * reloads exactly once. Deletion goes through the wage-month rules, and editing goes through the
 * editor a derived window supplies.
 */
#include "recordlistwindow.h"

#include "wagemonth.h"

#include "core/datetickedit.h"
#include "core/dbaccess.h"
#include "core/dberror.h"
#include "core/dbgrid.h"
#include "core/editdialog.h"
#include "core/numberkind.h"
#include "core/periodpicker.h"
#include "core/session.h"
#include "core/tabledesc.h"
#include "core/valuelistpanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <memory>

using namespace prodlist;

TFrmProdRecordList::TFrmProdRecordList(const ProdListDesc &desc, QWidget *parent)
    : TListWindow(desc.caption, parent), m_query(desc) {
    setObjectName(desc.objectName);
    setCountCaption(desc.countCaption);
    setGridLayoutKey(desc.layoutKey);
    setReportTemplate(desc.reportTemplate);
    setExportFileName(desc.exportName);

    for (const Column &c : desc.columns) {
        // An empty caption in the description falls back to the table description's caption for
        // the field.
        GridColumn g(c.field, c.caption.isEmpty() ? desc.table->caption(c.field) : c.caption, c.width);
        g.displayFormat = numberFormat(c.kind);
        // Only Amount and Total columns get a footer sum; every other kind keeps the grid column's
        // default footer.
        if (c.kind == NumberKind::Amount || c.kind == NumberKind::Total)
            g.footerType = FooterKind::Sum;
        grid()->addColumn(g);
    }
    grid()->setTableDesc(*desc.table);

    buildFilterArea();
    buildSideArea();
    setSideAreaVisible(true);
}

TFrmProdRecordList::~TFrmProdRecordList() = default;

void TFrmProdRecordList::buildFilterArea() {
    auto *row = new QHBoxLayout(filterArea());
    row->setContentsMargins(6, 2, 6, 2);
    QDate from, to;
    // The starting dates come from wagemonth::recordListPeriod.
    wagemonth::recordListPeriod(&from, &to);
    period = new TPeriodPicker(QStringLiteral("生产日期"));
    period->setObjectName(QStringLiteral("period"));
    period->setPeriod(from, to, true);
    // dtpFrom and dtpTo point at the picker's own date boxes rather than separate widgets, which
    // is why only the picker is added to the row.
    dtpFrom = period->dtpFromDate;
    dtpFrom->setObjectName(QStringLiteral("dtpFrom"));
    dtpTo = period->dtpToDate;
    dtpTo->setObjectName(QStringLiteral("dtpTo"));
    cbbQueryType = new QComboBox;
    cbbQueryType->setObjectName(QStringLiteral("cbbQueryType"));
    cbbQueryType->addItems(m_query.queryKindCaptions());
    cbbQueryType->setCurrentIndex(-1); // none chosen at first
    cbbQueryType->setMinimumContentsLength(6);
    edtQuery = new QLineEdit;
    edtQuery->setObjectName(QStringLiteral("edtQuery"));
    btnSearch = new QPushButton(QIcon::fromTheme(QStringLiteral("edit-find")), QStringLiteral("查询"));
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    btnSearch->setAutoDefault(false);

    row->addWidget(period);
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("查询类型：")));
    row->addWidget(cbbQueryType);
    row->addWidget(new QLabel(QStringLiteral("查询内容：")));
    row->addWidget(edtQuery, 1);
    row->addWidget(btnSearch);
    row->addStretch();

    // A change of either date or a click on search reloads; Enter in the content box reaches
    // reload through enterKey.
    connect(period, &TPeriodPicker::changed, this, [this] { reload(); });
    connect(btnSearch, &QPushButton::clicked, this, [this] { reload(); });
}

void TFrmProdRecordList::buildSideArea() {
    auto *col = new QVBoxLayout(sideArea());
    col->setContentsMargins(2, 2, 2, 2);
    // The panel takes its kind captions from the description, and its list, kind selector and
    // refresh button are kept as members for the handlers below.
    const ValueListPanel panel = createValueListPanel(col, m_query.sideKindCaptions(), 40);
    vleList = panel.vleList;
    cbbListType = panel.cbbListType;
    Button1 = panel.Button1;
    sideArea()->setMinimumWidth(150);
    splitter()->setSizes({160, 850});

    // Cell changes made while fillSideList runs are ignored, so refilling does not reload the list
    // once for every row it sets.
    connect(vleList, &QTableWidget::currentCellChanged, this, [this] {
        if (!m_filling)
            reload();
    });
    connect(cbbListType, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            refillSideList();
    });
    // The refresh button takes the same path as a change of kind: refill, then one reload.
    connect(Button1, &QPushButton::clicked, this, &TFrmProdRecordList::refillSideList);
}

// openList calls this after loading the stored layout, so these formats are the ones left in
// force.
void TFrmProdRecordList::applyNumberFormats() {
    for (const Column &c : desc().columns)
        if (c.kind != NumberKind::None)
            grid()->setFieldFormat(c.field, numberFormat(c.kind));
}

ProdListFilter TFrmProdRecordList::filter() const {
    ProdListFilter f;
    if (const auto from = period->from())
        f.from = *from;
    if (const auto to = period->to())
        f.to = *to;
    f.queryKind = cbbQueryType->currentIndex();
    f.queryText = edtQuery->text();
    // A kind selector with no current item (-1) counts as the first kind.
    f.sideKind = qMax(0, cbbListType->currentIndex());
    const int row = vleList->currentRow();
    // Row 0 is the "全  部" row, so a side value is taken only from a later row that has a value
    // cell; otherwise side stays empty and no side condition is added.
    if (row > 0 && vleList->item(row, 1))
        f.side = vleList->item(row, 1)->text();
    return f;
}

bool TFrmProdRecordList::revealRecord(qint64 id) {
    const ProdListDesc &d = m_query.desc();
    TableRow row(*d.table);
    // Widening the period to the record's date keeps the record inside the date conditions; when
    // the row cannot be loaded the period stays as it is and the selection may not be found.
    if (loadRow(*d.table, id, &row))
        period->include(row.date(d.dateColumn));
    reload();
    return selectId(id);
}

SqlPart TFrmProdRecordList::buildQuery() const {
    return m_query.list(filter());
}

void TFrmProdRecordList::reload() {
    // the first show opens the list; changes made before it (set-up by the caller) wait for it
    if (m_listOpen)
        refreshList();
}

void TFrmProdRecordList::openList() {
    // The flag is set before refillSideList, whose reload would otherwise be skipped.
    m_listOpen = true;
    grid()->loadLayout(desc().layoutKey);
    applyNumberFormats();
    refillSideList();
}

bool TFrmProdRecordList::fillSideList() {
    m_filling = true;
    // As in filter(), no current kind counts as the first.
    const int kind = qMax(0, cbbListType->currentIndex());
    bool ok = false;
    const QStringList values = m_query.readSideValues(kind, &ok);
    // On a failed statement the error is shown, but the list is still rebuilt with the "全  部" row
    // and whatever values came back, and false is returned.
    if (!ok)
        ShowDbError(QStringLiteral("打开操作失败，请检查数据连接... "), Db::lastError());
    vleList->clearContents();
    // One extra row holds "全  部"; for example, three values give four rows, numbered 0 to 3 in the
    // first column.
    vleList->setRowCount(values.size() + 1);
    // A kind outside the description leaves the value column untitled.
    const QString title = kind < desc().sideKinds.size() ? desc().sideKinds.at(kind).valueTitle : QString();
    vleList->setHorizontalHeaderLabels({QString(), title});
    vleList->setItem(0, 0, new QTableWidgetItem(QStringLiteral("0")));
    vleList->setItem(0, 1, new QTableWidgetItem(allRowCaption()));
    for (int i = 0; i < values.size(); ++i) {
        vleList->setItem(i + 1, 0, new QTableWidgetItem(QString::number(i + 1)));
        vleList->setItem(i + 1, 1, new QTableWidgetItem(values.at(i)));
    }
    // Selecting the "全  部" row fires currentCellChanged, which the m_filling flag keeps from
    // reloading.
    vleList->setCurrentCell(0, 1);
    m_filling = false;
    return ok;
}

void TFrmProdRecordList::refillSideList() {
    fillSideList();
    reload();
}

void TFrmProdRecordList::addRecord() {
    // createEditor hands over the dialog, and the unique_ptr frees it once runEditDialog returns;
    // true here and false in editRecord tell the two uses apart.
    std::unique_ptr<TEditDialog> dlg(createEditor());
    runEditDialog(dlg.get(), true);
}

void TFrmProdRecordList::editRecord() {
    std::unique_ptr<TEditDialog> dlg(createEditor());
    runEditDialog(dlg.get(), false);
}

bool TFrmProdRecordList::deleteRecord() {
    // a record of a closed month's period stays as it was paid
    const DbError e =
        wagemonth::deleteDatedRow(recordTable(), currentId(), desc().dateColumn, QStringLiteral("删除记录"));
    // The error is shown here, and the returned flag tells the base window whether the delete went
    // through.
    if (e.isError())
        ShowDbError(QStringLiteral("删除操作失败，请检查数据连接... "), e);
    return !e.isError();
}

QString TFrmProdRecordList::recordTable() const {
    return desc().table->table();
}

QVariant TFrmProdRecordList::reportValue(const QString &name) const {
    // Only the report variable memoDate, matched without regard to case, has a value: the caption
    // of the current period. Any other name gives an invalid QVariant.
    if (name.compare(QLatin1String("memoDate"), Qt::CaseInsensitive) == 0) {
        const ProdListFilter f = filter();
        return PeriodCaption(f.from, f.to, QStringLiteral("生产"));
    }
    return QVariant();
}

bool TFrmProdRecordList::enterKey(QWidget *focus) {
    // Enter in the content box searches; returning false for any other widget leaves the key to
    // the base window.
    if (focus == edtQuery) {
        reload();
        return true;
    }
    return false;
}
