/*
 * Keeps a month's wage table (keyed by a six-digit yyyyMM string) in the database: it builds the
 * month, recalculates its rows, closes and reopens it, sets its tax month, and adds employees to
 * it. createMonth writes the wg_Month row, copies the template item set "sys" into Sys_wgcols and
 * fills wg_salaryREC from piece records, the register or another month. recalculate reads the
 * period's feeds (readFeeds), the year-to-date values (readPrepared) and every row joined to its
 * sums (sources), then evaluates the template formulas and writes the changed rows through
 * RowWriter. Each writing operation runs in one Transaction that is committed only after its
 * change-log entries are written, and any failure returns before that commit. The dated-record
 * helpers refuse saves and deletes whose dates fall in the period of a closed month.
 */
#include "wagemonth.h"

#include "formulaset.h"
#include "recordlistquery.h"
#include "taxsettings.h"

#include "core/database.h"
#include "core/dbaccess.h"
#include "core/deptrestriction.h"
#include "core/schema.h"
#include "core/sqldialect.h"
#include "core/transaction.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <algorithm>

namespace wagemonth {

namespace {

// Zero-padded yyyy-MM-dd, so two such strings compare as text in date order; the period bounds
// bound to the SQL and the stored begin and end dates use it.
const QString kDate = QStringLiteral("yyyy-MM-dd");

// The seventy item columns of a wage row in column order: sixty numeric, then ten text.
QStringList itemColumns() {
    QStringList columns;
    for (int slot = 0; slot < kWageSlots; ++slot)
        columns << wageSlotCode(slot);
    // Text columns use a two-digit index: i = 3 gives "f_gzt03".
    for (int i = 0; i < 10; ++i)
        columns << QStringLiteral("f_gzt%1").arg(i, 2, 10, QLatin1Char('0'));
    return columns;
}

// Case-blind, so "F_GZT01" counts as text as well; this decides whether a column left empty starts
// as '' or as 0.
bool isTextColumn(const QString &code) {
    return code.startsWith(QLatin1String("f_gzt"), Qt::CaseInsensitive);
}

// The select list of a new month's wage rows after the row's own columns: each item column as
// the source holds it (copied) or empty.
QString itemValues(const QStringList &copied, const QString &prefix = QString()) {
    // The copied list is matched without case. The output follows itemColumns order, so it lines
    // up with the column list of the insert that uses it: a copied column c becomes prefix + c, an
    // uncopied numeric column 0 and an uncopied text column ''.
    QStringList values;
    for (const QString &column : itemColumns()) {
        if (copied.contains(column, Qt::CaseInsensitive))
            values << prefix + column;
        else
            values << (isTextColumn(column) ? QStringLiteral("''") : QStringLiteral("0"));
    }
    return values.join(QLatin1Char(','));
}

// A refusal carries only a status and a message for the clerk and no DbError, which sets it apart
// from failed().
Created refuse(Created::Status status, const QString &message) {
    Created c;
    c.status = status;
    c.message = message;
    return c;
}

// The headline of a month's work that another workstation's lock kept out.
QString monthBusy(const QString &key) {
    // The key is split by position: "202403" gives year "2024" and month "03".
    return QStringLiteral("另一台工作站正在修改%1年%2月的工资表，请稍后再试。")
        .arg(key.left(4), key.mid(4, 2));
}

Created failed(const DbError &error, const QString &key = QString()) {
    Created c;
    c.status = Created::Failed;
    // The busy text is used only when a key is known to name the month. Every other error gets the
    // generic connection text, and the DbError is kept for detail either way.
    c.message = error.kind == DbError::Busy && !key.isEmpty()
                    ? monthBusy(key)
                    : QStringLiteral("创建失败，请检查数据连接......");
    c.error = error;
    return c;
}

} // namespace

bool isMonthKey(const QString &key) {
    // The pattern allows six digits with a month of 01 to 12, and the anchors reject longer
    // strings. The year check rejects years before 1900: "202413" fails on the month, "189912"
    // fails on the year.
    static const QRegularExpression shape(QStringLiteral("^[0-9]{4}(0[1-9]|1[0-2])$"));
    return shape.match(key).hasMatch() && key.left(4).toInt() >= 1900;
}

QString monthKey(int year, int month) {
    // Both parts are zero-padded, so (2024, 3) gives "202403". Keys of this shape sort as text in
    // time order, which the comparisons of keys and tax months below depend on.
    return QStringLiteral("%1%2").arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0'));
}

QString monthTitle(const QString &key) {
    // The key is not validated here: "202403" becomes "2024年03月工资表".
    return key.left(4) + QStringLiteral("年") + key.mid(4, 2) + QStringLiteral("月工资表");
}

QDate firstDay(const QString &key) {
    // A key that is not a month key gives an invalid QDate, and addMonths then works from that.
    return QDate(key.left(4).toInt(), key.mid(4, 2).toInt(), 1);
}

QString addMonths(const QString &key, int n) {
    // QDate carries the year over: ("202412", 1) gives "202501", and ("202401", -1) gives
    // "202312".
    const QDate d = firstDay(key).addMonths(n);
    return monthKey(d.year(), d.month());
}

QString taxMonthProblem(const QString &key, const QString &taxMonth) {
    // An empty result means the tax month is acceptable. Otherwise the result is the message to
    // show.
    if (!isMonthKey(taxMonth))
        return QStringLiteral("税款所属月份“%1”不是有效的年月（yyyyMM）。").arg(taxMonth);
    // The range from the key to kTaxMonthsAfter months later is inclusive at both ends. It is
    // compared as text, which holds because both values are six-digit yyyyMM keys.
    if (taxMonth < key || taxMonth > addMonths(key, kTaxMonthsAfter))
        return QStringLiteral("%1的税款所属月份只能是%2年%3月至%4年%5月中的一个月（发放工资的月份），"
                              "而不是%6年%7月。")
            .arg(monthTitle(key), key.left(4), key.mid(4, 2), addMonths(key, kTaxMonthsAfter).left(4),
                 addMonths(key, kTaxMonthsAfter).mid(4, 2), taxMonth.left(4), taxMonth.mid(4, 2));
    return QString();
}

QString taxMonthOf(const QString &key, DbError *error) {
    const Db::Lookup l =
        Db::lookup(QStringLiteral("select F_TaxMonth from wg_Month where F_TableName = ?"), {key});
    if (error)
        *error = l.error;
    // An empty string stands for a missing month row, a failed read and a blank stored value
    // alike. Callers tell them apart through *error.
    return l.found() ? l.value.toString().trimmed() : QString();
}

QString effectiveTaxMonth(const QString &key, DbError *error) {
    DbError e;
    const QString tax = taxMonthOf(key, &e);
    if (error)
        *error = e;
    if (e.isError())
        return QString();
    // A stored tax month that is not a valid key falls back to the month after the table: "202412"
    // with a blank F_TaxMonth gives "202501". A read failure gives an empty string instead.
    return isMonthKey(tax) ? tax : addMonths(key, 1);
}

namespace {

bool isEmployeeSlot(int slot) {
    // These slots take their values from the employee archive (PreparedValues::archive) and never
    // from the per-code sums.
    return slot >= kSiBaseSlot && slot <= kFlag60kSlot;
}

// The prepared value of slot in out's entry for code, made with one tax month when it is new.
Money &preparedOf(PreparedValues *out, const QString &code, int slot) {
    // Entries are keyed by the case-folded code, so "e01" and "E01" share one entry.
    auto it = out->byCode.find(code.toCaseFolded());
    if (it == out->byCode.end()) {
        WageRow fresh{};
        // A new entry starts with a tax-month count of 1, so a code that appears only through
        // other sums counts as being in its first month of the tax year.
        fresh[size_t(kTaxMonthsSlot)] = Money::fromYuan(1);
        it = out->byCode.insert(code.toCaseFolded(), fresh);
    }
    return (*it)[size_t(slot)];
}

} // namespace

bool readPrepared(const QString &key, const QVector<int> &wanted, PreparedValues *out, DbError *error) {
    // out is cleared on entry and again by failed(), so on a false return a caller never sees
    // half-read values. An empty wanted list reads nothing and succeeds.
    out->clear();
    if (wanted.isEmpty())
        return true;
    DbError e;
    const QString taxMonth = effectiveTaxMonth(key, &e);
    const auto failed = [&](const DbError &cause) {
        if (error)
            *error = cause;
        out->clear();
        return false;
    };
    if (e.isError())
        return failed(e);
    // The tax year is that of the effective tax month, not of the table: a tax month of "202404"
    // gives the year start "202401".
    const QString yearStart = taxMonth.left(4) + QStringLiteral("01");
    // Only the tax-month count and the year-to-date slots need earlier months' rows. A
    // year-to-date slot kYtdSlot0 + n stands for item n, whose column is wageSlotCode(n).
    const bool fromEarlier = std::any_of(wanted.begin(), wanted.end(), [](int slot) {
        return slot == kTaxMonthsSlot || (slot >= kYtdSlot0 && slot < kYtdSlot0 + kWageSlots);
    });
    if (fromEarlier) {
        // grouped by the code as stored (fast where case-blind text is a type of its own); codes
        // that differ in case only are added up here
        const SqlDialect &dialect = Database::dialect();
        const QString code = dialect.storedText(QStringLiteral("s.F_Code"));
        // Column 0 is the code, column 1 the earliest tax month of that code, and from column 2
        // one sum per entry of ytd in the same order. The loop below reads value(i + 2) for ytd[i]
        // on that basis.
        QStringList terms{code,
                          QStringLiteral("min(%1)").arg(dialect.storedText(QStringLiteral("m.F_TaxMonth")))};
        QVector<int> ytd;
        for (int slot : wanted)
            if (slot >= kYtdSlot0 && slot < kYtdSlot0 + kWageSlots) {
                ytd << slot;
                terms << QStringLiteral("round(sum(s.%1), 4)").arg(wageSlotCode(slot - kYtdSlot0));
            }
        QList<QVariantList> rows;
        // Earlier months are those taxed from the year start up to before this tax month, plus
        // those with the same tax month whose table name sorts before this key. Example: key
        // "202403" with tax month "202404" takes tables taxed 202401 to 202403 and any table taxed
        // 202404 whose name is below "202403". The month itself and every later one are left out.
        const Db::Result r = Db::readAll(
            QStringLiteral("select %1 from wg_salaryREC s join wg_Month m on m.F_TableName = s.F_Month "
                           "where m.F_TaxMonth >= ? and (m.F_TaxMonth < ? or (m.F_TaxMonth = ? and "
                           "m.F_TableName < ?)) group by %2")
                .arg(terms.join(QLatin1Char(',')), code),
            {yearStart, taxMonth, taxMonth, key}, &rows);
        if (!r)
            return failed(r.error);
        // Months are numbered as year * 12 + month, so "202404" is 24292. A code first taxed in
        // "202401" (24289) gets 24292 − 24289 + 1 = 4 tax months.
        const int thisMonth = taxMonth.left(4).toInt() * 12 + taxMonth.mid(4, 2).toInt();
        QHash<QString, int> firstOf; // case-folded code -> the first tax month as a month number
        for (const QVariantList &row : std::as_const(rows)) {
            const QString folded = row.value(0).toString().toCaseFolded();
            const QString first = row.value(1).toString();
            const int month = first.left(4).toInt() * 12 + first.mid(4, 2).toInt();
            const auto known = firstOf.constFind(folded);
            // Stored spellings that fold to the same code keep the earliest first month, and their
            // sums are added into one entry.
            firstOf.insert(folded, known == firstOf.cend() ? month : std::min(*known, month));
            for (int i = 0; i < ytd.size(); ++i)
                preparedOf(out, folded, ytd.at(i)) += Money::fromVariant(row.value(i + 2)).value_or(Money());
        }
        for (auto it = firstOf.cbegin(); it != firstOf.cend(); ++it)
            preparedOf(out, it.key(), kTaxMonthsSlot) = Money::fromYuan(thisMonth - it.value() + 1);
    }
    // The row of a month replaces the values of earlier months, so a code takes the values of the
    // newest month up to the tax month. Only codes with a row in this table are read, and each is
    // stored under its case-folded code.
    if (wanted.contains(kSpecialSlot)) {
        // the newest figures of the tax year up to this month: the tax client's amounts are
        // cumulative, so a month not yet entered takes the month before
        QList<QVariantList> rows;
        const Db::Result r = Db::readAll(
            QStringLiteral(
                "select d.F_Code, d.F_Month, round(d.F_Child + d.F_Study + d.F_Loan + d.F_Rent + "
                "d.F_Elder + d.F_Infant + d.F_Pension, 4) from wg_Special d where d.F_Month >= ? and "
                "d.F_Month <= ? and d.F_Code in (select F_Code from wg_salaryREC where F_Month = ?) "
                "order by d.F_Month"),
            {yearStart, taxMonth, key}, &rows);
        if (!r)
            return failed(r.error);
        for (const QVariantList &row : std::as_const(rows)) // later months overwrite earlier ones
            preparedOf(out, row.value(0).toString(), kSpecialSlot) =
                Money::fromVariant(row.value(2)).value_or(Money());
    }
    // The five values are stored in slot order from kSiBaseSlot, since applyPrepared finds them by
    // slot − kSiBaseSlot. They are the insurance base, the fund base, a flag set only for the
    // exact trimmed text "是", a fund flag and a tax flag, the last two set when non-zero.
    if (std::any_of(wanted.begin(), wanted.end(), isEmployeeSlot)) {
        // the archive's row of each code (its lowest key, as a new month takes it), read in key
        // order without grouping: the first row of a code is its own
        QList<QVariantList> rows;
        const Db::Result r =
            Db::readAll(QStringLiteral("select F_code, F_SIBase, F_FundBase, F_CBflag, F_FundFlag, "
                                       "F_Tax60k from t_employee order by F_ID"),
                        {}, &rows);
        if (!r)
            return failed(r.error);
        const Money yes = Money::fromYuan(1);
        out->archive.reserve(rows.size());
        for (const QVariantList &row : std::as_const(rows)) {
            const QString code = row.value(0).toString().toCaseFolded();
            // Rows arrive in F_ID order, so the first row seen for a folded code is the one with
            // the lowest key, and later duplicates are skipped.
            if (out->archive.contains(code))
                continue;
            out->archive.insert(
                code, {Money::fromVariant(row.value(1)).value_or(Money()),
                       Money::fromVariant(row.value(2)).value_or(Money()),
                       row.value(3).toString().trimmed() == QStringLiteral("是") ? yes : Money(),
                       row.value(4).toInt() != 0 ? yes : Money(), row.value(5).toInt() != 0 ? yes : Money()});
        }
    }
    return true;
}

void applyPrepared(const PreparedValues &values, const QVector<int> &wanted, const QString &code,
                   WageRow *row) {
    // Only the slots in wanted are overwritten, and every other slot of the row keeps its value. A
    // code missing from the data gets 0 in archive slots, a tax-month count of 1, and 0 elsewhere.
    const QString folded = code.toCaseFolded();
    const auto found = values.byCode.constFind(folded);
    const auto archived = values.archive.constFind(folded);
    for (int slot : wanted) {
        Money &m = (*row)[size_t(slot)];
        if (slot >= kSiBaseSlot && slot <= kFlag60kSlot)
            m = archived != values.archive.constEnd() ? archived->at(size_t(slot - kSiBaseSlot)) : Money();
        else
            m = found != values.byCode.constEnd() ? found->at(size_t(slot))
                : slot == kTaxMonthsSlot          ? Money::fromYuan(1)
                                                  : Money();
    }
}

// A month with no row reads as open with no error. On success *error is reset to an empty DbError,
// so an earlier error does not linger.
Closure closureOf(const QString &key, DbError *error) {
    QList<QVariantList> rows;
    const Db::Result r = Db::readAll(
        QStringLiteral("select F_Closed, F_ClosedBy, F_ClosedAt from wg_Month where F_TableName = ?"), {key},
        &rows);
    if (error)
        *error = r ? DbError() : r.error;
    Closure c;
    if (r && !rows.isEmpty()) {
        c.closed = rows.first().value(0).toInt() != 0;
        c.by = rows.first().value(1).toString();
        c.at = rows.first().value(2).toString();
    }
    return c;
}

DbError closedError(const QString &key, const Closure &closure, const QString &what) {
    // The error has kind Closed, so callers can tell a refusal from a failed read. Its text names
    // the month, when and by whom it was closed, and the refused action given in what.
    return DbError::make(
        DbError::Closed,
        QStringLiteral("%1已于%2由%3结账，不能%4。如确需修改，请由有“结账管理”权限的操作员先反结账。")
            .arg(monthTitle(key), closure.at, closure.by, what));
}

DbError refuseIfClosed(const QString &key, const QString &what) {
    DbError error;
    const Closure c = closureOf(key, &error);
    // A read failure is returned as it is and is never turned into a refusal. Callers branch on
    // kind == DbError::Closed.
    if (error.isError())
        return error;
    return c.closed ? closedError(key, c, what) : DbError();
}

DbError refuseIfInClosedPeriod(const QList<QDate> &dates, const QString &what) {
    QList<QVariantList> rows;
    const Db::Result r =
        Db::readAll(QStringLiteral("select F_TableName, F_begDate, F_endDate, F_ClosedBy, F_ClosedAt "
                                   "from wg_Month where F_Closed = 1 order by F_TableName"),
                    {}, &rows);
    if (!r)
        return r.error;
    // Closed months are scanned in table-name order, and the first one whose inclusive begin–end
    // range holds any valid date decides. Only the first 10 characters of each bound are parsed,
    // so times are ignored. Months with an unreadable bound and invalid dates are skipped.
    for (const QVariantList &row : std::as_const(rows)) {
        const QDate from = QDate::fromString(row.value(1).toString().left(10), Qt::ISODate);
        const QDate to = QDate::fromString(row.value(2).toString().left(10), Qt::ISODate);
        if (!from.isValid() || !to.isValid())
            continue;
        for (const QDate &d : dates)
            if (d.isValid() && d >= from && d <= to)
                return closedError(row.value(0).toString(),
                                   {true, row.value(3).toString(), row.value(4).toString()},
                                   QStringLiteral("%1（%2 在它的期间 %3 至 %4 内）")
                                       .arg(what, d.toString(Qt::ISODate), from.toString(Qt::ISODate),
                                            to.toString(Qt::ISODate)));
    }
    return DbError();
}

namespace {

// "E1 张三": the employee of a record, as the clerk names it.
QString recordName(const TableRow &r) {
    QString code, name;
    // For each part the first column present wins: F_EmpCode before F_Code and F_EmpName before
    // F_Name. The trim means a record with only a name gives just the name.
    for (const char *c : {"F_EmpCode", "F_Code"})
        if (code.isEmpty() && r.desc().contains(QLatin1String(c)))
            code = r.text(QLatin1String(c)).trimmed();
    for (const char *c : {"F_EmpName", "F_Name"})
        if (name.isEmpty() && r.desc().contains(QLatin1String(c)))
            name = r.text(QLatin1String(c)).trimmed();
    return (code + QLatin1Char(' ') + name).trimmed();
}

// A column's value as lists show it.
QString valueText(const TableRow &r, int column) {
    const ColumnDesc &c = r.desc().column(column);
    // The value goes through its stored form and then its shown form, so two raw values that a
    // list shows alike compare as equal when the log looks for changes.
    return shownValue(c.type, TableDesc::storedValue(c.type, r.value(c.name)));
}

// Every value a record holds, "caption：value" joined, for an entry that keeps the whole record.
QString wholeRecord(const TableRow &r) {
    QStringList parts;
    for (int i = 0; i < r.desc().columns().size(); ++i) {
        const ColumnDesc &c = r.desc().column(i);
        // Columns the row does not hold, blobs and empty values are left out. Each part is
        // labelled with the caption, or with the column name when the caption is empty.
        if (!r.holds(i) || c.type == ColumnType::Blob)
            continue;
        const QString v = valueText(r, i);
        if (!v.isEmpty())
            parts << (c.caption.isEmpty() ? c.name : c.caption) + QStringLiteral("：") + v;
    }
    return parts.join(QStringLiteral("；"));
}

} // namespace

bool logRecordSave(const TableRow &record, const TableRow &asRead, qint64 id, DbError *error) {
    ChangeLog log;
    const QString table = record.desc().table();
    // A record read with no valid key or with no held columns counts as new. It gets one "新增"
    // entry that holds the whole record.
    const bool added = !asRead.key().isValid() || asRead.heldColumns().isEmpty();
    if (added) {
        log.add({QStringLiteral("新增"), table, QString::number(id), recordName(record), QString(), QString(),
                 QString(), wholeRecord(record)});
    } else {
        // An edit logs one entry per column that both versions hold and whose shown text differs.
        // A save with no visible change adds no entry, but log.write is still called.
        for (int i = 0; i < record.desc().columns().size(); ++i) {
            if (!record.holds(i) || !asRead.holds(i))
                continue;
            const QString was = valueText(asRead, i), is = valueText(record, i);
            if (was == is)
                continue;
            const ColumnDesc &c = record.desc().column(i);
            log.add({QStringLiteral("修改"), table, QString::number(id), recordName(asRead), QString(),
                     c.caption.isEmpty() ? c.name : c.caption, was, is});
        }
    }
    return log.write(error);
}

qint64 saveDatedRow(const TableRow &record, const TableRow &asRead, const QString &dateColumn,
                    const QString &what) {
    // Both the new date and the date as read are checked, so a record can be moved neither into
    // nor out of a closed period.
    QList<QDate> days{record.date(dateColumn)};
    if (asRead.holds(dateColumn))
        days << asRead.date(dateColumn);
    if (const DbError closed = refuseIfInClosedPeriod(days, what); closed.isError()) {
        Db::setLastError(closed);
        return -1;
    }
    // The save comes first, and its id then keys the log entry. A log failure returns -1 and sets
    // the last error, like a refusal.
    const qint64 id = saveRow(record, asRead);
    if (id < 0)
        return id;
    if (DbError logged; !logRecordSave(record, asRead, id, &logged)) {
        Db::setLastError(logged);
        return -1;
    }
    return id;
}

DbError deleteDatedRow(const QString &table, qint64 id, const QString &dateColumn, const QString &what) {
    // The date read, the closed check, the log entry and the delete share one transaction and
    // commit together.
    Transaction t(Database::db());
    if (!t.active())
        return t.error();
    const Db::Lookup day =
        Db::lookup(QStringLiteral("select %1 from %2 where F_ID = ?").arg(dateColumn, table), {id});
    if (day.failed())
        return day.error;
    // A row that is not found is neither checked nor logged, and the delete below then removes
    // nothing. The table and the date column are put into the SQL text directly, and only the id
    // is bound.
    if (day.found())
        if (const DbError closed =
                refuseIfInClosedPeriod({QDate::fromString(day.value.toString().left(10), Qt::ISODate)}, what);
            closed.isError())
            return closed;
    // the whole record goes into the log before it goes
    if (const TableDesc *desc = Schema::find(table); desc && day.found()) {
        TableRow gone(*desc);
        QString why;
        // When the row cannot be loaded, the database's last error is preferred, and otherwise the
        // reason loadRow gave becomes an Other error.
        if (!loadRow(*desc, id, &gone, &why))
            return Db::lastError().isError() ? Db::lastError() : DbError::make(DbError::Other, why);
        ChangeLog log;
        log.add({QStringLiteral("删除"), desc->table(), QString::number(id), recordName(gone), QString(),
                 QString(), wholeRecord(gone), QString()});
        if (DbError logged; !log.write(&logged))
            return logged;
    }
    const Db::Result r = Db::exec(QStringLiteral("delete from %1 where F_ID = ?").arg(table), {id});
    if (!r)
        return r.error;
    if (!t.commit())
        return t.error();
    return DbError();
}

QHash<int, QString> itemLabels(const QList<WageItem> &items) {
    // Items whose code maps to no slot are left out. A blank name falls back to the code, so each
    // label is readable.
    QHash<int, QString> labels;
    for (const WageItem &item : items)
        if (const int slot = wageSlot(item.code); slot >= 0)
            labels.insert(slot, item.name.trimmed().isEmpty() ? item.code : item.name.trimmed());
    return labels;
}

void logWageRow(ChangeLog *log, const QString &kind, const QString &key, const QVariant &id,
                const QString &code, const QString &name, const WageRow &before, const WageRow &after,
                const QList<int> &items, const QHash<int, QString> &labels, bool cellByCell) {
    // When the change log is not recording, nothing is built.
    if (!ChangeLog::writing())
        return;
    const auto shown = [](Money m) { return prodlist::editText(m, 2); };
    ChangeEntry e{
        kind, QStringLiteral("wg_salaryREC"), id.toString(), code + QLatin1Char(' ') + name, key, {}, {}, {}};
    QStringList fields, olds, news;
    // Only items that differ are logged, and values are shown with two decimals. With cellByCell
    // each changed item gets its own entry. Otherwise one entry lists every changed label joined
    // by "、", with the old and new values joined by "；" in the same order.
    for (const int slot : items) {
        const Money was = before[size_t(slot)], now = after[size_t(slot)];
        if (was == now)
            continue;
        const QString label = labels.value(slot, wageSlotCode(slot));
        if (cellByCell) {
            e.field = label;
            e.oldValue = shown(was);
            e.newValue = shown(now);
            log->add(e);
            continue;
        }
        fields << label;
        olds << shown(was);
        news << shown(now);
    }
    if (!cellByCell && !fields.isEmpty()) {
        e.field = fields.join(QStringLiteral("、"));
        e.oldValue = olds.join(QStringLiteral("；"));
        e.newValue = news.join(QStringLiteral("；"));
        log->add(e);
    }
}

namespace {

Notice setClosed(const QString &key, const QString &who, bool close) {
    const QString failed =
        close ? QStringLiteral("结账失败，请检查数据连接！") : QStringLiteral("反结账失败，请检查数据连接！");
    // The key is checked before any database access, so a malformed key never reaches a query.
    if (!isMonthKey(key))
        return Notice::says(QStringLiteral("工资月份“%1”不正确，应为六位的年月（如202401）！").arg(key),
                            MsgWarning);
    const Db::Lookup exists =
        Db::lookup(QStringLiteral("select F_ID from wg_Month where F_TableName = ?"), {key});
    if (exists.failed())
        return Notice::dbFailure(failed, exists.error);
    if (!exists.found())
        return Notice::says(QStringLiteral("%1年%2月的工资表不存在。").arg(key.left(4), key.mid(4, 2)),
                            MsgWarning);
    DbError error;
    const Closure c = closureOf(key, &error);
    if (error.isError())
        return Notice::dbFailure(failed, error);
    // A month already in the wanted state gets an information notice and no write.
    if (c.closed == close)
        return Notice::says(close ? QStringLiteral("%1已于%2由%3结账。").arg(monthTitle(key), c.at, c.by)
                                  : QStringLiteral("%1没有结账，不需要反结账。").arg(monthTitle(key)),
                            MsgInfo);
    // the flag changes only from the state read, so two workstations cannot both do it
    Transaction t(Database::db());
    if (!t.active())
        return Notice::dbFailure(failed, t.error());
    // Reopening clears the closer and sets the time to ''. Closing stamps the server's current
    // time through the dialect. The last bind is the state that was read.
    const Db::Result r = Db::exec(
        QStringLiteral(
            "update wg_Month set F_Closed = ?, F_ClosedBy = ?, F_ClosedAt = %1 where F_TableName = ? "
            "and F_Closed = ?")
            .arg(close ? Database::dialect().now() : QStringLiteral("''")),
        {close ? 1 : 0, close ? who : QString(), key, close ? 0 : 1});
    if (!r)
        return Notice::dbFailure(failed, r.error);
    // No row updated means the flag no longer held the state read, and the notice tells the clerk
    // so.
    if (r.rowsAffected == 0)
        return Notice::says(
            QStringLiteral("%1刚被其他工作站%2。")
                .arg(monthTitle(key), close ? QStringLiteral("结账") : QStringLiteral("反结账")),
            MsgInfo);
    // The entry records the flag going from "否" to "是" on closing, and back on reopening. Because
    // it is written before the commit, the flag and its log entry are stored together.
    ChangeLog log;
    log.add({close ? QStringLiteral("结账") : QStringLiteral("反结账"), QStringLiteral("wg_Month"), key,
             monthTitle(key), key, QStringLiteral("结账"),
             close ? QStringLiteral("否") : QStringLiteral("是"),
             close ? QStringLiteral("是") : QStringLiteral("否")});
    DbError logged;
    if (!log.write(&logged))
        return Notice::dbFailure(failed, logged);
    if (!t.commit())
        return Notice::dbFailure(failed, t.error());
    return Notice();
}

} // namespace

Notice closeMonth(const QString &key, const QString &who) {
    return setClosed(key, who, true);
}

Notice reopenMonth(const QString &key, const QString &who) {
    return setClosed(key, who, false);
}

Notice setTaxMonth(const QString &key, const QString &taxMonth) {
    // The range is checked before the database is touched, and then the closed check runs. A
    // closed month gives a warning with the closure text, and a read failure gives a connection
    // notice.
    if (const QString problem = taxMonthProblem(key, taxMonth); !problem.isEmpty())
        return Notice::says(problem, MsgWarning);
    if (const DbError closed = refuseIfClosed(key, QStringLiteral("修改税款所属月份")); closed.isError())
        return closed.kind == DbError::Closed
                   ? Notice::says(closed.databaseText, MsgWarning)
                   : Notice::dbFailure(QStringLiteral("保存税款所属月份失败，请检查数据连接！"), closed);
    const Db::Result r =
        Db::exec(QStringLiteral("update wg_Month set F_TaxMonth = ? where F_TableName = ? and F_Closed = 0"),
                 {taxMonth, key});
    if (!r)
        return Notice::dbFailure(QStringLiteral("保存税款所属月份失败，请检查数据连接！"), r.error);
    if (r.rowsAffected == 0)
        return Notice::says(QStringLiteral("%1已被其他用户删除。").arg(monthTitle(key)), MsgWarning);
    return Notice();
}

Created createMonth(const NewMonth &nm) {
    // The checks here need no database and run before the transaction opens.
    if (!isMonthKey(nm.key))
        return refuse(Created::BadKey,
                      QStringLiteral("工资表的月份“%1”不是有效的年月（yyyyMM）。").arg(nm.key));
    // An empty tax month defaults to the month after the table: "202412" gives "202501".
    const QString taxMonth = nm.taxMonth.isEmpty() ? addMonths(nm.key, 1) : nm.taxMonth;
    if (const QString problem = taxMonthProblem(nm.key, taxMonth); !problem.isEmpty())
        return refuse(Created::BadKey, problem);
    if (!nm.from.isValid() || !nm.to.isValid())
        return refuse(Created::BadPeriod, QStringLiteral("请输入计件工资统计时段的起止日期。"));
    if (nm.to < nm.from)
        return refuse(Created::BadPeriod, QStringLiteral("计件工资统计时段的截止日期不能早于开始日期。"));
    // The template month is checked only when one is given. An empty copyOf makes an empty month
    // (see the switch below).
    if (nm.source == Source::CopyOfMonth && !nm.copyOf.isEmpty() && !isMonthKey(nm.copyOf))
        return refuse(Created::BadKey,
                      QStringLiteral("模板工资表的月份“%1”不是有效的年月（yyyyMM）。").arg(nm.copyOf));

    Transaction t(Database::db());
    if (!t.active())
        return failed(t.error(), nm.key);
    bool replaced = false; // an existing table was deleted to be made anew
    // The template is checked before any delete, so a refused copy leaves an existing month as it
    // was.
    if (nm.source == Source::CopyOfMonth && !nm.copyOf.isEmpty()) {
        // checked before the month is deleted: a copy of itself or of nothing would leave it empty
        if (nm.copyOf == nm.key)
            return refuse(Created::BadSource,
                          QStringLiteral("模板工资表就是要创建的%1，请选择另一个月份的工资表作为模板。")
                              .arg(monthTitle(nm.key)));
        const Db::Lookup source =
            Db::lookup(QStringLiteral("select count(*) from wg_salaryREC where F_Month = ?"), {nm.copyOf});
        if (source.failed())
            return failed(source.error, nm.key);
        if (source.value.toInt() == 0)
            return refuse(Created::BadSource,
                          QStringLiteral("模板工资表%1不存在或其中没有工资记录，没有改动。")
                              .arg(monthTitle(nm.copyOf)));
    }
    const Db::Lookup existing =
        Db::lookup(QStringLiteral("select F_ID from wg_Month where F_TableName = ?"), {nm.key});
    if (existing.failed())
        return failed(existing.error, nm.key);
    // An existing month is rebuilt only when it is open and nm.replace is set. Without replace the
    // caller gets Exists with the question, plus the count of hand-entered rows when there are
    // any, and must call again with replace to go ahead.
    if (existing.found()) {
        if (const DbError closed = refuseIfClosed(nm.key, QStringLiteral("重建")); closed.isError()) {
            if (closed.kind != DbError::Closed)
                return failed(closed, nm.key);
            return refuse(Created::Closed, closed.databaseText);
        }
        if (!nm.replace) {
            DbError error;
            const int typed = typedRows(nm.key, &error);
            if (typed < 0)
                return failed(error, nm.key);
            QString question = QStringLiteral("警告！%1年%2月的工资表已经存在，是否要删除它并开始重建？")
                                   .arg(nm.key.left(4), nm.key.mid(4, 2));
            if (typed > 0)
                question += QStringLiteral("\n\n重建会丢失录入到该表中的数据（手工输入或批量修改的金额、"
                                           "复制来的固定工资和文字），该表有%1行这样的数据。")
                                .arg(typed);
            return refuse(Created::Exists, question);
        }
        // The month's row, its item set and its wage rows are deleted, so the month is rebuilt
        // from nothing.
        for (const QString &sql : {QStringLiteral("delete from wg_Month where F_TableName = ?"),
                                   QStringLiteral("delete from Sys_wgcols where F_tblName = ?"),
                                   QStringLiteral("delete from wg_salaryREC where F_Month = ?")}) {
            const Db::Result r = Db::exec(sql, {nm.key});
            if (!r)
                return failed(r.error, nm.key);
        }
        replaced = true;
    }

    const QDateTime created = nm.createdAt.isValid() ? nm.createdAt : QDateTime::currentDateTime();
    Db::Result r = Db::exec(QStringLiteral("insert into wg_Month(F_Year, F_Month, F_TableName, F_cnTitle, "
                                           "F_CreateTime, F_Creater, F_begDate, F_endDate, F_TaxMonth) "
                                           "values(?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                            {nm.key.left(4).toInt(), nm.key.mid(4, 2).toInt(), nm.key, monthTitle(nm.key),
                             created.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), nm.creator,
                             nm.from.toString(kDate), nm.to.toString(kDate), taxMonth});
    // The insert failing with Conflict is answered as if the month had existed at the check above.
    if (!r && r.error.kind == DbError::Conflict)
        // another workstation made the month meanwhile (the server lets both look first)
        return refuse(Created::Exists,
                      QStringLiteral("警告！%1年%2月的工资表已经存在，是否要删除它并开始重建？")
                          .arg(nm.key.left(4), nm.key.mid(4, 2)));
    if (!r)
        return failed(r.error, nm.key);
    // the month's own item set: the template's, each item visible exactly when it is in use
    r = Db::exec(QStringLiteral("insert into Sys_wgcols(F_tblName, F_code, F_name, F_flag, F_expression, "
                                "F_width, F_readonly, F_order, F_Alignment, F_i, F_caluOrder, F_visible) "
                                "select ?, F_code, F_name, F_flag, F_expression, F_width, F_readonly, "
                                "F_order, F_Alignment, F_i, F_caluOrder, F_flag from Sys_wgcols "
                                "where F_tblName = ?"),
                 {nm.key, QStringLiteral("sys")});
    if (!r)
        return failed(r.error, nm.key);

