/*
 * Maps item codes to numeric slot numbers and back, builds the seventy blank item columns, reads
 * an item set from Sys_wgcols, and adds item field changes to a change log. wageSlot() and
 * wageSlotCode() are inverses over 0..59, and wageItemColumns() builds its numeric codes with
 * wageSlotCode(), so they always parse back to their slots.
 */
#include "wageitems.h"

#include "payrolltables.h"

#include "core/changelog.h"
#include "core/database.h"
#include "core/tabledesc.h"

#include <QSqlError>
#include <QSqlQuery>

// Takes exactly seven characters: the prefix in any case, a group digit 1-3, then two digits from
// 00 to 19. For example, "F_GZ216" gives (2-1)*20 + 1*10 + 6 = 36. "f_gzt00" fails because 't' is
// not a group digit, and "f_gz120" fails because its tens digit is above 1.
int wageSlot(QStringView code) {
    if (code.size() != 7 || !code.startsWith(QLatin1String("f_gz"), Qt::CaseInsensitive))
        return -1;
    const QChar group = code.at(4), tens = code.at(5), ones = code.at(6);
    if (group < QLatin1Char('1') || group > QLatin1Char('3') || tens < QLatin1Char('0') ||
        tens > QLatin1Char('1') || ones < QLatin1Char('0') || ones > QLatin1Char('9'))
        return -1;
    return (group.unicode() - '1') * 20 + (tens.unicode() - '0') * 10 + (ones.unicode() - '0');
}

QString wageSlotCode(int slot) {
    if (slot < 0 || slot >= kWageSlots)
        return QString();
    // The inverse of wageSlot(): slot 36 gives group 36/20+1 = 2 and number 36%20 = 16, padded to
    // two digits, so "f_gz216".
    return QStringLiteral("f_gz%1%2").arg(slot / 20 + 1).arg(slot % 20, 2, 10, QLatin1Char('0'));
}

QString WageItem::label() const {
    if (name.trimmed().isEmpty())
        return QStringLiteral("“%1”").arg(code);
    return QStringLiteral("“%1”（%2）").arg(name, code);
}

bool isRateName(const QString &name) {
    const QString n = name.trimmed();
    // Only the ending of the trimmed name counts: "计件单价" matches "单价" and "提成比例" matches "比例".
    for (const char *end : {"单价", "工价", "时工资", "日工资", "率", "比例"})
        if (n.endsWith(QString::fromUtf8(end)))
            return true;
    return false;
}

bool WageItem::filledByRecalculation() const {
    // The three wage slots count whatever their flag or formula; any other item counts only when
    // it is in use and has a non-blank formula.
    const int slot = wageSlot(code);
    return slot == kBaseWageSlot || slot == kPieceWageSlot || slot == kTimeWageSlot ||
           (inUse && !formula.trimmed().isEmpty());
}

QList<WageItem> wageItemColumns() {
    QList<WageItem> items;
    for (int slot = 0; slot < kWageSlots; ++slot) {
        WageItem item;
        item.code = wageSlotCode(slot);
        // Slots 0-19 (f_gz1xx) are neutral, 20-39 (f_gz2xx) payable and 40-59 (f_gz3xx)
        // deductions.
        item.kind = slot < 20 ? WageItem::Neutral : (slot < 40 ? WageItem::Payable : WageItem::Deduction);
        items << item;
    }
    // The ten text columns f_gzt00..f_gzt09 come after the numeric ones and have no slot number.
    for (int i = 0; i < 10; ++i) {
        WageItem item;
        item.code = QStringLiteral("f_gzt%1").arg(i, 2, 10, QLatin1Char('0'));
        item.kind = WageItem::Text;
        items << item;
    }
    return items;
}

// Every path writes *error, clearing it on success, so error must not be null. Codes are trimmed
// and lower-cased so that they match wageSlot() and lower-case lookups.
QList<WageItem> readWageItems(const QString &table, DbError *error) {
    const QString sql =
        QStringLiteral("select F_code, F_name, F_i, F_flag, F_caluOrder, F_expression from Sys_wgcols "
                       "where F_tblName = ? order by F_caluOrder, F_ID");
    QSqlQuery q(Database::db());
    q.setForwardOnly(true);
    QList<WageItem> items;
    if (!q.prepare(sql)) {
        *error = DbError::fromSql(q.lastError(), sql);
        return items;
    }
    q.addBindValue(table);
    if (!q.exec()) {
        *error = DbError::fromSql(q.lastError(), sql);
        return items;
    }
    while (q.next()) {
        WageItem item;
        item.code = q.value(0).toString().trimmed().toLower();
        item.name = q.value(1).toString();
        item.kind = q.value(2).toInt();
        item.inUse = q.value(3).toInt() != 0;
        item.calcOrder = q.value(4).toInt();
        item.formula = q.value(5).toString();
        items << item;
    }
    *error = DbError();
    return items;
}

void logItemField(ChangeLog *log, const QString &kind, const QString &code, const QString &label,
                  const QString &field, const QVariant &was, const QVariant &now) {
    static const QStringList logged{QStringLiteral("F_name"), QStringLiteral("F_flag"),
                                    QStringLiteral("F_expression"), QStringLiteral("F_caluOrder"),
                                    QStringLiteral("F_i")};
    // Fields outside this list, such as the display order and the read-only flag, return without
    // an entry.
    if (!logged.contains(field, Qt::CaseInsensitive))
        return;
    const TableDesc &desc = wageItemTable();
    const int at = desc.indexOf(field);
    if (at < 0)
        return;
    const ColumnType type = desc.column(at).type;
    // Both values pass through the column's stored form and then its shown form, so a change that
    // reads the same once shown adds no entry.
    const QString before = shownValue(type, TableDesc::storedValue(type, was));
    const QString after = shownValue(type, TableDesc::storedValue(type, now));
    if (before == after)
        return;
    log->add({kind, desc.table(), code, label, QString(), desc.caption(field), before, after});
}
