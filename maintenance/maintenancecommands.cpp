#include "maintenancecommands.h"

#include "udatamaint.h"
#include "ufrmdataback.h"
#include "ufrmdataclear.h"

#include "core/keltrin.h"

namespace maintenance {

namespace {

// A maintenance window is a dialog centred on the main window, shown modally and freed when it
// closes.
template <class Window> Opener opener() {
    return [](QWidget *owner) {
        Window w(owner);
        CentreOnOwner(&w);
        w.exec();
    };
}

} // namespace

void registerCommands(const std::function<void(const QString &code, Opener opener)> &add) {
    add(QStringLiteral("501"), opener<TFrmDataBack>());
    add(QStringLiteral("502"), opener<TFrmDataClear>());
    add(QStringLiteral("503"), [](QWidget *owner) { RunCompactCommand(owner); });
}

} // namespace maintenance
