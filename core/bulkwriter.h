#pragma once
#include "dberror.h"

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVector>

#include <memory>
#include <utility>

class TableDesc;

// Writes many rows, many per statement, inside the caller's transaction: inserts of whole rows
// (an import), or updates of amounts of rows found by their key (a recalculation, a batch change).
// Where the engine takes one text per column faster (SqlDialect::insertFromColumnTexts and
// updateFromColumnTexts), each column's values go in as one bound text; elsewhere as a multi-row
// values list, the full batch's statement prepared once. An update's amounts go into the values
// list as one text per row, each amount in a field of its own width that the statement cuts apart:
// binding costs by the value.
class BulkWriter {
public:
    // Inserts into table; casts names the type each column's text is cast to where the values
    // travel as texts ("numeric", "bigint", or empty for text).
    BulkWriter(const QString &table, const QStringList &columns, const QStringList &casts);
    // Inserts into table, the casts following the columns' kinds in desc (numbers are bound as their
    // decimal text).
    BulkWriter(const QString &table, const QStringList &columns, const TableDesc &desc);
    // Inserts into table with the same values of the columns of fixed in every row, bound once
    // per statement where the engine takes column texts; add() then takes the other columns.
    BulkWriter(const QString &table, const QStringList &columns, const TableDesc &desc,
               const QList<std::pair<QString, QVariant>> &fixed);
    // Updates the numeric columns of table's rows found by their whole-number key column.
    static BulkWriter updatingAmounts(const QString &table, const QString &key, const QStringList &columns);
    ~BulkWriter();
    BulkWriter(BulkWriter &&) noexcept;

    // Queues a row: an insert's values in the order of the columns, an update's key followed by
    // each column's amount as exact decimal text. False with *error when a full batch cannot be
    // written.
    bool add(const QVariantList &values, DbError *error);
    // Writes the rows queued; false with *error when that fails.
    bool flush(DbError *error);

private:
    BulkWriter() = default;
    void setUpInsert(const QString &table, const QStringList &columns, const QStringList &casts);
    static QStringList castsOf(const QStringList &columns, const TableDesc &desc);
    QString valuesStatement(int rows) const;

    bool m_update = false;
    QString m_table, m_key;
    QStringList m_columns;    // the fixed columns first
    QVariantList m_fixed;     // their values
    QString m_sets;           // an update's "column = cut of the row's text" list
    QString m_columnSql;      // the statement from one text per column, where the engine has it
    QVector<QString> m_texts; // per column (an update: the keys first): the queued values, each after U+001F
    int m_rowsPerStatement = 1;
    int m_rows = 0;
    QVariantList m_binds;
    std::unique_ptr<QSqlQuery> m_full; // the full batch's values statement, prepared once
    QString m_fullSql;
};
