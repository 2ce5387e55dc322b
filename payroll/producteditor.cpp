/*
 * Dialog for adding or editing one process record on top of TEditDialog. loadRecord fills the
 * boxes through goods::loadProcess and keeps the row as read in m_asRead. clearForNew prepares the
 * next addition. validate checks required boxes and the price, then defers to goods::checkProcess.
 * save adds or updates through goods and returns the id, or kSaveFailed or kSaveRefused. state()
 * snapshots every box as text; markUnmodified stores that snapshot and isModified compares against
 * it.
 */
#include "producteditor.h"

#include "productquery.h"

#include "core/dataservices.h"
#include "core/dbaccess.h"
#include "core/messages.h"
#include "core/numberformat.h"
#include "core/session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// Editable combo, limited to 50 characters, that never adds typed text to its list.
QComboBox *choiceBox(const char *name) {
    auto *c = new QComboBox;
    c->setObjectName(QLatin1String(name));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->lineEdit()->setMaxLength(50);
    return c;
}

QLineEdit *lineBox(const char *name) {
    auto *e = new QLineEdit;
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(50);
    return e;
}

} // namespace

TfrmGoodEdit::TfrmGoodEdit(QWidget *parent) : TEditDialog(QStringLiteral("产品工序"), parent) {
    setObjectName(QStringLiteral("frmGoodEdit"));
    edtgxCode = lineBox("edtgxCode");
    edtName = lineBox("edtName");
    cbbGoodName = choiceBox("cbbGoodName");
    cbbType = choiceBox("cbbType");
    cbbSpec = choiceBox("cbbSpec");
    cbbUnit = choiceBox("cbbUnit");
    edtPrice = new QLineEdit;
    edtPrice->setObjectName(QStringLiteral("edtPrice"));
    edtPrice->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    memMem = new QPlainTextEdit;
    memMem->setObjectName(QStringLiteral("memMem"));
    memMem->setTabChangesFocus(true);
    // Sized for four text lines plus 12 pixels. Tab leaves the memo instead of inserting a tab.
    memMem->setFixedHeight(memMem->fontMetrics().lineSpacing() * 4 + 12);
    cbUseFlag = new QCheckBox(QStringLiteral("使用否"));
    cbUseFlag->setObjectName(QStringLiteral("cbUseFlag"));
    cbUseFlag->setToolTip(
        QStringLiteral("不勾选表示该工序已停用：工序列表中不再显示，勾选“包含已停用”时才显示。"));

    auto *grid = new QGridLayout(body());
    grid->setHorizontalSpacing(8);
    // Places the label in grid column col*2 and the widget in col*2+1. For example, col 1 puts the
    // label in column 2 and the widget in column 3. The buddy lets the label's shortcut focus the
    // widget.
    const auto add = [grid](int row, int col, const QString &label, QWidget *w) {
        auto *l = new QLabel(label);
        l->setBuddy(w);
        grid->addWidget(l, row, col * 2);
        grid->addWidget(w, row, col * 2 + 1);
    };
    add(0, 0, QStringLiteral("工序编号："), edtgxCode);
    add(0, 1, QStringLiteral("工序名称："), edtName);
    add(1, 0, QStringLiteral("产品名称："), cbbGoodName);
    add(1, 1, QStringLiteral("类    型："), cbbType);
    add(2, 0, QStringLiteral("规    格："), cbbSpec);
    add(2, 1, QStringLiteral("计量单位："), cbbUnit);
    add(3, 0, QStringLiteral("单    价："), edtPrice);
    // The checkbox has no label and sits in the widget column of row 3.
    grid->addWidget(cbUseFlag, 3, 3);
    auto *memLabel = new QLabel(QStringLiteral("备注信息："));
    memLabel->setBuddy(memMem);
    grid->addWidget(memLabel, 4, 0, Qt::AlignTop);
    // The memo spans the three columns from 1 to 3, so it stretches across both halves.
    grid->addWidget(memMem, 4, 1, 1, 3);
    grid->setColumnMinimumWidth(1, 180);
    grid->setColumnMinimumWidth(3, 180);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    setTabOrder(edtgxCode, edtName);
    setTabOrder(edtName, cbbGoodName);
    setTabOrder(cbbGoodName, cbbType);
    setTabOrder(cbbType, cbbSpec);
    setTabOrder(cbbSpec, cbbUnit);
    setTabOrder(cbbUnit, edtPrice);
    setTabOrder(edtPrice, cbUseFlag);
    setTabOrder(cbUseFlag, memMem);

    const SqlPart names = goods::distinctValues(QStringLiteral("F_GoodName"));
    TdmData::FillCombo(names.sql, cbbGoodName, names.binds);
    cbbGoodName->setCurrentIndex(-1);
    // the values stored so far, filled when the box is entered
    for (auto [combo, column] :
         {std::pair{cbbType, "F_type"}, std::pair{cbbSpec, "F_spec"}, std::pair{cbbUnit, "F_unit"}}) {
        const QString c = QLatin1String(column);
        // Each lambda captures its own copy of the column name, and distinctValues runs only when
        // the box is filled.
        TdmData::FillComboOnFocus(combo, [c] { return goods::distinctValues(c); });
    }
    resize(560, sizeHint().height());
}

