/*
 * Presents the rows of a SQL statement, or of a list the caller supplies, as a Qt table model
 * whose columns are GridColumn entries bound to result fields by name. setQuery reads a first
 * block of rows; when a view asks for more, readRest reads everything after the block in one go,
 * and starts afresh if the rows already shown no longer match. Cells are shown through cellReader
 * and displayText, which use each field's declared kind and the column's display format. Footers
 * hold static text or sums, added up in memory once every row is read and by a wrapping aggregate
 * query before that. Edits gather in one row at a time (m_editRow, with the earlier values in
 * m_editOld), and post hands the changed fields to the write-back callback, putting the old values
 * back if it refuses.
 */
#include "dbgridmodel.h"

#include "chineseorder.h"
#include "database.h"
#include "dbaccess.h"
#include "dberror.h"
#include "emptydate.h"
#include "messages.h"
#include "money.h"
#include "numberformat.h"
#include "sqldialect.h"
#include "sqlpart.h"
#include "waitcursor.h"

#include <QCollator>
#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <algorithm>
#include <limits>
#include <optional>

namespace {

// Qt meta-type ids counted as numbers. Bool, Char and string types are not, so a text field falls
// through to the value probe in isNumericField.
bool isNumericType(int typeId) {
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

// Numeric but not floating. This picks toLongLong formatting in plainNumber and makes convertTyped
// refuse a fraction typed into an integer field.
bool isIntegerType(int typeId) {
    return isNumericType(typeId) && typeId != QMetaType::Double && typeId != QMetaType::Float;
}

// A null of numeric type does not count, so null cells take the null branches of sorting and
// comparison instead.
bool isNumericValue(const QVariant &v) {
    return !v.isNull() && isNumericType(v.typeId());
}

// A stored date or timestamp, read from the forms the program writes.
std::optional<QDateTime> readDateTime(const QVariant &v, bool *hasTime) {
    *hasTime = false;
    // A QDate has no time part, so hasTime stays false and the result is midnight of that day.
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    if (v.typeId() == QMetaType::QDateTime) {
        *hasTime = true;
        return v.toDateTime();
    }
    // A string is first tried as a full timestamp from its first 19 characters, so a trailing
    // fraction such as ".123" after the seconds is dropped rather than making the parse fail.
    const QString s = v.toString().trimmed();
    if (s.size() >= 19) {
        const QDateTime dt = QDateTime::fromString(s.left(19), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        if (dt.isValid()) {
            *hasTime = true;
            return dt;
        }
    }
    // As a fallback the first 10 characters are read as a date, so a timestamp whose time part
    // does not parse still gives its date at midnight, with hasTime false.
    const QDate d = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
    if (d.isValid())
        return QDateTime(d, QTime(0, 0));
    return std::nullopt;
}

// A date pattern written the Delphi way ("yyyy-mm-dd hh:nn:ss", m after h = minutes) in Qt's terms.
QString toQtDateFormat(const QString &format) {
    QString out;
    bool lastWasHour = false;
    for (int i = 0; i < format.size();) {
        const QChar c = format.at(i);
        // Text in double or single quotes becomes one single-quoted Qt literal with its single
        // quotes doubled. An unclosed quote takes the rest of the pattern.
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int end = format.indexOf(c, i + 1);
            const QString lit = end < 0 ? format.mid(i + 1) : format.mid(i + 1, end - i - 1);
            out += QLatin1Char('\'') + QString(lit).replace(QLatin1Char('\''), QStringLiteral("''")) +
                   QLatin1Char('\'');
            i = end < 0 ? format.size() : end + 1;
            continue;
        }
        // A run is the same letter repeated in either case, so "MM" and "mM" are both one run of
        // length 2.
        int run = 1;
        while (i + run < format.size() && format.at(i + run).toLower() == c.toLower())
            ++run;
        const QChar l = c.toLower();
        // An m run means minutes only after an hour run, because punctuation between them leaves
        // lastWasHour as it was: "hh:mm" becomes "hh:mm" (minutes), while "yyyy-mm" becomes
        // "yyyy-MM" (month).
        if (l == QLatin1Char('m')) {
            out += QString(run, lastWasHour ? QLatin1Char('m') : QLatin1Char('M'));
            lastWasHour = false;
        } else if (l == QLatin1Char('n')) {
            out += QString(run, QLatin1Char('m'));
            lastWasHour = false;
        } else if (l == QLatin1Char('y') || l == QLatin1Char('d') || l == QLatin1Char('s') ||
                   l == QLatin1Char('z')) {
            // Year, day, second and millisecond letters are copied in lower case, so "DD" becomes
            // Qt's "dd".
            out += QString(run, l);
            lastWasHour = false;
        } else if (l == QLatin1Char('h')) {
            // Only an h run sets lastWasHour, which the next m run reads.
            out += QString(run, l);
            lastWasHour = true;
        } else if (c.isLetter()) {
            // Any other letter is quoted so Qt does not read it as a format code. This does not
            // change lastWasHour.
            out += QLatin1Char('\'') + format.mid(i, run) + QLatin1Char('\'');
        } else {
            out += format.mid(i, run);
        }
        i += run;
    }
    return out;
}

// Integers go through toLongLong so they show no exponent. Other values get 15 significant digits,
// e.g. 1234.5 gives "1234.5" and 1e20 gives "1e+20".
QString plainNumber(const QVariant &v) {
    if (isIntegerType(v.typeId()))
        return QString::number(v.toLongLong());
    return QString::number(v.toDouble(), 'g', 15);
}

// Null never equals non-null. Two numbers compare as doubles, so int 5 equals double 5.0. Anything
// else compares by its text.
bool sameValue(const QVariant &a, const QVariant &b) {
    if (a.isNull() != b.isNull())
        return false;
    if (isNumericValue(a) && isNumericValue(b))
        return a.toDouble() == b.toDouble();
    return a.toString() == b.toString();
}

// Drops surrounding whitespace and any number of trailing semicolons, e.g. "select 1 ;;" becomes
// "select 1", so the text can be nested in parentheses or have " limit ?" appended.
QString stripTrailing(QString sql) {
    sql = sql.trimmed();
    while (sql.endsWith(QLatin1Char(';')))
        sql = sql.left(sql.size() - 1).trimmed();
    return sql;
}

// A result field as an expression of the outer query: a plain name as it is (so that an engine
// that folds names finds it), anything else quoted.
QString quoteField(const QString &f) {
    // "amount" stays as it is. "net pay" becomes "\"net pay\"", and any double quote inside the
    // name is doubled.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (plain.match(f).hasMatch())
        return f;
    return QLatin1Char('"') + QString(f).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// Without binds the text runs directly, with no prepare step. Otherwise it is prepared and the
// values bound in order. On false the reason is in q.lastError().
bool bindAndExec(QSqlQuery &q, const QString &sql, const QVariantList &binds) {
    if (binds.isEmpty())
        return q.exec(sql);
    if (!q.prepare(sql))
        return false;
    Db::bindAll(q, binds);
    return q.exec();
}

} // namespace

// ---------------------------------------------------------------------------------------------

QString GridColumn::groupTitle() const {
    // Only the first bar splits the caption: "A|B" gives group "A", and a caption with no bar
    // gives an empty group.
    const int bar = caption.indexOf(QLatin1Char('|'));
    return bar < 0 ? QString() : caption.left(bar);
}

// The part after the first bar, so "A|B|C" gives "B|C". A caption with no bar is returned whole.
QString GridColumn::nameTitle() const {
    const int bar = caption.indexOf(QLatin1Char('|'));
    return bar < 0 ? caption : caption.mid(bar + 1);
}

// ---------------------------------------------------------------------------------------------

DBGridModel::DBGridModel(QObject *parent) : QAbstractTableModel(parent) {}

DBGridModel::~DBGridModel() = default;

int DBGridModel::fieldIndex(const QString &field) const {
    // Gives -1 for a name not in the current result. Names are matched the way FieldName compares
    // them.
    return m_fieldIdx.value(FieldName{field}, -1);
}

void DBGridModel::rebuildFieldIndex() {
    m_fieldIdx.clear();
    // Filled from the last field to the first, so that with duplicate names the first occurrence
    // is the one that is found.
    for (int i = m_fields.size() - 1; i >= 0; --i)
        m_fieldIdx.insert(FieldName{m_fields.at(i)}, i);
}

namespace {

// The statement with the number of rows it may return bound as its last value, or an empty
// statement when it cannot take a limit (not a plain select, a limit of its own, a comment).
SqlPart limitedStatement(const QString &sql, const QVariantList &binds, qint64 rows) {
    // The text, after stripTrailing, must begin with select.
    static const QRegularExpression select(QStringLiteral("^\\s*select\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    // The words are searched anywhere in the text, even inside literals or subqueries, so any
    // occurrence rules out appending a limit.
    static const QRegularExpression own(QStringLiteral("\\b(limit|offset|fetch|for\\s+update)\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QString s = stripTrailing(sql);
    if (!select.match(s).hasMatch() || own.match(s).hasMatch() || s.contains(QLatin1String("--")) ||
        s.contains(QLatin1String("/*")))
        return SqlPart();
    // With a comment rejected above, the appended " limit ?" cannot fall inside it. The limit
    // value goes after the caller's binds, matching its place at the end of the text.
    SqlPart out;
    out.sql = s + QStringLiteral(" limit ?");
    out.binds = binds;
    out.binds << rows;
    return out;
}

} // namespace

// Reads rows 0..skip-1 into out->skipped and the next limit rows into out->rows, then tries one
// row more. For skip 0 and limit 100, a 250-row result gives 101 rows with atEnd false, and an
// 80-row result gives 80 rows with atEnd true.
bool DBGridModel::readResult(int skip, int limit, ReadOutcome *out, DbError *error, bool limited) {
    QSqlQuery q(Database::db());
    q.setForwardOnly(true);
    // Held as qint64 so skip plus limit cannot overflow int. readRest asks for INT_MAX - have - 1,
    // which makes last INT_MAX - 1.
    const qint64 last = qint64(skip) + limit;
    // limitedStatement asks for last + 1 rows, the one extra that decides atEnd. When it returns
    // empty text, the plain statement runs, and any error reported is the plain statement's.
    const SqlPart part = limited ? limitedStatement(m_sql, m_binds, last + 1) : SqlPart();
    // a limited statement the database refuses is run as it stands
    if (!(!part.sql.isEmpty() && bindAndExec(q, part.sql, part.binds)) && !bindAndExec(q, m_sql, m_binds)) {
        if (error)
            *error = DbError::fromSql(q.lastError(), m_sql);
        return false;
    }
    const QSqlRecord rec = q.record();
    const int nf = rec.count();
    out->fields.clear();
    out->types.clear();
    out->fields = Db::fieldNames(q);
    for (int i = 0; i < nf; ++i)
        out->types << rec.field(i).metaType().id();
    out->skipped.clear();
    out->rows.clear();
    out->atEnd = false;
    if (m_totalRows > skip) // counted before: room for the rows at once
        out->rows.reserve(int(qMin<qint64>(m_totalRows - skip, qint64(limit) + 1)));
    // Before the first row, a count cached earlier by totalRowCount sizes out->rows to at most
    // limit + 1.
    for (qint64 n = 0;; ++n) {
        if (n >= last) {
            // one more row tells whether the result goes on
            out->atEnd = !q.next();
            if (!out->atEnd) {
                Row r;
                r.values.resize(nf);
                for (int i = 0; i < nf; ++i)
                    r.values[i] = q.value(i);
                out->rows.append(std::move(r));
            }
            break;
        }
        if (!q.next()) {
            // next() returns false both at the end and on a failure. Only lastError tells them
            // apart.
            if (q.lastError().type() != QSqlError::NoError) {
                if (error)
                    *error = DbError::fromSql(q.lastError(), m_sql);
                return false;
            }
            out->atEnd = true;
            break;
        }
        // Rows before skip go to out->skipped so readRest can check them against what is already
        // shown.
        Row r;
        r.values.reserve(nf);
        for (int i = 0; i < nf; ++i)
            r.values.append(q.value(i));
        (n < skip ? out->skipped : out->rows).append(std::move(r));
    }
    // the statement ends here: no grid keeps a reader open on the connection between user
    // actions, so other workstations can always write
    q.finish();
    // The result is finished on every successful path, whether or not rows were left unread.
    return true;
}

int DBGridModel::firstReadLimit() {
    // the first block shows at once; the rest is read in one go when the view needs it (a
    // server sends the whole result either way, but turning rows into values is what costs)
    return kFetchBlock;
}

void DBGridModel::readRest() {
    // A model filled by setRows, a closed one, or one already at the end has nothing more to read.
    if (!m_open || m_atEnd || !m_fromQuery)
        return;
    WaitCursor wait;
    ReadOutcome got;
    DbError error;
    const int have = m_rows.size();
    // Re-runs the whole statement, passing the current row count as skip and no limited flag, so
    // every remaining row comes back together.
    if (!readResult(have, std::numeric_limits<int>::max() - have - 1, &got, &error)) {
        // On failure m_atEnd is set so canFetchMore stops asking. m_rows stays as shown.
        m_atEnd = true; // keep what is shown; the next refresh reads again
        ShowDbError(QStringLiteral("打开操作失败，请检查数据连接... "), error);
        return;
    }
    // rows written by others since the first block was read shift the result: start afresh
    bool same = got.fields == m_fields && got.skipped.size() == have;
    // Every shown row is compared value by value. A pending unposted edit also makes its row
    // differ, and the reset branch posts it before the rows are replaced.
    for (int i = 0; same && i < have; ++i)
        same = got.skipped.at(i).values == m_rows.at(i).values;
    // m_reading makes canFetchMore false while views react to the insert or reset, so fetchMore is
    // not entered again.
    m_reading = true;
    if (same) {
        if (!got.rows.isEmpty()) {
            beginInsertRows(QModelIndex(), have, have + got.rows.size() - 1);
            for (Row &r : got.rows) {
                // seq continues the read order, which sortRows uses to break ties.
                r.seq = m_rows.size();
                m_rows.append(std::move(r));
            }
            endInsertRows();
        }
    } else {
        // Posting comes first because m_editRow and m_editOld refer to the rows about to be
        // replaced.
        post();
        beginReset();
        m_rows = std::move(got.skipped);
        m_rows += std::move(got.rows);
        for (int i = 0; i < m_rows.size(); ++i)
            m_rows[i].seq = i;
        m_editRow = -1;
        m_editOld.clear();
        endReset();
    }
    m_reading = false;
    m_atEnd = true;
    // The cached count is dropped; at the end totalRowCount uses m_rows.size() anyway. Clearing
    // the sums makes the footers add up in memory.
    m_totalRows = -1;
    invalidateSums();
    emit footerChanged();
}

bool DBGridModel::setQuery(const QString &sql, const QVariantList &binds) {
    // A pending edit is posted against the old result before anything is cleared. The whole switch
    // happens inside one reset.
    post();
    beginReset();
    m_rows.clear();
    m_fields.clear();
    m_fieldTypes.clear();
    m_sql = sql;
    m_binds = binds;
    m_fromQuery = true;
    m_sortText.clear();
    m_editRow = -1;
    m_editOld.clear();
    m_totalRows = -1;
    invalidateSums();
    ReadOutcome got;
    DbError error;
    // Only this first read passes limited = true, so the database can stop after the first block.
    m_open = readResult(0, firstReadLimit(), &got, &error, true);
    // A failed read counts as the end, so canFetchMore stays false on a model that did not open.
    m_atEnd = !m_open || got.atEnd;
    if (m_open) {
        m_fields = got.fields;
        m_fieldTypes = got.types;
        m_rows = std::move(got.rows);
        for (int i = 0; i < m_rows.size(); ++i)
            m_rows[i].seq = i;
    }
    // Rebuilt in both cases, so that after a failure the index is empty.
    rebuildFieldIndex();
    endReset();
    emit footerChanged();
    // The error is shown after endReset, when the views already see the model empty and closed.
    if (!m_open)
        ShowDbError(QStringLiteral("打开操作失败，请检查数据连接... "), error);
    return m_open;
}

void DBGridModel::setRows(const QStringList &fields, const QList<QVariantList> &rows) {
    // Rows supplied by the caller: m_fromQuery false makes refresh, readRest and streaming run no
    // statement.
    post();
    beginReset();
    m_sql.clear();
    m_binds.clear();
    m_fromQuery = false;
    m_fields = fields;
    m_fieldTypes = QVector<int>(fields.size(), QMetaType::UnknownType);
    rebuildFieldIndex();
    m_rows.clear();
    m_rows.reserve(rows.size());
    for (const QVariantList &r : rows) {
        Row row;
        row.values = r; // shared with the caller's list, not copied
        // A short row is padded with invalid values and a long one is cut to the field count, so
        // every index below fields.size() is valid.
        if (row.values.size() != fields.size())
            row.values.resize(fields.size());
        row.seq = m_rows.size();
        m_rows.append(std::move(row));
    }
    // a field's kind follows its first non-empty value
    for (int f = 0; f < fields.size(); ++f)
        for (const Row &r : std::as_const(m_rows))
            if (!r.values.at(f).isNull()) {
                // With every value null the field stays UnknownType, and isNumericField later
                // probes the values and finds none.
                m_fieldTypes[f] = r.values.at(f).typeId();
                break;
            }
    // All rows are already in memory, so the model is at its end and totalRowCount and sumOfField
    // never query.
    m_open = true;
    m_atEnd = true;
    m_sortText.clear();
    m_editRow = -1;
    m_editOld.clear();
    m_totalRows = -1;
    invalidateSums();
    endReset();
    emit footerChanged();
}

bool DBGridModel::refresh() {
    // A model filled by setRows has nothing to read again. It only reports whether it is open.
    if (!m_fromQuery)
        return m_open;
    // Re-reading through setQuery posts pending edits, drops the in-memory sort and reads only the
    // first block again.
    return setQuery(m_sql, m_binds);
}

void DBGridModel::close() {
    // The columns stay configured; only the rows, the fields and the edit state are dropped.
    post();
    beginReset();
    m_rows.clear();
    m_fields.clear();
    m_fieldTypes.clear();
    rebuildFieldIndex();
    m_open = false;
    m_atEnd = true;
    m_fromQuery = false;
    m_sortText.clear();
    m_editRow = -1;
    m_editOld.clear();
    m_totalRows = -1;
    invalidateSums();
    endReset();
    emit footerChanged();
}

// --- columns ---------------------------------------------------------------------------------

void DBGridModel::setColumns(const QList<GridColumn> &columns) {
    // A reset, because a new column list can change both the count and which field each column
    // shows.
    beginReset();
    m_columns = columns;
    endReset();
    // -1 stands for all columns, where setColumnVisible and setColumn pass the one column they
    // changed.
    emit columnSettingsChanged(-1);
    emit footerChanged();
}

void DBGridModel::addColumn(const GridColumn &column) {
    const int at = m_columns.size();
    beginInsertColumns(QModelIndex(), at, at);
    m_columns.append(column);
    endInsertColumns();
    emit columnSettingsChanged(-1);
    emit footerChanged();
}

void DBGridModel::removeColumnAt(int column) {
    if (column < 0 || column >= m_columns.size())
        return;
    beginRemoveColumns(QModelIndex(), column, column);
    m_columns.removeAt(column);
    endRemoveColumns();
    emit columnSettingsChanged(-1);
    emit footerChanged();
}

void DBGridModel::moveColumn(int from, int to) {
    // An out-of-range index or a move onto itself does nothing.
    if (from < 0 || from >= m_columns.size() || to < 0 || to >= m_columns.size() || from == to)
        return;
    // A reset rather than a move: the header then shows the columns in model order again.
    beginReset();
    m_columns.move(from, to);
    endReset();
    emit columnSettingsChanged(-1);
    emit footerChanged();
}

// Only stores the width. No signal is emitted, so views keep their own width until they read it
// again.
void DBGridModel::setColumnWidth(int column, int width) {
    if (column >= 0 && column < m_columns.size())
        m_columns[column].width = width;
}

void DBGridModel::setColumnVisible(int column, bool visible) {
    if (column < 0 || column >= m_columns.size() || m_columns.at(column).visible == visible)
        return;
    m_columns[column].visible = visible;
    emit columnSettingsChanged(column);
    emit footerChanged();
}

void DBGridModel::setColumn(int column, const GridColumn &settings) {
    if (column < 0 || column >= m_columns.size())
        return;
    m_columns[column] = settings;
    // The caption, format or alignment may have changed, so the header and every cell of this
    // column are refreshed.
    emit headerDataChanged(Qt::Horizontal, column, column);
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, column), index(m_rows.size() - 1, column));
    emit columnSettingsChanged(column);
    emit footerChanged();
}

int DBGridModel::columnOf(const QString &field) const {
    // Case-insensitive and first match wins. fieldIndex instead matches the way FieldName
    // compares.
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int DBGridModel::effectiveAlignment(int column) const {
    if (column < 0 || column >= m_columns.size())
        return AlignLeft;
    const int a = m_columns.at(column).alignment;
    // An explicit alignment between AlignLeft and AlignRight is kept as it is.
    if (a >= AlignLeft && a <= AlignRight)
        return a;
    // Any other value means automatic: right for a numeric field, and left for text or a field not
    // in the result.
    const int f = fieldIndex(m_columns.at(column).field);
    return f >= 0 && isNumericField(f) ? AlignRight : AlignLeft;
}

bool DBGridModel::hasGroupedTitles() const {
    // Hidden columns do not count, so a grid whose only grouped captions are hidden shows a single
    // header row.
    for (const GridColumn &c : m_columns)
        if (c.visible && c.caption.contains(QLatin1Char('|')))
            return true;
    return false;
}

bool DBGridModel::hasFooter() const {
    // Unlike hasGroupedTitles, hidden columns count here too.
    for (const GridColumn &c : m_columns)
        if (c.footerType != FooterKind::None)
            return true;
    return false;
}

// --- rows ------------------------------------------------------------------------------------

int DBGridModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : m_rows.size();
}

int DBGridModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : m_columns.size();
}

// Also false for a closed model, one at its end, or one already reading.
bool DBGridModel::canFetchMore(const QModelIndex &parent) const {
    // nothing is read while the views are told of a reset: they ask again afterwards
    return !parent.isValid() && m_open && !m_atEnd && !m_inReset && !m_reading;
}

void DBGridModel::beginReset() {
    // The flag is set before beginResetModel, so a view that calls canFetchMore during the reset
    // is already refused.
    m_inReset = true;
    beginResetModel();
}

void DBGridModel::endReset() {
    endResetModel();
    m_inReset = false;
}

void DBGridModel::fetchMore(const QModelIndex &parent) {
    if (!canFetchMore(parent))
        return;
    readRest();
}

void DBGridModel::fetchAll() {
    // The same path as fetchMore, since readRest already reads everything that remains.
    if (!canFetchMore())
        return;
    readRest();
}

int DBGridModel::totalRowCount() const {
    if (!m_open)
        return 0;
    // At the end, the count is just the rows held.
    if (m_atEnd)
        return m_rows.size();
    // Otherwise the statement, without its ORDER BY, is counted once inside count(*). The result
    // is kept in m_totalRows until a reset or readRest clears it.
    if (m_totalRows < 0) {
        QSqlQuery q(Database::db());
        const QString sql = QStringLiteral("select count(*) from (") +
                            selectWithoutOrder(stripTrailing(m_sql)) + QStringLiteral(") grid_src");
        if (bindAndExec(q, sql, m_binds) && q.next()) {
            m_totalRows = q.value(0).toInt();
        } else {
            // If the wrapped count cannot run, every row is read and the held rows are counted
            // instead.
            const_cast<DBGridModel *>(this)->fetchAll();
            return m_rows.size();
        }
    }
    return m_totalRows;
}

bool DBGridModel::isNumericField(int f) const {
    if (f < 0 || f >= m_fields.size())
        return false;
    // A declared numeric type settles it without looking at the values.
    if (isNumericType(m_fieldTypes.value(f)))
        return true;
    // a computed field reports no declared kind: go by the values read
    if (m_fieldTypes.value(f) == QMetaType::UnknownType || m_fieldTypes.value(f) == QMetaType::QString)
        for (int r = 0; r < m_rows.size() && r < 16; ++r) {
            // At most the first 16 rows are probed, and the first non-null value decides by its
            // type. The text "12" therefore counts as not numeric.
            const QVariant &v = m_rows.at(r).values.at(f);
            if (!v.isNull())
                return isNumericValue(v);
        }
    return false;
}

QVariant DBGridModel::value(int row, const QString &field) const {
    const int f = fieldIndex(field);
    if (row < 0 || row >= m_rows.size() || f < 0)
        return QVariant();
    return m_rows.at(row).values.at(f);
}

QVariant DBGridModel::rawValue(int row, int column) const {
    if (column < 0 || column >= m_columns.size())
        return QVariant();
    return value(row, m_columns.at(column).field);
}

bool DBGridModel::isEmptyDate(const QVariant &value) {
    return EmptyDate::isEmptyValue(value);
}

bool DBGridModel::isDateFormat(const QString &format) {
    // Any y, any d, or hh in either case marks a date pattern: "yyyy-mm-dd" is one and "#,##0.00"
    // is not.
    return format.contains(QLatin1Char('y'), Qt::CaseInsensitive) ||
           format.contains(QLatin1Char('d'), Qt::CaseInsensitive) ||
           format.contains(QLatin1String("hh"), Qt::CaseInsensitive);
}

QString DBGridModel::formatValue(const QVariant &v, const QString &format) {
    // Null shows as empty, whatever the format.
    if (v.isNull())
        return QString();
    if (!format.isEmpty()) {
        if (isDateFormat(format)) {
            // With a date pattern, the value is read by readDateTime and rendered through
            // toQtDateFormat. A value that does not parse is shown as its plain text.
            bool hasTime = false;
            if (const auto dt = readDateTime(v, &hasTime))
                return dt->toString(toQtDateFormat(format));
            return v.toString();
        }
        // A number pattern applies only to a numeric value. Text in such a column shows
        // unformatted.
        if (isNumericValue(v))
            return FormatStored(format, v);
        return v.toString();
    }
    // With no format, doubles get 15 significant digits and dates and timestamps a fixed
    // year-month-day form.
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    default:
        return v.toString();
    }
}

DBGridModel::CellReader DBGridModel::cellReader(int column) const {
    // Does the per-column lookups once, so a caller drawing many rows of one column does not
    // repeat them. An unknown column or field leaves field at -1, and displayText then gives empty
    // text.
    CellReader r;
    if (column < 0 || column >= m_columns.size())
        return r;
    const GridColumn &c = m_columns.at(column);
    r.field = fieldIndex(c.field);
    r.format = c.displayFormat;
    ColumnType kind = ColumnType::Text;
    // The date flag comes only from the declared kind. isDateColumn also accepts a date display
    // format.
    if (fieldKind(c.field, &kind)) {
        r.yesNo = kind == ColumnType::YesNo;
        r.date = kind == ColumnType::Date;
    }
    return r;
}

QString DBGridModel::displayText(int row, const CellReader &reader) const {
    if (reader.field < 0 || row < 0 || row >= m_rows.size())
        return QString();
    return displayText(m_rows.at(row).values.at(reader.field), reader);
}

const QVector<QVariant> &DBGridModel::rowValues(int row) const {
    // Out of range, it returns a static empty vector, so the returned reference is always valid.
    static const QVector<QVariant> none;
    return row < 0 || row >= m_rows.size() ? none : m_rows.at(row).values;
}

bool DBGridModel::canStreamResult() const {
    // Streaming runs the statement again, so it is offered only while rows remain unread, no
    // in-memory sort reorders them, and no unposted edit differs from what is stored.
    return m_open && m_fromQuery && !m_atEnd && m_sortText.isEmpty() && m_editRow < 0;
}

bool DBGridModel::streamResult(const QList<int> &fields,
                               const std::function<void(const QVector<QVariant> &)> &row,
                               DbError *error) const {
    // Runs the statement anew, forward only, and hands over each row without keeping it in m_rows.
    QSqlQuery q(Database::db());
    q.setForwardOnly(true);
    // error is written here without a null check, so callers must pass storage for it.
    if (!bindAndExec(q, m_sql, m_binds)) {
        *error = DbError::fromSql(q.lastError(), m_sql);
        return false;
    }
    // If the field count no longer matches the grid's, the run stops and reports that the result
    // has changed, since the caller's field indexes would no longer fit.
    if (q.record().count() != m_fields.size()) {
        *error =
            DbError::make(DbError::Other, QStringLiteral("查询结果的列已改变，请重新查询后再试。"), m_sql);
        return false;
    }
    // One vector is reused for every row. Fields not listed in fields stay invalid, and indexes
    // out of range are ignored.
    QVector<QVariant> values(m_fields.size());
    while (q.next()) {
        for (int f : fields)
            if (f >= 0 && f < values.size())
                values[f] = q.value(f);
        row(values);
    }
    // Checked after the loop, because next() also returns false on a failed read.
    const bool ok = q.lastError().type() == QSqlError::NoError;
    if (!ok)
        *error = DbError::fromSql(q.lastError(), m_sql);
    q.finish();
    return ok;
}

QString DBGridModel::displayText(const QVariant &v, const CellReader &reader) {
    if (reader.field < 0)
        return QString();
    // A yes/no field is always shown through shownValue, whatever its stored value.
    if (reader.yesNo)
        return shownValue(ColumnType::YesNo, v);
    // The empty-date value shows as blank only in fields of Date kind.
    if (reader.date && isEmptyDate(v))
        return QString();
    return formatValue(v, reader.format);
}

QString DBGridModel::displayText(int row, int column) const {
    if (column < 0 || column >= m_columns.size() || row < 0 || row >= m_rows.size())
        return QString();
    return displayText(row, cellReader(column));
}

QVariant DBGridModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_columns.size())
        return QVariant();
    const int row = index.row();
    const int col = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return displayText(row, col);
    case Qt::EditRole: {
        // The edit role gives the text an editor starts from, in a form convertTyped accepts back.
        const QVariant v = rawValue(row, col);
        if (v.isNull())
            return QString();
        // Numbers come without grouping or format, so the editor text parses again as the same
        // value.
        if (isNumericValue(v))
            return plainNumber(v);
        // Here an empty date is blanked for date columns found either by kind or by display
        // format.
        if (isDateColumn(col) && isEmptyDate(v))
            return QString();
        ColumnType kind = ColumnType::Text;
        // A yes/no field edits as the text it shows, which convertTyped maps back to 1 or 0.
        if (fieldKind(m_columns.at(col).field, &kind) && kind == ColumnType::YesNo)
            return shownValue(kind, v);
        return formatValue(v, QString());
    }
    case Qt::UserRole:
        return rawValue(row, col);
    case Qt::ToolTipRole:
        return m_columns.at(col).toolTip.isEmpty() ? QVariant() : QVariant(m_columns.at(col).toolTip);
    case Qt::TextAlignmentRole: {
        const int a = effectiveAlignment(col);
        const Qt::Alignment h = a == AlignCenter  ? Qt::AlignHCenter
                                : a == AlignRight ? Qt::AlignRight
                                                  : Qt::AlignLeft;
        return QVariant::fromValue(h | Qt::AlignVCenter);
    }
    case Qt::ForegroundRole:
        // The row style callback runs once for each role asked. An invalid colour leaves the
        // view's default in place.
        if (m_rowStyle) {
            const GridRowStyle s = m_rowStyle(row);
            if (s.text.isValid())
                return s.text;
        }
        return QVariant();
    case Qt::BackgroundRole:
        if (m_rowStyle) {
            const GridRowStyle s = m_rowStyle(row);
            if (s.background.isValid())
                return s.background;
        }
        // A row style background wins. The read-only tint shows only while the model is editable.
        if (m_editable && m_columns.at(col).readOnly)
            return m_readOnlyColor;
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant DBGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= m_columns.size())
            return QVariant();
        if (role == Qt::DisplayRole)
            return m_columns.at(section).nameTitle();
        // UserRole carries the full caption with its group part, while DisplayRole shows only the
        // part after the bar.
        if (role == Qt::UserRole)
            return m_columns.at(section).caption;
        if (role == Qt::ToolTipRole && !m_columns.at(section).toolTip.isEmpty())
            return m_columns.at(section).toolTip;
        return QVariant();
    }
    // Vertical headers number the rows from 1.
    if (role == Qt::DisplayRole)
        return section + 1;
    return QVariant();
}

