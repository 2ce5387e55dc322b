/*
 * Lays out the data clearing dialog: a checkbox for each dataclear::Box, a checkbox and date for
 * old change log entries, select-all and select-none buttons, and a red warning. clearNow gathers
 * what is ticked, checks the log date, asks for confirmation and passes everything to
 * dataclear::run, then reports the outcome. boxes is filled in Box order, so a box's index is its
 * Box value, which both the Employees link and clearNow rely on.
 */
#include "clearwindow.h"

#include "dataclear.h"

#include "core/dberror.h"
#include "core/enternavigation.h"
#include "core/messages.h"
#include "core/waitcursor.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFrmDataClear::TFrmDataClear(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmDataClear"));
    setWindowTitle(QStringLiteral("数据清理"));

    auto *heading = new QLabel(QStringLiteral("数据清理"), this);
    QFont f = heading->font();
    f.setPointSizeF(f.pointSizeF() * 1.6);
    f.setBold(true);
    heading->setFont(f);
    heading->setAlignment(Qt::AlignCenter);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(24);
    constexpr int kRows = 6;
    // b % 6 gives the row and b / 6 the column, so boxes fill the grid column by column; box 7
    // sits in row 1 of the second column.
    for (int b = 0; b < dataclear::BoxCount; ++b) {
        auto *box = new QCheckBox(dataclear::caption(dataclear::Box(b)), this);
        boxes << box;
        grid->addWidget(box, b % kRows, b / kRows);
    }
    // Ticking the employee box also ticks every box tickedWith returns, WorkHistory through
    // BirthPermits; unticking it leaves them as they are.
    connect(boxes.at(dataclear::Employees), &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            return;
        for (dataclear::Box b : dataclear::tickedWith(dataclear::Employees))
            boxes.at(b)->setChecked(true);
    });

    // old entries of the change log, by date
    cbLog = new QCheckBox(QStringLiteral("变更记录，清理早于"), this);
    cbLog->setObjectName(QStringLiteral("cbLog"));
    // Defaults to one year before today.
    dtpLog = new QDateEdit(QDate::currentDate().addYears(-1), this);
    dtpLog->setObjectName(QStringLiteral("dtpLog"));
    dtpLog->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dtpLog->setCalendarPopup(true);
    auto *logRow = new QHBoxLayout;
    logRow->addWidget(cbLog);
    logRow->addWidget(dtpLog);
    logRow->addWidget(new QLabel(QStringLiteral("的记录"), this));
    logRow->addStretch(1);

    btnAll = new QPushButton(QStringLiteral("全选"), this);
    btnNone = new QPushButton(QStringLiteral("不选"), this);
    auto *pick = new QHBoxLayout;
    pick->addWidget(btnAll);
    pick->addWidget(btnNone);
    pick->addStretch(1);

    auto *warning = new QLabel(
        QStringLiteral("    清理掉不需要的数据，及测试数据，数据被清理将不能恢复，请做好备份"), this);
    warning->setWordWrap(true);
    warning->setStyleSheet(QStringLiteral("color: #c00000;"));

    btnOk = new QPushButton(QIcon::fromTheme(QStringLiteral("dialog-ok")), QStringLiteral("确定"), this);
    btnClose =
        new QPushButton(QIcon::fromTheme(QStringLiteral("dialog-close")), QStringLiteral("关闭"), this);
    // None of these buttons takes the auto default role, which is left to 确定.
    btnAll->setAutoDefault(false);
    btnNone->setAutoDefault(false);
    btnClose->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnClose);

    auto *main = new QVBoxLayout(this);
    main->addWidget(heading);
    main->addSpacing(8);
    main->addLayout(grid);
    main->addLayout(logRow);
    main->addSpacing(8);
    main->addLayout(pick);
    main->addWidget(warning);
    main->addLayout(buttons);

    connect(btnAll, &QPushButton::clicked, this, [this] {
        for (QCheckBox *b : std::as_const(boxes))
            b->setChecked(true);
        cbLog->setChecked(true);
    });
    connect(btnNone, &QPushButton::clicked, this, [this] {
        for (QCheckBox *b : std::as_const(boxes))
            b->setChecked(false);
        cbLog->setChecked(false);
    });
    connect(btnOk, &QPushButton::clicked, this, &TFrmDataClear::clearNow);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    new DialogKeyFilter(this, nullptr);
    setMinimumWidth(480);
}

void TFrmDataClear::clearNow() {
    // Stays empty unless the log box is ticked, and run then trims no log entries.
    std::optional<QDate> logBefore;
    if (cbLog->isChecked()) {
        // The date is checked before the confirmation, so a bad date never reaches the question;
        // focus returns to the date field for correction.
        if (const QString problem = dataclear::logClearingProblem(dtpLog->date()); !problem.isEmpty()) {
            ShowMess(problem, MsgWarning);
            dtpLog->setFocus();
            return;
        }
        logBefore = dtpLog->date();
    }
    if (ShowMess(QStringLiteral("数据清理，将删除所有列表框所选中的所有数据表的数据，\n"
                                "建议您在清理之前，备份当前数据，真的要清除当前数据吗？"),
                 MsgQuestion) != MsgYes)
        return;
    // Index b is the Box value because boxes was built in Box order.
    QList<dataclear::Box> chosen;
    for (int b = 0; b < boxes.size(); ++b)
        if (boxes.at(b)->isChecked())
            chosen << dataclear::Box(b);
    WaitCursor wait;
    const dataclear::Outcome out = dataclear::run(chosen, logBefore);
    // Released before any message, so no message box appears under the wait cursor.
    wait.release();
    // A failed wage item reset is reported on its own, even when the rest of the clearing
    // succeeded, and before any general failure.
    if (!out.itemsReset && out.itemsError.kind != DbError::None)
        ShowDbError(QStringLiteral("操作失败，请检查数据连接..."), out.itemsError);
    if (!out.ok) {
        ShowDbError(QStringLiteral("操作失败，请检查连接..."), out.error);
        return;
    }
    ShowMess(QStringLiteral("数据清理成功！"), MsgInfo);
}
