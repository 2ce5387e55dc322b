/*
 * Tests the card-number export: the bytes written for each row, the dialog's two ranges, the
 * refusal of bad names and folders, and cancelling during the progress dialog. init points the
 * export at a fresh temporary folder. It also replaces the document opener with one that records
 * URLs in opened, and sets the long-task show delay to zero. cleanup resets the opener and export
 * folder before dropping the folder and the database. The tests inspect the folder listing, hidden
 * files included, to see exactly what the export left behind.
 */
#include "piecefixtures.h"

#include "core/gridexport.h"
#include "core/longtask.h"
#include "personnel/cardnumberexport.h"
#include "personnel/cardnumbers.h"
#include "support/testdb.h"
#include "support/testregistry.h"
#include "support/widgets.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProgressDialog>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <memory>

using namespace piecefix;

namespace {

QByteArray fileContent(const QString &path) {
    QFile f(path);
    // A file that cannot be opened yields "<missing>", so the comparison fails with a visible
    // value rather than matching an empty expectation.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void resigned(const QString &code, const QString &name, const QString &phone) {
    // F_useFlag 1 gives the resigned employees that the all range exports. By contrast, E4 is
    // added through employee() and must never appear.
    insert("t_employee", {{"F_code", code}, {"F_name", name}, {"F_movePhone", phone}, {"F_useFlag", 1}});
}

} // namespace

// The card-number export "导出员工档案卡号".
class TestExportGZcode : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db;
    std::unique_ptr<QTemporaryDir> folder;
    QList<QUrl> opened;

