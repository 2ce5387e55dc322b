#pragma once
#include <QDialog>
#include <QList>

class QCheckBox;
class QDateEdit;
class QPushButton;

// 数据清理 (command 502): empties the groups of tables whose boxes are ticked, in one transaction,
// can reset the wage item template to its defaults and clears the change log of old entries.
class TFrmDataClear : public QDialog {
    Q_OBJECT
public:
    explicit TFrmDataClear(QWidget *parent = nullptr);

    QList<QCheckBox *> boxes;   // in the order of dataclear::Box
    QCheckBox *cbLog = nullptr; // the change log's entries older than dtpLog's day
    QDateEdit *dtpLog = nullptr;
    QPushButton *btnAll = nullptr;
    QPushButton *btnNone = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnClose = nullptr;

public slots:
    void clearNow();
};
