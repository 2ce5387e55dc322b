#include "reporttable.h"

#include "longtask.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <algorithm>
#include <cmath>
#include <map>

namespace {

// A <tr> of the long table: where its HTML stands, the kind of row it is (rows of one kind have
// the same tags and attributes and differ only in their texts) and its cells.
struct ParsedRow {
    qsizetype from = 0;
    qsizetype to = 0;
    QString signature;
    QStringList cells;
    bool breakBefore = false;
    bool breakAfter = false;
};

// How the cells of one kind of row are drawn, read from the sample layout.
struct CellStyle {
    int column = 0;
    int span = 1;
    Qt::Alignment align = Qt::AlignLeft;
    QFont font;
    QColor color = Qt::black;
    QBrush background;
    double lineHeight = 0;
    double ascent = 0;
    int valign = 0; // 0 top, 1 middle, 2 bottom
};

struct RowKind {
    QList<CellStyle> cells;
};

// A row on a page: its index (header rows are negative: -1 - index) and its top.
// A row on a page, or the part of a row of several lines that falls on the page.
struct PlacedRow {
    int row;
    double top;
    double height = -1;   // drawn taller (or, split, shorter) than the row's own height when >= 0
    int lineFrom = 0;     // a part of a split row: its first line
    int lineCount = -1;   // and its number of lines; -1: the whole row
    bool openTop = false; // continues a row from the page before: no border on top
};

// What one page holds: a piece of the text before or after the table, and a piece of the table.
struct Page {
    double sliceFrom = 0, sliceTo = 0, sliceAt = 0; // region of the sample document drawn at sliceAt
    bool hasSlice = false;
    double post = -1; // the text after the table drawn at this height, when >= 0
    bool hasTable = false;
    double tableTop = 0, tableBottom = 0;
    QList<PlacedRow> rows;
};

const QRegularExpression &pageBreakRe(const char *which) {
    static const QRegularExpression before(QStringLiteral(R"(page-break-before\s*:\s*always)"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression after(QStringLiteral(R"(page-break-after\s*:\s*always)"),
                                          QRegularExpression::CaseInsensitiveOption);
    return qstrcmp(which, "before") == 0 ? before : after;
}

bool startsWithTag(const QString &html, qsizetype at, QLatin1String name) {
    if (html.size() < at + 1 + name.size())
        return false;
    if (QStringView(html).mid(at + 1, name.size()).compare(name, Qt::CaseInsensitive) != 0)
        return false;
    const qsizetype after = at + 1 + name.size();
    return after >= html.size() || !html.at(after).isLetterOrNumber();
}

// The text of an HTML text run with its entities decoded.
QString decodeEntities(QStringView raw) {
    if (!raw.contains(QLatin1Char('&')))
        return raw.toString();
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar ch = raw.at(i);
        if (ch != QLatin1Char('&')) {
            out += ch;
            continue;
        }
        const qsizetype semi = raw.indexOf(QLatin1Char(';'), i);
        if (semi < 0 || semi - i > 10) {
            out += ch;
            continue;
        }
        const QStringView name = raw.mid(i + 1, semi - i - 1);
        QChar decoded;
        if (name == QLatin1String("amp"))
            decoded = QLatin1Char('&');
        else if (name == QLatin1String("lt"))
            decoded = QLatin1Char('<');
        else if (name == QLatin1String("gt"))
            decoded = QLatin1Char('>');
        else if (name == QLatin1String("quot"))
            decoded = QLatin1Char('"');
        else if (name == QLatin1String("apos"))
            decoded = QLatin1Char('\'');
        else if (name == QLatin1String("nbsp"))
            decoded = QChar(0xA0);
        else if (name.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            const uint code = name.startsWith(QLatin1String("#x"), Qt::CaseInsensitive)
                                  ? name.mid(2).toUInt(&ok, 16)
                                  : name.mid(1).toUInt(&ok, 10);
            if (ok && code > 0 && code < 0x10000)
                decoded = QChar(char16_t(code));
        }
        if (decoded.isNull()) {
            out += ch;
            continue;
        }
        out += decoded;
        i = semi;
    }
    return out;
}

// Collapses white space as HTML does: runs become one space, none at the ends of a line.
QString collapseSpaces(const QString &text) {
    QString out;
    out.reserve(text.size());
    bool space = false;
    for (const QChar ch : text) {
        if (ch == QLatin1Char('\n')) {
            while (out.endsWith(QLatin1Char(' ')))
                out.chop(1);
            out += ch;
            space = false;
        } else if (ch == QLatin1Char(' ') || ch == QLatin1Char('\t') || ch == QLatin1Char('\r') ||
                   ch == QChar(0x2028)) {
            space = true;
        } else {
            if (space && !out.isEmpty() && !out.endsWith(QLatin1Char('\n')))
                out += QLatin1Char(' ');
            space = false;
            out += ch;
        }
    }
    return out;
}

// The name of the tag at html[at] ('<'), lower case, with '/' in front for a closing tag; the
// end of the tag in *end (past '>'); empty when there is no complete tag.
QString tagName(const QString &html, qsizetype at, qsizetype *end) {
    const qsizetype close = html.indexOf(QLatin1Char('>'), at);
    if (close < 0)
        return QString();
    *end = close + 1;
    qsizetype i = at + 1;
    QString name;
    if (i < close && html.at(i) == QLatin1Char('/')) {
        name += QLatin1Char('/');
        ++i;
    }
    while (i < close && (html.at(i).isLetterOrNumber()))
        name += html.at(i++).toLower();
    if (name.isEmpty() && i < close && html.at(i) == QLatin1Char('!'))
        return QStringLiteral("!");
    return name;
}

// The long table of the report: its place in the HTML and its rows.
struct ParsedTable {
    qsizetype from = 0;      // '<' of <table
    qsizetype openEnd = 0;   // past the '>' of <table ...>
    qsizetype to = 0;        // past </table>
    QList<ParsedRow> header; // rows of <thead>
    QList<ParsedRow> body;
};

// Reads the rows of the table at html[from..to); false when it holds anything but rows of plain
// cells (text, line breaks and inline font tags).
bool parseRows(const QString &html, ParsedTable *table) {
    static const QStringList inlineTags{
        QStringLiteral("b"),    QStringLiteral("strong"), QStringLiteral("i"),
        QStringLiteral("em"),   QStringLiteral("u"),      QStringLiteral("span"),
        QStringLiteral("font"), QStringLiteral("small"),  QStringLiteral("big")};
    bool inHead = false;
    ParsedRow *row = nullptr;
    QString cell;
    bool inCell = false;
    auto closeCell = [&] {
        if (inCell && row)
            row->cells << collapseSpaces(cell).trimmed();
        cell.clear();
        inCell = false;
    };
    auto closeRow = [&](qsizetype at) {
        closeCell();
        if (row)
            row->to = at;
        row = nullptr;
    };
    qsizetype i = table->openEnd;
    const qsizetype end = table->to - 8; // before </table>
    while (i < end) {
        const qsizetype lt = html.indexOf(QLatin1Char('<'), i);
        const qsizetype textEnd = lt < 0 || lt > end ? end : lt;
        if (textEnd > i) {
            const QStringView text = QStringView(html).mid(i, textEnd - i);
            if (inCell)
                cell += decodeEntities(text);
            else if (!text.trimmed().isEmpty())
                return false;
        }
        if (textEnd >= end)
            break;
        qsizetype tagEnd = 0;
        const QString name = tagName(html, lt, &tagEnd);
        if (name.isEmpty())
            return false;
        const QStringView tag = QStringView(html).mid(lt, tagEnd - lt);
        if (name == QLatin1String("!")) {
            // a comment
        } else if (name == QLatin1String("thead")) {
            inHead = true;
        } else if (name == QLatin1String("/thead")) {
            closeRow(lt);
            inHead = false;
        } else if (name == QLatin1String("tbody") || name == QLatin1String("/tbody")) {
            closeRow(lt);
        } else if (name == QLatin1String("tr")) {
            closeRow(lt);
            QList<ParsedRow> &list = inHead ? table->header : table->body;
            list.append(ParsedRow());
            row = &list.last();
            row->from = lt;
            row->signature = tag.toString();
            row->breakBefore = pageBreakRe("before").match(tag).hasMatch();
            row->breakAfter = pageBreakRe("after").match(tag).hasMatch();
        } else if (name == QLatin1String("/tr")) {
            closeRow(tagEnd);
        } else if (name == QLatin1String("td") || name == QLatin1String("th")) {
            if (!row)
                return false;
            closeCell();
            inCell = true;
            row->signature += tag;
        } else if (name == QLatin1String("/td") || name == QLatin1String("/th")) {
            closeCell();
        } else if (name == QLatin1String("br") || name == QLatin1String("/br")) {
            if (!inCell)
                return false;
            cell += QLatin1Char('\n');
        } else if (inlineTags.contains(name.startsWith(QLatin1Char('/')) ? name.mid(1) : name)) {
            if (!inCell)
                return false;
            row->signature += tag;
        } else {
            return false;
        }
        i = tagEnd;
    }
    closeRow(end);
    return !table->body.isEmpty();
}

// The first table of at least minRows body rows at the top level of html; false when there is
// none or it holds more than plain cells.
bool findLongTable(const QString &html, int minRows, ParsedTable *out, int *tablesBefore) {
    int depth = 0;
    int topLevel = 0;
    qsizetype start = -1;
    qsizetype openEnd = 0;
    bool nested = false;
    int rows = 0;
    for (qsizetype i = html.indexOf(QLatin1Char('<')); i >= 0; i = html.indexOf(QLatin1Char('<'), i + 1)) {
        if (startsWithTag(html, i, QLatin1String("table"))) {
            if (depth == 0) {
                start = i;
                openEnd = html.indexOf(QLatin1Char('>'), i) + 1;
                nested = false;
                rows = 0;
            } else {
                nested = true;
            }
            ++depth;
        } else if (html.at(i + 1) == QLatin1Char('/') && startsWithTag(html, i + 1, QLatin1String("table"))) {
            if (depth == 0)
                return false;
            if (--depth == 0) {
                if (rows >= minRows && !nested && openEnd > 0) {
                    out->from = start;
                    out->openEnd = openEnd;
                    out->to = html.indexOf(QLatin1Char('>'), i) + 1;
                    *tablesBefore = topLevel;
                    return parseRows(html, out) && out->body.size() >= minRows;
                }
                ++topLevel;
            }
        } else if (depth == 1 && startsWithTag(html, i, QLatin1String("tr"))) {
            ++rows;
        }
    }
    return false;
}

} // namespace

struct ReportTableLayout::Data {
    std::unique_ptr<QTextDocument> doc; // the text around the table with one row of each kind
    QTextTable *sampleTable = nullptr;  // the long table in doc, with one row of each kind
    ParsedTable table;
    QList<int> kindOfRow;  // body rows
    QList<int> kindOfHead; // header rows
    QList<RowKind> kinds;
    QList<double> rowHeight;  // body rows
    QList<int> rowLines;      // body rows: lines of the cell with the most
    QList<double> headHeight; // header rows
    QList<double> colLeft, colRight;
    QPaintDevice *device = nullptr; // the layout's resolution
    double border = 1;              // each cell's border
    double tableBorder = 1;         // the table's own
    bool drawBorders = true;
    double padding = 0;
    double pageHeight = 0;
    double tableTop = 0;             // where the table starts in the sample document
    double postFrom = 0, postTo = 0; // the text after the table in the sample document
    QList<Page> pages;

