#include "core/datetickedit.h"
#include "listfixtures.h"
#include "support/testdb.h"
#include "support/testregistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

// Dates are typed as a clerk types them; dialogs open where they can be seen.
class TestDateTyping : public QObject {
    Q_OBJECT
private slots:
    // Typed over the date an unticked box shows, from the year on: digits alone or with
    // separators give the date and tick the box, whether the year was selected (entered with
    // Tab) or the cursor only stands in it (a click).
    void typing_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("cursor"); // where a click left the cursor; -1: the year selected
        QTest::addColumn<QDate>("date");
        QTest::newRow("digits") << "20240315" << -1 << QDate(2024, 3, 15);
        QTest::newRow("dashes") << "2024-03-15" << -1 << QDate(2024, 3, 15);
        QTest::newRow("slashes") << "2024/03/15" << -1 << QDate(2024, 3, 15);
        QTest::newRow("dots") << "1999.12.31" << -1 << QDate(1999, 12, 31);
        QTest::newRow("digits of another century") << "19700101" << -1 << QDate(1970, 1, 1);
        QTest::newRow("clicked after the year") << "19900512" << 4 << QDate(1990, 5, 12);
        QTest::newRow("clicked inside the year") << "2024-3-5" << 2 << QDate(2024, 3, 5);
    }
    void typing() {
        QFETCH(QString, typed);
        QFETCH(int, cursor);
        QFETCH(QDate, date);
        TDateTickEdit box;
        box.setDate(QDate());
        box.show();
        QApplication::setActiveWindow(&box);
        QVERIFY(!box.isTicked());
        box.setFocus();
        QCOMPARE(box.focusProxy(), box.dateEdit());
        if (cursor < 0) {
            box.dateEdit()->setSelectedSection(QDateTimeEdit::YearSection);
        } else {
            auto *text = box.dateEdit()->findChild<QLineEdit *>();
            QVERIFY(text);
            text->deselect();
            text->setCursorPosition(cursor);
        }
        QTest::keyClicks(box.dateEdit(), typed);
        QVERIFY(box.isTicked());
        QCOMPARE(box.date(), date);
    }

    // A dialog larger than the screen or placed beyond its edge is brought inside it; an edit
    // dialog opens inside the screen with the focus in its first field.
    void dialogsOpenInsideTheScreen_data() {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QSize>("size");
        QTest::newRow("beyond the top left") << QPoint(-400, -300) << QSize(300, 200);
        QTest::newRow("beyond the bottom right") << QPoint(5000, 4000) << QSize(300, 200);
        QTest::newRow("larger than the screen") << QPoint(0, 0) << QSize(6000, 5000);
    }
    void dialogsOpenInsideTheScreen() {
        QFETCH(QPoint, at);
        QFETCH(QSize, size);
        TestDb db;
        QVERIFY(db.ok());
        CodeEditDialog d;
        d.setAddMode();
        d.resize(size);
        d.move(at);
        d.show();
        const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(avail.contains(d.frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                   .arg(d.frameGeometry().x())
                                                                   .arg(d.frameGeometry().y())
                                                                   .arg(d.frameGeometry().width())
                                                                   .arg(d.frameGeometry().height())));
        QCOMPARE(d.focusWidget(), d.name);
    }
};

REGISTER_TEST(TestDateTyping)
#include "tst_datetickedit.moc"
