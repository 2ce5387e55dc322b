#include "sqlpart.h"

#include "database.h"
#include "dbaccess.h"
#include "sqldialect.h"

#include <QRegularExpression>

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

QString selectWithoutOrder(const QString &sql) {
    if (sql.contains(QLatin1String("--")) || sql.contains(QLatin1String("/*")))
        return sql;
    // the last "order by" outside brackets, quotes and names
    int depth = 0;
    int order = -1;
    const auto wordAt = [&sql](int i, QLatin1String word) {
        if (sql.mid(i, word.size()).compare(word, Qt::CaseInsensitive) != 0)
            return false;
        const auto isWordChar = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
        return (i == 0 || !isWordChar(sql.at(i - 1))) &&
               (i + word.size() >= sql.size() || !isWordChar(sql.at(i + word.size())));
    };
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') ||
            c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            const int end = sql.indexOf(close, i + 1);
            if (end < 0)
                return sql; // an open quote: leave the statement to the database
            i = end;        // a doubled quote closes and opens again: the same as two quotes
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (depth == 0 && wordAt(i, QLatin1String("order"))) {
            int j = i + 5;
            while (j < sql.size() && sql.at(j).isSpace())
                ++j;
            if (j > i + 5 && wordAt(j, QLatin1String("by")))
                order = i;
        }
    }
    if (order < 0 || depth != 0)
        return sql;
    static const QRegularExpression after(
        QStringLiteral("\\?|\\b(limit|offset|fetch|for|union|intersect|except)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    const QString tail = sql.mid(order);
    if (tail.contains(after))
        return sql;
    return sql.left(order).trimmed();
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
