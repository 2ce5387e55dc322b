/*
 * Holds the fixed descriptions of the employee sub-records and of their list windows, and the
 * queries and saves built from those descriptions. makeRecords() and makeMembers() each run once,
 * on the first call to records() or listMembers(). Every lookup returns a pointer into those
 * function-static lists, so the pointers stay valid. A list member is tied to its record only by
 * table name, and Record::desc() and ListMember::record() assert that the lookup succeeds.
 * listQuery() turns a member and a ListFilter into the list's SQL, distinctValues() feeds the
 * value list, and saveRecord() writes a row and, for a transfer, then moves the employee through
 * applyTransfer().
 */
#include "subrecords.h"

#include "employeestore.h"

#include "archivequery.h"
#include "personneltables.h"

#include "core/dbaccess.h"
#include "core/deptrestriction.h"

namespace subrec {

namespace {

// The labels and messages are UTF-8 literals, so every description string goes through this
// conversion.
QString u(const char *text) {
    return QString::fromUtf8(text);
}

// --- fields, by kind ---
Field field(const char *column, const char *label, FieldKind kind, const char *object) {
    // Each field helper below starts from this common part and then adds only what its kind needs.
    Field f;
    f.column = u(column);
    f.label = u(label);
    f.kind = kind;
    f.object = u(object);
    return f;
}
Field line(const char *column, const char *label, const char *object) {
    return field(column, label, FieldKind::Line, object);
}
// A null codeKind leaves the kind empty, so the choices come only from the fixed items, if there
// are any.
Field choice(const char *column, const char *label, const char *object, const char *codeKind,
             const QStringList &items = {}) {
    Field f = field(column, label, FieldKind::Choice, object);
    f.codeKind = codeKind ? u(codeKind) : QString();
    f.items = items;
    return f;
}
Field memo(const char *column, const char *label, const char *object) {
    return field(column, label, FieldKind::Memo, object);
}
Field date(const char *column, const char *label, const char *object) {
    return field(column, label, FieldKind::Date, object);
}
Field tickDate(const char *column, const char *label, const char *object) {
    return field(column, label, FieldKind::TickDate, object);
}
// The checked text is stored first in items and the unchecked text second.
Field flag(const char *column, const char *label, const char *object, const char *checked,
           const char *unchecked, bool checkedByDefault) {
    Field f = field(column, label, FieldKind::Flag, object);
    f.items = QStringList{u(checked), u(unchecked)};
    f.checkedByDefault = checkedByDefault;
    return f;
}
Field listOnly(Field f) {
    f.listOnly = true;
    return f;
}

// onlyIntoEmpty defaults to false, so by default a copy overwrites whatever the record already
// holds.
EmployeeCopy copy(const char *column, const char *employeeColumn, bool onlyIntoEmpty = false) {
    return {u(column), u(employeeColumn), onlyIntoEmpty};
}

// A pair of date columns, each with the label that the date checks use for it.
DateOrder order(const char *from, const char *fromLabel, const char *to, const char *toLabel) {
    return {u(from), u(fromLabel), u(to), u(toLabel)};
}

// record() searches this list by table name, ignoring case, so each table should appear only once.
QList<Record> makeRecords() {
    QList<Record> list;
    {
        Record r;
        r.table = QStringLiteral("t_gongzuoJL");
        r.tabEditorName = QStringLiteral("TfrmGongzuoEdit");
        r.recordName = u("工作经历");
        // This record has only the tab editor, so it has no listEditorName and no employee
        // columns.
        r.editors = TabEditor;
        r.fields = {
            tickDate("F_fromDate", "时间：自", "dtpfromdate"),
            tickDate("F_toDate", "至", "dtptoDate"),
            line("F_name", "公    司：", "edtname"),
            choice("F_hangye", "行    业：", "cbbhangye", "hangye"),
            choice("F_type", "公司性质：", "cbbtype", "gstype"),
            choice("F_dept", "部    门：", "cbbDept", "dept"),
            choice("F_duty", "职    位：", "cbbduty", "duty"),
            memo("F_mem", "工作描述：", "mem"),
        };
        // Only this record names a required column together with its message.
        r.requiredColumn = QStringLiteral("F_name");
        r.requiredMessage = u("公司名称不能为空！");
        r.dateOrder = {order("F_fromDate", "开始日期", "F_toDate", "截止日期")};
        list << r;
    }
    {
        Record r;
        r.table = QStringLiteral("T_PXrec");
        r.listEditorName = QStringLiteral("TfrmPXinfoEdit");
        r.tabEditorName = QStringLiteral("TfrmPeixunEdit");
        r.recordName = u("员工培训档案");
        r.codeColumn = QStringLiteral("F_EmpCode");
        r.nameColumn = QStringLiteral("F_EmpName");
        r.deptColumn = QStringLiteral("F_EmpDept");
        r.codeObject = QStringLiteral("edtEmpCode");
        r.nameObject = QStringLiteral("edtEmpName");
        r.deptObject = QStringLiteral("edtEmpDept");
        r.fields = {
            tickDate("F_fromDate", "时    间：自", "dtpfromdate"),
            tickDate("F_toDate", "至", "dtptoDate"),
            line("F_name", "培训机构：", "edtname"),
            line("F_address", "培训地点：", "edtaddress"),
            choice("F_kecheng", "培训项目：", "cbbKecheng", nullptr),
            choice("F_zhengshu", "获得证书：", "cbbZhengshu", nullptr),
            memo("F_mem", "详细描述：", "mem"),
        };
        r.dateOrder = {order("F_fromDate", "开始日期", "F_toDate", "截止日期")};
        list << r;
    }
    {
        Record r;
        r.table = QStringLiteral("T_DDrec");
        r.listEditorName = QStringLiteral("TfrmDDrecEdit");
        r.tabEditorName = QStringLiteral("TfrmDDrecEdit1");
        r.recordName = u("员工调动");
        // The transfer record sets no deptColumn and no dept objects.
        r.codeColumn = QStringLiteral("F_code");
        r.nameColumn = QStringLiteral("F_name");
        // The "原" fields are marked listOnly and are filled from the employee through the copies
        // below.
        r.fields = {
            date("F_DDdate", "调动日期：", "dtpDDdate"),
            listOnly(line("F_OLDdept", "原 部 门：", "edtOLDdept")),
            listOnly(line("F_OLDduty", "原 职 务：", "edtOLDduty")),
            listOnly(line("F_OLDdaCode", "原档案号：", "edtOLDdacode")),
            choice("F_NewDept", "新 部 门：", "cbbNewDept", "dept"),
            choice("F_NewDuty", "新 职 务：", "cbbNewDuty", "duty"),
            line("F_DAcode", "新档案号：", "edtDAcode"),
            choice("F_PZemp", "批准人员：", "cbbPZemp", "pzemp"),
            field("F_useFlag", "员工离职", FieldKind::YesNo, "cbUseFlag"),
            memo("F_Memo1", "调动原因：", "Memo1"),
            memo("F_Memo2", "备    注：", "Memo2"),
        };
        // the employee as he is before the transfer; the new place starts as the old one
        r.copies = {copy("F_OLDdept", "F_dept"),       copy("F_OLDduty", "F_duty"),
                    copy("F_OLDdaCode", "F_DAcode"),   copy("F_NewDept", "F_dept", true),
                    copy("F_NewDuty", "F_duty", true), copy("F_DAcode", "F_DAcode", true)};
        r.entryDateColumn = QStringLiteral("F_editDate");
        // With transfer set, saveRecord() also writes the new department, duty and archive number
        // into t_employee.
        r.transfer = true;
        list << r;
    }
    {
        Record r;
        r.table = QStringLiteral("t_KHrec");
        r.listEditorName = QStringLiteral("TfrmKHinfoEdit");
        r.tabEditorName = QStringLiteral("TfrmKaoHeEdit");
        r.recordName = u("员工考评");
        r.codeColumn = QStringLiteral("F_code");
        r.nameColumn = QStringLiteral("F_name");
        r.deptColumn = QStringLiteral("F_dept");
        r.fields = {
            date("F_KHdate", "考评日期：", "dtpKHdate"),
            choice("F_KHtype", "考评类型：", "cbbKHtype", "khtype"),
            choice("F_KHqixian", "考核期限：", "cbbKHqixian", "khqixian"),
            choice("F_KHtime", "考评时间：", "cbbKHtime", "khtime"),
            field("F_KHcj", "考核成绩：", FieldKind::Whole, "rceKHcj"),
            choice("F_KHdj", "考核等级：", "cbbKHdj", "khdj"),
            choice("F_PJemp", "评价人员：", "cbbPJemp", "pjemp"),
            memo("F_Memo1", "考核评价：", "Memo1"),
            memo("F_Memo2", "备    注：", "Memo2"),
        };
        list << r;
    }
    {
        Record r;
        r.table = QStringLiteral("T_HTrec");
        r.listEditorName = QStringLiteral("TfrmHTinfoEdit");
        r.tabEditorName = QStringLiteral("TfrmHetongEdit");
        r.recordName = u("员工合同档案");
        r.codeColumn = QStringLiteral("F_code");
        r.nameColumn = QStringLiteral("F_name");
        r.deptColumn = QStringLiteral("F_dept");
        r.fields = {
            line("F_HTcode", "合同编号：", "edtHTcode"),
            line("F_HTname", "合同名称：", "edtHTname"),
            date("F_HTdate", "签订日期：", "dtpHTdate"),
            choice("F_HTtype", "合同类型：", "cbbHTtype", "httype"),
            tickDate("F_beginDate", "合同开始日期：", "dtpBeginDate"),
            tickDate("F_endDate", "合同截止日期：", "dtpEndDate"),
            field("F_YFamount", "月    份：", FieldKind::Whole, "edtYFamount"),
            choice("F_HTstatus", "合同状态：", "cbbHTstatus", "htstatus"),
            choice("F_PZemp", "批准人员：", "cbbPZemp", "pzemp"),
            field("F_useFlag", "当前合同失效", FieldKind::YesNo, "cbUseFlag"),
            field("F_FilePath", "文件位置：", FieldKind::File, "edtFilePath"),
            memo("F_Memo1", "合同主要内容概述：", "Memo1"),
            memo("F_Memo2", "备    注：", "Memo2"),
        };
        r.dateOrder = {order("F_beginDate", "合同开始日期", "F_endDate", "合同截止日期")};
        r.entryDateColumn = QStringLiteral("F_editDate");
        // The months column is derived from the begin and end dates; wholeMonths() gives the
        // count.
        r.monthsColumn = QStringLiteral("F_YFamount");
        r.monthsFrom = QStringLiteral("F_beginDate");
        r.monthsTo = QStringLiteral("F_endDate");
        list << r;
    }
    {
        Record r;
        r.table = QStringLiteral("T_TXrec");
        r.listEditorName = QStringLiteral("TfrmTXinfoEdit");
        r.tabEditorName = QStringLiteral("TfrmTiaoxinEdit");
        r.recordName = u("员工调薪");
        r.codeColumn = QStringLiteral("F_code");
        r.nameColumn = QStringLiteral("F_name");
        r.deptColumn = QStringLiteral("F_dept");
        r.fields = {
            date("F_TXdate", "调薪日期：", "dtpTXdate"),
            choice("F_reason", "调薪理由：", "cbbReason", "txreason"),
            field("F_beginPrice", "调前薪资：", FieldKind::Money, "ceBeginPrice"),
            field("F_endPrice", "调后薪资：", FieldKind::Money, "ceEndPrice"),
            choice("F_PZemp", "批 准 人：", "cbbPZemp", "pzemp"),
            memo("F_memo1", "备    注：", "Memo1"),
        };
        list << r;
    }
    {
        Record r;
        r.table = QStringLiteral("T_QCrec");
        r.listEditorName = QStringLiteral("TfrmQCinfoEdit");
        r.tabEditorName = QStringLiteral("TfrmJiangchengEdit");
        r.recordName = u("员工奖惩记录");
        r.codeColumn = QStringLiteral("F_code");
        r.nameColumn = QStringLiteral("F_name");
        r.deptColumn = QStringLiteral("F_dept");
        r.showDept = false; // the record's own 部门 box takes the employee's department
        r.fields = {
            date("F_QCdate", "奖惩日期：", "dtpQCdate"),
            choice("F_QCitem", "奖惩项目：", "cbbQCitem", "qcitem"),
            choice("F_QCtype", "奖惩类型：", "cbbQCtype", "qctype"),
            choice("F_PZdept", "部    门：", "cbbPZdept", "dept"),
            choice("F_PZemp", "批准人员：", "cbbPZemp", "pzemp"),
            tickDate("F_CXdate", "撤消日期：", "dtpCXdate"),
            memo("F_Memo1", "奖惩内容：", "Memo1"),
            memo("F_Memo2", "奖惩原因：", "Memo2"),
            memo("F_Memo3", "备注信息：", "Memo3"),
            memo("F_Memo4", "撤消理由：", "Memo4"),
        };
        // The record's 部门 starts as the employee's department, while showDept hides the employee's
        // department box.
        r.copies = {copy("F_PZdept", "F_dept")};
        r.dateOrder = {order("F_QCdate", "奖惩日期", "F_CXdate", "撤消日期")};
        list << r;
    }
    {
        Record r;
        r.table = QStringLiteral("t_ZJZrec");
        r.listEditorName = QStringLiteral("TfrmZJZrecEdit");
        r.recordName = u("暂件证档案");
        // This record has only a list editor; it has no tabEditorName.
        r.editors = ListEditor;
        r.codeColumn = QStringLiteral("F_code");
        r.nameColumn = QStringLiteral("F_name");
        r.fields = {
            date("F_editDate", "日    期：", "dtpEditDate"),
            line("F_Sex", "性    别：", "edtSex"),
            line("F_jiguan", "籍    贯：", "edtJiguan"),
            tickDate("F_beginDate", "录用时间：", "edtBeginDate"),
            line("F_address", "现居住地：", "edtAddress"),
            line("F_GScode", "公司编号：", "edtGScode"),
            line("F_GSname", "公    司：", "edtGSname"),
            tickDate("F_QZdate", "取证时间：", "dtpQZdate"),
            tickDate("F_DQdate", "到期时间：", "dtpDQdate"),
            flag("F_IFyou", "有证否", "cbIFyou", "有证", "无", true),
            memo("F_Memo1", "备    注：", "Memo1"),
        };
        // These record columns take the employee's sex, native place, hire date and address; every
        // copy here overwrites.
        r.copies = {copy("F_Sex", "F_sex"), copy("F_jiguan", "F_jiguan"), copy("F_beginDate", "F_beginDate"),
                    copy("F_address", "F_address")};
        r.dateOrder = {order("F_QZdate", "取证时间", "F_DQdate", "到期时间")};
        list << r;
    }
    {
        Record r;
        r.table = QStringLiteral("t_JSZrec");
        r.listEditorName = QStringLiteral("TfrmJSZrecEdit");
        r.recordName = u("计生证档案");
        r.editors = ListEditor;
        r.codeColumn = QStringLiteral("F_code");
        r.nameColumn = QStringLiteral("F_name");
        r.showDept = false;
        r.fields = {
            date("F_editDate", "日    期：", "dtpEditDate"),
            line("F_IFhun", "婚    否：", "edtIFhun"),
            line("F_jiguan", "籍    贯：", "edtJiguan"),
            tickDate("F_beginDate", "录用时间：", "edtBeginDate"),
            line("F_Address", "现居住地：", "edtAddress"),
            tickDate("F_QZdate", "取证时间：", "dtpQZdate"),
            tickDate("F_DQdate", "到期时间：", "dtpDQdate"),
            flag("F_IFnei", "省内与否", "cbIFnei", "省内", "省外", false),
            flag("F_IFyou", "有证否", "cbIFyou", "有证", "无", true),
            choice("F_jieyu", "节育措施：", "cbbJieYu", "jieyu", {u("没有"), u("有")}),
            tickDate("F_JSdate1", "孕检记录 时间一：", "dtpJSdate1"),
            tickDate("F_JSdate2", "时间二：", "dtpJSdate2"),
            memo("F_memo1", "子女情况：", "Memo1"),
            memo("F_memo2", "备    注：", "Memo2"),
        };
        r.copies = {copy("F_IFhun", "F_IFhun"), copy("F_jiguan", "F_jiguan"),
                    copy("F_beginDate", "F_beginDate"), copy("F_Address", "F_address")};
        // This record checks two separate date pairs, each reported with its own labels.
        r.dateOrder = {order("F_QZdate", "取证时间", "F_DQdate", "到期时间"),
                       order("F_JSdate1", "孕检时间一", "F_JSdate2", "孕检时间二")};
        list << r;
    }
    return list;
}

// --- list members ---
SearchKind search(const char *item, const char *column, SqlPart::Match match, const char *codeKind = nullptr,
                  const QStringList &items = {}) {
    SearchKind k;
    k.item = u(item);
    k.column = u(column);
    k.match = match;
    // A null code kind leaves the kind empty. searchKindChanged() fills the drop-down from t_code
    // only when the kind is not empty, and then adds the fixed items.
    k.codeKind = codeKind ? u(codeKind) : QString();
    k.items = items;
    return k;
}
constexpr SqlPart::Match Contains = SqlPart::Match::Contains;
constexpr SqlPart::Match Starts = SqlPart::Match::StartsWith;

// A null caption becomes an empty string, which the list window replaces with the description's
// caption for the column.
QList<ListColumn> columns(std::initializer_list<std::pair<const char *, const char *>> list) {
    QList<ListColumn> out;
    for (const auto &c : list)
        out << ListColumn{u(c.first), c.second ? u(c.second) : QString()};
    return out;
}

QList<ValueAttribute> attributes(std::initializer_list<std::pair<const char *, const char *>> list) {
    QList<ValueAttribute> out;
    for (const auto &a : list)
        out << ValueAttribute{u(a.first), u(a.second)};
    return out;
}

// For example, ("T_DDrec", "DD") gives "select DD.* from T_DDrec as DD left join t_employee as E
// on DD.F_code = E.F_code where (1=1) ". The alias E is what the "E.F_dept" dept columns and the
// status filter's E.F_useFlag refer to.
QString employeeJoin(const char *table, const char *alias) {
    return QStringLiteral("select %2.* from %1 as %2 left join t_employee as E on %2.F_code = E.F_code "
                          "where (1=1) ")
        .arg(QLatin1String(table), QLatin1String(alias));
}

QList<ListMember> makeMembers() {
    QList<ListMember> list;
    {
        ListMember m;
        m.command = QStringLiteral("202");
        m.className = QStringLiteral("TfrmHTinfoMan");
        m.caption = u("员工合同档案管理");
        m.table = QStringLiteral("T_HTrec");
        m.select = QStringLiteral("select * from T_HTrec where (1=1) ");
        m.codeColumn = QStringLiteral("F_code");
        // Only employees with F_useFlag = 0 in t_employee are listed; the same test limits the
        // value list.
        m.inServiceOnly = true;
        m.deptColumn = QStringLiteral("F_dept");
        // The start and end of the period both compare against the signing date.
        m.fromColumn = m.toColumn = QStringLiteral("F_HTdate");
        m.periodLabel = u("签订日期：自");
        m.periodWord = u("签订");
        m.orderBy = QStringLiteral("F_HTdate,F_HTcode");
        m.searches = {search("员工编号", "F_code", Contains), search("合同编号", "F_HTcode", Contains),
                      search("合同内容", "F_Memo1", Contains), search("备    注", "F_Memo2", Contains)};
        m.values = attributes({{"员工名称", "F_name"},
                               {"部    门", "F_dept"},
                               {"合同类型", "F_HTtype"},
                               {"合同状态", "F_HTstatus"},
                               {"批准人员", "F_PZemp"}});
        m.columns = columns({{"F_code", nullptr},
                             {"F_name", nullptr},
                             {"F_dept", "部    门"},
                             {"F_HTcode", nullptr},
                             {"F_HTname", nullptr},
                             {"F_HTdate", "签订日期"},
                             {"F_HTtype", nullptr},
                             {"F_beginDate", nullptr},
                             {"F_endDate", nullptr},
                             {"F_YFamount", nullptr},
                             {"F_Memo1", "合同内容概述"},
                             {"F_HTstatus", nullptr},
                             {"F_FilePath", "文件位置"},
                             {"F_PZemp", nullptr},
                             {"F_useFlag", nullptr},
                             {"F_Memo2", "备注信息"}});
        m.layoutKey = QStringLiteral("htinfoman");
        m.deleteBefore = u("真的要删除当前合同编号 为 ");
        m.deleteField = QStringLiteral("F_HTcode");
        m.deleteAfter = u(" 记录吗？");
        m.reportTemplate = QStringLiteral("frHtInfoMan");
        m.exportName = u("员工合同记录资料");
        list << m;
    }
    {
        ListMember m;
        m.command = QStringLiteral("203");
        m.className = QStringLiteral("TfrmPXinfoMan");
        m.caption = u("员工培训管理");
        m.table = QStringLiteral("T_PXrec");
        m.select = QStringLiteral("select * from T_PXrec where (1=1) ");
        m.codeColumn = QStringLiteral("F_EmpCode");
        m.inServiceOnly = true;
        m.deptColumn = QStringLiteral("F_EmpDept");
        m.fromColumn = QStringLiteral("F_fromDate");
        m.toColumn = QStringLiteral("F_toDate");
        m.periodLabel = u("培训日期：自");
        m.periodWord = u("培训");
        m.orderBy = QStringLiteral("F_ID");
        m.searches = {search("培训机构", "F_name", Contains), search("培训地点", "F_address", Contains),
                      search("详细描述", "F_mem", Contains)};
        m.values = attributes({{"培训项目", "F_kecheng"},
                               {"获得证书", "F_zhengshu"},
                               {"员工姓名", "F_EmpName"},
                               {"部    门", "F_EmpDept"}});
        m.columns = columns({{"F_EmpCode", nullptr},
                             {"F_EmpName", nullptr},
                             {"F_EmpDept", "部    门"},
                             {"F_fromDate", nullptr},
                             {"F_toDate", nullptr},
                             {"F_name", nullptr},
                             {"F_address", nullptr},
                             {"F_kecheng", nullptr},
                             {"F_zhengshu", nullptr},
                             {"F_mem", nullptr}});
        m.layoutKey = QStringLiteral("pxinfoman");
        m.deleteBefore = u("真的要删除当前员工名称 为 ");
        m.deleteField = QStringLiteral("F_EmpName");
        m.deleteAfter = u(" 培训记录吗？");
        m.reportTemplate = QStringLiteral("frPxInfoMan");
        m.exportName = u("员工培训档案列表");
        list << m;
    }
    {
        ListMember m;
        m.command = QStringLiteral("204");
        m.className = QStringLiteral("TfrmKHinfoMan");
        m.caption = u("员工考评管理");
        m.table = QStringLiteral("t_KHrec");
        m.select = QStringLiteral("select * from t_KHrec where (1=1) ");
        m.codeColumn = QStringLiteral("F_code");
        m.deptColumn = QStringLiteral("F_dept");
        m.fromColumn = m.toColumn = QStringLiteral("F_KHdate");
        m.periodLabel = u("考核日期：");
        m.periodWord = u("考评");
        m.orderBy = QStringLiteral("F_ID");
        m.searches = {search("员工编号", "F_code", Starts),
                      search("员工姓名", "F_name", Contains),
                      search("考核类型", "F_KHtype", Starts, "khtype"),
                      search("考核期限", "F_KHqixian", Starts, "khqixian"),
                      search("考核等级", "F_KHdj", Starts, "khdj"),
                      search("考核评价", "F_Memo1", Contains),
                      search("评价人员", "F_PJemp", Starts, "pjemp"),
                      search("备注信息", "F_Memo2", Contains)};
        m.columns = columns({{"F_code", nullptr},
                             {"F_name", nullptr},
                             {"F_dept", "部    门"},
                             {"F_KHdate", nullptr},
                             {"F_KHtype", nullptr},
                             {"F_KHqixian", nullptr},
                             {"F_KHtime", nullptr},
                             {"F_KHcj", nullptr},
                             {"F_KHdj", nullptr},
                             {"F_Memo1", nullptr},
                             {"F_PJemp", nullptr},
                             {"F_Memo2", nullptr}});
        m.layoutKey = QStringLiteral("khrecgl");
        m.deleteBefore = u("真的要删除当前员工姓名为 “");
        m.deleteField = QStringLiteral("F_name");
        m.deleteAfter = u("”的考评记录吗？");
        m.reportTemplate = QStringLiteral("frKHinfoMan");
        m.exportName = u("员工考核记录资料");
        list << m;
    }
    {
        ListMember m;
        m.command = QStringLiteral("205");
        m.className = QStringLiteral("TfrmDDrecGL");
        m.caption = u("员工调动管理");
        m.table = QStringLiteral("T_DDrec");
        // Because of the join, the columns used in conditions are qualified with DD or E, since
        // both tables have F_code.
        m.select = employeeJoin("T_DDrec", "DD");
        m.codeColumn = QStringLiteral("DD.F_code");
        m.deptColumn = QStringLiteral("E.F_dept");
        m.fromColumn = m.toColumn = QStringLiteral("DD.F_DDdate");
        m.periodLabel = u("调动日期：");
        m.periodWord = u("调动");
        // The transfer list opens with the period unticked.
        m.periodTickedAtOpen = false;
        // Only the members built on employeeJoin set statusFilter, because the status conditions
        // refer to E.F_useFlag.
        m.statusFilter = true;
        m.orderBy = QStringLiteral("DD.F_ID");
        m.searches = {search("员工编号", "DD.F_code", Starts),
                      search("员工名称", "DD.F_name", Contains),
                      search("原档案号", "DD.F_OLDdaCode", Contains),
                      search("原 部 门", "DD.F_OLDdept", Starts, "dept"),
                      search("原 职 务", "DD.F_OLDduty", Starts, "duty"),
                      search("新档案号", "DD.F_DAcode", Contains),
                      search("新 部 门", "DD.F_NewDept", Starts, "dept"),
                      search("新 职 务", "DD.F_NewDuty", Starts, "duty"),
                      search("调动原因", "DD.F_Memo1", Contains),
                      search("批准人员", "DD.F_PZemp", Starts, "pzemp"),
                      search("备注信息", "DD.F_Memo2", Contains)};
        m.columns = columns({{"F_code", nullptr},
                             {"F_name", nullptr},
                             {"F_OLDdaCode", nullptr},
                             {"F_DDdate", nullptr},
                             {"F_OLDdept", nullptr},
                             {"F_OLDduty", nullptr},
                             {"F_DAcode", nullptr},
                             {"F_NewDept", nullptr},
                             {"F_NewDuty", nullptr},
                             {"F_Memo1", nullptr},
                             {"F_PZemp", nullptr},
                             {"F_useFlag", nullptr},
                             {"F_Memo2", nullptr}});
        m.layoutKey = QStringLiteral("ddrecgl");
        m.deleteBefore = u("真的要删除当前员工");
        m.deleteField = QStringLiteral("F_name");
        m.deleteAfter = u("的调动记录吗？");
        m.reportTemplate = QStringLiteral("frDDrecGL");
        m.exportName = u("员工调动记录资料");
        list << m;
    }
    {
        ListMember m;
        m.command = QStringLiteral("206");
        m.className = QStringLiteral("TfrmQCinfoMan");
        m.caption = u("员工奖惩管理");
        m.table = QStringLiteral("T_QCrec");
        m.select = QStringLiteral("select * from T_QCrec where (1=1) ");
        // With no deptColumn, listQuery() applies the department restriction through a subquery on
        // the employee's F_dept, not on the record's own F_PZdept.
        m.codeColumn = QStringLiteral("F_code");
        // the restriction goes by the employee's department (the record's 部门 is editable)
        m.fromColumn = m.toColumn = QStringLiteral("F_QCdate");
        m.periodLabel = u("奖惩日期：");
        m.periodWord = u("奖惩");
        m.orderBy = QStringLiteral("F_ID");
        m.searches = {search("员工编号", "F_code", Starts),
                      search("员工姓名", "F_name", Contains),
                      search("奖惩项目", "F_QCitem", Starts, "qcitem"),
                      search("奖惩原因", "F_Memo2", Contains),
                      search("奖惩类型", "F_QCtype", Starts, "qctype"),
                      search("奖惩内容", "F_Memo1", Contains),
                      search("部    门", "F_PZdept", Starts, "dept"),
                      search("批准人员", "F_PZemp", Starts, "pzemp")};
        m.columns = columns({{"F_code", nullptr},
                             {"F_name", nullptr},
                             {"F_PZdept", "部    门"},
                             {"F_QCdate", nullptr},
                             {"F_QCitem", nullptr},
                             {"F_QCtype", nullptr},
                             {"F_Memo1", nullptr},
                             {"F_Memo2", nullptr},
                             {"F_PZemp", nullptr},
                             {"F_Memo3", nullptr},
                             {"F_CXdate", nullptr},
                             {"F_Memo4", nullptr}});
        m.layoutKey = QStringLiteral("qcinfoman");
        m.deleteBefore = u("真的要删除当前员工");
        m.deleteField = QStringLiteral("F_name");
        m.deleteAfter = u("的奖惩记录吗？");
        m.reportTemplate = QStringLiteral("frQCinfoMan");
        m.exportName = u("员工奖惩记录资料");
        list << m;
    }
    {
        ListMember m;
        m.command = QStringLiteral("207");
        m.className = QStringLiteral("TfrmTXinfoMan");
        m.caption = u("员工调薪管理");
        m.table = QStringLiteral("T_TXrec");
        m.select = QStringLiteral("select * from T_TXrec where (1=1) ");
        m.codeColumn = QStringLiteral("F_code");
        m.deptColumn = QStringLiteral("F_dept");
        m.fromColumn = m.toColumn = QStringLiteral("F_TXdate");
        m.periodLabel = u("调薪日期：");
        m.periodWord = u("调薪");
        m.orderBy = QStringLiteral("F_ID");
        m.searches = {
            search("员工编号", "F_code", Starts),         search("员工姓名", "F_name", Contains),
            search("部    门", "F_dept", Starts, "dept"), search("调薪理由", "F_reason", Starts, "txreason"),
            search("备    注", "F_memo1", Starts),        search("批准人员", "F_PZemp", Contains, "pzemp")};
        m.columns = columns({{"F_code", nullptr},
                             {"F_name", nullptr},
                             {"F_dept", "部    门"},
                             {"F_TXdate", nullptr},
                             {"F_reason", nullptr},
                             {"F_beginPrice", nullptr},
                             {"F_endPrice", nullptr},
                             {"F_PZemp", nullptr},
                             {"F_memo1", nullptr}});
        // These grid columns are shown in the session's total money format.
        m.moneyFields = QStringList{QStringLiteral("F_beginPrice"), QStringLiteral("F_endPrice")};
        m.layoutKey = QStringLiteral("txinfoman");
        m.deleteBefore = u("真的要删除当前员工");
        m.deleteField = QStringLiteral("F_name");
        m.deleteAfter = u("的调薪记录吗？");
        m.reportTemplate = QStringLiteral("frTXinfoMan");
        m.exportName = u("员工调薪记录资料");
        list << m;
    }
    {
        ListMember m;
        m.command = QStringLiteral("210");
        m.className = QStringLiteral("TfrmZJZrecGL");
        m.caption = u("暂住证档案管理");
        m.table = QStringLiteral("t_ZJZrec");
        m.select = employeeJoin("t_ZJZrec", "ZJZ");
        m.codeColumn = QStringLiteral("ZJZ.F_code");
        m.deptColumn = QStringLiteral("E.F_dept");
        m.fromColumn = m.toColumn = QStringLiteral("ZJZ.F_editDate");
        m.periodLabel = u("日    期：");
        m.statusFilter = true;
        m.orderBy = QStringLiteral("ZJZ.F_ID");
        m.searches = {search("员工编号", "ZJZ.F_code", Contains),
                      search("员工姓名", "ZJZ.F_name", Contains),
                      search("性    别", "ZJZ.F_Sex", Starts, nullptr, {u("男"), u("女")}),
                      search("公司编号", "ZJZ.F_GScode", Contains),
                      search("公司名称", "ZJZ.F_GSname", Contains),
                      search("籍    贯", "ZJZ.F_jiguan", Contains),
                      search("现居住地", "ZJZ.F_address", Starts),
                      search("是否有证", "ZJZ.F_IFyou", Starts, nullptr, {u("有证"), u("无")}),
                      search("备    注", "ZJZ.F_Memo1", Contains)};
        m.columns = columns({{"F_editDate", "日    期"},
                             {"F_code", "编号"},
                             {"F_name", "姓名"},
                             {"F_Sex", nullptr},
                             {"F_jiguan", nullptr},
                             {"F_address", nullptr},
                             {"F_GScode", nullptr},
                             {"F_GSname", nullptr},
                             {"F_beginDate", nullptr},
                             {"F_QZdate", nullptr},
                             {"F_DQdate", nullptr},
                             {"F_IFyou", nullptr},
                             {"F_Memo1", nullptr}});
        m.layoutKey = QStringLiteral("zjzrecgl");
        m.deleteBefore = u("真的要删除当前员工");
        m.deleteField = QStringLiteral("F_name");
        m.deleteAfter = u("的暂住证档案记录吗？");
        m.reportTemplate = QStringLiteral("frZJZrecGL");
        m.exportName = u("暂住证档案统计表");
        list << m;
    }
    {
        ListMember m;
        m.command = QStringLiteral("211");
        m.className = QStringLiteral("TfrmJSZrecGL");
        m.caption = u("计生证档案管理");
        m.table = QStringLiteral("t_JSZrec");
        m.select = employeeJoin("t_JSZrec", "JSZ");
        m.codeColumn = QStringLiteral("JSZ.F_code");
        m.deptColumn = QStringLiteral("E.F_dept");
        m.fromColumn = m.toColumn = QStringLiteral("JSZ.F_editDate");
        m.periodLabel = u("日    期：");
        m.statusFilter = true;
        m.orderBy = QStringLiteral("JSZ.F_ID");
        m.searches = {search("员工编号", "JSZ.F_code", Contains),
                      search("员工姓名", "JSZ.F_name", Contains),
                      search("婚    否", "JSZ.F_IFhun", Starts, nullptr, {u("是"), u("否")}),
                      search("籍    贯", "JSZ.F_jiguan", Contains),
                      search("现居住地", "JSZ.F_Address", Starts),
                      search("是否有证", "JSZ.F_IFyou", Starts, nullptr, {u("有证"), u("无")}),
                      search("省内与否", "JSZ.F_IFnei", Contains, nullptr, {u("省内"), u("省外")}),
                      search("子女情况", "JSZ.F_memo1", Contains),
                      search("节育措施", "JSZ.F_jieyu", Contains),
                      search("备    注", "JSZ.F_memo2", Contains)};
        m.columns = columns({{"F_editDate", "日    期"},
                             {"F_code", "编号"},
                             {"F_name", "姓名"},
                             {"F_IFhun", nullptr},
                             {"F_jiguan", nullptr},
                             {"F_Address", nullptr},
                             {"F_beginDate", nullptr},
                             {"F_QZdate", nullptr},
                             {"F_DQdate", nullptr},
                             {"F_IFyou", nullptr},
                             {"F_IFnei", nullptr},
                             {"F_memo1", nullptr},
                             {"F_jieyu", nullptr},
                             {"F_JSdate1", nullptr},
                             {"F_JSdate2", nullptr},
                             {"F_memo2", nullptr}});
        m.layoutKey = QStringLiteral("jszrecgl");
        m.deleteBefore = u("真的要删除当前员工");
        m.deleteField = QStringLiteral("F_name");
        m.deleteAfter = u("的计生证档案记录吗？");
        m.reportTemplate = QStringLiteral("frJSZrecGL");
        m.exportName = u("计生证档案统计表");
        list << m;
    }
    return list;
}

} // namespace

// --- records -----------------------------------------------------------------------------------

const TableDesc &Record::desc() const {
    // The description is looked up by the record's table name, and the assert expects every record
    // table to have one.
    const TableDesc *d = subRecordTable(table);
    Q_ASSERT(d);
    return *d;
}

const QList<Record> &records() {
    // The function-static list is built on the first call only.
    static const QList<Record> list = makeRecords();
    return list;
}

// The match ignores case, so "t_htrec" finds the T_HTrec record; an unknown table gives nullptr.
const Record *record(const QString &table) {
    for (const Record &r : records())
        if (r.table.compare(table, Qt::CaseInsensitive) == 0)
            return &r;
    return nullptr;
}

const Record &tabRecord(int tab) {
    // An out-of-range tab gives a default entry with no table, so no record is found and the
    // assert fails.
    const Record *r = record(hrm::detailTabs().value(tab).table);
    Q_ASSERT(r);
    return *r;
}

// The month count is the day span divided by 30.4375, the average month, and truncated toward
// zero. For example, 364 days gives 11.96, which becomes 11, and 366 days gives 12.02, which
// becomes 12. An invalid date, or an end before the begin, gives 0.
int wholeMonths(const QDate &begin, const QDate &end) {
    if (!begin.isValid() || !end.isValid() || end < begin)
        return 0;
    return int(double(begin.daysTo(end)) / (365.25 / 12.0));
}

// --- lists -------------------------------------------------------------------------------------

const Record &ListMember::record() const {
    const Record *r = subrec::record(table);
    Q_ASSERT(r);
    return *r;
}

const QList<ListMember> &listMembers() {
    // Built on the first call only, like records().
    static const QList<ListMember> list = makeMembers();
    return list;
}

// Commands must match exactly; an unknown command gives nullptr.
const ListMember *listMember(const QString &command) {
    for (const ListMember &m : listMembers())
        if (m.command == command)
            return &m;
    return nullptr;
}

// A kind outside the member's searches, such as -1 when none is chosen, adds no condition.
// Otherwise the trimmed text is matched against the kind's column in the kind's way.
SqlPart searchCondition(const ListMember &member, int kind, const QString &text) {
    SqlPart part;
    if (kind < 0 || kind >= member.searches.size())
        return part;
    const SearchKind &k = member.searches.at(kind);
    return part.andLike(k.column, text.trimmed(), k.match);
}

// The clauses are added in a fixed order after the member's select: in-service, period,
// department, search, value and status, with order by last so that it follows every condition.
SqlPart listQuery(const ListMember &member, const ListFilter &filter) {
    SqlPart q;
    q.sql = member.select;
    if (member.inServiceOnly)
        q.andWhere(member.codeColumn +
                   QStringLiteral(" in (select F_code from t_employee where F_useFlag = 0)"));
    // Each end of the period is optional and is bound as ISO date text.
    if (filter.from)
        q.andWhere(member.fromColumn + QStringLiteral(" >= ?"), {filter.from->toString(Qt::ISODate)});
    if (filter.to)
        q.andWhere(member.toColumn + QStringLiteral(" <= ?"), {filter.to->toString(Qt::ISODate)});
    if (!member.deptColumn.isEmpty()) {
        q.add(deptRestriction(member.deptColumn));
    } else {
        // For example, the rewards list gets "F_code in (select F_code from t_employee where (1=1)
        // " plus the restriction's own SQL and ")". Nothing is added when the restriction is
        // empty.
        const SqlPart r = deptRestriction(QStringLiteral("F_dept"));
        if (!r.isEmpty())
            q.andWhere(member.codeColumn + QStringLiteral(" in (select F_code from t_employee where (1=1) ") +
                           r.sql + QLatin1Char(')'),
                       r.binds);
    }
    q.add(searchCondition(member, filter.searchKind, filter.searchText));
    // A value filter applies only when a value row was chosen and the attribute index is in range.
    if (filter.hasValue && filter.valueAttribute >= 0 && filter.valueAttribute < member.values.size())
        q.andEquals(member.values.at(filter.valueAttribute).column, filter.value);
    if (member.statusFilter) {
        // Status::All, or any other value, adds no status condition.
        if (filter.status == Status::InService)
            q.andWhere(QStringLiteral("E.F_useFlag = 0"));
        else if (filter.status == Status::Left)
            q.andWhere(QStringLiteral("E.F_useFlag = 1"));
    }
    q.add(QStringLiteral("order by ") + member.orderBy);
    return q;
}

// For example, attribute 1 of the contract list gives "select distinct F_dept as F_name from
// T_HTrec where (F_dept <> '') " plus any in-service condition, then "group by F_dept". An
// attribute out of range gives an empty query.
SqlPart distinctValues(const ListMember &member, int attribute) {
    SqlPart q;
    if (attribute < 0 || attribute >= member.values.size())
        return q;
    const QString c = member.values.at(attribute).column;
    // The alias F_name gives every attribute's values the same column name; empty strings are left
    // out.
    q.sql = QStringLiteral("select distinct %1 as F_name from %2 where (%1 <> '') ").arg(c, member.table);
    if (member.inServiceOnly)
        q.andWhere(member.codeColumn +
                   QStringLiteral(" in (select F_code from t_employee where F_useFlag = 0)"));
    q.add(QStringLiteral("group by %1").arg(c));
    return q;
}

// The field is found without regard to case, and a later match would replace an earlier one. When
// the row lacks the field, the question is built with an empty value.
QString deleteQuestion(const ListMember &member, const QVariantMap &row) {
    QString value;
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        if (it.key().compare(member.deleteField, Qt::CaseInsensitive) == 0)
            value = it.value().toString();
    return member.deleteBefore + value + member.deleteAfter;
}

// --- the employee ------------------------------------------------------------------------------

bool findEmployee(const QString &code, TableRow *employee) {
    QList<QVariantList> rows;
    // The code is trimmed before the lookup. A failed read, no match or more than one match all
    // give false, and then the row is not loaded.
    if (!Db::readAll(QStringLiteral("select F_ID from t_employee where F_code = ?"), {code.trimmed()}, &rows))
        return false;
    if (rows.size() != 1)
        return false;
    return loadEmployee(rows.first().value(0).toLongLong(), employee);
}

bool loadRecord(const Record &record, qint64 id, TableRow *row) {
    return loadRow(record.desc(), id, row);
}

// saveRow() receives the row as it was read as well as the new row. Any failure, in the save or in
// the transfer, gives -1.
qint64 saveRecord(const Record &record, const TableRow &row, const TableRow &asRead, qint64 employeeId) {
    const qint64 id = saveRow(row, asRead);
    if (id < 0)
        return -1;
    // For a transfer, the employee named by employeeId takes the record's new department, duty and
    // archive number.
    if (record.transfer &&
        !applyTransfer(employeeId, row.text(QStringLiteral("F_NewDept")),
                       row.text(QStringLiteral("F_NewDuty")), row.text(QStringLiteral("F_DAcode"))))
        return -1;
    return id;
}

bool loadEmployee(qint64 id, TableRow *employee) {
    return loadRow(employeeTable(), id, employee);
}

// The update runs inside empstore::changeLogged under the label "员工调动"; the lambda's false result
// is passed on as a failure.
bool applyTransfer(qint64 employeeId, const QString &dept, const QString &duty, const QString &archiveNo) {
    const QString sql =
        QStringLiteral("update t_employee set F_DAcode = ?, F_dept = ?, F_duty = ? where F_ID = ?");
    return empstore::changeLogged(employeeId, QStringLiteral("员工调动"), [&] {
        // The values are trimmed before the update.
        const Db::Result r = Db::exec(sql, {archiveNo.trimmed(), dept.trimmed(), duty.trimmed(), employeeId});
        if (!r.ok)
            return false;
        // A successful statement that changes no row, or several rows, is treated as the employee
        // having been deleted since it was read. The error is recorded as Vanished.
        if (r.rowsAffected != 1) {
            Db::setLastError(DbError::make(DbError::Vanished,
                                           QStringLiteral("调动的员工在您读取之后已被其他用户删除。"), sql));
            return false;
        }
        return true;
    });
}

} // namespace subrec
