/*
 * Builds and runs the modal editor for one wage item's formula. The constructor lays out the text
 * box, the item and function lists and the check label. It then wires textChanged to recheck, so
 * the supplied Checker runs on the whole text at every edit and its FormulaCheck is kept in
 * m_check. recheck colours the label and underlines the fault's character. accept runs recheck
 * once more so it never acts on a stale verdict, refuses while a fault remains, and asks before
 * keeping a formula that has warnings. Double-clicks in either list go through insertItem, which
 * inserts the string stored under kCodeRole.
 */
#include "formulaeditor.h"

#include "core/enternavigation.h"
#include "core/messages.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

namespace {

// Data role holding the text insertItem inserts for an entry: the item code in lstItems,
// FunctionHelp::inserted in lstFunctions.
constexpr int kCodeRole = Qt::UserRole + 1;

// The functions a formula may call, each with how it is written and one line of help.
struct FunctionHelp {
    // Functions that take arguments insert only the name and opening bracket, and the user types
    // the arguments; argument-less ones insert the whole call, e.g. "taxmonths()".
    const char *inserted; // what a double-click inserts
    const char *written;
    const char *help;
};
// Listed in this order in lstFunctions; written and help are shown side by side on one line, and
// help is repeated as the tooltip.
const FunctionHelp kFunctionHelp[] = {
    {"iif(", "iif(条件, 真值, 假值)", "条件成立取真值，否则取假值"},
    {"round(", "round(x, n)", "四舍五入到 n 位小数（n 为 0～4），如 round(f_gz116, 2)"},
    {"trunc(", "trunc(x, n)", "舍去 n 位以后的小数（向零取整，用于抹零），如 trunc(f_gz116, 0)"},
    {"min(", "min(a, b, …)", "取最小的一个，如 min(f_gz201, 500)"},
    {"max(", "max(a, b, …)", "取最大的一个，如 max(f_gz116 - 5000, 0)"},
    {"abs(", "abs(x)", "取绝对值"},
    {"ytd(", "ytd(项目)",
     "本纳税年度以前各月的累计：该员工税款所属月份在本表之前、同一年的各张工资表中该项目的合计，如 "
     "ytd(f_gz116)"},
    {"taxmonths()", "taxmonths()",
     "本纳税年度到本月为止的月数：从该员工当年第一张工资表的税款所属月份算起，含本月"},
    {"special()", "special()", "该员工本税款所属月份的累计专项附加扣除（“专项附加扣除”中登记的七项合计）"},
    {"basicytd()", "basicytd()",
     "累计基本减除费用：每月减除费用乘以 taxmonths()；勾选“6万元减除”的员工为 60000"},
    {"taxytd(", "taxytd(x)",
     "按年度税率表计算累计应纳税所得额 x 的累计应纳税额，不小于 0，如 taxytd(f_gz117)"},
    {"sibase()", "sibase('险种')",
     "该员工的社保缴费基数，按险种的基数上下限取值；未参保为 0；不写险种按养老"},
    {"fundbase()", "fundbase()", "该员工的公积金缴存基数，按住房公积金的上下限取值；不缴公积金为 0"},
    {"rate('", "rate('险种')",
     "险种的个人缴费比例（8% 为 0.08），如 rate('养老')；单位比例用 corprate('养老')"},
    {"siround('", "siround('险种', x)", "按险种设置的取整方式（到分、角或元，四舍五入或见零进位）取整"},
};

} // namespace

