#include "chineseorder.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <vector>

namespace ChineseOrder {

QCollator collator() {
    QCollator c(QLocale(QLocale::Chinese, QLocale::China));
    c.setCaseSensitivity(Qt::CaseInsensitive);
    c.setNumericMode(true);
    return c;
}

int compare(const QString &a, const QString &b) {
    return collator().compare(a, b);
}

void sort(QStringList &names) {
    if (names.size() < 2)
        return;
    const QCollator c = collator();
    // sort keys are made once per name
    std::vector<std::pair<QCollatorSortKey, qsizetype>> keys;
    keys.reserve(size_t(names.size()));
    for (qsizetype i = 0; i < names.size(); ++i)
        keys.emplace_back(c.sortKey(names.at(i)), i);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto &x, const auto &y) { return x.first.compare(y.first) < 0; });
    QStringList out;
    out.reserve(names.size());
    for (const auto &k : keys)
        out << names.at(k.second);
    names = out;
}

QStringList sorted(QStringList names) {
    sort(names);
    return names;
}

} // namespace ChineseOrder
