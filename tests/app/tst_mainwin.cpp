/*
 * Exercises TFrmMain against a fresh TestDb for each test. It checks which menus, actions, desktop
 * tabs and buttons appear for a role's permitted action codes. It checks how triggering an action
 * dispatches to a registered handler, a modal window or a pending message, and the cleanup that
 * runs after import commands. It also covers the first-show sequence (daily backup, status panels,
 * network-folder warning, birthday reminder), the exit question and the life cycle of the MDI
 * desktop. Roles are set by rewriting PartLimit rows and passing permittedActions to applyActions,
 * messages and answers go through the TestDb responder, and modal windows are caught with
 * whenModal and closed at once.
 */
#include "app/aboutwindow.h"
#include "app/appinfo.h"
#include "app/commandregistry.h"
#include "app/desktop.h"
#include "app/mainwindow.h"
#include "app/menucommands.h"
#include "core/configini.h"
#include "core/database.h"
#include "core/session.h"
#include "operators/actions.h"
#include "statistics/birthdayreminder.h"
#include "support/modal.h"
#include "support/testdb.h"
#include "support/testregistry.h"
#include "support/testsql.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>

// The main window: menus and desktop following the role, command dispatch, first show, exit.
class TestMainWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db;

    // Logs in a role holding exactly the given action codes.
    static void setRole(TFrmMain &w, const QStringList &codes) {
        session().CurOperCode = QStringLiteral("007");
        session().CurPartCode = QStringLiteral("R1");
        // Deleting first means the part holds only the listed codes, whatever an earlier call
        // inserted; an empty list leaves it with no rights.
        QVERIFY(TestSql::exec(QStringLiteral("delete from PartLimit where F_PartCode = ?"), {"R1"}));
        for (const QString &code : codes)
            QVERIFY(TestSql::exec(
                QStringLiteral("insert into PartLimit (F_PartCode, F_LmtCode) values (?, ?)"), {"R1", code}));
        // The permissions come from the rows just written, so the window follows the database and
        // not the session fields alone.
        w.applyActions(permittedActions(session().CurOperCode, session().CurPartCode));
    }

    // Visible top-level menu titles in menu bar order; hiding a whole menu is how a role loses a
    // whole area.
    static QStringList shownMenus(const TFrmMain &w) {
        QStringList out;
        for (QAction *a : w.menuBar()->actions())
            if (a->isVisible())
                out << a->text();
        return out;
    }

    // The text of status panel index (0..4).
    static QString statusText(const TFrmMain &w, int index) {
        // Panels are found by object name; a missing panel yields an empty string, so a comparison
        // fails instead of crashing.
        const auto *panel = w.findChild<QLabel *>(QStringLiteral("statusPanel%1").arg(index));
        return panel ? panel->text() : QString();
    }

    // Hidden tabs stay in the tab widget but are skipped, so the list shows what the user sees, in
    // index order.
    static QStringList shownTabs(const TFrmMain &w) {
        QStringList out;
        QTabWidget *tabs = w.desktop()->tabs();
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->isTabVisible(i))
                out << tabs->tabText(i);
        return out;
    }

    static QStringList menuItems(QMenu *menu) {
        QStringList out;
        // Separators become "-" so a menu's layout can be compared as one string list.
        for (QAction *a : menu->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    }

private slots:
    // Keeps the application from quitting when a test closes its last visible window, so later
    // tests still run.
    void initTestCase() { qApp->setQuitOnLastWindowClosed(false); }
    void init() {
        db = std::make_unique<TestDb>();
        QVERIFY(db->ok());
    }
    void cleanup() { db.reset(); }

    void menuBarFollowsTheTableOfPart15() {
        TFrmMain w;
        QStringList bar;
        for (QAction *a : w.menuBar()->actions())
            bar << a->text();
        // The full menu bar is built before any role is applied.
        QCOMPARE(bar, QStringList({"系统管理", "人事管理", "工资管理", "统计报表", "数据维护", "窗体",
                                   "辅助功能", "导航窗体"}));
        QCOMPARE(menuItems(w.topMenu("系统管理")),
                 QStringList({"公司信息资料", "更改用户密码", "用户权限设置", "-", "选项设置", "工种设置",
                              "社保与个税设置", "银行代发格式", "-", "用户重新登录"}));
        // mid(4, 5) checks only the five entries starting at the fifth: four wage statistics items
        // and the separator after them.
        QCOMPARE(menuItems(w.topMenu("统计报表")).mid(4, 5),
                 QStringList(
                     {"员工工资日结明细", "员工工资日结汇总", "工资核算明细统计", "工资核算汇总统计", "-"}));
        QCOMPARE(menuItems(w.topMenu("窗体")),
                 QStringList({"重叠", "横向重排", "纵向重排", "-", "切换", "关闭", "全部关闭"}));
        QCOMPARE(menuItems(w.topMenu("辅助功能")),
                 QStringList({"升级工具", "计 算 器", "记 事 本", "-", "软件帮助", "关于我们"}));
        // every action but 106 and 311 sits in exactly one menu, under its menu item caption
        int placed = 0;
        // Walks every data menu and matches each action to its catalog entry, skipping separators
        // and the relogin and copy-to-server actions.
        for (const QString &title : dataMenuTitles())
            for (QAction *a : w.topMenu(title)->actions())
                if (!a->isSeparator() && a != w.reloginAction() && a != w.copyToServerAction()) {
                    // mid(3) drops a three-character prefix of the object name to leave the action
                    // code.
                    const ActionInfo *info = findAction(a->objectName().mid(3));
                    QVERIFY(info);
                    QCOMPARE(info->menu, title);
                    QCOMPARE(a->text(), info->menuCaption);
                    ++placed;
                }
        // The total catches an action that sits in no menu or an extra action that appears.
        QCOMPARE(placed, 55);
        QCOMPARE(w.windowTitle(), QString("澜禾人事工资管理软件 v2.42(企业版)"));
    }

    void roleWithoutRightsHidesEveryDataMenuAndTab() {
        TFrmMain w;
        // The empty role is applied before the desktop is shown, so showDesktop builds it with
        // nothing permitted.
        setRole(w, {});
        w.showDesktop();
        QCOMPARE(shownMenus(w), QStringList({"窗体", "辅助功能", "导航窗体"}));
        QCOMPARE(shownTabs(w), QStringList());
        // Checks every catalog action and every desktop button bound to it, including actions with
        // several buttons.
        for (const ActionInfo &info : actionCatalog()) {
            QVERIFY(!w.action(info.code)->isVisible());
            for (QToolButton *b : w.desktop()->buttonsFor(info.code))
                QVERIFY2(b->isHidden(), qPrintable(info.code));
        }
    }

    void roleWithOnlyBackupShowsDataMaintenance() {
        TFrmMain w;
        w.showDesktop();
        setRole(w, {"501"});
        // The desktop was already shown before the role changed, so this checks that showing it
        // again refreshes it.
        w.showDesktop();
        QCOMPARE(shownMenus(w), QStringList({"数据维护", "窗体", "辅助功能", "导航窗体"}));
        QCOMPARE(shownTabs(w), QStringList({"数据维护"}));
        QCOMPARE(menuItems(w.topMenu("数据维护")).size(), 12); // with 复制到数据库服务器 and 变更记录
        QVERIFY(w.action("501")->isVisible());
        QVERIFY(!w.action("502")->isVisible());
        TFrmBtnImage *d = w.desktop();
        QVERIFY(!d->buttonsFor("501").first()->isHidden());
        QVERIFY(d->buttonsFor("502").first()->isHidden());
        // 504 is not part of this role yet, so its button stays hidden until the next setRole.
        QVERIFY(d->buttonsFor("504").first()->isHidden());

        // another role: the buttons follow at once, the tabs when the desktop is shown
        setRole(w, {"208", "504"});
        QVERIFY(d->buttonsFor("501").first()->isHidden());
        QVERIFY(!d->buttonsFor("504").first()->isHidden());
        // Action 208 has two desktop buttons, and both follow its permission.
        QCOMPARE(d->buttonsFor("208").size(), 2);
        for (QToolButton *b : d->buttonsFor("208"))
            QVERIFY(!b->isHidden());
        // Tabs update only on showDesktop, so the tab comparison comes after this call.
        w.showDesktop();
        QCOMPARE(shownTabs(w), QStringList({"人事管理", "数据维护"}));
    }

    void desktopButtonsShowTheActionCaptionAndRunTheAction() {
        TFrmMain w;
        w.showDesktop();
        // Operator "000" with an empty part code yields all five tabs listed below, without any
        // PartLimit rows.
        w.applyActions(permittedActions("000", ""));
        QCOMPARE(shownTabs(w), QStringList({"人事管理", "工资管理", "报表中心", "系统管理", "数据维护"}));
        QToolButton *b = w.desktop()->buttonsFor("201").first();
        QCOMPARE(b->text(), QString("员工档案"));
        // The button and the menu carry different captions for the same action; the opened
        // window's title matches the menu caption.
        QCOMPARE(w.action("201")->text(), QString("员工档案管理"));
        // the button opens the archive window modally; it is closed as soon as it shows
        QString opened;
        // The handler is armed before the click because the window opens modally and would block
        // the test until it was closed.
        whenModal<QWidget>([&opened](QWidget *m) {
            opened = m->windowTitle();
            m->close();
        });
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(opened, QString("员工档案管理"));
        QVERIFY(db->responder.messages.isEmpty());
        // the report centre groups 401..414 under its three labels
        QWidget *page = w.desktop()->tabs()->widget(2);
        QCOMPARE(w.desktop()->tabs()->tabText(2), QString("报表中心"));
        QStringList labels;
        for (QLabel *l : page->findChildren<QLabel *>())
            labels << l->text();
        QCOMPARE(labels, QStringList({"生产计件报表", "工资核算报表", "员工及部门工资汇总统计"}));
        // One button for each report code from 401 to 414.
        QCOMPARE(page->findChildren<QToolButton *>().size(), 14);
        QCOMPARE(w.desktop()->tabs()->tabPosition(), QTabWidget::West);
    }

    // 工资项目 (307) opens the wage item window.
    void wageItemsCommandOpensItsWindow() {
        TFrmMain w;
        w.applyActions(permittedActions("000", ""));
        QString opened;
        whenModal<QWidget>([&opened](QWidget *m) {
            opened = m->windowTitle();
            m->close();
        });
        // Triggering the action without a desktop still runs the command.
        w.action("307")->trigger();
        QCOMPARE(opened, QString("自定义工资栏目"));
        QVERIFY(db->responder.messages.isEmpty());
    }

    void hiddenActionDoesNothing() {
        TFrmMain w;
        setRole(w, {"501"});
        // Only 501 is permitted, so neither hidden 201 nor 502 through runCommand may produce a
        // message or a window.
        w.action("201")->trigger();
        w.runCommand("502");
        QVERIFY(db->responder.messages.isEmpty());
        QString caption;
        whenModal<QDialog>([&caption](QDialog *d) {
            caption = d->windowTitle();
            d->reject();
        });
        // The permitted action opens its dialog, which is rejected at once so the test continues.
        w.action("501")->trigger();
        QCOMPARE(caption, QString("系统备份及恢复"));
        QVERIFY(db->responder.messages.isEmpty());
    }

    // Every command of the menus has its window: none shows the placeholder of a command still
    // to come (106 has no command of its own).
    void pendingCommandsShowThePlaceholder() {
        // No command is expected to be pending; comparing the list at the end names any pending
        // code in the failure.
        const QStringList pending{};
        TFrmMain w;
        w.applyActions(permittedActions("000", ""));
        QStringList found;
        for (const ActionInfo &info : actionCatalog()) {
            // Codes with a registered handler are skipped, so only codes without one can fall back
            // to the placeholder.
            if (commandHandler(info.code))
                continue;
            // Clearing for each action ties every recorded message to the action just triggered.
            db->responder.clear();
            w.action(info.code)->trigger();
            if (info.code == "106" || info.code == "311") {
                QVERIFY(db->responder.messages.isEmpty()); // no command
                continue;
            }
            found << info.code;
            // A pending command would show exactly one message of kind 0, built from its menu
            // caption.
            QCOMPARE(db->responder.texts(), QStringList{PendingCommandMessage(info.menuCaption)});
            QCOMPARE(db->responder.messages.first().kind, 0);
        }
        QCOMPARE(found, pending);
    }

    void registeredCommandRunsWithOwnerThenImportCleanup() {
        TFrmMain w;
        QWidget *owner = nullptr;
        // The handler records the owner it is given and imitates an import that leaves one blank
        // row and one row whose code is filled in afterwards.
        registerCommand("507", [&owner](QWidget *o) {
            owner = o;
            // an import that leaves a blank row and rows without a process code key
            TestSql::exec(
                "insert into wg_WorkingProduct (F_Name, F_GoodName, F_gxCode) values ('', 'X', '')");
            TestSql::exec(
                "insert into wg_WorkingProduct (F_Name, F_GoodName, F_gxCode) values ('车缝', '衬衫', '01')");
        });
        w.action("507")->trigger();
        // Clearing the handler right after keeps later tests on the placeholder for 507.
        registerCommand("507", CommandHandler()); // back to the placeholder
        QCOMPARE(owner, static_cast<QWidget *>(&w));
        QVERIFY(db->responder.messages.isEmpty());
        QCOMPARE(TestSql::lookupInt("select count(*) from wg_WorkingProduct"), 1);
        // The cleanup removed the blank row and filled F_Code of the kept row from goods name and
        // process code: "衬衫" and "01" give "衬衫01".
        QCOMPARE(TestSql::lookupStr("select F_Code from wg_WorkingProduct"), QString("衬衫01"));
    }

    void importCleanupRemovesOnlyBlankRows_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("insertSql");
        // Each row pairs an import command code with the table it cleans and an insert that fills
        // that table's two key columns.
        QTest::newRow("504 employees") << "504"
                                       << "t_employee"
                                       << "insert into t_employee (F_code, F_name) values (?, ?)";
        QTest::newRow("505 piece-rate") << "505"
                                        << "wg_ShengChanRec"
                                        << "insert into wg_ShengChanRec (F_EmpCode, F_EmpName) values (?, ?)";
        QTest::newRow("506 time-rate")
            << "506"
            << "wg_ShengChanJSrec"
            << "insert into wg_ShengChanJSrec (F_EmpCode, F_empName) values (?, ?)";
        QTest::newRow("507 processes") << "507"
                                       << "wg_WorkingProduct"
                                       << "insert into wg_WorkingProduct (F_gxCode, F_Name) values (?, ?)";
    }
    void importCleanupRemovesOnlyBlankRows() {
        QFETCH(QString, code);
        QFETCH(QString, table);
        QFETCH(QString, insertSql);
        // Four rows: two with both columns empty and two with one column filled; only the rows
        // with both columns empty count as blank.
        for (const auto &[a, b] :
             QList<QPair<QString, QString>>{{"", ""}, {"E1", ""}, {"", "张三"}, {"", ""}})
            QVERIFY(TestSql::exec(insertSql, {a, b}));
        // 503 runs first to show that a code outside the import set deletes nothing.
        AfterCommand("503"); // other codes clean nothing
        QCOMPARE(TestSql::lookupInt("select count(*) from " + table), 4);
        AfterCommand(code);
        // 4 rows minus the 2 with both columns empty leaves 2.
        QCOMPARE(TestSql::lookupInt("select count(*) from " + table), 2);
        QVERIFY(db->responder.messages.isEmpty());
    }

    void monthWageCommandOpensNewestOrOffersNewTable() {
        QStringList shown;
        int offered = 0, reset = 0;
        bool createOk = false;
        // MonthWageCommand carries its steps as callbacks, so the command's choices can be
        // observed without any window.
        MonthWageCommand steps;
        steps.showOn = [&](const QString &t) { shown << t; };
        steps.resetPosition = [&] { ++reset; };
        // Counts each offer and, when createOk is set, inserts the month row that the command then
        // shows.
        steps.createTable = [&] {
            ++offered;
            if (createOk)
                TestSql::exec("insert into wg_Month (F_TableName) values ('202405')");
            return createOk;
        };
        // No wg_Month row exists, so creation is offered; with createOk false it is cancelled and
        // nothing is reset or shown.
        RunMonthWageCommand(steps); // no table, dialog cancelled: nothing shown
        QCOMPARE(offered, 1);
        QCOMPARE(reset, 0);
        QVERIFY(shown.isEmpty());
        // The cash command also shows nothing while no month table exists.
        RunCashCommand([&](const QString &t) { shown << "cash " + t; });
        QVERIFY(shown.isEmpty());

        createOk = true;
        // Now creation succeeds: the position is reset once and the new table is shown.
        RunMonthWageCommand(steps);
        QCOMPARE(offered, 2);
        QCOMPARE(reset, 1);
        QCOMPARE(shown, QStringList{"202405"});

        // 202312 is inserted after 202405, yet both commands show 202405, so the choice follows
        // the table name and not the insert order.
        QVERIFY(TestSql::exec("insert into wg_Month (F_TableName) values ('202312')"));
        RunMonthWageCommand(steps); // a table exists: no dialog
        RunCashCommand([&](const QString &t) { shown << "cash " + t; });
        // offered stays at 2, so an existing table skips the creation dialog.
        QCOMPARE(offered, 2);
        QCOMPARE(shown, QStringList({"202405", "202405", "cash 202405"}));
    }

    void backupDue_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("due");
        const QDate monday(2024, 6, 3), tuesday(2024, 6, 4), first(2024, 6, 1), firstMonday(2024, 7, 1);
        const bool table[4][4] = {
            // Monday, Tuesday, the 1st (a Saturday), a 1st that is a Monday
            {false, false, false, false}, // 0 never
            {true, true, true, true},     // 1 every start
            {true, false, false, true},   // 2 Mondays
            {false, false, true, true},   // 3 first of the month
        };
        const QDate dates[] = {monday, tuesday, first, firstMonday};
        // Builds 16 rows from the table, named by mode and ISO date.
        for (int mode = 0; mode < 4; ++mode)
            for (int d = 0; d < 4; ++d)
                QTest::addRow("mode %d on %s", mode, qPrintable(dates[d].toString(Qt::ISODate)))
                    << mode << dates[d] << table[mode][d];
        // A mode outside 0..3 is never due.
        QTest::newRow("unknown mode") << 7 << monday << false;
    }
    void backupDue() {
        QFETCH(int, mode);
        QFETCH(QDate, date);
        QFETCH(bool, due);
        QCOMPARE(IsBackupDue(mode, date), due);
    }

    void firstShowBacksUpOncePerDay() {
        // Runs only with a SQLite file database, since the backup is checked as a file in a
        // folder.
        SQLITE_FILE_ONLY();
        QTemporaryDir bak;
        // Mode 1 is due on every start, so the day the test runs does not matter.
        QVERIFY(configIni().writeInteger("config", "ibak", 1));
        QVERIFY(TestSql::exec("update SysInfo set F_BakPath = ?", {bak.path()}));
        session().CurOperName = "系统管理员";
        // An iAmount of 3 must give the amount format "0.###" checked below, with up to three
        // decimals.
        session().iAmount = 3;
        // For example, on 3 June 2024 the name would be dp20240603.back.
        const QString expected = "dp" + QDate::currentDate().toString("yyyyMMdd") + ".back";
        {
            TFrmMain w;
            w.firstShow();
            QCOMPARE(QDir(bak.path()).entryList(QDir::Files), QStringList{expected});
            QCOMPARE(w.windowTitle(), AppTitle + AppVersion);
            QVERIFY(w.desktop());
            QCOMPARE(statusText(w, 1), QString(" 系统管理员"));
            QVERIFY(QRegularExpression("^ \\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$")
                        .match(statusText(w, 3))
                        .hasMatch());
            QCOMPARE(session().FmtAmount, QString("0.###"));
            w.firstShow(); // once per window
        }
        // A second window on the same day must leave the folder with the one file.
        TFrmMain again; // a second start the same day
        again.firstShow();
        QCOMPARE(QDir(bak.path()).entryList(QDir::Files), QStringList{expected});
        QVERIFY(db->responder.messages.isEmpty());
    }

    // A database on a network folder is told once, after login, as a warning.
    void networkFolderHintAfterLogin() {
        SQLITE_FILE_ONLY();
        // The network-folder assumption is forced only for this open call and reset at once;
        // onNetworkFolder still reports it for the opened database.
        Database::setAssumeNetworkFolder(true);
        const Database::OpenStatus st = Database::open(db->path());
        Database::setAssumeNetworkFolder(false);
        QVERIFY(st.ok());
        QVERIFY(Database::onNetworkFolder());
        TFrmMain w;
        w.firstShow();
        // Calling firstShow twice must still yield only one message.
        w.firstShow();
        QCOMPARE(db->responder.messages.size(), 1);
        QVERIFY(db->responder.messages[0].text.contains("数据库服务器"));
        QCOMPARE(db->responder.messages[0].kind, 2);
    }

    // After login the birthday reminder opens when "每次启动弹出提醒窗口" is ticked and a birthday
    // falls within the days, for an operator who may open it.
    void birthdayReminderAfterLogin() {
        // born today 28 years ago (a leap day stays a leap day)
        const QString birth = QDate::currentDate().addYears(-28).toString("yyyy-MM-dd");
        // The birthday is today, so it falls within any number of reminder days.
        QVERIFY(TestSql::exec("insert into t_employee (F_code, F_name, F_birthDay) values ('E1', '寿星', ?)",
                              {birth}));
        // Builds a fresh window with all actions, sets whether the reminder action 213 is visible,
        // and reports whether the reminder dialog opened during first show.
        const auto opensAtStart = [](bool mayOpen) {
            bool seen = false;
            TFrmMain w;
            w.applyActions(permittedActions("000", ""));
            w.action("213")->setVisible(mayOpen);
            whenModal<TfrmAwokeGl>([](TfrmAwokeGl *r) { r->reject(); }, &seen);
            w.firstShow();
            // Pending events are processed before seen is read, in case the reminder opens after
            // firstShow returns.
            settleEvents();
            return seen;
        };
        QVERIFY(!opensAtStart(true)); // not asked for
        // The reminder opens only once the ini flag is set, and only while action 213 is visible.
        QVERIFY(configIni().writeBool("set", "awokeflag", true));
        QVERIFY(opensAtStart(true));
        QVERIFY(!opensAtStart(false));
        QVERIFY(TestSql::exec("update t_employee set F_birthDay = '1900-08-14'"));
        QVERIFY(!opensAtStart(true)); // nobody's birthday
    }

    void firstShowWithoutBackupMode() {
        // No backup mode is written in this test, and firstShow must leave the backup folder
        // empty.
        QTemporaryDir bak;
        QVERIFY(TestSql::exec("update SysInfo set F_BakPath = ?", {bak.path()}));
        TFrmMain w;
        w.firstShow();
        QVERIFY(QDir(bak.path()).entryList(QDir::Files).isEmpty());
    }

    void statusBarPanels() {
        TFrmMain w;
        QCOMPARE(statusText(w, 0), QString(" 当前用户"));
        QCOMPARE(statusText(w, 2), QString(" 当前日期时间"));
        // showOperator writes into panel 1 with a leading space, like the other panel texts.
        w.showOperator("王五");
        QCOMPARE(statusText(w, 1), QString(" 王五"));
        // The clock text may have been set just before midnight, so yesterday's date is accepted
        // too.
        QVERIFY(statusText(w, 3).startsWith(" " + QDate::currentDate().toString("yyyy-MM-dd")) ||
                statusText(w, 3).startsWith(" " + QDate::currentDate().addDays(-1).toString("yyyy-MM-dd")));
    }

    void exitQuestionDeclinedKeepsTheWindow() {
        TFrmMain w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Answer 2 declines the exit question, so close returns false and the window stays.
        db->responder.answers << 2;
        QVERIFY(!w.close());
        QVERIFY(w.isVisible());
        QCOMPARE(db->responder.messages.size(), 1);
        QCOMPARE(db->responder.messages.first().text, QString("真的要退出“澜禾人事工资管理软件 ”软件吗？"));
        QCOMPARE(db->responder.messages.first().kind, 1);
        // Answer 1 accepts the question, and the window closes.
        db->responder.answers << 1;
        QVERIFY(w.close());
        QVERIFY(!w.isVisible());
    }

    void closeAllThenNavigatorBringsTheDesktopBack() {
        TFrmMain w;
        w.show();
        // firstShow opens the desktop as the only MDI child.
        w.firstShow();
        QCOMPARE(w.mdiArea()->subWindowList().size(), 1);
        QCOMPARE(w.mdiArea()->subWindowList().first()->windowTitle(), QString("桌面"));
        w.closeAllAction()->trigger();
        // Closing all children removes the desktop too, and desktop() then returns null.
        QVERIFY(w.mdiArea()->subWindowList().isEmpty());
        QVERIFY(!w.desktop());
        QVERIFY(w.navigatorAction()->isVisible());
        w.navigatorAction()->trigger();
        QCOMPARE(w.mdiArea()->subWindowList().size(), 1);
        QVERIFY(w.desktop());
        // the desktop fills the client area, also after the window grows
        QCOMPARE(w.mdiArea()->subWindowList().first()->geometry(), w.mdiArea()->viewport()->rect());
        w.resize(w.width() + 300, w.height() + 200);
        // qWait(0) lets the resize events reach the MDI area before the geometry is compared.
        QTest::qWait(0);
        QCOMPARE(w.mdiArea()->subWindowList().first()->geometry(), w.mdiArea()->viewport()->rect());
        QVERIFY(w.desktop()->width() > 900);

        // minimised, it is restored rather than created again
        TFrmBtnImage *d = w.desktop();
        w.mdiArea()->subWindowList().first()->showMinimized();
        w.navigatorAction()->trigger();
        // The same desktop pointer comes back, so no new desktop was built.
        QCOMPARE(w.desktop(), d);
        QVERIFY(!w.mdiArea()->subWindowList().first()->isMinimized());

        w.closeChildAction()->trigger(); // 关闭 closes the active child
        QVERIFY(w.mdiArea()->subWindowList().isEmpty());
        QTest::qWait(0);
        // An answer is queued so that the exit question asked on close is accepted.
        db->responder.answers << 1;
        QVERIFY(w.close());
    }

    void aboutShowsTitleAndVersion() {
        TFrmAbout about;
        QCOMPARE(about.titleLabel()->text(), QString("澜禾人事工资管理软件 v2.42(企业版)"));
        QCOMPARE(about.windowTitle(), QString("关于我们"));
    }
};

REGISTER_TEST(TestMainWindow)
#include "tst_mainwin.moc"
