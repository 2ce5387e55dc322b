#include "reportpreview.h"

#include "longtask.h"
#include "messages.h"
#include "prompter.h"
#include "report.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QPrinter>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

TfrmReportPreview::TfrmReportPreview(const QString &templatePath, const QString &html, QWidget *parent,
                                     std::shared_ptr<ReportPages> pages)
    : QPrintPreviewDialog(parent), m_path(templatePath), m_html(html), m_pages(std::move(pages)) {
    m_caption = reportCaption(html);
    if (m_caption.isEmpty())
        m_caption = QFileInfo(templatePath).completeBaseName();
    if (!m_pages)
        m_pages = std::make_shared<ReportPages>();
    setWindowTitle(QStringLiteral("报表预览 - %1").arg(m_caption));
    printer()->setPageLayout(reportPageLayout(html));
    printer()->setDocName(m_caption);
    connect(this, &QPrintPreviewDialog::paintRequested, this, &TfrmReportPreview::paintReport);

    m_pdfAction =
        new QAction(QIcon::fromTheme(QStringLiteral("document-export")), QStringLiteral("导出PDF"), this);
    m_pdfAction->setToolTip(QStringLiteral("导出为 PDF 文件"));
    connect(m_pdfAction, &QAction::triggered, this, &TfrmReportPreview::askExportPdf);
    if (QToolBar *bar = findChild<QToolBar *>()) {
        bar->addSeparator();
        bar->addAction(m_pdfAction);
    } else {
        addAction(m_pdfAction);
    }
}

TfrmReportPreview::~TfrmReportPreview() = default;

QString TfrmReportPreview::suggestedPdfName() const {
    QString name = m_caption;
    for (QChar &ch : name)
        if (QStringLiteral("/\\:*?\"<>|").contains(ch) || ch.unicode() < 0x20)
            ch = QLatin1Char('_');
    return name + QStringLiteral(".pdf");
}

void TfrmReportPreview::paintReport(QPrinter *printer) {
    if (m_cancelled)
        return;
    // the preview is not up yet when it first paints: the progress belongs to its owner
    LongTask task(QStringLiteral("正在排版报表..."), isVisible() ? this : parentWidget());
    bool done = true;
    if (!m_pages->isLaidOut(m_html, printer->pageLayout()))
        done = m_pages->layout(m_html, printer->pageLayout(), &task);
    if (done)
        done = paintReportPages(*m_pages, printer, &task);
    if (!done) {
        m_cancelled = true;
        QTimer::singleShot(0, this, &QDialog::reject);
    }
}

bool TfrmReportPreview::exportPdf(const QString &fileName) {
    QString error;
    if (!exportReportPdf(m_html, fileName, &error)) {
        ShowMess(error, MsgError);
        return false;
    }
    return true;
}

void TfrmReportPreview::askExportPdf() {
    int filter = 1;
    QString file = prompter().saveFileName(this, QStringLiteral("导出PDF"), suggestedPdfName(),
                                           QStringLiteral("PDF 文件 (*.pdf)"), &filter);
    if (file.isEmpty())
        return;
    if (!file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        file += QLatin1String(".pdf");
    if (!exportPdf(file))
        return;
    if (ShowMess(QStringLiteral("导出 “%1” 成功，打开该文件吗？").arg(QFileInfo(file).fileName()),
                 MsgQuestion) == MsgYes)
        QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}
