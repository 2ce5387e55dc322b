/*
 * Builds the two production statistics descriptions and hands out references to them. Each
 * description is built once, as a function-local static filled by a lambda. Each one holds the
 * statement base, the filters in panel order, the ordering tail and the grid columns. StatQuery
 * later turns the filters' values into bound conditions over these descriptions. The local helpers
 * only turn literal names, labels and columns into QString, so the filter lists stay short.
 */
#include "piecestats.h"

namespace stats {

namespace {

using M = SqlPart::Match;

// Labels are UTF-8 Chinese text, so they go through fromUtf8; object names and column names are
// ASCII and are wrapped with QLatin1String.
Filter text(const char *name, const char *label, const char *column, M match) {
    return textFilter(QLatin1String(name), QString::fromUtf8(label), QLatin1String(column), match);
}

// Same as text() plus the statement that fills the choice box; comboFilter keeps the text filter's
// fields and only changes the kind and adds listSql.
Filter combo(const char *name, const char *label, const char *column, M match, const char *listSql) {
    return comboFilter(QLatin1String(name), QString::fromUtf8(label), QLatin1String(column), match,
                       QLatin1String(listSql));
}

} // namespace

const StatDesc &pieceDetailDesc() {
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid for StatQuery, which keeps only a pointer to the description.
    static const StatDesc d = [] {
        StatDesc s;
        s.caption = QStringLiteral("生产计件明细统计列表");
        s.objectName = QStringLiteral("TfrmSCJJdetailTJ");
        s.layoutKey = QStringLiteral("scjjdetailtj");
        // The base ends in "where (1=1) " so every condition appended after it can begin with
        // "and".
        s.baseSql = QStringLiteral("select * from wg_ShengChanRec where (1=1) ");
        // A non-empty period column gives the window its period picker, and conditions() limits
        // F_DateTime with andPeriod; periodByMonth stays false, so the whole picked dates count.
        s.periodColumn = QStringLiteral("F_DateTime");
        s.periodPrefix = QStringLiteral("生产");
        // The department restriction already works on the default deptColumn F_Dept; deptFilter
        // adds an equality on the same column when a department is chosen. The choice boxes read
        // their lists from wg_WorkingProduct, while the records are read from wg_ShengChanRec.
        s.filters = {
            employeeFilter(QStringLiteral("F_EmpCode"), QStringLiteral("F_EmpName")),
            deptFilter(QStringLiteral("F_Dept")),
            text("edtSCcode", "生产单号", "F_ShengChanCode", M::StartsWith),
            combo("cbbGxName", "工序名称", "F_Name", M::Contains,
                  "select distinct F_Name from wg_WorkingProduct where F_Name <> ''"),
            combo("cbbGoodName", "产品名称", "F_goodName", M::StartsWith,
                  "select distinct F_GoodName from wg_WorkingProduct"),
            combo("cbbType", "产品类型", "F_type", M::StartsWith,
                  "select distinct F_type from wg_WorkingProduct"),
            combo("cbbSpec", "产品规格", "F_spec", M::StartsWith,
                  "select distinct F_spec from wg_WorkingProduct"),
        };
        // F_ID last gives records with the same date and employee a fixed order.
        s.orderBy = QStringLiteral("order by F_DateTime, F_EmpCode, F_ID");
        // The Amount and Total columns get a footer sum unless a stored layout says otherwise; the
        // Price column only gets its number format.
        s.columns = {{QStringLiteral("F_DateTime"), QStringLiteral("生产日期"), 78},
                     {QStringLiteral("F_ShengChanCode"), QStringLiteral("生产单号"), 80},
                     {QStringLiteral("F_EmpCode"), QStringLiteral("员工编号"), 62},
                     {QStringLiteral("F_EmpName"), QStringLiteral("员工姓名"), 62},
                     {QStringLiteral("F_Dept"), QStringLiteral("班组"), 70},
                     {QStringLiteral("F_gxCode"), QStringLiteral("工序编号"), 62},
                     {QStringLiteral("F_Name"), QStringLiteral("工序名称"), 80},
                     {QStringLiteral("F_goodName"), QStringLiteral("产品名称"), 80},
                     {QStringLiteral("F_type"), QStringLiteral("产品类型"), 62},
                     {QStringLiteral("F_spec"), QStringLiteral("产品规格"), 62},
                     {QStringLiteral("F_unit"), QStringLiteral("单位"), 40},
                     {QStringLiteral("F_Amount"), QStringLiteral("数量"), 60, NumberKind::Amount},
                     {QStringLiteral("F_Price"), QStringLiteral("计件单价"), 62, NumberKind::Price},
                     {QStringLiteral("F_TotalPrice"), QStringLiteral("计件金额"), 72, NumberKind::Total},
                     {QStringLiteral("F_EditDate"), QStringLiteral("制单日期"), 78},
                     {QStringLiteral("F_Mem"), QStringLiteral("备注信息"), 120}};
        // A template is set, so 打印 prints through it instead of printing the grid.
        s.reportTemplate = QStringLiteral("frSCJJdetailTj");
        s.exportTitle = QStringLiteral("生产计件明细统计列表");
        s.credit = QStringLiteral("澜禾软件  生产计件统计  ");
        return s;
    }();
    return d;
}

const StatDesc &goodDetailDesc() {
    static const StatDesc d = [] {
        StatDesc s;
        s.caption = QStringLiteral("产品工序明细统计表");
        s.objectName = QStringLiteral("TfrmGoodDetailTJ");
        s.layoutKey = QStringLiteral("goodDetailTJ");
        s.baseSql = QStringLiteral("select * from wg_WorkingProduct where (1=1) ");
        // The process table is read without the department restriction; periodColumn is also left
        // empty, so there is no period picker and no period condition.
        s.deptColumn.clear();
        // checkedSql stays empty, so a ticked box adds nothing and stopped processes show as well;
        // an unticked box holds "", which appends uncheckedSql and keeps only rows with F_useFlag
        // = 0.
        Filter stopped;
        stopped.kind = Filter::Check;
        stopped.name = QStringLiteral("cbUseFlag");
        stopped.label = QStringLiteral("包含已停用");
        stopped.uncheckedSql = QStringLiteral("and (F_useFlag = 0) ");
        s.filters = {
            text("edtcode", "工序编号", "F_gxCode", M::Contains),
            text("edtName", "工序名称", "F_Name", M::Contains),
            combo("cbbgoodname", "产品名称", "F_goodName", M::StartsWith,
                  "select distinct F_GoodName from wg_WorkingProduct"),
            combo("cbbtype", "类型", "F_type", M::StartsWith,
                  "select distinct F_type from wg_WorkingProduct"),
            combo("cbbUnit", "计量单位", "F_unit", M::StartsWith,
                  "select distinct F_unit from wg_WorkingProduct"),
            combo("cbbspec", "规格", "F_spec", M::Contains, "select distinct F_spec from wg_WorkingProduct"),
            // the remark box looks in the remarks the processes keep
            text("edtMemo1", "备注", "F_Mem", M::Contains),
            stopped,
        };
        s.orderBy = QStringLiteral("order by F_Code, F_ID");
        s.columns = {{QStringLiteral("F_Code"), QStringLiteral("编码"), 80},
                     {QStringLiteral("F_gxCode"), QStringLiteral("工序编号"), 62},
                     {QStringLiteral("F_Name"), QStringLiteral("工序名称"), 100},
                     {QStringLiteral("F_goodName"), QStringLiteral("产品名称"), 100},
                     {QStringLiteral("F_spec"), QStringLiteral("规格"), 62},
                     {QStringLiteral("F_type"), QStringLiteral("类型"), 62},
                     {QStringLiteral("F_unit"), QStringLiteral("单位"), 40},
                     {QStringLiteral("F_Price"), QStringLiteral("工价"), 62, NumberKind::Price},
                     {QStringLiteral("F_Mem"), QStringLiteral("备注"), 150}};
        // The up marker sorts ascending here, and remark columns such as F_Mem can be sorted by
        // title too.
        s.upAscending = true;
        s.sortRemarks = true;
        s.reportTemplate = QStringLiteral("frGoodDetailTj");
        s.exportTitle = QStringLiteral("产品工序明细统计");
        s.credit = QStringLiteral("澜禾软件  产品工序统计  ");
        return s;
    }();
    return d;
}

} // namespace stats
