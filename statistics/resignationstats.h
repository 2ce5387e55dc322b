#pragma once
#include "employeestatwindow.h"

// 员工离职管理 (command 209): the employees who have left. 修改 (also a double-click) edits the
// current employee's leaving data in TDLGempLZ; the grid's pop-up entry "导出员工档案号" opens the
// card-number export over the rows listed.
class TfrmLZdetailTJ : public TStatEmpWindow {
    Q_OBJECT
public:
    explicit TfrmLZdetailTJ(QWidget *parent = nullptr);

    // "导出员工档案号": TfrmExportGZcode with the listed employees' names and mobile numbers.
    void exportCardNumbers();
    QAction *actExportCode = nullptr;
};
