/*
 * Reads one worksheet of an .xlsx, .xls or .csv file into a Sheet of text: headings, data rows and
 * their numbers in the spreadsheet. readSheet tells the file kind from its first bytes and suffix
 * and fills a raw grid of cell texts. For .xlsx it uses its own zip reader and XML parsing of the
 * workbook, shared strings and styles; for .xls it uses FreeXL; for .csv it decodes and splits the
 * text. takeHeader then picks the heading row and cuts every later row to the same width. Numbers
 * become plain text without an exponent, and date-styled cells become yyyy-MM-dd. Cells whose
 * number has more than 15 digits are kept as row << 16 | column keys and moved to data-row
 * numbering. Every failure is a Result with a Status and a message for the clerk, and a progress
 * callback that returns false cancels the read.
 */
#include "importreader.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <freexl.h>
#include <zlib.h>

#include <cmath>

namespace importfile {

namespace {

// Each helper below builds the Result for one Status with the text shown to the clerk; a plain
// Result{} is the success value the readers return.
Result fail(Status status, const QString &message) {
    return Result{status, message};
}

Result missing(const QString &path) {
    return fail(Status::Missing, QStringLiteral("文件“%1”不存在，请检查！").arg(path));
}
Result notSpreadsheet() {
    return fail(Status::NotSpreadsheet,
                QStringLiteral("所选文件不是电子表格（支持 .xls、.xlsx 和 .csv 文件），请重新选择！"));
}
Result emptyFile(const QString &path) {
    return fail(Status::EmptyFile, QStringLiteral("所选文件“%1”是空文件，没有可导入的内容，请重新选择！")
                                       .arg(QFileInfo(path).fileName()));
}
Result encrypted() {
    return fail(
        Status::Encrypted,
        QStringLiteral("所选工作簿设有打开密码，无法读取。请在电子表格程序中取消密码后另存，再导入。"));
}
// The optional detail, such as the XML reader's error string, is appended in full-width
// parentheses after the fixed message.
Result damaged(const QString &why = QString()) {
    QString text = QStringLiteral("所选工作簿已损坏或格式不正确，无法读取。");
    if (!why.isEmpty())
        text += QStringLiteral("（%1）").arg(why);
    return fail(Status::Damaged, text);
}
Result noHeader() {
    return fail(Status::NoHeader,
                QStringLiteral("工作表没有标题行：第一行应为各列的名称（如“员工编号”、“数量”），请检查！"));
}
Result tooMany(int maxRows) {
    return fail(Status::TooManyRows,
                QStringLiteral("工作表超过 %1 行，一次导入不了这么多行，请分成几个文件导入！").arg(maxRows));
}
Result cancelled() {
    return fail(Status::Cancelled, QStringLiteral("已取消读取工作表。"));
}

enum class FileKind { Xls, Xlsx, Csv, Other };

// Stream names inside the .xls container are stored as little-endian UTF-16, so each ASCII byte is
// followed by a zero byte before searching. For example, "Book" becomes B\0o\0o\0k\0.
bool hasUtf16(const QByteArray &bytes, const char *ascii) {
    QByteArray wide;
    for (const char *p = ascii; *p; ++p)
        wide.append(*p).append('\0');
    return bytes.contains(wide);
}

// Only the first 4096 bytes are looked at. A zip signature means Xlsx even for other zip-based
// documents; sheetNames and readXlsxSheet tell those apart later. The head is handed back to the
// caller, though both callers here ignore it.
FileKind kindOf(const QString &path, QByteArray *head) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return FileKind::Other;
    *head = f.read(4096);
    if (head->startsWith("PK\x03\x04"))
        return FileKind::Xlsx;
    if (head->startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1")))
        return FileKind::Xls;
    const QString suffix = QFileInfo(path).suffix().toLower();
    // Plain text is accepted as CSV only under a csv or txt suffix and only when the head holds no
    // zero byte, so binary files with those suffixes fall through to Other.
    if ((suffix == QLatin1String("csv") || suffix == QLatin1String("txt")) && !head->contains('\0'))
        return FileKind::Csv;
    // UTF-16 text is full of zero bytes, so a .csv with a UTF-16 byte-order mark is let through
    // here even though the check above refused it.
    if (suffix == QLatin1String("csv") && (head->startsWith("\xff\xfe") || head->startsWith("\xfe\xff")))
        return FileKind::Csv;
    return FileKind::Other;
}

// A compound file (the .xls container) that holds an encrypted .xlsx package instead of a workbook.
bool isEncryptedPackage(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // At most 8 MiB is scanned, so a marker stored further into the file is not found.
    const QByteArray all = f.read(8 << 20);
    return hasUtf16(all, "EncryptedPackage") || hasUtf16(all, "EncryptionInfo");
}

// ---------------------------------------------------------------------------------------------
// .xlsx: the few parts of the zip the import needs

class ZipFile {
public:
    // Loads the whole file and indexes the central directory; no entry is unpacked until read()
    // asks for it. It returns false for a file shorter than the 22-byte end record or when any
    // directory entry is out of place.
    bool open(const QString &path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        m_data = f.readAll();
        const int n = int(m_data.size());
        int eocd = -1;
        // The end record sits within the last 22 + 65535 bytes, because its trailing comment can
        // be at most 65535 bytes. The loop scans backwards, so the last matching signature wins.
        for (int i = n - 22; i >= 0 && i >= n - 22 - 65535; --i)
            if (u32(i) == 0x06054b50) {
                eocd = i;
                break;
            }
        if (eocd < 0)
            return false;
        // The entry count is at offset 10 of the end record and the directory's start offset is at
        // offset 16.
        const int entries = u16(eocd + 10);
        qint64 pos = u32(eocd + 16);
        for (int e = 0; e < entries; ++e) {
            // Each directory entry is 46 fixed bytes followed by its name, extra field and
            // comment. pos then advances by exactly that total.
            if (pos + 46 > n || u32(int(pos)) != 0x02014b50)
                return false;
            const int p = int(pos);
            Entry entry;
            entry.flags = u16(p + 8);
            entry.method = u16(p + 10);
            entry.compressed = u32(p + 20);
            entry.size = u32(p + 24);
            const int nameLen = u16(p + 28), extraLen = u16(p + 30), commentLen = u16(p + 32);
            entry.local = u32(p + 42);
            if (p + 46 + nameLen > n)
                return false;
            const QString name = QString::fromUtf8(m_data.constData() + p + 46, nameLen);
            // Names are stored in lower case so lookups ignore case. A duplicate name keeps the
            // later entry.
            m_entries.insert(name.toLower(), entry);
            pos += 46 + nameLen + extraLen + commentLen;
        }
        return true;
    }
    bool contains(const QString &name) const { return m_entries.contains(name.toLower()); }
    bool hasFolder(const QString &folder) const {
        for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
            if (it.key().startsWith(folder.toLower()))
                return true;
        return false;
    }
    // The part's bytes; false when it is missing, encrypted or cannot be unpacked.
    bool read(const QString &name, QByteArray *out) const {
        const auto it = m_entries.constFind(name.toLower());
        if (it == m_entries.cend())
            return false;
        const Entry &e = *it;
        // Bit 0 of the general-purpose flags marks an encrypted entry, which cannot be unpacked
        // here.
        if (e.flags & 1)
            return false;
        const qint64 p = e.local;
        if (p + 30 > m_data.size() || u32(int(p)) != 0x04034b50)
            return false;
        // The data starts after the 30-byte local header plus its own name and extra lengths, read
        // at offsets 26 and 28. These can differ from the lengths in the central directory, so
        // they are read again here.
        const qint64 start = p + 30 + u16(int(p) + 26) + u16(int(p) + 28);
        if (start + e.compressed > m_data.size())
            return false;
        const char *src = m_data.constData() + start;
        // Method 0 is stored data, copied as is using the compressed length. Method 8 is deflate,
        // and any other method is refused.
        if (e.method == 0) {
            *out = QByteArray(src, int(e.compressed));
            return true;
        }
        if (e.method != 8)
            return false;
        out->resize(qsizetype(e.size));
        z_stream z{};
        // Negative window bits make zlib expect raw deflate data with no zlib header, which is how
        // zip entries store it.
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
            return false;
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(src));
        z.avail_in = uInt(e.compressed);
        z.next_out = reinterpret_cast<Bytef *>(out->data());
        z.avail_out = uInt(e.size);
        const int rc = inflate(&z, Z_FINISH);
        inflateEnd(&z);
        // Success needs the stream to end and exactly the uncompressed size from the directory to
        // be produced. A short or overlong entry fails, and out may then hold partial data.
        return rc == Z_STREAM_END && qint64(z.total_out) == e.size;
    }

private:
    struct Entry {
        int flags = 0, method = 0;
        qint64 compressed = 0, size = 0, local = 0;
    };
    // Zip fields are little-endian. u32 and u16 read 4 and 2 bytes at the given offset.
    quint32 u32(int at) const {
        const auto *d = reinterpret_cast<const uchar *>(m_data.constData()) + at;
        return quint32(d[0]) | quint32(d[1]) << 8 | quint32(d[2]) << 16 | quint32(d[3]) << 24;
    }
    int u16(int at) const {
        const auto *d = reinterpret_cast<const uchar *>(m_data.constData()) + at;
        return int(d[0]) | int(d[1]) << 8;
    }
    QByteArray m_data;
    QHash<QString, Entry> m_entries;
};

struct XlsxBook {
    QStringList names;
    QStringList parts; // the sheet parts' paths in the zip
    bool date1904 = false;
};

QString attr(const QXmlStreamReader &x, const char *name) {
    return x.attributes().value(QLatin1String(name)).toString();
}

// The attribute of that local name whatever its prefix (r:id).
QString attrLocal(const QXmlStreamReader &x, const char *localName) {
    for (const QXmlStreamAttribute &a : x.attributes())
        if (a.name() == QLatin1String(localName))
            return a.value().toString();
    return QString();
}

// Fills the sheet names and their part paths in workbook order, plus the 1904 date flag. It fails
// only when workbook.xml is missing or malformed, or lists no sheet. A missing rels part leaves
// targets empty.
bool readBook(const ZipFile &zip, XlsxBook *book) {
    QByteArray wb, rels;
    if (!zip.read(QStringLiteral("xl/workbook.xml"), &wb))
        return false;
    zip.read(QStringLiteral("xl/_rels/workbook.xml.rels"), &rels);
    QHash<QString, QString> targets;
    QXmlStreamReader r(rels);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("Relationship")) {
            QString target = attr(r, "Target");
            // Targets starting with "/" are absolute within the package; other targets are
            // relative to the xl/ folder. For example, "worksheets/sheet2.xml" becomes
            // "xl/worksheets/sheet2.xml".
            if (target.startsWith(QLatin1Char('/')))
                target = target.mid(1);
            else
                target.prepend(QStringLiteral("xl/"));
            targets.insert(attr(r, "Id"), target);
        }
    }
    QXmlStreamReader x(wb);
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        if (x.name() == QLatin1String("workbookPr")) {
            const QString v = attr(x, "date1904");
            book->date1904 = v == QLatin1String("1") || v == QLatin1String("true");
        } else if (x.name() == QLatin1String("sheet")) {
            const QString id = attrLocal(x, "id");
            book->names << attr(x, "name");
            // When the relationship id is unknown, the part is guessed from the sheet's position:
            // the third sheet maps to xl/worksheets/sheet3.xml.
            book->parts << targets.value(id,
                                         QStringLiteral("xl/worksheets/sheet%1.xml").arg(book->names.size()));
        }
    }
    return !x.hasError() && !book->names.isEmpty();
}

