/*
 * Runs the products-and-processes list window: a product grid on the side, whose current row
 * chooses which processes the main grid shows, and a filter bar that narrows both. Applying the
 * filter stores it in m_filter and calls reopen. reopen reloads the product names, sorts them in
 * Chinese order, puts the current row back and refreshes the process grid through buildQuery.
 * m_filling stops productChanged from reacting while reopen refills the product grid, and
 * m_shownProduct holds the product the process grid was last opened for. Adds, edits, deletes,
 * copies and assistant picks all end by reopening on the product and process they touched.
 */
#include "productprocesses.h"

#include "payrolltables.h"
#include "processassistant.h"
#include "processcopy.h"
#include "producteditor.h"
#include "productstore.h"

#include "core/chineseorder.h"
#include "core/dataservices.h"
#include "core/dbaccess.h"
#include "core/dbgrid.h"
#include "core/messages.h"
#include "core/numberformat.h"
#include "core/permission.h"
#include "core/session.h"
#include "core/waitcursor.h"
#include "core/windowplacement.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The pages of the content box: free text, a drop-down, a price.
enum ContentPage { TextPage, ChoicePage, PricePage };

// Maps a query kind to the content page that takes its value. The enum order matches the order
// buildFilterBar adds the three widgets, so the result is used directly as the stack index.
// NoQuery (-1), ByCode, ByName and unknown kinds all fall to the text page.
ContentPage pageOf(int kind) {
    switch (kind) {
    case goods::ByGoodName:
    case goods::ByType:
    case goods::ByGuige:
        return ChoicePage;
    case goods::ByPrice:
        return PricePage;
    default:
        return TextPage;
    }
}

// The process grid's columns as the window lays them out when no layout is stored.
QList<GridColumn> processColumns() {
    QList<GridColumn> cols{{QStringLiteral("F_gxCode"), QStringLiteral("工序编号"), 90},
                           {QStringLiteral("F_Name"), QStringLiteral("工序名称"), 160},
                           {QStringLiteral("F_spec"), QStringLiteral("规格"), 100},
                           {QStringLiteral("F_type"), QStringLiteral("类型"), 90},
                           {QStringLiteral("F_unit"), QStringLiteral("单位"), 60},
                           {QStringLiteral("F_Price"), QStringLiteral("工价"), 90},
                           {QStringLiteral("F_Mem"), QStringLiteral("备注"), 240}};
    // a unit price is never added up
    cols[0].footerType = FooterKind::StaticText;
    // The first column's footer is fixed text, and no column here asks for a computed footer, so
    // the footer row carries only this label.
    cols[0].footerValue = QStringLiteral("合计");
    return cols;
}

} // namespace

// The base window must provide filterArea(), sideArea() and splitter() before the two build steps
// run, since they place their widgets there.
TFrmGoodMan::TFrmGoodMan(QWidget *parent) : TListWindow(QStringLiteral("产品工序定义"), parent) {
    setObjectName(QStringLiteral("FrmGoodMan"));
    setGridLayoutKey(QStringLiteral("goodman"));
    setExportFileName(QStringLiteral("产品工序列表"));
    setReportTemplate(QStringLiteral("frGongXuLeiBiao"));

    grid()->setObjectName(QStringLiteral("DBGridEh1"));
    grid()->setColumns(processColumns());
    // a click on a title sorts descending first, then each click reverses; remarks never sort
    grid()->setUpMarkerAscending(false);
    // typing into a cell changes the process in place; a double-click opens the editor
    grid()->setEditable(session().may(Permission::Edit));
    // Cell editing starts only from keys, and only for users with the edit right; without it no
    // trigger opens a cell editor.
    grid()->setEditTriggers(grid()->isEditable()
                                ? QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                                : QAbstractItemView::NoEditTriggers);
    // Cell edits are stored through writeBack, and its bool result is handed back to the grid.
    grid()->setWriteBack([this](const GridRowChange &change) { return writeBack(change); });

    // 保存 and 取消 stand on the tool bar as in every data window; this window saves through its editor
    actSave = addCommand(QStringLiteral("保存"), QStringLiteral("document-save"), First);
    actCancel = addCommand(QStringLiteral("取消"), QStringLiteral("dialog-cancel"), First);
    actSave->setEnabled(false);
    actCancel->setEnabled(false);

    buildFilterBar();
    buildProductPanel();
    setSideAreaVisible(true);
    statusPanel(3)->setText(QStringLiteral("澜禾软件  产品工序  "));
}