    // The item columns are listed in itemColumns order, which is the same order every itemValues
    // select list uses.
    const QString into =
        QStringLiteral("insert into wg_salaryREC(F_Month, F_Code, F_Name, F_Bank, F_Dept, %1) ")
            .arg(itemColumns().join(QLatin1Char(',')));
    QString sql;
    QVariantList binds{nm.key};
    switch (nm.source) {
    case Source::PieceRecords:
        // one row per code: the register's row of the code (its lowest key), else the employee's
        // latest record of the period (the latest day, of that day the last entered)
        sql = into +
              QStringLiteral("select ?, coalesce(e.F_code, x.F_EmpCode), coalesce(e.F_name, x.F_EmpName), "
                             "coalesce(e.F_gongziCode, x.F_bank), coalesce(e.F_dept, x.F_Dept), %1 "
                             "from (select r.F_EmpCode as code, max(r.F_ID) as id from wg_ShengChanRec r "
                             "join (select F_EmpCode as code, max(F_DateTime) as latest from wg_ShengChanRec "
                             "where F_DateTime >= ? and F_DateTime < ? group by F_EmpCode) d "
                             "on r.F_EmpCode = d.code and r.F_DateTime = d.latest group by r.F_EmpCode) k "
                             "join wg_ShengChanRec x on x.F_ID = k.id "
                             "left join (select F_code as code, min(F_ID) as id from t_employee "
                             "group by F_code) ek on ek.code = k.code "
                             "left join t_employee e on e.F_ID = ek.id order by x.F_EmpCode")
                  .arg(itemValues({}, QStringLiteral("x.")));
        // The binds follow the placeholders: the key, then the period as [from, to + 1 day), so
        // records on the last day count whatever their time. Every item starts at 0 or '' because
        // no column is copied.
        binds << nm.from.toString(kDate) << nm.to.addDays(1).toString(kDate);
        break;
    case Source::Register:
        // Only employees with F_useFlag = 0 are taken, using the lowest F_ID among each code's
        // such rows.
        sql = into + QStringLiteral("select ?, F_code, F_Name, F_gongziCode, F_dept, %1 from t_employee "
                                    "where F_ID in (select min(F_ID) from t_employee where F_useFlag = 0 "
                                    "group by F_code) order by F_code")
                         .arg(itemValues({}));
        break;
    case Source::CopyOfMonth: {
        // Without a template month no select is built, and the month is created with no rows.
        if (nm.copyOf.isEmpty())
            break;
        // every item not kept starts empty, in use or not: a value nobody sees is never paid
        QStringList copied;
        // Only kept names that are real item columns are copied, matched without case. Other names
        // in nm.kept are ignored.
        for (const QString &column : itemColumns())
            if (nm.kept.contains(column, Qt::CaseInsensitive))
                copied << column;
        // an older month made before a table held one row per employee gives each code once
        sql = into + QStringLiteral("select ?, F_Code, F_Name, F_Bank, F_Dept, %1 from wg_salaryREC "
                                    "where F_ID in (select min(F_ID) from wg_salaryREC where F_Month = ? "
                                    "group by F_Code) order by F_ID")
                         .arg(itemValues(copied));
        binds << nm.copyOf;
        break;
    }
    }
    Created done;
    done.status = Created::Done;
    if (!sql.isEmpty()) {
        r = Db::exec(sql, binds);
        if (!r)
            return failed(r.error, nm.key);
        // The affected-row count is clamped at 0, since a driver may report a negative count.
        done.rows = qMax(0, r.rowsAffected);
    }
    // every row is paid into its employee's card as the register has it, whatever the source
    if (DbError e; !takeRegisterCards(nm.key, nullptr, &e))
        return failed(e, nm.key);
    ChangeLog log;
    // The log says whether the month was built or rebuilt, with the number of rows as the new
    // value.
    log.add({replaced ? QStringLiteral("重建") : QStringLiteral("建立"), QStringLiteral("wg_Month"), nm.key,
             monthTitle(nm.key), nm.key, QStringLiteral("工资行数"), QString(), QString::number(done.rows)});
    if (DbError logged; !log.write(&logged))
        return failed(logged, nm.key);
    if (!t.commit())
        return failed(t.error(), nm.key);
    return done;
}