// Builds the list that a cell of type "s" indexes into, one entry per si element. The text of all
// t elements in the entry, including rich-text runs, is joined. A missing part gives an empty
// list, and every such lookup then yields an empty string.
QStringList readSharedStrings(const ZipFile &zip) {
    QStringList strings;
    QByteArray data;
    if (!zip.read(QStringLiteral("xl/sharedStrings.xml"), &data))
        return strings;
    QXmlStreamReader x(data);
    QString current;
    int phonetic = 0; // inside <rPh>: reading hints, not part of the text
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            // readElementText consumes the t element up to its end tag, so only si and rPh end
            // tags reach the branch below. phonetic counts rPh nesting so the t elements inside it
            // are skipped.
            if (x.name() == QLatin1String("si"))
                current.clear();
            else if (x.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (x.name() == QLatin1String("t") && phonetic == 0)
                current += x.readElementText();
        } else if (x.isEndElement()) {
            if (x.name() == QLatin1String("si"))
                strings << current;
            else if (x.name() == QLatin1String("rPh"))
                --phonetic;
        }
    }
    return strings;
}

// Quoted literals and bracketed sections such as colour or locale codes are removed before
// matching. For example, "yyyy/m/d" counts as a date, while "0.00" and "[Red]0" do not.
bool isDateFormatCode(const QString &code) {
    QString plain;
    bool quoted = false;
    int bracket = 0;
    for (const QChar c : code) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char('['))
            ++bracket;
        else if (!quoted && c == QLatin1Char(']'))
            --bracket;
        else if (!quoted && bracket == 0)
            plain += c.toLower();
    }
    // A lone "m" is not enough, because it may also mean minutes. Only "m/" or a y, a d or one of
    // the CJK date characters marks a date.
    return plain.contains(QLatin1Char('y')) || plain.contains(QLatin1Char('d')) ||
           plain.contains(QStringLiteral("m/")) || plain.contains(QStringLiteral("年")) ||
           plain.contains(QStringLiteral("月")) || plain.contains(QStringLiteral("日"));
}

