#include "core/datetickedit.h"
#include "core/dbgridmodel.h"
#include "core/emptydate.h"
#include "core/report.h"
#include "support/testregistry.h"

#include <QTest>

class TestEmptyDate : public QObject {
    Q_OBJECT
private slots:
    // One stored text as each user of the rule sees it: the date it reads as, whether it is the
    // empty date, the tick of a date box, the text a report and a grid show.
    void storedText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("empty");  // an empty date (blank in grids, exports, reports)
        QTest::addColumn<QDate>("date");  // the date it reads as (null: no date)
        QTest::addColumn<bool>("ticked"); // a date box showing it
        QTest::newRow("the empty date") << "1900-08-14" << true << QDate() << false;
        QTest::newRow("the day before the first real date") << "1901-08-13" << true << QDate() << false;
        QTest::newRow("the first real date") << "1901-08-14" << false << QDate(1901, 8, 14) << true;
        QTest::newRow("an ordinary date") << "2024-02-29" << false << QDate(2024, 2, 29) << true;
        QTest::newRow("empty timestamp") << "1900-08-14 00:00:00" << true << QDate() << false;
        QTest::newRow("timestamp") << "2024-05-06 08:30:00" << false << QDate(2024, 5, 6) << true;
        QTest::newRow("garbage") << "garbage" << false << QDate() << false;
        QTest::newRow("no such day") << "2024-13-01" << false << QDate() << false;
        QTest::newRow("blank") << "" << false << QDate() << false;
    }
    void storedText() {
        QFETCH(QString, text);
        QFETCH(bool, empty);
        QFETCH(QDate, date);
        QFETCH(bool, ticked);
        QCOMPARE(EmptyDate::isEmptyText(text), empty);
        QCOMPARE(EmptyDate::isEmptyValue(QVariant(text)), empty);
        QCOMPARE(EmptyDate::fromStored(text), date);
        QCOMPARE(EmptyDate::shown(text), empty ? QString() : text);
        QCOMPARE(reportValueText(QVariant(text)), empty ? QString() : text);
        QCOMPARE(DBGridModel::isEmptyDate(QVariant(text)), empty);
        TDateTickEdit box;
        box.setDate(EmptyDate::fromStored(text));
        QCOMPARE(box.isTicked(), ticked);
        QCOMPARE(box.date(), date);
        if (!ticked)
            QCOMPARE(box.shownDate(), QDate::currentDate());
    }

    // The text stored for a date.
    void toStored_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("stored");
        QTest::newRow("no date") << QDate() << "1900-08-14";
        QTest::newRow("the empty date") << QDate(1900, 8, 14) << "1900-08-14";
        QTest::newRow("before the first real date") << QDate(1901, 8, 13) << "1900-08-14";
        QTest::newRow("the first real date") << QDate(1901, 8, 14) << "1901-08-14";
        QTest::newRow("ordinary") << QDate(2030, 1, 31) << "2030-01-31";
    }
    void toStored() {
        QFETCH(QDate, date);
        QFETCH(QString, stored);
        QCOMPARE(EmptyDate::toStored(date), stored);
        QCOMPARE(EmptyDate::isEmpty(date), stored == QLatin1String("1900-08-14"));
    }

    // Dates and timestamps as values (not text) follow the same rule.
    void dateValues_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("empty");
        QTest::newRow("empty date") << QVariant(QDate(1900, 8, 14)) << true;
        QTest::newRow("real date") << QVariant(QDate(1901, 8, 14)) << false;
        QTest::newRow("empty timestamp") << QVariant(QDateTime(QDate(1901, 8, 13), QTime(23, 59))) << true;
        QTest::newRow("real timestamp") << QVariant(QDateTime(QDate(1901, 8, 14), QTime(0, 0))) << false;
        QTest::newRow("no value") << QVariant() << false;
        QTest::newRow("a number") << QVariant(19000814) << false;
    }
    void dateValues() {
        QFETCH(QVariant, value);
        QFETCH(bool, empty);
        QCOMPARE(EmptyDate::isEmptyValue(value), empty);
        if (value.isValid() && value.typeId() != QMetaType::Int)
            QCOMPARE(reportValueText(value).isEmpty(), empty);
    }
};

REGISTER_TEST(TestEmptyDate)
#include "tst_emptydate.moc"
