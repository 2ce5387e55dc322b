/*
 * Keeps an editable copy of the wage template items ('sys' rows of Sys_wgcols), with the user's
 * edits held apart from what was read. load fills m_stored in F_ID order, indexes it by lower-case
 * code in m_index and clears pending edits. set records each edited field in m_changes under the
 * row's code, and row, rows and items lay those edits over the stored values. verify checks
 * changed formulas and new order warnings; apply writes each pending row through
 * updateRowIfUnchanged, logs the changes, commits and loads again. Until load succeeds the draft
 * has no rows.
 */
#include "wageitemdraft.h"

#include "payrolltables.h"

#include "core/changelog.h"
#include "core/database.h"
#include "core/dbaccess.h"
#include "core/tabledesc.h"
#include "core/transaction.h"

#include <QSet>

#include <algorithm>

namespace {

// Rows of Sys_wgcols whose F_tblName holds this are the ones the draft reads.
const QString kTemplate = QStringLiteral("sys");
// The item the system fills itself; its name and formula stay as they are.
const QString kPieceWage = QStringLiteral("f_gz205");

// The canonical spelling of an editable field; empty for any other name.
QString editableField(const QString &field) {
    // Example: "f_flag" gives "F_flag"; the canonical name is what m_changes is keyed on and what
    // assign and the log see.
    for (const QString &f : WageItemDraft::editableFields())
        if (f.compare(field, Qt::CaseInsensitive) == 0)
            return f;
    return QString();
}

// A value as the row keeps it for that field.
QVariant normalized(const QString &field, const QVariant &value) {
    // Flags accept the texts 是 and 否 as well as anything QVariant reads as bool; orders become
    // int, non-numeric text giving 0; all else becomes text. set compares the result with
    // WageItemRow::value, so the types must match what value returns.
    if (field == QLatin1String("F_flag") || field == QLatin1String("F_readonly")) {
        const QString text = value.toString().trimmed();
        if (text == QStringLiteral("是") || text == QStringLiteral("否"))
            return text == QStringLiteral("是");
        return value.toBool();
    }
    if (field == QLatin1String("F_order") || field == QLatin1String("F_caluOrder"))
        return value.toInt();
    return value.toString();
}

// Expects the canonical names editableField gives; any other name changes nothing.
void assign(WageItemRow &row, const QString &field, const QVariant &value) {
    if (field == QLatin1String("F_name"))
        row.name = value.toString();
    else if (field == QLatin1String("F_flag"))
        row.inUse = value.toBool();
    else if (field == QLatin1String("F_expression"))
        row.formula = value.toString();
    else if (field == QLatin1String("F_readonly"))
        row.readOnly = value.toBool();
    else if (field == QLatin1String("F_order"))
        row.order = value.toInt();
    else if (field == QLatin1String("F_caluOrder"))
        row.calcOrder = value.toInt();
}

} // namespace

// Field names match in any case; F_i gives the item kind, and an unknown name gives an invalid
// QVariant.
QVariant WageItemRow::value(const QString &field) const {
    const QString f = field.toLower();
    if (f == QLatin1String("f_id"))
        return id;
    if (f == QLatin1String("f_code"))
        return code;
    if (f == QLatin1String("f_name"))
        return name;
    if (f == QLatin1String("f_flag"))
        return inUse;
    if (f == QLatin1String("f_expression"))
        return formula;
    if (f == QLatin1String("f_readonly"))
        return readOnly;
    if (f == QLatin1String("f_order"))
        return order;
    if (f == QLatin1String("f_caluorder"))
        return calcOrder;
    if (f == QLatin1String("f_i"))
        return kind;
    return QVariant();
}

// Carries only what a WageItem holds: the id, read-only flag and display order stay behind.
WageItem WageItemRow::item() const {
    WageItem w;
    w.code = code;
    w.name = name;
    w.kind = kind;
    w.inUse = inUse;
    w.calcOrder = calcOrder;
    w.formula = formula;
    return w;
}

