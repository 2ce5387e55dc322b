/*
 * Keeps one process-wide table from command codes to handlers. Each subsystem adds its entries
 * through registerCommand when registerAllCommands runs, and commandHandler looks codes up later.
 */
#include "commandregistry.h"

#include "codes/codescommands.h"
#include "maintenance/maintenancecommands.h"
#include "operators/operatorscommands.h"
#include "payroll/payrollcommands.h"
#include "personnel/personnelcommands.h"
#include "statistics/statisticscommands.h"

#include <QHash>

namespace {
QHash<QString, CommandHandler> &handlers() {
    // The function-local static is built on first use, whatever order other statics start in.
    static QHash<QString, CommandHandler> map;
    return map;
}
} // namespace

void registerCommand(const QString &code, CommandHandler handler) {
    // A code registered twice keeps only the later handler.
    handlers().insert(code, std::move(handler));
}

CommandHandler commandHandler(const QString &code) {
    // An unknown code yields a default-constructed handler.
    return handlers().value(code);
}

void registerAllCommands() {
    // Each subsystem's windows are bound here as they are built.
    codes::registerCommands(registerCommand);
    operators::registerCommands(registerCommand);
    personnel::registerCommands(registerCommand);
    payroll::registerCommands(registerCommand);
    statistics::registerCommands(registerCommand);
    maintenance::registerCommands(registerCommand);
}
