/*
 * Builds a made-up company inside an SQLite payroll file, or adds records to one already there,
 * and reports counts in a GenStats. generateCompany checks the options, then Generator::run opens
 * the file and records the largest F_ID of each table it writes. It then reuses the file's
 * employees or builds departments and employees, loads or builds processes and work types, and
 * reads wage items. Next it writes piece-rate, time-rate and deduction/allowance rows through
 * ChunkWriter, which commits every rowsPerCommit rows. Every random value comes from one Dice
 * seeded from the options, taken in a fixed order. On failure, rows above the recorded F_IDs are
 * deleted, or a file this run created is removed.
 */
#include "generator.h"

#include "personnel/bankcard.h"

#include "core/database.h"
#include "core/emptydate.h"
#include "core/money.h"
#include "core/tabledesc.h"
#include "core/transaction.h"
#include "personnel/personneltables.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <vector>

namespace {

// A generated amount as a money column stores it: rounded to four places, half to even, on its
// shortest decimal text.
double storedAmount(double value) {
    // Every price and total bound below passes through here before binding, so the number written
    // is already the rounded value the column keeps rather than a double carrying extra binary
    // digits.
    return Money::fromVariant(value).value_or(Money()).toString(4).toDouble();
}

// Day text for every date column written below; built once and reused for each record.
const QString kDateFormat = QLatin1String(EmptyDate::kFormat);

// Text columns hold '' rather than no value; a null QString would be bound as NULL.
QString text(const QString &s) {
    return s.isNull() ? QStringLiteral("") : s;
}

// Draws from one seeded engine with fixed arithmetic (no library distributions), so one seed gives
// one company whatever standard library the program is built with.
class Dice {
public:
    // Every draw in the generator goes through this one engine, so adding, removing or reordering
    // any draw shifts every later value for the same seed.
    explicit Dice(quint32 seed) : m_engine(seed) {}
    // A whole number from lo to hi, both included.
    int between(int lo, int hi) {
        // Computed in 64 bits so a full int range cannot overflow; when hi is lo - 1 the span is
        // zero and lo comes back.
        const quint64 span = quint64(qint64(hi) - qint64(lo) + 1);
        // Scales a 32-bit draw onto the span by multiply-and-shift. For lo 0, hi 9, span 10: a
        // draw of 2^31 gives (2^31 * 10) >> 32 = 5, and the largest draw 2^32 - 1 gives 9.
        return int(qint64(lo) + qint64((quint64(quint32(m_engine())) * span) >> 32));
    }
    // The draw divided by 2^32, so the result is from 0 up to but never reaching 1.
    double unit() { return quint32(m_engine()) / 4294967296.0; }
    // True with probability p: chance(0) is never true, chance(1) always.
    bool chance(double p) { return unit() < p; }
    // The list must not be empty: an empty one makes between(0, -1) return 0 and at(0) has nothing
    // to give.
    const QString &pick(const QStringList &list) { return list.at(between(0, int(list.size()) - 1)); }
    QDate dateBetween(const QDate &from, const QDate &to) {
        // Returns from without drawing when the range is empty or reversed, so such a case takes
        // one draw fewer than a normal one.
        if (to <= from)
            return from;
        // Both ends are included: from and to one day apart gives either day.
        return from.addDays(between(0, int(from.daysTo(to))));
    }
    // Each character takes its own draw from 0 to 9, so leading zeros are possible and the length
    // is always count.
    QString digits(int count) {
        QString s;
        s.reserve(count);
        for (int i = 0; i < count; ++i)
            s += QChar(u'0' + between(0, 9));
        return s;
    }

private:
    // The Mersenne Twister's output sequence is fixed by the C++ standard, unlike the library's
    // distributions, which is why Dice does its own scaling.
    std::mt19937 m_engine;
};

// Inserts rows through one prepared statement, committing every rowsPerCommit rows.
class ChunkWriter {
public:
    // The counter is shared: every writer made by Generator::writer adds into the same GenStats
    // field.
    ChunkWriter(QSqlDatabase db, int rowsPerCommit, qint64 *counter)
        : m_db(db), m_query(db), m_rowsPerCommit(rowsPerCommit), m_counter(counter) {}