// For each cell style number: true when it shows a date.
QList<bool> readDateStyles(const ZipFile &zip) {
    QList<bool> styles;
    QByteArray data;
    if (!zip.read(QStringLiteral("xl/styles.xml"), &data))
        return styles;
    // Custom formats are collected first, since numFmts comes before cellXfs in the part. Each xf
    // then adds one entry, so the list index equals a cell's style number s.
    QHash<int, bool> custom;
    QXmlStreamReader x(data);
    bool inCellXfs = false;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == QLatin1String("numFmt"))
                custom.insert(attr(x, "numFmtId").toInt(), isDateFormatCode(attr(x, "formatCode")));
            else if (x.name() == QLatin1String("cellXfs"))
                inCellXfs = true;
            else if (inCellXfs && x.name() == QLatin1String("xf")) {
                const int id = attr(x, "numFmtId").toInt();
                // These built-in format ids are treated as dates unless a custom numFmt reuses the
                // id, in which case the custom format code decides.
                const bool builtinDate =
                    (id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58);
                styles << (custom.contains(id) ? custom.value(id) : builtinDate);
            }
        } else if (x.isEndElement() && x.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    return styles;
}

// Serials outside 1..2958465 are not taken as dates and come back as plain number text. Inside the
// range, the fraction (time of day) is floored away: 45000.75 becomes the date 45000 days after
// the base.
QString serialDate(double serial, bool date1904) {
    if (serial < 1 || serial > 2958465)
        return numberText(serial);
    const QDate base = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    return base.addDays(qint64(std::floor(serial))).toString(QStringLiteral("yyyy-MM-dd"));
}

