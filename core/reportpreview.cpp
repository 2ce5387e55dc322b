/*
 * Previews a report's HTML as laid-out pages, with tools for zoom, orientation, page navigation,
 * page setup, printing and PDF export over a ReportPageView. One ReportPages and one QPrinter are
 * shared throughout. The printer's page layout is the one the pages are laid out for, and every
 * paper change goes through pageChanged to layOut. layOut redoes the layout only when isLaidOut
 * says the HTML or page differ. Layout that is still needed runs when the dialog is first shown,
 * under a LongTask. A cancel sets m_cancelled and rejects the dialog. showPage and showZoom copy
 * the view's signals into the tool bar.
 */
#include "reportpreview.h"

#include "longtask.h"
#include "messages.h"
#include "prompter.h"
#include "report.h"
#include "reportpageview.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

TfrmReportPreview::TfrmReportPreview(const QString &templatePath, const QString &html, QWidget *parent,
                                     std::shared_ptr<ReportPages> pages)
    : QDialog(parent), m_path(templatePath), m_html(html), m_pages(std::move(pages)),
      m_printer(std::make_unique<QPrinter>()) {
    // The caption comes from the report's HTML, falling back to the template file's base name. It
    // names the window, the print job and the suggested PDF file.
    m_caption = reportCaption(html);
    if (m_caption.isEmpty())
        m_caption = QFileInfo(templatePath).completeBaseName();
    // m_pages is never null after this, so later calls need no check.
    if (!m_pages)
        m_pages = std::make_shared<ReportPages>();
    setWindowTitle(QStringLiteral("报表预览 - %1").arg(m_caption));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    // The paper and orientation come from the report itself.
    m_printer->setPageLayout(reportPageLayout(html));
    m_printer->setDocName(m_caption);

    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    m_toolBar = new QToolBar(this);
    m_toolBar->setIconSize(QSize(22, 22));
    box->addWidget(m_toolBar);
    m_view = new ReportPageView(this);
    m_view->setObjectName(QStringLiteral("pages"));
    box->addWidget(m_view, 1);
    buildToolBar();
    connect(m_view, &ReportPageView::currentPageChanged, this, &TfrmReportPreview::showPage);
    connect(m_view, &ReportPageView::zoomChanged, this, &TfrmReportPreview::showZoom);
    resize(960, 720);
    m_view->setFocus();

    // Pages already laid out for this HTML and paper are shown at once. Otherwise the layout waits
    // for setVisible.
    if (m_pages->isLaidOut(m_html, m_printer->pageLayout()))
        m_view->setPages(m_pages.get(), m_printer->pageLayout());
    // The tool bar is brought in line even with no pages (page 0 of 0).
    showPage(m_view->currentPage());
    showZoom(m_view->zoom());
}

TfrmReportPreview::~TfrmReportPreview() = default;

QAction *TfrmReportPreview::addTool(const char *name, const char *icon, const QString &text,
                                    const QKeySequence &key) {
    // Icons come from the platform theme. A shortcut is also named in the tooltip, for example "打印
    // (Ctrl+P)".
    auto *a = new QAction(QIcon::fromTheme(QString::fromLatin1(icon)), text, this);
    a->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty()) {
        a->setShortcut(key);
        a->setToolTip(QStringLiteral("%1 (%2)").arg(text, key.toString(QKeySequence::NativeText)));
    }
    m_toolBar->addAction(a);
    return a;
}

