#include "keltrin.h"

#include "prompter.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPasswordDigestor>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QWidget>

#include <sodium.h>

int ShowMess(const QString &text, int kind) {
    return prompter().message(text, kind);
}

int ShowMess(const QString &text, int kind, const QString &details) {
    return prompter().message(text, kind, QString(), details);
}

void DispFormPos(QWidget *form, int kind) {
    if (!form)
        return;
    QScreen *screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect avail = screen->availableGeometry();
    // a window not sized yet takes the size its layout asks for
    if (!form->testAttribute(Qt::WA_Resized))
        form->adjustSize();
    QSize size = form->size();
    if (kind == 2) {
        // list windows take most of the screen, never less than their own minimum
        size = QSize(qMax(form->minimumWidth(), avail.width() * 9 / 10),
                     qMax(form->minimumHeight(), avail.height() * 9 / 10));
        form->resize(size.boundedTo(avail.size()));
        size = form->size();
    } else {
        size = size.boundedTo(avail.size());
        form->resize(size);
    }
    form->move(avail.x() + (avail.width() - size.width()) / 2,
               avail.y() + (avail.height() - size.height()) / 2);
}

void CentreOnOwner(QWidget *form) {
    QWidget *owner = form->parentWidget() ? form->parentWidget()->window() : nullptr;
    if (!owner || !owner->isVisible()) {
        DispFormPos(form, PlaceDialog);
        return;
    }
    // centred at the size it will show at: one not sized yet takes its layout's size when shown
    if (!form->testAttribute(Qt::WA_Resized))
        form->adjustSize();
    const QRect frame = owner->frameGeometry();
    form->move(frame.center() - QPoint(form->width() / 2, form->height() / 2));
    KeepInsideScreen(form);
}

void KeepInsideScreen(QWidget *form) {
    if (!form)
        return;
    QScreen *screen = QGuiApplication::screenAt(form->frameGeometry().center());
    if (!screen)
        screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect avail = screen->availableGeometry();
    QRect frame = form->frameGeometry();
    const QSize decoration = frame.size() - form->size(); // title bar and borders, once known
    const QSize room = avail.size() - decoration;
    if (form->width() > room.width() || form->height() > room.height()) {
        form->resize(form->size().boundedTo(room));
        frame = form->frameGeometry();
    }
    const int x = qBound(avail.left(), frame.left(), qMax(avail.left(), avail.right() + 1 - frame.width()));
    const int y = qBound(avail.top(), frame.top(), qMax(avail.top(), avail.bottom() + 1 - frame.height()));
    if (x != frame.left() || y != frame.top())
        form->move(x, y);
}

bool CompactDatabase(const QString &fileName, QString *error) {
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (!QFileInfo::exists(fileName))
        return fail(QStringLiteral("数据库文件不存在：%1").arg(fileName));
    const QString name = QStringLiteral("compact-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    QString why;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(fileName);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            why = db.lastError().text();
        } else {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("PRAGMA integrity_check")) || !q.next()) {
                why = q.lastError().text();
            } else if (q.value(0).toString() != QLatin1String("ok")) {
                why = QStringLiteral("数据库文件已损坏：%1").arg(q.value(0).toString());
            } else {
                q.finish();
                if (!q.exec(QStringLiteral("VACUUM")))
                    why = q.lastError().text();
                else
                    ok = true;
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok ? true : fail(why);
}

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