// "B12" -> column 1, row 11 (both from 0); false when ref is no cell reference.
bool cellRef(QStringView ref, int *col, int *row) {
    // Letters are read as base-26 with A as 1. For "AA3", c becomes 1*26+1 = 27, giving column 26
    // and row 2. A reference without letters or without digits is refused, and so is one whose row
    // is below 1.
    int c = 0, i = 0;
    while (i < ref.size() && ref[i].isLetter()) {
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        ++i;
    }
    if (i == 0 || i == ref.size())
        return false;
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    if (!ok || r < 1)
        return false;
    *col = c - 1;
    *row = r - 1;
    return true;
}

void setCell(QList<QStringList> *raw, int row, int col, const QString &value) {
    // Cells beyond column 16383 are dropped. Missing rows and cells up to the target are created
    // empty, so raw rows can differ in length.
    if (col > 16383)
        return;
    while (raw->size() <= row)
        raw->append(QStringList());
    QStringList &r = (*raw)[row];
    while (r.size() <= col)
        r.append(QString());
    r[col] = value;
}

// A number a spreadsheet cannot hold to the last digit: more than 15 digits before the point
// (an identity or bank card number typed into a number cell).
bool beyondCellPrecision(const QString &plain) {
    // Only digits before the decimal point count. "110101199003071234" has 18 digits and is
    // flagged, while "123456789012.5" has 12 and is not.
    int digits = 0;
    for (const QChar c : plain) {
        if (c == QLatin1Char('.'))
            break;
        if (c.isDigit())
            ++digits;
    }
    return digits > 15;
}

// Builds the raw grid with cells at their own row and column. Empty cells are not stored, so rows
// may be short or absent. Cut numbers are recorded as raw row << 16 | column. Merged ranges are
// copied out only after the whole sheet has been read.
Result readXlsxSheet(const QString &path, int index, QList<QStringList> *raw, QSet<qint64> *cut,
                     const Progress &progress, int maxRows) {
    ZipFile zip;
    if (!zip.open(path))
        return damaged();
    XlsxBook book;
    // A package that has [Content_Types].xml but an unreadable workbook counts as damaged; any
    // other zip is not a spreadsheet.
    if (!readBook(zip, &book))
        return zip.contains(QStringLiteral("[Content_Types].xml")) ? damaged() : notSpreadsheet();
    if (index < 0 || index >= book.parts.size())
        return fail(Status::NoSheet, QStringLiteral("工作簿中没有这个工作表！"));
    QByteArray data;
    if (!zip.read(book.parts.at(index), &data))
        return damaged();
    const QStringList strings = readSharedStrings(zip);
    const QList<bool> dateStyles = readDateStyles(zip);
    QXmlStreamReader x(data);
    QList<QPair<QString, QString>> merges;
    int filledRows = 0, nextRow = 0;
    const double total = double(qMax<qsizetype>(1, data.size()));
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        const auto name = x.name();
        if (name == QLatin1String("row")) {
            bool ok = false;
            const int r = attr(x, "r").toInt(&ok);
            // The r attribute is 1-based. Without it, or when it is invalid, the row follows the
            // previous one, because nextRow is incremented after each row.
            nextRow = ok && r > 0 ? r - 1 : nextRow;
            // Progress is reported every 1024 rows, as a per-mille share of the XML bytes consumed
            // so far.
            if ((nextRow & 1023) == 0 && progress && !progress(int(x.characterOffset() / total * 1000)))
                return cancelled();
            int col = 0;
            bool filled = false;
            while (x.readNextStartElement()) {
                if (x.name() != QLatin1String("c")) {
                    x.skipCurrentElement();
                    continue;
                }
                // A cell without an r attribute takes the column after the previous cell in the
                // same row.
                int cc = col, rr = nextRow;
                const QXmlStreamAttributes attributes = x.attributes();
                const QStringView ref = attributes.value(QLatin1String("r"));
                if (!ref.isEmpty())
                    cellRef(ref, &cc, &rr);
                const QString type = attributes.value(QLatin1String("t")).toString();
                const int style = attributes.value(QLatin1String("s")).toInt();
                QString value;
                while (x.readNextStartElement()) {
                    if (x.name() == QLatin1String("v")) {
                        value = x.readElementText();
                    } else if (x.name() == QLatin1String("is")) {
                        while (x.readNextStartElement()) {
                            if (x.name() == QLatin1String("t"))
                                value += x.readElementText();
                            else if (x.name() == QLatin1String("r")) {
                                while (x.readNextStartElement())
                                    if (x.name() == QLatin1String("t"))
                                        value += x.readElementText();
                                    else
                                        x.skipCurrentElement();
                            } else
                                x.skipCurrentElement();
                        }
                    } else {
                        x.skipCurrentElement();
                    }
                }
                // Shared-string indexes out of range give an empty string. Types such as str and e
                // keep the text of v unchanged.
                if (type == QLatin1String("s")) {
                    value = strings.value(value.toInt());
                } else if (type == QLatin1String("b")) {
                    value = value == QLatin1String("1") ? QStringLiteral("是") : QStringLiteral("否");
                } else if (type.isEmpty() || type == QLatin1String("n")) {
                    bool isNumber = false;
                    const double d = value.toDouble(&isNumber);
                    if (isNumber && style < dateStyles.size() && dateStyles.at(style)) {
                        value = serialDate(d, book.date1904);
                    } else if (isNumber) {
                        value = storedNumberText(value);
                        if (beyondCellPrecision(value))
                            cut->insert(qint64(rr) << 16 | cc);
                    }
                }
                if (!value.isEmpty()) {
                    setCell(raw, rr, cc, value);
                    filled = true;
                }
                // The next cell without a reference is placed after this one, even when this one
                // came from an explicit reference.
                col = cc + 1;
            }
            // Only rows with a value count, and 20 rows beyond maxRows are allowed here. The exact
            // limit is applied in readSheet once the heading and blank rows are known.
            if (filled && ++filledRows > maxRows + 20)
                return tooMany(maxRows);
            ++nextRow;
        } else if (name == QLatin1String("mergeCell")) {
            const QStringList ends = attr(x, "ref").split(QLatin1Char(':'));
            if (ends.size() == 2)
                merges << qMakePair(ends.at(0), ends.at(1));
        }
    }
    if (x.hasError())
        return damaged(x.errorString());
    // a merged range shows its first cell's value over the whole range: a date merged down over
    // several rows belongs to each of them, a heading merged over two columns heads both; a title
    // merged over a row of its own stays one cell, so that the row is still seen as a title
    auto othersFilled = [raw](int row, int c1, int c2) {
        const QStringList &r = raw->at(row);
        for (int c = 0; c < r.size(); ++c)
            if ((c < c1 || c > c2) && !r.at(c).isEmpty())
                return true;
        return false;
    };
    // Ranges whose first cell is empty, or that span more than 100000 cells, are left alone.
    for (const auto &m : merges) {
        int c1, r1, c2, r2;
        if (!cellRef(m.first, &c1, &r1) || !cellRef(m.second, &c2, &r2) || r1 >= raw->size())
            continue;
        const QString v = raw->at(r1).value(c1);
        if (v.isEmpty() || qint64(r2 - r1 + 1) * (c2 - c1 + 1) > 100000)
            continue;
        // A one-column range, or a range in a row that has other values, is filled across every
        // column. A row where the merged value stands alone keeps only its first cell. For
        // example, a title merged over A1:C1 stays in A1 alone, while a date merged down A2:A5 is
        // copied to A3, A4 and A5.
        const int lastCol = c1 == c2 || othersFilled(r1, c1, c2) ? c2 : c1;
        for (int r = r1; r <= r2; ++r)
            for (int c = c1; c <= lastCol; ++c)
                if (r != r1 || c != c1)
                    setCell(raw, r, c, v);
    }
    return Result{};
}

