#pragma once
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

// "批量修改工资数据": sets one wage item of every row of a month's table to an expression over the
// row's items ("100.25", "f_gz200 * 1.03"). The expression is checked by the wage formula engine
// first; a faulty one is refused with a message that names the fault and changes nothing.
class TDlgEditWages : public QDialog {
    Q_OBJECT
public:
    explicit TDlgEditWages(const QString &monthKey, QWidget *parent = nullptr);

    // 确定: nothing while the item or the expression is blank; otherwise the change, and the
    // dialog closes with OK when it was written. False when nothing was written.
    bool apply();
    // The examples the dialog shows, as (what it does, the expression): each one it accepts.
    static QList<QPair<QString, QString>> examples();
    int rowsChanged() const { return m_rows; }

    QComboBox *cbbItem = nullptr;  // 工资栏目
    QLineEdit *edtCode = nullptr;  // 字段名 (read-only)
    QLineEdit *edtValue = nullptr; // 修 改 为
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    QString m_key;
    int m_rows = 0;
};
