/*
 * Edits one record of an allowance or deduction kind, building its form from the EnterKind it is
 * given. loadRecord fills the fields and keeps the row as read in m_asRead, while clearForNew
 * empties both. validate checks the input and then the booking; save writes through insertRecord,
 * or through updateRecord, which is given m_asRead. The employee name is filled only from the
 * register: by Enter in the code box, by the picker, or during validation. isModified compares a
 * text snapshot of every field with the one markUnmodified last took.
 */
#include "deductioneditor.h"

#include "payrolltables.h"
#include "piecerecords.h"

#include "core/dataservices.h"
#include "core/datetickedit.h"
#include "core/dbaccess.h"
#include "core/dberror.h"
#include "core/messages.h"
#include "core/session.h"
#include "personnel/employeepicker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

using namespace enterrecords;

TFrmEnterEdit::TFrmEnterEdit(const EnterKind &kind, QWidget *parent)
    : TEditDialog(kind.editorCaption, parent), m_kind(&kind), m_asRead(enterRecordTable()) {
    // A negative operFlag marks the deduction editor; any other value marks the allowance editor.
    setObjectName(kind.operFlag < 0 ? QStringLiteral("TFrmEnterOutEdit") : QStringLiteral("TfrmEnterInEdit"));
    okButton()->setText(QStringLiteral("保存(&S)"));
    cancelButton()->setText(QStringLiteral("取消(&C)"));
    continuousBox()->setText(QStringLiteral("连续增加"));
    continuousBox()->setChecked(false); // each new record closes the editor unless ticked

    QWidget *b = body();
    auto *grid = new QGridLayout(b);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    int row = 0;
    // Each call puts a label and its field on the next grid row, and the label's buddy passes its
    // mnemonic on to the field.
    const auto add = [&](const QString &label, QWidget *w) {
        auto *l = new QLabel(label, b);
        l->setBuddy(w);
        grid->addWidget(l, row, 0);
        grid->addWidget(w, row, 1);
        ++row;
    };

    edtCode = new QLineEdit(b);
    edtCode->setObjectName(QStringLiteral("edtCode"));
    btnEmp = new QToolButton(b);
    btnEmp->setObjectName(QStringLiteral("btnEmp"));
    btnEmp->setText(QStringLiteral("..."));
    btnEmp->setToolTip(QStringLiteral("选择员工"));
    // The button takes no focus, so Tab moves from the code box straight to the next field.
    btnEmp->setFocusPolicy(Qt::NoFocus);
    auto *codeRow = new QWidget(b);
    auto *codeLayout = new QHBoxLayout(codeRow);
    codeLayout->setContentsMargins(0, 0, 0, 0);
    codeLayout->setSpacing(2);
    codeLayout->addWidget(edtCode, 1);
    codeLayout->addWidget(btnEmp);
    add(QStringLiteral("员工工号："), codeRow);

    edtName = new QLineEdit(b);
    edtName->setObjectName(QStringLiteral("edtName"));
    // The name is read-only and outside the Tab order, because it comes only from the register.
    edtName->setReadOnly(true);
    edtName->setFocusPolicy(Qt::ClickFocus);
    add(QStringLiteral("员工姓名："), edtName);

    cbbItem = new QComboBox(b);
    cbbItem->setObjectName(QStringLiteral("cbbItem"));
    cbbItem->setEditable(true);
    // NoInsert keeps typed text out of the list of items.
    cbbItem->setInsertPolicy(QComboBox::NoInsert);
    add(QStringLiteral("项目名称："), cbbItem);
    cbbType = new QComboBox(b);
    cbbType->setObjectName(QStringLiteral("cbbType"));
    cbbType->setEditable(true);
    cbbType->setInsertPolicy(QComboBox::NoInsert);
    // Type names are read again each time the box gets focus.
    TdmData::FillComboOnFocus(cbbType, [this] { return typeNamesQuery(*m_kind); });
    add(QStringLiteral("项目类型："), cbbType);

    edtPrice = new QLineEdit(b);
    edtPrice->setObjectName(QStringLiteral("edtPrice"));
    edtPrice->setAlignment(Qt::AlignRight);
    add(QStringLiteral("金    额："), edtPrice);
    dtpDate = new TDateTickEdit(b);
    dtpDate->setObjectName(QStringLiteral("dtpDate"));
    dtpDate->setDate(QDate::currentDate());
    dtpDate->tickBox()->hide(); // a record always has its date
    add(QStringLiteral("日    期："), dtpDate);
    edtMaker = new QLineEdit(b);
    edtMaker->setObjectName(QStringLiteral("edtMaker"));
    add(QStringLiteral("负 责 人："), edtMaker);
    memo = new QPlainTextEdit(b);
    memo->setObjectName(QStringLiteral("memo"));
    // Sets the height to three lines of text plus a fixed margin.
    memo->setFixedHeight(memo->fontMetrics().lineSpacing() * 3 + 12);
    // Tab leaves the memo instead of inserting a tab character.
    memo->setTabChangesFocus(true);
    add(kind.remarksLabel, memo);
    grid->setColumnStretch(1, 1);
    // The stretch row below the last field keeps the fields at the top when the dialog grows.
    grid->setRowStretch(row, 1);

    // typing another code forgets the employee found for the old one
    connect(edtCode, &QLineEdit::textEdited, this, [this] { edtName->clear(); });
    connect(btnEmp, &QToolButton::clicked, this, [this] { pickEmployee(); });
    // After an edit is saved, the record is read again into m_asRead. A further save from the same
    // dialog then compares against the row it just wrote, not the one first loaded.
    connect(this, &TEditDialog::recordSaved, this, [this](qint64 id) {
        if (!isAddMode())
            enterrecords::loadRecord(id, &m_asRead);
    });
    resize(420, 330);
}

