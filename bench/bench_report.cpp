// bench_report: the archive's statistics list (template frHrmMan1) over a generated company of
// 20000 employees, about 550 pages.
//
// The usable preview: from the print command (PrintReport with the list's rows: the template
// filled in, the pages laid out, the preview opened) to the preview's first page painted on
// screen with the page count known. The baseline is the plainest way of doing the same with Qt:
// a bare QTextDocument given the same HTML (the report's font, the same page size) lays it out
// and paints its first page into an image with drawContents. Best of three runs of each, taken
// in turn. Target: a usable preview within 3 s; no pause of the window longer than 2.5 s.
// Then scrolling through the open preview (each step painted at once), and all pages painted to a
// PDF: the program's export against QTextDocument::print of the same HTML into a QPdfWriter on
// the same page, best of three each, so that printing is seen to cost what it did.
//
//     bench_report [--db <path>] [--employees N]   (default: a generated company, 20000 employees)
//         [--engine sqlite|postgresql] [--pg-host H] [--pg-port P] [--pg-user U] [--pg-database D]
//         [--png-dir <dir>]   also writes the first two, a middle and the last page as PNG files
//                             (page-<n>.png, 150 dpi) to compare the pages of two builds, and the
//                             preview window as it first shows and on its middle page
//                             (preview-first.png, preview-middle.png)
#include "bench/generator.h"
#include "bench/gridbench.h"
#include "core/database.h"
#include "core/report.h"
#include "core/reportpageview.h"
#include "core/reportpreview.h"
#include "personnel/archivequery.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QScrollBar>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <cstdio>

using namespace gridbench;

namespace {

// One print command up to the usable preview.
struct PreviewRun {
    double usableMs = -1; // the first page painted on screen
    int pages = 0;        // the page count the preview knew then
    int paintedPages = 0; // pages the preview had painted by then
    qint64 longestGapMs = 0;
    // scrolling through the open preview (measured on request)
    double stepMaxMs = 0;
    double stepMeanMs = 0;
    int steps = 0;
    double jumpMaxMs = 0;
};

// Scrolls the preview as a clerk would: wheel steps of three lines down the first pages, then
// jumps to the middle, the last and the first page, each painted at once.
void measureScrolling(TfrmReportPreview *preview, PreviewRun *run) {
    ReportPageView *view = preview->pageView();
    QScrollBar *bar = view->verticalScrollBar();
    QElapsedTimer t;
    double total = 0;
    for (int i = 0; i < 300; ++i) {
        t.start();
        bar->setValue(bar->value() + 3 * bar->singleStep());
        view->viewport()->repaint();
        const double ms = t.nsecsElapsed() / 1e6;
        total += ms;
        run->stepMaxMs = qMax(run->stepMaxMs, ms);
    }
    run->steps = 300;
    run->stepMeanMs = total / run->steps;
    for (const int page : {view->pageCount() / 2, view->pageCount(), 1}) {
        t.start();
        view->setCurrentPage(page);
        view->viewport()->repaint();
        run->jumpMaxMs = qMax(run->jumpMaxMs, t.nsecsElapsed() / 1e6);
    }
}

// shotDir: when not empty, the preview as it first shows and on its middle page are saved there
// as PNG files (preview-first.png, preview-middle.png).
PreviewRun programPreview(const ReportData &data, bool scroll, const QString &shotDir = {}) {
    PreviewRun run;
    QElapsedTimer t;
    QElapsedTimer gap; // since the window last processed events, up to the usable preview
    setReportDialogRunner([&](QDialog *dlg) {
        auto *preview = qobject_cast<TfrmReportPreview *>(dlg);
        if (!preview)
            return;
        QObject::connect(preview->pageView(), &ReportPageView::pagesPainted, preview, [&, preview] {
            if (run.usableMs >= 0)
                return;
            run.usableMs = t.nsecsElapsed() / 1e6;
            run.longestGapMs = qMax(run.longestGapMs, gap.elapsed());
            run.pages = preview->pageCount();
            run.paintedPages = preview->pageView()->cache().rendered();
            // closes the preview once this paint is over
            QTimer::singleShot(0, preview, [&, preview] {
                if (!shotDir.isEmpty())
                    preview->grab().save(QDir(shotDir).filePath(QStringLiteral("preview-first.png")));
                if (scroll)
                    measureScrolling(preview, &run);
                if (!shotDir.isEmpty()) {
                    preview->pageView()->setCurrentPage((preview->pageCount() + 1) / 2);
                    preview->grab().save(QDir(shotDir).filePath(QStringLiteral("preview-middle.png")));
                }
                preview->accept();
            });
        });
        dlg->exec();
    });
    QTimer beat;
    beat.setInterval(20);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        if (run.usableMs < 0)
            run.longestGapMs = qMax(run.longestGapMs, gap.restart());
    });
    t.start();
    gap.start();
    beat.start();
    PrintReport(QStringLiteral("frHrmMan1"), data, {}, nullptr);
    if (run.usableMs < 0) // never shown
        run.longestGapMs = qMax(run.longestGapMs, gap.elapsed());
    beat.stop();
    setReportDialogRunner({});
    return run;
}

