#pragma once
#include <QString>
#include <functional>

class QWidget;

namespace payroll {

// Opens one command's window; owner is the main window.
using Opener = std::function<void(QWidget *owner)>;

// Hands every command window of the payroll to add: 105 工种设置, 301 生产计件, 302 生产计时,
// 307 工资项目, 308 产品工序.
void registerCommands(const std::function<void(const QString &code, Opener opener)> &add);

} // namespace payroll
