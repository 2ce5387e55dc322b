#pragma once
#include <QDate>
#include <QWidget>

class QCheckBox;
class QDateEdit;

// A date box with a tick box in front: unticked means "no date" (stored as the empty date, see
// EmptyDate). Dates are shown and typed as yyyy-MM-dd: digit by digit ("20240315"), each part
// moving on to the next when it is full, or with separators ("2024-03-15"); typing a date ticks
// the box. Every editor and query dialog that offers an optional date uses this one widget.
class TDateTickEdit : public QWidget {
    Q_OBJECT
public:
    explicit TDateTickEdit(QWidget *parent = nullptr);

    bool isTicked() const;
    void setTicked(bool on);
    // The date shown (also while unticked).
    QDate shownDate() const;
    // The date when ticked; a null date when unticked.
    QDate date() const;
    // A real date ticks the box and shows it; a null date or an empty one (before 1901-08-14)
    // unticks it and shows today.
    void setDate(const QDate &date);
    // A date box without tick box always holds a date: the box is hidden, and choosing or typing
    // a date ticks it (a stored empty date still loads as no date).
    void setTickable(bool on);
    bool isTickable() const { return m_tickable; }
    QCheckBox *tickBox() const { return m_tick; }
    QDateEdit *dateEdit() const { return m_edit; }

    // The dates a ticked box accepts.
    static QDate minimumDate();
    static QDate maximumDate();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCheckBox *m_tick;
    QDateEdit *m_edit;
    bool m_tickable = true;
    bool m_settingDate = false;   // setDate() is changing the shown date
    bool m_sectionFilled = false; // the last digit filled a part and moved on to the next
    bool m_freshTyping = false;   // no key typed since the box was entered or clicked
};
