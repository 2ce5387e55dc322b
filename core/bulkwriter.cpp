/*
 * Queues rows and writes them in batches, choosing per engine between one statement fed by a text
 * per column and a multi-row values statement. The constructors and updatingAmounts fix the
 * statement's shape and the batch size. add queues a row and flushes when the batch is full, so
 * flush must be called once more after the last add to write a partial batch. A failure is
 * recorded as the last database error as well as in *error.
 */
#include "bulkwriter.h"

#include "database.h"
#include "dbaccess.h"
#include "sqldialect.h"
#include "tabledesc.h"

#include <QSqlError>

namespace {

// the widest amount, "-922337203685477.5807", and room to spare
constexpr int kAmountWidth = 24;
// Caps on rows per statement: at most 500 rows in a values list, and 5000 rows for insert texts or
// 20000 for update texts.
constexpr int kMaxValuesRows = 500;
constexpr int kMaxInsertTextRows = 5000;
constexpr int kMaxUpdateTextRows = 20000;
// Precedes every queued value in a column text, so the values a, b and c give U+001F a U+001F b
// U+001F c.
const QChar kSeparator(0x1f);

} // namespace

BulkWriter::BulkWriter(const QString &table, const QStringList &columns, const QStringList &casts) {
    setUpInsert(table, columns, casts);
}

QStringList BulkWriter::castsOf(const QStringList &columns, const TableDesc &desc) {
    QStringList casts;
    for (const QString &c : columns) {
        const int i = desc.indexOf(c);
        const ColumnType type = i < 0 ? ColumnType::Text : desc.column(i).type;
        // Money is cast to numeric, and Integer and YesNo to bigint. Other kinds, and columns
        // missing from desc, stay text.
        casts << (type == ColumnType::Money                                  ? QStringLiteral("numeric")
                  : type == ColumnType::Integer || type == ColumnType::YesNo ? QStringLiteral("bigint")
                                                                             : QString());
    }
    return casts;
}

BulkWriter::BulkWriter(const QString &table, const QStringList &columns, const TableDesc &desc) {
    setUpInsert(table, columns, castsOf(columns, desc));
}

BulkWriter::BulkWriter(const QString &table, const QStringList &columns, const TableDesc &desc,
                       const QList<std::pair<QString, QVariant>> &fixed) {
    QStringList all;
    for (const auto &[column, value] : fixed) {
        all << column;
        m_fixed << Db::bindValue(value);
    }
    all << columns;
    setUpInsert(table, all, castsOf(all, desc));
}

void BulkWriter::setUpInsert(const QString &table, const QStringList &columns, const QStringList &casts) {
    m_table = table;
    m_columns = columns;
    const int fixed = int(m_fixed.size());
    m_columnSql = Database::dialect().insertFromColumnTexts(table, columns, casts, fixed);
    if (!m_columnSql.isEmpty()) {
        m_rowsPerStatement = kMaxInsertTextRows;
        // Only the columns that are not fixed get a text, since the fixed values are bound once
        // per statement.
        m_texts.resize(columns.size() - fixed);
    } else {
        // Each row takes one placeholder per column, fixed ones included. The batch is therefore
        // the engine's value limit divided by the column count, kept between 1 and 500: a limit of
        // 1000 with 7 columns gives 142 rows.
        m_rowsPerStatement = qBound(
            1, Database::dialect().valuesPerStatement() / qMax(1, int(columns.size())), kMaxValuesRows);
    }
}

BulkWriter BulkWriter::updatingAmounts(const QString &table, const QString &key, const QStringList &columns) {
    BulkWriter w;
    w.m_update = true;
    w.m_table = table;
    w.m_key = key;
    w.m_columns = columns;
    QStringList sets;
    // Each column's amount is cut from its own 24-character field of the row's text. The second
    // column reads characters 25 to 48, trims them and casts them to numeric.
    for (int i = 0; i < columns.size(); ++i)
        sets << QStringLiteral("%1 = cast(trim(substr(v.amounts, %2, %3)) as numeric)")
                    .arg(columns.at(i))
                    .arg(i * kAmountWidth + 1)
                    .arg(kAmountWidth);
    w.m_sets = sets.join(QStringLiteral(", "));
    w.m_columnSql =
        Database::dialect().updateFromColumnTexts(table, key, QStringLiteral("bigint"), columns,
                                                  QStringList(columns.size(), QStringLiteral("numeric")));
    if (!w.m_columnSql.isEmpty()) {
        w.m_rowsPerStatement = kMaxUpdateTextRows;
        w.m_texts.resize(columns.size() + 1);
    } else {
        // Each row takes two placeholders, the key and the amounts text, hence half the value
        // limit.
        w.m_rowsPerStatement = qBound(1, Database::dialect().valuesPerStatement() / 2, kMaxValuesRows);
    }
    return w;
}