TfrmGoodEdit::~TfrmGoodEdit() = default;

// The name is kept for clearForNew. It shows at once only in add mode before any save, and is then
// marked unmodified so the prefilled name does not count as a user change.
void TfrmGoodEdit::setDefaultProduct(const QString &name) {
    m_defaultProduct = name;
    if (isAddMode() && saveCount() == 0) {
        cbbGoodName->setEditText(name);
        markUnmodified();
    }
}

// Keeps the exact text shown so price() can tell whether the user touched it.
void TfrmGoodEdit::showPrice(Money price) {
    m_shownPrice = FormatMoney(session().FmtPrice, price);
    edtPrice->setText(m_shownPrice);
}

// When editing, an untouched price returns the value as read, so a price whose formatted text
// differs from the stored value is not changed by re-parsing. In add mode, or after an edit, the
// text is parsed and any refusal goes to refusal.
std::optional<Money> TfrmGoodEdit::price(QString *refusal) const {
    if (!isAddMode() && edtPrice->text() == m_shownPrice)
        return m_asRead.price;
    return goods::parsePrice(edtPrice->text(), refusal);
}

goods::Process TfrmGoodEdit::formValues() const {
    goods::Process p;
    p.id = currentId();
    p.gxCode = edtgxCode->text();
    p.name = edtName->text();
    p.goodName = cbbGoodName->currentText();
    p.type = cbbType->currentText();
    p.guige = cbbSpec->currentText();
    p.unit = cbbUnit->currentText();
    // An unparsable price becomes a default Money here. validate refuses such text before save is
    // reached.
    p.price = price(nullptr).value_or(Money());
    p.mem = memMem->toPlainText();
    // The record stores "stopped", which is the reverse of the 使用否 box.
    p.stopped = !cbUseFlag->isChecked();
    return p.trimmed();
}

void TfrmGoodEdit::loadRecord(qint64 id) {
    goods::Process p;
    Db::clearLastError();
    // A failed load without a database error is reported as the process having vanished. The boxes
    // keep whatever they held.
    if (!goods::loadProcess(id, &p)) {
        ShowDbError(QStringLiteral("读取工序资料失败，请检查数据连接！"),
                    Db::lastError().isError()
                        ? Db::lastError()
                        : DbError::make(DbError::Vanished, QStringLiteral("这道工序已被其他用户删除。")));
        return;
    }
    m_asRead = p;
    edtgxCode->setText(p.gxCode);
    // The code cannot be changed on an existing process.
    edtgxCode->setReadOnly(true);
    edtName->setText(p.name);
    cbbGoodName->setEditText(p.goodName);
    cbbType->setEditText(p.type);
    cbbSpec->setEditText(p.guige);
    cbbUnit->setEditText(p.unit);
    showPrice(p.price);
    memMem->setPlainText(p.mem);
    cbUseFlag->setChecked(!p.stopped);
}

