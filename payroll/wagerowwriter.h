#pragma once
#include "wageitems.h"

#include "core/database.h"
#include "core/dbaccess.h"
#include "core/sqldialect.h"

#include <QList>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>
#include <QVector>

namespace wagemonth {

// Writes computed items of wage rows (a recalculation, a batch change), many rows per statement. A row's
// amounts go in as one bound text, each amount's exact decimal text in a field of its own width, which the
// statement cuts apart: binding costs by the value, and a row of ten values would cost ten. Where the
// engine takes one text per column faster (SqlDialect::updateFromColumnTexts), the keys and each item's
// amounts go in as one text each instead, every row in one statement.
class RowWriter {
public:
    explicit RowWriter(const QList<int> &items) : m_slots(items) {
        QStringList sets;
        for (int i = 0; i < items.size(); ++i)
            sets << QStringLiteral("%1 = cast(trim(substr(v.amounts, %2, %3)) as numeric)")
                        .arg(wageSlotCode(items.at(i)))
                        .arg(i * kWidth + 1)
                        .arg(kWidth);
        m_sets = sets.join(QStringLiteral(", "));
        m_rowsPerStatement = qBound(1, Database::dialect().valuesPerStatement() / 2, kMaxRowsPerStatement);
        // where the engine takes one text per column faster, every row goes in one statement
        QStringList codes;
        for (int slot : items)
            codes << wageSlotCode(slot);
        m_columnSql = Database::dialect().updateFromColumnTexts(
            QStringLiteral("wg_salaryREC"), QStringLiteral("F_ID"), QStringLiteral("bigint"), codes,
            QStringList(items.size(), QStringLiteral("numeric")));
        if (!m_columnSql.isEmpty()) {
            m_rowsPerStatement = kMaxColumnRows;
            m_texts.resize(items.size() + 1);
        }
    }
    // Queues a row; false with *error when a full batch cannot be written.
    bool add(const QVariant &id, const WageRow &row, DbError *error) {
        if (!m_columnSql.isEmpty()) {
            const QChar separator(0x1f);
            m_texts[0] += separator + id.toString();
            for (int i = 0; i < m_slots.size(); ++i)
                m_texts[i + 1] += separator + row[size_t(m_slots.at(i))].toString(4);
            return ++m_rows < m_rowsPerStatement || flush(error);
        }
        QString amounts;
        amounts.reserve(int(m_slots.size()) * kWidth);
        for (int slot : m_slots)
            amounts += row[size_t(slot)].toString(4).leftJustified(kWidth, QLatin1Char(' '));
        m_binds << id << amounts;
        return ++m_rows < m_rowsPerStatement || flush(error);
    }
    // Writes the rows queued; false with *error when that fails.
    bool flush(DbError *error) {
        if (m_rows == 0)
            return true;
        Db::Result r;
        if (!m_columnSql.isEmpty()) {
            // keys and amounts hold no control characters: bound as they are, with their separators
            QSqlQuery q(Database::db());
            r.ok = q.prepare(m_columnSql);
            if (r.ok) {
                for (QString &t : m_texts) {
                    q.addBindValue(t);
                    t.clear();
                }
                r.ok = q.exec();
            }
            if (!r.ok) {
                r.error = DbError::fromSql(q.lastError(), m_columnSql);
                Db::setLastError(r.error);
            }
        } else if (m_rows == m_rowsPerStatement) {
            // a full batch: the one statement, prepared once
            if (m_fullSql.isEmpty()) {
                m_fullSql = statement(m_rows);
                m_full = QSqlQuery(Database::db());
                if (!m_full.prepare(m_fullSql))
                    r.error = DbError::fromSql(m_full.lastError(), m_fullSql);
            }
            if (!r.error.isError()) {
                Db::bindAll(m_full, m_binds);
                r.ok = m_full.exec();
                if (!r.ok)
                    r.error = DbError::fromSql(m_full.lastError(), m_fullSql);
            }
            if (!r.ok)
                Db::setLastError(r.error);
        } else {
            r = Db::exec(statement(m_rows), m_binds);
        }
        m_binds.clear();
        m_rows = 0;
        if (!r)
            *error = r.error;
        return r.ok;
    }

private:
    QString statement(int rows) const {
        QStringList values;
        for (int i = 0; i < rows; ++i)
            values << QStringLiteral("(?,?)");
        return QStringLiteral("with v(id, amounts) as (values %1) update wg_salaryREC set %2 from v "
                              "where wg_salaryREC.F_ID = cast(v.id as bigint)")
            .arg(values.join(QLatin1Char(',')), m_sets);
    }

    // the widest amount, "-922337203685477.5807", and room to spare
    static constexpr int kWidth = 24;
    static constexpr int kMaxRowsPerStatement = 500;
    static constexpr int kMaxColumnRows = 20000;
    const QList<int> m_slots;
    QString m_sets;
    int m_rowsPerStatement = 1;
    QVariantList m_binds;
    int m_rows = 0;
    QString m_fullSql;
    QSqlQuery m_full;
    QString m_columnSql;      // the update from column texts, where the engine has one
    QVector<QString> m_texts; // the keys, then each item's amounts
};

} // namespace wagemonth