    double headerHeight() const {
        double h = 0;
        for (double v : headHeight)
            h += v;
        return h;
    }
    const ParsedRow &rowAt(int row) const { return row < 0 ? table.header.at(-1 - row) : table.body.at(row); }
    const RowKind &kindAt(int row) const {
        return kinds.at(row < 0 ? kindOfHead.at(-1 - row) : kindOfRow.at(row));
    }
    double heightAt(int row) const { return row < 0 ? headHeight.at(-1 - row) : rowHeight.at(row); }
    // The height of a line of a body row: the tallest of its cells'.
    double lineHeightOf(int row) const {
        double lh = 0;
        for (const CellStyle &c : kindAt(row).cells)
            lh = qMax(lh, c.lineHeight);
        return lh;
    }
    double cellContentWidth(const CellStyle &c) const {
        return colRight.at(c.column + c.span - 1) - colLeft.at(c.column) - 2 * (border + padding);
    }
    void drawSlice(QPainter *painter, double from, double to, double at) const;
    void drawRow(QPainter *painter, const PlacedRow &placed) const;
};

ReportTableLayout::ReportTableLayout() : d(std::make_unique<Data>()) {}
ReportTableLayout::~ReportTableLayout() = default;

namespace {

QTextOption cellOption(const CellStyle &c) {
    QTextOption option(c.align);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    return option;
}

// Lines of a cell's text laid out width wide.
int lineCount(const QString &text, const CellStyle &c, double width, QPaintDevice *device) {
    QString t = text;
    t.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(t, c.font, device);
    layout.setTextOption(cellOption(c));
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    return qMax(1, lines);
}

// Text widths by font, remembered: list columns repeat their values.
class WidthCache {
public:
    explicit WidthCache(QPaintDevice *device) : m_device(device) {}
    double width(const QFont &font, const QString &text) {
        if (!m_current || !(font == m_current->font)) {
            const QString key = font.key();
            auto it = m_fonts.find(key);
            if (it == m_fonts.end())
                it = m_fonts.emplace(key, PerFont{font, QFontMetricsF(font, m_device), {}}).first;
            m_current = &it->second;
        }
        auto it = m_current->widths.constFind(text);
        if (it != m_current->widths.constEnd())
            return *it;
        double w = 0;
        if (text.contains(QLatin1Char('\n'))) {
            for (const QString &line : text.split(QLatin1Char('\n')))
                w = qMax(w, m_current->metrics.horizontalAdvance(line));
        } else {
            w = m_current->metrics.horizontalAdvance(text);
        }
        m_current->widths.insert(text, w);
        return w;
    }

private:
    struct PerFont {
        QFont font;
        QFontMetricsF metrics;
        QHash<QString, double> widths;
    };
    QPaintDevice *m_device;
    std::map<QString, PerFont> m_fonts;
    PerFont *m_current = nullptr;
};

} // namespace

ReportTableLayout::Result ReportTableLayout::layout(const QString &html, double width, double pageHeight,
                                                    DocumentMaker makeDocument, LongTask *task) {
    d = std::make_unique<Data>();
    Data &D = *d;
    D.pageHeight = pageHeight;
    int tablesBefore = 0;
    if (!findLongTable(html, kMinRows, &D.table, &tablesBefore))
        return Result::NotSuited;
    const QStringView pre = QStringView(html).left(D.table.from);
    const QStringView post = QStringView(html).mid(D.table.to);
    const QStringView open = QStringView(html).mid(D.table.from, D.table.openEnd - D.table.from);
    for (const QStringView part : {pre, post, open})
        if (part.contains(QLatin1String("page-break"), Qt::CaseInsensitive))
            return Result::NotSuited;
    if (task && !task->keepGoing())
        return Result::Cancelled;

    // the kinds of rows, with the first row of each kind as its sample
    QHash<QString, int> kindIds;
    QList<int> sampleRows; // body rows laid out in the sample, in order
    auto kindOf = [&](const ParsedRow &r, bool body, int index) {
        auto it = kindIds.constFind(r.signature);
        if (it != kindIds.constEnd())
            return *it;
        const int id = int(kindIds.size());
        kindIds.insert(r.signature, id);
        if (body)
            sampleRows << index;
        return id;
    };
    for (int i = 0; i < D.table.header.size(); ++i)
        D.kindOfHead << kindOf(D.table.header.at(i), false, i);
    D.kindOfRow.reserve(D.table.body.size());
    for (int i = 0; i < D.table.body.size(); ++i)
        D.kindOfRow << kindOf(D.table.body.at(i), true, i);
    if (kindIds.size() > 40)
        return Result::NotSuited;

    // the widest text of every cell of every kind of row joins the sample, so that the sample
    // gets the columns the whole table would get
    auto probe = makeDocument(QString(), width, pageHeight);
    if (!probe)
        return Result::NotSuited;
    WidthCache widths(probe->documentLayout()->paintDevice());
    {
        const QFont font = probe->defaultFont();
        QHash<QPair<int, int>, QPair<double, int>> widest; // (kind, cell) -> (width, row)
        QHash<QPair<int, int>, QPair<double, int>> longestWord;
        for (int i = 0; i < D.table.body.size(); ++i) {
            const QStringList &cells = D.table.body.at(i).cells;
            for (int c = 0; c < cells.size(); ++c) {
                const QString &text = cells.at(c);
                if (text.isEmpty())
                    continue;
                const QPair<int, int> k(D.kindOfRow.at(i), c);
                const double w = widths.width(font, text);
                auto &best = widest[k];
                if (w > best.first)
                    best = {w, i};
                if (text.contains(QLatin1Char(' '))) {
                    double word = 0;
                    for (const QString &part : text.split(QLatin1Char(' ')))
                        word = qMax(word, widths.width(font, part));
                    auto &bestWord = longestWord[k];
                    if (word > bestWord.first)
                        bestWord = {word, i};
                }
            }
            if (task && i % 256 == 0 && !task->step(0))
                return Result::Cancelled;
        }
        for (const auto &v : std::as_const(widest))
            sampleRows << v.second;
        for (const auto &v : std::as_const(longestWord))
            sampleRows << v.second;
        std::sort(sampleRows.begin(), sampleRows.end());
        sampleRows.erase(std::unique(sampleRows.begin(), sampleRows.end()), sampleRows.end());
    }

    QString sample;
    sample.reserve(D.table.openEnd + post.size() + 4096);
    sample += QStringView(html).left(D.table.openEnd);
    if (!D.table.header.isEmpty()) {
        sample += QLatin1String("<thead>");
        for (const ParsedRow &r : std::as_const(D.table.header))
            sample += QStringView(html).mid(r.from, r.to - r.from);
        sample += QLatin1String("</thead>");
    }
    for (const int i : std::as_const(sampleRows)) {
        const ParsedRow &r = D.table.body.at(i);
        // breaks between rows are made here, not in the sample
        sample +=
            html.mid(r.from, r.to - r.from)
                .replace(QLatin1String("page-break"), QLatin1String("x-page-break"), Qt::CaseInsensitive);
    }
    sample += QLatin1String("</table>");
    sample += post;
    constexpr double kEndless = 1e7;
    D.doc = makeDocument(sample, width, kEndless);
    if (!D.doc || D.doc->pageCount() != 1)
        return Result::NotSuited;
    D.device = D.doc->documentLayout()->paintDevice();
    if (task && !task->keepGoing())
        return Result::Cancelled;

    QList<QTextTable *> tables;
    for (QTextFrame *f : D.doc->rootFrame()->childFrames())
        if (auto *t = qobject_cast<QTextTable *>(f))
            tables << t;
    if (tablesBefore >= tables.size())
        return Result::NotSuited;
    QTextTable *t = tables.at(tablesBefore);
    D.sampleTable = t;
    const int headRows = int(D.table.header.size());
    if (t->rows() != headRows + sampleRows.size())
        return Result::NotSuited;
    const QTextTableFormat tf = t->format();
    // separate borders (sunken cells in a raised table) or collapsed ones thinner than a pixel,
    // which rich text does not draw
    const bool collapse = tf.borderCollapse();
    if (tf.cellSpacing() != 0 || tf.border() <= 0 || (collapse && tf.border() >= 1) ||
        (!collapse && tf.borderStyle() != QTextFrameFormat::BorderStyle_Outset) ||
        tf.headerRowCount() != headRows)
        return Result::NotSuited;
    D.tableBorder = qMax(1.0, std::round(tf.border()));
    D.border = collapse ? 0 : D.tableBorder;
    D.drawBorders = !collapse;
    D.padding = tf.cellPadding();
    const int columns = t->columns();
    D.colLeft = QList<double>(columns, -1);
    D.colRight = QList<double>(columns, -1);
    QAbstractTextDocumentLayout *lay = D.doc->documentLayout();
    D.kinds.resize(kindIds.size());
    QList<bool> kindRead(kindIds.size(), false);
    double firstContentTop = -1;
    for (int r = 0; r < t->rows(); ++r) {
        const ParsedRow &parsed =
            r < headRows ? D.table.header.at(r) : D.table.body.at(sampleRows.at(r - headRows));
        const int kind = r < headRows ? D.kindOfHead.at(r) : D.kindOfRow.at(sampleRows.at(r - headRows));
        RowKind rk;
        for (int c = 0; c < columns;) {
            const QTextTableCell cell = t->cellAt(r, c);
            if (!cell.isValid() || cell.row() != r || cell.rowSpan() != 1)
                return Result::NotSuited;
            const QTextBlock block = cell.firstCursorPosition().block();
            if (block.position() + block.length() - 1 != cell.lastCursorPosition().position() ||
                !block.layout() || block.layout()->lineCount() < 1)
                return Result::NotSuited; // more than one block in the cell
            const QTextTableCellFormat cf = cell.format().toTableCellFormat();
            for (const int p : {QTextFormat::TableCellTopPadding, QTextFormat::TableCellBottomPadding,
                                QTextFormat::TableCellLeftPadding, QTextFormat::TableCellRightPadding,
                                QTextFormat::TableCellTopBorder, QTextFormat::TableCellLeftBorder})
                if (cf.hasProperty(p))
                    return Result::NotSuited;
            const QTextLine line = block.layout()->lineAt(0);
            const QRectF rect = lay->blockBoundingRect(block);
            if (firstContentTop < 0)
                firstContentTop = rect.top();
            const double left = rect.left() - D.padding - D.border;
            const double right = rect.left() + line.width() + D.padding + D.border;
            if (D.colLeft[c] < 0)
                D.colLeft[c] = left;
            const int last = c + cell.columnSpan() - 1;
            if (D.colRight[last] < 0)
                D.colRight[last] = right;
            CellStyle style;
            style.column = c;
            style.span = cell.columnSpan();
            style.align = block.blockFormat().alignment();
            QTextCharFormat chf = block.charFormat();
            int fragments = 0;
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                if (fragments++ == 0)
                    chf = it.fragment().charFormat();
                else if (!(it.fragment().charFormat() == chf))
                    return Result::NotSuited; // mixed formats in one cell
            }
            style.font = chf.font().resolve(D.doc->defaultFont());
            if (chf.foreground().style() != Qt::NoBrush)
                style.color = chf.foreground().color();
            style.background = cf.background();
            style.lineHeight = line.height();
            style.ascent = line.ascent();
            const auto va = cf.verticalAlignment();
            style.valign = va == QTextCharFormat::AlignMiddle   ? 1
                           : va == QTextCharFormat::AlignBottom ? 2
                                                                : 0;
            rk.cells << style;
            c += cell.columnSpan();
        }
        if (rk.cells.size() != parsed.cells.size())
            return Result::NotSuited;
        if (!kindRead.at(kind)) {
            D.kinds[kind] = rk;
            kindRead[kind] = true;
        }
    }
    for (int c = 0; c < columns; ++c) {
        if (D.colLeft[c] < 0 && c > 0)
            D.colLeft[c] = D.colRight[c - 1];
        if (D.colRight[c] < 0 && c + 1 < columns)
            D.colRight[c] = D.colLeft[c + 1];
        if (D.colLeft[c] < 0 || D.colRight[c] < 0)
            return Result::NotSuited;
    }
    // the table's own border and the first cell's lie above the first line
    D.tableTop = firstContentTop - D.padding - D.border - D.tableBorder;
    if (D.tableTop > pageHeight)
        return Result::NotSuited;

