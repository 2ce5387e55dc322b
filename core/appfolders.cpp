/*
 * Derives every folder the program uses from a Situation, a snapshot of the program folder and the
 * environment, and keeps one Folders value for the run. situationOf reads the disk and the
 * environment, and foldersFor applies the rule without touching either. The function-local static
 * in current() is filled on the first call and replaced by setProgramDir or setFolders, so
 * references from folders() see later replacements.
 */
#include "appfolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace appfolders {

namespace {

// cleanPath collapses the joined path, so /opt/x/bin with ../share/lanhehr becomes
// /opt/x/share/lanhehr.
QString under(const QString &base, const QString &path) {
    return QDir::cleanPath(base + QLatin1Char('/') + path);
}

Folders &current() {
    static Folders f = foldersFor(situationOf(QCoreApplication::applicationDirPath()));
    return f;
}

} // namespace

QString Folders::configFile() const {
    return under(config, QStringLiteral("config.ini"));
}

Folders foldersFor(const Situation &s) {
    Folders f;
    f.program = QDir::cleanPath(s.programDir);
    // Installed only when the share folder exists and no marker is present. A marker, or a missing
    // share folder, keeps everything beside the program.
    f.installed = s.shareExists && !s.portableMarker;
    if (!f.installed) {
        f.share = f.program;
        f.files = f.program;
        f.config = f.program;
        f.data = under(f.program, QStringLiteral("data"));
        f.backup = under(f.program, QStringLiteral("backup"));
        // The user's and the delivered templates share one Qr folder here.
        f.userTemplates = f.templates = under(f.program, QStringLiteral("Qr"));
        return f;
    }
    f.share = under(f.program, QStringLiteral("../share/lanhehr"));
    const QString config =
        s.xdgConfigHome.isEmpty() ? under(s.home, QStringLiteral(".config")) : s.xdgConfigHome;
    const QString data =
        s.xdgDataHome.isEmpty() ? under(s.home, QStringLiteral(".local/share")) : s.xdgDataHome;
    f.config = under(config, QStringLiteral("lanhehr"));
    f.files = under(data, QStringLiteral("lanhehr"));
    f.data = under(data, QStringLiteral("lanhehr/data"));
    f.backup = under(data, QStringLiteral("lanhehr/backup"));
    f.userTemplates = under(data, QStringLiteral("lanhehr/Qr"));
    f.templates = under(f.share, QStringLiteral("Qr"));
    return f;
}

Situation situationOf(const QString &programDir) {
    Situation s;
    s.programDir = programDir;
    const QDir dir(programDir);
    s.portableMarker = QFileInfo::exists(dir.filePath(QStringLiteral("portable")));
    s.shareExists = QFileInfo(dir.filePath(QStringLiteral("../share/lanhehr"))).isDir();
    s.home = QDir::homePath();
    s.xdgConfigHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    s.xdgDataHome = qEnvironmentVariable("XDG_DATA_HOME");
    return s;
}

const Folders &folders() {
    return current();
}

void setProgramDir(const QString &programDir) {
    current() = foldersFor(situationOf(programDir));
}

void setFolders(const Folders &folders) {
    current() = folders;
}

} // namespace appfolders
