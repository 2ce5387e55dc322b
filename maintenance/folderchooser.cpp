/*
 * Picks a folder for a text field: startFolder walks up from the field's path to its nearest
 * existing folder, else the home folder, and choose opens the prompter's folder dialog there.
 */
#include "folderchooser.h"

#include "core/prompter.h"

#include <QDir>
#include <QFileInfo>

QString TDlgSelectPath::startFolder(const QString &fieldText) {
    QString folder = fieldText.trimmed();
    if (folder.isEmpty())
        return QDir::homePath();
    QString path = QDir::cleanPath(QDir(folder).absolutePath());
    while (!QFileInfo(path).isDir()) {
        const QString up = QFileInfo(path).absolutePath();
        if (up == path)
            return QDir::homePath();
        path = up;
    }
    return path;
}

QString TDlgSelectPath::choose(QWidget *parent, const QString &fieldText) {
    return prompter()
        .existingDirectory(parent, QStringLiteral("选择文件路径"), startFolder(fieldText))
        .trimmed();
}