void recordListPeriod(QDate *from, QDate *to, const QDate &today) {
    const QString newest = newestMonth();
    // The newest month's period is used when both of its dates are valid. Otherwise the range runs
    // from the first day of the previous month to the last day of this one: today 2024-03-15 gives
    // 2024-02-01 to 2024-03-31.
    if (!newest.isEmpty() && monthPeriod(newest, from, to) && from->isValid() && to->isValid())
        return;
    const QDate first(today.year(), today.month(), 1);
    *from = first.addMonths(-1);
    *to = first.addMonths(1).addDays(-1);
}

bool monthPeriod(const QString &key, QDate *from, QDate *to, DbError *error) {
    QList<QVariantList> rows;
    const Db::Result r = Db::readAll(
        QStringLiteral("select F_begDate, F_endDate from wg_Month where F_TableName = ?"), {key}, &rows);
    // A failed read returns false with *error set. A missing month also returns false but leaves
    // *error untouched, so callers tell the two apart by the error.
    if (!r) {
        if (error)
            *error = r.error;
        return false;
    }
    if (rows.isEmpty())
        return false;
    *from = QDate::fromString(rows.first().value(0).toString().left(10), kDate);
    *to = QDate::fromString(rows.first().value(1).toString().left(10), kDate);
    return true;
}

