#include "maintenancecommands.h"

namespace maintenance {

void registerCommands(const std::function<void(const QString &code, Opener opener)> &add) {
    // the windows are bound here as they are built
    (void)add;
}

} // namespace maintenance
