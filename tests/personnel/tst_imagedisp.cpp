/*
 * Tests for the picture viewer form, which drive TfrmImageDisp through its named commands, key
 * presses and direct calls. They check the zoom percent and panel geometry, the frameless view,
 * writing the picture in other formats, load failures and what ChoosePicture returns. Tests that
 * involve dialogs use TestDb, whose responder is fed queued file names and filter indexes and
 * records every message shown. Every picture comes from pattern(), whose known colour quadrants
 * let a written file be checked pixel by pixel.
 */
#include "personnel/photoviewer.h"
#include "support/files.h"
#include "support/modal.h"
#include "support/testdb.h"
#include "support/testregistry.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <unistd.h>

namespace {

// Builds a picture with red top-left, blue top-right, green bottom-left and white bottom-right
// quadrants. The right and bottom blocks take w - w/2 and h - h/2 so that odd sizes are fully
// covered: for 41x31 the red block is 20x15, and the blue block starts at x 20 and is 21 wide.
QImage pattern(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.fillRect(0, 0, w / 2, h / 2, Qt::red);
    p.fillRect(w / 2, 0, w - w / 2, h / 2, Qt::blue);
    p.fillRect(0, h / 2, w / 2, h - h / 2, Qt::green);
    return img;
}

} // namespace

// Each slot builds its own form, so no zoom or path state carries from one test to the next.
class TestImageDisp : public QObject {
    Q_OBJECT
private slots:
    // Each row presses 放大 or 缩小 a number of times on a 640x480 picture. The expected panel is the
    // picture size times the percent: 150% gives 960x720 and 5% gives 32x24. The rows one press
    // past each end check that the step stays there and that the matching action is disabled.
    void zoomSteps_data() {
        QTest::addColumn<int>("presses"); // positive: 放大, negative: 缩小
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QSize>("panel");
        QTest::addColumn<bool>("inEnabled");
        QTest::addColumn<bool>("outEnabled");
        QTest::newRow("natural") << 0 << "100%" << QSize(640, 480) << true << true;
        QTest::newRow("one in") << 1 << "150%" << QSize(960, 720) << true << true;
        QTest::newRow("six in reach the top") << 6 << "1000%" << QSize(6400, 4800) << false << true;
        QTest::newRow("seven in stay at the top") << 7 << "1000%" << QSize(6400, 4800) << false << true;
        QTest::newRow("one out") << -1 << "70%" << QSize(448, 336) << true << true;
        QTest::newRow("three out") << -3 << "30%" << QSize(192, 144) << true << true;
        QTest::newRow("eight out reach the bottom") << -8 << "5%" << QSize(32, 24) << true << false;
        QTest::newRow("nine out stay at the bottom") << -9 << "5%" << QSize(32, 24) << true << false;
    }
    void zoomSteps() {
        QFETCH(int, presses);
        QFETCH(QString, percent);
        QFETCH(QSize, panel);
        QFETCH(bool, inEnabled);
        QFETCH(bool, outEnabled);
        TfrmImageDisp w;
        w.setPicture(pattern(640, 480));
        w.show();
        QAction *in = w.command(QStringLiteral("放大"));
        QAction *out = w.command(QStringLiteral("缩小"));
        for (int i = 0; i < qAbs(presses); ++i)
            (presses > 0 ? in : out)->trigger();
        QCOMPARE(w.statusPanel(3)->text(), percent);
        QCOMPARE(w.panelSize(), panel);
        QCOMPARE(in->isEnabled(), inEnabled);
        QCOMPARE(out->isEnabled(), outEnabled);
        // The size panel keeps showing the picture's own size at every zoom.
        QCOMPARE(w.statusPanel(2)->text(), QStringLiteral("640x480"));
        // 原始尺寸 always returns to natural size with both directions open
        w.command(QStringLiteral("原始尺寸"))->trigger();
        // Step 9 is the natural size, the ninth entry (1.0) in factorTable.
        QCOMPARE(w.zoomStep(), 9);
        QCOMPARE(w.statusPanel(3)->text(), QStringLiteral("100%"));
        QVERIFY(in->isEnabled() && out->isEnabled());
    }