    // Must come before the first row(); the first transaction opens only after the statement
    // prepares, so a bad statement leaves no transaction behind.
    bool prepare(const QString &sql, QString *error) {
        if (!m_query.prepare(sql))
            return fail(error, m_query.lastError().text());
        m_tx.emplace(m_db);
        if (!m_tx->active())
            return fail(error, m_db.lastError().text());
        return true;
    }
    // Callers bind this row's values on the returned query and then call row(); values from the
    // previous row stay bound unless overwritten.
    QSqlQuery &query() { return m_query; }
    // Runs the statement with the values bound since the last row.
    bool row(QString *error) {
        // The counter rises only after a successful exec, so it counts rows actually inserted.
        if (!m_query.exec())
            return fail(error, m_query.lastError().text());
        ++*m_counter;
        // With rowsPerCommit 1000 and 2500 rows, commits happen after rows 1000 and 2000, and
        // finish() commits the last 500.
        if (++m_pending >= m_rowsPerCommit) {
            if (!m_tx->commit())
                return fail(error, m_db.lastError().text());
            m_pending = 0;
            // A fresh transaction is opened at once so the next row() again runs inside one.
            m_tx.emplace(m_db);
            if (!m_tx->active())
                return fail(error, m_db.lastError().text());
        }
        return true;
    }
    // Releases the prepared statement before the last commit; m_tx is empty after this, so a
    // second finish() commits nothing.
    bool finish(QString *error) {
        m_query.finish();
        if (m_tx && !m_tx->commit())
            return fail(error, m_db.lastError().text());
        m_tx.reset();
        return true;
    }

private:
    // Copies the database's message into error when one was given; always returns false so callers
    // can return it directly.
    static bool fail(QString *error, const QString &text) {
        if (error)
            *error = text;
        return false;
    }
    QSqlDatabase m_db;
    QSqlQuery m_query;
    // Held in an optional so a committed transaction can be replaced in place by emplace and
    // dropped by reset.
    std::optional<Transaction> m_tx;
    // Taken from GenOptions, which checkGenOptions requires to be at least 1.
    int m_rowsPerCommit;
    int m_pending = 0;
    // Points at GenStats::rowsWritten; the GenStats must outlive the writer.
    qint64 *m_counter;
};

// A department employees can belong to; the index of a Dept in Generator::m_depts is what
// Employee::deptIndex holds.
struct Dept {
    QString name;
    // The t_treecode row id of a department this run inserted; departments taken from existing
    // employees keep 0.
    int treeId = 0;
};

// One employee as the record writers need it, either read from t_employee or made by
// buildEmployees.
struct Employee {
    QString code;
    QString name;
    QString dept;
    // Index into Generator::m_depts; it also selects the department's order number and, for piece
    // work, its main product.
    int deptIndex = 0;
    // When unknown in the file, an early fixed date is used so the employee counts as working from
    // the first day of the period.
    QDate begin;
    QDate left; // invalid while in service
};

// One process (a step of a product) that piece-rate records can be booked against.
struct Process {
    // The wg_WorkingProduct F_ID, written as F_gxID in each piece-rate record.
    int id = 0;
    // gxCode is a two-digit product number followed by a two-digit step number when the process is
    // built here, e.g. product 3 step 5 gives "0305".
    QString gxCode, name, goodName, type, guige, unit;
    double price = 0;
};

// An hourly or daily pay rate; unit decides how writeTimeRecords draws the amount.
struct WorkType {
    QString name, unit;
    double price = 0;
};

// code is kept lower-cased so it can be compared with the fixed f_gz codes in loadWageItems.
struct WageItem {
    QString code, name;
};

// A product and its ordered process steps; each step becomes one wg_WorkingProduct row.
struct ProductModel {
    const char16_t *name;
    const char16_t *type;
    const char16_t *unit;
    const char16_t *guige;
    // Step order sets the step number in gxCode, starting at 1.
    QStringList steps;
};

// Built once on first call and kept for the program's life; the order of models sets the product
// numbers 1 to 10.
const std::vector<ProductModel> &productModels() {
    static const std::vector<ProductModel> list = {
        {u"男式衬衫",
         u"服装",
         u"件",
         u"M-XL",
         {QStringLiteral("裁剪"), QStringLiteral("缝领"), QStringLiteral("上袖"), QStringLiteral("锁边"),
          QStringLiteral("钉扣"), QStringLiteral("整烫"), QStringLiteral("质检"), QStringLiteral("包装")}},
        {u"女式连衣裙",
         u"服装",
         u"件",
         u"S-L",
         {QStringLiteral("裁剪"), QStringLiteral("拼缝"), QStringLiteral("上拉链"), QStringLiteral("锁边"),
          QStringLiteral("整烫"), QStringLiteral("质检"), QStringLiteral("包装")}},
        {u"休闲裤",
         u"服装",
         u"条",
         u"28-36",
         {QStringLiteral("裁剪"), QStringLiteral("拼缝"), QStringLiteral("上腰"), QStringLiteral("锁边"),
          QStringLiteral("钉扣"), QStringLiteral("整烫"), QStringLiteral("包装")}},
        {u"运动鞋",
         u"鞋类",
         u"双",
         u"38-44",
         {QStringLiteral("下料"), QStringLiteral("针车"), QStringLiteral("成型"), QStringLiteral("上胶"),
          QStringLiteral("贴底"), QStringLiteral("质检"), QStringLiteral("包装")}},
        {u"皮鞋",
         u"鞋类",
         u"双",
         u"38-44",
         {QStringLiteral("下料"), QStringLiteral("片皮"), QStringLiteral("针车"), QStringLiteral("绷楦"),
          QStringLiteral("贴底"), QStringLiteral("包装")}},
        {u"双肩包",
         u"箱包",
         u"个",
         u"标准",
         {QStringLiteral("裁片"), QStringLiteral("车缝"), QStringLiteral("上拉链"), QStringLiteral("装配"),
          QStringLiteral("质检"), QStringLiteral("包装")}},
        {u"拉杆箱",
         u"箱包",
         u"个",
         u"20寸",
         {QStringLiteral("开料"), QStringLiteral("压模"), QStringLiteral("装轮"), QStringLiteral("装拉杆"),
          QStringLiteral("内衬"), QStringLiteral("包装")}},
        {u"电源适配器",
         u"电子",
         u"只",
         u"12V2A",
         {QStringLiteral("插件"), QStringLiteral("焊接"), QStringLiteral("组装"), QStringLiteral("老化测试"),
          QStringLiteral("质检"), QStringLiteral("包装")}},
        {u"LED台灯",
         u"电子",
         u"台",
         u"5W",
         {QStringLiteral("贴片"), QStringLiteral("焊接"), QStringLiteral("装灯罩"), QStringLiteral("组装"),
          QStringLiteral("测试"), QStringLiteral("包装")}},
        {u"蓝牙耳机",
         u"电子",
         u"副",
         u"标准",
         {QStringLiteral("贴片"), QStringLiteral("焊接"), QStringLiteral("装壳"), QStringLiteral("测试"),
          QStringLiteral("包装")}},
    };
    return list;
}

// Spells 0 to 99 from the digit characters in d (indexed 0 to 9) and the ten character: below 10
// one digit, 10 to 19 the ten character plus a nonzero unit, and from 20 the tens digit, the ten
// character and a nonzero unit, so 23 gives d[2], ten, d[3]. Team numbers passed in never exceed
// 30.
QString chineseNumber(int n) {
    static const QString d = QStringLiteral("零一二三四五六七八九");
    if (n < 10)
        return d.mid(n, 1);
    if (n < 20)
        return QStringLiteral("十") + (n % 10 ? d.mid(n % 10, 1) : QString());
    return d.mid(n / 10, 1) + QStringLiteral("十") + (n % 10 ? d.mid(n % 10, 1) : QString());
}

// The check character of an 18-character identity card number.
QChar idCheckChar(const QString &first17) {
    // One weight for each of the first 17 characters; these must all be decimal digits.
    static const int weights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    static const char checks[] = "10X98765432";
    // Weighted sum of the digits; the remainder mod 11 (0 to 10) indexes the 11-character check
    // table.
    int sum = 0;
    for (int i = 0; i < 17; ++i)
        sum += first17.at(i).digitValue() * weights[i];
    return QLatin1Char(checks[sum % 11]);
}

// Holds the state of one generation run: the open database, the employees, departments, processes,
// work types and wage items that later steps read, and the statistics being filled. run() is the
// only entry point and calls the steps in the order they depend on one another.
class Generator {
public:
    // The period runs from the first day of the start month for the given number of months, e.g.
    // 12 months from a month's first day ends just before the same day a year on.
    Generator(const GenOptions &options, GenStats &stats)
        : m_opt(options), m_stats(stats), m_dice(options.seed), m_start(options.start),
          m_end(options.start.addMonths(options.months)) {}

    // Returns false with error filled on any failure, after undoing what this run wrote.
    bool run(QString *error);

private:
    // Same contract as ChunkWriter::fail: fills error when given and always returns false.
    bool fail(QString *error, const QString &text) {
        if (error)
            *error = text;
        return false;
    }
    // Progress messages go to the caller's callback only when one was set.
    void tell(const QString &text) {
        if (m_opt.progress)
            m_opt.progress(text);
    }
    // Each step gets its own writer sharing the connection, the commit size and the row counter.
    ChunkWriter writer() { return ChunkWriter(m_db, m_opt.rowsPerCommit, &m_stats.rowsWritten); }
    QStringList codeNames(const QString &kind);
    bool lastIds(QString *error);
    void undo();

    bool loadEmployees(QString *error);
    bool buildDepartments(QString *error);
    bool buildEmployees(QString *error);
    bool loadOrBuildProcesses(QString *error);
    bool loadOrBuildWorkTypes(QString *error);
    bool loadWageItems(QString *error);
    bool writePieceRecords(QString *error);
    bool writeTimeRecords(QString *error);
    bool writeEnterOut(QString *error);

    // The production order number of each department on date: prefix, date, department number.
    std::vector<QString> orderNumbers(const QString &prefix, const QDate &date) const {
        // Each day gets one number per department: prefix, date as yyyyMMdd, a dash, and the
        // department's one-based index padded to three digits, so index 0 gives "...-001" and
        // index 11 gives "...-012".
        const QString head = prefix + date.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('-');
        std::vector<QString> out;
        for (size_t d = 0; d < m_depts.size(); ++d)
            out.push_back(head + QStringLiteral("%1").arg(d + 1, 3, 10, QLatin1Char('0')));
        return out;
    }
    // First and last (exclusive) day index of the period on which the employee works.
    std::pair<int, int> workSpan(const Employee &e) const {
        // The result is a half-open range of day indexes: first from the hire day, last from the
        // leaving day or the period's end, both clamped to the period. In a 90-day period an
        // employee hired before it and leaving on day 40 works days 0 to 39; one hired after it
        // ends gets first beyond last and works no day.
        const int days = int(m_start.daysTo(m_end));
        const int first = std::max(0, int(m_start.daysTo(e.begin)));
        int last = e.left.isValid() ? int(m_start.daysTo(e.left)) : days;
        last = std::min(days, last);
        return {first, last};
    }

    // A reference: the options must outlive the generator, as they do in generateCompany.
    const GenOptions &m_opt;
    // Written by every step as it goes, so a failing run still leaves the counts reached so far.
    GenStats &m_stats;
    // The single source of randomness; see Dice.
    Dice m_dice;
    QDate m_start, m_end; // the period: m_start <= day < m_end
    QSqlDatabase m_db;
    // Filled by lastIds before anything is written; undo deletes everything above these values.
    std::map<QString, qint64> m_lastIds; // table -> greatest F_ID before this run

