/*
 * A modal dialog that changes one wage column for the month keyed by monthKey in one step. The
 * user picks a column, whose field code then appears read-only in edtCode, and types a value or an
 * expression over field codes; apply passes both to monthwage::batchChange. The column list is
 * read from monthwage::batchItems when the dialog is built, and a read failure is shown while the
 * dialog still opens. On success out.rows is kept in m_rows and the dialog is accepted.
 */
#include "batchchange.h"

#include "monthwage.h"

#include "core/dberror.h"
#include "core/enternavigation.h"
#include "core/messages.h"
#include "core/waitcursor.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TDlgEditWages::TDlgEditWages(const QString &monthKey, QWidget *parent) : QDialog(parent), m_key(monthKey) {
    setObjectName(QStringLiteral("DlgEditWages"));
    setWindowTitle(QStringLiteral("批量修改工资数据"));
    setModal(true);

    cbbItem = new QComboBox;
    cbbItem->setObjectName(QStringLiteral("cbbItem"));
    cbbItem->setMinimumContentsLength(14);
    DbError error;
    // Each item shows its first text and carries the second as data, which is the field code that
    // edtCode shows and apply sends.
    for (const auto &item : monthwage::batchItems(m_key, &error))
        cbbItem->addItem(item.first, item.second);
    if (error.kind != DbError::None)
        ShowDbError(QStringLiteral("操作失败，请检查数据连接..."), error);
    // No column is chosen at first, so apply does nothing until the user picks one.
    cbbItem->setCurrentIndex(-1);
    edtCode = new QLineEdit;
    edtCode->setObjectName(QStringLiteral("edtCode"));
    edtCode->setReadOnly(true);
    // edtCode cannot be typed into or focused; only the combo box fills it.
    edtCode->setFocusPolicy(Qt::NoFocus);
    edtCode->setStyleSheet(QStringLiteral("color: red"));
    edtValue = new QLineEdit;
    edtValue->setObjectName(QStringLiteral("edtValue"));
    connect(cbbItem, &QComboBox::currentIndexChanged, this,
            [this](int i) { edtCode->setText(i < 0 ? QString() : cbbItem->itemData(i).toString()); });

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("工资栏目："), cbbItem);
    form->addRow(QStringLiteral("字段名："), edtCode);
    form->addRow(QStringLiteral("修 改 为："), edtValue);

    auto *help = new QGroupBox(QStringLiteral("上格填写说明：（举例说明）"));
    auto *helpLayout = new QVBoxLayout(help);
    auto *helpTitle = new QLabel(QStringLiteral("修改说明："));
    helpTitle->setStyleSheet(QStringLiteral("color: red"));
    helpLayout->addWidget(helpTitle);
    // The examples are only shown as labels; the dialog never parses or checks them.
    for (const auto &example : examples())
        helpLayout->addWidget(new QLabel(QStringLiteral("    %1： %2").arg(example.first, example.second)));
    auto *codes =
        new QLabel(QStringLiteral("（f_gz200 等是工资项目的字段名，选中工资栏目后显示在“字段名”中）"));
    codes->setStyleSheet(QStringLiteral("color: gray"));
    helpLayout->addWidget(codes);

    btnOk = new QPushButton(QIcon::fromTheme(QStringLiteral("dialog-ok")), QStringLiteral("确定"));
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setAutoDefault(false);
    btnCancel = new QPushButton(QIcon::fromTheme(QStringLiteral("dialog-cancel")), QStringLiteral("取消"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    connect(btnOk, &QPushButton::clicked, this, [this] { apply(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("成批自动修改所选员工的以下选定栏目的工资：")));
    layout->addLayout(form);
    layout->addWidget(help);
    layout->addLayout(buttons);
    new DialogKeyFilter(this, [](QWidget *, QKeyEvent *) { return false; });
}

QList<QPair<QString, QString>> TDlgEditWages::examples() {
    return {{QStringLiteral("每个相同金额"), QStringLiteral("100.25")},
            {QStringLiteral("各人分别增加75"), QStringLiteral("f_gz201 + 75")},
            {QStringLiteral("各人分别提升3%"), QStringLiteral("f_gz200 * 1.03")},
            {QStringLiteral("其他两栏目的和"), QStringLiteral("f_gz201 + f_gz202")},
            {QStringLiteral("四舍五入到元"), QStringLiteral("round(f_gz201, 0)")}};
}

// Returns false without any message when the column or the expression is empty; the expression
// itself is judged only by batchChange.
bool TDlgEditWages::apply() {
    const QString code = edtCode->text().trimmed();
    const QString expression = edtValue->text().trimmed();
    if (code.isEmpty() || expression.isEmpty())
        return false;
    monthwage::BatchOutcome out;
    {
        // The wait cursor is scoped to the call, so it is gone before any message box appears.
        WaitCursor wait;
        out = monthwage::batchChange(m_key, code, expression);
    }
    if (!out.ok) {
        // A database error is shown with its details; any other refusal shows only out.message.
        // Either way, focus returns to the value so the user can try again.
        if (out.error.kind != DbError::None)
            ShowDbError(out.message, out.error);
        else
            ShowMess(out.message, MsgError);
        edtValue->setFocus();
        return false;
    }
    m_rows = out.rows;
    // Rows where the expression could not be computed keep their old values. The change still
    // counts as done, so the dialog is accepted after the warning.
    if (out.failedRows > 0)
        ShowMess(QStringLiteral("修改公式在%1行工资记录上无法计算（如除数为零），这些行保留原值。")
                     .arg(out.failedRows),
                 MsgWarning);
    accept();
    return true;
}
