/*
 * Installs on the given grid a style function that reads the row's F_useFlag each time the row is
 * drawn, so a row's look follows its data.
 */
#include "leftemployees.h"

#include "core/dbgrid.h"

#include <QPalette>

void markLeftEmployees(DBGridEh *grid) {
    grid->setRowStyle([grid](int row) {
        GridRowStyle style;
        if (grid->value(row, QStringLiteral("F_useFlag")).toInt() == 1) {
            style.text = Qt::red;
            style.background = grid->palette().color(QPalette::Button);
        }
        return style;
    });
}
