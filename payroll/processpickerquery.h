#pragma once
#include "core/sqlpart.h"

#include <QString>

// The statement of the process picker "产品选择": every process of every product (stopped ones
// included), narrowed by the picker's three boxes, in list order.
namespace gxxz {

struct Filter {
    QString code;     // 工序编码: processes whose code begins with it
    QString name;     // 工序名称: processes whose name contains it
    QString goodName; // 产品名称: processes of products whose name begins with it
};

// "select * from wg_WorkingProduct where (1=1) " + a condition for each box that is not blank +
// "order by F_Code".
SqlPart pickQuery(const Filter &filter);
// The distinct product names for the 产品名称 box.
SqlPart productNames();

} // namespace gxxz
