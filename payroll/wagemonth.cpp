#include "wagemonth.h"

#include "formulaset.h"
#include "wagerowwriter.h"

#include "core/database.h"
#include "core/dbaccess.h"
#include "core/sqldialect.h"
#include "core/transaction.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <algorithm>

namespace wagemonth {

namespace {

const QString kDate = QStringLiteral("yyyy-MM-dd");

// The seventy item columns of a wage row in column order: sixty numeric, then ten text.
QStringList itemColumns() {
    QStringList columns;
    for (int slot = 0; slot < kWageSlots; ++slot)
        columns << wageSlotCode(slot);
    for (int i = 0; i < 10; ++i)
        columns << QStringLiteral("f_gzt%1").arg(i, 2, 10, QLatin1Char('0'));
    return columns;
}

bool isTextColumn(const QString &code) {
    return code.startsWith(QLatin1String("f_gzt"), Qt::CaseInsensitive);
}

// The select list of a new month's wage rows after the row's own columns: each item column as
// the source holds it (copied) or empty.
QString itemValues(const QStringList &copied) {
    QStringList values;
    for (const QString &column : itemColumns()) {
        if (copied.contains(column, Qt::CaseInsensitive))
            values << column;
        else
            values << (isTextColumn(column) ? QStringLiteral("''") : QStringLiteral("0"));
    }
    return values.join(QLatin1Char(','));
}

Created refuse(Created::Status status, const QString &message) {
    Created c;
    c.status = status;
    c.message = message;
    return c;
}

Created failed(const DbError &error) {
    Created c;
    c.status = Created::Failed;
    c.message = QStringLiteral("创建失败，请检查数据连接......");
    c.error = error;
    return c;
}

} // namespace

bool isMonthKey(const QString &key) {
    static const QRegularExpression shape(QStringLiteral("^[0-9]{4}(0[1-9]|1[0-2])$"));
    return shape.match(key).hasMatch() && key.left(4).toInt() >= 1900;
}

QString monthKey(int year, int month) {
    return QStringLiteral("%1%2").arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0'));
}

QString monthTitle(const QString &key) {
    return key.left(4) + QStringLiteral("年") + key.mid(4, 2) + QStringLiteral("月工资表");
}

Created createMonth(const NewMonth &nm) {
    if (!isMonthKey(nm.key))
        return refuse(Created::BadKey,
                      QStringLiteral("工资表的月份“%1”不是有效的年月（yyyyMM）。").arg(nm.key));
    if (!nm.from.isValid() || !nm.to.isValid())
        return refuse(Created::BadPeriod, QStringLiteral("请输入计件工资统计时段的起止日期。"));
    if (nm.to < nm.from)
        return refuse(Created::BadPeriod, QStringLiteral("计件工资统计时段的截止日期不能早于开始日期。"));
    if (nm.source == Source::CopyOfMonth && !nm.copyOf.isEmpty() && !isMonthKey(nm.copyOf))
        return refuse(Created::BadKey,
                      QStringLiteral("模板工资表的月份“%1”不是有效的年月（yyyyMM）。").arg(nm.copyOf));

    Transaction t(Database::db());
    if (!t.active())
        return failed(t.error());
    const Db::Lookup existing =
        Db::lookup(QStringLiteral("select F_ID from wg_Month where F_TableName = ?"), {nm.key});
    if (existing.failed())
        return failed(existing.error);
    if (existing.found()) {
        if (!nm.replace)
            return refuse(Created::Exists,
                          QStringLiteral("警告！%1年%2月的工资表已经存在，是否要删除它并开始重建？")
                              .arg(nm.key.left(4), nm.key.mid(4, 2)));
        for (const QString &sql : {QStringLiteral("delete from wg_Month where F_TableName = ?"),
                                   QStringLiteral("delete from Sys_wgcols where F_tblName = ?"),
                                   QStringLiteral("delete from wg_salaryREC where F_Month = ?")}) {
            const Db::Result r = Db::exec(sql, {nm.key});
            if (!r)
                return failed(r.error);
        }
    }

    const QDateTime created = nm.createdAt.isValid() ? nm.createdAt : QDateTime::currentDateTime();
    Db::Result r = Db::exec(QStringLiteral("insert into wg_Month(F_Year, F_Month, F_TableName, F_cnTitle, "
                                           "F_CreateTime, F_Creater, F_begDate, F_endDate) "
                                           "values(?, ?, ?, ?, ?, ?, ?, ?)"),
                            {nm.key.left(4).toInt(), nm.key.mid(4, 2).toInt(), nm.key, monthTitle(nm.key),
                             created.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), nm.creator,
                             nm.from.toString(kDate), nm.to.toString(kDate)});
    if (!r)
        return failed(r.error);
    // the month's own item set: the template's, each item visible exactly when it is in use
    r = Db::exec(QStringLiteral("insert into Sys_wgcols(F_tblName, F_code, F_name, F_flag, F_expression, "
                                "F_width, F_readonly, F_order, F_Alignment, F_i, F_caluOrder, F_visible) "
                                "select ?, F_code, F_name, F_flag, F_expression, F_width, F_readonly, "
                                "F_order, F_Alignment, F_i, F_caluOrder, F_flag from Sys_wgcols "
                                "where F_tblName = ?"),
                 {nm.key, QStringLiteral("sys")});
    if (!r)
        return failed(r.error);

