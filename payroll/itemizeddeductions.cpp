/*
 * Holds the table access and the rules for 专项附加扣除 records shared by the editor and the list.
 * checkForSave checks in a fixed order (code, archive look-up, month, each amount, then a
 * duplicate of employee and month) and returns at the first refusal. It fills code, name and dept
 * from the archive once the employee is found. recordOf writes a row from the form and that Check,
 * and formOf turns a stored row back into form text. listQuery builds the list's SQL from a
 * Filter, adding conditions only for the parts that are set.
 */
#include "itemizeddeductions.h"

#include "recordlistquery.h"
#include "wagemonth.h"

#include "core/dbaccess.h"
#include "core/deptrestriction.h"
#include "core/money.h"
#include "core/schema.h"

namespace special {

const TableDesc &table() {
    return Schema::table(QStringLiteral("wg_Special"));
}

const std::array<const char *, kAmounts> &amountColumns() {
    // The order matches Form::amounts, the editor's boxes and the grid's columns, since all of
    // them index by position.
    static const std::array<const char *, kAmounts> columns = {"F_Child", "F_Study",  "F_Loan",   "F_Rent",
                                                               "F_Elder", "F_Infant", "F_Pension"};
    return columns;
}

Check checkForSave(const Form &form, qint64 editingId) {
    Check c;
    const QString code = form.code.trimmed();
    if (code.isEmpty()) {
        c.message = QStringLiteral("请输入员工工号！");
        c.field = Field::Code;
        return c;
    }
    prodlist::Employee e;
    const Db::Lookup::Status found = prodlist::findEmployee(code, &e);
    if (found == Db::Lookup::Failed) {
        c.message = QStringLiteral("读取员工资料失败，请检查数据连接！");
        c.dbFailed = true;
        c.error = Db::lastError();
        c.field = Field::Code;
        return c;
    }
    if (found != Db::Lookup::Found) {
        c.message = QStringLiteral("员工工号“%1”在员工档案中不存在！").arg(code);
        c.field = Field::Code;
        return c;
    }
    c.code = e.code.trimmed();
    c.name = e.name.trimmed();
    c.dept = e.dept.trimmed();
    if (!wagemonth::isMonthKey(form.month.trimmed())) {
        c.message = QStringLiteral("税款所属月份“%1”不是有效的年月（如 202503）！").arg(form.month.trimmed());
        c.field = Field::Month;
        return c;
    }
    for (int i = 0; i < kAmounts; ++i) {
        const QString text = form.amounts.at(size_t(i)).trimmed();
        // A blank amount counts as zero. "abc" gives no value and "-5" parses but fails the test
        // below; both are refused at that index.
        const std::optional<Money> m = text.isEmpty() ? Money() : Money::parse(text);
        if (!m || *m < Money()) {
            c.message = QStringLiteral("“%1”应为不小于 0 的金额，而不是“%2”！")
                            .arg(table().caption(QLatin1String(amountColumns().at(size_t(i)))), text);
            c.field = Field::Amount;
            c.amount = i;
            return c;
        }
    }
    // F_ID <> editingId leaves out the record being edited; in add mode -1 leaves out nothing.
    const Db::Lookup twice = Db::lookup(
        QStringLiteral("select F_ID from wg_Special where F_Code = ? and F_Month = ? and F_ID <> ?"),
        {code, form.month.trimmed(), editingId});
    if (twice.failed()) {
        c.message = QStringLiteral("读取专项附加扣除失败，请检查数据连接！");
        c.dbFailed = true;
        c.error = twice.error;
        return c;
    }
    // A duplicate is reported on the month field, so the editor puts the focus on the month.
    if (twice.found()) {
        c.message = QStringLiteral("员工“%1”%2年%3月的专项附加扣除已经登记过了，请修改原有的记录！")
                        .arg(code, form.month.trimmed().left(4), form.month.trimmed().mid(4, 2));
        c.field = Field::Month;
    }
    return c;
}

TableRow recordOf(const Form &form, const Check &check) {
    TableRow r(table());
    // Falls back to the typed code when the Check carries none.
    r.set(QStringLiteral("F_Code"), check.code.isEmpty() ? form.code.trimmed() : check.code);
    r.set(QStringLiteral("F_Name"), check.name);
    r.set(QStringLiteral("F_Dept"), check.dept);
    r.set(QStringLiteral("F_Month"), form.month.trimmed());
    for (int i = 0; i < kAmounts; ++i) {
        const QString text = form.amounts.at(size_t(i)).trimmed();
        r.set(QLatin1String(amountColumns().at(size_t(i))),
              (text.isEmpty() ? Money() : Money::parse(text).value_or(Money())).toSqlValue());
    }
    r.set(QStringLiteral("F_Mem"), form.memo);
    return r;
}

Form formOf(const TableRow &record) {
    Form f;
    f.code = record.text(QStringLiteral("F_Code"));
    f.month = record.text(QStringLiteral("F_Month"));
    for (int i = 0; i < kAmounts; ++i)
        f.amounts[size_t(i)] =
            prodlist::editText(record.money(QLatin1String(amountColumns().at(size_t(i)))), 2);
    f.memo = record.text(QStringLiteral("F_Mem"));
    return f;
}

bool loadRecord(qint64 id, TableRow *record) {
    return loadRow(table(), id, record);
}

qint64 saveRecord(const TableRow &record, const TableRow &asRead) {
    return saveRow(record, asRead);
}

SqlPart listQuery(const Filter &filter) {
    SqlPart q;
    q.add(QStringLiteral("select * from wg_Special where 1 = 1 "));
    // Months compare as fixed-width yyyyMM text, e.g. from 2025-01-01 gives F_Month >= '202501',
    // which orders the same as the dates.
    if (filter.from)
        q.andWhere(QStringLiteral("F_Month >= ?"), {filter.from->toString(QStringLiteral("yyyyMM"))});
    if (filter.to)
        q.andWhere(QStringLiteral("F_Month <= ?"), {filter.to->toString(QStringLiteral("yyyyMM"))});
    if (!filter.dept.trimmed().isEmpty())
        q.andEquals(QStringLiteral("F_Dept"), filter.dept.trimmed());
    if (!filter.text.trimmed().isEmpty())
        q.andWhere(QStringLiteral("(F_Code like ?%1 or F_Name like ?%1)").arg(Db::likeEscape()),
                   {QStringLiteral("%") + Db::likeText(filter.text.trimmed()) + QStringLiteral("%"),
                    QStringLiteral("%") + Db::likeText(filter.text.trimmed()) + QStringLiteral("%")});
    // Appended after the user's conditions, so the operator's department limit holds even when no
    // department is chosen.
    const SqlPart dept = deptRestriction(QStringLiteral("F_Dept"));
    q.add(dept.sql, dept.binds);
    // The ordering clause comes last, after every where condition has been added.
    q.add(QStringLiteral(" order by F_Month, F_Code"));
    return q;
}

} // namespace special
