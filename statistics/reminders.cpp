/*
 * Works out birthday day counts from stored birth dates and a given today, and reads and orders
 * the rows of the two birthday lists. birthdayIn places a birthday in a year. daysToBirthday and
 * birthdayWithin build on it for the by-days list, and monthDayCount builds on it for the by-month
 * list. birthdayRows reads the employees and applies one of these to each row.
 */
#include "reminders.h"

#include "core/dbaccess.h"
#include "core/deptrestriction.h"
#include "core/emptydate.h"

#include <algorithm>

namespace reminders {

QDate birthdayIn(const QDate &birth, int year) {
    if (EmptyDate::isEmpty(birth))
        return QDate();
    // Born 2000-02-29: in 2023 this gives 2023-02-28, in 2024 it gives 2024-02-29.
    if (birth.month() == 2 && birth.day() == 29 && !QDate::isLeapYear(year))
        return QDate(year, 2, 28);
    return QDate(year, birth.month(), birth.day());
}

int daysToBirthday(const QDate &birth, const QDate &today) {
    if (EmptyDate::isEmpty(birth) || !today.isValid())
        return -1;
    QDate next = birthdayIn(birth, today.year());
    // When this year's birthday has already passed, next year's counts instead: today 2024-12-30
    // with birth 1990-01-01 gives 2025-01-01, that is 2 days.
    if (next < today)
        next = birthdayIn(birth, today.year() + 1);
    return int(today.daysTo(next));
}

bool birthdayWithin(const QDate &birth, const QDate &today, int days) {
    const int n = daysToBirthday(birth, today);
    return n >= 0 && n < days;
}

int monthDayCount(const QDate &birth, const QDate &today) {
    // Only the days of the month are compared: birth 1990-05-20 with today 2024-05-08 gives 20 - 8
    // = 12, and with today 2024-05-25 it gives -5.
    return birthdayIn(birth, today.year()).day() - today.day();
}

int reminderDays(const QString &text) {
    bool ok = false;
    // Examples: " 7 " gives 7, "abc" gives 1, "0" gives 1, "45" gives 31.
    const int n = text.trimmed().toInt(&ok);
    if (!ok || n < 1)
        return 1;
    return std::min(n, 31);
}

QStringList birthdayFields() {
    return {QStringLiteral("F_ID"),      QStringLiteral("F_code"),      QStringLiteral("F_name"),
            QStringLiteral("F_sex"),     QStringLiteral("F_dept"),      QStringLiteral("F_birthDay"),
            QStringLiteral("F_duty"),    QStringLiteral("F_minzu"),     QStringLiteral("F_xueli"),
            QStringLiteral("F_jiguan"),  QStringLiteral("F_address"),   QStringLiteral("F_PYxingshi"),
            QStringLiteral("F_SFZcode"), QStringLiteral("F_beginDate"), QStringLiteral("F_num")};
}

bool birthdayRows(BirthdayList list, int value, const QDate &today, QList<QVariantList> *rows,
                  DbError *error) {
    // Cleared first, so a failed read leaves an empty list.
    rows->clear();
    QStringList fields = birthdayFields();
    // F_num is not read from the table; the computed count is appended to each row instead, so the
    // rows still follow birthdayFields() order.
    fields.removeLast();
    SqlPart q;
    // Only birth dates at or above EmptyDate::kCutoff are read, with the cutoff bound as a
    // parameter.
    q.add(QStringLiteral("select %1 from t_employee where (F_birthDay >= ?) ")
              .arg(fields.join(QLatin1Char(','))),
          {QString::fromLatin1(EmptyDate::kCutoff)});
    q.add(deptRestriction(QStringLiteral("F_dept")));
    QList<QVariantList> all;
    const Db::Result r = Db::readAll(q.sql, q.binds, &all);
    if (!r) {
        if (error)
            *error = r.error;
        return false;
    }
    const int birthCol = int(fields.indexOf(QStringLiteral("F_birthDay")));
    struct Found {
        int order;
        QString code;
        QVariantList row;
    };
    QList<Found> found;
    for (QVariantList &row : all) {
        // Rows whose stored text does not give a valid date are skipped.
        const QDate birth = EmptyDate::fromStored(row.at(birthCol).toString());
        if (!birth.isValid())
            continue;
        int count = 0;
        int order = 0;
        if (list == BirthdayList::ByMonth) {
            if (birth.month() != value)
                continue;
            count = monthDayCount(birth, today);
            order = birth.day();
        } else {
            if (!birthdayWithin(birth, today, value))
                continue;
            count = daysToBirthday(birth, today);
            order = count;
        }
        row << count;
        // Column 1 is F_code, the tie-break for equal orders.
        found.append({order, row.at(1).toString(), row});
    }
    // The order value comes first, then the code; the stable sort keeps rows with equal order and
    // code in read order.
    std::stable_sort(found.begin(), found.end(), [](const Found &a, const Found &b) {
        return a.order != b.order ? a.order < b.order : a.code < b.code;
    });
    for (const Found &f : std::as_const(found))
        rows->append(f.row);
    return true;
}

} // namespace reminders
