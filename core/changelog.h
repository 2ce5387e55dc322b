#pragma once
#include "dberror.h"

#include <QList>
#include <QString>

// The change log (变更记录): every change to pay is kept with who made it, when (the database's
// clock), from which workstation, the record it changed and its old and new value. Entries are
// written in the same transaction as the change they record, so that there is never a change
// without its entry nor an entry without its change; they are never changed afterwards.

// One change.
struct ChangeEntry {
    QString kind;  // what was done: 修改, 批量修改, 重新计算 …
    QString table; // the table changed
    QString key;   // the record's key
    QString name;  // the record as a clerk names it: "E1 张三", a month's title
    QString month; // the month key the change belongs to, where there is one
    QString field; // the field or fields changed, as the clerk sees them
    QString oldValue, newValue;
};

// The entries of one change, written together.
class ChangeLog {
public:
    void add(ChangeEntry entry) { m_entries.append(std::move(entry)); }
    int size() const { return int(m_entries.size()); }
    const QList<ChangeEntry> &entries() const { return m_entries; }
    // Writes the entries within the caller's transaction, stamped with the logged-in operator, this
    // workstation's host name and the database's clock; true when there was nothing to write.
    // False with *error when the database refuses (the caller rolls its change back).
    bool write(DbError *error);

    // Whether write() writes. Only the benchmarks turn it off, to measure the same work without
    // its log; the program never does.
    static void setWriting(bool on);
    static bool writing();

private:
    QList<ChangeEntry> m_entries;
};

// The name this workstation is known by in the log.
QString workstationName();