// ---------------------------------------------------------------------------------------------
// .xls through FreeXL

class XlsHandle {
public:
    // Closes the FreeXL handle when the holder goes out of scope, so every early return in the
    // readers releases it.
    ~XlsHandle() {
        if (h)
            freexl_close(h);
    }
    const void *h = nullptr;
};

// On an open failure, the container is inspected to pick the clerk's message: an encrypted
// package, another kind of document or a container without a workbook stream; otherwise the file
// is damaged. The flags checked below then report a workbook that opened but is protected.
Result openXls(const QString &path, XlsHandle *xls) {
    const int rc = freexl_open(QFile::encodeName(path).constData(), &xls->h);
    if (rc != FREEXL_OK) {
        if (isEncryptedPackage(path))
            return encrypted();
        // a document or a presentation in the same container, named .xls by mistake
        QFile f(path);
        const QByteArray all = f.open(QIODevice::ReadOnly) ? f.read(8 << 20) : QByteArray();
        if (hasUtf16(all, "WordDocument") || hasUtf16(all, "PowerPoint Document") ||
            !(hasUtf16(all, "Workbook") || hasUtf16(all, "Book")))
            return notSpreadsheet();
        return damaged();
    }
    unsigned int protectedFlag = 0;
    if (freexl_get_info(xls->h, FREEXL_BIFF_PASSWORD, &protectedFlag) == FREEXL_OK &&
        protectedFlag == FREEXL_BIFF_OBFUSCATED)
        return encrypted();
    return Result{};
}