    const QString into =
        QStringLiteral("insert into wg_salaryREC(F_Month, F_Code, F_Name, F_Bank, F_Dept, %1) ")
            .arg(itemColumns().join(QLatin1Char(',')));
    QString sql;
    QVariantList binds{nm.key};
    switch (nm.source) {
    case Source::PieceRecords:
        sql = into + QStringLiteral("select ?, F_EmpCode, F_EmpName, F_bank, F_Dept, %1 from wg_ShengChanRec "
                                    "where F_DateTime >= ? and F_DateTime < ? "
                                    "group by F_EmpCode, F_EmpName, F_bank, F_Dept")
                         .arg(itemValues({}));
        binds << nm.from.toString(kDate) << nm.to.addDays(1).toString(kDate);
        break;
    case Source::Register:
        sql = into + QStringLiteral("select ?, F_code, F_Name, F_gongziCode, F_dept, %1 from t_employee "
                                    "where F_useFlag = 0 group by F_code, F_Name, F_gongziCode, F_dept")
                         .arg(itemValues({}));
        break;
    case Source::CopyOfMonth: {
        if (nm.copyOf.isEmpty())
            break;
        DbError error;
        const QList<WageItem> items = readWageItems(QStringLiteral("sys"), &error);
        if (error.kind != DbError::None)
            return failed(error);
        // an in-use item not kept starts empty; items not in use keep what they held
        QStringList copied = itemColumns();
        for (const WageItem &item : items)
            if (item.inUse && !nm.kept.contains(item.code, Qt::CaseInsensitive))
                copied.removeAll(item.code);
        sql = into + QStringLiteral("select ?, F_Code, F_Name, F_Bank, F_Dept, %1 from wg_salaryREC "
                                    "where F_Month = ? order by F_ID")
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
            return failed(r.error);
        done.rows = qMax(0, r.rowsAffected);
    }
    if (!t.commit())
        return failed(t.error());
    return done;
}

bool monthPeriod(const QString &key, QDate *from, QDate *to, DbError *error) {
    QList<QVariantList> rows;
    const Db::Result r = Db::readAll(
        QStringLiteral("select F_begDate, F_endDate from wg_Month where F_TableName = ?"), {key}, &rows);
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

QString Recalculated::warning() const {
    if (refused.isEmpty())
        return QString();
    QStringList lines{QStringLiteral("以下工资项目的公式无法计算，这些项目未被重新计算：")};
    for (const RefusedItem &item : refused)
        lines << item.reason;
    return lines.join(QLatin1Char('\n'));
}

namespace {

Recalculated recalcFailed(const DbError &error) {
    Recalculated r;
    r.message = QStringLiteral("操作失败，请检查数据连接...");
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

enum Sum { BaseSum, PieceSum, TimeSum, FirstBookedSum };

Sources sources(const QString &begin, const QString &end, const QList<int> &booked) {
    Sources s;
    s.sql = QStringLiteral(
        " left join (select F_code as code, round(sum(F_gongZI), 4) as total from t_employee "
        "group by F_code) b on b.code = r.F_Code"
        " left join (select F_EmpCode as code, round(sum(F_TotalPrice), 4) as total from wg_ShengChanRec "
        "where F_DateTime >= ? and F_DateTime < ? group by F_EmpCode) p on p.code = r.F_Code"
        " left join (select F_EmpCode as code, round(sum(F_totalprice), 4) as total from wg_ShengChanJSrec "
        "where F_SCdate >= ? and F_SCdate < ? group by F_EmpCode) t on t.code = r.F_Code");
    s.terms << QStringLiteral("b.total") << QStringLiteral("p.total") << QStringLiteral("t.total");
    s.binds << begin << end << begin << end;
    if (booked.isEmpty())
        return s;
    // one grouped pass over the period's deductions and allowances, one sum per booked item: an
    // item without records of the employee sums to null and keeps its value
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

Recalculated recalculate(const QString &key) {
    Transaction t(Database::db());
    // another workstation's edit of a row comes wholly before or after the recalculation
    if (!t.active() || !t.lockTable(QStringLiteral("wg_salaryREC")))
        return recalcFailed(t.error());

    QDate from, to;
    DbError error;
    if (!monthPeriod(key, &from, &to, &error)) {
        if (error.kind != DbError::None)
            return recalcFailed(error);
        Recalculated r;
        r.noTable = true;
        r.message = QStringLiteral("%1年%2月的工资表不存在。").arg(key.left(4), key.mid(4, 2));
        return r;
    }
    const QString begin = from.toString(kDate);
    const QString end = to.addDays(1).toString(kDate); // the last day included, whatever its time

    // the template's formulas, compiled once
    const QList<WageItem> items = readWageItems(QStringLiteral("sys"), &error);
    if (error.kind != DbError::None)
        return recalcFailed(error);
    const FormulaSet formulas(items);
    Recalculated result;
    for (const FormulaSet::Refused &refused : formulas.refused())
        result.refused << RefusedItem{refused.item.code, refused.item.name, refused.message};
    const QVector<FormulaSet::Entry> &entries = formulas.entries();

    // the numeric items booked in the period's deductions and allowances
    QList<QVariantList> booked;
    Db::Result done =
        Db::readAll(QStringLiteral("select distinct F_Itemcode from wg_EnterOut "
                                   "where F_MakeDate >= ? and F_MakeDate < ? and F_Itemcode <> ''"),
                    {begin, end}, &booked);
    if (!done)
        return recalcFailed(done.error);
    QSet<int> bookedSet;
    for (const QVariantList &b : std::as_const(booked)) {
        const int slot = wageSlot(b.value(0).toString());
        if (slot >= 0) // a code that is no numeric item has no column to go to
            bookedSet.insert(slot);
    }
    QList<int> bookedSlots(bookedSet.cbegin(), bookedSet.cend());
    std::sort(bookedSlots.begin(), bookedSlots.end());

    // the items the steps write, and those the formulas read besides
    const int base = wageSlot(QStringLiteral("f_gz200"));
    const int piece = wageSlot(QStringLiteral("f_gz205"));
    const int time = wageSlot(QStringLiteral("f_gz208"));
    QSet<int> written{base, piece, time};
    for (const FormulaSet::Entry &e : entries)
        written.insert(e.slot);
    for (int slot : std::as_const(bookedSlots))
        written.insert(slot);
    QSet<int> read = written;
    for (const FormulaSet::Entry &e : entries)
        for (const Formula::Read &r : e.formula.reads())
            read.insert(r.slot);
    QList<int> writtenSlots(written.cbegin(), written.cend()), readSlots(read.cbegin(), read.cend());
    std::sort(writtenSlots.begin(), writtenSlots.end());
    std::sort(readSlots.begin(), readSlots.end());

    // the month's rows with every sum of their employee, in one read
    const Sources src = sources(begin, end, bookedSlots);
    QStringList terms{QStringLiteral("r.F_ID")};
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
    if (q.lastError().type() != QSqlError::NoError) {
        error = DbError::fromSql(q.lastError(), sql);
        Db::setLastError(error);
        return recalcFailed(error);
    }

    // the steps in their order on each row; a row is written once, when one of its items changed
    const int sumsAt = 1 + int(readSlots.size());
    auto sumOf = [&](int sum) { return Money::fromVariant(q.value(sumsAt + sum)); };
    QVector<int> failures(entries.size(), 0);
    QVector<FormulaError> firstError(entries.size(), FormulaError::None);
    QList<QPair<QVariant, WageRow>> changedRows;
    while (q.next()) {
        ++result.rows;
        WageRow row;
        for (int i = 0; i < readSlots.size(); ++i)
            row[size_t(readSlots.at(i))] = Money::fromVariant(q.value(i + 1)).value_or(Money());
        const WageRow before = row;
        // base wages: only a base wage of exactly 0 takes the archive's wage
        if (row[size_t(base)] == Money())
            if (const std::optional<Money> sum = sumOf(BaseSum))
                row[size_t(base)] = *sum;
        if (const std::optional<Money> sum = sumOf(PieceSum))
            row[size_t(piece)] = *sum;
        if (const std::optional<Money> sum = sumOf(TimeSum))
            row[size_t(time)] = *sum;
        // the formulas in calculation order, each result rounded once before the next reads it
        for (int i = 0; i < entries.size(); ++i) {
            const FormulaSet::Entry &e = entries.at(i);
            Money value;
            const FormulaError fault = e.formula.evaluate(row, &value);
            if (fault == FormulaError::None) {
                row[size_t(e.slot)] = value;
            } else {
                if (failures[i]++ == 0)
                    firstError[i] = fault;
            }
        }
        // deductions and allowances after the formulas: these read the previous ones
        for (int i = 0; i < bookedSlots.size(); ++i)
            if (const std::optional<Money> sum = sumOf(FirstBookedSum + i))
                row[size_t(bookedSlots.at(i))] = *sum;
        bool changed = false;
        for (int slot : std::as_const(writtenSlots))
            changed = changed || row[size_t(slot)] != before[size_t(slot)];
        if (changed)
            changedRows.append({q.value(0), row});
    }
    if (q.lastError().type() != QSqlError::NoError) {
        error = DbError::fromSql(q.lastError(), sql);
        Db::setLastError(error);
        return recalcFailed(error);
    }
    q.finish();

    RowWriter writer(writtenSlots);
    for (const auto &changed : std::as_const(changedRows))
        if (!writer.add(changed.first, changed.second, &error))
            return recalcFailed(error);
    if (!writer.flush(&error))
        return recalcFailed(error);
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

    if (!t.commit())
        return recalcFailed(t.error());
    result.ok = true;
    return result;
}

} // namespace wagemonth
