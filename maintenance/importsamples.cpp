/*
 * Writes sheets of text cells into an .xlsx workbook with libxlsxwriter, and fills a folder with
 * one sample workbook per import kind. Each sheet's headings go in bold on row 0, and its data
 * rows follow from row 1. In the Typed style, cells shaped like dates or short plain numbers
 * become date or number cells, and all others stay strings.
 */
#include "importsamples.h"

#include "importbatch.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <xlsxwriter.h>

namespace excelimport {

bool writeWorkbook(const QString &path, const QList<QPair<QString, importfile::Sheet>> &sheets,
                   CellStyle style, QString *error) {
    QFile::remove(path);
    lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
    if (!wb) {
        if (error)
            *error = QStringLiteral("无法创建文件 %1").arg(path);
        return false;
    }
    lxw_format *dateFormat = workbook_add_format(wb);
    format_set_num_format(dateFormat, "yyyy-mm-dd");
    lxw_format *bold = workbook_add_format(wb);
    format_set_bold(bold);
    static const QRegularExpression isDate(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    // codes with a leading zero ("01") stay text, as a clerk formats them
    static const QRegularExpression isNumber(QStringLiteral("^-?(0|[1-9]\\d*)(\\.\\d+)?$"));
    for (const auto &named : sheets) {
        lxw_worksheet *ws = workbook_add_worksheet(wb, named.first.toUtf8().constData());
        const importfile::Sheet &s = named.second;
        for (int c = 0; c < s.headers.size(); ++c) {
            worksheet_write_string(ws, 0, lxw_col_t(c), s.headers.at(c).toUtf8().constData(), bold);
            worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), 12, nullptr);
        }
        for (int r = 0; r < s.rows.size(); ++r) {
            const QStringList &row = s.rows.at(r);
            for (int c = 0; c < row.size(); ++c) {
                const QString &v = row.at(c);
                // Empty text leaves the cell blank instead of writing an empty string.
                if (v.isEmpty())
                    continue;
                const lxw_row_t rr = lxw_row_t(r + 1);
                const lxw_col_t cc = lxw_col_t(c);
                QRegularExpressionMatch m;
                // long digit strings (card and ID numbers) stay text, as a clerk would format them
                if (style == CellStyle::Typed && (m = isDate.match(v)).hasMatch()) {
                    lxw_datetime dt{
                        m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), 0, 0, 0};
                    worksheet_write_datetime(ws, rr, cc, &dt, dateFormat);
                } else if (style == CellStyle::Typed && v.size() < 12 && isNumber.match(v).hasMatch()) {
                    worksheet_write_number(ws, rr, cc, v.toDouble(), nullptr);
                } else {
                    worksheet_write_string(ws, rr, cc, v.toUtf8().constData(), nullptr);
                }
            }
        }
    }
    // The file is only written when the workbook is closed, so write failures show up in this
    // return code.
    const lxw_error rc = workbook_close(wb);
    if (rc != LXW_NO_ERROR) {
        if (error)
            *error = QString::fromUtf8(lxw_strerror(rc));
        return false;
    }
    return true;
}

bool writeSampleWorkbooks(const QString &folder, QString *error) {
    // Kinds run from Employees through kLastKind, each into its own sampleName file. The first
    // failure stops the loop and leaves the message writeWorkbook set.
    for (int kind = Employees; kind <= kLastKind; ++kind)
        if (!writeWorkbook(QDir(folder).filePath(sampleName(kind)), {{kindTitle(kind), sampleSheet(kind)}},
                           CellStyle::Typed, error))
            return false;
    return true;
}

} // namespace excelimport
