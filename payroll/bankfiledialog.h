#pragma once
#include "banktransfer.h"

#include <QDialog>

class QComboBox;
class QPushButton;

// "代发工资文件" of the monthly wage window: the bank format, the item paid (实发工资 unless the
// clerk picks another) and the department; 确定 lists the rows that cannot be paid into a card
// and, once the clerk agrees to leave them out, writes the file and a cash list of those rows,
// and tells the count and the sum.
class TDlgBankFile : public QDialog {
    Q_OBJECT
public:
    TDlgBankFile(const QString &key, const QString &dept, QWidget *parent = nullptr);

    QComboBox *cbbFormat = nullptr;
    QComboBox *cbbItem = nullptr;
    QComboBox *cbbDept = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

    // Runs what 确定 does; true when a file was written.
    bool writeNow();
    // The files the last writeNow() wrote (the transfer file, then the cash list when there was one).
    const QStringList &written() const { return m_written; }

private:
    QString m_key;
    QList<banktransfer::Format> m_formats;
    QStringList m_written;
};
