// bench_export: exporting the piece-rate grid (50000 rows by default) to CSV, to text and to
// .xlsx, from the export command on the open grid (the rest of its rows read, every cell as
// shown, the file written) against the same cells written the plainest way: the bare query of
// the same rows, each cell formatted with Qt's own number and text calls, and a QTextStream (CSV,
// text) or libxlsxwriter (.xlsx) writing them. Best of three runs of each side, taken in turn.
// Target: CSV and text within 1.5 times.
//
//     bench_export [--db <path>] [--rows N]
//         [--engine sqlite|postgresql] [--pg-host H] [--pg-port P] [--pg-user U] [--pg-database D]
#include "bench/gridbench.h"
#include "core/gridexport.h"

#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QTextStream>
#include <functional>
#include <xlsxwriter.h>

using namespace gridbench;

namespace {

enum class Kind { Csv, Text, Xlsx };

// The grid's columns, and whether each is a number shown with two decimals and separators
// (",0.00"), or with up to two decimals ("0.##").
const char *const kFields[] = {"F_DateTime", "F_EmpCode", "F_EmpName", "F_Dept",       "F_gxCode", "F_Name",
                               "F_goodName", "F_Amount",  "F_Price",   "F_TotalPrice", "F_Mem"};
const char *const kTitles[] = {"日期",     "员工编号", "员工名称", "部门", "工序编号", "工序名称",
                               "产品名称", "数量",     "工价",     "金额", "备注"};
enum Shape { Plain, UpToTwo, Money };
const Shape kShapes[] = {Plain, Plain, Plain, Plain, Plain, Plain, Plain, UpToTwo, Money, Money, Plain};

QString shown(const QVariant &v, Shape shape, const QLocale &grouped) {
    if (v.isNull())
        return QString();
    switch (shape) {
    case UpToTwo: {
        QString s = QString::number(v.toDouble(), 'f', 2);
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
        return s;
    }
    case Money:
        return grouped.toString(v.toDouble(), 'f', 2);
    case Plain:
        break;
    }
    return v.toString();
}

QString csvField(const QString &s) {
    if (!s.contains(QLatin1Char(',')) && !s.contains(QLatin1Char('"')))
        return s;
    return QLatin1Char('"') + QString(s).replace(QLatin1String("\""), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

// The plain way: the same rows, cells and footer sums written by a text stream or libxlsxwriter.
bool plainExport(Kind kind, int rows, const QString &path) {
    QLocale grouped(QLocale::C);
    grouped.setNumberOptions({});
    QSqlQuery q(Database::db());
    q.setForwardOnly(true);
    // the grid's own statement
    q.prepare(pieceRateSql());
    q.addBindValue(rows);
    if (!q.exec())
        return false;
    int at[11];
    for (int c = 0; c < 11; ++c)
        at[c] = q.record().indexOf(QLatin1String(kFields[c]));
    double sums[3] = {0, 0, 0}; // 数量, 金额 (the footer)
    if (kind == Kind::Xlsx) {
        lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
        lxw_worksheet *ws = workbook_add_worksheet(wb, "生产计件");
        lxw_format *text = workbook_add_format(wb);
        format_set_num_format(text, "@");
        lxw_format *upToTwo = workbook_add_format(wb);
        format_set_num_format(upToTwo, "0.##");
        lxw_format *money = workbook_add_format(wb);
        format_set_num_format(money, "#,##0.00");
        for (int c = 0; c < 11; ++c)
            worksheet_write_string(ws, 0, lxw_col_t(c), kTitles[c], text);
        lxw_row_t r = 1;
        while (q.next()) {
            for (int c = 0; c < 11; ++c) {
                const QVariant v = q.value(at[c]);
                if (kShapes[c] == Plain)
                    worksheet_write_string(ws, r, lxw_col_t(c), v.toString().toUtf8().constData(), text);
                else
                    worksheet_write_number(ws, r, lxw_col_t(c), v.toDouble(),
                                           kShapes[c] == Money ? money : upToTwo);
            }
            sums[0] += q.value(at[7]).toDouble();
            sums[2] += q.value(at[9]).toDouble();
            ++r;
        }
        worksheet_write_number(ws, r, 7, sums[0], upToTwo);
        worksheet_write_number(ws, r, 9, sums[2], money);
        return workbook_close(wb) == LXW_NO_ERROR;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QTextStream out(&file);
    out.setGenerateByteOrderMark(true);
    const QString separator = kind == Kind::Csv ? QStringLiteral(",") : QStringLiteral("\t");
    for (int c = 0; c < 11; ++c)
        out << (c ? separator : QString()) << QString::fromUtf8(kTitles[c]);
    out << "\r\n";
    while (q.next()) {
        for (int c = 0; c < 11; ++c) {
            const QString s = shown(q.value(at[c]), kShapes[c], grouped);
            out << (c ? separator : QString()) << (kind == Kind::Csv ? csvField(s) : s);
        }
        out << "\r\n";
        sums[0] += q.value(at[7]).toDouble();
        sums[2] += q.value(at[9]).toDouble();
    }
    for (int c = 0; c < 11; ++c) {
        QString s;
        if (c == 7)
            s = shown(sums[0], UpToTwo, grouped);
        else if (c == 9)
            s = shown(sums[2], Money, grouped);
        out << (c ? separator : QString()) << (kind == Kind::Csv ? csvField(s) : s);
    }
    out << "\r\n";
    out.flush();
    return file.flush() && out.status() == QTextStream::Ok;
}

// The export command on the grid showing its first rows: the rest read, the cells as shown and
// the file written, as the window's export does it.
bool programExport(Kind kind, DBGridEh &grid, const QString &path, QString *error) {
    const ExportFormat format = kind == Kind::Csv    ? ExportFormat::Csv
                                : kind == Kind::Text ? ExportFormat::Text
                                                     : ExportFormat::Xlsx;
    return exportGrid(format, &grid, path, QStringLiteral("生产计件"), error);
}

// Lines of two text files that differ (the footer's wording aside, they hold the same cells).
int differentLines(const QString &a, const QString &b) {
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> la = fa.readAll().split('\n'), lb = fb.readAll().split('\n');
    int n = qAbs(la.size() - lb.size());
    for (int i = 0; i < qMin(la.size(), lb.size()); ++i)
        n += la.at(i) != lb.at(i);
    return n;
}

} // namespace

int main(int argc, char **argv) {
    renderOffscreen();
    QApplication app(argc, argv);
    const BenchArgs args = parseBenchArgs({50000, QStringLiteral("Rows to export (default 50000).")});
    const int rows = args.count;
    if (rows == 0)
        return 2;
    QTemporaryDir dir;
    BenchServer server;
    if (!openDatabase(args, dir, server))
        return 1;
    qint64 count = 0;
    bareQueryMs(rows, &count); // warms the caches

    say(QStringLiteral(
        "baseline: the grid's statement run bare, each cell formatted with QString/QLocale and "
        "written by a QTextStream (CSV, text) or libxlsxwriter (.xlsx); best of three each, in "
        "turn"));
    bool ok = true;
    const struct {
        Kind kind;
        const char *name;
        double target; // 0: reported only
    } kinds[] = {{Kind::Csv, "csv", 1.5}, {Kind::Text, "txt", 1.5}, {Kind::Xlsx, "xlsx", 0}};
    for (const auto &k : kinds) {
        const QString mine = dir.filePath(QStringLiteral("program.") + QLatin1String(k.name));
        const QString plain = dir.filePath(QStringLiteral("plain.") + QLatin1String(k.name));
        double best[2] = {1e12, 1e12};
        for (int run = 0; run < 3; ++run)
            for (const bool isPlain : {false, true}) {
                DBGridEh grid; // the window's grid, showing its first block of rows
                pieceRateColumns(grid);
                if (!isPlain && !grid.setQuery(pieceRateSql(), {rows}))
                    return 1;
                QElapsedTimer t;
                t.start();
                QString error;
                const bool done =
                    isPlain ? plainExport(k.kind, rows, plain) : programExport(k.kind, grid, mine, &error);
                const double ms = t.nsecsElapsed() / 1e6;
                if (!done) {
                    say(QStringLiteral("%1 export failed: %2").arg(QLatin1String(k.name), error));
                    return 1;
                }
                best[isPlain] = qMin(best[isPlain], ms);
            }
        const double ratio = best[0] / best[1];
        const bool met = k.target == 0 || ratio <= k.target;
        ok = ok && met;
        const QString lines =
            k.kind == Kind::Xlsx
                ? QString()
                : QStringLiteral("; %1 lines differ from the plain file").arg(differentLines(mine, plain));
        say(QStringLiteral("%1: %2 rows, program %3 ms (%4 KiB), plain %5 ms (%6 KiB), ratio %7 %8%9")
                .arg(QLatin1String(k.name))
                .arg(count)
                .arg(best[0], 0, 'f', 1)
                .arg(QFile(mine).size() / 1024)
                .arg(best[1], 0, 'f', 1)
                .arg(QFile(plain).size() / 1024)
                .arg(ratio, 0, 'f', 2)
                .arg(k.target == 0 ? QStringLiteral("(reported)")
                     : met         ? QStringLiteral("OK (target %1)").arg(k.target)
                                   : QStringLiteral("OVER TARGET (%1)").arg(k.target))
                .arg(lines));
    }
    return ok ? 0 : 1;
}
