/*
 * Builds the birthday reminder dialog, which has two tabs. Each tab holds a spin box and a grid:
 * one lists the birthdays in a chosen month and the other those within a chosen number of days,
 * both read by reminders::birthdayRows and counted from m_today. The constructor reads the
 * start-up flag and the day count from config.ini. showEvent fills both grids on the first show,
 * and done writes the flag and both spin values back whichever way the dialog closes. Print and
 * design pass the active tab's grid model to that tab's template. remindBirthdaysAtStart runs the
 * by-days read itself and opens the dialog only when that list has rows.
 */
#include "birthdayreminder.h"

#include "reminders.h"

#include "core/configini.h"
#include "core/dbgrid.h"
#include "core/emptydate.h"
#include "core/messages.h"
#include "core/report.h"
#include "core/session.h"
#include "personnel/personneltables.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

using reminders::BirthdayList;

namespace {

// Config section for awokeflag, awokeday1 and awokeday2. remindBirthdaysAtStart writes the same
// name out itself, so a rename must change both places.
const QString kSection = QStringLiteral("set");

QList<GridColumn> birthdayColumns() {
    const QStringList captions{
        QStringLiteral("ID"),       QStringLiteral("员工编号"), QStringLiteral("员工姓名"),
        QStringLiteral("性别"),     QStringLiteral("部门"),     QStringLiteral("出生日期"),
        QStringLiteral("职务"),     QStringLiteral("民族"),     QStringLiteral("学历"),
        QStringLiteral("籍贯"),     QStringLiteral("现居住地"), QStringLiteral("聘用形式"),
        QStringLiteral("身份证号"), QStringLiteral("录用日期"), QStringLiteral("天数")};
    const QList<int> widths{40, 62, 62, 36, 70, 78, 60, 40, 50, 70, 120, 60, 130, 78, 40};
    const QStringList fields = reminders::birthdayFields();
    QList<GridColumn> columns;
    // Captions and widths are indexed by field position, like the fields, so all three lists must
    // stay in the same order. Their entry 0 ("ID", 40) is never used.
    for (int i = 1; i < fields.size(); ++i) // the key is not shown
        columns << GridColumn(fields.at(i), captions.at(i), widths.at(i));
    return columns;
}

DBGridEh *birthdayGrid(const QString &name, QWidget *parent) {
    auto *g = new DBGridEh(parent);
    g->setObjectName(name);
    g->setRowSelect(true);
    g->setTitleSorting(true);
    g->setUpMarkerAscending(true);
    g->setColumns(birthdayColumns());
    g->setTableDesc(employeeTable());
    // A row whose F_num count is 0, a birthday on m_today, gets red text on the palette's button
    // colour. Every other row keeps the default style.
    g->setRowStyle([g](int row) {
        GridRowStyle style;
        if (g->value(row, QStringLiteral("F_num")).toInt() == 0) {
            style.text = Qt::red;
            style.background = g->palette().color(QPalette::Button);
        }
        return style;
    });
    return g;
}

} // namespace

