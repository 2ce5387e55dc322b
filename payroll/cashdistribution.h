#pragma once
#include "core/listwindow.h"

class QComboBox;
class QLabel;

// "工资发放分钱管理": every employee's net pay of a monthly wage table with the notes and coins
// that pay it and their totals, over a scratch copy of the table's rows (the wage table itself is
// never changed). "打开" chooses another wage table; "部    门：" narrows the rows (their counts are worked
// out again); "删人员" drops a row from the scratch copy only; "打印" prints the grid under the title, "输出"
// exports it.
class TFrmWagePutOutGl : public TListWindow {
    Q_OBJECT
public:
    explicit TFrmWagePutOutGl(QWidget *parent = nullptr);
    ~TFrmWagePutOutGl() override;

    // Opens the wage table monthKey: the title, the scratch rows and the department list. False
    // (the rows kept as they were) when the scratch copy could not be made.
    bool openTable(const QString &monthKey);
    QString monthKey() const { return m_key; }
    // Main command 306: opens on the newest wage table; nothing when there is none.
    static void execute(QWidget *owner);

    QComboBox *cbbDept = nullptr;
    QLabel *lblTitle = nullptr;

protected:
    SqlPart buildQuery() const override;
    void openList() override;
    QString deleteQuestion() const override;
    bool deleteRecord() override;
    QString recordTable() const override;
    void printList() override;
    void exportList() override;

private:
    void reload();

    QString m_key;
    bool m_listOpen = false;
};
