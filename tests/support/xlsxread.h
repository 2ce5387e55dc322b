#pragma once
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

// Reading back the .xlsx workbooks the program writes, without the program's own reader.

// One member of a zip file (stored or deflated), found through the central directory; empty
// when it is missing or damaged.
QByteArray zipEntry(const QString &zipPath, const QString &entry);

// The first sheet of an .xlsx file: cell reference ("B2") to its text (shared strings resolved)
// and whether the cell holds a number, its style, the sheet's name and the number formats.
struct XlsxSheet {
    QHash<QString, QString> text;
    QHash<QString, bool> number;
    QHash<QString, int> style;
    QString name;
    QStringList numberFormats;
    QStringList sharedStrings;
};
XlsxSheet readSheet(const QString &path);
