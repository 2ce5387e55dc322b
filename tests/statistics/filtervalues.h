#pragma once
#include "statistics/statdesc.h"

#include <QDate>
#include <QVariantMap>

// What a statistics window's filters would hold: the period bounds given as "yyyy-MM-dd" (empty:
// not ticked) and the controls' texts by object name.
inline stats::FilterValues filterValuesOf(const QString &from, const QString &to, const QVariantMap &texts) {
    stats::FilterValues v;
    if (!from.isEmpty())
        v.from = QDate::fromString(from, Qt::ISODate);
    if (!to.isEmpty())
        v.to = QDate::fromString(to, Qt::ISODate);
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        v.texts.insert(it.key(), it.value().toString());
    return v;
}
