#include "gridexport.h"

#include "numberformat.h"
#include "waitcursor.h"

#include "dberror.h"
#include "dbgrid.h"
#include "emptydate.h"
#include "messages.h"
#include "money.h"
#include "prompter.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryFile>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>

namespace {

const QByteArray kBom = QByteArrayLiteral("\xEF\xBB\xBF");

// Excel's limits on one sheet.
constexpr int kMaxSheetRows = 1048576;
constexpr int kMaxSheetColumns = 16384;
constexpr int kMaxCellChars = 32767;

std::function<bool(const QUrl &)> g_opener;

bool isNumberFormat(const QString &format) {
    return !format.trimmed().isEmpty() && !DBGridModel::isDateFormat(format);
}

QString shownTitle(const GridColumn &c) {
    const QString group = c.groupTitle();
    return group.isEmpty() ? c.nameTitle() : group + QLatin1Char(' ') + c.nameTitle();
}

bool isNumberValue(const QVariant &v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return !v.isNull();
    default:
        return false;
    }
}

ExportCell makeCell(const QString &text, const QVariant &value, bool numberColumn) {
    ExportCell cell;
    cell.text = text;
    if (numberColumn && !text.isEmpty()) {
        if (const std::optional<Decimal> exact = StoredDecimal(value)) {
            cell.sheetNumber = exact->toDouble();
            cell.hasSheetNumber = true;
        }
    }
    cell.numeric = cell.hasSheetNumber;
    return cell;
}

// A cell of a one-line-per-row format: tabs and line breaks become spaces.
QString flatText(QString s) {
    if (!s.contains(QLatin1Char('\t')) && !s.contains(QLatin1Char('\r')) && !s.contains(QLatin1Char('\n')))
        return s;
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (QChar &ch : s)
        if (ch == QLatin1Char('\t') || ch == QLatin1Char('\r') || ch == QLatin1Char('\n'))
            ch = QLatin1Char(' ');
    return s;
}

QString csvField(const QString &s, bool guarded) {
    const auto special = [](QChar c) {
        return c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\n') ||
               c == QLatin1Char('\r');
    };
    if (!guarded && std::none_of(s.cbegin(), s.cend(), special))
        return s;
    QString q = s;
    q.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// Calls cell(text, guarded, first) for every cell of the title line, of every row rows(line)
// hands to line, and of the footer line, and endLine() after each line: the cell's text,
// whether it is a formula-like text cell (the apostrophe not yet put in front), and whether it
// starts its line.
template <typename Rows, typename Cell, typename EndLine>
void forEachCell(const GridSnapshot &head, Rows rows, Cell cell, EndLine endLine) {
    for (int i = 0; i < head.columns.size(); ++i)
        cell(head.columns.at(i).title, startsLikeFormula(head.columns.at(i).title), i == 0);
    endLine();
    const ExportCell none;
    auto line = [&](const QVector<ExportCell> &row) {
        for (int i = 0; i < head.columns.size(); ++i) {
            const ExportCell &c = i < row.size() ? row.at(i) : none;
            cell(c.text, !c.numeric && startsLikeFormula(c.text), i == 0);
        }
        endLine();
    };
    rows(line);
    if (head.hasFooter)
        line(head.footer);
}

// The rows of a snapshot, for forEachCell.
auto snapshotRows(const GridSnapshot &snap) {
    return [&snap](const auto &line) {
        for (const QVector<ExportCell> &row : snap.rows)
            line(row);
    };
}

QString htmlCell(const QString &s) {
    QString e = s.toHtmlEscaped();
    e.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    e.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return e;
}

const char *htmlAlign(int alignment) {
    return alignment == AlignCenter ? " align=\"center\"" : alignment == AlignRight ? " align=\"right\"" : "";
}

QByteArray rtfText(const QString &s) {
    QByteArray out;
    out.reserve(s.size() + 8);
    for (int i = 0; i < s.size(); ++i) {
        const ushort u = s.at(i).unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\r') {
            if (i + 1 < s.size() && s.at(i + 1) == QLatin1Char('\n'))
                ++i;
            out += "\\line ";
        } else if (u == '\n') {
            out += "\\line ";
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u < 0x20) {
            continue;
        } else if (u < 0x80) {
            out += char(u);
        } else {
            // RTF wants a signed 16-bit number; '?' is what a reader without Unicode shows
            out += "\\u" + QByteArray::number(int(qint16(u))) + '?';
        }
    }
    return out;
}

