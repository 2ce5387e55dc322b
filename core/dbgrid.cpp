/*
 * A data grid built on QTableView over a DBGridModel that the grid owns. A delegate tints the
 * current row. A header paints one- or two-line titles, with group captions spanning columns and a
 * sort triangle. A footer widget paints the per-column footer texts in a strip kept under the
 * viewport. The model's column list is the one true column order: syncHeader copies order,
 * visibility and widths into the header, and user drags and resizes go to the model first.
 * DBGridEh forwards data-source and column calls to the model, reads more rows as navigation nears
 * the end of what is loaded, and posts a changed row when the user leaves it or the grid hides.
 */
#include "dbgrid.h"

#include "gridlayout.h"
#include "messages.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

// The grid is the delegate's QObject parent, so the grid deletes it.
DBGridDelegate::DBGridDelegate(DBGridEh *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

// Tints every cell of the current row with the grid's current-row colour; an invalid colour leaves
// the style's look alone. The current cell itself is left untinted while the grid has the focus,
// so it keeps the focus and selection look. For example, with the current cell at (3,2) and the
// grid focused, cells (3,0) and (3,1) are tinted; once the focus leaves, (3,2) is tinted too.
void DBGridDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    const QColor c = m_grid->currentRowColor();
    if (!c.isValid())
        return;
    const QModelIndex cur = m_grid->currentIndex();
    if (cur.isValid() && index.row() == cur.row() && !(index == cur && m_grid->hasFocus()))
        option->backgroundBrush = c;
}

namespace {

// Turns the model's alignment code into a Qt flag; any value other than AlignCenter or AlignRight
// falls back to left.
Qt::Alignment horizontal(int align) {
    return align == AlignCenter ? Qt::AlignHCenter : align == AlignRight ? Qt::AlignRight : Qt::AlignLeft;
}

} // namespace

// --- title row -------------------------------------------------------------------------------

DBGridHeader::DBGridHeader(DBGridEh *grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid) {
    setSectionsClickable(true);
    // Movable sections let the user drag titles; the grid's sectionMoved handler turns each drag
    // into a model column move.
    setSectionsMovable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
}

int DBGridHeader::lineHeight() const {
    // One title line is the font height plus 8 pixels of padding, so a 16-pixel font gives a
    // 24-pixel line.
    return fontMetrics().height() + 8;
}

QSize DBGridHeader::sizeHint() const {
    const DBGridModel *m = m_grid->gridModel();
    // The header is two lines tall as soon as any column has a grouped title, for example 48
    // pixels at 24 per line; its width is the sum of the section sizes.
    const int lines = m && m->hasGroupedTitles() ? 2 : 1;
    return QSize(length(), lineHeight() * lines);
}

