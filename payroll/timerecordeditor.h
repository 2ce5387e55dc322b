#pragma once
#include "recordeditorparts.h"
#include "timerecords.h"

#include "core/editdialog.h"

#include <QStringList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class TDateTickEdit;

// "员工计时数据编辑": adds or edits one time-rate record. The employee is found by code (Enter,
// or the employee selection dialog for an unknown code or the button); choosing a work type fills
// its time unit and price; the amount follows time × price and may then be typed over, which the
// dialog marks "手工修改". In add mode the keep boxes "生产单号", "员工姓名" and "生产日期" keep
// their fields for the next record; "连续增加" keeps the dialog open. A save over a record another
// workstation saved since it was loaded is refused.
class TFrmSCJScountEdit : public TEditDialog {
    Q_OBJECT
public:
    explicit TFrmSCJScountEdit(QWidget *parent = nullptr);
    ~TFrmSCJScountEdit() override;

    // The fields as a form (what saving checks and writes).
    timerate::Form form() const;
    // Fills unit and price from the work type named in the box; false (and nothing changed) when
    // it is not a work type.
    bool chooseWorkType();
    // True when the amount shown is not time × price.
    bool amountByHand() const;

    TDateTickEdit *dtpDate = nullptr;
    QLineEdit *edtOrderNo = nullptr;
    QLineEdit *edtEmpCode = nullptr;
    QToolButton *btnEmp = nullptr;
    QLineEdit *edtEmpName = nullptr;
    QLineEdit *edtDept = nullptr;
    QComboBox *cbbGZtype = nullptr;
    QLineEdit *edtUnit = nullptr;
    QLineEdit *cePrice = nullptr; // 计时工价, read-only
    QLineEdit *ceTime = nullptr;  // 生产用时
    QLineEdit *ceTotal = nullptr; // 计时金额
    QLabel *lblByHand = nullptr;
    QPlainTextEdit *memo = nullptr;
    QGroupBox *keepGroup = nullptr;
    QCheckBox *chkKeepOrder = nullptr;
    QCheckBox *chkKeepEmp = nullptr;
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
    void showForm(const timerate::Form &f);
    // Recomputes the amount as time × price (after a change of either).
    void updateTotal();
    void updateByHandMark();
    QList<prodedit::Kept> kept() const;
    QStringList state() const;

    EmployeeFields *m_emp = nullptr;
    TableRow m_asRead;
    timerate::Form m_saving; // the checked form save() writes
    timerate::Check m_check;
    QStringList m_unchanged;
};