const char *rtfAlign(int alignment) {
    return alignment == AlignCenter ? "\\qc" : alignment == AlignRight ? "\\qr" : "\\ql";
}

// A sheet name Excel accepts: at most 31 characters, none of []:*?/\, not starting or ending
// with an apostrophe.
QString validSheetName(const QString &name) {
    QString s = name.trimmed();
    for (QChar &ch : s)
        if (QStringLiteral("[]:*?/\\").contains(ch) || ch.unicode() < 0x20)
            ch = QLatin1Char('_');
    while (s.startsWith(QLatin1Char('\'')))
        s.remove(0, 1);
    while (s.endsWith(QLatin1Char('\'')))
        s.chop(1);
    if (s.size() > 31)
        s.truncate(31);
    if (s.isEmpty())
        s = QStringLiteral("Sheet1");
    return s;
}

// A name usable as part of a file name.
QString fileSafe(const QString &name) {
    QString s = name.trimmed();
    for (QChar &ch : s)
        if (QStringLiteral("/\\:*?\"<>|").contains(ch) || ch.unicode() < 0x20)
            ch = QLatin1Char('_');
    return s.isEmpty() ? QStringLiteral("export") : s.left(60);
}

QString folderProblem(const QString &fileName) {
    const QFileInfo fi(fileName);
    const QFileInfo dir(fi.absolutePath());
    if (!dir.exists())
        return QStringLiteral("文件夹“%1”不存在").arg(QDir::toNativeSeparators(dir.filePath()));
    if (!dir.isDir())
        return QStringLiteral("“%1”不是文件夹").arg(QDir::toNativeSeparators(dir.filePath()));
    if (fi.isDir())
        return QStringLiteral("“%1”是一个文件夹").arg(QDir::toNativeSeparators(fi.filePath()));
    return QString();
}

// The permissions of an exported file: it holds wages and personal data, so its owner alone
// reads and writes it, whatever the umask.
constexpr mode_t kPrivateFileMode = 0600;

QString xlsxError(lxw_error err) {
    return QString::fromLocal8Bit(lxw_strerror(err));
}

} // namespace

namespace {

// A grid read for an export: the columns and the footer line as a snapshot holds them, and its
// rows, made one at a time, so that a text file need not hold every row twice.
class GridRows {
public:
    // textOnly: the rows go to a text format, which needs no workbook numbers, only whether a
    // formula-like cell holds a number.
    GridRows(DBGridEh *grid, SnapshotKind kind, bool textOnly = false)
        : m_grid(grid), m_kind(kind), m_textOnly(textOnly) {
        if (!grid)
            return;
        const DBGridModel *model = grid->gridModel();
        // a text file of a long list the grid holds in part is written as its rows are read,
        // without reading them into the grid first
        m_stream = textOnly && model->canStreamResult();
        if (!m_stream)
            grid->fetchAll();
        m_shown = grid->visibleColumns();
        for (int i = 0; i < m_shown.size(); ++i) {
            const GridColumn c = grid->column(m_shown.at(i));
            ExportColumn ec;
            ec.title = shownTitle(c);
            ec.sheetColumn = kind == SnapshotKind::SheetPositions ? m_shown.at(i) : i;
            ec.width = grid->gridColumnWidth(m_shown.at(i));
            ec.alignment = grid->columnAlignment(m_shown.at(i));
            ec.number = isNumberFormat(c.displayFormat);
            ec.numberFormat = ec.number ? c.displayFormat : QString();
            m_head.columns << ec;
            m_readers << model->cellReader(m_shown.at(i));
            if (m_readers.last().field >= 0 && !m_fields.contains(m_readers.last().field))
                m_fields << m_readers.last().field;
        }
        if (kind == SnapshotKind::Shown && grid->hasFooter()) {
            m_head.hasFooter = true;
            // rows read as they are written are added up on the way; the footer follows them
            for (int i = 0; m_stream && i < m_shown.size(); ++i) {
                const int f = model->fieldIndex(grid->column(m_shown.at(i)).field);
                if (grid->column(m_shown.at(i)).footerType == FooterKind::Sum && f >= 0 &&
                    !m_summed.contains(f)) {
                    m_summed << f;
                    if (!m_fields.contains(f))
                        m_fields << f;
                }
            }
            if (!m_stream)
                makeFooter({});
        }
    }

