#pragma once
#include "core/sqlpart.h"
#include "core/tabledesc.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

// The employee sub-records beside the archive: contracts, training, assessments, transfers,
// rewards and penalties, salary adjustments, residence permits, family-planning certificates
// and the work history. Each kind of record is described once for its edit dialog (Record) and
// each list window once (ListMember); the one editor (TfrmSubRecEdit) and the one list window
// (TfrmSubRecList) are driven by these descriptions. The columns themselves come from the
// table descriptions (subRecordTable()); the statements are built here, so tests call them
// without a window.
namespace subrec {

// --- the edit dialogs ----------------------------------------------------------------------

enum class FieldKind {
    Line,     // one line of text
    Choice,   // an editable drop-down: fixed items and/or a code kind's names, or the departments
    Memo,     // several lines, stored as typed
    Date,     // a date without tick box: today in a new record
    TickDate, // a date with a tick box: unticked (the empty date) in a new record
    YesNo,    // a check box on a yes/no column
    Flag,     // a check box on a text column standing for two texts (items: checked, unchecked)
    Money,    // an amount of money
    Whole,    // a whole number (a score, a number of months)
    File,     // the path of a file, with a pick button and "打开"
};

struct Field {
    QString column;
    QString label; // the label before the control, or the check box's text
    FieldKind kind = FieldKind::Line;
    QString object;                // the control's object name
    QString codeKind;              // Choice: the t_code kind of its names; "dept": the departments allowed
    QStringList items;             // Choice: fixed items offered first; Flag: the checked and unchecked text
    bool checkedByDefault = false; // Flag: ticked in a new record
    bool listOnly = false;         // shown by the list editor only (the tab editor takes it
                                   // from the employee when the record is new)
};

// A column of the record filled from a column of the employee when the employee is named.
struct EmployeeCopy {
    QString column;         // the record's column
    QString employeeColumn; // the column of t_employee
    bool onlyIntoEmpty;     // a value already typed stays
};

// Two dates of a record whose second may not precede the first.
struct DateOrder {
    QString from, fromLabel, to, toLabel;
};

// Which dialogs a record has.
enum Editors { ListEditor = 1, TabEditor = 2 };

struct Record {
    QString table;
    QString recordName; // the caption before " - 新增" / " - 修改"
    int editors = ListEditor | TabEditor;
    // The editors' window names, as the list windows carry theirs ("TfrmHTinfoEdit").
    QString listEditorName, tabEditorName;
    // The employee's copies in the record; empty when the table keeps none.
    QString codeColumn, nameColumn, deptColumn;
    // The employee boxes of the list editor.
    QString codeObject = QStringLiteral("edtCode");
    QString nameObject = QStringLiteral("edtName");
    QString deptObject = QStringLiteral("edtDept");
    bool showDept = true; // the list editor shows the employee's department
    QList<Field> fields;
    QList<EmployeeCopy> copies;
    QString requiredColumn, requiredMessage; // a field that may not stay empty
    QList<DateOrder> dateOrder;
    QString entryDateColumn; // takes the day the record is added
    bool transfer = false;   // saving moves the employee to the new department, duty, archive number
    // The number of whole months between two dates, filled in when either changes.
    QString monthsColumn, monthsFrom, monthsTo;

