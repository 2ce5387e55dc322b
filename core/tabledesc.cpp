#include "tabledesc.h"

#include "dbaccess.h"

#include "database.h"
#include "emptydate.h"
#include "money.h"
#include "sqldialect.h"
#include "transaction.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtDebug>

QString shownValue(ColumnType type, const QVariant &stored) {
    if (!stored.isValid() || stored.isNull())
        return QString();
    switch (type) {
    case ColumnType::Date: {
        if (EmptyDate::isEmptyValue(stored))
            return QString();
        if (stored.typeId() == QMetaType::QDate)
            return stored.toDate().toString(QLatin1String(EmptyDate::kFormat));
        if (stored.typeId() == QMetaType::QDateTime)
            return stored.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        return stored.toString();
    }
    case ColumnType::YesNo:
        return TableDesc::rowValue(ColumnType::YesNo, stored).toBool() ? QStringLiteral("是")
                                                                       : QStringLiteral("否");
    case ColumnType::Blob:
        return QString();
    case ColumnType::Money: {
        // the amount's exact decimals, without trailing zeros
        const std::optional<Money> m = Money::fromVariant(stored);
        if (!m)
            return stored.toString();
        QString text = m->toString(4);
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
        return text;
    }
    default:
        return stored.toString();
    }
}

TableDesc::TableDesc(const QString &table, const QString &key, const QVector<ColumnDesc> &columns,
                     const QVector<IndexDesc> &indexes, Scope scope)
    : m_table(table), m_key(key), m_columns(columns), m_indexes(indexes), m_scope(scope) {}

QString TableDesc::indexName(const IndexDesc &index) const {
    return QStringLiteral("idx_%1_%2").arg(m_table, index.suffix);
}

int TableDesc::indexOf(const QString &column) const {
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).name.compare(column, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QStringList TableDesc::names() const {
    QStringList out;
    out.reserve(m_columns.size());
    for (const ColumnDesc &c : m_columns)
        out << c.name;
    return out;
}

QString TableDesc::caption(const QString &column) const {
    const int i = indexOf(column);
    return i < 0 ? QString() : m_columns.at(i).caption;
}

SqlPart TableDesc::insertStatement(const TableRow &row) const {
    const QStringList cols = row.heldColumns();
    QStringList marks;
    marks.reserve(cols.size());
    for (int i = 0; i < cols.size(); ++i)
        marks << QStringLiteral("?");
    SqlPart part;
    part.sql = cols.isEmpty() ? QStringLiteral("insert into %1 default values").arg(m_table)
                              : QStringLiteral("insert into %1(%2) values(%3)")
                                    .arg(m_table, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    part.binds = row.storedValues();
    return part;
}

SqlPart TableDesc::updateStatement(const TableRow &row) const {
    QStringList sets;
    for (const QString &c : row.heldColumns())
        sets << c + QStringLiteral(" = ?");
    SqlPart part;
    if (sets.isEmpty())
        return part;
    part.sql =
        QStringLiteral("update %1 set %2 where %3 = ?").arg(m_table, sets.join(QLatin1Char(',')), m_key);
    part.binds = row.storedValues();
    part.binds << row.key();
    return part;
}

SqlPart TableDesc::loadStatement(const QVariant &key) const {
    SqlPart part;
    part.sql = QStringLiteral("select %1,%2 from %3 where %1 = ?")
                   .arg(m_key, names().join(QLatin1Char(',')), m_table);
    part.binds << key;
    return part;
}

TableRow TableDesc::rowFromRecord(const QSqlRecord &record) const {
    TableRow row(*this);
    const int keyAt = record.indexOf(m_key);
    if (keyAt >= 0)
        row.setKey(record.value(keyAt));
    for (const ColumnDesc &c : m_columns) {
        const int at = record.indexOf(c.name);
        if (at >= 0)
            row.set(c.name, record.value(at));
    }
    return row;
}

QVariant TableDesc::rowValue(ColumnType type, const QVariant &value) {
    switch (type) {
    case ColumnType::Text:
    case ColumnType::Memo:
        return value.isNull() ? QString(QLatin1String("")) : value.toString();
    case ColumnType::Integer:
        return value.toLongLong();
    case ColumnType::Money:
        // the amount as its exact decimal text (Money::toSqlValue), a number read from the
        // database by its shortest decimal text; no value or no amount holds 0
        return Money::fromVariant(value).value_or(Money()).toSqlValue();
    case ColumnType::Date:
        if (value.typeId() == QMetaType::QDate)
            return EmptyDate::isEmpty(value.toDate()) ? QDate() : value.toDate();
        if (value.typeId() == QMetaType::QDateTime)
            return EmptyDate::isEmpty(value.toDateTime().date()) ? QDate() : value.toDateTime().date();
        return EmptyDate::fromStored(value.toString());
    case ColumnType::YesNo:
        if (value.typeId() == QMetaType::QString)
            return value.toString().trimmed() == QLatin1String("1") ||
                   value.toString().trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        return value.toLongLong() != 0;
    case ColumnType::Blob:
        return value.toByteArray();
    }
    return value;
}

QVariant TableDesc::storedValue(ColumnType type, const QVariant &v) {
    switch (type) {
    case ColumnType::Text:
    case ColumnType::Memo:
        return v.toString().isNull() ? QString(QLatin1String("")) : v.toString();
    case ColumnType::Integer:
        return v.toLongLong();
    case ColumnType::Money: {
        // rounded once, half to even, to the four places of the column, and bound as exact text
        const std::optional<Money> m = Money::fromVariant(v);
        return (m ? *m : Money()).toSqlValue();
    }
    case ColumnType::Date:
        return EmptyDate::toStored(v.toDate());
    case ColumnType::YesNo:
        return v.toBool() ? 1 : 0;
    case ColumnType::Blob:
        return v.toByteArray().isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray))
                                         : QVariant(v.toByteArray());
    }
    return v;
}

