#pragma once
#include <QString>

#include <cstddef>

// The stored form of a password: an Argon2id hash (libsodium's crypto_pwhash_str) at the cost
// recommended for interactive logins (2 passes over 19 MiB). The password is taken exactly as
// typed, spaces included; the empty password is stored as empty text. When hashing fails
// (libsodium cannot start, or Argon2id cannot get its memory) the result is empty text and *ok
// (when given) false: the caller must then save nothing, or the empty text would let anybody in.
QString SavePass(const QString &plain, bool *ok = nullptr);
// The message for a password that could not be hashed: nothing was saved, and why.
QString passHashFailedText();
// True when typed, exactly as typed, matches the stored form: an Argon2id hash, an older salted
// PBKDF2-SHA256 hash, or the empty text of the empty password.
bool CheckPass(const QString &stored, const QString &typed);
// True when a stored form that fits should be written again with SavePass: an older PBKDF2
// hash, or an Argon2id hash made at another cost than the current one.
bool PassNeedsRehash(const QString &stored);
// Sets the cost of new hashes (passes and memory in bytes); 0, 0 restores the login cost.
// Only tests lower it, to stay fast.
void setPasswordHashCostForTests(unsigned long long opsLimit, size_t memLimit);