    std::vector<Dept> m_depts; // workshop teams first, offices from m_officeStart on
    // First index in m_depts that is an office; set only by buildDepartments and used only by
    // buildEmployees.
    int m_officeStart = 0;
    // Order here is the order records are written for each day or month.
    std::vector<Employee> m_employees;
    // Only processes in use: built ones that were marked stopped are left out.
    std::vector<Process> m_processes;
    std::vector<WorkType> m_workTypes;
    // Filled by loadWageItems; an empty list means writeEnterOut books no entry of that kind.
    std::vector<WageItem> m_deductionItems, m_allowanceItems;
};

// Every table this run may insert into, and so every table undo clears; tables that are only read
// are not in it.
const QStringList &touchedTables() {
    static const QStringList list = {QStringLiteral("t_treecode"),        QStringLiteral("t_code"),
                                     QStringLiteral("t_employee"),        QStringLiteral("wg_WorkingProduct"),
                                     QStringLiteral("T_GZtype"),          QStringLiteral("wg_ShengChanRec"),
                                     QStringLiteral("wg_ShengChanJSrec"), QStringLiteral("wg_EnterOut")};
    return list;
}

// Records the largest F_ID of each table before any insert; coalesce turns an empty table into 0,
// so undo then deletes all of its rows.
bool Generator::lastIds(QString *error) {
    QSqlQuery q(m_db);
    for (const QString &table : touchedTables()) {
        // table names are fixed identifiers of ours, never values
        if (!q.exec(QStringLiteral("select coalesce(max(F_ID), 0) from ") + table) || !q.next())
            return fail(error, q.lastError().text());
        // Stored as 64-bit so large id values are kept as they are.
        m_lastIds[table] = q.value(0).toLongLong();
    }
    return true;
}

// Deletes, in one transaction, every row whose F_ID is above the value lastIds recorded, table by
// table.
void Generator::undo() {
    QSqlQuery q(m_db);
    Transaction t(m_db);
    for (const auto &[table, id] : m_lastIds) {
        q.prepare(QStringLiteral("delete from ") + table + QStringLiteral(" where F_ID > ?"));
        q.addBindValue(id);
        // Errors are not checked here; undo runs only after a step has already failed, and that
        // step's message is what run reports.
        q.exec();
    }
    t.commit();
}

// Names of one kind of t_code entry in F_ID order, skipping empty names; a failing query gives an
// empty list rather than an error.
QStringList Generator::codeNames(const QString &kind) {
    QStringList out;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("select F_Name from t_code where F_type = ? and F_Name <> '' order by F_ID"));
    q.addBindValue(kind);
    if (q.exec())
        while (q.next())
            out << q.value(0).toString();
    return out;
}

bool Generator::run(QString *error) {
    // Checked before opening, since opening may create the file; this decides later whether a
    // failure deletes rows or deletes the file.
    const bool existed = QFileInfo::exists(m_opt.dbPath);
    const Database::OpenStatus st = Database::open(m_opt.dbPath, true);
    if (!st.ok())
        return fail(error, st.message);
    // Every query in the run goes through this one connection.
    m_db = Database::db();
    // Clears this object's handle first so no copy of the connection is held while it closes, then
    // deletes the file.
    auto removeNewFile = [&] {
        m_db = QSqlDatabase();
        Database::close();
        QFile::remove(m_opt.dbPath);
    };
    // A failure here comes before any write, so an existing file needs no undo.
    if (!lastIds(error)) {
        if (!existed)
            removeNewFile();
        return false;
    }
    // A large page cache keeps the record indexes in memory; a file made by this run need not reach
    // the disk before each chunk's commit returns (a file that was there keeps its safety). Both
    // settings are put back at the end.
    QVariant cacheSize, synchronous;
    {
        QSqlQuery pragma(m_db);
        // Old values are read first so restorePragmas can put them back; a value that cannot be
        // read stays invalid and is then left alone.
        if (pragma.exec(QStringLiteral("PRAGMA cache_size")) && pragma.next())
            cacheSize = pragma.value(0);
        if (pragma.exec(QStringLiteral("PRAGMA synchronous")) && pragma.next())
            synchronous = pragma.value(0);
        pragma.finish();
        // A negative SQLite cache_size is in kibibytes, so this asks for 131072 KiB, that is 128
        // MiB.
        pragma.exec(QStringLiteral("PRAGMA cache_size = -131072"));
        // Only a file this run created skips syncing; a failure there deletes the whole file
        // anyway.
        if (!existed)
            pragma.exec(QStringLiteral("PRAGMA synchronous = OFF"));
    }
    // Runs whether the steps succeed or fail, before undo, so the rollback runs under the file's
    // own settings.
    auto restorePragmas = [&] {
        QSqlQuery r(m_db);
        if (cacheSize.isValid())
            r.exec(QStringLiteral("PRAGMA cache_size = %1").arg(cacheSize.toLongLong()));
        if (synchronous.isValid())
            r.exec(QStringLiteral("PRAGMA synchronous = %1").arg(synchronous.toInt()));
    };
    // Order matters: departments and employees must exist before records; processes and work types
    // before piece and time records; wage items before writeEnterOut. The && chain stops at the
    // first failing step.
    auto steps = [&]() {
        if (!loadEmployees(error))
            return false;
        // Departments and employees are built only when the file has no employee with a code, so
        // an existing company is extended with records and never given new staff.
        if (m_employees.empty() && (!buildDepartments(error) || !buildEmployees(error)))
            return false;
        return loadOrBuildProcesses(error) && loadOrBuildWorkTypes(error) && loadWageItems(error) &&
               writePieceRecords(error) && writeTimeRecords(error) && writeEnterOut(error);
    };
    const bool ok = steps();
    // Settings are put back before either result is returned.
    restorePragmas();
    if (ok)
        return true;
    // An existing file keeps its earlier rows and loses only the new ones; a new file is removed
    // entirely.
    if (existed)
        undo();
    else
        removeNewFile();
    return false;
}

// Reads employees with a code in F_ID order and derives the departments from their F_dept text,
// one Dept per distinct name in first-seen order, each with treeId 0.
bool Generator::loadEmployees(QString *error) {
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.exec(
            QStringLiteral("select F_code, F_name, F_dept, F_beginDate, F_useFlag, F_LZdate from t_employee "
                           "where F_code <> '' order by F_ID")))
        return fail(error, q.lastError().text());
    QHash<QString, int> deptIndex;
    while (q.next()) {
        Employee e;
        e.code = text(q.value(0).toString());
        e.name = text(q.value(1).toString());
        e.dept = text(q.value(2).toString());
        // EmptyDate turns stored text into a date; text it cannot read gives a null date, handled
        // just below.
        e.begin = EmptyDate::fromStored(q.value(3).toString());
        if (e.begin.isNull())
            e.begin = QDate(1900, 1, 1);
        // A nonzero F_useFlag marks someone who has left; only then is F_LZdate read.
        if (q.value(4).toInt() != 0) {
            e.left = EmptyDate::fromStored(q.value(5).toString());
            if (e.left.isNull())
                e.left = QDate(1900, 1, 1); // left at an unknown date: no work in the period
            ++m_stats.leavers;
        }
        // Two employees with the same department text share one index, so piece work and order
        // numbers follow the text, not any tree node.
        auto it = deptIndex.find(e.dept);
        if (it == deptIndex.end()) {
            it = deptIndex.insert(e.dept, int(m_depts.size()));
            m_depts.push_back(Dept{e.dept, 0});
        }
        e.deptIndex = it.value();
        m_employees.push_back(e);
    }
    // With no employee found the statistics stay at zero and run goes on to build a company.
    if (!m_employees.empty()) {
        m_stats.reusedCompany = true;
        m_stats.employees = int(m_employees.size());
        m_stats.departments = int(m_depts.size());
        tell(QStringLiteral("employees: %1 found in the file (%2 left), in %3 departments")
                 .arg(m_stats.employees)
                 .arg(m_stats.leavers)
                 .arg(m_stats.departments));
    }
    return true;
}

