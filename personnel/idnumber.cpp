#include "idnumber.h"

#include <QRegularExpression>

namespace idnumber {

QChar checkCharacter(QStringView first17) {
    static const int weights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    static const char checks[] = "10X98765432";
    int sum = 0;
    for (int i = 0; i < 17 && i < first17.size(); ++i)
        sum += (first17.at(i).unicode() - '0') * weights[i];
    return QLatin1Char(checks[sum % 11]);
}

namespace {

Result fault(Verdict v, const QString &problem) {
    Result r;
    r.verdict = v;
    r.problem = problem;
    return r;
}

bool allDigits(QStringView s) {
    for (const QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return !s.isEmpty();
}

} // namespace

Result check(const QString &number, bool fromSheet) {
    const QString n = number.trimmed().toUpper();
    if (n.isEmpty())
        return Result{};
    const QString truncated = QStringLiteral("身份证号已被表格软件截断，请把该列设为文本后重新导出");
    // a number cell shown in the exponent form: the digits after the 15th are gone
    static const QRegularExpression exponent(QStringLiteral("^\\d(\\.\\d+)?E\\+?\\d+$"));
    if (fromSheet && exponent.match(n).hasMatch())
        return fault(Verdict::Truncated, truncated);
    if (n.size() != 18 && n.size() != 15)
        return fault(Verdict::WrongLength,
                     QStringLiteral("身份证号“%1”是 %2 位，应为 18 位").arg(n).arg(n.size()));
    const bool eighteen = n.size() == 18;
    if (!allDigits(QStringView(n).left(eighteen ? 17 : 15)) ||
        (eighteen && !allDigits(QStringView(n).right(1)) && n.back() != QLatin1Char('X')))
        return fault(Verdict::NotDigits,
                     QStringLiteral("身份证号“%1”只能由数字组成（最后一位可以是 X）").arg(n));
    const QChar expected = eighteen ? checkCharacter(QStringView(n).left(17)) : QChar();
    // a spreadsheet keeps 15 significant digits of a number: the last three come back as zeros
    if (fromSheet && eighteen && n.endsWith(QLatin1String("000")) && expected != QLatin1Char('0'))
        return fault(Verdict::Truncated, truncated);
    const QDate birth =
        eighteen ? QDate::fromString(n.mid(6, 8), QStringLiteral("yyyyMMdd"))
                 : QDate::fromString(QStringLiteral("19") + n.mid(6, 6), QStringLiteral("yyyyMMdd"));
    if (!birth.isValid() || birth.year() < 1900 || birth > QDate::currentDate())
        return fault(Verdict::BadDate, QStringLiteral("身份证号“%1”中的出生日期“%2”不是真实的日期")
                                           .arg(n, eighteen ? n.mid(6, 8) : n.mid(6, 6)));
    if (eighteen && n.back() != expected)
        return fault(Verdict::BadCheck,
                     QStringLiteral("身份证号“%1”的校验位不对（按前 17 位应为 %2），请核对号码")
                         .arg(n, QString(expected)));
    Result r;
    r.verdict = Verdict::Valid;
    r.birthDate = birth;
    const int order = n.at(eighteen ? 16 : 14).unicode() - '0';
    r.sex = order % 2 ? QStringLiteral("男") : QStringLiteral("女");
    return r;
}

const QStringList &documentTypes() {
    static const QStringList types = {
        QStringLiteral("居民身份证"),
        QStringLiteral("中国护照"),
        QStringLiteral("港澳居民来往内地通行证"),
        QStringLiteral("港澳居民居住证"),
        QStringLiteral("台湾居民来往大陆通行证"),
        QStringLiteral("台湾居民居住证"),
        QStringLiteral("外国护照"),
        QStringLiteral("外国人永久居留身份证"),
        QStringLiteral("外国人工作许可证（A类）"),
        QStringLiteral("外国人工作许可证（B类）"),
        QStringLiteral("外国人工作许可证（C类）"),
    };
    return types;
}

bool isResidentCard(const QString &type) {
    return type.trimmed().isEmpty() || type.trimmed() == documentTypes().constFirst();
}

} // namespace idnumber
