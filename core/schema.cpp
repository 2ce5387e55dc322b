/*
 * Describes the program's database as data: each permanent table and each per-connection scratch
 * table, with its key column, its typed columns (some carrying a caption text) and its named
 * indexes, some of them unique. tables() and scratchTables() each build their list once, in a
 * function-local static, and hand out references to it, so every description lives until the
 * program ends. find() and table() look a name up in both lists without regard to case and return
 * an entry of those same lists. The wage-row table's columns are generated by wageRowColumns()
 * rather than written out. Nothing in this file opens a database or runs SQL.
 */
#include "schema.h"

namespace Schema {

namespace {

using T = ColumnType;

// wg_salaryREC's columns: the month key, the employee, then three groups of twenty amounts
// (F_gz100…F_gz119, F_gz200…, F_gz300…) and ten texts (F_gzt00…F_gzt09) that the wage items of a
// month are kept in.
QVector<ColumnDesc> wageRowColumns() {
    // The five fixed columns come first, in this order, before any generated amount or text
    // column. Each entry is name, type, caption; only the employee code, name and department carry
    // a caption, and the others pass an empty one ({}). The vector is built from this brace list
    // and then grown by append, so the final column order is exactly the order of the statements
    // below.
    QVector<ColumnDesc> columns = {
        {QStringLiteral("F_Month"), T::Text, {}},
        {QStringLiteral("F_Code"), T::Text, QStringLiteral("员工编码")},
        {QStringLiteral("F_Name"), T::Text, QStringLiteral("员工姓名")},
        {QStringLiteral("F_Dept"), T::Text, QStringLiteral("所属部门")},
        {QStringLiteral("F_Bank"), T::Text, {}},
    };
    // Groups run in the order 100, 200, 300, and each group is finished before the next starts. So
    // all twenty F_gz1xx columns precede F_gz2xx, which precede F_gz3xx. The name is the sum group
    // + i: group 200 with i 7 gives F_gz207, and the last of each group is group + 19, e.g.
    // F_gz119. That makes sixty Money columns, none with a caption.
    for (int group : {100, 200, 300})
        for (int i = 0; i < 20; ++i)
            columns.append({QStringLiteral("F_gz%1").arg(group + i), T::Money, {}});
    // arg(i, 2, 10, '0') writes i in base 10 at a field width of two, padded with '0'. So i 3
    // gives "03" and the name F_gzt03, and every name has the same width, F_gzt00 to F_gzt09.
    // Without the padding, i 3 would give F_gzt3. Since i stays below 10, no name ever gets three
    // digits. These ten Text columns come after all sixty amounts.
    for (int i = 0; i < 10; ++i)
        columns.append({QStringLiteral("F_gzt%1").arg(i, 2, 10, QLatin1Char('0')), T::Text, {}});
    // The vector holds 5 + 60 + 10 = 75 columns and is returned by value. Its only caller shown is
    // the wg_salaryREC entry of tables(), which runs inside that function's static initialiser, so
    // in practice this builds the list once per program run.
    return columns;
}

} // namespace

// The tables of the program's database in the order a new database makes them. Text compares
// without regard to case; yes/no columns hold 0 or 1; dates are text yyyy-MM-dd with the empty
// date 1900-08-14; amounts, prices and quantities have four decimal places.
const QVector<TableDesc> &tables() {
    // A function-local static: C++ initialises it on the first call to tables(), and only once
    // even if several threads make that first call together. Every later call returns the same
    // vector, so references and pointers into it stay valid until the program exits. Each
    // TableDesc takes the table name, the key column (F_ID in every entry), the columns as {name,
    // type, caption}, and the indexes as {name, columns, optional IndexDesc::Unique}. good_gx also
    // passes a condition text, "F_gxCode <> ''". SysInfo and sys_TaxRate pass no indexes. Index
    // names such as code, emp and date recur from table to table, so an index name alone does not
    // identify its table.
    static const QVector<TableDesc> list = {
        // stored grid layouts: one row per column of a named grid
        TableDesc(QStringLiteral("cfg_Grid"), QStringLiteral("F_ID"),
                  {
                      {QStringLiteral("F_name"), T::Text, {}},
                      {QStringLiteral("F_FieldName"), T::Text, {}},
                      {QStringLiteral("F_Caption"), T::Text, {}},
                      {QStringLiteral("F_Width"), T::Integer, {}},
                      {QStringLiteral("F_Visible"), T::Integer, {}},
                      {QStringLiteral("F_ReadOnly"), T::Integer, {}},
                      {QStringLiteral("F_DisplayFormat"), T::Text, {}},
                      {QStringLiteral("F_FooterValue"), T::Text, {}},
                      {QStringLiteral("F_FooterType"), T::Integer, {}},
                      {QStringLiteral("F_Alignment"), T::Integer, {}},
                      {QStringLiteral("F_Order"), T::Integer, {}},
                  },
                  {
                      {QStringLiteral("name"), {QStringLiteral("F_name"), QStringLiteral("F_FieldName")}},
                  }),

        // operators who log in
        TableDesc(QStringLiteral("OperList"), QStringLiteral("F_ID"),
                  {
                      {QStringLiteral("F_Code"), T::Text, {}},
                      {QStringLiteral("F_Name"), T::Text, {}},
                      {QStringLiteral("F_PassWord"), T::Text, {}},
                      {QStringLiteral("F_PartCode"), T::Text, {}},
                      {QStringLiteral("F_Mem"), T::Text, {}},
                      {QStringLiteral("F_Flag"), T::Integer, {}},
                      {QStringLiteral("F_new"), T::Integer, {}},
                      {QStringLiteral("F_edit"), T::Integer, {}},
                      {QStringLiteral("F_del"), T::Integer, {}},
                      {QStringLiteral("F_check"), T::Integer, {}},
                      {QStringLiteral("F_set"), T::Integer, {}},
                      {QStringLiteral("F_deptFlag"), T::Integer, {}},
                      {QStringLiteral("F_deptQX"), T::Text, {}},
                  },
                  {
                      {QStringLiteral("code"), {QStringLiteral("F_Code")}, IndexDesc::Unique},
                  }),

        // operator roles
        TableDesc(QStringLiteral("PartList"), QStringLiteral("F_ID"),
                  {
                      {QStringLiteral("F_Code"), T::Text, {}},
                      {QStringLiteral("F_Name"), T::Text, {}},
                      {QStringLiteral("F_Mem"), T::Text, {}},
                      {QStringLiteral("F_Flag"), T::Integer, {}},
                  },
                  {
                      {QStringLiteral("code"), {QStringLiteral("F_Code")}, IndexDesc::Unique},
                  }),

        // action codes held by each role
        TableDesc(QStringLiteral("PartLimit"), QStringLiteral("F_ID"),
                  {
                      {QStringLiteral("F_PartCode"), T::Text, {}},
                      {QStringLiteral("F_LmtCode"), T::Text, {}},
                  },
                  {
                      {QStringLiteral("part"), {QStringLiteral("F_PartCode"), QStringLiteral("F_LmtCode")}},
                  }),

        // catalogue of rights: one row per action code
        TableDesc(QStringLiteral("Limits"), QStringLiteral("F_ID"),
                  {
                      {QStringLiteral("F_Code"), T::Text, {}},
                      {QStringLiteral("F_Name"), T::Text, {}},
                      {QStringLiteral("F_Flag"), T::Integer, {}},
                  },
                  {
                      {QStringLiteral("code"), {QStringLiteral("F_Code")}, IndexDesc::Unique},
                      {QStringLiteral("name"), {QStringLiteral("F_Name")}, IndexDesc::Unique},
                  }),

        // code dictionary: the names offered in choice lists, grouped by kind
        TableDesc(QStringLiteral("t_code"), QStringLiteral("F_ID"),
                  {
                      {QStringLiteral("F_type"), T::Text, {}},
                      {QStringLiteral("F_Name"), T::Text, {}},
                  },
                  {
                      {QStringLiteral("type"), {QStringLiteral("F_type")}},
                  }),

        // department tree: three characters of code per level
        TableDesc(QStringLiteral("t_treecode"), QStringLiteral("F_ID"),
                  {
                      {QStringLiteral("F_code"), T::Text, {}},
                      {QStringLiteral("F_name"), T::Text, {}},
                      {QStringLiteral("F_likecode"), T::Text, {}},
                      {QStringLiteral("F_flag"), T::Text, {}},
                  },
                  {
                      {QStringLiteral("flag_code"), {QStringLiteral("F_flag"), QStringLiteral("F_code")}},
                  }),

        // company information (exactly one row)
        TableDesc(QStringLiteral("SysInfo"), QStringLiteral("F_ID"),
                  {
                      {QStringLiteral("F_Code"), T::Text, {}},
                      {QStringLiteral("F_Name"), T::Text, {}},
                      {QStringLiteral("F_Manager"), T::Text, {}},
                      {QStringLiteral("F_Phone"), T::Text, {}},
                      {QStringLiteral("F_HandPhone"), T::Text, {}},
                      {QStringLiteral("F_Homepage"), T::Text, {}},
                      {QStringLiteral("F_Email"), T::Text, {}},
                      {QStringLiteral("F_Enroler"), T::Text, {}},
                      {QStringLiteral("F_Mem"), T::Text, {}},
                      {QStringLiteral("F_BakPath"), T::Text, {}},
                      // the monthly basic deduction of income tax withholding (5,000 yuan)
                      {QStringLiteral("F_BasicDeduct"), T::Money, QStringLiteral("每月基本减除费用")},
                  },
                  {}),

        // the company's social insurance and housing fund kinds, their rates in per cent, the
        // limits of the base (0 for none) and how an amount is rounded: F_Places 2 to the fen, 1
        // to the jiao, 0 to the yuan; F_Up 1 for always up (进位), else half up (四舍五入); F_Fund
        // 1 for a kind whose base is the housing fund base
        TableDesc(QStringLiteral("sys_Insure"), QStringLiteral("F_ID"),
                  {
                      {QStringLiteral("F_Order"), T::Integer, {}},
                      {QStringLiteral("F_Name"), T::Text, QStringLiteral("险种")},
                      {QStringLiteral("F_EmpRate"), T::Money, QStringLiteral("个人比例%")},
                      {QStringLiteral("F_CorpRate"), T::Money, QStringLiteral("单位比例%")},
                      {QStringLiteral("F_Lower"), T::Money, QStringLiteral("基数下限")},
                      {QStringLiteral("F_Upper"), T::Money, QStringLiteral("基数上限")},
                      {QStringLiteral("F_Places"), T::Integer, QStringLiteral("取整")},
                      {QStringLiteral("F_Up"), T::YesNo, QStringLiteral("进位")},
                      {QStringLiteral("F_Fund"), T::YesNo, QStringLiteral("按公积金基数")},
                  },
                  {
                      {QStringLiteral("name"), {QStringLiteral("F_Name")}, IndexDesc::Unique},
                  }),

        // the annual bracket table of withholding on wages: each bracket's upper limit of the
        // cumulative taxable income (0 for the last, which has none), its rate in per cent and
        // its quick deduction
        TableDesc(QStringLiteral("sys_TaxRate"), QStringLiteral("F_ID"),
                  {
                      {QStringLiteral("F_Order"), T::Integer, {}},
                      {QStringLiteral("F_Upper"), T::Money, QStringLiteral("累计应纳税所得额上限")},
                      {QStringLiteral("F_Rate"), T::Money, QStringLiteral("税率%")},
                      {QStringLiteral("F_Quick"), T::Money, QStringLiteral("速算扣除数")},
                  },
                  {}),

        // employee archive: one row per person who is or was employed
        TableDesc(QStringLiteral("t_employee"), QStringLiteral("F_ID"),
                  {
                      {QStringLiteral("F_code"), T::Text, QStringLiteral("员工编号")},
                      {QStringLiteral("F_name"), T::Text, QStringLiteral("员工名称")},
                      {QStringLiteral("F_deptID"), T::Integer, {}},
                      {QStringLiteral("F_dept"), T::Text, QStringLiteral("部门")},
                      {QStringLiteral("F_imagePath"), T::Text, {}},
                      {QStringLiteral("F_EmpImage"), T::Blob, {}},
                      {QStringLiteral("F_sex"), T::Text, QStringLiteral("性别")},
                      {QStringLiteral("F_duty"), T::Text, QStringLiteral("职务")},
                      {QStringLiteral("F_IFhun"), T::Text, QStringLiteral("婚否")},
                      {QStringLiteral("F_minzu"), T::Text, QStringLiteral("民族")},
                      {QStringLiteral("F_jiguan"), T::Text, QStringLiteral("籍贯")},
                      {QStringLiteral("F_birthDay"), T::Date, QStringLiteral("生日")},
                      {QStringLiteral("F_xueli"), T::Text, QStringLiteral("学历")},
                      {QStringLiteral("F_xueliLB"), T::Text, QStringLiteral("学历类别")},
                      {QStringLiteral("F_jishuZC"), T::Text, QStringLiteral("技术职称")},
                      {QStringLiteral("F_xuexiao"), T::Text, QStringLiteral("学校")},
                      {QStringLiteral("F_zhuanye"), T::Text, QStringLiteral("专业")},
                      {QStringLiteral("F_biyeDate"), T::Date, QStringLiteral("毕业日期")},
                      {QStringLiteral("F_homePhone"), T::Text, QStringLiteral("联系电话")},
                      {QStringLiteral("F_movePhone"), T::Text, QStringLiteral("手机")},
                      {QStringLiteral("F_address"), T::Text, QStringLiteral("现居住地")},
                      {QStringLiteral("F_SFZcode"), T::Text, QStringLiteral("身份证号")},
                      {QStringLiteral("F_beginDate"), T::Date, QStringLiteral("录用日期")},
                      {QStringLiteral("F_laiyuan"), T::Text, QStringLiteral("录用来源")},
                      {QStringLiteral("F_gongziCode"), T::Text, QStringLiteral("工资卡号")},
                      {QStringLiteral("F_yangbaoCode"), T::Text, {}},
                      {QStringLiteral("F_yibaoCode"), T::Text, {}},
                      {QStringLiteral("F_mem1"), T::Memo, QStringLiteral("个人简历")},
                      {QStringLiteral("F_mem2"), T::Memo, QStringLiteral("备注")},
                      {QStringLiteral("F_mem3"), T::Memo, {}},
                      {QStringLiteral("F_mem4"), T::Memo, {}},
                      {QStringLiteral("F_mem5"), T::Memo, {}},
                      {QStringLiteral("F_OperName"), T::Text, {}},
                      {QStringLiteral("F_useFlag"), T::YesNo, QStringLiteral("离职否")},
                      {QStringLiteral("F_ZZmianmao"), T::Text, QStringLiteral("政治面貌")},
                      {QStringLiteral("F_PYxingshi"), T::Text, QStringLiteral("聘用形式")},
                      {QStringLiteral("F_gongZI"), T::Money, QStringLiteral("基本工资")},
                      {QStringLiteral("F_LZtype"), T::Text, QStringLiteral("离职方式")},
                      {QStringLiteral("F_LZdate"), T::Date, QStringLiteral("离职日期")},
                      {QStringLiteral("F_LZmem"), T::Memo, QStringLiteral("离职说明")},
                      {QStringLiteral("F_QDdate"), T::Date, QStringLiteral("签订日期")},
                      {QStringLiteral("F_HTqixian"), T::Text, QStringLiteral("合同期限")},
                      {QStringLiteral("F_endDate"), T::Date, QStringLiteral("合同到期时间")},
                      {QStringLiteral("F_CBflag"), T::Text, QStringLiteral("参保否")},
                      {QStringLiteral("F_bxBeginDate"), T::Date, {}},
                      {QStringLiteral("F_bxEndDate"), T::Date, {}},
                      {QStringLiteral("F_bxMem"), T::Memo, {}},
                      {QStringLiteral("F_DAcode"), T::Text, QStringLiteral("档案号")},
                      {QStringLiteral("F_IDType"), T::Text, QStringLiteral("证件类型")},
                      {QStringLiteral("F_SIBase"), T::Money, QStringLiteral("社保基数")},
                      {QStringLiteral("F_FundBase"), T::Money, QStringLiteral("公积金基数")},
                      {QStringLiteral("F_FundFlag"), T::YesNo, QStringLiteral("缴公积金")},
                      // withholding deducts 60,000 yuan at once from January (earned no more than
                      // that the year before)
                      {QStringLiteral("F_Tax60k"), T::YesNo, QStringLiteral("6万元减除")},
                      // a wage card that is no UnionPay card: its number is kept unchecked
                      {QStringLiteral("F_CardExempt"), T::YesNo, QStringLiteral("非银联卡")},
                  },
                  {
                      {QStringLiteral("code"), {QStringLiteral("F_code")}},
                      {QStringLiteral("name"), {QStringLiteral("F_name")}},
                      {QStringLiteral("dept"), {QStringLiteral("F_dept")}},
                  }),

        // employee work history before joining
        TableDesc(QStringLiteral("t_gongzuoJL"), QStringLiteral("F_ID"),
                  {
                      {QStringLiteral("F_empID"), T::Integer, {}},
                      {QStringLiteral("F_fromDate"), T::Date, QStringLiteral("开始日期")},
                      {QStringLiteral("F_toDate"), T::Date, QStringLiteral("截止日期")},
                      {QStringLiteral("F_name"), T::Text, QStringLiteral("公司名称")},
                      {QStringLiteral("F_hangye"), T::Text, QStringLiteral("行业")},
                      {QStringLiteral("F_type"), T::Text, QStringLiteral("公司性质")},
                      {QStringLiteral("F_dept"), T::Text, QStringLiteral("部门")},
                      {QStringLiteral("F_duty"), T::Text, QStringLiteral("职位")},
                      {QStringLiteral("F_mem"), T::Memo, QStringLiteral("工作描述")},
                  },
                  {
                      {QStringLiteral("emp"), {QStringLiteral("F_empID")}},
                  }),

        // employee training records
        TableDesc(QStringLiteral("T_PXrec"), QStringLiteral("F_ID"),
                  {
                      {QStringLiteral("F_empID"), T::Integer, {}},
                      {QStringLiteral("F_EmpCode"), T::Text, QStringLiteral("员工编号")},
                      {QStringLiteral("F_EmpName"), T::Text, QStringLiteral("员工姓名")},
                      {QStringLiteral("F_EmpDept"), T::Text, QStringLiteral("部门")},
                      {QStringLiteral("F_fromDate"), T::Date, QStringLiteral("开始日期")},
                      {QStringLiteral("F_toDate"), T::Date, QStringLiteral("截止日期")},
                      {QStringLiteral("F_name"), T::Text, QStringLiteral("培训机构")},
                      {QStringLiteral("F_address"), T::Text, QStringLiteral("培训地点")},
                      {QStringLiteral("F_kecheng"), T::Text, QStringLiteral("培训项目")},
                      {QStringLiteral("F_zhengshu"), T::Text, QStringLiteral("获得证书")},
                      {QStringLiteral("F_mem"), T::Memo, QStringLiteral("详细描述")},
                  },
                  {
                      {QStringLiteral("emp"), {QStringLiteral("F_empID")}},
                      {QStringLiteral("code"), {QStringLiteral("F_EmpCode")}},
                      {QStringLiteral("date"), {QStringLiteral("F_fromDate")}},
                  }),

        // employee transfers between departments, duties and archive numbers
        TableDesc(QStringLiteral("T_DDrec"), QStringLiteral("F_ID"),
                  {
                      {QStringLiteral("F_empID"), T::Integer, {}},
                      {QStringLiteral("F_code"), T::Text, QStringLiteral("员工编号")},
                      {QStringLiteral("F_name"), T::Text, QStringLiteral("员工名称")},
                      {QStringLiteral("F_DDdate"), T::Date, QStringLiteral("调动日期")},
                      {QStringLiteral("F_OLDdept"), T::Text, QStringLiteral("原部门")},
                      {QStringLiteral("F_OLDduty"), T::Text, QStringLiteral("原职务")},
                      {QStringLiteral("F_OLDdaCode"), T::Text, QStringLiteral("原档案号")},
                      {QStringLiteral("F_NewDept"), T::Text, QStringLiteral("新部门")},
                      {QStringLiteral("F_NewDuty"), T::Text, QStringLiteral("新职务")},
                      {QStringLiteral("F_DAcode"), T::Text, QStringLiteral("新档案号")},
                      {QStringLiteral("F_Memo1"), T::Memo, QStringLiteral("调动原因")},
                      {QStringLiteral("F_PZemp"), T::Text, QStringLiteral("批准人员")},
                      {QStringLiteral("F_Memo2"), T::Memo, QStringLiteral("备注信息")},
                      {QStringLiteral("F_editDate"), T::Date, QStringLiteral("录入日期")},
                      {QStringLiteral("F_useFlag"), T::YesNo, QStringLiteral("员工离职")},
                  },
                  {
                      {QStringLiteral("emp"), {QStringLiteral("F_empID")}},
                      {QStringLiteral("code"), {QStringLiteral("F_code")}},
                      {QStringLiteral("date"), {QStringLiteral("F_DDdate")}},
                  }),

        // employee assessments
        TableDesc(QStringLiteral("t_KHrec"), QStringLiteral("F_ID"),
                  {
                      {QStringLiteral("F_KHdate"), T::Date, QStringLiteral("考评日期")},
                      {QStringLiteral("F_code"), T::Text, QStringLiteral("员工编号")},
                      {QStringLiteral("F_name"), T::Text, QStringLiteral("员工姓名")},
                      {QStringLiteral("F_dept"), T::Text, QStringLiteral("部门")},
                      {QStringLiteral("F_KHtype"), T::Text, QStringLiteral("考评类型")},
                      {QStringLiteral("F_KHqixian"), T::Text, QStringLiteral("考核期限")},
                      {QStringLiteral("F_KHtime"), T::Text, QStringLiteral("考评时间")},
                      {QStringLiteral("F_KHcj"), T::Integer, QStringLiteral("考核成绩")},
                      {QStringLiteral("F_KHdj"), T::Text, QStringLiteral("考核等级")},
                      {QStringLiteral("F_Memo1"), T::Memo, QStringLiteral("考核评价")},
                      {QStringLiteral("F_PJemp"), T::Text, QStringLiteral("评价人员")},
                      {QStringLiteral("F_Memo2"), T::Memo, QStringLiteral("备注")},
                      {QStringLiteral("F_empID"), T::Integer, {}},
                  },
                  {
                      {QStringLiteral("emp"), {QStringLiteral("F_empID")}},
                      {QStringLiteral("code"), {QStringLiteral("F_code")}},
                      {QStringLiteral("date"), {QStringLiteral("F_KHdate")}},
                  }),

        // employee labour contracts
        TableDesc(QStringLiteral("T_HTrec"), QStringLiteral("F_ID"),
                  {
                      {QStringLiteral("F_code"), T::Text, QStringLiteral("员工编号")},
                      {QStringLiteral("F_name"), T::Text, QStringLiteral("员工姓名")},
                      {QStringLiteral("F_dept"), T::Text, QStringLiteral("部门")},
                      {QStringLiteral("F_HTcode"), T::Text, QStringLiteral("合同编号")},
                      {QStringLiteral("F_HTname"), T::Text, QStringLiteral("合同名称")},
                      {QStringLiteral("F_HTdate"), T::Date, QStringLiteral("合同日期")},
                      {QStringLiteral("F_HTtype"), T::Text, QStringLiteral("合同类型")},
                      {QStringLiteral("F_beginDate"), T::Date, QStringLiteral("合同开始日期")},
                      {QStringLiteral("F_endDate"), T::Date, QStringLiteral("合同截止日期")},
                      {QStringLiteral("F_YFamount"), T::Text, QStringLiteral("月份")},
                      {QStringLiteral("F_Memo1"), T::Memo, QStringLiteral("合同主要内容")},
                      {QStringLiteral("F_HTstatus"), T::Text, QStringLiteral("合同状态")},
                      {QStringLiteral("F_FilePath"), T::Text, QStringLiteral("文档位置")},
                      {QStringLiteral("F_PZemp"), T::Text, QStringLiteral("批准人员")},
                      {QStringLiteral("F_Memo2"), T::Memo, QStringLiteral("备注")},
                      {QStringLiteral("F_useFlag"), T::YesNo, QStringLiteral("当前合同失效")},
                      {QStringLiteral("F_editDate"), T::Date, QStringLiteral("录入日期")},
                      {QStringLiteral("F_empID"), T::Integer, {}},
                  },
                  {
                      {QStringLiteral("emp"), {QStringLiteral("F_empID")}},
                      {QStringLiteral("code"), {QStringLiteral("F_code")}},
                      {QStringLiteral("date"), {QStringLiteral("F_HTdate")}},
                  }),

        // employee salary adjustments
        TableDesc(QStringLiteral("T_TXrec"), QStringLiteral("F_ID"),
                  {
                      {QStringLiteral("F_code"), T::Text, QStringLiteral("员工编号")},
                      {QStringLiteral("F_name"), T::Text, QStringLiteral("员工姓名")},
                      {QStringLiteral("F_dept"), T::Text, QStringLiteral("部门")},
                      {QStringLiteral("F_TXdate"), T::Date, QStringLiteral("调薪日期")},
                      {QStringLiteral("F_reason"), T::Memo, QStringLiteral("调薪理由")},
                      {QStringLiteral("F_beginPrice"), T::Money, QStringLiteral("调前薪资")},
                      {QStringLiteral("F_endPrice"), T::Money, QStringLiteral("调后薪资")},
                      {QStringLiteral("F_memo1"), T::Memo, QStringLiteral("备注")},
                      {QStringLiteral("F_PZemp"), T::Text, QStringLiteral("批准人")},
                      {QStringLiteral("F_empID"), T::Integer, {}},
                  },
                  {
                      {QStringLiteral("emp"), {QStringLiteral("F_empID")}},
                      {QStringLiteral("code"), {QStringLiteral("F_code")}},
                      {QStringLiteral("date"), {QStringLiteral("F_TXdate")}},
                  }),

        // employee rewards and penalties
        TableDesc(QStringLiteral("T_QCrec"), QStringLiteral("F_ID"),
                  {
                      {QStringLiteral("F_empID"), T::Integer, {}},
                      {QStringLiteral("F_code"), T::Text, QStringLiteral("员工编号")},
                      {QStringLiteral("F_name"), T::Text, QStringLiteral("员工姓名")},
                      {QStringLiteral("F_QCitem"), T::Text, QStringLiteral("奖惩项目")},
                      {QStringLiteral("F_QCtype"), T::Text, QStringLiteral("奖惩类型")},
                      {QStringLiteral("F_QCdate"), T::Date, QStringLiteral("奖惩日期")},
                      {QStringLiteral("F_Memo1"), T::Memo, QStringLiteral("奖惩内容")},
                      {QStringLiteral("F_Memo2"), T::Memo, QStringLiteral("奖惩原因")},
                      {QStringLiteral("F_PZdept"), T::Text, QStringLiteral("部门")},
                      {QStringLiteral("F_PZemp"), T::Text, QStringLiteral("批准人员")},
                      {QStringLiteral("F_Memo3"), T::Memo, QStringLiteral("备注信息")},
                      {QStringLiteral("F_CXdate"), T::Date, QStringLiteral("撤消日期")},
                      {QStringLiteral("F_Memo4"), T::Memo, QStringLiteral("撤消理由")},
                      {QStringLiteral("F_dept"), T::Text, QStringLiteral("员工部门")},
                  },
                  {
                      {QStringLiteral("emp"), {QStringLiteral("F_empID")}},
                      {QStringLiteral("code"), {QStringLiteral("F_code")}},
                      {QStringLiteral("date"), {QStringLiteral("F_QCdate")}},
                  }),

        // temporary residence permits
        TableDesc(QStringLiteral("t_ZJZrec"), QStringLiteral("F_ID"),
                  {
                      {QStringLiteral("F_editDate"), T::Date, QStringLiteral("日期")},
                      {QStringLiteral("F_code"), T::Text, QStringLiteral("员工编号")},
                      {QStringLiteral("F_name"), T::Text, QStringLiteral("员工名称")},
                      {QStringLiteral("F_Sex"), T::Text, QStringLiteral("性别")},
                      {QStringLiteral("F_jiguan"), T::Text, QStringLiteral("籍贯")},
                      {QStringLiteral("F_beginDate"), T::Date, QStringLiteral("录用日期")},
                      {QStringLiteral("F_address"), T::Text, QStringLiteral("现居住地")},
                      {QStringLiteral("F_QZdate"), T::Date, QStringLiteral("取证日期")},
                      {QStringLiteral("F_DQdate"), T::Date, QStringLiteral("到期日期")},
                      {QStringLiteral("F_IFyou"), T::Text, QStringLiteral("是否有证")},
                      {QStringLiteral("F_Memo1"), T::Memo, QStringLiteral("备注")},
                      {QStringLiteral("F_GScode"), T::Text, QStringLiteral("公司编号")},
                      {QStringLiteral("F_GSname"), T::Text, QStringLiteral("公司名称")},
                      {QStringLiteral("F_empID"), T::Integer, {}},
                  },
                  {
                      {QStringLiteral("emp"), {QStringLiteral("F_empID")}},
                      {QStringLiteral("code"), {QStringLiteral("F_code")}},
                      {QStringLiteral("date"), {QStringLiteral("F_editDate")}},
                  }),

        // family-planning certificates
        TableDesc(QStringLiteral("t_JSZrec"), QStringLiteral("F_ID"),
                  {
                      {QStringLiteral("F_editDate"), T::Date, QStringLiteral("日期")},
                      {QStringLiteral("F_empID"), T::Integer, {}},
                      {QStringLiteral("F_code"), T::Text, QStringLiteral("员工编号")},
                      {QStringLiteral("F_name"), T::Text, QStringLiteral("员工名称")},
                      {QStringLiteral("F_IFhun"), T::Text, QStringLiteral("婚否")},
                      {QStringLiteral("F_jiguan"), T::Text, QStringLiteral("籍贯")},
                      {QStringLiteral("F_Address"), T::Text, QStringLiteral("现居住地")},
                      {QStringLiteral("F_beginDate"), T::Date, QStringLiteral("录用日期")},
                      {QStringLiteral("F_QZdate"), T::Date, QStringLiteral("取证日期")},
                      {QStringLiteral("F_DQdate"), T::Date, QStringLiteral("到期日期")},
                      {QStringLiteral("F_IFnei"), T::Text, QStringLiteral("省内与否")},
                      {QStringLiteral("F_memo1"), T::Memo, QStringLiteral("子女情况")},
                      {QStringLiteral("F_jieyu"), T::Text, QStringLiteral("节育措施")},
                      {QStringLiteral("F_memo2"), T::Memo, QStringLiteral("备注")},
                      {QStringLiteral("F_JSdate1"), T::Date, QStringLiteral("孕检记录一")},
                      {QStringLiteral("F_JSdate2"), T::Date, QStringLiteral("孕检记录二")},
                      {QStringLiteral("F_IFyou"), T::Text, QStringLiteral("是否有证")},
                  },
                  {
                      {QStringLiteral("emp"), {QStringLiteral("F_empID")}},
                      {QStringLiteral("code"), {QStringLiteral("F_code")}},
                      {QStringLiteral("date"), {QStringLiteral("F_editDate")}},
                  }),

        // wage item definitions: the template set ('sys') and one copy per monthly wage table
        TableDesc(QStringLiteral("Sys_wgcols"), QStringLiteral("F_ID"),
                  {
                      {QStringLiteral("F_tblName"), T::Text, {}},
                      {QStringLiteral("F_code"), T::Text, QStringLiteral("字段名称")},
                      {QStringLiteral("F_name"), T::Text, QStringLiteral("项目名称")},
                      {QStringLiteral("F_flag"), T::YesNo, QStringLiteral("有效")},
                      {QStringLiteral("F_expression"), T::Memo, QStringLiteral("计算工式")},
                      {QStringLiteral("F_width"), T::Integer, QStringLiteral("列宽")},
                      {QStringLiteral("F_readonly"), T::YesNo, QStringLiteral("只读")},
                      {QStringLiteral("F_order"), T::Integer, QStringLiteral("显示顺序")},
                      {QStringLiteral("F_Alignment"), T::Integer, QStringLiteral("对齐")},
                      {QStringLiteral("F_i"), T::Integer, QStringLiteral("项目分类")},
                      {QStringLiteral("F_caluOrder"), T::Integer, QStringLiteral("计算顺序")},
                      {QStringLiteral("F_visible"), T::YesNo, QStringLiteral("显示")},
                      {QStringLiteral("F_fed"), T::YesNo, {}},
                  },
                  {
                      {QStringLiteral("tbl_code"),
                       {QStringLiteral("F_tblName"), QStringLiteral("F_code")},
                       IndexDesc::Unique},
                  }),

        // monthly wage tables: one row per month key yyyyMM
        TableDesc(QStringLiteral("wg_Month"), QStringLiteral("F_ID"),
                  {
                      {QStringLiteral("F_Year"), T::Integer, {}},
                      {QStringLiteral("F_Month"), T::Integer, {}},
                      {QStringLiteral("F_TableName"), T::Text, {}},
                      {QStringLiteral("F_cnTitle"), T::Text, {}},
                      // the time the table was made, text "yyyy-MM-dd hh:mm:ss" in a column
                      // declared like a date (the empty date for default); a row of this
                      // description would keep its date only, so the store writes it itself
                      {QStringLiteral("F_CreateTime"), T::Date, {}},
                      {QStringLiteral("F_Creater"), T::Text, {}},
                      {QStringLiteral("F_begDate"), T::Date, {}},
                      {QStringLiteral("F_endDate"), T::Date, {}},
                      // 税款所属月份, yyyyMM: the month the wages are paid in, which income tax
                      // withholding follows (by default the month after the wage month)
                      {QStringLiteral("F_TaxMonth"), T::Text, {}},
                      // 结账: a closed table and the records of its period no longer change; who
                      // closed it and when (the database's clock, "yyyy-MM-dd hh:mm:ss")
                      {QStringLiteral("F_Closed"), T::YesNo, {}},
                      {QStringLiteral("F_ClosedBy"), T::Text, {}},
                      {QStringLiteral("F_ClosedAt"), T::Text, {}},
                      // the last salary-transfer file written for the month: when, by whom, the
                      // file, its count and sum
                      {QStringLiteral("F_BankFile"), T::Memo, {}},
                  },
                  {
                      {QStringLiteral("table"), {QStringLiteral("F_TableName")}, IndexDesc::Unique},
                  }),

        // the change log (变更记录): one row per change to pay, written with the change; never
        // changed afterwards (core/changelog.h)
        TableDesc(QStringLiteral("sys_ChangeLog"), QStringLiteral("F_ID"),
                  {
                      {QStringLiteral("F_Time"), T::Text, QStringLiteral("时间")},
                      {QStringLiteral("F_OperCode"), T::Text, QStringLiteral("操作员编号")},
                      {QStringLiteral("F_OperName"), T::Text, QStringLiteral("操作员")},
                      {QStringLiteral("F_Host"), T::Text, QStringLiteral("工作站")},
                      {QStringLiteral("F_Kind"), T::Text, QStringLiteral("操作")},
                      {QStringLiteral("F_Table"), T::Text, QStringLiteral("数据表")},
                      {QStringLiteral("F_RecKey"), T::Text, QStringLiteral("记录号")},
                      {QStringLiteral("F_RecName"), T::Text, QStringLiteral("记录")},
                      {QStringLiteral("F_Month"), T::Text, QStringLiteral("月份")},
                      {QStringLiteral("F_Field"), T::Memo, QStringLiteral("项目")},
                      {QStringLiteral("F_Old"), T::Memo, QStringLiteral("原值")},
                      {QStringLiteral("F_New"), T::Memo, QStringLiteral("新值")},
                  },
                  {
                      {QStringLiteral("time"), {QStringLiteral("F_Time")}},
                      {QStringLiteral("month"), {QStringLiteral("F_Month")}},
                  }),

        // the company's own salary-transfer file formats (银行代发格式); the delivered ones live in
        // the program (payroll/banktransfer.h). F_Columns holds one column per line.
        TableDesc(QStringLiteral("sys_BankFormat"), QStringLiteral("F_ID"),
                  {
                      {QStringLiteral("F_Name"), T::Text, QStringLiteral("格式名称")},
                      {QStringLiteral("F_FileKind"), T::Text, QStringLiteral("文件类型")},
                      {QStringLiteral("F_Encoding"), T::Text, QStringLiteral("编码")},
                      {QStringLiteral("F_Header"), T::YesNo, QStringLiteral("标题行")},
                      {QStringLiteral("F_TotalAt"), T::Integer, QStringLiteral("合计行")},
                      {QStringLiteral("F_Columns"), T::Memo, QStringLiteral("列")},
                  },
                  {
                      {QStringLiteral("name"), {QStringLiteral("F_Name")}, IndexDesc::Unique},
                  }),

        // the cumulative special additional deductions (专项附加扣除) of an employee for a tax month
        // (yyyyMM), as the tax client shows them
        TableDesc(QStringLiteral("wg_Special"), QStringLiteral("F_ID"),
                  {
                      {QStringLiteral("F_Code"), T::Text, QStringLiteral("员工编号")},
                      {QStringLiteral("F_Name"), T::Text, QStringLiteral("员工姓名")},
                      {QStringLiteral("F_Dept"), T::Text, QStringLiteral("部门")},
                      {QStringLiteral("F_Month"), T::Text, QStringLiteral("税款所属月份")},
                      {QStringLiteral("F_Child"), T::Money, QStringLiteral("累计子女教育")},
                      {QStringLiteral("F_Study"), T::Money, QStringLiteral("累计继续教育")},
                      {QStringLiteral("F_Loan"), T::Money, QStringLiteral("累计住房贷款利息")},
                      {QStringLiteral("F_Rent"), T::Money, QStringLiteral("累计住房租金")},
                      {QStringLiteral("F_Elder"), T::Money, QStringLiteral("累计赡养老人")},
                      {QStringLiteral("F_Infant"), T::Money, QStringLiteral("累计3岁以下婴幼儿照护")},
                      {QStringLiteral("F_Pension"), T::Money, QStringLiteral("累计个人养老金")},
                      {QStringLiteral("F_Mem"), T::Text, QStringLiteral("备注")},
                  },
                  {
                      {QStringLiteral("code_month"),
                       {QStringLiteral("F_Code"), QStringLiteral("F_Month")},
                       IndexDesc::Unique},
                      {QStringLiteral("month"), {QStringLiteral("F_Month")}},
                  }),

        // wage rows: one row per employee per monthly wage table
        TableDesc(QStringLiteral("wg_salaryREC"), QStringLiteral("F_ID"), wageRowColumns(),
                  {
                      {QStringLiteral("month_code"), {QStringLiteral("F_Month"), QStringLiteral("F_Code")}},
                      {QStringLiteral("code"), {QStringLiteral("F_Code")}},
                      {QStringLiteral("dept"), {QStringLiteral("F_Dept")}},
                  }),

        // product processes with their piece-rate unit price
        TableDesc(QStringLiteral("wg_WorkingProduct"), QStringLiteral("F_ID"),
                  {
                      {QStringLiteral("F_Code"), T::Text, {}},
                      {QStringLiteral("F_Name"), T::Text, QStringLiteral("工序名称")},
                      {QStringLiteral("F_GoodName"), T::Text, QStringLiteral("产品名称")},
                      {QStringLiteral("F_gxCode"), T::Text, QStringLiteral("工序编号")},
                      {QStringLiteral("F_spec"), T::Text, QStringLiteral("规格")},
                      {QStringLiteral("F_type"), T::Text, QStringLiteral("类型")},
                      {QStringLiteral("F_unit"), T::Text, QStringLiteral("单位")},
                      {QStringLiteral("F_Price"), T::Money, QStringLiteral("工价")},
                      {QStringLiteral("F_Mem"), T::Memo, QStringLiteral("备注")},
                      {QStringLiteral("F_UseFlag"), T::YesNo, QStringLiteral("停用")},
                  },
                  {
                      {QStringLiteral("code"), {QStringLiteral("F_Code")}},
                      {QStringLiteral("gxcode"), {QStringLiteral("F_gxCode")}},
                      {QStringLiteral("good_gx"),
                       {QStringLiteral("F_GoodName"), QStringLiteral("F_gxCode")},
                       IndexDesc::Unique,
                       QStringLiteral("F_gxCode <> ''")},
                  }),

        // piece-rate production records
        TableDesc(QStringLiteral("wg_ShengChanRec"), QStringLiteral("F_ID"),
                  {
                      {QStringLiteral("F_DateTime"), T::Date, QStringLiteral("生产日期")},
                      {QStringLiteral("F_ShengChanCode"), T::Text, QStringLiteral("生产单号")},
                      {QStringLiteral("F_EmpCode"), T::Text, QStringLiteral("员工编号")},
                      {QStringLiteral("F_EmpName"), T::Text, QStringLiteral("员工姓名")},
                      {QStringLiteral("F_Dept"), T::Text, QStringLiteral("部门")},
                      {QStringLiteral("F_gxID"), T::Integer, {}},
                      {QStringLiteral("F_gxCode"), T::Text, QStringLiteral("工序编号")},
                      {QStringLiteral("F_Name"), T::Text, QStringLiteral("工序名称")},
                      {QStringLiteral("F_goodName"), T::Text, QStringLiteral("产品名称")},
                      {QStringLiteral("F_type"), T::Text, QStringLiteral("产品类型")},
                      {QStringLiteral("F_spec"), T::Text, QStringLiteral("产品规格")},
                      {QStringLiteral("F_unit"), T::Text, QStringLiteral("单位")},
                      {QStringLiteral("F_Amount"), T::Money, QStringLiteral("数量")},
                      {QStringLiteral("F_Price"), T::Money, QStringLiteral("计件单价")},
                      {QStringLiteral("F_TotalPrice"), T::Money, QStringLiteral("计件金额")},
                      {QStringLiteral("F_EditDate"), T::Date, QStringLiteral("制单日期")},
                      {QStringLiteral("F_Mem"), T::Memo, QStringLiteral("备注信息")},
                      {QStringLiteral("F_bank"), T::Text, {}},
                  },
                  {
                      {QStringLiteral("date"), {QStringLiteral("F_DateTime")}},
                      {QStringLiteral("emp"), {QStringLiteral("F_EmpCode")}},
                      {QStringLiteral("gx"), {QStringLiteral("F_gxID")}},
                      {QStringLiteral("dept"), {QStringLiteral("F_Dept")}},
                  }),

        // time-rate records
        TableDesc(QStringLiteral("wg_ShengChanJSrec"), QStringLiteral("F_ID"),
                  {
                      {QStringLiteral("F_SCdate"), T::Date, QStringLiteral("生产日期")},
                      {QStringLiteral("F_shengchanCode"), T::Text, QStringLiteral("生产单号")},
                      {QStringLiteral("F_EmpCode"), T::Text, QStringLiteral("员工工号")},
                      {QStringLiteral("F_empName"), T::Text, QStringLiteral("员工姓名")},
                      {QStringLiteral("F_Dept"), T::Text, QStringLiteral("部门")},
                      {QStringLiteral("F_GZtype"), T::Text, QStringLiteral("工种")},
                      {QStringLiteral("F_JSunit"), T::Text, QStringLiteral("计时单位")},
                      {QStringLiteral("F_JSprice"), T::Money, QStringLiteral("计时单价")},
                      {QStringLiteral("F_amount"), T::Money, QStringLiteral("生产用时")},
                      {QStringLiteral("F_totalprice"), T::Money, QStringLiteral("计时金额")},
                      {QStringLiteral("F_memo1"), T::Memo, QStringLiteral("备注")},
                      {QStringLiteral("F_editdate"), T::Date, QStringLiteral("制单日期")},
                  },
                  {
                      {QStringLiteral("date"), {QStringLiteral("F_SCdate")}},
                      {QStringLiteral("emp"), {QStringLiteral("F_EmpCode")}},
                      {QStringLiteral("dept"), {QStringLiteral("F_Dept")}},
                  }),

        // deductions (flag -1) and allowances (flag 1) booked to wage items
        TableDesc(QStringLiteral("wg_EnterOut"), QStringLiteral("F_ID"),
                  {
                      {QStringLiteral("F_Code"), T::Text, QStringLiteral("员工编码")},
                      {QStringLiteral("F_Name"), T::Text, QStringLiteral("员工姓名")},
                      {QStringLiteral("F_Itemcode"), T::Text, {}},
                      {QStringLiteral("F_ItemName"), T::Text, QStringLiteral("应扣项目")},
                      {QStringLiteral("F_Type"), T::Text, QStringLiteral("项目类型")},
                      {QStringLiteral("F_EditDate"), T::Date, {}},
                      {QStringLiteral("F_MakeDate"), T::Date, QStringLiteral("支出日期")},
                      {QStringLiteral("F_Maker"), T::Text, QStringLiteral("负责人")},
                      {QStringLiteral("F_OperName"), T::Text, {}},
                      {QStringLiteral("F_OperFlag"), T::Integer, {}},
                      {QStringLiteral("F_Price"), T::Money, QStringLiteral("金额")},
                      {QStringLiteral("F_Mem"), T::Memo, QStringLiteral("说明")},
                  },
                  {
                      {QStringLiteral("date"), {QStringLiteral("F_MakeDate")}},
                      {QStringLiteral("code"), {QStringLiteral("F_Code"), QStringLiteral("F_Itemcode")}},
                  }),

        // work types for time-rate pay
        TableDesc(QStringLiteral("T_GZtype"), QStringLiteral("F_ID"),
                  {
                      {QStringLiteral("F_code"), T::Text, QStringLiteral("编号")},
                      {QStringLiteral("F_name"), T::Text, QStringLiteral("工种")},
                      {QStringLiteral("F_price"), T::Money, QStringLiteral("计时单价")},
                      {QStringLiteral("F_unit"), T::Text, QStringLiteral("时间(单位)")},
                      {QStringLiteral("F_memo1"), T::Memo, QStringLiteral("备注")},
                  },
                  {
                      {QStringLiteral("name"), {QStringLiteral("F_name")}, IndexDesc::Unique},
                  }),

        // spreadsheet import: importable target columns and their default headings
        TableDesc(QStringLiteral("cfg_import"), QStringLiteral("F_ID"),
                  {
                      {QStringLiteral("F_tablename"), T::Text, {}},
                      {QStringLiteral("F_iFlag"), T::Integer, {}},
                      {QStringLiteral("S_Field"), T::Text, {}},
                      {QStringLiteral("F_FieldName"), T::Text, {}},
                      {QStringLiteral("F_Field"), T::Text, {}},
                  },
                  {
                      {QStringLiteral("table"), {QStringLiteral("F_tablename")}},
                  }),
    };
    // Hands out a reference to the static list rather than a copy. A caller that keeps a reference
    // or a pointer to an element can hold it for the life of the program.
    return list;
}

// Scratch tables of a connection, made every time the connection opens, so that each workstation
// works on rows of its own.
const QVector<TableDesc> &scratchTables() {
    // Built once on the first call, like tables(). These six entries differ from the permanent
    // ones shown here in two ways: each passes TableDesc::Scratch as the fifth argument, and each
    // has an empty index list. Their names all begin with "temp", and no permanent table uses such
    // a name. That keeps find() unambiguous.
    static const QVector<TableDesc> list = {
        // pick list of wage items (new wage table) and used processes (process assistant)
        TableDesc(QStringLiteral("tempWageItem"), QStringLiteral("F_ID"),
                  {
                      {QStringLiteral("F_Check"), T::Integer, {}},
                      {QStringLiteral("F_Code"), T::Text, {}},
                      {QStringLiteral("F_Name"), T::Text, {}},
                  },
                  {}, TableDesc::Scratch),

        // cash denominations of each employee's net pay
        TableDesc(QStringLiteral("tempWagePutOut"), QStringLiteral("F_ID"),
                  {
                      {QStringLiteral("F_Code"), T::Text, {}},
                      {QStringLiteral("F_Name"), T::Text, {}},
                      {QStringLiteral("F_dept"), T::Text, {}},
                      {QStringLiteral("F_Price"), T::Money, {}},
                      {QStringLiteral("F_yibai"), T::Integer, {}},
                      {QStringLiteral("F_wushi"), T::Integer, {}},
                      {QStringLiteral("F_ershi"), T::Integer, {}},
                      {QStringLiteral("F_yishi"), T::Integer, {}},
                      {QStringLiteral("F_wuyuan"), T::Integer, {}},
                      {QStringLiteral("F_eryuan"), T::Integer, {}},
                      {QStringLiteral("F_yiyuan"), T::Integer, {}},
                      {QStringLiteral("F_wujiao"), T::Integer, {}},
                      {QStringLiteral("F_erjiao"), T::Integer, {}},
                      {QStringLiteral("F_yijiao"), T::Integer, {}},
                      {QStringLiteral("F_wufen"), T::Integer, {}},
                      {QStringLiteral("F_erfen"), T::Integer, {}},
                      {QStringLiteral("F_yifen"), T::Integer, {}},
                  },
                  {}, TableDesc::Scratch),

        // piece-rate and time-rate totals
        TableDesc(QStringLiteral("tempShengchanRec"), QStringLiteral("F_ID"),
                  {
                      {QStringLiteral("F_datetime"), T::Date, {}},
                      {QStringLiteral("F_shengchanCode"), T::Text, {}},
                      {QStringLiteral("F_empCode"), T::Text, {}},
                      {QStringLiteral("F_empName"), T::Text, {}},
                      {QStringLiteral("F_dept"), T::Text, {}},
                      {QStringLiteral("F_goodName"), T::Text, {}},
                      {QStringLiteral("F_gxcode"), T::Text, {}},
                      {QStringLiteral("F_Name"), T::Text, {}},
                      {QStringLiteral("F_GZtype"), T::Text, {}},
                      {QStringLiteral("F_JSunit"), T::Text, {}},
                      {QStringLiteral("F_Amount"), T::Money, {}},
                      {QStringLiteral("F_Price"), T::Money, {}},
                      {QStringLiteral("F_totalprice"), T::Money, {}},
                      {QStringLiteral("F_mem"), T::Text, {}},
                      {QStringLiteral("F_flag"), T::Integer, {}},
                  },
                  {}, TableDesc::Scratch),

        // annual wage reports: one wage item month by month
        TableDesc(QStringLiteral("tempGZNB"), QStringLiteral("F_ID"),
                  {
                      {QStringLiteral("F_code"), T::Text, {}},
                      {QStringLiteral("F_name"), T::Text, {}},
                      {QStringLiteral("F_dept"), T::Text, {}},
                      {QStringLiteral("F_m1"), T::Money, {}},
                      {QStringLiteral("F_m2"), T::Money, {}},
                      {QStringLiteral("F_m3"), T::Money, {}},
                      {QStringLiteral("F_m4"), T::Money, {}},
                      {QStringLiteral("F_m5"), T::Money, {}},
                      {QStringLiteral("F_m6"), T::Money, {}},
                      {QStringLiteral("F_m7"), T::Money, {}},
                      {QStringLiteral("F_m8"), T::Money, {}},
                      {QStringLiteral("F_m9"), T::Money, {}},
                      {QStringLiteral("F_m10"), T::Money, {}},
                      {QStringLiteral("F_m11"), T::Money, {}},
                      {QStringLiteral("F_m12"), T::Money, {}},
                      {QStringLiteral("F_HJprice"), T::Money, {}},
                      {QStringLiteral("F_flag"), T::Integer, {}},
                  },
                  {}, TableDesc::Scratch),

        // wage calculation totals per employee, department and bank account
        TableDesc(QStringLiteral("tempGZHS"), QStringLiteral("F_ID"),
                  {
                      {QStringLiteral("F_code"), T::Text, {}},
                      {QStringLiteral("F_name"), T::Text, {}},
                      {QStringLiteral("F_dept"), T::Text, {}},
                      {QStringLiteral("F_bank"), T::Text, {}},
                      {QStringLiteral("F_yfPrice"), T::Money, {}},
                      {QStringLiteral("F_sfPrice"), T::Money, {}},
                      {QStringLiteral("F_wfPrice"), T::Money, {}},
                  },
                  {}, TableDesc::Scratch),

        // daily settlement of piece-rate and time-rate money
        TableDesc(QStringLiteral("tempRiJie"), QStringLiteral("F_ID"),
                  {
                      {QStringLiteral("F_code"), T::Text, {}},
                      {QStringLiteral("F_name"), T::Text, {}},
                      {QStringLiteral("F_dept"), T::Text, {}},
                      {QStringLiteral("F_JJprice"), T::Money, {}},
                      {QStringLiteral("F_JSprice"), T::Money, {}},
                      {QStringLiteral("F_HJprice"), T::Money, {}},
                      {QStringLiteral("F_LJprice"), T::Money, {}},
                      {QStringLiteral("F_LJjjPrice"), T::Money, {}},
                      {QStringLiteral("F_LJjsPrice"), T::Money, {}},
                      {QStringLiteral("F_flag"), T::Integer, {}},
                  },
                  {}, TableDesc::Scratch),
    };
    // The same reference semantics as tables(): one shared list for the whole run.
    return list;
}

// Returns the description whose name matches without regard to case, or nullptr when there is
// none. The search is linear over both lists: the 32 permanent entries, then the 6 scratch ones.
// For example, "WG_SALARYREC" or "wg_salaryrec" both yield the wg_salaryREC entry. The pointer is
// into a static list, so it never dangles. The first call also triggers the one-time construction
// of both lists.
const TableDesc *find(const QString &name) {
    // The brace list is a std::initializer_list of two pointers, so the permanent tables are
    // searched before the scratch tables. If a name ever appeared in both lists, the permanent
    // description would be returned and the scratch one would be unreachable through this
    // function.
    for (const QVector<TableDesc> *list : {&tables(), &scratchTables()})
        for (const TableDesc &t : *list)
            if (t.table().compare(name, Qt::CaseInsensitive) == 0)
                return &t;
    // Reached only when no table in either list matches, so callers must test the result before
    // using it.
    return nullptr;
}

// For names the caller knows are described. It never returns null: a lookup miss stops the program
// instead of letting a null reference through. Use find() when a name may legitimately be unknown.
const TableDesc &table(const QString &name) {
    // Delegates to find(), so the same case-insensitive, permanent-first matching applies here.
    const TableDesc *t = find(name);
    // qFatal reports the message and then terminates the program, so execution never continues
    // past a miss. qPrintable converts the name to an 8-bit char pointer that is only valid within
    // this one statement, which is all the message needs.
    if (!t)
        qFatal("no description of table %s", qPrintable(name));
    // The reference points into one of the static lists, so it stays valid for the rest of the run
    // and may be stored by the caller.
    return *t;
}

} // namespace Schema
