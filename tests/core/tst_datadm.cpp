#include "core/autobackup.h"
#include "core/database.h"
#include "core/dataservices.h"
#include "core/session.h"
#include "support/testdb.h"
#include "support/testregistry.h"
#include "support/testsql.h"
#include "support/widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

class TestDataDm : public QObject {
    Q_OBJECT

private slots:
    void fillComboSkipsBlankRows() {
        TestDb db;
        QVERIFY(TestSql::exec("delete from t_code where F_type = 'dept'"));
        for (const char *n : {"一车间", "  ", "二车间"})
            QVERIFY(TestSql::exec("insert into t_code(F_type, F_name) values ('dept', ?)",
                                  {QString::fromUtf8(n)}));
        QComboBox combo;
        combo.addItem("old");
        QVERIFY(
            TdmData::FillCombo("select F_name from t_code where F_type = ? order by F_ID", &combo, {"dept"}));
        QCOMPARE(combo.count(), 2);
        // in pinyin order: er before yi
        QCOMPARE(combo.itemText(0), QString("二车间"));
        QCOMPARE(combo.itemText(1), QString("一车间"));
    }

    // A box that reads its list when entered takes what is chosen from it with the keyboard or
    // the mouse (the list closing gives the box the focus again, which must not read the list
    // anew), keeps what was typed when entered, and offers its fixed items first.
    void comboReadOnEntryTakesTheChoice() {
        TestDb db;
        QVERIFY(TestSql::exec("insert into t_code(F_type, F_name) values ('pick', '钳工'), "
                              "('pick', '车工'), ('pick', '电工')"));
        QDialog dlg;
        auto *other = new QLineEdit(&dlg);
        auto *box = new QComboBox(&dlg);
        box->setEditable(true);
        auto *layout = new QVBoxLayout(&dlg);
        layout->addWidget(other);
        layout->addWidget(box);
        TdmData::FillComboOnFocus(box,
                                  [] {
                                      return SqlPart().add("select F_name from t_code where F_type = ?",
                                                           {QStringLiteral("pick")});
                                  },
                                  {"其他"});
        QCOMPARE(chooseByKeyboard(box, "车工"), QString("车工"));
        QCOMPARE(box->itemText(0), QString("其他"));
        other->setFocus();
        QCOMPARE(chooseByMouse(box, "钳工"), QString("钳工"));
        other->setFocus();
        QCOMPARE(chooseByKeyboard(box, "电工"), QString("电工"));
        // typed text stays when the box is entered again, and a new name is offered
        other->setFocus();
        box->setEditText("自己打的");
        QVERIFY(TestSql::exec("insert into t_code(F_type, F_name) values ('pick', '焊工')"));
        QApplication::setActiveWindow(&dlg);
        box->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        QVERIFY(box->hasFocus());
        QCOMPARE(box->currentText(), QString("自己打的"));
        QVERIFY(box->findText("焊工") >= 0);
    }

    void autoBackupOneFilePerDay() {
        SQLITE_FILE_ONLY();
        TestDb db;
        const QString folder = db.dir() + "/bak/sub";
        QVERIFY(TestSql::exec("update SysInfo set f_BakPath = ?", {folder}));
        db.responder.answers.enqueue(1); // create the missing folder
        TdmData::AutoBackup(QDate(2026, 12, 7));
        const QString file = folder + "/dp20261207.back";
        QVERIFY(QFile::exists(file));
        QCOMPARE(db.responder.texts(), QStringList{"当前目录" + folder + " 不存在，是否创建！"});
        // a day's file made again would carry a new time
        const QDateTime stamp = QDateTime(QDate(2026, 12, 7), QTime(8, 0));
        {
            QFile made(file);
            QVERIFY(made.open(QIODevice::ReadWrite));
            QVERIFY(made.setFileTime(stamp, QFileDevice::FileModificationTime));
        }
        TdmData::AutoBackup(QDate(2026, 12, 7));
        QCOMPARE(QFileInfo(file).lastModified(), stamp);
        TdmData::AutoBackup(QDate(2026, 12, 8));
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 2);
    }

    void autoBackupDeclinedOrUncreatable() {
        TestDb db;
        const QString folder = db.dir() + "/nobak";
        QVERIFY(TestSql::exec("update SysInfo set f_BakPath = ?", {folder}));
        db.responder.answers.enqueue(2);
        TdmData::AutoBackup(QDate(2026, 12, 7));
        QVERIFY(!QDir(folder).exists());
        QVERIFY(TestSql::exec("update SysInfo set f_BakPath = ?", {"/proc/forbidden/bak"}));
        db.responder.clear();
        TdmData::AutoBackup(QDate(2026, 12, 7));
        QCOMPARE(db.responder.messages.last().text,
                 QString("目录/proc/forbidden/bak 创建失败,请检测路径是否合法!"));
    }
};

REGISTER_TEST(TestDataDm)
#include "tst_datadm.moc"
