/*
 * Edits the company's insurance kinds, the monthly basic deduction and the annual bracket table in
 * one modal dialog. execute() reads the stored settings and showSettings() puts them into two
 * tables and a line edit. The save button runs save(), which turns the widgets back into
 * TaxSettings through edited(), checks them with TaxSettings::problem() and compares which
 * wage-item formulas compile before and after the change. Only then does it write them with
 * saveTaxSettings(). m_shown holds the settings as read or last saved and is the "before" side of
 * that comparison. The dialog closes only when save() returns true; otherwise it stays open with
 * the tables as edited.
 */
#include "taxsettingswindow.h"

#include "formulaset.h"
#include "recordlistquery.h"

#include "core/messages.h"
#include "core/notice.h"
#include "core/waitcursor.h"
#include "core/windowplacement.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Column indices of the kinds table; they must follow the header order given to makeTable in the
// constructor, because edited() reads cells by these indices and names a column in its messages by
// the header at the same index.
enum KindColumn { KName, KEmployee, KEmployer, KLower, KUpper, KRounding, KUp, KFund, KColumns };
// BColumns is the number of bracket columns; addBracketRow loops up to it to right-align every
// cell.
enum BracketColumn { BUpTo, BRate, BQuick, BColumns };

// The index of each entry equals the number of places, so addKindRow sets the combo's index from
// places and edited() reads places back as the current index.
const char *const kRoundings[] = {"到元", "到角", "到分"}; // by places 0, 1, 2

// An amount as a clerk types it: "36000", "0.5".
QString plain(Money m) {
    return prodlist::editText(m, 0);
}

// Leaves out Qt::ItemIsEditable, so a click only toggles the check and the cell has no text to
// type; edited() reads checkState() only.
QTableWidgetItem *checkItem(bool on) {
    auto *item = new QTableWidgetItem;
    item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    return item;
}

// Starts with no rows and one column per header. Whole-row selection makes the current row the one
// the clerk picked, which is the row the remove buttons delete.
QTableWidget *makeTable(const QStringList &headers, QWidget *parent) {
    auto *t = new QTableWidget(0, int(headers.size()), parent);
    t->setHorizontalHeaderLabels(headers);
    t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 10);
    t->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    t->horizontalHeader()->setStretchLastSection(true);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    return t;
}

} // namespace

