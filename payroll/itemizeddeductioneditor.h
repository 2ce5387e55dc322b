#pragma once
#include "itemizeddeductions.h"

#include "core/editdialog.h"

#include <QStringList>
#include <array>

class EmployeeFields;
class QDateEdit;
class QLineEdit;

// "专项附加扣除" editor: the employee (工号 with its picker, name and department from the archive),
// the tax month and the seven cumulative amounts as the tax client shows them, and remarks.
class TfrmSpecialEdit : public TEditDialog {
    Q_OBJECT
public:
    explicit TfrmSpecialEdit(QWidget *parent = nullptr);

    special::Form form() const;

    EmployeeFields *employee = nullptr;
    QDateEdit *dtpMonth = nullptr;
    std::array<QLineEdit *, special::kAmounts> amounts{};
    QLineEdit *edtMemo = nullptr;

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
    QStringList state() const;
    TableRow m_asRead;
    special::Check m_check;
    QStringList m_unchanged;
};
