/*
 * Lists processes narrowed by process code, product name and type, and appends the one the user
 * picks to the product named in the bottom box. A pick can come from 确定, a double-click or Enter
 * in the grid, and each goes through pickCurrent. pickCurrent hands the row's F_ID and the trimmed
 * name to goods::appendPicked, reloads the list on a neighbouring row and then emits
 * processAppended with the new id. Every filter change reloads the list on the process that was
 * current, so the position survives narrowing.
 */
#include "processassistant.h"

#include "payrolltables.h"
#include "productstore.h"

#include "core/dataservices.h"
#include "core/dbaccess.h"
#include "core/dbgrid.h"
#include "core/enternavigation.h"
#include "core/messages.h"
#include "core/session.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Builds an editable combo that never adds typed text to its list, filled with the distinct values
// of column. It is left with no item and empty text so the filter it feeds starts blank.
QComboBox *valueBox(const char *name, const QString &column) {
    auto *c = new QComboBox;
    c->setObjectName(QLatin1String(name));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMinimumWidth(150);
    const SqlPart q = goods::distinctValues(column);
    TdmData::FillCombo(q.sql, c, q.binds);
    c->setCurrentIndex(-1);
    c->setEditText(QString());
    return c;
}

} // namespace

TDlgGongXuXz::TDlgGongXuXz(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("DlgGongXuXz"));
    setWindowTitle(QStringLiteral("工序选择"));
    // the processes used are remembered while the dialog is open, and forgotten when it opens
    if (!goods::clearAssistantPicks())
        ShowDbError(QStringLiteral("操作失败，请检查数据连接..."), Db::lastError());

    edtgxCode = new QLineEdit;
    edtgxCode->setObjectName(QStringLiteral("edtgxCode"));
    cbbGoodName = valueBox("cbbGoodName", QStringLiteral("F_GoodName"));
    cbbType = valueBox("cbbType", QStringLiteral("F_type"));
    btnQuery = new QPushButton(QIcon::fromTheme(QStringLiteral("edit-find")), QStringLiteral("查询"));
    btnQuery->setObjectName(QStringLiteral("btnQuery"));
    grid = new DBGridEh;
    grid->setObjectName(QStringLiteral("DBGridEh1"));
    grid->setRowSelect(true);
    grid->setColumns({{QStringLiteral("F_gxCode"), QStringLiteral("工序编号"), 80},
                      {QStringLiteral("F_Name"), QStringLiteral("工序名称"), 140},
                      {QStringLiteral("F_Price"), QStringLiteral("工价"), 80},
                      {QStringLiteral("F_GoodName"), QStringLiteral("产品名称"), 120},
                      {QStringLiteral("F_spec"), QStringLiteral("规格"), 80},
                      {QStringLiteral("F_type"), QStringLiteral("类型"), 80},
                      {QStringLiteral("F_unit"), QStringLiteral("单位"), 50},
                      {QStringLiteral("F_Mem"), QStringLiteral("备注"), 160}});
    grid->setFieldFormat(QStringLiteral("F_Price"), session().FmtPrice);
    grid->fieldListAction()->setVisible(false);
    grid->saveLayoutAction()->setVisible(false);
    cbbNewName = valueBox("cbbNewName", QStringLiteral("F_GoodName"));
    cbbNewName->lineEdit()->setMaxLength(50);
    cbbNewName->setMinimumWidth(220);
    btnOk = new QPushButton(QIcon::fromTheme(QStringLiteral("dialog-ok")), QStringLiteral("确定"));
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QIcon::fromTheme(QStringLiteral("dialog-cancel")), QStringLiteral("取消"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Without a default or auto-default button, Enter clicks no button, so the key filter below
    // decides what Enter does.
    for (QPushButton *b : {btnQuery, btnOk, btnCancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto *layout = new QVBoxLayout(this);
    auto *filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("工序编号：")));
    filters->addWidget(edtgxCode);
    filters->addWidget(new QLabel(QStringLiteral("产品名称：")));
    filters->addWidget(cbbGoodName);
    filters->addWidget(new QLabel(QStringLiteral("类型：")));
    filters->addWidget(cbbType);
    filters->addWidget(btnQuery);
    filters->addStretch(1);
    layout->addLayout(filters);
    layout->addWidget(grid, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("指定生成工序的产品名称：")));
    bottom->addWidget(cbbNewName);
    bottom->addStretch(1);
    bottom->addWidget(btnOk);
    bottom->addWidget(btnCancel);
    layout->addLayout(bottom);
    resize(820, 500);

    // Reloads on the F_ID of the current row, so a filter change keeps that process current while
    // it still matches and falls back to the first row once it does not.
    const auto again = [this] { reload(grid->currentValue(QStringLiteral("F_ID")).toLongLong()); };
    connect(edtgxCode, &QLineEdit::textChanged, this, again);
    connect(cbbGoodName, &QComboBox::currentTextChanged, this, again);
    connect(cbbType, &QComboBox::currentTextChanged, this, again);
    connect(btnQuery, &QPushButton::clicked, this, again);
    connect(grid, &QAbstractItemView::doubleClicked, this, [this] { pickCurrent(); });
    connect(btnOk, &QPushButton::clicked, this, [this] { pickCurrent(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Returning true consumes the key; false lets Enter go on to the dialog's usual handling.
    new DialogKeyFilter(this, [this](QWidget *focus, QKeyEvent *event) {
        // Enter in the grid picks its process
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && focus == grid) {
            pickCurrent();
            return true;
        }
        return false;
    });
    // No keepId here, so the first row becomes current.
    reload();
}

TDlgGongXuXz::~TDlgGongXuXz() = default;

goods::AssistantFilter TDlgGongXuXz::filter() const {
    goods::AssistantFilter f;
    f.gxCode = edtgxCode->text();
    f.goodName = cbbGoodName->currentText();
    f.type = cbbType->currentText();
    return f;
}

// fetchAll loads every row before the search, so keepId is found however far down it lies. at
// stays 0 when keepId is not listed. For example, with ids 5, 9 and 12 and keepId 9, at becomes 1.
// An empty result leaves no current row.
void TDlgGongXuXz::reload(qint64 keepId) {
    const SqlPart q = goods::assistantQuery(filter());
    grid->setQuery(q.sql, q.binds);
    grid->setTableDesc(processTable());
    grid->fetchAll();
    int at = 0;
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->value(r, QStringLiteral("F_ID")).toLongLong() == keepId)
            at = r;
    if (grid->rowCount() > 0)
        grid->setCurrentRow(at);
}