const QStringList &WageItemDraft::editableFields() {
    static const QStringList fields{QStringLiteral("F_name"),       QStringLiteral("F_flag"),
                                    QStringLiteral("F_expression"), QStringLiteral("F_readonly"),
                                    QStringLiteral("F_order"),      QStringLiteral("F_caluOrder")};
    return fields;
}

// Stored rows and pending edits are cleared first, so after a failure the draft is empty and any
// unapplied edits are gone; when the tax settings cannot be read, the rows are not read at all.
bool WageItemDraft::load(DbError *error) {
    m_stored.clear();
    m_index.clear();
    m_changes.clear();
    DbError settingsError;
    m_settings = readTaxSettings(&settingsError);
    if (settingsError.isError()) {
        if (error)
            *error = settingsError;
        return false;
    }
    QList<QVariantList> rows;
    const Db::Result r = Db::readAll(
        QStringLiteral(
            "select F_ID, F_code, F_name, F_flag, F_expression, F_readonly, F_order, F_caluOrder, F_i "
            "from Sys_wgcols where F_tblName = ? order by F_ID"),
        {kTemplate}, &rows);
    if (!r.ok) {
        if (error)
            *error = r.error;
        return false;
    }
    for (const QVariantList &v : std::as_const(rows)) {
        WageItemRow row;
        row.id = v.at(0).toLongLong();
        // Codes are kept trimmed and lower-cased, the form that every lookup and m_changes use.
        row.code = v.at(1).toString().trimmed().toLower();
        row.name = v.at(2).toString();
        row.inUse = v.at(3).toInt() != 0;
        row.formula = v.at(4).toString();
        row.readOnly = v.at(5).toInt() != 0;
        row.order = v.at(6).toInt();
        row.calcOrder = v.at(7).toInt();
        row.kind = v.at(8).toInt();
        // A duplicate code maps to its last row, since insert replaces the earlier index.
        m_index.insert(row.code, int(m_stored.size()));
        m_stored << row;
    }
    if (error)
        *error = DbError();
    return true;
}

// -1 for an unknown code.
int WageItemDraft::indexOf(const QString &code) const {
    return m_index.value(code.trimmed().toLower(), -1);
}

// An unknown code gives a default WageItemRow, not a failure.
WageItemRow WageItemDraft::row(const QString &code) const {
    const int i = indexOf(code);
    if (i < 0)
        return WageItemRow();
    WageItemRow r = m_stored.at(i);
    const QVariantMap changes = m_changes.value(r.code);
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        assign(r, it.key(), it.value());
    return r;
}

// In stored order, each row with its pending edits laid over it.
QList<WageItemRow> WageItemDraft::rows() const {
    QList<WageItemRow> out;
    out.reserve(m_stored.size());
    for (const WageItemRow &r : m_stored)
        out << row(r.code);
    return out;
}

QList<WageItemRow> WageItemDraft::rowsOfKind(int kind) const {
    QList<WageItemRow> out;
    for (const WageItemRow &r : m_stored)
        if (r.kind == kind)
            out << row(r.code);
    return out;
}

// Pending edits are ignored here; the stable sort keeps rows of equal order in F_ID order.
QList<WageItemRow> WageItemDraft::storedInUseByOrder() const {
    QList<WageItemRow> out;
    for (const WageItemRow &r : m_stored)
        if (r.inUse)
            out << r;
    std::stable_sort(out.begin(), out.end(),
                     [](const WageItemRow &a, const WageItemRow &b) { return a.order < b.order; });
    return out;
}

QList<WageItem> WageItemDraft::itemsOf(const QList<WageItemRow> &rows) {
    QList<WageItem> items;
    items.reserve(rows.size());
    for (const WageItemRow &r : rows)
        items << r.item();
    return items;
}

QList<WageItem> WageItemDraft::items() const {
    return itemsOf(rows());
}

