#include "payrolltables.h"

const TableDesc &processTable() {
    using T = ColumnType;
    static const TableDesc desc(QStringLiteral("wg_WorkingProduct"), QStringLiteral("F_ID"),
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
                                });
    return desc;
}

const TableDesc &pieceRecordTable() {
    using T = ColumnType;
    static const TableDesc desc(QStringLiteral("wg_ShengChanRec"), QStringLiteral("F_ID"),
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
                                });
    return desc;
}

const TableDesc &timeRecordTable() {
    using T = ColumnType;
    static const TableDesc desc(QStringLiteral("wg_ShengChanJSrec"), QStringLiteral("F_ID"),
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
                                });
    return desc;
}

const TableDesc &workTypeTable() {
    using T = ColumnType;
    static const TableDesc desc(QStringLiteral("T_GZtype"), QStringLiteral("F_ID"),
                                {
                                    {QStringLiteral("F_code"), T::Text, QStringLiteral("编号")},
                                    {QStringLiteral("F_name"), T::Text, QStringLiteral("工种")},
                                    {QStringLiteral("F_price"), T::Money, QStringLiteral("计时单价")},
                                    {QStringLiteral("F_unit"), T::Text, QStringLiteral("时间(单位)")},
                                    {QStringLiteral("F_memo1"), T::Memo, QStringLiteral("备注")},
                                });
    return desc;
}

const TableDesc &wageItemTable() {
    using T = ColumnType;
    static const TableDesc desc(QStringLiteral("Sys_wgcols"), QStringLiteral("F_ID"),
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
                                });
    return desc;
}

const TableDesc &wageRowTable() {
    using T = ColumnType;
    static const TableDesc desc(QStringLiteral("wg_salaryREC"), QStringLiteral("F_ID"),
                                {
                                    {QStringLiteral("F_Month"), T::Text, {}},
                                    {QStringLiteral("F_Code"), T::Text, QStringLiteral("员工编码")},
                                    {QStringLiteral("F_Name"), T::Text, QStringLiteral("员工姓名")},
                                    {QStringLiteral("F_Dept"), T::Text, QStringLiteral("所属部门")},
                                    {QStringLiteral("F_Bank"), T::Text, {}},
                                    {QStringLiteral("F_gz100"), T::Money, {}},
                                    {QStringLiteral("F_gz101"), T::Money, {}},
                                    {QStringLiteral("F_gz102"), T::Money, {}},
                                    {QStringLiteral("F_gz103"), T::Money, {}},
                                    {QStringLiteral("F_gz104"), T::Money, {}},
                                    {QStringLiteral("F_gz105"), T::Money, {}},
                                    {QStringLiteral("F_gz106"), T::Money, {}},
                                    {QStringLiteral("F_gz107"), T::Money, {}},
                                    {QStringLiteral("F_gz108"), T::Money, {}},
                                    {QStringLiteral("F_gz109"), T::Money, {}},
                                    {QStringLiteral("F_gz110"), T::Money, {}},
                                    {QStringLiteral("F_gz111"), T::Money, {}},
                                    {QStringLiteral("F_gz112"), T::Money, {}},
                                    {QStringLiteral("F_gz113"), T::Money, {}},
                                    {QStringLiteral("F_gz114"), T::Money, {}},
                                    {QStringLiteral("F_gz115"), T::Money, {}},
                                    {QStringLiteral("F_gz116"), T::Money, {}},
                                    {QStringLiteral("F_gz117"), T::Money, {}},
                                    {QStringLiteral("F_gz118"), T::Money, {}},
                                    {QStringLiteral("F_gz119"), T::Money, {}},
                                    {QStringLiteral("F_gz200"), T::Money, {}},
                                    {QStringLiteral("F_gz201"), T::Money, {}},
                                    {QStringLiteral("F_gz202"), T::Money, {}},
                                    {QStringLiteral("F_gz203"), T::Money, {}},
                                    {QStringLiteral("F_gz204"), T::Money, {}},
                                    {QStringLiteral("F_gz205"), T::Money, {}},
                                    {QStringLiteral("F_gz206"), T::Money, {}},
                                    {QStringLiteral("F_gz207"), T::Money, {}},
                                    {QStringLiteral("F_gz208"), T::Money, {}},
                                    {QStringLiteral("F_gz209"), T::Money, {}},
                                    {QStringLiteral("F_gz210"), T::Money, {}},
                                    {QStringLiteral("F_gz211"), T::Money, {}},
                                    {QStringLiteral("F_gz212"), T::Money, {}},
                                    {QStringLiteral("F_gz213"), T::Money, {}},
                                    {QStringLiteral("F_gz214"), T::Money, {}},
                                    {QStringLiteral("F_gz215"), T::Money, {}},
                                    {QStringLiteral("F_gz216"), T::Money, {}},
                                    {QStringLiteral("F_gz217"), T::Money, {}},
                                    {QStringLiteral("F_gz218"), T::Money, {}},
                                    {QStringLiteral("F_gz219"), T::Money, {}},
                                    {QStringLiteral("F_gz300"), T::Money, {}},
                                    {QStringLiteral("F_gz301"), T::Money, {}},
                                    {QStringLiteral("F_gz302"), T::Money, {}},
                                    {QStringLiteral("F_gz303"), T::Money, {}},
                                    {QStringLiteral("F_gz304"), T::Money, {}},
                                    {QStringLiteral("F_gz305"), T::Money, {}},
                                    {QStringLiteral("F_gz306"), T::Money, {}},
                                    {QStringLiteral("F_gz307"), T::Money, {}},
                                    {QStringLiteral("F_gz308"), T::Money, {}},
                                    {QStringLiteral("F_gz309"), T::Money, {}},
                                    {QStringLiteral("F_gz310"), T::Money, {}},
                                    {QStringLiteral("F_gz311"), T::Money, {}},
                                    {QStringLiteral("F_gz312"), T::Money, {}},
                                    {QStringLiteral("F_gz313"), T::Money, {}},
                                    {QStringLiteral("F_gz314"), T::Money, {}},
                                    {QStringLiteral("F_gz315"), T::Money, {}},
                                    {QStringLiteral("F_gz316"), T::Money, {}},
                                    {QStringLiteral("F_gz317"), T::Money, {}},
                                    {QStringLiteral("F_gz318"), T::Money, {}},
                                    {QStringLiteral("F_gz319"), T::Money, {}},
                                    {QStringLiteral("F_gzt00"), T::Text, {}},
                                    {QStringLiteral("F_gzt01"), T::Text, {}},
                                    {QStringLiteral("F_gzt02"), T::Text, {}},
                                    {QStringLiteral("F_gzt03"), T::Text, {}},
                                    {QStringLiteral("F_gzt04"), T::Text, {}},
                                    {QStringLiteral("F_gzt05"), T::Text, {}},
                                    {QStringLiteral("F_gzt06"), T::Text, {}},
                                    {QStringLiteral("F_gzt07"), T::Text, {}},
                                    {QStringLiteral("F_gzt08"), T::Text, {}},
                                    {QStringLiteral("F_gzt09"), T::Text, {}},
                                });
    return desc;
}

const TableDesc &enterRecordTable() {
    using T = ColumnType;
    static const TableDesc desc(QStringLiteral("wg_EnterOut"), QStringLiteral("F_ID"),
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
                                });
    return desc;
}
