#pragma once
#include <QString>
#include <QVariantList>
#include <functional>

#include "sqlpart.h"

class QComboBox;
class QSqlQuery;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// The data module's services over the program's connection. Every value goes in as a bound
// parameter ("?" placeholders in sql, values in binds). Each service reports its own database
// failure through ShowMess and returns an empty or false result.
namespace TdmData {

// Binds values to the "?" placeholders of a prepared query, in order; a null text binds as
// empty text.
void BindAll(QSqlQuery &query, const QVariantList &binds);
// Prepares sql on query (on the program's connection), binds the values and runs it, without
// any message: the caller reports a failure.
bool RunQuery(QSqlQuery &query, const QString &sql, const QVariantList &binds = {});
// Deletes the row with key id from table. Failure: "删除操作失败，请检查数据连接... ".
bool DeleteById(const QString &table, qint64 id);
// Runs one statement. Failure: "操作失败，请检查数据连接... " with the cause, the statement text
// in the message's details.
bool ExecSql(const QString &sql, const QVariantList &binds = {});
// Runs one statement without any message; *error receives the database's text on failure.
bool ExecSqlQuiet(const QString &sql, const QVariantList &binds = {}, QString *error = nullptr);
// First field of the first row as text; empty when no row or on failure.
QString LookupStr(const QString &sql, const QVariantList &binds = {});
// First field of the first row as a number / whole number; 0 when no row or on failure.
double LookupFloat(const QString &sql, const QVariantList &binds = {});
int LookupInt(const QString &sql, const QVariantList &binds = {});
// Prepares and opens sql on query (on the program's connection). Failure:
// "打开操作失败，请检查数据连接... " and false.
bool OpenSql(const QString &sql, QSqlQuery &query, const QVariantList &binds = {});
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
// True when the logged-in operator's role holds the action code.
bool HasRight(const QString &actionCode);

// Tree codes of t_treecode. Each item carries its node data in these roles of column 0.
enum TreeRole { NodeLevelRole = 0x0100 + 1, NodeCodeRole, NodeNameRole, NodeLikeCodeRole };
// Fills tree with a root (code "000", name rootCaption) and the nodes of the given kind.
void LoadTreeCodes(QTreeWidget *tree, const QString &rootCaption, const QString &kind);
// The stored path of a node ("\\A\B"): mode 1 from the node itself, otherwise from its parent.
QString GetTreePath(const QTreeWidgetItem *node, int mode);
// The code for a new node: mode 1 a sibling of code, mode 2 a child. Empty (after the message
// "同一级最多只能有999个节点！") when that level already holds code 999.
QString NextTreeCode(const QString &code, const QString &kind, int mode);
} // namespace TdmData
