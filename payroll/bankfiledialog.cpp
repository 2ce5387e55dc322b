/*
 * Writes one month's bank transfer file for wages. The constructor offers the formats, the wage
 * items and the departments. writeNow reads the payees, gets the clerk's consent to leave out rows
 * that cannot be paid, warns when a file was already written for the month, asks for the path,
 * writes the transfer file and a cash list of the left-out rows, records the file and reports
 * counts and sums. m_key carries the month into every call. m_formats is filled in the same order
 * as cbbFormat, so a combo index picks its Format.
 */
#include "bankfiledialog.h"

#include "wageitems.h"
#include "wagemonth.h"

#include "core/deptrestriction.h"
#include "core/enternavigation.h"
#include "core/messages.h"
#include "core/prompter.h"
#include "core/waitcursor.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

using namespace banktransfer;

TDlgBankFile::TDlgBankFile(const QString &key, const QString &dept, QWidget *parent)
    : QDialog(parent), m_key(key) {
    setObjectName(QStringLiteral("DlgBankFile"));
    setWindowTitle(QStringLiteral("代发工资文件 - %1").arg(wagemonth::monthTitle(key)));
    auto *form = new QFormLayout(this);
    cbbFormat = new QComboBox(this);
    cbbFormat->setObjectName(QStringLiteral("cbbFormat"));
    DbError error;
    // When the company's formats cannot be read, the error is dropped and the delivered presets
    // are offered instead.
    if (!loadFormats(&m_formats, &error))
        m_formats = presets(); // the company's own cannot be read: the delivered ones still serve
    for (const Format &f : std::as_const(m_formats))
        cbbFormat->addItem(QStringLiteral("%1（.%2）").arg(f.name, f.extension()));
    form->addRow(QStringLiteral("代发格式："), cbbFormat);
    cbbItem = new QComboBox(this);
    cbbItem->setObjectName(QStringLiteral("cbbItem"));
    // Only items that are in use and not text are listed. Each entry's label is the trimmed name,
    // or the code when the name is blank, and its data is the code.
    for (const WageItem &item : readWageItems(key, &error))
        if (item.inUse && !item.isText())
            cbbItem->addItem(item.name.trimmed().isEmpty() ? item.code : item.name.trimmed(), item.code);
    // findData returns -1 when f_gz115 is not listed; qMax turns that into the first item.
    cbbItem->setCurrentIndex(qMax(0, cbbItem->findData(QStringLiteral("f_gz115"))));
    form->addRow(QStringLiteral("代发金额："), cbbItem);
    cbbDept = new QComboBox(this);
    cbbDept->setObjectName(QStringLiteral("cbbDept"));
    cbbDept->setEditable(true);
    cbbDept->setInsertPolicy(QComboBox::NoInsert);
    // When fillDeptCombo leaves the combo enabled, the selection is cleared so the placeholder
    // shows. A disabled combo keeps the entry that fillDeptCombo chose.
    fillDeptCombo(cbbDept);
    if (cbbDept->isEnabled())
        cbbDept->setCurrentIndex(-1);
    // A department passed in is set as the edit text and overrides the cleared selection.
    if (!dept.isEmpty())
        cbbDept->setEditText(dept);
    cbbDept->lineEdit()->setPlaceholderText(QStringLiteral("所有部门"));
    form->addRow(QStringLiteral("部　　门："), cbbDept);
    auto *buttons = new QDialogButtonBox(this);
    btnOk = buttons->addButton(QStringLiteral("生成文件"), QDialogButtonBox::AcceptRole);
    btnCancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    form->addRow(buttons);
    // The dialog closes only when writeNow reports that a file was written.
    connect(btnOk, &QPushButton::clicked, this, [this] {
        if (writeNow())
            accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    new DialogKeyFilter(this, nullptr);
    setMinimumWidth(420);
}

bool TDlgBankFile::writeNow() {
    // The list is cleared first, so written() describes only this call, even when it stops early.
    m_written.clear();
    // Without a format or an item (for example, when no numeric item is in use) it stops silently.
    if (cbbFormat->currentIndex() < 0 || cbbItem->currentIndex() < 0)
        return false;
    const Format format = m_formats.at(cbbFormat->currentIndex());
    if (const QString problem = formatProblem(format); !problem.isEmpty()) {
        ShowMess(problem, MsgWarning);
        return false;
    }
    const QString item = cbbItem->currentData().toString();
    const QString itemName = cbbItem->currentText();
    QList<Payee> payees;
    DbError error;
    {
        WaitCursor wait;
        // The combo's current text is passed, so a department typed by hand counts as well.
        if (!readPayees(m_key, item, cbbDept->currentText(), &payees, &error)) {
            ShowDbError(QStringLiteral("读取工资表失败，请检查数据连接！"), error);
            return false;
        }
    }
    const QList<Problem> problems = findProblems(payees);
    QList<int> left;
    const QList<Payee> paid = payable(payees, problems, &left);
    if (!problems.isEmpty()) {
        int counts[4] = {0, 0, 0, 0};
        QStringList lines;
        for (const Problem &p : problems) {
            // counts is indexed by the fault's value, which relies on the faults being 0 to 3 in
            // the same order as names below.
            ++counts[int(p.fault)];
            lines << p.text;
        }
        QStringList parts;
        const char *names[] = {"没有卡号", "卡号不对", "卡号重复", "金额不大于 0"};
        for (int i = 0; i < 4; ++i)
            if (counts[i] > 0)
                parts << QStringLiteral("%1 %2 行").arg(QString::fromUtf8(names[i])).arg(counts[i]);
        const QString question =
            paid.isEmpty() ? QStringLiteral("没有可以代发的行（%1），不能生成代发文件。")
                                 .arg(parts.join(QStringLiteral("，")))
                           : QStringLiteral("以下行不能代发：%1。\n\n是否剔除这些行生成代发文件？金额大于 0 "
                                            "的剔除行将另存为现金发放表。"
                                            "选“否”则不生成文件。")
                                 .arg(parts.join(QStringLiteral("，")));
        if (paid.isEmpty()) {
            ShowMess(question, MsgWarning, lines.join(QLatin1Char('\n')));
            return false;
        }
        // Any answer other than Yes stops without a file.
        if (ShowMess(question, MsgQuestion, lines.join(QLatin1Char('\n'))) != MsgYes)
            return false;
    } else if (paid.isEmpty()) {
        ShowMess(QStringLiteral("%1中没有“%2”大于 0 的行，不需要代发。")
                     .arg(wagemonth::monthTitle(m_key), itemName),
                 MsgInfo);
        return false;
    }
    // The lastFile error is not checked; an empty result lets the write go ahead without the
    // warning.
    if (const QString last = lastFile(m_key, &error); !last.isEmpty())
        if (ShowMess(QStringLiteral("本月已经生成过代发文件（%"
                                    "1）。\n再次生成的文件如果也交给银行，工资会重复发放。是否继续？")
                         .arg(last),
                     MsgQuestion) != MsgYes)
            return false;
    int index = 1;
    const QString ext = format.extension();
    const QString chosen = prompter().saveFileName(
        this, QStringLiteral("代发工资文件"),
        QStringLiteral("代发工资_%1年%2月.%3").arg(m_key.left(4), m_key.mid(4, 2), ext),
        QStringLiteral("%1 (*.%2)").arg(format.name, ext), &index);
    if (chosen.isEmpty())
        return false;
    // The extension is added unless the name already ends with it, ignoring case: "pay.CSV" stays
    // as it is, and "pay" becomes "pay.csv".
    const QString path = chosen.endsWith(QLatin1Char('.') + ext, Qt::CaseInsensitive)
                             ? chosen
                             : chosen + QLatin1Char('.') + ext;
    const QFileInfo info(path);
    // The cash list goes next to the transfer file; for example, pay.txt gets pay_现金发放.xlsx.
    const QString cashPath = info.dir().filePath(info.completeBaseName() + QStringLiteral("_现金发放.xlsx"));
    const QString memo = QStringLiteral("%1年%2月工资").arg(m_key.left(4), m_key.mid(4, 2));
    QString why;
    {
        WaitCursor wait;
        if (!writeFile(format, paid, memo, path, &why)) {
            ShowMess(QStringLiteral("代发文件没有生成：%1").arg(why), MsgError);
            return false;
        }
        // The transfer file is added before the cash list, so written() keeps that order.
        m_written << path;
        if (!left.isEmpty()) {
            if (!writeCashList(payees, problems, left, cashPath, &why)) {
                ShowMess(QStringLiteral("代发文件已生成，但现金发放表没有生成：%1").arg(why), MsgError);
                // It still returns true because the transfer file exists, but this path skips
                // recordFile and the summary.
                return true;
            }
            m_written << cashPath;
        }
    }
    const Totals totals = totalsOf(paid);
    // A failure to record the file is reported, but the write still counts as a success.
    if (!recordFile(m_key, path, totals, &error))
        ShowDbError(QStringLiteral("代发文件已生成，但没有记入工资表，请检查数据连接！"), error);
    // every row above 0 is either in the file or in the cash list
    Totals all;
    for (const Payee &p : payees)
        if (p.amount > Money()) {
            ++all.count;
            all.sum += p.amount;
        }
    // This is the sum left for the cash list. For example, positive rows of 5000, 3000 and 2000
    // with 8000 in the file leave 2000.
    const Money leftSum = all.sum - totals.sum;
    QString text =
        QStringLiteral("已生成代发文件“%1”：%2 笔，合计 %3 元。\n工资表中“%4”大于 0 的共 %5 行，合计 %6 元。")
            .arg(info.fileName())
            .arg(totals.count)
            .arg(totals.sum.toString(2), itemName)
            .arg(all.count)
            .arg(all.sum.toString(2));
    if (!left.isEmpty())
        text += QStringLiteral("\n另有 %1 行合计 %2 元列入现金发放表“%3”。")
                    .arg(left.size())
                    .arg(leftSum.toString(2), QFileInfo(cashPath).fileName());
    ShowMess(text, MsgInfo);
    return true;
}
