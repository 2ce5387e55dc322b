/*
 * Builds the selection list's statement. The list holds only employees in service (F_useFlag = 0)
 * within the operator's departments, then applies the month exclusion and the prefix or contains
 * matches. Each fragment appends its binds in the same order as its placeholders.
 */
#include "employeepickerquery.h"

#include "archivequery.h"

namespace personnel {

QStringList empListItems() {
    QStringList items = hrm::valueAttributes();
    if (!items.isEmpty())
        items.last() += QLatin1Char(' ');
    return items;
}

SqlPart empXzQuery(const EmpXzFilter &f) {
    SqlPart q;
    // Every fragment ends with a space, so the next "and" clause joins cleanly.
    q.sql = QStringLiteral("select * from t_employee where (F_useFlag = 0) ");
    const SqlPart dept = deptRestriction();
    q.add(dept);
    if (!f.monthKey.isEmpty()) {
        q.sql += QStringLiteral("and (not (F_code in (select F_Code from wg_salaryREC where F_Month = ?))) ");
        q.binds << f.monthKey;
    }
    // Boxes that are blank after trimming add no condition.
    const QString code = f.code.trimmed();
    if (!code.isEmpty())
        q.andLike(QStringLiteral("F_code"), code, SqlPart::Match::StartsWith);
    const QString name = f.name.trimmed();
    if (!name.isEmpty())
        q.andLike(QStringLiteral("F_name"), name, SqlPart::Match::Contains);
    const QString duty = f.duty.trimmed();
    if (!duty.isEmpty())
        q.andLike(QStringLiteral("F_duty"), duty, SqlPart::Match::StartsWith);
    if (!f.listAll) {
        const SqlPart v = hrm::valueCondition(f.listAttr, f.listValue);
        q.add(v);
    }
    q.sql += QStringLiteral("order by F_code");
    return q;
}

} // namespace personnel