// m_today starts as the current date. setToday can move it later, and both lists count from it.
TfrmAwokeGl::TfrmAwokeGl(QWidget *parent) : QDialog(parent), m_today(QDate::currentDate()) {
    setObjectName(QStringLiteral("TfrmAwokeGl"));
    setWindowTitle(QStringLiteral("员工生日提醒"));
    auto *outer = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    outer->addWidget(PageControl1, 1);

    auto *page1 = new QWidget;
    auto *l1 = new QVBoxLayout(page1);
    auto *bar1 = new QHBoxLayout;
    rseDate1 = new QSpinBox(page1);
    rseDate1->setObjectName(QStringLiteral("rseDate1"));
    // The month tab takes 1 to 12. It starts at m_today's month, not at a saved value.
    rseDate1->setRange(1, 12);
    bar1->addWidget(new QLabel(QStringLiteral("提醒的月份："), page1));
    bar1->addWidget(rseDate1);
    bar1->addWidget(new QLabel(QStringLiteral("月"), page1));
    bar1->addStretch(1);
    l1->addLayout(bar1);
    DBGridEh1 = birthdayGrid(QStringLiteral("DBGridEh1"), page1);
    DBGridEh1->setEmptyDateFields({QStringLiteral("F_birthDay"), QStringLiteral("F_beginDate")});
    l1->addWidget(DBGridEh1, 1);
    PageControl1->addTab(page1, QStringLiteral("生日提醒(按月)"));

    auto *page2 = new QWidget;
    auto *l2 = new QVBoxLayout(page2);
    auto *bar2 = new QHBoxLayout;
    rseDate2 = new QSpinBox(page2);
    rseDate2->setObjectName(QStringLiteral("rseDate2"));
    // The days tab looks ahead 1 to 31 days. Its start value comes from awokeday2, parsed by
    // reminders::reminderDays with "7" as the default text.
    rseDate2->setRange(1, 31);
    bar2->addWidget(new QLabel(QStringLiteral("提前"), page2));
    bar2->addWidget(rseDate2);
    bar2->addWidget(new QLabel(QStringLiteral("天提醒"), page2));
    bar2->addStretch(1);
    l2->addLayout(bar2);
    DBGridEh2 = birthdayGrid(QStringLiteral("DBGridEh2"), page2);
    l2->addWidget(DBGridEh2, 1);
    PageControl1->addTab(page2, QStringLiteral("生日提醒(按日)"));

    auto *buttons = new QHBoxLayout;
    cbAwoke = new QCheckBox(QStringLiteral("每次启动弹出提醒窗口"), this);
    cbAwoke->setObjectName(QStringLiteral("cbAwoke"));
    btnDesign = new QPushButton(QStringLiteral("报表设置"), this);
    btnRefresh =
        new QPushButton(QIcon::fromTheme(QStringLiteral("view-refresh")), QStringLiteral("刷新(&R)"), this);
    btnPrint =
        new QPushButton(QIcon::fromTheme(QStringLiteral("document-print")), QStringLiteral("打印(&P)"), this);
    btnClose =
        new QPushButton(QIcon::fromTheme(QStringLiteral("window-close")), QStringLiteral("关闭(&C)"), this);
    buttons->addWidget(cbAwoke);
    buttons->addWidget(btnDesign);
    buttons->addStretch(1);
    buttons->addWidget(btnRefresh);
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnClose);
    outer->addLayout(buttons);

    // Report design is offered only when the session's operator code is "000".
    btnDesign->setVisible(session().CurOperCode == QLatin1String("000"));
    connect(btnRefresh, &QPushButton::clicked, this, [this] { refresh(); });
    connect(btnPrint, &QPushButton::clicked, this, &TfrmAwokeGl::printActive);
    connect(btnDesign, &QPushButton::clicked, this, &TfrmAwokeGl::designActive);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

    cbAwoke->setChecked(configIni().readBool(kSection, QStringLiteral("awokeflag"), false));
    rseDate1->setValue(m_today.month());
    rseDate2->setValue(reminders::reminderDays(
        configIni().readString(kSection, QStringLiteral("awokeday2"), QStringLiteral("7"))));
    setFixedSize(738, 544);
}

// The month spin follows the new day before refresh, so both lists count from the same date.
// remindBirthdaysAtStart calls this before exec, so the dialog shows the day it checked.
void TfrmAwokeGl::setToday(const QDate &today) {
    m_today = today;
    rseDate1->setValue(today.month());
    refresh();
}

void TfrmAwokeGl::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Later shows, such as after a minimise, neither re-read the lists nor reload the saved column
    // layouts.
    if (m_shown)
        return;
    m_shown = true;
    refresh();
    DBGridEh1->loadLayout(QStringLiteral("awokegl1"));
    DBGridEh2->loadLayout(QStringLiteral("awokegl2"));
}

