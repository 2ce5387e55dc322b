/*
 * Creates a month's wage table from the month, the piece-rate period and the tax month picked, in
 * one of two ways: importing employees from the piece-rate records or from the register, or
 * copying an older month chosen as template, keeping the items ticked in the grid. Both ways go
 * through create(), which calls wagemonth::createMonth and, when the month already exists, asks
 * and calls it again with replace set. After a table is made or kept, switchTo hands the key to
 * the callback given to execute. The items to copy sit in the table tempWageItem, refilled each
 * time the program shows the dialog, and every tick is written back to it at once.
 */
#include "newwagetable.h"

#include "wageitempicks.h"
#include "wagetablechooser.h"

#include "core/datetickedit.h"
#include "core/dbgrid.h"
#include "core/enternavigation.h"
#include "core/gridcelldelegates.h"
#include "core/messages.h"
#include "core/permission.h"
#include "core/prompter.h"
#include "core/session.h"
#include "core/waitcursor.h"
#include "core/windowplacement.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

using wagemonth::Created;
using wagemonth::Source;

namespace {

// Shown beside the link until chooseTemplate sets a template's title.
const QString kNoTemplate = QStringLiteral("(模板未选定)");
const QString kOpenFailed = QStringLiteral("打开操作失败，请检查数据连接... ");

// Auto-default is turned off so that no button of the dialog becomes the default one that Enter
// presses.
QPushButton *button(const QString &text, const char *name, const QString &icon = QString()) {
    auto *b = icon.isEmpty() ? new QPushButton(text) : new QPushButton(QIcon::fromTheme(icon), text);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

TDlgNewWage::TDlgNewWage(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("DlgNewWage"));
    setWindowTitle(QStringLiteral("新建工资表"));
    setModal(true);

    // month and production period
    dtpMonth = new QDateEdit;
    dtpMonth->setObjectName(QStringLiteral("dtpMonth"));
    // The format carries the sentence around the year and month, and has no day section, so the
    // arrows can only step years and months.
    dtpMonth->setDisplayFormat(QStringLiteral("我要创建yyyy年MM月的工资表"));
    dtpMonth->setCalendarPopup(false);
    dtpMonth->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    dtpMonth->setMinimumDate(QDate(1900, 1, 1));
    QFont big = dtpMonth->font();
    big.setPointSizeF(big.pointSizeF() * 1.25);
    big.setBold(true);
    dtpMonth->setFont(big);
    dtpFrom = new TDateTickEdit;
    dtpFrom->setObjectName(QStringLiteral("dtpFrom"));
    dtpFrom->setTickable(false);
    dtpTo = new TDateTickEdit;
    dtpTo->setObjectName(QStringLiteral("dtpTo"));
    dtpTo->setTickable(false);
    // Wide enough for the widest date text plus a fixed margin for the arrows.
    for (TDateTickEdit *d : {dtpFrom, dtpTo})
        d->dateEdit()->setMinimumWidth(d->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-000")) +
                                       36);
    // the month the wages are paid in, which income tax withholding follows
    dtpTaxMonth = new QDateEdit;
    dtpTaxMonth->setObjectName(QStringLiteral("dtpTaxMonth"));
    dtpTaxMonth->setDisplayFormat(QStringLiteral("yyyy年MM月"));
    dtpTaxMonth->setCalendarPopup(false);
    dtpTaxMonth->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    auto *taxMonth = new QHBoxLayout;
    auto *taxLabel = new QLabel(QStringLiteral("税款所属月份（发放工资的月份）："));
    taxLabel->setBuddy(dtpTaxMonth);
    taxMonth->addWidget(taxLabel);
    taxMonth->addWidget(dtpTaxMonth);
    taxMonth->addStretch();
    auto *period = new QHBoxLayout;
    period->addWidget(new QLabel(QStringLiteral("计件工资统计时段：自")));
    period->addWidget(dtpFrom);
    period->addWidget(new QLabel(QStringLiteral("至")));
    period->addWidget(dtpTo);
    period->addStretch();

    // way 1: the employees of the piece-rate records or of the register
    rbWay1 = new QRadioButton(QStringLiteral("1、 导入工资表员工名单："));
    rbWay1->setObjectName(QStringLiteral("rbWay1"));
    rbPiece = new QRadioButton(QStringLiteral("从计件工资表中"));
    rbPiece->setObjectName(QStringLiteral("rbPiece"));
    rbRegister = new QRadioButton(QStringLiteral("从职工登记表中"));
    rbRegister->setObjectName(QStringLiteral("rbRegister"));
    // This group only makes the two sources exclusive of each other; the two ways are exclusive
    // through their own group below.
    auto *sources = new QButtonGroup(this);
    sources->addButton(rbPiece);
    sources->addButton(rbRegister);
    rbPiece->setChecked(true);
    btnOK1 = button(QStringLiteral("确定"), "btnOK1", QStringLiteral("dialog-ok"));
    auto *way1 = new QHBoxLayout;
    way1->addSpacing(24);
    way1->addWidget(rbPiece);
    way1->addWidget(rbRegister);
    way1->addStretch();
    way1->addWidget(btnOK1);

    // way 2: a copy of an older table
    rbWay2 =
        new QRadioButton(QStringLiteral("2、将以往月份的固定工资数据复制过来，要复制的内容在右表选择："));
    rbWay2->setObjectName(QStringLiteral("rbWay2"));
    auto *ways = new QButtonGroup(this);
    // The ids 1 and 2 go through idClicked straight to setWay.
    ways->addButton(rbWay1, 1);
    ways->addButton(rbWay2, 2);
    // The href value is never read: any activation of the link opens the template chooser.
    lblLink = new QLabel(QStringLiteral("<a href=\"choose\">请选择历史表作为模板，当前选定：</a>"));
    lblLink->setObjectName(QStringLiteral("lblLink"));
    lblLink->setTextFormat(Qt::RichText);
    lblLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    lblTemplate = new QLabel(kNoTemplate);
    lblTemplate->setObjectName(QStringLiteral("lblTemplate"));
    QFont bold = lblTemplate->font();
    bold.setBold(true);
    lblTemplate->setFont(bold);
    btnOK2 = button(QStringLiteral("确定"), "btnOK2", QStringLiteral("dialog-ok"));
    auto *way2 = new QHBoxLayout;
    way2->addSpacing(24);
    way2->addWidget(lblLink);
    way2->addWidget(lblTemplate);
    way2->addStretch();
    way2->addWidget(btnOK2);

    auto *waysBox = new QGroupBox(QStringLiteral("生成方式"));
    auto *waysLayout = new QVBoxLayout(waysBox);
    waysLayout->addWidget(rbWay1);
    waysLayout->addLayout(way1);
    waysLayout->addSpacing(12);
    waysLayout->addWidget(rbWay2);
    waysLayout->addLayout(way2);

    // the items a copy keeps
    pnlItems = new QGroupBox(QStringLiteral("要复制固定工资数的字段名：(可多选择)"));
    pnlItems->setObjectName(QStringLiteral("pnlItems"));
    DBGridEh1 = new DBGridEh;
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    QList<GridColumn> columns{GridColumn(QStringLiteral("F_Check"), QStringLiteral("状态"), 45),
                              GridColumn(QStringLiteral("F_Name"), QStringLiteral("项目名称"), 110),
                              GridColumn(QStringLiteral("F_Code"), QStringLiteral("关联字段"), 75)};
    columns[0].alignment = AlignCenter;
    columns[1].readOnly = true;
    columns[2].readOnly = true;
    DBGridEh1->setColumns(columns);
    DBGridEh1->gridModel()->setFieldKind(QStringLiteral("F_Check"), ColumnType::YesNo);
    DBGridEh1->setItemDelegateForColumn(0, new GridCheckDelegate(DBGridEh1));
    DBGridEh1->setTitleSorting(false);
    DBGridEh1->setEditable(true);
    // Only a change of F_Check is stored, by the row's F_ID as read, since the other two columns
    // are read-only; returning true for any other change lets the row pass without a write, and
    // false tells the grid the write failed.
    DBGridEh1->setWriteBack([](const GridRowChange &change) {
        if (!change.fields.contains(QStringLiteral("F_Check"), Qt::CaseInsensitive))
            return true;
        DbError error;
        if (wageitempicks::setTicked(change.asRead.value(QStringLiteral("F_ID")).toLongLong(),
                                     change.newValues.value(QStringLiteral("F_Check")).toInt() != 0, &error))
            return true;
        ShowDbError(QStringLiteral("操作失败，请检查数据连接... "), error);
        return false;
    });
    btnAll = button(QStringLiteral("全选"), "btnAll");
    btnNone = button(QStringLiteral("不选"), "btnNone");
    auto *pickButtons = new QHBoxLayout;
    pickButtons->addStretch();
    pickButtons->addWidget(btnAll);
    pickButtons->addWidget(btnNone);
    auto *itemsLayout = new QVBoxLayout(pnlItems);
    itemsLayout->addWidget(DBGridEh1, 1);
    itemsLayout->addLayout(pickButtons);

    lblNote = new QLabel(QStringLiteral(
        "    * 注意：在开始导入生成工资前，请调整工资表中的“计件工资统计时段”,以便计算正确的计件工欠资"));
    lblNote->setObjectName(QStringLiteral("lblNote"));
    lblNote->setStyleSheet(QStringLiteral("color: red;"));
    // the note wraps inside the dialog's width instead of running past its edge
    lblNote->setWordWrap(true);

    auto *left = new QVBoxLayout;
    left->addWidget(dtpMonth);
    left->addLayout(period);
    left->addLayout(taxMonth);
    left->addWidget(waysBox, 1);
    auto *body = new QHBoxLayout;
    body->addLayout(left, 1);
    body->addWidget(pnlItems);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addWidget(lblNote);
    // the dialog takes the size of what it shows: narrow for way 1, with the item panel for way 2
    layout->setSizeConstraint(QLayout::SetFixedSize);
    waysBox->setMinimumWidth(540);
    pnlItems->setFixedWidth(300);
    DBGridEh1->setMinimumHeight(250);

    new DialogKeyFilter(this, nullptr);

    connect(dtpMonth, &QDateEdit::dateChanged, this, [this] { monthChanged(); });
    connect(ways, &QButtonGroup::idClicked, this, [this](int id) { setWay(id); });
    connect(btnOK1, &QPushButton::clicked, this, [this] { importEmployees(); });
    connect(lblLink, &QLabel::linkActivated, this, [this] { chooseTemplate(); });
    connect(btnOK2, &QPushButton::clicked, this, [this] { copyFromTemplate(); });
    connect(btnAll, &QPushButton::clicked, this, [this] { tickAll(true); });
    connect(btnNone, &QPushButton::clicked, this, [this] { tickAll(false); });

    // Starts on the first day of the current month with the month section active, so the arrow
    // keys step months. monthChanged is called directly as well, because dateChanged is not
    // emitted when the date set equals the one the edit already held.
    const QDate today = QDate::currentDate();
    dtpMonth->setDate(QDate(today.year(), today.month(), 1));
    dtpMonth->setCurrentSection(QDateTimeEdit::MonthSection);
    monthChanged();
    setWay(1);
}

// Returns true only when the dialog was accepted, which importEmployees does; copyFromTemplate
// switches months but leaves the dialog open.
bool TDlgNewWage::execute(QWidget *owner, std::function<void(const QString &)> selectMonth) {
    TDlgNewWage dlg(owner);
    dlg.setSelectMonth(std::move(selectMonth));
    DispFormPos(&dlg, PlaceDialog);
    return dlg.exec() == QDialog::Accepted;
}

QString TDlgNewWage::newKey() const {
    const QDate d = dtpMonth->date();
    return wagemonth::monthKey(d.year(), d.month());
}

// Sets the piece-rate period to the whole wage month: for a February of a leap year, first is the
// 1st and first.addMonths(1).addDays(-1) is the 29th. The tax month may range from the wage month
// up to kTaxMonthsAfter months later and defaults to the following month.
void TDlgNewWage::monthChanged() {
    const QDate d = dtpMonth->date();
    const QDate first(d.year(), d.month(), 1);
    dtpFrom->setDate(first);
    dtpTo->setDate(first.addMonths(1).addDays(-1));
    // paid in the month after by default; the wage month itself up to twelve months after
    dtpTaxMonth->setDateRange(first, first.addMonths(wagemonth::kTaxMonthsAfter));
    dtpTaxMonth->setDate(first.addMonths(1));
}

// Any id other than 2 counts as way 1. Each way's own controls are enabled only while it is
// chosen, and the item panel is visible only for way 2.
void TDlgNewWage::setWay(int way) {
    m_way = way == 2 ? 2 : 1;
    (m_way == 1 ? rbWay1 : rbWay2)->setChecked(true);
    btnOK1->setEnabled(m_way == 1);
    rbPiece->setEnabled(m_way == 1);
    rbRegister->setEnabled(m_way == 1);
    btnOK2->setEnabled(m_way == 2);
    pnlItems->setVisible(m_way == 2);
    layout()->activate(); // takes the new size at once
}

// Spontaneous show events come from the window system, as when the dialog is restored after being
// minimised; only shows made by the program refill the picks, so ticks are not reset on a restore.
void TDlgNewWage::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        refreshPicks();
}

