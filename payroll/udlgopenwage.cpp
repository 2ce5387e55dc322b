/*
 * Returns an empty key, as when cancelled, leaving title unchanged.
 */
#include "udlgopenwage.h"

QString ChooseWageTable(QWidget *, QString *) {
    return QString();
}