void TfrmReportPreview::buildToolBar() {
    m_fitWidth = addTool("fitWidth", "zoom-fit-width", QStringLiteral("适合宽度"));
    m_fitPage = addTool("fitPage", "zoom-fit-page", QStringLiteral("适合页面"));
    m_fitWidth->setCheckable(true);
    m_fitPage->setCheckable(true);
    connect(m_fitWidth, &QAction::triggered, this,
            [this] { m_view->setZoomMode(ReportPageView::ZoomMode::FitWidth); });
    connect(m_fitPage, &QAction::triggered, this,
            [this] { m_view->setZoomMode(ReportPageView::ZoomMode::FitPage); });

    m_zoomBox = new QComboBox(this);
    m_zoomBox->setObjectName(QStringLiteral("zoomBox"));
    m_zoomBox->setEditable(true);
    m_zoomBox->setInsertPolicy(QComboBox::NoInsert);
    m_zoomBox->setMinimumContentsLength(5);
    m_zoomBox->setToolTip(QStringLiteral("显示比例"));
    for (const int percent : {25, 50, 75, 100, 125, 150, 200, 300, 400})
        m_zoomBox->addItem(QStringLiteral("%1%").arg(percent));
    m_toolBar->addWidget(m_zoomBox);
    // a percentage chosen from the list or typed and confirmed with Enter
    auto takeZoom = [this] {
        bool ok = false;
        const double percent = m_zoomBox->currentText().remove(QLatin1Char('%')).trimmed().toDouble(&ok);
        if (ok && percent > 0)
            m_view->setZoom(percent / 100);
        showZoom(m_view->zoom()); // also puts back what is no percentage
    };
    // An editable box needs both signals: one for a pick from the list, one for Enter on typed
    // text. NoInsert keeps typed values out of the list.
    connect(m_zoomBox, &QComboBox::textActivated, this, takeZoom);
    connect(m_zoomBox->lineEdit(), &QLineEdit::returnPressed, this, takeZoom);
    connect(addTool("zoomIn", "zoom-in", QStringLiteral("放大"), QKeySequence::ZoomIn), &QAction::triggered,
            m_view, &ReportPageView::zoomIn);
    connect(addTool("zoomOut", "zoom-out", QStringLiteral("缩小"), QKeySequence::ZoomOut),
            &QAction::triggered, m_view, &ReportPageView::zoomOut);

    m_toolBar->addSeparator();
    m_portrait = addTool("portrait", "view-pages-single", QStringLiteral("纵向"));
    m_landscape = addTool("landscape", "object-rotate-left", QStringLiteral("横向"));
    // The group makes the two orientations exclusive. Which one starts checked follows the
    // printer's layout.
    auto *orientation = new QActionGroup(this);
    for (QAction *a : {m_portrait, m_landscape}) {
        a->setCheckable(true);
        orientation->addAction(a);
    }
    const bool landscape = m_printer->pageLayout().orientation() == QPageLayout::Landscape;
    (landscape ? m_landscape : m_portrait)->setChecked(true);
    // A new orientation changes the paper, so the pages are laid out again.
    connect(m_portrait, &QAction::triggered, this, [this] {
        m_printer->setPageOrientation(QPageLayout::Portrait);
        pageChanged();
    });
    connect(m_landscape, &QAction::triggered, this, [this] {
        m_printer->setPageOrientation(QPageLayout::Landscape);
        pageChanged();
    });

    m_toolBar->addSeparator();
    m_first = addTool("firstPage", "go-first", QStringLiteral("第一页"));
    m_previous = addTool("previousPage", "go-previous", QStringLiteral("上一页"));
    connect(m_first, &QAction::triggered, this, [this] { m_view->setCurrentPage(1); });
    connect(m_previous, &QAction::triggered, this,
            [this] { m_view->setCurrentPage(m_view->currentPage() - 1); });
    m_toolBar->addWidget(new QLabel(QStringLiteral(" 第 "), this));
    m_pageBox = new QSpinBox(this);
    m_pageBox->setObjectName(QStringLiteral("pageBox"));
    m_pageBox->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_pageBox->setAlignment(Qt::AlignRight);
    // Without keyboard tracking, valueChanged fires on Enter or leaving the box, not on every
    // digit typed.
    m_pageBox->setKeyboardTracking(false);
    m_pageBox->setToolTip(QStringLiteral("输入页码后按回车转到该页"));
    m_toolBar->addWidget(m_pageBox);
    // The view answers with currentPageChanged and then showPage, which blocks this box's signals
    // so the value does not loop back.
    connect(m_pageBox, &QSpinBox::valueChanged, m_view, &ReportPageView::setCurrentPage);
    m_pageCountLabel = new QLabel(this);
    m_pageCountLabel->setObjectName(QStringLiteral("pageCount"));
    m_toolBar->addWidget(m_pageCountLabel);
    m_next = addTool("nextPage", "go-next", QStringLiteral("下一页"));
    m_last = addTool("lastPage", "go-last", QStringLiteral("最后一页"));
    connect(m_next, &QAction::triggered, this, [this] { m_view->setCurrentPage(m_view->currentPage() + 1); });
    connect(m_last, &QAction::triggered, this, [this] { m_view->setCurrentPage(m_view->pageCount()); });

    m_toolBar->addSeparator();
    connect(addTool("pageSetup", "document-properties", QStringLiteral("页面设置")), &QAction::triggered,
            this, &TfrmReportPreview::pageSetup);
    connect(addTool("print", "document-print", QStringLiteral("打印"), QKeySequence::Print),
            &QAction::triggered, this, &TfrmReportPreview::print);
    m_pdfAction = addTool("exportPdf", "document-export", QStringLiteral("导出PDF"));
    m_pdfAction->setToolTip(QStringLiteral("导出为 PDF 文件"));
    connect(m_pdfAction, &QAction::triggered, this, &TfrmReportPreview::askExportPdf);
}

QString TfrmReportPreview::suggestedPdfName() const {
    QString name = m_caption;
    // Characters that file systems commonly refuse, and control characters, become '_'. For
    // example, "A/B" gives "A_B.pdf".
    for (QChar &ch : name)
        if (QStringLiteral("/\\:*?\"<>|").contains(ch) || ch.unicode() < 0x20)
            ch = QLatin1Char('_');
    return name + QStringLiteral(".pdf");
}

int TfrmReportPreview::pageCount() const {
    return m_view->pageCount();
}

void TfrmReportPreview::setVisible(bool visible) {
    // a report not laid out yet is laid out before the preview shows; the progress belongs to
    // its owner, and a cancel closes the preview without it ever coming on screen
    if (visible && !isVisible() && !m_cancelled && !layOut(parentWidget())) {
        m_cancelled = true;
        setAttribute(Qt::WA_DontShowOnScreen);
        QTimer::singleShot(0, this, &QDialog::reject);
    }
    QDialog::setVisible(visible);
}

