// bench_import: importing 50000 piece-rate rows (by default) from an .xlsx workbook and from a CSV
// file, as "完成" of the import window does it: reading the sheet, converting it through the
// column mapping, checking every row (employees, processes, numbers, dates, amounts) and writing
// it in one transaction. The baseline is a bare batch insert of the same rows, measured in the same
// run. Target: at most 5 s each. Then the CSV import with its entry in the change log against the
// same import without the log. Target: within 1.1 times. And the import's write against a plain
// prepared batched insert of the same checked rows: within 1.5 times.
//
//     bench_import [--rows N]
//         [--engine sqlite|postgresql] [--pg-host H] [--pg-port P] [--pg-user U] [--pg-database D]
#include "bench/benchsetup.h"
#include "core/bulkwriter.h"
#include "core/changelog.h"
#include "core/database.h"
#include "core/dbaccess.h"
#include "core/money.h"
#include "core/transaction.h"
#include "maintenance/importbatch.h"
#include "maintenance/importreader.h"
#include "maintenance/importsamples.h"
#include "payroll/payrolltables.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>

namespace {

constexpr int kEmployees = 500;
constexpr int kProducts = 20;
constexpr int kProcesses = 10; // per product

bool fillCompany() {
    Transaction t(Database::db());
    for (int e = 0; e < kEmployees; ++e)
        if (!Db::exec(QStringLiteral("insert into t_employee (F_code, F_name, F_dept) values (?, ?, ?)"),
                      {QStringLiteral("E%1").arg(e), QStringLiteral("员工%1").arg(e),
                       QStringLiteral("%1车间").arg(e % 5)}))
            return false;
    for (int p = 0; p < kProducts; ++p)
        for (int g = 0; g < kProcesses; ++g)
            if (!Db::exec(
                    QStringLiteral("insert into wg_WorkingProduct (F_Code, F_GoodName, F_gxCode, F_Name, "
                                   "F_Price) values (?, ?, ?, ?, ?)"),
                    {QStringLiteral("产品%1%2").arg(p).arg(g, 2, 10, QLatin1Char('0')),
                     QStringLiteral("产品%1").arg(p), QStringLiteral("%1").arg(g, 2, 10, QLatin1Char('0')),
                     QStringLiteral("工序%1").arg(g), Money::fromUnits(1000 + 37 * g + p).toSqlValue()}))
                return false;
    return t.commit();
}

// The sheet a clerk would bring: dates, order numbers, employee codes, product and process,
// quantities; every other row gives its price and amount, the others leave them to the import.
importfile::Sheet pieceSheet(int rows) {
    importfile::Sheet s;
    s.headers = QStringList{"生产日期", "生产单号", "员工编号", "员工姓名", "产品名称",
                            "工序编号", "数量",     "计件单价", "计件金额", "备注信息"};
    s.rows.reserve(rows);
    const QDate start(2024, 3, 1);
    for (int i = 0; i < rows; ++i) {
        const int e = (i * 7) % kEmployees, p = (i / 3) % kProducts, g = i % kProcesses;
        const Money price = Money::fromUnits(1000 + 37 * g + p);
        const int qty = 1 + i % 200;
        const bool given = i % 2 == 0;
        s.rows << QStringList{start.addDays(i % 28).toString(QStringLiteral("yyyy-MM-dd")),
                              QStringLiteral("SC%1").arg(i / 50),
                              QStringLiteral("E%1").arg(e),
                              QStringLiteral("员工%1").arg(e),
                              QStringLiteral("产品%1").arg(p),
                              QStringLiteral("%1").arg(g, 2, 10, QLatin1Char('0')),
                              QString::number(qty),
                              given ? price.toString(4) : QString(),
                              given ? (price * qty).toString(4) : QString(),
                              i % 10 == 0 ? QStringLiteral("返工") : QString()};
    }
    return s;
}

bool writeCsv(const QString &path, const importfile::Sheet &s) {
    QByteArray out = "\xef\xbb\xbf";
    out += s.headers.join(',').toUtf8() + "\r\n";
    for (const QStringList &r : s.rows)
        out += r.join(',').toUtf8() + "\r\n";
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(out) == out.size();
}

struct Run {
    double readMs = 0, checkMs = 0, writeMs = 0;
    int written = 0;
    double total() const { return readMs + checkMs + writeMs; }
};

// The sheet of file read, converted through the default mapping and checked, as the window has it
// before 完成; nullptr after saying why.
std::unique_ptr<excelimport::ImportBatch> checkedBatch(const QString &file, Run *run) {
    QElapsedTimer t;
    t.start();
    importfile::Sheet sheet;
    const importfile::Result r = importfile::readSheet(file, 0, &sheet);
    if (!r.ok()) {
        benchSay(QStringLiteral("read failed: ") + r.message);
        return nullptr;
    }
    run->readMs = t.nsecsElapsed() / 1e6;
    t.restart();
    auto batch = std::make_unique<excelimport::ImportBatch>(excelimport::PieceRecords);
    QList<excelimport::MappingRow> mapping;
    DbError error;
    if (!excelimport::loadMapping(excelimport::PieceRecords, &mapping, &error))
        return nullptr;
    for (auto &m : mapping)
        if (!sheet.headers.contains(m.sheetColumn))
            m.sheetColumn.clear();
    batch->setMapping(mapping);
    if (!batch->convert(sheet) || !batch->check(&error)) {
        benchSay(QStringLiteral("check failed: ") + error.databaseText);
        return nullptr;
    }
    if (batch->faultyRows() + batch->acceptableRows() > 0) {
        benchSay(QStringLiteral("unexpected faults: %1").arg(batch->faultyRows() + batch->acceptableRows()));
        return nullptr;
    }
    run->checkMs = t.nsecsElapsed() / 1e6;
    return batch;
}

// The whole import of file; false after saying why.
bool importFile(const QString &file, Run *run) {
    const std::unique_ptr<excelimport::ImportBatch> batch = checkedBatch(file, run);
    if (!batch)
        return false;
    QElapsedTimer t;
    t.start();
    DbError error;
    if (!batch->write(false, false, &run->written, &error)) {
        benchSay(QStringLiteral("write failed: ") + error.databaseText);
        return false;
    }
    run->writeMs = t.nsecsElapsed() / 1e6;
    return true;
}

const QStringList kColumns{"F_DateTime", "F_ShengChanCode", "F_EmpCode", "F_EmpName", "F_Dept",    "F_gxCode",
                           "F_Name",     "F_goodName",      "F_type",    "F_spec",    "F_unit",    "F_Amount",
                           "F_Price",    "F_TotalPrice",    "F_Mem",     "F_gxID",    "F_EditDate"};

// The rows the import wrote, as a bare insert binds them.
bool readBack(QList<QVariantList> *rows) {
    return Db::readAll(QStringLiteral("select %1 from wg_ShengChanRec order by F_ID").arg(kColumns.join(',')),
                       {}, rows)
        .ok;
}

// The baseline: the same rows in one transaction through the batch insert, nothing else.
double bareInsertMs(const QList<QVariantList> &rows) {
    QElapsedTimer t;
    t.start();
    Transaction tr(Database::db());
    BulkWriter insert(QStringLiteral("wg_ShengChanRec"), kColumns, pieceRecordTable());
    DbError error;
    for (const QVariantList &r : rows)
        if (!insert.add(r, &error))
            return -1;
    if (!insert.flush(&error) || !tr.commit())
        return -1;
    return t.nsecsElapsed() / 1e6;
}

bool emptyRecords() {
    return Db::exec(QStringLiteral("delete from wg_ShengChanRec")).ok;
}

QString rate(int rows, double ms) {
    return QString::number(ms > 0 ? qint64(rows * 1000.0 / ms) : 0);
}

// The import's write (one transaction: the closed-period check, the rows, the change log's entry)
// against a plain prepared batched insert of the same checked rows, best of three each, taken in
// turn. Target: within 1.5 times.
bool writeAgainstPlainInsert(const QString &file, int rows) {
    Run run;
    const std::unique_ptr<excelimport::ImportBatch> batch = checkedBatch(file, &run);
    QList<QVariantList> written;
    DbError error;
    int count = 0;
    if (!batch || !emptyRecords() || !batch->write(false, false, &count, &error) || !readBack(&written))
        return false;
    double best[2] = {1e12, 1e12}; // plain, program
    for (int round = 0; round < 3; ++round)
        for (const bool program : {false, true}) {
            if (!emptyRecords())
                return false;
            double ms = 0;
            if (program) {
                QElapsedTimer t;
                t.start();
                if (!batch->write(false, false, &count, &error))
                    return false;
                ms = t.nsecsElapsed() / 1e6;
            } else {
                ms = bareInsertMs(written);
            }
            best[program] = qMin(best[program], ms);
        }
    emptyRecords();
    const double ratio = best[0] > 0 ? best[1] / best[0] : 0;
    const bool ok = ratio <= 1.5;
    benchSay(QStringLiteral(
                 "the import's write of %1 checked rows %2 ms, a plain prepared batched insert of the same "
                 "rows %3 ms, ratio %4 %5 (best of three each, in turn)")
                 .arg(rows)
                 .arg(best[1], 0, 'f', 0)
                 .arg(best[0], 0, 'f', 0)
                 .arg(ratio, 0, 'f', 2)
                 .arg(ok ? QStringLiteral("OK (target 1.5)") : QStringLiteral("OVER TARGET (1.5)")));
    return ok;
}

// The import of file with its entry in the change log and without it (the log's switch for
// benchmarks), best of three each, taken in turn. Target: within 1.1 times.
bool changeLogCost(const QString &file, int rows) {
    double best[2] = {1e12, 1e12}; // without, with
    for (int run = 0; run < 3; ++run)
        for (const bool logged : {false, true}) {
            Run r;
            ChangeLog::setWriting(logged);
            const bool done = emptyRecords() && importFile(file, &r);
            ChangeLog::setWriting(true);
            if (!done || r.written != rows)
                return false;
            best[logged] = qMin(best[logged], r.total());
        }
    const double ratio = best[0] > 0 ? best[1] / best[0] : 0;
    const bool ok = ratio <= 1.1;
    benchSay(QStringLiteral("change log: the import of %1 rows with its entry %2 ms, without the log %3 ms, "
                            "ratio %4 %5 (best of three each, in turn)")
                 .arg(rows)
                 .arg(best[1], 0, 'f', 0)
                 .arg(best[0], 0, 'f', 0)
                 .arg(ratio, 0, 'f', 2)
                 .arg(ok ? QStringLiteral("OK (target 1.1)") : QStringLiteral("OVER TARGET (1.1)")));
    return ok;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const BenchArgs args =
        parseBenchArgs({50000, QStringLiteral("Piece-rate rows to import (default 50000).")});
    const int rows = args.count;
    if (rows == 0)
        return 2;
    benchSay(QStringLiteral("bench_import: %1, %2 piece-rate rows").arg(engineText(args)).arg(rows));
    QTemporaryDir dir;
    const auto st = Database::open(dir.filePath(QStringLiteral("DodEdazod.mdb")), true);
    if (!st.ok()) {
        benchSay(st.message);
        return 1;
    }
    if (!fillCompany()) {
        benchSay(QStringLiteral("could not write the employees and processes"));
        return 1;
    }
    BenchServer server;
    if (!server.start(args))
        return 1;

    const importfile::Sheet sheet = pieceSheet(rows);
    const QString xlsx = dir.filePath(QStringLiteral("pieces.xlsx"));
    const QString csv = dir.filePath(QStringLiteral("pieces.csv"));
    QString error;
    if (!excelimport::writeWorkbook(xlsx, {{QStringLiteral("计件记录"), sheet}},
                                    excelimport::CellStyle::Typed, &error) ||
        !writeCsv(csv, sheet)) {
        benchSay(QStringLiteral("could not write the files: ") + error);
        return 1;
    }

    bool allOk = true;
    for (const QString &file : {xlsx, csv}) {
        const QString kind = QFileInfo(file).suffix();
        Run run;
        if (!emptyRecords() || !importFile(file, &run))
            return 1;
        QList<QVariantList> written;
        if (!readBack(&written) || written.size() != rows) {
            benchSay(
                QStringLiteral("%1: %2 rows written instead of %3").arg(kind).arg(written.size()).arg(rows));
            return 1;
        }
        emptyRecords();
        const double bare = bareInsertMs(written);
        emptyRecords();
        const bool ok = run.total() <= 5000;
        allOk = allOk && ok;
        benchSay(
            QStringLiteral("%1: import %2 ms (read %3, convert and check %4, write %5), %6 rows/s; "
                           "bare batch insert %7 ms, %8 rows/s; ratio %9; %10")
                .arg(kind, -4)
                .arg(run.total(), 0, 'f', 0)
                .arg(run.readMs, 0, 'f', 0)
                .arg(run.checkMs, 0, 'f', 0)
                .arg(run.writeMs, 0, 'f', 0)
                .arg(rate(rows, run.total()))
                .arg(bare, 0, 'f', 0)
                .arg(rate(rows, bare))
                .arg(bare > 0 ? run.total() / bare : 0, 0, 'f', 2)
                .arg(ok ? QStringLiteral("OK (target 5000 ms)") : QStringLiteral("OVER TARGET (5000 ms)")));
    }
    allOk = writeAgainstPlainInsert(csv, rows) && allOk;
    allOk = changeLogCost(csv, rows) && allOk;
    return allOk ? 0 : 1;
}
