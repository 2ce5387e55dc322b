#pragma once
#include <QAbstractScrollArea>
#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QRect>
#include <QSize>
#include <utility>

class ReportPages;

// Where the pages of a report preview stand in the view: one below the other, centred, with a
// gap around each, at a zoom (1 shows a page at its real size on a 96 dpi screen). Positions are
// in the view's pixels, y from the top of the first gap.
class PreviewPageStrip {
public:
    static constexpr int kGap = 12;
    static constexpr double kMinZoom = 0.1;
    static constexpr double kMaxZoom = 5.0;

    // pageSize: the whole page (paper) in 96 dpi pixels.
    void setPages(int count, const QSizeF &pageSize);
    // Zooms are kept between kMinZoom and kMaxZoom.
    void setZoom(double zoom);
    double zoom() const { return m_zoom; }
    int pageCount() const { return m_count; }

    // A page's size at the zoom.
    QSize pageSize() const;
    // All pages with their gaps.
    QSize contentSize() const;
    // A page (from 1) in a view viewWidth wide, scrolled to the top left.
    QRect pageRect(int page, int viewWidth) const;
    // The scroll position that puts a page's top, with the gap above it, at the top of the view.
    int pageTop(int page) const;
    // The first and last page that show in a view of height pixels scrolled down to top;
    // {0, -1} when none does.
    std::pair<int, int> visiblePages(int top, int height) const;
    // The page that takes most of the view (the first of two that take as much); 0 without pages.
    int mostVisiblePage(int top, int height) const;
    // The zoom at which a page fills the width, or the whole of a view of this size.
    double fitWidthZoom(int viewWidth) const;
    double fitPageZoom(const QSize &view) const;

    // The zoom steps of zoom in and zoom out: the next step above or below a zoom.
    static double zoomInStep(double zoom);
    static double zoomOutStep(double zoom);

private:
    int m_count = 0;
    QSizeF m_page{794, 1123}; // A4 at 96 dpi
    double m_zoom = 1.0;
};

// Pages of a report rendered as images for the screen, the most recently used kept within a
// budget of memory: a page is painted by ReportPages::paintPage the first time it is asked for at
// a size, and taken from here afterwards.
class ReportPageCache {
public:
    explicit ReportPageCache(qsizetype budgetBytes = 96 * 1024 * 1024);

    // The pages to render (nullptr: none), laid out on pages of layout; forgets what it kept.
    void setPages(const ReportPages *pages, const QPageLayout &layout);
    // A page (from 1) as an image of size pixels (the whole paper, white); a null image for a
    // page the report does not have.
    QImage page(int page, const QSize &size);
    bool contains(int page, const QSize &size) const;
    // The pages kept, the most recently used first.
    QList<int> keptPages() const;
    // How many pages were painted since setPages.
    int rendered() const { return m_rendered; }

private:
    struct Entry {
        int page;
        QImage image;
    };
    const ReportPages *m_pages = nullptr;
    QPageLayout m_layout;
    QList<Entry> m_entries; // most recently used first
    qsizetype m_budget;
    int m_rendered = 0;
};

// The pages of a report on screen: a scrolling strip of pages, each painted only when it
// first shows (through ReportPageCache), zoomed by a factor or to fit the width or the page.
class ReportPageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class ZoomMode { Custom, FitWidth, FitPage };

    explicit ReportPageView(QWidget *parent = nullptr);

    // Shows laid-out pages (nullptr: none) on pages of layout; the current page stays where it
    // was as far as the report reaches.
    void setPages(const ReportPages *pages, const QPageLayout &layout);
    int pageCount() const { return m_strip.pageCount(); }
    int currentPage() const { return m_current; }
    // Scrolls to the top of a page (kept between the first and the last).
    void setCurrentPage(int page);

    double zoom() const { return m_strip.zoom(); }
    ZoomMode zoomMode() const { return m_mode; }
    // A zoom of its own (ZoomMode::Custom); the current page stays in view.
    void setZoom(double zoom);
    void setZoomMode(ZoomMode mode);
    void zoomIn();
    void zoomOut();

    const PreviewPageStrip &strip() const { return m_strip; }
    const ReportPageCache &cache() const { return m_cache; }

signals:
    void currentPageChanged(int page);
    void zoomChanged(double zoom);
    // A paint of the view has shown the pages first to last.
    void pagesPainted(int first, int last);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void applyZoom(double zoom);
    void updateScrollBars();
    void followScroll();
    double fitZoom() const;

    PreviewPageStrip m_strip;
    ReportPageCache m_cache;
    ZoomMode m_mode = ZoomMode::FitWidth;
    int m_current = 0;
    bool m_placing = false; // the view is being scrolled to a page chosen, not by the user
};
