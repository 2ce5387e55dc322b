/*
 * Provides the editor for one T_GZtype row and plugs into TEditDialog through its overridden
 * hooks. loadRecord or clearForNew fills the four fields and sets m_asRead, the row as read, which
 * saveRecord later uses as the baseline for its unchanged-row check. validate runs
 * worktype::checkForSave and keeps the form and the check in m_saving and m_check, so validate
 * must run before save. isModified compares the fields' current texts with the snapshot that
 * markUnmodified took.
 */
#include "worktypeeditor.h"

#include "payrolltables.h"
#include "recordlistquery.h"

#include "core/dberror.h"
#include "core/messages.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// The price shows two to four decimals.
constexpr int kPriceDecimals = 2;

} // namespace

TfrmGZtypeEdit::TfrmGZtypeEdit(QWidget *parent)
    : TEditDialog(QStringLiteral("员工工种"), parent), m_asRead(workTypeTable()) {
    setObjectName(QStringLiteral("frmGZtypeEdit"));
    QWidget *b = body();
    auto *form = new QFormLayout(b);
    form->setContentsMargins(0, 0, 0, 0);
    edtName = new QLineEdit(b);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setMaxLength(50);
    cePrice = new QLineEdit(b);
    cePrice->setObjectName(QStringLiteral("cePrice"));
    cePrice->setAlignment(Qt::AlignRight);
    edtUnit = new QLineEdit(b);
    edtUnit->setObjectName(QStringLiteral("edtUnit"));
    edtUnit->setMaxLength(50);
    edtUnit->setPlaceholderText(QStringLiteral("例如：小时、天"));
    memo = new QPlainTextEdit(b);
    memo->setObjectName(QStringLiteral("memo"));
    memo->setTabChangesFocus(true);
    // Three text lines plus 12 pixels for frame and margins.
    memo->setFixedHeight(memo->fontMetrics().lineSpacing() * 3 + 12);
    form->addRow(QStringLiteral("工    种："), edtName);
    form->addRow(QStringLiteral("计时单价："), cePrice);
    form->addRow(QStringLiteral("时间单位："), edtUnit);
    form->addRow(QStringLiteral("备    注："), memo);
    edtName->setMinimumWidth(
        edtName->fontMetrics().horizontalAdvance(QStringLiteral("0000000000000000000000")));
    // Only a price that parses and is valid is rewritten. Unparsable text stays as typed so that
    // validate can refuse it. For example, "12.5" comes back with at least two decimals.
    connect(cePrice, &QLineEdit::editingFinished, this, [this] {
        // the price shows at least two decimals once typed
        const std::optional<Money> m = Money::parse(cePrice->text());
        if (m && m->isValid())
            cePrice->setText(prodlist::editText(*m, kPriceDecimals));
    });
    // After an edit is saved, the stored row is read again into m_asRead, so a second save from
    // the same dialog compares against what is now stored. Add mode skips the re-read.
    connect(this, &TEditDialog::recordSaved, this, [this](qint64 id) {
        if (!isAddMode())
            worktype::loadRecord(id, &m_asRead);
    });
}

worktype::Form TfrmGZtypeEdit::form() const {
    return worktype::Form{edtName->text(), cePrice->text(), edtUnit->text(), memo->toPlainText()};
}

void TfrmGZtypeEdit::loadRecord(qint64 id) {
    setWindowTitle(QStringLiteral("员工工种 - 编辑"));
    TableRow r(workTypeTable());
    // On failure the fields keep their previous texts and m_asRead is not replaced.
    if (!worktype::loadRecord(id, &r)) {
        ShowDbError(QStringLiteral("读取工种资料失败，请检查数据连接！"), Db::lastError());
        return;
    }
    m_asRead = r;
    const worktype::Form f = worktype::formOf(r, kPriceDecimals);
    edtName->setText(f.name);
    cePrice->setText(f.priceText);
    edtUnit->setText(f.unit);
    memo->setPlainText(f.memo);
}

void TfrmGZtypeEdit::clearForNew() {
    setWindowTitle(QStringLiteral("员工工种 - 编辑"));
    m_asRead = TableRow(workTypeTable());
    edtName->clear();
    cePrice->clear();
    edtUnit->clear();
    memo->clear();
}

bool TfrmGZtypeEdit::validate() {
    const worktype::Form f = form();
    // In add mode -1 is passed, so any stored row with that name counts as a duplicate. When
    // editing, the current id lets the row keep its own name.
    const worktype::Check c = worktype::checkForSave(f, isAddMode() ? -1 : currentId());
    if (!c.ok()) {
        if (c.dbFailed)
            ShowDbError(c.message, c.error);
        else
            ShowMess(c.message, MsgInfo);
        (c.field == worktype::Field::Price ? cePrice : edtName)->setFocus(Qt::OtherFocusReason);
        return false;
    }
    m_saving = f;
    m_check = c;
    return true;
}

qint64 TfrmGZtypeEdit::save(Transaction &) {
    TableRow r = worktype::recordOf(m_saving, m_check);
    // With a key set, saveRecord writes over the stored row; without one, the row is inserted.
    if (!isAddMode())
        r.setKey(currentId());
    return worktype::saveRecord(r, m_asRead);
}

QStringList TfrmGZtypeEdit::state() const {
    const worktype::Form f = form();
    return {f.name, f.priceText, f.unit, f.memo};
}

bool TfrmGZtypeEdit::isModified() const {
    // The texts are compared exactly, so retyping the same value counts as unchanged while added
    // spaces count as a change.
    return state() != m_unchanged;
}

void TfrmGZtypeEdit::markUnmodified() {
    m_unchanged = state();
}
