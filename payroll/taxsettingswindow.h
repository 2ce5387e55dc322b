#pragma once
#include "taxsettings.h"

#include <QDialog>

class QLineEdit;
class QTableWidget;

// "社保与个税设置" (command 107): the company's insurance kinds with their rates, base limits and
// rounding, the monthly basic deduction and the annual bracket table, edited in two tables and
// saved together; nothing is written while a value is wrong.
class TfrmTaxSettings : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTaxSettings(QWidget *parent = nullptr);

    // Opens the window over owner.
    static void execute(QWidget *owner);

    // Shows settings in the tables.
    void showSettings(const TaxSettings &settings);
    // The settings the tables hold; nullopt with *problem naming the row and the column of a
    // value that is no number.
    std::optional<TaxSettings> edited(QString *problem) const;
    // Checks and saves what the tables hold, after asking when a formula in use would no longer
    // compile with them; true when it was written.
    bool save();

    QTableWidget *kindsTable() const { return m_kinds; }
    QTableWidget *bracketsTable() const { return m_brackets; }
    QLineEdit *basicDeductionEdit() const { return m_basic; }

private:
    void addKindRow(const InsuranceKind &kind);
    void addBracketRow(const TaxBracket &bracket);

    TaxSettings m_shown; // the settings as read (or last saved)
    QTableWidget *m_kinds;
    QTableWidget *m_brackets;
    QLineEdit *m_basic;
};
