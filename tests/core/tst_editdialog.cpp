#include "core/database.h"
#include "core/session.h"
#include "listfixtures.h"
#include "support/testdb.h"
#include "support/testregistry.h"
#include "support/testsql.h"

#include <QTest>
#include <QToolButton>

namespace {

QStringList codeNames() {
    QStringList names;
    QSqlQuery q(QStringLiteral("select F_Name from t_code where F_type = 'tstkind' order by F_ID"),
                Database::db());
    while (q.next())
        names << q.value(0).toString();
    return names;
}

// Which of 首项 前项 后项 末项 are enabled, as "fpnl" letters (a dash when disabled).
QString navigatorState(const TEditDialog &d) {
    QString out;
    out += d.firstButton()->isEnabled() ? 'f' : '-';
    out += d.priorButton()->isEnabled() ? 'p' : '-';
    out += d.nextButton()->isEnabled() ? 'n' : '-';
    out += d.lastButton()->isEnabled() ? 'l' : '-';
    return out;
}

} // namespace

class TestEditDialog : public QObject {
    Q_OBJECT
private slots:
    void modeDecidesCaptionAndBar_data() {
        QTest::addColumn<bool>("add");
        QTest::addColumn<QString>("caption");
        QTest::newRow("add") << true << "代码 - 新增";
        QTest::newRow("edit") << false << "代码 - 修改";
    }
    void modeDecidesCaptionAndBar() {
        QFETCH(bool, add);
        QFETCH(QString, caption);
        TestDb db;
        QVERIFY(db.ok());
        const qint64 id = addCode("甲");
        CodeEditDialog d;
        if (add)
            d.setAddMode();
        else
            d.setEditMode({id}, 0);
        d.show();
        QCOMPARE(d.windowTitle(), caption);
        QCOMPARE(d.continuousBox()->isVisible(), add);
        QCOMPARE(d.firstButton()->isVisible(), !add);
        QCOMPARE(d.name->text(), add ? QString() : QStringLiteral("甲"));
        QCOMPARE(d.currentId(), add ? -1 : id);
    }

    void continuousAddKeepsDialogOpen() {
        TestDb db;
        QVERIFY(db.ok());
        CodeEditDialog d;
        d.setAddMode();
        d.show();
        QVERIFY(d.continuousBox()->isChecked());
        d.name->setText(QStringLiteral("一"));
        d.remark->setPlainText(QStringLiteral("x"));
        d.other->setFocus();
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
        QVERIFY(d.isVisible());
        QCOMPARE(d.name->text(), QString());
        QCOMPARE(d.remark->toPlainText(), QString());
        QCOMPARE(d.focusWidget(), d.name); // ready for the next record
        d.name->setText(QStringLiteral("二"));
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
        QCOMPARE(codeNames(), (QStringList{"一", "二"}));
        QCOMPARE(d.saveCount(), 2);
        QCOMPARE(d.savedId(), TestSql::lookupStr("select F_ID from t_code where F_Name = '二'").toLongLong());
        // without 连续新增 the next save closes the dialog
        d.continuousBox()->setChecked(false);
        d.name->setText(QStringLiteral("三"));
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(codeNames(), (QStringList{"一", "二", "三"}));
        QVERIFY(db.responder.messages.isEmpty());
    }

    void navigatorWalksTheCallersRows() {
        TestDb db;
        QVERIFY(db.ok());
        const qint64 a = addCode("a");
        addCode("not listed");
        const qint64 b = addCode("b");
        const qint64 c = addCode("c");
        CodeEditDialog d;
        d.setEditMode({c, a, b}, 1);
        d.show();
        QCOMPARE(d.name->text(), QStringLiteral("a"));
        QCOMPARE(navigatorState(d), QStringLiteral("fpnl"));
        QTest::mouseClick(d.firstButton(), Qt::LeftButton);
        QCOMPARE(d.name->text(), QStringLiteral("c"));
        QCOMPARE(navigatorState(d), QStringLiteral("--nl"));
        QTest::mouseClick(d.lastButton(), Qt::LeftButton);
        QCOMPARE(d.name->text(), QStringLiteral("b"));
        QCOMPARE(navigatorState(d), QStringLiteral("fp--"));
        QTest::mouseClick(d.priorButton(), Qt::LeftButton);
        QCOMPARE(d.currentId(), a);
        QCOMPARE(d.loaded, (QList<qint64>{a, c, b, a}));
        // saving edits the record shown and closes
        d.name->setText(QStringLiteral("a2"));
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
        QVERIFY(!d.isVisible());
        QCOMPARE(d.savedId(), a);
        QCOMPARE(codeNames(), (QStringList{"a2", "not listed", "b", "c"}));
    }

