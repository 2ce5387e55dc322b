#pragma once
#include "database.h"

#include <QStringList>
#include <functional>

// Moves a company from the embedded file to a database server: every table of the open SQLite
// database is copied into an empty PostgreSQL database in one transaction, then the row counts
// and the sums of every money column are compared on both sides.
namespace DbCopy {

struct Outcome {
    bool ok = false;
    bool cancelled = false;
    QString message;      // what went wrong, in Chinese; empty on success
    QStringList tables;   // the tables copied
    qint64 rows = 0;      // rows copied in all
    QStringList mismatch; // "table: what differs" for every difference found afterwards
};

// Told the rows done and the rows in all after each batch; returns false to cancel.
using Progress = std::function<bool(qint64 done, qint64 total)>;

// Copies the program's open SQLite database into the empty database target. A target that
// holds any table is refused; a failure or a cancel leaves it as empty as it was.
Outcome copyToServer(const Database::ServerSettings &target, const Progress &progress = {});

} // namespace DbCopy