// Adds a department tree (four workshops with numbered teams under each, then three offices) and a
// dept entry in the code dictionary for each new name. Teams and offices become m_depts entries;
// workshops are only tree nodes.
bool Generator::buildDepartments(QString *error) {
    // Top-level codes continue after the file's own department tree.
    QSqlQuery q(m_db);
    // base is the largest three-digit top-level code already used for departments; new codes
    // continue after it, e.g. existing "001" and "002005" give base 2, so workshops become 003 to
    // 006 and offices 007 to 009.
    int base = 0;
    if (!q.exec(QStringLiteral("select F_code from t_treecode where F_flag = 'dept'")))
        return fail(error, q.lastError().text());
    while (q.next()) {
        const QString code = q.value(0).toString();
        if (code.size() >= 3)
            base = std::max(base, code.left(3).toInt());
    }
    q.finish();

    const QStringList workshops = {QStringLiteral("一车间"), QStringLiteral("二车间"),
                                   QStringLiteral("三车间"), QStringLiteral("包装车间")};
    const QStringList offices = {QStringLiteral("仓库"), QStringLiteral("办公室"), QStringLiteral("财务部")};
    // About nine in ten employees go to workshops and a team is sized near 150, rounded up, within
    // 1 to 30 per workshop. With 1000 employees: 900 / 4 = 225, and (225 + 149) / 150 = 2 teams
    // per workshop; with 100000 it reaches 30.
    const int teams = std::clamp((m_opt.employees * 9 / 10 / int(workshops.size()) + 149) / 150, 1, 30);
    // Top-level codes have three digits, so base plus the seven new codes must stay within 999.
    if (base + workshops.size() + offices.size() > 999)
        return fail(error, QStringLiteral("the department tree has no free top-level code left"));

    // Dictionary names already present are not inserted again; names added in this run join the
    // set too.
    QSet<QString> known;
    for (const QString &n : codeNames(QStringLiteral("dept")))
        known.insert(n);

    ChunkWriter tree = writer();
    if (!tree.prepare(QStringLiteral("insert into t_treecode (F_code, F_name, F_likecode, F_flag) "
                                     "values (?, ?, ?, 'dept')"),
                      error))
        return false;
    QStringList names;
    // Inserts one tree node; a leaf also becomes a department whose treeId is the id the insert
    // just gave.
    auto node = [&](const QString &code, const QString &name, const QString &path, bool leaf) {
        QSqlQuery &iq = tree.query();
        iq.bindValue(0, code);
        iq.bindValue(1, name);
        iq.bindValue(2, path);
        if (!tree.row(error))
            return false;
        ++m_stats.treeNodes;
        names << name;
        if (leaf)
            m_depts.push_back(Dept{name, iq.lastInsertId().toInt()});
        return true;
    };
    // The literal is two backslash characters; child paths add a single backslash and the team
    // name after the workshop name.
    const QString top = QStringLiteral("\\\\");
    int n = base;
    for (const QString &w : workshops) {
        // Workshop code is the next free three-digit number; each team's code is that code plus
        // its own three-digit number, e.g. "003" and team 2 gives "003002".
        const QString code = QStringLiteral("%1").arg(++n, 3, 10, QLatin1Char('0'));
        if (!node(code, w, top + w, false))
            return false;
        for (int t = 1; t <= teams; ++t) {
            const QString team = w + chineseNumber(t) + QStringLiteral("组");
            if (!node(code + QStringLiteral("%1").arg(t, 3, 10, QLatin1Char('0')), team,
                      top + w + QLatin1Char('\\') + team, true))
                return false;
        }
    }
    // All teams were added above, so offices start right after them; buildEmployees relies on this
    // split.
    const int firstOffice = int(m_depts.size());
    for (const QString &o : offices)
        if (!node(QStringLiteral("%1").arg(++n, 3, 10, QLatin1Char('0')), o, top + o, true))
            return false;
    if (!tree.finish(error))
        return false;
    // Set only after the tree commits, so a failed build leaves it at 0.
    m_officeStart = firstOffice;

    ChunkWriter dict = writer();
    if (!dict.prepare(QStringLiteral("insert into t_code (F_type, F_Name) values ('dept', ?)"), error))
        return false;
    for (const QString &name : names) {
        // Skips names the dictionary already has, so a second run on a file keeps one entry per
        // name.
        if (known.contains(name))
            continue;
        known.insert(name);
        dict.query().bindValue(0, name);
        if (!dict.row(error))
            return false;
    }
    if (!dict.finish(error))
        return false;
    tell(QStringLiteral("departments: %1 tree nodes, %2 departments for employees")
             .arg(m_stats.treeNodes)
             .arg(m_depts.size()));
    return true;
}

// A place an employee comes from: area starts the identity card number, nativePlace fills F_jiguan
// and city starts a home address.
struct Region {
    const char *area;
    const char16_t *nativePlace;
    const char16_t *city;
};

// Picked uniformly by buildEmployees, one region per employee.
const Region kRegions[] = {
    {"110105", u"北京市", u"北京市朝阳区"},       {"310115", u"上海市", u"上海市浦东新区"},
    {"440305", u"广东省深圳市", u"深圳市南山区"}, {"440106", u"广东省广州市", u"广州市天河区"},
    {"510107", u"四川省成都市", u"成都市武侯区"}, {"420111", u"湖北省武汉市", u"武汉市洪山区"},
    {"430104", u"湖南省长沙市", u"长沙市岳麓区"}, {"360102", u"江西省南昌市", u"南昌市东湖区"},
    {"410105", u"河南省郑州市", u"郑州市金水区"}, {"450103", u"广西壮族自治区南宁市", u"南宁市青秀区"},
    {"520102", u"贵州省贵阳市", u"贵阳市南明区"}, {"500103", u"重庆市", u"重庆市渝中区"},
    {"340104", u"安徽省合肥市", u"合肥市蜀山区"}, {"350203", u"福建省厦门市", u"厦门市思明区"},
};