// Lists the sheet names in FreeXL's order. A workbook with no sheet counts as damaged.
Result xlsNames(const QString &path, QStringList *names) {
    XlsHandle xls;
    const Result r = openXls(path, &xls);
    if (!r.ok())
        return r;
    unsigned int count = 0;
    if (freexl_get_info(xls.h, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        return damaged();
    for (unsigned short i = 0; i < count; ++i) {
        const char *name = nullptr;
        if (freexl_get_worksheet_name(xls.h, i, &name) != FREEXL_OK)
            return damaged();
        names->append(QString::fromUtf8(name ? name : ""));
    }
    return names->isEmpty() ? damaged() : Result{};
}

// Unlike the .xlsx reader, every row up to the sheet's dimensions is appended, even an empty one,
// so the raw row index equals the sheet row. Each row is also cols cells wide.
Result readXlsSheet(const QString &path, int index, QList<QStringList> *raw, QSet<qint64> *cut,
                    const Progress &progress, int maxRows) {
    XlsHandle xls;
    const Result r = openXls(path, &xls);
    if (!r.ok())
        return r;
    unsigned int count = 0;
    freexl_get_info(xls.h, FREEXL_BIFF_SHEET_COUNT, &count);
    if (index < 0 || unsigned(index) >= count)
        return fail(Status::NoSheet, QStringLiteral("工作簿中没有这个工作表！"));
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_select_active_worksheet(xls.h, (unsigned short)index) != FREEXL_OK ||
        freexl_worksheet_dimensions(xls.h, &rows, &cols) != FREEXL_OK)
        return damaged();
    int filledRows = 0;
    for (unsigned int row = 0; row < rows; ++row) {
        // Progress is reported every 1024 rows, as a per-mille of the sheet's row count.
        if ((row & 1023) == 0 && progress && !progress(int(double(row) / rows * 1000)))
            return cancelled();
        QStringList line;
        bool filled = false;
        for (unsigned short col = 0; col < cols; ++col) {
            FreeXL_CellValue cell;
            QString value;
            if (freexl_get_cell_value(xls.h, row, col, &cell) == FREEXL_OK) {
                switch (cell.type) {
                case FREEXL_CELL_INT:
                    value = QString::number(cell.value.int_value);
                    break;
                case FREEXL_CELL_DOUBLE:
                    value = numberText(cell.value.double_value);
                    if (beyondCellPrecision(value))
                        cut->insert(qint64(row) << 16 | col);
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                // Time cells keep FreeXL's text as is.
                case FREEXL_CELL_TIME:
                    value = QString::fromUtf8(cell.value.text_value);
                    break;
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                    // Date cells keep only the first 10 characters of FreeXL's text, which drops a
                    // time part.
                    value = QString::fromUtf8(cell.value.text_value).left(10);
                    break;
                default:
                    break;
                }
            }
            filled = filled || !value.isEmpty();
            line << value;
        }
        if (filled && ++filledRows > maxRows + 20)
            return tooMany(maxRows);
        raw->append(line);
    }
    return Result{};
}

// ---------------------------------------------------------------------------------------------
// .csv

Result readCsvSheet(const QString &path, QList<QStringList> *raw, const Progress &progress, int maxRows) {
    // A failed open is reported as a missing file. The size check refuses a file larger than 4096
    // bytes per allowed row before any decoding.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return missing(path);
    // a file far larger than the most rows one import takes is refused before it is read
    if (f.size() > qint64(maxRows) * 4096)
        return tooMany(maxRows);
    // Progress is reported at 0 before decoding and at 300 after it. readSheet reports 1000 at the
    // end.
    if (progress && !progress(0))
        return cancelled();
    const QString text = decodeCsvText(f.readAll());
    if (progress && !progress(300))
        return cancelled();
    *raw = parseCsv(text);
    int filled = 0;
    // A row counts when any cell has non-space text, and the same 20-row margin as the other
    // readers applies.
    for (const QStringList &row : *raw) {
        for (const QString &cell : row)
            if (!cell.trimmed().isEmpty()) {
                ++filled;
                break;
            }
    }
    if (filled > maxRows + 20)
        return tooMany(maxRows);
    return Result{};
}

} // namespace

// Non-finite values give an empty string. Whole numbers below 1e15 are written as integers, so
// 42.0 gives "42". Everything else goes through 15 significant digits in exponent form.
QString numberText(double value) {
    if (!std::isfinite(value))
        return QString();
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    // 15 significant digits, written out without an exponent (an 18-digit number a spreadsheet
    // holds comes out as the cell shows it, "110101199003071000", not as the binary value's
    // digits)
    return storedNumberText(QString::number(value, 'e', 14));
}

// Rewrites a number as stored in the file, such as "1.5E+3", as plain digits: "1500". Text that is
// not a number, or that has no digit, comes back unchanged.
QString storedNumberText(const QString &stored) {
    static const QRegularExpression form(QStringLiteral("^([-+]?)(\\d*)(?:\\.(\\d*))?(?:[eE]([-+]?\\d+))?$"));
    const QRegularExpressionMatch m = form.match(stored.trimmed());
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        return stored;
    const bool negative = m.captured(1) == QLatin1String("-");
    QString digits = m.captured(2) + m.captured(3);
    // point is where the decimal point falls in digits. For "1.5E+3", digits is "15" and point is
    // 1 + 3 = 4.
    qint64 point = m.captured(2).size() + m.captured(4).toLongLong(); // digits before the point
    // no leading zeros
    int lead = 0;
    // Leading zeros are stripped, keeping at least one digit, and point moves with them. For
    // "0.000123", digits becomes "123" and point 1 - 4 = -3, which rebuilds as "0.000123".
    while (lead < digits.size() - 1 && digits.at(lead) == QLatin1Char('0'))
        ++lead;
    digits.remove(0, lead);
    point -= lead;
    QString significant = digits;
    while (significant.size() > 1 && significant.endsWith(QLatin1Char('0')))
        significant.chop(1);
    // a fraction beyond 15 significant digits is the binary value's noise (0.30000000000000004):
    // it reads as the cell shows it; whole numbers keep every digit they were stored with
    const bool fraction = point < qint64(significant.size());
    // Here 0.30000000000000004 has 17 significant digits after the fraction check, so it goes back
    // through numberText and comes out as "0.3".
    if (fraction && significant.size() > 15) {
        bool ok = false;
        const double d = stored.trimmed().toDouble(&ok);
        return ok ? numberText(d) : stored;
    }
    // Exponents that would place the point more than 400 digits away are left as stored, which
    // avoids building huge strings.
    if (point > 400 || point < -400)
        return stored;
    QString text;
    // When point <= 0, zeros are padded after "0."; when point reaches past the digits, zeros are
    // padded on the right; otherwise the point is inserted inside the digits.
    if (point <= 0)
        text = QStringLiteral("0.") + QString(int(-point), QLatin1Char('0')) + digits;
    else if (point >= digits.size())
        text = digits + QString(int(point - digits.size()), QLatin1Char('0'));
    else
        text = digits.left(int(point)) + QLatin1Char('.') + digits.mid(int(point));
    text = withoutTrailingZeros(text);
    // A negative value that rounds to zero is written as "0" rather than "-0".
    if (negative && text != QLatin1String("0"))
        text.prepend(QLatin1Char('-'));
    return text;
}

