/*
 * Lays out a report preview as a vertical strip of pages, paints each page lazily into a
 * memory-bounded image cache, and shows the strip in a scroll area. PreviewPageStrip is pure
 * geometry: every position comes from the zoomed page size and a stride of page height plus kGap.
 * ReportPageCache keeps images keyed by page and pixel size, most recently used first, and calls
 * ReportPages::paintPage only on a miss. ReportPageView owns one strip and one cache and feeds
 * both from setPages. Its own scroll-bar moves are flagged through m_placing, so only user
 * scrolling recomputes the current page.
 */
#include "reportpageview.h"

#include "report.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------------------------
// the strip of pages

void PreviewPageStrip::setPages(int count, const QSizeF &pageSize) {
    // A negative count becomes 0. A non-positive paper size keeps the previous paper (A4 at
    // first), so m_page never has a zero side and the fit zooms never divide by zero.
    m_count = qMax(0, count);
    if (pageSize.width() > 0 && pageSize.height() > 0)
        m_page = pageSize;
}

void PreviewPageStrip::setZoom(double zoom) {
    m_zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
}

QSize PreviewPageStrip::pageSize() const {
    // Each side is at least one pixel. For example, A4 at zoom 0.5 gives 397 × 562 (561.5
    // rounded).
    return QSize(qMax(1, qRound(m_page.width() * m_zoom)), qMax(1, qRound(m_page.height() * m_zoom)));
}

QSize PreviewPageStrip::contentSize() const {
    if (m_count == 0)
        return QSize(0, 0);
    const QSize page = pageSize();
    // The width is the page plus a gap on each side. The height is one gap above the first page
    // plus page height and gap for each page. For example, 3 A4 pages at zoom 1 give 3 × 1135 + 12
    // = 3417.
    return QSize(page.width() + 2 * kGap, m_count * (page.height() + kGap) + kGap);
}

QRect PreviewPageStrip::pageRect(int page, int viewWidth) const {
    const QSize size = pageSize();
    // In a view wider than the content the page is centred. In a narrower one it starts kGap from
    // the left of the content, so horizontal scrolling reaches both edges.
    const int width = qMax(viewWidth, contentSize().width());
    // The page itself starts one gap below pageTop. At zoom 1, page 1 starts at row 12 and page 2
    // at row 1147.
    return QRect(QPoint((width - size.width()) / 2, pageTop(page) + kGap), size);
}

int PreviewPageStrip::pageTop(int page) const {
    // Pages below 1 count as page 1, so page 0 (no pages) scrolls to 0. At zoom 1, page 3 gives 2
    // × 1135 = 2270.
    return (qMax(1, page) - 1) * (pageSize().height() + kGap);
}

std::pair<int, int> PreviewPageStrip::visiblePages(int top, int height) const {
    const int stride = pageSize().height() + kGap;
    const int bottom = top + height; // the first row below the view
    // No page shows when there are no pages, when the view has no height, or when the view ends
    // inside the top gap.
    if (m_count == 0 || height <= 0 || bottom - kGap <= 0)
        return {0, -1};
    // page p covers the rows from (p - 1) * stride + kGap up to p * stride
    const int first = qMax(1, qMax(0, top) / stride + 1);
    // This is the page holding the last row of the view, capped at the count. For example, top 0
    // and height 1200 at stride 1135 give (1200 − 12 − 1) / 1135 + 1 = 2, and rows 1147 to 1199 of
    // page 2 show.
    const int last = qMin(m_count, (bottom - kGap - 1) / stride + 1);
    // This happens when the view lies wholly inside a gap between pages, or starts below the last
    // page.
    if (first > last)
        return {0, -1};
    return {first, last};
}

int PreviewPageStrip::mostVisiblePage(int top, int height) const {
    const auto [first, last] = visiblePages(top, height);
    int best = 0;
    int bestRows = 0;
    for (int p = first; p <= last; ++p) {
        const QRect r = pageRect(p, 0);
        // This is the overlap of the view rows [top, top + height) with the page. The width passed
        // is 0 because only y matters here. The strict comparison below keeps the first of two
        // equal pages.
        const int rows = qMin(top + height, r.bottom() + 1) - qMax(top, r.top());
        if (rows > bestRows) {
            best = p;
            bestRows = rows;
        }
    }
    return best;
}