namespace {

// What feeds a month's items from records, as a recalculation of the period [begin, end) finds it.
struct Feeds {
    QSet<int> computed;            // items the recalculation works out itself: no booking lands there
    QList<int> booked;             // fed items summed from the deductions and allowances, in column order
    QSet<int> newlyBooked;         // booked in the period and not yet kept as fed with the month's items
    QList<IgnoredBooking> ignored; // records of the period booked where they cannot land
};

// Base, piece and time wages are always computed, together with each template item marked
// filledByRecalculation. Bookings on computed items, or on codes that name no slot, are reported
// as ignored with their record count.
bool readFeeds(const QString &key, const QString &begin, const QString &end,
               const QList<WageItem> &templateItems, Feeds *f, DbError *error) {
    f->computed = {kBaseWageSlot, kPieceWageSlot, kTimeWageSlot};
    for (const WageItem &item : templateItems)
        if (item.filledByRecalculation() && wageSlot(item.code) >= 0)
            f->computed.insert(wageSlot(item.code));
    QSet<int> fed;
    QList<QVariantList> rows;
    Db::Result r = Db::readAll(
        QStringLiteral("select F_code from Sys_wgcols where F_tblName = ? and F_fed = 1"), {key}, &rows);
    if (!r) {
        *error = r.error;
        return false;
    }
    // The month's F_fed marks keep an item fed even in a period with no records of it. A mark on a
    // computed item is dropped.
    for (const QVariantList &row : std::as_const(rows)) {
        const int slot = wageSlot(row.value(0).toString().trimmed());
        if (slot >= 0 && !f->computed.contains(slot))
            fed.insert(slot);
    }
    r = Db::readAll(QStringLiteral("select F_Itemcode, count(*) from wg_EnterOut "
                                   "where F_MakeDate >= ? and F_MakeDate < ? and F_Itemcode <> '' "
                                   "group by F_Itemcode order by F_Itemcode"),
                    {begin, end}, &rows);
    if (!r) {
        *error = r.error;
        return false;
    }
    QHash<QString, QString> labels;
    for (const WageItem &item : templateItems)
        labels.insert(item.code, item.label());
    for (const QVariantList &row : std::as_const(rows)) {
        // Booked codes are lowercased before their slot and label are looked up. An unknown code
        // is labelled with its own text in quotes.
        const QString code = row.value(0).toString().trimmed().toLower();
        const int slot = wageSlot(code);
        if (slot >= 0 && !f->computed.contains(slot)) {
            if (!fed.contains(slot))
                f->newlyBooked.insert(slot);
            fed.insert(slot);
            continue;
        }
        IgnoredBooking ignored;
        ignored.code = code;
        ignored.label = labels.value(code, QStringLiteral("“%1”").arg(row.value(0).toString()));
        ignored.records = row.value(1).toInt();
        f->ignored << ignored;
    }
    // booked is sorted by slot, which gives column order. recalculate relies on this for the order
    // of the sum columns.
    f->booked = QList<int>(fed.cbegin(), fed.cend());
    std::sort(f->booked.begin(), f->booked.end());
    return true;
}

QString periodBound(const QDate &date) {
    return date.toString(kDate);
}

} // namespace

