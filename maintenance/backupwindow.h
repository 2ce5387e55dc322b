#pragma once
#include <QDialog>
#include <functional>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

// 系统备份及恢复 (command 501): a backup of the open database now, a restore from a backup file
// (protected by the operator's own password, the replaced database kept for an undo), and the
// backup settings: folder, automatic backup frequency and how many day files the folder keeps.
class TFrmDataBack : public QDialog {
    Q_OBJECT
public:
    explicit TFrmDataBack(QWidget *parent = nullptr);

    QLineEdit *edtPath = nullptr;
    QToolButton *btnPath = nullptr;
    QButtonGroup *rgBackup = nullptr; // ids 0..3: BackupMode
    QSpinBox *spnKeep = nullptr;
    QLabel *lblKeep = nullptr; // the retention setting beside 备份
    QPushButton *btnBackup = nullptr;
    QPushButton *btnRestore = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnClose = nullptr;

    // What a yes to "数据恢复成功,重新启动当前程序吗？" does: ends the program (tests replace it).
    static void setQuitProgram(std::function<void()> quit);

public slots:
    void choosePath();
    void saveSettings();
    void backupNow();
    void restoreNow();

private:
    void load();
    void showKeep();
};
