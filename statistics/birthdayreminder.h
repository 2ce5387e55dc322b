#pragma once
#include <QDate>
#include <QDialog>

class DBGridEh;
class QCheckBox;
class QPushButton;
class QSpinBox;
class QTabWidget;

// 员工生日提醒 (command 213): two tabs, the birthdays of a month ("生日提醒(按月)", the day count
// against today's day of the month) and those within the next days ("生日提醒(按日)", the days
// counted forward over the turn of the year). Employees without a birth date are never listed;
// a birthday today (count 0) is drawn in red. The settings "每次启动弹出提醒窗口" and the number
// of days are kept in config.ini (section set: awokeflag, awokeday1, awokeday2) when it closes.
class TfrmAwokeGl : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAwokeGl(QWidget *parent = nullptr);

    // The day the lists count from (today unless a test sets another); refreshes both lists.
    void setToday(const QDate &today);
    // 刷新(&R): both lists again with the values shown. False when the employees cannot be read.
    bool refresh();
    // 打印(&P) and 报表设置 on the active tab.
    void printActive();
    void designActive();
    // The template of a tab (0, 1).
    static QString reportTemplate(int tab);

    QTabWidget *PageControl1;
    QSpinBox *rseDate1;
    QSpinBox *rseDate2;
    DBGridEh *DBGridEh1;
    DBGridEh *DBGridEh2;
    QPushButton *btnRefresh, *btnPrint, *btnClose, *btnDesign;
    QCheckBox *cbAwoke;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    DBGridEh *activeGrid() const;
    QDate m_today;
    bool m_shown = false;
};

namespace statistics {
// After login: opens the birthday reminder when "每次启动弹出提醒窗口" is ticked in config.ini and
// a birthday falls within the chosen days. True when it was shown.
bool remindBirthdaysAtStart(QWidget *owner, const QDate &today = QDate::currentDate());
} // namespace statistics
