#pragma once
#include <QString>
#include <QStringList>

struct SqlPart;

// Every row of table in the program's database as an "a|b|c" text, ordered by F_ID ("<exec
// failed>" when it cannot be read): compared before and after a refused change.
QStringList tableRows(const QString &table);

// The first field of every row a statement gives, as text, in its order ("<failed>" when it
// cannot be run).
QStringList firstColumn(const SqlPart &query);

// Every row a statement gives as an "a|b|c" text, in its order ("<failed>" when it cannot be
// run).
QStringList joinedRows(const QString &sql);
