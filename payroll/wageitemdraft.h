#pragma once
#include "formulacheck.h"
#include "taxsettings.h"
#include "wageitems.h"

#include "core/dberror.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

// One template item (a row of Sys_wgcols with F_tblName 'sys') as the item windows edit it.
struct WageItemRow {
    qint64 id = 0;
    QString code; // lower case
    QString name;
    bool inUse = false; // F_flag
    QString formula;    // F_expression
    bool readOnly = false;
    int order = 0;     // F_order, display order
    int calcOrder = 0; // F_caluOrder
    int kind = 0;      // F_i

    // The value of an editable field ("F_name", "F_flag", "F_expression", "F_readonly",
    // "F_order", "F_caluOrder"; any case), or of "F_ID", "F_code", "F_i"; invalid for others.
    QVariant value(const QString &field) const;
    // The item as formulas and their checks see it.
    WageItem item() const;
};

// What the apply commands find in the pending changes before they write.
struct WageItemVerdict {
    QString code;         // the item whose formula is refused
    QString fault;        // the refusal, naming the item and the fault; empty when all may be written
    QStringList warnings; // what the changes bring that the clerk should know and may keep

    bool ok() const { return fault.isEmpty(); }
};

// The template item set with the changes the clerk made and has not applied yet. Changes are
// kept in memory until apply() writes them all in one transaction; discard() forgets them.
// Both wage item windows work through it: the item window (names, flags, formulas, read-only
// flags) and the order dialog (display and calculation orders).
class WageItemDraft {
public:
    // The fields the windows edit.
    static const QStringList &editableFields();

    // Reads the template rows in stored order, forgetting any pending change. False with *error
    // when the database cannot be read (the draft is then empty).
    bool load(DbError *error);
    bool isEmpty() const { return m_stored.isEmpty(); }

    // The rows as read.
    const QList<WageItemRow> &storedRows() const { return m_stored; }
    // The rows with their pending changes, in stored order.
    QList<WageItemRow> rows() const;
    // The rows of one kind (F_i) with their pending changes, in stored order.
    QList<WageItemRow> rowsOfKind(int kind) const;
    // The items in use as read, by display order (items of equal order in stored order).
    QList<WageItemRow> storedInUseByOrder() const;
    bool contains(const QString &code) const { return indexOf(code) >= 0; }
    // The row with its pending changes; an empty row for a code that is no item.
    WageItemRow row(const QString &code) const;
    // The item set with its pending changes, as formulas and their checks see it.
    QList<WageItem> items() const;

    // Gives an editable field of an item a pending value (a value equal to the stored one
    // drops the pending change). False with *refusal when the value is not taken: the name and
    // formula of "计件工资" (f_gz205), which the system fills itself, cannot be changed; an unknown
    // item or field is refused without a text.
    bool set(const QString &code, const QString &field, const QVariant &value, QString *refusal = nullptr);
    // Why a field of an item cannot be changed at all; empty when it can.
    QString refusal(const QString &code, const QString &field) const;
    bool hasPendingChanges() const { return !m_changes.isEmpty(); }
    // The codes with pending changes, in stored order.
    QStringList pendingCodes() const;
    // The pending fields of an item and their new values.
    QVariantMap pendingChanges(const QString &code) const { return m_changes.value(code.toLower()); }
    void discard() { m_changes.clear(); }

    // Checks formula as the formula of the item code within the set with its pending changes.
    FormulaCheck checkFormula(const QString &code, const QString &formula) const;
    // What the pending changes bring: the first refused formula among the changed formulas and
    // the formulas of items newly in use, and the warnings about the order of calculation that
    // the set with its changes gives and the stored set does not.
    WageItemVerdict verify() const;

    // Writes the pending changes in one transaction (joining the caller's), each row only where
    // its changed fields still hold what was read; then reads the set again. False with *error
    // (and *code, the item that failed) when nothing could be written; the pending changes stay.
    bool apply(DbError *error, QString *code = nullptr);

    // Reads the display and calculation orders of the stored rows again (another window wrote
    // them), keeping the pending changes. False with *error when the read fails.
    bool reloadOrders(DbError *error);

private:
    int indexOf(const QString &code) const;
    // The warnings of every item in use with a formula within items.
    QStringList orderWarnings(const QList<WageItem> &items) const;
    static QList<WageItem> itemsOf(const QList<WageItemRow> &rows);

    QList<WageItemRow> m_stored;
    TaxSettings m_settings;                // what rate(), sibase(), taxytd() … of the formulas read
    QHash<QString, int> m_index;           // code -> position in m_stored
    QHash<QString, QVariantMap> m_changes; // code -> field -> pending value
};
