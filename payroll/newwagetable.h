#pragma once
#include "wagemonth.h"

#include <QDialog>
#include <functional>

class DBGridEh;
class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;
class QWidget;
class TDateTickEdit;

// The new-wage-table dialog "新建工资表": creates the wage table of the month picked, with the
// production period given, in one of two ways. Way 1 takes one row per employee of the period's
// piece-rate records or of the register and closes the dialog; way 2 copies the rows of an older
// table, keeping the values of the items ticked in the right panel, and leaves the dialog open.
// A month that has a table is rebuilt only after the user agrees. Whenever a table was made (or
// way 1 kept the existing one) the monthly wage window is switched to it through the callback.
class TDlgNewWage : public QDialog {
    Q_OBJECT
public:
    explicit TDlgNewWage(QWidget *parent = nullptr);

    // What switches the monthly wage window to a table key (its step SelectMonth).
    void setSelectMonth(std::function<void(const QString &key)> fn) { m_selectMonth = std::move(fn); }
    // Places a dialog over owner, runs it modally with selectMonth as the window switch; true
    // when it was closed with OK (way 1 done).
    static bool execute(QWidget *owner, std::function<void(const QString &)> selectMonth);

    // The key (yyyyMM) of the month picked.
    QString newKey() const;
    // Chooses way 1 or way 2: enables that way's 确定, disables the other's, and shows the item
    // panel for way 2 only.
    void setWay(int way);
    int way() const { return m_way; }
    // Way 1's 确定: creates the month's table from the source chosen, switches the window to it
    // and closes with OK. Also closes with OK, switching to the existing table, when the user
    // keeps a table the month already has. False when nothing was created.
    bool importEmployees();
    // The link: chooses the template table with the wage table chooser.
    void chooseTemplate();
    // The key of the template table chosen; empty while none is.
    QString templateKey() const { return m_templateKey; }
    // Way 2's 确定: creates the month's table as a copy of the template's rows, the unticked
    // items empty, and switches the window to it; the dialog stays open. False when nothing was
    // created.
    bool copyFromTemplate();
    // Fills the item panel afresh with the in-use template items, none ticked.
    bool refreshPicks();
    // Ticks (on) or unticks every item of the panel (全选, 不选).
    bool tickAll(bool on);

    QDateEdit *dtpMonth = nullptr;
    QDateEdit *dtpTaxMonth = nullptr; // 税款所属月份: follows the month (the month after) until changed
    TDateTickEdit *dtpFrom = nullptr;
    TDateTickEdit *dtpTo = nullptr;
    QRadioButton *rbWay1 = nullptr;
    QRadioButton *rbPiece = nullptr;    // 从计件工资表中
    QRadioButton *rbRegister = nullptr; // 从职工登记表中
    QPushButton *btnOK1 = nullptr;
    QRadioButton *rbWay2 = nullptr;
    QLabel *lblLink = nullptr;
    QLabel *lblTemplate = nullptr;
    QPushButton *btnOK2 = nullptr;
    QWidget *pnlItems = nullptr;
    DBGridEh *DBGridEh1 = nullptr; // the item panel over tempWageItem
    QPushButton *btnAll = nullptr;
    QPushButton *btnNone = nullptr;
    QLabel *lblNote = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    enum class Outcome { Made, Kept, Refused };
    Outcome create(wagemonth::Source source, const QString &copyOf, const QStringList &kept);
    void monthChanged();
    void switchTo(const QString &key);

    std::function<void(const QString &)> m_selectMonth;
    QString m_templateKey;
    int m_way = 1;
};
