/*
 * Runs the item window over a WageItemDraft. Four tab grids, one per item kind, show the draft's
 * rows of that kind; cell edits and the formula editor act only on the draft until applyChanges()
 * verifies it and writes it. kTabs ties each tab index to a kind, a tab caption and a radio button
 * text, and the buttons and tabs follow each other by that index. Each command posts all grids
 * first so open edits reach the draft. Restoring defaults writes at once and reloads; after the
 * order dialog only the orders are read again, keeping the other pending changes.
 */
#include "wageitemswindow.h"

#include "formulaeditor.h"
#include "payrolltables.h"
#include "wageitemdefaults.h"
#include "wageitemorder.h"
#include "wagemonth.h"
#include "wagetablechooser.h"

#include "core/dataservices.h"
#include "core/dbaccess.h"
#include "core/dbgrid.h"
#include "core/enternavigation.h"
#include "core/gridcelldelegates.h"
#include "core/messages.h"
#include "core/permission.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The kinds of the tabs in tab order, with their tab captions and entries of "项目分类".
struct TabKind {
    int kind;
    const char *tab;
    const char *entry;
};
const TabKind kTabs[] = {
    {WageItem::Payable, " 应发项目 ", "应发项目    +"},
    {WageItem::Deduction, " 应扣项目 ", "应扣项目    -"},
    {WageItem::Neutral, " 不直接加减项目 ", "不直接加减项目"},
    {WageItem::Text, " 说明性文字项目 ", "说明性文字项目"},
};
// The number of tabs, buttons and grids; every per-tab loop and range check uses it.
constexpr int kTabCount = int(sizeof(kTabs) / sizeof(kTabs[0]));

// The column names for setRows(). F_ID and F_Code ride in every row, so the formula editor and
// writeBack() can find the row's item.
const QStringList &gridFields() {
    static const QStringList fields{QStringLiteral("F_ID"),         QStringLiteral("F_Code"),
                                    QStringLiteral("F_Flag"),       QStringLiteral("F_Name"),
                                    QStringLiteral("F_Expression"), QStringLiteral("F_ReadOnly")};
    return fields;
}

const QString kApplied = QStringLiteral("工资项目更改设置成功！");

} // namespace

// Converts a tab index to its kind through kTabs; an index outside the tabs gives 0.
int TFrmWageItemGl::kindOfTab(int tab) {
    return tab >= 0 && tab < kTabCount ? kTabs[tab].kind : 0;
}

// Gives -1 for a kind with no tab, which selectItem() and the report take as "no tab".
int TFrmWageItemGl::tabOfKind(int kind) {
    for (int t = 0; t < kTabCount; ++t)
        if (kTabs[t].kind == kind)
            return t;
    return -1;
}