double PreviewPageStrip::fitWidthZoom(int viewWidth) const {
    // The paper width is a double, so this is a real division. For example, a view 818 wide gives
    // (818 − 24) / 794 = 1.0. Very narrow views give a negative value, which is clamped to
    // kMinZoom.
    return std::clamp((viewWidth - 2 * kGap) / m_page.width(), kMinZoom, kMaxZoom);
}

double PreviewPageStrip::fitPageZoom(const QSize &view) const {
    // The smaller of the two ratios is used, so the whole page fits both across and down.
    return std::clamp(
        qMin((view.width() - 2 * kGap) / m_page.width(), (view.height() - 2 * kGap) / m_page.height()),
        kMinZoom, kMaxZoom);
}

namespace {

// The first and last steps equal kMinZoom and kMaxZoom.
const double kZoomSteps[] = {0.1, 0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0, 5.0};

} // namespace

// The 1.001 factor skips a step equal to the zoom save for rounding, so 1.0 goes to 1.25. Zooms at
// or past the last step give kMaxZoom.
double PreviewPageStrip::zoomInStep(double zoom) {
    for (const double step : kZoomSteps)
        if (step > zoom * 1.001)
            return step;
    return kMaxZoom;
}

double PreviewPageStrip::zoomOutStep(double zoom) {
    // This is the last step under the zoom, with the same tolerance. For example, 1.3 gives 1.25
    // and 1.25 gives 1.0. When no step lies below, the result is kMinZoom.
    double below = kMinZoom;
    for (const double step : kZoomSteps)
        if (step < zoom * 0.999)
            below = step;
    return below;
}

// ---------------------------------------------------------------------------------------------
// rendered pages

ReportPageCache::ReportPageCache(qsizetype budgetBytes) : m_budget(budgetBytes) {}

// The pointer is only kept, not owned, and page() dereferences it, so it must stay valid while it
// is set. Images of the previous pages or layout are dropped because they no longer match.
void ReportPageCache::setPages(const ReportPages *pages, const QPageLayout &layout) {
    m_pages = pages;
    m_layout = layout;
    m_entries.clear();
    m_rendered = 0;
}

QImage ReportPageCache::page(int page, const QSize &size) {
    // Pages count from 1. An empty size gives a null image rather than a painting.
    if (!m_pages || page < 1 || page > m_pages->pageCount() || size.isEmpty())
        return QImage();
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        // A hit moves to the front, which keeps m_entries in most-recently-used order for the
        // eviction below.
        if (m_entries.at(i).page == page && m_entries.at(i).image.size() == size) {
            m_entries.move(i, 0);
            return m_entries.constFirst().image;
        }
    }
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // painted as on a 96 dpi device and scaled to the image exactly
        constexpr int dpi = 96;
        // The paper in 96 dpi pixels is scaled onto the image, so any image size holds the whole
        // sheet. The origin is then moved to the corner of the layout's paint rect, leaving the
        // margins white.
        const QRect paper = m_layout.fullRectPixels(dpi);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // For example, A4 paper 794 pixels wide into a 397-pixel image scales by 0.5.
        painter.scale(double(size.width()) / paper.width(), double(size.height()) / paper.height());
        painter.translate(m_layout.paintRectPixels(dpi).topLeft());
        m_pages->paintPage(&painter, page, dpi);
    }
    ++m_rendered;
    m_entries.prepend({page, image});
    qsizetype bytes = 0;
    for (const Entry &e : std::as_const(m_entries))
        bytes += e.image.sizeInBytes();
    // The least recently used images go first, but the newest is always kept, even if it alone
    // exceeds the budget. One A4 page at zoom 1 is 794 × 1123 × 4 ≈ 3.6 MB, so the default budget
    // holds about 28.
    while (bytes > m_budget && m_entries.size() > 1) {
        bytes -= m_entries.constLast().image.sizeInBytes();
        m_entries.removeLast();
    }
    return image;
}

