#pragma once
#include "banktransfer.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

// "银行代发格式" (command 108): the delivered salary-transfer formats (read only) and the
// company's own. 新增 starts a format from the one shown; a format is a list of columns (content,
// heading, width and alignment for fixed-width files, the text of a fixed column), the file kind,
// the encoding, a header row and a total line. 保存 checks it first; 删除 asks.
class TfrmBankFormats : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBankFormats(QWidget *parent = nullptr);
    static void execute(QWidget *owner);

    QListWidget *lstFormats = nullptr;
    QLineEdit *edtName = nullptr;
    QComboBox *cbbKind = nullptr;
    QComboBox *cbbEncoding = nullptr;
    QCheckBox *cbHeader = nullptr;
    QComboBox *cbbTotal = nullptr;
    QTableWidget *tblColumns = nullptr;
    QPushButton *btnAddColumn = nullptr, *btnRemoveColumn = nullptr, *btnUp = nullptr, *btnDown = nullptr;
    QPushButton *btnNew = nullptr, *btnSave = nullptr, *btnDelete = nullptr, *btnClose = nullptr;

    // The format as the form holds it.
    banktransfer::Format formFormat() const;
    bool save();

private:
    void reload(const QString &select = QString());
    void showFormat(int index);
    void addColumnRow(const banktransfer::Column &c);
    void moveColumn(int by);
    void setEditable(bool on);
    QList<banktransfer::Format> m_formats;
    qint64 m_id = 0; // the stored format in the form (0: new or delivered)
};