    // The columns and the footer line, without rows.
    const GridSnapshot &head() const { return m_head; }
    int rowCount() const { return m_grid ? m_grid->rowCount() : 0; }

    // The cells of a row with the given values as shown into cells (one per column of head()).
    void read(const QVector<QVariant> &values, QVector<ExportCell> *cells) const {
        cells->resize(0);
        for (int i = 0; i < m_readers.size(); ++i) {
            const DBGridModel::CellReader &reader = m_readers.at(i);
            const bool number = m_head.columns.at(i).number;
            const QVariant &value =
                reader.field >= 0 && reader.field < values.size() ? values.at(reader.field) : m_none;
            QString text = DBGridModel::displayText(value, reader);
            if (m_kind == SnapshotKind::SheetPositions && EmptyDate::isEmptyText(text))
                text.clear();
            if (m_textOnly) {
                ExportCell cell;
                cell.numeric =
                    startsLikeFormula(text) && ((number && StoredDecimal(value)) || isNumberValue(value));
                cell.text = std::move(text);
                cells->append(std::move(cell));
                continue;
            }
            ExportCell cell = makeCell(text, number ? value : QVariant(), number);
            // a number in a column without a number format (a negative score) is no formula
            if (!cell.numeric && startsLikeFormula(text))
                cell.numeric = isNumberValue(value);
            cells->append(cell);
        }
    }

    // Calls line(cells) for every row in turn; false with the cause when the rows read from
    // the database could not be read to the end. Rows read from the database make the footer
    // line of head() as they are read.
    template <typename Fn> bool forEach(Fn line, DbError *error) const {
        QVector<ExportCell> cells;
        const DBGridModel *model = m_grid ? m_grid->gridModel() : nullptr;
        if (m_stream) {
            QVector<Money> sums(m_summed.size());
            const bool read = model->streamResult(
                m_fields,
                [&](const QVector<QVariant> &values) {
                    // added up as the grid adds up the rows it holds
                    for (int i = 0; i < m_summed.size(); ++i)
                        sums[i] += Money::fromVariant(values.at(m_summed.at(i))).value_or(Money());
                    this->read(values, &cells);
                    line(cells);
                },
                error);
            if (read && m_head.hasFooter) {
                QHash<int, Money> byField;
                for (int i = 0; i < m_summed.size(); ++i)
                    byField.insert(m_summed.at(i), sums.at(i));
                makeFooter(byField);
            }
            return read;
        }
        for (int r = 0, n = rowCount(); r < n; ++r) {
            read(model->rowValues(r), &cells);
            line(cells);
        }
        return true;
    }

private:
    // The footer line: each summed column's sum (from sums by field when given there, else the
    // grid's own), static texts as they stand.
    void makeFooter(const QHash<int, Money> &sums) const {
        const DBGridModel *model = m_grid->gridModel();
        m_head.footer.clear();
        for (int i = 0; i < m_shown.size(); ++i) {
            const int c = m_shown.at(i);
            const bool sum = m_grid->column(c).footerType == FooterKind::Sum;
            const auto own = sums.constFind(model->fieldIndex(m_grid->column(c).field));
            const bool given = sum && own != sums.constEnd();
            const QString text = given ? model->sumFooterText(c, own.value()) : m_grid->footerText(c);
            const QVariant value = !sum    ? QVariant()
                                   : given ? QVariant(own.value().toString(4))
                                           : m_grid->footerValue(c);
            ExportCell cell = makeCell(text, value, m_head.columns.at(i).number && sum);
            if (!cell.numeric && sum && startsLikeFormula(cell.text))
                cell.numeric = StoredDecimal(value).has_value();
            m_head.footer << cell;
        }
    }