TableRow::TableRow(const TableDesc &desc)
    : m_desc(&desc), m_values(desc.count()), m_held(desc.count(), false) {}

bool TableRow::set(const QString &column, const QVariant &value) {
    const int i = m_desc->indexOf(column);
    if (i < 0) {
        qWarning("%s has no column %s", qPrintable(m_desc->table()), qPrintable(column));
        return false;
    }
    m_values[i] = TableDesc::rowValue(m_desc->column(i).type, value);
    m_held[i] = true;
    return true;
}

void TableRow::unset(const QString &column) {
    const int i = m_desc->indexOf(column);
    if (i >= 0) {
        m_values[i] = QVariant();
        m_held[i] = false;
    }
}

bool TableRow::holds(const QString &column) const {
    const int i = m_desc->indexOf(column);
    return i >= 0 && m_held.at(i);
}

QStringList TableRow::heldColumns() const {
    QStringList out;
    for (int i = 0; i < m_held.size(); ++i)
        if (m_held.at(i))
            out << m_desc->column(i).name;
    return out;
}

QVariantList TableRow::storedValues() const {
    QVariantList out;
    for (int i = 0; i < m_held.size(); ++i)
        if (m_held.at(i))
            out << TableDesc::storedValue(m_desc->column(i).type, m_values.at(i));
    return out;
}

QVariant TableRow::value(const QString &column) const {
    const int i = m_desc->indexOf(column);
    if (i < 0) {
        qWarning("%s has no column %s", qPrintable(m_desc->table()), qPrintable(column));
        return QVariant();
    }
    if (m_held.at(i))
        return m_values.at(i);
    return TableDesc::rowValue(m_desc->column(i).type, QVariant());
}

namespace {

bool runPart(QSqlQuery &q, const SqlPart &part, QString *error) {
    const Db::Result r = Db::run(q, part.sql, part.binds);
    if (!r.ok && error)
        *error = r.error.databaseText;
    return r.ok;
}

} // namespace

bool loadRow(const TableDesc &desc, const QVariant &key, TableRow *row, QString *error) {
    if (error)
        error->clear();
    QSqlQuery q;
    if (!runPart(q, desc.loadStatement(key), error) || !q.next())
        return false;
    *row = desc.rowFromRecord(q.record());
    return true;
}

QVariant insertRow(const TableRow &row, QString *error) {
    const SqlPart part = row.desc().insertStatement(row);
    const Db::Result r = Db::insert(part.sql, part.binds, row.desc().key());
    if (!r.ok) {
        if (error)
            *error = r.error.databaseText;
        return QVariant();
    }
    const QVariant id = r.lastInsertId;
    if (!id.isValid() && error)
        *error = QStringLiteral("数据库没有给出%1新记录的编号").arg(row.desc().table());
    return id;
}