QList<FedItem> fedItems(const QString &key, DbError *error) {
    QDate from, to;
    DbError e;
    QList<FedItem> items;
    // A month that is missing or cannot be read gives an empty list, with *error set only on a
    // read failure.
    if (!monthPeriod(key, &from, &to, &e)) {
        if (error)
            *error = e;
        return items;
    }
    const QList<WageItem> templateItems = readWageItems(QStringLiteral("sys"), &e);
    Feeds f;
    if (e.isError() ||
        !readFeeds(key, periodBound(from), periodBound(to.addDays(1)), templateItems, &f, &e)) {
        if (error)
            *error = e;
        return items;
    }
    items << FedItem{kPieceWageSlot, QStringLiteral("生产计件")}
          << FedItem{kTimeWageSlot, QStringLiteral("生产计时")};
    // Piece and time wages always lead the list. Then each booked slot is tagged by origin: slots
    // from 40 up as "应扣管理", lower slots as "应发管理".
    for (int slot : std::as_const(f.booked))
        items << FedItem{slot, slot >= 40 ? QStringLiteral("应扣管理") : QStringLiteral("应发管理")};
    return items;
}

int typedRows(const QString &key, DbError *error) {
    QDate from, to;
    DbError e;
    if (!monthPeriod(key, &from, &to, &e)) {
        if (error)
            *error = e;
        // A missing month has no typed rows (0). A read failure gives -1.
        return e.isError() ? -1 : 0;
    }
    const QList<WageItem> templateItems = readWageItems(QStringLiteral("sys"), &e);
    Feeds f;
    if (e.isError() ||
        !readFeeds(key, periodBound(from), periodBound(to.addDays(1)), templateItems, &f, &e)) {
        if (error)
            *error = e;
        return -1;
    }
    // what a rebuild and a recalculation give back: the register's base wage, fed and computed items
    QSet<int> regained(f.computed.cbegin(), f.computed.cend());
    for (int slot : std::as_const(f.booked))
        regained.insert(slot);
    // A row counts when its F_gz200 differs from the register's F_gongZI sum for the code (0
    // without register rows), when an item that a rebuild does not regain is non-zero, or when any
    // text item is non-blank.
    QStringList typed{QStringLiteral("r.F_gz200 <> coalesce(b.total, 0)")};
    for (int slot = 0; slot < kWageSlots; ++slot)
        if (!regained.contains(slot))
            typed << QStringLiteral("r.%1 <> 0").arg(wageSlotCode(slot));
    for (int i = 0; i < 10; ++i)
        typed << QStringLiteral("r.f_gzt%1 <> ''").arg(i, 2, 10, QLatin1Char('0'));
    const Db::Lookup l = Db::lookup(
        QStringLiteral(
            "select count(*) from wg_salaryREC r left join (select F_code as code, "
            "round(sum(F_gongZI), 4) as total from t_employee group by F_code) b on b.code = r.F_Code "
            "where r.F_Month = ? and (%1)")
            .arg(typed.join(QStringLiteral(" or "))),
        {key});
    if (l.failed()) {
        if (error)
            *error = l.error;
        return -1;
    }
    return l.value.toInt();
}