TFrmGoodMan::~TFrmGoodMan() = default;

// The window lives only for the exec call; DispFormPos places it as a list window before it shows.
void TFrmGoodMan::execute(QWidget *owner) {
    TFrmGoodMan w(owner);
    DispFormPos(&w, PlaceList);
    w.exec();
}

// --- building ----------------------------------------------------------------------------------

void TFrmGoodMan::buildFilterBar() {
    auto *row = new QHBoxLayout(filterArea());
    row->setContentsMargins(6, 2, 6, 2);
    cbbQueryType = new QComboBox;
    cbbQueryType->setObjectName(QStringLiteral("cbbQueryType"));
    cbbQueryType->addItems(goods::queryKinds());
    // No query type starts selected, so the first load uses NoQuery and only the stopped flag
    // filters.
    cbbQueryType->setCurrentIndex(-1);
    cbbQueryType->setPlaceholderText(QStringLiteral("（未选择）"));
    edtContent = new QLineEdit;
    edtContent->setObjectName(QStringLiteral("edtContent"));
    cbbContent = new QComboBox;
    cbbContent->setObjectName(QStringLiteral("cbbContent"));
    // Editable so a value not in the list can be typed; with NoInsert, typed values are not added
    // to the drop-down.
    cbbContent->setEditable(true);
    cbbContent->setInsertPolicy(QComboBox::NoInsert);
    edtPrice = new QLineEdit;
    edtPrice->setObjectName(QStringLiteral("edtPrice"));
    edtPrice->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The placeholder shows zero in the price format, matching filterPrice, which reads a blank
    // field as 0.
    edtPrice->setPlaceholderText(FormatMoney(session().FmtPrice, Money()));
    stkContent = new QStackedWidget;
    // The page order must stay text, choice, price, because pageOf's ContentPage values are used
    // as stack indexes.
    stkContent->addWidget(edtContent);
    stkContent->addWidget(cbbContent);
    stkContent->addWidget(edtPrice);
    stkContent->setFixedWidth(200);
    // A fixed height, that of a line edit, keeps the bar from growing to the combo's height when
    // the pages switch.
    stkContent->setFixedHeight(edtContent->sizeHint().height());
    btnSearch = new QPushButton(QIcon::fromTheme(QStringLiteral("edit-find")), QStringLiteral("查询"));
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    // Not auto-default, so the button does not become the dialog's default when it gets focus;
    // Enter in the content boxes goes to enterKey.
    btnSearch->setAutoDefault(false);
    cbIncludeStopped = new QCheckBox(QStringLiteral("包含已停用"));
    cbIncludeStopped->setObjectName(QStringLiteral("cbIncludeStopped"));

    row->addWidget(new QLabel(QStringLiteral("查询类型：")));
    row->addWidget(cbbQueryType);
    row->addSpacing(8);
    row->addWidget(new QLabel(QStringLiteral("查询内容：")));
    row->addWidget(stkContent);
    row->addWidget(btnSearch);
    row->addSpacing(12);
    row->addWidget(cbIncludeStopped);
    row->addStretch(1);

    // Changing the type only switches the content page. The lists are refiltered only by 查询, by
    // Enter in a content box or by the stopped check box.
    connect(cbbQueryType, &QComboBox::currentIndexChanged, this, [this] { queryKindChanged(); });
    connect(btnSearch, &QPushButton::clicked, this, [this] { applyFilter(); });
    // clicked fires only on user clicks, so setting the box from code does not refilter.
    connect(cbIncludeStopped, &QCheckBox::clicked, this, [this] { applyFilter(); });
}

