/*
 * Runs the order dialog on a WageItemDraft of its own. reload() loads the draft and keeps in
 * m_codes the codes of the in-use items in stored display order. showRows() then fills the grid
 * from those codes with their pending values. Grid edits reach the draft only through writeBack(),
 * and nothing reaches the database until write() calls apply(). Because m_codes is fixed at
 * reload, an edited row does not move; it moves only after a write and the reload that follows.
 * Each command posts the grid first, so an open edit is part of what gets verified or written.
 */
#include "wageitemorder.h"

#include "wageitemdefaults.h"

#include "core/dbgrid.h"
#include "core/enternavigation.h"
#include "core/gridcelldelegates.h"
#include "core/messages.h"
#include "core/permission.h"
#include "core/windowplacement.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The message both writing commands show after a successful write.
const QString kApplied = QStringLiteral("工资项目更改设置成功！");

// The column names for setRows(), in the order showRows() builds each row's values. F_ID is
// carried in the rows though no grid column shows it, and F_Code is what writeBack() reads from
// the row as read to find the item.
const QStringList &gridFields() {
    static const QStringList fields{QStringLiteral("F_ID"),        QStringLiteral("F_CaluOrder"),
                                    QStringLiteral("F_Order"),     QStringLiteral("F_Code"),
                                    QStringLiteral("F_Flag"),      QStringLiteral("F_Name"),
                                    QStringLiteral("F_Expression")};
    return fields;
}

} // namespace

TFrmEditWageOrder::TFrmEditWageOrder(QWidget *parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("显示计算顺序调整"));
    setModal(true);

    lblCount = new QLabel(this);
    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    QList<GridColumn> columns{GridColumn(QStringLiteral("F_CaluOrder"), QStringLiteral("计算顺序"), 70),
                              GridColumn(QStringLiteral("F_Order"), QStringLiteral("显示顺序"), 70),
                              GridColumn(QStringLiteral("F_Code"), QStringLiteral("字段名称"), 80),
                              GridColumn(QStringLiteral("F_Flag"), QStringLiteral("有效"), 45),
                              GridColumn(QStringLiteral("F_Name"), QStringLiteral("项目名称"), 120),
                              GridColumn(QStringLiteral("F_Expression"), QStringLiteral("计算工式"), 360)};
    // Columns 2 onward (code, flag, name, formula) are read-only, so the two orders are the only
    // cells a clerk can edit here.
    for (int c = 2; c < columns.size(); ++c)
        columns[c].readOnly = true;
    // Column 3 is F_Flag: it is centred and drawn by the check delegate set below, showing the 1
    // or 0 that showRows() puts there.
    columns[3].alignment = AlignCenter;
    DBGridEh1->setColumns(columns);
    DBGridEh1->gridModel()->setFieldKind(QStringLiteral("F_Flag"), ColumnType::YesNo);
    DBGridEh1->setItemDelegateForColumn(3, new GridCheckDelegate(DBGridEh1));
    DBGridEh1->setTitleSorting(false);
    DBGridEh1->setEditable(session().may(Permission::Edit));
    // Posted row changes go to writeBack(), which puts them into the draft rather than into the
    // database.
    DBGridEh1->setWriteBack([this](const GridRowChange &change) { return writeBack(change); });

    lblNote = new QLabel(QStringLiteral("若每月工资栏目相同，仅一次设置即可。"), this);
    btnDefault = new QPushButton(QStringLiteral("默认设置"), this);
    btnApply = new QPushButton(QStringLiteral("设置生效"), this);
    btnClose = new QPushButton(QStringLiteral("关闭"), this);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(lblNote);
    bottom->addStretch(1);
    for (QPushButton *b : {btnDefault, btnApply, btnClose}) {
        b->setAutoDefault(false);
        bottom->addWidget(b);
    }
    enableForPermission(btnDefault, Permission::Edit);
    enableForPermission(btnApply, Permission::Edit);
    connect(btnDefault, &QPushButton::clicked, this, &TFrmEditWageOrder::setDefaultOrders);
    connect(btnApply, &QPushButton::clicked, this, &TFrmEditWageOrder::applyChanges);
    connect(btnClose, &QPushButton::clicked, this, &TFrmEditWageOrder::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblCount);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(bottom);
    new DialogKeyFilter(this, nullptr);

    reload();
    resize(820, 500);
    CentreOnOwner(this);
}

