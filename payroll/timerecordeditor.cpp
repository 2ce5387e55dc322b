/*
 * Builds the add/edit dialog for one time-rate record on top of TEditDialog, which calls
 * loadRecord() or clearForNew(), then validate() before save(), enterKey() and the modified
 * checks. prodedit::RecordForm supplies the grid with the date, order number and employee fields;
 * form() and showForm() convert between the widgets and a timerate::Form, which timerate functions
 * turn into and out of a TableRow. m_asRead holds the record as loaded, or an empty row in add
 * mode. validate() leaves the checked form and its Check in m_saving and m_check for save() to
 * write. A change of price or time recomputes the amount, and each change of the amount updates
 * the 手工修改 mark.
 */
#include "timerecordeditor.h"

#include "payrolltables.h"
#include "recordeditorparts.h"
#include "worktypes.h"

#include "core/dataservices.h"
#include "core/datetickedit.h"
#include "core/dberror.h"
#include "core/messages.h"
#include "core/session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using prodedit::readOnlyBox;

namespace {

// The decimals that a session format string fixes, passed to editText and formOf.
int decimalsOf(const QString &format) {
    return prodlist::fixedDecimals(format);
}

} // namespace

// m_asRead starts as an empty row of the time record table, as in add mode.
TFrmSCJScountEdit::TFrmSCJScountEdit(QWidget *parent)
    : TEditDialog(QStringLiteral("员工计时数据编辑"), parent), m_asRead(timeRecordTable()) {
    prodedit::RecordForm form(this, QStringLiteral("FrmSCJScountEdit"));
    QWidget *b = body();
    QGridLayout *grid = form.grid;
    const auto add = [&form](int col, const QString &label, QWidget *w, int span = 1) {
        form.add(col, label, w, span);
    };
    dtpDate = form.date;
    edtOrderNo = form.orderNo;
    m_emp = form.emp;
    edtEmpCode = m_emp->code;
    btnEmp = m_emp->button;
    edtEmpName = m_emp->name;
    edtDept = m_emp->dept;

    cbbGZtype = new QComboBox(b);
    cbbGZtype->setObjectName(QStringLiteral("cbbGZtype"));
    cbbGZtype->setEditable(true);
    cbbGZtype->setInsertPolicy(QComboBox::NoInsert);
    // Unit and price are filled only by chooseWorkType() or by a loaded record, never typed.
    edtUnit = readOnlyBox(b, "edtUnit");
    add(0, QStringLiteral("工    种："), cbbGZtype);
    add(1, QStringLiteral("计时单位："), edtUnit);
    form.nextRow();
    cePrice = readOnlyBox(b, "cePrice");
    ceTime = new QLineEdit(b);
    ceTime->setObjectName(QStringLiteral("ceTime"));
    add(0, QStringLiteral("计时工价："), cePrice);
    add(1, QStringLiteral("生产用时："), ceTime);
    form.nextRow();
    ceTotal = new QLineEdit(b);
    ceTotal->setObjectName(QStringLiteral("ceTotal"));
    ceTotal->setToolTip(QStringLiteral("按 计时工价 × 生产用时 计算，可以手工修改"));
    lblByHand = new QLabel(QStringLiteral("手工修改"), b);
    lblByHand->setObjectName(QStringLiteral("lblByHand"));
    lblByHand->setStyleSheet(QStringLiteral("color: #b03000"));
    lblByHand->setToolTip(QStringLiteral("计时金额已手工修改，不等于 计时工价 × 生产用时"));
    lblByHand->hide();
    auto *totalRow = new QWidget(b);
    auto *totalLayout = new QHBoxLayout(totalRow);
    totalLayout->setContentsMargins(0, 0, 0, 0);
    totalLayout->addWidget(ceTotal, 1);
    totalLayout->addWidget(lblByHand);
    add(0, QStringLiteral("计时金额："), totalRow);
    form.nextRow();
    for (QLineEdit *e : {cePrice, ceTime, ceTotal})
        e->setAlignment(Qt::AlignRight);
    memo = new QPlainTextEdit(b);
    memo->setObjectName(QStringLiteral("memo"));
    // The box is three lines high; Tab moves to the next field instead of inserting a tab.
    memo->setFixedHeight(memo->fontMetrics().lineSpacing() * 3 + 12);
    memo->setTabChangesFocus(true);
    add(0, QStringLiteral("备    注："), memo, 2);
    form.nextRow();
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    for (QWidget *w : {static_cast<QWidget *>(edtOrderNo), static_cast<QWidget *>(edtEmpName)})
        w->setMinimumWidth(w->fontMetrics().horizontalAdvance(QStringLiteral("0000000000000000")));

    chkKeepOrder = new QCheckBox(QStringLiteral("生产单号"), b);
    chkKeepOrder->setObjectName(QStringLiteral("chkKeepOrder"));
    chkKeepEmp = new QCheckBox(QStringLiteral("员工姓名"), b);
    chkKeepEmp->setObjectName(QStringLiteral("chkKeepEmp"));
    chkKeepDate = new QCheckBox(QStringLiteral("生产日期"), b);
    chkKeepDate->setObjectName(QStringLiteral("chkKeepDate"));
    // Only the date is kept by default.
    chkKeepDate->setChecked(true);
    keepGroup = prodedit::keepGroup(b, {chkKeepOrder, chkKeepEmp, chkKeepDate});
    // Toggling a keep box applies the focus rule for kept fields at once, not only at the next
    // record.
    for (QCheckBox *c : {chkKeepOrder, chkKeepEmp, chkKeepDate})
        connect(c, &QCheckBox::toggled, this, [this] { prodedit::applyKeptFocus(isAddMode(), kept()); });

    auto *outer = new QVBoxLayout(b);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(grid);
    outer->addWidget(keepGroup);
    outer->addStretch(1);

    // The amount follows a chain: a change of price or time calls updateTotal(), which rewrites
    // ceTotal, whose textChanged runs updateByHandMark(). A recomputed amount therefore hides the
    // mark and a typed one shows it.
    connect(cePrice, &QLineEdit::textChanged, this, [this] { updateTotal(); });
    connect(ceTime, &QLineEdit::textChanged, this, [this] { updateTotal(); });
    connect(ceTotal, &QLineEdit::textChanged, this, [this] { updateByHandMark(); });
    connect(cbbGZtype, &QComboBox::activated, this, [this] { chooseWorkType(); });
    connect(cbbGZtype->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        // passing through the box chooses nothing: a loaded record keeps its copied unit and price
        if (!cbbGZtype->lineEdit()->isModified())
            return;
        // Clearing the flag before the lookup keeps a later editingFinished without new typing,
        // such as on leaving the box after Enter, from looking the type up again.
        cbbGZtype->lineEdit()->setModified(false);
        chooseWorkType();
    });
    // the work types, read each time the box is entered
    TdmData::FillComboOnFocus(
        cbbGZtype, [] { return SqlPart().add(QStringLiteral("select F_name from T_GZtype order by F_ID")); });
    // In edit mode the saved record is read back into m_asRead, so a further save from the same
    // dialog is measured against the row just written.
    connect(this, &TEditDialog::recordSaved, this, [this](qint64 id) {
        if (!isAddMode())
            timerate::loadRecord(id, &m_asRead);
    });
    resize(600, 400);
}