TFrmWageItemGl::TFrmWageItemGl(QWidget *parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("自定义工资栏目"));
    setModal(true);
    const bool mayEdit = session().may(Permission::Edit);

    // left: the kinds and the way back to the delivered set
    auto *kindBox = new QGroupBox(QStringLiteral("项目分类"), this);
    auto *kindLayout = new QVBoxLayout(kindBox);
    // Button ids equal tab indices, so idClicked can pass the id straight to showTab().
    rgKinds = new QButtonGroup(this);
    for (int t = 0; t < kTabCount; ++t) {
        auto *b = new QRadioButton(QString::fromUtf8(kTabs[t].entry), kindBox);
        kindLayout->addWidget(b);
        rgKinds->addButton(b, t);
        kindButtons << b;
    }
    kindLayout->addStretch(1);
    auto *helpBox = new QGroupBox(QStringLiteral("遇到困难时："), this);
    auto *helpLayout = new QVBoxLayout(helpBox);
    btnRestore = new QPushButton(QStringLiteral("恢复默认"), helpBox);
    btnRestore->setObjectName(QStringLiteral("btnRestore"));
    helpLayout->addWidget(btnRestore);
    auto *left = new QVBoxLayout;
    left->addWidget(kindBox, 1);
    left->addWidget(helpBox);

    // right: the note and the four tabs
    lblNote = new QLabel(
        QStringLiteral("（\"计件工资\"）是内定栏目，系统自动计算。不得修改名称和公式，可选是否设置有效）"),
        this);
    lblNote->setWordWrap(true);
    tabs = new QTabWidget(this);
    for (int t = 0; t < kTabCount; ++t) {
        auto *g = new DBGridEh(tabs);
        g->setObjectName(QStringLiteral("DBGridEh%1").arg(t + 1));
        GridColumn code(QStringLiteral("F_Code"), QStringLiteral("字段名称"), 80);
        code.readOnly = true;
        GridColumn flag(QStringLiteral("F_Flag"), QStringLiteral("有效"), 45);
        flag.alignment = AlignCenter;
        GridColumn readOnly(QStringLiteral("F_ReadOnly"), QStringLiteral("只读"), 45);
        readOnly.alignment = AlignCenter;
        g->setColumns({code, flag, GridColumn(QStringLiteral("F_Name"), QStringLiteral("项目名称"), 130),
                       GridColumn(QStringLiteral("F_Expression"), QStringLiteral("计算工式"), 400),
                       readOnly});
        g->gridModel()->setFieldKind(QStringLiteral("F_Flag"), ColumnType::YesNo);
        g->gridModel()->setFieldKind(QStringLiteral("F_ReadOnly"), ColumnType::YesNo);
        // the code column keeps the colours of its row
        g->gridModel()->setReadOnlyColor(g->palette().color(QPalette::Base));
        // Columns 1 and 4 are F_Flag and F_ReadOnly, drawn as check boxes. Column 3, F_Expression,
        // opens the formula editor instead of editing in the cell.
        g->setItemDelegateForColumn(1, new GridCheckDelegate(g));
        g->setItemDelegateForColumn(4, new GridCheckDelegate(g));
        g->setItemDelegateForColumn(
            3, new GridDialogDelegate(g, [this, g](const QModelIndex &index, const QString &typed) {
                // The code is read from the edited row itself, so the editor opens on that row's
                // item with whatever was typed.
                editFormula(g->value(index.row(), QStringLiteral("F_Code")).toString(), typed);
            }));
        g->setTitleSorting(false);
        g->setEditable(mayEdit);
        g->setWriteBack([this](const GridRowChange &change) { return writeBack(change); });
        g->setRowStyle([g](int row) {
            GridRowStyle s;
            // An in-use row is drawn red on the button colour; the dataChanged connection below
            // repaints it as soon as its flag changes.
            if (g->value(row, QStringLiteral("F_Flag")).toInt() != 0) {
                s.text = QColor(Qt::red);
                s.background = g->palette().color(QPalette::Button);
            }
            return s;
        });
        // a changed in-use flag recolours its whole row
        connect(g->gridModel(), &QAbstractItemModel::dataChanged, g->viewport(),
                qOverload<>(&QWidget::update));
        tabs->addTab(g, QString::fromUtf8(kTabs[t].tab));
        m_grids << g;
    }
    auto *right = new QVBoxLayout;
    right->addWidget(lblNote);
    right->addWidget(tabs, 1);

    // bottom: the note and the commands
    lblBottomNote = new QLabel(QStringLiteral("若每月工资栏目相同，仅一次设置即可。"), this);
    btnDesign = new QPushButton(QStringLiteral("设置工资项目表"), this);
    btnPrint = new QPushButton(QStringLiteral("打印工资项目表"), this);
    btnOrder = new QPushButton(QStringLiteral("!设置公式计算次序"), this);
    btnApply = new QPushButton(QStringLiteral("!工资表启用此设置"), this);
    btnOrder->setStyleSheet(QStringLiteral("color: red;"));
    btnApply->setStyleSheet(QStringLiteral("color: red;"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(lblBottomNote);
    bottom->addStretch(1);
    for (QPushButton *b : {btnDesign, btnPrint, btnOrder, btnApply}) {
        b->setAutoDefault(false);
        bottom->addWidget(b);
    }
    btnRestore->setAutoDefault(false);
    enableForPermission(btnRestore, Permission::Edit);
    enableForPermission(btnApply, Permission::Edit);
    enableForPermission(btnDesign, Permission::Design);

    auto *body = new QHBoxLayout;
    body->addLayout(left);
    body->addLayout(right, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(bottom);

    connect(rgKinds, &QButtonGroup::idClicked, this, &TFrmWageItemGl::showTab);
    // Switching tabs through the tab bar checks the matching kind button, so the two never
    // disagree.
    connect(tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (QAbstractButton *b = rgKinds->button(index))
            b->setChecked(true);
    });
    connect(btnRestore, &QPushButton::clicked, this, &TFrmWageItemGl::restoreDefaults);
    connect(btnDesign, &QPushButton::clicked, this, &TFrmWageItemGl::designReport);
    connect(btnPrint, &QPushButton::clicked, this, &TFrmWageItemGl::printReport);
    connect(btnOrder, &QPushButton::clicked, this, &TFrmWageItemGl::openOrderDialog);
    connect(btnApply, &QPushButton::clicked, this, &TFrmWageItemGl::applyChanges);
    new DialogKeyFilter(this, nullptr);

    // reload() fills all four grids before the first tab is shown.
    reload();
    showTab(0);
    resize(900, 560);
}

int TFrmWageItemGl::currentTab() const {
    return tabs->currentIndex();
}

void TFrmWageItemGl::showTab(int index) {
    // Ids outside the tabs change nothing.
    if (index < 0 || index >= kTabCount)
        return;
    tabs->setCurrentIndex(index);
    kindButtons.at(index)->setChecked(true);
}

void TFrmWageItemGl::selectItem(const QString &code) {
    // The tab is chosen from the item's kind with pending changes. An unknown code gives an empty
    // row of kind 0, which has no tab, so nothing moves.
    const int tab = tabOfKind(m_draft.row(code).kind);
    if (tab < 0)
        return;
    showTab(tab);
    DBGridEh *g = m_grids.at(tab);
    for (int r = 0; r < g->rowCount(); ++r)
        if (g->value(r, QStringLiteral("F_Code")).toString().compare(code, Qt::CaseInsensitive) == 0) {
            g->setCurrentRow(r);
            break;
        }
}

// --- rows ------------------------------------------------------------------------------------

void TFrmWageItemGl::postGrids() {
    for (DBGridEh *g : std::as_const(m_grids))
        g->post();
}

// Posts before replacing the rows, so no open edit is lost. The flag columns get 1 or 0 and every
// other column gets what value() returns; each grid keeps its current row by position, clamped to
// the new count.
void TFrmWageItemGl::showRows() {
    postGrids();
    for (int t = 0; t < kTabCount; ++t) {
        DBGridEh *g = m_grids.at(t);
        const int current = g->currentRow();
        QList<QVariantList> rows;
        for (const WageItemRow &r : m_draft.rowsOfKind(kindOfTab(t))) {
            QVariantList values;
            for (const QString &f : gridFields())
                values << (f == QLatin1String("F_Flag") || f == QLatin1String("F_ReadOnly")
                               ? QVariant(r.value(f).toBool() ? 1 : 0)
                               : r.value(f));
            rows << values;
        }
        g->setRows(gridFields(), rows);
        if (!rows.isEmpty())
            g->setCurrentRow(qBound(0, current, int(rows.size()) - 1));
    }
}

bool TFrmWageItemGl::reload() {
    postGrids(); // what the grids hold belongs to the rows read before
    DbError error;
    const bool ok = m_draft.load(&error);
    // A failed read leaves the draft empty, so every grid is cleared.
    if (!ok)
        ShowDbError(QStringLiteral("打开操作失败，请检查数据连接... "), error);
    showRows();
    return ok;
}

bool TFrmWageItemGl::writeBack(const GridRowChange &change) {
    // The code is taken from the row as read; the code column is read-only.
    const QString code = change.asRead.value(QStringLiteral("F_Code")).toString();
    // a refused field undoes the whole row in the grid: nothing of it reaches the draft
    for (const QString &field : change.fields) {
        const QString refusal = m_draft.refusal(code, field);
        if (!refusal.isEmpty()) {
            ShowMess(refusal, MsgWarning);
            return false;
        }
    }
    // Set only after every field has passed the refusal check.
    for (const QString &field : change.fields)
        m_draft.set(code, field, change.newValues.value(field));
    return true;
}

// --- commands --------------------------------------------------------------------------------

void TFrmWageItemGl::editFormula(const QString &code, const QString &typed) {
    // The dialog opens on the current formula with the typed characters appended. selectItem()
    // first brings the item's tab forward and makes its row current, so g and row below refer to
    // it.
    if (!m_draft.contains(code) || !requirePermission(Permission::Edit))
        return;
    postGrids();
    selectItem(code);
    DBGridEh *g = m_grids.at(currentTab());
    const int row = g->currentRow();
    const WageItemRow item = m_draft.row(code);
    const QString refusal = m_draft.refusal(code, QStringLiteral("F_expression"));
    if (!refusal.isEmpty()) {
        ShowMess(refusal, MsgWarning); // the system's own item: its formula stays as it is
        return;
    }
    QList<WageItem> offered;
    // The items offered to the formula are the other in-use non-text items, with their pending
    // names and flags.
    for (const WageItemRow &r : m_draft.rows())
        if (r.inUse && r.kind != WageItem::Text && r.code != item.code)
            offered << r.item();
    TDlgWageFormula dlg(
        item.item(), item.formula + typed, offered,
        [this, code](const QString &formula) { return m_draft.checkFormula(code, formula); }, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // The formula goes through the grid and its post, so it reaches the draft through writeBack()
    // just like a typed edit.
    if (g->setValue(row, QStringLiteral("F_Expression"), dlg.formula()))
        g->post();
}

bool TFrmWageItemGl::applyChanges() {
    postGrids();
    if (!requirePermission(Permission::Edit))
        return false;
    const WageItemVerdict verdict = m_draft.verify();
    // A refused formula stops before any question: its item is selected and the fault is shown.
    if (!verdict.ok()) {
        selectItem(verdict.code);
        ShowMess(verdict.fault, MsgWarning);
        return false;
    }
    QString question = QStringLiteral("工资表计算真的要启用此设置吗？");
    if (!verdict.warnings.isEmpty())
        question = verdict.warnings.join(QLatin1Char('\n')) + QStringLiteral("\n\n") + question;
    if (ShowMess(question, MsgQuestion) != MsgYes)
        return false;
    DbError error;
    QString failed;
    // A failed apply selects the item it names, when it names one; the pending changes stay for
    // another try. On success the window offers the template to a month table and then closes.
    if (!m_draft.apply(&error, &failed)) {
        if (!failed.isEmpty())
            selectItem(failed);
        ShowSaveError(error);
        return false;
    }
    ShowMess(kApplied, MsgInfo);
    offerToMonth();
    accept();
    return true;
}

void TFrmWageItemGl::offerToMonth() {
    // An empty newest month means there is no month table to offer, so no question is asked.
    const QString newest = wagemonth::newestMonth();
    if (newest.isEmpty())
        return;
    if (ShowMess(QStringLiteral("是否把这些设置（项目名称、有效、公式和顺序）也用于一张已经建立的工资表？\n"
                                "表中已有的金额不会改变，刷新重新计算时才按新的公式计算。"),
                 MsgQuestion) != MsgYes)
        return;
    const QString key = ChooseWageTable(this, nullptr, newest);
    if (key.isEmpty())
        return;
    DbError error;
    if (!wagemonth::applyTemplateItems(key, &error)) {
        ShowDbError(QStringLiteral("操作失败，请检查数据连接..."), error);
        return;
    }
    // The key's first four characters are the year and the next two the month, as the message
    // shows them.
    ShowMess(QStringLiteral("工资项目设置已用于%1年%2月的工资表。").arg(key.left(4), key.mid(4, 2)), MsgInfo);
}

void TFrmWageItemGl::restoreDefaults() {
    postGrids();
    if (!requirePermission(Permission::Edit))
        return;
    if (ShowMess(QStringLiteral("启用默认设置，你所做的工资项目修改将丢失，真的\n要重新设置吗？"),
                 MsgQuestion) != MsgYes)
        return;
    DbError error;
    // The delivered set is written directly rather than through the draft; a negative result means
    // failure. The reload afterwards also drops all pending changes.
    if (restoreWageItemDefaults(&error) < 0) {
        ShowDbError(QStringLiteral("操作失败，请检查数据连接..."), error);
        return;
    }
    ShowMess(kApplied, MsgInfo);
    reload();
}

void TFrmWageItemGl::openOrderDialog() {
    // Open edits are posted before the order dialog opens. That dialog loads its own draft and
    // writes its own orders; afterwards only the orders are read again here, so this window's
    // pending names, flags and formulas survive.
    postGrids();
    TFrmEditWageOrder dlg(this);
    dlg.exec();
    DbError error;
    if (!m_draft.reloadOrders(&error))
        ShowDbError(QStringLiteral("打开操作失败，请检查数据连接... "), error);
}

bool TFrmWageItemGl::readReportData(ReportData *data, DbError *error) {
    QList<QVariantList> rows;
    QStringList fields;
    const Db::Result r = Db::readAll(
        QStringLiteral("select * from Sys_wgcols where F_tblName = ? and F_flag = ? order by F_order, F_ID"),
        {QStringLiteral("sys"), 1}, &rows, &fields);
    if (!r.ok) {
        *error = r.error;
        return false;
    }
    // F_i is looked for by name in any case, because select * returns the columns in whatever
    // order and case the table gives.
    int kindAt = -1;
    for (int i = 0; i < fields.size() && kindAt < 0; ++i)
        if (fields.at(i).compare(QLatin1String("F_i"), Qt::CaseInsensitive) == 0)
            kindAt = i;
    // F_kindName is the trimmed tab caption of the row's kind. It is empty when the kind has no
    // tab or when F_i is missing, since kind 0 has no tab.
    fields << QStringLiteral("F_kindName");
    for (QVariantList &row : rows) {
        const int tab = tabOfKind(kindAt >= 0 ? row.at(kindAt).toInt() : 0);
        row << (tab >= 0 ? QString::fromUtf8(kTabs[tab].tab).trimmed() : QString());
    }
    ReportDataSet set(QString::fromLatin1(kReportMainSet), fields, rows);
    set.showKinds(wageItemTable());
    *data = ReportData(set);
    *error = DbError();
    return true;
}

void TFrmWageItemGl::designReport() {
    ReportData data;
    DbError error;
    // Both report commands read the same data; a failed read stops them before the report is
    // opened.
    if (!readReportData(&data, &error)) {
        ShowDbError(QStringLiteral("打开操作失败，请检查数据连接... "), error);
        return;
    }
    DesignReport(reportTemplateName(), data, {}, this);
}

void TFrmWageItemGl::printReport() {
    ReportData data;
    DbError error;
    if (!readReportData(&data, &error)) {
        ShowDbError(QStringLiteral("打开操作失败，请检查数据连接... "), error);
        return;
    }
    PrintReport(reportTemplateName(), data, {}, this);
}
