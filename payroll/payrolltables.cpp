/*
 * Each function looks up one payroll table description in the schema by its table name on the
 * first call and keeps the reference in a function-local static, so later calls return the same
 * description without another lookup.
 */
#include "payrolltables.h"

#include "core/schema.h"

const TableDesc &processTable() {
    // Initialised once, on the first call, with the language guaranteeing a single initialisation
    // even across threads.
    static const TableDesc &desc = Schema::table(QStringLiteral("wg_WorkingProduct"));
    return desc;
}

const TableDesc &pieceRecordTable() {
    static const TableDesc &desc = Schema::table(QStringLiteral("wg_ShengChanRec"));
    return desc;
}

const TableDesc &timeRecordTable() {
    static const TableDesc &desc = Schema::table(QStringLiteral("wg_ShengChanJSrec"));
    return desc;
}

const TableDesc &workTypeTable() {
    static const TableDesc &desc = Schema::table(QStringLiteral("T_GZtype"));
    return desc;
}

const TableDesc &wageItemTable() {
    static const TableDesc &desc = Schema::table(QStringLiteral("Sys_wgcols"));
    return desc;
}

const TableDesc &wageRowTable() {
    static const TableDesc &desc = Schema::table(QStringLiteral("wg_salaryREC"));
    return desc;
}

const TableDesc &enterRecordTable() {
    static const TableDesc &desc = Schema::table(QStringLiteral("wg_EnterOut"));
    return desc;
}