// Draws one title box: the style's header background with no text and no indicator, then its own
// grey right and bottom border, then the text and an optional triangle. The text and sort
// indicator are cleared in the option so the style draws neither of them itself.
void DBGridHeader::paintCell(QPainter *painter, const QRect &rect, int logicalIndex, const QString &text,
                             bool centered, SortMarker marker) const {
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    opt.section = logicalIndex;
    opt.text.clear();
    opt.sortIndicator = QStyleOptionHeader::None;
    opt.position = QStyleOptionHeader::Middle;
    style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
    painter->setPen(QColor(160, 160, 160));
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->setPen(palette().color(QPalette::ButtonText));

    QRect textRect = rect.adjusted(3, 0, -3, 0);
    if (marker != SortMarker::None) {
        // a small triangle at the right end of the title
        const int s = qMax(4, fontMetrics().height() / 3);
        const int cx = rect.right() - s - 3;
        const int cy = rect.center().y();
        QPolygon tri;
        if (marker == SortMarker::Up)
            tri << QPoint(cx - s, cy + s / 2) << QPoint(cx + s, cy + s / 2) << QPoint(cx, cy - s / 2 - 1);
        else
            tri << QPoint(cx - s, cy - s / 2) << QPoint(cx + s, cy - s / 2) << QPoint(cx, cy + s / 2 + 1);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setBrush(palette().color(QPalette::ButtonText));
        painter->drawPolygon(tri);
        painter->restore();
        textRect.setRight(cx - s - 2);
    }
    // qMax(0, …) keeps the elide width from going negative in very narrow columns.
    const QString shown = fontMetrics().elidedText(text, Qt::ElideRight, qMax(0, textRect.width()));
    painter->drawText(textRect, (centered ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter, shown);
}

// The range check skips any header section without a model column, and a grid without a model.
void DBGridHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const {
    const DBGridModel *m = m_grid->gridModel();
    if (!m || logicalIndex < 0 || logicalIndex >= m->columnCount())
        return;
    const GridColumn &c = m->column(logicalIndex);
    painter->save();
    // Each section paints the whole group cell but is clipped to its own rect. Because the group
    // text is centred over the full span, the slices painted by adjacent sections line up into one
    // caption.
    painter->setClipRect(rect);
    QRect nameRect = rect;
    const QString group = c.groupTitle();
    if (m->hasGroupedTitles() && !group.isEmpty()) {
        // the group title covers every adjacent visible column of the same group
        int first = logicalIndex;
        int last = logicalIndex;
        // Walks left in visual order from this section. Hidden sections are skipped before their
        // group is checked, so a hidden column never breaks a span; the walk stops at the first
        // visible column of another group. In the visual order A(g1) B(g1) C(hidden) D(g1), D's
        // walk reaches B and then A, so first is A.
        for (int v = visualIndex(logicalIndex) - 1; v >= 0; --v) {
            const int li = QHeaderView::logicalIndex(v);
            if (isSectionHidden(li))
                continue;
            if (m->column(li).groupTitle() != group)
                break;
            first = li;
        }
        for (int v = visualIndex(logicalIndex) + 1; v < count(); ++v) {
            const int li = QHeaderView::logicalIndex(v);
            if (isSectionHidden(li))
                continue;
            if (m->column(li).groupTitle() != group)
                break;
            last = li;
        }
        // The group caption takes the top half and the name takes the rest. With a height of 49,
        // the group gets 24 pixels and the name 25.
        const int half = rect.height() / 2;
        const int x1 = sectionViewportPosition(first);
        // The span runs from the left of the first section to the right edge of the last, in
        // viewport coordinates.
        const int x2 = sectionViewportPosition(last) + sectionSize(last);
        paintCell(painter, QRect(x1, rect.top(), x2 - x1, half), logicalIndex, group, true, SortMarker::None);
        nameRect = QRect(rect.left(), rect.top() + half, rect.width(), rect.height() - half);
    }
    // A column without a group, or in a model without grouped titles, draws its name over the full
    // header height.
    paintCell(painter, nameRect, logicalIndex, c.nameTitle(), c.titleCentered,
              m_grid->sortMarker(logicalIndex));
    painter->restore();
}

// --- footer row ------------------------------------------------------------------------------

DBGridFooter::DBGridFooter(DBGridEh *grid) : QWidget(grid), m_grid(grid) {}

// The footer cells take their x and width from the header's viewport positions. That keeps them
// under their columns while scrolling, because the scroll bar and resize signals repaint the
// footer.
void DBGridFooter::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    const DBGridModel *m = m_grid->gridModel();
    const QHeaderView *h = m_grid->horizontalHeader();
    const QColor line(160, 160, 160);
    for (int v = 0; v < h->count(); ++v) {
        const int li = h->logicalIndex(v);
        if (h->isSectionHidden(li) || li >= m->columnCount())
            continue;
        const QRect cell(h->sectionViewportPosition(li), 0, h->sectionSize(li), height());
        // Cells entirely outside the footer are not drawn.
        if (cell.right() < 0 || cell.left() > width())
            continue;
        p.setPen(line);
        // The column separator is drawn even when the footer text is empty, so the footer's grid
        // lines match the cells.
        p.drawLine(cell.topRight(), cell.bottomRight());
        const QString text = m->footerText(li);
        if (text.isEmpty())
            continue;
        p.setPen(palette().color(QPalette::ButtonText));
        // The text is inset 3 pixels on the left and 4 on the right, and aligned like the column's
        // cells.
        const QRect tr = cell.adjusted(3, 0, -4, 0);
        p.drawText(tr, horizontal(m->effectiveAlignment(li)) | Qt::AlignVCenter,
                   fontMetrics().elidedText(text, Qt::ElideRight, qMax(0, tr.width())));
    }
    p.setPen(line);
    // The top border is drawn last, over the separators.
    p.drawLine(0, 0, width(), 0);
}