    // the heights of the rows
    int maxLines = 1;
    auto height = [&](const ParsedRow &row, const RowKind &kind, WidthCache &widths) {
        double content = 0;
        maxLines = 1;
        for (int c = 0; c < kind.cells.size(); ++c) {
            const CellStyle &style = kind.cells.at(c);
            const QString &text = row.cells.at(c);
            const double w = D.cellContentWidth(style);
            int lines = 1;
            if (text.contains(QLatin1Char('\n')) || widths.width(style.font, text) > w)
                lines = lineCount(text, style, w, D.device);
            content = qMax(content, lines * style.lineHeight);
            maxLines = qMax(maxLines, lines);
        }
        return content + 2 * (D.padding + D.border);
    };
    {
        for (int i = 0; i < D.table.header.size(); ++i)
            D.headHeight << height(D.table.header.at(i), D.kinds.at(D.kindOfHead.at(i)), widths);
        D.rowHeight.reserve(D.table.body.size());
        for (int i = 0; i < D.table.body.size(); ++i) {
            D.rowHeight << height(D.table.body.at(i), D.kinds.at(D.kindOfRow.at(i)), widths);
            D.rowLines << maxLines;
            if (task && i % 256 == 0 && !task->step(0))
                return Result::Cancelled;
        }
    }
    // the text after the table: from the sample table's end to the end of the document
    double sampleBottom = D.tableTop + D.tableBorder;
    for (double h : std::as_const(D.headHeight))
        sampleBottom += h;
    for (const int i : std::as_const(sampleRows))
        sampleBottom += D.rowHeight.at(i);
    sampleBottom += D.tableBorder;
    D.postFrom = sampleBottom;
    D.postTo = qMax(sampleBottom, lay->documentSize().height());
    if (D.postTo - D.postFrom > pageHeight)
        return Result::NotSuited;

