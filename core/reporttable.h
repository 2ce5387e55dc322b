#pragma once
#include <QString>
#include <memory>

class LongTask;
class QPainter;
class QTextDocument;

// Report HTML whose bulk is one long table of plain cells (a list report of thousands of rows),
// laid out on pages without laying the whole table out as rich text: the text before and after
// the table and one row of each kind are laid out by QTextDocument, which gives the columns, the
// fonts, the alignment and the heights; every row is then measured with the font metrics of its
// cells and paginated here, and a page draws only its own rows. The pages look as QTextDocument
// lays them out: borders, padding, alignment and backgrounds of the cells, the <thead> rows at
// the top of every page the table runs over, a row of several lines split between its lines where
// it meets the foot of a page, page-break-before/after on rows honoured.
class ReportTableLayout {
public:
    // Tables with fewer body rows are left to QTextDocument.
    static constexpr int kMinRows = 200;

    enum class Result {
        Done,
        NotSuited, // no long table of plain cells; lay the report out with QTextDocument
        Cancelled,
    };

    ReportTableLayout();
    ~ReportTableLayout();
    ReportTableLayout(const ReportTableLayout &) = delete;
    ReportTableLayout &operator=(const ReportTableLayout &) = delete;

    // Lays html out on pages width wide and pageHeight high (layout pixels). makeDocument lays
    // a piece of report HTML out as the report does, on one page as high as the height given.
    using DocumentMaker = std::unique_ptr<QTextDocument> (*)(const QString &html, double width,
                                                             double pageHeight);
    Result layout(const QString &html, double width, double pageHeight, DocumentMaker makeDocument,
                  LongTask *task = nullptr);

    int pageCount() const;
    // The text of a page (from 1): blocks and table rows separated by line breaks, the cells of a
    // row by tabs. A row split between two pages is listed on the page it starts on.
    QString pageText(int page) const;
    // Paints a page (from 1) in layout pixels, the origin at the top left of the page's text.
    void paintPage(QPainter *painter, int page) const;

private:
    struct Data;
    std::unique_ptr<Data> d;
};