// The HTML in a bare QTextDocument with the report font, laid out on the report's page at 96 dots
// per inch; that page.
QPageLayout bareDocument(const QString &html, QTextDocument *doc) {
    doc->setDefaultFont(reportFont());
    doc->setHtml(html);
    const QPageLayout page = reportPageLayout(html);
    doc->setPageSize(page.paintRectPixels(96).size());
    return page;
}

// The baseline: the same HTML laid out by a bare QTextDocument on the same page size, its first
// page painted into an image of the page.
double barePreviewMs(const QString &html, int *pages) {
    QElapsedTimer t;
    t.start();
    QTextDocument doc;
    const QPageLayout page = bareDocument(html, &doc);
    const QSizeF size = page.paintRectPixels(96).size();
    *pages = doc.pageCount();
    QImage image(page.fullRectPixels(96).size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.translate(page.paintRectPixels(96).topLeft());
        doc.drawContents(&painter, QRectF(QPointF(0, 0), size));
    }
    return t.nsecsElapsed() / 1e6;
}

// The pages of a PDF file, counted by their page objects.
int pdfPages(const QString &file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray bytes = f.readAll();
    return int(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "));
}

// All pages of the HTML into a PDF by QTextDocument::print, on the report's page at 300 dpi.
double barePdfMs(const QString &html, const QString &file) {
    QElapsedTimer t;
    t.start();
    QTextDocument doc;
    const QPageLayout page = bareDocument(html, &doc);
    QPdfWriter writer(file);
    writer.setPageLayout(page);
    writer.setResolution(300);
    doc.print(&writer);
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv) {
    renderOffscreen();
    QApplication app(argc, argv);
    if (QIcon::themeName().isEmpty()) {
        // the tool bar's pictures as the program shows them on a desktop, whose icon folders the
        // offscreen platform does not name
        QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() +
                                   QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                             QStringLiteral("icons"),
                                                             QStandardPaths::LocateDirectory));
        QIcon::setThemeName(QStringLiteral("breeze"));
    }
    QCommandLineParser parser;
    const QCommandLineOption pngDir(QStringLiteral("png-dir"),
                                    QStringLiteral("Write a few pages as PNG files into <dir>."),
                                    QStringLiteral("dir"));
    parser.addOption(pngDir);
    const BenchArgs args = parseBenchArgs(parser, employeesLine(20000));
    if (args.count <= 0)
        return 2;
    QTemporaryDir dir;
    BenchServer server;
    if (!openCompany(args, dir, server))
        return 1;

    // the archive's list with the employees who have left: every employee
    hrm::ListFilter filter;
    filter.includeLeft = true;
    const SqlPart q = hrm::listQuery(filter);
    QSqlQuery query(Database::db());
    query.prepare(q.sql);
    for (const QVariant &v : q.binds)
        query.addBindValue(v);
    if (!query.exec()) {
        say(QStringLiteral("the list query failed"));
        return 1;
    }
    const ReportData data(ReportDataSet::fromQuery(query));

    const QString qr = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Qr"));
    setReportFolder(qr);
    const QString templatePath = reportTemplatePath(QStringLiteral("frHrmMan1"));
    QString error;
    QElapsedTimer phase;
    phase.start();
    const QString html = renderReport(templatePath, data, {}, &error);
    if (!error.isEmpty()) {
        say(error);
        return 1;
    }
    const double renderMs = phase.nsecsElapsed() / 1e6;
    phase.restart();
    int laidPages = 0;
    {
        ReportPages pages;
        pages.layout(html, reportPageLayout(html));
        laidPages = pages.pageCount();
    }
    const double layoutMs = phase.nsecsElapsed() / 1e6;

    // the usable preview: best of three runs of each side, taken in turn
    PreviewRun best;
    PreviewRun scrolled;
    qint64 longestGap = 0;
    QList<double> programRuns;
    QList<double> bareRuns;
    int barePages = 0;
    for (int round = 0; round < 3; ++round) {
        const PreviewRun run =
            programPreview(data, round == 0, round == 0 ? parser.value(pngDir) : QString());
        if (run.usableMs < 0) {
            say(QStringLiteral("the preview did not show its first page"));
            return 1;
        }
        if (round == 0)
            scrolled = run;
        programRuns << run.usableMs;
        if (best.usableMs < 0 || run.usableMs < best.usableMs)
            best = run;
        longestGap = qMax(longestGap, run.longestGapMs);
        bareRuns << barePreviewMs(html, &barePages);
    }
    const double bareMs = *std::min_element(bareRuns.cbegin(), bareRuns.cend());
    auto runsText = [](const QList<double> &runs) {
        QStringList parts;
        for (const double ms : runs)
            parts << QString::number(ms, 'f', 0);
        return parts.join(QStringLiteral(", "));
    };
    const bool fast = best.usableMs <= 3000;
    const bool live = longestGap <= 2500;
    say(QStringLiteral("frHrmMan1, %1 employees: usable preview (first page painted, %2 pages known, %3 "
                       "page(s) painted) in %4 ms (%5 target 3000 ms); bare QTextDocument %6 ms (%7 pages); "
                       "ratio %8 (best of three each, in turn: program %9; bare %10)")
            .arg(data.mainRowCount())
            .arg(best.pages)
            .arg(best.paintedPages)
            .arg(best.usableMs, 0, 'f', 0)
            .arg(fast ? QStringLiteral("OK,") : QStringLiteral("OVER"))
            .arg(bareMs, 0, 'f', 0)
            .arg(barePages)
            .arg(best.usableMs / qMax(bareMs, 1.0), 0, 'f', 2)
            .arg(runsText(programRuns), runsText(bareRuns)));
    say(QStringLiteral("baseline: the same HTML given to a bare QTextDocument (report font, same page size), "
                       "laid out and its first page painted into an image with drawContents; the program's "
                       "time starts at the print command with the rows and includes filling the template"));
    say(QStringLiteral(
            "of which, measured apart: the template filled in %1 ms, its %2 pages laid out in %3 ms")
            .arg(renderMs, 0, 'f', 0)
            .arg(laidPages)
            .arg(layoutMs, 0, 'f', 0));
    say(QStringLiteral("scrolling the open preview: %1 wheel steps painted in %2 ms each on average, %3 ms "
                       "at most; a jump to the middle, last and first page painted in %4 ms at most")
            .arg(scrolled.steps)
            .arg(scrolled.stepMeanMs, 0, 'f', 1)
            .arg(scrolled.stepMaxMs, 0, 'f', 1)
            .arg(scrolled.jumpMaxMs, 0, 'f', 1));
    say(QStringLiteral("longest time without processing events up to the usable preview: %1 ms (%2)")
            .arg(longestGap)
            .arg(live ? QStringLiteral("OK") : QStringLiteral("OVER TARGET")));

    // every page to a PDF: the program's export against QTextDocument::print, best of three each
    QTemporaryDir out;
    const QString programPdf = out.filePath(QStringLiteral("program.pdf"));
    const QString barePdf = out.filePath(QStringLiteral("bare.pdf"));
    double pdfMs[2] = {1e12, 1e12}; // bare, program
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer t;
        t.start();
        if (!exportReportPdf(html, programPdf, &error)) {
            say(error);
            return 1;
        }
        pdfMs[1] = qMin(pdfMs[1], t.nsecsElapsed() / 1e6);
        pdfMs[0] = qMin(pdfMs[0], barePdfMs(html, barePdf));
    }
    say(QStringLiteral("all pages to PDF at 300 dpi: the program's export %1 ms (%2 pages, %3 KB); "
                       "QTextDocument::print of the same HTML into a QPdfWriter %4 ms (%5 pages, %6 KB); "
                       "ratio %7 (best of three each, in turn)")
            .arg(pdfMs[1], 0, 'f', 0)
            .arg(pdfPages(programPdf))
            .arg(QFileInfo(programPdf).size() / 1024)
            .arg(pdfMs[0], 0, 'f', 0)
            .arg(pdfPages(barePdf))
            .arg(QFileInfo(barePdf).size() / 1024)
            .arg(pdfMs[1] / qMax(pdfMs[0], 1.0), 0, 'f', 2));

    if (parser.isSet(pngDir)) {
        ReportPages pages;
        const QPageLayout page = reportPageLayout(html);
        pages.layout(html, page);
        const int last = pages.pageCount();
        constexpr int dpi = 150;
        for (const int n : {1, 2, (last + 1) / 2, last}) {
            QImage image(page.fullRectPixels(dpi).size(), QImage::Format_RGB32);
            image.fill(Qt::white);
            {
                QPainter painter(&image);
                painter.translate(page.paintRectPixels(dpi).topLeft());
                pages.paintPage(&painter, n, dpi);
            }
            image.save(QDir(parser.value(pngDir)).filePath(QStringLiteral("page-%1.png").arg(n)));
        }
        say(QStringLiteral("pages 1, 2, %1 and %2 written to %3")
                .arg((last + 1) / 2)
                .arg(last)
                .arg(parser.value(pngDir)));
    }
    return fast && live && best.pages > 0 ? 0 : 1;
}
