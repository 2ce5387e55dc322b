/*
 * Checks ConfigIni, which reads and writes one INI file and returns defaults for missing keys, and
 * configIniProblem, which names why a profile file cannot be used. Each test works in its own
 * QTemporaryDir, so the file starts absent and is removed afterwards.
 */
#include "core/configini.h"
#include "support/files.h"
#include "support/testregistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

class TestConfigIni : public QObject {
    Q_OBJECT
private slots:
    void defaultsWhenMissing() {
        QTemporaryDir dir;
        ConfigIni ini(dir.filePath("config.ini"));
        // No file yet: each read returns its default, and readString gives an empty string when no
        // default is passed.
        QCOMPARE(ini.readString("config", "ds"), QString());
        QCOMPARE(ini.readInteger("sys", "iAmount", 2), 2);
        QCOMPARE(ini.readBool("set", "awokeflag", false), false);
    }

    void sectionsAndKeysIgnoreCase() {
        QTemporaryDir dir;
        ConfigIni ini(dir.filePath("config.ini"));
        QVERIFY(ini.writeString("config", "ds", "/data/"));
        QVERIFY(ini.writeString("Config", "CurOperCode", "001"));
        QCOMPARE(ini.readString("CONFIG", "DS"), QString("/data/"));
        QCOMPARE(ini.readString("config", "curopercode"), QString("001"));
        // written once under one section, not twice
        QFile f(dir.filePath("config.ini"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        // Counts opening brackets; one section header means the second write, in other case,
        // joined the first section.
        QCOMPARE(text.count("[", Qt::CaseInsensitive), 1);
        // A third casing of the same key replaces the value instead of adding a line.
        QVERIFY(ini.writeString("CONFIG", "Ds", "/other/"));
        QCOMPARE(ini.readString("config", "ds"), QString("/other/"));
    }

    void malformedLinesAreKeptAndIgnored() {
        QTemporaryDir dir;
        const QString path = dir.filePath("config.ini");
        QVERIFY(
            writeFile(path, "garbage line\n[sys\niAmount=abc\n[sys]\n=novalue\niPrice = 4 \n; comment\n"));
        ConfigIni ini(path);
        // iAmount holds no number, so the read gives the default 2; iPrice has spaces around its
        // value and still reads as 4.
        QCOMPARE(ini.readInteger("sys", "iAmount", 2), 2);
        QCOMPARE(ini.readInteger("sys", "iPrice", 2), 4);
        QVERIFY(ini.writeInteger("sys", "iTotal", 3));
        QCOMPARE(ini.readInteger("sys", "iTotal", 2), 3);
        // Writing a new key keeps the lines the parser did not understand.
        QVERIFY(QString::fromUtf8(readFile(path)).contains("garbage line"));
    }

    void writeToReadOnlyFolderFails() {
        // Root ignores the folder's permissions, so the failure could not be shown.
        if (geteuid() == 0)
            QSKIP("root writes anywhere");
        QTemporaryDir dir;
        // Owner read and search only, so no file can be created in the folder.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        ConfigIni ini(dir.filePath("config.ini"));
        QVERIFY(!ini.writeString("config", "ds", "x"));
        // Gives write permission back so QTemporaryDir can remove the folder.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // A profile file that cannot be used is named with what is wrong, and left as it is.
    void unusableFileIsNamed() {
        QTemporaryDir dir;
        const QString path = dir.filePath("config.ini");
        QCOMPARE(configIniProblem(path), QString()); // not there yet
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[database]\nengine=postgresql\n");
        f.close();
        QCOMPARE(configIniProblem(path), QString());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Bytes that are not text and hold zero bytes, so the length is given explicitly.
        const QByteArray junk("\x7f"
                              "ELF\x02\x01\x00\x00\xff\xfe",
                              10);
        f.write(junk);
        f.close();
        QCOMPARE(
            configIniProblem(path),
            QString("配置文件 %1 已损坏（不是文本文件）。程序没有改动它；请修复、删除或改名后重新启动程序。")
                .arg(QDir::toNativeSeparators(path)));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Reporting the problem left the file's bytes exactly as they were.
        QCOMPARE(f.readAll(), junk);
        f.close();
        QVERIFY(QFile::remove(path));
        // A folder in the file's place is reported with its own message.
        QVERIFY(QDir().mkdir(path));
        QVERIFY(configIniProblem(path).contains("的位置上是一个文件夹"));
    }
};

REGISTER_TEST(TestConfigIni)
#include "tst_configini.moc"