    DBGridEh *m_grid;
    SnapshotKind m_kind;
    bool m_textOnly;
    bool m_stream = false;
    QList<int> m_shown;
    QVector<DBGridModel::CellReader> m_readers;
    QList<int> m_fields; // the result fields the readers read
    QList<int> m_summed; // the result fields a streamed read adds up for the footer
    const QVariant m_none;
    mutable GridSnapshot m_head; // its footer waits for the rows of a streamed read
};

} // namespace

GridSnapshot snapshotGrid(DBGridEh *grid, SnapshotKind kind) {
    const GridRows rows(grid, kind);
    GridSnapshot snap = rows.head();
    snap.rows.reserve(rows.rowCount());
    DbError unused; // the rows are the grid's own: nothing is read
    rows.forEach([&](const QVector<ExportCell> &cells) { snap.rows << cells; }, &unused);
    return snap;
}

bool startsLikeFormula(const QString &text) {
    if (text.isEmpty())
        return false;
    const QChar c = text.at(0);
    return c == QLatin1Char('=') || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('@') ||
           c == QLatin1Char('\t') || c == QLatin1Char('\r');
}

QString excelNumberFormat(const QString &displayFormat) {
    if (displayFormat.trimmed().isEmpty())
        return QString();
    QStringList sections = displayFormat.split(QLatin1Char(';'));
    for (QString &s : sections) {
        if (!s.contains(QLatin1Char(',')))
            continue;
        // a comma anywhere asks for thousands separators: Excel wants one in the integer part
        s.remove(QLatin1Char(','));
        int start = 0;
        while (start < s.size() && s.at(start) != QLatin1Char('0') && s.at(start) != QLatin1Char('#'))
            ++start;
        if (start == s.size())
            continue;
        int end = start;
        while (end < s.size() && (s.at(end) == QLatin1Char('0') || s.at(end) == QLatin1Char('#')))
            ++end;
        QString digits = s.mid(start, end - start);
        while (digits.size() < 4)
            digits.prepend(QLatin1Char('#'));
        digits.insert(digits.size() - 3, QLatin1Char(','));
        s.replace(start, end - start, digits);
    }
    return sections.join(QLatin1Char(';'));
}

QString exportFilters() {
    return QStringLiteral("Excel 工作簿 (*.xlsx);;文本文件 (*.txt);;网页文件 (*.htm);;RTF 文档 (*.rtf);;"
                          "CSV 文件 (*.csv)");
}

QString exportExtension(int filterIndex) {
    switch (filterIndex) {
    case 1:
        return QStringLiteral("xlsx");
    case 2:
        return QStringLiteral("txt");
    case 3:
        return QStringLiteral("htm");
    case 4:
        return QStringLiteral("rtf");
    case 5:
        return QStringLiteral("csv");
    default:
        return QString();
    }
}

QString exportFileName(const QString &chosen, int filterIndex) {
    const QString ext = exportExtension(filterIndex);
    if (ext.isEmpty() || chosen.isEmpty())
        return chosen;
    const QString suffix = QLatin1Char('.') + ext.toUpper();
    if (chosen.toUpper().endsWith(suffix))
        return chosen;
    return chosen + QLatin1Char('.') + ext;
}