bool updateRow(const TableRow &row, QString *error) {
    if (row.heldColumns().isEmpty())
        return true;
    QSqlQuery q;
    if (!runPart(q, row.desc().updateStatement(row), error))
        return false;
    if (q.numRowsAffected() != 1) {
        if (error)
            *error = QStringLiteral("%1中没有编号为%2的记录").arg(row.desc().table(), row.key().toString());
        return false;
    }
    return true;
}

namespace {

// True when two values of a column of this type are stored alike.
bool sameStored(ColumnType type, const QVariant &a, const QVariant &b) {
    const QVariant x = TableDesc::storedValue(type, TableDesc::rowValue(type, a));
    const QVariant y = TableDesc::storedValue(type, TableDesc::rowValue(type, b));
    switch (type) {
    case ColumnType::Integer:
    case ColumnType::YesNo:
        return x.toLongLong() == y.toLongLong();
    case ColumnType::Money:
        return Money::fromVariant(x) == Money::fromVariant(y); // both rounded to four places
    case ColumnType::Blob:
        return x.toByteArray() == y.toByteArray();
    default:
        return x.toString() == y.toString();
    }
}

UpdateOutcome refuse(UpdateOutcome outcome, const DbError &why, DbError *error) {
    Db::setLastError(why);
    if (error)
        *error = why;
    return outcome;
}

} // namespace

UpdateOutcome updateRowIfUnchanged(const TableRow &changes, const TableRow &asRead, DbError *error) {
    const TableDesc &desc = changes.desc();
    if (error)
        *error = DbError();
    Transaction t(Database::db());
    if (!t.active())
        return refuse(UpdateOutcome::Failed, t.error(), error);
    const QStringList compared = asRead.heldColumns();
    QList<QVariantList> rows;
    const QString sql = QStringLiteral("select %1 from %2 where %3 = ?%4")
                            .arg(compared.isEmpty() ? desc.key() : compared.join(QLatin1Char(',')),
                                 desc.table(), desc.key(), Database::dialect().lockRows());
    const Db::Result read = Db::readAll(sql, {changes.key()}, &rows);
    if (!read.ok)
        return refuse(UpdateOutcome::Failed, read.error, error);
    if (rows.isEmpty())
        return refuse(
            UpdateOutcome::Deleted,
            DbError::make(DbError::Vanished, QStringLiteral("这条记录在您读取之后已被其他用户删除。"), sql),
            error);
    for (int i = 0; i < compared.size(); ++i) {
        const int at = desc.indexOf(compared.at(i));
        if (!sameStored(desc.column(at).type, rows.first().at(i), asRead.value(compared.at(i))))
            return refuse(
                UpdateOutcome::Changed,
                DbError::make(DbError::Stale,
                              QStringLiteral("这条记录在您读取之后已被其他用户修改（%1）。")
                                  .arg(desc.caption(compared.at(i)).isEmpty() ? compared.at(i)
                                                                              : desc.caption(compared.at(i))),
                              sql),
                error);
    }
    QString why;
    if (!updateRow(changes, &why) || !t.commit()) {
        const DbError e = t.error().isError() ? t.error() : Db::lastError();
        return refuse(UpdateOutcome::Failed, e.isError() ? e : DbError::make(DbError::Other, why), error);
    }
    return UpdateOutcome::Updated;
}

qint64 saveRow(const TableRow &row, const TableRow &asRead) {
    if (!row.key().isValid()) {
        const QVariant key = insertRow(row);
        return key.isValid() ? key.toLongLong() : -1;
    }
    return updateRowIfUnchanged(row, asRead) == UpdateOutcome::Updated ? row.key().toLongLong() : -1;
}

TableRow rowFromValues(const TableDesc &desc, const QVariantMap &values) {
    TableRow row(desc);
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (it.key().compare(desc.key(), Qt::CaseInsensitive) == 0)
            row.setKey(it.value());
        else if (desc.contains(it.key()))
            row.set(desc.column(desc.indexOf(it.key())).name, it.value());
    }
    return row;
}
