#pragma once
#include "money.h"
#include "tabledesc.h"

#include <QList>
#include <QString>
#include <QVariantList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QWidget;
class TDateTickEdit;

// Ties an edit dialog's controls to the columns of a described table, one control a column:
// loads a row into the controls, reads them into a row and empties them. The dialog names each
// column once, where it creates the control. Texts of line edits and combo boxes are read
// trimmed; multi-line boxes keep what was typed.
class FormBinding {
public:
    explicit FormBinding(const TableDesc &desc) : m_desc(&desc) {}

    // Each returns its control. A column the description lacks is refused with a warning.
    QLineEdit *text(const QString &column, QLineEdit *edit);
    QComboBox *text(const QString &column, QComboBox *combo);
    QPlainTextEdit *memo(const QString &column, QPlainTextEdit *edit);
    TDateTickEdit *date(const QString &column, TDateTickEdit *edit);
    QCheckBox *yesNo(const QString &column, QCheckBox *box);
    // A money box showing its value in displayFormat (FormatFloat); "￥" and thousands
    // separators are allowed when typing. The typed amount is read through Money (parseAmount)
    // and bound as its exact decimal text.
    QLineEdit *money(const QString &column, QLineEdit *edit, const QString &displayFormat);
    // A check box standing for two texts of a text column: a stored checkedText ticks it, any
    // other value unticks it; reading gives checkedText or uncheckedText. Emptying ticks it when
    // checkedByDefault.
    QCheckBox *flag(const QString &column, QCheckBox *box, const QString &checkedText,
                    const QString &uncheckedText, bool checkedByDefault);
    // Two radio buttons standing for two texts: a stored firstText checks first, any other value
    // checks second; reading gives the checked button's text. Emptying checks first when
    // firstByDefault, otherwise second.
    void choice(const QString &column, QRadioButton *first, const QString &firstText, QRadioButton *second,
                const QString &secondText, bool firstByDefault);

    // The bound columns in the order they were bound.
    QStringList columns() const;
    // The control of a column (the first radio button of a choice); nullptr when unbound.
    QWidget *control(const QString &column) const;

    // Shows the values of the bound columns the row holds.
    void load(const TableRow &row) const;
    // Sets every bound column of row from its control. A money box that holds no number gives 0
    // (validate it first with parseAmount).
    void read(TableRow *row) const;
    // Empties the enabled controls: no text, unticked dates (today in a date box without tick
    // box) and boxes, choices and flags at their default. A disabled control keeps its value.
    void clear() const;

    // Takes what the controls show now as the unchanged state (after loading or emptying).
    void markUnchanged();
    // True when a control shows something other than at the last markUnchanged().
    bool isChanged() const;

    // Declares a from/to pair of bound date boxes: the date of toColumn may not be before the
    // date of fromColumn. The labels name the two fields in the refusal.
    void dateOrder(const QString &fromColumn, const QString &fromLabel, const QString &toColumn,
                   const QString &toLabel);
    // The refusal of the first declared pair whose two ticked dates are out of order
    // ("合同到期（2024-01-31）不能早于签订日期（2024-03-01），请重新输入！"), *focus receiving the
    // end's date box. Empty when every pair is in order or has an unticked date; a pair with a
    // box the dialog hides is passed over.
    QString checkDateOrder(QWidget **focus = nullptr) const;

    // The amount of money text ("￥1,234.5" gives 1234.5; blank gives 0); nullopt when it is no
    // amount (Money::parse).
    static std::optional<Money> parseAmount(const QString &text);

private:
    enum class Kind { Line, Combo, Memo, Date, YesNo, Money, Choice, Flag };
    struct Binding {
        Binding(const QString &c, Kind k, QWidget *w) : column(c), kind(k), widget(w) {}
        QString column;
        Kind kind;
        QWidget *widget;
        QRadioButton *second = nullptr;
        QString firstText, secondText, format;
        bool firstByDefault = false;
    };
    bool add(Binding b);
    // What the controls show, one value a control.
    QVariantList state() const;
    struct DatePair {
        QString fromColumn, fromLabel, toColumn, toLabel;
    };

    const TableDesc *m_desc;
    QList<Binding> m_bindings;
    QList<DatePair> m_datePairs;
    QVariantList m_unchanged;
};
