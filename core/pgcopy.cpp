#include "pgcopy.h"

#include <QLocale>
#include <QSqlDriver>
#include <libpq-fe.h>

namespace {

// Sent to the server in pieces of about this size.
constexpr int kChunk = 1 << 18;

PGconn *connectionOf(QSqlDatabase &db) {
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    // the driver declares its handle as the struct behind PGconn
    if (db.driverName() != QLatin1String("QPSQL") || !handle.isValid() ||
        (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn *const *>(handle.constData());
}

// Text as COPY's text format reads it: backslash, tab, line feed and carriage return escaped.
void appendEscaped(QByteArray &out, const QByteArray &text) {
    for (const char c : text) {
        switch (c) {
        case '\\':
            out.append("\\\\");
            break;
        case '\t':
            out.append("\\t");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        default:
            out.append(c);
        }
    }
}

} // namespace

PgCopyIn::PgCopyIn(QSqlDatabase db) : m_db(db) {}

PgCopyIn::~PgCopyIn() {
    abort();
}

bool PgCopyIn::fail(const QString &what) {
    PGconn *conn = static_cast<PGconn *>(m_conn);
    const QString server = conn ? QString::fromUtf8(PQerrorMessage(conn)).trimmed() : QString();
    m_error = server.isEmpty() ? what : QStringLiteral("%1：%2").arg(what, server);
    return false;
}

bool PgCopyIn::begin(const QString &table, const QStringList &columns) {
    m_error.clear();
    m_buffer.clear();
    m_inRow = false;
    m_conn = connectionOf(m_db);
    if (!m_conn)
        return fail(QStringLiteral("该连接不是 PostgreSQL 数据库连接"));
    PGconn *conn = static_cast<PGconn *>(m_conn);
    // names are the schema's own: letters, digits and '_'
    const QByteArray sql =
        QStringLiteral("copy %1 (%2) from stdin").arg(table, columns.join(QLatin1Char(','))).toUtf8();
    PGresult *r = PQexec(conn, sql.constData());
    const bool ok = PQresultStatus(r) == PGRES_COPY_IN;
    if (!ok)
        m_error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    PQclear(r);
    if (!ok) {
        // a refused COPY may leave results behind
        while (PGresult *rest = PQgetResult(conn))
            PQclear(rest);
        return false;
    }
    m_copying = true;
    return true;
}

void PgCopyIn::add(const QVariant &value) {
    if (m_inRow)
        m_buffer.append('\t');
    m_inRow = true;
    if (value.isNull()) {
        m_buffer.append("\\N");
        return;
    }
    switch (value.typeId()) {
    case QMetaType::QByteArray: {
        // bytea's hex form, its backslash escaped for COPY
        m_buffer.append("\\\\x");
        m_buffer.append(value.toByteArray().toHex());
        break;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        m_buffer.append(QByteArray::number(value.toDouble(), 'g', QLocale::FloatingPointShortest));
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        m_buffer.append(QByteArray::number(value.toLongLong()));
        break;
    case QMetaType::Bool:
        m_buffer.append(value.toBool() ? '1' : '0');
        break;
    default:
        appendEscaped(m_buffer, value.toString().toUtf8());
    }
}

bool PgCopyIn::endRow() {
    m_buffer.append('\n');
    m_inRow = false;
    return m_buffer.size() < kChunk || send();
}

bool PgCopyIn::send() {
    if (m_buffer.isEmpty())
        return true;
    PGconn *conn = static_cast<PGconn *>(m_conn);
    if (PQputCopyData(conn, m_buffer.constData(), int(m_buffer.size())) != 1)
        return fail(QStringLiteral("无法向服务器发送数据"));
    m_buffer.clear();
    return true;
}

bool PgCopyIn::finish() {
    if (!m_copying)
        return false;
    bool ok = send();
    PGconn *conn = static_cast<PGconn *>(m_conn);
    m_copying = false;
    if (PQputCopyEnd(conn, ok ? nullptr : "abandoned") != 1)
        ok = fail(QStringLiteral("无法结束复制"));
    while (PGresult *r = PQgetResult(conn)) {
        if (PQresultStatus(r) != PGRES_COMMAND_OK && ok) {
            m_error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
            ok = false;
        }
        PQclear(r);
    }
    return ok;
}

void PgCopyIn::abort() {
    if (!m_copying)
        return;
    m_copying = false;
    PGconn *conn = static_cast<PGconn *>(m_conn);
    PQputCopyEnd(conn, "abandoned");
    while (PGresult *r = PQgetResult(conn))
        PQclear(r);
    m_buffer.clear();
}