void TFrmGoodMan::buildProductPanel() {
    auto *col = new QVBoxLayout(sideArea());
    col->setContentsMargins(2, 2, 2, 2);
    goodsGrid = new DBGridEh;
    goodsGrid->setObjectName(QStringLiteral("DBGridEh2"));
    goodsGrid->setRowSelect(true);
    goodsGrid->setColumns({GridColumn(QStringLiteral("F_GoodName"), QStringLiteral("产品名称"), 170)});
    goodsGrid->fieldListAction()->setVisible(false);
    goodsGrid->saveLayoutAction()->setVisible(false);
    goodsGrid->horizontalHeader()->setStretchLastSection(true);
    btnCopy = new QPushButton(QIcon::fromTheme(QStringLiteral("edit-copy")), QStringLiteral("工序复制"));
    btnCopy->setObjectName(QStringLiteral("btnCopy"));
    btnAssist = new QPushButton(QIcon::fromTheme(QStringLiteral("list-add")), QStringLiteral("工序辅助"));
    btnAssist->setObjectName(QStringLiteral("btnAssist"));
    for (QPushButton *b : {btnCopy, btnAssist})
        b->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnCopy);
    buttons->addWidget(btnAssist);
    col->addWidget(goodsGrid, 1);
    col->addLayout(buttons);
    sideArea()->setMinimumWidth(200);
    splitter()->setSizes({220, 780});

    // both helpers write processes: they need the right to add
    enableForPermission(btnCopy, Permission::New);
    enableForPermission(btnAssist, Permission::New);
    // Each row change reloads the process grid unless reopen is refilling the grid or the product
    // is unchanged.
    connect(goodsGrid, &DBGridEh::currentRowChanged, this, [this] { productChanged(); });
    connect(btnCopy, &QPushButton::clicked, this, &TFrmGoodMan::copyProcesses);
    connect(btnAssist, &QPushButton::clicked, this, &TFrmGoodMan::assistProcesses);
}

// --- filters -----------------------------------------------------------------------------------

void TFrmGoodMan::queryKindChanged() {
    const int kind = cbbQueryType->currentIndex();
    const ContentPage page = pageOf(kind);
    stkContent->setCurrentIndex(page);
    if (page == ChoicePage) {
        // Only the choice kinds need a value list; they map to F_GoodName, F_type and F_spec, all
        // in the list distinctValues accepts.
        const SqlPart q = goods::distinctValues(goods::queryColumn(kind));
        TdmData::FillCombo(q.sql, cbbContent, q.binds);
        // The combo is left empty after filling, so an earlier choice does not carry over as
        // filter text.
        cbbContent->setCurrentIndex(-1);
        cbbContent->setEditText(QString());
    }
    stkContent->currentWidget()->setFocus(Qt::OtherFocusReason);
}

// Reads the content only from the page the kind uses, so text left on hidden pages is ignored.
// Only the price page can refuse. A blank price passes as 0.
bool TFrmGoodMan::readFilterBar(goods::Filter *f) {
    f->kind = cbbQueryType->currentIndex();
    f->includeStopped = cbIncludeStopped->isChecked();
    switch (pageOf(f->kind)) {
    case ChoicePage:
        f->text = cbbContent->currentText().trimmed();
        break;
    case PricePage:
        f->text = edtPrice->text().trimmed();
        if (!goods::filterPrice(f->text)) {
            ShowMess(QStringLiteral("查询的工价必须是数字，请重新输入！"), MsgInfo);
            edtPrice->setFocus(Qt::OtherFocusReason);
            edtPrice->selectAll();
            return false;
        }
        break;
    case TextPage:
        f->text = edtContent->text().trimmed();
        break;
    }
    return true;
}

bool TFrmGoodMan::applyFilter() {
    goods::Filter f;
    if (!readFilterBar(&f))
        return false;
    // m_filter changes only after the bar was read without refusal, so a bad price leaves both the
    // stored filter and the lists as they were.
    m_filter = f;
    // Keeps the current product and process selected when the new filter still lists them.
    reopen(currentProduct(), currentId());
    return true;
}