namespace {

// The text formats' files: every cell through field(text, cell, guarded) after the separator
// that parts it from the one before, lines ended by CR LF; the text is gathered whole and made
// UTF-8 once.
template <typename Rows, typename Field>
QByteArray delimitedBytes(const GridSnapshot &head, Rows rows, QChar separator, Field field) {
    QString text;
    forEachCell(
        head, rows,
        [&](const QString &cell, bool guarded, bool first) {
            if (!first)
                text += separator;
            field(text, guarded ? QLatin1Char('\'') + cell : cell, guarded);
        },
        [&] { text += QLatin1String("\r\n"); });
    return kBom + text.toUtf8();
}

template <typename Rows> QByteArray textBytes(const GridSnapshot &head, Rows rows) {
    return delimitedBytes(head, rows, QLatin1Char('\t'), [](QString &text, const QString &cell, bool) {
        // a double quote starts a quoted field in a spreadsheet's reading of the file, which
        // would take "=… as =…: such a field is quoted itself, its quotes doubled
        QString field = flatText(cell);
        if (field.contains(QLatin1Char('"')))
            field = QLatin1Char('"') + field.replace(QLatin1String("\""), QLatin1String("\"\"")) +
                    QLatin1Char('"');
        text += field;
    });
}

template <typename Rows> QByteArray csvBytes(const GridSnapshot &head, Rows rows) {
    return delimitedBytes(head, rows, QLatin1Char(','), [](QString &text, const QString &cell, bool guarded) {
        text += csvField(cell, guarded);
    });
}

} // namespace

QByteArray exportTextBytes(const GridSnapshot &snap) {
    return textBytes(snap, snapshotRows(snap));
}

QByteArray exportCsvBytes(const GridSnapshot &snap) {
    return csvBytes(snap, snapshotRows(snap));
}

QByteArray exportHtmlBytes(const GridSnapshot &snap, const QString &title) {
    QByteArray out;
    out += "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>";
    out += title.toHtmlEscaped().toUtf8();
    out += "</title>\n<style>table{border-collapse:collapse}th,td{border:1px solid #808080;padding:2px 4px}"
           "</style>\n</head>\n<body>\n<table>\n<tr>";
    for (const ExportColumn &c : snap.columns)
        out += "<th>" + htmlCell(c.title).toUtf8() + "</th>";
    out += "</tr>\n";
    auto row = [&](const QVector<ExportCell> &cells, bool footer) {
        out += "<tr>";
        for (int i = 0; i < snap.columns.size(); ++i) {
            out += "<td";
            out += htmlAlign(snap.columns.at(i).alignment);
            out += '>';
            const QString text = i < cells.size() ? cells.at(i).text : QString();
            out += footer && !text.isEmpty() ? "<b>" + htmlCell(text).toUtf8() + "</b>"
                                             : htmlCell(text).toUtf8();
            out += "</td>";
        }
        out += "</tr>\n";
    };
    for (const QVector<ExportCell> &cells : snap.rows)
        row(cells, false);
    if (snap.hasFooter)
        row(snap.footer, true);
    out += "</table>\n</body>\n</html>\n";
    return out;
}

