/*
 * Keeps the processes of wg_WorkingProduct: checks, adds, edits and deletes one process, copies a
 * whole product's processes under a new product name, and appends a picked process to a product
 * for the process assistant. Every write opens a Transaction on Database::db() and succeeds only
 * when the commit does. Rows are read into a name-to-value map and turned into Process through
 * Process::fromValues. Editor checks go through checkProcess before anything is written. Refusals
 * return as Refusal values, and database failures are left in Db::lastError() for the caller.
 */
#include "productstore.h"

#include "payrolltables.h"
#include "productquery.h"

#include "core/database.h"
#include "core/dbaccess.h"
#include "core/messages.h"
#include "core/sqldialect.h"
#include "core/tabledesc.h"
#include "core/transaction.h"

namespace goods {

namespace {

// Looks the name up in a linear scan without regard to case, so "f_name" finds a key "F_Name";
// when keys differ only by case, the first in the map's key order wins.
QVariant field(const QVariantMap &values, const QString &name) {
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    // An absent field gives an invalid QVariant, whose toString() is empty, so missing columns
    // leave fromValues' texts blank.
    return QVariant();
}

// The columns the editor writes, as a described row (F_Price aside: it is bound as Money).
TableRow textRow(const Process &p) {
    // The key is the process's own id; updateProcess replaces it with the id of the row as it was
    // read.
    TableRow row(processTable());
    row.setKey(p.id);
    row.set(QStringLiteral("F_Code"), p.composedCode());
    row.set(QStringLiteral("F_Name"), p.name);
    row.set(QStringLiteral("F_GoodName"), p.goodName);
    row.set(QStringLiteral("F_gxCode"), p.gxCode);
    row.set(QStringLiteral("F_spec"), p.guige);
    row.set(QStringLiteral("F_type"), p.type);
    row.set(QStringLiteral("F_unit"), p.unit);
    row.set(QStringLiteral("F_Mem"), p.mem);
    row.set(QStringLiteral("F_UseFlag"), p.stopped);
    return row;
}

// The ten placeholders must stay in the order insertBinds gives its values.
const QString kInsert = QStringLiteral(
    "insert into wg_WorkingProduct(F_Code,F_Name,F_GoodName,F_gxCode,F_spec,F_type,F_unit,F_Price,F_Mem,"
    "F_UseFlag) values(?,?,?,?,?,?,?,?,?,?)");

// F_Code is composed from the product name and the code, so goodName "A" with gxCode "01" binds
// "A01"; the flag is bound as 1 or 0.
QVariantList insertBinds(const Process &p) {
    return {p.composedCode(), p.name, p.goodName,           p.gxCode, p.guige,
            p.type,           p.unit, p.price.toSqlValue(), p.mem,    p.stopped ? 1 : 0};
}

// The process as a row of the copy's refusal: its code and name.
QString rowLabel(const Process &p) {
    // Trimming also drops the space when one part is blank: gxCode "01" with an empty name labels
    // the row "01" in quotes, and both blank gives the placeholder text.
    const QString label = (p.gxCode + QLatin1Char(' ') + p.name).trimmed();
    return label.isEmpty() ? QStringLiteral("（空行）") : QStringLiteral("“%1”").arg(label);
}

// row counts from 0 while the message shows it from 1, so the copy's first row reads as row 1;
// r.row keeps the 0-based index for the window.
Refusal rowRefusal(int row, const Process &p, const QString &why, int kind = MsgWarning) {
    Refusal r;
    r.text = QStringLiteral("第 %1 行工序%2：%3\n没有复制任何工序。").arg(row + 1).arg(rowLabel(p), why);
    r.kind = kind;
    r.field = Field::Row;
    r.row = row;
    return r;
}

// Commits t; on failure the reason is left in Db::lastError().
bool commit(Transaction &t) {
    if (t.commit())
        return true;
    // The transaction's error is copied into Db::lastError() so callers read every failure from
    // one place.
    Db::setLastError(t.error());
    return false;
}

Refusal refusal(const QString &text, int kind, Field field) {
    Refusal r;
    r.text = text;
    r.kind = kind;
    r.field = field;
    return r;
}

} // namespace

// id, price and stopped are copied unchanged; only the seven texts are trimmed.
Process Process::trimmed() const {
    Process p = *this;
    for (QString *s : {&p.gxCode, &p.name, &p.goodName, &p.guige, &p.type, &p.unit, &p.mem})
        *s = s->trimmed();
    return p;
}

Process Process::fromValues(const QVariantMap &values) {
    Process p;
    const QVariant id = field(values, QStringLiteral("F_ID"));
    // A missing or null F_ID gives -1, the same as a process never stored.
    p.id = id.isValid() && !id.isNull() ? id.toLongLong() : -1;
    p.gxCode = field(values, QStringLiteral("F_gxCode")).toString();
    p.name = field(values, QStringLiteral("F_Name")).toString();
    p.goodName = field(values, QStringLiteral("F_GoodName")).toString();
    p.guige = field(values, QStringLiteral("F_spec")).toString();
    p.type = field(values, QStringLiteral("F_type")).toString();
    p.unit = field(values, QStringLiteral("F_unit")).toString();
    // A price that Money::fromVariant cannot read becomes Money() rather than an invalid amount.
    p.price = Money::fromVariant(field(values, QStringLiteral("F_Price"))).value_or(Money());
    p.mem = field(values, QStringLiteral("F_Mem")).toString();
    // F_UseFlag is read through the yes/no column conversion, so it does not depend on how the
    // database stores the flag.
    p.stopped = TableDesc::rowValue(ColumnType::YesNo, field(values, QStringLiteral("F_UseFlag"))).toBool();
    return p;
}

bool loadProcess(qint64 id, Process *process) {
    QList<QVariantList> rows;
    QStringList fields;
    const Db::Result r =
        Db::readAll(QStringLiteral("select * from wg_WorkingProduct where F_ID = ?"), {id}, &rows, &fields);
    // A failed read and an absent row both return false; appendPicked tells them apart by whether
    // Db::lastError() holds an error.
    if (!r.ok || rows.isEmpty())
        return false;
    // Field names are paired with the first row's values by position; further rows are ignored.
    QVariantMap values;
    for (int i = 0; i < fields.size(); ++i)
        values.insert(fields.at(i), rows.first().value(i));
    *process = Process::fromValues(values);
    return true;
}

std::optional<Money> parsePrice(const QString &text, QString *refusal) {
    // Stores the message only when the caller asked for one, and yields an empty optional for
    // every refusal.
    const auto refuse = [refusal](const QString &why) {
        if (refusal)
            *refusal = why;
        return std::nullopt;
    };
    // Checks run blank, then unreadable, then negative, so "-x" is refused as no number; zero is
    // accepted.
    if (text.trimmed().isEmpty())
        return refuse(QStringLiteral("单价不能为空，请输入！"));
    const std::optional<Money> price = Money::parse(text);
    if (!price)
        return refuse(QStringLiteral("单价必须是数字，请重新输入！"));
    if (*price < Money())
        return refuse(QStringLiteral("单价不能为负数，请重新输入！"));
    // Clears the message on success so that an earlier refusal does not linger in the caller's
    // text.
    if (refusal)
        refusal->clear();
    return price;
}

qint64 findProcessCode(const QString &gxCode, qint64 exceptId) {
    // Ordering by F_ID makes the lowest key the one reported when several processes share the
    // code. When adding, exceptId is -1.
    const Db::Lookup l = Db::lookup(
        QStringLiteral("select F_ID from wg_WorkingProduct where F_gxCode = ? and F_ID <> ? order by F_ID"),
        {gxCode, exceptId});
    if (l.failed())
        return -1;
    return l.found() ? l.value.toLongLong() : 0;
}

// The order of the checks decides which field the window focuses when several are wrong. The
// database is read only when the code has changed.
Refusal checkProcess(const Process &process, const Process *asRead) {
    const Process p = process.trimmed();
    if (p.gxCode.isEmpty())
        return refusal(QStringLiteral("当前工序编码不能为空！"), MsgInfo, Field::Code);
    if (p.goodName.isEmpty())
        return refusal(QStringLiteral("当前产品名称不能为空！"), MsgInfo, Field::GoodName);
    // An invalid price is refused with the same message as a negative one.
    if (!p.price.isValid() || p.price < Money())
        return refusal(QStringLiteral("单价不能为负数，请重新输入！"), MsgInfo, Field::Price);
    // a process keeping the code it was loaded with keeps it, whoever else shares it after a copy
    const bool ownCode = asRead && asRead->gxCode.trimmed().compare(p.gxCode, Qt::CaseInsensitive) == 0;
    if (!ownCode) {
        const qint64 other = findProcessCode(p.gxCode, asRead ? asRead->id : -1);
        // -1 means the read failed, so the database error is reported instead of a duplicate.
        if (other < 0)
            return refusal(dbErrorText(QStringLiteral("操作失败，请检查数据连接..."), Db::lastError()),
                           MsgError, Field::None);
        if (other > 0)
            return refusal(QStringLiteral("工序编码重复，请重新输入！"), MsgInfo, Field::Code);
    }
    return Refusal();
}

qint64 addProcess(const Process &process, Refusal *why) {
    const Process p = process.trimmed();
    // checkProcess receives the already trimmed process and no asRead, so every code is looked up.
    const Refusal r = checkProcess(p, nullptr);
    // *why is set even on success, then holding an empty Refusal.
    if (why)
        *why = r;
    if (r.refused())
        return -1;
    Transaction t(Database::db());
    if (!t.active()) {
        Db::setLastError(t.error());
        return -1;
    }
    const Db::Result ins = Db::insert(kInsert, insertBinds(p));
    // An insert that gives back no new key counts as a failure, and nothing is committed.
    if (!ins.ok || !ins.lastInsertId.isValid() || !commit(t))
        return -1;
    return ins.lastInsertId.toLongLong();
}

bool updateProcess(const Process &process, const Process &asRead, Refusal *why) {
    const Process p = process.trimmed();
    // The checks run before the transaction opens, so a refusal touches no row.
    const Refusal r = checkProcess(p, &asRead);
    if (why)
        *why = r;
    if (r.refused())
        return false;
    Transaction t(Database::db());
    if (!t.active()) {
        Db::setLastError(t.error());
        return false;
    }
    // compared with the stored row: what the window showed (F_Code is made from two of them)
    TableRow before = textRow(asRead);
    // F_Code is left out of the comparison because it follows from F_GoodName and F_gxCode, which
    // are compared. F_Price is added so that a price saved elsewhere also counts as a change.
    before.unset(QStringLiteral("F_Code"));
    before.set(QStringLiteral("F_Price"), asRead.price.toSqlValue());
    TableRow changes = textRow(p);
    // The row written is the one that was read, whatever id the edited process carries.
    changes.setKey(asRead.id);
    // Every outcome other than Updated returns before the commit, leaving the transaction
    // uncommitted.
    if (updateRowIfUnchanged(changes, before) != UpdateOutcome::Updated)
        return false;
    // the price is bound as its exact amount
    if (!Db::exec(QStringLiteral("update wg_WorkingProduct set F_Price = ? where F_ID = ?"),
                  {p.price.toSqlValue(), asRead.id})
             .ok)
        return false;
    return commit(t);
}

bool deleteProcess(qint64 id) {
    Transaction t(Database::db());
    if (!t.active()) {
        Db::setLastError(t.error());
        return false;
    }
    if (!Db::exec(QStringLiteral("delete from wg_WorkingProduct where F_ID = ?"), {id}).ok)
        return false;
    return commit(t);
}

bool copySource(const QString &goodName, QList<Process> *rows) {
    // The list is emptied first, so a failed read leaves no rows from an earlier product.
    rows->clear();
    const SqlPart q = copySourceQuery(goodName);
    QList<QVariantList> values;
    QStringList fields;
    if (!Db::readAll(q.sql, q.binds, &values, &fields).ok)
        return false;
    for (const QVariantList &v : std::as_const(values)) {
        QVariantMap m;
        for (int i = 0; i < fields.size(); ++i)
            m.insert(fields.at(i), v.value(i));
        *rows << Process::fromValues(m);
    }
    return true;
}

// Every row is checked before the transaction opens, so a refused row means nothing is written.
// The name is checked against F_GoodName once for the whole copy.
CopyResult copyProcesses(const QList<Process> &rows, const QString &newName) {
    CopyResult result;
    const QString name = newName.trimmed();
    if (name.isEmpty()) {
        result.refusal = refusal(QStringLiteral("请填写新的产品名称！"), MsgInfo, Field::NewName);
        return result;
    }
    const Db::Lookup exists =
        Db::lookup(QStringLiteral("select F_ID from wg_WorkingProduct where F_GoodName = ?"), {name});
    if (exists.failed()) {
        result.refusal = refusal(dbErrorText(QStringLiteral("操作失败，请检查数据连接..."), exists.error),
                                 MsgError, Field::None);
        return result;
    }
    if (exists.found()) {
        result.refusal = refusal(QStringLiteral("该产品已经存在，请重新输入！"), MsgWarning, Field::NewName);
        return result;
    }
    QList<Process> copies;
    // copies grows by one for each row that passes, so index j in copies is also row j. Rows "a1"
    // at 0 and "A1" at 2 are refused on row 3, naming row 1.
    for (int i = 0; i < rows.size(); ++i) {
        Process p = rows.at(i).trimmed();
        if (p.gxCode.isEmpty()) {
            result.refusal = rowRefusal(i, p, QStringLiteral("当前工序编号不能为空！"));
            return result;
        }
        for (int j = 0; j < copies.size(); ++j)
            if (copies.at(j).gxCode.compare(p.gxCode, Qt::CaseInsensitive) == 0) {
                result.refusal = rowRefusal(i, p,
                                            QStringLiteral("工序编号“%1”与第 %2 行重复，工序编号不能重复！")
                                                .arg(p.gxCode)
                                                .arg(j + 1));
                return result;
            }
        if (!p.price.isValid() || p.price < Money()) {
            result.refusal = rowRefusal(i, p, QStringLiteral("工价不能为负数！"));
            return result;
        }
        // Each copy becomes a new row under the new product and is in use; because goodName
        // changes, composedCode gives the new product's F_Code.
        p.id = -1;
        p.goodName = name;
        p.stopped = false;
        copies << p;
    }
    Transaction t(Database::db());
    if (!t.active()) {
        result.refusal = refusal(dbErrorText(QStringLiteral("复制失败，没有复制任何工序。"), t.error()),
                                 MsgError, Field::None);
        return result;
    }
    for (int i = 0; i < copies.size(); ++i) {
        const Db::Result r = Db::insert(kInsert, insertBinds(copies.at(i)));
        if (!r.ok) {
            // The rollback undoes the rows inserted before this one, keeping the copy all or
            // nothing; a conflict is shown as a warning, other failures as errors.
            t.rollback();
            result.refusal =
                rowRefusal(i, copies.at(i), dbErrorText(QStringLiteral("数据库没有接受这一行。"), r.error),
                           r.error.kind == DbError::Conflict ? MsgWarning : MsgError);
            result.refusal.details = r.error.details();
            return result;
        }
    }
    if (!t.commit()) {
        result.refusal = refusal(dbErrorText(QStringLiteral("复制失败，没有复制任何工序。"), t.error()),
                                 MsgError, Field::None);
        result.refusal.details = t.error().details();
        return result;
    }
    // copied is set only after the commit, so it is 0 on every refusal.
    result.copied = copies.size();
    return result;
}

bool clearAssistantPicks() {
    // The statement that empties the scratch table comes from the database dialect.
    return Db::exec(Database::dialect().emptyScratch(QStringLiteral("tempWageItem"))).ok;
}

AppendResult appendPicked(qint64 pickedId, const QString &newName) {
    AppendResult result;
    const QString name = newName.trimmed();
    // A blank name returns before a transaction is opened; the outcome NoName tells the caller no
    // name was given.
    if (name.isEmpty()) {
        result.outcome = AppendOutcome::NoName;
        return result;
    }
    Transaction t(Database::db());
    if (!t.active()) {
        Db::setLastError(t.error());
        return result;
    }
    Process p;
    // The picked process is read inside the transaction. A read that leaves no error means the row
    // is gone, and this is reported as Vanished.
    if (!loadProcess(pickedId, &p)) {
        if (!Db::lastError().isError())
            Db::setLastError(DbError::make(DbError::Vanished, QStringLiteral("所选工序已被其他用户删除。")));
        return result;
    }
    p = p.trimmed();
    p.goodName = name;
    // The copy keeps the code, names, unit, type, specification and price, but loses its remark
    // and is in use under the new product.
    p.mem.clear();
    p.stopped = false;
    // Duplicates are judged per product and code, so the same code under another product does not
    // block the append.
    const Db::Lookup same =
        Db::lookup(QStringLiteral("select F_ID from wg_WorkingProduct where F_GoodName = ? and F_gxCode = ?"),
                   {p.goodName, p.gxCode});
    if (same.failed())
        return result;
    if (same.found()) {
        result.outcome = AppendOutcome::Duplicate;
        return result;
    }
    const Db::Result ins = Db::insert(kInsert, insertBinds(p));
    if (!ins.ok) {
        // A conflict on insert also reports Duplicate, which covers a matching row the lookup did
        // not see.
        if (ins.error.kind == DbError::Conflict)
            result.outcome = AppendOutcome::Duplicate;
        return result;
    }
    // The pick is recorded as text in the same transaction, so it is kept only when the copy is
    // committed too.
    if (!Db::exec(QStringLiteral("insert into tempWageItem(F_Code) values(?)"), {QString::number(pickedId)})
             .ok ||
        !commit(t))
        return result;
    result.outcome = AppendOutcome::Appended;
    // id is set only for Appended; every other outcome keeps -1.
    result.id = ins.lastInsertId.toLongLong();
    return result;
}

} // namespace goods
