#pragma once
#include "core/money.h"
#include "core/report.h"
#include "core/sqlpart.h"

#include <QString>
#include <QStringList>
#include <optional>

// The statements of the products and processes window and its helpers: the product list and
// the process list with the window's filters, the choice lists, the copy dialog's source rows
// and the process assistant's list. Every value is bound.
namespace goods {

// The query types of the filter bar, in combo order.
enum QueryKind {
    NoQuery = -1, // no query type chosen: only "包含已停用" filters
    ByCode = 0,   // 工序编号: codes beginning with the text
    ByName,       // 工序名称: names containing the text
    ByGoodName,   // 产品名称: product names beginning with the text
    ByType,       // 产品类型: types beginning with the text
    ByGuige,      // 产品规格: 规格 beginning with the text
    ByPrice,      // 工序工价: processes of exactly that price
};

// "工序编号", "工序名称", "产品名称", "产品类型", "产品规格", "工序工价".
QStringList queryKinds();
// The column a query type looks in; empty for NoQuery and unknown types.
QString queryColumn(int kind);

// What the filter bar holds when the lists are opened.
struct Filter {
    int kind = NoQuery;
    QString text;                // the typed or chosen content (trimmed before use)
    bool includeStopped = false; // "包含已停用"
};

// The price a price filter's text stands for: 0 for blank text, nothing when it is no amount.
std::optional<Money> filterPrice(const QString &text);

// The filter's conditions, the same for both lists: stopped processes are left out unless
// includeStopped; a chosen query type adds its condition also for empty content (empty text
// matches every text, a blank price means 0). A price that is no amount matches nothing.
SqlPart filterCondition(const Filter &filter);

// The names of the products that have a process the filter lets through (one row each, field
// F_GoodName); products without a name are not listed. Lists show them in Chinese order.
SqlPart productsQuery(const Filter &filter);
// The processes of one product that the filter lets through, by F_Code. No product (empty
// name) lists nothing.
SqlPart processesQuery(const Filter &filter, const QString &goodName);
// The processes of every listed product that the filter lets through, by product and F_Code
// (the report's detail rows).
SqlPart allProcessesQuery(const Filter &filter);

// The distinct non-empty values of one column of wg_WorkingProduct (product names, types,
// 规格, units) for the choice lists; FillCombo sorts them.
SqlPart distinctValues(const QString &column);

// The copy dialog's rows: the processes of a product, by F_Code.
SqlPart copySourceQuery(const QString &goodName);

// The process assistant's filter.
struct AssistantFilter {
    QString gxCode;   // codes beginning with it (when not blank)
    QString goodName; // exactly this product (when not blank)
    QString type;     // types beginning with it (when not blank)
};
// The processes the assistant offers: those it has not used yet while it is open (their keys are
// listed in tempWageItem), through the filter, by F_Code.
SqlPart assistantQuery(const AssistantFilter &filter);

// The report of the products window: products (names given in the order the window lists them)
// as "frxDM" with F_GoodName, F_Count (their processes) and F_PriceSum (the sum of their prices,
// four places), the processes the filter lets through as "frxDD", linked to their product by
// F_GoodName. False (the data sets left empty) when the processes cannot be read
// (Db::lastError()).
bool processReport(const Filter &filter, const QStringList &products, ReportData *data);

} // namespace goods