// Only text with a decimal point is trimmed: "1.500" gives "1.5" and "2.000" gives "2", while
// "100" is kept.
QString withoutTrailingZeros(QString text) {
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

// Spreadsheet column letters from a 0-based column. For column 27, c starts at 28: (27 % 26) gives
// B, then c = 1 gives A, so the result is "AB".
QString columnLetters(int column) {
    QString s;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        s.prepend(QChar(u'A' + (c - 1) % 26));
    return s;
}

// A UTF-8 byte-order mark is removed and UTF-16 marks select UTF-16. Otherwise strict UTF-8 is
// tried first and GB18030 is used when any byte is invalid. If that codec is unavailable, the
// lossy UTF-8 text is returned.
QString decodeCsvText(const QByteArray &bytes) {
    if (bytes.startsWith("\xef\xbb\xbf"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xff\xfe") || bytes.startsWith("\xfe\xff")) {
        QStringDecoder utf16(QStringDecoder::Utf16);
        return utf16(bytes);
    }
    // Stateless makes a single call decode everything at once, so hasError reflects the whole
    // buffer.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder gb("GB18030");
    if (gb.isValid())
        return gb(bytes);
    return text;
}

// Splits CSV text into rows of fields. A quote opens quoting only at the start of a field. A
// doubled quote inside quotes is one literal quote, and text after a closing quote is appended to
// the field.
QList<QStringList> parseCsv(const QString &text) {
    // the delimiter: the one the first line uses most, outside quotes
    QChar delimiter = QLatin1Char(',');
    {
        int comma = 0, tab = 0, semi = 0;
        bool quoted = false;
        for (const QChar c : text) {
            if (c == QLatin1Char('"'))
                quoted = !quoted;
            else if (!quoted && (c == QLatin1Char('\n') || c == QLatin1Char('\r')))
                break;
            else if (!quoted)
                c == QLatin1Char(',')    ? ++comma
                : c == QLatin1Char('\t') ? ++tab
                : c == QLatin1Char(';')  ? ++semi
                                         : 0;
        }
        // Ties go to the comma. A tab wins only over more commas and at least as many semicolons,
        // and a semicolon must beat both.
        if (tab > comma && tab >= semi)
            delimiter = QLatin1Char('\t');
        else if (semi > comma && semi > tab)
            delimiter = QLatin1Char(';');
    }
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false, wasQuoted = false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // Inside quotes, two quotes in a row add one quote character and skip the second.
                if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"') && field.isEmpty() && !wasQuoted) {
            // wasQuoted keeps a second quote in the same field, as in "a"b", from reopening
            // quoting.
            quoted = wasQuoted = true;
        } else if (c == delimiter) {
            row << field;
            field.clear();
            wasQuoted = false;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // CR LF, a lone CR and a lone LF each end a row. An empty line gives a row with one
            // empty field.
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            row << field;
            rows << row;
            row.clear();
            field.clear();
            wasQuoted = false;
        } else {
            field += c;
        }
    }
    // A final line without a line break is still added, while a trailing line break adds no empty
    // row. A lone "" at the end yields a row with one empty field.
    if (!field.isEmpty() || !row.isEmpty() || wasQuoted) {
        row << field;
        rows << row;
    }
    return rows;
}

