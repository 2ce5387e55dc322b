#pragma once
#include "recordlistquery.h"

#include <QList>
#include <QObject>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QToolButton;
class QWidget;

// The pieces the editors of production records (piece-rate and time-rate) share: read-only boxes,
// picker buttons, the group of keep boxes and the employee fields.
namespace prodedit {

// A read-only box that Tab and Enter pass over, its background that of the window.
QLineEdit *readOnlyBox(QWidget *parent, const char *name);
// The "..." button beside a code box; it takes no focus.
QToolButton *pickerButton(QWidget *parent, const char *name, const QString &tip);
// A code box with its picker button on one row.
QWidget *withButton(QWidget *parent, QLineEdit *edit, QToolButton *button);
// The group "新增时保持不变的项目" holding the keep boxes on one row and the note
// "若当前打勾选中，表示当前项目在新增时不会改变。"; the boxes take no Tab focus.
QGroupBox *keepGroup(QWidget *parent, const QList<QCheckBox *> &boxes);

// A keep box and the fields it keeps for the next record.
struct Kept {
    QCheckBox *box;
    QList<QWidget *> fields;
};
// In add mode the fields of a ticked keep box are passed over by Tab and Enter; in edit mode (or
// unticked) every field takes the focus.
void applyKeptFocus(bool addMode, const QList<Kept> &kept);
// The first field (in the given order) whose keep box is not ticked; fallback when all are.
QWidget *firstUnkept(const QList<Kept> &kept, QWidget *fallback);

} // namespace prodedit

// The employee of a production record's editor: the code box "员工工号：" (edtEmpCode) with its
// picker button (btnEmp), and the read-only name (edtEmpName) and department (edtDept). Typing
// another code forgets the name and department; the button opens the employee selection dialog.
class EmployeeFields : public QObject {
    Q_OBJECT
public:
    explicit EmployeeFields(QWidget *parent);

    // The code box and its button on one row, for the form's layout.
    QWidget *codeRow() const { return m_codeRow; }
    // Enter in the code box: looks the code up; an unknown (or blank) code opens the employee
    // selection dialog. True when an employee was filled in; a failed read is shown.
    bool lookup();
    // The picker button: the employee selection dialog started with the typed code.
    bool pick();
    void show(const prodlist::Employee &e);
    void clear();

    QLineEdit *code = nullptr;
    QToolButton *button = nullptr;
    QLineEdit *name = nullptr;
    QLineEdit *dept = nullptr;

private:
    bool fill(const QString &code);
    QWidget *m_codeRow = nullptr;
    QWidget *m_dialog = nullptr;
};

class QGridLayout;
class TDateTickEdit;
class TEditDialog;

namespace prodedit {

// The form of a production record's editor: labelled fields two to a row on a grid, beginning
// with what every record has: 生产日期 (dtpDate, always a date) and 生产单号 (edtOrderNo), the
// employee (员工工号 with its picker, 员工姓名) and 部    门. Also names the dialog and gives its
// buttons their captions 保存(&S), 取消(&C) and 连续增加.
class RecordForm {
public:
    RecordForm(TEditDialog *dialog, const QString &objectName);
    // Adds a labelled field in column col (0 or 1) of the current row, spanning span columns.
    void add(int col, const QString &label, QWidget *w, int span = 1);
    void nextRow() { ++m_row; }

    QGridLayout *grid = nullptr;
    TDateTickEdit *date = nullptr;
    QLineEdit *orderNo = nullptr;
    EmployeeFields *emp = nullptr;

private:
    QWidget *m_body = nullptr;
    int m_row = 0;
};

} // namespace prodedit
