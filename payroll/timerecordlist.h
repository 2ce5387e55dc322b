#pragma once
#include "recordlistwindow.h"

class QWidget;

// "员工计时工资管理": the time-rate records, with the production-record list's filters, side
// list and commands, and the editor TFrmSCJScountEdit.
class TFrmSCJScountGL : public TFrmProdRecordList {
    Q_OBJECT
public:
    explicit TFrmSCJScountGL(QWidget *parent = nullptr);

protected:
    TEditDialog *createEditor() override;
    QString deleteQuestion() const override;
};

// Opens the time-rate list over owner (main command 302).
void OpenTimeRecords(QWidget *owner);
