#include "xlsxread.h"

#include "files.h"

#include <QXmlStreamReader>
#include <zlib.h>

namespace {

quint32 le32(const QByteArray &b, qsizetype at) {
    if (at < 0 || at + 4 > b.size())
        return 0;
    const auto *p = reinterpret_cast<const uchar *>(b.constData() + at);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}
quint16 le16(const QByteArray &b, qsizetype at) {
    if (at < 0 || at + 2 > b.size())
        return 0;
    const auto *p = reinterpret_cast<const uchar *>(b.constData() + at);
    return quint16(p[0] | p[1] << 8);
}

} // namespace

QByteArray zipEntry(const QString &zipPath, const QString &entry) {
    const QByteArray zip = readFile(zipPath);
    qsizetype end = zip.size() - 22;
    while (end >= 0 && le32(zip, end) != 0x06054b50)
        --end;
    if (end < 0)
        return QByteArray();
    const int count = le16(zip, end + 10);
    qsizetype at = le32(zip, end + 16);
    for (int i = 0; i < count && le32(zip, at) == 0x02014b50; ++i) {
        const int method = le16(zip, at + 10);
        const quint32 packed = le32(zip, at + 20);
        const quint32 size = le32(zip, at + 24);
        const int nameLen = le16(zip, at + 28);
        const int skip = nameLen + le16(zip, at + 30) + le16(zip, at + 32);
        const qsizetype local = le32(zip, at + 42);
        if (zip.mid(at + 46, nameLen) == entry.toUtf8()) {
            const qsizetype data = local + 30 + le16(zip, local + 26) + le16(zip, local + 28);
            const QByteArray raw = zip.mid(data, packed);
            if (method == 0)
                return raw;
            QByteArray out(qsizetype(size), Qt::Uninitialized);
            z_stream zs{};
            if (method != 8 || inflateInit2(&zs, -MAX_WBITS) != Z_OK)
                return QByteArray();
            zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(raw.constData()));
            zs.avail_in = uInt(raw.size());
            zs.next_out = reinterpret_cast<Bytef *>(out.data());
            zs.avail_out = uInt(out.size());
            const int rc = inflate(&zs, Z_FINISH);
            inflateEnd(&zs);
            return rc == Z_STREAM_END ? out : QByteArray();
        }
        at += 46 + skip;
    }
    return QByteArray();
}

XlsxSheet readSheet(const QString &path) {
    XlsxSheet s;
    QXmlStreamReader ss(zipEntry(path, "xl/sharedStrings.xml"));
    while (!ss.atEnd())
        if (ss.readNext() == QXmlStreamReader::StartElement && ss.name() == QLatin1String("t"))
            s.sharedStrings << ss.readElementText();
    QXmlStreamReader ws(zipEntry(path, "xl/worksheets/sheet1.xml"));
    QString ref, type;
    while (!ws.atEnd()) {
        ws.readNext();
        if (!ws.isStartElement())
            continue;
        if (ws.name() == QLatin1String("c")) {
            ref = ws.attributes().value("r").toString();
            type = ws.attributes().value("t").toString();
            s.style[ref] = ws.attributes().value("s").toInt();
        } else if (ws.name() == QLatin1String("v")) {
            const QString v = ws.readElementText();
            s.number[ref] = type.isEmpty() || type == QLatin1String("n");
            s.text[ref] = type == QLatin1String("s") ? s.sharedStrings.value(v.toInt()) : v;
        }
    }
    QXmlStreamReader wb(zipEntry(path, "xl/workbook.xml"));
    while (!wb.atEnd())
        if (wb.readNext() == QXmlStreamReader::StartElement && wb.name() == QLatin1String("sheet"))
            s.name = wb.attributes().value("name").toString();
    QXmlStreamReader st(zipEntry(path, "xl/styles.xml"));
    while (!st.atEnd())
        if (st.readNext() == QXmlStreamReader::StartElement && st.name() == QLatin1String("numFmt"))
            s.numberFormats << st.attributes().value("formatCode").toString();
    return s;
}
