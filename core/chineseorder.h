#pragma once
#include <QCollator>
#include <QString>
#include <QStringList>

// The order a Chinese reader expects of lists of names: by pinyin (the Chinese collation of
// QCollator for QLocale(QLocale::Chinese, QLocale::China)), letters without regard to case, and
// numbers in digits by their value. Every list of names the program sorts for display
// (departments, choice lists, value lists) uses this one order.
namespace ChineseOrder {

// The collator of this order.
QCollator collator();
// Negative, zero or positive as a sorts before, with or after b.
int compare(const QString &a, const QString &b);
// Sorts names in place; names that compare equal keep their order.
void sort(QStringList &names);
// names sorted.
QStringList sorted(QStringList names);

} // namespace ChineseOrder
