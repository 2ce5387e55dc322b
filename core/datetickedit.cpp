#include "datetickedit.h"

#include "emptydate.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>

TDateTickEdit::TDateTickEdit(QWidget *parent) : QWidget(parent) {
    m_tick = new QCheckBox(this);
    m_edit = new QDateEdit(this);
    m_edit->setDisplayFormat(QLatin1String(EmptyDate::kFormat));
    m_edit->setCalendarPopup(true);
    m_edit->setDateRange(minimumDate(), maximumDate());
    m_edit->setDate(QDate::currentDate());
    m_edit->installEventFilter(this);
    if (QLineEdit *text = m_edit->findChild<QLineEdit *>())
        text->installEventFilter(this); // clicks land on the box's text
    setFocusProxy(m_edit);
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    l->addWidget(m_tick);
    l->addWidget(m_edit, 1);
}

QDate TDateTickEdit::minimumDate() {
    return EmptyDate::cutoff();
}

QDate TDateTickEdit::maximumDate() {
    return QDate(2999, 12, 31);
}

void TDateTickEdit::setTickable(bool on) {
    if (m_tickable == on)
        return;
    m_tickable = on;
    m_tick->setVisible(on);
    if (!on)
        connect(m_edit, &QDateEdit::dateChanged, this, [this] {
            if (!m_tickable && !m_settingDate)
                m_tick->setChecked(true);
        });
}

bool TDateTickEdit::isTicked() const {
    return m_tick->isChecked();
}

void TDateTickEdit::setTicked(bool on) {
    m_tick->setChecked(on);
}

QDate TDateTickEdit::shownDate() const {
    return m_edit->date();
}

QDate TDateTickEdit::date() const {
    return isTicked() ? m_edit->date() : QDate();
}

void TDateTickEdit::setDate(const QDate &date) {
    const bool real = !EmptyDate::isEmpty(date);
    m_tick->setChecked(real);
    m_settingDate = true;
    m_edit->setDate(real ? date : QDate::currentDate());
    m_settingDate = false;
}

bool TDateTickEdit::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress) {
        // a new run of typing begins where the cursor lands
        m_freshTyping = true;
        m_sectionFilled = false;
    }
    if (watched != m_edit || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const QString text = key->text();
    const bool digit = text.size() == 1 && text.at(0).isDigit();
    const bool separator =
        text == QLatin1String("-") || text == QLatin1String("/") || text == QLatin1String(".");
    if (separator && m_sectionFilled) {
        // the part was full and the box has moved on already: the separator is typed over
        m_sectionFilled = false;
        return true;
    }
    m_sectionFilled = false;
    const bool fresh = m_freshTyping;
    m_freshTyping = false;
    if (digit) {
        if (!m_tick->isChecked())
            m_tick->setChecked(true); // typing a date means a date
        // the first digit after a click or after entering the box replaces the part the cursor
        // is in, so that a whole date can be typed over the one shown
        if (fresh && m_edit->currentSection() != QDateTimeEdit::NoSection)
            m_edit->setSelectedSection(m_edit->currentSection());
        const int before = m_edit->currentSectionIndex();
        m_edit->event(event);
        m_sectionFilled = m_edit->currentSectionIndex() != before;
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
