#pragma once
#include "employeestatwindow.h"

class QRadioButton;

// 员工保险管理 (command 208): the insured employees, in service (正常), left (离职) or all
// (全部), those who have left drawn in red. 修改 (also a double-click) edits the current
// employee's insurance data in TDLGempBX.
class TfrmBXdetailTJ : public TStatEmpWindow {
    Q_OBJECT
public:
    explicit TfrmBXdetailTJ(QWidget *parent = nullptr);

    stats::FilterValues filterValues() const override;

    QRadioButton *rbNormal = nullptr;
    QRadioButton *rbLeft = nullptr;
    QRadioButton *rbAll = nullptr;

protected:
    SqlPart buildQuery() const override;
};
