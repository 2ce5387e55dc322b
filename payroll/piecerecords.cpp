/*
 * Implements the rules for piece-rate records (wg_ShengChanRec) against the process register
 * (wg_WorkingProduct): the list description, process look-ups, the check-and-complete step before
 * saving, conversion between a Form and a table row, loading, saving, and bulk repricing. For the
 * editor, checkForSave validates and fills a Form and returns a Check holding the parsed numbers.
 * recordOf turns the two into the row that saveRecord writes against the row as read.
 * repriceListed works in its own transaction with the record table locked, writes only rows whose
 * price differs, and logs each change before it commits.
 */
#include "piecerecords.h"

#include "payrolltables.h"
#include "wagemonth.h"

#include "core/changelog.h"
#include "core/database.h"
#include "core/datetickedit.h"
#include "core/emptydate.h"
#include "core/transaction.h"

#include <QSqlError>
#include <QSqlQuery>

namespace piece {

namespace {

using prodlist::Column;
using prodlist::NumberKind;

// The first row of a read, or how the read went.
Db::Lookup::Status firstRow(const QString &sql, const QVariantList &binds, QVariantList *row) {
    QList<QVariantList> rows;
    const Db::Result r = Db::readAll(sql, binds, &rows);
    // A failed read is reported as Failed so that callers can tell a connection problem from a
    // code that simply has no row (NoRow).
    if (!r.ok)
        return Db::Lookup::Failed;
    if (rows.isEmpty())
        return Db::Lookup::NoRow;
    *row = rows.first();
    return Db::Lookup::Found;
}

// The order of these columns is the index order processOf reads (0 key through 7 price), so the
// two must change together.
const char *const kProcessColumns = "F_ID, F_gxCode, F_Name, F_GoodName, F_type, F_spec, F_unit, F_Price";

Process processOf(const QVariantList &row) {
    Process p;
    p.id = row.value(0).toLongLong();
    p.gxCode = row.value(1).toString();
    p.name = row.value(2).toString();
    p.goodName = row.value(3).toString();
    p.type = row.value(4).toString();
    p.guige = row.value(5).toString();
    p.unit = row.value(6).toString();
    // A price that cannot be read as Money becomes a default Money instead of failing the look-up.
    p.price = Money::fromVariant(row.value(7)).value_or(Money());
    return p;
}

Db::Lookup::Status findProcess(const QString &condition, const QVariant &value, Process *out) {
    QVariantList row;
    const Db::Lookup::Status s =
        firstRow(QStringLiteral("select %1 from wg_WorkingProduct where %2 order by F_Code, F_ID limit 1")
                     .arg(QLatin1String(kProcessColumns), condition),
                 {value}, &row);
    if (s == Db::Lookup::Found)
        *out = processOf(row);
    return s;
}

Check refuse(const QString &message, Field field) {
    Check c;
    c.message = message;
    c.field = field;
    return c;
}

Check lookupFailed(Field field) {
    Check c = refuse(QStringLiteral("读取资料失败，请检查数据连接！"), field);
    // The error is taken from Db::lastError right after the failed read, so the message is only
    // the headline and error holds the cause.
    c.dbFailed = true;
    c.error = Db::lastError();
    return c;
}

// A typed number: *out, or the refusal naming the field.
QString parseNumber(const QString &text, const QString &label, Money *out) {
    // The blank test comes before parsing so a blank field gets the "cannot be empty" text rather
    // than "must be a number". On any refusal *out is left untouched, and an empty return means
    // success.
    if (text.trimmed().isEmpty())
        return QStringLiteral("%1不能为空，请输入！").arg(label);
    const std::optional<Money> m = Money::parse(text);
    if (!m)
        return QStringLiteral("%1必须是数字，请重新输入！").arg(label);
    *out = *m;
    return QString();
}

QString dateText(const QDate &d) {
    return d.toString(QLatin1String(EmptyDate::kFormat));
}

} // namespace

const prodlist::ProdListDesc &listDesc() {
    // The lambda runs once, on the first call, and every later call returns the same object.
    static const prodlist::ProdListDesc desc = [] {
        prodlist::ProdListDesc d;
        d.table = &pieceRecordTable();
        d.dateColumn = QStringLiteral("F_DateTime");
        d.empCodeColumn = QStringLiteral("F_EmpCode");
        d.deptColumn = QStringLiteral("F_Dept");
        // titles are the table description's captions
        d.columns = {
            {QStringLiteral("F_DateTime"), {}, 78, NumberKind::None},
            {QStringLiteral("F_ShengChanCode"), {}, 80, NumberKind::None},
            {QStringLiteral("F_EmpCode"), {}, 62, NumberKind::None},
            {QStringLiteral("F_EmpName"), {}, 62, NumberKind::None},
            {QStringLiteral("F_Dept"), {}, 70, NumberKind::None},
            {QStringLiteral("F_gxCode"), {}, 62, NumberKind::None},
            {QStringLiteral("F_Name"), {}, 80, NumberKind::None},
            {QStringLiteral("F_goodName"), {}, 80, NumberKind::None},
            {QStringLiteral("F_type"), {}, 62, NumberKind::None},
            {QStringLiteral("F_spec"), {}, 62, NumberKind::None},
            {QStringLiteral("F_unit"), {}, 40, NumberKind::None},
            {QStringLiteral("F_Amount"), {}, 60, NumberKind::Amount},
            {QStringLiteral("F_Price"), {}, 62, NumberKind::Price},
            {QStringLiteral("F_TotalPrice"), {}, 72, NumberKind::Total},
            {QStringLiteral("F_EditDate"), {}, 78, NumberKind::None},
            {QStringLiteral("F_Mem"), {}, 120, NumberKind::None},
        };
        using M = SqlPart::Match;
        // The order number matches as a prefix, and every other query kind matches anywhere in the
        // column.
        d.queryKinds = {
            {QStringLiteral("生产单号"), QStringLiteral("F_ShengChanCode"), M::StartsWith},
            {QStringLiteral("工序编号"), QStringLiteral("F_gxCode"), M::Contains},
            {QStringLiteral("产品规格"), QStringLiteral("F_spec"), M::Contains},
            {QStringLiteral("产品名称"), QStringLiteral("F_goodName"), M::Contains},
            {QStringLiteral("员工姓名"), QStringLiteral("F_EmpName"), M::Contains},
            {QStringLiteral("备    注"), QStringLiteral("F_Mem"), M::Contains},
        };
        d.sideKinds = {
            {QStringLiteral("员工姓名"), QStringLiteral("员工姓名"), QStringLiteral("F_EmpName"), true},
            {QStringLiteral("部    门"), QStringLiteral("班    组"), QStringLiteral("F_Dept"), false},
            {QStringLiteral("工序名称"), QStringLiteral("工序名称"), QStringLiteral("F_Name"), false},
            {QStringLiteral("产品名称"), QStringLiteral("产品名称"), QStringLiteral("F_goodName"), false},
            {QStringLiteral("产品类型"), QStringLiteral("产品类型"), QStringLiteral("F_type"), false},
        };
        d.caption = QStringLiteral("员工生产计件管理");
        d.objectName = QStringLiteral("FrmSCJJcountGl");
        d.layoutKey = QStringLiteral("scjjcountgl");
        d.countCaption = QStringLiteral("计件记录：");
        d.reportTemplate = QStringLiteral("frSCJJcountGL");
        d.exportName = QStringLiteral("员工生产计件统计列表");
        return d;
    }();
    return desc;
}

Db::Lookup::Status findProcessByCode(const QString &gxCode, Process *out) {
    // The code is trimmed before binding, so a typed code with surrounding spaces still matches.
    return findProcess(QStringLiteral("F_gxCode = ?"), gxCode.trimmed(), out);
}

Db::Lookup::Status findProcessById(qint64 id, Process *out) {
    return findProcess(QStringLiteral("F_ID = ?"), id, out);
}

Check checkForSave(Form *f) {
    const QDate lo = TDateTickEdit::minimumDate();
    const QDate hi = TDateTickEdit::maximumDate();
    // A null or otherwise invalid date is refused as well as one outside the date editor's own
    // range.
    if (!f->date.isValid() || f->date < lo || f->date > hi)
        return refuse(
            QStringLiteral("生产日期必须在%1至%2之间，请重新输入！").arg(dateText(lo), dateText(hi)),
            Field::Date);

    // the employee: a code must be one of the register; its current department is written
    f->empCode = f->empCode.trimmed();
    // Trimming is done in place so the caller gets the cleaned form back, and the editor can show
    // it.
    f->empName = f->empName.trimmed();
    // A name alone without a code is accepted, and the department is then kept as the form holds
    // it.
    if (f->empCode.isEmpty() && f->empName.isEmpty())
        return refuse(QStringLiteral("员工姓名不能为空，请输入！"), Field::Employee);
    if (!f->empCode.isEmpty()) {
        Employee e;
        const Db::Lookup::Status s = findEmployee(f->empCode, &e);
        if (s == Db::Lookup::Failed)
            return lookupFailed(Field::Employee);
        if (s == Db::Lookup::NoRow)
            return refuse(
                QStringLiteral("员工工号“%1”在员工档案中不存在，请重新输入或选择员工！").arg(f->empCode),
                Field::Employee);
        // A typed name wins over the register's name, but a known code always replaces the
        // department with the register's current one.
        if (f->empName.isEmpty())
            f->empName = e.name.trimmed();
        f->dept = e.dept.trimmed();
    }

    // the process: a blank name is looked up by the code as Enter does
    f->gxCode = f->gxCode.trimmed();
    f->processName = f->processName.trimmed();
    // When a process name is present, nothing is looked up: the code, product, price and processId
    // stay as the form holds them.
    if (f->processName.isEmpty()) {
        if (f->gxCode.isEmpty())
            return refuse(QStringLiteral("工序名称不能为空，请输入！"), Field::Process);
        Process p;
        const Db::Lookup::Status s = findProcessByCode(f->gxCode, &p);
        if (s == Db::Lookup::Failed)
            return lookupFailed(Field::Process);
        if (s == Db::Lookup::NoRow)
            return refuse(QStringLiteral("工序编码“%1”不存在，请重新输入或选择工序！").arg(f->gxCode),
                          Field::Process);
        f->processId = p.id;
        f->gxCode = p.gxCode.trimmed();
        f->processName = p.name.trimmed();
        f->goodName = p.goodName.trimmed();
        f->type = p.type.trimmed();
        f->guige = p.guige.trimmed();
        f->unit = p.unit.trimmed();
        // The register price is turned back into text so that it passes through the same parse and
        // sign checks as a typed price.
        f->priceText = editText(p.price, 0);
    }

    Check c;
    QString why = parseNumber(f->priceText, QStringLiteral("单价"), &c.price);
    if (!why.isEmpty())
        return refuse(why, Field::Price);
    if (c.price < Money())
        return refuse(QStringLiteral("单价不能为负数，请重新输入！"), Field::Price);
    // The quantity has no sign check, so a negative correction passes.
    why = parseNumber(f->quantityText, QStringLiteral("数量"), &c.quantity);
    if (!why.isEmpty())
        return refuse(why, Field::Quantity);
    // For example, quantity 12.5 and price 0.80 give an amount of 10.00, which is then compared by
    // absolute value with amountLimit. An invalid result is refused too, and the refusal points at
    // the quantity field.
    c.amount = amountOf(c.quantity, c.price);
    if (!c.amount.isValid() || c.amount.abs() >= amountLimit())
        return refuse(QStringLiteral("计件金额超出范围，请检查数量和单价！"), Field::Quantity);
    // The message is left empty here, so ok() is true and the caller can use the parsed numbers.
    return c;
}

TableRow recordOf(const Form &f, const Check &c, const QDate &editDate) {
    TableRow r(pieceRecordTable());
    r.set(QStringLiteral("F_DateTime"), f.date);
    // Texts are trimmed again so a form that did not pass through checkForSave is still written
    // trimmed. The memo is written exactly as typed.
    r.set(QStringLiteral("F_ShengChanCode"), f.orderNo.trimmed());
    r.set(QStringLiteral("F_EmpCode"), f.empCode.trimmed());
    r.set(QStringLiteral("F_EmpName"), f.empName.trimmed());
    r.set(QStringLiteral("F_Dept"), f.dept.trimmed());
    r.set(QStringLiteral("F_gxID"), f.processId);
    r.set(QStringLiteral("F_gxCode"), f.gxCode.trimmed());
    r.set(QStringLiteral("F_Name"), f.processName.trimmed());
    r.set(QStringLiteral("F_goodName"), f.goodName.trimmed());
    r.set(QStringLiteral("F_type"), f.type.trimmed());
    r.set(QStringLiteral("F_spec"), f.guige.trimmed());
    r.set(QStringLiteral("F_unit"), f.unit.trimmed());
    // bound as exact decimal text; within amountLimit() the embedded file stores each
    // four-place value exactly
    r.set(QStringLiteral("F_Amount"), c.quantity.toSqlValue());
    r.set(QStringLiteral("F_Price"), c.price.toSqlValue());
    r.set(QStringLiteral("F_TotalPrice"), c.amount.toSqlValue());
    r.set(QStringLiteral("F_EditDate"), editDate);
    r.set(QStringLiteral("F_Mem"), f.memo);
    return r;
}

// Stored numbers that cannot be read are shown as zero, with the decimals the editor asks for.
Form formOf(const TableRow &r, int priceDecimals, int quantityDecimals) {
    Form f;
    f.date = r.date(QStringLiteral("F_DateTime"));
    f.orderNo = r.text(QStringLiteral("F_ShengChanCode"));
    f.empCode = r.text(QStringLiteral("F_EmpCode"));
    f.empName = r.text(QStringLiteral("F_EmpName"));
    f.dept = r.text(QStringLiteral("F_Dept"));
    f.processId = r.integer(QStringLiteral("F_gxID"));
    f.gxCode = r.text(QStringLiteral("F_gxCode"));
    f.processName = r.text(QStringLiteral("F_Name"));
    f.goodName = r.text(QStringLiteral("F_goodName"));
    f.type = r.text(QStringLiteral("F_type"));
    f.guige = r.text(QStringLiteral("F_spec"));
    f.unit = r.text(QStringLiteral("F_unit"));
    f.priceText =
        editText(Money::fromVariant(r.value(QStringLiteral("F_Price"))).value_or(Money()), priceDecimals);
    f.quantityText =
        editText(Money::fromVariant(r.value(QStringLiteral("F_Amount"))).value_or(Money()), quantityDecimals);
    f.memo = r.text(QStringLiteral("F_Mem"));
    return f;
}

bool loadRecord(qint64 id, TableRow *record) {
    return loadRow(pieceRecordTable(), id, record);
}

qint64 saveRecord(const TableRow &record, const TableRow &asRead) {
    // The record's date column and the change caption are passed along with the row as read, which
    // saveDatedRow uses for its stale-save comparison.
    return wagemonth::saveDatedRow(record, asRead, QStringLiteral("F_DateTime"),
                                   QStringLiteral("保存计件记录"));
}

RepriceResult repriceListed(const SqlPart &list) {
    RepriceResult result;
    Transaction t(Database::db());
    // the list and its prices are read and written while no other workstation changes records
    if (!t.active() || !t.lockTable(pieceRecordTable().table())) {
        result.error = t.error();
        return result;
    }
    QList<QVariantList> rows;
    const Db::Result read =
        Db::readAll(QStringLiteral("select r.F_ID, r.F_Amount, r.F_Price, "
                                   "(select p.F_Price from wg_WorkingProduct p where p.F_gxCode = r.F_gxCode "
                                   "and p.F_GoodName = r.F_goodName order by p.F_ID limit 1), r.F_DateTime, "
                                   "r.F_TotalPrice, r.F_EmpCode, r.F_EmpName "
                                   "from (%1) r")
                        .arg(list.sql),
                    list.binds, &rows);
    if (!read.ok) {
        result.error = read.error;
        return result;
    }
    // nothing is repriced while one of the records lies in a closed month's period
    QList<QDate> days;
    for (const QVariantList &row : std::as_const(rows))
        days << QDate::fromString(row.value(4).toString().left(10), Qt::ISODate);
    // A single record in a closed period refuses the whole list before any write.
    if (const DbError closed = wagemonth::refuseIfInClosedPeriod(days, QStringLiteral("重新取价"));
        closed.isError()) {
        result.error = closed;
        return result;
    }
    // listed counts every row read, including rows that end up missing, unchanged or out of range.
    result.listed = rows.size();
    const QString sql =
        QStringLiteral("update wg_ShengChanRec set F_Price = ?, F_TotalPrice = ? where F_ID = ?");
    QSqlQuery update(Database::db());
    // The statement is prepared once and rebound for each row.
    if (!update.prepare(sql)) {
        result.error = DbError::fromSql(update.lastError(), sql);
        Db::setLastError(result.error);
        return result;
    }
    ChangeLog log; // one entry per record repriced, in the transaction of the change
    for (const QVariantList &row : std::as_const(rows)) {
        // A NULL current price means no process matched the code and product.
        if (row.value(3).isNull()) {
            ++result.missing;
            continue;
        }
        const Money price = Money::fromVariant(row.value(3)).value_or(Money());
        // Rows whose price already equals the current one are neither written nor counted. A
        // stored price that cannot be read never compares equal, so that row is repriced.
        if (Money::fromVariant(row.value(2)) == price)
            continue;
        // For example, quantity 20 with the price going from 0.50 to 0.60 gives a new amount of
        // 12.00.
        const Money amount = amountOf(Money::fromVariant(row.value(1)).value_or(Money()), price);
        if (!amount.isValid() || amount.abs() >= amountLimit()) {
            ++result.outOfRange;
            continue;
        }
        update.bindValue(0, price.toSqlValue());
        update.bindValue(1, amount.toSqlValue());
        update.bindValue(2, row.value(0));
        if (!update.exec()) {
            result.error = DbError::fromSql(update.lastError(), sql);
            Db::setLastError(result.error);
            // changed is reset because the transaction is left uncommitted, so no row counts as
            // written.
            result.changed = 0;
            return result;
        }
        // Each log entry records the old price and total beside the new price and amount, to two
        // decimals. It is keyed by the record's F_ID and described by the employee code and name.
        const QString shownPrice = editText(Money::fromVariant(row.value(2)).value_or(Money()), 2);
        log.add({QStringLiteral("重新取价"), pieceRecordTable().table(), row.value(0).toString(),
                 (row.value(6).toString().trimmed() + QLatin1Char(' ') + row.value(7).toString().trimmed())
                     .trimmed(),
                 QString(), QStringLiteral("单价、金额"),
                 shownPrice + QStringLiteral("；") +
                     editText(Money::fromVariant(row.value(5)).value_or(Money()), 2),
                 editText(price, 2) + QStringLiteral("；") + editText(amount, 2)});
        ++result.changed;
    }
    // The log is written inside the same transaction before the commit, so a log failure leaves
    // the price changes uncommitted as well.
    if (!log.write(&result.error)) {
        Db::setLastError(result.error);
        result.changed = 0;
        return result;
    }
    if (!t.commit()) {
        result.error = t.error();
        result.changed = 0;
        return result;
    }
    // ok is set only after a successful commit.
    result.ok = true;
    return result;
}

} // namespace piece