QStringList duplicateEmployees(const QString &key, DbError *error) {
    QList<QVariantList> rows;
    // Grouping by F_Code follows the database's comparison of codes. min() picks one stored
    // spelling and one name per group, and each entry reads "name（code）".
    const Db::Result r =
        Db::readAll(QStringLiteral("select min(F_Code), min(F_Name) from wg_salaryREC where F_Month = ? "
                                   "group by F_Code having count(*) > 1 order by min(F_Code)"),
                    {key}, &rows);
    QStringList out;
    if (!r) {
        if (error)
            *error = r.error;
        return out;
    }
    for (const QVariantList &row : std::as_const(rows))
        out << QStringLiteral("%1（%2）").arg(row.value(1).toString(), row.value(0).toString());
    return out;
}

bool applyTemplateItems(const QString &key, DbError *error) {
    auto fail = [error](const DbError &e) {
        if (error)
            *error = e;
        return false;
    };
    Transaction t(Database::db());
    // The closed check, the template read and the month check all run inside the transaction, so a
    // month closed meanwhile is not changed.
    if (!t.active())
        return fail(t.error());
    if (const DbError closed = refuseIfClosed(key, QStringLiteral("修改工资项目")); closed.isError())
        return fail(closed);
    QList<QVariantList> rows;
    Db::Result r =
        Db::readAll(QStringLiteral("select F_code, F_name, F_flag, F_expression, F_order, F_caluOrder "
                                   "from Sys_wgcols where F_tblName = ?"),
                    {QStringLiteral("sys")}, &rows);
    if (!r)
        return fail(r.error);
    const Db::Lookup month =
        Db::lookup(QStringLiteral("select F_ID from wg_Month where F_TableName = ?"), {key});
    if (month.failed())
        return fail(month.error);
    if (!month.found())
        return fail(DbError::make(
            DbError::Vanished, QStringLiteral("%1年%2月的工资表不存在。").arg(key.left(4), key.mid(4, 2))));
    // Only items the month already has are updated, matched by code, and template items without a
    // row there are not added. Example: an item whose flag goes from 0 to 1 gets F_visible = 1,
    // while an item whose flag is unchanged keeps its own visibility.
    for (const QVariantList &row : std::as_const(rows)) {
        // an item switched on or off is shown or hidden with it; one that stays keeps its visibility
        r = Db::exec(QStringLiteral(
                         "update Sys_wgcols set F_visible = case when F_flag = ? then F_visible else ? end, "
                         "F_name = ?, F_flag = ?, F_expression = ?, F_order = ?, F_caluOrder = ? "
                         "where F_tblName = ? and F_code = ?"),
                     {row.value(2), row.value(2), row.value(1), row.value(2), row.value(3), row.value(4),
                      row.value(5), key, row.value(0)});
        if (!r)
            return fail(r.error);
    }
    if (!t.commit())
        return fail(t.error());
    return true;
}

QString Recalculated::warning() const {
    // Each non-empty section follows the previous one after a blank line, and an empty result
    // means there is nothing to warn about.
    QStringList lines;
    if (!refused.isEmpty()) {
        lines << QStringLiteral("以下工资项目的公式无法计算，这些项目未被重新计算：");
        for (const RefusedItem &item : refused)
            lines << item.reason;
    }
    if (!ignored.isEmpty()) {
        if (!lines.isEmpty())
            lines << QString();
        lines << QStringLiteral("以下应扣、应发记录记在由系统计算的项目上，未计入工资表，"
                                "请在“应扣管理”或“应发管理”中改正：");
        for (const IgnoredBooking &b : ignored)
            lines << QStringLiteral("%1：%2条记录").arg(b.label).arg(b.records);
    }
    if (!duplicateEmployees.isEmpty()) {
        if (!lines.isEmpty())
            lines << QString();
        lines << QStringLiteral(
                     "以下员工在本月工资表中有不止一行，计件、计时、应扣应发和基本工资只计入编号最小的"
                     "一行，其他行为0，请删除多余的行：")
              << duplicateEmployees.join(QStringLiteral("、"));
    }
    if (!laterTables.isEmpty()) {
        if (!lines.isEmpty())
            lines << QString();
        lines << QStringLiteral("同一纳税年度中还有以后发放的工资表，它们按公式累计的数额（ytd、taxmonths）"
                                "取自本月，请依次重新计算：")
              << laterTables.join(QStringLiteral("、"));
    }
    return lines.join(QLatin1Char('\n'));
}

namespace {

Recalculated recalcFailed(const DbError &error, const QString &key) {
    Recalculated r;
    // A Busy error names the month that another workstation holds. Any other error gets the
    // generic failure text.
    r.message = error.kind == DbError::Busy ? monthBusy(key) : QStringLiteral("操作失败，请检查数据连接...");
    r.error = error;
    return r;
}

// The per-employee sums a recalculation books, read in one pass joined to the month's rows:
// base wages, piece-rate and time-rate amounts, and the period's deductions and allowances per
// booked item. Each is the database's rounded sum, or null where the source has no sum for the
// row's employee.
struct Sources {
    QString sql;       // the joins after "from wg_salaryREC r"
    QStringList terms; // the select terms of the sums, in the order of Sum
    QVariantList binds;
};

// The sums follow the month's item columns in the select list, at positions BaseSum, PieceSum,
// TimeSum, then FirstBookedSum + i for the i-th entry of booked.
enum Sum { BaseSum, PieceSum, TimeSum, FirstBookedSum };

Sources sources(const QString &begin, const QString &end, const QList<int> &booked) {
    Sources s;
    // Each source is grouped by employee code and joined on exact equality with r.F_Code. The
    // piece and time periods are half-open, [begin, end).
    s.sql = QStringLiteral(
        " left join (select F_code as code, round(sum(F_gongZI), 4) as total from t_employee "
        "group by F_code) b on b.code = r.F_Code"
        " left join (select F_EmpCode as code, round(sum(F_TotalPrice), 4) as total from wg_ShengChanRec "
        "where F_DateTime >= ? and F_DateTime < ? group by F_EmpCode) p on p.code = r.F_Code"
        " left join (select F_EmpCode as code, round(sum(F_totalprice), 4) as total from wg_ShengChanJSrec "
        "where F_SCdate >= ? and F_SCdate < ? group by F_EmpCode) t on t.code = r.F_Code");
    s.terms << QStringLiteral("b.total") << QStringLiteral("p.total") << QStringLiteral("t.total");
    // The binds follow the order of the placeholders in sql. With booked {a, b} they are begin,
    // end, begin, end, code a, code b, begin, end. recalculate appends the key last, for the month
    // filter.
    s.binds << begin << end << begin << end;
    if (booked.isEmpty())
        return s;
    // one grouped pass over the period's deductions and allowances, one sum per booked item: an
    // item without records of the employee sums to null, which the item takes as 0
    QStringList sums;
    for (int slot : booked) {
        sums << QStringLiteral("round(sum(case when F_Itemcode = ? then F_Price end), 4) as s%1").arg(slot);
        s.terms << QStringLiteral("e.s%1").arg(slot);
        s.binds << wageSlotCode(slot);
    }
    s.sql +=
        QStringLiteral(" left join (select F_Code as code, %1 from wg_EnterOut "
                       "where F_MakeDate >= ? and F_MakeDate < ? group by F_Code) e on e.code = r.F_Code")
            .arg(sums.join(QStringLiteral(", ")));
    s.binds << begin << end;
    return s;
}

} // namespace

