/*
 * Describes the employee archive statistics windows and builds their special queries. Small
 * helpers turn plain C-string names into text, choice and fixed-list filters and into columns, and
 * each window's StatDesc is built on first call and then shared. insuranceList and empDetailList
 * start from a description's base SQL and add the conditions StatQuery derives from the filter
 * values. They then add an F_useFlag condition from a control the description does not list, and
 * finally the order. chartStats is the fixed list of attributes the chart dialog offers;
 * chartSlices counts employees per value of one of them, and sliceLabel formats a slice.
 */
#include "personstats.h"

#include "core/dbaccess.h"
#include "core/deptrestriction.h"
#include "core/emptydate.h"

namespace stats {

namespace {

using M = SqlPart::Match;

Filter text(const char *name, const char *label, const char *column, M match) {
    // Names and column names are plain ASCII, read as Latin-1; labels carry Chinese text and are
    // read as UTF-8.
    return textFilter(QLatin1String(name), QString::fromUtf8(label), QLatin1String(column), match);
}

// A choice box over the code list of a type ('duty', 'minZu', …), read when it gets the focus.
Filter codeList(const char *name, const char *label, const char *column, const char *type) {
    // The box lists the distinct non-empty names of the t_code rows of the given type and matches
    // by containment; every type passed in comes from literals in this file.
    return comboFilter(
        QLatin1String(name), QString::fromUtf8(label), QLatin1String(column), M::Contains,
        QStringLiteral("select distinct F_name from t_code where (F_name <> '') and F_type = '%1'")
            .arg(QLatin1String(type)));
}

// A choice box with a fixed list.
Filter fixedList(const char *name, const char *label, const char *column, M match, const QStringList &items) {
    // Starts as a text filter and turns it into a choice box with fixed items, keeping the given
    // match.
    Filter f = text(name, label, column, match);
    f.kind = Filter::Combo;
    f.items = items;
    return f;
}

Column col(const char *field, const char *caption, int width, NumberKind kind = NumberKind::None) {
    return {QLatin1String(field), QString::fromUtf8(caption), width, kind};
}

// The archive columns the contract reminder and the archive statistics show.
QList<Column> archiveColumns(const char *nameCaption, const char *birthCaption) {
    // Only the captions of the name and birthday columns vary by caller; each caller appends its
    // own columns after these.
    return {col("F_code", "员工编号", 62),
            col("F_name", nameCaption, 62),
            col("F_dept", "部门", 70),
            col("F_sex", "性别", 36),
            col("F_duty", "职务", 60),
            col("F_IFhun", "婚否", 36),
            col("F_minzu", "民族", 40),
            col("F_jiguan", "籍贯", 70),
            col("F_birthDay", birthCaption, 78),
            col("F_xueli", "学历", 50),
            col("F_xueliLB", "学历类别", 60),
            col("F_DAcode", "档案号", 70),
            col("F_jishuZC", "技术职称", 60),
            col("F_xuexiao", "学校", 90),
            col("F_zhuanye", "专业", 70),
            col("F_biyeDate", "毕业日期", 78),
            col("F_homePhone", "联系电话", 80),
            col("F_movePhone", "手机", 90),
            col("F_address", "现居住地", 120),
            col("F_SFZcode", "身份证号", 130),
            col("F_beginDate", "录用日期", 78),
            col("F_laiyuan", "录用来源", 60),
            col("F_gongziCode", "工资卡号", 110),
            col("F_mem1", "个人简历", 120),
            col("F_mem2", "备注", 100),
            col("F_useFlag", "离职否", 44),
            col("F_ZZmianmao", "政治面貌", 60),
            col("F_PYxingshi", "聘用形式", 60)};
}

const QStringList kYesNo{QStringLiteral("是"), QStringLiteral("否")};

} // namespace

// Lists employees by contract end date, earliest first, with no filter boxes of its own beyond the
// period and the department.
const StatDesc &contractReminderDesc() {
    static const StatDesc d = [] {
        StatDesc s;
        s.caption = QStringLiteral("员工合同到期提醒统计表");
        s.objectName = QStringLiteral("TfrmHTawokeGL");
        s.layoutKey = QStringLiteral("htAwokeGL");
        s.baseSql = QStringLiteral("select * from t_employee where (1=1) ");
        s.deptColumn = QStringLiteral("F_dept");
        s.periodColumn = QStringLiteral("F_endDate");
        s.periodLabel = QStringLiteral("合同到期日期");
        s.periodPrefix = QStringLiteral("合同到期");
        s.orderBy = QStringLiteral("order by F_endDate, F_code, F_ID");
        s.columns = archiveColumns("员工名称", "生日");
        s.columns << col("F_gongZI", "基本工资", 70, NumberKind::Total) << col("F_QDdate", "签订日期", 78)
                  << col("F_HTqixian", "合同期限", 60) << col("F_endDate", "合同到期时间", 84);
        s.upAscending = true;
        s.exportTitle = QStringLiteral("员工合同到期提醒表");
        s.credit = QStringLiteral("澜禾软件  员工合同到期提醒 ");
        return s;
    }();
    return d;
}

const StatDesc &insuranceDesc() {
    static const StatDesc d = [] {
        StatDesc s;
        s.caption = QStringLiteral("员工保险管理");
        s.objectName = QStringLiteral("TfrmBXdetailTJ");
        s.layoutKey = QStringLiteral("bxdetailtj");
        // The base condition already keeps only insured employees; the filter conditions and the
        // F_useFlag condition of insuranceList are added after it.
        s.baseSql = QStringLiteral("select * from t_employee where (F_CBflag = '是') ");
        s.deptColumn = QStringLiteral("F_dept");
        s.periodColumn = QStringLiteral("F_beginDate");
        s.periodLabel = QStringLiteral("录用日期");
        s.periodPrefix = QStringLiteral("录用");
        s.filters = {
            text("edtName", "员工姓名", "F_name", M::StartsWith),
            deptFilter(QStringLiteral("F_dept")),
            text("edtSFZcode", "身份证号", "F_SFZcode", M::Contains),
            text("edtYibaoCode", "医保卡号", "F_yibaoCode", M::Contains),
            text("edtYangbaoCode", "养保卡号", "F_yangbaoCode", M::Contains),
            // the remark box looks in the insurance remarks the dialog edits
            text("edtMemo1", "备注", "F_bxMem", M::Contains),
        };
        s.orderBy = QStringLiteral("order by F_code, F_ID");
        s.columns = {col("F_code", "员工编号", 62),
                     col("F_name", "员工姓名", 62),
                     col("F_dept", "部    门", 80),
                     col("F_SFZcode", "身份证号", 130),
                     col("F_yangbaoCode", "养保卡号", 100),
                     col("F_yibaoCode", "医保卡号", 100),
                     col("F_bxBeginDate", "保险开始日期", 84),
                     col("F_bxEndDate", "保险截止日期", 84),
                     col("F_bxMem", "备    注", 150)};
        s.upAscending = true;
        s.reportTemplate = QStringLiteral("frBXdetailTJ");
        s.exportTitle = QStringLiteral("员工保险统计列表");
        s.credit = QStringLiteral("澜禾软件  员工保险管理  ");
        return s;
    }();
    return d;
}

const StatDesc &resignationDesc() {
    static const StatDesc d = [] {
        StatDesc s;
        s.caption = QStringLiteral("员工离职管理");
        s.objectName = QStringLiteral("TfrmLZdetailTJ");
        s.layoutKey = QStringLiteral("lzdetailtj");
        // Only employees marked as left are listed, so the period looks at their leaving date.
        s.baseSql = QStringLiteral("select * from t_employee where (F_useFlag = 1) ");
        s.deptColumn = QStringLiteral("F_dept");
        s.periodColumn = QStringLiteral("F_LZdate");
        s.periodLabel = QStringLiteral("离职日期");
        s.periodPrefix = QStringLiteral("离职");
        s.filters = {
            deptFilter(QStringLiteral("F_dept")),
            text("edtName", "员工姓名", "F_name", M::StartsWith),
            // the box labelled 档案号 looks in the archive numbers the grid shows
            text("edtDAcode", "档 案 号", "F_DAcode", M::Contains),
            text("edtSFZcode", "身份证号", "F_SFZcode", M::Contains),
            text("edtJiguan", "籍贯", "F_jiguan", M::Contains),
            fixedList("cbbLZtype", "离职类型", "F_LZtype", M::StartsWith,
                      {QStringLiteral("辞职"), QStringLiteral("辞退"), QStringLiteral("退休")}),
            text("edtLZmem", "离职原因", "F_LZmem", M::Contains),
        };
        s.orderBy = QStringLiteral("order by F_code, F_ID");
        s.columns = {col("F_code", "员工编号", 62),     col("F_name", "员工姓名", 62),
                     col("F_dept", "部门", 80),         col("F_DAcode", "档案号", 80),
                     col("F_SFZcode", "身份证号", 130), col("F_jiguan", "籍贯", 80),
                     col("F_address", "现居住地", 130), col("F_LZtype", "离职类型", 60),
                     col("F_LZdate", "离职日期", 78),   col("F_LZmem", "离职原因", 160)};
        s.upAscending = true;
        s.reportTemplate = QStringLiteral("frLZdetailTj");
        s.exportTitle = QStringLiteral("员工离职统计列表");
        s.credit = QStringLiteral("澜禾软件  员工离职管理  ");
        return s;
    }();
    return d;
}

const StatDesc &empDetailDesc() {
    static const StatDesc d = [] {
        StatDesc s;
        s.caption = QStringLiteral("员工档案查询统计列表");
        s.objectName = QStringLiteral("TfrmEmpDetailTJ");
        s.layoutKey = QStringLiteral("empdetailtj");
        s.baseSql = QStringLiteral("select * from t_employee where (1=1) ");
        s.deptColumn = QStringLiteral("F_dept");
        s.periodColumn = QStringLiteral("F_beginDate");
        s.periodLabel = QStringLiteral("录用日期");
        s.periodPrefix = QStringLiteral("录用");
        // The left-employee choice is not among these filters; the window adds it, and
        // empDetailList applies it.
        s.filters = {
            text("edtName", "员工名称", "F_name", M::Contains),
            deptFilter(QStringLiteral("F_dept")),
            fixedList("cbbSex", "性别", "F_sex", M::Contains, {QStringLiteral("男"), QStringLiteral("女")}),
            codeList("cbbduty", "职务", "F_duty", "duty"),
            fixedList("cbbIFhun", "婚否", "F_IFhun", M::Contains, kYesNo),
            codeList("cbbMinzu", "民族", "F_minzu", "minZu"),
            text("edtJiguan", "籍贯", "F_jiguan", M::Contains),
            codeList("cbbXueLi", "学历", "F_xueli", "xueli"),
            codeList("cbbXueliLB", "学历类别", "F_xueliLB", "xueliLB"),
            text("edtDAcode", "档案号", "F_DAcode", M::Contains),
            codeList("cbbJishuZC", "技术职称", "F_jishuZC", "jishuZC"),
            text("edtXueXiao", "学校", "F_xuexiao", M::Contains),
            text("edtZhuanYe", "专业", "F_zhuanye", M::Contains),
            text("edtAddress", "现居住地", "F_address", M::Contains),
            text("edtSFZcode", "身份证号", "F_SFZcode", M::Contains),
            codeList("cbbLaiyuan", "录用来源", "F_laiyuan", "laiyuan"),
            text("edtGongZIcode", "工资卡号", "F_gongziCode", M::Contains),
            text("edtMemo1", "个人简历", "F_mem1", M::Contains),
            codeList("cbbZZmianmao", "政治面貌", "F_ZZmianmao", "zzmianmao"),
            codeList("cbbPYxingshi", "聘用形式", "F_PYxingshi", "pyxingshi"),
            fixedList("cbbCBflag", "参保否", "F_CBflag", M::Contains, kYesNo),
        };
        s.orderBy = QStringLiteral("order by F_code, F_ID");
        s.columns = archiveColumns("员工名称", "生日");
        s.columns << col("F_gongZI", "基本工资", 70, NumberKind::Total);
        s.upAscending = true;
        s.reportTemplate = QStringLiteral("frEmpDetailTj");
        s.exportTitle = QStringLiteral("员工档案查询统计列表");
        s.credit = QStringLiteral("澜禾软件  员工档案统计  ");
        return s;
    }();
    return d;
}

// The state text gives: "1" only employees who have left, "2" no condition, and anything else,
// empty or missing included, only those in service.
SqlPart insuranceList(const FilterValues &values) {
    const StatDesc &d = insuranceDesc();
    const StatQuery query(d);
    SqlPart q;
    q.add(d.baseSql);
    q.add(query.conditions(values));
    const QString state = values.text(QStringLiteral("RadioGroup1"));
    if (state == QLatin1String("1"))
        q.andWhere(QStringLiteral("F_useFlag = 1"));
    else if (state != QLatin1String("2"))
        q.andWhere(QStringLiteral("F_useFlag = 0"));
    q.add(d.orderBy);
    return q;
}

// Only the exact texts 是 and 否 add a condition; the empty choice or any other text lists every
// employee.
SqlPart empDetailList(const FilterValues &values) {
    const StatDesc &d = empDetailDesc();
    const StatQuery query(d);
    SqlPart q;
    q.add(d.baseSql);
    q.add(query.conditions(values));
    const QString left = values.text(QStringLiteral("cbbLZflag"));
    if (left == QStringLiteral("是"))
        q.andWhere(QStringLiteral("F_useFlag = 1"));
    else if (left == QStringLiteral("否"))
        q.andWhere(QStringLiteral("F_useFlag = 0"));
    q.add(d.orderBy);
    return q;
}

// The order is the order of the chart dialog's list, which indexes this list by row. The columns
// are put into SQL text as they stand, so chartSlices accepts only a column found here.
const QList<ChartStat> &chartStats() {
    static const QList<ChartStat> list = {
        {QStringLiteral("技术职称"), QStringLiteral("F_jishuZC")},
        {QStringLiteral("部    门"), QStringLiteral("F_dept")},
        {QStringLiteral("学历类别"), QStringLiteral("F_xueliLB")},
        {QStringLiteral("性    别"), QStringLiteral("F_sex")},
        {QStringLiteral("学    历"), QStringLiteral("F_xueli")},
        {QStringLiteral("婚    否"), QStringLiteral("F_IFhun")},
        {QStringLiteral("录入来源"), QStringLiteral("F_laiyuan")},
        {QStringLiteral("职    务"), QStringLiteral("F_duty")},
        {QStringLiteral("民    族"), QStringLiteral("F_minzu")},
        {QStringLiteral("政治面貌"), QStringLiteral("F_ZZmianmao")},
        {QStringLiteral("聘用形式"), QStringLiteral("F_PYxingshi")},
        {QStringLiteral("合同期限"), QStringLiteral("F_HTqixian")},
    };
    return list;
}

bool chartSlices(const ChartStat &stat, const std::optional<QDate> &from, const std::optional<QDate> &to,
                 bool includeLeft, QList<ChartSlice> *slices, DbError *error) {
    slices->clear();
    // the column is one of the fixed list, never typed text
    bool known = false;
    // Only the column is checked, not the caption; an unknown column returns false with no slices
    // and leaves error untouched.
    for (const ChartStat &s : chartStats())
        known = known || s.column == stat.column;
    if (!known)
        return false;
    SqlPart q;
    q.add(QStringLiteral("select %1, count(*) from t_employee where (1=1) ").arg(stat.column));
    // An open start or end is replaced by the dates EmptyDate gives, so the hire-date condition is
    // always applied.
    q.andPeriod(QStringLiteral("F_beginDate"), from ? *from : EmptyDate::date(),
                to ? *to : QDate::fromString(QString::fromLatin1(EmptyDate::kOpenEnd), Qt::ISODate));
    q.add(deptRestriction(QStringLiteral("F_dept")));
    if (!includeLeft)
        q.andWhere(QStringLiteral("F_useFlag = 0"));
    // Grouping is by the column itself; the largest counts come first, and equal counts follow the
    // column's values.
    q.add(QStringLiteral("group by %1 order by count(*) desc, %1").arg(stat.column));
    QList<QVariantList> rows;
    const Db::Result r = Db::readAll(q.sql, q.binds, &rows);
    // On a failed read the slices stay empty, since they were cleared at the start, and the
    // database error is copied out when error is given.
    if (!r) {
        if (error)
            *error = r.error;
        return false;
    }
    for (const QVariantList &row : rows) {
        const int count = row.value(1).toInt();
        if (count > 0)
            slices->append({row.value(0).toString(), count});
    }
    return true;
}

QString sliceLabel(const ChartSlice &slice, int total) {
    // A blank or whitespace-only value is labelled 未填写. Example: name A, count 3, total 8 gives "A
    // 3人 (37.5%)"; a total of 0 gives a share of 0.0% instead of dividing by zero.
    const QString name = slice.name.trimmed().isEmpty() ? QStringLiteral("未填写") : slice.name.trimmed();
    const double share = total > 0 ? 100.0 * slice.count / total : 0.0;
    return QStringLiteral("%1 %2人 (%3%)").arg(name).arg(slice.count).arg(share, 0, 'f', 1);
}

} // namespace stats
