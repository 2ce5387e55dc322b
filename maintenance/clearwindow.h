#pragma once
#include <QDialog>
#include <QList>

class QCheckBox;
class QPushButton;

// 数据清理 (command 502): empties the groups of tables whose boxes are ticked, in one transaction,
// and can reset the wage item template to its defaults.
class TFrmDataClear : public QDialog {
    Q_OBJECT
public:
    explicit TFrmDataClear(QWidget *parent = nullptr);

    QList<QCheckBox *> boxes; // in the order of dataclear::Box
    QPushButton *btnAll = nullptr;
    QPushButton *btnNone = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnClose = nullptr;

public slots:
    void clearNow();
};
