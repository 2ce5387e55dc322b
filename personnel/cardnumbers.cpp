/*
 * Builds the card-number export's data. It reads name and mobile number of rows with F_useFlag 1
 * from t_employee and turns each row into a "name    number" line. It packs the lines as UTF-8
 * with a byte-order mark and CR LF endings, calling a progress callback per row. It also checks
 * typed file names and keeps a folder override, held in a function-local static, that
 * exportFolder() prefers when it is not empty.
 */
#include "cardnumbers.h"

#include "core/appfolders.h"

#include "core/dbaccess.h"

#include <QCoreApplication>

namespace gzcode {

namespace {

QString &folderOverride() {
    static QString folder;
    return folder;
}

} // namespace

QString lineOf(const CardRow &row) {
    // Trimming drops the four blanks when one side is empty, so a row with only a number yields
    // just the number.
    return (row.name + QStringLiteral("    ") + row.movePhone).trimmed();
}

QByteArray fileBytes(const QList<CardRow> &rows, const std::function<bool(int)> &step, bool *cancelled) {
    if (cancelled)
        *cancelled = false;
    // The UTF-8 byte-order mark starts the content even when no row is written.
    QByteArray bytes("\xEF\xBB\xBF");
    for (int i = 0; i < rows.size(); ++i) {
        // step runs before a row is found empty, so blank rows still advance the progress count.
        if (step && !step(i)) {
            if (cancelled)
                *cancelled = true;
            break;
        }
        QString line = lineOf(rows.at(i));
        // a line break or other control character inside a value would split or garble the line
        for (QChar &c : line)
            if (c.category() == QChar::Other_Control)
                c = QLatin1Char(' ');
        // Lines left empty by lineOf are skipped without a CR LF.
        if (line.isEmpty())
            continue;
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    return bytes;
}

bool resignedRows(QList<CardRow> *rows, DbError *error) {
    QList<QVariantList> read;
    const Db::Result r = Db::readAll(
        QStringLiteral(
            "select F_name, F_movePhone from t_employee where (F_useFlag = 1) order by F_movePhone, F_ID"),
        {}, &read);
    if (!r.ok) {
        if (error)
            *error = r.error;
        return false;
    }
    // Cleared only after a good read, so a failed read leaves the caller's list untouched.
    rows->clear();
    for (const QVariantList &row : std::as_const(read))
        rows->append(CardRow{row.value(0).toString(), row.value(1).toString()});
    return true;
}

QString fileNameProblem(const QString &name) {
    const QString n = name.trimmed();
    if (n.isEmpty())
        return QStringLiteral("生成的文件名字不能为空！");
    static const QString kForbidden = QStringLiteral("\\/:*?\"<>|");
    // "." and ".." hold no forbidden character but name directories, so they are rejected apart.
    bool bad = n == QLatin1String(".") || n == QLatin1String("..");
    for (const QChar c : n)
        if (kForbidden.contains(c) || c.category() == QChar::Other_Control)
            bad = true;
    if (bad)
        return QStringLiteral("文件名字不能包含下列字符：\\ / : * ? \" < > |，请重新输入！");
    return QString();
}

QString exportFolder() {
    // the program's folder when it runs from one; installed, the user's own folder of the program
    return folderOverride().isEmpty() ? appfolders::folders().files : folderOverride();
}

void setExportFolder(const QString &folder) {
    folderOverride() = folder;
}

} // namespace gzcode