bool takeRegisterCards(const QString &key, ChangeLog *log, DbError *error) {
    QList<QVariantList> rows;
    // Each row is matched to the register row with the lowest F_ID of its code. Only rows whose
    // register card is not blank and differs from the row's bank are read, and a null bank is
    // compared as ''.
    const Db::Result read = Db::readAll(
        QStringLiteral("select r.F_ID, r.F_Code, r.F_Name, r.F_Bank, e.F_gongziCode from wg_salaryREC r "
                       "join t_employee e on e.F_ID = (select min(x.F_ID) from t_employee x where x.F_code = "
                       "r.F_Code) where r.F_Month = ? and e.F_gongziCode <> '' and "
                       "coalesce(r.F_Bank, '') <> e.F_gongziCode order by r.F_ID"),
        {key}, &rows);
    if (!read.ok) {
        *error = read.error;
        return false;
    }
    // Each changed card is written, and when log is given, logged with the old and new card.
    // Nothing is logged when log is null.
    for (const QVariantList &row : std::as_const(rows)) {
        const Db::Result r = Db::exec(QStringLiteral("update wg_salaryREC set F_Bank = ? where F_ID = ?"),
                                      {row.value(4), row.value(0)});
        if (!r) {
            *error = r.error;
            return false;
        }
        if (log)
            log->add({QStringLiteral("更新卡号"), QStringLiteral("wg_salaryREC"), row.value(0).toString(),
                      (row.value(1).toString() + QLatin1Char(' ') + row.value(2).toString()).trimmed(), key,
                      QStringLiteral("工资卡号"), row.value(3).toString(), row.value(4).toString()});
    }
    return true;
}

Recalculated recalculate(const QString &key) {
    Transaction t(Database::db());
    // another workstation's edit of a row comes wholly before or after the recalculation
    if (!t.active() || !t.lockTable(QStringLiteral("wg_salaryREC")))
        return recalcFailed(t.error(), key);

    QDate from, to;
    DbError error;
    // A missing month is not a failure: the result says noTable with a message, and ok stays
    // unset.
    if (!monthPeriod(key, &from, &to, &error)) {
        if (error.kind != DbError::None)
            return recalcFailed(error, key);
        Recalculated r;
        r.noTable = true;
        r.message = QStringLiteral("%1年%2月的工资表不存在。").arg(key.left(4), key.mid(4, 2));
        return r;
    }
    if (const DbError closed = refuseIfClosed(key, QStringLiteral("重新计算")); closed.isError()) {
        if (closed.kind != DbError::Closed)
            return recalcFailed(closed, key);
        Recalculated r;
        r.closed = true;
        r.message = closed.databaseText;
        return r;
    }
    const QString begin = periodBound(from);
    // The end bound is exclusive: a period ending 2024-03-31 uses "2024-04-01".
    const QString end = periodBound(to.addDays(1)); // the last day included, whatever its time

    // a card changed in the archive before payment is the one paid into
    ChangeLog cards;
    // The card updates and their log entries are written before the amounts, inside the same
    // transaction.
    if (!takeRegisterCards(key, &cards, &error) || !cards.write(&error))
        return recalcFailed(error, key);

    // the template's formulas, compiled once
    const QList<WageItem> items = readWageItems(QStringLiteral("sys"), &error);
    if (error.kind != DbError::None)
        return recalcFailed(error, key);
    const TaxSettings settings = readTaxSettings(&error);
    if (error.kind != DbError::None)
        return recalcFailed(error, key);
    // The formulas are compiled once for every row. Items whose formulas are refused at compile
    // time are reported at once and are not among the entries.
    const FormulaSet formulas(items, settings);
    Recalculated result;
    for (const FormulaSet::Refused &refused : formulas.refused())
        result.refused << RefusedItem{refused.item.code, refused.item.name, refused.message};
    const QVector<FormulaSet::Entry> &entries = formulas.entries();

    // the items fed by the period's records; an item booked for the first time stays fed for the month
    Feeds feeds;
    if (!readFeeds(key, begin, end, items, &feeds, &error))
        return recalcFailed(error, key);
    result.ignored = feeds.ignored;
    // A newly booked item is marked F_fed, so a later recalculation with no records of it still
    // treats it as fed and sets it back to 0.
    if (!feeds.newlyBooked.isEmpty()) {
        QStringList marks;
        QVariantList binds{key};
        for (int slot : std::as_const(feeds.newlyBooked)) {
            marks << QStringLiteral("?");
            binds << wageSlotCode(slot);
        }
        const Db::Result marked =
            Db::exec(QStringLiteral("update Sys_wgcols set F_fed = 1 where F_tblName = ? and F_code in (%1)")
                         .arg(marks.join(QLatin1Char(','))),
                     binds);
        if (!marked)
            return recalcFailed(marked.error, key);
    }
    const QList<int> &bookedSlots = feeds.booked;

    // the items the steps write, and those the formulas read besides
    const int base = kBaseWageSlot, piece = kPieceWageSlot, time = kTimeWageSlot;
    // written holds the slots the steps may change, and only these are compared and written back.
    // read adds every slot a formula reads, so each row holds all the inputs it needs. Both are
    // sorted so the select and update columns keep a fixed order.
    QSet<int> written{base, piece, time};
    for (const FormulaSet::Entry &e : entries)
        written.insert(e.slot);
    for (int slot : bookedSlots)
        written.insert(slot);
    QSet<int> read = written;
    for (const FormulaSet::Entry &e : entries)
        for (const Formula::Read &r : e.formula.reads())
            read.insert(r.slot);
    QList<int> writtenSlots(written.cbegin(), written.cend()), readSlots(read.cbegin(), read.cend());
    std::sort(writtenSlots.begin(), writtenSlots.end());
    std::sort(readSlots.begin(), readSlots.end());

    // the values the formulas read through ytd() and taxmonths(), in one grouped read
    const QVector<int> preparedSlots = formulas.preparedSlots();
    PreparedValues prepared;
    if (!readPrepared(key, preparedSlots, &prepared, &error))
        return recalcFailed(error, key);
    QStringList laterTables;
    // Later tables are looked up only when the formulas use year-to-date values. They are the
    // tables in the same tax year taxed after this one, or taxed in the same month with a higher
    // table name. Their year-to-date sums include this month, so they need recalculating after it.
    if (!preparedSlots.isEmpty()) {
        const QString tax = effectiveTaxMonth(key, &error);
        if (error.isError())
            return recalcFailed(error, key);
        QList<QVariantList> later;
        const Db::Result r = Db::readAll(
            QStringLiteral("select F_TableName from wg_Month where (F_TaxMonth > ? or (F_TaxMonth = ? "
                           "and F_TableName > ?)) and F_TaxMonth <= ? order by F_TaxMonth, F_TableName"),
            {tax, tax, key, tax.left(4) + QStringLiteral("12")}, &later);
        if (!r)
            return recalcFailed(r.error, key);
        for (const QVariantList &row : std::as_const(later))
            laterTables << monthTitle(row.value(0).toString());
    }

    // the month's rows with every sum of their employee, in one read
    const Sources src = sources(begin, end, bookedSlots);
    // The first kItemsAt (3) columns are the id, code and name, followed by the readSlots columns
    // and then the sums. sumsAt below is computed from this layout.
    QStringList terms{QStringLiteral("r.F_ID"), QStringLiteral("r.F_Code"), QStringLiteral("r.F_Name")};
    for (int slot : std::as_const(readSlots))
        terms << QStringLiteral("r.") + wageSlotCode(slot);
    terms << src.terms;
    QVariantList binds = src.binds;
    binds << key;
    // read forward only, each row's values taken once; the rows changed are written after the
    // read has ended
    const QString sql = QStringLiteral("select %1 from wg_salaryREC r%2 where r.F_Month = ? order by r.F_ID")
                            .arg(terms.join(QLatin1Char(',')), src.sql);
    QSqlQuery q(Database::db());
    q.setForwardOnly(true);
    if (q.prepare(sql)) {
        Db::bindAll(q, binds);
        q.exec();
    }
    // Through lastError, a failed prepare and a failed exec are both caught by this one check.
    if (q.lastError().type() != QSqlError::NoError) {
        error = DbError::fromSql(q.lastError(), sql);
        Db::setLastError(error);
        return recalcFailed(error, key);
    }

    // the steps in their order on each row; a row is written once, when one of its items changed
    constexpr int kItemsAt = 3;
    const int sumsAt = kItemsAt + int(readSlots.size());
    auto sumOf = [&](int sum) { return Money::fromVariant(q.value(sumsAt + sum)).value_or(Money()); };
    QVector<int> failures(entries.size(), 0);
    QVector<FormulaError> firstError(entries.size(), FormulaError::None);
    QList<QPair<QVariant, WageRow>> changedRows;
    ChangeLog log; // one entry per changed row, with the items it changed
    const QHash<int, QString> labels = itemLabels(items);
    QSet<QString> seen; // employee codes, compared as the database compares them: without case
    QSet<QString> repeated;
    while (q.next()) {
        ++result.rows;
        WageRow row;
        for (int i = 0; i < readSlots.size(); ++i)
            row[size_t(readSlots.at(i))] = Money::fromVariant(q.value(i + kItemsAt)).value_or(Money());
        // The state before the changes is taken ahead of the prepared values and the steps, so
        // each comparison and log entry below measures what this recalculation did.
        const WageRow before = row;
        const QString code = q.value(1).toString().toCaseFolded();
        applyPrepared(prepared, preparedSlots, code, &row);
        // Repeated codes are compared case-folded. Only the first row of a code, in F_ID order,
        // takes the employee's sums.
        const bool first = !seen.contains(code);
        if (first) {
            seen.insert(code);
            // base wages: only a base wage of exactly 0 takes the archive's wage
            if (row[size_t(base)] == Money() && !q.value(sumsAt + BaseSum).isNull())
                row[size_t(base)] = sumOf(BaseSum);
            // fed items: the employee's own sums, 0 without records
            row[size_t(piece)] = sumOf(PieceSum);
            row[size_t(time)] = sumOf(TimeSum);
            for (int i = 0; i < bookedSlots.size(); ++i)
                row[size_t(bookedSlots.at(i))] = sumOf(FirstBookedSum + i);
        } else {
            // a second row of the employee: nothing is paid twice
            if (!repeated.contains(code)) {
                repeated.insert(code);
                result.duplicateEmployees
                    << QStringLiteral("%1（%2）").arg(q.value(2).toString(), q.value(1).toString());
            }
            // Later rows of the same code have their base, piece, time and booked items set to 0,
            // and each code is named once in duplicateEmployees.
            row[size_t(base)] = row[size_t(piece)] = row[size_t(time)] = Money();
            for (int slot : bookedSlots)
                row[size_t(slot)] = Money();
        }
        // the formulas in calculation order, each result rounded once before the next reads it; on
        // a second row of the employee a formula of his own (his year so far, his insurance base)
        // gives 0, as what it works out is his once a month
        for (int i = 0; i < entries.size(); ++i) {
            const FormulaSet::Entry &e = entries.at(i);
            // A formula that uses prepared values gives 0 on a second row of the same employee.
            if (!first && !e.formula.prepared().isEmpty()) {
                row[size_t(e.slot)] = Money();
                continue;
            }
            Money value;
            const FormulaError fault = e.formula.evaluate(row, &value);
            if (fault == FormulaError::None) {
                row[size_t(e.slot)] = value;
            } else {
                // A failed formula leaves the item at its previous value in this row, and only the
                // first fault per formula is kept for the message.
                if (failures[i]++ == 0)
                    firstError[i] = fault;
            }
        }
        bool changed = false;
        // A row counts as changed only when a written slot differs. A change confined to prepared
        // slots alone does not write it.
        for (int slot : std::as_const(writtenSlots))
            changed = changed || row[size_t(slot)] != before[size_t(slot)];
        if (changed) {
            // Changed rows are collected in memory because the forward-only query is still open,
            // and they are written only after q.finish().
            changedRows.append({q.value(0), row});
            logWageRow(&log, QStringLiteral("重新计算"), key, q.value(0), q.value(1).toString(),
                       q.value(2).toString(), before, row, writtenSlots, labels, false);
        }
    }
    if (q.lastError().type() != QSqlError::NoError) {
        error = DbError::fromSql(q.lastError(), sql);
        Db::setLastError(error);
        return recalcFailed(error, key);
    }
    q.finish();

    // The writer updates every written slot of each changed row, not only the slots that differ.
    // The log is written after the rows are flushed, inside the same transaction.
    RowWriter writer(writtenSlots);
    for (const auto &changed : std::as_const(changedRows))
        if (!writer.add(changed.first, changed.second, &error))
            return recalcFailed(error, key);
    if (!writer.flush(&error) || !log.write(&error))
        return recalcFailed(error, key);
    // A formula that failed on no row counts as evaluated. Otherwise it is reported with its
    // number of failed rows and its first fault.
    for (int i = 0; i < entries.size(); ++i) {
        const WageItem &item = entries.at(i).item;
        if (failures.at(i) == 0) {
            ++result.evaluated;
            continue;
        }
        result.refused << RefusedItem{
            item.code, item.name,
            QStringLiteral("%1的公式在%2行工资记录上无法计算（%3），这些行保留原值。")
                .arg(item.label())
                .arg(failures.at(i))
                .arg(formulaErrorText(firstError.at(i)))};
    }

    // The commit comes last, so a failure at any earlier step leaves the month's rows, cards and
    // fed marks as they were before the call.
    if (!t.commit())
        return recalcFailed(t.error(), key);
    result.laterTables = laterTables;
    result.ok = true;
    return result;
}

