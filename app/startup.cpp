#include "startup.h"

#include "connectdialog.h"
#include "core/appfolders.h"
#include "core/autobackup.h"
#include "core/configini.h"
#include "core/database.h"
#include "core/dbcopy.h"
#include "core/dbmaint.h"
#include "core/messages.h"
#include "core/prompter.h"
#include "serverform.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace {

void say(SplashSink *splash, const QString &text) {
    if (splash)
        splash->setText(text);
}

// Tries the database of folder (the text exactly as configured, a file name appended).
// True when connected.
bool tryFolder(const QString &folder, const QString &defaultFolder) {
    const QString path = folder + QString::fromLatin1(Database::kFileName);
    Database::OpenStatus st = Database::probe(path);
    if (st.result == Database::OpenResult::Missing) {
        // Only a real folder (ending in a separator) can be offered a new database.
        if (!folder.endsWith(QLatin1Char('/')))
            return false;
        const bool isDefault = QDir::cleanPath(folder) == QDir::cleanPath(defaultFolder);
        if (!QFileInfo(folder).isDir()) {
            if (!isDefault)
                return false;
            if (!QDir().mkpath(folder)) {
                ShowMess(
                    QStringLiteral("无法建立数据库目录 %1，请检查该目录的上级目录是否可写。").arg(folder),
                    MsgError);
                return false;
            }
        }
        if (ShowMess(QStringLiteral("数据库文件不存在，是否创建新的数据库？"), MsgQuestion) != MsgYes)
            return false;
        st = Database::open(path, true);
        if (!st.ok())
            ShowMess(st.message, MsgError);
        return st.ok();
    }
    if (st.result == Database::OpenResult::Ok)
        st = Database::open(path);
    if (!st.ok())
        ShowMess(st.message, MsgError);
    else if (!st.warning.isEmpty())
        ShowMess(st.warning, MsgWarning); // read-only: said now, not at the first failed save
    return st.ok();
}

} // namespace

QString prepareFolders() {
    const appfolders::Folders &f = appfolders::folders();
    if (!QDir().mkpath(f.config))
        return QStringLiteral("无法建立配置文件目录 %1，请检查主目录是否可写。")
            .arg(QDir::toNativeSeparators(f.config));
    if (const QString problem = configIniProblem(f.configFile()); !problem.isEmpty())
        return problem;
    setConfigIniPath(f.configFile());
    return QString();
}

QString databaseFolder(const QString &programDir) {
    const QString ds = configIni().readString(QStringLiteral("config"), QStringLiteral("ds")).trimmed();
    if (!ds.isEmpty())
        return ds;
    return appfolders::foldersFor(appfolders::situationOf(programDir)).data + QLatin1Char('/');
}

namespace {

// What the form "连接网络数据库" shows after a failed connection.
struct Recovery {
    bool server = false;      // the server side first (else the file side)
    bool askPassword = false; // the server wants a password
    Database::ServerSettings settings;
    QString file;
};

// Shows the form; false when the user cancels it.
bool askConnection(const QString &programDir, Recovery *r) {
    TDlgConnect dlg(TDlgConnect::Recovery);
    dlg.setProgramDir(programDir);
    dlg.setFileName(r->file);
    dlg.setServer(r->settings);
    dlg.chooseServer(r->server);
    if (r->askPassword)
        dlg.askForPassword();
    if (dlg.exec() != QDialog::Accepted)
        return false;
    r->server = dlg.serverChosen();
    r->settings = dlg.server();
    r->file = dlg.fileName();
    r->askPassword = false;
    return true;
}

// Tries the server of settings; on failure says why (unless the user declined an empty database)
// and fills r for the form. True when connected.
bool tryServer(const Database::ServerSettings &settings, bool writeConfig, Recovery *r, SplashSink *splash) {
    const ServerForm::Attempt a = ServerForm::connectServer(settings, writeConfig);
    if (splash && !(a.result == ServerForm::Attempt::Connected && a.message.isEmpty()))
        splash->hideSplash(); // a message follows
    if (a.result == ServerForm::Attempt::Connected) {
        if (!a.message.isEmpty())
            ShowMess(a.message, MsgWarning); // config.ini could not keep the settings
        return true;
    }
    if (!a.message.isEmpty())
        ShowMess(a.message, a.result == ServerForm::Attempt::NeedPassword ? MsgWarning : MsgError);
    r->server = true;
    r->settings = settings;
    r->askPassword = a.result == ServerForm::Attempt::NeedPassword;
    return false;
}

// Keeps the embedded file as the engine of the next starts, after a server was configured.
void chooseFileEngine() {
    if (!Database::serverConfigured())
        return;
    if (!configIni().writeString(QStringLiteral("database"), QStringLiteral("engine"),
                                 QStringLiteral("sqlite")))
        ShowMess(QStringLiteral("无法写入配置文件 %1，本次运行使用数据库文件，下次启动仍将连接数据库服务器。")
                     .arg(configIni().fileName()),
                 MsgWarning);
}

} // namespace

