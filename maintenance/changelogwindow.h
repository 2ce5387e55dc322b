#pragma once
#include "changelogquery.h"

#include "core/listwindow.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class TPeriodPicker;

// "变更记录" (command 509): the change log, newest first, filtered by a period of days (this
// month's when it opens), an operator, an employee (code or name), a wage month and a kind;
// 查看 (and a double click) shows an entry whole, 打印 the list, 输出 as a workbook. It never
// changes an entry.
class TfrmChangeLog : public TListWindow {
    Q_OBJECT
public:
    explicit TfrmChangeLog(QWidget *parent = nullptr);

    // Opens the window over owner.
    static void execute(QWidget *owner);

    changelog::Filter filter() const;
    // The entry of the current row as the 查看 box shows it.
    QString currentEntryText() const;

    TPeriodPicker *period = nullptr;
    QComboBox *cbbOper = nullptr;
    QLineEdit *edtEmployee = nullptr;
    QComboBox *cbbMonth = nullptr;
    QComboBox *cbbKind = nullptr;
    QPushButton *btnSearch = nullptr;
    QAction *actView = nullptr;

protected:
    SqlPart buildQuery() const override;
    void printList() override;
    bool enterKey(QWidget *focus) override;

private:
    void reload();
    void fillLists();
    void showEntry();
};