TfrmTaxSettings::TfrmTaxSettings(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfrmTaxSettings"));
    setWindowTitle(QStringLiteral("社保与个税设置"));
    auto *outer = new QVBoxLayout(this);

    auto *kindsBox = new QGroupBox(
        QStringLiteral("社会保险与住房公积金（比例按百分数填写，基数上下限填 0 表示不限）"), this);
    auto *kindsLayout = new QVBoxLayout(kindsBox);
    m_kinds = makeTable({QStringLiteral("险种"), QStringLiteral("个人比例%"), QStringLiteral("单位比例%"),
                         QStringLiteral("基数下限"), QStringLiteral("基数上限"), QStringLiteral("取整"),
                         QStringLiteral("见零进位"), QStringLiteral("按公积金基数")},
                        kindsBox);
    m_kinds->setObjectName(QStringLiteral("tblKinds"));
    kindsLayout->addWidget(m_kinds);
    auto *kindButtons = new QHBoxLayout;
    auto *addKind = new QPushButton(QStringLiteral("增加险种"), kindsBox);
    auto *removeKind = new QPushButton(QStringLiteral("删除险种"), kindsBox);
    addKind->setObjectName(QStringLiteral("btnAddKind"));
    removeKind->setObjectName(QStringLiteral("btnRemoveKind"));
    kindButtons->addWidget(addKind);
    kindButtons->addWidget(removeKind);
    kindButtons->addStretch(1);
    kindsLayout->addLayout(kindButtons);
    outer->addWidget(kindsBox);

    auto *taxBox = new QGroupBox(QStringLiteral("个人所得税（累计预扣法）"), this);
    auto *taxLayout = new QVBoxLayout(taxBox);
    auto *basicRow = new QFormLayout;
    m_basic = new QLineEdit(taxBox);
    m_basic->setObjectName(QStringLiteral("edtBasicDeduction"));
    m_basic->setMaximumWidth(m_basic->fontMetrics().horizontalAdvance(QStringLiteral("000,000.00")) + 16);
    basicRow->addRow(QStringLiteral("每月基本减除费用："), m_basic);
    taxLayout->addLayout(basicRow);
    taxLayout->addWidget(new QLabel(
        QStringLiteral("年度税率表（累计应纳税所得额上限按升序，最后一级上限填 0 表示以上）："), taxBox));
    m_brackets = makeTable(
        {QStringLiteral("累计应纳税所得额上限"), QStringLiteral("税率%"), QStringLiteral("速算扣除数")},
        taxBox);
    m_brackets->setObjectName(QStringLiteral("tblBrackets"));
    taxLayout->addWidget(m_brackets);
    auto *bracketButtons = new QHBoxLayout;
    auto *addBracket = new QPushButton(QStringLiteral("增加一级"), taxBox);
    auto *removeBracket = new QPushButton(QStringLiteral("删除一级"), taxBox);
    auto *restore = new QPushButton(QStringLiteral("恢复2019年税率表"), taxBox);
    addBracket->setObjectName(QStringLiteral("btnAddBracket"));
    removeBracket->setObjectName(QStringLiteral("btnRemoveBracket"));
    restore->setObjectName(QStringLiteral("btnRestoreBrackets"));
    bracketButtons->addWidget(addBracket);
    bracketButtons->addWidget(removeBracket);
    bracketButtons->addWidget(restore);
    bracketButtons->addStretch(1);
    taxLayout->addLayout(bracketButtons);
    outer->addWidget(taxBox);

    auto *note = new QLabel(
        QStringLiteral("工资项目的公式用 rate('养老')、sibase()、fundbase()、siround('养老', 数值)、"
                       "basicytd() 和 taxytd(数值) 读取这里的设置；修改后请重新计算未发放月份的工资表。"),
        this);
    note->setWordWrap(true);
    outer->addWidget(note);

    auto *buttons = new QDialogButtonBox(this);
    auto *ok = buttons->addButton(QStringLiteral("保存"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnSave"));
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    outer->addWidget(buttons);

    // Without auto-default, Enter pressed after clicking one of these buttons does not press it
    // again; Enter reaches the dialog's default button instead.
    for (QPushButton *b : {addKind, removeKind, addBracket, removeBracket, restore})
        b->setAutoDefault(false);
    // A new kind starts from a default InsuranceKind: no name, places 2 (到分) and both boxes
    // unchecked. The name cell opens for typing at once, because problem() refuses a kind without
    // a name.
    connect(addKind, &QPushButton::clicked, this, [this] {
        addKindRow(InsuranceKind{});
        m_kinds->setCurrentCell(m_kinds->rowCount() - 1, KName);
        m_kinds->editItem(m_kinds->item(m_kinds->rowCount() - 1, KName));
    });
    // currentRow() is -1 when no row is current, and then nothing is removed.
    connect(removeKind, &QPushButton::clicked, this, [this] {
        if (m_kinds->currentRow() >= 0)
            m_kinds->removeRow(m_kinds->currentRow());
    });
    // A new bracket has an upper limit of 0, which marks it as the open last bracket, so problem()
    // refuses it unless it ends the table.
    connect(addBracket, &QPushButton::clicked, this, [this] {
        addBracketRow(TaxBracket{});
        m_brackets->setCurrentCell(m_brackets->rowCount() - 1, BUpTo);
    });
    connect(removeBracket, &QPushButton::clicked, this, [this] {
        if (m_brackets->currentRow() >= 0)
            m_brackets->removeRow(m_brackets->currentRow());
    });
    // Replaces only the bracket rows; the kinds and the basic deduction stay as edited, and
    // nothing reaches the database until save().
    connect(restore, &QPushButton::clicked, this, [this] {
        m_brackets->setRowCount(0);
        for (const TaxBracket &b : TaxSettings::delivered().brackets)
            addBracketRow(b);
    });
    // When save() fails or the clerk declines the warning, the dialog stays open with the edits
    // intact.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (save())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(760, 640);
}

// Appends one row. Rounding is a combo set as a cell widget rather than an item, so edited() has
// to fetch it with cellWidget(). Places are clamped to 0–2 for display: a stored 3 shows as 到分,
// and -1 shows as 到元.
void TfrmTaxSettings::addKindRow(const InsuranceKind &kind) {
    const int row = m_kinds->rowCount();
    m_kinds->insertRow(row);
    m_kinds->setItem(row, KName, new QTableWidgetItem(kind.name));
    m_kinds->setItem(row, KEmployee, new QTableWidgetItem(plain(kind.employeeRate)));
    m_kinds->setItem(row, KEmployer, new QTableWidgetItem(plain(kind.employerRate)));
    m_kinds->setItem(row, KLower, new QTableWidgetItem(plain(kind.lower)));
    m_kinds->setItem(row, KUpper, new QTableWidgetItem(plain(kind.upper)));
    auto *rounding = new QComboBox(m_kinds);
    for (const char *r : kRoundings)
        rounding->addItem(QString::fromUtf8(r));
    rounding->setCurrentIndex(std::clamp(kind.places, 0, 2));
    m_kinds->setCellWidget(row, KRounding, rounding);
    m_kinds->setItem(row, KUp, checkItem(kind.roundUp));
    m_kinds->setItem(row, KFund, checkItem(kind.fundBase));
    for (int c : {KEmployee, KEmployer, KLower, KUpper})
        m_kinds->item(row, c)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void TfrmTaxSettings::addBracketRow(const TaxBracket &bracket) {
    const int row = m_brackets->rowCount();
    m_brackets->insertRow(row);
    m_brackets->setItem(row, BUpTo, new QTableWidgetItem(plain(bracket.upTo)));
    m_brackets->setItem(row, BRate, new QTableWidgetItem(plain(bracket.rate)));
    m_brackets->setItem(row, BQuick, new QTableWidgetItem(plain(bracket.quick)));
    for (int c = 0; c < BColumns; ++c)
        m_brackets->item(row, c)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

// m_shown is stored before the tables are filled, because save() builds its "before" formula set
// from it. setRowCount(0) drops earlier rows, so a second call replaces the rows rather than
// appending to them.
void TfrmTaxSettings::showSettings(const TaxSettings &settings) {
    m_shown = settings;
    m_kinds->setRowCount(0);
    for (const InsuranceKind &k : settings.kinds)
        addKindRow(k);
    m_brackets->setRowCount(0);
    for (const TaxBracket &b : settings.brackets)
        addBracketRow(b);
    m_basic->setText(plain(settings.basicDeduction));
}

// Reads every kind row, then every bracket row, then the basic deduction, and stops at the first
// text that is not a number. Rates, limits and order are not checked here; problem() does that in
// save().
std::optional<TaxSettings> TfrmTaxSettings::edited(QString *problem) const {
    TaxSettings s;
    // An empty or missing cell yields a default Money instead of a problem. The message names the
    // row and the column header, for example: 险种“养老”的“个人比例%”不是数字：abc。
    const auto amount = [&](QTableWidget *table, int row, int column, const QString &where,
                            Money *out) -> bool {
        const QTableWidgetItem *item = table->item(row, column);
        const QString text = item ? item->text().trimmed() : QString();
        const std::optional<Money> m = text.isEmpty() ? Money() : Money::parse(text);
        if (!m) {
            *problem = QStringLiteral("%1的“%2”不是数字：%3。")
                           .arg(where, table->horizontalHeaderItem(column)->text(), text);
            return false;
        }
        *out = *m;
        return true;
    };
    for (int r = 0; r < m_kinds->rowCount(); ++r) {
        InsuranceKind k;
        const QTableWidgetItem *name = m_kinds->item(r, KName);
        k.name = name ? name->text().trimmed() : QString();
        // An unnamed row is named by its position, so the third row without a name becomes
        // "第3个险种".
        const QString where = k.name.isEmpty() ? QStringLiteral("第%1个险种").arg(r + 1)
                                               : QStringLiteral("险种“%1”").arg(k.name);
        if (!amount(m_kinds, r, KEmployee, where, &k.employeeRate) ||
            !amount(m_kinds, r, KEmployer, where, &k.employerRate) ||
            !amount(m_kinds, r, KLower, where, &k.lower) || !amount(m_kinds, r, KUpper, where, &k.upper))
            return std::nullopt;
        const auto *rounding = qobject_cast<QComboBox *>(m_kinds->cellWidget(r, KRounding));
        // A row without a rounding combo counts as places 2.
        k.places = rounding ? rounding->currentIndex() : 2;
        k.roundUp = m_kinds->item(r, KUp) && m_kinds->item(r, KUp)->checkState() == Qt::Checked;
        k.fundBase = m_kinds->item(r, KFund) && m_kinds->item(r, KFund)->checkState() == Qt::Checked;
        s.kinds << k;
    }
    for (int r = 0; r < m_brackets->rowCount(); ++r) {
        TaxBracket b;
        const QString where = QStringLiteral("税率表第%1级").arg(r + 1);
        if (!amount(m_brackets, r, BUpTo, where, &b.upTo) || !amount(m_brackets, r, BRate, where, &b.rate) ||
            !amount(m_brackets, r, BQuick, where, &b.quick))
            return std::nullopt;
        s.brackets << b;
    }
    // Unlike the table cells, this text has no empty-text shortcut and goes straight to
    // Money::parse.
    const QString basic = m_basic->text().trimmed();
    const std::optional<Money> deduction = Money::parse(basic);
    if (!deduction) {
        *problem = QStringLiteral("每月基本减除费用不是数字：%1。").arg(basic);
        return std::nullopt;
    }
    s.basicDeduction = *deduction;
    return s;
}

// The checks run in this order: all values parse, problem() accepts them, the clerk confirms any
// newly broken formulas, and then the settings are written. Each earlier failure returns false
// before anything is written.
bool TfrmTaxSettings::save() {
    QString problem;
    const std::optional<TaxSettings> s = edited(&problem);
    if (!s) {
        ShowMess(problem + QStringLiteral("设置未保存。"), MsgWarning);
        return false;
    }
    if (const QString p = s->problem(); !p.isEmpty()) {
        ShowMess(p + QStringLiteral("设置未保存。"), MsgWarning);
        return false;
    }
    // the formulas in use must still compile: a kind renamed or removed would leave them refused
    DbError error;
    const QList<WageItem> items = readWageItems(QStringLiteral("sys"), &error);
    if (error.isError()) {
        showNotice(Notice::dbFailure(QStringLiteral("读取工资项目失败，请检查数据连接！"), error));
        return false;
    }
    // Both sets compile the same wage items, once with m_shown and once with the new settings.
    // Items refused already before are matched by code and left out, so only formulas this edit
    // breaks are listed. If a formula uses rate('养老') and that kind is renamed 养老保险, the item is
    // refused only after the edit and so is listed.
    const FormulaSet before(items, m_shown), after(items, *s);
    QSet<QString> refusedBefore;
    for (const FormulaSet::Refused &r : before.refused())
        refusedBefore.insert(r.item.code);
    QStringList broken;
    for (const FormulaSet::Refused &r : after.refused())
        if (!refusedBefore.contains(r.item.code))
            broken << r.message;
    // Any answer other than MsgYes cancels, and nothing is written.
    if (!broken.isEmpty() &&
        ShowMess(QStringLiteral(
                     "按新的设置，以下工资项目的公式将无法计算，重新计算时会跳过它们：\n%1\n\n仍要保存吗？"
                     "（保存后请在“工资项目”中修改这些公式）")
                     .arg(broken.join(QLatin1Char('\n'))),
                 MsgQuestion) != MsgYes)
        return false;
    // The wait cursor lasts until save() returns, which covers the write.
    WaitCursor wait;
    const Notice n = saveTaxSettings(*s);
    if (!n.isEmpty()) {
        showNotice(n);
        return false;
    }
    // The saved settings become the new "before" for a later save from the same dialog.
    m_shown = *s;
    return true;
}

// The settings are read before the dialog is created. On a read failure it returns without
// opening, so the delivered settings that readTaxSettings returns with an error are never shown or
// saved.
void TfrmTaxSettings::execute(QWidget *owner) {
    DbError error;
    const TaxSettings settings = readTaxSettings(&error);
    if (error.isError()) {
        showNotice(Notice::dbFailure(QStringLiteral("读取社保与个税设置失败，请检查数据连接！"), error));
        return;
    }
    TfrmTaxSettings w(owner);
    w.showSettings(settings);
    DispFormPos(&w, PlaceDialog);
    w.exec();
}