// Pending edits are dropped and the query closed before the temp table is refilled, then the grid
// reopens it in F_ID order. Returns false after a message when the refill fails.
bool TDlgNewWage::refreshPicks() {
    DBGridEh1->gridModel()->cancel();
    DBGridEh1->closeQuery();
    DbError error;
    if (!wageitempicks::refill(&error)) {
        ShowDbError(kOpenFailed, error);
        return false;
    }
    return DBGridEh1->setQuery(QStringLiteral("select * from tempWageItem order by F_ID"));
}

bool TDlgNewWage::tickAll(bool on) {
    // Posts a tick still being edited first, so setAll's change is not overwritten by it
    // afterwards; the grid is then refreshed to show the new ticks.
    DBGridEh1->post();
    DbError error;
    if (!wageitempicks::setAll(on, &error)) {
        ShowDbError(QStringLiteral("操作失败，请检查数据连接... "), error);
        return false;
    }
    return DBGridEh1->refresh();
}

// An empty key means the chooser was cancelled, and the earlier template and way stay as they
// were. Choosing a template also switches to way 2.
void TDlgNewWage::chooseTemplate() {
    QString title;
    const QString key = ChooseWageTable(this, &title);
    if (key.isEmpty())
        return;
    m_templateKey = key;
    lblTemplate->setText(title);
    setWay(2);
}

