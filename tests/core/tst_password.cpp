/*
 * Tests how passwords are stored and checked. SavePass turns a password into a stored string,
 * CheckPass compares a typed text with a stored one, and PassNeedsRehash says whether a stored
 * string should be written again at the current cost. Before and after every test function, init
 * and cleanup set the hashing cost to a cheap value through setPasswordHashCostForTests. A test
 * that changes the cost therefore cannot affect the next one. The data-driven slots pair a stored
 * or saved password with a typed text and the expected match. The older PBKDF2 strings show that
 * existing hashes still verify while being flagged for rewriting.
 */
#include "core/passwordhash.h"
#include "support/testregistry.h"

#include <QTest>

namespace {

// Stored by the older PBKDF2 scheme (60000 rounds of SHA-256, salt "0123456789abcdef").
const QString kOldHashOfAbc = QStringLiteral(
    "pbkdf2-sha256$60000$MDEyMzQ1Njc4OWFiY2RlZg==$9QXPhRxyNKUO9UNlaA5Gka1fcw0lg0Yl7eY9UOrAekE=");
// The olderHashes rows expect this hash to match " pass word " with its spaces, and not the
// trimmed "pass word".
const QString kOldHashOfSpaced = QStringLiteral(
    "pbkdf2-sha256$60000$MDEyMzQ1Njc4OWFiY2RlZg==$+hwTDRrWK5PKuZ1lg/FxpNGIdbHlhPQXbxKAKescmMo=");

} // namespace

// The stored form of passwords: Argon2id hashes, older PBKDF2 hashes still accepted, nothing
// trimmed.
class TestPasswords : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls init before each test function and before each of its data rows, so every
    // SavePass here hashes at the cheap test cost unless the test itself changes it.
    void init() { setPasswordHashCostForTests(1, 8192); }
    // Restores the cheap cost after loginCost switched to (0, 0), so a later test never hashes at
    // the full login cost.
    void cleanup() { setPasswordHashCostForTests(1, 8192); }

    // Each row saves "password", types "typed" and expects "fits": case and every space count, and
    // nothing is trimmed on either side.
    void roundTrip_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("fits");
        QTest::newRow("same") << "s3cret"
                              << "s3cret" << true;
        QTest::newRow("other case") << "s3cret"
                                    << "S3cret" << false;
        QTest::newRow("spaces typed around") << "s3cret"
                                             << " s3cret " << false;
        // Leading and trailing spaces are part of the password, so they must be typed exactly.
        QTest::newRow("spaces belong to the password") << "  pw  "
                                                       << "  pw  " << true;
        QTest::newRow("spaces left out") << "  pw  "
                                         << "pw" << false;
        // A password made only of spaces is still a real password and gets a hash, unlike the
        // empty one in emptyPasswordIsEmptyText.
        QTest::newRow("only spaces") << "   "
                                     << "   " << true;
        QTest::newRow("only spaces, empty typed") << "   "
                                                  << "" << false;
        QTest::newRow("empty typed") << "s3cret"
                                     << "" << false;
        // Non-ASCII characters, a quote and a backslash must survive hashing unchanged.
        QTest::newRow("chinese") << "口令'\\x"
                                 << "口令'\\x" << true;
    }
    void roundTrip() {
        QFETCH(QString, password);
        QFETCH(QString, typed);
        QFETCH(bool, fits);
        const QString stored = SavePass(password);
        // Every row has a non-empty password, since an empty one is stored as empty text. The
        // plain-text check below runs only when the trimmed password has six or more characters:
        // "s3cret" is checked, while "  pw  " (2), "   " (0) and the five-character 口令'\x are not.
        QVERIFY2(stored.startsWith("$argon2id$"), qPrintable(stored));
        // not kept in plain text (a two-letter password may turn up in any hash by chance)
        if (password.trimmed().size() >= 6)
            QVERIFY(!stored.contains(password.trimmed()));
        QCOMPARE(CheckPass(stored, typed), fits);
        // A hash made at the cost currently in force must not be flagged. loginCost shows that the
        // flag depends on that setting.
        QVERIFY(!PassNeedsRehash(stored));
    }

    // The same password twice gives two different hashes (salted), both fitting.
    void hashesAreSalted() {
        const QString a = SavePass("s3cret");
        const QString b = SavePass("s3cret");
        // Two saves of one password must differ, because each gets its own salt.
        QVERIFY(a != b);
        QVERIFY(CheckPass(a, "s3cret") && CheckPass(b, "s3cret"));
    }

    void emptyPasswordIsEmptyText() {
        // The empty password is stored as an empty QString, not as a hash.
        QCOMPARE(SavePass(""), QString());
        // An empty stored text matches only an empty typed text; a single space or any character
        // fails.
        QVERIFY(CheckPass("", ""));
        QVERIFY(!CheckPass("", " "));
        QVERIFY(!CheckPass("", "x"));
        QVERIFY(!PassNeedsRehash(""));
    }

    // The cost of real logins: OWASP's 19 MiB and two passes; a cheaper hash is due for rewriting.
    void loginCost() {
        // Saved at the cheap test cost before the switch below, so it becomes an out-of-date hash
        // once the cost is raised.
        const QString cheap = SavePass("pw");
        // With (0, 0) the expected parameters are m=19456, t=2, p=1, the cost asserted on the next
        // line.
        setPasswordHashCostForTests(0, 0);
        const QString stored = SavePass("pw");
        QVERIFY2(stored.startsWith("$argon2id$v=19$m=19456,t=2,p=1$"), qPrintable(stored));
        QVERIFY(CheckPass(stored, "pw"));
        QVERIFY(!PassNeedsRehash(stored));
        // The cheap hash is flagged for rewriting but must still verify, so users with older
        // hashes can log in until they are rewritten.
        QVERIFY(PassNeedsRehash(cheap));
        QVERIFY(CheckPass(cheap, "pw"));
    }

    void olderHashes_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("fits");
        QTest::newRow("pbkdf2") << kOldHashOfAbc << "abc" << true;
        QTest::newRow("pbkdf2, wrong") << kOldHashOfAbc << "abd" << false;
        QTest::newRow("pbkdf2, spaces around") << kOldHashOfAbc << " abc " << false;
        QTest::newRow("pbkdf2 of a spaced password") << kOldHashOfSpaced << " pass word " << true;
        QTest::newRow("pbkdf2 of a spaced password, trimmed") << kOldHashOfSpaced << "pass word" << false;
        // Stored text without a known scheme prefix never matches, even when it equals the typed
        // text.
        QTest::newRow("plain text is no hash") << "plaintext"
                                               << "plaintext" << false;
        // Malformed stored strings must give false rather than fail in another way.
        QTest::newRow("damaged pbkdf2") << "pbkdf2-sha256$x$MDEy$9QXP"
                                        << "abc" << false;
        QTest::newRow("damaged argon2id") << "$argon2id$v=19$m=8,t=1,p=1$broken"
                                          << "abc" << false;
    }
    void olderHashes() {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, fits);
        QCOMPARE(CheckPass(stored, typed), fits);
        // Only rows whose stored text begins with "pbkdf2" are checked for the rehash flag,
        // including the wrong-password and damaged rows; the plain-text and damaged Argon2id rows
        // are not.
        if (stored.startsWith("pbkdf2"))
            QVERIFY(PassNeedsRehash(stored));
    }
};

// Adds the class to the test registry so the test runner executes it.
REGISTER_TEST(TestPasswords)
#include "tst_password.moc"