    void factorTable() {
        // There are fifteen steps, numbered from 1, so imageZoomFactor(step) must equal
        // expected[step - 1].
        const double expected[] = {0.05, 0.07, 0.1, 0.15, 0.2, 0.3, 0.5, 0.7,
                                   1.0,  1.5,  2.0, 3.0,  5.0, 7.0, 10.0};
        for (int step = 1; step <= 15; ++step)
            QCOMPARE(imageZoomFactor(step), expected[step - 1]);
        // At step 2 (0.07), 33 and 7 scale to 2.31 and 0.49, which come out as 2 and 0, so a
        // scaled side may reach zero.
        QCOMPARE(imageZoomedSize(QSize(33, 7), 2), QSize(2, 0)); // 2.31 → 2, 0.49 → 0
    }

    void smallPictureIsCentred() {
        TfrmImageDisp w;
        w.setPicture(pattern(640, 480));
        w.show();
        // Eight zoomOut calls from step 9 land on step 1, which is 5%, and give a 32x24 panel.
        for (int i = 0; i < 8; ++i)
            w.zoomOut();
        const QSize area = w.scrollArea()->viewport()->size();
        QCOMPARE(w.panelSize(), QSize(32, 24));
        // A panel smaller than the viewport sits at half the spare room on each axis.
        QCOMPARE(w.panelPos(), QPoint((area.width() - 32) / 2, (area.height() - 24) / 2));
        w.naturalSize();
        w.zoomIn();
        w.zoomIn(); // 1280 x 960, larger than the area: top left
        QCOMPARE(w.panelPos(), QPoint(0, 0));
        // Centring is worked out per axis and stops at zero. Across, (100 - 40) / 2 = 30; down,
        // the 80 is larger than the 50, which gives 0 rather than -15.
        QCOMPARE(imageCentredOffset(QSize(100, 50), QSize(40, 80)), QPoint(30, 0));
    }

    void keysShowNaturalSize() {
        TfrmImageDisp w;
        w.setPicture(pattern(64, 48));
        w.show();
        // Key clicks go to the active window, so the form is activated before any key is sent.
        QApplication::setActiveWindow(&w);
        // Each of these keys must bring a zoomed-in picture back to step 9.
        for (Qt::Key key : {Qt::Key_Space, Qt::Key_Backspace, Qt::Key_Slash}) {
            w.zoomIn();
            QTest::keyClick(&w, key);
            QCOMPARE(w.zoomStep(), 9);
        }
        QTest::keyClick(&w, Qt::Key_Escape); // outside the frameless view Esc does nothing
        QVERIFY(w.isVisible());
    }

    void framelessView() {
        TfrmImageDisp w;
        w.setPicture(pattern(64, 48));
        w.show();
        QApplication::setActiveWindow(&w);
        w.zoomIn();
        // Entering the frameless view also resets the zoom to step 9, hides the toolbar and moves
        // the scroll area to (-2, -2).
        w.command(QStringLiteral("全屏"))->trigger();
        QVERIFY(w.isFrameless());
        QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(!w.toolBar()->isVisible());
        QCOMPARE(w.zoomStep(), 9);
        QCOMPARE(w.scrollArea()->pos(), QPoint(-2, -2));
        // The form is activated again because changing the window flags hides and re-shows the
        // window in Qt.
        QApplication::setActiveWindow(&w);
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(!w.isFrameless());
        QVERIFY(w.isVisible());
        QVERIFY(!(w.windowFlags() & Qt::FramelessWindowHint));
        QVERIFY(w.toolBar()->isVisible());
    }

