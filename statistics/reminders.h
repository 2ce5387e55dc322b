#pragma once
#include "core/dberror.h"
#include "core/sqlpart.h"

#include <QDate>
#include <QList>
#include <QStringList>
#include <QVariantList>

// The birthday and contract-expiry reminders. The day counts are worked out here from the
// stored dates and a given today, the same on every database engine; the windows only show them.
namespace reminders {

// The day an employee born on birth celebrates in year: the same month and day, and 28 February
// for a birthday on 29 February in a year without it. A null date for the empty date.
QDate birthdayIn(const QDate &birth, int year);
// The days from today to the next birthday, counting forward over the turn of the year: 0 on
// the birthday itself, 1 the day before, up to 365. -1 for the empty date.
int daysToBirthday(const QDate &birth, const QDate &today);
// True when the birthday falls within the days days from today on (today, tomorrow, …,
// today + days - 1); never for the empty date or for days < 1.
bool birthdayWithin(const QDate &birth, const QDate &today, int days);
// The by-month list's day count: the day of the month of this year's birthday minus today's
// day of the month (negative for birthdays earlier in the month).
int monthDayCount(const QDate &birth, const QDate &today);

// The number of days of the by-days list as config.ini or a box holds it: a whole number from 1
// to 31; text that is no number, or a number below 1, gives 1, a number above 31 gives 31.
int reminderDays(const QString &text);

// The columns of the birthday lists, F_num (天数) last.
QStringList birthdayFields();

// Which birthdays a list shows.
enum class BirthdayList { ByMonth, ByDays };

// The rows of a birthday list (values in birthdayFields() order): the employees the operator may
// see, with an actual birth date, whose birthday falls in month (1-12, ByMonth) or within the
// next `value` days (ByDays), with the day count last. By month ordered by day of the month, by
// days by the count, then by code. False with *error when the employees cannot be read.
bool birthdayRows(BirthdayList list, int value, const QDate &today, QList<QVariantList> *rows,
                  DbError *error = nullptr);

} // namespace reminders
