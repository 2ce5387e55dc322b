#pragma once
#include "core/numberkind.h"
#include "core/sqlpart.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

// The statistics windows are read-only lists of one pattern (TStatWindow). Each window is a
// description: its caption and names, its filters with the condition each adds, its columns,
// templates and export title, and its statement. StatQuery builds the statement of a described
// window from the filters' values, binding every value; tests call it without the window.
namespace stats {

// One grid column: field, title, width and number format. Amount and Total columns get a
// footer sum unless a stored layout says otherwise.
struct Column {
    QString field;
    QString caption;
    int width = 80;
    NumberKind kind = NumberKind::None;
};

// A filter control of the panel and the condition it adds when its trimmed text is not empty.
struct Filter {
    enum Kind {
        Text,     // a text box
        Combo,    // an editable choice box whose list is read from listSql
        Dept,     // the department box, prepared by the operator's restriction; equals
        Employee, // the employee code box with its picker and the name box beside it
        Check,    // a tick box: checkedSql or uncheckedSql is appended as it stands
        Slot      // a labelled place for a control the window adds itself (filterSlot()); no
                  // condition of its own
    };
    Kind kind = Text;
    QString name;   // object name of the control ("edtSCcode"); for Employee the code box's
    QString label;  // caption before the control ("生产单号")
    QString column; // the column compared; for Employee the code column
    SqlPart::Match match = SqlPart::Match::Contains;
    QString listSql;         // Combo: the statement of its list (distinct values, first column)
    bool listOnFocus = true; // Combo: the list is read again each time the box gets the focus
    QStringList items;       // Combo: a fixed list (男, 女) instead of listSql
    // Employee: the name column and how the name box matches (no name column: the name box
    // only shows the picked employee's name)
    QString nameColumn;
    SqlPart::Match nameMatch = SqlPart::Match::Contains;
    QString nameLabel;
    // Check: the conditions of the two states
    QString checkedSql, uncheckedSql;
};

// What the filters hold when the query runs: the ticked period bounds and each control's text
// (by object name; the employee name box under "edtEmpName"), tick boxes as "1" or "".
struct FilterValues {
    std::optional<QDate> from, to;
    QMap<QString, QString> texts;
    QString text(const QString &name) const { return texts.value(name).trimmed(); }
};

// Everything that tells one statistics window from another.
struct StatDesc {
    QString caption;    // "生产计件明细统计列表"
    QString objectName; // "TfrmSCJJdetailTJ"
    QString layoutKey;  // "scjjdetailtj"
    // The statement: base text ending in "where (1=1) ", the column of the department
    // restriction (empty: none), the period column (empty: no period picker) and its label,
    // the filters in panel order, the ordering tail.
    QString baseSql;
    QString deptColumn = QStringLiteral("F_Dept");
    QString periodColumn;
    QString periodLabel = QStringLiteral("生产日期");
    QString periodPrefix; // memoDate: PeriodCaption with this prefix ("生产"; empty: "统计")
    // The period column holds wage months "yyyyMM": the pickers show yyyy-MM and only the year
    // and month of the picked dates count.
    bool periodByMonth = false;
    QList<Filter> filters;
    QString orderBy;
    QList<Column> columns;
    // Sorting by title: whether the up marker sorts ascending, and whether remark columns
    // ("mem" in the field name) sort too.
    bool upAscending = false;
    bool sortRemarks = false;
    // Printing, designing and exporting.
    QString reportTemplate; // empty: 打印 prints the grid
    QStringList variables;  // the window's own report variables besides memoDate and sCurKHname
    QString exportTitle;
    QString credit; // the last status panel's text
};

// The statements of one described window. The description must outlive the builder.
class StatQuery {
public:
    explicit StatQuery(const StatDesc &desc) : m_desc(&desc) {}
    const StatDesc &desc() const { return *m_desc; }

    // base + department restriction + period + filter conditions + ordering.
    SqlPart list(const FilterValues &values) const;
    // The department restriction, the period and the filter conditions alone, over the given
    // columns (prefixed when prefix is given: "sc." for a joined statement).
    SqlPart conditions(const FilterValues &values, const QString &prefix = QString()) const;
    // The filters' conditions alone (no restriction, no period).
    SqlPart filterConditions(const FilterValues &values, const QString &prefix = QString()) const;

private:
    const StatDesc *m_desc;
};

// "统计月份：自 2024年03月 至 2024年05月": the caption of a range of wage months (an absent bound
// reads 启用系统 / 记帐最后一月).
QString monthCaption(const std::optional<QDate> &from, const std::optional<QDate> &to);

// The employee filter of the production windows: 员工工号 (begins with) with its picker and
// 姓名 (contains).
Filter employeeFilter(const QString &codeColumn, const QString &nameColumn);
// The department filter (equals), prepared by the operator's restriction.
Filter deptFilter(const QString &column);
// A labelled place in the filter panel for a control the window adds (a year, an item).
Filter slotFilter(const QString &name, const QString &label);
// A text box filter.
Filter textFilter(const QString &name, const QString &label, const QString &column, SqlPart::Match match);
// An editable choice box filter whose list listSql reads each time the box gets the focus.
Filter comboFilter(const QString &name, const QString &label, const QString &column, SqlPart::Match match,
                   const QString &listSql);

} // namespace stats