// Makes m_opt.employees employees with codes, unique names, departments, dates, identity and bank
// card numbers and contract data, writing one t_employee row each. Requires buildDepartments to
// have run first, since it draws department indexes from m_depts and m_officeStart.
bool Generator::buildEmployees(QString *error) {
    static const QString surnames = QStringLiteral(
        "王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程"
        "苏魏吕丁任沈姚卢姜崔钟谭陆汪范金石廖贾夏韦付方白邹孟熊秦邱江尹薛闫段雷侯龙史陶黎贺顾毛郝"
        "龚邵万钱严覃武戴莫孔向汤");
    static const QString maleGiven =
        QStringLiteral("伟强磊军洋勇杰涛明超平刚华建文辉力成志林峰斌宇浩凯鹏飞鑫波宁龙俊彬博轩海亮云东国");
    static const QString femaleGiven =
        QStringLiteral("芳娜秀英敏静丽艳娟兰霞桂玉萍红琳晨欣怡佳颖婷雪梅春燕丹玲晶琴慧倩月莉");
    static const QStringList minzu = {QStringLiteral("回族"),   QStringLiteral("满族"),
                                      QStringLiteral("壮族"),   QStringLiteral("苗族"),
                                      QStringLiteral("土家族"), QStringLiteral("彝族")};
    static const QStringList xueli = {QStringLiteral("小学"), QStringLiteral("初中"), QStringLiteral("初中"),
                                      QStringLiteral("初中"), QStringLiteral("高中"), QStringLiteral("高中"),
                                      QStringLiteral("中专"), QStringLiteral("中专"), QStringLiteral("大专"),
                                      QStringLiteral("本科")};
    static const QStringList laiyuan = {QStringLiteral("社会招聘"), QStringLiteral("校园招聘"),
                                        QStringLiteral("员工介绍"), QStringLiteral("职业介绍所"),
                                        QStringLiteral("网络招聘")};
    static const QStringList pyxingshi = {QStringLiteral("正式工"), QStringLiteral("正式工"),
                                          QStringLiteral("合同工"), QStringLiteral("合同工"),
                                          QStringLiteral("临时工"), QStringLiteral("试用工")};
    static const QStringList streets = {QStringLiteral("人民路"), QStringLiteral("建设路"),
                                        QStringLiteral("解放路"), QStringLiteral("中山路"),
                                        QStringLiteral("和平路"), QStringLiteral("新华路")};
    const int regionCount = int(sizeof(kRegions) / sizeof(kRegions[0]));
    // Codes are at least four digits wide and wider when the count needs it: 25000 employees give
    // width 5, codes A00001 to A25000.
    const int width = std::max(4, int(QString::number(m_opt.employees).size()));

    // the statement comes from the description of t_employee; it is prepared with the first row
    ChunkWriter w = writer();
    // The insert is prepared from the first row's columns; every set call below runs for each
    // employee, so every row names the same columns in the same order.
    bool prepared = false;

    QSet<QString> names;
    m_employees.reserve(size_t(m_opt.employees));
    for (int i = 1; i <= m_opt.employees; ++i) {
        Employee e;
        // The number i makes each code unique within this run.
        e.code = QStringLiteral("A%1").arg(i, width, 10, QLatin1Char('0'));
        const bool male = m_dice.chance(0.55);
        const QString &given = male ? maleGiven : femaleGiven;
        // names are unique, as the employee editor keeps them
        for (int attempt = 0;; ++attempt) {
            // each draw in its own statement, so the order of draws is fixed
            QString name = surnames.mid(m_dice.between(0, int(surnames.size()) - 1), 1);
            name += given.mid(m_dice.between(0, int(given.size()) - 1), 1);
            if (m_dice.chance(0.7))
                name += given.mid(m_dice.between(0, int(given.size()) - 1), 1);
            // From the 51st attempt on, the employee number is appended; no other employee has
            // that number, so the loop then always ends.
            if (attempt >= 50)
                name += QString::number(i);
            if (!names.contains(name)) {
                names.insert(name);
                e.name = name;
                break;
            }
        }
        // One in ten goes to an office, the rest to a workshop team; the ranges come from the
        // split made in buildDepartments.
        const bool office = m_dice.chance(0.1);
        e.deptIndex = office ? m_dice.between(m_officeStart, int(m_depts.size()) - 1)
                             : m_dice.between(0, m_officeStart - 1);
        const Dept &dept = m_depts[size_t(e.deptIndex)];
        e.dept = dept.name;

        // 19 * 366 and 55 * 365 days before the period start, so ages are from about 19 to 55
        // years.
        const QDate birth = m_start.addDays(-m_dice.between(19 * 366, 55 * 365));
        // Most were hired in the ten years before the period, never before age 18; the rest are
        // hired during the period.
        if (m_dice.chance(0.97))
            e.begin =
                m_dice.dateBetween(std::max(birth.addYears(18), m_start.addYears(-10)), m_start.addDays(-1));
        else
            e.begin = m_dice.dateBetween(m_start, m_end.addDays(-1));
        QString lzType, lzMem;
        if (m_dice.chance(0.05)) {
            // Leaving dates run from a year before the period to its last day but always after
            // hiring; someone who left before the period does no work in it.
            const QDate lo = std::max(e.begin.addDays(1), m_start.addDays(-365));
            e.left = m_dice.dateBetween(lo, std::max(lo, m_end.addDays(-1)));
            const double r = m_dice.unit();
            lzType = r < 0.7   ? QStringLiteral("辞职")
                     : r < 0.9 ? QStringLiteral("辞退")
                               : QStringLiteral("退休");
            lzMem = r < 0.7   ? QStringLiteral("个人原因")
                    : r < 0.9 ? QStringLiteral("严重违反厂规")
                              : QStringLiteral("到龄退休");
            ++m_stats.leavers;
        }

        QString duty;
        int wage = 0;
        if (office) {
            const bool head = m_dice.chance(0.2);
            duty = head ? QStringLiteral("部门主管") : QStringLiteral("文员");
            // Monthly figures are drawn in tens and stored times ten, e.g. a draw of 300 gives
            // 3000.
            wage = head ? m_dice.between(400, 600) : m_dice.between(250, 320);
        } else {
            const bool lead = m_dice.chance(0.08);
            duty = lead ? QStringLiteral("组长") : QStringLiteral("普工");
            wage = lead ? m_dice.between(280, 350) : m_dice.between(180, 260);
        }
        // Whole years from the day count, which decides between the two marriage probabilities.
        const int age = int(birth.daysTo(m_start) / 365);
        const bool married = m_dice.chance(age >= 25 ? 0.75 : 0.15);
        const Region &region = kRegions[m_dice.between(0, regionCount - 1)];
        // 6 area characters plus 8 birth-date digits; two random digits and one sex digit make 17
        // before the check character.
        QString id17 = QString::fromLatin1(region.area) + birth.toString(QStringLiteral("yyyyMMdd"));
        id17 += m_dice.digits(2);
        // Odd for men, even for women: between(0, 4) * 2 gives 0 to 8, plus 1 for a man.
        id17 += QChar(u'0' + (m_dice.between(0, 4) * 2 + (male ? 1 : 0)));
        const QString idCard = id17 + idCheckChar(id17);
        QString address;
        if (m_dice.chance(0.6)) {
            address = QStringLiteral("厂区宿舍%1栋").arg(m_dice.between(1, 12));
            address += QStringLiteral("%1室").arg(m_dice.between(101, 612));
        } else {
            address = QString::fromUtf16(region.city) + m_dice.pick(streets);
            address += QStringLiteral("%1号").arg(m_dice.between(1, 300));
        }
        // Eleven digits: 1, one of five second digits, then nine random ones.
        QString phone = QStringLiteral("1") + QChar(u"35789"[m_dice.between(0, 4)]);
        phone += m_dice.digits(9);
        // a bank card's number: nineteen digits, the last the Luhn check digit
        QString card = QStringLiteral("622202") + m_dice.digits(13);
        // Nineteen digits are drawn and the last is dropped, leaving eighteen, so the draw count
        // stays fixed before the check digit is chosen.
        card.chop(1);
        // Tries each final digit in turn and keeps the first the bankcard check accepts.
        for (char d = '0'; d <= '9'; ++d)
            if (bankcard::luhnValid(card + QLatin1Char(d))) {
                card += QLatin1Char(d);
                break;
            }
        const bool contract = m_dice.chance(0.9);
        QDate contractEnd = e.begin.addYears(3);
        // Steps on in three-year terms until the contract end is not before the period start, e.g.
        // hired seven years earlier gives four years earlier, then one, then two years after the
        // start.
        while (contractEnd < m_start)
            contractEnd = contractEnd.addYears(3);

        // the draws run in the order of the columns set
        TableRow row(employeeTable());
        // The table description maps column names to the values it stores.
        const auto set = [&row](const char *column, const QVariant &value) {
            row.set(QLatin1String(column), value);
        };
        set("F_code", e.code);
        set("F_name", e.name);
        set("F_deptID", dept.treeId);
        set("F_dept", e.dept);
        set("F_sex", male ? QStringLiteral("男") : QStringLiteral("女"));
        set("F_duty", duty);
        set("F_IFhun", married ? QStringLiteral("是") : QStringLiteral("否"));
        set("F_minzu", m_dice.chance(0.9) ? QStringLiteral("汉族") : m_dice.pick(minzu));
        set("F_jiguan", QString::fromUtf16(region.nativePlace));
        set("F_birthDay", birth);
        set("F_xueli", m_dice.pick(xueli));
        set("F_movePhone", phone);
        set("F_address", address);
        set("F_SFZcode", idCard);
        set("F_beginDate", e.begin);
        set("F_laiyuan", m_dice.pick(laiyuan));
        set("F_gongziCode", card);
        set("F_useFlag", e.left.isValid());
        const double party = m_dice.unit();
        set("F_ZZmianmao", party < 0.8    ? QStringLiteral("群众")
                           : party < 0.95 ? QStringLiteral("共青团员")
                                          : QStringLiteral("中共党员"));
        set("F_PYxingshi", m_dice.pick(pyxingshi));
        set("F_gongZI", wage * 10.0);
        set("F_LZtype", lzType);
        set("F_LZdate", e.left); // a null date is stored as the empty date
        set("F_LZmem", lzMem);
        set("F_QDdate", e.begin);
        set("F_HTqixian", contract ? QStringLiteral("有") : QStringLiteral("无"));
        set("F_endDate", contract ? contractEnd : QDate());
        set("F_CBflag", m_dice.chance(0.85) ? QStringLiteral("是") : QStringLiteral("否"));
        set("F_DAcode", QStringLiteral("DA") + e.code.mid(1));
        // Prepared once with the first row; later rows reuse the statement and bind by position.
        if (!prepared) {
            if (!w.prepare(employeeTable().insertStatement(row).sql, error))
                return false;
            prepared = true;
        }
        // Values come out in the same order as the placeholders of the prepared statement.
        const QVariantList values = row.storedValues();
        for (int c = 0; c < values.size(); ++c)
            w.query().bindValue(c, values.at(c));
        if (!w.row(error))
            return false;
        m_employees.push_back(e);
    }
    if (!w.finish(error))
        return false;
    // departments counts only departments someone was placed in, so an office no draw chose is not
    // counted.
    m_stats.employees = int(m_employees.size());
    QSet<int> used;
    for (const Employee &e : m_employees)
        used.insert(e.deptIndex);
    m_stats.departments = int(used.size());
    tell(QStringLiteral("employees: %1 (%2 left) in %3 departments")
             .arg(m_stats.employees)
             .arg(m_stats.leavers)
             .arg(m_stats.departments));
    return true;
}

