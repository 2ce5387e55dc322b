#pragma once
#include <QWidget>
#include <functional>

class QLineEdit;
class QToolButton;

// What chooses an employee for a picker: the employee selection dialog over owner, starting at
// initialCode; the chosen code, or initialCode when the user gave up. The personnel subsystem
// installs its dialog at start-up.
using EmployeeChooser = std::function<QString(QWidget *owner, const QString &initialCode)>;
void setEmployeeChooser(EmployeeChooser chooser);

// An employee code box with its picker button and the name box beside it. The button runs the
// installed chooser with the code typed; a chosen code fills both boxes from the register, and
// both are emptied when no employee has that code. The name box is no tab stop and can be typed
// into as a filter of its own.
class TEmpPicker : public QWidget {
    Q_OBJECT
public:
    explicit TEmpPicker(const QString &codeLabel, const QString &nameLabel, QWidget *parent = nullptr);

    // The picker button: choose, then fill or empty both boxes.
    void pick();
    // Fills both boxes from the employee with code; empties both when there is none.
    void showEmployee(const QString &code);

    QLineEdit *edtEmpCode = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QLineEdit *edtEmpName = nullptr;
};