    // The navigator asks its source only for the rows it shows, one at a time.
    void navigatorReadsOnlyTheRowsItShows() {
        TestDb db;
        QVERIFY(db.ok());
        const qint64 base = addCode("x");
        QList<int> asked;
        NeighbourSource rows{[] { return 200000; },
                             [&asked, base](int row) {
                                 asked << row;
                                 return base;
                             }};
        CodeEditDialog d;
        d.setEditMode(rows, 500);
        QCOMPARE(asked, QList<int>{500});
        QCOMPARE(navigatorState(d), QStringLiteral("fpnl"));
        QTest::mouseClick(d.nextButton(), Qt::LeftButton);
        QTest::mouseClick(d.lastButton(), Qt::LeftButton);
        QCOMPARE(navigatorState(d), QStringLiteral("fp--"));
        QTest::mouseClick(d.firstButton(), Qt::LeftButton);
        QTest::mouseClick(d.priorButton(), Qt::LeftButton); // at the first row: nothing
        QCOMPARE(asked, (QList<int>{500, 501, 199999, 0}));
        QCOMPARE(d.currentIndex(), 0);
        QCOMPARE(d.rowCount(), 200000);
        // a row that cannot be read leaves the dialog where it was
        NeighbourSource broken{[] { return 3; }, [base](int row) { return row == 1 ? -1 : base; }};
        CodeEditDialog e;
        e.setEditMode(broken, 0);
        QTest::mouseClick(e.nextButton(), Qt::LeftButton);
        QCOMPARE(e.currentIndex(), 0);
        QCOMPARE(e.currentId(), base);
    }

    // An add needs "新  增", a change "修  改": without it the dialog refuses and writes nothing.
    void permissionsHold_data() {
        QTest::addColumn<bool>("add");
        QTest::addColumn<bool>("canNew");
        QTest::addColumn<bool>("canEdit");
        QTest::addColumn<QString>("refusal"); // empty: saved
        QTest::newRow("add without 新增") << true << false << true << "您没有新增记录的权限！";
        QTest::newRow("edit without 修改") << false << true << false << "您没有修改记录的权限！";
        QTest::newRow("add without 修改") << true << true << false << "";
        QTest::newRow("edit without 新增") << false << false << true << "";
    }
    void permissionsHold() {
        QFETCH(bool, add);
        QFETCH(bool, canNew);
        QFETCH(bool, canEdit);
        QFETCH(QString, refusal);
        TestDb db;
        QVERIFY(db.ok());
        const qint64 id = addCode("old");
        session().CurOperCode = QStringLiteral("001");
        session().CanNew = canNew;
        session().CanEdit = canEdit;
        CodeEditDialog d;
        if (add)
            d.setAddMode();
        else
            d.setEditMode({id}, 0);
        QCOMPARE(d.okButton()->isEnabled(), refusal.isEmpty());
        if (add && !refusal.isEmpty()) {
            // it does not even open
            QCOMPARE(d.exec(), int(QDialog::Rejected));
            QCOMPARE(db.responder.texts(), QStringList{refusal});
            db.responder.clear();
        }
        d.show();
        d.name->setText(QStringLiteral("new"));
        d.name->setFocus();
        QTest::keyClick(d.name, Qt::Key_S, Qt::ControlModifier);
        if (refusal.isEmpty()) {
            QVERIFY(db.responder.messages.isEmpty());
            QCOMPARE(codeNames(), add ? (QStringList{"old", "new"}) : QStringList{"new"});
            return;
        }
        QCOMPARE(db.responder.texts(), QStringList{refusal});
        QCOMPARE(db.responder.messages.first().kind, 2);
        QVERIFY(!d.saveRecord());
        QCOMPARE(codeNames(), QStringList{"old"});
        QCOMPARE(d.savedId(), -1);
    }

