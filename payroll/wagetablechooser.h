#pragma once
#include <QDialog>

class DBGridEh;
class QLabel;
class QPushButton;

// The wage table chooser "打开工资表": every monthly wage table by its key, with its title, its
// creation time and its creator. 确定 or a double-click takes the current table, 取消 none.
class TDlgOpenWage : public QDialog {
    Q_OBJECT
public:
    explicit TDlgOpenWage(QWidget *parent = nullptr);

    // Reads the list of tables again; false when the statement failed.
    bool refreshList();
    // Makes the table of key the current row; false when it is not listed.
    bool selectKey(const QString &key);
    // The key (F_TableName) of the table taken with 确定 or a double-click; empty before that,
    // after 取消 and when the list is empty.
    QString chosenKey() const { return m_key; }
    // The title (F_cnTitle) of the table taken; empty when none was.
    QString chosenTitle() const { return m_title; }

    void accept() override;

    QLabel *lblCaption = nullptr;
    DBGridEh *DBGridEh1 = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    QString m_key;
    QString m_title;
};

// Shows the chooser over owner modally, on the table of key current when given; the key of the
// table chosen, empty when the user cancelled or there is no table. *title (when given)
// receives the chosen table's title.
QString ChooseWageTable(QWidget *owner, QString *title = nullptr, const QString &current = QString());
