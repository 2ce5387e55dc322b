#pragma once
#include "employeestatwindow.h"

// 员工合同到期提醒统计表 (command 215): the employees whose labour contract ends within the period
// (at opening today to the same day a month later), those who have left included. The list is
// read at opening and again whenever a date changes; 打印 prints the grid under the caption.
class TfrmHTawokeGL : public TStatEmpWindow {
    Q_OBJECT
public:
    explicit TfrmHTawokeGL(QWidget *parent = nullptr);

protected:
    void openList() override;
};
