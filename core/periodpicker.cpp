#include "periodpicker.h"

#include "datetickedit.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>

TPeriodPicker::TPeriodPicker(const QString &label, QWidget *parent) : QWidget(parent) {
    dtpFromDate = new TDateTickEdit;
    dtpFromDate->setObjectName(QStringLiteral("dtpFromDate"));
    dtpToDate = new TDateTickEdit;
    dtpToDate->setObjectName(QStringLiteral("dtpToDate"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_caption = new QLabel(label + QStringLiteral("：自"));
    row->addWidget(m_caption);
    row->addWidget(dtpFromDate);
    row->addWidget(new QLabel(QStringLiteral("至")));
    row->addWidget(dtpToDate);
    for (TDateTickEdit *d : {dtpFromDate, dtpToDate}) {
        d->dateEdit()->setMinimumWidth(d->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-000")) +
                                       36);
        connect(d->dateEdit(), &QDateEdit::dateChanged, this, &TPeriodPicker::changed);
        connect(d->tickBox(), &QCheckBox::toggled, this, &TPeriodPicker::changed);
    }
}

std::optional<QDate> TPeriodPicker::from() const {
    return dtpFromDate->isTicked() ? std::optional<QDate>(dtpFromDate->date()) : std::nullopt;
}

std::optional<QDate> TPeriodPicker::to() const {
    return dtpToDate->isTicked() ? std::optional<QDate>(dtpToDate->date()) : std::nullopt;
}

void TPeriodPicker::setPeriod(const QDate &from, const QDate &to, bool ticked) {
    dtpFromDate->setDate(from);
    dtpToDate->setDate(to);
    dtpFromDate->setTicked(ticked);
    dtpToDate->setTicked(ticked);
}

void TPeriodPicker::include(const QDate &date) {
    if (!date.isValid())
        return;
    if (from() && date < *from())
        dtpFromDate->setDate(date);
    if (to() && date > *to())
        dtpToDate->setDate(date);
}

bool TPeriodPicker::isReversed() const {
    return from() && to() && *to() < *from();
}

QString TPeriodPicker::reversedMessage() {
    return QStringLiteral("截止日期不能早于开始日期，请重新选择日期范围！");
}

void TPeriodPicker::setCaption(const QString &text) {
    m_caption->setText(text);
}

QString TPeriodPicker::caption() const {
    return m_caption->text();
}

QString PeriodCaption(const std::optional<QDate> &from, const std::optional<QDate> &to,
                      const QString &prefix) {
    const QString p = prefix.trimmed().isEmpty() ? QStringLiteral("统计") : prefix;
    const QString fmt = QStringLiteral("yyyy年MM月dd日");
    return p + QStringLiteral("日期：自 ") + (from ? from->toString(fmt) : QStringLiteral("启用系统")) +
           QStringLiteral(" 至 ") + (to ? to->toString(fmt) : QStringLiteral("记帐最后一天"));
}