QByteArray exportRtfBytes(const GridSnapshot &snap) {
    QByteArray out =
        "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 Noto Sans CJK SC;}}\n"
        "\\uc1\\pard\\f0\\fs20\n";
    // the row definition: every cell framed, right edges in twips (15 twips a screen pixel)
    QByteArray rowDef = "\\trowd\\trgaph60\\trleft0";
    int right = 0;
    for (const ExportColumn &c : snap.columns) {
        right += qMax(c.width, 8) * 15;
        rowDef += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdr"
                  "s\\brdrw10"
                  "\\cellx" +
                  QByteArray::number(right);
    }
    rowDef += '\n';
    auto line = [&](const QStringList &texts, bool bold, bool aligned) {
        out += rowDef;
        for (int i = 0; i < snap.columns.size(); ++i) {
            out += "\\pard\\intbl";
            out += aligned ? rtfAlign(snap.columns.at(i).alignment) : "\\qc";
            out += bold ? "\\b " : " ";
            out += rtfText(i < texts.size() ? texts.at(i) : QString());
            out += bold ? "\\b0\\cell\n" : "\\cell\n";
        }
        out += "\\row\n";
    };
    QStringList texts;
    for (const ExportColumn &c : snap.columns)
        texts << c.title;
    line(texts, true, false);
    auto cellsLine = [&](const QVector<ExportCell> &cells, bool bold) {
        texts.clear();
        for (const ExportCell &cell : cells)
            texts << cell.text;
        line(texts, bold, true);
    };
    for (const QVector<ExportCell> &cells : snap.rows)
        cellsLine(cells, false);
    if (snap.hasFooter)
        cellsLine(snap.footer, true);
    out += "\\pard\\par\n}\n";
    return out;
}

