#include "payrollcommands.h"

#include "ufrmwageitemgl.h"

#include "core/keltrin.h"

namespace payroll {

void registerCommands(const std::function<void(const QString &code, Opener opener)> &add) {
    add(QStringLiteral("307"), [](QWidget *owner) {
        TFrmWageItemGl w(owner);
        DispFormPos(&w, PlaceDialog);
        w.exec();
    });
}

} // namespace payroll