private slots:
    void init() {
        db = std::make_unique<TestDb>();
        QVERIFY(db->ok());
        folder = std::make_unique<QTemporaryDir>();
        gzcode::setExportFolder(folder->path());
        opened.clear();
        // The opener records each URL and reports success, so tests can check which file would
        // have been opened.
        setDocumentOpener([this](const QUrl &url) {
            opened << url;
            return true;
        });
        // A zero delay lets the progress dialog appear at once, which progressCountsRowsAndCancels
        // needs in order to find it.
        LongTask::setShowDelay(0);
    }
    void cleanup() {
        // Reset before folder.reset(), so no setting still names the deleted folder.
        setDocumentOpener({});
        gzcode::setExportFolder(QString());
        folder.reset();
        db.reset();
    }

    // Each row gives "name    number"; a row without number still gives the name; a blank row
    // gives nothing; the file is UTF-8 with a byte-order mark and CR LF line ends.
    void fileLines() {
        const QList<gzcode::CardRow> rows = {
            {"张三", "13800000001"}, {" 李四 ", ""}, {"", ""}, {"", "13900000002"}, {"王\n五", "1"}};
        // Trace: " 李四 " is trimmed and, having no number, gets no separator. The all-blank row is
        // dropped. A number without a name stands alone. The line break in "王\n五" becomes a space.
        // Name and number are joined by four spaces.
        const QByteArray bytes = gzcode::fileBytes(rows);
        QCOMPARE(bytes, QByteArray("\xEF\xBB\xBF") +
                            QString("张三    13800000001\r\n李四\r\n13900000002\r\n王 五    1\r\n").toUtf8());
    }

    // The two ranges: the opening window's rows, or every resigned employee by mobile number. The
    // file is opened when written and no temporary file stays behind.
    void exportsBothRanges_data() {
        QTest::addColumn<bool>("all");
        QTest::addColumn<QString>("text");
        QTest::newRow("current") << false << "赵六    13700000000\r\n孙七\r\n";
        // All resigned rows sort by mobile number: the empty number first (李四), then 13600000000
        // (王五), then 13800000000 (张三). E4, who is in service, is absent, and the current rows are
        // ignored.
        QTest::newRow("all resigned") << true << "李四\r\n王五    13600000000\r\n张三    13800000000\r\n";
    }
    void exportsBothRanges() {
        QFETCH(bool, all);
        QFETCH(QString, text);
        resigned("E1", "张三", "13800000000");
        resigned("E2", "李四", "");
        resigned("E3", "王五", "13600000000");
        employee("E4", "在职", "一车间"); // in service: never exported
        TfrmExportGZcode d;
        d.setCurrentRows({{"赵六", "13700000000"}, {"孙七", ""}});
        d.show();
        // The default file name is the current date and hour; retype then replaces it.
        QCOMPARE(d.edtFileName->text(), QDateTime::currentDateTime().toString("yyyyMMddhh"));
        QVERIFY(d.rbCurrent->isChecked());
        d.rbAll->setChecked(all);
        retype(d.edtFileName, "卡号");
        QVERIFY(d.exportFile());
        // .txt is appended to the typed name.
        const QString path = QDir(folder->path()).filePath("卡号.txt");
        QCOMPARE(d.writtenFile(), path);
        QCOMPARE(fileContent(path), QByteArray("\xEF\xBB\xBF") + text.toUtf8());
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(path)});
        // Listing hidden files as well checks that no temporary file remains next to the result.
        QCOMPARE(QDir(folder->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"卡号.txt"});
        QCOMPARE(d.windowTitle(), QString("导出员工档案卡号"));
        QVERIFY(db->responder.messages.isEmpty());
    }

    // A blank name, a name a file cannot have and a folder that cannot be written get a clear
    // message; nothing is written or opened.
    void badNamesAndFolders_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("missingFolder");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("kind");
        const QString chars = "文件名字不能包含下列字符：\\ / : * ? \" < > |，请重新输入！";
        QTest::newRow("blank") << "  " << false << "生成的文件名字不能为空！" << 0;
        QTest::newRow("slash") << "a/b" << false << chars << 0;
        QTest::newRow("colon") << "a:b" << false << chars << 0;
        QTest::newRow("question mark") << "卡号?" << false << chars << 0;
        QTest::newRow("dot dot") << ".." << false << chars << 0;
        QTest::newRow("missing folder") << "卡号" << true << "" << 3;
    }
    void badNamesAndFolders() {
        QFETCH(QString, name);
        QFETCH(bool, missingFolder);
        QFETCH(QString, message);
        QFETCH(int, kind);
        // The missing-folder row aims at a subfolder that is never created; the other rows use the
        // temporary folder itself.
        const QString target = missingFolder ? QDir(folder->path()).filePath("无此文件夹") : folder->path();
        gzcode::setExportFolder(target);
        TfrmExportGZcode d;
        d.setCurrentRows({{"赵六", "1"}});
        d.edtFileName->setText(name);
        QVERIFY(!d.exportFile());
        // Each refusal raises exactly one message. Its kind is 0 for name faults and 3 for the
        // write failure, and the failure text starts with the target folder's native path.
        QCOMPARE(db->responder.messages.size(), 1);
        QCOMPARE(db->responder.messages.first().kind, kind);
        if (!message.isEmpty())
            QCOMPARE(db->responder.texts().first(), message);
        else
            QVERIFY(db->responder.texts().first().startsWith("导出失败，文件“" +
                                                             QDir::toNativeSeparators(target)));
        QVERIFY(opened.isEmpty());
        // The folder stays empty in every row, including "..", which is refused with the
        // invalid-character message.
        QCOMPARE(QDir(folder->path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // The progress dialog counts the rows; cancelling it writes nothing.
    void progressCountsRowsAndCancels() {
        QList<gzcode::CardRow> rows;
        for (int i = 0; i < 30; ++i)
            rows << gzcode::CardRow{QString("员工%1").arg(i), QString::number(13000000000LL + i)};
        TfrmExportGZcode d;
        d.setCurrentRows(rows);
        d.show();
        int maximum = -1;
        QTimer probe; // runs while the export lets the windows repaint
        // With a zero interval the timer fires each time the event loop runs. It therefore catches
        // the progress dialog as soon as the export shows it, records its maximum and cancels it.
        QObject::connect(&probe, &QTimer::timeout, &d, [&] {
            if (auto *p = d.findChild<QProgressDialog *>()) {
                maximum = p->maximum();
                p->cancel();
            }
        });
        probe.start(0);
        // A cancelled export returns false. The dialog's maximum equals the 30 rows, and no file
        // is written or opened.
        QVERIFY(!d.exportFile());
        probe.stop();
        QCOMPARE(maximum, 30);
        QCOMPARE(QDir(folder->path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QVERIFY(opened.isEmpty());
    }
};

REGISTER_TEST(TestExportGZcode)
#include "tst_exportgzcode.moc"
