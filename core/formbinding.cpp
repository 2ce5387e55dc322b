#include "formbinding.h"

#include "datetickedit.h"
#include "numberformat.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QtDebug>

bool FormBinding::add(Binding b) {
    if (!m_desc->contains(b.column)) {
        qWarning("%s has no column %s", qPrintable(m_desc->table()), qPrintable(b.column));
        return false;
    }
    m_bindings << b;
    return true;
}

QLineEdit *FormBinding::text(const QString &column, QLineEdit *edit) {
    add(Binding(column, Kind::Line, edit));
    return edit;
}

QComboBox *FormBinding::text(const QString &column, QComboBox *combo) {
    add(Binding(column, Kind::Combo, combo));
    return combo;
}

QPlainTextEdit *FormBinding::memo(const QString &column, QPlainTextEdit *edit) {
    add(Binding(column, Kind::Memo, edit));
    return edit;
}

TDateTickEdit *FormBinding::date(const QString &column, TDateTickEdit *edit) {
    add(Binding(column, Kind::Date, edit));
    return edit;
}

QCheckBox *FormBinding::yesNo(const QString &column, QCheckBox *box) {
    add(Binding(column, Kind::YesNo, box));
    return box;
}

QLineEdit *FormBinding::money(const QString &column, QLineEdit *edit, const QString &displayFormat) {
    Binding b(column, Kind::Money, edit);
    b.format = displayFormat;
    add(b);
    return edit;
}

QCheckBox *FormBinding::flag(const QString &column, QCheckBox *box, const QString &checkedText,
                             const QString &uncheckedText, bool checkedByDefault) {
    Binding b(column, Kind::Flag, box);
    b.firstText = checkedText;
    b.secondText = uncheckedText;
    b.firstByDefault = checkedByDefault;
    add(b);
    return box;
}

void FormBinding::choice(const QString &column, QRadioButton *first, const QString &firstText,
                         QRadioButton *second, const QString &secondText, bool firstByDefault) {
    Binding b(column, Kind::Choice, first);
    b.second = second;
    b.firstText = firstText;
    b.secondText = secondText;
    b.firstByDefault = firstByDefault;
    add(b);
}

QStringList FormBinding::columns() const {
    QStringList out;
    for (const Binding &b : m_bindings)
        out << b.column;
    return out;
}

QWidget *FormBinding::control(const QString &column) const {
    for (const Binding &b : m_bindings)
        if (b.column.compare(column, Qt::CaseInsensitive) == 0)
            return b.widget;
    return nullptr;
}

void FormBinding::load(const TableRow &row) const {
    for (const Binding &b : m_bindings) {
        if (!row.holds(b.column))
            continue;
        const QVariant v = row.value(b.column);
        switch (b.kind) {
        case Kind::Line:
            static_cast<QLineEdit *>(b.widget)->setText(v.toString());
            break;
        case Kind::Combo:
            static_cast<QComboBox *>(b.widget)->setEditText(v.toString());
            break;
        case Kind::Memo:
            static_cast<QPlainTextEdit *>(b.widget)->setPlainText(v.toString());
            break;
        case Kind::Date:
            static_cast<TDateTickEdit *>(b.widget)->setDate(v.toDate());
            break;
        case Kind::YesNo:
            static_cast<QCheckBox *>(b.widget)->setChecked(v.toBool());
            break;
        case Kind::Money:
            static_cast<QLineEdit *>(b.widget)->setText(FormatStored(b.format, v));
            break;
        case Kind::Choice:
            (v.toString() == b.firstText ? static_cast<QRadioButton *>(b.widget) : b.second)
                ->setChecked(true);
            break;
        case Kind::Flag:
            static_cast<QCheckBox *>(b.widget)->setChecked(v.toString() == b.firstText);
            break;
        }
    }
}