bool ReportPageCache::contains(int page, const QSize &size) const {
    return std::any_of(m_entries.cbegin(), m_entries.cend(),
                       [&](const Entry &e) { return e.page == page && e.image.size() == size; });
}

// Most recently used first, as in m_entries.
QList<int> ReportPageCache::keptPages() const {
    QList<int> pages;
    for (const Entry &e : m_entries)
        pages << e.page;
    return pages;
}

// ---------------------------------------------------------------------------------------------
// the view

ReportPageView::ReportPageView(QWidget *parent) : QAbstractScrollArea(parent) {
    // always there, so that fitting the width does not make it come and go
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills its whole rect itself, so Qt need not clear the viewport first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setBackgroundRole(QPalette::Dark);
    verticalScrollBar()->setSingleStep(40);
    horizontalScrollBar()->setSingleStep(20);
}

void ReportPageView::setPages(const ReportPages *pages, const QPageLayout &layout) {
    m_cache.setPages(pages, layout);
    // The paper in millimetres is converted to 96 dpi pixels (25.4 mm per inch). For example, 210
    // mm becomes about 793.7.
    const QSizeF paper = layout.fullRect(QPageLayout::Millimeter).size() * (96.0 / 25.4);
    m_strip.setPages(pages ? pages->pageCount() : 0, paper);
    // The page to return to is remembered and m_current is reset to 0. With pages present,
    // setCurrentPage then always emits currentPageChanged, even when the number stays the same.
    // applyZoom also measures from page 1 in the meantime.
    const int wanted = qMax(1, m_current);
    m_current = 0;
    // A custom zoom is re-applied so the scroll ranges match the new content. The fit modes
    // recompute their zoom from the viewport.
    applyZoom(m_mode == ZoomMode::Custom ? m_strip.zoom() : fitZoom());
    setCurrentPage(wanted);
    viewport()->update();
}

void ReportPageView::setCurrentPage(int page) {
    // With no pages the page is 0, which pageTop maps to scroll position 0.
    page = m_strip.pageCount() == 0 ? 0 : std::clamp(page, 1, m_strip.pageCount());
    // At the end of the scroll range the bar may stop short of pageTop. Letting followScroll run
    // could then pick a different page than the one asked for.
    m_placing = true;
    verticalScrollBar()->setValue(m_strip.pageTop(page));
    m_placing = false;
    if (page != m_current) {
        m_current = page;
        emit currentPageChanged(page);
    }
}

void ReportPageView::setZoom(double zoom) {
    // Switching to Custom keeps a later resize from refitting the zoom.
    m_mode = ZoomMode::Custom;
    applyZoom(zoom);
}

void ReportPageView::setZoomMode(ZoomMode mode) {
    m_mode = mode;
    // Choosing Custom keeps the current zoom as it is.
    if (mode != ZoomMode::Custom)
        applyZoom(fitZoom());
}

void ReportPageView::zoomIn() {
    setZoom(PreviewPageStrip::zoomInStep(zoom()));
}

void ReportPageView::zoomOut() {
    setZoom(PreviewPageStrip::zoomOutStep(zoom()));
}

double ReportPageView::fitZoom() const {
    const QSize view = viewport()->size();
    return m_mode == ZoomMode::FitPage ? m_strip.fitPageZoom(view) : m_strip.fitWidthZoom(view.width());
}

void ReportPageView::applyZoom(double zoom) {
    // the current page keeps the part of it that stands at the top of the view
    const int page = qMax(1, m_current);
    const double stride = m_strip.pageSize().height() + PreviewPageStrip::kGap;
    // This is how far the view top lies below the current page's top, as a fraction of a stride at
    // the old zoom. For example, a value of 2837 with page 3 at 2270 and stride 1135 gives about
    // 0.5. At zoom 0.5 the stride is 574, so the new value is 1148 + 287 = 1435.
    const double within = (verticalScrollBar()->value() - m_strip.pageTop(page)) / stride;
    const double before = m_strip.zoom();
    m_strip.setZoom(zoom);
    // The ranges must grow before setValue, or the new position would be cut to the old maximum.
    updateScrollBars();
    const double newStride = m_strip.pageSize().height() + PreviewPageStrip::kGap;
    m_placing = true;
    verticalScrollBar()->setValue(m_strip.pageTop(page) + qRound(within * newStride));
    m_placing = false;
    viewport()->update();
    // Clamping can leave the zoom unchanged, for example zooming in at 5.0; no signal is sent
    // then.
    if (!qFuzzyCompare(before, m_strip.zoom()))
        emit zoomChanged(m_strip.zoom());
}

