/*
 * Shows one source product's processes in an editable grid that lives only in memory, and writes
 * them under a new product name in a single call. The grid and the goods::Process list convert
 * both ways: showRows fills the grid from a list and rows() reads it back. addRow and deleteRow
 * therefore rebuild the whole grid from rows(), so edits made so far are kept. copy passes every
 * row and the typed name to goods::copyProcesses. On success it keeps the trimmed name and
 * accepts; on a refusal it moves the focus to the name box or the offending row.
 */
#include "processcopy.h"

#include "productquery.h"

#include "core/dataservices.h"
#include "core/dbaccess.h"
#include "core/dbgrid.h"
#include "core/enternavigation.h"
#include "core/messages.h"
#include "core/prompter.h"
#include "core/session.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Gives the column order of every grid row. rowValues must list its values in this same order, and
// rows() reads the cells back by these names. F_GoodName is left out because the new name comes
// from edtNewName.
const QStringList &copyFields() {
    static const QStringList fields{QStringLiteral("F_gxCode"), QStringLiteral("F_Name"),
                                    QStringLiteral("F_Price"),  QStringLiteral("F_spec"),
                                    QStringLiteral("F_type"),   QStringLiteral("F_unit"),
                                    QStringLiteral("F_Mem")};
    return fields;
}

QVariantList rowValues(const goods::Process &p) {
    // The price enters the grid as a double parsed from the text form of the Money value.
    return {p.gxCode, p.name, p.price.toString(4).toDouble(), p.guige, p.type, p.unit, p.mem};
}

} // namespace

TDlgCopyGongXu::TDlgCopyGongXu(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("DlgCopyGongXu"));
    setWindowTitle(QStringLiteral("工序复制"));

    auto *note = new QLabel(
        QStringLiteral("如果两个产品的工序相同或接近，可将某产品的工序复制到新产品，再在新产品中局部修改"));
    note->setWordWrap(true);
    note->setFrameShape(QFrame::StyledPanel);
    note->setMargin(6);
    cbbGoodName = new QComboBox;
    cbbGoodName->setObjectName(QStringLiteral("cbbGoodName"));
    cbbGoodName->setMinimumWidth(220);
    grid = new DBGridEh;
    grid->setObjectName(QStringLiteral("DBGridEh1"));
    grid->setColumns({{QStringLiteral("F_gxCode"), QStringLiteral("工序编号"), 80},
                      {QStringLiteral("F_Name"), QStringLiteral("工序名称"), 140},
                      {QStringLiteral("F_Price"), QStringLiteral("工价"), 80},
                      {QStringLiteral("F_spec"), QStringLiteral("规格"), 80},
                      {QStringLiteral("F_type"), QStringLiteral("类型"), 80},
                      {QStringLiteral("F_unit"), QStringLiteral("单位"), 50},
                      {QStringLiteral("F_Mem"), QStringLiteral("备注"), 150}});
    grid->setFieldFormat(QStringLiteral("F_Price"), session().FmtPrice);
    grid->setEditable(true);
    grid->fieldListAction()->setVisible(false);
    grid->saveLayoutAction()->setVisible(false);
    // The new actions are inserted before the menu's first action, so they head the popup. If the
    // menu is empty, first is null and insertAction appends them.
    QMenu *menu = grid->popupMenu();
    QAction *first = menu->actions().value(0);
    actNew = new QAction(QIcon::fromTheme(QStringLiteral("list-add")), QStringLiteral("新增"), this);
    actDelete = new QAction(QIcon::fromTheme(QStringLiteral("edit-delete")), QStringLiteral("删除"), this);
    menu->insertAction(first, actNew);
    menu->insertAction(first, actDelete);
    auto *warning = new QLabel(QStringLiteral("工序编号不能重复"));
    warning->setStyleSheet(QStringLiteral("color: red"));
    edtNewName = new QLineEdit;
    edtNewName->setObjectName(QStringLiteral("edtNewName"));
    edtNewName->setMaxLength(50);
    btnCopy = new QPushButton(QIcon::fromTheme(QStringLiteral("edit-copy")), QStringLiteral("确定复制"));
    btnCopy->setObjectName(QStringLiteral("btnCopy"));
    btnClose = new QPushButton(QIcon::fromTheme(QStringLiteral("window-close")), QStringLiteral("关闭"));
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // No button reacts to Enter, so Enter is free for moving between boxes and within the grid.
    for (QPushButton *b : {btnCopy, btnClose}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(note);
    auto *source = new QHBoxLayout;
    source->addWidget(new QLabel(QStringLiteral("请选择要复制的产品名称：")));
    source->addWidget(cbbGoodName, 1);
    layout->addLayout(source);
    auto *title = new QHBoxLayout;
    title->addWidget(new QLabel(QStringLiteral("要复制的工序代码工价如下：")));
    title->addStretch(1);
    title->addWidget(warning);
    layout->addLayout(title);
    layout->addWidget(grid, 1);
    auto *target = new QHBoxLayout;
    target->addWidget(new QLabel(QStringLiteral("输入新的产品名称：")));
    target->addWidget(edtNewName, 1);
    target->addWidget(btnCopy);
    target->addWidget(btnClose);
    layout->addLayout(target);
    resize(680, 460);

    const SqlPart names = goods::distinctValues(QStringLiteral("F_GoodName"));
    TdmData::FillCombo(names.sql, cbbGoodName, names.binds);
    // Nothing is selected at first, so the grid starts empty and no current row is set.
    cbbGoodName->setCurrentIndex(-1);
    showRows({}, -1);

    // Any change of the chosen product, including one made by setSourceProduct, reloads the grid
    // from the database and discards rows edited so far.
    connect(cbbGoodName, &QComboBox::currentIndexChanged, this, [this] { loadSource(); });
    connect(actNew, &QAction::triggered, this, &TDlgCopyGongXu::addRow);
    connect(actDelete, &QAction::triggered, this, &TDlgCopyGongXu::deleteRow);
    connect(btnCopy, &QPushButton::clicked, this, &TDlgCopyGongXu::copy);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // Enter moves on from box to box; a grid keeps it for its columns
    new DialogKeyFilter(this, [](QWidget *, QKeyEvent *) { return false; });
}

