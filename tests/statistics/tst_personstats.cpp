/*
 * Tests the personnel statistics: birthday arithmetic and the parsing of reminder days, the
 * birthday and contract reminder windows, the filters and edit dialogs of the insurance and
 * resignation statements, the archive statistics, and the employee pie chart. init gives each test
 * a fresh TestDb. It also records every URL the code asks to open in opened, and points the report
 * folder at Qr beside the executable. Most tests load the six fixture employees, whose dates sit
 * around year ends, 29 February and March to May 2024. Messages are captured by db->responder.
 * Modal dialogs are driven by whenModal or ModalWatch callbacks that must be registered before the
 * call that opens them.
 */
#include "core/configini.h"
#include "core/datetickedit.h"
#include "core/dbaccess.h"
#include "core/dbgrid.h"
#include "core/editdialog.h"
#include "core/gridexport.h"
#include "core/gridprint.h"
#include "core/periodpicker.h"
#include "core/report.h"
#include "core/session.h"
#include "filtervalues.h"
#include "personnel/cardnumberexport.h"
#include "personnel/cardnumbers.h"
#include "personnel/insuranceeditor.h"
#include "personnel/resignationeditor.h"
#include "statistics/birthdayreminder.h"
#include "statistics/contractreminder.h"
#include "statistics/employeecharts.h"
#include "statistics/employeestats.h"
#include "statistics/insurancestats.h"
#include "statistics/personstats.h"
#include "statistics/reminders.h"
#include "statistics/resignationstats.h"
#include "support/modal.h"
#include "support/testdb.h"
#include "support/testregistry.h"
#include "support/widgets.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QtCharts/QChart>
#include <QtCharts/QLegend>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <memory>

using stats::FilterValues;

namespace {

// An employee row with the given columns (code and name always).
qint64 employee(const QString &code, const QString &name, const QVariantMap &more = {}) {
    // Code and name are always the first two columns. The extra columns follow in the map's key
    // order, because QVariantMap keeps its keys sorted.
    QStringList columns{"F_code", "F_name"};
    QVariantList values{code, name};
    for (auto it = more.cbegin(); it != more.cend(); ++it) {
        columns << it.key();
        values << it.value();
    }
    // One "?" placeholder per column: four columns give "?,?,?,?". The values are bound in the
    // same order as the columns.
    const QString marks = QStringList(QList<QString>(columns.size(), "?")).join(',');
    const Db::Result r = Db::insert(
        QStringLiteral("insert into t_employee (%1) values (%2)").arg(columns.join(','), marks), values);
    // A failed insert returns -1, which is why chartOfManyCategories checks for a result above 0.
    return r.ok ? r.lastInsertId.toLongLong() : -1;
}

// Six employees: birthdays at the turn of the year and on 29 February, one without a birth date,
// one who has left; sexes, degrees and hire dates for the chart.
void fixture() {
    employee("E1", "张三",
             {{"F_birthDay", "1990-12-31"},
              {"F_sex", "男"},
              {"F_xueli", "本科"},
              {"F_dept", "一车间"},
              {"F_beginDate", "2024-03-01"},
              {"F_CBflag", "是"},
              {"F_endDate", "2024-04-30"},
              {"F_movePhone", "13800000001"}});
    employee("E2", "李四",
             {{"F_birthDay", "1988-01-02"},
              {"F_sex", "女"},
              {"F_xueli", "本科"},
              {"F_dept", "二车间"},
              {"F_beginDate", "2024-03-15"},
              {"F_CBflag", "是"},
              {"F_yibaoCode", "YB-200"},
              {"F_bxMem", "补缴两个月"},
              {"F_endDate", "2024-05-31"}});
    employee("E3", "王五",
             {{"F_birthDay", "1992-02-29"},
              {"F_sex", "女"},
              {"F_xueli", "大专"},
              {"F_dept", "一车间"},
              {"F_beginDate", "2024-04-02"},
              {"F_endDate", "2024-05-01"}});
    employee("E4", "赵六", {{"F_sex", "男"}, {"F_dept", "二车间"}}); // no birth date, no hire date
    // E5 has F_useFlag 1 and resignation data, so the fixture's lists treat E5 as someone who has
    // left. E5 is hired in 2023, before the 2024 periods used below.
    employee("E5", "孙七",
             {{"F_birthDay", "1985-08-15"},
              {"F_sex", "女"},
              {"F_xueli", "硕士"},
              {"F_dept", "一车间"},
              {"F_beginDate", "2023-06-01"},
              {"F_useFlag", 1},
              {"F_CBflag", "是"},
              {"F_LZtype", "辞职"},
              {"F_LZdate", "2024-02-01"},
              {"F_movePhone", "13900000005"},
              {"F_endDate", "2024-04-30"}});
    // E6's blank degree becomes a category of its own in the degree chart, which appears as ":1"
    // in chartData.
    employee("E6", "周八",
             {{"F_birthDay", "1991-03-01"},
              {"F_sex", "男"},
              {"F_xueli", ""},
              {"F_dept", "二车间"},
              {"F_beginDate", "2024-03-31"},
              {"F_useFlag", 1},
              {"F_LZtype", "退休"},
              {"F_LZdate", "2024-04-10"},
              {"F_endDate", "2024-05-02"}});
}

// The rows of a statement as their F_code values, in order.
QStringList codesOf(const SqlPart &q) {
    QList<QVariantList> rows;
    QStringList fields;
    const Db::Result r = Db::readAll(q.sql, q.binds, &rows, &fields);
    // On failure the result is a single marker string carrying the database text, so the failing
    // QCOMPARE shows the error instead of an empty list.
    if (!r)
        return {"<failed: " + r.error.databaseText + ">"};
    // The field is found ignoring case, so F_CODE would match as well. If the field is absent the
    // index is -1, row.value(-1) returns an empty QVariant, and every entry comes out empty.
    const int c =
        int(fields.indexOf(QRegularExpression("F_code", QRegularExpression::CaseInsensitiveOption)));
    QStringList out;
    for (const QVariantList &row : rows)
        out << row.value(c).toString();
    return out;
}

// Returns the grid's F_code values in display order, which lets tests check both which rows are
// shown and how they are sorted.
QStringList gridCodes(DBGridEh *g) {
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r)
        out << g->value(r, "F_code").toString();
    return out;
}

