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
    // Moves a ticked bound out so that date lies inside the period (an unticked one sets none).
    void include(const QDate &date);
    // True when both bounds are ticked and the end comes before the start.
    bool isReversed() const;
    // "截止日期不能早于开始日期！": the refusal of a reversed period.
    static QString reversedMessage();
    // Replaces the text before the first date with text as it stands ("考核日期：", "日    期：").
    void setCaption(const QString &text);
    QString caption() const;

    TDateTickEdit *dtpFromDate = nullptr;
    TDateTickEdit *dtpToDate = nullptr;

private:
    QLabel *m_caption = nullptr;

signals:
    // A date or a tick box changed.
    void changed();
};

// "<prefix>日期：自 <from> 至 <to>"; an absent date reads 启用系统 / 记帐最后一天.
QString PeriodCaption(const std::optional<QDate> &from, const std::optional<QDate> &to,
                      const QString &prefix = QString());
