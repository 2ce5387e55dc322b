/*
 * Builds the SQL of the employee archive and carries out its two writes. Fixed tables map combo
 * indexes to t_employee columns. listQuery and advancedQuery join the department restriction with
 * those conditions into one SqlPart. detailTabs, detailQuery and deleteDetail serve the seven
 * sub-record tabs by tab index. deleteEmployee removes the sub-records and the employee inside one
 * transaction, and setEmployeeDept writes only the department under an unchanged-row check; both
 * pass the employee write through empstore::changeLogged. employeeSummary formats a row read as a
 * map into text.
 */
#include "archivequery.h"

#include "core/dbaccess.h"
#include "core/dberror.h"
#include "employeestore.h"

#include "core/database.h"
#include "core/emptydate.h"
#include "core/tabledesc.h"
#include "core/transaction.h"
#include "personneltables.h"

namespace hrm {

namespace {

// An item shown in a combo and the column it maps to; the item is decoded as UTF-8 and the column
// as Latin-1.
struct SearchKind {
    const char *item;
    const char *column;
};

// Combos pass back indexes, not texts, so this order must match the combo. Index 0 has an empty
// column, which means no search.
const SearchKind kSearchKinds[] = {
    {"---未选择---", ""},      {"编    号", "F_code"},      {"姓    名", "F_name"},
    {"档 案 号", "F_DAcode"},  {"毕业院校", "F_xuexiao"},   {"专    业", "F_zhuanye"},
    {"籍    贯", "F_jiguan"},  {"联系电话", "F_homePhone"}, {"手    机", "F_movePhone"},
    {"现居住地", "F_address"}, {"身份证号", "F_SFZcode"},   {"工资卡号", "F_gongziCode"},
    {"个人简历", "F_mem1"},    {"备    注", "F_mem2"},
};
// The count comes from the array itself, so a new entry widens the valid index range.
constexpr int kSearchCount = int(sizeof(kSearchKinds) / sizeof(kSearchKinds[0]));

const SearchKind kAttributes[] = {
    {"性    别", "F_sex"},     {"部    门", "F_dept"},      {"婚    否", "F_IFhun"},
    {"职    务", "F_duty"},    {"民    族", "F_minzu"},     {"政治面貌", "F_ZZmianmao"},
    {"学历类别", "F_xueliLB"}, {"学    历", "F_xueli"},     {"技术职称", "F_jishuZC"},
    {"录用来源", "F_laiyuan"}, {"聘用形式", "F_PYxingshi"}, {"合同期限", "F_HTqixian"},
};
constexpr int kAttributeCount = int(sizeof(kAttributes) / sizeof(kAttributes[0]));

} // namespace

QStringList searchKinds() {
    QStringList items;
    for (const SearchKind &k : kSearchKinds)
        items << QString::fromUtf8(k.item);
    return items;
}

QString searchColumn(int kind) {
    // For example, kind 2 gives F_name; 0, a negative kind or 14 and above give an empty string.
    if (kind <= 0 || kind >= kSearchCount)
        return QString();
    return QString::fromLatin1(kSearchKinds[kind].column);
}

SqlPart searchCondition(int kind, const QString &text) {
    SqlPart part;
    const QString column = searchColumn(kind);
    // No column: an empty SqlPart is returned.
    if (column.isEmpty())
        return part;
    return part.andLike(column, text.trimmed());
}

QStringList valueAttributes() {
    QStringList items;
    for (const SearchKind &k : kAttributes)
        items << QString::fromUtf8(k.item);
    return items;
}

QString valueColumn(int attribute) {
    // Unlike search kinds, index 0 is a real attribute here (F_sex).
    if (attribute < 0 || attribute >= kAttributeCount)
        return QString();
    return QString::fromLatin1(kAttributes[attribute].column);
}

SqlPart distinctValues(int attribute) {
    SqlPart part;
    const QString c = valueColumn(attribute);
    if (c.isEmpty())
        return part;
    // Column names come only from kAttributes, never from typed text. Values are offered only from
    // employees with F_useFlag = 0.
    part.sql =
        QStringLiteral("select distinct %1 as F_name from t_employee where (F_useFlag = 0) and (%1 <> '') "
                       "group by %1 order by %1")
            .arg(c);
    return part;
}

SqlPart valueCondition(int attribute, const QString &value) {
    SqlPart part;
    const QString c = valueColumn(attribute);
    if (c.isEmpty())
        return part;
    // The value is bound as a parameter, not inserted into the text.
    part.sql = QStringLiteral("and %1 = ? ").arg(c);
    part.binds << value;
    return part;
}

SqlPart listQuery(const ListFilter &filter) {
    SqlPart q;
    // "(1=1)" lets every following condition begin with "and".
    q.sql = QStringLiteral("select * from t_employee where (1=1) ");
    q.add(deptRestriction(QStringLiteral("F_dept")));
    q.add(searchCondition(filter.searchKind, filter.searchText));
    // Without this condition, employees with any F_useFlag are listed.
    if (!filter.includeLeft)
        q.sql += QStringLiteral("and F_useFlag = 0 ");
    // Without a chosen value there is no attribute condition.
    if (filter.hasValue)
        q.add(valueCondition(filter.valueAttribute, filter.value));
    q.sql += QStringLiteral("order by F_code");
    return q;
}

SqlPart advancedQuery(const SqlPart &condition) {
    SqlPart q;
    q.sql = QStringLiteral("select * from t_employee where (1=1) ");
    q.add(deptRestriction(QStringLiteral("F_dept")));
    q.add(condition);
    q.sql += QStringLiteral("order by F_code");
    return q;
}

const QList<DetailTab> &detailTabs() {
    // Initialized once on the first call and shared by reference afterwards.
    static const QList<DetailTab> tabs = [] {
        struct Def {
            const char *caption, *table, *record, *empty, *ask, *exportName;
        };
        const Def defs[] = {
            {"工作经历", "t_gongzuoJL", "工作经历", "工作经历记录", "真的要删除当前工作经历吗？", "工作记录"},
            {"培训记录", "T_PXrec", "培训记录", "培训记录", "真的要删除当前的培训经历吗？", "培训记录"},
            {"调动记录", "T_DDrec", "调动记录", "调动记录", "真的要删除当前的调动记录吗？", "调动记录"},
            {"考评记录", "t_KHrec", "考评记录", "考评记录", "真的要删除当前的考评记录吗？", "考评记录"},
            {"合同档案", "T_HTrec", "合同记录", "合同档案", "真的要删除当前的合同记录吗？", "合同记录"},
            {"调薪记录", "T_TXrec", "调薪记录", "调薪记录", "真的要删除当前的调薪记录吗？", "调薪记录"},
            {"奖惩记录", "T_QCrec", "奖惩记录", "员工奖惩记录", "真的要删除当前的奖惩记录吗？", "奖惩记录"},
        };
        QList<DetailTab> list;
        // Counting starts at 1, so the first tab's layout key is hrmdetail1 and the seventh's
        // hrmdetail7.
        int n = 1;
        for (const Def &d : defs) {
            DetailTab t;
            t.caption = QString::fromUtf8(d.caption);
            t.table = QString::fromLatin1(d.table);
            t.layoutKey = QStringLiteral("hrmdetail%1").arg(n++);
            t.recordName = QString::fromUtf8(d.record);
            t.editEmpty = QStringLiteral("此表为空，没有%1需要修改！").arg(QString::fromUtf8(d.empty));
            t.deleteAsk = QString::fromUtf8(d.ask);
            t.exportName = QString::fromUtf8(d.exportName);
            list << t;
        }
        return list;
    }();
    return tabs;
}

SqlPart detailQuery(int tab, qint64 employeeId) {
    SqlPart q;
    // An out-of-range tab gives an empty SqlPart.
    if (tab < 0 || tab >= detailTabs().size())
        return q;
    q.sql =
        QStringLiteral("select * from %1 where F_empID = ? order by F_ID").arg(detailTabs().at(tab).table);
    q.binds << employeeId;
    return q;
}

DbError deleteDetail(int tab, qint64 id) {
    // An out-of-range tab deletes nothing and returns a default DbError.
    if (tab < 0 || tab >= detailTabs().size())
        return DbError();
    return Db::exec(QStringLiteral("delete from %1 where F_ID = ?").arg(detailTabs().at(tab).table), {id})
        .error;
}

QStringList subRecordTables() {
    // The seven tab tables plus t_ZJZrec and t_JSZrec, which have no tab.
    return {QStringLiteral("t_gongzuoJL"), QStringLiteral("T_HTrec"),  QStringLiteral("T_PXrec"),
            QStringLiteral("t_KHrec"),     QStringLiteral("T_DDrec"),  QStringLiteral("T_QCrec"),
            QStringLiteral("T_TXrec"),     QStringLiteral("t_ZJZrec"), QStringLiteral("t_JSZrec")};
}

bool deleteEmployee(qint64 id, DbError *error) {
    // Stores the cause and returns false, so each failure below takes one line.
    auto fail = [error](const DbError &cause) {
        *error = cause;
        return false;
    };
    // The code is read before the transaction because the two permit tables below also match on
    // it.
    const Db::Lookup find = Db::lookup(QStringLiteral("select F_code from t_employee where F_ID = ?"), {id});
    if (find.failed())
        return fail(find.error);
    // A missing employee gives false and leaves *error untouched.
    if (!find.found())
        return false; // already gone
    const QString code = find.value.toString();

    Transaction t(Database::db());
    if (!t.active())
        return fail(t.error());
    for (const QString &table : subRecordTables()) {
        QString sql = QStringLiteral("delete from %1 where F_empID = ?").arg(table);
        QVariantList binds{id};
        // the permit tables are linked by code; rows written without the key are found by it
        if (table == QLatin1String("t_ZJZrec") || table == QLatin1String("t_JSZrec")) {
            // With an empty code the extra match is left out; otherwise every keyless row with an
            // empty F_code would also be deleted.
            if (!code.isEmpty()) {
                sql += QStringLiteral(" or (coalesce(F_empID, 0) = 0 and F_code = ?)");
                binds << code;
            }
        }
        // The first failing delete stops the loop before the employee row is touched.
        if (const Db::Result r = Db::exec(sql, binds); !r.ok)
            return fail(r.error);
    }
    // the employee's pay fields go into the change log with him
    if (!empstore::changeLogged(id, QStringLiteral("删除员工"), [id] {
            return Db::exec(QStringLiteral("delete from t_employee where F_ID = ?"), {id}).ok;
        }))
        return fail(Db::lastError());
    // The commit comes only after all nine tables and the employee row were deleted.
    if (!t.commit())
        return fail(t.error());
    return true;
}

bool setEmployeeDept(qint64 id, const QString &dept, const QVariantMap &asRead) {
    TableRow change(employeeTable());
    change.setKey(id);
    change.set(QStringLiteral("F_dept"), dept);
    // The list row becomes a t_employee row, and its key is set so the comparison and update
    // address employee id.
    TableRow read = rowFromValues(employeeTable(), asRead);
    read.setKey(id);
    return empstore::changeLogged(id, QStringLiteral("修改员工档案"), [&] {
        // Only an Updated outcome counts as success; any other outcome hands false to
        // changeLogged.
        return updateRowIfUnchanged(change, read) == UpdateOutcome::Updated;
    });
}

QString employeeSummary(const QVariantMap &e) {
    // Keys are matched without regard to case, and a missing field gives an empty string.
    auto text = [&e](const char *field) {
        for (auto it = e.cbegin(); it != e.cend(); ++it)
            if (it.key().compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
                return it.value().toString();
        return QString();
    };
    struct Line {
        const char *label, *field;
        bool date;
    };
    const Line lines[] = {
        {"员工编号", "F_code", false},      {"员工名称", "F_name", false},
        {"性    别", "F_sex", false},       {"员工部门", "F_dept", false},
        {"档 案 号", "F_DAcode", false},    {"职    务", "F_duty", false},
        {"学    历", "F_xueli", false},     {"技术职称", "F_jishuZC", false},
        {"毕业学校", "F_xuexiao", false},   {"专    业", "F_zhuanye", false},
        {"籍    贯", "F_jiguan", false},    {"身份证号", "F_SFZcode", false},
        {"现居住地", "F_address", false},   {"生    日", "F_birthDay", true},
        {"录用日期", "F_beginDate", true},  {"录用来源", "F_laiyuan", false},
        {"聘用形式", "F_PYxingshi", false},
    };
    // Starting with one empty string makes the joined text begin with a newline, which gives the
    // empty first line.
    QStringList out{QString()};
    for (const Line &l : lines) {
        QString v = text(l.field);
        if (l.date) {
            // Only the first ten characters are kept, and a stored empty date drops the line
            // altogether.
            v = v.left(10);
            if (EmptyDate::fromStored(v).isNull())
                continue;
        }
        out << QStringLiteral("  %1:%2").arg(QString::fromUtf8(l.label), v);
    }
    return out.join(QLatin1Char('\n'));
}

} // namespace hrm
