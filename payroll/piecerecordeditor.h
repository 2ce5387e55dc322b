#pragma once
#include "piecerecords.h"
#include "recordeditorparts.h"

#include "core/editdialog.h"

#include <QStringList>

class EmployeeFields;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class TDateTickEdit;

// "员工计件数据编辑": adds or edits one piece-rate record. The employee is found by code (Enter,
// or the employee selection dialog for an unknown code or the button), the process by process code
// (Enter, or the process picker for an unknown code or the button), which fills the process's
// name, product, type, specification, unit and unit price; the amount follows quantity × unit
// price. In add mode the keep boxes "生产单号", "员工姓名", "产品工序" and "生产日期" keep their
// fields for the next record (and Tab passes them over); "连续增加" keeps the dialog open. A save
// over a record another workstation saved since it was loaded is refused.
class TFrmSCJJcountEdit : public TEditDialog {
    Q_OBJECT
public:
    explicit TFrmSCJJcountEdit(QWidget *parent = nullptr);
    ~TFrmSCJJcountEdit() override;

    // The fields as a form (what saving checks and writes).
    piece::Form form() const;
    // Looks the employee code up; an unknown code opens the employee selection dialog. True when
    // an employee was filled in.
    bool lookupEmployee();
    // Looks the process code up; an unknown code opens the process picker. True when a process
    // was filled in.
    bool lookupProcess();
    // The picker buttons.
    bool pickEmployee();
    bool pickProcess();
    qint64 processId() const { return m_processId; }

    TDateTickEdit *dtpDate = nullptr;
    QLineEdit *edtOrderNo = nullptr;
    QLineEdit *edtEmpCode = nullptr;
    QToolButton *btnEmp = nullptr;
    QLineEdit *edtEmpName = nullptr;
    QLineEdit *edtDept = nullptr;
    QLineEdit *edtGxCode = nullptr;
    QToolButton *btnGx = nullptr;
    QLineEdit *edtGxName = nullptr;
    QLineEdit *edtGoodName = nullptr;
    QLineEdit *edtUnit = nullptr;
    QComboBox *cbbType = nullptr;
    QComboBox *cbbSpec = nullptr;
    QLineEdit *cePrice = nullptr;
    QLineEdit *ceAmount = nullptr; // 数量
    QLineEdit *edtTotal = nullptr; // the amount, read-only
    QPlainTextEdit *memo = nullptr;
    QGroupBox *keepGroup = nullptr;
    QCheckBox *chkKeepOrder = nullptr;
    QCheckBox *chkKeepEmp = nullptr;
    QCheckBox *chkKeepProcess = nullptr;
    QCheckBox *chkKeepDate = nullptr;

protected:
    void loadRecord(qint64 id) override;
    void clearForNew() override;
    bool validate() override;
    qint64 save(Transaction &t) override;
    bool enterKey(QWidget *focus) override;
    void focusFirstField() override;
    bool isModified() const override;
    void markUnmodified() override;

private:
    void showForm(const piece::Form &f);
    void showProcess(const piece::Process &p);
    // Shows the names, department and process fields that saving's checks filled in.
    void showCompleted(const piece::Form &f);
    void updateTotal();
    void updateKeptFocus();
    QList<prodedit::Kept> kept() const;
    QStringList state() const;

    EmployeeFields *m_emp = nullptr;
    qint64 m_processId = 0;
    TableRow m_asRead;
    piece::Form m_saving; // the checked form save() writes
    piece::Check m_check;
    QStringList m_unchanged;
};
