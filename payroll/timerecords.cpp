/*
 * Turns the time-rate editor's form into a stored record and back. checkForSave validates and
 * completes a Form, trimming its texts and filling name, department, unit and price from the
 * employee and work-type look-ups. It returns a Check holding either a refusal with its field or
 * the parsed time, price and amount. recordOf builds the row from the form and that Check, and
 * saveRecord stores it through wagemonth::saveDatedRow keyed on the production date. formOf and
 * loadRecord go the other way for editing, and listDesc describes the list over the same table.
 */
#include "timerecords.h"

#include "payrolltables.h"
#include "wagemonth.h"
#include "worktypes.h"

#include "core/datetickedit.h"
#include "core/emptydate.h"

namespace timerate {

namespace {

using prodlist::NumberKind;

// Builds a refusing Check: a non-empty message makes ok() false and names the field it concerns.
Check refuse(const QString &message, Field field) {
    Check c;
    c.message = message;
    c.field = field;
    return c;
}

// A refusal for a look-up that failed rather than found nothing; it takes Db::lastError() at once,
// while that still holds the failing look-up's error.
Check lookupFailed(Field field) {
    Check c = refuse(QStringLiteral("读取资料失败，请检查数据连接！"), field);
    c.dbFailed = true;
    c.error = Db::lastError();
    return c;
}

// A typed number that may not be negative: *out, or the refusal naming the field.
QString parseNumber(const QString &text, const QString &label, Money *out) {
    // Blank or whitespace-only text is refused before parsing, so a blank field gets the
    // empty-field message rather than the not-a-number one.
    if (text.trimmed().isEmpty())
        return QStringLiteral("%1不能为空，请输入！").arg(label);
    const std::optional<Money> m = Money::parse(text);
    if (!m)
        return QStringLiteral("%1必须是数字，请重新输入！").arg(label);
    // Negative means below a default-constructed Money; *out is written only once every check
    // passes, so on a refusal it keeps its old value.
    if (*m < Money())
        return QStringLiteral("%1不能为负数，请重新输入！").arg(label);
    *out = *m;
    return QString();
}

// Dates in refusals use the EmptyDate format.
QString dateText(const QDate &d) {
    return d.toString(QLatin1String(EmptyDate::kFormat));
}

} // namespace

const prodlist::ProdListDesc &listDesc() {
    // Built once, on the first call, by an immediately called lambda; every caller gets the same
    // object.
    static const prodlist::ProdListDesc desc = [] {
        prodlist::ProdListDesc d;
        d.table = &timeRecordTable();
        d.dateColumn = QStringLiteral("F_SCdate");
        d.empCodeColumn = QStringLiteral("F_EmpCode");
        d.deptColumn = QStringLiteral("F_Dept");
        // titles are the table description's captions
        d.columns = {
            {QStringLiteral("F_SCdate"), {}, 78, NumberKind::None},
            {QStringLiteral("F_shengchanCode"), {}, 80, NumberKind::None},
            {QStringLiteral("F_EmpCode"), {}, 62, NumberKind::None},
            {QStringLiteral("F_empName"), {}, 62, NumberKind::None},
            {QStringLiteral("F_Dept"), {}, 70, NumberKind::None},
            {QStringLiteral("F_GZtype"), {}, 70, NumberKind::None},
            {QStringLiteral("F_JSunit"), {}, 56, NumberKind::None},
            {QStringLiteral("F_JSprice"), {}, 62, NumberKind::Price},
            {QStringLiteral("F_amount"), {}, 62, NumberKind::Amount},
            {QStringLiteral("F_totalprice"), {}, 72, NumberKind::Total},
            {QStringLiteral("F_memo1"), {}, 120, NumberKind::None},
        };
        using M = SqlPart::Match;
        // The order number matches from its start, the remark anywhere in the text.
        d.queryKinds = {
            {QStringLiteral("生产单号"), QStringLiteral("F_shengchanCode"), M::StartsWith},
            {QStringLiteral("备    注"), QStringLiteral("F_memo1"), M::Contains},
        };
        d.sideKinds = {
            {QStringLiteral("员工姓名"), QStringLiteral("员工姓名"), QStringLiteral("F_empName"), true},
            {QStringLiteral("工    种"), QStringLiteral("工    种"), QStringLiteral("F_GZtype"), false},
            {QStringLiteral("部    门"), QStringLiteral("部    门"), QStringLiteral("F_Dept"), false},
        };
        d.caption = QStringLiteral("员工计时工资管理");
        d.objectName = QStringLiteral("FrmSCJScountGL");
        d.layoutKey = QStringLiteral("scjscountgl");
        d.countCaption = QStringLiteral("计时记录：");
        d.reportTemplate = QStringLiteral("frSCJScountGL");
        d.exportName = QStringLiteral("员工生产计时统计列表");
        return d;
    }();
    return desc;
}

Check checkForSave(Form *f, const QString &keptWorkType) {
    const QDate lo = TDateTickEdit::minimumDate();
    const QDate hi = TDateTickEdit::maximumDate();
    // A null or invalid date is refused just like one outside the date editor's own range, and the
    // message quotes that range.
    if (!f->date.isValid() || f->date < lo || f->date > hi)
        return refuse(
            QStringLiteral("生产日期必须在%1至%2之间，请重新输入！").arg(dateText(lo), dateText(hi)),
            Field::Date);

    // the employee: a code must be one of the register
    f->empCode = f->empCode.trimmed();
    f->empName = f->empName.trimmed();
    f->dept = f->dept.trimmed();
    // The trimmed texts are written back into the form, so the caller sees them even when a later
    // check refuses; a code or a name suffices, and a name alone is never looked up.
    if (f->empCode.isEmpty() && f->empName.isEmpty())
        return refuse(QStringLiteral("员工姓名不能为空，请输入！"), Field::Employee);
    if (!f->empCode.isEmpty()) {
        prodlist::Employee e;
        // Only a code is checked against the register: Failed means the query itself failed, NoRow
        // that no employee has this code.
        const Db::Lookup::Status s = prodlist::findEmployee(f->empCode, &e);
        if (s == Db::Lookup::Failed)
            return lookupFailed(Field::Employee);
        if (s == Db::Lookup::NoRow)
            return refuse(
                QStringLiteral("员工工号“%1”在员工档案中不存在，请重新输入或选择员工！").arg(f->empCode),
                Field::Employee);
        // A typed name wins: the register's name and department are copied only into a blank name,
        // the department then replacing any typed one, and a typed name is not compared with the
        // code's.
        if (f->empName.isEmpty()) {
            f->empName = e.name.trimmed();
            f->dept = e.dept.trimmed();
        }
    }

    // the work type: one of the list, or the one the record was saved with
    f->workType = f->workType.trimmed();
    if (f->workType.isEmpty())
        return refuse(QStringLiteral("工种不能为空，请选择！"), Field::WorkType);
    worktype::WorkType w;
    const Db::Lookup::Status s = worktype::find(f->workType, &w);
    if (s == Db::Lookup::Failed)
        return lookupFailed(Field::WorkType);
    // Example: a record saved with a work type that has since been deleted passes with that type
    // in any case; any other missing type, or any missing type when keptWorkType is blank, is
    // refused.
    if (s == Db::Lookup::NoRow && f->workType.compare(keptWorkType.trimmed(), Qt::CaseInsensitive) != 0)
        return refuse(QStringLiteral("工种“%1”不在工种设置中，请重新选择！").arg(f->workType),
                      Field::WorkType);
    // Completion happens only for a found type with a blank price: the name takes the list's
    // spelling and the unit and price are copied. A typed price leaves the typed type text and the
    // unit as they are.
    if (s == Db::Lookup::Found && f->priceText.trimmed().isEmpty()) {
        f->workType = w.name.trimmed();
        f->unit = w.unit.trimmed();
        f->priceText = prodlist::editText(w.price, 0);
    }

    Check c;
    // Price is parsed before time, so when both are wrong the price is the one reported.
    QString why = parseNumber(f->priceText, QStringLiteral("计时工价"), &c.price);
    if (!why.isEmpty())
        return refuse(why, Field::Price);
    why = parseNumber(f->timeText, QStringLiteral("生产用时"), &c.time);
    if (!why.isEmpty())
        return refuse(why, Field::Time);
    // The amount is set against amountOf(time, price) whether or not it was typed: if amountOf
    // gives 100, a blank amount takes 100, a typed 100 leaves byHand false and a typed 90 sets it.
    const Money computed = prodlist::amountOf(c.time, c.price);
    if (f->amountText.trimmed().isEmpty()) {
        c.amount = computed;
    } else {
        why = parseNumber(f->amountText, QStringLiteral("计时金额"), &c.amount);
        if (!why.isEmpty())
            return refuse(why, Field::Amount);
        c.byHand = c.amount != computed;
    }
    // The range check covers the computed and the typed amount alike; the refusal points at the
    // amount only when it was typed over, otherwise at the time that produced it.
    if (!c.amount.isValid() || c.amount >= prodlist::amountLimit())
        return refuse(QStringLiteral("计时金额超出范围，请检查生产用时和计时工价！"),
                      c.byHand ? Field::Amount : Field::Time);
    return c;
}

// The time goes into F_amount and the amount into F_totalprice, as in the list's columns; remarks
// stay untrimmed. The Check's numbers are written as they are, so it should be one that passed.
TableRow recordOf(const Form &f, const Check &c, const QDate &editDate) {
    TableRow r(timeRecordTable());
    r.set(QStringLiteral("F_SCdate"), f.date);
    r.set(QStringLiteral("F_shengchanCode"), f.orderNo.trimmed());
    r.set(QStringLiteral("F_EmpCode"), f.empCode.trimmed());
    r.set(QStringLiteral("F_empName"), f.empName.trimmed());
    r.set(QStringLiteral("F_Dept"), f.dept.trimmed());
    r.set(QStringLiteral("F_GZtype"), f.workType.trimmed());
    r.set(QStringLiteral("F_JSunit"), f.unit.trimmed());
    r.set(QStringLiteral("F_JSprice"), c.price.toSqlValue());
    r.set(QStringLiteral("F_amount"), c.time.toSqlValue());
    r.set(QStringLiteral("F_totalprice"), c.amount.toSqlValue());
    r.set(QStringLiteral("F_memo1"), f.memo);
    r.set(QStringLiteral("F_editdate"), editDate);
    return r;
}

// A stored number that is null or cannot be read as Money shows as a default Money.
Form formOf(const TableRow &r, int priceDecimals, int timeDecimals, int amountDecimals) {
    const auto number = [&r](const char *column, int decimals) {
        return prodlist::editText(Money::fromVariant(r.value(QLatin1String(column))).value_or(Money()),
                                  decimals);
    };
    Form f;
    f.date = r.date(QStringLiteral("F_SCdate"));
    f.orderNo = r.text(QStringLiteral("F_shengchanCode"));
    f.empCode = r.text(QStringLiteral("F_EmpCode"));
    f.empName = r.text(QStringLiteral("F_empName"));
    f.dept = r.text(QStringLiteral("F_Dept"));
    f.workType = r.text(QStringLiteral("F_GZtype"));
    f.unit = r.text(QStringLiteral("F_JSunit"));
    f.priceText = number("F_JSprice", priceDecimals);
    f.timeText = number("F_amount", timeDecimals);
    f.amountText = number("F_totalprice", amountDecimals);
    f.memo = r.text(QStringLiteral("F_memo1"));
    return f;
}

bool loadRecord(qint64 id, TableRow *record) {
    return loadRow(timeRecordTable(), id, record);
}

// F_SCdate is handed over as the row's date column, together with the action label.
qint64 saveRecord(const TableRow &record, const TableRow &asRead) {
    return wagemonth::saveDatedRow(record, asRead, QStringLiteral("F_SCdate"),
                                   QStringLiteral("保存计时记录"));
}

} // namespace timerate