void FormBinding::read(TableRow *row) const {
    for (const Binding &b : m_bindings) {
        QVariant v;
        switch (b.kind) {
        case Kind::Line:
            v = static_cast<QLineEdit *>(b.widget)->text().trimmed();
            break;
        case Kind::Combo:
            v = static_cast<QComboBox *>(b.widget)->currentText().trimmed();
            break;
        case Kind::Memo:
            v = static_cast<QPlainTextEdit *>(b.widget)->toPlainText();
            break;
        case Kind::Date:
            v = static_cast<TDateTickEdit *>(b.widget)->date();
            break;
        case Kind::YesNo:
            v = static_cast<QCheckBox *>(b.widget)->isChecked();
            break;
        case Kind::Money: {
            const std::optional<Money> m = parseAmount(static_cast<QLineEdit *>(b.widget)->text());
            v = (m ? *m : Money()).toSqlValue();
            break;
        }
        case Kind::Choice:
            v = static_cast<QRadioButton *>(b.widget)->isChecked() ? b.firstText : b.secondText;
            break;
        case Kind::Flag:
            v = static_cast<QCheckBox *>(b.widget)->isChecked() ? b.firstText : b.secondText;
            break;
        }
        row->set(b.column, v);
    }
}

void FormBinding::clear() const {
    for (const Binding &b : m_bindings) {
        if (!b.widget->isEnabled())
            continue;
        switch (b.kind) {
        case Kind::Line:
        case Kind::Money:
            static_cast<QLineEdit *>(b.widget)->clear();
            break;
        case Kind::Combo:
            static_cast<QComboBox *>(b.widget)->setEditText(QString());
            break;
        case Kind::Memo:
            static_cast<QPlainTextEdit *>(b.widget)->clear();
            break;
        case Kind::Date: {
            auto *d = static_cast<TDateTickEdit *>(b.widget);
            d->setDate(d->isTickable() ? QDate() : QDate::currentDate());
            break;
        }
        case Kind::YesNo:
            static_cast<QCheckBox *>(b.widget)->setChecked(false);
            break;
        case Kind::Choice:
            (b.firstByDefault ? static_cast<QRadioButton *>(b.widget) : b.second)->setChecked(true);
            break;
        case Kind::Flag:
            static_cast<QCheckBox *>(b.widget)->setChecked(b.firstByDefault);
            break;
        }
    }
}

QVariantList FormBinding::state() const {
    QVariantList out;
    for (const Binding &b : m_bindings) {
        switch (b.kind) {
        case Kind::Line:
        case Kind::Money:
            out << static_cast<QLineEdit *>(b.widget)->text();
            break;
        case Kind::Combo:
            out << static_cast<QComboBox *>(b.widget)->currentText();
            break;
        case Kind::Memo:
            out << static_cast<QPlainTextEdit *>(b.widget)->toPlainText();
            break;
        case Kind::Date:
            out << static_cast<TDateTickEdit *>(b.widget)->date();
            break;
        case Kind::YesNo:
        case Kind::Flag:
            out << static_cast<QCheckBox *>(b.widget)->isChecked();
            break;
        case Kind::Choice:
            out << static_cast<QRadioButton *>(b.widget)->isChecked();
            break;
        }
    }
    return out;
}

void FormBinding::markUnchanged() {
    m_unchanged = state();
}

bool FormBinding::isChanged() const {
    return state() != m_unchanged;
}

void FormBinding::dateOrder(const QString &fromColumn, const QString &fromLabel, const QString &toColumn,
                            const QString &toLabel) {
    m_datePairs << DatePair{fromColumn, fromLabel, toColumn, toLabel};
}

QString FormBinding::checkDateOrder(QWidget **focus) const {
    for (const DatePair &p : m_datePairs) {
        auto *from = qobject_cast<TDateTickEdit *>(control(p.fromColumn));
        auto *to = qobject_cast<TDateTickEdit *>(control(p.toColumn));
        if (!from || !to || !from->isVisibleTo(from->window()) || !to->isVisibleTo(to->window()))
            continue;
        const QDate a = from->date();
        const QDate b = to->date();
        if (!a.isValid() || !b.isValid() || b >= a)
            continue;
        if (focus)
            *focus = to;
        return QStringLiteral("%1（%2）不能早于%3（%4），请重新输入！")
            .arg(p.toLabel, b.toString(QStringLiteral("yyyy-MM-dd")), p.fromLabel,
                 a.toString(QStringLiteral("yyyy-MM-dd")));
    }
    return QString();
}

std::optional<Money> FormBinding::parseAmount(const QString &text) {
    if (text.trimmed().isEmpty())
        return Money();
    return Money::parse(text);
}
