#pragma once
#include "deductionrecords.h"

#include "core/editdialog.h"

#include <QStringList>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class TDateTickEdit;

// The editor of one deduction (TFrmEnterOutEdit, "员工代扣项目记录") or allowance (TfrmEnterInEdit,
// "员工应发项目记录"), made from the kind's description. The employee is found by code (Enter, or
// the employee selection dialog for an unknown code or the button); the item is chosen from the
// in-use template items of the kind's range, the category from the kind's dictionary. Saving
// refuses a blank code, a blank item and an amount that is no number or 0 with a message and
// writes nothing; an edit over a record another workstation saved in between is refused.
class TFrmEnterEdit : public TEditDialog {
    Q_OBJECT
public:
    TFrmEnterEdit(const enterrecords::EnterKind &kind, QWidget *parent = nullptr);
    ~TFrmEnterEdit() override;

    enterrecords::EnterInput input() const;
    // Looks the code up; an unknown code opens the employee selection dialog. True when an
    // employee was filled in.
    bool lookupEmployee();
    bool pickEmployee();

    QLineEdit *edtCode = nullptr;
    QToolButton *btnEmp = nullptr;
    QLineEdit *edtName = nullptr;
    QComboBox *cbbItem = nullptr;
    QComboBox *cbbType = nullptr;
    QLineEdit *edtPrice = nullptr;
    TDateTickEdit *dtpDate = nullptr;
    QLineEdit *edtMaker = nullptr;
    QPlainTextEdit *memo = nullptr;

protected:
    void loadRecord(qint64 id) override;
    void clearForNew() override;
    bool validate() override;
    qint64 save(Transaction &t) override;
    bool enterKey(QWidget *focus) override;
    void focusFirstField() override;
    bool isModified() const override;
    void markUnmodified() override;
    void showEvent(QShowEvent *event) override;

private:
    bool showEmployee(const QString &code);
    QStringList state() const;

    const enterrecords::EnterKind *m_kind;
    TableRow m_asRead;
    QStringList m_unchanged;
};
