#pragma once
#include "productstore.h"

#include <QDialog>
#include <QList>

class DBGridEh;
class QAction;
class QComboBox;
class QLineEdit;
class QPushButton;

// "工序复制": the processes of one product, changed, added to and deleted from in the dialog only,
// become the processes of a new product in one go. The source product is never changed.
class TDlgCopyGongXu : public QDialog {
    Q_OBJECT
public:
    explicit TDlgCopyGongXu(QWidget *parent = nullptr);
    ~TDlgCopyGongXu() override;

    // Chooses the product whose processes are offered (nothing when it is not listed).
    void setSourceProduct(const QString &name);
    // The rows as the grid holds them now, in the order shown.
    QList<goods::Process> rows() const;
    // Menu "新增": an empty row at the end, its code cell current.
    void addRow();
    // Menu "删除": asks, then removes the current row from the grid (never from the database).
    void deleteRow();
    // "确定复制": writes the rows as the new product's processes and closes; on a refusal says why,
    // puts the focus where the fault is and stays open. True when copied.
    bool copy();
    // The product made by the copy; empty before.
    QString copiedProduct() const { return m_copied; }

    QComboBox *cbbGoodName; // 请选择要复制的产品名称
    DBGridEh *grid;         // 要复制的工序代码工价如下
    QAction *actNew;        // grid menu 新增
    QAction *actDelete;     // grid menu 删除
    QLineEdit *edtNewName;  // 输入新的产品名称
    QPushButton *btnCopy;   // 确定复制
    QPushButton *btnClose;  // 关闭

private:
    void loadSource();
    void showRows(const QList<goods::Process> &rows, int current);

    QString m_copied;
};
