#pragma once
#include "core/dbaccess.h"
#include "core/money.h"
#include "core/numberkind.h"
#include "core/sqlpart.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class TableDesc;

// The production-record lists (piece-rate and time-rate records) share one pattern: a date range
// with tick boxes, a query type with its content, a side list of the values of one column with a
// "全  部" row, the operator's department restriction, and the list ordered by date and employee.
// A list is described once by a ProdListDesc; ProdListQuery builds its statements from the
// description and a ProdListFilter, binding every value. The window of the pattern is
// TFrmProdRecordList.
namespace prodlist {

using ::NumberKind;

// One grid column of a list: field, title (empty: the table description's caption), width and
// number format. Amount and Total columns get a footer sum unless a stored layout says otherwise.
struct Column {
    QString field;
    QString caption;
    int width = 80;
    NumberKind kind = NumberKind::None;
};

// One query type: its caption in the choice box, the column it looks in and how the typed text
// matches ("生产单号" matches from the start, the others anywhere).
struct QueryKind {
    QString caption;
    QString column;
    SqlPart::Match match = SqlPart::Match::Contains;
};

// One kind of the side list: its caption in the kind selector, the title of the value column,
// and the column whose distinct values it lists. inService: only values of records whose employee
// is in service (the employee names).
struct SideKind {
    QString caption;
    QString valueTitle;
    QString column;
    bool inService = false;
};

// Everything that tells one production-record list from another.
struct ProdListDesc {
    const TableDesc *table = nullptr; // the records' table (its key is the row key)
    QString dateColumn;               // the production date
    QString empCodeColumn;            // the employee code (second sort key, in-service test)
    QString deptColumn = QStringLiteral("F_Dept");
    QList<Column> columns;
    QList<QueryKind> queryKinds;
    QList<SideKind> sideKinds; // the first is the default
    // The window: caption, object name, stored grid layout, status text before the count,
    // report template, default export file name.
    QString caption;
    QString objectName;
    QString layoutKey;
    QString countCaption;
    QString reportTemplate;
    QString exportName;
};

// What the filters of a list hold when it is reloaded.
struct ProdListFilter {
    std::optional<QDate> from;   // ticked from-date (inclusive)
    std::optional<QDate> to;     // ticked to-date (inclusive)
    int queryKind = -1;          // index in queryKinds; -1 none chosen
    QString queryText;           // the content (trimmed before use)
    int sideKind = 0;            // index in sideKinds
    std::optional<QString> side; // the chosen side-list value; none for "全  部"
};

// The caption of the side list's first row.
QString allRowCaption();

// The amount of a record: quantity (or time) × unit price, exact, rounded once (half to even)
// to four places. Invalid when it leaves the range of money.
Money amountOf(Money quantity, Money price);
// The largest amount a record may hold (exclusive): 1000 亿.
Money amountLimit();

// An employee of the register as a record copies it.
struct Employee {
    QString code, name, dept;
};
// The employee with this code (t_employee.F_Code).
Db::Lookup::Status findEmployee(const QString &code, Employee *out);

// A number as an edit box shows it: every stored decimal, at least minDecimals, no separators.
QString editText(Money value, int minDecimals);
// The decimals a display format always shows (",0.00##" and ",0.00" give 2, "0.##" gives 0).
int fixedDecimals(const QString &format);

// The statements of one described list. The description must outlive the builder.
class ProdListQuery {
public:
    explicit ProdListQuery(const ProdListDesc &desc) : m_desc(&desc) {}

    const ProdListDesc &desc() const { return *m_desc; }

    // "select * from <table> where (1=1) " + department restriction + ticked dates + query type
    // condition + side-list condition + "order by <date>,<employee code>,<key>".
    SqlPart list(const ProdListFilter &filter) const;
    // The date conditions of the ticked dates: from the from-date's first moment to the to-date's
    // last (a stored time of day on the to-date is still inside).
    SqlPart dateConditions(const std::optional<QDate> &from, const std::optional<QDate> &to) const;
    // The query type's condition over the trimmed text; added also for an empty text (which then
    // matches every record). Nothing for -1 or an unknown kind.
    SqlPart queryCondition(int kind, const QString &text) const;
    // "and (<column> = ?) " of a side-list kind; nothing for an unknown kind.
    SqlPart sideCondition(int kind, const QString &value) const;
    // The statement of the distinct non-empty values of a side-list kind among the records the
    // operator's department restriction lets him see (values that differ only in case may come
    // back more than once).
    SqlPart sideValues(int kind) const;
    // The side list's values: those of sideValues, each once whatever its case, in Chinese order.
    // False in *ok (when given) when the statement failed; the failure is not shown.
    QStringList readSideValues(int kind, bool *ok = nullptr) const;

    QStringList queryKindCaptions() const;
    QStringList sideKindCaptions() const;

private:
    const ProdListDesc *m_desc;
};

} // namespace prodlist