Qt::ItemFlags DBGridModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A cell is editable only while the model is editable, its column is not read-only, and its
    // field exists in the result.
    if (m_editable && index.column() < m_columns.size() && !m_columns.at(index.column()).readOnly &&
        fieldIndex(m_columns.at(index.column()).field) >= 0)
        f |= Qt::ItemIsEditable;
    return f;
}

// --- footers ---------------------------------------------------------------------------------

void DBGridModel::invalidateSums() {
    // The cache is keyed by field index. m_sumsFromMemory records whether its entries were added
    // up from rows in memory.
    m_sums.clear();
    m_sumsFromMemory = false;
}

Money DBGridModel::sumOfField(int f) const {
    // If the model has reached its end since the cache was filled, or the other way round, the
    // cache is thrown away. Sums taken from the database are therefore worked out again in memory
    // after fetchAll.
    if (m_atEnd != m_sumsFromMemory) {
        m_sums.clear();
        m_sumsFromMemory = m_atEnd;
    }
    const auto it = m_sums.constFind(f);
    if (it != m_sums.constEnd())
        return it.value();
    // every summed column at once
    QList<int> wanted;
    // Every Sum footer field not yet cached is gathered, plus f itself, so a single pass or query
    // fills them all.
    for (const GridColumn &c : m_columns) {
        const int cf = fieldIndex(c.field);
        if (c.footerType == FooterKind::Sum && cf >= 0 && !m_sums.contains(cf) && !wanted.contains(cf))
            wanted << cf;
    }
    if (!wanted.contains(f))
        wanted << f;
    // All rows in memory: a value that Money::fromVariant cannot read counts as zero.
    if (m_atEnd) {
        // one pass over the rows, however many columns are summed
        QVector<Money> sums(wanted.size());
        for (const Row &r : m_rows)
            for (int i = 0; i < wanted.size(); ++i)
                sums[i] += Money::fromVariant(r.values.at(wanted.at(i))).value_or(Money());
        for (int i = 0; i < wanted.size(); ++i)
            m_sums.insert(wanted.at(i), sums.at(i));
        return m_sums.value(f);
    }
    // Rows still unread: let the database add up the whole result (exact decimals on the server;
    // on the embedded file exact to far below the fourth place for any sum a payroll reaches),
    // rounded to four places half to even.
    QStringList parts;
    for (int cf : std::as_const(wanted))
        parts << QStringLiteral("sum(") + quoteField(m_fields.at(cf)) + QLatin1Char(')');
    QSqlQuery q(Database::db());
    const QString sql = QStringLiteral("select ") + parts.join(QLatin1Char(',')) + QStringLiteral(" from (") +
                        selectWithoutOrder(stripTrailing(m_sql)) + QStringLiteral(") grid_src");
    // A sum that comes back null, as for an empty result, is zero. A value that cannot be read
    // becomes Money::invalid(), which footerValue shows as empty.
    if (bindAndExec(q, sql, m_binds) && q.next()) {
        for (int i = 0; i < wanted.size(); ++i)
            m_sums.insert(wanted.at(i), q.value(i).isNull()
                                            ? Money()
                                            : Money::fromVariant(q.value(i)).value_or(Money::invalid()));
        return m_sums.value(f);
    }
    // the result cannot be wrapped: read it all and add up in memory
    const_cast<DBGridModel *>(this)->fetchAll();
    // When fetchAll does read, readRest sets m_atEnd on success and failure alike, so this repeat
    // call adds up in memory.
    return sumOfField(f);
}