// --- the grid --------------------------------------------------------------------------------

DBGridEh::DBGridEh(QWidget *parent)
    : QTableView(parent), m_model(new DBGridModel(this)), m_header(new DBGridHeader(this)),
      m_footer(new DBGridFooter(this)), m_menu(new QMenu(this)) {
    // The model, header, footer and menu are all children of the grid. The grid starts with
    // single-cell selection and no editing until setEditable turns editing on.
    setHorizontalHeader(m_header);
    setModel(m_model);
    setItemDelegate(new DBGridDelegate(this));
    setSortingEnabled(false);
    setWordWrap(false);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have a fixed height of the font height plus 6.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // 80 pixels applies to sections that syncHeader does not resize, which are the hidden ones.
    m_header->setDefaultSectionSize(80);
    // The footer stays hidden until updateGeometries finds that the model has a footer.
    m_footer->hide();

    // The default rule lower-cases the field name before looking for "mem", so a field like
    // "F_Memo" matches and its title click only moves the marker.
    m_neverSort = [](const QString &field) { return field.toLower().contains(QLatin1String("mem")); };

    m_fieldListAction = m_menu->addAction(QStringLiteral("显示字段列表"));
    m_saveLayoutAction = m_menu->addAction(QStringLiteral("保存当前设置"));
    connect(m_fieldListAction, &QAction::triggered, this, [this] { SelectGridColumns(this); });
    connect(m_saveLayoutAction, &QAction::triggered, this, &DBGridEh::askSaveLayout);

    connect(m_header, &QHeaderView::sectionClicked, this, &DBGridEh::clickTitle);
    // A resize made by the user is stored as the model's column width. A resize made by syncHeader
    // is skipped through m_syncing, so the header's own echo is not written back. Grouped titles
    // repaint the whole header, because a group caption spanning several sections moves when any
    // of them resizes.
    connect(m_header, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (!m_syncing)
            m_model->setColumnWidth(logical, size);
        m_footer->update();
        if (m_model->hasGroupedTitles())
            m_header->viewport()->update();
    });
    // Moves made by syncHeader are ignored, so they do not queue another model move.
    connect(m_header, &QHeaderView::sectionMoved, this, [this](int, int oldVisual, int newVisual) {
        if (m_syncing)
            return;
        // The header shows the columns in grid order: the model takes the move once the
        // header has finished its drag.
        QMetaObject::invokeMethod(
            this, [this, oldVisual, newVisual] { moveGridColumn(oldVisual, newVisual); },
            Qt::QueuedConnection);
    });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_footer, qOverload<>(&QWidget::update));
    connect(m_model, &DBGridModel::footerChanged, m_footer, qOverload<>(&QWidget::update));
    // Any change to column settings in the model is copied back into the header.
    connect(m_model, &DBGridModel::columnSettingsChanged, this, [this](int) { syncHeader(); });
    // After a reset, the header is resynced, the columns are widened to fit what was read, and a
    // grid with rows but no current cell is put on the first row's first visible column.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        syncHeader();
        widenToContent();
        if (!currentIndex().isValid() && m_model->rowCount() > 0 && firstVisibleColumn() >= 0)
            setCurrentIndex(m_model->index(0, firstVisibleColumn()));
    });
    connect(m_model, &QAbstractItemModel::columnsInserted, this, [this] { syncHeader(); });
    connect(m_model, &QAbstractItemModel::columnsRemoved, this, [this] { syncHeader(); });
}

