#pragma once
#include "formulacheck.h"
#include "wageitems.h"

#include <QDialog>
#include <functional>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;

// The editor of one wage item's formula, opened from the formula cell of the wage item window:
// the formula text, the items in use and the functions (a double-click inserts the item's code or
// the function's name and bracket at the cursor) and
// the check of the formula, shown again at every keystroke. 确定 refuses a formula with a fault
// with the message that names the item and the fault, and asks before keeping a formula that
// reads an item calculated later or reads in a circle.
class TDlgWageFormula : public QDialog {
    Q_OBJECT
public:
    // The check of a formula text as the formula of the edited item.
    using Checker = std::function<FormulaCheck(const QString &formula)>;

    // item is the item edited; offered are the items listed for insertion, in list order.
    TDlgWageFormula(const WageItem &item, const QString &formula, const QList<WageItem> &offered,
                    Checker check, QWidget *parent = nullptr);

    // The formula as typed, without surrounding spaces and line breaks.
    QString formula() const;
    // The check of the text as it stands.
    const FormulaCheck &lastCheck() const { return m_check; }
    // Inserts the code of a listed item, or a listed function's name and bracket, at the cursor.
    void insertItem(QListWidgetItem *item);

    QPlainTextEdit *edtFormula = nullptr;
    QListWidget *lstItems = nullptr;
    QListWidget *lstFunctions = nullptr; // one line of help each
    QLabel *lblCheck = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

public slots:
    void accept() override;

private:
    void recheck();

    WageItem m_item;
    Checker m_checker;
    FormulaCheck m_check;
};