bool TfrmReportPreview::layOut(QWidget *owner) {
    // Skipping the LongTask here avoids a progress window when nothing needs laying out.
    if (m_pages->isLaidOut(m_html, m_printer->pageLayout()))
        return true;
    LongTask task(QStringLiteral("正在排版报表..."), owner);
    return layOut(task);
}

bool TfrmReportPreview::layOut(LongTask &task) {
    const QPageLayout page = m_printer->pageLayout();
    if (m_pages->isLaidOut(m_html, page))
        return true;
    // The view gets the pages whatever the result, so it matches what m_pages now holds.
    const bool done = m_pages->layout(m_html, page, &task);
    m_view->setPages(m_pages.get(), page);
    showPage(m_view->currentPage());
    const bool landscape = page.orientation() == QPageLayout::Landscape;
    (landscape ? m_landscape : m_portrait)->setChecked(true);
    return done;
}

void TfrmReportPreview::pageChanged() {
    // A cancelled layout closes the preview, and m_cancelled keeps setVisible from laying out
    // again.
    if (!layOut(this)) {
        m_cancelled = true;
        reject();
    }
}

void TfrmReportPreview::showPage(int page) {
    const int count = m_view->pageCount();
    {
        // The blocker keeps setRange and setValue from calling setCurrentPage back. With no pages
        // the range is 0 to 0.
        const QSignalBlocker block(m_pageBox);
        m_pageBox->setRange(count > 0 ? 1 : 0, count);
        m_pageBox->setValue(page);
    }
    m_pageCountLabel->setText(QStringLiteral(" 页 共 %1 页 ").arg(count));
    // With no pages the page is 0 and the count 0, so all four buttons are disabled.
    m_first->setEnabled(page > 1);
    m_previous->setEnabled(page > 1);
    m_next->setEnabled(page < count);
    m_last->setEnabled(page < count);
}

void TfrmReportPreview::showZoom(double zoom) {
    // For example, zoom 0.5 shows "50%". Only the text changes, not the chosen item.
    m_zoomBox->setEditText(QStringLiteral("%1%").arg(qRound(zoom * 100)));
    m_fitWidth->setChecked(m_view->zoomMode() == ReportPageView::ZoomMode::FitWidth);
    m_fitPage->setChecked(m_view->zoomMode() == ReportPageView::ZoomMode::FitPage);
}

bool TfrmReportPreview::printTo(QPrinter *printer) {
    // When printing without the preview on screen, the progress belongs to the parent.
    LongTask task(QStringLiteral("正在打印报表..."), isVisible() ? this : parentWidget());
    const QPageLayout page = printer->pageLayout();
    if (m_pages->isLaidOut(m_html, page))
        return paintReportPages(*m_pages, printer, &task);
    // The preview's own printer shares m_pages, so laying out again here also changes what the
    // preview shows. The reject is queued because this may run inside the print dialog's caller.
    if (printer == m_printer.get()) {
        // the paper was changed for this print: the preview shows the new pages too
        task.setStage(QStringLiteral("正在排版报表..."));
        if (!layOut(task)) {
            m_cancelled = true;
            QTimer::singleShot(0, this, &QDialog::reject);
            return false;
        }
        return paintReportPages(*m_pages, printer, &task);
    }
    // another printer on another page: laid out for it alone, the preview stays as it is
    ReportPages own;
    // Pages for another printer's paper live only for this print.
    return own.layout(m_html, page, &task) && paintReportPages(own, printer, &task);
}

void TfrmReportPreview::print() {
    QPrintDialog dialog(m_printer.get(), this);
    // Page ranges are offered, limited to the report's pages (at least 1 so the range is valid).
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    dialog.setMinMax(1, qMax(1, pageCount()));
    if (dialog.exec() == QDialog::Accepted) {
        // A completed print closes the preview as accepted. A failed or cancelled one leaves it
        // open unless the layout was cancelled.
        if (printTo(m_printer.get()))
            accept();
    } else {
        // the print dialog may have changed the paper
        pageChanged();
    }
}

void TfrmReportPreview::pageSetup() {
    QPageSetupDialog dialog(m_printer.get(), this);
    // Only an accepted page setup can have changed the paper.
    if (dialog.exec() == QDialog::Accepted)
        pageChanged();
}

bool TfrmReportPreview::exportPdf(const QString &fileName) {
    QString error;
    // The PDF is made from the HTML, not from m_pages. A failure shows its message and returns
    // false.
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
    // The extension is added when missing, in any case. For example, "report" becomes "report.pdf"
    // and "a.PDF" stays as it is.
    if (!file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        file += QLatin1String(".pdf");
    if (!exportPdf(file))
        return;
    // After a successful export the user may open the file in the system's default viewer.
    if (ShowMess(QStringLiteral("导出 “%1” 成功，打开该文件吗？").arg(QFileInfo(file).fileName()),
                 MsgQuestion) == MsgYes)
        QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}
