#pragma once
#include "core/dberror.h"
#include "core/gridexport.h"

#include <QString>
#include <QStringList>

// The tax client's import workbook of a month's wages (正常工资薪金所得): its standard header and
// one row per employee of the wage table, the amounts from the items of the table named as the
// delivered set names them (本期收入, 养老保险, 医疗保险, 失业保险, 住房公积金) and the special
// additional deductions of the table's tax month.
namespace taxexport {

// The header row, in the tax client's order.
const QStringList &headers();

struct Workbook {
    GridSnapshot sheet;
    // The employees without an identity document number or type, as "工号 姓名（没有证件号码）";
    // when not empty and they were not left out, nothing may be written.
    QStringList withoutId;
};

// The workbook of the wage table key, the rows of the operator's departments; leaveOutWithoutId
// drops the employees without an identity number or document type (they are listed in withoutId
// either way). An employee without a type whose number is a resident identity number is written
// with 居民身份证. False with *error when the database cannot be read.
bool build(const QString &key, bool leaveOutWithoutId, Workbook *out, DbError *error);

} // namespace taxexport