// Returns false when the grid has no filled cell or no row qualifies as a heading. The sheet is
// cleared first, so a false result leaves it empty.
bool takeHeader(const QList<QStringList> &raw, Sheet *sheet) {
    sheet->headers.clear();
    sheet->rows.clear();
    sheet->rowNumbers.clear();
    auto filledCount = [](const QStringList &r) {
        int n = 0;
        for (const QString &c : r)
            if (!c.trimmed().isEmpty())
                ++n;
        return n;
    };
    // width is one past the rightmost non-blank cell of any row, and last is the last row with any
    // non-blank cell. Trailing blank rows and columns are thus cut off.
    int width = 0, last = -1;
    for (int i = 0; i < raw.size(); ++i)
        if (filledCount(raw.at(i)) > 0) {
            last = i;
            for (int c = raw.at(i).size() - 1; c >= width; --c)
                if (!raw.at(i).at(c).trimmed().isEmpty()) {
                    width = c + 1;
                    break;
                }
        }
    if (last < 0)
        return false;
    int header = -1;
    // The heading is the first row with two or more filled cells. A row with only one filled cell,
    // such as a title, is skipped, unless the sheet is one column wide.
    for (int i = 0; i <= last && header < 0; ++i) {
        const int n = filledCount(raw.at(i));
        if (n >= 2 || (n == 1 && width == 1))
            header = i;
    }
    if (header < 0)
        return false;
    // a header row holds names; a row of numbers and dates is already data
    static const QRegularExpression numberOrDate(QStringLiteral("^[-+]?[0-9.,:/ -]+$"));
    int numeric = 0, filled = 0;
    for (const QString &c : raw.at(header)) {
        const QString t = c.trimmed();
        if (t.isEmpty())
            continue;
        ++filled;
        if (numberOrDate.match(t).hasMatch())
            ++numeric;
    }
    // When at least half the filled heading cells look like numbers or dates, there is no heading
    // row. For example, "10", "20.5" and "Name" give 2 * 2 >= 3, so the result is false.
    if (numeric * 2 >= filled)
        return false;
    QStringList headers;
    for (int c = 0; c < width; ++c) {
        QString h = raw.at(header).value(c).simplified();
        if (h.isEmpty())
            h = columnLetters(c);
        QString unique = h;
        // Empty headings become column letters such as "C". A repeated heading gets a number, so a
        // second "数量" becomes "数量(2)".
        for (int k = 2; headers.contains(unique); ++k)
            unique = QStringLiteral("%1(%2)").arg(h).arg(k);
        headers << unique;
    }
    sheet->headers = headers;
    sheet->rows.reserve(last - header);
    for (int i = header + 1; i <= last; ++i) {
        // Data rows are cut or padded to exactly width cells. Blank rows in between are kept, and
        // rowNumbers holds the 1-based spreadsheet row of each.
        QStringList r = raw.at(i).mid(0, width);
        while (r.size() < width)
            r << QString();
        sheet->rows << r;
        sheet->rowNumbers << i + 1;
    }
    return true;
}

// Lists the sheets a later readSheet can be given an index for. A CSV file has one sheet, named
// after the file's base name.
Result sheetNames(const QString &path, QStringList *names) {
    names->clear();
    if (!QFileInfo(path).isFile())
        return missing(path);
    if (QFileInfo(path).size() == 0)
        return emptyFile(path);
    QByteArray head;
    switch (kindOf(path, &head)) {
    case FileKind::Xlsx: {
        ZipFile zip;
        XlsxBook book;
        if (!zip.open(path))
            return damaged();
        // a zip without the workbook's folder is some other file (a document, a presentation)
        if (!readBook(zip, &book))
            return zip.hasFolder(QStringLiteral("xl/")) ? damaged() : notSpreadsheet();
        *names = book.names;
        return Result{};
    }
    case FileKind::Xls:
        return xlsNames(path, names);
    // The base name drops every suffix, so "data.2024.csv" gives "data".
    case FileKind::Csv:
        *names << QFileInfo(path).completeBaseName();
        return Result{};
    case FileKind::Other:
        break;
    }
    return notSpreadsheet();
}

// Resets the sheet, reads the raw grid for the detected kind, takes the heading and then applies
// the exact row limit. The limit counts data rows, including blank ones between filled rows.
Result readSheet(const QString &path, int index, Sheet *sheet, const Progress &progress, int maxRows) {
    *sheet = Sheet{};
    if (!QFileInfo(path).isFile())
        return missing(path);
    if (QFileInfo(path).size() == 0)
        return emptyFile(path);
    QByteArray head;
    QList<QStringList> raw;
    QSet<qint64> cut; // raw row << 16 | column
    Result r;
    switch (kindOf(path, &head)) {
    case FileKind::Xlsx:
        r = readXlsxSheet(path, index, &raw, &cut, progress, maxRows);
        break;
    case FileKind::Xls:
        r = readXlsSheet(path, index, &raw, &cut, progress, maxRows);
        break;
    case FileKind::Csv:
        // A CSV file has only sheet 0; any other index fails with NoSheet.
        r = index == 0 ? readCsvSheet(path, &raw, progress, maxRows)
                       : fail(Status::NoSheet, QStringLiteral("工作簿中没有这个工作表！"));
        break;
    case FileKind::Other:
        return notSpreadsheet();
    }
    if (!r.ok())
        return r;
    if (!takeHeader(raw, sheet))
        return noHeader();
    // Cut-number keys move from raw rows to data-row indexes. firstRaw is the raw index of the
    // first data row, so with the heading in raw row 0, raw row 5 becomes data row 4. Keys in the
    // heading or above it are dropped.
    if (!cut.isEmpty() && !sheet->rows.isEmpty()) {
        const int firstRaw = sheet->rowNumbers.first() - 1;
        for (const qint64 key : std::as_const(cut)) {
            const int row = int(key >> 16) - firstRaw;
            if (row >= 0 && row < sheet->rows.size())
                sheet->cutNumbers.insert(qint64(row) << 16 | (key & 0xffff));
        }
    }
    // This check runs only after the readers' looser limit of maxRows + 20 filled rows has passed.
    if (sheet->rows.size() > maxRows)
        return tooMany(maxRows);
    if (progress && !progress(1000))
        return cancelled();
    return Result{};
}

} // namespace importfile
