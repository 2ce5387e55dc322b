#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

// A piece of SQL with its bound values, and the one builder of conditions: every condition of a
// list or statistics query is appended through it, so the text and its values stay in step and
// no value is ever pasted into the text. Each condition is appended as "and (<condition>) ".
struct SqlPart {
    QString sql;
    QVariantList binds;

    bool isEmpty() const { return sql.isEmpty(); }

    // Appends text and the values of its "?" placeholders.
    SqlPart &add(const QString &text, const QVariantList &values = {});
    SqlPart &add(const SqlPart &part);

    // "and (<condition>) " with the condition's values.
    SqlPart &andWhere(const QString &condition, const QVariantList &values = {});
    // "and (<column> = ?) ".
    SqlPart &andEquals(const QString &column, const QVariant &value);
    // "and (<column> in (?,…)) "; an empty list matches nothing.
    SqlPart &andIn(const QString &column, const QVariantList &values);
    // How a like condition matches the typed text.
    enum class Match { Contains, StartsWith, Exactly };
    // "and (<column> like ? escape '\') " finding text as typed (%, _ and \ match only themselves).
    SqlPart &andLike(const QString &column, const QString &text, Match match = Match::Contains);
    // The days of a period over a date column stored as "yyyy-MM-dd" text (an imported value may
    // carry a time of day): "and (<column> >= ?) " for a from-date, "and (<column> < ?) " with the
    // day after a to-date; an absent bound adds nothing.
    SqlPart &andPeriod(const QString &column, const std::optional<QDate> &from,
                       const std::optional<QDate> &to);
};

// A select without its closing top-level "order by", for counting or adding up its rows: an
// engine asked for the count of an ordered result may read and order every row to give it. The
// statement comes back as it stands when it has no such clause, or when its end cannot be read
// for certain: comments, a placeholder in the order, a limit, offset or locking clause after it.
QString selectWithoutOrder(const QString &sql);

// The pattern andLike binds for text.
QString likePattern(const QString &text, SqlPart::Match match);
