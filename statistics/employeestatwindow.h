#pragma once
#include "statwindow.h"

#include <functional>
#include <memory>

class TEditDialog;

// The statistics windows over the employee archive: whole rows selected, dates and yes/no
// columns shown as the archive shows them (the empty date as an empty cell). A window that
// edits part of the current employee (insurance, resignation) gives its dialog: 修改 then
// follows 查询 on the tool bar and opens it (also on a double-click) over the listed rows, and
// over an empty list says there is nothing to change. 打印, 设置 and 导出 are offered from the
// start.
class TStatEmpWindow : public TStatWindow {
    Q_OBJECT
public:
    explicit TStatEmpWindow(const stats::StatDesc &desc, QWidget *parent = nullptr);

protected:
    using DialogMaker = std::function<std::unique_ptr<TEditDialog>(QWidget *parent)>;
    void setEditDialog(DialogMaker maker);
    void editRecord() override;
    // Draws the rows of employees who have left (F_useFlag 1) in red on the button-face colour.
    void markLeftEmployees();

private:
    DialogMaker m_dialog;
};
