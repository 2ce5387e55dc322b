// bench_report: the archive's statistics list (template frHrmMan1) over a generated company of
// 20000 employees, about 500 pages. Measures the report from the print command to its preview
// with every page painted, against laying the same HTML out with a bare QTextDocument in the
// same run, and the longest time the window went without processing events meanwhile.
// Target: the preview within 15 s; no pause of the window longer than 2.5 s.
//
//     bench_report [--db <path>] [--employees N]   (default: a generated company, 20000 employees)
//         [--engine sqlite|postgresql] [--pg-host H] [--pg-port P] [--pg-user U] [--pg-database D]
//         [--png-dir <dir>]   also writes the first two, a middle and the last page as PNG files
//                             (page-<n>.png, 150 dpi) to compare the pages of two builds
#include "bench/generator.h"
#include "bench/gridbench.h"
#include "core/database.h"
#include "core/report.h"
#include "core/reportpreview.h"
#include "personnel/archivequery.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCommandLineParser>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <cstdio>

using namespace gridbench;

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption pngDir(QStringLiteral("png-dir"),
                                    QStringLiteral("Write a few pages as PNG files into <dir>."),
                                    QStringLiteral("dir"));
    parser.addOption(pngDir);
    const BenchArgs args =
        parseBenchArgs(parser, {20000, QStringLiteral("Employees to generate (default 20000)."),
                                QStringLiteral("employees")});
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

    // baseline: the same HTML laid out on A4 pages by a bare QTextDocument
    QElapsedTimer t;
    t.start();
    int barePages = 0;
    {
        QTextDocument doc;
        doc.setHtml(html);
        doc.setPageSize(reportPageLayout(html).paintRectPixels(96).size());
        barePages = doc.pageCount();
    }
    const double bareMs = t.nsecsElapsed() / 1e6;

    // the print command up to the preview with all of its pages painted
    int previewPages = 0;
    setReportDialogRunner([&previewPages](QDialog *dlg) {
        // closes the preview as soon as it is up, its pages painted
        QTimer close;
        QObject::connect(&close, &QTimer::timeout, dlg, [dlg, &previewPages] {
            if (!dlg->isVisible())
                return;
            if (auto *w = dlg->findChild<QPrintPreviewWidget *>())
                previewPages = w->pageCount();
            dlg->accept();
        });
        close.start(10);
        dlg->exec();
    });
    QElapsedTimer gap;
    qint64 longestGap = 0;
    QTimer beat;
    beat.setInterval(20);
    QObject::connect(&beat, &QTimer::timeout, [&] { longestGap = qMax(longestGap, gap.restart()); });
    t.restart();
    gap.start();
    beat.start();
    PrintReport(QStringLiteral("frHrmMan1"), data, {}, nullptr);
    longestGap = qMax(longestGap, gap.elapsed());
    beat.stop();
    const double windowMs = t.nsecsElapsed() / 1e6;
    setReportDialogRunner({});

    const bool fast = windowMs <= 15000;
    const bool live = longestGap <= 2500;
    say(QStringLiteral("frHrmMan1, %1 employees: preview with %2 pages in %3 ms (%4); bare QTextDocument "
                       "layout of the same HTML %5 ms (%6 pages), ratio %7")
            .arg(data.mainRowCount())
            .arg(previewPages)
            .arg(windowMs, 0, 'f', 0)
            .arg(fast ? QStringLiteral("OK") : QStringLiteral("OVER TARGET"))
            .arg(bareMs, 0, 'f', 0)
            .arg(barePages)
            .arg(windowMs / qMax(bareMs, 1.0), 0, 'f', 2));
    say(QStringLiteral(
            "of which, measured apart: the template filled in %1 ms, its %2 pages laid out in %3 ms")
            .arg(renderMs, 0, 'f', 0)
            .arg(laidPages)
            .arg(layoutMs, 0, 'f', 0));
    say(QStringLiteral("longest time without processing events: %1 ms (%2)")
            .arg(longestGap)
            .arg(live ? QStringLiteral("OK") : QStringLiteral("OVER TARGET")));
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
    return fast && live && previewPages > 0 ? 0 : 1;
}
