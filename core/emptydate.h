#pragma once
#include <QDate>
#include <QString>
#include <QVariant>

// The empty date. A date left empty is stored as the text "1900-08-14", never as no value; any
// stored date before 1901-08-14 reads as empty (editors show it unticked, grids, exports and
// reports as a blank cell). Statistics use the empty date and "3000-08-14" as the bounds of an
// open period. Every rule about it lives here.
namespace EmptyDate {

// The stored form of the empty date.
inline constexpr char kStored[] = "1900-08-14";
// The first real date: stored dates before it are empty.
inline constexpr char kCutoff[] = "1901-08-14";
// The upper bound of an open period.
inline constexpr char kOpenEnd[] = "3000-08-14";
// The format dates are stored, shown and typed in.
inline constexpr char kFormat[] = "yyyy-MM-dd";

// The empty date and the first real date as dates.
QDate date();
QDate cutoff();

// True for a null date and for any date before the first real date.
bool isEmpty(const QDate &date);
// True for date text ("yyyy-MM-dd", optionally followed by a time "hh:mm" or "hh:mm:ss") whose
// date is before the first real date. Text that is no date at all is not an empty date.
bool isEmptyText(const QString &text);
// isEmpty for a date or timestamp value, isEmptyText for text; false for no value and for
// values of other kinds.
bool isEmptyValue(const QVariant &value);

// The stored text of a date: "yyyy-MM-dd", or the empty date when isEmpty(date).
QString toStored(const QDate &date);
// The date of stored text (its first ten characters, "yyyy-MM-dd"); a null date when the text
// is an empty date or no readable date.
QDate fromStored(const QString &text);
// Text as a cell shows it: empty for an empty date, otherwise unchanged.
QString shown(const QString &text);

} // namespace EmptyDate
