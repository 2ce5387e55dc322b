#pragma once
#include <QString>
#include <functional>

class QWidget;

namespace maintenance {

using Opener = std::function<void(QWidget *owner)>;
// Registers the data maintenance windows' main commands (backup, compaction, clearing, import).
void registerCommands(const std::function<void(const QString &code, Opener opener)> &add);

} // namespace maintenance