    // pagination: rows that do not fit go to the next page, under the header rows again
    Page page;
    page.hasSlice = true;
    page.sliceFrom = 0;
    page.sliceTo = D.tableTop;
    page.sliceAt = 0;
    auto startTable = [&](double top) {
        page.hasTable = true;
        page.tableTop = top;
        double y = top + D.tableBorder;
        for (int h = 0; h < D.headHeight.size(); ++h) {
            page.rows << PlacedRow{-1 - h, y};
            y += D.headHeight.at(h);
        }
        return y;
    };
    double y = startTable(D.tableTop);
    int bodyOnPage = 0;
    auto newPage = [&](bool stretch) {
        // the last row reaches down to the foot of the page, as rich text draws a table that
        // goes on on the next page
        if (stretch && !page.rows.isEmpty() && page.rows.last().row >= 0)
            page.rows.last().height = pageHeight - D.tableBorder - page.rows.last().top;
        y = pageHeight - D.tableBorder;
        page.tableBottom = y + D.tableBorder;
        D.pages << page;
        page = Page();
        y = startTable(0);
        bodyOnPage = 0;
    };
    for (int i = 0; i < D.rowHeight.size(); ++i) {
        const ParsedRow &row = D.table.body.at(i);
        const double h = D.rowHeight.at(i);
        const int lines = D.rowLines.at(i);
        const double lh = D.lineHeightOf(i);
        if (bodyOnPage > 0 && row.breakBefore)
            newPage(false);
        // a row goes to the next page when its first line does not fit; one of several lines
        // that does not fit whole is split between its lines, as rich text splits it
        if (bodyOnPage > 0 && y + h + D.tableBorder > pageHeight &&
            (lines <= 1 || y + h - (lines - 1) * lh + D.tableBorder > pageHeight))
            newPage(true);
        if (lines <= 1 || y + h + D.tableBorder <= pageHeight) {
            page.rows << PlacedRow{i, y};
            y += h;
        } else {
            const double edge = D.border + D.padding; // from the cell's border to its text
            int from = 0;
            bool open = false;
            for (;;) {
                const int fit =
                    qMax(1, int(std::floor((pageHeight - D.tableBorder - edge - (y + edge)) / lh + 1e-6)));
                if (from + fit >= lines) {
                    const double part = 2 * edge + (lines - from) * lh;
                    page.rows << PlacedRow{i, y, part, from, lines - from, open};
                    y += part;
                    break;
                }
                page.rows << PlacedRow{i, y, -1, from, fit, open};
                from += fit;
                open = true;
                newPage(true);
            }
        }
        ++bodyOnPage;
        if (row.breakAfter && i + 1 < D.rowHeight.size())
            newPage(false);
        if (task && i % 256 == 0 && !task->step(0))
            return Result::Cancelled;
    }
    page.tableBottom = y + D.tableBorder;
    y = page.tableBottom;
    if (y + (D.postTo - D.postFrom) > pageHeight && D.postTo - D.postFrom > 1) {
        D.pages << page;
        page = Page();
        y = 0;
    }
    page.post = y;
    D.pages << page;
    return Result::Done;
}