// The new product name is checked before the row, so an empty name is reported even when the list
// is empty. A missing current row fails silently.
bool TDlgGongXuXz::pickCurrent() {
    const QString name = cbbNewName->currentText().trimmed();
    if (name.isEmpty()) {
        ShowMess(QStringLiteral("新产品名称不能为空，请输入！"), MsgError);
        cbbNewName->setFocus(Qt::OtherFocusReason);
        return false;
    }
    const int row = grid->currentRow();
    if (row < 0)
        return false;
    const qint64 picked = grid->value(row, QStringLiteral("F_ID")).toLongLong();
    // the list goes on at the process after the picked one (before it, at the end)
    const int next = row + 1 < grid->rowCount() ? row + 1 : row - 1;
    const qint64 nextId = next >= 0 ? grid->value(next, QStringLiteral("F_ID")).toLongLong() : -1;
    // Cleared so that a Failed outcome reports the error from this append and not an older one.
    Db::clearLastError();
    const goods::AppendResult r = goods::appendPicked(picked, name);
    switch (r.outcome) {
    case goods::AppendOutcome::Appended:
        break;
    case goods::AppendOutcome::Duplicate:
        ShowMess(QStringLiteral("工序编号重复！"), MsgError);
        return false;
    case goods::AppendOutcome::NoName:
        // The name was already checked above, so no further message is shown here.
        return false;
    case goods::AppendOutcome::Failed:
        ShowDbError(QStringLiteral("操作失败，请检查数据连接..."), Db::lastError());
        return false;
    }
    // The reload runs before the signal, and the signal carries the id from the append result, not
    // the picked F_ID.
    reload(nextId);
    emit processAppended(name, r.id);
    return true;
}