bool writeExportBytes(const QString &fileName, const QByteArray &bytes, QString *error) {
    const QString problem = folderProblem(fileName);
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        return false;
    }
    // written under a temporary name beside the target, private to its owner from the start,
    // then renamed: a reader never sees half a file, nor one readable by others
    QTemporaryFile temp(QFileInfo(fileName).absoluteDir().filePath(QStringLiteral(".~export-XXXXXX")));
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!temp.open())
        return fail(temp.errorString());
    if (temp.write(bytes) != bytes.size() || !temp.flush() || ::fsync(temp.handle()) != 0)
        return fail(temp.errorString());
    if (::fchmod(temp.handle(), kPrivateFileMode) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    const QString tempPath = temp.fileName();
    temp.close();
    if (std::rename(QFile::encodeName(tempPath).constData(), QFile::encodeName(fileName).constData()) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    temp.setAutoRemove(false);
    return true;
}

bool writeXlsx(const GridSnapshot &snap, const QString &fileName, const QString &sheetName, QString *error) {
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    QString problem = folderProblem(fileName);
    if (!problem.isEmpty())
        return fail(problem);
    if (snap.rows.size() + 2 > kMaxSheetRows)
        return fail(QStringLiteral("行数超过工作表的上限 %1 行").arg(kMaxSheetRows));
    for (const ExportColumn &c : snap.columns)
        if (c.sheetColumn < 0 || c.sheetColumn >= kMaxSheetColumns)
            return fail(QStringLiteral("列数超过工作表的上限 %1 列").arg(kMaxSheetColumns));

    // the workbook is written under a temporary name beside the target, then renamed
    const QFileInfo target(fileName);
    QTemporaryFile temp(target.absoluteDir().filePath(QStringLiteral(".~export-XXXXXX.xlsx")));
    if (!temp.open())
        return fail(temp.errorString());
    const QString tempPath = temp.fileName();
    temp.close();

    lxw_workbook *wb = workbook_new(QFile::encodeName(tempPath).constData());
    if (!wb)
        return fail(QStringLiteral("内存不足"));
    lxw_worksheet *ws = workbook_add_worksheet(wb, validSheetName(sheetName).toUtf8().constData());
    if (!ws) {
        workbook_close(wb);
        return fail(QStringLiteral("工作表名称“%1”无效").arg(sheetName));
    }
    lxw_format *textFormat = workbook_add_format(wb);
    format_set_num_format(textFormat, "@");
    lxw_format *titleFormat = workbook_add_format(wb);
    format_set_bold(titleFormat);
    format_set_num_format(titleFormat, "@");
    QHash<QString, lxw_format *> numberFormats;
    QVector<lxw_format *> columnFormat;
    for (const ExportColumn &c : snap.columns) {
        lxw_format *f = textFormat;
        if (c.number) {
            const QString xf = excelNumberFormat(c.numberFormat);
            f = numberFormats.value(xf);
            if (!f) {
                f = workbook_add_format(wb);
                format_set_num_format(f, xf.toUtf8().constData());
                numberFormats.insert(xf, f);
            }
        }
        columnFormat << f;
        worksheet_set_column_pixels(ws, lxw_col_t(c.sheetColumn), lxw_col_t(c.sheetColumn), qMax(c.width, 8),
                                    f);
    }

    lxw_error err = LXW_NO_ERROR;
    auto writeText = [&](int row, int col, const QString &text, lxw_format *f) {
        if (text.isEmpty() || err != LXW_NO_ERROR)
            return;
        const QByteArray utf8 = (text.size() > kMaxCellChars ? text.left(kMaxCellChars) : text).toUtf8();
        err = worksheet_write_string(ws, lxw_row_t(row), lxw_col_t(col), utf8.constData(), f);
    };
    for (int i = 0; i < snap.columns.size(); ++i)
        writeText(0, snap.columns.at(i).sheetColumn, snap.columns.at(i).title, titleFormat);
    auto writeRow = [&](int row, const QVector<ExportCell> &cells) {
        for (int i = 0; i < snap.columns.size() && i < cells.size() && err == LXW_NO_ERROR; ++i) {
            const ExportCell &cell = cells.at(i);
            const int col = snap.columns.at(i).sheetColumn;
            if (cell.hasSheetNumber)
                err = worksheet_write_number(ws, lxw_row_t(row), lxw_col_t(col), cell.sheetNumber,
                                             columnFormat.at(i));
            else
                writeText(row, col, cell.text, textFormat);
        }
    };
    int row = 1;
    for (const QVector<ExportCell> &cells : snap.rows)
        writeRow(row++, cells);
    if (snap.hasFooter)
        writeRow(row, snap.footer);
    if (!snap.columns.isEmpty())
        worksheet_freeze_panes(ws, 1, 0);

    const lxw_error closeErr = workbook_close(wb);
    if (err != LXW_NO_ERROR)
        return fail(xlsxError(err));
    if (closeErr != LXW_NO_ERROR)
        return fail(closeErr == LXW_ERROR_CREATING_XLSX_FILE || closeErr == LXW_ERROR_CREATING_TMPFILE
                        ? QStringLiteral("%1（%2）")
                              .arg(xlsxError(closeErr), QString::fromLocal8Bit(std::strerror(errno)))
                        : xlsxError(closeErr));
    problem = folderProblem(fileName);
    if (!problem.isEmpty())
        return fail(problem);
    // the temporary file is private to its owner, and so is the workbook
    if (::chmod(QFile::encodeName(tempPath).constData(), kPrivateFileMode) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    if (std::rename(QFile::encodeName(tempPath).constData(), QFile::encodeName(fileName).constData()) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    temp.setAutoRemove(false);
    return true;
}

bool writeExport(ExportFormat format, const GridSnapshot &snap, const QString &fileName, const QString &title,
                 QString *error) {
    switch (format) {
    case ExportFormat::Xlsx:
        return writeXlsx(snap, fileName, title, error);
    case ExportFormat::Text:
        return writeExportBytes(fileName, exportTextBytes(snap), error);
    case ExportFormat::Html:
        return writeExportBytes(fileName, exportHtmlBytes(snap, title), error);
    case ExportFormat::Rtf:
        return writeExportBytes(fileName, exportRtfBytes(snap), error);
    case ExportFormat::Csv:
        return writeExportBytes(fileName, exportCsvBytes(snap), error);
    }
    return false;
}

bool exportGrid(ExportFormat format, DBGridEh *grid, const QString &fileName, const QString &title,
                QString *error) {
    if (format == ExportFormat::Text || format == ExportFormat::Csv) {
        const GridRows rows(grid, SnapshotKind::Shown, true);
        DbError failure;
        bool read = true;
        const auto each = [&](const auto &line) { read = rows.forEach(line, &failure); };
        const QByteArray bytes =
            format == ExportFormat::Csv ? csvBytes(rows.head(), each) : textBytes(rows.head(), each);
        if (!read) {
            if (error)
                *error = QStringLiteral("读取表格的数据失败：") + failure.cause();
            return false;
        }
        return writeExportBytes(fileName, bytes, error);
    }
    return writeExport(format, snapshotGrid(grid), fileName, title, error);
}

QString exportTitle(const QString &defaultFileName, const QString &fileName) {
    const QString title = QFileInfo(defaultFileName.trimmed()).completeBaseName().trimmed();
    return title.isEmpty() ? QFileInfo(fileName).completeBaseName() : title;
}

bool ExportGrid(DBGridEh *grid, const QString &defaultFileName, int filterIndex, QWidget *parent) {
    if (!grid)
        return false;
    if (grid->visibleColumns().isEmpty()) {
        ShowMess(QStringLiteral("表格中没有显示的列，无法导出！"), MsgWarning);
        return false;
    }
    int index = filterIndex >= 1 && filterIndex <= 5 ? filterIndex : 1;
    const QString chosen =
        prompter().saveFileName(parent, QStringLiteral("导出"), defaultFileName, exportFilters(), &index);
    if (chosen.isEmpty())
        return false;
    if (index < 1 || index > 5)
        index = 1;
    const QString fileName = exportFileName(chosen, index);
    const QString shortName = QFileInfo(fileName).fileName();
    // the dialog asked about the name chosen; a name completed here may meet another file
    if (fileName != chosen && QFileInfo::exists(fileName) &&
        ShowMess(QStringLiteral("文件 “%1” 已存在，要替换它吗？").arg(shortName), MsgQuestion) != MsgYes)
        return false;
    QString error;
    bool ok;
    {
        WaitCursor wait;
        ok = exportGrid(ExportFormat(index), grid, fileName, exportTitle(defaultFileName, fileName), &error);
    }
    if (!ok) {
        ShowMess(QStringLiteral("导出 “%1” 失败：%2").arg(shortName, error), MsgError);
        return false;
    }
    if (ShowMess(QStringLiteral("导出 “") + shortName + QStringLiteral("” 成功，打开该文件吗？"),
                 MsgQuestion) == MsgYes &&
        !openDocument(QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath())))
        ShowMess(QStringLiteral("系统中没有能打开 “%1” 的程序！").arg(shortName), MsgWarning);
    return true;
}

QString ExportGridToExcel(DBGridEh *grid, const QString &sheetName, bool visible) {
    if (!grid)
        return QString();
    QString path;
    QString error;
    {
        WaitCursor wait;
        const GridSnapshot snap = snapshotGrid(grid, SnapshotKind::SheetPositions);
        QTemporaryFile file(QDir::temp().filePath(fileSafe(sheetName) + QStringLiteral("-XXXXXX.xlsx")));
        file.setAutoRemove(false);
        if (!file.open()) {
            error = file.errorString();
        } else {
            path = file.fileName();
            file.close();
            if (!writeXlsx(snap, path, sheetName, &error)) {
                QFile::remove(path);
                path.clear();
            }
        }
        grid->first();
    }
    if (path.isEmpty()) {
        ShowMess(QStringLiteral("导出失败：%1").arg(error), MsgError);
        return QString();
    }
    if (!visible)
        return path;
    if (!openDocument(QUrl::fromLocalFile(path))) {
        prompter().message(QStringLiteral("系统中的MS Excel软件没有安装或安装不正确！"), 3,
                           QStringLiteral("错误"));
        QFile::remove(path);
        return QString();
    }
    return path;
}

bool openDocument(const QUrl &url) {
    return g_opener ? g_opener(url) : QDesktopServices::openUrl(url);
}

void setDocumentOpener(std::function<bool(const QUrl &)> opener) {
    g_opener = std::move(opener);
}