// Builds processes from productModels when wg_WorkingProduct is empty, otherwise loads the
// processes in use; in the load case, having none is an error.
bool Generator::loadOrBuildProcesses(QString *error) {
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select count(*) from wg_WorkingProduct")) || !q.next())
        return fail(error, q.lastError().text());
    // The emptiness test counts every row, stopped ones included, so a table holding only stopped
    // processes gets no new ones and fails below.
    const bool empty = q.value(0).toInt() == 0;
    q.finish();
    if (empty) {
        ChunkWriter w = writer();
        if (!w.prepare(
                QStringLiteral(
                    "insert into wg_WorkingProduct (F_Code, F_Name, F_GoodName, F_gxCode, F_spec, "
                    "F_type, F_unit, F_Price, F_Mem, F_UseFlag) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                error))
            return false;
        int productNo = 0;
        for (const ProductModel &m : productModels()) {
            ++productNo;
            for (int step = 0; step < m.steps.size(); ++step) {
                Process p;
                p.goodName = QString::fromUtf16(m.name);
                // Two-digit product and step numbers; F_Code is the product name followed by this
                // code.
                p.gxCode = QStringLiteral("%1%2")
                               .arg(productNo, 2, 10, QLatin1Char('0'))
                               .arg(step + 1, 2, 10, QLatin1Char('0'));
                p.name = m.steps.at(step);
                p.type = QString::fromUtf16(m.type);
                p.guige = QString::fromUtf16(m.guige);
                p.unit = QString::fromUtf16(m.unit);
                // Prices from 0.050 to 2.500 in steps of 0.001, rounded as the money column keeps
                // them.
                p.price = storedAmount(m_dice.between(50, 2500) / 1000.0);
                // About one process in 25 is written as stopped; it is counted but never gets
                // records.
                const bool stopped = m_dice.chance(0.04);
                QSqlQuery &iq = w.query();
                iq.bindValue(0, p.goodName + p.gxCode);
                iq.bindValue(1, p.name);
                iq.bindValue(2, p.goodName);
                iq.bindValue(3, p.gxCode);
                iq.bindValue(4, p.guige);
                iq.bindValue(5, p.type);
                iq.bindValue(6, p.unit);
                iq.bindValue(7, p.price);
                iq.bindValue(8, stopped ? QStringLiteral("已停用") : text(QString()));
                // F_UseFlag 1 marks stopped, matching the F_UseFlag = 0 filter used when loading.
                iq.bindValue(9, stopped ? 1 : 0);
                if (!w.row(error))
                    return false;
                // The new row's id links piece-rate records back to this process.
                p.id = iq.lastInsertId().toInt();
                ++m_stats.processes;
                if (!stopped)
                    m_processes.push_back(p);
            }
        }
        if (!w.finish(error))
            return false;
        m_stats.products = productNo;
    } else {
        // Only processes in use, ordered by F_Code, so products come out grouped and in a stable
        // order.
        if (!q.exec(
                QStringLiteral("select F_ID, F_gxCode, F_Name, F_GoodName, F_type, F_spec, F_unit, F_Price "
                               "from wg_WorkingProduct where F_UseFlag = 0 order by F_Code")))
            return fail(error, q.lastError().text());
        QSet<QString> goods;
        while (q.next()) {
            Process p;
            p.id = q.value(0).toInt();
            p.gxCode = text(q.value(1).toString());
            p.name = text(q.value(2).toString());
            p.goodName = text(q.value(3).toString());
            p.type = text(q.value(4).toString());
            p.guige = text(q.value(5).toString());
            p.unit = text(q.value(6).toString());
            p.price = q.value(7).toDouble();
            goods.insert(p.goodName);
            m_processes.push_back(p);
        }
        m_stats.processes = int(m_processes.size());
        m_stats.products = int(goods.size());
        // Without any process, piece-rate records could not be written, so the run stops here.
        if (m_processes.empty())
            return fail(error, QStringLiteral("wg_WorkingProduct holds no process in use"));
    }
    tell(QStringLiteral("products: %1 with %2 processes%3")
             .arg(m_stats.products)
             .arg(m_stats.processes)
             .arg(empty ? QString() : QStringLiteral(" found in the file")));
    return true;
}

// Loads named work types from T_GZtype; when there are none, inserts eight defaults with codes 01
// to 08 and uses them.
bool Generator::loadOrBuildWorkTypes(QString *error) {
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.exec(
            QStringLiteral("select F_name, F_unit, F_price from T_GZtype where F_name <> '' order by F_ID")))
        return fail(error, q.lastError().text());
    while (q.next())
        m_workTypes.push_back(
            WorkType{text(q.value(0).toString()), text(q.value(1).toString()), q.value(2).toDouble()});
    q.finish();
    const bool found = !m_workTypes.empty();
    // Defaults go in only when no named type exists, so a file's own rates are never mixed with
    // these.
    if (!found) {
        const WorkType defaults[] = {{QStringLiteral("普工"), QStringLiteral("小时"), 15},
                                     {QStringLiteral("技工"), QStringLiteral("小时"), 22},
                                     {QStringLiteral("电工"), QStringLiteral("小时"), 25},
                                     {QStringLiteral("机修"), QStringLiteral("小时"), 28},
                                     {QStringLiteral("搬运工"), QStringLiteral("小时"), 18},
                                     {QStringLiteral("杂工"), QStringLiteral("小时"), 13.5},
                                     {QStringLiteral("质检员"), QStringLiteral("小时"), 20},
                                     {QStringLiteral("临时工"), QStringLiteral("天"), 120}};
        ChunkWriter w = writer();
        if (!w.prepare(
                QStringLiteral("insert into T_GZtype (F_code, F_name, F_price, F_unit) values (?, ?, ?, ?)"),
                error))
            return false;
        int n = 0;
        for (const WorkType &t : defaults) {
            QSqlQuery &iq = w.query();
            iq.bindValue(0, QStringLiteral("%1").arg(++n, 2, 10, QLatin1Char('0')));
            iq.bindValue(1, t.name);
            iq.bindValue(2, t.price);
            iq.bindValue(3, t.unit);
            if (!w.row(error))
                return false;
            m_workTypes.push_back(t);
        }
        if (!w.finish(error))
            return false;
    }
    m_stats.workTypes = int(m_workTypes.size());
    tell(QStringLiteral("work types: %1%2")
             .arg(m_stats.workTypes)
             .arg(found ? QStringLiteral(" found in the file") : QString()));
    return true;
}

// Collects wage columns that deduction and allowance entries may use: type 3 columns coded f_gz300
// to f_gz319 are deductions, and type 2 columns coded f_gz200 to f_gz219 are allowances except the
// computed ones. Other rows are ignored, and no usable item is not an error.
bool Generator::loadWageItems(QString *error) {
    // The items the recalculation fills by itself never take allowances.
    static const QStringList computed = {QStringLiteral("f_gz200"), QStringLiteral("f_gz205"),
                                         QStringLiteral("f_gz206"), QStringLiteral("f_gz207"),
                                         QStringLiteral("f_gz208")};
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral(
            "select F_code, F_name, F_i from Sys_wgcols where F_tblName = 'sys' and F_flag = 1 "
            "and F_name <> '' and F_i in (2, 3) order by F_code")))
        return fail(error, q.lastError().text());
    while (q.next()) {
        // Codes are lower-cased first so the range checks and the computed list match whatever
        // case the file stores.
        const WageItem item{q.value(0).toString().toLower(), q.value(1).toString()};
        const int kind = q.value(2).toInt();
        // Plain text comparison: the code must lie between the two bounding strings.
        if (kind == 3 && item.code >= QLatin1String("f_gz300") && item.code <= QLatin1String("f_gz319"))
            m_deductionItems.push_back(item);
        else if (kind == 2 && item.code >= QLatin1String("f_gz200") &&
                 item.code <= QLatin1String("f_gz219") && !computed.contains(item.code))
            m_allowanceItems.push_back(item);
    }
    return true;
}

