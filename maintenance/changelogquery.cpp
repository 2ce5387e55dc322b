/*
 * Builds the change log window's SQL list query from its filter, rejects a filter it cannot use,
 * and reads the distinct operators, kinds and months for the window's drop-down lists.
 * filterProblem is meant to run before listQuery, since listQuery adds each non-empty field as it
 * stands. The three list readers share one helper that reads a single column and passes a failed
 * read out through the caller's DbError.
 */
#include "changelogquery.h"

#include "core/dbaccess.h"
#include "core/periodpicker.h"

#include <QRegularExpression>

namespace changelog {

// Checks the period first, then the month, and returns the first problem found. Example: "202413"
// fails because the last two digits must be 01 to 12, and "2024" fails for having only four
// digits.
QString filterProblem(const Filter &filter) {
    if (filter.from && filter.to && *filter.from > *filter.to)
        return TPeriodPicker::reversedMessage();
    // Static, so the pattern is compiled once; it accepts exactly six digits ending in a month 01
    // to 12, such as 202401.
    static const QRegularExpression monthKey(QStringLiteral("^\\d{4}(0[1-9]|1[0-2])$"));
    const QString month = filter.month.trimmed();
    if (!month.isEmpty() && !monthKey.match(month).hasMatch())
        return QStringLiteral("工资月份“%1”不正确，应为六位的年月（如202401）！").arg(month);
    return QString();
}

// "where 1 = 1" lets every condition be appended with and. A field that trims to empty adds no
// condition; the employee uses andLike, while operator, month and kind must match exactly.
SqlPart listQuery(const Filter &filter) {
    SqlPart q;
    q.add(QStringLiteral("select F_ID, F_Time, F_OperCode, F_OperName, F_Host, F_Kind, F_Table, F_RecKey, "
                         "F_RecName, F_Month, F_Field, F_Old, F_New from sys_ChangeLog where 1 = 1 "));
    q.andPeriod(QStringLiteral("F_Time"), filter.from, filter.to);
    if (!filter.oper.trimmed().isEmpty())
        q.andEquals(QStringLiteral("F_OperName"), filter.oper.trimmed());
    if (!filter.employee.trimmed().isEmpty())
        q.andLike(QStringLiteral("F_RecName"), filter.employee.trimmed());
    if (!filter.month.trimmed().isEmpty())
        q.andEquals(QStringLiteral("F_Month"), filter.month.trimmed());
    if (!filter.kind.trimmed().isEmpty())
        q.andEquals(QStringLiteral("F_Kind"), filter.kind.trimmed());
    // F_ID breaks ties between entries with the same time, so their order stays stable.
    q.add(QStringLiteral("order by F_Time desc, F_ID desc"));
    return q;
}

namespace {

// column is placed in the SQL text itself and is used only with the fixed column names below;
// empty values are left out of the list.
QStringList distinctOf(const QString &column, DbError *error) {
    QList<QVariantList> rows;
    const Db::Result r = Db::readAll(
        QStringLiteral("select distinct %1 from sys_ChangeLog where %1 <> '' order by %1").arg(column), {},
        &rows);
    if (!r.ok) {
        if (error)
            *error = r.error;
        return {};
    }
    QStringList out;
    for (const QVariantList &row : std::as_const(rows))
        out << row.value(0).toString();
    return out;
}

} // namespace

QStringList operators(DbError *error) {
    return distinctOf(QStringLiteral("F_OperName"), error);
}

QStringList kinds(DbError *error) {
    return distinctOf(QStringLiteral("F_Kind"), error);
}

QStringList months(DbError *error) {
    // The helper sorts ascending, and yyyyMM text sorts like dates, so reversing puts 202402
    // before 202401.
    QStringList m = distinctOf(QStringLiteral("F_Month"), error);
    std::reverse(m.begin(), m.end()); // the newest first
    return m;
}

} // namespace changelog
