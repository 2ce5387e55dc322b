// Program entry: splash, database connection, main window, login, message loop; or, with
// command-line options, one command without any window.
#include "app/commandline.h"
#include "app/mainwindow.h"
#include "app/splashscreen.h"
#include "app/startup.h"
#include "app/translations.h"
#include "core/configini.h"
#include "core/messages.h"
#include "operators/login.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QTextStream>
#include <QThread>
#include <memory>

int main(int argc, char **argv) {
    QStringList args;
    // argv[0] is skipped, and the arguments are decoded in the local 8-bit encoding.
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // Command-line mode creates only a QCoreApplication, so it needs no display. A folder problem
    // goes to stderr with exit code 1; otherwise the command's own return value is the exit code.
    if (isCommandLine(args)) {
        // scheduled work and administration: no window, no display
        QCoreApplication app(argc, argv);
        const QString dir = QCoreApplication::applicationDirPath();
        QTextStream out(stdout);
        QTextStream err(stderr);
        if (const QString problem = prepareFolders(); !problem.isEmpty()) {
            err << problem << Qt::endl;
            return 1;
        }
        return runCommandLine(args, dir, out, err);
    }
    QApplication app(argc, argv);
    loadQtTranslations(&app);
    // breeze is used only when the platform gave no icon theme.
    if (QIcon::themeName().isEmpty())
        QIcon::setThemeName(QStringLiteral("breeze"));
    QFont font = QApplication::font();
    // The CJK family is tried first, with the previous default family kept as fallback.
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), font.family()});
    QApplication::setFont(font);

    auto splash = std::make_unique<TfrmSplash>();
    splash->showSplash();

    const QString programDir = QCoreApplication::applicationDirPath();
    if (const QString problem = prepareFolders(); !problem.isEmpty()) {
        splash.reset();
        ShowMess(problem, MsgError);
        return 1;
    }
    // A connection that fails or is declined ends the program with code 0.
    if (!connectDatabase(programDir, splash.get()))
        return 0;
    splash->setText(QStringLiteral("连接成功，正在登录 ....."));

    TFrmMain mainWindow;
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect r = screen->availableGeometry();
        // On screens wider than 1024 pixels the window is centred in the available area, replacing
        // the position that the main window's constructor chose.
        if (screen->geometry().width() > 1024)
            mainWindow.move(r.x() + (r.width() - mainWindow.width()) / 2,
                            r.y() + (r.height() - mainWindow.height()) / 2);
    }
    splash->setText(QStringLiteral("连接成功，正在登录 ..."));
    QThread::msleep(20);
    splash->setText(QStringLiteral("连接成功，正在登录 ....."));
    // The splash is destroyed before the login dialog opens.
    splash.reset();

    // A declined login also exits with 0 before the window is shown.
    if (!RunLogin(0, &mainWindow))
        return 0;
    mainWindow.show();
    return app.exec();
}
