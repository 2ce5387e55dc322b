// bench_payout: paying the monthly wage table of a generated company of 5000 employees. The
// salary-transfer file in the delivered workbook and CSV formats (the rows read, every card
// checked, the file written under a temporary name) against writing the same rows with the bare
// writer (libxlsxwriter, or a plain file; flushed to disk as the program's files are), best of
// three each, taken in turn; target within 2 times. Then one payslip PDF per employee against rendering the
// same payslips into one PDF; target within 3 times.
//
//     bench_payout [--db <path>] [--employees N]  (default: a generated company, 5000 employees)
//         [--engine sqlite|postgresql] [--pg-host H] [--pg-port P] [--pg-user U] [--pg-database D]
#include "bench/benchsetup.h"
#include "core/dbaccess.h"
#include "core/report.h"
#include "payroll/banktransfer.h"
#include "payroll/payslipfiles.h"
#include "payroll/wagemonth.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <unistd.h>
#include <xlsxwriter.h>

using namespace banktransfer;

namespace {

// The month key used to create the month, to read its payees and to read its payslip rows.
const QString kKey = QStringLiteral("202601");

// Creates the month from the piece records, replacing any month with the same key, and then
// recalculates it. Both steps must succeed.
bool makeMonth() {
    wagemonth::NewMonth nm;
    nm.key = kKey;
    nm.from = QDate(2026, 1, 1);
    nm.to = QDate(2026, 1, 31);
    nm.source = wagemonth::Source::PieceRecords;
    nm.replace = true;
    nm.creator = QStringLiteral("bench");
    return wagemonth::createMonth(nm).ok() && wagemonth::recalculate(kKey).ok;
}

// Returns the first preset of the given kind. If there is none, it returns a default Format.
Format preset(FileKind kind) {
    for (const Format &f : presets())
        if (f.kind == kind)
            return f;
    return {};
}

// The program's way: read the rows, check every card, write the file.
bool programFile(const Format &format, const QString &path, int *rows) {
    // Reads the payees of item f_gz115 for the month. Only those that findProblems does not rule
    // out are written, and their count is reported as the file's rows.
    QList<Payee> payees;
    DbError error;
    if (!readPayees(kKey, QStringLiteral("f_gz115"), QString(), &payees, &error))
        return false;
    const QList<Payee> paid = payable(payees, findProblems(payees));
    *rows = int(paid.size());
    QString why;
    return writeFile(format, paid, QStringLiteral("2026年01月工资"), path, &why);
}

// The plainest way to the same file: read the rows with a plain join and write the same cells
// (header, rows, total) with the bare writer, in the same encoding.
bool bareFile(FileKind kind, const QString &path) {
    // Filters on F_gz115 > 0 and sorts by code in the query itself, with no card checks. This is
    // the plain baseline the program's file is measured against.
    QList<QVariantList> rows;
    if (!Db::readAll(
             QStringLiteral("select r.F_Bank, r.F_Name, r.F_gz115, e.F_SFZcode from wg_salaryREC r left join "
                            "t_employee e on e.F_code = r.F_Code where r.F_Month = ? and r.F_gz115 > 0 "
                            "order by r.F_Code"),
             {kKey}, &rows)
             .ok)
        return false;
    const QString memo = QStringLiteral("2026年01月工资");
    // the plain file is flushed to disk as every file the program writes is
    if (kind == FileKind::Csv) {
        // The CSV has a header, then card, name, amount with two decimals and memo on each line.
        // An amount that cannot be read becomes the default Money.
        QString text = QStringLiteral("卡号,姓名,金额,备注\r\n");
        for (const QVariantList &r : std::as_const(rows))
            text += r.value(0).toString() + QLatin1Char(',') + r.value(1).toString() + QLatin1Char(',') +
                    Money::fromVariant(r.value(2)).value_or(Money()).toString(2) + QLatin1Char(',') + memo +
                    QStringLiteral("\r\n");
        // GB18030 is the encoding of the CSV file written here.
        QStringEncoder gb("GB18030");
        const QByteArray bytes = gb.encode(text);
        QFile f(path);
        // The flush and the fsync force the bytes to disk, so this time includes the disk write
        // just as the program's does.
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush() &&
               ::fsync(f.handle()) == 0;
    }
    lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, "代发工资");
    const char *titles[] = {"序号", "卡号", "姓名", "金额", "证件号码", "备注"};
    // Row 0 holds the six titles, and the payee rows start at row 1.
    for (int c = 0; c < 6; ++c)
        worksheet_write_string(ws, 0, c, titles[c], nullptr);
    const QByteArray memoBytes = memo.toUtf8();
    int line = 1;
    double sum = 0;
    for (const QVariantList &r : std::as_const(rows)) {
        // Column 0 numbers the rows from 1. The amount is written as a number, and the sum is kept
        // as a double.
        worksheet_write_number(ws, line, 0, line, nullptr);
        worksheet_write_string(ws, line, 1, r.value(0).toString().toUtf8().constData(), nullptr);
        worksheet_write_string(ws, line, 2, r.value(1).toString().toUtf8().constData(), nullptr);
        worksheet_write_number(ws, line, 3, r.value(2).toDouble(), nullptr);
        worksheet_write_string(ws, line, 4, r.value(3).toString().toUtf8().constData(), nullptr);
        worksheet_write_string(ws, line, 5, memoBytes.constData(), nullptr);
        sum += r.value(2).toDouble();
        ++line;
    }
    // The total line goes right after the last payee. Its count is line − 1, the number of payees
    // written.
    worksheet_write_string(ws, line, 0, QStringLiteral("合计 %1 笔").arg(line - 1).toUtf8().constData(),
                           nullptr);
    worksheet_write_number(ws, line, 3, sum, nullptr);
    // workbook_close is the step that actually writes the file, so its error is the one that
    // matters.
    if (workbook_close(wb) != LXW_NO_ERROR)
        return false;
    QFile f(path);
    // The finished file is reopened only to fsync it, which matches the flush to disk on the CSV
    // path.
    return f.open(QIODevice::ReadOnly) && ::fsync(f.handle()) == 0;
}

