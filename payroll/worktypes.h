#pragma once
#include "core/dbaccess.h"
#include "core/money.h"
#include "core/tabledesc.h"

#include <QString>
#include <QStringList>

// The work types of time-rate work (T_GZtype): each with its unique name, its time unit and its
// price per unit. Time-rate records copy name, unit and price when they are saved, so changing or
// deleting a work type never changes a record.
namespace worktype {

// A work type as its editor holds it.
struct Form {
    QString name;
    QString priceText; // 计时单价 as typed
    QString unit;
    QString memo;
};

// The field a refusal is about.
enum class Field { None, Name, Price };

// The outcome of checking a work type before it is saved.
struct Check {
    QString message; // the refusal; empty when the work type can be saved
    Field field = Field::None;
    bool dbFailed = false; // the look-up of the name failed: message is the headline, error the cause
    DbError error;
    Money price; // the price, when it can be saved
    bool ok() const { return message.isEmpty(); }
};

// Checks a work type as saving does: a blank name, a name another work type has (case aside; the
// one being edited, editingId, may keep its own), a blank, non-numeric or negative price, or a
// price beyond the range of prices is refused.
Check checkForSave(const Form &form, qint64 editingId);
// The values a checked work type writes: texts trimmed, remarks as typed, the price rounded to
// four places.
TableRow recordOf(const Form &form, const Check &check);
// The editor's form of a stored work type; the price with at least minDecimals decimals.
Form formOf(const TableRow &record, int minDecimals);
// Reads a work type; false when it is missing or cannot be read (Db::lastError()).
bool loadRecord(qint64 id, TableRow *record);
// Saves a work type (saveRow): inserted when it has no key, else written over the stored one
// provided it still holds what asRead holds. Its key, or -1 with the reason in Db::lastError().
qint64 saveRecord(const TableRow &record, const TableRow &asRead);

// A work type as a time-rate record copies it.
struct WorkType {
    QString name, unit;
    Money price;
};
// The work type with this name (names compared without regard to case).
Db::Lookup::Status find(const QString &name, WorkType *out);
// The names of the work types in list order (F_ID); false in *ok when the read failed.
QStringList names(bool *ok = nullptr);

} // namespace worktype