bool connectDatabase(const QString &programDir, SplashSink *splash) {
    Recovery recovery;
    recovery.settings = Database::ServerSettings::fromConfig();
    const QString defaultFolder =
        appfolders::foldersFor(appfolders::situationOf(programDir)).data + QLatin1Char('/');
    QString override; // a chosen folder that config.ini could not keep
    auto folder = [&] { return override.isEmpty() ? databaseFolder(programDir) : override; };
    recovery.file = folder() + QString::fromLatin1(Database::kFileName);
    bool connected = false;
    if (Database::serverConfigured()) {
        // a shared database server: the password comes from ~/.pgpass, never from config.ini
        say(splash, QStringLiteral("正在连接数据库服务器 ....."));
        connected = tryServer(recovery.settings, false, &recovery, splash);
    } else {
        say(splash, QStringLiteral("正在连接数据库 ....."));
        connected = tryFolder(folder(), defaultFolder);
    }
    while (!connected) {
        if (splash)
            splash->hideSplash();
        if (!askConnection(programDir, &recovery))
            return false;
        if (splash) {
            splash->showSplash();
            splash->setText(QStringLiteral("系统正在启动，请稍候 ....."));
        }
        if (recovery.server) {
            say(splash, QStringLiteral("正在连接数据库服务器 ....."));
            connected = tryServer(recovery.settings, true, &recovery, splash);
            continue;
        }
        // the database file DodEdazod.mdb in the folder of the chosen file, whatever its name
        const QFileInfo picked(recovery.file);
        const QString chosen =
            (picked.isDir() ? picked.absoluteFilePath() : picked.absolutePath()) + QLatin1Char('/');
        override.clear();
        if (!configIni().writeString(QStringLiteral("config"), QStringLiteral("ds"), chosen)) {
            ShowMess(QStringLiteral("无法写入配置文件 %1，所选数据库目录只在本次运行中使用。")
                         .arg(configIni().fileName()),
                     MsgWarning);
            override = chosen;
        }
        say(splash, QStringLiteral("正在连接数据库 ....."));
        connected = tryFolder(folder(), defaultFolder);
        if (connected)
            chooseFileEngine();
        else
            recovery.file = folder() + QString::fromLatin1(Database::kFileName);
    }
    say(splash, QStringLiteral("连接成功，正在登录 ..."));
    // what an interrupted backup or restore left beside the database or among the backups
    if (!Database::isServer())
        DbMaint::removeLeftovers(QFileInfo(Database::filePath()).absolutePath());
    DbMaint::removeLeftovers(TdmData::backupFolder());
    return true;
}

int copyOpenFileToServer(QTextStream &out, QTextStream &err) {
    const Database::ServerSettings target = Database::ServerSettings::fromConfig();
    out << QStringLiteral("正在把 %1 复制到 %2:%3/%4 ...")
               .arg(Database::filePath(), target.host)
               .arg(target.port)
               .arg(target.database)
        << Qt::endl;
    int lastTenth = -1;
    const DbCopy::Outcome result = DbCopy::copyToServer(target, [&](qint64 done, qint64 total) {
        const int tenth = total > 0 ? int(done * 10 / total) : 10;
        if (tenth != lastTenth) {
            lastTenth = tenth;
            out << QStringLiteral("  %1%").arg(tenth * 10) << Qt::endl;
        }
        return true;
    });
    Database::close();
    if (!result.ok) {
        err << ServerForm::copyOutcomeText(result) << Qt::endl;
        return 1;
    }
    out << ServerForm::copyOutcomeText(result) << Qt::endl;
    out << QStringLiteral("请在各工作站的 config.ini 的 [database] 一节写上 engine=postgresql。") << Qt::endl;
    return 0;
}