bool transferFiles(const QString &dir) {
    bool ok = true;
    for (const FileKind kind : {FileKind::Xlsx, FileKind::Csv}) {
        const Format format = preset(kind);
        // Index 0 holds the bare writer and index 1 the program, as the bool program selects.
        double best[2] = {1e12, 1e12}; // bare, program
        int rows = 0;
        // Three rounds, each running the bare writer and then the program, keeping the lowest time
        // of each. Neither side always gets the file cache warmed by the other.
        for (int run = 0; run < 3; ++run)
            for (const bool program : {false, true}) {
                const QString path =
                    QDir(dir).filePath(QStringLiteral("bank%1.%2").arg(program).arg(format.extension()));
                QElapsedTimer t;
                t.start();
                // Any failed write ends the whole comparison, including the kinds not yet
                // measured.
                if (!(program ? programFile(format, path, &rows) : bareFile(kind, path))) {
                    benchSay(QStringLiteral("writing %1 failed").arg(path));
                    return false;
                }
                best[program] = qMin(best[program], t.nsecsElapsed() / 1e6);
            }
        const double ratio = best[0] > 0 ? best[1] / best[0] : 0;
        const bool good = ratio <= 2;
        ok = ok && good;
        benchSay(QStringLiteral(
                     "transfer file %1: %2 rows, the program %3 ms (read, every card checked, temporary "
                     "name), the bare writer %4 ms, ratio %5 %6 (best of three each, in turn)")
                     .arg(format.name)
                     .arg(rows)
                     .arg(best[1], 0, 'f', 1)
                     .arg(best[0], 0, 'f', 1)
                     .arg(ratio, 0, 'f', 2)
                     .arg(good ? QStringLiteral("OK (target 2)") : QStringLiteral("OVER TARGET (2)")));
    }
    return ok;
}

// A payslip per row: the employee and his items, as the payslip template lays them out.
const QString kSlip = QStringLiteral(
    "<html><head><title>工资条</title></head><body>{{#frxDM}}<table border=\"1\" cellspacing=\"0\" "
    "width=\"100%\">"
    "<tr><td>{{F_Code}}</td><td>{{F_Name}}</td><td>{{F_Dept}}</td></tr>{{#frxItems}}<tr><td>{{N1}}</"
    "td><td>{{V1}}"
    "</td><td>{{N2}}</td><td>{{V2}}</td></tr>{{/frxItems}}</table><p>- - - - - - - - - - - -</p>{{/frxDM}}"
    "</body></html>");

