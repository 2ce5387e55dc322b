#pragma once
#include "core/listwindow.h"

// "工种设置": the work types with their price per time unit, time unit and remarks, under the
// header "员工工种设置" with the commands 新增, 修改, 删除 and 关闭; the editor is TfrmGZtypeEdit
// and the grid keeps its layout under "gztypeset". Deleting a work type leaves the time-rate
// records that copied it as they are.
class TfrmGZtypeSET : public TListWindow {
    Q_OBJECT
public:
    explicit TfrmGZtypeSET(QWidget *parent = nullptr);

    // Opens the window over owner (main command 105).
    static void execute(QWidget *owner);

protected:
    SqlPart buildQuery() const override;
    void addRecord() override;
    void editRecord() override;
    QString deleteQuestion() const override;
    QString recordTable() const override;
    void openList() override;
};
