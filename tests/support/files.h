#pragma once
// Reading and writing the files a test prepares or checks.
#include <QByteArray>
#include <QString>

// The bytes of the file at path; empty when it cannot be read.
QByteArray readFile(const QString &path);

// Writes bytes as the whole content of the file at path, making its folder first; false when the
// file cannot be written. Use it as QVERIFY(writeFile(path, bytes)).
[[nodiscard]] bool writeFile(const QString &path, const QByteArray &bytes);
