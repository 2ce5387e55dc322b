/*
 * Builds the widgets shared by the production-record editors: read-only boxes, picker buttons, the
 * group of keep boxes with its focus rules, the employee fields, and the two-column form grid.
 * EmployeeFields turns a typed or picked employee code into the shown name and department through
 * prodlist::findEmployee, and opens the selection dialog when the code is blank or unknown.
 * RecordForm captions the dialog's buttons and places labelled fields on its grid row by row. The
 * form's add puts fields on the current row, and nextRow moves to the next one.
 */
#include "recordeditorparts.h"
#include "core/datetickedit.h"
#include "core/editdialog.h"
#include <QDate>
#include <QGridLayout>
#include <QPushButton>

#include "core/dberror.h"
#include "personnel/employeepicker.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace prodedit {

QLineEdit *readOnlyBox(QWidget *parent, const char *name) {
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::ClickFocus); // Tab and Enter pass it over
    // The base colour is copied from the window colour so the box reads as not editable.
    QPalette p = e->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Window));
    e->setPalette(p);
    return e;
}

QToolButton *pickerButton(QWidget *parent, const char *name, const QString &tip) {
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(QStringLiteral("..."));
    b->setToolTip(tip);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QWidget *withButton(QWidget *parent, QLineEdit *edit, QToolButton *button) {
    auto *w = new QWidget(parent);
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    l->addWidget(edit, 1);
    l->addWidget(button);
    return w;
}

QGroupBox *keepGroup(QWidget *parent, const QList<QCheckBox *> &boxes) {
    auto *group = new QGroupBox(QStringLiteral("新增时保持不变的项目"), parent);
    group->setObjectName(QStringLiteral("keepGroup"));
    auto *keepLayout = new QVBoxLayout(group);
    auto *row = new QHBoxLayout;
    for (QCheckBox *c : boxes) {
        // Each box is reparented to the group and takes focus only by click.
        c->setParent(group);
        c->setFocusPolicy(Qt::ClickFocus);
        row->addWidget(c);
    }
    row->addStretch(1);
    keepLayout->addLayout(row);
    auto *note = new QLabel(QStringLiteral("若当前打勾选中，表示当前项目在新增时不会改变。"), group);
    note->setStyleSheet(QStringLiteral("color: #1f4e99"));
    keepLayout->addWidget(note);
    return group;
}

// ClickFocus applies only in add mode with the box ticked; in edit mode every kept field takes
// StrongFocus again.
void applyKeptFocus(bool addMode, const QList<Kept> &kept) {
    for (const Kept &k : kept)
        for (QWidget *w : k.fields)
            w->setFocusPolicy(addMode && k.box->isChecked() ? Qt::ClickFocus : Qt::StrongFocus);
}

// Entries with no fields are skipped even when unticked. If all entries are ticked or empty,
// fallback is returned.
QWidget *firstUnkept(const QList<Kept> &kept, QWidget *fallback) {
    for (const Kept &k : kept)
        if (!k.box->isChecked() && !k.fields.isEmpty())
            return k.fields.first();
    return fallback;
}

} // namespace prodedit

// The parent is also kept as the parent of the selection dialog that pick() opens.
EmployeeFields::EmployeeFields(QWidget *parent) : QObject(parent), m_dialog(parent) {
    code = new QLineEdit(parent);
    code->setObjectName(QStringLiteral("edtEmpCode"));
    button = prodedit::pickerButton(parent, "btnEmp", QStringLiteral("选择员工"));
    name = prodedit::readOnlyBox(parent, "edtEmpName");
    dept = prodedit::readOnlyBox(parent, "edtDept");
    m_codeRow = prodedit::withButton(parent, code, button);
    // typing another code forgets the employee found for the old one
    connect(code, &QLineEdit::textEdited, this, [this] {
        name->clear();
        dept->clear();
    });
    connect(button, &QToolButton::clicked, this, [this] { pick(); });
}

void EmployeeFields::show(const prodlist::Employee &e) {
    code->setText(e.code.trimmed());
    name->setText(e.name.trimmed());
    dept->setText(e.dept.trimmed());
}

void EmployeeFields::clear() {
    code->clear();
    name->clear();
    dept->clear();
}

// A failed read is shown to the user; an unknown code returns false without a message.
bool EmployeeFields::fill(const QString &picked) {
    prodlist::Employee e;
    const Db::Lookup::Status s = prodlist::findEmployee(picked, &e);
    if (s == Db::Lookup::Failed)
        ShowDbError(QStringLiteral("读取员工资料失败，请检查数据连接！"), Db::lastError());
    if (s != Db::Lookup::Found)
        return false;
    show(e);
    return true;
}

bool EmployeeFields::lookup() {
    const QString typed = code->text().trimmed();
    prodlist::Employee e;
    // A blank code skips the read and goes straight to the selection dialog.
    const Db::Lookup::Status s = typed.isEmpty() ? Db::Lookup::NoRow : prodlist::findEmployee(typed, &e);
    if (s == Db::Lookup::Failed) {
        ShowDbError(QStringLiteral("读取员工资料失败，请检查数据连接！"), Db::lastError());
        return false;
    }
    if (s == Db::Lookup::Found) {
        show(e);
        return true;
    }
    return pick();
}

bool EmployeeFields::pick() {
    // the selection dialog gives the typed code back when it is cancelled
    const QString picked = SelectEmployee(m_dialog, code->text().trimmed()).trimmed();
    if (picked.isEmpty())
        return false;
    return fill(picked);
}

namespace prodedit {

RecordForm::RecordForm(TEditDialog *dialog, const QString &objectName) : m_body(dialog->body()) {
    dialog->setObjectName(objectName);
    dialog->okButton()->setText(QStringLiteral("保存(&S)"));
    dialog->cancelButton()->setText(QStringLiteral("取消(&C)"));
    dialog->continuousBox()->setText(QStringLiteral("连续增加"));
    grid = new QGridLayout;
    grid->setHorizontalSpacing(8);

    date = new TDateTickEdit(m_body);
    date->setObjectName(QStringLiteral("dtpDate"));
    date->setDate(QDate::currentDate());
    date->tickBox()->hide(); // a record always has its production date
    orderNo = new QLineEdit(m_body);
    orderNo->setObjectName(QStringLiteral("edtOrderNo"));
    add(0, QStringLiteral("生产日期："), date);
    add(1, QStringLiteral("生产单号："), orderNo);
    nextRow();

    emp = new EmployeeFields(m_body);
    add(0, QStringLiteral("员工工号："), emp->codeRow());
    add(1, QStringLiteral("员工姓名："), emp->name);
    nextRow();
    add(0, QStringLiteral("部    门："), emp->dept);
    nextRow();
}

// Column col takes grid columns col*2 for the label and col*2+1 onward for the field. For example,
// col 0 with span 2 puts the label in column 0 and the field over columns 1 to 3. Calling add does
// not advance m_row.
void RecordForm::add(int col, const QString &label, QWidget *w, int span) {
    auto *l = new QLabel(label, m_body);
    // The buddy lets the label's shortcut move the focus to the field.
    l->setBuddy(w);
    grid->addWidget(l, m_row, col * 2);
    grid->addWidget(w, m_row, col * 2 + 1, 1, span * 2 - 1);
}

} // namespace prodedit