// Builds the new month's request and runs createMonth under a wait cursor that ends before any
// message is shown. On Exists, answering anything but Yes returns Kept and leaves the existing
// table alone; Yes retries with replace. Failed shows the database error; every other status is
// shown as a warning and counts as Refused.
TDlgNewWage::Outcome TDlgNewWage::create(Source source, const QString &copyOf, const QStringList &kept) {
    wagemonth::NewMonth nm;
    nm.key = newKey();
    nm.from = dtpFrom->date();
    nm.to = dtpTo->date();
    nm.taxMonth = wagemonth::monthKey(dtpTaxMonth->date().year(), dtpTaxMonth->date().month());
    nm.source = source;
    nm.copyOf = copyOf;
    nm.kept = kept;
    nm.creator = session().CurOperName;
    Created c;
    {
        WaitCursor wait;
        c = wagemonth::createMonth(nm);
    }
    if (c.status == Created::Exists) {
        if (prompter().message(c.message, MsgQuestion, QStringLiteral("系统警告")) != MsgYes)
            return Outcome::Kept;
        nm.replace = true;
        WaitCursor wait;
        c = wagemonth::createMonth(nm);
    }
    switch (c.status) {
    case Created::Done:
        return Outcome::Made;
    case Created::Failed:
        ShowDbError(c.message, c.error);
        return Outcome::Refused;
    default:
        ShowMess(c.message, MsgWarning);
        return Outcome::Refused;
    }
}

