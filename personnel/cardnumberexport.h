#pragma once
#include "cardnumbers.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;

// "导出员工档案卡号": writes employees' names and mobile numbers into "<name>.txt" in the
// program's folder, either the rows the opening window lists ("当前员工卡号") or every resigned
// employee ("所有员工卡号"). The file is written under a temporary name and renamed when
// complete, then opened with the desktop's program for text files; a progress dialog counts the
// rows.
class TfrmExportGZcode : public QDialog {
    Q_OBJECT
public:
    explicit TfrmExportGZcode(QWidget *parent = nullptr);

    // The rows the opening window lists (for "当前员工卡号").
    void setCurrentRows(const QList<gzcode::CardRow> &rows) { m_current = rows; }
    // "导出": true when the file was written (the messages are shown).
    bool exportFile();
    // The file the last export wrote.
    QString writtenFile() const { return m_written; }

    QLineEdit *edtFileName = nullptr;
    QRadioButton *rbCurrent = nullptr;
    QRadioButton *rbAll = nullptr;
    QPushButton *btnExport = nullptr;
    QPushButton *btnClose = nullptr;

private:
    QList<gzcode::CardRow> m_current;
    QString m_written;
};
