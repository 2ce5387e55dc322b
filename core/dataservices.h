#pragma once
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

#include "sqlpart.h"

class QComboBox;

// The data module's services for windows: the value lists and the drop-down lists that other
// records fill, read on the program's connection. Every value goes in as a bound parameter ("?"
// placeholders in sql, values in binds). A list that cannot be read is reported to the user
// with the database's cause and left as it was. Statements that write go through the quiet layer
// (dbaccess.h) and the stores; what they return is shown with ShowDbError or showNotice.
namespace TdmData {

// The first field of every row of statement (blank ones too), in Chinese order (ChineseOrder):
// the values of a value list. Empty after "打开操作失败，请检查数据连接... " when it cannot be read.
QStringList ColumnValues(const SqlPart &statement);
// Clears combo and adds the first field of every row whose trimmed text is not empty, in
// Chinese order (ChineseOrder).
bool FillCombo(const QString &sql, QComboBox *combo, const QVariantList &binds = {});
// Fills combo with FillCombo again each time the clerk enters it, keeping the text typed in it:
// the lists of values that other records hold. statement gives the query and its values then
// (an empty one: no values); fixed are offered first whatever it gives. Not when the box's own
// list closes, so that a choice made with the mouse or the keyboard is taken, and a list that
// has not changed is left as it is.
void FillComboOnFocus(QComboBox *combo, std::function<SqlPart()> statement, const QStringList &fixed = {});

} // namespace TdmData
