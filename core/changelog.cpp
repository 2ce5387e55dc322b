/*
 * Writes the queued change entries to sys_ChangeLog in bulk, stamping each with the database time,
 * the current operator and the workstation's host name. A process-wide switch can turn writing
 * off; write then discards the queue and reports success.
 */
#include "changelog.h"

#include "bulkwriter.h"
#include "dbaccess.h"
#include "schema.h"
#include "session.h"

#include <QSysInfo>

QString workstationName() {
    // Read once on the first call and kept for the process.
    static const QString name = QSysInfo::machineHostName();
    return name;
}

namespace {
bool g_writing = true;
}

void ChangeLog::setWriting(bool on) {
    g_writing = on;
}

bool ChangeLog::writing() {
    return g_writing;
}

bool ChangeLog::write(DbError *error) {
    if (!g_writing)
        m_entries.clear();
    if (m_entries.isEmpty())
        return true;
    // one reading of the database's clock for the whole change
    const Db::Lookup now = Db::now();
    if (now.failed()) {
        if (error)
            *error = now.error;
        return false;
    }
    const QString time = now.value.toString();
    const Session &s = session();
    const TableDesc &desc = Schema::table(QStringLiteral("sys_ChangeLog"));
    const QStringList varying{QStringLiteral("F_RecKey"), QStringLiteral("F_RecName"),
                              QStringLiteral("F_Field"), QStringLiteral("F_Old"), QStringLiteral("F_New")};
    // each run of entries of one kind, table and month goes in with those bound once
    for (qsizetype at = 0; at < m_entries.size();) {
        // A run is made only of consecutive entries. Entries are not sorted, so each change of
        // kind, table or month starts a new writer and a new statement.
        const ChangeEntry &first = m_entries.at(at);
        // The seven shared columns are fixed values of the writer, so only the five varying
        // columns are queued per entry.
        BulkWriter writer(QStringLiteral("sys_ChangeLog"), varying, desc,
                          {{QStringLiteral("F_Time"), time},
                           {QStringLiteral("F_OperCode"), s.CurOperCode},
                           {QStringLiteral("F_OperName"), s.CurOperName},
                           {QStringLiteral("F_Host"), workstationName()},
                           {QStringLiteral("F_Kind"), first.kind},
                           {QStringLiteral("F_Table"), first.table},
                           {QStringLiteral("F_Month"), first.month}});
        for (; at < m_entries.size(); ++at) {
            const ChangeEntry &e = m_entries.at(at);
            if (e.kind != first.kind || e.table != first.table || e.month != first.month)
                break;
            // A failed add or flush returns with the queue kept; the queue is cleared only after
            // every run is written.
            if (!writer.add({e.key, e.name, e.field, e.oldValue, e.newValue}, error))
                return false;
        }
        if (!writer.flush(error))
            return false;
    }
    m_entries.clear();
    return true;
}
