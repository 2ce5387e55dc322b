#pragma once
#include <QDate>
#include <QString>
#include <QStringList>

// The citizen identity number (居民身份证号码): 18 characters, six digits of the place, the
// birth date as yyyyMMdd, three digits of order (odd for men, even for women) and a check
// character computed over the first 17 (GB 11643). The first-generation 15-digit number holds
// the birth date as yyMMdd of the 1900s and no check character.
namespace idnumber {

enum class Verdict {
    Empty,     // nothing written
    Valid,     // a well-formed number with a real birth date (and the right check character)
    Truncated, // a number a spreadsheet cut to 15 significant digits ("1.10101E+17", "…000")
    WrongLength,
    NotDigits,
    BadDate,
    BadCheck
};

struct Result {
    Verdict verdict = Verdict::Empty;
    QDate birthDate; // when Valid
    QString sex;     // "男" or "女" when Valid
    // A clear text for the clerk, empty when Valid or Empty.
    QString problem;
    bool ok() const { return verdict == Verdict::Valid || verdict == Verdict::Empty; }
};

// The check character of the first 17 digits ('0' to '9' or 'X').
QChar checkCharacter(QStringView first17);

// Checks a number as written (spaces around it are ignored, a lower-case x is taken). fromSheet:
// it was read from a spreadsheet, where a number cell may have cut it (Truncated).
Result check(const QString &number, bool fromSheet = false);

// The kinds of identity document the tax client knows (证件类型), the resident identity card
// first: what the employee editor offers and the tax workbook writes.
const QStringList &documentTypes();
// True for the resident identity card (居民身份证), the one document whose number check() checks;
// an empty type counts as it.
bool isResidentCard(const QString &type);

} // namespace idnumber