int ReportTableLayout::pageCount() const {
    return int(d->pages.size());
}

QString ReportTableLayout::pageText(int page) const {
    if (page < 1 || page > d->pages.size() || !d->doc)
        return QString();
    const Page &p = d->pages.at(page - 1);
    QStringList lines;
    QAbstractTextDocumentLayout *lay = d->doc->documentLayout();
    auto sliceText = [&](double from, double to) {
        for (QTextBlock b = d->doc->begin(); b.isValid(); b = b.next()) {
            if (d->doc->frameAt(b.position()) == d->sampleTable)
                continue; // the sample rows: the page's own rows are listed instead
            if (b.textList() == nullptr && b.text().trimmed().isEmpty())
                continue;
            const QRectF r = lay->blockBoundingRect(b);
            const double y = r.top() + qMin(r.height(), 1.0) / 2;
            if (y >= from && y < to)
                lines << b.text().trimmed();
        }
    };
    if (p.hasSlice)
        sliceText(p.sliceFrom, p.sliceTo);
    for (const PlacedRow &r : p.rows)
        if (!r.openTop)
            lines << d->rowAt(r.row).cells.join(QLatin1Char('\t'));
    if (p.post >= 0)
        sliceText(d->postFrom, d->postTo);
    return lines.join(QLatin1Char('\n'));
}

