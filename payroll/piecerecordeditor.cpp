/*
 * A dialog for entering and editing one piece-rate production record: the date, order number,
 * employee, product process, type, specification, price and quantity, with the amount shown from
 * price and quantity. On Enter, codes typed into the employee or process box are looked up,
 * falling back to a picker. Choosing a process fills its name, product, unit and price. validate
 * lets piece::checkForSave complete and check the form and keeps the result for save, which writes
 * against the row read when editing began. In add mode the keep boxes decide which values carry
 * into the next record and where the focus starts.
 */
#include "piecerecordeditor.h"

#include "payrolltables.h"
#include "processpicker.h"
#include "recordeditorparts.h"

#include "core/dataservices.h"
#include "core/datetickedit.h"
#include "core/dberror.h"
#include "core/messages.h"
#include "core/numberformat.h"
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
#include <QToolButton>
#include <QVBoxLayout>

using prodedit::pickerButton;
using prodedit::readOnlyBox;
using prodedit::withButton;

namespace {

// Typed text is never added to the list, so the list stays the values read from the processes.
QComboBox *choiceBox(QWidget *parent, const char *name) {
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

// The distinct values of a column of the processes, for the type and specification boxes.
const char *const kDistinctSql = "select distinct %1 from wg_WorkingProduct where %1 <> ''";

} // namespace

// m_asRead starts as an empty row of the piece record table; loadRecord and each edit-mode save
// replace it.
TFrmSCJJcountEdit::TFrmSCJJcountEdit(QWidget *parent)
    : TEditDialog(QStringLiteral("员工计件数据编辑"), parent), m_asRead(pieceRecordTable()) {
    prodedit::RecordForm form(this, QStringLiteral("FrmSCJJcountEdit"));
    QWidget *b = body();
    QGridLayout *grid = form.grid;
    // Thin wrapper so the calls below read as column, label, widget and optional span.
    const auto add = [&form](int col, const QString &label, QWidget *w, int span = 1) {
        form.add(col, label, w, span);
    };
    // These widgets come from the shared record form; the members alias them so the rest of the
    // class reaches them by name.
    dtpDate = form.date;
    edtOrderNo = form.orderNo;
    m_emp = form.emp;
    edtEmpCode = m_emp->code;
    btnEmp = m_emp->button;
    edtEmpName = m_emp->name;
    edtDept = m_emp->dept;

    edtGxCode = new QLineEdit(b);
    edtGxCode->setObjectName(QStringLiteral("edtGxCode"));
    btnGx = pickerButton(b, "btnGx", QStringLiteral("选择产品工序"));
    edtGxName = readOnlyBox(b, "edtGxName");
    add(0, QStringLiteral("工序编码："), withButton(b, edtGxCode, btnGx));
    add(1, QStringLiteral("工序名称："), edtGxName);
    form.nextRow();
    edtGoodName = readOnlyBox(b, "edtGoodName");
    edtUnit = readOnlyBox(b, "edtUnit");
    add(0, QStringLiteral("产品名称："), edtGoodName);
    add(1, QStringLiteral("计量单位："), edtUnit);
    form.nextRow();
    cbbType = choiceBox(b, "cbbType");
    cbbSpec = choiceBox(b, "cbbSpec");
    add(0, QStringLiteral("类    型："), cbbType);
    add(1, QStringLiteral("规    格："), cbbSpec);
    form.nextRow();

    cePrice = new QLineEdit(b);
    cePrice->setObjectName(QStringLiteral("cePrice"));
    ceAmount = new QLineEdit(b);
    ceAmount->setObjectName(QStringLiteral("ceAmount"));
    for (QLineEdit *e : {cePrice, ceAmount})
        e->setAlignment(Qt::AlignRight);
    add(0, QStringLiteral("单    价："), cePrice);
    add(1, QStringLiteral("数    量："), ceAmount);
    form.nextRow();
    edtTotal = readOnlyBox(b, "edtTotal");
    edtTotal->setAlignment(Qt::AlignRight);
    add(0, QStringLiteral("金    额："), edtTotal);
    form.nextRow();
    memo = new QPlainTextEdit(b);
    memo->setObjectName(QStringLiteral("memo"));
    memo->setFixedHeight(memo->fontMetrics().lineSpacing() * 3 + 12);
    memo->setTabChangesFocus(true);
    add(0, QStringLiteral("备    注："), memo, 2);
    form.nextRow();
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    // Wide enough for sixteen digits in the widget's own font.
    for (QWidget *w : {static_cast<QWidget *>(edtOrderNo), static_cast<QWidget *>(edtEmpName),
                       static_cast<QWidget *>(edtGxName), static_cast<QWidget *>(cePrice)})
        w->setMinimumWidth(w->fontMetrics().horizontalAdvance(QStringLiteral("0000000000000000")));

    chkKeepOrder = new QCheckBox(QStringLiteral("生产单号"), b);
    chkKeepOrder->setObjectName(QStringLiteral("chkKeepOrder"));
    chkKeepEmp = new QCheckBox(QStringLiteral("员工姓名"), b);
    chkKeepEmp->setObjectName(QStringLiteral("chkKeepEmp"));
    chkKeepProcess = new QCheckBox(QStringLiteral("产品工序"), b);
    chkKeepProcess->setObjectName(QStringLiteral("chkKeepProcess"));
    chkKeepDate = new QCheckBox(QStringLiteral("生产日期"), b);
    chkKeepDate->setObjectName(QStringLiteral("chkKeepDate"));
    // Only the date is kept by default, so consecutive entries share a production date.
    chkKeepDate->setChecked(true);
    keepGroup = prodedit::keepGroup(b, {chkKeepOrder, chkKeepEmp, chkKeepProcess, chkKeepDate});
    for (QCheckBox *c : {chkKeepOrder, chkKeepEmp, chkKeepProcess, chkKeepDate})
        connect(c, &QCheckBox::toggled, this, [this] { updateKeptFocus(); });

    auto *outer = new QVBoxLayout(b);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(grid);
    outer->addWidget(keepGroup);
    outer->addStretch(1);

    // typing another code forgets the process found for the old one
    connect(edtGxCode, &QLineEdit::textEdited, this, [this] {
        m_processId = 0;
        edtGxName->clear();
        edtGoodName->clear();
        edtUnit->clear();
    });
    connect(cePrice, &QLineEdit::textChanged, this, [this] { updateTotal(); });
    connect(ceAmount, &QLineEdit::textChanged, this, [this] { updateTotal(); });
    connect(btnGx, &QToolButton::clicked, this, [this] { pickProcess(); });
    // the distinct types or 规格 of the processes, read each time the box is entered
    for (auto [combo, column] : {std::pair{cbbType, "F_type"}, std::pair{cbbSpec, "F_spec"}}) {
        // The column fills both %1 places, e.g. F_type gives "select distinct F_type from
        // wg_WorkingProduct where F_type <> ''".
        const QString sql = QString::fromLatin1(kDistinctSql).arg(QLatin1String(column));
        TdmData::FillComboOnFocus(combo, [sql] { return SqlPart().add(sql); });
    }
    // After saving an edited record it is read again, so the next save of this dialog compares
    // against the row as now stored.
    connect(this, &TEditDialog::recordSaved, this, [this](qint64 id) {
        if (!isAddMode())
            piece::loadRecord(id, &m_asRead);
    });
    resize(620, 420);
}

TFrmSCJJcountEdit::~TFrmSCJJcountEdit() = default;

// --- the form ----------------------------------------------------------------------------------

piece::Form TFrmSCJJcountEdit::form() const {
    piece::Form f;
    f.date = dtpDate->date();
    f.orderNo = edtOrderNo->text();
    f.empCode = edtEmpCode->text();
    f.empName = edtEmpName->text();
    f.dept = edtDept->text();
    f.processId = m_processId;
    f.gxCode = edtGxCode->text();
    f.processName = edtGxName->text();
    f.goodName = edtGoodName->text();
    f.type = cbbType->currentText();
    f.guige = cbbSpec->currentText();
    f.unit = edtUnit->text();
    f.priceText = cePrice->text();
    f.quantityText = ceAmount->text();
    f.memo = memo->toPlainText();
    return f;
}

void TFrmSCJJcountEdit::showForm(const piece::Form &f) {
    // A form without a valid date shows today; the date is always ticked.
    dtpDate->setDate(f.date.isValid() ? f.date : QDate::currentDate());
    dtpDate->setTicked(true);
    edtOrderNo->setText(f.orderNo);
    edtEmpCode->setText(f.empCode);
    edtEmpName->setText(f.empName);
    edtDept->setText(f.dept);
    m_processId = f.processId;
    edtGxCode->setText(f.gxCode);
    edtGxName->setText(f.processName);
    edtGoodName->setText(f.goodName);
    cbbType->setEditText(f.type);
    cbbSpec->setEditText(f.guige);
    edtUnit->setText(f.unit);
    cePrice->setText(f.priceText);
    ceAmount->setText(f.quantityText);
    memo->setPlainText(f.memo);
    updateTotal();
}

void TFrmSCJJcountEdit::showProcess(const piece::Process &p) {
    m_processId = p.id;
    edtGxCode->setText(p.gxCode.trimmed());
    edtGxName->setText(p.name.trimmed());
    edtGoodName->setText(p.goodName.trimmed());
    cbbType->setEditText(p.type.trimmed());
    cbbSpec->setEditText(p.guige.trimmed());
    edtUnit->setText(p.unit.trimmed());
    // All text is trimmed, and the price is shown with the session's price decimals.
    cePrice->setText(piece::editText(p.price, piece::fixedDecimals(session().FmtPrice)));
}

void TFrmSCJJcountEdit::updateTotal() {
    const std::optional<Money> price = Money::parse(cePrice->text());
    const std::optional<Money> quantity = Money::parse(ceAmount->text());
    // An unparsable or empty price or quantity leaves the amount blank rather than zero.
    if (!price || !quantity) {
        edtTotal->clear();
        return;
    }
    const Money amount = piece::amountOf(*quantity, *price);
    // The amount comes from piece::amountOf and is formatted with the session's total format.
    edtTotal->setText(FormatMoney(session().FmtTotal, amount));
}

// --- look-ups ----------------------------------------------------------------------------------

bool TFrmSCJJcountEdit::lookupEmployee() {
    return m_emp->lookup();
}

bool TFrmSCJJcountEdit::pickEmployee() {
    return m_emp->pick();
}

bool TFrmSCJJcountEdit::lookupProcess() {
    const QString code = edtGxCode->text().trimmed();
    piece::Process p;
    // An empty code skips the database. Both an empty code and a code that finds nothing open the
    // picker, while a failed read shows the error without it.
    const Db::Lookup::Status s = code.isEmpty() ? Db::Lookup::NoRow : piece::findProcessByCode(code, &p);
    if (s == Db::Lookup::Failed) {
        ShowDbError(QStringLiteral("读取工序资料失败，请检查数据连接！"), Db::lastError());
        return false;
    }
    if (s == Db::Lookup::Found) {
        showProcess(p);
        return true;
    }
    return pickProcess();
}

bool TFrmSCJJcountEdit::pickProcess() {
    // The picker opens on the current process; an id of 0 or less means nothing was chosen.
    const qint64 id = TDlggxXz::Execute(this, m_processId);
    if (id <= 0)
        return false;
    piece::Process p;
    const Db::Lookup::Status s = piece::findProcessById(id, &p);
    // Only a failed read shows an error; a process that no longer exists returns false silently.
    if (s == Db::Lookup::Failed)
        ShowDbError(QStringLiteral("读取工序资料失败，请检查数据连接！"), Db::lastError());
    if (s != Db::Lookup::Found)
        return false;
    showProcess(p);
    return true;
}

bool TFrmSCJJcountEdit::enterKey(QWidget *focus) {
    // a code that finds nothing keeps the focus in its box
    if (focus == edtEmpCode)
        return !lookupEmployee();
    if (focus == edtGxCode)
        return !lookupProcess();
    return false;
}

// --- add and edit ------------------------------------------------------------------------------

void TFrmSCJJcountEdit::loadRecord(qint64 id) {
    TableRow r(pieceRecordTable());
    if (!piece::loadRecord(id, &r)) {
        ShowDbError(QStringLiteral("读取计件记录失败，请检查数据连接！"), Db::lastError());
        return;
    }
    // The keep boxes only matter when adding, so edit mode hides them.
    keepGroup->hide(); // edit mode
    // Kept as read, so save can pass it to saveRecord.
    m_asRead = r;
    showForm(piece::formOf(r, piece::fixedDecimals(session().FmtPrice),
                           piece::fixedDecimals(session().FmtAmount)));
}

void TFrmSCJJcountEdit::clearForNew() {
    keepGroup->setVisible(isAddMode());
    // Unticked keep boxes clear their fields; quantity and memo are always cleared for the next
    // record.
    if (!chkKeepDate->isChecked())
        dtpDate->setDate(QDate::currentDate());
    dtpDate->setTicked(true);
    if (!chkKeepOrder->isChecked())
        edtOrderNo->clear();
    if (!chkKeepEmp->isChecked()) {
        m_emp->clear();
    }
    if (!chkKeepProcess->isChecked()) {
        m_processId = 0;
        for (QLineEdit *e : {edtGxCode, edtGxName, edtGoodName, edtUnit, cePrice})
            e->clear();
        cbbType->setEditText(QString());
        cbbSpec->setEditText(QString());
    }
    ceAmount->clear();
    memo->clear();
    updateTotal();
    // A new record has no row read to compare against.
    m_asRead = TableRow(pieceRecordTable());
    updateKeptFocus();
}

QList<prodedit::Kept> TFrmSCJJcountEdit::kept() const {
    // in the order of the form
    return {{chkKeepDate, {dtpDate->dateEdit()}},
            {chkKeepOrder, {edtOrderNo}},
            {chkKeepEmp, {edtEmpCode}},
            {chkKeepProcess, {edtGxCode, cbbType, cbbSpec, cePrice}}};
}

void TFrmSCJJcountEdit::updateKeptFocus() {
    prodedit::applyKeptFocus(isAddMode(), kept());
}

void TFrmSCJJcountEdit::focusFirstField() {
    // When editing, focus always starts on the date.
    if (!isAddMode()) {
        dtpDate->setFocus(Qt::OtherFocusReason);
        return;
    }
    QWidget *first = prodedit::firstUnkept(kept(), ceAmount);
    (first == dtpDate->dateEdit() ? static_cast<QWidget *>(dtpDate) : first)->setFocus(Qt::OtherFocusReason);
}

bool TFrmSCJJcountEdit::validate() {
    // The form goes by pointer so the check can fill in values from the registers; showCompleted
    // then displays them.
    piece::Form f = form();
    const piece::Check c = piece::checkForSave(&f);
    // what was filled in from the registers shows, also when a later check refuses the form
    showCompleted(f);
    if (!c.ok()) {
        if (c.dbFailed)
            ShowDbError(c.message, c.error);
        else
            ShowMess(c.message, MsgInfo);
        // Focus moves to the field the check names; a date problem or none leaves it on the date.
        QWidget *focus = dtpDate;
        switch (c.field) {
        case piece::Field::Employee:
            focus = edtEmpCode;
            break;
        case piece::Field::Process:
            focus = edtGxCode;
            break;
        case piece::Field::Price:
            focus = cePrice;
            break;
        case piece::Field::Quantity:
            focus = ceAmount;
            break;
        case piece::Field::Date:
        case piece::Field::None:
            break;
        }
        focus->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // A zero quantity passes the check but needs confirming; declining returns focus to the
    // quantity.
    if (c.quantity.isZero() &&
        ShowMess(QStringLiteral("数量为 0，计件金额也为 0。确定要保存这条计件记录吗？"), MsgQuestion) !=
            MsgYes) {
        ceAmount->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // The checked form and result are kept so save writes exactly what was validated, not the
    // widgets read again.
    m_saving = f;
    m_check = c;
    return true;
}

void TFrmSCJJcountEdit::showCompleted(const piece::Form &f) {
    edtEmpName->setText(f.empName);
    edtDept->setText(f.dept);
    // Process fields are filled only while no process name shows, so a process already on screen
    // is not overwritten.
    if (edtGxName->text().trimmed().isEmpty() && !f.processName.isEmpty()) {
        m_processId = f.processId;
        edtGxCode->setText(f.gxCode);
        edtGxName->setText(f.processName);
        edtGoodName->setText(f.goodName);
        cbbType->setEditText(f.type);
        cbbSpec->setEditText(f.guige);
        edtUnit->setText(f.unit);
        cePrice->setText(f.priceText);
    }
}

qint64 TFrmSCJJcountEdit::save(Transaction &) {
    TableRow r = piece::recordOf(m_saving, m_check, QDate::currentDate());
    // When editing, the row carries the current record's key; when adding it has none.
    if (!isAddMode())
        r.setKey(currentId());
    return piece::saveRecord(r, m_asRead);
}

QStringList TFrmSCJJcountEdit::state() const {
    const piece::Form f = form();
    // A snapshot of every field, compared whole, so a change to any field makes isModified true
    // until markUnmodified takes a new snapshot.
    return {f.date.toString(Qt::ISODate),
            f.orderNo,
            f.empCode,
            f.empName,
            f.dept,
            QString::number(f.processId),
            f.gxCode,
            f.processName,
            f.goodName,
            f.type,
            f.guige,
            f.unit,
            f.priceText,
            f.quantityText,
            f.memo};
}

bool TFrmSCJJcountEdit::isModified() const {
    return state() != m_unchanged;
}

void TFrmSCJJcountEdit::markUnmodified() {
    m_unchanged = state();
}
