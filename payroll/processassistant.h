#pragma once
#include "productquery.h"

#include <QDialog>

class DBGridEh;
class QComboBox;
class QLineEdit;
class QPushButton;

// "工序选择", the process assistant: picks processes of any product, one at a time, as the
// processes of a product named once; a process picked leaves the list while the dialog is open.
class TDlgGongXuXz : public QDialog {
    Q_OBJECT
public:
    explicit TDlgGongXuXz(QWidget *parent = nullptr);
    ~TDlgGongXuXz() override;

    // The filter as it stands.
    goods::AssistantFilter filter() const;
    // Reopens the list on the process keepId where it is listed, else on the first.
    void reload(qint64 keepId = -1);
    // "确定" or a double-click: appends the current process to the named product. True when it
    // was appended.
    bool pickCurrent();

    QLineEdit *edtgxCode;   // 工序编号
    QComboBox *cbbGoodName; // 产品名称
    QComboBox *cbbType;     // 类型
    QPushButton *btnQuery;  // 查询
    DBGridEh *grid;
    QComboBox *cbbNewName;  // 指定生成工序的产品名称
    QPushButton *btnOk;     // 确定
    QPushButton *btnCancel; // 取消

signals:
    // A process was appended as process id of product.
    void processAppended(const QString &product, qint64 id);
};