    // Filter indexes 1, 2 and 3 choose jpeg, gif and bmp. The dialog answers with copy.png, and
    // the written name takes the filter's extension instead.
    void writePictureConverts_data() {
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("jpeg") << 1 << "copy.jpg" << QByteArray("jpeg");
        QTest::newRow("gif") << 2 << "copy.gif" << QByteArray("gif");
        QTest::newRow("bmp") << 3 << "copy.bmp" << QByteArray("bmp");
    }
    void writePictureConverts() {
        QFETCH(int, filter);
        QFETCH(QString, written);
        QFETCH(QByteArray, format);
        TestDb db;
        QVERIFY(db.ok());
        TfrmImageDisp w;
        w.setPicture(pattern(41, 31));
        w.setCurrentPath("/somewhere/face.png");
        db.responder.fileNames.enqueue(QDir(db.dir()).filePath("copy.png"));
        db.responder.filterIndexes.enqueue(filter);
        w.command(QStringLiteral("输出"))->trigger();
        // A successful write shows no message at all.
        QCOMPARE(db.responder.texts(), QStringList());
        const QString path = QDir(db.dir()).filePath(written);
        QVERIFY(QFile::exists(path));
        // Only the renamed file exists; the .png name the dialog returned is never written.
        QVERIFY(!QFile::exists(QDir(db.dir()).filePath("copy.png")));
        QImageReader reader(path);
        QCOMPARE(reader.format(), format);
        const QImage back = reader.read();
        QCOMPARE(back.size(), QSize(41, 31));
        // The sample points fall inside the red, green and white quadrants of the 41x31 pattern.
        // The loose thresholds allow for jpeg being lossy.
        const QRgb red = back.pixel(3, 3), green = back.pixel(3, 28), white = back.pixel(38, 28);
        QVERIFY(qRed(red) > 200 && qGreen(red) < 60);
        QVERIFY(qGreen(green) > 100 && qRed(green) < 60);
        QVERIFY(qRed(white) > 200 && qGreen(white) > 200 && qBlue(white) > 200);
        if (filter != 1) // lossless formats give the colours back exactly
            QCOMPARE(back.pixel(3, 3), qRgb(255, 0, 0));
        // Writing a copy leaves the form's current path unchanged.
        QCOMPARE(w.currentPath(), QStringLiteral("/somewhere/face.png"));
    }

    void gifKeepsManyColours() {
        // more than 256 colours: a palette is chosen, the picture stays readable at its size
        QImage img(300, 20, QImage::Format_RGB32);
        for (int x = 0; x < 300; ++x)
            for (int y = 0; y < 20; ++y)
                img.setPixel(x, y, qRgb(x % 256, (x * 7) % 256, y * 10));
        QTemporaryDir dir;
        QString written;
        // Filter index 2 is gif. writePicture appends the extension and reports the final path
        // through written.
        QVERIFY(writePicture(img, dir.filePath("many"), 2, &written));
        QCOMPARE(written, dir.filePath("many.gif"));
        QImage back(written);
        QCOMPARE(back.size(), img.size());
    }

    void unwritableTargetSaysSo() {
        TestDb db;
        QVERIFY(db.ok());
        TfrmImageDisp w;
        w.setPicture(pattern(10, 10));
        // The folder does not exist, so the write fails and exactly one kind-3 message naming the
        // path appears.
        const QString target = QDir(db.dir()).filePath("no/such/folder/out.bmp");
        db.responder.fileNames.enqueue(target);
        db.responder.filterIndexes.enqueue(3);
        w.cmdOutput();
        QCOMPARE(db.responder.messages.size(), 1);
        QCOMPARE(db.responder.messages.first().kind, 3);
        QVERIFY(db.responder.messages.first().text.contains(target));
        QVERIFY(!QFile::exists(target));
        // nothing to write: said, no dialog
        db.responder.clear();
        // After cmdClear the form has no picture, so cmdOutput only reports that.
        w.cmdClear();
        w.cmdOutput();
        QCOMPARE(db.responder.texts(), QStringList{QStringLiteral("当前没有图片可以输出！")});
    }

