#pragma once
#include <QString>
#include <QStringList>
#include <QVariantList>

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
};

// The pattern andLike binds for text.
QString likePattern(const QString &text, SqlPart::Match match);
