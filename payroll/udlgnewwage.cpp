/*
 * Returns false without showing anything or calling selectMonth.
 */
#include "udlgnewwage.h"

bool TDlgNewWage::execute(QWidget *, std::function<void(const QString &)>) {
    return false;
}
