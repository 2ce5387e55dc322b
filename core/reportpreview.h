#pragma once
#include <QPrintPreviewDialog>
#include <memory>

class QAction;
class QPrinter;
class ReportPages;

// The print preview of a rendered report: print, page setup and zoom of the standard preview,
// plus "导出PDF". Titled with the report's caption; the pages are painted with a progress
// dialog whose "取消" closes the preview.
class TfrmReportPreview : public QPrintPreviewDialog {
    Q_OBJECT
public:
    // pages: html already laid out (on the template's page), or nullptr to lay it out here.
    TfrmReportPreview(const QString &templatePath, const QString &html, QWidget *parent = nullptr,
                      std::shared_ptr<ReportPages> pages = {});
    ~TfrmReportPreview() override;

    QString templatePath() const { return m_path; }
    QString html() const { return m_html; }
    // The report's caption (its title or first heading), else the template's name.
    QString caption() const { return m_caption; }
    // The file name the PDF export suggests: the caption with ".pdf".
    QString suggestedPdfName() const;
    QAction *exportPdfAction() const { return m_pdfAction; }
    // Writes the report to fileName as PDF; false after an error message naming the file.
    bool exportPdf(const QString &fileName);
    // True when the user cancelled the painting of the pages (the preview then closes).
    bool cancelled() const { return m_cancelled; }

private slots:
    void paintReport(QPrinter *printer);
    // Asks for a file name and exports the report to it.
    void askExportPdf();

private:
    QString m_path;
    QString m_html;
    QString m_caption;
    std::shared_ptr<ReportPages> m_pages;
    QAction *m_pdfAction = nullptr;
    bool m_cancelled = false;
};
