#pragma once
#include <QString>
#include <QStringList>

// Every row of table in the program's database as an "a|b|c" text, ordered by F_ID ("<exec
// failed>" when it cannot be read): compared before and after a refused change.
QStringList tableRows(const QString &table);
