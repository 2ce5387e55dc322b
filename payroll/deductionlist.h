#pragma once
#include "deductionrecords.h"

#include "core/listwindow.h"

class QComboBox;
class QMenu;
class QPushButton;
class TDateTickEdit;
class TPeriodPicker;

// The list of deductions (TFrmEnterOutMan, "员工工资代扣记录管理") or allowances (TFrmEnterInMan,
// "员工工资应发记录管理"), one window made from the kind's description. A filter bar "生产日期：自 … 至 …"
// (the first of the month and today, both ticked, when it opens), "查询类型：" and "查询内容："
// (a drop-down of the recorded item names or types for those two query types) with a search
// button; the read-only grid; 打印 and 设置 with the voucher and the list; the editor
// TFrmEnterEdit for 新增 and 修改.
class TFrmEnterMan : public TListWindow {
    Q_OBJECT
public:
    // kind must outlive the window (deductionKind() or allowanceKind()).
    explicit TFrmEnterMan(const enterrecords::EnterKind &kind, QWidget *parent = nullptr);
    ~TFrmEnterMan() override;

    const enterrecords::EnterKind &kind() const { return *m_kind; }
    enterrecords::EnterFilter filter() const;
    // Opens the window modally (main commands 303 and 304).
    static void execute(const enterrecords::EnterKind &kind, QWidget *owner);

    TPeriodPicker *period = nullptr; // the period bar; the two date boxes below are its own
    TDateTickEdit *dtpFrom = nullptr;
    TDateTickEdit *dtpTo = nullptr;
    QComboBox *cbbQueryType = nullptr;
    QComboBox *cbbQuery = nullptr; // editable; a drop-down of values for item name and type
    QPushButton *btnSearch = nullptr;
    QMenu *printMenu = nullptr;
    QMenu *setMenu = nullptr;

protected:
    SqlPart buildQuery() const override;
    bool revealRecord(qint64 id) override;
    bool canReveal() const override { return true; }
    void openList() override;
    void addRecord() override;
    void editRecord() override;
    QString deleteQuestion() const override;
    QString recordTable() const override;
    bool deleteRecord() override;
    QVariant reportValue(const QString &name) const override;
    void exportList() override;
    bool enterKey(QWidget *focus) override;

private:
    void buildFilterArea();
    // Says in the status bar how many records listed belong to codes no longer in the register.
    void showUnregistered();
    void reload();
    void printTemplate(const QString &name, bool design);

    const enterrecords::EnterKind *m_kind;
    bool m_listOpen = false;
};
