/*
 * Builds the SQL and grid columns for one month's wage table and carries out its writes: edits of
 * a single row with change logging, batch changes of one item across every row, saving the column
 * layout, and deleting rows or the whole month. monthCalculation gathers the compiled formulas,
 * the tax settings and the record-fed slots. lockedReason, run on that result, decides which
 * columns are read-only, which items batchItems offers and whether batchChange may go on.
 * instantValues and batchChange both run the same FormulaSet over a WageRow after applyPrepared
 * has filled in the ytd()/taxmonths() values, so the prepared values must be read before formulas
 * are worked out row by row. Row edits, batch changes and deletions first check refuseIfClosed,
 * and each runs its statements inside one Transaction.
 */
#include "monthwage.h"

#include "formula.h"
#include "payrolltables.h"
#include "recordlistquery.h"
#include "wageitems.h"
#include "wagemonth.h"

#include "core/database.h"
#include "core/dbaccess.h"
#include "core/deptrestriction.h"
#include "core/session.h"
#include "core/tabledesc.h"
#include "core/transaction.h"

#include <QRegularExpression>
#include <algorithm>

namespace monthwage {

namespace {

// Copies e into *error when the caller passed one and returns false, so a failure path can end
// with a single return fail(...).
bool fail(DbError *error, const DbError &e) {
    if (error)
        *error = e;
    return false;
}

// The item name a column's caption stands for (an item without a name is titled with its code).
QString itemName(const GridColumn &c) {
    // The comparison ignores case. A column titled "F_GZ101" over the field "f_gz101" gives an
    // empty name, so saveWageLayout stores a blank F_name rather than the code that
    // wageItemColumns put in as the title.
    return c.caption.compare(c.field, Qt::CaseInsensitive) == 0 ? QString() : c.caption;
}

bool isNumericItem(const QString &field) {
    // Only fields that wageSlot maps to a slot of 0 or above are treated as amounts; writeWageRow
    // stores every other field as given.
    return wageSlot(field) >= 0;
}

} // namespace

QString summaryTitle(const QString &key) {
    // The key is split by position. For "202403", left(4) is "2024" and mid(4, 2) is "03", giving
    // "2024年03月份工资汇总表". Nothing checks the key's length.
    return key.left(4) + QStringLiteral("年") + key.mid(4, 2) + QStringLiteral("月份工资汇总表");
}

SqlPart monthRowsQuery(const QString &key, const QString &dept) {
    SqlPart q;
    q.add(QStringLiteral("select * from wg_salaryREC where (F_Month = ?) "), {key});
    // The operator's department restriction is added before the optional equality on dept, so a
    // chosen department can narrow the rows but never widen them.
    q.add(deptRestriction(QStringLiteral("F_Dept")));
    // The department is trimmed, so the blank first entry of the window's combobox adds no
    // condition and leaves every permitted department.
    if (!dept.trimmed().isEmpty())
        q.andEquals(QStringLiteral("F_Dept"), dept.trimmed());
    // Ordering by F_Code and then F_ID keeps several rows of one employee together, in insertion
    // order.
    q.add(QStringLiteral("order by F_Code, F_ID"));
    return q;
}

SqlPart monthDeptsQuery(const QString &key) {
    SqlPart q;
    q.add(QStringLiteral("select distinct F_Dept from wg_salaryREC where F_Month = ? "), {key});
    // The same department restriction as the row query, so the combobox offers only departments
    // whose rows the operator may see.
    q.add(deptRestriction(QStringLiteral("F_Dept")));
    q.add(QStringLiteral("order by F_Dept"));
    return q;
}

QList<GridColumn> wageItemColumns(const WageColumnRequest &request, DbError *error) {
    QList<QVariantList> rows;
    // Only items with F_flag = 1 in the requested item set are read, ordered by F_order with F_ID
    // breaking ties.
    const Db::Result r = Db::readAll(
        QStringLiteral("select F_code, F_name, F_Width, F_visible, F_ReadOnly, F_Alignment from Sys_wgcols "
                       "where F_tblName = ? and F_flag = 1 order by F_order, F_ID"),
        {request.itemSet}, &rows);
    if (!r) {
        // A failed read gives an empty list with *error set. An item set with no items also gives
        // an empty list, but without an error.
        fail(error, r.error);
        return {};
    }
    QList<GridColumn> columns = request.fixed;
    for (const QVariantList &row : std::as_const(rows)) {
        const QString lower = row.value(0).toString().toLower();
        // A code containing "gzt" is a text item. The test runs on the lower-cased code, so
        // "F_GZT01" and "f_gzt01" match alike.
        const bool text = lower.contains(QLatin1String("gzt"));
        if (text && !request.textItems)
            continue;
        // an item without a name is titled with its column name rather than left blank
        const QString name = row.value(1).toString().trimmed();
        GridColumn c(row.value(0).toString(), name.isEmpty() ? row.value(0).toString() : name,
                     row.value(2).toInt());
        // A stored width of zero or less falls back to 80, so the column never opens collapsed.
        if (c.width <= 0)
            c.width = 80;
        // When storedVisibility is false, every item column shows whatever F_visible holds.
        c.visible = !request.storedVisibility || row.value(3).toInt() != 0;
        c.readOnly = row.value(4).toInt() != 0;
        // The stored alignment is clamped to 0..2: a stored 5 becomes 2 and -1 becomes 0.
        c.alignment = qBound(0, row.value(5).toInt(), 2);
        // Only non-text "gz" codes get a number format and a footer; text items keep the
        // GridColumn defaults.
        if (lower.contains(QLatin1String("gz")) && !text) {
            // a rate (时工资, 单价) shows the decimals it holds and is not added up
            const bool rate = isRateName(name);
            // A rate without a requested rateFormat uses the session's FmtPrice. Every other
            // amount uses moneyFormat, even when it is empty.
            c.displayFormat = rate ? (request.rateFormat.isEmpty() ? session().FmtPrice : request.rateFormat)
                                   : request.moneyFormat;
            c.footerType = rate ? FooterKind::None : FooterKind::Sum;
        }
        columns << c;
    }
    // If no item row passed the filters, only the fixed columns would remain. An empty list lets
    // callers such as buildWageGrid keep the columns they already show.
    if (columns.size() == request.fixed.size())
        return {};
    if (!columns.isEmpty()) {
        // The first column gets the footer text. With no fixed columns this is the first item, and
        // its Sum footer is replaced.
        columns[0].footerType = FooterKind::StaticText;
        columns[0].footerValue = request.footerText;
    }
    return columns;
}

QString MonthCalculation::lockedReason(int slot) const {
    // A record-fed slot is checked first, so a slot that is both fed and listed as a formula
    // reports the records window.
    const auto fedBy = fed.constFind(slot);
    if (fedBy != fed.constEnd())
        return QStringLiteral("此项目的数额由“工资管理 → %1”中本期的记录合计得出，刷新重新计算时写入；"
                              "要改变它，请修改那里的记录。")
            .arg(fedBy.value());
    for (const FormulaSet::Entry &e : formulas.entries())
        if (e.slot == slot)
            return QStringLiteral("此项目按公式计算：%1").arg(e.item.formula.simplified());
    // An empty result means the item may be typed into.
    return QString();
}

MonthCalculation monthCalculation(const QString &key, DbError *error) {
    MonthCalculation calc;
    DbError e;
    // The formulas are always compiled from the current "sys" item definitions, not from the
    // month's own item set.
    const QList<WageItem> items = readWageItems(QStringLiteral("sys"), &e);
    if (e.isError()) {
        fail(error, e);
        // On a read error calc comes back with empty formulas and fed, so lockedReason would lock
        // nothing. Callers must therefore check *error.
        return calc;
    }
    const TaxSettings settings = readTaxSettings(&e);
    if (e.isError()) {
        fail(error, e);
        return calc;
    }
    calc.settings = settings;
    calc.formulas = FormulaSet(items, settings);
    // Fed items are read last. If this read fails, calc still holds its formulas and whatever
    // fedItems returned, and *error is set.
    for (const wagemonth::FedItem &f : wagemonth::fedItems(key, &e))
        calc.fed.insert(f.slot, f.window);
    if (e.isError())
        fail(error, e);
    return calc;
}

bool readMonthPrepared(const QString &key, MonthCalculation *calc, DbError *error) {
    // The slot list is kept in calc, so instantValues later applies exactly the slots whose values
    // were read here.
    calc->preparedSlots = calc->formulas.preparedSlots();
    return wagemonth::readPrepared(key, calc->preparedSlots, &calc->prepared, error);
}

QList<GridColumn> wageGridColumns(const QString &key, const QString &moneyFormat, DbError *error) {
    DbError e;
    // The calculation is read first because its lockedReason marks columns read-only below. If it
    // fails, no columns are returned.
    const MonthCalculation calc = monthCalculation(key, &e);
    if (e.isError()) {
        fail(error, e);
        return {};
    }
    WageColumnRequest request;
    request.itemSet = key;
    request.moneyFormat = moneyFormat;
    const char *const fixed[3][2] = {{"F_Code", "员工编码"}, {"F_Name", "员工姓名"}, {"F_Dept", "所属部门"}};
    for (const auto &f : fixed) {
        GridColumn c(QLatin1String(f[0]), QString::fromUtf8(f[1]), 60);
        c.readOnly = true;
        // Only the first two fixed columns are visible. request.fixed holds 0 and then 1 entries
        // when code and name are added, and 2 when the department is added, so the department
        // column is hidden.
        c.visible = request.fixed.size() < 2;
        request.fixed << c;
    }
    // *error is passed straight through. An empty result from an item set without items stays
    // empty, because the loop below has nothing to mark.
    QList<GridColumn> columns = wageItemColumns(request, error);
    // what records feed and formulas work out is not typed over
    for (GridColumn &c : columns) {
        const QString reason = calc.lockedReason(wageSlot(c.field));
        if (reason.isEmpty())
            continue;
        // A locked item becomes read-only, and its tooltip carries the same text lockedReason
        // gives.
        c.readOnly = true;
        c.toolTip = reason;
    }
    return columns;
}

bool saveWageLayout(const QString &itemSet, const QList<GridColumn> &columns, DbError *error, bool captions) {
    // Every column is updated inside one transaction. The first failing update returns before the
    // commit.
    Transaction t(Database::db());
    if (!t.active())
        return fail(error, t.error());
    for (int i = 0; i < columns.size(); ++i) {
        const GridColumn &c = columns.at(i);
        // The grid position i becomes F_order. The fixed columns count too, so with three fixed
        // columns the first item gets F_order 3, and wageItemColumns later reads the items back in
        // the order the grid showed them.
        const QVariantList shape{c.width, c.readOnly ? 1 : 0, c.visible ? 1 : 0, i};
        const Db::Result r =
            captions
                ? Db::exec(QStringLiteral("update Sys_wgcols set F_Width = ?, F_ReadOnly = ?, "
                                          "F_visible = ?, F_order = ?, F_name = ?, F_Alignment = ? "
                                          "where F_tblName = ? and F_code = ?"),
                           shape + QVariantList{itemName(c), qBound(0, c.alignment, 2), itemSet, c.field})
                : Db::exec(QStringLiteral("update Sys_wgcols set F_Width = ?, F_ReadOnly = ?, "
                                          "F_visible = ?, F_order = ? "
                                          "where F_tblName = ? and F_code = ?"),
                           shape + QVariantList{itemSet, c.field});
        if (!r)
            return fail(error, r.error);
    }
    if (!t.commit())
        return fail(error, t.error());
    return true;
}

QMap<QString, Money> instantValues(const MonthCalculation &calc, const QString &code, const QString &field,
                                   const std::function<Money(const QString &)> &value) {
    QMap<QString, Money> out;
    const FormulaSet &formulas = calc.formulas;
    // A field with no slot, or a template without formulas, gives an empty map, and the grid works
    // nothing out.
    if (wageSlot(field) < 0 || formulas.entries().isEmpty())
        return out;
    WageRow row;
    for (int slot = 0; slot < kWageSlots; ++slot)
        row[size_t(slot)] = value(wageSlotCode(slot));
    // The employee's prepared ytd()/taxmonths() values are laid over the row before calculating,
    // as a recalculation does.
    wagemonth::applyPrepared(calc.prepared, calc.preparedSlots, code, &row);
    // The copy is taken after applyPrepared, so only the formula results that differ from the
    // row's cells are reported. A formula slot that holds 100 and works out to 100 again is left
    // out.
    const WageRow before = row;
    formulas.calculate(row);
    for (const FormulaSet::Entry &e : formulas.entries())
        if (row[size_t(e.slot)] != before[size_t(e.slot)])
            out.insert(wageSlotCode(e.slot), row[size_t(e.slot)]);
    return out;
}

bool writeWageRow(const GridRowChange &change, RowRefusal *refusal) {
    // The row as read is the starting point, and the new values are laid over it, so unchanged
    // fields are written back as they were read.
    QVariantMap now = change.asRead;
    for (auto it = change.newValues.cbegin(); it != change.newValues.cend(); ++it) {
        QVariant v = it.value();
        if (isNumericItem(it.key())) {
            // A null or blank numeric cell is stored as a zero amount; any other value must parse
            // as money.
            const std::optional<Money> m = v.isNull() || v.toString().trimmed().isEmpty()
                                               ? std::optional<Money>(Money())
                                               : Money::fromVariant(v);
            // A single bad amount refuses the whole row before any database access, and the
            // refusal text quotes the entered value.
            if (!m || !m->isValid()) {
                if (refusal)
                    refusal->text = QStringLiteral("“%1”不是有效的金额，该行未保存。").arg(v.toString());
                return false;
            }
            v = m->toSqlValue();
        }
        now.insert(it.key(), v);
    }
    const TableDesc &desc = wageRowTable();
    DbError error;
    // The month key comes from the row as read, and it decides both the closure check and the item
    // labels.
    const QString key = change.asRead.value(QStringLiteral("F_Month")).toString();
    if (const DbError closed = wagemonth::refuseIfClosed(key, QStringLiteral("修改工资数据"));
        closed.isError()) {
        Db::setLastError(closed);
        // Only a closed month fills the refusal text. Other errors stay in Db::lastError with an
        // empty refusal, and the window shows that error instead.
        if (refusal && closed.kind == DbError::Closed)
            refusal->text = closed.databaseText;
        return false;
    }
    Transaction t(Database::db());
    if (!t.active()) {
        Db::setLastError(t.error());
        return false;
    }
    // The update goes through only when the stored row still equals the row as read; otherwise the
    // outcome is Changed.
    UpdateOutcome outcome =
        updateRowIfUnchanged(rowFromValues(desc, now), rowFromValues(desc, change.asRead), &error);
    if (outcome == UpdateOutcome::Updated) {
        // the cells changed, each an entry, written with the change
        DbError itemsError;
        // Log entries name items by the labels of the month's own item set, and fall back to the
        // lower-cased field name.
        const QHash<int, QString> labels = wagemonth::itemLabels(readWageItems(key, &itemsError));
        ChangeLog log;
        for (auto it = change.newValues.cbegin(); it != change.newValues.cend(); ++it) {
            const QString field = it.key();
            const QVariant was = change.asRead.value(field), is = now.value(field);
            const int slot = wageSlot(field);
            QString oldText = was.toString(), newText = is.toString();
            if (slot >= 0) {
                // Amounts are compared as Money, so "100" and "100.0000" count as equal and no
                // entry is written. Text fields are compared as strings.
                const Money a = Money::fromVariant(was).value_or(Money()),
                            b = Money::fromVariant(is).value_or(Money());
                if (a == b)
                    continue;
                oldText = prodlist::editText(a, 2);
                newText = prodlist::editText(b, 2);
            } else if (oldText == newText) {
                continue;
            }
            log.add({QStringLiteral("修改"), desc.table(),
                     change.asRead.value(QStringLiteral("F_ID")).toString(),
                     change.asRead.value(QStringLiteral("F_Code")).toString() + QLatin1Char(' ') +
                         change.asRead.value(QStringLiteral("F_Name")).toString(),
                     key, slot >= 0 ? labels.value(slot, field.toLower()) : field, oldText, newText});
        }
        // The log is written only when the item labels were read, and the commit happens only when
        // the log was written. Otherwise the update is rolled back and reported as Failed, so a
        // change is never kept without its log entries.
        bool written = !itemsError.isError() && log.write(&error);
        if (itemsError.isError())
            error = itemsError;
        if (written && !t.commit()) {
            written = false;
            error = t.error();
        }
        if (!written) {
            t.rollback();
            Db::setLastError(error);
            outcome = UpdateOutcome::Failed;
        }
    }
    if (outcome == UpdateOutcome::Changed) {
        // the item changed meanwhile is named as the clerk sees it in the month ("实发工资"), not
        // by its column
        static const QRegularExpression column(QStringLiteral("（(F_gz\\w+)）"),
                                               QRegularExpression::CaseInsensitiveOption);
        // Only the first column code written in fullwidth brackets in the error text is looked up.
        // For example, "（F_gz101）" becomes the name of the month's item with that code, if it has
        // a non-blank name.
        const QRegularExpressionMatch m = column.match(error.databaseText);
        if (m.hasMatch()) {
            DbError ignored;
            // An error while reading the items is ignored, and the text then keeps the code.
            for (const WageItem &item :
                 readWageItems(change.asRead.value(QStringLiteral("F_Month")).toString(), &ignored))
                if (item.code.compare(m.captured(1), Qt::CaseInsensitive) == 0 &&
                    !item.name.trimmed().isEmpty())
                    error.databaseText.replace(m.capturedStart(1), m.capturedLength(1), item.name.trimmed());
            Db::setLastError(error);
        }
    }
    // Only Updated counts as written. Changed, Failed and every other outcome return false.
    return outcome == UpdateOutcome::Updated;
}

QList<QPair<QString, QString>> batchItems(const QString &key, DbError *error) {
    DbError e;
    const MonthCalculation calc = monthCalculation(key, &e);
    if (e.isError()) {
        fail(error, e);
        return {};
    }
    QList<QVariantList> rows;
    const Db::Result r =
        Db::readAll(QStringLiteral("select F_Name, F_code from Sys_wgcols where F_tblName = ? "
                                   "and F_flag = 1 and F_i in (1, 2, 3) "
                                   "order by F_caluOrder, F_ID"),
                    {QStringLiteral("sys")}, &rows);
    QList<QPair<QString, QString>> items;
    if (!r) {
        fail(error, r.error);
        return items;
    }
    // Items with a blank name, and items locked as fed or formula, are left out. The code is
    // lower-cased in the pair and the name is kept as stored.
    for (const QVariantList &row : std::as_const(rows))
        if (!row.value(0).toString().trimmed().isEmpty() &&
            calc.lockedReason(wageSlot(row.value(1).toString().trimmed())).isEmpty())
            items << qMakePair(row.value(0).toString(), row.value(1).toString().trimmed().toLower());
    return items;
}

BatchOutcome batchChange(const QString &key, const QString &code, const QString &expression) {
    BatchOutcome out;
    // A code with no slot, such as a text item, is refused before any transaction starts.
    const int target = wageSlot(code);
    if (target < 0) {
        out.message = QStringLiteral("“%1”不是数值型工资项目，不能成批修改。").arg(code);
        return out;
    }
    Transaction t(Database::db());
    // a recalculation of another workstation comes wholly before or after the change
    if (!t.active() || !t.lockTable(QStringLiteral("wg_salaryREC"))) {
        out.error = t.error();
        out.message = QStringLiteral("操作失败，请检查数据连接...");
        return out;
    }
    DbError error;
    QList<WageItem> items = readWageItems(key, &error);
    // A month without its own item set falls back to the "sys" definitions for labels and for
    // compiling the expression.
    if (error.kind == DbError::None && items.isEmpty())
        items = readWageItems(QStringLiteral("sys"), &error);
    if (error.kind != DbError::None) {
        out.error = error;
        out.message = QStringLiteral("操作失败，请检查数据连接...");
        return out;
    }
    if (!monthExists(key)) {
        out.message = QStringLiteral("%1年%2月的工资表不存在。").arg(key.left(4), key.mid(4, 2));
        return out;
    }
    if (const DbError closed = wagemonth::refuseIfClosed(key, QStringLiteral("成批修改工资数据"));
        closed.isError()) {
        // A closed month only gets its message. Any other error is reported as a database failure.
        if (closed.kind == DbError::Closed) {
            out.message = closed.databaseText;
        } else {
            out.error = closed;
            out.message = QStringLiteral("操作失败，请检查数据连接...");
        }
        return out;
    }
    QString label = wageSlotCode(target);
    // The label defaults to the slot code and is replaced by the label of an item whose code
    // matches exactly; the comparison is case-sensitive.
    for (const WageItem &item : std::as_const(items))
        if (item.code == label)
            label = item.label();
    const MonthCalculation calc = monthCalculation(key, &error);
    if (error.isError()) {
        out.error = error;
        out.message = QStringLiteral("操作失败，请检查数据连接...");
        return out;
    }
    // A fed item is refused with the name of its records window. A formula item is refused next
    // with a pointer to its formula.
    if (calc.fed.contains(target)) {
        out.message = QStringLiteral("%1的数额由“工资管理 → %2”中本期的记录合计得出，不能成批修改；"
                                     "请修改那里的记录，再刷新重新计算。工资数据未作修改。")
                          .arg(label, calc.fed.value(target));
        return out;
    }
    if (!calc.lockedReason(target).isEmpty()) {
        out.message =
            QStringLiteral("%1按公式计算，不能成批修改；请在“工资项目”中修改它的公式。工资数据未作修改。")
                .arg(label);
        return out;
    }
    // The expression is compiled against the same items and tax settings as the formulas, and any
    // fault text becomes part of the message.
    const Formula formula = Formula::compile(expression, items, calc.settings);
    if (!formula.isValid()) {
        out.message = QStringLiteral("%1的修改公式%2，工资数据未作修改。").arg(label, formula.fault().text);
        return out;
    }

    // what the change and the formulas read through ytd() and taxmonths()
    QVector<int> preparedSlots = calc.formulas.preparedSlots();
    for (int slot : formula.prepared())
        if (!preparedSlots.contains(slot))
            preparedSlots << slot;
    wagemonth::PreparedValues prepared;
    if (!wagemonth::readPrepared(key, preparedSlots, &prepared, &error)) {
        out.error = error;
        out.message = QStringLiteral("操作失败，请检查数据连接...");
        return out;
    }
    QStringList columns;
    // Every slot column is selected after F_ID, F_Code and F_Name, which is why slot values are
    // read at index slot + 3 below.
    for (int slot = 0; slot < kWageSlots; ++slot)
        columns << wageSlotCode(slot);
    QList<QVariantList> rows;
    Db::Result r = Db::readAll(
        QStringLiteral("select F_ID, F_Code, F_Name, %1 from wg_salaryREC where F_Month = ? order by F_ID")
            .arg(columns.join(QLatin1Char(','))),
        {key}, &rows);
    if (!r) {
        out.error = r.error;
        out.message = QStringLiteral("操作失败，请检查数据连接...");
        return out;
    }
    // the item changed and the formula items that follow from it
    QList<int> written{target};
    for (const FormulaSet::Entry &e : calc.formulas.entries())
        if (!written.contains(e.slot))
            written << e.slot;
    std::sort(written.begin(), written.end());
    wagemonth::RowWriter writer(written);
    ChangeLog log; // one entry per cell changed
    const QHash<int, QString> labels = wagemonth::itemLabels(items);
    for (const QVariantList &stored : std::as_const(rows)) {
        WageRow row;
        for (int slot = 0; slot < kWageSlots; ++slot)
            row[size_t(slot)] = Money::fromVariant(stored.value(slot + 3)).value_or(Money());
        // The copy is taken before the prepared values are applied, so the log compares the
        // written columns with what was stored.
        const WageRow before = row;
        wagemonth::applyPrepared(prepared, preparedSlots, stored.value(1).toString(), &row);
        Money value;
        if (formula.evaluate(row, &value) != FormulaError::None) {
            // A row whose expression fails to evaluate is counted and left as stored; the other
            // rows are still written.
            ++out.failedRows;
            continue;
        }
        // A row that already holds the result is neither written, logged nor counted. For example,
        // a target holding 500 whose expression gives 500 is skipped.
        if (value == row[size_t(target)])
            continue;
        row[size_t(target)] = value;
        // The formulas run again after the target is set, so formula items that depend on it
        // follow the new value.
        calc.formulas.calculate(row);
        wagemonth::logWageRow(&log, QStringLiteral("批量修改"), key, stored.value(0),
                              stored.value(1).toString(), stored.value(2).toString(), before, row, written,
                              labels, true);
        if (!writer.add(stored.value(0), row, &error)) {
            out.error = error;
            out.message = QStringLiteral("操作失败，请检查数据连接...");
            return out;
        }
        ++out.rows;
    }
    // Pending rows are flushed first, then the log is written. Either failure returns before the
    // commit.
    if (!writer.flush(&error) || !log.write(&error)) {
        out.error = error;
        out.message = QStringLiteral("操作失败，请检查数据连接...");
        return out;
    }
    if (!t.commit()) {
        out.error = t.error();
        out.message = QStringLiteral("操作失败，请检查数据连接...");
        return out;
    }
    // ok is set only after the commit; rows counts the rows that actually changed.
    out.ok = true;
    return out;
}

bool deleteMonth(const QString &key, DbError *error) {
    Transaction t(Database::db());
    if (!t.active())
        return fail(error, t.error());
    // The closure check runs inside the transaction, before anything is logged or deleted.
    if (const DbError closed = wagemonth::refuseIfClosed(key, QStringLiteral("删除")); closed.isError())
        return fail(error, closed);
    const Db::Lookup rows =
        Db::lookup(QStringLiteral("select count(*) from wg_salaryREC where F_Month = ?"), {key});
    if (rows.failed())
        return fail(error, rows.error);
    ChangeLog log;
    // The month's row count is logged as the old value, with an empty new value.
    log.add({QStringLiteral("删除"), QStringLiteral("wg_Month"), key, wagemonth::monthTitle(key), key,
             QStringLiteral("工资行数"), rows.value.toString(), QString()});
    // The log entry is written before the deletes, and the commit covers both.
    if (DbError logged; !log.write(&logged))
        return fail(error, logged);
    // The wage rows, the month header and the month's own item set are deleted by the same key.
    // The first failure returns before the commit.
    for (const QString &sql : {QStringLiteral("delete from wg_salaryREC where F_Month = ?"),
                               QStringLiteral("delete from wg_Month where F_TableName = ?"),
                               QStringLiteral("delete from Sys_wgcols where F_tblName = ?")}) {
        const Db::Result r = Db::exec(sql, {key});
        if (!r)
            return fail(error, r.error);
    }
    if (!t.commit())
        return fail(error, t.error());
    return true;
}

bool deleteWageRow(qint64 id, DbError *error) {
    const Db::Lookup month =
        Db::lookup(QStringLiteral("select F_Month from wg_salaryREC where F_ID = ?"), {id});
    if (month.failed())
        return fail(error, month.error);
    // The closure is checked only when the row was found. A missing row skips the check, the
    // delete removes nothing, and the function returns true.
    if (month.found())
        if (const DbError closed =
                wagemonth::refuseIfClosed(month.value.toString(), QStringLiteral("删除人员"));
            closed.isError())
            return fail(error, closed);
    // This delete runs without a transaction.
    const Db::Result r = Db::exec(QStringLiteral("delete from wg_salaryREC where F_ID = ?"), {id});
    if (!r)
        return fail(error, r.error);
    return true;
}

bool monthExists(const QString &key) {
    // A month exists when wg_Month has a row whose F_TableName equals the key.
    return Db::lookup(QStringLiteral("select F_ID from wg_Month where F_TableName = ?"), {key}).found();
}

} // namespace monthwage
