#pragma once
#include "wageitemdraft.h"

#include <QDialog>

class DBGridEh;
class QLabel;
class QPushButton;
struct GridRowChange;

// The order dialog "显示计算顺序调整", opened from the wage item window: the template items in
// use by display order, with their calculation and display orders to edit. Changes are kept in
// the dialog until "设置生效" (after a question) or "默认设置" (the delivered orders, without a
// question) writes them; "关闭" offers to write changes not written yet. Writing needs "修  改".
class TFrmEditWageOrder : public QDialog {
    Q_OBJECT
public:
    explicit TFrmEditWageOrder(QWidget *parent = nullptr);

    WageItemDraft &draft() { return m_draft; }
    // The codes of the rows shown, top to bottom.
    QStringList shownCodes() const { return m_codes; }

    // "默认设置": the delivered orders on the rows shown, written at once; then read again.
    bool setDefaultOrders();
    // "设置生效": asks, writes the pending changes and reads the rows again.
    bool applyChanges();

    DBGridEh *DBGridEh1 = nullptr;
    QLabel *lblCount = nullptr;
    QLabel *lblNote = nullptr;
    QPushButton *btnDefault = nullptr;
    QPushButton *btnApply = nullptr;
    QPushButton *btnClose = nullptr;

public slots:
    // "关闭" and Esc: changes not written yet are offered for writing first.
    void reject() override;

private:
    // Reads the items in use again and shows them.
    bool reload();
    // Shows the rows of the shown codes with their pending orders.
    void showRows();
    bool write();
    bool writeBack(const GridRowChange &change);

    WageItemDraft m_draft;
    QStringList m_codes;
};
