#pragma once
#include <QDialog>

class DBGridEh;
class QComboBox;
class QLineEdit;
class QPushButton;

// The process picker "产品选择" of the piece-rate editor: every process of every product (stopped
// ones too), narrowed by process code, process name and product; the grid keeps its layout under
// "dlggxxz". 确定 or a double-click takes the current process, 取消 gives the process back that
// the picker was opened with.
class TDlggxXz : public QDialog {
    Q_OBJECT
public:
    explicit TDlggxXz(QWidget *parent = nullptr);

    // Runs the picker modally on the process currentId (located in the list when listed). The
    // key of the chosen process; currentId when cancelled or when the list is empty.
    qint64 choose(qint64 currentId);
    // Opens a picker over owner and runs choose(currentId).
    static qint64 Execute(QWidget *owner, qint64 currentId);

    // Re-reads the list with the boxes as they stand; false when the statement failed.
    bool refreshList();
    // Moves to the process id; false when it is not listed.
    bool locate(qint64 id);
    // The key of the current process; -1 for an empty list.
    qint64 currentId() const;

    QLineEdit *edtCode = nullptr;     // 工序编码
    QLineEdit *edtName = nullptr;     // 工序名称
    QComboBox *cbbGoodName = nullptr; // 产品名称
    QPushButton *btnFind = nullptr;   // 查询
    DBGridEh *DBGridEh1 = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
};