bool TFrmEditWageOrder::reload() {
    DBGridEh1->gridModel()->cancel(); // an edit still open belongs to the rows read before
    DbError error;
    const bool ok = m_draft.load(&error);
    // A failed read leaves the draft empty, so the grid shows no rows and the count shows 0.
    if (!ok)
        ShowDbError(QStringLiteral("打开操作失败，请检查数据连接... "), error);
    // The shown codes come from the stored display order, not the pending one, and exclude items
    // not in use; they stay fixed until the next reload.
    m_codes.clear();
    for (const WageItemRow &r : m_draft.storedInUseByOrder())
        m_codes << r.code;
    showRows();
    lblCount->setText(QStringLiteral("共显示 \"%1\" 个字段").arg(m_codes.size()));
    return ok;
}

// Posts an open edit before the rows are rebuilt, so its value is in the draft and shows up again.
// The current row is kept by position and clamped to the new count: row 7 with 5 rows becomes row
// 4.
void TFrmEditWageOrder::showRows() {
    DBGridEh1->post();
    QList<QVariantList> rows;
    for (const QString &code : std::as_const(m_codes)) {
        const WageItemRow r = m_draft.row(code);
        // The flag goes in as 1 or 0 for the YesNo column; the orders come from the row with its
        // pending changes.
        rows << QVariantList{r.id, r.calcOrder, r.order, r.code, r.inUse ? 1 : 0, r.name, r.formula};
    }
    const int current = DBGridEh1->currentRow();
    DBGridEh1->setRows(gridFields(), rows);
    if (!rows.isEmpty())
        DBGridEh1->setCurrentRow(qBound(0, current, int(rows.size()) - 1));
}

bool TFrmEditWageOrder::writeBack(const GridRowChange &change) {
    // The item is found by its code as read. set() turns each changed field into a pending change,
    // or drops the pending change when the value equals the stored one.
    const QString code = change.asRead.value(QStringLiteral("F_Code")).toString();
    for (const QString &field : change.fields)
        m_draft.set(code, field, change.newValues.value(field));
    return true;
}

// On a failed apply the draft keeps its pending changes, so the clerk can try again or close.
bool TFrmEditWageOrder::write() {
    DbError error;
    if (!m_draft.apply(&error)) {
        ShowSaveError(error);
        return false;
    }
    return true;
}

// Gives each shown item its delivered order as both display and calculation order; codes for which
// defaultWageOrder() has none keep their orders. The warnings are taken before writing, because
// after the write and reload the stored and pending sets are the same and verify() would find
// nothing.
bool TFrmEditWageOrder::setDefaultOrders() {
    // Posting first means an open edit to another row is written together with the defaults.
    DBGridEh1->post();
    if (!requirePermission(Permission::Edit))
        return false;
    for (const QString &code : std::as_const(m_codes)) {
        const std::optional<int> order = defaultWageOrder(code);
        if (!order)
            continue;
        m_draft.set(code, QStringLiteral("F_order"), *order);
        m_draft.set(code, QStringLiteral("F_caluOrder"), *order);
    }
    const QStringList warnings = m_draft.verify().warnings;
    if (!write()) {
        showRows(); // nothing written: the rows show the pending orders
        return false;
    }
    // The warnings follow the success message, so the clerk learns of them only after the orders
    // are already written.
    ShowMess(kApplied, MsgInfo);
    if (!warnings.isEmpty())
        ShowMess(warnings.join(QLatin1Char('\n')), MsgWarning);
    reload();
    return true;
}

bool TFrmEditWageOrder::applyChanges() {
    DBGridEh1->post();
    if (!requirePermission(Permission::Edit))
        return false;
    QString question = QStringLiteral("工资表显示顺序真的要启用此设置吗？");
    // Here only the warnings of verify() are used; they are placed above the question so the clerk
    // sees them before answering.
    const QStringList warnings = m_draft.verify().warnings;
    if (!warnings.isEmpty())
        question = warnings.join(QLatin1Char('\n')) + QStringLiteral("\n\n") + question;
    if (ShowMess(question, MsgQuestion) != MsgYes)
        return false;
    if (!write())
        return false;
    ShowMess(kApplied, MsgInfo);
    // Reading again replaces the stored rows and re-sorts m_codes by the display orders just
    // written.
    reload();
    return true;
}

// Saying Yes but failing to write (no permission, or a failed apply) returns without closing and
// keeps the changes. Saying No discards them before the dialog closes.
void TFrmEditWageOrder::reject() {
    DBGridEh1->post();
    if (m_draft.hasPendingChanges()) {
        if (ShowMess(QStringLiteral("当前设置已更改，是否保存当前设置？"), MsgQuestion) == MsgYes) {
            if (!requirePermission(Permission::Edit) || !write())
                return; // nothing written: the dialog stays open with the changes
        } else {
            m_draft.discard();
        }
    }
    QDialog::reject();
}
