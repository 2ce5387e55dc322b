#pragma once
#include "core/dberror.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The data clearing of the 数据清理 window: each box empties a group of tables; the chosen boxes
// run in one transaction, in the order of the boxes.
namespace dataclear {

enum Box {
    Employees,        // 员工档案资料
    WorkHistory,      // 员工工作经历
    Contracts,        // 员工合同档案
    Training,         // 员工培训记录
    Assessments,      // 员工考评记录
    Transfers,        // 员工调动记录
    RewardsPenalties, // 员工奖惩记录
    SalaryChanges,    // 员工调薪记录
    ResidencePermits, // 员工暂住证
    BirthPermits,     // 员工计生证
    PieceRecords,     // 生产计件记录
    TimeRecords,      // 生产计时记录
    Deductions,       // 应扣项目记录
    Allowances,       // 应发项目记录
    WageTables,       // 工资核算记录
    WageItems,        // 工资项目 (reset of the template, not a deletion)
    Products,         // 产品工序
    Codes,            // 选项设置
    BoxCount
};

// The caption of a box.
QString caption(Box box);
// The statements a box runs (none for WageItems, which resets the template instead).
QStringList statements(Box box);
// The boxes that ticking box ticks as well (the sub-records under 员工档案资料).
QList<Box> tickedWith(Box box);

// What run() did.
struct Outcome {
    bool ok = false;        // the deletions were committed
    DbError error;          // why the clearing failed and was rolled back
    bool itemsReset = true; // the wage item reset (when chosen) was committed into the clearing
    DbError itemsError;     // why the reset failed (the clearing then went on without it)
};
// Why the change log cannot be cleared of the entries before day (a day after today); empty
// when it can.
QString logClearingProblem(const QDate &day, const QDate &today = QDate::currentDate());

// Runs the boxes chosen, in the box order, in one transaction, and clears the change log of the
// entries older than logBefore (their time before that day) when it is given. Each box that
// deleted rows and the clearing of the log leave an entry in the log, written after the
// deletions. The wage item reset runs in a savepoint of its own: its failure is rolled back alone
// and reported in the outcome while the clearing goes on.
Outcome run(const QList<Box> &chosen, const std::optional<QDate> &logBefore = std::nullopt);

} // namespace dataclear
