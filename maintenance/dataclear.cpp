/*
 * Defines what each clearing box deletes and runs the chosen boxes, the wage item reset and the
 * change log trimming in one transaction. Each box maps to a caption and the SQL statements it
 * runs, and the table is indexed by the Box value. run writes one change log entry for each box
 * that removed rows and one for the trimmed log, then commits. Any failed statement returns early
 * and leaves the Transaction guard to roll back.
 */
#include "dataclear.h"

#include "core/changelog.h"
#include "core/database.h"
#include "core/dbaccess.h"
#include "core/transaction.h"
#include "payroll/wageitemdefaults.h"

namespace dataclear {

namespace {

struct BoxInfo {
    const char *caption;
    QStringList statements;
};

// Built once. Entry positions must match the Box enumeration, because caption and statements index
// the list by Box value. 工资项目 has no statements because run resets it through
// restoreWageItemDefaults instead.
const QList<BoxInfo> &boxes() {
    static const QList<BoxInfo> list{
        {"员工档案资料", {QStringLiteral("delete from T_employee")}},
        {"员工工作经历", {QStringLiteral("delete from t_gongzuoJL")}},
        {"员工合同档案", {QStringLiteral("delete from T_HTrec")}},
        {"员工培训记录", {QStringLiteral("delete from T_PXrec")}},
        {"员工考评记录", {QStringLiteral("delete from t_KHrec")}},
        {"员工调动记录", {QStringLiteral("delete from T_DDrec")}},
        {"员工奖惩记录", {QStringLiteral("delete from T_QCrec")}},
        {"员工调薪记录", {QStringLiteral("delete from T_TXrec")}},
        {"员工暂住证", {QStringLiteral("delete from t_ZJZrec")}},
        {"员工计生证", {QStringLiteral("delete from t_JSZrec")}},
        {"生产计件记录", {QStringLiteral("delete from wg_ShengChanRec")}},
        {"生产计时记录", {QStringLiteral("delete from wg_shengchanJSrec")}},
        {"应扣项目记录", {QStringLiteral("delete from wg_EnterOut where F_operFlag = -1")}},
        {"应发项目记录", {QStringLiteral("delete from wg_EnterOut where F_operFlag = 1")}},
        {"工资核算记录",
         {QStringLiteral("delete from wg_salaryREC"), QStringLiteral("delete from wg_Month"),
          QStringLiteral("delete from Sys_wgcols where F_tblName <> 'sys'")}},
        {"工资项目", {}},
        {"产品工序", {QStringLiteral("delete from wg_WorkingProduct")}},
        {"选项设置", {QStringLiteral("delete from T_code")}},
    };
    return list;
}

} // namespace

QString caption(Box box) {
    return QString::fromUtf8(boxes().at(box).caption);
}

QStringList statements(Box box) {
    return boxes().at(box).statements;
}

// Only Employees pulls other boxes along: every box from WorkHistory to BirthPermits, in
// enumeration order. Any other box gets an empty list.
QList<Box> tickedWith(Box box) {
    if (box != Employees)
        return {};
    QList<Box> subRecords;
    for (int b = WorkHistory; b <= BirthPermits; ++b)
        subRecords << Box(b);
    return subRecords;
}

// An invalid date, such as one from an empty edit, is refused first. Today itself is accepted;
// only a later day is refused.
QString logClearingProblem(const QDate &day, const QDate &today) {
    if (!day.isValid())
        return QStringLiteral("请输入正确的日期！");
    if (day > today)
        return QStringLiteral("清理变更记录的日期不能晚于今天（%1）！").arg(today.toString(Qt::ISODate));
    return QString();
}

Outcome run(const QList<Box> &chosen, const std::optional<QDate> &logBefore) {
    Outcome out;
    // Checked again here so no caller can clear with an invalid or future date; nothing is opened
    // in that case.
    if (logBefore)
        if (const QString problem = logClearingProblem(*logBefore); !problem.isEmpty()) {
            out.error = DbError::make(DbError::Other, problem);
            return out;
        }
    // Nothing is deleted if the transaction cannot start.
    Transaction t(Database::db());
    if (!t.active()) {
        out.error = t.error();
        return out;
    }
    ChangeLog log; // what was cleared, written after the deletions
    // Logs only boxes that removed rows, recording the count as text such as "120 条".
    const auto cleared = [&log](const QString &kind, const QString &table, const QString &field,
                                qint64 rows) {
        if (rows > 0)
            log.add({kind, table, QString(), QString(), QString(), field, QStringLiteral("%1 条").arg(rows),
                     QString()});
    };
    // Boxes run in enumeration order, whatever order chosen has, and duplicates in chosen have no
    // effect.
    for (int b = 0; b < BoxCount; ++b) {
        if (!chosen.contains(Box(b)))
            continue;
        if (b == WageItems) {
            // a savepoint of its own: a failure is rolled back alone and the clearing goes on
            DbError error;
            if (restoreWageItemDefaults(&error) < 0) {
                out.itemsReset = false;
                out.itemsError = error;
            }
            continue;
        }
        qint64 rows = 0;
        for (const QString &sql : statements(Box(b))) {
            const Db::Result r = Db::exec(sql);
            if (!r.ok) {
                out.error = r.error;
                return out; // the guard rolls everything back
            }
            // Only the first statement's count is kept. For 工资核算记录, the rows removed from
            // wg_salaryREC are logged even when wg_Month and Sys_wgcols lose more.
            if (sql == statements(Box(b)).constFirst()) // the box's own table
                rows = r.rowsAffected;
        }
        cleared(QStringLiteral("数据清理"), QString(), caption(Box(b)), rows);
    }
    if (logBefore) {
        // The day is bound as yyyy-MM-dd text and compared with F_Time.
        const Db::Result r = Db::exec(QStringLiteral("delete from sys_ChangeLog where F_Time < ?"),
                                      {logBefore->toString(Qt::ISODate)});
        if (!r.ok) {
            out.error = r.error;
            return out;
        }
        cleared(QStringLiteral("清理变更记录"), QStringLiteral("sys_ChangeLog"),
                QStringLiteral("早于 %1").arg(logBefore->toString(Qt::ISODate)), r.rowsAffected);
    }
    // The log entries are written inside the same transaction, so a failure here returns before
    // commit and the deletions roll back.
    if (!log.write(&out.error))
        return out;
    // A failed commit rolls back the wage item reset too, so itemsReset is cleared as well.
    out.ok = t.commit();
    if (!out.ok) {
        out.error = t.error();
        out.itemsReset = false;
    }
    return out;
}

} // namespace dataclear