TFrmSCJScountEdit::~TFrmSCJScountEdit() = default;

// The texts are taken as typed; parsing and checking happen in timerate::checkForSave.
timerate::Form TFrmSCJScountEdit::form() const {
    timerate::Form f;
    f.date = dtpDate->date();
    f.orderNo = edtOrderNo->text();
    f.empCode = edtEmpCode->text();
    f.empName = edtEmpName->text();
    f.dept = edtDept->text();
    f.workType = cbbGZtype->currentText();
    f.unit = edtUnit->text();
    f.priceText = cePrice->text();
    f.timeText = ceTime->text();
    f.amountText = ceTotal->text();
    f.memo = memo->toPlainText();
    return f;
}

void TFrmSCJScountEdit::showForm(const timerate::Form &f) {
    // A record without a valid date shows today's date.
    dtpDate->setDate(f.date.isValid() ? f.date : QDate::currentDate());
    dtpDate->setTicked(true);
    edtOrderNo->setText(f.orderNo);
    edtEmpCode->setText(f.empCode);
    edtEmpName->setText(f.empName);
    edtDept->setText(f.dept);
    cbbGZtype->setEditText(f.workType);
    edtUnit->setText(f.unit);
    cePrice->setText(f.priceText);
    ceTime->setText(f.timeText);
    // the stored amount, also when it was typed over
    ceTotal->setText(f.amountText);
    memo->setPlainText(f.memo);
}