bool TfrmAwokeGl::refresh() {
    const QStringList fields = reminders::birthdayFields();
    QList<QVariantList> rows;
    DbError error;
    // If the month list cannot be read, both grids are closed, so neither shows rows from an
    // earlier read.
    if (!reminders::birthdayRows(BirthdayList::ByMonth, rseDate1->value(), m_today, &rows, &error)) {
        DBGridEh1->closeQuery();
        DBGridEh2->closeQuery();
        ShowDbError(QStringLiteral("打开操作失败，请检查数据连接... "), error);
        return false;
    }
    DBGridEh1->setRows(fields, rows);
    // If only the days list fails, the month grid keeps the rows it has just been given.
    if (!reminders::birthdayRows(BirthdayList::ByDays, rseDate2->value(), m_today, &rows, &error)) {
        DBGridEh2->closeQuery();
        ShowDbError(QStringLiteral("打开操作失败，请检查数据连接... "), error);
        return false;
    }
    DBGridEh2->setRows(fields, rows);
    return true;
}

DBGridEh *TfrmAwokeGl::activeGrid() const {
    // Tab 0 is the month grid and any other index is the days grid. reportTemplate uses the same
    // 0/1 split.
    return PageControl1->currentIndex() == 0 ? DBGridEh1 : DBGridEh2;
}

QString TfrmAwokeGl::reportTemplate(int tab) {
    return tab == 0 ? QStringLiteral("frAwokeFx1") : QStringLiteral("frAwokeFx2");
}

void TfrmAwokeGl::printActive() {
    DBGridEh *g = activeGrid();
    // A grid closed by a failed refresh prints nothing and gives no message. designActive has no
    // such check.
    if (!g->isOpen())
        return;
    PrintReport(reportTemplate(PageControl1->currentIndex()), ReportDataSet::fromModel(*g->gridModel()), {},
                this);
}

void TfrmAwokeGl::designActive() {
    DBGridEh *g = activeGrid();
    DesignReport(reportTemplate(PageControl1->currentIndex()), ReportDataSet::fromModel(*g->gridModel()), {},
                 this);
}

void TfrmAwokeGl::done(int result) {
    ConfigIni &ini = configIni();
    // The && chain stops at the first write that fails, so later keys are not attempted. The
    // warning still names the file, and the dialog closes either way.
    const bool ok = ini.writeBool(kSection, QStringLiteral("awokeflag"), cbAwoke->isChecked()) &&
                    ini.writeInteger(kSection, QStringLiteral("awokeday1"), rseDate1->value()) &&
                    ini.writeInteger(kSection, QStringLiteral("awokeday2"), rseDate2->value());
    if (!ok)
        ShowMess(QStringLiteral("无法写入配置文件 %1，提醒设置未能保存。").arg(ini.fileName()), MsgWarning);
    QDialog::done(result);
}

namespace statistics {

bool remindBirthdaysAtStart(QWidget *owner, const QDate &today) {
    // With the flag off, nothing is read and false is returned.
    if (!configIni().readBool(QStringLiteral("set"), QStringLiteral("awokeflag"), false))
        return false;
    const int days = reminders::reminderDays(
        configIni().readString(QStringLiteral("set"), QStringLiteral("awokeday2"), QStringLiteral("7")));
    QList<QVariantList> rows;
    // No DbError is passed, so a failed read shows no message here. It returns false, the same as
    // an empty list.
    if (!reminders::birthdayRows(BirthdayList::ByDays, days, today, &rows) || rows.isEmpty())
        return false;
    TfrmAwokeGl w(owner);
    w.setToday(today);
    // Opens on the by-days tab, the list this check was made against. exec blocks until the dialog
    // closes.
    w.PageControl1->setCurrentIndex(1);
    w.exec();
    return true;
}

} // namespace statistics
