#pragma once
#include <QString>

class QWidget;

// The folder picker of the backup window ("选择文件路径"): the platform's folder dialog, through
// the replaceable prompter, starting in the folder of the field when it exists (else in its
// nearest existing parent folder).
class TDlgSelectPath {
public:
    // The chosen folder (trimmed), or empty text when the user cancelled.
    static QString choose(QWidget *parent, const QString &fieldText);
    // The folder the picker starts in for fieldText.
    static QString startFolder(const QString &fieldText);
};