QVariant DBGridModel::footerValue(int column) const {
    if (column < 0 || column >= m_columns.size())
        return QVariant();
    const GridColumn &c = m_columns.at(column);
    switch (c.footerType) {
    case FooterKind::StaticText:
        return c.footerValue;
    case FooterKind::Sum: {
        const int f = fieldIndex(c.field);
        // A Sum footer on a closed model or on a field missing from the result shows 0.
        if (!m_open || f < 0)
            return QVariant(0);
        const Money sum = sumOfField(f);
        // Four decimal places as text. An invalid sum gives an empty value.
        return sum.isValid() ? QVariant(sum.toString(4)) : QVariant();
    }
    default:
        return QVariant();
    }
}

QString DBGridModel::footerText(int column) const {
    if (column < 0 || column >= m_columns.size())
        return QString();
    const GridColumn &c = m_columns.at(column);
    if (c.footerType == FooterKind::StaticText)
        return c.footerValue;
    if (c.footerType != FooterKind::Sum)
        return QString();
    const int f = fieldIndex(c.field);
    return sumFooterText(column, m_open && f >= 0 ? sumOfField(f) : Money());
}

QString DBGridModel::sumFooterText(int column, Money sum) const {
    if (column < 0 || column >= m_columns.size())
        return QString();
    const QString fmt = m_columns.at(column).displayFormat;
    // A column with no format, or with a date format, falls back to the pattern "0.####".
    return FormatMoney(fmt.isEmpty() || isDateFormat(fmt) ? QStringLiteral("0.####") : fmt, sum);
}

