#pragma once
#include <QString>
#include <functional>

class QWidget;

namespace statistics {

using Opener = std::function<void(QWidget *owner)>;
// Registers the statistics windows' main commands.
void registerCommands(const std::function<void(const QString &code, Opener opener)> &add);

} // namespace statistics