TFrmEnterEdit::~TFrmEnterEdit() = default;

void TFrmEnterEdit::showEvent(QShowEvent *event) {
    // the in-use items of the kind's range, read when the editor shows
    const QString text = cbbItem->currentText();
    const SqlPart q = itemNamesQuery(*m_kind);
    TdmData::FillCombo(q.sql, cbbItem, q.binds);
    // FillCombo replaces the items and the edit text, so the text that was typed or loaded before
    // is put back.
    cbbItem->setEditText(text);
    TEditDialog::showEvent(event);
}

EnterInput TFrmEnterEdit::input() const {
    EnterInput in;
    in.code = edtCode->text();
    in.name = edtName->text();
    in.itemName = cbbItem->currentText();
    in.type = cbbType->currentText();
    in.amount = edtPrice->text();
    in.makeDate = dtpDate->date();
    in.maker = edtMaker->text();
    in.mem = memo->toPlainText();
    return in;
}

bool TFrmEnterEdit::showEmployee(const QString &code) {
    piece::Employee e;
    const Db::Lookup::Status s = piece::findEmployee(code, &e);
    // A failed read shows an error; an unknown code returns false without any message.
    if (s == Db::Lookup::Failed)
        ShowDbError(QStringLiteral("读取员工资料失败，请检查数据连接！"), Db::lastError());
    if (s != Db::Lookup::Found)
        return false;
    edtCode->setText(e.code.trimmed());
    edtName->setText(e.name.trimmed());
    return true;
}

bool TFrmEnterEdit::lookupEmployee() {
    const QString code = edtCode->text().trimmed();
    piece::Employee e;
    // A blank code is not looked up and goes straight to the picker.
    const Db::Lookup::Status s = code.isEmpty() ? Db::Lookup::NoRow : piece::findEmployee(code, &e);
    if (s == Db::Lookup::Failed) {
        ShowDbError(QStringLiteral("读取员工资料失败，请检查数据连接！"), Db::lastError());
        return false;
    }
    if (s == Db::Lookup::Found) {
        edtCode->setText(e.code.trimmed());
        edtName->setText(e.name.trimmed());
        return true;
    }
    return pickEmployee();
}

bool TFrmEnterEdit::pickEmployee() {
    // the selection dialog gives the typed code back when it is cancelled
    const QString picked = SelectEmployee(this, edtCode->text().trimmed()).trimmed();
    // A cancelled picker gives back the typed code, which is looked up again. If it is still
    // unknown, the result is false and the fields stay as they were.
    return !picked.isEmpty() && showEmployee(picked);
}

