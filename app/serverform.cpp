/*
 * Turns the results of probing or opening a server database into results and messages for the
 * server form. testConnection probes on a connection of its own and reads the open result one way
 * for connecting and another way for a copy target, where only a missing (empty) database is
 * accepted. connectServer opens the program's connection, fills an empty database only after the
 * user agrees, and writes config.ini only on success. Whenever a probe reports that the server
 * wants a password, the password request text replaces any other message.
 */
#include "serverform.h"

#include "core/configini.h"
#include "core/messages.h"
#include "core/serverconnect.h"

namespace ServerForm {

using Database::OpenResult;

QString serverName(const Database::ServerSettings &s) {
    return QStringLiteral("%1:%2/%3").arg(s.host).arg(s.port).arg(s.database);
}

QString passwordRequest(const Database::ServerSettings &s) {
    return QStringLiteral(
               "数据库服务器 %1:%2 要求用户“%3”的密码，~/.pgpass 中没有可用的密码。请在“密码”一栏输入密码。"
               "\n\n密码只在本次运行中使用，不写入 config.ini。")
        .arg(s.host)
        .arg(s.port)
        .arg(s.user);
}

// The password check comes first, so a server that wants a password is reported that way whatever
// its open result. For CopyTarget the meaning flips: Missing is success, while Ok, NotDatabase and
// TooNew all mean the database already holds something. Any other result passes the status message
// through.
TestResult testConnection(const Database::ServerSettings &settings, Purpose purpose) {
    bool passwordWanted = false;
    const Database::OpenStatus st = ServerConnect::probe(settings, &passwordWanted);
    const QString name = serverName(settings);
    TestResult r;
    if (passwordWanted) {
        r.text = passwordRequest(settings);
        r.needPassword = true;
        return r;
    }
    if (purpose == Purpose::CopyTarget) {
        switch (st.result) {
        case OpenResult::Missing:
            r.ok = true;
            r.text = QStringLiteral("连接成功：数据库 %1 是空的，可以复制到其中。").arg(name);
            return r;
        case OpenResult::Ok:
        case OpenResult::NotDatabase:
        case OpenResult::TooNew:
            r.text = QStringLiteral("数据库 %1 不是空的：只能复制到一个空的数据库。").arg(name);
            return r;
        default:
            r.text = st.message;
            return r;
        }
    }
    switch (st.result) {
    case OpenResult::Ok:
        r.ok = true;
        r.text = QStringLiteral("连接成功：%1 是本程序的数据库。").arg(name);
        return r;
    case OpenResult::Missing:
        r.ok = true;
        r.text = QStringLiteral("连接成功：数据库 %1 是空的，连接时将询问是否在其中建立本程序的数据库。")
                     .arg(name);
        return r;
    default:
        r.text = st.message;
        return r;
    }
}

Attempt connectServer(const Database::ServerSettings &settings, bool writeConfig) {
    Attempt a;
    Database::OpenStatus st = Database::openServer(settings);
    // A yes reopens with true as the second argument; the header describes this as giving the
    // empty database the program's data. A no returns Declined before anything is written.
    if (st.result == OpenResult::Missing) {
        if (ShowMess(st.message + QStringLiteral("\n是否在其中建立本程序的数据库？"), MsgQuestion) !=
            MsgYes) {
            a.result = Attempt::Declined;
            return a;
        }
        st = Database::openServer(settings, true);
    }
    if (!st.ok()) {
        bool passwordWanted = false;
        // Only LoginRefused triggers a probe, which tells a missing password apart from a refused
        // login. Other failures keep the open status message.
        if (st.result == OpenResult::LoginRefused) // for want of a password, or refused?
            ServerConnect::probe(settings, &passwordWanted);
        if (passwordWanted) {
            a.result = Attempt::NeedPassword;
            a.message = passwordRequest(settings);
        } else {
            a.message = st.message;
        }
        return a;
    }
    a.result = Attempt::Connected;
    // config.ini is written only after connecting. A failed write still leaves the result
    // Connected, with the file name given in message.
    if (writeConfig) {
        a.configWritten = settings.writeToConfig();
        if (!a.configWritten)
            a.message = QStringLiteral("无法写入配置文件 %1，数据库服务器的设置只在本次运行中使用。")
                            .arg(configIni().fileName());
    }
    return a;
}

// Returns false when the user says no or the write fails, and true only after the settings were
// written.
bool offerServerAtNextStart(const Database::ServerSettings &settings) {
    if (ShowMess(QStringLiteral("是否把数据库服务器 %1 写入 config.ini，让本机下次启动时连接它？\n"
                                "（密码不写入 config.ini。）")
                     .arg(serverName(settings)),
                 MsgQuestion) != MsgYes)
        return false;
    if (!settings.writeToConfig()) {
        ShowMess(QStringLiteral("无法写入配置文件 %1。请在其中的 [database] 一节写上 engine=postgresql "
                                "和服务器的设置。")
                     .arg(configIni().fileName()),
                 MsgError);
        return false;
    }
    ShowMess(QStringLiteral("已写入 config.ini：本机下次启动时连接数据库服务器 %1。\n\n"
                            "请现在退出并重新启动程序：此后在本机数据库文件中所做的修改不会带到服务器上。"
                            "其他工作站请在各自的 config.ini 中写上同样的 [database] 一节。")
                 .arg(serverName(settings)),
             MsgInfo);
    return true;
}

QString copyOutcomeText(const DbCopy::Outcome &outcome) {
    if (outcome.ok)
        return QStringLiteral("复制完成：%1 张表，%2 行；行数和金额合计核对一致。")
            .arg(outcome.tables.size())
            .arg(outcome.rows);
    return outcome.message;
}

} // namespace ServerForm
