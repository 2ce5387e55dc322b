/*
 * Lets the user pick one monthly wage table from wg_Month in a modal dialog and returns its key
 * and title. ChooseWageTable first asks wagemonth::hasMonths whether any table exists and only
 * then builds TDlgOpenWage. The constructor already fills the grid through refreshList and makes
 * row 0 current. selectKey can then move to a given key before exec. Every way of accepting (the
 * button, a double-click, Enter on the grid) runs the overridden accept, which copies F_TableName
 * and F_cnTitle of the current row into m_key and m_title before the dialog closes.
 */
#include "wagetablechooser.h"
#include "wagemonth.h"

#include "core/dberror.h"

#include "core/dbgrid.h"
#include "core/enternavigation.h"
#include "core/windowplacement.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TDlgOpenWage::TDlgOpenWage(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("DlgOpenWage"));
    setWindowTitle(QStringLiteral("打开工资表"));
    setModal(true);

    lblCaption = new QLabel(QStringLiteral("选择打开数据表"));
    lblCaption->setObjectName(QStringLiteral("lblCaption"));

    DBGridEh1 = new DBGridEh;
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setRowSelect(true);
    DBGridEh1->setColumns({GridColumn(QStringLiteral("F_cnTitle"), QStringLiteral("工资表名"), 150),
                           GridColumn(QStringLiteral("F_CreateTime"), QStringLiteral("创建时间"), 150),
                           GridColumn(QStringLiteral("F_Creater"), QStringLiteral("创建人"), 90)});

    btnOK = new QPushButton(QIcon::fromTheme(QStringLiteral("dialog-ok")), QStringLiteral("确定"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // Auto-default is off on both buttons so that a focused button does not take Enter; the key
    // filter below decides what Enter on the grid does.
    btnOK->setAutoDefault(false);
    btnCancel = new QPushButton(QIcon::fromTheme(QStringLiteral("dialog-cancel")), QStringLiteral("取消"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblCaption);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(bottom);

    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &TDlgOpenWage::accept);
    connect(btnOK, &QPushButton::clicked, this, &TDlgOpenWage::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Enter on the list takes the current table, as 确定 does
    new DialogKeyFilter(this, [this](QWidget *focus, QKeyEvent *event) {
        // Only Return or Enter pressed while the grid has focus is consumed; returning false
        // leaves every other key to normal handling.
        if (focus != DBGridEh1 || (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter))
            return false;
        accept();
        return true;
    });

    resize(460, 340);
    // The return value is not checked here, so the dialog still opens after a failed query.
    refreshList();
}

bool TDlgOpenWage::refreshList() {
    const bool ok = DBGridEh1->setQuery(QStringLiteral("select * from wg_Month order by F_TableName"));
    if (ok) {
        // fetchAll runs before rowCount, so the row-0 check and a later selectKey work on the
        // fetched rows.
        DBGridEh1->fetchAll();
        if (DBGridEh1->rowCount() > 0)
            DBGridEh1->setCurrentRow(0);
    }
    return ok;
}

bool TDlgOpenWage::selectKey(const QString &key) {
    // The scan compares keys exactly and stops at the first match; when nothing matches, the
    // current row stays where it was (row 0 after refreshList).
    for (int row = 0; row < DBGridEh1->rowCount(); ++row)
        if (DBGridEh1->value(row, QStringLiteral("F_TableName")).toString() == key) {
            DBGridEh1->setCurrentRow(row);
            return true;
        }
    return false;
}

void TDlgOpenWage::accept() {
    const int row = DBGridEh1->currentRow();
    // Covers an empty grid or no current row: both values are cleared, so chosenKey is empty even
    // though the dialog was accepted.
    if (row >= 0 && row < DBGridEh1->rowCount()) {
        m_key = DBGridEh1->value(row, QStringLiteral("F_TableName")).toString();
        m_title = DBGridEh1->value(row, QStringLiteral("F_cnTitle")).toString();
    } else {
        m_key.clear();
        m_title.clear();
    }
    QDialog::accept();
}

QString ChooseWageTable(QWidget *owner, QString *title, const QString &current) {
    // Cleared first so that every early return leaves *title empty.
    if (title)
        title->clear();
    DbError unread;
    if (!wagemonth::hasMonths(&unread)) {
        // An empty table list returns silently; a message appears only when the check itself
        // recorded an error.
        if (unread.isError())
            ShowDbError(QStringLiteral("打开操作失败，请检查数据连接... "), unread);
        return QString();
    }
    TDlgOpenWage dlg(owner);
    CentreOnOwner(&dlg);
    // A key that is not listed is ignored and row 0 stays current.
    if (!current.isEmpty())
        dlg.selectKey(current);
    const bool chosen = dlg.exec() == QDialog::Accepted;
    if (title)
        *title = chosen ? dlg.chosenTitle() : QString();
    return chosen ? dlg.chosenKey() : QString();
}