void ReportTableLayout::Data::drawSlice(QPainter *painter, double from, double to, double at) const {
    if (to <= from)
        return;
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.palette.setColor(QPalette::Text, Qt::black);
    const QRectF view(0, from, doc->pageSize().width(), to - from);
    ctx.clip = view;
    painter->save();
    painter->translate(0, at - from);
    painter->setClipRect(view, Qt::IntersectClip);
    doc->documentLayout()->draw(painter, ctx);
    painter->restore();
}

void ReportTableLayout::Data::drawRow(QPainter *painter, const PlacedRow &placed) const {
    const int row = placed.row;
    const double top = placed.top;
    const ParsedRow &parsed = rowAt(row);
    const RowKind &kind = kindAt(row);
    const double h = placed.height >= 0 ? placed.height : heightAt(row);
    static const QColor light(0xc0, 0xc0, 0xc0);
    static const QColor dark(0x80, 0x80, 0x80);
    for (int c = 0; c < kind.cells.size(); ++c) {
        const CellStyle &style = kind.cells.at(c);
        const double x0 = colLeft.at(style.column);
        const double x1 = colRight.at(style.column + style.span - 1);
        if (style.background.style() != Qt::NoBrush)
            painter->fillRect(QRectF(x0 + border, top + border, x1 - x0 - 2 * border, h - 2 * border),
                              style.background);
        if (drawBorders) { // the cell's border, sunken
            if (!placed.openTop)
                painter->fillRect(QRectF(x0, top, x1 - x0, border), dark);
            painter->fillRect(QRectF(x0, top, border, h), dark);
            painter->fillRect(QRectF(x0, top + h - border, x1 - x0, border), light);
            painter->fillRect(QRectF(x1 - border, top, border, h), light);
        }

        const QString &text = parsed.cells.at(c);
        if (text.isEmpty())
            continue;
        const double left = x0 + border + padding;
        const double width = x1 - x0 - 2 * (border + padding);
        double contentTop = top + border + padding;
        const double room = heightAt(row) - 2 * (border + padding);
        painter->setPen(style.color);
        QString t = text;
        t.replace(QLatin1Char('\n'), QChar::LineSeparator);
        QTextLayout layout(t, style.font, device);
        layout.setTextOption(cellOption(style));
        layout.beginLayout();
        double ly = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, ly));
            ly += style.lineHeight;
        }
        layout.endLayout();
        if (placed.lineCount >= 0) { // the lines of a split row that fall on this page
            const double lh = lineHeightOf(row);
            const int end = qMin(layout.lineCount(), placed.lineFrom + placed.lineCount);
            for (int j = placed.lineFrom; j < end; ++j) {
                const QTextLine line = layout.lineAt(j);
                line.draw(painter, QPointF(left, contentTop + (j - placed.lineFrom) * lh - line.y()));
            }
            continue;
        }
        if (style.valign == 1)
            contentTop += (room - ly) / 2;
        else if (style.valign == 2)
            contentTop += room - ly;
        layout.draw(painter, QPointF(left, contentTop));
    }
}