bool TFrmGoodMan::enterKey(QWidget *focus) {
    // The ancestor test catches the line edit inside the editable combo, which is what holds focus
    // when typing there. Returning false leaves other Enter keys to the base window.
    if (focus == edtContent || focus == edtPrice || focus == cbbContent ||
        (focus && cbbContent->isAncestorOf(focus))) {
        applyFilter();
        return true;
    }
    return false;
}

// --- the lists ---------------------------------------------------------------------------------

QString TFrmGoodMan::currentProduct() const {
    const int row = goodsGrid->currentRow();
    // Row -1 (no product listed) gives an empty name, which processesQuery turns into an empty
    // process list.
    return row < 0 ? QString() : goodsGrid->value(row, QStringLiteral("F_GoodName")).toString();
}

QStringList TFrmGoodMan::products() const {
    QStringList out;
    for (int r = 0; r < goodsGrid->rowCount(); ++r)
        out << goodsGrid->value(r, QStringLiteral("F_GoodName")).toString();
    return out;
}

SqlPart TFrmGoodMan::buildQuery() const {
    // Uses m_shownProduct, not the grid's current row, so the process grid stays on the product it
    // was opened for.
    return goods::processesQuery(m_filter, m_shownProduct);
}

void TFrmGoodMan::openList() {
    // Layout, price format and table description are set before the first load. On first open the
    // product grid has no row (-1), so reopen's clamp picks row 0, the first product.
    grid()->loadLayout(QStringLiteral("goodman"));
    grid()->setFieldFormat(QStringLiteral("F_Price"), session().FmtPrice);
    grid()->setTableDesc(processTable());
    reopen(QString());
}

// Sorting happens here in Chinese order, which replaces the statement's own order. The row is the
// first name equal to product, ignoring case. Otherwise the old row index is clamped to the new
// list: old row 7 with 5 names gives row 4.
void TFrmGoodMan::reopen(const QString &product, qint64 processId) {
    const int oldRow = goodsGrid->currentRow();
    const SqlPart q = goods::productsQuery(m_filter);
    QList<QVariantList> rows;
    QStringList names;
    {
        WaitCursor wait;
        const Db::Result r = Db::readAll(q.sql, q.binds, &rows);
        // A failed read is reported but not returned from; the grid is refilled from whatever rows
        // holds.
        if (!r.ok)
            ShowDbError(QStringLiteral("打开操作失败，请检查数据连接... "), r.error);
    }
    for (const QVariantList &r : std::as_const(rows))
        names << r.value(0).toString();
    ChineseOrder::sort(names);
    QList<QVariantList> shown;
    int at = -1;
    for (int i = 0; i < names.size(); ++i) {
        shown << QVariantList{names.at(i)};
        if (at < 0 && !product.isEmpty() && names.at(i).compare(product, Qt::CaseInsensitive) == 0)
            at = i;
    }
    // Holds productChanged off while setRows and setCurrentRow move the current row; the process
    // grid is refreshed once below, at processId.
    m_filling = true;
    goodsGrid->setRows({QStringLiteral("F_GoodName")}, shown);
    if (at < 0 && !names.isEmpty())
        at = qBound(0, oldRow, int(names.size()) - 1);
    if (at >= 0)
        goodsGrid->setCurrentRow(at);
    m_filling = false;
    // Set after the refill, so later row changes compare against the product actually shown.
    m_shownProduct = currentProduct();
    refreshList(processId);
}

void TFrmGoodMan::productChanged() {
    // Ignores row changes made during reopen and repeats of the product already shown.
    if (m_filling || currentProduct() == m_shownProduct)
        return;
    m_shownProduct = currentProduct();
    refreshList();
    grid()->first();
    updateCommands();
}

