#include "emptydate.h"

#include <QDateTime>
#include <QRegularExpression>

namespace EmptyDate {

QDate date() {
    return QDate(1900, 8, 14);
}

QDate cutoff() {
    return QDate(1901, 8, 14);
}

bool isEmpty(const QDate &d) {
    return !d.isValid() || d < cutoff();
}

bool isEmptyText(const QString &text) {
    static const QRegularExpression re(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2}([ T]\d{2}:\d{2}(:\d{2}(\.\d+)?)?)?$)"));
    const QString t = text.trimmed();
    // text compares like dates here: same width, digits in the same places
    return re.match(t).hasMatch() && t.left(10) < QLatin1String(kCutoff);
}

bool isEmptyValue(const QVariant &value) {
    if (!value.isValid() || value.isNull())
        return false;
    switch (value.typeId()) {
    case QMetaType::QDate:
        return isEmpty(value.toDate());
    case QMetaType::QDateTime:
        return isEmpty(value.toDateTime().date());
    case QMetaType::QString:
        return isEmptyText(value.toString());
    default:
        return false;
    }
}

QString toStored(const QDate &d) {
    return isEmpty(d) ? QString::fromLatin1(kStored) : d.toString(QLatin1String(kFormat));
}

QDate fromStored(const QString &text) {
    const QDate d = QDate::fromString(text.trimmed().left(10), QLatin1String(kFormat));
    return isEmpty(d) ? QDate() : d;
}

QString shown(const QString &text) {
    return isEmptyText(text) ? QString() : text;
}

} // namespace EmptyDate