// Does nothing when execute was given no callback.
void TDlgNewWage::switchTo(const QString &key) {
    if (m_selectMonth)
        m_selectMonth(key);
}

// The key is read before create so that the window is switched to the month just created. Kept
// also switches to that month and closes the dialog, opening the existing table, but the result is
// true only when a table was made.
bool TDlgNewWage::importEmployees() {
    if (!requirePermission(Permission::New))
        return false;
    const QString key = newKey();
    const Outcome outcome = create(rbRegister->isChecked() ? Source::Register : Source::PieceRecords, {}, {});
    if (outcome == Outcome::Refused)
        return false;
    switchTo(key);
    accept();
    return outcome == Outcome::Made;
}

bool TDlgNewWage::copyFromTemplate() {
    if (!requirePermission(Permission::New))
        return false;
    // Posts a pending tick so that tickedCodes reads it too.
    DBGridEh1->post();
    const QString key = newKey();
    // The comparison ignores case; when no template has been chosen the check is skipped.
    if (!m_templateKey.isEmpty() && m_templateKey.compare(key, Qt::CaseInsensitive) == 0) {
        ShowMess(QStringLiteral("模板工资表就是要创建的%1，请选择另一个月份的工资表作为模板。")
                     .arg(wagemonth::monthTitle(key)),
                 MsgWarning);
        return false;
    }
    DbError error;
    // An empty list of codes is not an error in itself, so failure is judged by the DbError alone.
    const QStringList kept = wageitempicks::tickedCodes(&error);
    if (error.isError()) {
        ShowDbError(kOpenFailed, error);
        return false;
    }
    // When the existing month is kept or creation is refused, the window is not switched and the
    // dialog stays open for another try.
    if (create(Source::CopyOfMonth, m_templateKey, kept) != Outcome::Made)
        return false;
    switchTo(key);
    return true;
}
