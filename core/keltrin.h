#pragma once
#include <QString>

#include <cstddef>

class QWidget;

// The kinds of a message: its icon and, for a question, its two answers.
enum MsgKind { MsgInfo = 0, MsgQuestion = 1, MsgWarning = 2, MsgError = 3 };
// The answers of a question.
enum MsgAnswer { MsgYes = 1, MsgNo = 2 };
// How DispFormPos places a window.
enum FormPlace { PlaceDialog = 1, PlaceList = 2 };

// Shows a modal message (kinds 0 information, 1 question, 2 warning, 3 error).
// For kind 1 the result is 1 when the user agrees and 2 when the user declines.
int ShowMess(const QString &text, int kind);
// The same with details (a failed statement, the database's own text) behind a details button.
int ShowMess(const QString &text, int kind, const QString &details);

// Places and sizes a window before it is first shown: kind 1 dialogs and editors (centred at
// their own size), kind 2 list, statistics and main windows (large, centred on the screen).
void DispFormPos(QWidget *form, int kind);

// Centres a dialog on the window that owns it (placed as kind 1 when it has no visible owner).
void CentreOnOwner(QWidget *form);

// Moves a window, and shrinks it when it is larger, so that it lies fully inside the available
// area of its screen (its frame included once it is shown).
void KeepInsideScreen(QWidget *form);

// Checks and compacts the closed database file in place. False (and the file untouched) when
// the file fails the integrity check or cannot be compacted; *error says why.
bool CompactDatabase(const QString &fileName, QString *error = nullptr);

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
