/*
 * Tests the commands of the auxiliary menu: loading Qt's translations, choosing the first
 * executable program from a list of names, starting the upgrade program and opening the local help
 * file. A scripted responder records the messages the commands would show. A URL catcher
 * registered for the file scheme records what would be opened, so no dialog or outside program
 * appears.
 */
#include "app/appinfo.h"
#include "app/menucommands.h"
#include "app/translations.h"
#include "support/files.h"
#include "support/scriptedresponder.h"
#include "support/testregistry.h"
#include "support/urlcatcher.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QUrl>

// The commands of the 辅助功能 menu that start other programs or open files.
class TestAuxCommands : public QObject {
    Q_OBJECT

    static void makeProgram(const QString &path, bool executable) {
        // Writes a shell script that exits at once, with owner permissions only. The execute bit
        // is added only when asked, so a non-executable file has the right name but cannot run.
        QVERIFY(writeFile(path, "#!/bin/sh\nexit 0\n"));
        QFile::Permissions p = QFile::ReadOwner | QFile::WriteOwner;
        if (executable)
            p |= QFile::ExeOwner;
        QVERIFY(QFile::setPermissions(path, p));
    }

private slots:
    // Qt's own buttons read in Chinese once the program has loaded Qt's translations.
    void qtTranslationsLoaded() {
        QVERIFY(loadQtTranslations(QCoreApplication::instance()));
        QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Save);
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QString("取消"));
        QCOMPARE(box.button(QDialogButtonBox::Save)->text(), QString("保存"));
        QMessageBox details(QMessageBox::Warning, "t", "x");
        details.setDetailedText("detail");
        bool chinese = false;
        // The details toggle has no standard button role, so every child button's text is searched
        // for the translated label.
        for (QAbstractButton *b : details.findChildren<QAbstractButton *>())
            chinese = chinese || b->text().contains(QString("显示细节"));
        QVERIFY(chinese);
        // The loaded translators are removed again so that later tests see Qt's untranslated
        // texts.
        for (QTranslator *t : QCoreApplication::instance()->findChildren<QTranslator *>())
            QCoreApplication::removeTranslator(t);
    }
    void findProgramTakesTheFirstExecutableOfTheList() {
        QTemporaryDir dir;
        // The expected galculator shows two things: the non-executable file ahead of it is passed
        // over, and xcalc after it is not reached.
        makeProgram(dir.filePath("gnome-calculator"), false); // not executable: skipped
        makeProgram(dir.filePath("galculator"), true);
        makeProgram(dir.filePath("xcalc"), true);
        QCOMPARE(FindProgram(CalculatorPrograms(), {dir.path()}), dir.filePath("galculator"));
        // No editor program exists in the directory, so the search returns an empty string.
        QCOMPARE(FindProgram(EditorPrograms(), {dir.path()}), QString());
        QVERIFY(CalculatorPrograms().contains("kcalc"));
        QVERIFY(EditorPrograms().contains("gedit"));
    }

    // An empty directory and a non-executable UpGrade each give false with exactly one message.
    // The first message names UpGrade.
    void missingUpgradeProgramKeepsRunningWithAMessage() {
        ScriptedResponder responder;
        QTemporaryDir dir;
        QVERIFY(!StartUpgrade(dir.path()));
        QCOMPARE(responder.messages.size(), 1);
        QVERIFY(responder.messages.first().text.contains("UpGrade"));
        QCOMPARE(responder.messages.first().kind, 2);
        makeProgram(dir.filePath("UpGrade"), false); // present but not a program
        responder.clear();
        QVERIFY(!StartUpgrade(dir.path()));
        QCOMPARE(responder.messages.size(), 1);
    }

    void helpOpensTheLocalFileOrSaysItIsMissing() {
        ScriptedResponder responder;
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler("file", &catcher, "open");
        QTemporaryDir dir;
        // Without help.html, OpenHelp returns false, its message names the file and nothing is
        // opened.
        QVERIFY(!OpenHelp(dir.path()));
        QCOMPARE(responder.messages.size(), 1);
        QVERIFY(responder.messages.first().text.contains("help.html"));
        QVERIFY(catcher.urls.isEmpty());

        QFile f(dir.filePath("help.html"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        responder.clear();
        // An empty help.html is enough: it opens as a local file URL with no message.
        QVERIFY(OpenHelp(dir.path()));
        // The handler is removed before the checks, so a failing check cannot leave it registered.
        QDesktopServices::unsetUrlHandler("file");
        QVERIFY(responder.messages.isEmpty());
        QCOMPARE(catcher.urls, QList<QUrl>{QUrl::fromLocalFile(dir.filePath("help.html"))});
    }
};

REGISTER_TEST(TestAuxCommands)
#include "tst_auxcommands.moc"