namespace {

QStringList slotCodes(const QList<int> &items) {
    // The codes keep the order of items, and the writer's columns follow that order.
    QStringList codes;
    for (int slot : items)
        codes << wageSlotCode(slot);
    return codes;
}

} // namespace

RowWriter::RowWriter(const QList<int> &items)
    : m_slots(items), m_writer(BulkWriter::updatingAmounts(QStringLiteral("wg_salaryREC"),
                                                           QStringLiteral("F_ID"), slotCodes(items))) {}

bool RowWriter::add(const QVariant &id, const WageRow &row, DbError *error) {
    // The id comes first, then each slot's amount as text with four decimals, in m_slots order.
    QVariantList values;
    values.reserve(m_slots.size() + 1);
    values << id;
    for (int slot : m_slots)
        values << row[size_t(slot)].toString(4);
    return m_writer.add(values, error);
}

QString newestMonth() {
    // Keys sort as text in time order, so the maximum is the newest month. No months, or a failed
    // read, gives an empty string.
    return Db::lookup(QStringLiteral("select max(F_TableName) from wg_Month")).value.toString().trimmed();
}

bool hasMonths(DbError *error) {
    const Db::Lookup l = Db::lookup(QStringLiteral("select count(*) from wg_Month"));
    // A failed count returns false with *error set, and an empty table returns false with no
    // error.
    if (l.failed() && error)
        *error = l.error;
    return l.found() && l.value.toLongLong() > 0;
}

Appended appendEmployees(const QString &key, const QList<qint64> &empIds) {
    Appended out;
    const auto refuse = [&out](const QString &message) {
        out.status = Appended::Refused;
        out.message = message;
        return out;
    };
    const auto fail = [&out](const DbError &error) {
        out.status = Appended::Failed;
        out.error = error;
        return out;
    };
    if (!isMonthKey(key))
        return refuse(QStringLiteral("工资月份“%1”不正确，应为六位的年月（如202401）！").arg(key));
    // key.mid(4) takes everything after the year: "202403" gives "2024年03月".
    const QString monthText = QStringLiteral("%1年%2月").arg(key.left(4), key.mid(4));
    // An empty selection succeeds with no rows added and opens no transaction.
    if (empIds.isEmpty()) {
        out.status = Appended::Done;
        return out;
    }
    Transaction t(Database::db());
    if (!t.active())
        return fail(t.error());
    const Db::Lookup month =
        Db::lookup(QStringLiteral("select count(*) from wg_Month where F_TableName = ?"), {key});
    if (month.status == Db::Lookup::Failed)
        return fail(Db::lastError());
    if (month.value.toInt() == 0)
        return refuse(QStringLiteral("%1的工资表不存在，请先新建工资表！").arg(monthText));
    if (const DbError closed = refuseIfClosed(key, QStringLiteral("增加人员")); closed.isError())
        return closed.kind == DbError::Closed ? refuse(closed.databaseText) : fail(closed);

    QSet<QString> codes; // lower case: codes compare without regard to case
    const SqlPart dept = deptRestriction();
    // Every employee is checked before any insert: a missing or out-of-department employee, a
    // departed one, a code chosen twice (compared without case) or one already in the month
    // refuses the whole call. The restriction's SQL is appended to the query and its binds follow
    // the id.
    for (const qint64 id : empIds) {
        QList<QVariantList> rows;
        const Db::Result read = Db::readAll(
            QStringLiteral("select F_code, F_name, F_useFlag from t_employee where (F_ID = ?) ") + dept.sql,
            QVariantList{id} + dept.binds, &rows);
        if (!read)
            return fail(read.error);
        if (rows.isEmpty())
            return refuse(QStringLiteral("所选员工不存在或不在您可操作的部门中，请刷新列表后重新选择！"));
        const QString code = rows.first().value(0).toString();
        const QString name = rows.first().value(1).toString();
        if (rows.first().value(2).toInt() != 0)
            return refuse(QStringLiteral("员工%1（%2）已离职，不能增加到工资表！").arg(name, code));
        if (codes.contains(code.toLower()))
            return refuse(QStringLiteral("所选员工中编号“%1”出现了两次，同一编号在一个月只能有一条工资记录！")
                              .arg(code));
        codes.insert(code.toLower());
        const Db::Lookup has =
            Db::lookup(QStringLiteral("select count(*) from wg_salaryREC where F_Month = ? and F_Code = ?"),
                       {key, code});
        if (has.status == Db::Lookup::Failed)
            return fail(Db::lastError());
        if (has.value.toInt() > 0)
            return refuse(
                QStringLiteral("员工%1（%2）已有%3的工资记录，不能重复增加！").arg(name, code, monthText));
    }

    // Each numeric item column is listed with a 0 value. The text columns are not in the insert
    // list.
    QStringList items, zeros;
    for (int slot = 0; slot < kWageSlots; ++slot) {
        items << wageSlotCode(slot);
        zeros << QStringLiteral("0");
    }
    const QString insert =
        QStringLiteral("insert into wg_salaryREC (F_Month, F_Code, F_Name, F_Dept, F_Bank, %1) "
                       "select ?, F_code, F_name, F_dept, F_gongziCode, %2 from t_employee where F_ID = ?")
            .arg(items.join(QStringLiteral(", ")), zeros.join(QStringLiteral(", ")));
    // The inserts run one per employee inside the transaction, and one failure stops them before
    // the commit.
    for (const qint64 id : empIds) {
        const Db::Result r = Db::exec(insert, {key, id});
        if (!r)
            return fail(r.error);
    }
    if (!t.commit())
        return fail(t.error());
    out.status = Appended::Done;
    // rows is the number of ids given, since every one of them was inserted by this point.
    out.rows = int(empIds.size());
    return out;
}

} // namespace wagemonth