DBGridEh::~DBGridEh() = default;

// Makes the header mirror the model: the visual index equals the logical index, hidden sections
// match invisible columns, and visible sections take the model's width. Going up from 0, each step
// fixes position i. For example, with the header showing [B, A] and model order A=0, B=1, A is
// moved from visual 1 to 0, after which B is already at 1. m_syncing keeps the resize and move
// handlers from feeding these changes back into the model.
void DBGridEh::syncHeader() {
    m_syncing = true;
    for (int i = 0; i < m_model->columnCount(); ++i) {
        const GridColumn &c = m_model->column(i);
        if (m_header->visualIndex(i) != i)
            m_header->moveSection(m_header->visualIndex(i), i);
        m_header->setSectionHidden(i, !c.visible);
        if (m_header->sectionSize(i) != c.width && c.visible)
            m_header->resizeSection(i, c.width);
    }
    m_syncing = false;
    m_header->viewport()->update();
    // updateGeometries refreshes the footer strip in case hasFooter changed.
    updateGeometries();
    m_footer->update();
}

void DBGridEh::widenToContent() {
    // the first rows stand for the rest: a long list is not measured to its end
    const int rows = qMin(m_model->rowCount(), 200);
    if (rows == 0)
        return;
    // The padding is twice the style's focus-frame margin plus one, plus 2; a margin of 1 gives 6
    // pixels.
    const int padding = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 2;
    // The limit is a third of the viewport but never under 240: a 900-pixel viewport gives 300, a
    // 600-pixel one gives 240. Columns already at the limit are not measured.
    const int limit = qMax(240, viewport()->width() / 3);
    const QFontMetrics fm = fontMetrics();
    bool widened = false;
    for (int col = 0; col < m_model->columnCount(); ++col) {
        const GridColumn &c = m_model->column(col);
        if (!c.visible || c.width >= limit)
            continue;
        int need = 0;
        for (int row = 0; row < rows; ++row) {
            const QString text = m_model->index(row, col).data(Qt::DisplayRole).toString();
            if (!text.isEmpty())
                need = qMax(need, fm.horizontalAdvance(text) + padding);
        }
        // The need is the widest sampled text plus padding, capped at the limit; only a need
        // greater than the current width is applied, so columns never narrow.
        need = qMin(need, limit);
        if (need > c.width) {
            m_model->setColumnWidth(col, need);
            widened = true;
        }
    }
    // The header is resynced once, after all widths are set.
    if (widened)
        syncHeader();
}

int DBGridEh::footerHeight() const {
    // The footer is one row height plus 2 pixels.
    return verticalHeader()->defaultSectionSize() + 2;
}

void DBGridEh::updateGeometries() {
    // The base layout runs on every call, re-entrant ones included; m_inGeometry only keeps the
    // margin and footer changes below from running nested inside themselves.
    QTableView::updateGeometries();
    if (m_inGeometry)
        return;
    m_inGeometry = true;
    // QTableView lays out its margins for the headers only; the footer takes a strip under the
    // cells, above the horizontal scroll bar.
    const int fh = m_model->hasFooter() ? footerHeight() : 0;
    const QMargins m = viewportMargins();
    // The bottom viewport margin reserves the footer strip and is set only when it changes.
    if (m.bottom() != fh)
        setViewportMargins(m.left(), m.top(), m.right(), fh);
    const QRect vg = viewport()->geometry();
    // The footer sits directly under the viewport: a viewport spanning y 30 to 429 puts the footer
    // at y 430.
    m_footer->setGeometry(vg.left(), vg.bottom() + 1, vg.width(), fh);
    m_footer->setVisible(fh > 0);
    m_inGeometry = false;
}

