/*
 * Holds the typed conditions of the employee query and turns them into one SQL piece with every
 * value bound. Text conditions are stored by lower-case column and matched only against the fixed
 * textFields() list, whose column names are the only names written into the SQL. validate() checks
 * the dates that condition() later reads. condition() silently skips ends it cannot parse, so
 * callers validate first. statement() wraps condition() into a full select ordered by code.
 */
#include "employeequerybuilder.h"

#include "core/dbaccess.h"

#include "employeepickerquery.h"

#include "core/database.h"
#include "core/emptydate.h"
#include "core/sqldialect.h"

#include <QSet>

namespace personnel {

namespace {

bool parseDate(const QString &text, QDate *out) {
    // Only yyyy-MM-dd after trimming is accepted; on failure *out is left as it was.
    const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        return false;
    *out = d;
    return true;
}

} // namespace

const QList<EmpCxQuery::TextField> &EmpCxQuery::textFields() {
    using M = Match;
    // Used only while the static list is built on the first call.
    const QStringList yesNo{QStringLiteral("是"), QStringLiteral("否")};
    // Built once; the order here is the order of the form. isCombo() gives a choice box for each
    // control named with "cbb", filled from t_code when codeKind is set and from the fixed items
    // otherwise.
    static const QList<TextField> fields{
        {QStringLiteral("员工编号："),
         QStringLiteral("edtCode"),
         QStringLiteral("F_code"),
         M::Prefix,
         {},
         {}},
        {QStringLiteral("员工名称："),
         QStringLiteral("edtName"),
         QStringLiteral("F_name"),
         M::Contains,
         {},
         {}},
        {QStringLiteral("部    门："), QStringLiteral("cbbDept"), QStringLiteral("F_dept"), M::Exact, {}, {}},
        {QStringLiteral("性    别："),
         QStringLiteral("cbbSex"),
         QStringLiteral("F_sex"),
         M::Contains,
         {},
         {QStringLiteral("男"), QStringLiteral("女")}},
        {QStringLiteral("职    务："),
         QStringLiteral("cbbduty"),
         QStringLiteral("F_duty"),
         M::Contains,
         QStringLiteral("duty"),
         {}},
        {QStringLiteral("婚    否："),
         QStringLiteral("cbbIFhun"),
         QStringLiteral("F_IFhun"),
         M::Contains,
         {},
         yesNo},
        {QStringLiteral("民    族："),
         QStringLiteral("cbbMinzu"),
         QStringLiteral("F_minzu"),
         M::Contains,
         QStringLiteral("minZu"),
         {}},
        {QStringLiteral("籍    贯："),
         QStringLiteral("edtJiguan"),
         QStringLiteral("F_jiguan"),
         M::Contains,
         {},
         {}},
        {QStringLiteral("学    历："),
         QStringLiteral("cbbXueLi"),
         QStringLiteral("F_xueli"),
         M::Contains,
         QStringLiteral("xueli"),
         {}},
        {QStringLiteral("学历类别："),
         QStringLiteral("cbbXueliLB"),
         QStringLiteral("F_xueliLB"),
         M::Contains,
         QStringLiteral("xueliLB"),
         {}},
        {QStringLiteral("档 案 号："),
         QStringLiteral("edtDAcode"),
         QStringLiteral("F_DAcode"),
         M::Contains,
         {},
         {}},
        {QStringLiteral("技术职称："),
         QStringLiteral("cbbJishuZC"),
         QStringLiteral("F_jishuZC"),
         M::Contains,
         QStringLiteral("jishuZC"),
         {}},
        {QStringLiteral("学    校："),
         QStringLiteral("edtXueXiao"),
         QStringLiteral("F_xuexiao"),
         M::Contains,
         {},
         {}},
        {QStringLiteral("专    业："),
         QStringLiteral("edtZhuanYe"),
         QStringLiteral("F_zhuanye"),
         M::Contains,
         {},
         {}},
        {QStringLiteral("现居住地："),
         QStringLiteral("edtAddress"),
         QStringLiteral("F_address"),
         M::Contains,
         {},
         {}},
        {QStringLiteral("身份证号："),
         QStringLiteral("edtSFZcode"),
         QStringLiteral("F_SFZcode"),
         M::Contains,
         {},
         {}},
        {QStringLiteral("录用来源："),
         QStringLiteral("cbbLaiyuan"),
         QStringLiteral("F_laiyuan"),
         M::Contains,
         QStringLiteral("laiyuan"),
         {}},
        {QStringLiteral("工资卡号："),
         QStringLiteral("edtGongZIcode"),
         QStringLiteral("F_gongziCode"),
         M::Contains,
         {},
         {}},
        {QStringLiteral("个人简历："),
         QStringLiteral("edtMemo1"),
         QStringLiteral("F_mem1"),
         M::Contains,
         {},
         {}},
        {QStringLiteral("政治面貌："),
         QStringLiteral("cbbZZmianmao"),
         QStringLiteral("F_ZZmianmao"),
         M::Contains,
         QStringLiteral("zzmianmao"),
         {}},
        {QStringLiteral("聘用形式："),
         QStringLiteral("cbbPYxingshi"),
         QStringLiteral("F_PYxingshi"),
         M::Contains,
         QStringLiteral("pyxingshi"),
         {}},
        {QStringLiteral("参 保 否："),
         QStringLiteral("cbbCBflag"),
         QStringLiteral("F_CBflag"),
         M::Contains,
         {},
         yesNo},
    };
    return fields;
}

QString EmpCxQuery::dateLabel(DateKind kind) {
    switch (kind) {
    case Hiring:
        return QStringLiteral("录用日期");
    case Graduation:
        return QStringLiteral("毕业日期");
    case Leaving:
        return QStringLiteral("离职日期");
    default:
        return QString();
    }
}

// Like dateLabel, this gives an empty string for DateKindCount.
QString EmpCxQuery::dateColumn(DateKind kind) {
    switch (kind) {
    case Hiring:
        return QStringLiteral("F_beginDate");
    case Graduation:
        return QStringLiteral("F_biyeDate");
    case Leaving:
        return QStringLiteral("F_LZdate");
    default:
        return QString();
    }
}

// The match ignores case, but the key stored is the list's column in lower case, so
// setText("F_CODE", …) and text("f_code") meet.
bool EmpCxQuery::setText(const QString &column, const QString &value) {
    for (const TextField &f : textFields()) {
        if (f.column.compare(column, Qt::CaseInsensitive) == 0) {
            m_texts.insert(f.column.toLower(), value);
            return true;
        }
    }
    return false;
}

QString EmpCxQuery::text(const QString &column) const {
    return m_texts.value(column.toLower());
}

void EmpCxQuery::setBirthdayRange(bool on, const QString &from, const QString &to) {
    m_birthdayOn = on;
    m_birthFrom = from;
    m_birthTo = to;
}

bool EmpCxQuery::validate(QString *error) const {
    const auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    // Only ranges that are on are checked. A blank end is skipped, and the order check needs both
    // ends parsed, so a range with a from date and an empty to passes.
    for (int k = 0; k < DateKindCount; ++k) {
        const DateRange &r = m_dates[k];
        if (!r.on)
            continue;
        const QString label = dateLabel(DateKind(k));
        QDate from;
        QDate to;
        if (!r.from.trimmed().isEmpty() && !parseDate(r.from, &from))
            return fail(
                QStringLiteral("%1的起始日期“%2”不是正确的日期，请按yyyy-MM-dd输入！").arg(label, r.from));
        if (!r.to.trimmed().isEmpty() && !parseDate(r.to, &to))
            return fail(
                QStringLiteral("%1的截止日期“%2”不是正确的日期，请按yyyy-MM-dd输入！").arg(label, r.to));
        if (from.isValid() && to.isValid() && from > to)
            return fail(QStringLiteral("%1的起始日期不能晚于截止日期！").arg(label));
    }
    // Unlike the three ranges, the birthday needs both ends, and no order check is made because a
    // to before from wraps into the next year.
    if (m_birthdayOn) {
        QDate from;
        QDate to;
        if (!parseDate(m_birthFrom, &from))
            return fail(
                QStringLiteral("生日的起始日期“%1”不是正确的日期，请按yyyy-MM-dd输入！").arg(m_birthFrom));
        if (!parseDate(m_birthTo, &to))
            return fail(
                QStringLiteral("生日的截止日期“%1”不是正确的日期，请按yyyy-MM-dd输入！").arg(m_birthTo));
    }
    return true;
}

QStringList EmpCxQuery::birthdayDays(const QDate &from, const QDate &to) {
    QStringList days;
    if (!from.isValid() || !to.isValid())
        return days;
    // When to is before from, it moves a year on: from 12-30 to 01-02 of the same year gives
    // 12-30, 12-31, 01-01 and 01-02.
    QDate end = to;
    if (end < from)
        end = end.addYears(1);
    QSet<QString> seen;
    // The limit of 366 distinct days ends the walk once a whole year is listed, however far apart
    // the ends are.
    for (QDate d = from; d <= end && seen.size() < 366; d = d.addDays(1)) {
        const QString day = d.toString(QStringLiteral("MM-dd"));
        if (seen.contains(day))
            continue;
        seen.insert(day);
        days << day;
        // a range over the end of February of a common year still finds those born on 02-29
        if (day == QLatin1String("02-28") && !QDate::isLeapYear(d.year()) && d.addDays(1) <= end &&
            !seen.contains(QStringLiteral("02-29"))) {
            seen.insert(QStringLiteral("02-29"));
            days << QStringLiteral("02-29");
        }
    }
    return days;
}

SqlPart EmpCxQuery::condition(bool withDeptRestriction) const {
    // The dialect supplies the LIKE keyword; Db::likeEscape() appends the escape clause that goes
    // with patterns from likePattern().
    const QString like = Database::dialect().like();
    QStringList terms;
    QVariantList binds;

    const SqlPart dept = withDeptRestriction ? deptRestriction() : SqlPart();
    if (!dept.isEmpty()) {
        // "and (…) " without its leading "and"
        terms << dept.sql.trimmed().mid(4).trimmed();
        binds += dept.binds;
    }
    for (const TextField &f : textFields()) {
        // Blank or whitespace-only text adds no term; kept text is trimmed before it is bound.
        const QString v = m_texts.value(f.column.toLower()).trimmed();
        if (v.isEmpty())
            continue;
        // Prefix and Contains differ only in the pattern built; Exact, used for the department,
        // compares with "=" and binds the text itself.
        switch (f.match) {
        case Match::Prefix:
            terms << QStringLiteral("(%1 %2 ?%3)").arg(f.column, like, Db::likeEscape());
            binds << likePattern(v, SqlPart::Match::StartsWith);
            break;
        case Match::Contains:
            terms << QStringLiteral("(%1 %2 ?%3)").arg(f.column, like, Db::likeEscape());
            binds << likePattern(v, SqlPart::Match::Contains);
            break;
        case Match::Exact:
            terms << QStringLiteral("(%1 = ?)").arg(f.column);
            binds << v;
            break;
        }
    }
    // Status All adds no term; in-service and left test F_useFlag for 0 and 1.
    if (m_status == Status::InService)
        terms << QStringLiteral("(F_useFlag = 0)");
    else if (m_status == Status::Left)
        terms << QStringLiteral("(F_useFlag = 1)");
    for (int k = 0; k < DateKindCount; ++k) {
        const DateRange &r = m_dates[k];
        if (!r.on)
            continue;
        const QString col = dateColumn(DateKind(k));
        QDate d;
        // Each parsed end is rewritten as yyyy-MM-dd, so padding is gone from the bound value; an
        // end that fails to parse is left open.
        if (parseDate(r.from, &d)) {
            terms << QStringLiteral("(%1 >= ?)").arg(col);
            binds << d.toString(QStringLiteral("yyyy-MM-dd"));
        }
        if (parseDate(r.to, &d)) {
            terms << QStringLiteral("(%1 <= ?)").arg(col);
            binds << d.toString(QStringLiteral("yyyy-MM-dd"));
        }
    }
    if (m_birthdayOn) {
        QDate from;
        QDate to;
        // Both ends must parse for any birthday term. The second term compares characters 6 to 10
        // of the stored date, its "MM-dd" part, against one bound mark per day from
        // birthdayDays().
        if (parseDate(m_birthFrom, &from) && parseDate(m_birthTo, &to)) {
            // an employee without a birth date (the stored empty date) has no birthday
            terms << QStringLiteral("(F_birthDay >= ?)");
            binds << QString::fromLatin1(EmptyDate::kCutoff);
            QStringList marks;
            for (const QString &day : birthdayDays(from, to)) {
                marks << QStringLiteral("?");
                binds << day;
            }
            terms << QStringLiteral("(substr(F_birthDay, 6, 5) in (%1))").arg(marks.join(QLatin1Char(',')));
        }
    }

    SqlPart part;
    if (!terms.isEmpty()) {
        // Terms are joined with "and" inside one parenthesis; with no terms the piece stays empty,
        // so callers can append it unchanged.
        part.sql = QStringLiteral("and (") + terms.join(QStringLiteral(" and ")) + QStringLiteral(") ");
        part.binds = binds;
    }
    return part;
}

SqlPart EmpCxQuery::statement() const {
    const SqlPart c = condition();
    SqlPart s;
    // "(1=1)" lets the condition's leading "and" attach whether or not the condition is empty.
    s.sql =
        QStringLiteral("select * from t_employee where (1=1) ") + c.sql + QStringLiteral("order by F_code ");
    s.binds = c.binds;
    return s;
}

} // namespace personnel
