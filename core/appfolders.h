#pragma once
#include <QString>

// Where the program keeps its files. One rule for the whole program:
// - run from a build folder or an unpacked ("portable") folder, everything stays beside the
//   program as it always did: config.ini, data/, backup/, the templates in Qr/;
// - installed (the program in <prefix>/bin with its delivered files in <prefix>/share/lanhehr,
//   and no file "portable" beside it), the user's own folders: config.ini in
//   $XDG_CONFIG_HOME/lanhehr (~/.config/lanhehr), the database in $XDG_DATA_HOME/lanhehr/data
//   (~/.local/share/lanhehr/data), backups in …/lanhehr/backup, templates the user changes in
//   …/lanhehr/Qr over the delivered ones in <prefix>/share/lanhehr/Qr.
// config.ini's settings still move the database and the backups wherever the user wants.
namespace appfolders {

struct Folders {
    bool installed = false;
    QString program;       // the program's own folder
    QString share;         // the delivered files: help, sample workbooks, templates
    QString files;         // the user's files the program writes (the card-number export)
    QString config;        // the folder of config.ini
    QString data;          // the embedded database's folder unless config.ini names another
    QString backup;        // backups unless the company setting names another folder
    QString userTemplates; // report templates the user changed (the designer writes here)
    QString templates;     // the delivered report templates

    QString configFile() const; // config + "/config.ini"
};

// What the rule looks at, so that it can be tried on any case.
struct Situation {
    QString programDir;
    bool portableMarker = false; // a file "portable" beside the program
    bool shareExists = false;    // <programDir>/../share/lanhehr exists
    QString home;                // $HOME
    QString xdgConfigHome;       // $XDG_CONFIG_HOME (empty: ~/.config)
    QString xdgDataHome;         // $XDG_DATA_HOME (empty: ~/.local/share)
};
Folders foldersFor(const Situation &s);
// The situation of programDir on this machine: its marker and share folder, the environment.
Situation situationOf(const QString &programDir);
// The folders of this run (of the program's folder unless a test set another).
const Folders &folders();
// Makes the folders of programDir those of this run (tests and the command line's programDir).
void setProgramDir(const QString &programDir);
// Makes folders those of this run (tests).
void setFolders(const Folders &folders);

} // namespace appfolders