BulkWriter::~BulkWriter() = default;
BulkWriter::BulkWriter(BulkWriter &&) noexcept = default;

QString BulkWriter::valuesStatement(int rows) const {
    if (m_update) {
        QStringList values;
        for (int i = 0; i < rows; ++i)
            values << QStringLiteral("(?,?)");
        return QStringLiteral("with v(id, amounts) as (values %1) update %2 set %3 from v "
                              "where %2.%4 = cast(v.id as bigint)")
            .arg(values.join(QLatin1Char(',')), m_table, m_sets, m_key);
    }
    QString marks = QStringLiteral("(");
    for (int c = 0; c < m_columns.size(); ++c)
        marks += c ? QStringLiteral(",?") : QStringLiteral("?");
    marks += QLatin1Char(')');
    QStringList all;
    for (int i = 0; i < rows; ++i)
        all << marks;
    return QStringLiteral("insert into %1 (%2) values %3")
        .arg(m_table, m_columns.join(QLatin1Char(',')), all.join(QLatin1Char(',')));
}

bool BulkWriter::add(const QVariantList &values, DbError *error) {
    if (!m_columnSql.isEmpty()) {
        for (int c = 0; c < m_texts.size(); ++c) {
            m_texts[c] += kSeparator;
            // keys and amounts hold no control characters; other values are cleaned as any bound text
            m_texts[c] += m_update ? values.value(c).toString()
                                   : Db::cleanText(Db::bindValue(values.value(c)).toString());
        }
    } else if (m_update) {
        QString amounts;
        amounts.reserve(int(m_columns.size()) * kAmountWidth);
        // Each amount is padded with spaces to 24 characters so that the statement's substr
        // offsets find it.
        for (int c = 1; c <= m_columns.size(); ++c)
            amounts += values.value(c).toString().leftJustified(kAmountWidth, QLatin1Char(' '));
        m_binds << values.value(0) << amounts;
    } else {
        m_binds << m_fixed << values;
    }
    // True while the batch is short of full; a full batch is written at once.
    return ++m_rows < m_rowsPerStatement || flush(error);
}

bool BulkWriter::flush(DbError *error) {
    if (m_rows == 0)
        return true;
    DbError failed;
    if (!m_columnSql.isEmpty()) {
        // bound as they are: the separators are control characters that the usual binding takes out
        QSqlQuery q(Database::db());
        bool ok = q.prepare(m_columnSql);
        if (ok) {
            for (const QVariant &v : std::as_const(m_fixed))
                q.addBindValue(v);
            // Each text is cleared after binding so that the next batch starts empty.
            for (QString &t : m_texts) {
                q.addBindValue(t);
                t.clear();
            }
            ok = q.exec();
        }
        if (!ok)
            failed = DbError::fromSql(q.lastError(), m_columnSql);
    } else if (m_rows == m_rowsPerStatement) {
        // Every full batch has the same statement text, so it is prepared once and reused. A
        // failed prepare drops the query, so the next full batch prepares again. A shorter final
        // batch builds and runs its own statement.
        if (!m_full) {
            m_full = std::make_unique<QSqlQuery>(Database::db());
            m_fullSql = valuesStatement(m_rows);
            if (!m_full->prepare(m_fullSql)) {
                failed = DbError::fromSql(m_full->lastError(), m_fullSql);
                m_full.reset();
            }
        }
        if (m_full) {
            Db::bindAll(*m_full, m_binds);
            if (!m_full->exec())
                failed = DbError::fromSql(m_full->lastError(), m_fullSql);
        }
    } else {
        const Db::Result r = Db::exec(valuesStatement(m_rows), m_binds);
        if (!r)
            failed = r.error;
    }
    // The queued values and the count are dropped whether or not the write succeeded, so the rows
    // of a failed batch are not written again.
    m_binds.clear();
    m_rows = 0;
    if (failed.isError()) {
        Db::setLastError(failed);
        if (error)
            *error = failed;
        return false;
    }
    return true;
}