    void singleRowNavigatorIsDisabled() {
        TestDb db;
        QVERIFY(db.ok());
        CodeEditDialog d;
        d.setEditMode({addCode("a")}, 0);
        QCOMPARE(navigatorState(d), QStringLiteral("----"));
    }

    void failedSaveRollsBack_data() {
        QTest::addColumn<bool>("add");
        QTest::addColumn<int>("failure");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("cause"); // what follows the headline
        const QStringList saveFailed{QStringLiteral("保存失败，请检测数据库连接！")};
        QTest::newRow("add, missing table")
            << true << int(CodeEditDialog::MissingTable) << saveFailed << "no_such_table";
        QTest::newRow("add, trigger") << true << int(CodeEditDialog::Trigger) << saveFailed << "guarded";
        QTest::newRow("edit, missing table")
            << false << int(CodeEditDialog::MissingTable) << saveFailed << "no_such_table";
        QTest::newRow("edit, trigger") << false << int(CodeEditDialog::Trigger) << saveFailed << "guarded";
        QTest::newRow("own message") << true << int(CodeEditDialog::OwnMessage)
                                     << QStringList{QStringLiteral("编号重复！")} << QString();
    }
    void failedSaveRollsBack() {
        QFETCH(bool, add);
        QFETCH(int, failure);
        QFETCH(QStringList, messages);
        QFETCH(QString, cause);
        TestDb db;
        QVERIFY(db.ok());
        QVERIFY(failWhen("t_code_guard", "before insert", "t_code", "new.F_type = 'guarded'", "guarded"));
        const qint64 id = addCode("old");
        CodeEditDialog d;
        d.failure = static_cast<CodeEditDialog::Failure>(failure);
        if (add)
            d.setAddMode();
        else
            d.setEditMode({id}, 0);
        d.show();
        d.name->setText(QStringLiteral("new"));
        d.name->setFocus();
        QTest::keyClick(d.name, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(db.responder.texts(), messages);
        if (messages.first() == QStringLiteral("保存失败，请检测数据库连接！"))
            QCOMPARE(db.responder.messages.first().kind, 3);
        QVERIFY2(db.responder.messages.first().text.contains(cause),
                 qPrintable(db.responder.messages.first().text));
        QCOMPARE(codeNames(), QStringList{"old"});
        QCOMPARE(TestSql::lookupInt("select count(*) from t_code where F_type = 'guarded'"), 0);
        QVERIFY(d.isVisible());
        QCOMPARE(d.name->text(), QStringLiteral("new"));
        QCOMPARE(d.savedId(), -1);
        // the connection is usable again: the next save goes through
        d.failure = CodeEditDialog::NoFailure;
        QTest::keyClick(d.name, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(codeNames(), add ? (QStringList{"old", "new"}) : QStringList{"new"});
    }

    void validateKeepsDialogOpen() {
        TestDb db;
        QVERIFY(db.ok());
        CodeEditDialog d;
        d.setAddMode();
        d.show();
        d.other->setFocus();
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
        QCOMPARE(db.responder.texts(), QStringList{QStringLiteral("名称不能为空！")});
        QVERIFY(d.isVisible());
        QCOMPARE(d.focusWidget(), d.name);
        QCOMPARE(codeCount(), 0);
    }

    void keys() {
        TestDb db;
        QVERIFY(db.ok());
        CodeEditDialog d;
        d.setAddMode();
        d.show();
        d.name->setFocus();
        QTest::keyClicks(d.name, QStringLiteral("ab"));
        // Enter moves to the next control; in the multi-line box it makes a new line
        QTest::keyClick(d.name, Qt::Key_Return);
        QCOMPARE(d.focusWidget(), d.remark);
        QTest::keyClicks(d.remark, QStringLiteral("x"));
        QTest::keyClick(d.remark, Qt::Key_Return);
        QTest::keyClicks(d.remark, QStringLiteral("y"));
        QCOMPARE(d.remark->toPlainText(), QStringLiteral("x\ny"));
        QCOMPARE(d.focusWidget(), d.remark);
        d.other->setFocus();
        QTest::keyClick(d.other, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(d.focusWidget(), d.okButton());
        // Esc cancels without saving
        QTest::keyClick(d.focusWidget(), Qt::Key_Escape);
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(codeCount(), 0);
        QCOMPARE(d.savedId(), -1);
    }
};

REGISTER_TEST(TestEditDialog)
#include "tst_editdialog.moc"
