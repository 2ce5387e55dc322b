#pragma once
#include <QDialog>
#include <memory>

class LongTask;
class QAction;
class QComboBox;
class QLabel;
class QPrinter;
class QSpinBox;
class QToolBar;
class ReportPages;
class ReportPageView;

// The print preview of a rendered report: the pages one below the other, each painted only when
// it comes into view, so that a report of hundreds of pages opens at once. Its tool bar zooms
// (fit width, fit page, in, out, a chosen percentage), turns the page, goes to the first,
// previous, next and last page or to the page typed in "第 n 页 共 m 页", sets up the page (the
// report is laid out again on the new page), prints every page and exports a PDF ("导出PDF").
// Titled with the report's caption. Laying the report out shows its progress; "取消" closes
// the preview.
class TfrmReportPreview : public QDialog {
    Q_OBJECT
public:
    // pages: html already laid out (on the template's page), or nullptr to lay it out here when
    // the preview is first shown.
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
    // True when the user cancelled the laying out of the pages (the preview then closes).
    bool cancelled() const { return m_cancelled; }

    // The printer the report prints to; its page layout is the page the preview shows.
    QPrinter *printer() const { return m_printer.get(); }
    // Pages of the report as laid out for the preview (0 before it is laid out).
    int pageCount() const;
    // Lays the report out on the printer's page when it is not yet, then prints it there (the
    // printer's page range honoured). False when the user cancelled.
    bool printTo(QPrinter *printer);
    ReportPageView *pageView() const { return m_view; }
    QSpinBox *pageBox() const { return m_pageBox; }

    void setVisible(bool visible) override;

private slots:
    // Asks for the printer, prints the report and closes the preview.
    void print();
    // The page setup dialog; the report is laid out again when the page has changed.
    void pageSetup();
    // Asks for a file name and exports the report to it.
    void askExportPdf();

private:
    QAction *addTool(const char *name, const char *icon, const QString &text, const QKeySequence &key = {});
    void buildToolBar();
    // Lays the report out on the printer's page unless it already is, showing the progress over
    // owner. False when the user cancelled.
    bool layOut(QWidget *owner);
    bool layOut(LongTask &task);
    // Lays the report out again after the page changed; a cancel closes the preview.
    void pageChanged();
    void showPage(int page);
    void showZoom(double zoom);

    QString m_path;
    QString m_html;
    QString m_caption;
    std::shared_ptr<ReportPages> m_pages;
    std::unique_ptr<QPrinter> m_printer;
    QToolBar *m_toolBar = nullptr;
    ReportPageView *m_view = nullptr;
    QSpinBox *m_pageBox = nullptr;
    QLabel *m_pageCountLabel = nullptr;
    QComboBox *m_zoomBox = nullptr;
    QAction *m_fitWidth = nullptr;
    QAction *m_fitPage = nullptr;
    QAction *m_portrait = nullptr;
    QAction *m_landscape = nullptr;
    QAction *m_first = nullptr;
    QAction *m_previous = nullptr;
    QAction *m_next = nullptr;
    QAction *m_last = nullptr;
    QAction *m_pdfAction = nullptr;
    bool m_cancelled = false;
};
