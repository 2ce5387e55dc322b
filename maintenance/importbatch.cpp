/*
 * Turns a parsed spreadsheet into rows for one of five tables (employees, piece records, time
 * records, processes, special deductions), checks them against the database and writes them. The
 * calls go in order: setMapping, then convert (sheet columns to batch columns as trimmed text),
 * then check (loads lookups and runs recheck); setValue(s) and removeRows run recheck again, and
 * write inserts the rows in one transaction. m_rows holds the edited text, m_filled the cells
 * filled from the register, which each recheck clears and fills anew, and m_faults the per-cell
 * faults keyed by cellKey. The hard and acceptable row sets decide what write refuses, drops or
 * takes on confirmation.
 */
#include "importbatch.h"

#include "core/bulkwriter.h"
#include "core/changelog.h"
#include "core/database.h"
#include "core/dbaccess.h"
#include "core/emptydate.h"
#include "core/money.h"
#include "core/sqldialect.h"
#include "core/transaction.h"
#include "payroll/itemizeddeductions.h"
#include "payroll/payrolltables.h"
#include "payroll/wagemonth.h"
#include "personnel/bankcard.h"
#include "personnel/idnumber.h"
#include "personnel/personneltables.h"

#include <QDate>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <functional>

namespace excelimport {

namespace {

// The table description of a kind; null for any other kind, and typeOf then treats every field as
// text.
const TableDesc *descOf(int kind) {
    switch (kind) {
    case Employees:
        return &employeeTable();
    case PieceRecords:
        return &pieceRecordTable();
    case TimeRecords:
        return &timeRecordTable();
    case Processes:
        return &processTable();
    case SpecialDeductions:
        return &special::table();
    }
    return nullptr;
}

// The columns a row of the kind cannot do without (they must be mapped and filled).
QStringList requiredFields(int kind) {
    switch (kind) {
    case Employees:
        return {QStringLiteral("F_code"), QStringLiteral("F_name")};
    case PieceRecords:
        return {QStringLiteral("F_DateTime"), QStringLiteral("F_EmpCode"), QStringLiteral("F_goodName"),
                QStringLiteral("F_gxCode"), QStringLiteral("F_Amount")};
    case TimeRecords:
        return {QStringLiteral("F_SCdate"), QStringLiteral("F_EmpCode"), QStringLiteral("F_amount")};
    case Processes:
        return {QStringLiteral("F_GoodName"), QStringLiteral("F_gxCode"), QStringLiteral("F_Name")};
    case SpecialDeductions:
        return {QStringLiteral("F_Code"), QStringLiteral("F_Month")};
    }
    return {};
}

// The columns the import fills from the database or computes when the sheet leaves them empty;
// the preview shows them even when nothing is mapped to them.
QStringList filledFields(int kind) {
    switch (kind) {
    case PieceRecords:
        return {QStringLiteral("F_EmpName"), QStringLiteral("F_Dept"),      QStringLiteral("F_Name"),
                QStringLiteral("F_type"),    QStringLiteral("F_spec"),      QStringLiteral("F_unit"),
                QStringLiteral("F_Price"),   QStringLiteral("F_TotalPrice")};
    case TimeRecords:
        return {QStringLiteral("F_empName"), QStringLiteral("F_Dept"), QStringLiteral("F_JSunit"),
                QStringLiteral("F_JSprice"), QStringLiteral("F_totalprice")};
    case SpecialDeductions:
        return {QStringLiteral("F_Name"), QStringLiteral("F_Dept")};
    }
    return {};
}

// A department as a sheet writes it is the register's when it is the whole path or its last
// part ("一车间" for "\\生产部\一车间").
bool sameDept(const QString &registered, const QString &written) {
    // Backslashes and slashes alike, repeated or not, split the path and empty parts are dropped,
    // so "\\生产部\一车间" gives 生产部 and 一车间.
    static const QRegularExpression separators(QStringLiteral("[\\\\/]+"));
    const QStringList a = registered.split(separators, Qt::SkipEmptyParts);
    const QStringList b = written.split(separators, Qt::SkipEmptyParts);
    // An empty written department matches only an empty register entry; a written path with more
    // parts than the register's never matches.
    if (b.isEmpty() || b.size() > a.size())
        return b.isEmpty() && a.isEmpty();
    // Compares from the last part backwards, trimmed and case-sensitive: written "一车间" is checked
    // only against the register's last part.
    for (int i = 1; i <= b.size(); ++i)
        if (a.at(a.size() - i).trimmed() != b.at(b.size() - i).trimmed())
            return false;
    return true;
}

// Field names are compared without case, so F_amount matches F_Amount.
bool sameField(const QString &a, const QString &b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The column type the table description gives a field; a field or kind it does not know is text,
// which checkRow does not check and write stores as it stands.
ColumnType typeOf(int kind, const QString &field) {
    const TableDesc *d = descOf(kind);
    const int i = d ? d->indexOf(field) : -1;
    return i < 0 ? ColumnType::Text : d->column(i).type;
}

// A yes/no cell as a sheet writes it: 是, Y, √, 1, true for yes; 否, N, ×, 0, false for no;
// nullopt for anything else.
std::optional<bool> yesNoCell(const QString &text) {
    static const QStringList yes = {QStringLiteral("是"), QStringLiteral("y"), QStringLiteral("yes"),
                                    QStringLiteral("√"),  QStringLiteral("1"), QStringLiteral("true")};
    static const QStringList no = {QStringLiteral("否"), QStringLiteral("n"), QStringLiteral("no"),
                                   QStringLiteral("×"),  QStringLiteral("0"), QStringLiteral("false")};
    // Trimmed and lowercased first, so " YES " and "Y" count as yes.
    const QString t = text.trimmed().toLower();
    if (yes.contains(t))
        return true;
    if (no.contains(t))
        return false;
    return std::nullopt;
}

// A tax month as a sheet writes it ("202503", "2025-03", "2025年3月", "2025/3/1", "2025-03-01") as
// yyyyMM; empty for anything else.
QString normalizeMonth(const QString &text) {
    static const QRegularExpression compact(QStringLiteral("^(\\d{4})(\\d{2})$"));
    static const QRegularExpression parts(
        QStringLiteral("^(\\d{4})\\s*[-/.年]\\s*(\\d{1,2})\\s*(?:月|(?:[-/.]\\s*\\d{1,2}\\s*日?))?$"));
    const QString t = text.trimmed();
    // The compact yyyyMM form is tried first; the looser form also takes a day after the month,
    // which is dropped.
    QRegularExpressionMatch m = compact.match(t);
    if (!m.hasMatch())
        m = parts.match(t);
    if (!m.hasMatch())
        return QString();
    const int year = m.captured(1).toInt(), month = m.captured(2).toInt();
    // Out-of-range parts are refused, e.g. "202513" (month 13) or "1899-12"; the month is padded
    // to two digits, so "2025年3月" becomes "202503".
    if (year < 1900 || month < 1 || month > 12)
        return QString();
    return QStringLiteral("%1%2").arg(year).arg(month, 2, 10, QLatin1Char('0'));
}

// "12.5000" -> "12.5", "3.0000" -> "3".
QString plainAmount(Money m) {
    return importfile::withoutTrailingZeros(m.toString(4));
}

// Packs a cell into one key with the column in the low 16 bits: row 3, column 5 gives 3×65536+5 =
// 196613, and clearFilled splits it back the same way. Columns must stay below 65536.
qint64 cellKey(int row, int column) {
    return qint64(row) << 16 | column;
}

} // namespace

// Whether a field must be mapped and filled, by the same case-insensitive list that mappingProblem
// and buildFields use.
bool isRequiredField(int kind, const QString &field) {
    for (const QString &f : requiredFields(kind))
        if (sameField(f, field))
            return true;
    return false;
}

// The preview note for a field the import fills: for employees the birth date and sex only when
// mapped (a list of field names) has the identity number; total prices as computed; other filled
// fields from the register; empty when the import leaves the field alone.
QString filledFrom(int kind, const QString &field, const QStringList &mapped) {
    if (kind == Employees &&
        (sameField(field, QStringLiteral("F_birthDay")) || sameField(field, QStringLiteral("F_sex")))) {
        for (const QString &m : mapped)
            if (sameField(m, QStringLiteral("F_SFZcode")))
                return QStringLiteral("将由身份证号取得");
        return QString();
    }
    for (const QString &f : filledFields(kind))
        if (sameField(f, field))
            return sameField(f, QStringLiteral("F_TotalPrice")) ||
                           sameField(f, QStringLiteral("F_totalprice"))
                       ? QStringLiteral("将按数量×单价算出")
                       : QStringLiteral("将按档案填入");
    return QString();
}

// The table each kind is written to, also the F_tablename under which cfg_import keeps the kind's
// mapping; empty for an unknown kind.
QString targetTable(int kind) {
    switch (kind) {
    case Employees:
        return QStringLiteral("T_employee");
    case PieceRecords:
        return QStringLiteral("wg_shengchanREC");
    case TimeRecords:
        return QStringLiteral("wg_shengchanJSrec");
    case Processes:
        return QStringLiteral("wg_WorkingProduct");
    case SpecialDeductions:
        return QStringLiteral("wg_Special");
    }
    return QString();
}

QString kindTitle(int kind) {
    switch (kind) {
    case Employees:
        return QStringLiteral("员工信息");
    case PieceRecords:
        return QStringLiteral("计件记录");
    case TimeRecords:
        return QStringLiteral("计时记录");
    case Processes:
        return QStringLiteral("产品工序");
    case SpecialDeductions:
        return QStringLiteral("专项附加扣除");
    }
    return QString();
}

// Numbered by the kind's value, e.g. kind 2 gives sample2.xlsx.
QString sampleName(int kind) {
    return QStringLiteral("sample%1.xlsx").arg(kind);
}

// Reads the kind's active mapping rows (F_iFlag = 1) in F_ID order, each row taking the three
// selected texts in the order of the select. On a failed read rows stays empty and error holds the
// cause.
bool loadMapping(int kind, QList<MappingRow> *rows, DbError *error) {
    rows->clear();
    QList<QVariantList> data;
    const Db::Result r =
        Db::readAll(QStringLiteral("select S_Field, F_FieldName, F_Field from cfg_import "
                                   "where (F_tablename = ?) and (F_iFlag = 1) order by F_ID"),
                    {targetTable(kind)}, &data);
    if (!r) {
        *error = r.error;
        return false;
    }
    for (const QVariantList &d : data)
        rows->append({d.value(0).toString(), d.value(1).toString(), d.value(2).toString()});
    return true;
}

// A two-row example sheet per kind; fieldsWrittenEmpty also takes its headers as the columns a
// sheet of the kind is expected to have. An unknown kind gives an empty sheet.
importfile::Sheet sampleSheet(int kind) {
    importfile::Sheet s;
    switch (kind) {
    case Employees:
        s.headers =
            QStringList{"员工编号", "员工姓名", "部门",     "性别", "职务",     "民族",     "出生日期",
                        "学历",     "录用日期", "身份证号", "手机", "工资卡号", "基本工资", "备注"};
        s.rows = {{"1001", "张三", "一车间", "男", "组长", "汉族", "1990-05-12", "高中", "2020-03-01",
                   "330102199005120016", "13800000001", "6222000000000009", "2500", ""},
                  {"1002", "李四", "二车间", "女", "操作工", "汉族", "1995-11-03", "初中", "2021-07-15",
                   "330102199511030021", "13800000002", "6222000000000017", "2200", "试用期三个月"}};
        break;
    case PieceRecords:
        s.headers = QStringList{"生产日期", "生产单号", "员工编号", "员工姓名", "部门",     "产品名称",
                                "工序编号", "工序名称", "数量",     "计件单价", "计件金额", "备注信息"};
        s.rows = {
            {"2024-03-01", "SC-001", "1001", "张三", "一车间", "衬衫", "01", "裁剪", "120", "0.35", "42", ""},
            {"2024-03-01", "SC-001", "1002", "李四", "二车间", "衬衫", "02", "车缝", "80", "1.2", "", ""}};
        break;
    case TimeRecords:
        s.headers = QStringList{"生产日期", "生产单号", "员工工号", "员工姓名", "部门", "工种",
                                "计时单位", "计时单价", "生产用时", "计时金额", "备注"};
        s.rows = {
            {"2024-03-01", "JS-001", "1001", "张三", "一车间", "电工", "小时", "15", "8", "120", ""},
            {"2024-03-02", "JS-002", "1002", "李四", "二车间", "搬运工", "小时", "12.5", "4", "", "加班"}};
        break;
    case Processes:
        s.headers = QStringList{"产品名称", "工序编号", "工序名称", "规格", "类型", "单位", "工价", "备注"};
        s.rows = {{"衬衫", "01", "裁剪", "XL", "上衣", "件", "0.35", ""},
                  {"衬衫", "02", "车缝", "XL", "上衣", "件", "1.2", "含锁边"}};
        break;
    case SpecialDeductions:
        s.headers = QStringList{"工号",           "*姓名",        "税款所属月份",
                                "累计子女教育",   "累计继续教育", "累计住房贷款利息",
                                "累计住房租金",   "累计赡养老人", "累计3岁以下婴幼儿照护",
                                "累计个人养老金", "备注"};
        s.rows = {{"1001", "张三", "202503", "6000", "0", "3000", "0", "9000", "0", "0", ""},
                  {"1002", "李四", "202503", "0", "3600", "0", "4500", "0", "6000", "500", "自行申报"}};
        break;
    }
    return s;
}

// Any date form a sheet may hold, as yyyy-MM-dd, or empty text when it is not a valid date.
QString normalizeDate(const QString &text) {
    QString t = text.trimmed();
    if (t.isEmpty())
        return QString();
    // the common case: already yyyy-MM-dd
    if (t.size() == 10 && t.at(4) == QLatin1Char('-') && t.at(7) == QLatin1Char('-')) {
        const QDate d = QDate::fromString(t, Qt::ISODate);
        if (d.isValid())
            return t;
    }
    // a spreadsheet day number (1900 date system)
    bool isNumber = false;
    // Texts with a dash are never day numbers, and eight characters are left to the compact
    // yyyyMMdd form, so "20240301" is read as a date, not as a day count.
    const double serial = t.toDouble(&isNumber);
    if (isNumber && !t.contains(QLatin1Char('-')) && t.size() != 8) {
        // Day numbers outside the accepted range give empty text rather than a far-off date.
        if (serial < 1 || serial > 2958465)
            return QString();
        // The fraction is cut off by the conversion; day 1 gives 1899-12-31 and day 2 gives
        // 1900-01-01.
        return QDate(1899, 12, 30).addDays(qint64(serial)).toString(QStringLiteral("yyyy-MM-dd"));
    }
    static const QRegularExpression compact(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    static const QRegularExpression parts(
        QStringLiteral("^(\\d{4})\\s*[-/.年]\\s*(\\d{1,2})\\s*[-/.月]\\s*(\\d{1,2})\\s*日?(?:[ "
                       "T]\\d{1,2}:\\d{2}(?::\\d{2}(?:\\.\\d+)?)?)?$"));
    QRegularExpressionMatch m = compact.match(t);
    if (!m.hasMatch())
        m = parts.match(t);
    if (!m.hasMatch())
        return QString();
    // QDate refuses impossible days, so "2024-02-30" gives empty text rather than a rolled-over
    // date.
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

ImportBatch::ImportBatch(int kind) : m_kind(kind) {}

// The mapping takes effect only at the next convert, which rebuilds the batch columns from it.
void ImportBatch::setMapping(const QList<MappingRow> &mapping) {
    m_mapping = mapping;
}

// Checks the mapping against the sheet's headers: a mapped column the sheet lacks is reported
// first, then a mapping with no sheet column at all, then a required field left without one. Empty
// text means the mapping can be used.
QString ImportBatch::mappingProblem(const QStringList &sheetHeaders) const {
    bool any = false;
    for (const MappingRow &m : m_mapping) {
        if (m.sheetColumn.isEmpty())
            continue;
        any = true;
        if (!sheetHeaders.contains(m.sheetColumn))
            return QStringLiteral("“%1”对应的Excel字段“%2”在工作表中不存在，请重新选择！")
                .arg(m.caption, m.sheetColumn);
    }
    if (!any)
        return QStringLiteral("没有选择任何对应的Excel字段，请至少为一个源字段选择对应的Excel字段！");
    // Only required fields that appear in the mapping are checked here.
    for (const QString &field : requiredFields(m_kind)) {
        for (const MappingRow &m : m_mapping)
            if (sameField(m.field, field) && m.sheetColumn.isEmpty())
                return QStringLiteral("“%1”是必须导入的字段，请为它选择对应的Excel字段！").arg(m.caption);
    }
    return QString();
}

// The kind's fixed list plus, for employees with a mapped identity number column, the birth date
// and sex.
QStringList ImportBatch::filledHere() const {
    QStringList filled = filledFields(m_kind);
    // the birth date and the sex come from the identity numbers
    if (m_kind == Employees)
        for (const MappingRow &m : m_mapping)
            if (sameField(m.field, QStringLiteral("F_SFZcode")) && !m.sheetColumn.isEmpty())
                filled << QStringLiteral("F_birthDay") << QStringLiteral("F_sex");
    return filled;
}

// Builds the batch columns: each mapped field and each filled field of the mapping, in mapping
// order, then filled fields the mapping lacks, captioned from the table description or by their
// own name. Sheet columns start at -1 and convert sets them.
void ImportBatch::buildFields() {
    m_fields.clear();
    m_captions.clear();
    m_sheetColumn.clear();
    const QStringList filled = filledHere();
    for (const MappingRow &m : m_mapping) {
        bool isFilled = false;
        for (const QString &f : filled)
            isFilled = isFilled || sameField(f, m.field);
        if (m.sheetColumn.isEmpty() && !isFilled)
            continue;
        m_fields << m.field;
        m_captions << m.caption;
        m_sheetColumn << -1;
    }
    // filled columns that the mapping table does not list
    for (const QString &f : filled) {
        bool listed = false;
        for (const QString &have : std::as_const(m_fields))
            listed = listed || sameField(have, f);
        if (!listed) {
            m_fields << f;
            const TableDesc *d = descOf(m_kind);
            const QString c = d ? d->caption(f) : QString();
            m_captions << (c.isEmpty() ? f : c);
            m_sheetColumn << -1;
        }
    }
    // The index, types and required flags follow the same column order; index keys are lowercased
    // to match columnOf.
    m_columnIndex.clear();
    m_types.clear();
    m_required.clear();
    const QStringList required = requiredFields(m_kind);
    for (int c = 0; c < m_fields.size(); ++c) {
        m_columnIndex.insert(m_fields.at(c).toLower(), c);
        m_types << typeOf(m_kind, m_fields.at(c));
        bool isRequired = false;
        for (const QString &f : required)
            isRequired = isRequired || sameField(f, m_fields.at(c));
        m_required << isRequired;
    }
}

// Copies the sheet's cells into batch columns as trimmed text and resets all checks; faults stay
// empty until check or an edit runs recheck. progress gets (row, total), and a false return
// cancels.
bool ImportBatch::convert(const importfile::Sheet &sheet, const std::function<bool(int, int)> &progress) {
    buildFields();
    m_rows.clear();
    m_filled.clear();
    m_faults.clear();
    m_hardRows.clear();
    m_softRows.clear();
    // A header is found by exact text; a mapped column the sheet lacks stays -1 and its cells read
    // as empty.
    for (int c = 0; c < m_fields.size(); ++c)
        for (const MappingRow &m : m_mapping)
            if (sameField(m.field, m_fields.at(c)) && !m.sheetColumn.isEmpty())
                m_sheetColumn[c] = int(sheet.headers.indexOf(m.sheetColumn));
    bool anyMapped = false;
    for (int c : m_sheetColumn)
        anyMapped = anyMapped || c >= 0;
    // With nothing mapped the batch has no rows and the call counts as done.
    if (!anyMapped) {
        m_sheetRows.clear();
        m_cutColumns.clear();
        return true;
    }
    const int total = int(sheet.rows.size());
    m_rows.reserve(total);
    m_sheetRows.clear();
    m_sheetRows.reserve(total);
    m_cutColumns.clear();
    m_cutColumns.resize(total);
    for (int i = 0; i < total; ++i) {
        // Progress is reported every 1024 rows, starting at row 0; cancelling empties the rows so
        // no half-read sheet remains.
        if ((i & 1023) == 0 && progress && !progress(i, total)) {
            m_rows.clear();
            return false;
        }
        const QStringList &src = sheet.rows.at(i);
        QStringList row;
        row.reserve(m_fields.size());
        // src.value gives empty text past the end of a short row, so missing cells read as empty.
        for (int c : m_sheetColumn)
            row << (c >= 0 ? src.value(c).trimmed() : QString());
        m_rows << row;
        m_sheetRows << sheet.rowNumber(i);
        // Cut marks are kept per batch row and batch column, so checkRow can report them and skip
        // the bank card and identity number checks on those cells.
        if (!sheet.cutNumbers.isEmpty())
            for (int c = 0; c < m_sheetColumn.size(); ++c)
                if (m_sheetColumn.at(c) >= 0 && sheet.isCutNumber(i, m_sheetColumn.at(c)))
                    m_cutColumns[i] << c;
    }
    // One process ID per row, zero until checkRow finds the row's process.
    m_gxIds = QVector<qint64>(m_rows.size(), 0);
    return true;
}

// The batch column of a field, matched without case; -1 when the field is not a column of this
// batch.
int ImportBatch::columnOf(const QString &field) const {
    return m_columnIndex.value(field.toLower(), -1);
}

QString ImportBatch::value(int row, const QString &field) const {
    const int c = columnOf(field);
    return c < 0 ? QString() : m_rows.at(row).at(c);
}

void ImportBatch::setValue(int row, int column, const QString &text) {
    setValues({row}, column, text);
}

void ImportBatch::setValues(const QList<int> &rows, int column, const QString &text) {
    // a value the clerk typed is the clerk's, no longer one the import filled
    for (int r : rows) {
        m_rows[r][column] = text.trimmed();
        // Dropping the cell from m_filled keeps recheck's clearFilled from erasing the typed
        // value; its cut mark goes too, so the truncation fault no longer shows.
        m_filled.remove(cellKey(r, column));
        if (r < m_cutColumns.size())
            m_cutColumns[r].removeAll(column);
    }
    // Every edit re-runs all checks, since duplicate keys and filled values depend on other cells
    // and rows.
    recheck();
}

// Empties each cell the import filled so the next check fills it again from current values; keys
// of rows no longer there are skipped.
void ImportBatch::clearFilled() {
    for (qint64 key : std::as_const(m_filled)) {
        const int row = int(key >> 16), column = int(key & 0xffff);
        if (row < m_rows.size())
            m_rows[row][column].clear();
    }
    m_filled.clear();
}

void ImportBatch::removeRows(QList<int> rows) {
    // Filled cells are cleared while their keys still point to the right rows, since a removal
    // shifts the index of every later row.
    clearFilled();
    // Highest index first, so each removal leaves the indices still to be removed valid;
    // duplicates are removed once and out-of-range indices are ignored.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int r : rows)
        if (r >= 0 && r < m_rows.size()) {
            m_rows.remove(r);
            m_gxIds.remove(r);
            m_sheetRows.remove(r);
            if (r < m_cutColumns.size())
                m_cutColumns.remove(r);
        }
    recheck();
}

// Loads what the checks compare with, then runs recheck over the rows convert built; before it
// runs, no employee code is found. On a failed read it returns false with error set and does not
// recheck.
bool ImportBatch::check(DbError *error) {
    Lookups &l = m_lookups;
    l = Lookups{};
    QList<QVariantList> data;
    if (m_kind == PieceRecords || m_kind == TimeRecords || m_kind == Employees ||
        m_kind == SpecialDeductions) {
        const Db::Result r =
            Db::readAll(QStringLiteral("select F_code, F_name, F_dept from t_employee"), {}, &data);
        if (!r) {
            *error = r.error;
            return false;
        }
        // For employees the codes are existing keys that refuse duplicates; for the other kinds
        // the first row of a code gives its name and department. Codes are trimmed and lowercased.
        for (const QVariantList &d : data) {
            const QString code = d.value(0).toString().trimmed().toLower();
            if (m_kind == Employees)
                l.existingKeys.insert(code);
            else if (!l.employees.contains(code))
                l.employees.insert(code, qMakePair(d.value(1).toString(), d.value(2).toString()));
        }
    }
    if (m_kind == PieceRecords || m_kind == Processes) {
        data.clear();
        const Db::Result r =
            Db::readAll(QStringLiteral("select F_ID, F_GoodName, F_gxCode, F_Name, F_type, F_spec, "
                                       "F_unit, F_Price from wg_WorkingProduct order by F_ID"),
                        {}, &data);
        if (!r) {
            *error = r.error;
            return false;
        }
        // Processes are keyed by product name and process code, lowercased and joined by a
        // newline, e.g. "衬衫\n01".
        for (const QVariantList &d : data) {
            const QString key = d.value(1).toString().trimmed().toLower() + QLatin1Char('\n') +
                                d.value(2).toString().trimmed().toLower();
            if (m_kind == Processes) {
                l.existingKeys.insert(key);
                continue;
            }
            // Several processes may share a key; they stay in F_ID order and checkRow tells them
            // apart by name. A price that cannot be read becomes empty text.
            const std::optional<Money> price = Money::fromVariant(d.value(7));
            l.processes[key].append({d.value(0).toLongLong(), d.value(3).toString(), d.value(4).toString(),
                                     d.value(5).toString(), d.value(6).toString(),
                                     price ? plainAmount(*price) : QString()});
        }
    }
    if (m_kind == SpecialDeductions) {
        data.clear();
        const Db::Result r = Db::readAll(QStringLiteral("select F_Code, F_Month from wg_Special"), {}, &data);
        if (!r) {
            *error = r.error;
            return false;
        }
        // Kept deductions are keyed by lowercased code and month; the month is only trimmed,
        // matching keyOf after normalizeMonth.
        for (const QVariantList &d : data)
            l.existingKeys.insert(d.value(0).toString().trimmed().toLower() + QLatin1Char('\n') +
                                  d.value(1).toString().trimmed());
    }
    if (m_kind == TimeRecords) {
        data.clear();
        const Db::Result r = Db::readAll(
            QStringLiteral("select F_name, F_unit, F_price from T_GZtype order by F_ID"), {}, &data);
        if (!r) {
            *error = r.error;
            return false;
        }
        // Work types by lowercased name; with duplicate names the one with the highest F_ID wins,
        // since insert replaces.
        for (const QVariantList &d : data) {
            const std::optional<Money> price = Money::fromVariant(d.value(2));
            l.workTypes.insert(d.value(0).toString().trimmed().toLower(),
                               qMakePair(d.value(1).toString(), price ? plainAmount(*price) : QString()));
        }
    }
    recheck();
    return true;
}

// Reasons on one cell are joined with "；" and the cell stays acceptable only if each of its faults
// is. A negative column (a field not in the batch) records nothing. Acceptable faults add their
// summary once to the list shown for confirmation.
void ImportBatch::addFault(int row, int column, const QString &reason, bool acceptable,
                           const QString &summary) {
    if (column < 0)
        return;
    if (acceptable && !m_acceptableReasons.contains(summary))
        m_acceptableReasons << summary;
    auto it = m_faults.find(cellKey(row, column));
    if (it != m_faults.end()) {
        it->reason += QStringLiteral("；") + reason;
        it->acceptable = it->acceptable && acceptable;
    } else {
        m_faults.insert(cellKey(row, column), Fault{reason, acceptable});
    }
    // A row with any hard fault counts as hard; acceptableRows leaves such rows out.
    if (acceptable)
        m_softRows.insert(row);
    else
        m_hardRows.insert(row);
}

bool ImportBatch::isBlank(int row) const {
    for (const QString &v : m_rows.at(row))
        if (!v.isEmpty())
            return false;
    return true;
}

QString ImportBatch::employeeNameField() const {
    switch (m_kind) {
    case PieceRecords:
        return QStringLiteral("F_EmpName");
    case TimeRecords:
        return QStringLiteral("F_empName");
    default:
        return QStringLiteral("F_Name");
    }
}

// The row's key for duplicate checks, lowercased like the lookup keys; empty when the kind has
// none or a key part is empty, so such rows are not checked as duplicates.
QString ImportBatch::keyOf(int row) const {
    if (m_kind == Employees)
        return value(row, QStringLiteral("F_code")).toLower();
    if (m_kind == SpecialDeductions) {
        const QString code = value(row, QStringLiteral("F_Code"));
        const QString month = value(row, QStringLiteral("F_Month"));
        return code.isEmpty() || month.isEmpty() ? QString() : code.toLower() + QLatin1Char('\n') + month;
    }
    if (m_kind == Processes) {
        const QString gx = value(row, QStringLiteral("F_gxCode"));
        return gx.isEmpty()
                   ? QString()
                   : value(row, QStringLiteral("F_GoodName")).toLower() + QLatin1Char('\n') + gx.toLower();
    }
    return QString();
}

// Rebuilds every fault and filled value from the rows as they are now.
void ImportBatch::recheck() {
    m_faults.clear();
    m_acceptableReasons.clear();
    m_hardRows.clear();
    m_softRows.clear();
    if (m_gxIds.size() != m_rows.size())
        m_gxIds = QVector<qint64>(m_rows.size(), 0);
    // the cells the import filled are filled anew from the values as they are now
    clearFilled();
    // Each pass starts a fresh map of key to first row, so a duplicate is reported on its later
    // rows, naming the first.
    QHash<QString, int> keys;
    for (int row = 0; row < m_rows.size(); ++row)
        checkRow(row, &keys);
}

// Checks one row and fills what the register provides. The order matters: the month is normalized
// before the key is built, and the process price is filled before the amount is computed from it.
void ImportBatch::checkRow(int row, QHash<QString, int> *keys) {
    m_gxIds[row] = 0;
    // A blank row gets no faults and no filled values.
    if (isBlank(row))
        return;
    QStringList &r = m_rows[row];
    // numbers a spreadsheet cut to 15 significant digits: the digits after them are lost
    const QList<int> cut = row < m_cutColumns.size() ? m_cutColumns.at(row) : QList<int>();
    for (int c : cut)
        addFault(row, c,
                 sameField(m_fields.at(c), QStringLiteral("F_SFZcode"))
                     ? QStringLiteral("身份证号已被表格软件截断，请把该列设为文本后重新导出")
                     : QStringLiteral("“%1”的数字已被表格软件截断（只保留了 15 位有效数字），"
                                      "请把该列设为文本后重新导出")
                           .arg(m_captions.at(c)));
    // Converted values are written back, e.g. a date cell "2024/3/1" becomes "2024-03-01"; numbers
    // are only parsed.
    for (int c = 0; c < m_fields.size(); ++c) {
        QString &v = r[c];
        if (v.isEmpty()) {
            if (m_required.at(c))
                addFault(row, c, QStringLiteral("“%1”不能为空").arg(m_captions.at(c)));
            continue;
        }
        const ColumnType type = m_types.at(c);
        if (type == ColumnType::Date) {
            const QString d = normalizeDate(v);
            if (d.isEmpty())
                addFault(row, c, QStringLiteral("“%1”不是日期").arg(v));
            else
                v = d;
        } else if (type == ColumnType::Money || type == ColumnType::Integer) {
            // Negative amounts are refused only for employees and special deductions; piece and
            // time records may hold them.
            const std::optional<Money> m = Money::parse(v);
            if (!m)
                addFault(row, c, QStringLiteral("“%1”不是数字").arg(v));
            else if (*m < Money() && (m_kind == Employees || m_kind == SpecialDeductions))
                addFault(row, c, QStringLiteral("“%1”不能为负数").arg(m_captions.at(c)));
        } else if (type == ColumnType::YesNo) {
            if (!yesNoCell(v))
                addFault(row, c, QStringLiteral("“%1”应为“是”或“否”").arg(v));
        }
        if (m_kind == Employees && sameField(m_fields.at(c), QStringLiteral("F_gongziCode")) &&
            !cut.contains(c)) {
            // a bank card's number (kept as its digits), unless the row says the card is none
            v = bankcard::normalized(v);
            const int exemptCol = columnOf(QStringLiteral("F_CardExempt"));
            // The exemption counts only when its cell reads as yes; an unreadable value there
            // counts as no.
            const bool exempt = exemptCol >= 0 && yesNoCell(r.at(exemptCol)).value_or(false);
            if (const bankcard::Problem p = bankcard::check(v); !exempt && p != bankcard::Problem::None)
                addFault(row, c,
                         bankcard::problemText(p, v) + QStringLiteral("；不是银联卡请在“非银联卡”列填“是”"));
        }
        if (m_kind == Employees && sameField(m_fields.at(c), QStringLiteral("F_IDType")) &&
            !idnumber::documentTypes().contains(v))
            addFault(row, c,
                     QStringLiteral("“%1”不是个税申报用的证件类型（如%2）")
                         .arg(v, idnumber::documentTypes().mid(0, 3).join(QStringLiteral("、"))));
    }
    // Fills a batch column only when it exists, is empty and the value is not, and marks the cell
    // so recheck can clear it again.
    auto fill = [&](const QString &field, const QString &value) {
        const int c = columnOf(field);
        if (c >= 0 && r.at(c).isEmpty() && !value.isEmpty()) {
            r[c] = value;
            m_filled.insert(cellKey(row, c));
        }
    };
    if (m_kind == SpecialDeductions) {
        // the month as yyyyMM
        const int monthCol = columnOf(QStringLiteral("F_Month"));
        if (monthCol >= 0 && !r.at(monthCol).isEmpty()) {
            const QString month = normalizeMonth(r.at(monthCol));
            if (month.isEmpty())
                addFault(row, monthCol, QStringLiteral("“%1”不是年月（如 202503）").arg(r.at(monthCol)));
            else
                r[monthCol] = month;
        }
    }
    if (m_kind == PieceRecords || m_kind == TimeRecords || m_kind == SpecialDeductions) {
        const int codeCol =
            columnOf(m_kind == SpecialDeductions ? QStringLiteral("F_Code") : QStringLiteral("F_EmpCode"));
        const QString code = codeCol >= 0 ? r.at(codeCol) : QString();
        if (!code.isEmpty()) {
            // Codes are matched lowercased; the trimming in convert makes " 1001" match 1001.
            const auto it = m_lookups.employees.constFind(code.toLower());
            if (it == m_lookups.employees.cend()) {
                addFault(row, codeCol, QStringLiteral("员工编号“%1”在员工档案中不存在").arg(code));
            } else {
                // a name or department the sheet gives that is not the register's: the code
                // may be someone else's; once accepted the row goes under the code's employee
                const int nameCol = columnOf(employeeNameField());
                const int deptCol = columnOf(QStringLiteral("F_Dept"));
                // The name must equal the register's trimmed name exactly; a department passes
                // when sameDept accepts it. Both mismatches are acceptable, since write stores the
                // register's values.
                if (nameCol >= 0 && !r.at(nameCol).isEmpty() && r.at(nameCol) != it->first.trimmed())
                    addFault(row, nameCol,
                             QStringLiteral("员工编号“%1”在员工档案中是“%2”，不是表中的“%3”"
                                            "（确认导入则记在“%2”名下）")
                                 .arg(code, it->first.trimmed(), r.at(nameCol)),
                             true, QStringLiteral("姓名与员工档案不符的按档案记入"));
                if (deptCol >= 0 && !r.at(deptCol).isEmpty() && !sameDept(it->second, r.at(deptCol)))
                    addFault(row, deptCol,
                             QStringLiteral("员工编号“%1”（%2）在员工档案中属于“%3”，不是表中的“%4”"
                                            "（确认导入则按档案的部门记入）")
                                 .arg(code, it->first.trimmed(), it->second.trimmed(), r.at(deptCol)),
                             true, QStringLiteral("部门与员工档案不符的按档案记入"));
                // Only empty cells are filled, so a differing name the sheet gave stays visible
                // with its fault.
                fill(employeeNameField(), it->first);
                fill(QStringLiteral("F_Dept"), it->second);
            }
        }
    }
    if (m_kind == Employees) {
        const int idCol = columnOf(QStringLiteral("F_SFZcode"));
        // No identity check runs on a cut number; its cut fault covers it. Without the column, any
        // fault would go to column -1, which addFault drops.
        const idnumber::Result id =
            idCol >= 0 && !cut.contains(idCol) ? idnumber::check(r.at(idCol), true) : idnumber::Result{};
        if (id.verdict == idnumber::Verdict::Valid) {
            fill(QStringLiteral("F_birthDay"), id.birthDate.toString(QStringLiteral("yyyy-MM-dd")));
            fill(QStringLiteral("F_sex"), id.sex);
        } else if (id.verdict == idnumber::Verdict::Truncated) {
            addFault(row, idCol, id.problem);
        } else if (!id.ok()) {
            // A number that fails the resident identity check is acceptable, so that other
            // documents' numbers can be imported.
            addFault(row, idCol, id.problem + QStringLiteral("（其他证件的号码可确认导入）"), true,
                     QStringLiteral("未通过居民身份证号检查的号码按其他证件导入"));
        }
    }
    if (m_kind == TimeRecords) {
        // the unit and price of the work type where the sheet leaves them out
        const auto it = m_lookups.workTypes.constFind(value(row, QStringLiteral("F_GZtype")).toLower());
        if (it != m_lookups.workTypes.cend()) {
            fill(QStringLiteral("F_JSunit"), it->first);
            fill(QStringLiteral("F_JSprice"), it->second);
        }
    }
    if (m_kind == PieceRecords) {
        const QString good = value(row, QStringLiteral("F_goodName"));
        const QString gx = value(row, QStringLiteral("F_gxCode"));
        const QString name = value(row, QStringLiteral("F_Name"));
        const Lookups::Process *found = nullptr;
        // The first candidate in F_ID order whose name matches without case wins; with no name in
        // the sheet the first candidate wins.
        const auto candidates =
            m_lookups.processes.constFind(good.toLower() + QLatin1Char('\n') + gx.toLower());
        if (candidates != m_lookups.processes.cend())
            for (const Lookups::Process &p : *candidates)
                if (name.isEmpty() || sameField(p.name, name)) {
                    found = &p;
                    break;
                }
        if (found) {
            m_gxIds[row] = found->id;
            fill(QStringLiteral("F_Name"), found->name);
            fill(QStringLiteral("F_type"), found->type);
            fill(QStringLiteral("F_spec"), found->guige);
            fill(QStringLiteral("F_unit"), found->unit);
            fill(QStringLiteral("F_Price"), found->price);
        } else if (!gx.isEmpty()) {
            // A missing process is acceptable and the row is written with process ID 0; with no
            // process code there is no fault here, the required check having reported the empty
            // cell.
            addFault(
                row, columnOf(QStringLiteral("F_gxCode")),
                name.isEmpty()
                    ? QStringLiteral("产品“%1”没有工序编号为“%2”的工序（可确认按工序ID 0 导入）")
                          .arg(good, gx)
                    : QStringLiteral("产品“%1”没有工序编号为“%2”、名称为“%3”的工序（可确认按工序ID 0 导入）")
                          .arg(good, gx, name),
                true, QStringLiteral("工序不存在的计件记录按工序ID 0 导入"));
        }
    }
    if (m_kind == PieceRecords || m_kind == TimeRecords) {
        const bool piece = m_kind == PieceRecords;
        const int qtyCol = columnOf(piece ? QStringLiteral("F_Amount") : QStringLiteral("F_amount"));
        const int priceCol = columnOf(piece ? QStringLiteral("F_Price") : QStringLiteral("F_JSprice"));
        const int totalCol =
            columnOf(piece ? QStringLiteral("F_TotalPrice") : QStringLiteral("F_totalprice"));
        const auto qty = qtyCol >= 0 ? Money::parse(r.at(qtyCol)) : std::optional<Money>();
        const auto price = priceCol >= 0 ? Money::parse(r.at(priceCol)) : std::optional<Money>();
        if (qty && price && totalCol >= 0) {
            // The product of price and quantity, e.g. 80 × 1.2 = 96 for the second piece sample
            // row.
            const Money amount = (*price * qty->toDecimal()).toMoney();
            // An out-of-range product is a hard fault; a given total must come within less than
            // 100 units of the product, and a total that does not parse gets no fault here.
            if (!amount.isValid()) {
                addFault(row, totalCol, QStringLiteral("金额超出范围"));
            } else if (r.at(totalCol).isEmpty()) {
                // An empty total gets the product and is marked filled, so a later edit of the
                // quantity recomputes it.
                r[totalCol] = plainAmount(amount);
                m_filled.insert(cellKey(row, totalCol));
            } else if (const auto given = Money::parse(r.at(totalCol))) {
                // a sheet that shows amounts to the fen agrees with the exact product
                if ((*given - amount).abs() >= Money::fromUnits(100))
                    addFault(row, totalCol,
                             QStringLiteral("金额与数量×单价（%1）不符").arg(plainAmount(amount)));
            }
        }
    }
    const QString key = keyOf(row);
    if (!key.isEmpty() && m_kind == SpecialDeductions) {
        // the tax client's figures of a month replace those kept for it
        const int keyCol = columnOf(QStringLiteral("F_Month"));
        // A month already kept is acceptable and is replaced at write; a repeat within the sheet
        // is a hard fault.
        if (m_lookups.existingKeys.contains(key))
            addFault(row, keyCol,
                     QStringLiteral("员工“%1”%2的专项附加扣除已登记（确认导入则替换原有数额）")
                         .arg(value(row, QStringLiteral("F_Code")), r.at(keyCol)),
                     true, QStringLiteral("已登记月份的专项附加扣除按表中的数额替换"));
        const auto first = keys->constFind(key);
        if (first != keys->cend())
            addFault(row, keyCol,
                     QStringLiteral("员工“%1”%2的数额与第 %3 行重复")
                         .arg(value(row, QStringLiteral("F_Code")), r.at(keyCol))
                         .arg(sheetRow(*first)));
        else
            keys->insert(key, row);
    } else if (!key.isEmpty()) {
        const int keyCol =
            columnOf(m_kind == Employees ? QStringLiteral("F_code") : QStringLiteral("F_gxCode"));
        const QString what =
            m_kind == Employees ? QStringLiteral("员工编号") : QStringLiteral("该产品的工序编号");
        // For employees and processes an existing key is a hard fault, as is a repeat within the
        // sheet.
        if (m_lookups.existingKeys.contains(key))
            addFault(row, keyCol, QStringLiteral("%1“%2”在数据库中已存在").arg(what, r.at(keyCol)));
        const auto first = keys->constFind(key);
        if (first != keys->cend())
            addFault(row, keyCol,
                     QStringLiteral("%1“%2”与第 %3 行重复").arg(what, r.at(keyCol)).arg(sheetRow(*first)));
        else
            keys->insert(key, row);
    }
}

// The sheet's row number for a batch row; without recorded numbers, index 0 becomes 2.
int ImportBatch::sheetRow(int row) const {
    return row < m_sheetRows.size() ? m_sheetRows.at(row) : row + 2;
}

// Captions of mapped fields the sheet supplies no values for: a batch column whose every cell is
// empty, or a field outside the batch whose default mapping names a column of the kind's sample
// sheet. Fields the import fills are not listed.
QStringList ImportBatch::fieldsWrittenEmpty(const QList<MappingRow> &defaults) const {
    QStringList empty;
    auto allEmpty = [&](int column) {
        for (const QStringList &r : m_rows)
            if (!r.at(column).isEmpty())
                return false;
        return true;
    };
    // the columns a sheet of the kind is expected to have: those of its sample
    const QStringList expected = sampleSheet(m_kind).headers;
    const QStringList filled = filledHere();
    for (const MappingRow &m : m_mapping) {
        // what the import fills is as full as the register can make it
        bool isFilled = false;
        for (const QString &f : filled)
            isFilled = isFilled || sameField(f, m.field);
        if (isFilled)
            continue;
        bool byDefault = false;
        for (const MappingRow &d : defaults)
            byDefault = byDefault || (sameField(d.field, m.field) && expected.contains(d.sheetColumn));
        const int c = columnOf(m.field);
        // With no rows, batch columns are not listed; fields outside the batch depend only on the
        // defaults.
        if (c >= 0 ? (!m_rows.isEmpty() && allEmpty(c)) : byDefault)
            empty << m.caption;
    }
    return empty;
}

// The pointer lives only until the next recheck rebuilds the faults.
const Fault *ImportBatch::fault(int row, int column) const {
    const auto it = m_faults.constFind(cellKey(row, column));
    return it == m_faults.cend() ? nullptr : &*it;
}

int ImportBatch::faultyRows() const {
    return int(m_hardRows.size());
}

int ImportBatch::acceptableRows() const {
    int n = 0;
    for (int r : m_softRows)
        if (!m_hardRows.contains(r))
            ++n;
    return n;
}

// Writes the checked rows in one transaction and logs the import. Refuses while hard faults remain
// unless dropFaulty, or acceptable ones unless acceptFaults; hard rows are then skipped. written
// gets the count only after the commit and stays 0 otherwise.
bool ImportBatch::write(bool dropFaulty, bool acceptFaults, int *written, DbError *error) {
    *written = 0;
    if ((!m_hardRows.isEmpty() && !dropFaulty) || (acceptableRows() > 0 && !acceptFaults)) {
        *error = DbError::make(DbError::Other, QStringLiteral("还有未改正的错误"));
        return false;
    }
    QStringList columns = m_fields;
    const QVector<ColumnType> &types = m_types;
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // The extra columns follow the batch fields, in the order their values are appended below.
    if (m_kind == PieceRecords)
        columns << QStringLiteral("F_gxID") << QStringLiteral("F_EditDate");
    if (m_kind == TimeRecords)
        columns << QStringLiteral("F_editdate");

    BulkWriter insert(table(), columns, *descOf(m_kind));
    Transaction t(Database::db());
    if (!t.active()) {
        *error = t.error();
        return false;
    }
    // no record goes into the period of a closed month
    if (m_kind == PieceRecords || m_kind == TimeRecords) {
        const int dateCol =
            columnOf(m_kind == PieceRecords ? QStringLiteral("F_DateTime") : QStringLiteral("F_SCdate"));
        QList<QDate> days;
        // Only rows that will be written are checked; the first ten characters hold the date
        // checkRow normalized.
        for (int row = 0; row < m_rows.size() && dateCol >= 0; ++row)
            if (!m_hardRows.contains(row))
                days << QDate::fromString(m_rows.at(row).at(dateCol).left(10), Qt::ISODate);
        if (const DbError closed = wagemonth::refuseIfInClosedPeriod(days, QStringLiteral("导入记录"));
            closed.isError()) {
            *error = closed;
            return false;
        }
    }
    QVariantList values;
    int count = 0;
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_hardRows.contains(row))
            continue;
        // A copy, so the register's name and department replace only what is written, not the rows
        // shown.
        QStringList r = m_rows.at(row);
        if (m_kind == PieceRecords || m_kind == TimeRecords || m_kind == SpecialDeductions) {
            const auto it = m_lookups.employees.constFind(value(row, m_kind == SpecialDeductions
                                                                         ? QStringLiteral("F_Code")
                                                                         : QStringLiteral("F_EmpCode"))
                                                              .toLower());
            // Here the acceptable name and department mismatches are settled: the register's
            // values are stored.
            if (it != m_lookups.employees.cend()) {
                const int nameCol = columnOf(employeeNameField());
                const int deptCol = columnOf(QStringLiteral("F_Dept"));
                if (nameCol >= 0)
                    r[nameCol] = it->first;
                if (deptCol >= 0)
                    r[deptCol] = it->second;
            }
        }
        values.clear();
        for (int c = 0; c < m_fields.size(); ++c) {
            const QString &v = r.at(c);
            switch (types.at(c)) {
            case ColumnType::Date:
                // An empty date is stored as EmptyDate::kStored rather than as null.
                values << (v.isEmpty() ? QString::fromLatin1(EmptyDate::kStored) : v);
                break;
            case ColumnType::Money:
                // Empty or unparsable numbers are stored as zero.
                values << Money::parse(v).value_or(Money()).toSqlValue();
                break;
            case ColumnType::Integer:
                // Whole numbers from the Money units, dividing by kUnitsPerYuan and dropping any
                // fraction, so 2.9 gives 2.
                values << Money::parse(v).value_or(Money()).units() / Money::kUnitsPerYuan;
                break;
            case ColumnType::YesNo:
                values << (yesNoCell(v).value_or(false) ? 1 : 0);
                break;
            default:
                values << v;
            }
        }
        if (m_kind == PieceRecords)
            values << m_gxIds.at(row) << today;
        if (m_kind == TimeRecords)
            values << today;
        // The delete runs before the new row is added, inside the same transaction, so a replaced
        // month is not kept twice.
        if (m_kind == SpecialDeductions && m_lookups.existingKeys.contains(keyOf(row))) {
            // a month already kept is replaced: its row goes before the new one is written
            const Db::Result gone =
                Db::exec(QStringLiteral("delete from wg_Special where F_Code = ? and F_Month = ?"),
                         {value(row, QStringLiteral("F_Code")), value(row, QStringLiteral("F_Month"))});
            if (!gone) {
                *error = gone.error;
                return false;
            }
        }
        if (!insert.add(values, error))
            return false;
        // The count that is logged and returned leaves out blank rows.
        if (!isBlank(row))
            ++count;
    }
    // Rows still buffered by the writer go out before the log entry and the commit.
    if (!insert.flush(error))
        return false;
    ChangeLog log;
    // One log entry per import, naming the source and the count.
    log.add({QStringLiteral("导入"), descOf(m_kind)->table(), QString(), kindTitle(m_kind), QString(),
             m_source, QString(), QStringLiteral("共 %1 条").arg(count)});
    if (!log.write(error))
        return false;
    if (!t.commit()) {
        *error = t.error();
        return false;
    }
    *written = count;
    return true;
}

} // namespace excelimport
