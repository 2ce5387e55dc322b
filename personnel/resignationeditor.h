#pragma once
#include "core/editdialog.h"
#include "personnel/employeestore.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class TDateTickEdit;

// 员工离职管理: how and when an employee left, the remark and the archive number. A leaving date
// before the hire date is refused; 确定 writes only these columns, refused when another
// workstation changed them since they were read.
class TDLGempLZ : public TEditDialog {
    Q_OBJECT
public:
    explicit TDLGempLZ(QWidget *parent = nullptr);

    QLineEdit *edtCode, *edtName, *edtDept, *edtBeginDate;
    QComboBox *cbbLZtype;
    TDateTickEdit *dtpLZdate;
    QPlainTextEdit *edtLZmem;
    QLineEdit *edtDAcode;

protected:
    void loadRecord(qint64 id) override;
    void clearForNew() override {}
    bool validate() override;
    qint64 save(Transaction &t) override;
    void focusFirstField() override;

private:
    empstore::Employee formValues() const;
    empstore::Employee m_asRead;
    QDate m_beginDate;
};
