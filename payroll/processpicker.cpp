/*
 * Modal picker over all rows of wg_WorkingProduct. The code, name and product boxes each re-run
 * the query built by gxxz::pickQuery on every change. choose places the dialog and starts it on a
 * given process, runs it and returns either the current row's F_ID or the id it was given. Execute
 * wraps choose around a dialog that lives only for the call.
 */
#include "processpicker.h"

#include "payrolltables.h"
#include "processpickerquery.h"

#include "core/dataservices.h"
#include "core/dbgrid.h"
#include "core/windowplacement.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TDlggxXz::TDlggxXz(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("DlggxXz"));
    setWindowTitle(QStringLiteral("产品选择"));
    setModal(true);

    edtCode = new QLineEdit;
    edtCode->setObjectName(QStringLiteral("edtCode"));
    edtName = new QLineEdit;
    edtName->setObjectName(QStringLiteral("edtName"));
    cbbGoodName = new QComboBox;
    cbbGoodName->setObjectName(QStringLiteral("cbbGoodName"));
    cbbGoodName->setEditable(true);
    cbbGoodName->setInsertPolicy(QComboBox::NoInsert);
    cbbGoodName->setMinimumContentsLength(10);
    btnFind = new QPushButton(QIcon::fromTheme(QStringLiteral("edit-find")), QStringLiteral("查询"));
    btnFind->setObjectName(QStringLiteral("btnFind"));
    btnFind->setAutoDefault(false);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("工序编码：")));
    top->addWidget(edtCode);
    top->addWidget(new QLabel(QStringLiteral("工序名称：")));
    top->addWidget(edtName);
    top->addWidget(new QLabel(QStringLiteral("产品名称：")));
    top->addWidget(cbbGoodName, 1);
    top->addWidget(btnFind);

    DBGridEh1 = new DBGridEh;
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setRowSelect(true);
    // Headers are UTF-8 literals, hence fromUtf8, and every column starts 80 wide.
    const QList<QPair<const char *, const char *>> cols{
        {"F_gxCode", "工序编号"}, {"F_Name", "工序名称"}, {"F_GoodName", "商品名称"}, {"F_type", "类型"},
        {"F_spec", "规格"},       {"F_unit", "单位"},     {"F_Price", "计件单价"},    {"F_Mem", "备注"}};
    for (const auto &c : cols)
        DBGridEh1->addColumn(GridColumn(QString::fromLatin1(c.first), QString::fromUtf8(c.second), 80));
    DBGridEh1->setTableDesc(processTable());

    btnOK = new QPushButton(QIcon::fromTheme(QStringLiteral("dialog-ok")), QStringLiteral("确定"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setAutoDefault(false);
    btnCancel = new QPushButton(QIcon::fromTheme(QStringLiteral("dialog-cancel")), QStringLiteral("取消"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(bottom);

    const SqlPart names = gxxz::productNames();
    TdmData::FillCombo(names.sql, cbbGoodName, names.binds);
    cbbGoodName->setCurrentIndex(-1);
    cbbGoodName->setEditText(QString());
    // The stored layout is applied only after the columns exist. The price format is set after it,
    // so it wins over the layout.
    DBGridEh1->loadLayout(QStringLiteral("dlggxxz"));
    // the unit price with two to four decimals, whatever the stored layout says
    DBGridEh1->setFieldFormat(QStringLiteral("F_Price"), QStringLiteral(",0.00##"));

    connect(edtCode, &QLineEdit::textChanged, this, [this] { refreshList(); });
    connect(edtName, &QLineEdit::textChanged, this, [this] { refreshList(); });
    // editTextChanged fires both while typing and when an item is chosen from the list, so each
    // way refreshes the list.
    connect(cbbGoodName, &QComboBox::editTextChanged, this, [this] { refreshList(); });
    connect(btnFind, &QPushButton::clicked, this, [this] { refreshList(); });
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &QDialog::accept);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    resize(760, 480);
    refreshList();
}

// Returns the result of setQuery, so false means the statement did not run.
bool TDlggxXz::refreshList() {
    gxxz::Filter f;
    f.code = edtCode->text();
    f.name = edtName->text();
    f.goodName = cbbGoodName->currentText();
    const SqlPart q = gxxz::pickQuery(f);
    return DBGridEh1->setQuery(q.sql, q.binds);
}

// fetchAll comes first so a row past the first fetched block can still be found. The first
// matching row becomes current; when nothing matches, the current row is left as it was.
bool TDlggxXz::locate(qint64 id) {
    DBGridEh1->fetchAll();
    for (int r = 0; r < DBGridEh1->rowCount(); ++r) {
        if (DBGridEh1->value(r, QStringLiteral("F_ID")).toLongLong() == id) {
            DBGridEh1->setCurrentRow(r);
            return true;
        }
    }
    return false;
}

// -1 is returned both for an empty list and when no row is current.
qint64 TDlggxXz::currentId() const {
    if (DBGridEh1->rowCount() == 0 || DBGridEh1->currentRow() < 0)
        return -1;
    return DBGridEh1->currentValue(QStringLiteral("F_ID")).toLongLong();
}

// An id of 0 or less skips locate. For example, opened on 42, if the user narrows the list to
// nothing and presses 确定, currentId gives -1 and 42 is returned. Cancelling also returns 42.
qint64 TDlggxXz::choose(qint64 id) {
    if (id > 0)
        locate(id);
    DispFormPos(this, PlaceDialog);
    edtCode->setFocus();
    if (exec() != QDialog::Accepted)
        return id;
    const qint64 chosen = currentId();
    return chosen > 0 ? chosen : id;
}

// The dialog is built on the stack over owner and destroyed when choose returns.
qint64 TDlggxXz::Execute(QWidget *owner, qint64 currentId) {
    TDlggxXz dlg(owner);
    return dlg.choose(currentId);
}