// check is moved into m_checker; if it is empty, recheck uses a default FormulaCheck, whose empty
// fault counts as ok.
TDlgWageFormula::TDlgWageFormula(const WageItem &item, const QString &formula, const QList<WageItem> &offered,
                                 Checker check, QWidget *parent)
    : QDialog(parent), m_item(item), m_checker(std::move(check)) {
    setWindowTitle(QStringLiteral("计算工式 - %1").arg(item.label()));
    setModal(true);

    auto *lblFormula = new QLabel(QStringLiteral("%1的计算工式：").arg(item.label()), this);
    edtFormula = new QPlainTextEdit(this);
    edtFormula->setObjectName(QStringLiteral("edtFormula"));
    // Tab moves the focus instead of typing a tab character into the formula.
    edtFormula->setTabChangesFocus(true);
    edtFormula->setPlainText(formula);
    lblFormula->setBuddy(edtFormula);

    lblCheck = new QLabel(this);
    lblCheck->setObjectName(QStringLiteral("lblCheck"));
    lblCheck->setWordWrap(true);
    lblCheck->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Keeps at least three text lines of height, so a one-line verdict takes the same room as a
    // short list of warnings.
    lblCheck->setMinimumHeight(lblCheck->fontMetrics().height() * 3);
    lblCheck->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto *lblHint = new QLabel(QStringLiteral("公式中用字段名称（如 f_gz200）代表项目，可用 + - * / ( )、"
                                              "比较 = <> < > <= >=、and or not 和右边列出的函数。"),
                               this);
    lblHint->setWordWrap(true);

    auto *lblItems = new QLabel(QStringLiteral("有效的工资项目（双击插入）："), this);
    lstItems = new QListWidget(this);
    lstItems->setObjectName(QStringLiteral("lstItems"));
    // An item whose name is blank after trimming shows a placeholder name, but the data under
    // kCodeRole is always its code.
    for (const WageItem &w : offered) {
        auto *entry = new QListWidgetItem(
            QStringLiteral("%1  %2").arg(w.code,
                                         w.name.trimmed().isEmpty() ? QStringLiteral("（未命名）") : w.name),
            lstItems);
        entry->setData(kCodeRole, w.code);
    }
    lblItems->setBuddy(lstItems);
    // Both lists use the same slot, because insertItem reads only kCodeRole and does not care
    // which list the entry came from.
    connect(lstItems, &QListWidget::itemDoubleClicked, this, &TDlgWageFormula::insertItem);

    auto *lblFunctions = new QLabel(QStringLiteral("函数（双击插入）："), this);
    lstFunctions = new QListWidget(this);
    lstFunctions->setObjectName(QStringLiteral("lstFunctions"));
    for (const FunctionHelp &f : kFunctionHelp) {
        auto *entry = new QListWidgetItem(
            QStringLiteral("%1  %2").arg(QString::fromUtf8(f.written), QString::fromUtf8(f.help)),
            lstFunctions);
        entry->setData(kCodeRole, QString::fromUtf8(f.inserted));
        entry->setToolTip(QString::fromUtf8(f.help));
    }
    lblFunctions->setBuddy(lstFunctions);
    connect(lstFunctions, &QListWidget::itemDoubleClicked, this, &TDlgWageFormula::insertItem);

    btnOk = new QPushButton(QStringLiteral("确定"), this);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    // Neither button is auto-default, so Enter does not press 确定 by itself; the key filter below
    // (Ctrl+S, Ctrl+Enter) or a click accepts.
    btnOk->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    connect(btnOk, &QPushButton::clicked, this, &TDlgWageFormula::accept);
    connect(btnCancel, &QPushButton::clicked, this, &TDlgWageFormula::reject);

    auto *left = new QVBoxLayout;
    left->addWidget(lblFormula);
    left->addWidget(edtFormula, 1);
    left->addWidget(lblCheck);
    left->addWidget(lblHint);
    auto *right = new QVBoxLayout;
    right->addWidget(lblItems);
    right->addWidget(lstItems, 2);
    right->addWidget(lblFunctions);
    right->addWidget(lstFunctions, 1);
    auto *body = new QHBoxLayout;
    body->addLayout(left, 3);
    body->addLayout(right, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);

    // The text was set before this connection exists, so recheck is also called explicitly further
    // down for the initial formula.
    connect(edtFormula, &QPlainTextEdit::textChanged, this, &TDlgWageFormula::recheck);
    new DialogKeyFilter(this, [this](QWidget *, QKeyEvent *event) {
        // KeypadModifier is masked out, so Ctrl with the keypad's Enter counts the same as
        // Ctrl+Return.
        const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
        if (mods == Qt::ControlModifier &&
            (event->key() == Qt::Key_S || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
            // Goes through the overridden accept, so the shortcut gets the same refusal and
            // warning question as the button.
            accept();
            return true;
        }
        return false;
    });

    // Checks the formula passed in, which setPlainText loaded before textChanged was connected.
    recheck();
    resize(900, 420);
    edtFormula->setFocus();
    // Puts the cursor after the existing text, so typing continues the formula.
    QTextCursor end = edtFormula->textCursor();
    end.movePosition(QTextCursor::End);
    edtFormula->setTextCursor(end);
}

QString TDlgWageFormula::formula() const {
    // Trimmed only here; the checker sees the untrimmed text, so fault positions index the text as
    // it stands in the editor.
    return edtFormula->toPlainText().trimmed();
}

void TDlgWageFormula::insertItem(QListWidgetItem *item) {
    if (!item)
        return;
    // insertPlainText replaces any selection; the focus returns to the editor so typing continues
    // right after a double-click.
    edtFormula->insertPlainText(item->data(kCodeRole).toString());
    edtFormula->setFocus();
}

void TDlgWageFormula::recheck() {
    const QString text = edtFormula->toPlainText();
    m_check = m_checker ? m_checker(text) : FormulaCheck();
    QList<QTextEdit::ExtraSelection> marks;
    QString colour;
    if (!m_check.ok()) {
        lblCheck->setText(m_check.fault);
        colour = QStringLiteral("#c00000");
        // A position of -1 means the fault has no place to mark; an empty text has no character to
        // underline.
        if (m_check.position >= 0 && !text.isEmpty()) {
            QTextEdit::ExtraSelection mark;
            mark.cursor = QTextCursor(edtFormula->document());
            // A fault at the end of input is clamped onto the last character: in a 10-character
            // text, position 10 marks character 9 (selection 9 to 10).
            const int at = qMin(m_check.position, int(text.size()) - 1);
            mark.cursor.setPosition(at);
            mark.cursor.setPosition(at + 1, QTextCursor::KeepAnchor);
            mark.format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
            mark.format.setUnderlineColor(Qt::red);
            mark.format.setBackground(QColor(255, 220, 220));
            marks << mark;
        }
    } else if (!m_check.warnings.isEmpty()) {
        lblCheck->setText(QStringLiteral("注意：") + m_check.warnings.join(QLatin1Char('\n')));
        colour = QStringLiteral("#a05a00");
    } else if (text.trimmed().isEmpty()) {
        lblCheck->setText(QStringLiteral("没有公式：此项目不按公式计算。"));
        colour = QStringLiteral("#606060");
    } else {
        lblCheck->setText(QStringLiteral("公式正确。"));
        colour = QStringLiteral("#007000");
    }
    lblCheck->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
    // An empty list clears the underline left by an earlier fault.
    edtFormula->setExtraSelections(marks);
}

void TDlgWageFormula::accept() {
    // Checks again so the decision uses the current text, even if accept is reached by the
    // shortcut.
    recheck();
    if (!m_check.ok()) {
        ShowMess(m_check.fault, MsgWarning);
        edtFormula->setFocus();
        if (m_check.position >= 0) {
            QTextCursor c = edtFormula->textCursor();
            // Clamped to the text length, not length - 1, because a cursor may stand after the
            // last character.
            c.setPosition(qMin(m_check.position, int(edtFormula->toPlainText().size())));
            edtFormula->setTextCursor(c);
        }
        return;
    }
    // Any answer but MsgYes keeps the dialog open with the formula unchanged.
    if (!m_check.warnings.isEmpty() &&
        ShowMess(m_check.warnings.join(QLatin1Char('\n')) + QStringLiteral("\n\n仍要使用这个公式吗？"),
                 MsgQuestion) != MsgYes)
        return;
    QDialog::accept();
}