// A lookup failure shows the database error and returns false; any status other than Found returns
// false with the fields unchanged. The box and the price are set only when their text differs, so
// textChanged, and with it updateTotal(), fires only on a real change. Choosing again the work
// type already shown therefore keeps an amount that was typed over.
bool TFrmSCJScountEdit::chooseWorkType() {
    worktype::WorkType w;
    const Db::Lookup::Status s = worktype::find(cbbGZtype->currentText(), &w);
    if (s == Db::Lookup::Failed)
        ShowDbError(QStringLiteral("读取工种资料失败，请检查数据连接！"), Db::lastError());
    if (s != Db::Lookup::Found)
        return false;
    if (cbbGZtype->currentText() != w.name.trimmed())
        cbbGZtype->setEditText(w.name.trimmed());
    edtUnit->setText(w.unit.trimmed());
    const QString price = prodlist::editText(w.price, decimalsOf(session().FmtPrice));
    if (cePrice->text() != price)
        cePrice->setText(price);
    return true;
}

// If either text does not parse, or amountOf gives an invalid Money, the amount is cleared.
// Otherwise it is shown with the decimals of session().FmtTotal.
void TFrmSCJScountEdit::updateTotal() {
    const std::optional<Money> price = Money::parse(cePrice->text());
    const std::optional<Money> time = Money::parse(ceTime->text());
    if (!price || !time) {
        ceTotal->clear();
        return;
    }
    const Money amount = prodlist::amountOf(*time, *price);
    ceTotal->setText(amount.isValid() ? prodlist::editText(amount, decimalsOf(session().FmtTotal))
                                      : QString());
}

// A blank amount counts as not typed over, and an unparsable non-blank one does. For example,
// price blank and amount "100" gives true, amount blank gives false, and amount "abc" gives true.
bool TFrmSCJScountEdit::amountByHand() const {
    const std::optional<Money> price = Money::parse(cePrice->text());
    const std::optional<Money> time = Money::parse(ceTime->text());
    const std::optional<Money> amount = Money::parse(ceTotal->text());
    if (!amount)
        return !ceTotal->text().trimmed().isEmpty();
    return !price || !time || prodlist::amountOf(*time, *price) != *amount;
}

void TFrmSCJScountEdit::updateByHandMark() {
    lblByHand->setVisible(amountByHand());
}

// Only the employee code box handles Enter here; every other widget returns false.
bool TFrmSCJScountEdit::enterKey(QWidget *focus) {
    // a code that finds nothing keeps the focus in its box
    if (focus == edtEmpCode)
        return !m_emp->lookup();
    return false;
}

// On a read failure the form is left as it was. m_asRead is set before showForm(), and formOf gets
// the price, amount and total decimals from the session formats.
void TFrmSCJScountEdit::loadRecord(qint64 id) {
    TableRow r(timeRecordTable());
    if (!timerate::loadRecord(id, &r)) {
        ShowDbError(QStringLiteral("读取计时记录失败，请检查数据连接！"), Db::lastError());
        return;
    }
    keepGroup->hide(); // edit mode
    m_asRead = r;
    const Session &s = session();
    showForm(timerate::formOf(r, decimalsOf(s.FmtPrice), decimalsOf(s.FmtAmount), decimalsOf(s.FmtTotal)));
}