TDlgCopyGongXu::~TDlgCopyGongXu() = default;

void TDlgCopyGongXu::setSourceProduct(const QString &name) {
    // MatchFixedString compares whole strings without regard to case. Choosing the index that is
    // already current emits no change signal, so the grid is not reloaded.
    const int at = cbbGoodName->findText(name, Qt::MatchFixedString);
    if (at >= 0)
        cbbGoodName->setCurrentIndex(at);
}

// On failure the error is shown and source is shown as it stands after the failed call. Otherwise
// row 0 becomes current.
void TDlgCopyGongXu::loadSource() {
    QList<goods::Process> source;
    Db::clearLastError();
    if (!goods::copySource(cbbGoodName->currentText(), &source))
        ShowDbError(QStringLiteral("打开操作失败，请检查数据连接... "), Db::lastError());
    showRows(source, source.isEmpty() ? -1 : 0);
}

// Replaces every row. A current index outside 0..rows.size()-1, such as -1, leaves the current row
// unset.
void TDlgCopyGongXu::showRows(const QList<goods::Process> &rows, int current) {
    QList<QVariantList> values;
    for (const goods::Process &p : rows)
        values << rowValues(p);
    grid->setRows(copyFields(), values);
    if (current >= 0 && current < rows.size())
        grid->setCurrentRow(current);
}

// Each row becomes a goods::Process built by fromValues from the cells under copyFields, in grid
// order.
QList<goods::Process> TDlgCopyGongXu::rows() const {
    grid->post();
    QList<goods::Process> out;
    for (int r = 0; r < grid->rowCount(); ++r) {
        QVariantMap values;
        for (const QString &f : copyFields())
            values.insert(f, grid->value(r, f));
        out << goods::Process::fromValues(values);
    }
    return out;
}

// Rebuilding from rows() keeps earlier edits. The blank row is last, and its code cell takes the
// focus so typing starts there.
void TDlgCopyGongXu::addRow() {
    QList<goods::Process> all = rows();
    all << goods::Process();
    showRows(all, int(all.size()) - 1);
    const int code = grid->columnOf(QStringLiteral("F_gxCode"));
    grid->setCurrentIndex(grid->gridModel()->index(int(all.size()) - 1, code));
    grid->setFocus(Qt::OtherFocusReason);
}

// Rows are read before asking so the prompt shows the name as edited. After removal, the current
// row is min(row, size-1). For example, deleting row 2 of 3 leaves row 1 current, and deleting the
// only row leaves none.
void TDlgCopyGongXu::deleteRow() {
    const int row = grid->currentRow();
    if (row < 0 || grid->rowCount() == 0)
        return;
    QList<goods::Process> all = rows();
    if (prompter().message(QStringLiteral("真的要删除当前工序 \"%1\" 吗？").arg(all.at(row).name),
                           MsgQuestion, QStringLiteral("系统提示")) != MsgYes)
        return;
    all.removeAt(row);
    showRows(all, qMin(row, int(all.size()) - 1));
}

// The name is passed as typed and is trimmed only when it is kept in m_copied. A Row refusal with
// a negative row moves no focus.
bool TDlgCopyGongXu::copy() {
    const QList<goods::Process> all = rows();
    const goods::CopyResult result = goods::copyProcesses(all, edtNewName->text());
    if (result.ok()) {
        m_copied = edtNewName->text().trimmed();
        accept();
        return true;
    }
    const goods::Refusal &r = result.refusal;
    ShowMess(r.text, r.kind, r.details);
    if (r.field == goods::Field::NewName) {
        edtNewName->setFocus(Qt::OtherFocusReason);
        edtNewName->selectAll();
    } else if (r.field == goods::Field::Row && r.row >= 0) {
        grid->setCurrentRow(r.row);
        grid->setFocus(Qt::OtherFocusReason);
    }
    return false;
}