    void unreadableFileKeepsPicture() {
        TestDb db;
        QVERIFY(db.ok());
        const QString bad = QDir(db.dir()).filePath("bad.gif");
        // The file starts with the GIF signature but holds no image data after it, so loading
        // fails.
        QVERIFY(writeFile(bad, "GIF89a but broken"));
        TfrmImageDisp w;
        w.setPicture(pattern(20, 10));
        db.responder.fileNames.enqueue(bad);
        w.command(QStringLiteral("载入"))->trigger();
        // The error text puts the path between two fixed strings and uses \r as its line break.
        QCOMPARE(
            db.responder.texts(),
            QStringList{QStringLiteral("读取文件：") + bad +
                        QStringLiteral("时发生错误！\r该文件不是标准格式的文件，或者该文件已经被损坏！")});
        QCOMPARE(db.responder.messages.first().kind, 3);
        // The picture shown before the failed load is kept.
        QCOMPARE(w.picture().size(), QSize(20, 10));
        QCOMPARE(w.currentPath(), bad); // the path already names the chosen file
    }

    // commands is a comma-separated list of command names, triggered in order on the form that
    // ChoosePicture shows. result names the path that ChoosePicture should return.
    void choosePictureResult_data() {
        QTest::addColumn<QString>("commands");
        QTest::addColumn<QString>("result"); // "given", "loaded" or "empty"
        QTest::newRow("save unchanged") << "保存"
                                        << "given";
        QTest::newRow("cancel after load") << "载入,取消"
                                           << "given";
        QTest::newRow("save after load") << "载入,保存"
                                         << "loaded";
        QTest::newRow("clear then save") << "清空,保存"
                                         << "empty";
    }
    void choosePictureResult() {
        QFETCH(QString, commands);
        QFETCH(QString, result);
        TestDb db;
        QVERIFY(db.ok());
        const QString given = QDir(db.dir()).filePath("given.bmp");
        const QString other = QDir(db.dir()).filePath("other.gif");
        QVERIFY(pattern(30, 20).save(given, "BMP"));
        QFile f(other);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(writeGif(pattern(50, 40), &f));
        f.close();
        // This name answers 载入; rows that never trigger 载入 leave it unused.
        db.responder.fileNames.enqueue(other);
        TfrmImageDisp w;
        QSize shown;
        // The callback receives the form that ChoosePicture shows. It records the picture size at
        // that moment, then triggers the row's commands.
        whenModal<TfrmImageDisp>([&](TfrmImageDisp *d) {
            shown = d->picture().size();
            for (const QString &c : commands.split(','))
                d->command(c)->trigger();
        });
        const QString got = w.ChoosePicture(given);
        QCOMPARE(shown, QSize(30, 20));
        // 取消 keeps the given path even after a load, 保存 after 载入 returns the loaded file, and 清空
        // then 保存 returns an empty string.
        QCOMPARE(got, result == "given" ? given : result == "loaded" ? other : QString());
    }

    void givenPathWithoutFileKeepsCallersPicture() {
        TestDb db;
        QVERIFY(db.ok());
        TfrmImageDisp w;
        w.setPicture(pattern(12, 8));
        QSize shown;
        whenModal<TfrmImageDisp>([&](TfrmImageDisp *d) {
            shown = d->picture().size();
            d->command(QStringLiteral("取消"))->trigger();
        });
        // stored.jpg does not exist, yet ChoosePicture returns it unchanged, shows the form's own
        // 12x8 picture and raises no message.
        QCOMPARE(w.ChoosePicture("stored.jpg"), QStringLiteral("stored.jpg"));
        QCOMPARE(shown, QSize(12, 8));
        QCOMPARE(db.responder.texts(), QStringList());
    }
};

// Registers the class with the shared test runner. The moc include supplies the Q_OBJECT code for
// a class declared in a .cpp file.
REGISTER_TEST(TestImageDisp)
#include "tst_imagedisp.moc"
