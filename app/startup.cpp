#include "startup.h"

#include "core/configini.h"
#include "core/database.h"
#include "core/dbcopy.h"
#include "core/keltrin.h"
#include "core/prompter.h"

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
                ShowMess(QStringLiteral("无法建立数据库目录 %1，请检查程序目录是否可写。").arg(folder),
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

QString databaseFolder(const QString &programDir) {
    const QString ds = configIni().readString(QStringLiteral("config"), QStringLiteral("ds")).trimmed();
    if (!ds.isEmpty())
        return ds;
    return QDir(programDir).absolutePath() + QStringLiteral("/data/");
}

bool connectDatabase(const QString &programDir, SplashSink *splash) {
    if (Database::serverConfigured()) {
        // a shared database server: the password comes from ~/.pgpass, never from config.ini
        say(splash, QStringLiteral("正在连接数据库服务器 ....."));
        const Database::ServerSettings settings = Database::ServerSettings::fromConfig();
        Database::OpenStatus st = Database::openServer(settings);
        if (st.result == Database::OpenResult::Missing &&
            ShowMess(st.message + QStringLiteral("\n是否在其中建立本程序的数据库？"), MsgQuestion) == MsgYes)
            st = Database::openServer(settings, true);
        if (!st.ok()) {
            if (splash)
                splash->hideSplash();
            ShowMess(st.message + QStringLiteral("\n\n服务器的设置在 config.ini 的 [database] 一节。"),
                     MsgError);
            return false;
        }
        say(splash, QStringLiteral("连接成功，正在登录 ..."));
        return true;
    }
    const QString defaultFolder = QDir(programDir).absolutePath() + QStringLiteral("/data/");
    QString override; // a chosen folder that config.ini could not keep
    for (;;) {
        const QString folder = override.isEmpty() ? databaseFolder(programDir) : override;
        say(splash, QStringLiteral("正在连接数据库 ....."));
        if (tryFolder(folder, defaultFolder)) {
            say(splash, QStringLiteral("连接成功，正在登录 ..."));
            return true;
        }
        if (splash)
            splash->hideSplash();
        const QString file = prompter().openFileName(nullptr, QStringLiteral("连接网络数据库"), programDir,
                                                     QStringLiteral("Access数据库 (*.mdb *.MDB)"));
        if (file.isEmpty())
            return false;
        const QString chosen = QFileInfo(file).absolutePath() + QLatin1Char('/');
        override.clear();
        if (!configIni().writeString(QStringLiteral("config"), QStringLiteral("ds"), chosen)) {
            ShowMess(QStringLiteral("无法写入配置文件 %1，所选数据库目录只在本次运行中使用。")
                         .arg(configIni().fileName()),
                     MsgWarning);
            override = chosen;
        }
        if (splash) {
            splash->showSplash();
            splash->setText(QStringLiteral("系统正在启动，请稍候 ....."));
        }
    }
}

int runCopyToServer(const QString &programDir, QTextStream &out) {
    const Database::ServerSettings target = Database::ServerSettings::fromConfig();
    if (target.database.isEmpty() || target.user.isEmpty()) {
        out << QStringLiteral("config.ini 的 [database] 一节没有写明目标数据库（name）和用户（user）。")
            << Qt::endl;
        return 2;
    }
    const QString file = databaseFolder(programDir) + QString::fromLatin1(Database::kFileName);
    const Database::OpenStatus st = Database::open(file);
    if (!st.ok()) {
        out << st.message << Qt::endl;
        return 1;
    }
    out << QStringLiteral("正在把 %1 复制到 %2:%3/%4 ...")
               .arg(file, target.host)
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
        out << result.message << Qt::endl;
        return 1;
    }
    out << QStringLiteral("复制完成：%1 张表，%2 行；行数和金额合计核对一致。")
               .arg(result.tables.size())
               .arg(result.rows)
        << Qt::endl
        << QStringLiteral("请在各工作站的 config.ini 的 [database] 一节写上 engine=postgresql。") << Qt::endl;
    return 0;
}
