/*
 * Builds one PDF payslip per row of the report's main set. fileNames derives a file name for each
 * row and numbers repeats. rowsData cuts the report data down to chosen main rows together with
 * their linked detail rows. writeSlips checks the folder with folderProblem, then renders each
 * row's slice through the template and exports it as a PDF under the matching name, reporting
 * progress and stopping on cancel or at the first error. existing tells which of the names already
 * stand in the folder.
 */
#include "payslipfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryFile>

namespace payslips {

QString fileName(const QString &code, const QString &name, const QString &key) {
    // The key is read as yyyyMM: its first four characters are the year, the next two the month.
    QString base =
        QStringLiteral("%1_%2_%3年%4月").arg(code.trimmed(), name.trimmed(), key.left(4), key.mid(4, 2));
    // Replacement runs over the whole name, so bad characters inside the code or the name are
    // replaced too.
    for (QChar &c : base)
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    return base + QStringLiteral(".pdf");
}

QStringList fileNames(const ReportData &data, const QString &key) {
    QStringList out;
    const ReportDataSet *main = data.find(QString::fromLatin1(kReportMainSet));
    if (!main)
        return out;
    const int code = main->columnIndex(QStringLiteral("F_Code"));
    const int name = main->columnIndex(QStringLiteral("F_Name"));
    QHash<QString, int> seen;
    for (const QVariantList &row : main->rows) {
        QString f = fileName(row.value(code).toString(), row.value(name).toString(), key);
        // Repeats are counted on the lower-cased name, so names differing only in case are
        // numbered as well. The first stays as is; chopped(4) drops ".pdf", so the third "a.pdf"
        // becomes "a_3.pdf".
        const int n = ++seen[f.toLower()];
        if (n > 1)
            f = f.chopped(4) + QStringLiteral("_%1.pdf").arg(n);
        out << f;
    }
    return out;
}

ReportData rowsData(const ReportData &data, const QList<int> &rows) {
    const QString mainName = QString::fromLatin1(kReportMainSet);
    const ReportDataSet *main = data.find(mainName);
    // Without a main set the result still holds an empty main set with no columns.
    ReportDataSet picked(mainName, main ? main->columns : QStringList());
    if (main)
        for (const int row : rows)
            if (row >= 0 && row < main->rows.size())
                picked.rows << main->rows.at(row);
    ReportData out(picked);
    for (const ReportDataSet &set : data.sets()) {
        // The main set is already in out as the picked rows.
        if (set.name.compare(mainName, Qt::CaseInsensitive) == 0)
            continue;
        ReportDataSet part = set;
        for (const ReportData::Link &l : data.links())
            if (l.detail.compare(set.name, Qt::CaseInsensitive) == 0 &&
                l.master.compare(mainName, Qt::CaseInsensitive) == 0) {
                // the detail rows of the rows picked, keys compared without case as the links do
                QSet<QString> keys;
                for (const QVariantList &r : std::as_const(picked.rows))
                    keys.insert(r.value(picked.columnIndex(l.field)).toString().toCaseFolded());
                // If the link field is not a column of the set, at is -1 and value() yields an
                // empty string for every row.
                const int at = set.columnIndex(l.field);
                part.rows.clear();
                for (const QVariantList &r : set.rows)
                    if (keys.contains(r.value(at).toString().toCaseFolded()))
                        part.rows << r;
            }
        out.add(part);
    }
    // The links are copied so the result keeps the same master and detail relations.
    for (const ReportData::Link &l : data.links())
        out.link(l.detail, l.master, l.field);
    return out;
}

QString folderProblem(const QString &folder) {
    const QFileInfo info(folder);
    if (folder.trimmed().isEmpty() || !info.isDir())
        return QStringLiteral("文件夹“%1”不存在。").arg(QDir::toNativeSeparators(folder));
    // Creating a real file is what proves the folder can be written; the XXXXXX part becomes a
    // unique suffix and the file goes when probe is destroyed.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".lanhe-XXXXXX")));
    if (!probe.open())
        return QStringLiteral("文件夹“%1”不能写入：%2")
            .arg(QDir::toNativeSeparators(folder), probe.errorString());
    return QString();
}

QStringList existing(const QStringList &names, const QString &folder) {
    QStringList out;
    const QDir dir(folder);
    for (const QString &n : names)
        if (QFileInfo::exists(dir.filePath(n)))
            out << n;
    return out;
}

Outcome writeSlips(const QString &templateText, const ReportData &data, const ReportValues &values,
                   const QStringList &names, const QString &folder,
                   const std::function<bool(int done, int total)> &progress) {
    Outcome out;
    if (const QString problem = folderProblem(folder); !problem.isEmpty()) {
        out.error = problem;
        return out;
    }
    const QDir dir(folder);
    const int total = data.mainRowCount();
    // Bounded by both counts, so rows without a name are not written.
    for (int row = 0; row < total && row < names.size(); ++row) {
        // progress gets the number done so far; false marks the outcome cancelled and returns with
        // the count already written.
        if (progress && !progress(row, total)) {
            out.cancelled = true;
            return out;
        }
        QString why;
        const QString html = renderReportText(templateText, slipData(data, row), values, &why);
        // An empty render is taken as failure, with why holding the reason.
        if (html.isEmpty()) {
            out.error = why;
            return out;
        }
        if (!exportReportPdf(html, dir.filePath(names.at(row)), &why)) {
            out.error = why;
            return out;
        }
        ++out.written;
    }
    // A last call reports completion; its result is ignored.
    if (progress)
        progress(total, total);
    return out;
}

} // namespace payslips
