#pragma once
#include "productquery.h"

#include "core/listwindow.h"
#include "core/report.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;
struct GridRowChange;

// "产品工序定义": the products on the left, the processes of the current product on the right, a
// filter bar over both. Processes are added and edited through the process editor, deleted one
// at a time, copied from one product to a new one ("工序复制") or picked from all products
// ("工序辅助"), printed with the products as master and their processes as detail.
class TFrmGoodMan : public TListWindow {
    Q_OBJECT
public:
    explicit TFrmGoodMan(QWidget *parent = nullptr);
    ~TFrmGoodMan() override;

    // Opens the window modally for the main window (command 308).
    static void execute(QWidget *owner);

    // --- filter bar ---
    QComboBox *cbbQueryType = nullptr;     // 查询类型
    QStackedWidget *stkContent = nullptr;  // 查询内容: one box per kind of content
    QLineEdit *edtContent = nullptr;       // text of 工序编号, 工序名称
    QComboBox *cbbContent = nullptr;       // drop-down of 产品名称, 产品类型, 产品规格
    QLineEdit *edtPrice = nullptr;         // price of 工序工价
    QPushButton *btnSearch = nullptr;      // 查询
    QCheckBox *cbIncludeStopped = nullptr; // 包含已停用

    // --- products ---
    DBGridEh *goodsGrid = nullptr;
    QPushButton *btnCopy = nullptr;   // 工序复制
    QPushButton *btnAssist = nullptr; // 工序辅助
    QAction *actSave = nullptr;       // 保存, always disabled
    QAction *actCancel = nullptr;     // 取消, always disabled

    // The filter the lists show (the bar as it was last applied).
    goods::Filter filter() const { return m_filter; }
    // The filter bar as it stands; false (after a message) when the price is no amount.
    bool readFilterBar(goods::Filter *filter);
    // 查询: applies the filter bar to both lists; false when it was refused.
    bool applyFilter();
    // The product the process list shows; empty when there is none.
    QString currentProduct() const;
    // The product names listed, in their order.
    QStringList products() const;
    // Reopens both lists, on product (compared without regard to case) and its process
    // processId where they are still listed; otherwise at the same positions.
    void reopen(const QString &product, qint64 processId = -1);
    // "工序复制" and "工序辅助".
    void copyProcesses();
    void assistProcesses();
    // The report: the listed products ("frxDM": F_GoodName, F_Count, F_PriceSum) with the
    // processes of each ("frxDD", linked by F_GoodName).
    ReportData reportData() const;

protected:
    SqlPart buildQuery() const override;
    void openList() override;
    void addRecord() override;
    void editRecord() override;
    QString deleteQuestion() const override;
    bool deleteRecord() override;
    void printList() override;
    void designReport() override;
    bool enterKey(QWidget *focus) override;

private:
    void buildFilterBar();
    void buildProductPanel();
    void queryKindChanged();
    void productChanged();
    void runEditor(bool add);
    bool writeBack(const GridRowChange &change);

    goods::Filter m_filter;
    bool m_filling = false;
    QString m_shownProduct; // the product the process list was last opened for
};
