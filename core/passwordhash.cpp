#include "passwordhash.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QStringList>

#include <sodium.h>

namespace {

// The older scheme: "pbkdf2-sha256$iterations$salt$key", still accepted and then replaced.
constexpr char kPbkdf2Scheme[] = "pbkdf2-sha256";
constexpr char kArgon2idPrefix[] = "$argon2id$";

// The cost of new hashes: OWASP's Argon2id setting of 19 MiB and 2 passes (one lane).
constexpr unsigned long long kLoginOpsLimit = 2;
constexpr size_t kLoginMemLimit = size_t(19) * 1024 * 1024;
unsigned long long g_opsLimit = kLoginOpsLimit;
size_t g_memLimit = kLoginMemLimit;

bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

bool checkPbkdf2(const QString &stored, const QByteArray &typed) {
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != QLatin1String(kPbkdf2Scheme))
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations <= 0)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expect = QByteArray::fromBase64(parts[3].toLatin1());
    if (expect.isEmpty())
        return false;
    const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, typed, salt,
                                                              iterations, expect.size());
    return key.size() == expect.size() && sodium_memcmp(key.constData(), expect.constData(), key.size()) == 0;
}

} // namespace

void setPasswordHashCostForTests(unsigned long long opsLimit, size_t memLimit) {
    g_opsLimit =
        opsLimit == 0 ? kLoginOpsLimit : qMax<unsigned long long>(opsLimit, crypto_pwhash_OPSLIMIT_MIN);
    g_memLimit = memLimit == 0 ? kLoginMemLimit : qMax<size_t>(memLimit, crypto_pwhash_MEMLIMIT_MIN);
}

QString SavePass(const QString &plain, bool *ok) {
    if (ok)
        *ok = true;
    if (plain.isEmpty())
        return QString();
    const QByteArray p = plain.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (!sodiumReady() || crypto_pwhash_str_alg(out, p.constData(), p.size(), g_opsLimit, g_memLimit,
                                                crypto_pwhash_ALG_ARGON2ID13) != 0) {
        if (ok)
            *ok = false;
        return QString();
    }
    return QString::fromLatin1(out);
}

QString passHashFailedText() {
    return QStringLiteral("无法为密码生成散列值（计算机的可用内存不足），没有保存任何改动；"
                          "请关闭其他程序后再试。");
}

bool CheckPass(const QString &stored, const QString &typed) {
    if (stored.isEmpty())
        return typed.isEmpty();
    const QByteArray p = typed.toUtf8();
    if (stored.startsWith(QLatin1String(kArgon2idPrefix))) {
        if (!sodiumReady())
            return false;
        const QByteArray s = stored.toLatin1();
        return crypto_pwhash_str_verify(s.constData(), p.constData(), p.size()) == 0;
    }
    return checkPbkdf2(stored, p);
}

bool PassNeedsRehash(const QString &stored) {
    if (stored.isEmpty())
        return false;
    if (!stored.startsWith(QLatin1String(kArgon2idPrefix)))
        return true;
    if (!sodiumReady())
        return false;
    const QByteArray s = stored.toLatin1();
    return crypto_pwhash_str_needs_rehash(s.constData(), g_opsLimit, g_memLimit) != 0;
}
