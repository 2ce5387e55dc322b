#include "personneltables.h"

#include "core/schema.h"

const TableDesc &employeeTable() {
    static const TableDesc &desc = Schema::table(QStringLiteral("t_employee"));
    return desc;
}

const TableDesc *subRecordTable(const QString &table) {
    static const QStringList names = {
        QStringLiteral("t_gongzuoJL"), QStringLiteral("T_PXrec"),  QStringLiteral("T_DDrec"),
        QStringLiteral("t_KHrec"),     QStringLiteral("T_HTrec"),  QStringLiteral("T_TXrec"),
        QStringLiteral("T_QCrec"),     QStringLiteral("t_ZJZrec"), QStringLiteral("t_JSZrec"),
    };
    return names.contains(table, Qt::CaseInsensitive) ? Schema::find(table) : nullptr;
}