void ReportPageView::updateScrollBars() {
    const QSize content = m_strip.contentSize();
    const QSize view = viewport()->size();
    QScrollBar *v = verticalScrollBar();
    // The ranges are what the content exceeds the view by. A page step of one view height makes
    // Page Down move a full screen.
    v->setRange(0, qMax(0, content.height() - view.height()));
    v->setPageStep(view.height());
    QScrollBar *h = horizontalScrollBar();
    h->setRange(0, qMax(0, content.width() - view.width()));
    h->setPageStep(view.width());
}

void ReportPageView::followScroll() {
    const int page = m_strip.mostVisiblePage(verticalScrollBar()->value(), viewport()->height());
    // Page 0 means no page shows (a view inside a gap), and the current page is then kept.
    if (page != 0 && page != m_current) {
        m_current = page;
        emit currentPageChanged(page);
    }
}

void ReportPageView::paintEvent(QPaintEvent *event) {
    QPainter painter(viewport());
    // The opaque-paint attribute means this fill is the only background.
    painter.fillRect(event->rect(), palette().color(QPalette::Dark));
    const int top = verticalScrollBar()->value();
    const QPoint scroll(horizontalScrollBar()->value(), top);
    const auto [first, last] = m_strip.visiblePages(top, viewport()->height());
    // Pages are rendered at device pixels so they stay sharp on high-density screens. Because the
    // cache is keyed by that size, each zoom renders anew.
    const double ratio = viewport()->devicePixelRatioF();
    int shownFirst = 0;
    int shownLast = -1;
    for (int p = first; p <= last; ++p) {
        const QRect rect = m_strip.pageRect(p, viewport()->width()).translated(-scroll);
        // The 3-pixel shadow counts when deciding whether the page needs painting.
        if (!event->rect().intersects(rect.adjusted(0, 0, 3, 3)))
            continue;
        painter.fillRect(rect.translated(3, 3), palette().color(QPalette::Shadow));
        QImage image = m_cache.page(p, rect.size() * ratio);
        image.setDevicePixelRatio(ratio);
        painter.drawImage(rect.topLeft(), image);
        if (shownFirst == 0)
            shownFirst = p;
        shownLast = p;
    }
    // Emitted only when at least one page was drawn in this paint.
    if (shownFirst > 0)
        emit pagesPainted(shownFirst, shownLast);
}

void ReportPageView::resizeEvent(QResizeEvent *event) {
    QAbstractScrollArea::resizeEvent(event);
    // A custom zoom only needs new ranges. A fit mode recomputes its zoom for the new size.
    if (m_mode == ZoomMode::Custom)
        updateScrollBars();
    else
        applyZoom(fitZoom());
}

// Home and End jump to the first or last page. Every other key keeps the scroll area's handling.
void ReportPageView::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Home:
        setCurrentPage(1);
        break;
    case Qt::Key_End:
        setCurrentPage(pageCount());
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

// No pixels are scrolled. The whole viewport repaints because every rect is derived from the
// scroll values. Only user scrolling updates the current page.
void ReportPageView::scrollContentsBy(int, int) {
    viewport()->update();
    if (!m_placing)
        followScroll();
}

void ReportPageView::wheelEvent(QWheelEvent *event) {
    // Ctrl with the wheel zooms one step per event, whatever the size of the delta, instead of
    // scrolling.
    if (event->modifiers() & Qt::ControlModifier) {
        if (event->angleDelta().y() > 0)
            zoomIn();
        else if (event->angleDelta().y() < 0)
            zoomOut();
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}
