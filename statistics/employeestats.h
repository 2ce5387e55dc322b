#pragma once
#include "employeestatwindow.h"

class QComboBox;

// 员工档案查询统计列表 (command 214): employees filtered by almost every archive attribute.
// 打印 and 设置 offer two templates in their drop-down menus, "员工统计列表" (frEmpDetailTj,
// taken when the button itself is pressed) and "员工档案简历" (frEmpDetailTj1).
class TfrmEmpDetailTJ : public TStatEmpWindow {
    Q_OBJECT
public:
    explicit TfrmEmpDetailTJ(QWidget *parent = nullptr);

    stats::FilterValues filterValues() const override;
    // The templates of the drop-down menus, in menu order.
    static QStringList reportTemplates();

    QComboBox *cbbLZflag = nullptr;

protected:
    SqlPart buildQuery() const override;
    void printList() override;
    void designReport() override;

private:
    void runReport(int index, bool design);
};
