#include "changelog.h"

#include "bulkwriter.h"
#include "database.h"
#include "dbaccess.h"
#include "schema.h"
#include "session.h"
#include "sqldialect.h"

#include <QSysInfo>

QString workstationName() {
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
    const Db::Lookup now = Db::lookup(QStringLiteral("select %1").arg(Database::dialect().now()));
    if (now.failed()) {
        if (error)
            *error = now.error;
        return false;
    }
    const QString time = now.value.toString();
    const Session &s = session();
    BulkWriter writer(QStringLiteral("sys_ChangeLog"),
                      {QStringLiteral("F_Time"), QStringLiteral("F_OperCode"), QStringLiteral("F_OperName"),
                       QStringLiteral("F_Host"), QStringLiteral("F_Kind"), QStringLiteral("F_Table"),
                       QStringLiteral("F_RecKey"), QStringLiteral("F_RecName"), QStringLiteral("F_Month"),
                       QStringLiteral("F_Field"), QStringLiteral("F_Old"), QStringLiteral("F_New")},
                      Schema::table(QStringLiteral("sys_ChangeLog")));
    for (const ChangeEntry &e : std::as_const(m_entries))
        if (!writer.add({time, s.CurOperCode, s.CurOperName, workstationName(), e.kind, e.table, e.key,
                         e.name, e.month, e.field, e.oldValue, e.newValue},
                        error))
            return false;
    if (!writer.flush(error))
        return false;
    m_entries.clear();
    return true;
}
