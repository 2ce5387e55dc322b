/*
 * Implements the hooks TEditDialog calls for one 专项附加扣除 record. loadRecord fills the fields from a
 * stored row and keeps that row in m_asRead. validate runs special::checkForSave and keeps a
 * passing Check in m_check, which save then uses with m_asRead to build and write the row. state()
 * lists every typed field as text, so markUnmodified takes a snapshot and isModified compares
 * against it.
 */
#include "itemizeddeductioneditor.h"

#include "recordeditorparts.h"

#include "core/dberror.h"
#include "core/messages.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QLineEdit>

TfrmSpecialEdit::TfrmSpecialEdit(QWidget *parent)
    : TEditDialog(QStringLiteral("专项附加扣除"), parent), m_asRead(special::table()) {
    setObjectName(QStringLiteral("frmSpecialEdit"));
    QWidget *b = body();
    auto *form = new QFormLayout(b);
    form->setContentsMargins(0, 0, 0, 0);
    employee = new EmployeeFields(b);
    form->addRow(QStringLiteral("员工工号："), employee->codeRow());
    form->addRow(QStringLiteral("员工姓名："), employee->name);
    form->addRow(QStringLiteral("部    门："), employee->dept);
    dtpMonth = new QDateEdit(b);
    dtpMonth->setObjectName(QStringLiteral("dtpMonth"));
    dtpMonth->setDisplayFormat(QStringLiteral("yyyy年MM月"));
    dtpMonth->setDate(QDate::currentDate());
    form->addRow(QStringLiteral("税款所属月份："), dtpMonth);
    for (int i = 0; i < special::kAmounts; ++i) {
        auto *e = new QLineEdit(b);
        e->setObjectName(QStringLiteral("edtAmount%1").arg(i));
        e->setAlignment(Qt::AlignRight);
        e->setPlaceholderText(QStringLiteral("0.00"));
        amounts[size_t(i)] = e;
        // Each label is the table caption of the column at the same index in amountColumns, so
        // labels and boxes stay in the columns' order.
        form->addRow(special::table().caption(QLatin1String(special::amountColumns().at(size_t(i)))) +
                         QStringLiteral("："),
                     e);
    }
    edtMemo = new QLineEdit(b);
    edtMemo->setObjectName(QStringLiteral("edtMemo"));
    form->addRow(QStringLiteral("备    注："), edtMemo);
    // After a save in edit mode the record is read again, so m_asRead matches what is now stored
    // for the next save of the same record.
    connect(this, &TEditDialog::recordSaved, this, [this](qint64 id) {
        if (!isAddMode())
            special::loadRecord(id, &m_asRead);
    });
    resize(400, 420);
}

special::Form TfrmSpecialEdit::form() const {
    special::Form f;
    f.code = employee->code->text();
    f.month = dtpMonth->date().toString(QStringLiteral("yyyyMM"));
    for (int i = 0; i < special::kAmounts; ++i)
        f.amounts[size_t(i)] = amounts.at(size_t(i))->text();
    f.memo = edtMemo->text();
    return f;
}

void TfrmSpecialEdit::loadRecord(qint64 id) {
    TableRow r(special::table());
    if (!special::loadRecord(id, &r)) {
        ShowDbError(QStringLiteral("读取记录失败，请检查数据连接！"), Db::lastError());
        return;
    }
    m_asRead = r;
    const special::Form f = special::formOf(r);
    employee->show({f.code, r.text(QStringLiteral("F_Name")), r.text(QStringLiteral("F_Dept"))});
    // F_Month is yyyyMM; appending "01" makes a full date, and the box shows only its year and
    // month.
    dtpMonth->setDate(QDate::fromString(f.month + QStringLiteral("01"), QStringLiteral("yyyyMMdd")));
    for (int i = 0; i < special::kAmounts; ++i)
        amounts.at(size_t(i))->setText(f.amounts.at(size_t(i)));
    edtMemo->setText(f.memo);
}

void TfrmSpecialEdit::clearForNew() {
    // the month stays for the next employee of the same download
    employee->clear();
    for (QLineEdit *e : amounts)
        e->clear();
    edtMemo->clear();
    m_asRead = TableRow(special::table());
}

bool TfrmSpecialEdit::validate() {
    // In add mode -1 is passed, so no existing record is left out of the duplicate search.
    const special::Check c = special::checkForSave(form(), isAddMode() ? -1 : currentId());
    if (c.ok()) {
        // Shows the archive's trimmed code, name and department in place of what was typed.
        employee->show({c.code, c.name, c.dept});
        m_check = c;
        return true;
    }
    if (c.dbFailed)
        ShowDbError(c.message, c.error);
    else
        ShowMess(c.message, MsgInfo);
    // Month goes to the date box, Amount to the amount box it names, and anything else, including
    // a failed duplicate look-up with Field::None, goes to the code box.
    QWidget *focus = c.field == special::Field::Month    ? static_cast<QWidget *>(dtpMonth)
                     : c.field == special::Field::Amount ? amounts.at(size_t(c.amount))
                                                         : employee->code;
    focus->setFocus(Qt::OtherFocusReason);
    return false;
}

qint64 TfrmSpecialEdit::save(Transaction &) {
    TableRow r = special::recordOf(form(), m_check);
    // In edit mode the row carries the current key, so saveRecord writes over that record instead
    // of adding one.
    if (!isAddMode())
        r.setKey(currentId());
    return special::saveRecord(r, m_asRead);
}

bool TfrmSpecialEdit::enterKey(QWidget *focus) {
    // a code that finds nothing keeps the focus in its box
    if (focus == employee->code)
        return !employee->lookup();
    return false;
}

void TfrmSpecialEdit::focusFirstField() {
    employee->code->setFocus(Qt::OtherFocusReason);
}

QStringList TfrmSpecialEdit::state() const {
    const special::Form f = form();
    // Code, month and memo, then the seven amounts in column order; name and department are left
    // out because they come from the archive.
    QStringList s{f.code, f.month, f.memo};
    for (const QString &a : f.amounts)
        s << a;
    return s;
}

bool TfrmSpecialEdit::isModified() const {
    return state() != m_unchanged;
}

void TfrmSpecialEdit::markUnmodified() {
    m_unchanged = state();
}
