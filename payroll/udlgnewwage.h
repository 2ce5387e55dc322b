#pragma once
#include <QDialog>
#include <functional>

// Placeholder until the new-table dialog lands.
class TDlgNewWage : public QDialog {
    Q_OBJECT
public:
    static bool execute(QWidget *owner, std::function<void(const QString &)> selectMonth);
};
