#pragma once
#include <QString>

class QWidget;

// Placeholder until the wage table chooser lands: the chosen month key, '' when cancelled.
QString ChooseWageTable(QWidget *owner, QString *title = nullptr);