// The keep group shows only in add mode, and only the fields whose keep box is unchecked are
// reset. Work type, unit, price, time, amount and memo are always cleared, and m_asRead becomes an
// empty row again.
void TFrmSCJScountEdit::clearForNew() {
    keepGroup->setVisible(isAddMode());
    if (!chkKeepDate->isChecked())
        dtpDate->setDate(QDate::currentDate());
    dtpDate->setTicked(true);
    if (!chkKeepOrder->isChecked())
        edtOrderNo->clear();
    if (!chkKeepEmp->isChecked())
        m_emp->clear();
    cbbGZtype->setEditText(QString());
    for (QLineEdit *e : {edtUnit, cePrice, ceTime, ceTotal})
        e->clear();
    memo->clear();
    m_asRead = TableRow(timeRecordTable());
    prodedit::applyKeptFocus(isAddMode(), kept());
}

// Pairs each keep box with the widget it keeps: the date by its inner date edit and the employee
// by the code box. Both applyKeptFocus and firstUnkept read this list.
QList<prodedit::Kept> TFrmSCJScountEdit::kept() const {
    return {{chkKeepDate, {dtpDate->dateEdit()}}, {chkKeepOrder, {edtOrderNo}}, {chkKeepEmp, {edtEmpCode}}};
}

// In add mode the field comes from firstUnkept over kept() with cbbGZtype as its last argument; in
// edit mode it is the date. When the inner date edit is chosen, focus goes to dtpDate itself.
void TFrmSCJScountEdit::focusFirstField() {
    QWidget *first = isAddMode() ? prodedit::firstUnkept(kept(), cbbGZtype) : dtpDate->dateEdit();
    (first == dtpDate->dateEdit() ? static_cast<QWidget *>(dtpDate) : first)->setFocus(Qt::OtherFocusReason);
}

bool TFrmSCJScountEdit::validate() {
    timerate::Form f = form();
    // In edit mode the check gets the work type stored in m_asRead; in add mode it gets an empty
    // string.
    const timerate::Check c =
        timerate::checkForSave(&f, isAddMode() ? QString() : m_asRead.text(QStringLiteral("F_GZtype")));
    // what was filled in from the registers shows, also when a later check refuses the form
    edtEmpName->setText(f.empName);
    edtDept->setText(f.dept);
    if (!c.ok()) {
        if (c.dbFailed)
            ShowDbError(c.message, c.error);
        else
            ShowMess(c.message, MsgInfo);
        QWidget *focus = dtpDate;
        switch (c.field) {
        case timerate::Field::Employee:
            focus = edtEmpCode;
            break;
        // The price is read-only and comes from the work type, so a price problem sends the clerk
        // to the work type box.
        case timerate::Field::WorkType:
        case timerate::Field::Price:
            focus = cbbGZtype;
            break;
        case timerate::Field::Time:
            focus = ceTime;
            break;
        case timerate::Field::Amount:
            focus = ceTotal;
            break;
        case timerate::Field::Date:
        case timerate::Field::None:
            break;
        }
        focus->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // save() writes this checked form and its Check, not the widgets as they stand then.
    m_saving = f;
    m_check = c;
    return true;
}

qint64 TFrmSCJScountEdit::save(Transaction &) {
    // In edit mode the row takes the current record id as its key; saveRecord gets m_asRead
    // alongside.
    TableRow r = timerate::recordOf(m_saving, m_check, QDate::currentDate());
    if (!isAddMode())
        r.setKey(currentId());
    return timerate::saveRecord(r, m_asRead);
}

// Eleven strings in the order of the Form fields, with the date in ISO form. The keep boxes are
// not part of it, so toggling one does not mark the record modified.
QStringList TFrmSCJScountEdit::state() const {
    const timerate::Form f = form();
    return {f.date.toString(Qt::ISODate),
            f.orderNo,
            f.empCode,
            f.empName,
            f.dept,
            f.workType,
            f.unit,
            f.priceText,
            f.timeText,
            f.amountText,
            f.memo};
}

// Any text change since markUnmodified() counts as modified, including changes in spaces alone.
bool TFrmSCJScountEdit::isModified() const {
    return state() != m_unchanged;
}

void TFrmSCJScountEdit::markUnmodified() {
    m_unchanged = state();
}
