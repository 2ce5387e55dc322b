#pragma once
#include "itemizeddeductions.h"

#include "core/listwindow.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class TPeriodPicker;

// "专项附加扣除" (command 310): the employees' cumulative special additional deductions by tax
// month, filtered by the months of a period (this year's when it opens), a department and a code
// or name; 新增, 修改 and 删除 through TfrmSpecialEdit, 打印 the list, 输出 as a workbook.
class TfrmSpecialDeductions : public TListWindow {
    Q_OBJECT
public:
    explicit TfrmSpecialDeductions(QWidget *parent = nullptr);

    // Opens the window over owner.
    static void execute(QWidget *owner);

    special::Filter filter() const;

    TPeriodPicker *period = nullptr;
    QComboBox *cbbDept = nullptr;
    QLineEdit *edtSearch = nullptr;
    QPushButton *btnSearch = nullptr;

protected:
    SqlPart buildQuery() const override;
    void addRecord() override;
    void editRecord() override;
    QString deleteQuestion() const override;
    QString recordTable() const override;
    void printList() override;
    bool enterKey(QWidget *focus) override;

private:
    void reload();
};
