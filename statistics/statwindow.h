#pragma once
#include "statdesc.h"

#include "core/dbgridmodel.h"
#include "core/listwindow.h"

class QAction;
class QComboBox;
class QGridLayout;
class TEmpPicker;
class TPeriodPicker;

// The base of every statistics window: a read-only list over a description (statdesc.h). The
// tool bar reads 查询 首项 前项 后项 末项 | 打印 设置 导出 | 退出; the filter panel holds the
// period with tick boxes (at opening the first of the month to today, unticked), the
// description's filters (the department box prepared by the operator's restriction, the employee
// code with its picker and name) and whatever a window adds; the grid sorts by a click on a
// title in the window's direction. Nothing is read before the first 查询 (also Ctrl+Q); a
// reversed period is refused with a message and nothing runs; a query that fails says so and
// leaves no result on screen. 打印 prints the description's template, or the grid under the
// window's caption with the period in the page header when it has none; 导出 writes the grid
// under the export title.
class TStatWindow : public TListWindow {
    Q_OBJECT
public:
    explicit TStatWindow(const stats::StatDesc &desc, QWidget *parent = nullptr);
    ~TStatWindow() override;

    // 查询: true when the result is open.
    bool query();
    // The filters as they stand.
    virtual stats::FilterValues filterValues() const;
    // True once a query has opened a result (until a window closes it again).
    bool hasResult() const { return m_hasResult; }
    const stats::StatDesc &desc() const { return m_desc; }
    // A report variable: the window's own, else memoDate (the period caption).
    QVariant reportValue(const QString &name) const override;
    // The period as the report variable memoDate and the grid print's header show it: the wage
    // months ("统计月份：自 2024年03月 至 2024年05月") or the dates with the description's prefix;
    // empty for a window without a period.
    QString periodCaption() const;
    // The control of a filter by its object name.
    QWidget *filterControl(const QString &name) const;

    QAction *tbQuery = nullptr;
    TPeriodPicker *period = nullptr; // nullptr when the window has no period
    TEmpPicker *empPicker = nullptr; // nullptr when the window has no employee filter
    QComboBox *cbbDept = nullptr;    // nullptr when the window has no department filter

protected:
    SqlPart buildQuery() const override;
    // Runs before the statement opens (a totals window fills its scratch table here); false
    // when that failed (after a message): the previous result is closed and nothing opens.
    virtual bool prepareQuery() { return true; }
    // Loads the stored layout and the number formats; no query yet.
    void openList() override;
    // The window's own report variables; an invalid QVariant for names it does not know.
    virtual QVariant windowValue(const QString &name) const;
    void printList() override;
    void exportList() override;
    // The grid's columns as the description gives them, with number formats and footers.
    void applyDescColumns();
    // The number formats of the description's columns applied to the grid and its footers.
    void applyNumberFormats();
    // Grid columns for described columns: number formats, sum footers on quantity and money
    // columns, "合计" in the first column's footer.
    static QList<GridColumn> gridColumns(const QList<stats::Column> &columns);
    // Closes the result (a window whose filters changed its meaning).
    void closeResult();
    // The layout of the filter panel: rows of label and control, for windows that add controls.
    QGridLayout *filterGrid() const { return m_filterGrid; }
    // Adds a labelled control to the next place of the filter panel.
    void addFilterControl(const QString &label, QWidget *control, int span = 1);
    // Puts the window's own control into the place a Slot filter of this name keeps for it.
    void fillFilterSlot(const QString &name, QWidget *control);
    // Whether 设置 (report design) is offered in the window's present state.
    virtual bool designAvailable() const { return true; }
    // Enables or disables 打印, 设置 and 导出 (设置 by the operator's right and designAvailable()).
    void setResultCommandsEnabled(bool on);

private:
    void buildFilters();

    stats::StatDesc m_desc;
    stats::StatQuery m_query;
    QGridLayout *m_filterGrid = nullptr;
    int m_nextCell = 0;
    bool m_hasResult = false;
};
