#pragma once
#include "core/editdialog.h"
#include "personnel/employeestore.h"

class QLineEdit;
class QPlainTextEdit;
class TDateTickEdit;

// 员工保险管理: an insured employee's insurance numbers, period and remark. The employee's own
// data is shown read-only; 确定 writes only the insurance columns, refused when another
// workstation changed them since they were read.
class TDLGempBX : public TEditDialog {
    Q_OBJECT
public:
    explicit TDLGempBX(QWidget *parent = nullptr);

    QLineEdit *edtCode, *edtName, *edtDept, *edtSFZcode, *edtDAcode, *edtBeginDate;
    QLineEdit *edtYangBaoCode, *edtYibaoCode;
    TDateTickEdit *dtpBXbeginDate, *dtpBXEndDate;
    QPlainTextEdit *edtBXmem;

protected:
    void loadRecord(qint64 id) override;
    void clearForNew() override {}
    bool validate() override;
    qint64 save(Transaction &t) override;
    void focusFirstField() override;

private:
    empstore::Employee formValues() const;
    empstore::Employee m_asRead;
};