// --- data source -----------------------------------------------------------------------------

void DBGridEh::addFieldColumnsIfNone() {
    // Columns are made only while the grid has none and the result has fields, one column per
    // field with the field name as its caption. Columns made by a first query therefore stay for
    // later queries.
    if (m_model->columnCount() > 0 || m_model->fieldNames().isEmpty())
        return;
    QList<GridColumn> columns;
    for (const QString &f : m_model->fieldNames())
        columns << GridColumn(f, f);
    setColumns(columns);
}

bool DBGridEh::setQuery(const QString &sql, const QVariantList &binds) {
    // The markers go because the rows are back in query order; the columns are still added when
    // the query fails.
    clearSortMarkers();
    const bool ok = m_model->setQuery(sql, binds);
    addFieldColumnsIfNone();
    return ok;
}

void DBGridEh::setRows(const QStringList &fields, const QList<QVariantList> &rows) {
    clearSortMarkers();
    m_model->setRows(fields, rows);
    addFieldColumnsIfNone();
}

bool DBGridEh::refresh() {
    const int row = currentRow();
    // A grid with no current cell remembers its first visible column; -1 becomes 0 through qMax
    // below.
    const int col = currentIndex().isValid() ? currentIndex().column() : firstVisibleColumn();
    clearSortMarkers();
    const bool ok = m_model->refresh();
    if (ok && row >= 0 && m_model->rowCount() > 0) {
        // Reads blocks until the old row exists or nothing is left, then clamps to the last row.
        // For example, old row 150 in a result that now has 120 rows lands on row 119.
        while (row >= m_model->rowCount() && m_model->canFetchMore())
            m_model->fetchMore();
        setCurrentIndex(m_model->index(qMin(row, m_model->rowCount() - 1), qMax(0, col)));
    }
    return ok;
}

void DBGridEh::closeQuery() {
    clearSortMarkers();
    m_model->close();
}

// --- columns ---------------------------------------------------------------------------------

void DBGridEh::keepPositionDuring(const std::function<void()> &change) {
    // The current column is remembered by field rather than by index, because the change may
    // reorder or replace columns. The row is kept by number, and the vertical scroll position is
    // restored afterwards.
    const int row = currentRow();
    const QString field =
        currentIndex().isValid() ? m_model->column(currentIndex().column()).field : QString();
    const int v = verticalScrollBar()->value();
    change();
    if (row >= 0 && row < m_model->rowCount()) {
        int col = field.isEmpty() ? -1 : m_model->columnOf(field);
        // If the field is gone or hidden, the current cell goes to the first visible column.
        if (col < 0 || !m_model->column(col).visible)
            col = firstVisibleColumn();
        if (col >= 0)
            setCurrentIndex(m_model->index(row, col));
    }
    verticalScrollBar()->setValue(v);
}

void DBGridEh::addColumn(const GridColumn &column) {
    m_model->addColumn(column);
}

void DBGridEh::setColumns(const QList<GridColumn> &columns) {
    keepPositionDuring([&] { m_model->setColumns(columns); });
}

QList<GridColumn> DBGridEh::columns() const {
    return m_model->columns();
}

GridColumn DBGridEh::column(int column) const {
    return column >= 0 && column < m_model->columnCount() ? m_model->column(column) : GridColumn();
}

void DBGridEh::setColumn(int column, const GridColumn &settings) {
    m_model->setColumn(column, settings);
}

void DBGridEh::removeColumnsOf(const QString &field) {
    // columnOf is asked again after each removal, because removing a column shifts the indexes;
    // the loop ends when columnOf returns -1.
    for (int c = m_model->columnOf(field); c >= 0; c = m_model->columnOf(field))
        m_model->removeColumnAt(c);
}