bool TFrmEnterEdit::enterKey(QWidget *focus) {
    // a code that finds nothing keeps the focus in its box
    if (focus == edtCode)
        return !lookupEmployee();
    return false;
}

void TFrmEnterEdit::loadRecord(qint64 id) {
    TableRow r(enterRecordTable());
    // On failure the form keeps its previous content and m_asRead is not replaced.
    if (!enterrecords::loadRecord(id, &r)) {
        ShowDbError(QStringLiteral("读取记录失败，请检查数据连接！"), Db::lastError());
        return;
    }
    m_asRead = r;
    edtCode->setText(r.text(QStringLiteral("F_Code")));
    edtName->setText(r.text(QStringLiteral("F_Name")));
    cbbItem->setEditText(r.text(QStringLiteral("F_ItemName")));
    cbbType->setEditText(r.text(QStringLiteral("F_Type")));
    const std::optional<Money> price = Money::fromVariant(r.value(QStringLiteral("F_Price")));
    // A missing price leaves the box empty; otherwise the number of decimals follows the session's
    // price format.
    edtPrice->setText(price ? piece::editText(*price, piece::fixedDecimals(session().FmtPrice)) : QString());
    dtpDate->setDate(r.date(QStringLiteral("F_MakeDate")));
    dtpDate->setTicked(true);
    edtMaker->setText(r.text(QStringLiteral("F_Maker")));
    memo->setPlainText(r.text(QStringLiteral("F_Mem")));
}

void TFrmEnterEdit::clearForNew() {
    for (QLineEdit *e : {edtCode, edtName, edtPrice, edtMaker})
        e->clear();
    cbbItem->setEditText(QString());
    cbbType->setEditText(QString());
    dtpDate->setDate(QDate::currentDate());
    dtpDate->setTicked(true);
    memo->clear();
    // Starts a fresh empty row, so a new record is not compared with the one edited before.
    m_asRead = TableRow(enterRecordTable());
}

void TFrmEnterEdit::focusFirstField() {
    edtCode->setFocus(Qt::OtherFocusReason);
}

bool TFrmEnterEdit::validate() {
    // Blank or faulty fields are caught first. Only a complete input goes on to checkBooking,
    // which also returns the employee's name from the register.
    std::optional<EnterProblem> p = checkInput(input());
    QString name;
    if (!p)
        p = checkBooking(*m_kind, input(), &name);
    if (!p) {
        // a code typed without Enter still takes the register's name
        edtName->setText(name);
        return true;
    }
    ShowMess(p->message, MsgInfo);
    // The code box is the fallback and takes focus for EnterField::Code.
    QWidget *focus = edtCode;
    switch (p->field) {
    case EnterField::Code:
        break;
    case EnterField::Item:
        focus = cbbItem;
        break;
    case EnterField::Amount:
        focus = edtPrice;
        break;
    case EnterField::Date:
        focus = dtpDate;
        break;
    }
    focus->setFocus(Qt::OtherFocusReason);
    return false;
}

qint64 TFrmEnterEdit::save(Transaction &) {
    // Today's date and the operator's name go with both an insert and an update.
    const QDate today = QDate::currentDate();
    if (isAddMode()) {
        const QVariant key = insertRecord(*m_kind, input(), session().CurOperName, today);
        // An invalid key from insertRecord means nothing was written.
        return key.isValid() ? key.toLongLong() : kSaveFailed;
    }
    // Any outcome of updateRecord other than Updated counts as a failed save.
    return updateRecord(*m_kind, input(), m_asRead, session().CurOperName, today) == UpdateOutcome::Updated
               ? currentId()
               : kSaveFailed;
}

QStringList TFrmEnterEdit::state() const {
    const EnterInput in = input();
    // The date is compared as ISO text, so changing only the date marks the form as modified.
    return {in.code,  in.name, in.itemName, in.type, in.amount, in.makeDate.toString(Qt::ISODate),
            in.maker, in.mem};
}

bool TFrmEnterEdit::isModified() const {
    return state() != m_unchanged;
}

void TFrmEnterEdit::markUnmodified() {
    m_unchanged = state();
}
