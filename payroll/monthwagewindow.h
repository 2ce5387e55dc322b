#pragma once
#include "monthwage.h"

#include "core/dbgridmodel.h"
#include "core/listwindow.h"

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QMenu;
class QPushButton;

// "月工资核算管理": one month's wage table at a time, one row per employee, the month's own items
// as columns. Cells are typed into the grid (every formula item of the row follows at once; the
// items fed by records and those worked out by formulas are read-only) and each row is written
// when the user leaves it, unless another workstation or a recalculation changed it meanwhile. "刷新重新计算"
// recalculates the month, "批量修改数据" sets one item for every row; the tool bar opens, creates and deletes
// tables, adds and removes employees, prints the table and the payslips and exports the grid.
class TFrmMonthWageGl : public TListWindow {
    Q_OBJECT
public:
    explicit TFrmMonthWageGl(QWidget *parent = nullptr);
    ~TFrmMonthWageGl() override;

    // Switches the window to the month key ("yyyyMM"): the title, the rows, the department list
    // and the columns of the month's own item set.
    void SelectMonth(const QString &key);
    QString monthKey() const { return m_key; }

    // Main command 305: opens on the newest table; without any table the new-table dialog comes
    // first and the window is shown only when a table was made.
    static void execute(QWidget *owner);
    // What 增人员 does with the employees picked (F_ID) for the month key: appends their wage
    // rows, or says why not; the rows appended, -1 when refused or failed.
    static int appendToMonth(const QString &key, const QList<qint64> &empIds);

    // The tool bar's commands.
    void openTable();     // 打开
    void newTable();      // 新增
    void deleteTable();   // 删除
    void addEmployees();  // 增人员
    void recalculate();   // 刷新重新计算
    void batchChange();   // 批量修改数据
    void closeTable();    // 结账 (needs the edit right)
    void reopenTable();   // 反结账 (needs the right 结账管理)
    void printTable();    // 打印工资表
    void printPayslips(); // 打印工资条
    void designPayslip(); // 设置工资条
    // Stores the grid's columns as the month's own layout (after the question).
    void saveLayout();
    // The value of a payslip variable: MemCaption, sGZ100..sGZ319, sGZT00..sGZT09.
    QVariant payslipValue(const QString &name) const;
    // The payslips' data: the rows shown (frxDM) and, linked to each by F_ID, its shown items
    // eight to a line (frxItems: N1..N8 names, V1..V8 amounts as the grid shows them).
    ReportData payslipData() const;

    // 税款所属月份 of the open table: changing it saves it at once (needs the edit right)
    void taxMonthChanged();
    // Shows whether the open table is closed: "（已结账）" in the title, the commands that
    // change it disabled, 结账 or 反结账 enabled.
    void showClosure();

    QComboBox *cbbDept = nullptr;
    QLabel *lblTitle = nullptr;
    QDateEdit *dtpTaxMonth = nullptr;   // 税款所属月份 of the open table
    QPushButton *btnRecalc = nullptr;   // 刷新重新计算
    QPushButton *btnBatch = nullptr;    // 批量修改数据
    QAction *actOpen = nullptr;         // 打开
    QAction *actDeleteTable = nullptr;  // 删除
    QAction *actAddEmployees = nullptr; // 增人员
    QAction *actClose = nullptr;        // 结账
    QAction *actReopen = nullptr;       // 反结账
    QMenu *printMenu = nullptr;
    QMenu *setMenu = nullptr;
    QMenu *exportMenu = nullptr;

protected:
    SqlPart buildQuery() const override;
    void openList() override;
    void addRecord() override;
    QString deleteQuestion() const override;
    bool deleteRecord() override;
    void printList() override;
    void designReport() override;
    QVariant reportValue(const QString &name) const override;
    void exportList() override;

public:
    // 导出个税申报表: the tax client's workbook of the table open, after asking about employees
    // without an identity number; true when it was written.
    bool exportTaxWorkbook();
    QAction *actBankFile = nullptr; // 输出 → 代发工资文件
    // 输出 → 导出工资条: one PDF per employee of the rows chosen (else of the rows shown) into a
    // folder the clerk picks; true when every file was written.
    bool exportPayslipFiles();
    QAction *actPayslipFiles = nullptr;

protected:
    // The month's columns and rows again, after the lost connection came back.
    void reloadAfterReconnect() override;

private:
    void loadMonthRows();
    void buildWageGrid();
    bool writeBack(const GridRowChange &change);
    void recomputeCells(int row, const QString &field);
    // True when the open month still has its table; false (after a message) when it is gone.
    bool tableExists();

    QString m_key;
    monthwage::MonthCalculation m_calc; // the open month's formulas and fed items
    bool m_recomputing = false;
};