// The header's visual indexes can be passed as model indexes, because syncHeader keeps each visual
// index equal to its logical one.
void DBGridEh::moveGridColumn(int from, int to) {
    keepPositionDuring([&] { m_model->moveColumn(from, to); });
}

void DBGridEh::setColumnVisible(int column, bool visible) {
    m_model->setColumnVisible(column, visible);
}

void DBGridEh::setFieldFormat(const QString &field, const QString &format) {
    // Every column of the field is changed, compared without regard to case.
    for (int i = 0; i < m_model->columnCount(); ++i)
        if (m_model->column(i).field.compare(field, Qt::CaseInsensitive) == 0) {
            GridColumn c = m_model->column(i);
            c.displayFormat = format;
            m_model->setColumn(i, c);
        }
}

void DBGridEh::setColumnFooter(int column, FooterKind kind, const QString &text) {
    if (column < 0 || column >= m_model->columnCount())
        return;
    GridColumn c = m_model->column(column);
    c.footerType = kind;
    c.footerValue = text;
    m_model->setColumn(column, c);
    // The footer strip may appear or vanish once this column's footer kind changes.
    updateGeometries();
}

int DBGridEh::gridColumnWidth(int column) const {
    return column >= 0 && column < m_model->columnCount() ? m_model->column(column).width : 0;
}

// Model order is display order, because the header mirrors it.
QList<int> DBGridEh::visibleColumns() const {
    QList<int> out;
    for (int i = 0; i < m_model->columnCount(); ++i)
        if (m_model->column(i).visible)
            out << i;
    return out;
}

int DBGridEh::firstVisibleColumn() const {
    return nextVisibleColumn(-1);
}

// Passing -1 searches from column 0; the result is -1 when no visible column follows.
int DBGridEh::nextVisibleColumn(int after) const {
    for (int i = after + 1; i < m_model->columnCount(); ++i)
        if (m_model->column(i).visible)
            return i;
    return -1;
}

// --- layouts ---------------------------------------------------------------------------------

bool DBGridEh::loadLayout(const QString &key) {
    m_layoutKey = key;
    return LoadGridLayout(this, key);
}

bool DBGridEh::applyLayout(const QString &key) {
    m_layoutKey = key;
    return ApplyGridLayout(this, key);
}

bool DBGridEh::saveLayout() {
    // With no kept key nothing is saved and the result is false.
    return !m_layoutKey.isEmpty() && SaveGridLayout(this, m_layoutKey);
}

void DBGridEh::askSaveLayout() {
    if (ShowMess(QStringLiteral("真的要保存当前网格设置吗？"), MsgQuestion) != MsgYes)
        return;
    // A handler, when set, replaces the default save entirely.
    if (m_saveHandler)
        m_saveHandler();
    else
        saveLayout();
}

// --- behaviour -------------------------------------------------------------------------------