// Returns false with no refusal text for an unknown code or a field that is not editable, and
// false with the text when a rule forbids the change.
bool WageItemDraft::set(const QString &code, const QString &field, const QVariant &value, QString *refusal) {
    if (refusal)
        refusal->clear();
    const int i = indexOf(code);
    const QString f = editableField(field);
    if (i < 0 || f.isEmpty())
        return false;
    const WageItemRow &stored = m_stored.at(i);
    const QVariant v = normalized(f, value);
    // A value equal to the stored one is never refused and cancels any pending edit of that field:
    // e.g. with a stored order of 110, setting "110" removes the pending order.
    const bool same = stored.value(f) == v;
    if (!same && !this->refusal(stored.code, f).isEmpty()) {
        if (refusal)
            *refusal = this->refusal(stored.code, f);
        return false;
    }
    // operator[] creates the map when needed; an emptied map is removed below, so pendingCodes and
    // apply see only real edits.
    QVariantMap &changes = m_changes[stored.code];
    if (same)
        changes.remove(f);
    else
        changes.insert(f, v);
    if (changes.isEmpty())
        m_changes.remove(stored.code);
    return true;
}

// Only the name and formula of f_gz205 are refused; the message uses its stored name, or a fixed
// name when that is blank.
QString WageItemDraft::refusal(const QString &code, const QString &field) const {
    const int i = indexOf(code);
    const QString f = editableField(field);
    if (i < 0 || m_stored.at(i).code != kPieceWage ||
        (f != QLatin1String("F_name") && f != QLatin1String("F_expression")))
        return QString();
    const QString name = m_stored.at(i).name.trimmed();
    return QStringLiteral("“%1”是内定栏目，系统自动计算，不得修改名称和公式。")
        .arg(name.isEmpty() ? QStringLiteral("计件工资") : name);
}

// Codes come in stored (F_ID) order, not hash order, so checks and writes always run in the same
// order.
QStringList WageItemDraft::pendingCodes() const {
    QStringList codes;
    for (const WageItemRow &r : m_stored)
        if (m_changes.contains(r.code))
            codes << r.code;
    return codes;
}

// Checks against the draft's items with their pending edits, not against the stored set.
FormulaCheck WageItemDraft::checkFormula(const QString &code, const QString &formula) const {
    return ::checkFormula(formula, code, items(), m_settings);
}

// Gathers the warnings of every in-use item that has a formula, each text only once.
QStringList WageItemDraft::orderWarnings(const QList<WageItem> &items) const {
    QStringList warnings;
    QSet<QString> circles; // each circle once, whichever of its items tells it
    for (const WageItem &item : items) {
        if (!item.inUse || item.formula.trimmed().isEmpty())
            continue;
        const FormulaCheck check = ::checkFormula(item.formula, item.code, items, m_settings);
        QStringList told = check.warnings;
        // A circle is reported by each of its members; keyed by its sorted members, every telling
        // after the first drops the check's last warning, which is taken as the circle's.
        if (!check.circle.isEmpty() && !told.isEmpty()) {
            QStringList members = check.circle;
            members.sort();
            const QString key = members.join(QLatin1Char(','));
            if (circles.contains(key))
                told.removeLast();
            circles.insert(key);
        }
        for (const QString &w : std::as_const(told))
            if (!warnings.contains(w))
                warnings << w;
    }
    return warnings;
}

// Only rows whose formula was edited, or whose flag was edited to in use, have their formula
// checked; the first failure ends the check with its code and fault.
WageItemVerdict WageItemDraft::verify() const {
    WageItemVerdict verdict;
    const QList<WageItem> now = items();
    for (const QString &code : pendingCodes()) {
        const QVariantMap changes = m_changes.value(code);
        const WageItemRow r = row(code);
        const bool formulaChanged = changes.contains(QStringLiteral("F_expression"));
        const bool nowInUse = changes.contains(QStringLiteral("F_flag")) && r.inUse;
        if (!formulaChanged && !nowInUse)
            continue;
        const FormulaCheck check = ::checkFormula(r.formula, code, now, m_settings);
        if (!check.ok()) {
            verdict.code = code;
            verdict.fault = check.fault;
            return verdict;
        }
    }
    // Warnings the stored set already gives are left out, so only those the edits bring are
    // reported.
    const QStringList before = orderWarnings(itemsOf(m_stored));
    for (const QString &w : orderWarnings(now))
        if (!before.contains(w))
            verdict.warnings << w;
    return verdict;
}