// Each wage row gives one main row and two item rows that carry its F_ID. Each item row holds two
// name and value pairs.
bool payslipData(ReportData *data) {
    QList<QVariantList> rows;
    if (!Db::readAll(
             QStringLiteral("select F_ID, F_Code, F_Name, F_Dept, F_gz200, F_gz205, F_gz116, F_gz115 from "
                            "wg_salaryREC where F_Month = ? order by F_Code"),
             {kKey}, &rows)
             .ok)
        return false;
    ReportDataSet main(QString::fromLatin1(kReportMainSet), {"F_ID", "F_Code", "F_Name", "F_Dept"});
    ReportDataSet items(QStringLiteral("frxItems"), {"F_ID", "N1", "V1", "N2", "V2"});
    const auto money = [](const QVariant &v) { return Money::fromVariant(v).value_or(Money()).toString(2); };
    for (const QVariantList &r : std::as_const(rows)) {
        main.rows << QVariantList{r.value(0), r.value(1), r.value(2), r.value(3)};
        items.rows << QVariantList{r.value(0), QStringLiteral("基本工资"), money(r.value(4)),
                                   QStringLiteral("计件工资"), money(r.value(5))};
        items.rows << QVariantList{r.value(0), QStringLiteral("应发工资"), money(r.value(6)),
                                   QStringLiteral("实发工资"), money(r.value(7))};
    }
    *data = ReportData(main);
    data->add(items);
    // Linking the items to the main set on F_ID makes the items section of the template repeat
    // under each employee.
    data->link(QStringLiteral("frxItems"), QString::fromLatin1(kReportMainSet), QStringLiteral("F_ID"));
    return true;
}

bool payslipFiles(const QString &root) {
    ReportData data;
    if (!payslipData(&data))
        return false;
    // The file names are worked out before the timer starts, so they are not part of either time.
    const QStringList names = payslips::fileNames(data, kKey);
    QElapsedTimer t;
    t.start();
    QString why;
    // The single PDF is timed first. Its rendering and writing together are the baseline, and an
    // empty render counts as a failure.
    const QString html = renderReportText(kSlip, data, {}, &why);
    if (html.isEmpty() || !exportReportPdf(html, QDir(root).filePath(QStringLiteral("all.pdf")), &why)) {
        benchSay(QStringLiteral("the one PDF failed: ") + why);
        return false;
    }
    const double one = t.nsecsElapsed() / 1e6;
    QDir(root).mkdir(QStringLiteral("slips"));
    t.restart();
    int steps = 0;
    // The callback only counts how often progress is reported, and it always returns true.
    const payslips::Outcome out = payslips::writeSlips(
        kSlip, data, {}, names, QDir(root).filePath(QStringLiteral("slips")), [&steps](int, int) {
            ++steps;
            return true;
        });
    const double each = t.nsecsElapsed() / 1e6;
    if (!out.error.isEmpty()) {
        benchSay(QStringLiteral("the payslip files failed: ") + out.error);
        return false;
    }
    // The time for one file per employee is divided by the single PDF's time. The target is at
    // most 3 times.
    const double ratio = one > 0 ? each / one : 0;
    const bool ok = ratio <= 3;
    benchSay(QStringLiteral(
                 "payslip files: %1 PDFs %2 ms (%3 ms each, progress told %4 times), the same payslips in "
                 "one PDF %5 ms, ratio %6 %7")
                 .arg(out.written)
                 .arg(each, 0, 'f', 0)
                 .arg(out.written ? each / out.written : 0, 0, 'f', 1)
                 .arg(steps)
                 .arg(one, 0, 'f', 0)
                 .arg(ratio, 0, 'f', 2)
                 .arg(ok ? QStringLiteral("OK (target 3)") : QStringLiteral("OVER TARGET (3)")));
    return ok;
}

} // namespace

int main(int argc, char **argv) {
    // Offscreen rendering is set up before the QApplication exists.
    renderOffscreen();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    BenchServer server;
    BenchArgs args;
    // A nonzero code from the setup ends the program with that code.
    if (const int code = startMonthBench(QStringLiteral("bench_payout"), 5000, dir, server, &args))
        return code;
    if (!makeMonth()) {
        benchSay(QStringLiteral("making the month failed"));
        return 1;
    }
    QTemporaryDir out;
    bool ok = transferFiles(out.path());
    // The payslips run even when the transfer files missed their target. The exit status is 0 only
    // if both checks pass.
    ok = payslipFiles(out.path()) && ok;
    return ok ? 0 : 1;
}