void DBGridEh::setRowSelect(bool on) {
    setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

void DBGridEh::setMultiSelect(bool on) {
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void DBGridEh::setEditable(bool on) {
    m_model->setEditable(on);
    // The model's edit flag and the view's edit triggers are switched together.
    setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked
                       : QAbstractItemView::NoEditTriggers);
}

void DBGridEh::setCurrentRowColor(const QColor &c) {
    m_currentRowColor = c;
    // The repaint lets the delegate apply the new colour.
    viewport()->update();
}

// --- sorting ---------------------------------------------------------------------------------

bool DBGridEh::isNeverSorted(const QString &field) const {
    // An unset rule counts no field as never sorted.
    return m_neverSort && m_neverSort(field);
}

SortMarker DBGridEh::sortMarker(int column) const {
    if (column < 0 || column >= m_model->columnCount() || m_markerField.isEmpty())
        return SortMarker::None;
    // The marker is kept by field name, so it follows its column across moves, and every column
    // showing that field shows it.
    return m_model->column(column).field.compare(m_markerField, Qt::CaseInsensitive) == 0 ? m_marker
                                                                                          : SortMarker::None;
}

void DBGridEh::setSortMarker(int column, SortMarker marker) {
    // An out-of-range column or the None marker clears the marker.
    if (column < 0 || column >= m_model->columnCount() || marker == SortMarker::None) {
        clearSortMarkers();
        return;
    }
    m_markerField = m_model->column(column).field;
    m_marker = marker;
    m_header->viewport()->update();
}

void DBGridEh::clearSortMarkers() {
    m_markerField.clear();
    m_marker = SortMarker::None;
    m_header->viewport()->update();
}

// With title sorting off, a click only reports, always with ascending true; a closed model ignores
// the click. Otherwise Down follows Up, and any other state gives Up. The up marker means
// ascending when m_upAscending is set and descending when it is not. A second click on "F_code"
// under the defaults sorts by "F_code DESC,". Never-sorted fields only move the marker, and
// titleClicked is emitted either way.
void DBGridEh::clickTitle(int column) {
    if (column < 0 || column >= m_model->columnCount())
        return;
    if (!m_titleSorting) {
        emit titleClicked(column, true);
        return;
    }
    if (!m_model->isOpen())
        return;
    const SortMarker next = sortMarker(column) == SortMarker::Up ? SortMarker::Down : SortMarker::Up;
    const bool ascending = (next == SortMarker::Up) == m_upAscending;
    setSortMarker(column, next);
    const QString field = m_model->column(column).field;
    if (!isNeverSorted(field)) {
        // The current cell is scrolled to after sorting so that it stays in view.
        const QPersistentModelIndex cur = currentIndex();
        m_model->setSortText(field + (ascending ? QStringLiteral(" ASC,") : QStringLiteral(" DESC,")));
        if (cur.isValid())
            scrollTo(cur);
    }
    emit titleClicked(column, ascending);
}

// --- rows ------------------------------------------------------------------------------------

int DBGridEh::currentRow() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

void DBGridEh::goToRow(int row) {
    // Rows that are not loaded yet are ignored here; setCurrentRow fetches them first.
    if (row < 0 || row >= m_model->rowCount())
        return;
    // The column stays where it is, else goes to the first visible column, else to 0; a grid
    // without columns does not move.
    int col = currentIndex().isValid() ? currentIndex().column() : firstVisibleColumn();
    if (col < 0)
        col = 0;
    if (m_model->columnCount() == 0)
        return;
    setCurrentIndex(m_model->index(row, col));
    scrollTo(m_model->index(row, col));
}

void DBGridEh::setCurrentRow(int row) {
    // Reads block after block until the row is loaded or the result is exhausted.
    while (row >= m_model->rowCount() && m_model->canFetchMore())
        m_model->fetchMore();
    goToRow(row);
}

void DBGridEh::first() {
    goToRow(0);
}

void DBGridEh::last() {
    // The whole result is read so that the true last row is reached.
    m_model->fetchAll();
    goToRow(m_model->rowCount() - 1);
}

void DBGridEh::prior() {
    // From row 0, or with no current row, the target is negative and goToRow ignores it; next()
    // with no current row goes to row 0.
    goToRow(currentRow() - 1);
}

void DBGridEh::next() {
    setCurrentRow(currentRow() + 1);
}

bool DBGridEh::isFirst() const {
    return currentRow() <= 0;
}

bool DBGridEh::isLast() const {
    // A row is last only once nothing more can be fetched; an empty, fully read grid counts as
    // last.
    return currentRow() >= m_model->rowCount() - 1 && !m_model->canFetchMore();
}

QList<int> DBGridEh::selectedRows() const {
    QList<int> rows;
    if (selectionModel())
        for (const QModelIndex &i : selectionModel()->selectedIndexes())
            if (!rows.contains(i.row()))
                rows << i.row();
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty() && currentRow() >= 0)
        rows << currentRow();
    return rows;
}

