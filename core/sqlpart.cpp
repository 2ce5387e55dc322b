#include "sqlpart.h"

#include "database.h"
#include "dbaccess.h"
#include "sqldialect.h"

SqlPart &SqlPart::add(const QString &text, const QVariantList &values) {
    sql += text;
    binds += values;
    return *this;
}

SqlPart &SqlPart::add(const SqlPart &part) {
    return add(part.sql, part.binds);
}

SqlPart &SqlPart::andWhere(const QString &condition, const QVariantList &values) {
    return add(QStringLiteral("and (") + condition + QStringLiteral(") "), values);
}

SqlPart &SqlPart::andEquals(const QString &column, const QVariant &value) {
    return andWhere(column + QStringLiteral(" = ?"), {value});
}

SqlPart &SqlPart::andIn(const QString &column, const QVariantList &values) {
    if (values.isEmpty())
        return andWhere(QStringLiteral("1 = 0"));
    QStringList marks;
    for (int i = 0; i < values.size(); ++i)
        marks << QStringLiteral("?");
    return andWhere(column + QStringLiteral(" in (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                    values);
}

QString likePattern(const QString &text, SqlPart::Match match) {
    const QString escaped = Db::likeText(text);
    switch (match) {
    case SqlPart::Match::Contains:
        return QLatin1Char('%') + escaped + QLatin1Char('%');
    case SqlPart::Match::StartsWith:
        return escaped + QLatin1Char('%');
    case SqlPart::Match::Exactly:
        break;
    }
    return escaped;
}

SqlPart &SqlPart::andLike(const QString &column, const QString &text, Match match) {
    return andWhere(column + QLatin1Char(' ') + Database::dialect().like() + QStringLiteral(" ?") +
                        Db::likeEscape(),
                    {likePattern(text, match)});
}

SqlPart &SqlPart::andPeriod(const QString &column, const std::optional<QDate> &from,
                            const std::optional<QDate> &to) {
    if (from)
        andWhere(column + QStringLiteral(" >= ?"), {from->toString(QStringLiteral("yyyy-MM-dd"))});
    if (to)
        andWhere(column + QStringLiteral(" < ?"), {to->addDays(1).toString(QStringLiteral("yyyy-MM-dd"))});
    return *this;
}