void ReportTableLayout::paintPage(QPainter *painter, int page) const {
    if (page < 1 || page > d->pages.size() || !d->doc)
        return;
    const Page &p = d->pages.at(page - 1);
    if (p.hasSlice)
        d->drawSlice(painter, p.sliceFrom, p.sliceTo, p.sliceAt);
    if (p.hasTable) {
        painter->save();
        // borders fall between device pixels when scaled: rich text draws them smoothed
        painter->setRenderHint(QPainter::Antialiasing, true);
        for (const PlacedRow &r : p.rows)
            d->drawRow(painter, r);
        // the table's own border, raised
        if (d->drawBorders) {
            static const QColor light(0xc0, 0xc0, 0xc0);
            static const QColor dark(0x80, 0x80, 0x80);
            const double x0 = d->colLeft.first() - d->tableBorder;
            const double x1 = d->colRight.last() + d->tableBorder;
            const double h = p.tableBottom - p.tableTop;
            const double b = d->tableBorder;
            painter->fillRect(QRectF(x0, p.tableTop, x1 - x0, b), light);
            painter->fillRect(QRectF(x0, p.tableTop, b, h), light);
            painter->fillRect(QRectF(x0, p.tableBottom - b, x1 - x0, b), dark);
            painter->fillRect(QRectF(x1 - b, p.tableTop, b, h), dark);
        }
        painter->restore();
    }
    if (p.post >= 0)
        d->drawSlice(painter, d->postFrom, d->postTo, p.post);
}