bool DBGridEh::post() {
    if (state() == QAbstractItemView::EditingState) {
        // take what is typed in an open editor first
        if (QWidget *editor = indexWidget(currentIndex()))
            commitData(editor);
    }
    return m_model->post();
}

void DBGridEh::moveToNextColumn() {
    if (m_model->rowCount() == 0 || firstVisibleColumn() < 0)
        return;
    const QModelIndex cur = currentIndex();
    if (!cur.isValid()) {
        setCurrentIndex(m_model->index(0, firstVisibleColumn()));
        return;
    }
    int row = cur.row();
    int col = nextVisibleColumn(cur.column());
    // After the last visible column, the current cell wraps to the first visible column of the
    // next row. On the last loaded row one more block is read first; at the true end it stays in
    // the same row. With columns 0 and 2 visible, (5,2) goes to (6,0).
    if (col < 0) {
        col = firstVisibleColumn();
        if (row + 1 >= m_model->rowCount() && m_model->canFetchMore())
            m_model->fetchMore();
        if (row + 1 < m_model->rowCount())
            ++row;
    }
    const QModelIndex to = m_model->index(row, col);
    setCurrentIndex(to);
    scrollTo(to);
}

// --- events ----------------------------------------------------------------------------------

void DBGridEh::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // while a cell is edited the editor's own Enter ends the edit; closeEditor then moves on
        if (state() != QAbstractItemView::EditingState)
            moveToNextColumn();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void DBGridEh::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) {
    QTableView::closeEditor(editor, hint);
    // Only an edit ended with Enter (SubmitModelCache) moves on; Escape and Tab hints do not.
    if (hint == QAbstractItemDelegate::SubmitModelCache)
        moveToNextColumn();
}

void DBGridEh::currentChanged(const QModelIndex &current, const QModelIndex &previous) {
    QTableView::currentChanged(current, previous);
    // A switch between no current cell and a cell counts as a row change.
    const bool rowChanged = current.row() != previous.row() || current.isValid() != previous.isValid();
    if (previous.isValid() && rowChanged)
        m_model->post(); // the user left the row: hand its changes to the window
    if (rowChanged) {
        if (m_currentRowColor.isValid())
            viewport()->update();
        emit currentRowChanged(current.isValid() ? current.row() : -1);
    }
}

void DBGridEh::contextMenuEvent(QContextMenuEvent *event) {
    m_menu->exec(event->globalPos());
    event->accept();
}

void DBGridEh::showEvent(QShowEvent *event) {
    // The window's class is recorded at each show, for hideEvent to compare.
    m_windowMeta = window()->metaObject();
    QTableView::showEvent(event);
}

void DBGridEh::hideEvent(QHideEvent *event) {
    // A window closing hands the pending row over. A window being destroyed hides its children
    // after its own class is gone (the write-back may use what is gone): the row is dropped.
    // (Seen through the window's meta-object, so windows declare Q_OBJECT.)
    if (window()->metaObject() == m_windowMeta)
        post();
    else
        m_model->cancel();
    QTableView::hideEvent(event);
}

QModelIndex DBGridEh::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    // Rows not read yet still count as rows below: reaching the end reads them.
    if (m_model->canFetchMore()) {
        // Ctrl+End, or End with whole-row selection, reads everything. Down, PageDown and Next
        // read one more block once the current row is within a quarter block of the loaded rows:
        // with N rows loaded, that happens from row N − kFetchBlock/4 onward.
        if ((cursorAction == MoveEnd && (modifiers & Qt::ControlModifier)) ||
            (cursorAction == MoveEnd && selectionBehavior() == SelectRows))
            m_model->fetchAll();
        else if ((cursorAction == MoveDown || cursorAction == MovePageDown || cursorAction == MoveNext) &&
                 currentRow() >= m_model->rowCount() - DBGridModel::kFetchBlock / 4)
            m_model->fetchMore();
    }
    return QTableView::moveCursor(cursorAction, modifiers);
}
