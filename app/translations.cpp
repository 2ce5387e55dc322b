#include "translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Texts of Qt's dialogs that the installed Chinese translation leaves in English.
class MissingQtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char *context, const char *sourceText, const char *, int) const override {
        if (qstrcmp(context, "QMessageBox") == 0) {
            if (qstrcmp(sourceText, "Show Details...") == 0)
                return QStringLiteral("显示细节...");
            if (qstrcmp(sourceText, "Hide Details...") == 0)
                return QStringLiteral("隐藏细节...");
        }
        return QString();
    }
    bool isEmpty() const override { return false; }
};

} // namespace

bool loadQtTranslations(QCoreApplication *app) {
    auto *qt = new QTranslator(app);
    if (!qt->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete qt;
        return false;
    }
    QCoreApplication::installTranslator(qt);
    QCoreApplication::installTranslator(new MissingQtTexts(app));
    return true;
}
