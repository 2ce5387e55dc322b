/*
 * Reads and saves the company row of SysInfo and the three decimal places, and turns typed text
 * into decimal places or URLs. Save updates SysInfo inside a transaction and writes config.ini
 * before the commit. The old config values are kept so they can be put back when a config write or
 * the commit fails. The session is updated only after both steps succeed.
 */
#include "sysinfo.h"

#include "core/configini.h"
#include "core/database.h"
#include "core/dbaccess.h"
#include "core/dberror.h"
#include "core/session.h"
#include "core/transaction.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace SysInfo {

namespace {

const QString kSaveFailed = QStringLiteral("保存失败，请检测数据库连接！");
const QString kSys = QStringLiteral("sys");
// Key order is amount, price, total, matching the values array in writeConfig and the indexes
// restoreConfig uses.
const QString kKeys[3] = {QStringLiteral("iAmount"), QStringLiteral("iPrice"), QStringLiteral("iTotal")};

// The decimal places as config.ini holds them now (empty text for a missing key).
struct ConfigValues {
    QString text[3];
};

ConfigValues readConfig() {
    ConfigValues v;
    for (int i = 0; i < 3; ++i)
        v.text[i] = configIni().readString(kSys, kKeys[i]);
    return v;
}

// Puts back the first count keys as they were (a missing key as its default 2).
void restoreConfig(const ConfigValues &old, int count) {
    // writeConfig passes the number of keys already written; for example, a failure on iTotal (i =
    // 2) puts back iAmount and iPrice.
    for (int i = 0; i < count; ++i)
        configIni().writeString(kSys, kKeys[i], old.text[i].isEmpty() ? QStringLiteral("2") : old.text[i]);
}

// Writes the three decimal places to config.ini; on a failure puts back what was there before.
bool writeConfig(const DecimalPlaces &places, const ConfigValues &old) {
    const int values[3] = {places.amount, places.price, places.total};
    for (int i = 0; i < 3; ++i) {
        if (!configIni().writeInteger(kSys, kKeys[i], values[i])) {
            restoreConfig(old, i);
            return false;
        }
    }
    return true;
}

} // namespace

// On a read failure *values is left untouched; otherwise it is reset first, so a missing row
// yields empty values.
bool Load(SysInfoValues *values, DbError *error) {
    QList<QVariantList> rows;
    const Db::Result r =
        Db::readAll(QStringLiteral("select F_Code, F_Name, F_Manager, F_Phone, F_HandPhone, F_Homepage, "
                                   "F_Email, F_Enroler, F_Mem from SysInfo order by F_ID"),
                    {}, &rows);
    if (!r) {
        if (error)
            *error = r.error;
        return false;
    }
    *values = SysInfoValues();
    if (rows.isEmpty())
        return true;
    // The pointer order matches the select's column order, and only the first row (lowest F_ID) is
    // used.
    QString *fields[] = {&values->code,  &values->name,      &values->manager,
                         &values->phone, &values->handPhone, &values->homePage,
                         &values->email, &values->enroler,   &values->mem};
    for (int i = 0; i < 9; ++i)
        *fields[i] = rows.first().value(i).toString();
    return true;
}

bool Save(const SysInfoValues &values, const DecimalPlaces &places, Notice *said) {
    // Every database failure sets *said with the same caption and returns false.
    const auto dbFailed = [said](const DbError &error) {
        *said = Notice::dbFailure(kSaveFailed, error);
        return false;
    };
    Transaction t(Database::db());
    if (!t.active())
        return dbFailed(t.error());
    const Db::Result written =
        Db::exec(QStringLiteral("update SysInfo set F_Code = ?, F_Name = ?, F_Manager = ?, F_Phone = ?, "
                                "F_HandPhone = ?, F_Homepage = ?, F_Email = ?, F_Enroler = ?, F_Mem = ?"),
                 {values.code.trimmed(), values.name.trimmed(), values.manager.trimmed(),
                  values.phone.trimmed(), values.handPhone.trimmed(), values.homePage.trimmed(),
                  values.email.trimmed(), values.enroler.trimmed(), values.mem.trimmed()});
    if (!written)
        return dbFailed(written.error);
    // The old values are read before writing, so they can be put back when a write fails here or
    // the commit fails below.
    const ConfigValues oldConfig = readConfig();
    if (!writeConfig(places, oldConfig)) {
        *said = Notice::says(
            QStringLiteral("小数位数无法写入配置文件“%1”，请检查该文件及其文件夹是否可写！本次更改没有保存。")
                .arg(configIni().fileName()),
            MsgError);
        return false;
    }
    // The commit comes after the config write; if it fails, all three config keys are put back.
    if (!t.commit()) {
        restoreConfig(oldConfig, 3);
        return dbFailed(t.error());
    }
    // The session gets CompanyName from code (F_Code) and CompanyFax from handPhone.
    Session &s = session();
    s.iAmount = places.amount;
    s.iPrice = places.price;
    s.iTotal = places.total;
    s.CompanyName = values.code.trimmed();
    s.CompanyPhone = values.phone.trimmed();
    s.CompanyFax = values.handPhone.trimmed();
    return true;
}

std::optional<int> ParseDecimalPlaces(const QString &text) {
    bool ok = false;
    // Tries the C locale first and then the system locale, so "2.6" parses either way and "2,6"
    // parses where the comma is the decimal sign.
    double v = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok)
        v = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    // For example, "2.6" gives 3; "-0.4" rounds to -0, which passes the check and gives 0; "10.5"
    // rounds to 11 and is refused.
    const double rounded = std::round(v);
    if (rounded < 0 || rounded > 10)
        return std::nullopt;
    return static_cast<int>(rounded);
}

QUrl HomePageUrl(const QString &text) {
    QString address = text.trimmed();
    if (address.isEmpty())
        return QUrl();
    address.replace(QLatin1Char('\\'), QLatin1Char('/')); // "http:\\x" typed the old way
    static const QRegularExpression scheme(QStringLiteral("^(https?|ftp):/*"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = scheme.match(address);
    if (m.hasMatch())
        address.replace(0, m.capturedLength(), m.captured(1) + QStringLiteral("://"));
    else
        address.prepend(QStringLiteral("http://"));
    return QUrl(address, QUrl::TolerantMode);
}

QUrl MailUrl(const QString &address) {
    // The address goes in exactly as given between "mailto:" and "?subject".
    return QUrl(QStringLiteral("mailto:") + address + QStringLiteral("?subject"));
}

} // namespace SysInfo