bool TFrmGoodMan::writeBack(const GridRowChange &change) {
    if (!requirePermission(Permission::Edit))
        return false;
    // The edited process is the row as read with only the changed cells laid over it, so columns
    // not edited keep their read values. The row as read goes to updateProcess as well.
    const goods::Process asRead = goods::Process::fromValues(change.asRead);
    QVariantMap now = change.asRead;
    for (auto it = change.newValues.cbegin(); it != change.newValues.cend(); ++it)
        now.insert(it.key(), it.value());
    goods::Refusal refusal;
    // Clearing first means that a failure without a refusal is reported from an error this call
    // produced.
    Db::clearLastError();
    if (!goods::updateProcess(goods::Process::fromValues(now), asRead, &refusal)) {
        if (refusal.refused())
            ShowMess(refusal.text, refusal.kind);
        else
            ShowSaveError(Db::lastError());
        return false;
    }
    // the list shows the process as stored (texts trimmed, price rounded) once the edit is done
    QTimer::singleShot(0, this, [this] { refreshList(currentId()); });
    return true;
}

// --- commands ----------------------------------------------------------------------------------

void TFrmGoodMan::runEditor(bool add) {
    // After each save the lists reopen on the product name in the form and the saved id, so they
    // follow each process of a continuous add. dlg is captured by reference, and the connection
    // ends when dlg is destroyed at the end of this function.
    TfrmGoodEdit dlg(this);
    dlg.setDefaultProduct(currentProduct());
    connect(&dlg, &TEditDialog::recordSaved, this,
            [this, &dlg](qint64 id) { reopen(dlg.formValues().goodName.trimmed(), id); });
    runEditDialog(&dlg, add);
}

void TFrmGoodMan::addRecord() {
    runEditor(true);
}

void TFrmGoodMan::editRecord() {
    runEditor(false);
}

QString TFrmGoodMan::deleteQuestion() const {
    // The question names the current product and the name in the current process row.
    return QStringLiteral("删除当前产品，将同时删除当前产品\"%1\"下的工序\"%2\"吗？")
        .arg(currentProduct(), grid()->currentValue(QStringLiteral("F_Name")).toString());
}

bool TFrmGoodMan::deleteRecord() {
    // The product is taken before the delete so the lists reopen on it. If its last process went,
    // the clamped old row is used instead.
    const QString product = currentProduct();
    Db::clearLastError();
    if (!goods::deleteProcess(currentId())) {
        ShowDbError(QStringLiteral("操作失败，请检查数据连接..."), Db::lastError());
        return false;
    }
    reopen(product);
    return true;
}

void TFrmGoodMan::copyProcesses() {
    // The right is checked at run time as well as by the button's enabling.
    if (!requirePermission(Permission::New))
        return;
    TDlgCopyGongXu dlg(this);
    dlg.setSourceProduct(currentProduct());
    DispFormPos(&dlg, PlaceDialog);
    // Only an accepted copy reopens, on the product the dialog reports as the copy's target.
    if (dlg.exec() == QDialog::Accepted)
        reopen(dlg.copiedProduct());
}

void TFrmGoodMan::assistProcesses() {
    if (!requirePermission(Permission::New))
        return;
    TDlgGongXuXz dlg(this);
    // Each process the assistant appends reopens the lists on its product and id while the dialog
    // is still open.
    connect(&dlg, &TDlgGongXuXz::processAppended, this,
            [this](const QString &product, qint64 id) { reopen(product, id); });
    DispFormPos(&dlg, PlaceDialog);
    dlg.exec();
}

ReportData TFrmGoodMan::reportData() const {
    ReportData data;
    // The product names go in grid order, so the report's master rows follow the Chinese order on
    // screen.
    goods::processReport(m_filter, products(), &data);
    return data;
}

void TFrmGoodMan::printList() {
    // Nothing is printed when no product is listed.
    if (goodsGrid->rowCount() == 0)
        return;
    PrintReport(QStringLiteral("frGongXuLeiBiao"), reportData(), {}, this);
}

void TFrmGoodMan::designReport() {
    if (!requirePermission(Permission::Design))
        return;
    DesignReport(QStringLiteral("frGongXuLeiBiao"), reportData(), {}, this);
}