void TfrmGoodEdit::clearForNew() {
    m_asRead = goods::Process();
    edtgxCode->setReadOnly(false);
    edtgxCode->clear();
    edtName->clear();
    edtPrice->clear();
    m_shownPrice.clear();
    memMem->clear();
    cbUseFlag->setChecked(true);
    // the next process of the same product keeps its product, type, specification and unit
    if (saveCount() > 0)
        return;
    // For the first new process, the product is the default one and type, specification and unit
    // start blank.
    cbbGoodName->setEditText(m_defaultProduct);
    for (QComboBox *c : {cbbType, cbbSpec, cbbUnit})
        c->setEditText(QString());
}

// Checks run in this order: code, product, price text, then goods::checkProcess. checkProcess gets
// the as-read row only when editing. A refusal focuses its box, and a line edit also has its text
// selected.
bool TfrmGoodEdit::validate() {
    const auto refuse = [](const QString &text, int kind, QWidget *focus) {
        ShowMess(text, kind);
        focus->setFocus(Qt::OtherFocusReason);
        if (auto *e = qobject_cast<QLineEdit *>(focus))
            e->selectAll();
        return false;
    };
    if (edtgxCode->text().trimmed().isEmpty())
        return refuse(QStringLiteral("当前工序编码不能为空！"), MsgInfo, edtgxCode);
    if (cbbGoodName->currentText().trimmed().isEmpty())
        return refuse(QStringLiteral("当前产品名称不能为空！"), MsgInfo, cbbGoodName);
    QString why;
    if (!price(&why))
        return refuse(why, MsgInfo, edtPrice);
    const goods::Refusal r = goods::checkProcess(formValues(), isAddMode() ? nullptr : &m_asRead);
    if (!r.refused())
        return true;
    // A refusal naming the product or price focuses that box. Any other field focuses the code
    // box.
    QWidget *focus = r.field == goods::Field::GoodName ? static_cast<QWidget *>(cbbGoodName)
                     : r.field == goods::Field::Price  ? static_cast<QWidget *>(edtPrice)
                                                       : static_cast<QWidget *>(edtgxCode);
    return refuse(r.text, r.kind, focus);
}

qint64 TfrmGoodEdit::save(Transaction &) {
    const goods::Process p = formValues();
    goods::Refusal r;
    if (isAddMode()) {
        const qint64 id = goods::addProcess(p, &r);
        if (id > 0)
            return id;
    } else {
        if (goods::updateProcess(p, m_asRead, &r)) {
            // Re-reading after an update makes the next edit compare against the saved values.
            goods::loadProcess(currentId(), &m_asRead);
            return currentId();
        }
    }
    // With no refusal, the failure is reported as kSaveFailed without a message here. A refusal is
    // shown and reported as kSaveRefused.
    if (!r.refused())
        return kSaveFailed;
    ShowMess(r.text, r.kind);
    return kSaveRefused;
}

// Nine strings in box order, with the checkbox as "1" or "0". Any difference from the snapshot
// counts as a change.
QStringList TfrmGoodEdit::state() const {
    return {edtgxCode->text(),
            edtName->text(),
            cbbGoodName->currentText(),
            cbbType->currentText(),
            cbbSpec->currentText(),
            cbbUnit->currentText(),
            edtPrice->text(),
            memMem->toPlainText(),
            cbUseFlag->isChecked() ? QStringLiteral("1") : QStringLiteral("0")};
}

bool TfrmGoodEdit::isModified() const {
    return state() != m_unchanged;
}

void TfrmGoodEdit::markUnmodified() {
    m_unchanged = state();
}
