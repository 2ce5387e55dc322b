#pragma once
#include "worktypes.h"

#include "core/editdialog.h"

#include <QStringList>

class QLineEdit;
class QPlainTextEdit;

// "员工工种 - 编辑": adds or edits one work type: its unique name, price per time unit, time unit
// and remarks. A save over a work type another workstation saved since it was loaded is refused.
class TfrmGZtypeEdit : public TEditDialog {
    Q_OBJECT
public:
    explicit TfrmGZtypeEdit(QWidget *parent = nullptr);

    // The fields as a form (what saving checks and writes).
    worktype::Form form() const;

    QLineEdit *edtName = nullptr;
    QLineEdit *cePrice = nullptr;
    QLineEdit *edtUnit = nullptr;
    QPlainTextEdit *memo = nullptr;

protected:
    void loadRecord(qint64 id) override;
    void clearForNew() override;
    bool validate() override;
    qint64 save(Transaction &t) override;
    bool isModified() const override;
    void markUnmodified() override;

private:
    QStringList state() const;

    TableRow m_asRead;
    worktype::Check m_check;
    worktype::Form m_saving;
    QStringList m_unchanged;
};