bool WageItemDraft::apply(DbError *error, QString *code) {
    if (error)
        *error = DbError();
    if (code)
        code->clear();
    // With nothing pending it returns true without touching the database.
    if (m_changes.isEmpty())
        return true;
    const TableDesc &desc = wageItemTable();
    {
        // The transaction lives in this block, so it has ended before the set is read again.
        Transaction t(Database::db());
        if (!t.active()) {
            if (error)
                *error = t.error();
            return false;
        }
        ChangeLog log; // each field pay depends on that changed, in this transaction
        for (const QString &c : pendingCodes()) {
            const WageItemRow &stored = m_stored.at(indexOf(c));
            TableRow changes(desc), asRead(desc);
            // changes holds the key and only the pending fields; asRead holds the stored values of
            // those same fields for updateRowIfUnchanged to compare.
            changes.setKey(stored.id);
            const QVariantMap pending = m_changes.value(c);
            for (auto it = pending.cbegin(); it != pending.cend(); ++it) {
                changes.set(it.key(), it.value());
                asRead.set(it.key(), stored.value(it.key()));
                // Entries go into the log before the update is tried; after a failure the log is
                // never written.
                logItemField(&log, QStringLiteral("修改工资项目"), c, stored.item().label(), it.key(),
                             stored.value(it.key()), it.value());
            }
            DbError e;
            const UpdateOutcome outcome = updateRowIfUnchanged(changes, asRead, &e);
            if (outcome == UpdateOutcome::Updated)
                continue;
            // A stale or vanished row gets a message naming the item in place of the error,
            // keeping its statement, and the failing code goes to *code.
            const QString label = stored.item().label();
            if (outcome == UpdateOutcome::Changed)
                e = DbError::make(DbError::Stale,
                                  QStringLiteral("工资项目%1在您读取之后已被其他用户修改。").arg(label),
                                  e.statement);
            else if (outcome == UpdateOutcome::Deleted)
                e = DbError::make(DbError::Vanished,
                                  QStringLiteral("工资项目%1在您读取之后已被其他用户删除。").arg(label),
                                  e.statement);
            if (error)
                *error = e;
            if (code)
                *code = c;
            return false;
        }
        if (DbError logged; !log.write(&logged)) {
            if (error)
                *error = logged;
            return false;
        }
        if (!t.commit()) {
            if (error)
                *error = t.error();
            return false;
        }
    }
    // A failed reload still returns true because the rows were written; *error then holds the
    // reload's failure, and the draft is left empty.
    DbError readError;
    if (!load(&readError) && error)
        *error = readError; // written, but the set could not be read again
    return true;
}

// Refreshes only the display and calculation orders from the database, keeping every other stored
// field and all pending edits; after a read failure the draft is unchanged.
bool WageItemDraft::reloadOrders(DbError *error) {
    WageItemDraft fresh;
    if (!fresh.load(error))
        return false;
    for (WageItemRow &r : m_stored) {
        // Rows the new read no longer has keep their old orders.
        const int i = fresh.indexOf(r.code);
        if (i < 0)
            continue;
        r.order = fresh.m_stored.at(i).order;
        r.calcOrder = fresh.m_stored.at(i).calcOrder;
    }
    // a pending order that now equals the stored one is no change any more
    for (const QString &c : pendingCodes())
        for (const QString &f : {QStringLiteral("F_order"), QStringLiteral("F_caluOrder")})
            if (m_changes.value(c).contains(f))
                set(c, f, m_changes.value(c).value(f));
    return true;
}