// --- sorting ---------------------------------------------------------------------------------

void DBGridModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= m_columns.size())
        return;
    // Builds a one-key sort text such as "amount DESC,", so sorting by a header click replaces any
    // earlier keys.
    setSortText(m_columns.at(column).field +
                (order == Qt::AscendingOrder ? QStringLiteral(" ASC,") : QStringLiteral(" DESC,")));
}

void DBGridModel::setSortText(const QString &text) {
    if (!m_open)
        return;
    // Sorting is done in memory, so the pending edit is posted and every row is read first.
    post();
    fetchAll();
    QList<QPair<int, bool>> keys;
    // "name desc, amount" gives the keys (name, descending) and (amount, ascending).
    const QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const QStringList words = part.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        // Names not in the result are skipped.
        const int f = fieldIndex(words.at(0));
        if (f < 0)
            continue;
        // Any second word other than desc, ASC included, sorts ascending.
        const bool desc =
            words.size() > 1 && words.at(1).compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0;
        keys.append({f, !desc});
    }
    // With no usable key, the text is cleared, and sortRows with no keys puts the rows back in
    // read order by seq.
    m_sortText = keys.isEmpty() ? QString() : text;
    sortRows(keys);
}

void DBGridModel::sortRows(const QList<QPair<int, bool>> &keys) {
    const int n = m_rows.size();
    // order is a permutation of row indexes. m_rows is rebuilt from it once sorting is done.
    QVector<int> order(n);
    for (int i = 0; i < n; ++i)
        order[i] = i;

    // Text is compared the way the Chinese locale orders it; sort keys are made once per row.
    const QCollator collator = ChineseOrder::collator();
    std::vector<std::vector<std::optional<QCollatorSortKey>>> textKeys(keys.size());
    for (int k = 0; k < keys.size(); ++k) {
        textKeys[k].resize(n);
        const int f = keys.at(k).first;
        for (int i = 0; i < n; ++i) {
            const QVariant &v = m_rows.at(i).values.at(f);
            // Collation keys are made only for non-null values that are not numbers. Other cells
            // keep an empty optional, which cmp uses to choose a branch.
            if (!v.isNull() && !isNumericValue(v))
                textKeys[k][i] = collator.sortKey(v.toString());
        }
    }
    auto cmp = [&](int a, int b) {
        for (int k = 0; k < keys.size(); ++k) {
            const int f = keys.at(k).first;
            const QVariant &va = m_rows.at(a).values.at(f);
            const QVariant &vb = m_rows.at(b).values.at(f);
            int c = 0;
            // Nulls come before any value. Two numbers compare as doubles. A number against text
            // falls to a case-insensitive comparison of their strings.
            if (va.isNull() || vb.isNull())
                c = va.isNull() == vb.isNull() ? 0 : va.isNull() ? -1 : 1;
            else if (isNumericValue(va) && isNumericValue(vb))
                c = va.toDouble() < vb.toDouble() ? -1 : va.toDouble() > vb.toDouble() ? 1 : 0;
            else if (textKeys[k][a] && textKeys[k][b]) {
                // Text equal under the collator is ordered by exact code points, so the order does
                // not depend on input order.
                c = textKeys[k][a]->compare(*textKeys[k][b]);
                if (c == 0)
                    c = va.toString().compare(vb.toString());
            } else
                c = va.toString().compare(vb.toString(), Qt::CaseInsensitive);
            // A descending key only flips the result. Nulls therefore come last when descending.
            if (c != 0)
                return keys.at(k).second ? c < 0 : c > 0;
        }
        // Rows equal on every key keep their read order, whichever direction was asked for.
        return m_rows.at(a).seq < m_rows.at(b).seq;
    };

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::stable_sort(order.begin(), order.end(), cmp);
    QVector<int> newPos(n);
    QVector<Row> sorted;
    sorted.reserve(n);
    for (int i = 0; i < n; ++i) {
        // newPos maps each old row to its new place: order [2,0,1] gives newPos[2]=0, newPos[0]=1
        // and newPos[1]=2.
        newPos[order.at(i)] = i;
        sorted.append(std::move(m_rows[order.at(i)]));
    }
    m_rows = std::move(sorted);
    // Persistent indexes are moved to the new rows, so selections and the current cell stay on the
    // same records.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &i : before)
        after << index(newPos.at(i.row()), i.column());
    changePersistentIndexList(before, after);
    // The row under edit is kept in step with its record.
    if (m_editRow >= 0)
        m_editRow = newPos.at(m_editRow);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// --- editing ---------------------------------------------------------------------------------

void DBGridModel::setEditable(bool on) {
    if (m_editable == on)
        return;
    // Leaving edit mode posts the pending row first.
    if (!on)
        post();
    m_editable = on;
    // Every cell is refreshed, because the read-only tint depends on m_editable.
    if (!m_rows.isEmpty() && !m_columns.isEmpty())
        emit dataChanged(index(0, 0), index(m_rows.size() - 1, m_columns.size() - 1));
}

bool DBGridModel::isDateColumn(int column) const {
    if (column < 0 || column >= m_columns.size())
        return false;
    const GridColumn &c = m_columns.at(column);
    ColumnType kind = ColumnType::Text;
    // A declared kind wins. Without one, a date display format makes the column a date column.
    if (fieldKind(c.field, &kind))
        return kind == ColumnType::Date;
    return !c.displayFormat.isEmpty() && isDateFormat(c.displayFormat);
}

bool DBGridModel::convertTyped(int f, int column, const QVariant &typed, QVariant *out) const {
    // Turns what was typed into the value stored. Cases are tried in order: yes/no, money,
    // numeric, date-like, then anything else as it is. On failure it shows a warning and returns
    // false, leaving out unset.
    ColumnType kind = ColumnType::Text;
    if (column >= 0 && fieldKind(m_columns.at(column).field, &kind) && kind == ColumnType::YesNo &&
        typed.typeId() != QMetaType::Bool) {
        // a yes/no cell takes what it shows (是/否) as well as the stored 1/0
        const QString t = typed.toString().trimmed();
        // "1", "true" in any case and the shown yes text give 1. "0", empty, "false" and the shown
        // no text give 0.
        if (t == QStringLiteral("是") || t == QLatin1String("1") ||
            t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            *out = 1;
        else if (t == QStringLiteral("否") || t == QLatin1String("0") || t.isEmpty() ||
                 t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            *out = 0;
        else {
            ShowMess(QStringLiteral("“%1”不是有效的是否值，请输入“是”或“否”！").arg(t), MsgWarning);
            return false;
        }
        return true;
    }
    // kind stays Text unless fieldKind found the field, so this branch handles only a bool typed
    // into a yes/no field.
    if (column >= 0 && kind == ColumnType::YesNo) {
        *out = typed.toBool() ? 1 : 0;
        return true;
    }
    if (column >= 0 && kind == ColumnType::Money) {
        // an amount as typed ("￥1,234.5"), rounded once to the column's four places; the cell
        // holds it as the database gives it back
        const QString t = typed.toString().trimmed();
        // Empty input is taken as a default Money. Otherwise a value Money::fromVariant can read
        // is used, and only then is the text parsed.
        const std::optional<Money> m = t.isEmpty() ? Money() : Money::fromVariant(typed);
        // The cell is stored as a double taken from the amount's SQL value.
        const std::optional<Money> amount = m ? m : Money::parse(t);
        if (!amount) {
            ShowMess(QStringLiteral("“%1”不是有效的数值，请重新输入！").arg(typed.toString()), MsgWarning);
            return false;
        }
        *out = amount->toSqlValue().toDouble();
        return true;
    }
    // The first non-null value in any row of the field, with no cap on rows, stands in when the
    // declared type says nothing.
    const int declared = m_fieldTypes.value(f);
    QVariant current;
    for (const Row &r : m_rows)
        if (!r.values.at(f).isNull()) {
            current = r.values.at(f);
            break;
        }
    // Numeric when the declared type is numeric, or when there is no declared string type and a
    // sampled value is a number.
    const bool numeric = isNumericType(declared) || (!isNumericType(declared) && isNumericValue(current) &&
                                                     declared != QMetaType::QString);
    if (numeric) {
        if (isNumericValue(typed)) {
            *out = typed;
            return true;
        }
        QString t = typed.toString().trimmed();
        // Commas are dropped as grouping, and empty input becomes 0: "1,234" gives 1234.
        t.remove(QLatin1Char(','));
        if (t.isEmpty())
            t = QStringLiteral("0");
        bool ok = false;
        const double d = t.toDouble(&ok);
        if (!ok) {
            ShowMess(QStringLiteral("“%1”不是有效的数值，请重新输入！").arg(typed.toString()), MsgWarning);
            return false;
        }
        // Integer fields refuse fractions: "2.5" shows a warning, while "3.0" is stored as 3.
        if (isIntegerType(declared)) {
            if (d != static_cast<double>(static_cast<qlonglong>(d))) {
                ShowMess(QStringLiteral("“%1”不是有效的整数，请重新输入！").arg(typed.toString()),
                         MsgWarning);
                return false;
            }
            *out = static_cast<qlonglong>(d);
            return true;
        }
        *out = d;
        return true;
    }
    // Date handling applies when the column is a date column, or when a sampled value looks like
    // yyyy-MM-dd.
    bool dateLike = column >= 0 && isDateColumn(column);
    if (!dateLike && current.isValid()) {
        static const QRegularExpression dateRe(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
        dateLike = dateRe.match(current.toString()).hasMatch();
    }
    if (dateLike && typed.typeId() != QMetaType::QDate) {
        const QString t = typed.toString().trimmed();
        // A blank date is stored as the empty-date value EmptyDate::kStored, not as null.
        if (t.isEmpty()) {
            *out = QString::fromLatin1(EmptyDate::kStored);
            return true;
        }
        // A zero-padded date and one with single-digit month or day are both accepted. Both are
        // stored padded to yyyy-MM-dd.
        QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
        if (!d.isValid())
            d = QDate::fromString(t, QStringLiteral("yyyy-M-d"));
        if (!d.isValid()) {
            ShowMess(QStringLiteral("“%1”不是有效的日期，请按“年-月-日”（例如 2024-01-31）输入！").arg(t),
                     MsgWarning);
            return false;
        }
        *out = d.toString(QStringLiteral("yyyy-MM-dd"));
        return true;
    }
    // A QDate from a date editor is stored as yyyy-MM-dd text.
    if (typed.typeId() == QMetaType::QDate) {
        *out = typed.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        return true;
    }
    *out = typed.isNull() ? QVariant(QString()) : typed;
    return true;
}

bool DBGridModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    // Non-editable cells are refused through flags, so setValue only sees editable fields from
    // here.
    if (role != Qt::EditRole || !index.isValid() || !(flags(index) & Qt::ItemIsEditable))
        return false;
    return setValue(index.row(), m_columns.at(index.column()).field, value);
}

bool DBGridModel::setValue(int row, const QString &field, const QVariant &typed) {
    const int f = fieldIndex(field);
    if (row < 0 || row >= m_rows.size() || f < 0)
        return false;
    QVariant v;
    // Conversion comes first, so a refused input changes nothing and posts nothing.
    if (!convertTyped(f, columnOf(field), typed, &v))
        return false;
    // Moving to another row posts the earlier one. If that post is refused, the earlier row is put
    // back and this edit still goes ahead.
    if (m_editRow >= 0 && m_editRow != row)
        post();
    QVariant &cell = m_rows[row].values[f];
    if (m_editRow != row) {
        m_editRow = row;
        m_editOld.clear();
    }
    // Only the value from before the first change of this edit is kept, so retyping one cell keeps
    // the original for post and cancel.
    if (!m_editOld.contains(f))
        m_editOld.insert(f, cell);
    cell = v;
    // A field can appear in several columns, and each of them is refreshed.
    for (int c = 0; c < m_columns.size(); ++c)
        if (fieldIndex(m_columns.at(c).field) == f)
            emit dataChanged(index(row, c), index(row, c));
    return true;
}

bool DBGridModel::post() {
    if (m_editRow < 0)
        return true;
    const int row = m_editRow;
    const QHash<int, QVariant> old = m_editOld;
    // The edit state is cleared before the write-back runs, so a post called from inside it finds
    // no pending row and returns at once.
    m_editRow = -1;
    m_editOld.clear();
    GridRowChange change;
    change.row = row;
    QList<int> changed;
    for (auto it = old.constBegin(); it != old.constEnd(); ++it) {
        const QVariant &nv = m_rows.at(row).values.at(it.key());
        // A field typed back to its original value is left out. If none differ, nothing is sent
        // and post succeeds.
        if (sameValue(it.value(), nv))
            continue;
        const QString name = m_fields.at(it.key());
        changed << it.key();
        change.fields << name;
        change.oldValues.insert(name, it.value());
        change.newValues.insert(name, nv);
    }
    if (changed.isEmpty())
        return true;
    // asRead gives the write-back the whole row as it was before this edit: the old values for
    // edited fields and the current ones for the rest.
    for (int f = 0; f < m_fields.size(); ++f)
        change.asRead.insert(m_fields.at(f), old.contains(f) ? old.value(f) : m_rows.at(row).values.at(f));
    Db::clearLastError();
    const int reconnects = Database::reconnects();
    // With no write-back callback, the change is accepted in memory only.
    const bool ok = m_writeBack ? m_writeBack(change) : true;
    // Cleared on each post. It is kept only when a refusal came with a lost connection, for
    // takeLostChange to hand out once.
    m_lostChange = GridRowChange();
    // refused for a lost connection (which the refusal's message may have opened again already)
    if (!ok && (Db::lastError().kind == DbError::ConnectionLost || Database::reconnects() != reconnects))
        m_lostChange = change;
    // When refused, the earlier values are put back and the whole row repainted.
    if (!ok) {
        for (auto it = old.constBegin(); it != old.constEnd(); ++it)
            m_rows[row].values[it.key()] = it.value();
        if (!m_columns.isEmpty())
            emit dataChanged(index(row, 0), index(row, m_columns.size() - 1));
        return false;
    }
    // Sums the database worked out for unread rows follow the accepted change.
    if (m_sumsFromMemory) {
        m_sums.clear();
    } else {
        // A database sum is moved by the new value minus the old: a sum of 100 with a cell going
        // from 30 to 45 becomes 115.
        for (int f : std::as_const(changed))
            if (m_sums.contains(f))
                m_sums[f] += Money::fromVariant(m_rows.at(row).values.at(f)).value_or(Money()) -
                             Money::fromVariant(old.value(f)).value_or(Money());
    }
    emit footerChanged();
    emit rowPosted(row);
    return true;
}

GridRowChange DBGridModel::takeLostChange() {
    GridRowChange change = m_lostChange;
    m_lostChange = GridRowChange();
    return change;
}

void DBGridModel::cancel() {
    // Puts back the values from before the edit, without touching the database.
    if (m_editRow < 0)
        return;
    const int row = m_editRow;
    for (auto it = m_editOld.constBegin(); it != m_editOld.constEnd(); ++it)
        m_rows[row].values[it.key()] = it.value();
    m_editRow = -1;
    m_editOld.clear();
    if (!m_columns.isEmpty())
        emit dataChanged(index(row, 0), index(row, m_columns.size() - 1));
}

// --- display ---------------------------------------------------------------------------------

void DBGridModel::setRowStyle(RowStyleFn fn) {
    m_rowStyle = std::move(fn);
    // Colours depend on the new style, so every cell is refreshed.
    if (!m_rows.isEmpty() && !m_columns.isEmpty())
        emit dataChanged(index(0, 0), index(m_rows.size() - 1, m_columns.size() - 1));
}

void DBGridModel::setFieldKinds(const TableDesc &desc) {
    // Kinds are added or replaced by name. Kinds for fields not in desc stay as they were.
    for (const ColumnDesc &c : desc.columns())
        m_fieldKinds.insert(FieldName{c.name}, c.type);
    if (!m_rows.isEmpty() && !m_columns.isEmpty())
        emit dataChanged(index(0, 0), index(m_rows.size() - 1, m_columns.size() - 1));
}

void DBGridModel::setFieldKind(const QString &field, ColumnType type) {
    m_fieldKinds.insert(FieldName{field}, type);
    if (!m_rows.isEmpty() && !m_columns.isEmpty())
        emit dataChanged(index(0, 0), index(m_rows.size() - 1, m_columns.size() - 1));
}

bool DBGridModel::fieldKind(const QString &field, ColumnType *type) const {
    const auto it = m_fieldKinds.constFind(FieldName{field});
    if (it == m_fieldKinds.constEnd())
        return false;
    // type may be null just to test whether a kind is known. When the field is unknown, *type is
    // left as the caller set it.
    if (type)
        *type = it.value();
    return true;
}

void DBGridModel::setEmptyDateFields(const QStringList &fields) {
    // A Date kind makes the empty-date value show blank, and makes blank input store that value.
    for (const QString &f : fields)
        m_fieldKinds.insert(FieldName{f}, ColumnType::Date);
    if (!m_rows.isEmpty() && !m_columns.isEmpty())
        emit dataChanged(index(0, 0), index(m_rows.size() - 1, m_columns.size() - 1));
}
