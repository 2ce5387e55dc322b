#pragma once
#include "personnel/employeestore.h"

#include <QStringList>

class QLineEdit;
class QWidget;

// Pieces the insurance and resignation dialogs share.
namespace empparts {

// A box that shows an employee's value: aqua, read-only, skipped by Tab.
QLineEdit *shownBox(const char *objectName, QWidget *parent);
// The employee id with only the given columns of from (what a dialog read and writes back).
empstore::Employee part(const empstore::Employee &from, const QStringList &columns);
// A stored date as the dialog shows it: yyyy-MM-dd, empty for the empty date.
QString shownDate(const empstore::Employee &e, const QString &column);

} // namespace empparts
