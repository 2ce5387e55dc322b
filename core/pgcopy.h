#pragma once
#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

// Rows written into a table of a PostgreSQL connection through the server's COPY protocol (text
// format), on the connection's own session, so inside the transaction it has open. Far faster
// than inserts for a great many rows; used where a whole company is moved to a server.
//
//     PgCopyIn copy(db);
//     if (!copy.begin("t_employee", columns)) ... copy.error()
//     copy.add(value) per column, copy.endRow() per row ... copy.finish()
class PgCopyIn {
public:
    explicit PgCopyIn(QSqlDatabase db);
    ~PgCopyIn();
    PgCopyIn(const PgCopyIn &) = delete;
    PgCopyIn &operator=(const PgCopyIn &) = delete;

    // Starts "COPY table (columns) FROM STDIN"; false with error() when the connection is no
    // PostgreSQL one or the server refuses.
    bool begin(const QString &table, const QStringList &columns);
    // The next value of the row: null as NULL, byte arrays as bytea, numbers in the shortest
    // form that reads back as the same value, everything else as its text.
    void add(const QVariant &value);
    // Ends the row; false with error() when the server refused a part sent so far.
    bool endRow();
    // Sends the rest and ends the COPY; false with error() when the server refused a row (the
    // transaction is then aborted and must be rolled back).
    bool finish();
    // Ends an unfinished COPY with an error, so that nothing of it is kept.
    void abort();

    QString error() const { return m_error; }

private:
    bool send();
    bool fail(const QString &what);

    QSqlDatabase m_db;
    void *m_conn = nullptr; // the driver's PGconn
    QByteArray m_buffer;
    bool m_inRow = false; // a value of the row was added already (the next one takes a tab)
    bool m_copying = false;
    QString m_error;
};
