#include "emppicker.h"

#include "dbaccess.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

EmployeeChooser &chooser() {
    static EmployeeChooser c;
    return c;
}

} // namespace

void setEmployeeChooser(EmployeeChooser c) {
    chooser() = std::move(c);
}

TEmpPicker::TEmpPicker(const QString &codeLabel, const QString &nameLabel, QWidget *parent)
    : QWidget(parent) {
    edtEmpCode = new QLineEdit;
    edtEmpCode->setObjectName(QStringLiteral("edtEmpCode"));
    SpeedButton1 = new QToolButton;
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    SpeedButton1->setToolTip(QStringLiteral("选择员工"));
    edtEmpName = new QLineEdit;
    edtEmpName->setObjectName(QStringLiteral("edtEmpName"));
    edtEmpName->setFocusPolicy(Qt::ClickFocus);
    const int w = edtEmpCode->fontMetrics().horizontalAdvance(QStringLiteral("0000000000"));
    edtEmpCode->setMinimumWidth(w);
    edtEmpName->setMinimumWidth(w);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(new QLabel(codeLabel));
    row->addWidget(edtEmpCode);
    row->addWidget(SpeedButton1);
    row->addSpacing(6);
    row->addWidget(new QLabel(nameLabel));
    row->addWidget(edtEmpName);
    connect(SpeedButton1, &QToolButton::clicked, this, &TEmpPicker::pick);
}

void TEmpPicker::pick() {
    if (!chooser())
        return;
    const QString code = chooser()(window(), edtEmpCode->text()).trimmed();
    if (!code.isEmpty())
        showEmployee(code);
}

void TEmpPicker::showEmployee(const QString &code) {
    QList<QVariantList> rows;
    Db::readAll(QStringLiteral("select F_Code, F_Name from t_employee where F_Code = ?"), {code}, &rows);
    edtEmpCode->setText(rows.isEmpty() ? QString() : rows.first().value(0).toString());
    edtEmpName->setText(rows.isEmpty() ? QString() : rows.first().value(1).toString());
}