// Writes recordsPerDay piece-rate records for each employee on each weekday of their work span,
// mostly on the department's main product.
bool Generator::writePieceRecords(QString *error) {
    // Zero records per day is allowed and writes nothing; with no process there is nothing to book
    // against.
    if (m_opt.recordsPerDay <= 0 || m_processes.empty())
        return true;
    // Each department works mostly on one product; a fifth of the records go to any process.
    QHash<QString, int> productIndex;
    // byProduct[k] lists the indexes into m_processes of the k-th distinct product, in process
    // order.
    std::vector<std::vector<int>> byProduct;
    for (int i = 0; i < int(m_processes.size()); ++i) {
        const QString &g = m_processes[size_t(i)].goodName;
        auto it = productIndex.find(g);
        if (it == productIndex.end()) {
            it = productIndex.insert(g, int(byProduct.size()));
            byProduct.emplace_back();
        }
        byProduct[size_t(it.value())].push_back(i);
    }
    // One draw per department, in department order, fixes its main product for the whole period.
    std::vector<int> deptProduct;
    for (size_t d = 0; d < m_depts.size(); ++d)
        deptProduct.push_back(m_dice.between(0, int(byProduct.size()) - 1));

    ChunkWriter w = writer();
    if (!w.prepare(
            QStringLiteral("insert into wg_ShengChanRec (F_DateTime, F_ShengChanCode, F_EmpCode, F_EmpName, "
                           "F_Dept, F_gxID, F_gxCode, F_Name, F_goodName, F_type, F_spec, F_unit, F_Amount, "
                           "F_Price, F_TotalPrice, F_EditDate) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            error))
        return false;
    // Spans are computed once per employee rather than per day.
    std::vector<std::pair<int, int>> spans;
    for (const Employee &e : m_employees)
        spans.push_back(workSpan(e));
    const int days = int(m_start.daysTo(m_end));
    for (int day = 0; day < days; ++day) {
        const QDate date = m_start.addDays(day);
        // dayOfWeek gives 6 and 7 for Saturday and Sunday, which get no records.
        if (date.dayOfWeek() > 5)
            continue;
        const QString dateText = date.toString(kDateFormat);
        const std::vector<QString> orders = orderNumbers(QStringLiteral("SC"), date);
        for (size_t i = 0; i < m_employees.size(); ++i) {
            if (day < spans[i].first || day >= spans[i].second)
                continue;
            const Employee &e = m_employees[i];
            // Indexes the employee's department's main product; deptIndex is always within
            // m_depts.
            const std::vector<int> &own = byProduct[size_t(deptProduct[size_t(e.deptIndex)])];
            for (int r = 0; r < m_opt.recordsPerDay; ++r) {
                // Four times in five a process of the main product, otherwise any process in use.
                const Process &p =
                    m_dice.chance(0.8)
                        ? m_processes[size_t(own[size_t(m_dice.between(0, int(own.size()) - 1))])]
                        : m_processes[size_t(m_dice.between(0, int(m_processes.size()) - 1))];
                // about 80 to 200 yuan of work a day
                const double earn = m_dice.between(80, 200) / double(m_opt.recordsPerDay);
                // The day's earning is split evenly over the records, then turned into a whole
                // quantity of at least 1; a zero price counts as 0.01 so the division stays
                // finite. With 4 records a draw of 120 gives 30 each, and at price 0.25 that is
                // 120 pieces worth 30.
                const double amount = std::max(1.0, std::round(earn / std::max(p.price, 0.01)));
                QSqlQuery &q = w.query();
                q.bindValue(0, dateText);
                // All records of one department on one day share its order number.
                q.bindValue(1, orders[size_t(e.deptIndex)]);
                q.bindValue(2, e.code);
                q.bindValue(3, e.name);
                q.bindValue(4, e.dept);
                q.bindValue(5, p.id);
                q.bindValue(6, p.gxCode);
                q.bindValue(7, p.name);
                q.bindValue(8, p.goodName);
                q.bindValue(9, p.type);
                q.bindValue(10, p.guige);
                q.bindValue(11, p.unit);
                q.bindValue(12, amount);
                q.bindValue(13, p.price);
                // The total is rounded like a money column, so it matches what reading the column
                // back gives.
                q.bindValue(14, storedAmount(amount * p.price));
                q.bindValue(15, dateText);
                if (!w.row(error))
                    return false;
                ++m_stats.pieceRecords;
            }
        }
    }
    if (!w.finish(error))
        return false;
    tell(QStringLiteral("piece-rate records: %1").arg(m_stats.pieceRecords));
    return true;
}

// Chooses some employees to also earn hourly or daily pay, each with one work type for the whole
// period, and writes records for them on weekdays within their span.
bool Generator::writeTimeRecords(QString *error) {
    if (m_workTypes.empty())
        return true;
    // About one employee in seven also works by the hour, on roughly two days of five.
    std::vector<int> workers;
    // types[k] is the work type of workers[k]; both are filled in the same pass, so they stay
    // aligned.
    std::vector<int> types;
    for (int i = 0; i < int(m_employees.size()); ++i)
        if (m_dice.chance(0.15)) {
            workers.push_back(i);
            types.push_back(m_dice.between(0, int(m_workTypes.size()) - 1));
        }
    ChunkWriter w = writer();
    if (!w.prepare(
            QStringLiteral("insert into wg_ShengChanJSrec (F_SCdate, F_shengchanCode, F_EmpCode, F_empName, "
                           "F_Dept, F_GZtype, F_JSunit, F_JSprice, F_amount, F_totalprice, F_editdate) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            error))
        return false;
    const int days = int(m_start.daysTo(m_end));
    for (int day = 0; day < days; ++day) {
        const QDate date = m_start.addDays(day);
        if (date.dayOfWeek() > 5)
            continue;
        const QString dateText = date.toString(kDateFormat);
        const std::vector<QString> orders = orderNumbers(QStringLiteral("JS"), date);
        for (size_t k = 0; k < workers.size(); ++k) {
            const Employee &e = m_employees[size_t(workers[k])];
            // Computed each time here, since only the chosen workers are visited.
            const auto span = workSpan(e);
            // The 0.4 draw is taken only on days the employee works, so days outside the span use
            // no draw.
            if (day < span.first || day >= span.second || !m_dice.chance(0.4))
                continue;
            const WorkType &t = m_workTypes[size_t(types[k])];
            // Only a unit equal to the day unit of the defaults counts as daily; any other unit is
            // treated as hourly.
            const bool byDay = t.unit == QStringLiteral("天");
            // Daily work is half or a whole day; hourly work is 1 to 4 hours in half steps, from
            // between(2, 8) / 2.
            const double amount = byDay ? (m_dice.chance(0.5) ? 0.5 : 1.0) : m_dice.between(2, 8) / 2.0;
            QSqlQuery &q = w.query();
            q.bindValue(0, dateText);
            q.bindValue(1, orders[size_t(e.deptIndex)]);
            q.bindValue(2, e.code);
            q.bindValue(3, e.name);
            q.bindValue(4, e.dept);
            q.bindValue(5, t.name);
            q.bindValue(6, t.unit);
            q.bindValue(7, t.price);
            q.bindValue(8, amount);
            q.bindValue(9, storedAmount(amount * t.price));
            q.bindValue(10, dateText);
            if (!w.row(error))
                return false;
            ++m_stats.timeRecords;
        }
    }
    if (!w.finish(error))
        return false;
    tell(QStringLiteral("time-rate records: %1").arg(m_stats.timeRecords));
    return true;
}

// For each month of the period and each employee working in it, may book one deduction and one
// allowance in wg_EnterOut, with a date inside the employee's working days that month.
bool Generator::writeEnterOut(QString *error) {
    QStringList deductionTypes = codeNames(QStringLiteral("zctype"));
    QStringList allowanceTypes = codeNames(QStringLiteral("srtype"));
    // An empty category list gets one null name so pick always has an element; text() then writes
    // it as ''.
    if (deductionTypes.isEmpty())
        deductionTypes << QString();
    if (allowanceTypes.isEmpty())
        allowanceTypes << QString();
    static const QStringList makers = {QStringLiteral("张主管"), QStringLiteral("李会计"),
                                       QStringLiteral("王文员")};
    // Empty when OperList has no operator with that code; text() writes that as ''.
    QString operName;
    {
        QSqlQuery q(m_db);
        // Failure to read this is ignored; the records are still written with an empty operator
        // name.
        if (q.exec(QStringLiteral("select F_Name from OperList where F_Code = '000'")) && q.next())
            operName = q.value(0).toString();
    }

    ChunkWriter w = writer();
    if (!w.prepare(QStringLiteral("insert into wg_EnterOut (F_Code, F_Name, F_Itemcode, F_ItemName, F_Type, "
                                  "F_EditDate, F_MakeDate, F_Maker, F_OperName, F_OperFlag, F_Price, F_Mem) "
                                  "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '')"),
                   error))
        return false;
    // draws in a fixed order: item, amount, category, date, person responsible
    auto book = [&](const Employee &e, const std::vector<WageItem> &items, const QStringList &types,
                    const QDate &from, const QDate &to, int flag) {
        // The draws below come in the order of the comment above, which keeps a seed's output
        // fixed.
        const WageItem &item = items[size_t(m_dice.between(0, int(items.size()) - 1))];
        // Deductions from 20.00 to 300.00 in cents; allowances from 50 to 500 in tens.
        const double price = flag < 0 ? storedAmount(m_dice.between(2000, 30000) / 100.0)
                                      : storedAmount(m_dice.between(5, 50) * 10.0);
        // a category named like the item where the dictionary has one
        QString type = m_dice.pick(types);
        // The category is still drawn first even when the item's name replaces it, so the draw
        // count does not change.
        if (types.contains(item.name))
            type = item.name;
        // The same day fills both the edit and make date columns.
        const QString dateText = m_dice.dateBetween(from, to).toString(kDateFormat);
        QSqlQuery &q = w.query();
        q.bindValue(0, e.code);
        q.bindValue(1, e.name);
        q.bindValue(2, item.code);
        q.bindValue(3, item.name);
        q.bindValue(4, text(type));
        q.bindValue(5, dateText);
        q.bindValue(6, dateText);
        q.bindValue(7, m_dice.pick(makers));
        q.bindValue(8, text(operName));
        q.bindValue(9, flag);
        q.bindValue(10, price);
        return w.row(error);
    };
    // Months follow the options' count, so the last month ends on the day before m_end.
    for (int month = 0; month < m_opt.months; ++month) {
        const QDate first = m_start.addMonths(month);
        const QDate last = first.addMonths(1).addDays(-1);
        for (const Employee &e : m_employees) {
            // The window is the part of the month from hiring to the day before leaving; a month
            // with none of it is skipped without any draw.
            const QDate from = std::max(first, e.begin);
            const QDate to = e.left.isValid() ? std::min(last, e.left.addDays(-1)) : last;
            if (to < from)
                continue;
            // Chosen per employee per month: deductions about six times in ten, allowances three
            // in ten, each only when its item list is not empty.
            if (!m_deductionItems.empty() && m_dice.chance(0.6)) {
                if (!book(e, m_deductionItems, deductionTypes, from, to, -1))
                    return false;
                ++m_stats.deductions;
            }
            if (!m_allowanceItems.empty() && m_dice.chance(0.3)) {
                if (!book(e, m_allowanceItems, allowanceTypes, from, to, 1))
                    return false;
                ++m_stats.allowances;
            }
        }
    }
    if (!w.finish(error))
        return false;
    tell(QStringLiteral("deductions: %1, allowances: %2%3")
             .arg(m_stats.deductions)
             .arg(m_stats.allowances)
             .arg(m_deductionItems.empty() || m_allowanceItems.empty()
                      ? QStringLiteral(" (the template has no usable item of one kind)")
                      : QString()));
    return true;
}

} // namespace

// Returns an empty string when the options are usable, otherwise the first problem found, in the
// order checked here.
QString checkGenOptions(const GenOptions &o) {
    if (o.dbPath.trimmed().isEmpty())
        return QStringLiteral("no database file given (--db)");
    if (o.employees < 1 || o.employees > 1000000)
        return QStringLiteral("the number of employees must be from 1 to 1000000, not %1").arg(o.employees);
    if (o.months < 1 || o.months > 120)
        return QStringLiteral("the number of months must be from 1 to 120, not %1").arg(o.months);
    if (o.recordsPerDay < 0 || o.recordsPerDay > 50)
        return QStringLiteral("the records per day must be from 0 to 50, not %1").arg(o.recordsPerDay);
    // The start must be the first day of a month within the allowed years.
    if (!o.start.isValid() || o.start.day() != 1 || o.start.year() < 1960 || o.start.year() > 2900)
        return QStringLiteral("the first month must be a month from 1960-01 to 2900-12");
    if (o.rowsPerCommit < 1)
        return QStringLiteral("the rows per commit must be at least 1, not %1").arg(o.rowsPerCommit);
    const QFileInfo fi(o.dbPath);
    if (fi.exists() && !fi.isFile())
        return QStringLiteral("%1 is not a file").arg(o.dbPath);
    // An existing file is changed only when append is set.
    if (fi.exists() && !o.append)
        return QStringLiteral("%1 exists; it is left untouched (use --append to add to it)").arg(o.dbPath);
    return QString();
}

// Returns false with error filled when the options are rejected or the run fails; stats, when
// given, is filled even on failure.
bool generateCompany(const GenOptions &options, QString *error, GenStats *stats) {
    const QString bad = checkGenOptions(options);
    if (!bad.isEmpty()) {
        if (error)
            *error = bad;
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    // Counts go into a local GenStats so the caller's stats are written once, at the end.
    GenStats local;
    Generator g(options, local);
    const bool ok = g.run(error);
    local.elapsedMs = timer.elapsed();
    // Copied after the timer stops, so elapsedMs covers opening, writing and any undo.
    if (stats)
        *stats = local;
    return ok;
}