// Reads one column of one employee as text. Dates come back as "yyyy-MM-dd", which the expected
// strings below rely on.
QString stored(qint64 id, const QString &column) {
    return Db::lookup(QStringLiteral("select %1 from t_employee where F_ID = ?").arg(column), {id})
        .value.toString();
}

void shot(QWidget *w, const QString &name) {
    const QString dir = qEnvironmentVariable("LANHE_TEST_SHOTS");
    if (!dir.isEmpty())
        w->grab().save(dir + "/" + name + ".png");
}

// A rendered template as the PDF it prints to, when LANHE_TEST_SHOTS names a folder.
void reportShot(const QString &html, const QString &name) {
    const QString dir = qEnvironmentVariable("LANHE_TEST_SHOTS");
    if (!dir.isEmpty())
        QVERIFY(exportReportPdf(html, dir + "/" + name + ".pdf"));
}

} // namespace

// The reminders, the insurance and resignation lists with their dialogs, the archive statistics
// and the employee chart.
class TestPersonStats : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db;
    // Holds the URLs handed to the document opener. exportFromResignation expects exactly one.
    QList<QUrl> opened;

private slots:
    void init() {
        db = std::make_unique<TestDb>();
        QVERIFY(db->ok());
        opened.clear();
        // The replacement opener records the URL and reports success, so no outside program is
        // started during the tests.
        setDocumentOpener([this](const QUrl &url) {
            opened << url;
            return true;
        });
        setReportFolder(QDir(QCoreApplication::applicationDirPath()).filePath("Qr"));
    }
    void cleanup() {
        // Passing an empty function restores the default opener.
        setDocumentOpener({});
        db.reset();
    }

    // The days to the next birthday: forward over month and year ends, 29 February kept on
    // 28 February in a year without it, the empty date never.
    void birthdayDays_data() {
        QTest::addColumn<QString>("birth");
        QTest::addColumn<QString>("today");
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("monthCount");
        // monthCount is the birthday's day of month minus today's day. Here it is 20 - 20 = 0, and
        // for "tomorrow" it is 21 - 20 = 1.
        QTest::newRow("today") << "1990-05-20"
                               << "2024-05-20" << 0 << 0;
        QTest::newRow("tomorrow") << "1990-05-21"
                                  << "2024-05-20" << 1 << 1;
        // From 2024-06-30, the next birthday on 07-01 is 1 day away. monthCount is 1 - 30 = -29.
        QTest::newRow("over the month end") << "1990-07-01"
                                            << "2024-06-30" << 1 << -29;
        QTest::newRow("over the year end") << "1990-01-01"
                                           << "2023-12-31" << 1 << -30;
        // From 2023-12-30 to 2024-01-02 is 3 days. monthCount is 2 - 30 = -28.
        QTest::newRow("next year, 3 days") << "1990-01-02"
                                           << "2023-12-30" << 3 << -28;
        QTest::newRow("just passed: a year less a day") << "1990-05-19"
                                                        << "2023-05-20" << 365 << -1;
        // From 2023-03-02 to 2024-03-01 the span crosses 29 February 2024, which makes 365 days.
        // The next row's span from 2022-03-02 to 2023-03-01 has no 29 February, so it is 364.
        QTest::newRow("passed, 29 Feb ahead") << "1990-03-01"
                                              << "2023-03-02" << 365 << -1;
        QTest::newRow("passed, no 29 Feb ahead") << "1990-03-01"
                                                 << "2022-03-02" << 364 << -1;
        QTest::newRow("29 Feb in a leap year") << "1992-02-29"
                                               << "2024-02-28" << 1 << 1;
        // In 2023 a 29 February birthday falls on 28 February, so it is today: 0 days, and a
        // monthCount of 28 - 28 = 0.
        QTest::newRow("29 Feb on 28 Feb without it") << "1992-02-29"
                                                     << "2023-02-28" << 0 << 0;
        // From 2022-03-01 the next birthday is 2023-02-28, 364 days away. monthCount counts the
        // birthday as day 28, so it is 28 - 1 = 27.
        QTest::newRow("29 Feb from March: next 28 Feb") << "1992-02-29"
                                                        << "2022-03-01" << 364 << 27;
        QTest::newRow("28 Feb in a leap year") << "1990-02-28"
                                               << "2024-02-27" << 1 << 1;
        QTest::newRow("1 March after 29 Feb") << "1990-03-01"
                                              << "2024-02-29" << 1 << -28;
        // 1900-08-14 is treated as the empty date: even on its own day and month it gives -1, the
        // same as an invalid date.
        QTest::newRow("empty date") << "1900-08-14"
                                    << "2024-08-14" << -1 << 0;
        QTest::newRow("no date") << ""
                                 << "2024-08-14" << -1 << 0;
    }
    void birthdayDays() {
        QFETCH(QString, birth);
        QFETCH(QString, today);
        QFETCH(int, days);
        QFETCH(int, monthCount);
        const QDate b = QDate::fromString(birth, Qt::ISODate);
        const QDate t = QDate::fromString(today, Qt::ISODate);
        QCOMPARE(reminders::daysToBirthday(b, t), days);
        // With a span of one day, birthdayWithin is true only when the birthday is today.
        QCOMPARE(reminders::birthdayWithin(b, t, 1), days == 0);
        // monthDayCount is compared only for real birthdays, because rows with -1 have no defined
        // month value.
        if (days >= 0)
            QCOMPARE(reminders::monthDayCount(b, t), monthCount);
    }

    // Reminder days as config.ini or a box holds them.
    void reminderDays_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("days");
        QTest::newRow("plain") << "7" << 7;
        QTest::newRow("blanks") << " 12 " << 12;
        // Zero, negative, non-numeric and fractional texts all become 1. So "2.5" is not rounded,
        // and values above 31 are capped at 31.
        QTest::newRow("zero") << "0" << 1;
        QTest::newRow("negative") << "-5" << 1;
        QTest::newRow("not a number") << "七" << 1;
        QTest::newRow("fraction") << "2.5" << 1;
        QTest::newRow("too many") << "400" << 31;
    }
    void reminderDays() {
        QFETCH(QString, text);
        QFETCH(int, days);
        QCOMPARE(reminders::reminderDays(text), days);
    }

    // The birthday lists over the fixture: by days over the year end with the counts, the empty
    // date never listed (even when 08-14 is among the days), by month against today's day.
    void birthdayLists_data() {
        QTest::addColumn<int>("list");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("today");
        QTest::addColumn<QStringList>("rows");
        // From 2023-12-30 with 5 days, E1 (12-31) is 1 day away and E2 (01-02) is 3 days away,
        // across the year end.
        QTest::newRow("days over the year end") << 1 << 5 << "2023-12-30" << QStringList{"E1:1", "E2:3"};
        // From 2024-08-13 with 3 days, 08-14 falls within the span, but E4 without a birth date is
        // still absent. E5 on 08-15 is 2 days away.
        QTest::newRow("days: empty date's 08-14 within") << 1 << 3 << "2024-08-13" << QStringList{"E5:2"};
        // On 2023-02-28, E3's 29 February birthday counts as today (0), and E6 on 03-01 is 1 day
        // away.
        QTest::newRow("days: 29 Feb on 28 Feb") << 1 << 2 << "2023-02-28" << QStringList{"E3:0", "E6:1"};
        QTest::newRow("days: one day is today only") << 1 << 1 << "2024-02-29" << QStringList{"E3:0"};
        // By month, the last value is the birthday's day minus today's day: for E1 in December on
        // 2024-05-20 it is 31 - 20 = 11. For E3 in February 2023 on the 10th it is 28 - 10 = 18.
        QTest::newRow("month: other month") << 0 << 12 << "2024-05-20" << QStringList{"E1:11"};
        QTest::newRow("month: August, no empty date") << 0 << 8 << "2024-08-14" << QStringList{"E5:1"};
        QTest::newRow("month: February in a year without 29")
            << 0 << 2 << "2023-02-10" << QStringList{"E3:18"};
    }
    void birthdayLists() {
        QFETCH(int, list);
        QFETCH(int, value);
        QFETCH(QString, today);
        QFETCH(QStringList, rows);
        fixture();
        QList<QVariantList> found;
        QVERIFY(
            reminders::birthdayRows(list ? reminders::BirthdayList::ByDays : reminders::BirthdayList::ByMonth,
                                    value, QDate::fromString(today, Qt::ISODate), &found));
        QStringList got;
        for (const QVariantList &r : found)
            got << QStringLiteral("%1:%2").arg(r.at(1).toString()).arg(r.last().toInt());
        QCOMPARE(got, rows);
    }

    // The birthday window: settings read at opening and written at closing, a birthday today
    // drawn in red; 报表设置 only for 000; the reminder after login only when asked for and due.
    void birthdayWindow() {
        fixture();
        // The stored -4 is read back as 1 (checked just below), the same clamp that reminderDays
        // applies.
        configIni().writeString("set", "awokeday2", "-4");
        {
            TfrmAwokeGl w;
            QCOMPARE(w.rseDate2->value(), 1);
            // Before show, the design button can only be checked through isVisible when the window
            // itself is visible.
            QVERIFY(w.btnDesign->isVisible() || !w.isVisible());
            w.show();
            QVERIFY(w.btnDesign->isVisible());
            w.rseDate2->setValue(3);
            // On 2023-12-31 the by-month tab lists December: E1, with a difference of 31 - 31 = 0,
            // drawn in red. The 3-day tab lists E1 (0 days) and E2 (01-02, 2 days).
            w.setToday(QDate(2023, 12, 31));
            QCOMPARE(gridCodes(w.DBGridEh1), QStringList{"E1"});
            QCOMPARE(w.DBGridEh1->value(0, "F_num").toInt(), 0);
            QCOMPARE(w.DBGridEh1->gridModel()
                         ->data(w.DBGridEh1->gridModel()->index(0, 0), Qt::ForegroundRole)
                         .value<QColor>(),
                     QColor(Qt::red));
            QCOMPARE(gridCodes(w.DBGridEh2), QStringList({"E1", "E2"}));
            QCOMPARE(w.DBGridEh2->value(1, "F_num").toInt(), 2);
            shot(&w, "TfrmAwokeGl");
            // the template over the by-days tab
            QString error;
            const QString html =
                renderReport(reportTemplatePath(TfrmAwokeGl::reportTemplate(1)),
                             ReportDataSet::fromModel(*w.DBGridEh2->gridModel()), {}, &error);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QVERIFY(html.contains("李四") && html.contains("员工生日提醒"));
            reportShot(html, TfrmAwokeGl::reportTemplate(1));
            // and over the by-month tab
            const QString byMonth =
                renderReport(reportTemplatePath(TfrmAwokeGl::reportTemplate(0)),
                             ReportDataSet::fromModel(*w.DBGridEh1->gridModel()), {}, &error);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QVERIFY(byMonth.contains("张三") && byMonth.contains("员工生日提醒"));
            reportShot(byMonth, TfrmAwokeGl::reportTemplate(0));
            w.cbAwoke->setChecked(true);
            // Closing stores the settings read back below: the reminder flag, the 3 days set
            // above, and 12 in awokeday1, matching the December shown after setToday.
            w.btnClose->click();
        }
        QCOMPARE(configIni().readString("set", "awokeflag"), QString("1"));
        QCOMPARE(configIni().readInteger("set", "awokeday2", 0), 3);
        QCOMPARE(configIni().readInteger("set", "awokeday1", 0), 12);

        // after login: nothing due on 2024-06-01 within 3 days; on 2023-12-31 the window opens
        // on the by-days tab
        QVERIFY(!statistics::remindBirthdaysAtStart(nullptr, QDate(2024, 6, 1)));
        QStringList shown;
        // The callback is registered first because remindBirthdaysAtStart shows the window modally
        // and blocks until it closes.
        whenModal<TfrmAwokeGl>([&shown](TfrmAwokeGl *w) {
            shown = gridCodes(w->DBGridEh2);
            QCOMPARE(w->PageControl1->currentIndex(), 1);
            w->btnClose->click();
        });
        QVERIFY(statistics::remindBirthdaysAtStart(nullptr, QDate(2023, 12, 31)));
        QCOMPARE(shown, QStringList({"E1", "E2"}));
        configIni().writeBool("set", "awokeflag", false);
        // With awokeflag cleared, nothing is shown even on a day when birthdays are due.
        QVERIFY(!statistics::remindBirthdaysAtStart(nullptr, QDate(2023, 12, 31)));

        session().CurOperCode = "001";
        TfrmAwokeGl other;
        other.show();
        // Operator 001 does not get the 报表设置 button.
        QVERIFY(!other.btnDesign->isVisible());
    }

    // The contract reminder: contracts ending on both bounds, those who have left included,
    // ordered by the end date; the list follows the dates.
    void contractReminder() {
        fixture();
        TfrmHTawokeGL w;
        // By default the period runs from today to one month later.
        QCOMPARE(w.period->from(), std::optional<QDate>(QDate::currentDate()));
        QCOMPARE(w.period->to(), std::optional<QDate>(QDate::currentDate().addMonths(1)));
        w.show();
        QVERIFY(w.grid()->isOpen());
        // Both bounds are inclusive: E1 and E5 end on 04-30, and E3 ends on 05-01. E5 has left but
        // is still listed. The rows are in end-date order.
        w.period->setPeriod(QDate(2024, 4, 30), QDate(2024, 5, 1), true);
        QCOMPARE(gridCodes(w.grid()), QStringList({"E1", "E5", "E3"}));
        QCOMPARE(w.grid()->cellText(0, w.grid()->columnOf("F_biyeDate")), QString());
        // A department scope of 二车间 leaves E6 (ending 05-02) and E2 (ending 05-31). E4 has no end
        // date. The flag is cleared only after setPeriod has already requeried, so the rows shown
        // keep the scope.
        session().CurDeptFlag = 1;
        session().CurDeptScope = "二车间";
        w.period->setPeriod(QDate(2024, 5, 1), QDate(2024, 5, 31), true);
        session().CurDeptFlag = 0;
        QCOMPARE(gridCodes(w.grid()), QStringList({"E6", "E2"}));
        // the reminder's own button texts and count caption
        QCOMPARE(w.tbQuery->text(), QString("刷新(&R)"));
        QCOMPARE(w.action(TListWindow::Print)->text(), QString("打印(&P)"));
        QCOMPARE(w.action(TListWindow::Export)->text(), QString("导出(&F)"));
        QCOMPARE(w.countLabel()->text(), QString("记录数：2"));
        // 打印 prints the grid under the caption
        QString printed;
        // The replaced preview runner shows no dialog and only records the printer's document
        // name.
        setGridPreviewRunner([&printed](QPrintPreviewDialog *dlg) { printed = dlg->printer()->docName(); });
        w.action(TListWindow::Print)->trigger();
        setGridPreviewRunner({});
        QCOMPARE(printed, QString("员工合同到期提醒统计表"));
        shot(&w, "TfrmHTawokeGL");
    }

    // The insurance, resignation and archive windows offer their commands from the start,
    // before any query: 打印, 设置 and 导出; 修改 over an empty list says there is nothing to
    // change and opens no dialog.
    void personnelCommandsFromStart_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("edits");
        QTest::newRow("208") << "TfrmBXdetailTJ" << true;
        QTest::newRow("209") << "TfrmLZdetailTJ" << true;
        QTest::newRow("214") << "TfrmEmpDetailTJ" << false;
    }
    void personnelCommandsFromStart() {
        QFETCH(QString, window);
        QFETCH(bool, edits);
        // The window type is picked by the data row's name, and each is used through the common
        // TStatWindow interface.
        std::unique_ptr<TStatWindow> w;
        if (window == "TfrmBXdetailTJ")
            w = std::make_unique<TfrmBXdetailTJ>();
        else if (window == "TfrmLZdetailTJ")
            w = std::make_unique<TfrmLZdetailTJ>();
        else
            w = std::make_unique<TfrmEmpDetailTJ>();
        w->show();
        QVERIFY(!w->hasResult());
        for (TListWindow::Command c : {TListWindow::Print, TListWindow::Design, TListWindow::Export})
            QVERIFY2(w->action(c)->isEnabled(), qPrintable(w->action(c)->text()));
        // 打印 and 导出 without a result do nothing
        w->action(TListWindow::Print)->trigger();
        w->action(TListWindow::Export)->trigger();
        // No fixture is loaded in this test, so the table is empty. Print and Export without a
        // result must leave no message.
        QVERIFY(db->responder.messages.isEmpty());
        QCOMPARE(w->action(TListWindow::Edit)->isVisible(), edits);
        if (!edits)
            return;
        QVERIFY(w->query()); // nobody listed
        QCOMPARE(w->grid()->rowCount(), 0);
        QVERIFY(w->action(TListWindow::Edit)->isEnabled());
        // The watch rejects any edit dialog so the test cannot hang. opened() reports whether one
        // appeared at all.
        ModalWatch<TEditDialog> watch([](TEditDialog *dlg) { dlg->reject(); });
        w->action(TListWindow::Edit)->trigger();
        QVERIFY(!watch.opened());
        // Both editing windows are expected to show this same text when the list is empty.
        QCOMPARE(db->responder.texts(), QStringList{"没有员工离职记录需要被删除！"});
    }

    // The insurance statement: insured only, by state, prefix names, numbers and remarks anywhere.
    void insuranceFilters_data() {
        QTest::addColumn<QVariantMap>("texts");
        QTest::addColumn<QStringList>("codes");
        // By default only insured employees in service are listed: E1 and E2. E3 is not insured,
        // and E5 has left.
        QTest::newRow("in service") << QVariantMap{} << QStringList{"E1", "E2"};
        QTest::newRow("left") << QVariantMap{{"RadioGroup1", "1"}} << QStringList{"E5"};
        QTest::newRow("all") << QVariantMap{{"RadioGroup1", "2"}} << QStringList{"E1", "E2", "E5"};
        QTest::newRow("name begins with") << QVariantMap{{"edtName", "李"}} << QStringList{"E2"};
        // Names match only by prefix, so "四" inside 李四 finds nobody. The medical number and the
        // remark match anywhere in the text.
        QTest::newRow("name inside: no") << QVariantMap{{"edtName", "四"}} << QStringList{};
        QTest::newRow("medical number inside") << QVariantMap{{"edtYibaoCode", "200"}} << QStringList{"E2"};
        QTest::newRow("remark inside") << QVariantMap{{"edtMemo1", "两个"}} << QStringList{"E2"};
        QTest::newRow("department") << QVariantMap{{"cbbDept", "一车间"}, {"RadioGroup1", "2"}}
                                    << QStringList{"E1", "E5"};
    }
    void insuranceFilters() {
        QFETCH(QVariantMap, texts);
        QFETCH(QStringList, codes);
        fixture();
        QCOMPARE(codesOf(stats::insuranceList(filterValuesOf({}, {}, texts))), codes);
    }

    // Saving through the insurance dialog: numbers and remark trimmed, an unticked date stored as
    // the empty date and shown empty; an end before the start is refused.
    void insuranceDialog() {
        fixture();
        const qint64 id = Db::lookup("select F_ID from t_employee where F_code = 'E2'").value.toLongLong();
        // Giving E2 an insurance start date makes the dialog open with that date ticked.
        QVERIFY(Db::exec("update t_employee set F_bxBeginDate = '2024-01-01' where F_ID = ?", {id}).ok);
        TfrmBXdetailTJ w;
        w.show();
        QVERIFY(w.query());
        // The default rows are E1 and E2, so row 1 is E2.
        w.grid()->setCurrentRow(1);
        whenModal<TDLGempBX>([](TDLGempBX *dlg) {
            QCOMPARE(dlg->edtCode->text(), QString("E2"));
            QVERIFY(dlg->edtCode->isReadOnly());
            QCOMPARE(dlg->edtBeginDate->text(), QString("2024-03-15"));
            QVERIFY(dlg->dtpBXbeginDate->isTicked());
            QVERIFY(!dlg->dtpBXEndDate->isTicked());
            dlg->dtpBXEndDate->setDate(QDate(2023, 12, 31));
            // An end date of 2023-12-31 is earlier than the 2024-01-01 start, so the save is
            // refused. The dialog stays open and shows the message checked after the call.
            dlg->okButton()->click(); // refused: before the start
            QVERIFY(dlg->isVisible());
            dlg->dtpBXEndDate->setDate(QDate(2025, 12, 31));
            // Unticking the start date makes the save store 1900-08-14, which the grid then shows
            // as empty text.
            dlg->dtpBXbeginDate->setTicked(false);
            retype(dlg->edtYangBaoCode, " YL-9 ");
            dlg->edtBXmem->setPlainText("  已补缴 ");
            dlg->okButton()->click();
        });
        w.triggerCommand(TListWindow::Edit);
        QCOMPARE(db->responder.texts(), QStringList{"保险截止日期不能早于保险开始日期！"});
        QCOMPARE(stored(id, "F_bxBeginDate"), QString("1900-08-14"));
        QCOMPARE(stored(id, "F_bxEndDate"), QString("2025-12-31"));
        QCOMPARE(stored(id, "F_yangbaoCode"), QString("YL-9"));
        QCOMPARE(stored(id, "F_bxMem"), QString("已补缴"));
        // Saving the dialog leaves the insured flag as it was.
        QCOMPARE(stored(id, "F_CBflag"), QString("是"));
        QCOMPARE(w.grid()->currentValue("F_code").toString(), QString("E2"));
        QCOMPARE(w.grid()->cellText(1, w.grid()->columnOf("F_bxBeginDate")), QString());

        // all states: the employee who has left in red
        w.rbAll->setChecked(true);
        QVERIFY(w.query());
        QCOMPARE(gridCodes(w.grid()), QStringList({"E1", "E2", "E5"}));
        QCOMPARE(w.grid()
                     ->gridModel()
                     ->data(w.grid()->gridModel()->index(2, 0), Qt::ForegroundRole)
                     .value<QColor>(),
                 QColor(Qt::red));
        shot(&w, "TfrmBXdetailTJ");
        QString error;
        const QString html = renderReport(
            reportTemplatePath("frBXdetailTJ"), ReportDataSet::fromModel(*w.grid()->gridModel()),
            [&w](const QString &n) { return w.reportValue(n); }, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(html.contains("YL-9") && html.contains("孙七"));
        reportShot(html, "frBXdetailTJ");
    }

    // Another workstation's change of the insurance data since the dialog read it refuses the
    // save (reading the other version on request); a change of other columns does not.
    void insuranceSaveAfterAnotherWorkstation() {
        fixture();
        const qint64 id = Db::lookup("select F_ID from t_employee where F_code = 'E1'").value.toLongLong();
        TfrmBXdetailTJ w;
        w.show();
        QVERIFY(w.query());
        QString reread;
        whenModal<TDLGempBX>([id, &reread](TDLGempBX *dlg) {
            retype(dlg->edtYibaoCode, "YB-1");
            // Changing F_bxMem behind the open dialog makes the first OK fail with a "保存失败！"
            // message. The dialog then holds the other workstation's remark, which is collected as
            // reread.
            QVERIFY(Db::exec("update t_employee set F_bxMem = '别处改过' where F_ID = ?", {id}).ok);
            dlg->okButton()->click();
            reread = dlg->edtBXmem->toPlainText();
            // F_mem1 is not among the insurance columns, so changing it does not block the second
            // save.
            QVERIFY(Db::exec("update t_employee set F_mem1 = '简历' where F_ID = ?", {id}).ok);
            retype(dlg->edtYibaoCode, "YB-2");
            dlg->okButton()->click();
        });
        w.triggerCommand(TListWindow::Edit);
        QCOMPARE(db->responder.messages.size(), 1);
        QVERIFY(db->responder.messages.first().text.startsWith("保存失败！"));
        QCOMPARE(reread, QString("别处改过"));
        QCOMPARE(stored(id, "F_yibaoCode"), QString("YB-2"));
        QCOMPARE(stored(id, "F_bxMem"), QString("别处改过"));
        QCOMPARE(stored(id, "F_mem1"), QString("简历"));
    }

    // The resignation dialog: a leaving date before the hire date is refused and nothing is
    // written; a good one is stored with the type as typed and the texts trimmed.
    void resignationDialog() {
        fixture();
        const qint64 id = Db::lookup("select F_ID from t_employee where F_code = 'E6'").value.toLongLong();
        TfrmLZdetailTJ w;
        w.show();
        QVERIFY(w.query());
        // Only employees who have left are listed: E5 and E6.
        QCOMPARE(gridCodes(w.grid()), QStringList({"E5", "E6"}));
        w.grid()->setCurrentRow(1);
        whenModal<TDLGempLZ>([](TDLGempLZ *dlg) {
            QCOMPARE(dlg->cbbLZtype->currentText(), QString("退休"));
            // E6 was hired on 2024-03-31, so a leaving date of 03-30 is refused and the dialog
            // stays open.
            dlg->dtpLZdate->setDate(QDate(2024, 3, 30)); // hired 2024-03-31
            dlg->okButton()->click();
            QVERIFY(dlg->isVisible());
            dlg->dtpLZdate->setDate(QDate(2024, 3, 31));
            dlg->cbbLZtype->setEditText("合同期满");
            dlg->edtLZmem->setPlainText(" 回老家 ");
            retype(dlg->edtDAcode, " DA-6 ");
            // a save that fails half-way writes nothing and keeps the dialog open
            QVERIFY(failWhen("lz_fail", "before update of F_DAcode", "t_employee", "", "refused"));
            dlg->okButton()->click();
            QVERIFY(dlg->isVisible());
            QVERIFY(stopFailing("lz_fail", "t_employee"));
            dlg->okButton()->click();
        });
        w.triggerCommand(TListWindow::Edit);
        QCOMPARE(db->responder.texts(),
                 QStringList({"离职日期不能早于录用日期（2024-03-31）！", "保存失败，请检测数据库连接！"}));
        QCOMPARE(stored(id, "F_LZdate"), QString("2024-03-31"));
        QCOMPARE(stored(id, "F_LZtype"), QString("合同期满"));
        QCOMPARE(stored(id, "F_LZmem"), QString("回老家"));
        QCOMPARE(stored(id, "F_DAcode"), QString("DA-6"));
        // F_useFlag stays 1 after the edit.
        QCOMPARE(stored(id, "F_useFlag"), QString("1"));

        // filters: type begins with, archive number inside, period on the leaving date
        qobject_cast<QComboBox *>(w.filterControl("cbbLZtype"))->setEditText("辞");
        QVERIFY(w.query());
        QCOMPARE(gridCodes(w.grid()), QStringList{"E5"});
        qobject_cast<QComboBox *>(w.filterControl("cbbLZtype"))->setEditText("");
        // The archive number matches anywhere in the text, so "A-6" finds E6's "DA-6".
        qobject_cast<QLineEdit *>(w.filterControl("edtDAcode"))->setText("A-6");
        QVERIFY(w.query());
        QCOMPARE(gridCodes(w.grid()), QStringList{"E6"});
        shot(&w, "TfrmLZdetailTJ");
        QString error;
        const QString html = renderReport(
            reportTemplatePath("frLZdetailTj"), ReportDataSet::fromModel(*w.grid()->gridModel()),
            [&w](const QString &n) { return w.reportValue(n); }, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY2(html.contains("周八") && html.contains("合同期满") && html.contains("回老家"),
                 qPrintable(html.left(300)));
        reportShot(html, "frLZdetailTj");
    }

    // 导出员工档案号 opens the card-number export over the listed employees' names and mobiles.
    void exportFromResignation() {
        fixture();
        QTemporaryDir folder;
        // The export writes into the temporary folder, and the folder setting is cleared again
        // after the trigger.
        gzcode::setExportFolder(folder.path());
        TfrmLZdetailTJ w;
        w.show();
        // The name filter "孙" leaves only E5.
        qobject_cast<QLineEdit *>(w.filterControl("edtName"))->setText("孙");
        QVERIFY(w.query());
        QString caption;
        whenModal<TfrmExportGZcode>([&caption](TfrmExportGZcode *dlg) {
            caption = dlg->windowTitle();
            retype(dlg->edtFileName, "离职卡号");
            QVERIFY(dlg->exportFile());
            dlg->btnClose->click();
        });
        w.actExportCode->trigger();
        gzcode::setExportFolder(QString());
        QCOMPARE(caption, QString("导出离职员工的档案卡号"));
        QFile f(QDir(folder.path()).filePath("离职卡号.txt"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The expected file is a UTF-8 byte order mark followed by the name, four spaces, the
        // mobile number and CRLF.
        QCOMPARE(f.readAll(), QByteArray("\xEF\xBB\xBF") + QString("孙七    13900000005\r\n").toUtf8());
        // The export passed exactly one URL to the captured opener.
        QCOMPARE(opened.size(), 1);
    }

    // The archive statistics: 离职否 on the yes/no column, sex 女, code lists; both templates.
    void empDetail_data() {
        QTest::addColumn<QVariantMap>("texts");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("all") << QVariantMap{} << QStringList{"E1", "E2", "E3", "E4", "E5", "E6"};
        // 是 lists E5 and E6, the two with F_useFlag 1, and 否 lists the rest.
        QTest::newRow("left") << QVariantMap{{"cbbLZflag", "是"}} << QStringList{"E5", "E6"};
        QTest::newRow("in service") << QVariantMap{{"cbbLZflag", "否"}}
                                    << QStringList{"E1", "E2", "E3", "E4"};
        QTest::newRow("female") << QVariantMap{{"cbbSex", "女"}} << QStringList{"E2", "E3", "E5"};
        // The degree matches anywhere in the text, so "本" finds 本科. Together with the insured
        // filter this leaves E1 and E2, while E5 is insured but has 硕士.
        QTest::newRow("degree inside, insured")
            << QVariantMap{{"cbbXueLi", "本"}, {"cbbCBflag", "是"}} << QStringList{"E1", "E2"};
    }
    void empDetail() {
        QFETCH(QVariantMap, texts);
        QFETCH(QStringList, codes);
        fixture();
        QCOMPARE(codesOf(stats::empDetailList(filterValuesOf({}, {}, texts))), codes);
    }

    void empDetailWindow() {
        fixture();
        TfrmEmpDetailTJ w;
        w.show();
        // The grid stays closed until a query is run.
        QVERIFY(!w.grid()->isOpen());
        w.period->setPeriod(QDate(2024, 3, 1), QDate(2024, 3, 31), true);
        w.cbbLZflag->setCurrentText("否");
        // Among the March hires E1, E2 and E6, the 否 filter drops E6, who has left.
        QVERIFY(w.query());
        QCOMPARE(gridCodes(w.grid()), QStringList({"E1", "E2"}));
        // The print menu holds one entry per template.
        QCOMPARE(w.action(TListWindow::Print)->menu()->actions().size(), 2);
        // the code-list boxes read their list when entered
        auto *minzu = qobject_cast<QComboBox *>(w.filterControl("cbbMinzu"));
        // Giving the box focus makes it load its list, and processEvents lets that loading run
        // before the checks.
        minzu->setFocus();
        QApplication::processEvents();
        QVERIFY(minzu->findText("汉族") >= 0);
        // The box holds 汉族 but not 普工, so it loaded only its own list.
        QVERIFY(minzu->findText("普工") < 0);
        shot(&w, "TfrmEmpDetailTJ");
        for (const QString &t : TfrmEmpDetailTJ::reportTemplates()) {
            QString error;
            const QString html = renderReport(
                reportTemplatePath(t), ReportDataSet::fromModel(*w.grid()->gridModel()),
                [&w](const QString &n) { return w.reportValue(n); }, &error);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            // Each template must show a listed name and the period start formatted as 2024年03月01日.
            QVERIFY2(html.contains("李四") && html.contains("2024年03月01日"), qPrintable(t));
            reportShot(html, t);
        }
    }

    // The chart's categories: counts per value, those who have left only when asked, a blank
    // value its own category, the period on the hire date (open bounds count the empty date).
    void chartData_data() {
        QTest::addColumn<int>("stat");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("left");
        QTest::addColumn<QStringList>("slices");
        // Without those who have left, the count is E1 and E4 男, E2 and E3 女. E4 has no hire date
        // and is still counted because both bounds are open.
        QTest::newRow("sex, all dates") << 3 << ""
                                        << "" << false << QStringList{"女:2", "男:2"};
        QTest::newRow("sex with left") << 3 << ""
                                       << "" << true << QStringList{"女:3", "男:3"};
        QTest::newRow("sex in March") << 3 << "2024-03-01"
                                      << "2024-03-31" << false << QStringList{"女:1", "男:1"};
        // The March hires are E1 and E2 with 本科, and E6 (who has left) with a blank degree, which
        // gives "本科:2" and ":1".
        QTest::newRow("degree with left, March") << 4 << "2024-03-01"
                                                 << "2024-03-31" << true << QStringList{"本科:2", ":1"};
        QTest::newRow("nobody hired") << 1 << "2020-01-01"
                                      << "2020-12-31" << true << QStringList{};
    }
    void chartData() {
        QFETCH(int, stat);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, left);
        QFETCH(QStringList, slices);
        fixture();
        QList<stats::ChartSlice> found;
        // An empty text leaves that bound unset, which means the bound is open.
        std::optional<QDate> f, t;
        if (!from.isEmpty())
            f = QDate::fromString(from, Qt::ISODate);
        if (!to.isEmpty())
            t = QDate::fromString(to, Qt::ISODate);
        // The chartStats entry is picked by index: 3 groups by sex, 4 by degree, and 1 by
        // department (as chartOfManyCategories shows).
        QVERIFY(stats::chartSlices(stats::chartStats().at(stat), f, t, left, &found));
        QStringList got;
        for (const stats::ChartSlice &s : found)
            got << QStringLiteral("%1:%2").arg(s.name).arg(s.count);
        QCOMPARE(got, slices);
    }

    void sliceLabels() {
        // 3 of 8 gives 37.5%. A blank name is labelled 未填写, and shares have one decimal, so 1 of 3
        // gives 33.3%.
        QCOMPARE(stats::sliceLabel({"本科", 3}, 8), QString("本科 3人 (37.5%)"));
        QCOMPARE(stats::sliceLabel({"", 1}, 3), QString("未填写 1人 (33.3%)"));
        QCOMPARE(stats::sliceLabel({"男", 2}, 2), QString("男 2人 (100.0%)"));
    }

    // The chart window: one labelled slice per category, the total in the status bar, PNG and
    // PDF exports; over no employees a message instead of a chart, and nothing exported.
    void chartWindow() {
        fixture();
        TfrmCltStatCx w;
        w.resize(900, 600);
        w.show();
        // With false the period stays off, so every hire date counts: 2 女 and 2 男 in service,
        // 50.0% each, and 6 in all once those who have left are included.
        w.period->setPeriod(QDate(2024, 1, 1), QDate(2024, 12, 31), false);
        w.ListBox1->setCurrentRow(3);
        QCOMPARE(w.series->count(), 2);
        QCOMPARE(w.series->slices().at(0)->label(), QString("女 2人 (50.0%)"));
        QCOMPARE(w.chart->title(), QString("性别/员工统计分析直方图"));
        QCOMPARE(w.lblTotal->text(), QString("员工总数：4"));
        // The grid footer carries the same total as the status label.
        QCOMPARE(w.grid->footerText(1), QString("4"));
        w.CheckBox1->setChecked(true);
        QCOMPARE(w.lblTotal->text(), QString("员工总数：6"));
        shot(&w, "TfrmCltStatCx");

        QTemporaryDir dir;
        const QString png = QDir(dir.path()).filePath("chart.png");
        const QString pdf = QDir(dir.path()).filePath("chart.pdf");
        QVERIFY(w.exportChart(png));
        QVERIFY(!QImage(png).isNull());
        db->responder.fileNames.enqueue(QDir(dir.path()).filePath("图表"));
        // The queued answers give the save dialog the name 图表 and filter index 2. The file found
        // is 图表.pdf, and it is checked for the PDF header.
        db->responder.filterIndexes.enqueue(2);
        w.exportChartAs();
        QFile f(QDir(dir.path()).filePath("图表.pdf"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.read(5) == "%PDF-");
        QVERIFY(db->responder.messages.isEmpty());

        // 打印 previews the chart on its tab, the list on the other
        bool chartPreview = false;
        // The flag records that a print preview was shown, and the dialog is then rejected.
        whenModal<QPrintPreviewDialog>([](QPrintPreviewDialog *p) { p->reject(); }, &chartPreview);
        w.printChart();
        QVERIFY(chartPreview);
        bool listPreview = false;
        setGridPreviewRunner([&listPreview](QPrintPreviewDialog *) { listPreview = true; });
        // On the list tab, printing goes through the grid preview runner instead of the chart
        // preview.
        w.PageControl1->setCurrentIndex(1);
        w.printChart();
        setGridPreviewRunner({});
        QVERIFY(listPreview);
        w.PageControl1->setCurrentIndex(0);

        // Nobody was hired in 2020, so there is no slice, the no-data label is shown, and the
        // export writes no file and shows one message.
        w.period->setPeriod(QDate(2020, 1, 1), QDate(2020, 12, 31), true);
        QCOMPARE(w.series->count(), 0);
        QVERIFY(w.lblNoData->isVisible());
        QVERIFY(!w.exportChart(pdf));
        QVERIFY(!QFile::exists(pdf));
        QCOMPARE(db->responder.texts(), QStringList{"所选范围内没有员工，没有可导出的图表。"});
    }

    // Many categories: too many for labels beside the slices, so the legend names every one of
    // them with its count and share; a few categories are labelled beside their slices.
    void chartOfManyCategories_data() {
        QTest::addColumn<int>("departments");
        QTest::addColumn<bool>("sliceLabels");
        QTest::addColumn<bool>("legend");
        // 12 categories still get labels beside their slices and no legend. 15 get the legend
        // instead of slice labels.
        QTest::newRow("12 departments") << 12 << true << false;
        QTest::newRow("15 departments") << 15 << false << true;
    }
    void chartOfManyCategories() {
        QFETCH(int, departments);
        QFETCH(bool, sliceLabels);
        QFETCH(bool, legend);
        for (int i = 1; i <= departments; ++i)
            QVERIFY(employee(QString("D%1").arg(i), QString("员工%1").arg(i),
                             {{"F_dept", QString("车间%1").arg(i, 2, 10, QChar('0'))},
                              {"F_beginDate", "2024-03-01"}}) > 0);
        TfrmCltStatCx w;
        w.resize(900, 600);
        w.show();
        w.period->setPeriod(QDate(2024, 1, 1), QDate(2024, 12, 31), false);
        // Row 1 is the department statistic.
        w.ListBox1->setCurrentRow(1);
        QCOMPARE(w.series->count(), departments);
        const QPieSlice *first = w.series->slices().at(0);
        QCOMPARE(first->label(), QString("车间01 1人 (%1%)").arg(100.0 / departments, 0, 'f', 1));
        for (const QPieSlice *s : w.series->slices())
            QCOMPARE(s->isLabelVisible(), sliceLabels);
        QCOMPARE(w.chart->legend()->isVisible(), legend);
        shot(&w, QString("TfrmCltStatCx-%1").arg(departments));
    }
};

REGISTER_TEST(TestPersonStats)
#include "tst_personstats.moc"
