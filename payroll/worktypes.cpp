/*
 * Checks, converts and reads T_GZtype rows for the editor and for time-rate records. checkForSave
 * is the gate before a save. It refuses in a fixed order (blank name, duplicate name, then the
 * price checks) and, on success, carries the parsed price in Check so recordOf writes it without
 * parsing again. formOf turns a stored row back into editor texts. find, names, loadRecord and
 * saveRecord are thin wrappers over the database helpers.
 */
#include "worktypes.h"

#include "payrolltables.h"
#include "recordlistquery.h"

namespace worktype {

namespace {

// A refusal is simply a Check with a non-empty message, since ok() tests only the message;
// dbFailed stays false here.
Check refuse(const QString &message, Field field) {
    Check c;
    c.message = message;
    c.field = field;
    return c;
}

} // namespace

Check checkForSave(const Form &form, qint64 editingId) {
    const QString name = form.name.trimmed();
    if (name.isEmpty())
        return refuse(QStringLiteral("当前工种名称不能为空！"), Field::Name);
    // The look-up uses the trimmed name, so " Welder " and "Welder" collide.
    QList<QVariantList> rows;
    const Db::Result r =
        Db::readAll(QStringLiteral("select F_ID from T_GZtype where F_name = ?"), {name}, &rows);
    if (!r.ok) {
        Check c = refuse(QStringLiteral("读取工种资料失败，请检查数据连接！"), Field::Name);
        c.dbFailed = true;
        c.error = r.error;
        return c;
    }
    // Any match whose F_ID differs from editingId is a duplicate. For example, editing id 7 passes
    // when the only match is row 7, and fails when row 9 also matches.
    for (const QVariantList &row : std::as_const(rows))
        if (row.value(0).toLongLong() != editingId)
            return refuse(QStringLiteral("工种重复，请重新输入！"), Field::Name);

    Check c;
    // Price checks run only after the name passed, so just one refusal is reported at a time.
    if (form.priceText.trimmed().isEmpty())
        return refuse(QStringLiteral("计时单价不能为空，请输入！"), Field::Price);
    const std::optional<Money> price = Money::parse(form.priceText);
    if (!price)
        return refuse(QStringLiteral("计时单价必须是数字，请重新输入！"), Field::Price);
    // A price equal to Money() passes and only smaller values are refused; at the top,
    // prodlist::amountLimit() itself is already refused.
    if (*price < Money())
        return refuse(QStringLiteral("计时单价不能为负数，请重新输入！"), Field::Price);
    if (*price >= prodlist::amountLimit())
        return refuse(QStringLiteral("计时单价超出范围，请重新输入！"), Field::Price);
    c.price = *price;
    return c;
}

TableRow recordOf(const Form &form, const Check &check) {
    TableRow r(workTypeTable());
    r.set(QStringLiteral("F_name"), form.name.trimmed());
    r.set(QStringLiteral("F_price"), check.price.toSqlValue());
    r.set(QStringLiteral("F_unit"), form.unit.trimmed());
    r.set(QStringLiteral("F_memo1"), form.memo);
    return r;
}

Form formOf(const TableRow &r, int minDecimals) {
    Form f;
    f.name = r.text(QStringLiteral("F_name"));
    // A stored price that cannot be read as Money shows as Money()'s text instead of failing the
    // load.
    f.priceText = prodlist::editText(Money::fromVariant(r.value(QStringLiteral("F_price"))).value_or(Money()),
                                     minDecimals);
    f.unit = r.text(QStringLiteral("F_unit"));
    f.memo = r.text(QStringLiteral("F_memo1"));
    return f;
}

Db::Lookup::Status find(const QString &name, WorkType *out) {
    QList<QVariantList> rows;
    // When several rows share the name, the lowest F_ID wins.
    if (!Db::readAll(QStringLiteral("select F_name, F_unit, F_price from T_GZtype where F_name = ? "
                                    "order by F_ID limit 1"),
                     {name.trimmed()}, &rows)
             .ok)
        return Db::Lookup::Failed;
    if (rows.isEmpty())
        return Db::Lookup::NoRow;
    const QVariantList &row = rows.first();
    *out = WorkType{row.value(0).toString(), row.value(1).toString(),
                    Money::fromVariant(row.value(2)).value_or(Money())};
    return Db::Lookup::Found;
}

QStringList names(bool *ok) {
    QList<QVariantList> rows;
    // The list is built from rows either way, so callers must look at *ok to tell a failed read
    // from a table with no work types.
    const bool read = Db::readAll(QStringLiteral("select F_name from T_GZtype order by F_ID"), {}, &rows).ok;
    if (ok)
        *ok = read;
    QStringList out;
    for (const QVariantList &row : std::as_const(rows))
        out << row.value(0).toString();
    return out;
}

bool loadRecord(qint64 id, TableRow *record) {
    return loadRow(workTypeTable(), id, record);
}

qint64 saveRecord(const TableRow &record, const TableRow &asRead) {
    return saveRow(record, asRead);
}

} // namespace worktype
