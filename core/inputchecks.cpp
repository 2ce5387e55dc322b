#include "inputchecks.h"

int GetPictureType(const QString &fileName) {
    const QString f = fileName.toLower();
    if (f.endsWith(QLatin1String(".bmp")))
        return 1;
    if (f.endsWith(QLatin1String(".jpg")) || f.endsWith(QLatin1String(".jpeg")))
        return 2;
    if (f.endsWith(QLatin1String(".gif")))
        return 3;
    return 0;
}

bool IsValidEmail(const QString &text) {
    for (const QChar c : text) {
        const ushort u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                        u == '-' || u == '.' || u == '_' || u == '@';
        if (!ok)
            return false;
    }
    const int at = text.indexOf(QLatin1Char('@'));
    if (at <= 0 || text.contains(QLatin1String("..")))
        return false;
    const QString domain = text.mid(at + 1);
    if (domain.size() <= 3)
        return false;
    const int dot = domain.indexOf(QLatin1Char('.'));
    return dot >= 0 && domain.size() - dot - 1 >= 3;
}