    const TableDesc &desc() const;
};

// Every record kind: work history, training, transfer, assessment, contract, salary
// adjustment, reward or penalty, residence permit, family-planning certificate.
const QList<Record> &records();
// The record of a table (names compared without regard to case); nullptr for another table.
const Record *record(const QString &table);
// The record of an archive tab (0 work history … 6 rewards and penalties).
const Record &tabRecord(int tab);

// The number of whole months from begin to end (days over the mean month length, truncated);
// 0 when end precedes begin.
int wholeMonths(const QDate &begin, const QDate &end);

// --- the list windows ------------------------------------------------------------------------

// One quick search kind of a list: the column it looks in and how its value is given.
struct SearchKind {
    QString item;
    QString column;
    SqlPart::Match match = SqlPart::Match::Contains;
    QString codeKind;  // chosen from the names of this t_code kind (a drop-down replaces the box)
    QStringList items; // chosen from these fixed items
    bool isList() const { return !codeKind.isEmpty() || !items.isEmpty(); }
};

// One attribute of the value list.
struct ValueAttribute {
    QString item;
    QString column;
};

// A column of a list's grid; without caption the table description's.
struct ListColumn {
    QString field;
    QString caption;
};

// The status filter of the lists that join the employee.
enum class Status { InService = 0, Left = 1, All = 2 };

struct ListMember {
    QString command;            // "202"
    QString className;          // "TfrmHTinfoMan"
    QString caption;            // "员工合同档案管理"
    QString table;              // the table listed, deleted from and edited (its Record)
    QString select;             // the statement up to its first condition ("... where (1=1) ")
    QString codeColumn;         // the record's employee code
    bool inServiceOnly = false; // only records of employees in service
    // The operator's department restriction on this column; empty: on the department of the
    // employee with the record's code.
    QString deptColumn;
    QString fromColumn, toColumn; // the period: fromColumn >= from, toColumn <= to
    QString periodLabel;          // "签订日期：自"
    QString periodWord;           // "签订": the report's memoDate
    bool periodTickedAtOpen = true;
    bool statusFilter = false; // the employee is joined as E: 正常, 离职, 全部
    QString orderBy;
    QList<SearchKind> searches;
    QList<ValueAttribute> values; // the value list beside the grid (empty: none)
    QList<ListColumn> columns;
    QStringList moneyFields;
    QString layoutKey;
    QString deleteBefore, deleteField, deleteAfter; // the delete question around a field's value
    QString reportTemplate;
    QString exportName;

    const Record &record() const;
};

// The eight list windows in command order: 202 contracts, 203 training, 204 assessments, 205
// transfers, 206 rewards and penalties, 207 salary adjustments, 210 residence permits, 211
// family-planning certificates.
const QList<ListMember> &listMembers();
// The member of a command; nullptr for another.
const ListMember *listMember(const QString &command);

// What a list's filters hold.
struct ListFilter {
    std::optional<QDate> from, to; // unticked pickers: no bound
    int searchKind = -1;           // none chosen: no condition
    QString searchText;            // the box's or the drop-down's text (trimmed before use)
    int valueAttribute = 0;
    bool hasValue = false; // false: the value list's "全部"
    QString value;
    Status status = Status::InService;
};

// The condition of a search kind, applied also to an empty text; nothing for no kind.
SqlPart searchCondition(const ListMember &member, int kind, const QString &text);
// The list's statement: the member's head, records of employees in service where the member
// says so, the period, the operator's department restriction, the search, the value, the
// status, the order.
SqlPart listQuery(const ListMember &member, const ListFilter &filter);
// The distinct non-empty values of a value-list attribute among the records the list may show.
SqlPart distinctValues(const ListMember &member, int attribute);
// The delete question for a row (its fields by name).
QString deleteQuestion(const ListMember &member, const QVariantMap &row);

// --- the records ---------------------------------------------------------------------------------

// Reads a record of the kind; false when it is missing or cannot be read (Db::lastError()).
bool loadRecord(const Record &record, qint64 id, TableRow *row);
// Saves a record of the kind (saveRow: inserted when row has no key, else written over the stored
// one provided it still holds what asRead holds) and, for a transfer, its effect on the employee
// (applyTransfer), inside the caller's transaction. The record's key, or -1 (Db::lastError()).
qint64 saveRecord(const Record &record, const TableRow &row, const TableRow &asRead, qint64 employeeId);

// --- the employee ------------------------------------------------------------------------------

// The employee with this code (compared as the database compares text); false when there is
// none or the read failed (Db::lastError() then says why).
bool findEmployee(const QString &code, TableRow *employee);
// The employee with key id; false when there is none or the read failed.
bool loadEmployee(qint64 id, TableRow *employee);
// A transfer's effect: the employee's department, duty and archive number. Inside the caller's
// transaction; false when the statement failed or no such employee exists.
bool applyTransfer(qint64 employeeId, const QString &dept, const QString &duty, const QString &archiveNo);

} // namespace subrec
