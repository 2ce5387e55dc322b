/*
 * Builds the picker's statement. The "(1=1)" lets each trimmed, non-blank box add its own
 * condition. Rows are sorted by F_Code, then F_ID.
 */
#include "processpickerquery.h"

namespace gxxz {

SqlPart pickQuery(const Filter &f) {
    SqlPart q;
    q.sql = QStringLiteral("select * from wg_WorkingProduct where (1=1) ");
    if (!f.code.trimmed().isEmpty())
        q.andLike(QStringLiteral("F_gxCode"), f.code.trimmed(), SqlPart::Match::StartsWith);
    if (!f.name.trimmed().isEmpty())
        q.andLike(QStringLiteral("F_Name"), f.name.trimmed(), SqlPart::Match::Contains);
    if (!f.goodName.trimmed().isEmpty())
        q.andLike(QStringLiteral("F_GoodName"), f.goodName.trimmed(), SqlPart::Match::StartsWith);
    q.sql += QStringLiteral("order by F_Code, F_ID");
    return q;
}

SqlPart productNames() {
    SqlPart q;
    // Products with an empty name are left out of the box.
    q.sql = QStringLiteral("select distinct F_GoodName from wg_WorkingProduct where F_GoodName <> ''");
    return q;
}

} // namespace gxxz
