/*
 * Builds filter descriptions for the statistics windows and turns a description plus the filters'
 * values into SQL. list() places conditions() between the base statement and the ordering tail.
 * conditions() adds the department restriction and the period, then filterConditions(), which
 * walks the filters in panel order. Typed values go through SqlPart's andLike, andEquals and
 * andWhere calls. Only the tick boxes' fixed SQL from the description is appended as text.
 */
#include "statdesc.h"

#include "core/deptrestriction.h"

namespace stats {

QString monthCaption(const std::optional<QDate> &from, const std::optional<QDate> &to) {
    const QString fmt = QStringLiteral("yyyy年MM月");
    // From 2024-03-01 with no upper bound this gives "统计月份：自 2024年03月 至 记帐最后一月".
    return QStringLiteral("统计月份：自 ") + (from ? from->toString(fmt) : QStringLiteral("启用系统")) +
           QStringLiteral(" 至 ") + (to ? to->toString(fmt) : QStringLiteral("记帐最后一月"));
}

// The name box's text is looked up under "edtEmpName" in filterConditions, not under this filter's
// name.
Filter employeeFilter(const QString &codeColumn, const QString &nameColumn) {
    Filter f;
    f.kind = Filter::Employee;
    f.name = QStringLiteral("edtEmpCode");
    f.label = QStringLiteral("员工工号");
    f.column = codeColumn;
    f.match = SqlPart::Match::StartsWith;
    f.nameColumn = nameColumn;
    f.nameLabel = QStringLiteral("姓名");
    f.nameMatch = SqlPart::Match::Contains;
    return f;
}

Filter deptFilter(const QString &column) {
    Filter f;
    f.kind = Filter::Dept;
    f.name = QStringLiteral("cbbDept");
    f.label = QStringLiteral("部门");
    f.column = column;
    return f;
}

Filter slotFilter(const QString &name, const QString &label) {
    Filter f;
    f.kind = Filter::Slot;
    f.name = name;
    f.label = label;
    return f;
}

Filter textFilter(const QString &name, const QString &label, const QString &column, SqlPart::Match match) {
    Filter f;
    f.kind = Filter::Text;
    f.name = name;
    f.label = label;
    f.column = column;
    f.match = match;
    return f;
}

Filter comboFilter(const QString &name, const QString &label, const QString &column, SqlPart::Match match,
                   const QString &listSql) {
    // The combo is a text filter with another kind and a list statement, so it matches in the same
    // way.
    Filter f = textFilter(name, label, column, match);
    f.kind = Filter::Combo;
    f.listSql = listSql;
    return f;
}

SqlPart StatQuery::list(const FilterValues &values) const {
    SqlPart q;
    q.add(m_desc->baseSql);
    q.add(conditions(values));
    if (!m_desc->orderBy.isEmpty())
        q.add(m_desc->orderBy);
    return q;
}

SqlPart StatQuery::conditions(const FilterValues &values, const QString &prefix) const {
    SqlPart q;
    // The prefix is applied here as well, so a joined statement restricts the right table's
    // column.
    if (!m_desc->deptColumn.isEmpty())
        q.add(deptRestriction(prefix + m_desc->deptColumn));
    // Wage months are compared as "yyyyMM" text: from 2024-03-15 binds "202403", so the whole
    // month counts.
    if (!m_desc->periodColumn.isEmpty() && m_desc->periodByMonth) {
        const QString month = QStringLiteral("yyyyMM");
        if (values.from)
            q.andWhere(prefix + m_desc->periodColumn + QStringLiteral(" >= ?"),
                       {values.from->toString(month)});
        if (values.to)
            q.andWhere(prefix + m_desc->periodColumn + QStringLiteral(" <= ?"), {values.to->toString(month)});
    } else if (!m_desc->periodColumn.isEmpty()) {
        q.andPeriod(prefix + m_desc->periodColumn, values.from, values.to);
    }
    q.add(filterConditions(values, prefix));
    return q;
}

SqlPart StatQuery::filterConditions(const FilterValues &values, const QString &prefix) const {
    SqlPart q;
    for (const Filter &f : m_desc->filters) {
        // Trimmed text; a tick box reads as "1" or "".
        const QString text = values.text(f.name);
        switch (f.kind) {
        case Filter::Check:
            // Appended as it stands: an empty state adds nothing.
            q.add(text.isEmpty() ? f.uncheckedSql : f.checkedSql);
            break;
        case Filter::Slot:
            // The window adds the conditions of its own control itself.
            break;
        case Filter::Dept:
            if (!text.isEmpty())
                q.andEquals(prefix + f.column, text);
            break;
        case Filter::Employee: {
            if (!text.isEmpty())
                q.andLike(prefix + f.column, text, f.match);
            const QString name = values.text(QStringLiteral("edtEmpName"));
            // Without a name column the name box adds no condition.
            if (!name.isEmpty() && !f.nameColumn.isEmpty())
                q.andLike(prefix + f.nameColumn, name, f.nameMatch);
            break;
        }
        case Filter::Text:
        case Filter::Combo:
            if (!text.isEmpty())
                q.andLike(prefix + f.column, text, f.match);
            break;
        }
    }
    return q;
}

} // namespace stats
