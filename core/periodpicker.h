#pragma once
#include <QDate>
#include <QWidget>
#include <optional>

class QLabel;
class TDateTickEdit;

// A period of two dates with tick boxes: "<label>自 [from] 至 [to]". An unticked date sets no
// bound. Statistics and list windows take their period from it.
class TPeriodPicker : public QWidget {
    Q_OBJECT
public:
    explicit TPeriodPicker(const QString &label, QWidget *parent = nullptr);

    // The ticked bounds; none for an unticked box.
    std::optional<QDate> from() const;
    std::optional<QDate> to() const;
    // Shows from and to, ticked or not.
    void setPeriod(const QDate &from, const QDate &to, bool ticked);
    // True when both bounds are ticked and the end comes before the start.
    bool isReversed() const;
    // "截止日期不能早于开始日期！": the refusal of a reversed period.
    static QString reversedMessage();

    TDateTickEdit *dtpFromDate = nullptr;
    TDateTickEdit *dtpToDate = nullptr;

signals:
    // A date or a tick box changed.
    void changed();
};
