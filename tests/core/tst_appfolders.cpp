/*
 * Checks appfolders::foldersFor, which turns a Situation into the folders the program uses. Each
 * data row gives a program folder, whether a portable marker and a shared folder exist, and the
 * desktop's config and data folders. It then names six expected folders in a fixed order. The
 * program counts as installed only when the shared folder exists and no marker does. Then its own
 * files go under the home or desktop folders and its delivered templates come from the shared
 * folder; otherwise everything stays beside the program. A second test checks the situation of the
 * running test program itself.
 */
#include "core/appfolders.h"
#include "support/testregistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTest>

using appfolders::Folders;
using appfolders::Situation;

// The one rule of where the program keeps its files, as a table of situations.
class TestAppFolders : public QObject {
    Q_OBJECT
private slots:
    void rule_data() {
        QTest::addColumn<QString>("programDir");
        QTest::addColumn<bool>("marker");
        QTest::addColumn<bool>("share");
        QTest::addColumn<QString>("xdgConfig");
        QTest::addColumn<QString>("xdgData");
        QTest::addColumn<QStringList>("expected"); // config, data, backup, own templates, delivered, share
        // Neither marker nor shared folder: every folder is the program folder or lies beneath it,
        // and delivered and own templates share one folder.
        QTest::newRow("build folder")
            << "/src/build/bin" << false << false << ""
            << "" << QStringList{"/src/build/bin",    "/src/build/bin/data", "/src/build/bin/backup",
                                 "/src/build/bin/Qr", "/src/build/bin/Qr",   "/src/build/bin"};
        // The shared folder exists, yet the marker keeps the whole layout beside the program.
        QTest::newRow("unpacked with its marker")
            << "/opt/lanhe/bin" << true << true << ""
            << "" << QStringList{"/opt/lanhe/bin",    "/opt/lanhe/bin/data", "/opt/lanhe/bin/backup",
                                 "/opt/lanhe/bin/Qr", "/opt/lanhe/bin/Qr",   "/opt/lanhe/bin"};
        // Empty desktop folders fall back to .config and .local/share under the home folder.
        QTest::newRow("installed") << "/usr/bin" << false << true << ""
                                   << ""
                                   << QStringList{"/home/li/.config/lanhehr",
                                                  "/home/li/.local/share/lanhehr/data",
                                                  "/home/li/.local/share/lanhehr/backup",
                                                  "/home/li/.local/share/lanhehr/Qr",
                                                  "/usr/share/lanhehr/Qr",
                                                  "/usr/share/lanhehr"};
        // Set desktop folders replace those home defaults, while the delivered templates still
        // come from the shared folder.
        QTest::newRow("installed, the desktop's own folders")
            << "/usr/bin" << false << true << "/home/li/cfg"
            << "/home/li/dat" << QStringList{"/home/li/cfg/lanhehr",        "/home/li/dat/lanhehr/data",
                                             "/home/li/dat/lanhehr/backup", "/home/li/dat/lanhehr/Qr",
                                             "/usr/share/lanhehr/Qr",       "/usr/share/lanhehr"};
    }
    void rule() {
        QFETCH(QString, programDir);
        QFETCH(bool, marker);
        QFETCH(bool, share);
        QFETCH(QString, xdgConfig);
        QFETCH(QString, xdgData);
        QFETCH(QStringList, expected);
        Situation s;
        s.programDir = programDir;
        s.portableMarker = marker;
        s.shareExists = share;
        // A fixed home folder, so every expected path can be written out in full.
        s.home = "/home/li";
        s.xdgConfigHome = xdgConfig;
        s.xdgDataHome = xdgData;
        const Folders f = appfolders::foldersFor(s);
        QCOMPARE((QStringList{f.config, f.data, f.backup, f.userTemplates, f.templates, f.share}), expected);
        QCOMPARE(f.installed, share && !marker);
        QCOMPARE(f.configFile(), expected.first() + "/config.ini");
        // When installed, files is one level above the data folder, the program's folder under the
        // data home; otherwise it is the program folder as given.
        QCOMPARE(f.files, f.installed ? QFileInfo(f.data).path() : programDir);
    }

    // This machine's test programs run from the build folder: the layout beside the program.
    void testsRunFromTheBuildFolder() {
        const Folders f =
            appfolders::foldersFor(appfolders::situationOf(QCoreApplication::applicationDirPath()));
        QVERIFY(!f.installed);
        QCOMPARE(f.config, QDir::cleanPath(QCoreApplication::applicationDirPath()));
    }
};

REGISTER_TEST(TestAppFolders)
#include "tst_appfolders.moc"
