/*
 * Helpers for dialogs that show employee values and write back only what they read. They build a
 * parented, read-only, unfocusable aqua line edit, copy an employee keeping its id and only the
 * named columns, and turn a stored date into EmptyDate-formatted text.
 */
#include "employeeboxes.h"

#include "core/emptydate.h"

#include <QLineEdit>

namespace empparts {

QLineEdit *shownBox(const char *objectName, QWidget *parent) {
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(objectName));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setStyleSheet(QStringLiteral("QLineEdit { background-color: aqua; }"));
    return e;
}

empstore::Employee part(const empstore::Employee &from, const QStringList &columns) {
    empstore::Employee e;
    e.setId(from.id());
    for (const QString &c : columns)
        e.set(c, from.value(c));
    return e;
}

QString shownDate(const empstore::Employee &e, const QString &column) {
    const QDate d = e.date(column);
    return EmptyDate::isEmpty(d) ? QString() : d.toString(QString::fromLatin1(EmptyDate::kFormat));
}

} // namespace empparts
