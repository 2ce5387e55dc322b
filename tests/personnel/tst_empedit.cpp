/*
 * Tests the employee record editor TfrmEmpEdit together with the code rules in empcode, the
 * identity and card checks, the picture window and the tables underneath. Each test builds its own
 * TestDb. Questions and messages go through db.responder, which records their texts and kinds,
 * answers from its queue and hands out queued file names. The editor is driven as a clerk would,
 * through setAddMode, setEditMode over a list of keys with a start index, or setQuickAdd. Every
 * outcome is read back from t_employee and the tables that copy its fields.
 */
#include "core/configini.h"
#include "core/database.h"
#include "core/datetickedit.h"
#include "core/dbaccess.h"
#include "core/messages.h"
#include "personnel/employeecode.h"
#include "personnel/employeeeditor.h"
#include "personnel/employeestore.h"
#include "personnel/idnumber.h"
#include "personnel/photoviewer.h"
#include "support/files.h"
#include "support/modal.h"
#include "support/tablerows.h"
#include "support/testdb.h"
#include "support/testregistry.h"
#include "support/testsql.h"
#include "support/widgets.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>

namespace {

// Inserts the code, name and department only, and returns the new key, or -1 when the insert
// fails.
qint64 addEmployee(const QString &code, const QString &name, const QString &dept = QStringLiteral("一车间")) {
    const Db::Result r = Db::insert(
        QStringLiteral("insert into t_employee(F_code,F_name,F_dept) values(?,?,?)"), {code, name, dept});
    return r.ok ? r.lastInsertId.toLongLong() : -1;
}

// Shorthands for reading one text or integer value from a bound statement.
QString str(const QString &sql, const QVariantList &binds = {}) {
    return TestSql::lookupStr(sql, binds);
}
int count(const QString &sql, const QVariantList &binds = {}) {
    return TestSql::lookupInt(sql, binds);
}

// The bytes of a small JPEG picture.
QByteArray jpegBytes() {
    // A 30 by 40 blue JPEG, given to the seeded employee in discardAsks so that clearing the photo
    // changes a stored picture.
    QImage img(30, 40, QImage::Format_RGB32);
    img.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG");
    return bytes;
}

// A small picture with four coloured quarters, written in format.
QString writeImage(const QString &dir, const QString &name, const char *format) {
    // A 40 by 30 picture with a red top-left, blue top-right and green bottom-left quarter, and
    // white bottom-right; the reload check samples pixel (5,5) inside the red quarter. GIF goes
    // through writeGif and every other format through QImage::save. An empty path means the file
    // could not be written.
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.fillRect(0, 0, 20, 15, Qt::red);
    p.fillRect(20, 0, 20, 15, Qt::blue);
    p.fillRect(0, 15, 20, 15, Qt::green);
    p.end();
    const QString path = QDir(dir).filePath(name);
    if (qstrcmp(format, "GIF") == 0) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || !writeGif(img, &f))
            return QString();
    } else if (!img.save(path, format)) {
        return QString();
    }
    return path;
}

// Names the picture format from the bytes themselves through QImageReader, in lower case such as
// "jpeg", so a stored picture is judged by content and not by file name.
QByteArray formatOf(const QByteArray &bytes) {
    QBuffer b;
    b.setData(bytes);
    b.open(QIODevice::ReadOnly);
    return QImageReader::imageFormat(&b);
}

// Fills the two required fields with setText, which emits no editingFinished.
void fillRequired(TfrmEmpEdit &d, const QString &code, const QString &name) {
    d.edtcode->setText(code);
    d.edtname->setText(name);
}

} // namespace

class TestEmpEdit : public QObject {
    Q_OBJECT
private slots:
    void nextCode_data() {
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("next");
        // The rows show the rule. A last code shorter than three characters gives 001. Otherwise
        // its last three characters must be ASCII digits, which count up by one modulo 1000 with
        // everything before them kept. Any other last code gives an empty text.
        QTest::newRow("none") << ""
                              << "001";
        QTest::newRow("one char") << "7"
                                  << "001";
        QTest::newRow("two chars") << "AB"
                                   << "001";
        QTest::newRow("prefix") << "A012"
                                << "A013";
        // 099 + 1 = 100, within the three digits.
        QTest::newRow("carry") << "099"
                               << "100";
        // 999 + 1 wraps to 000 instead of growing to four digits.
        QTest::newRow("wrap") << "999"
                              << "000";
        QTest::newRow("wrap keeps prefix") << "XY999"
                                           << "XY000";
        // Only the last three digits count: E0099 splits into E0 and 099, and 099 + 1 gives E0100.
        QTest::newRow("digits in prefix") << "E0099"
                                          << "E0100";
        QTest::newRow("short wrap") << "E999"
                                    << "E000";
        // Four letters: the last three are not digits, so no next code.
        QTest::newRow("letters at end") << "BOSS"
                                        << "";
        // The last three characters 1B2 are not all digits.
        QTest::newRow("one letter in tail") << "A1B2"
                                            << "";
        // A full-width digit among the last three is not counted as a digit.
        QTest::newRow("full-width digit") << QStringLiteral("A0１2") << "";
    }
    void nextCode() {
        QFETCH(QString, last);
        QFETCH(QString, next);
        QCOMPARE(empcode::nextCode(last), next);
    }

    void generateSkipsCodesInUse() {
        TestDb db;
        QVERIFY(db.ok());
        // An empty table gives 001.
        QCOMPARE(empcode::generate(), QStringLiteral("001"));
        addEmployee("A001", "甲");
        addEmployee("A003", "乙");
        addEmployee("A002", "丙"); // the latest added, but A003 is taken
        // The latest added code A002 gives A003, which is taken, so generate goes on to A004.
        QCOMPARE(empcode::generate(), QStringLiteral("A004"));
    }

    void tickingAutoRefusesUncountableLatestCode() {
        TestDb db;
        QVERIFY(db.ok());
        addEmployee("BOSS", "老板");
        TfrmEmpEdit d;
        d.setAddMode();
        d.show();
        // BOSS, the only code, cannot be counted on. Ticking 自动 shows the message, removes the
        // tick again and leaves the code empty.
        d.cbZDEmpCode->setChecked(true);
        QCOMPARE(db.responder.texts(), QStringList{empcode::notCountableMessage("BOSS")});
        QVERIFY(!d.cbZDEmpCode->isChecked());
        QCOMPARE(d.edtcode->text(), QString());
    }

    void addStoresEveryField() {
        TestDb db;
        QVERIFY(db.ok());
        TfrmEmpEdit d;
        d.setAddMode();
        d.show();
        // The title ends in 新增 in add mode, and in 修改 in edit mode in the propagation test.
        QCOMPARE(d.windowTitle(), QStringLiteral("员工档案资料 - 新增"));
        // Typed with spaces around; the code is stored trimmed as E001.
        QTest::keyClicks(d.edtcode, " E001 ");
        QTest::keyClicks(d.edtname, "ONeil");
        // Replaces the typed name; the quote and backslash come back exactly as typed.
        d.edtname->setText(QStringLiteral("O'Neil\\x")); // quotes and backslashes are stored as typed
        d.cbbDept->setEditText(QStringLiteral("一车间"));
        d.cbbduty->setEditText(QStringLiteral("组长"));
        d.rbFemale->setChecked(true);
        d.rbMarried->setChecked(true);
        d.rbInsured->setChecked(true);
        d.dtpBirthday->setDate(QDate(1990, 5, 6));
        // An unticked graduation date is stored as 1900-08-14, the same value F_QDdate gets
        // without being touched.
        d.dtpbiYe->setTicked(false);
        d.dtpEndDate->setDate(QDate(2030, 1, 31));
        // Group separators are accepted and the wage is held to four decimals: 1,234.56789 becomes
        // 1234.5679.
        d.ceGongZi->setText("1,234.56789");
        // The memo keeps its surrounding spaces and its line break.
        d.Memo1->setPlainText("  简历\n第二行  ");
        d.cbUseFlag->setChecked(true);
        d.cbbLZtype->setEditText(QStringLiteral("辞职"));
        // The leaving type was set while the box was ticked. After unticking, F_useFlag is stored
        // as 0 but 辞职 is kept.
        d.cbUseFlag->setChecked(false); // leaving fields are stored whatever the box says
        // With 连续新增 off, a save closes the dialog as accepted instead of emptying the form for the
        // next record.
        d.continuousBox()->setChecked(false);
        // Ctrl+S saves just as the OK button does.
        QTest::keyClick(&d, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(db.responder.texts(), QStringList());
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QSqlQuery q(Database::db());
        QVERIFY(q.exec("select F_code,F_name,F_dept,F_duty,F_sex,F_IFhun,F_CBflag,F_birthDay,F_biyeDate,"
                       "F_endDate,F_gongZI,F_mem1,F_useFlag,F_LZtype,F_QDdate from t_employee"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("E001"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("O'Neil\\x"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("一车间"));
        QCOMPARE(q.value(3).toString(), QStringLiteral("组长"));
        QCOMPARE(q.value(4).toString(), QStringLiteral("女"));
        // The married and insured radio buttons are both stored as 是.
        QCOMPARE(q.value(5).toString(), QStringLiteral("是"));
        QCOMPARE(q.value(6).toString(), QStringLiteral("是"));
        QCOMPARE(q.value(7).toString(), QStringLiteral("1990-05-06"));
        QCOMPARE(q.value(8).toString(), QStringLiteral("1900-08-14"));
        QCOMPARE(q.value(9).toString(), QStringLiteral("2030-01-31"));
        QCOMPARE(q.value(10).toDouble(), 1234.5679);
        QCOMPARE(q.value(11).toString(), QStringLiteral("  简历\n第二行  "));
        QCOMPARE(q.value(12).toInt(), 0);
        QCOMPARE(q.value(13).toString(), QStringLiteral("辞职"));
        QCOMPARE(q.value(14).toString(), QStringLiteral("1900-08-14"));
        QVERIFY(!q.next());
        QVERIFY(d.savedId() > 0);
        // Saving with 自动 unticked writes false under bzdcode in the SYS section of the config
        // file.
        QCOMPARE(configIni().readString("SYS", "bzdcode"), QStringLiteral("false"));
    }

    // The tax page: a base that is no amount or is negative, and no document type, are refused on
    // that page with the focus on the box; good values are stored.
    void taxPageChecks_data() {
        QTest::addColumn<QString>("siBase");
        QTest::addColumn<QString>("fundBase");
        QTest::addColumn<QString>("idType");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // A currency sign and separators are accepted: ￥6,000.5 is stored as 6000.5, which reads
        // back as 60005 after multiplying by ten. An empty fund base is allowed.
        QTest::newRow("good") << "￥6,000.5"
                              << ""
                              << "外国护照"
                              << ""
                              << "";
        // Chinese numerals are no amount, so the social-insurance base box is named.
        QTest::newRow("base no number") << "六千"
                                        << ""
                                        << "居民身份证"
                                        << "社保缴费基数必须是不小于 0 的金额，请重新输入！"
                                        << "ceSIBase";
        QTest::newRow("negative fund base") << "0"
                                            << "-1"
                                            << "居民身份证"
                                            << "公积金缴存基数必须是不小于 0 的金额，请重新输入！"
                                            << "ceFundBase";
        // An empty document type is refused even with both bases at zero.
        QTest::newRow("no document type") << "0"
                                          << "0"
                                          << ""
                                          << "请选择证件类型！"
                                          << "cbbIDType";
    }
    void taxPageChecks() {
        QFETCH(QString, siBase);
        QFETCH(QString, fundBase);
        QFETCH(QString, idType);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        TestDb db;
        QVERIFY(db.ok());
        TfrmEmpEdit d;
        d.setAddMode();
        d.show();
        QApplication::setActiveWindow(&d);
        fillRequired(d, "E009", "王五");
        d.ceSIBase->setText(siBase);
        d.ceFundBase->setText(fundBase);
        // Fills the tax page fields without switching to that page; a refusal brings the page
        // forward itself.
        d.cbbIDType->setCurrentText(idType);
        d.continuousBox()->setChecked(false);
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
        if (message.isEmpty()) {
            QCOMPARE(db.responder.texts(), QStringList());
            QCOMPARE(TestSql::lookupStr("select F_IDType from t_employee where F_code = 'E009'"), idType);
            QCOMPARE(TestSql::lookupStr("select cast(F_SIBase * 10 as integer) from t_employee"),
                     QString("60005"));
            return;
        }
        QCOMPARE(db.responder.texts(), QStringList{message});
        QVERIFY(d.isVisible());
        // Tab 1 is the tax page, brought forward for each refusal.
        QCOMPARE(d.tabs->currentIndex(), 1);
        // Compares the object name of the focused widget, which is empty when nothing has the
        // focus.
        QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focus);
        // A refusal writes no row.
        QCOMPARE(TestSql::lookupInt("select count(*) from t_employee"), 0);
    }

    void saveChecks_data() {
        QTest::addColumn<bool>("add");
        QTest::addColumn<bool>("autoCode");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("wage");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("savedCode"); // empty: nothing written

        // A code of spaces only counts as empty.
        QTest::newRow("empty code") << true << false << "  "
                                    << "王五"
                                    << ""
                                    << "当前员工编号不能为空！"
                                    << "edtcode"
                                    << "";
        // With 自动 ticked, the code must end in three digits even when it is typed by hand.
        QTest::newRow("auto needs digits") << true << true << "ABC"
                                           << "王五"
                                           << ""
                                           << "采用自动编号，员工编号最后三位必须全为数字！"
                                           << "edtcode"
                                           << "";
        // The code check ignores letter case, so e001 collides with E001.
        QTest::newRow("duplicate code") << true << false << "e001"
                                        << "王五"
                                        << ""
                                        << "员工编号重复，请重新输入！"
                                        << "edtcode"
                                        << "";
        // With 自动 ticked, a duplicate code is not refused. The save takes the next free code,
        // E003, because E002 is taken.
        QTest::newRow("duplicate code with auto takes next") << true << true << "E001"
                                                             << "王五"
                                                             << ""
                                                             << ""
                                                             << ""
                                                             << "E003";
        QTest::newRow("empty name") << true << false << "E009"
                                    << " "
                                    << ""
                                    << "员工姓名不能为空！"
                                    << "edtname"
                                    << "";
        QTest::newRow("duplicate name") << true << false << "E009"
                                        << "张三"
                                        << ""
                                        << "员工姓名重复，请重新输入！"
                                        << "edtname"
                                        << "";
        // 12a is no number; the message and the focus go to the wage box.
        QTest::newRow("bad wage") << true << false << "E009"
                                  << "王五"
                                  << "12a"
                                  << "基本工资必须是数字，请重新输入！"
                                  << "ceGongZi"
                                  << "";
        QTest::newRow("negative wage") << true << false << "E009"
                                       << "王五"
                                       << "-0.01"
                                       << "基本工资不能为负数，请重新输入！"
                                       << "ceGongZi"
                                       << "";
        // Edit mode: the currency sign and the separators are removed, and the minus sign is still
        // seen.
        QTest::newRow("negative wage with separators") << false << false << "E001"
                                                       << "张三"
                                                       << "￥-1,200.00"
                                                       << "基本工资不能为负数，请重新输入！"
                                                       << "ceGongZi"
                                                       << "";
        // Zero is a valid wage, and the row is saved under E009.
        QTest::newRow("zero wage") << true << false << "E009"
                                   << "王五"
                                   << "0"
                                   << ""
                                   << ""
                                   << "E009";
        // An edit may keep its own code and name.
        QTest::newRow("edit keeps own code and name") << false << false << "E001"
                                                      << "张三"
                                                      << ""
                                                      << ""
                                                      << ""
                                                      << "E001";
        // Changing the edited employee's code to E002 collides with the other seeded row.
        QTest::newRow("edit to another's code") << false << false << "E002"
                                                << "张三"
                                                << ""
                                                << "员工编号重复，请重新输入！"
                                                << "edtcode"
                                                << "";
        QTest::newRow("edit to another's name") << false << false << "E001"
                                                << "李四"
                                                << ""
                                                << "员工姓名重复，请重新输入！"
                                                << "edtname"
                                                << "";
    }
    void saveChecks() {
        QFETCH(bool, add);
        QFETCH(bool, autoCode);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, wage);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        QFETCH(QString, savedCode);
        TestDb db;
        QVERIFY(db.ok());
        const qint64 first = addEmployee("E001", "张三");
        addEmployee("E002", "李四");
        TfrmEmpEdit d;
        if (add)
            d.setAddMode();
        else
            d.setEditMode({first}, 0);
        d.show();
        QApplication::setActiveWindow(&d);
        // Set before fillRequired because ticking 自动 proposes a code; the code under test is
        // written over it afterwards.
        d.cbZDEmpCode->setChecked(autoCode);
        fillRequired(d, code, name);
        d.ceGongZi->setText(wage);
        d.continuousBox()->setChecked(false);
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
        if (message.isEmpty()) {
            QCOMPARE(db.responder.texts(), QStringList());
            QVERIFY(!d.isVisible());
        } else {
            QCOMPARE(db.responder.texts(), QStringList{message});
            // Each refusal here is a message of kind 0 and leaves the dialog open with the focus
            // on the field named.
            QCOMPARE(db.responder.messages.first().kind, 0);
            QVERIFY(d.isVisible());
            QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(),
                     focus);
        }
        // Two seeded rows: an edit never adds one, and an add adds one only when it is saved.
        const int rows = count("select count(*) from t_employee");
        if (savedCode.isEmpty() || !add)
            QCOMPARE(rows, 2);
        else
            QCOMPARE(rows, 3);
        // The saved code is looked up by the trimmed name.
        if (!savedCode.isEmpty())
            QCOMPARE(str("select F_code from t_employee where F_name = ?", {name.trimmed()}), savedCode);
        // In edit mode the first employee still holds 张三, whether the save was refused or kept the
        // name.
        if (!add)
            QCOMPARE(str("select F_name from t_employee where F_ID = ?", {first}), QStringLiteral("张三"));
    }

    void propagation_data() {
        QTest::addColumn<bool>("newCode");
        QTest::addColumn<bool>("newName");
        QTest::addColumn<bool>("newDept");
        QTest::newRow("code") << true << false << false;
        QTest::newRow("name") << false << true << false;
        QTest::newRow("dept") << false << false << true;
        QTest::newRow("code and name") << true << true << false;
        QTest::newRow("all three") << true << true << true;
    }
    void propagation() {
        QFETCH(bool, newCode);
        QFETCH(bool, newName);
        QFETCH(bool, newDept);
        TestDb db;
        QVERIFY(db.ok());
        const qint64 id = addEmployee("E001", "张三", "一车间");
        const qint64 other = addEmployee("E002", "李四", "一车间");
        // every table that keeps copies, for the edited employee and for another one
        struct Copy {
            const char *table, *code, *name, *dept; // dept null: the table keeps no department copy
            bool byEmpId;                           // rows found by F_empID (else by code)
            bool follows;                           // the editor carries changes into it
        };
        // Nine tables follow the edit; t_ZJZrec and t_JSZrec keep the old code and name.
        const Copy copies[] = {
            {"T_PXrec", "F_EmpCode", "F_EmpName", "F_EmpDept", true, true},
            {"T_DDrec", "F_code", "F_name", nullptr, true, true},
            {"t_KHrec", "F_code", "F_name", "F_dept", true, true},
            {"T_HTrec", "F_code", "F_name", "F_dept", true, true},
            {"T_TXrec", "F_code", "F_name", "F_dept", true, true},
            {"T_QCrec", "F_code", "F_name", "F_dept", true, true},
            {"wg_ShengChanRec", "F_EmpCode", "F_EmpName", "F_Dept", false, true},
            {"wg_ShengChanJSrec", "F_EmpCode", "F_empName", "F_Dept", false, true},
            {"wg_salaryREC", "F_Code", "F_Name", "F_Dept", false, true},
            {"t_ZJZrec", "F_code", "F_name", nullptr, true, false},
            {"t_JSZrec", "F_code", "F_name", nullptr, true, false},
        };
        for (const Copy &c : copies) {
            // Each table gets one row for the edited employee and one for the other; tables whose
            // rows are found by key also get F_empID.
            for (const auto &[empId, code, name] : {std::tuple{id, QString("E001"), QString("张三")},
                                                    std::tuple{other, QString("E002"), QString("李四")}}) {
                QString sql = QStringLiteral("insert into %1(%2,%3%4) values(?,?%5)")
                                  .arg(QLatin1String(c.table), QLatin1String(c.code), QLatin1String(c.name),
                                       c.byEmpId ? QStringLiteral(",F_empID") : QString(),
                                       c.byEmpId ? QStringLiteral(",?") : QString());
                QVariantList binds{code, name};
                if (c.byEmpId)
                    binds << empId;
                QVERIFY2(TestSql::exec(sql, binds), c.table);
                // The update has no where clause and sets the department of every row in the
                // table, so both employees' copies start in 一车间.
                if (c.dept)
                    QVERIFY(TestSql::exec(QStringLiteral("update %1 set %2 = ?").arg(c.table, c.dept),
                                          {QStringLiteral("一车间")}));
            }
        }
        // A work-history row of the edited employee whose F_name holds a former employer, not the
        // employee's name; it must stay as it is.
        QVERIFY(TestSql::exec("insert into t_gongzuoJL(F_empID,F_name,F_dept) values(?,?,?)",
                              {id, QStringLiteral("旧公司"), QStringLiteral("一车间")}));
        // A second T_DDrec row for the edited employee, holding an old and a new department. It is
        // found again below by its non-empty F_OLDdept.
        QVERIFY(TestSql::exec("insert into T_DDrec(F_empID,F_code,F_name,F_OLDdept,F_NewDept) "
                              "values(?,'E001','张三','一车间','一车间')",
                              {id}));

        TfrmEmpEdit d;
        d.setEditMode({id, other}, 0);
        d.show();
        QCOMPARE(d.windowTitle(), QStringLiteral("员工档案资料 - 修改"));
        // In edit mode the 自动 box is disabled.
        QVERIFY(!d.cbZDEmpCode->isEnabled());
        const QString code = newCode ? QStringLiteral("E100") : QStringLiteral("E001");
        const QString name = newName ? QStringLiteral("张三丰") : QStringLiteral("张三");
        const QString dept = newDept ? QStringLiteral("二车间") : QStringLiteral("一车间");
        d.edtcode->setText(code);
        d.edtname->setText(name);
        d.cbbDept->setEditText(dept);
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
        QCOMPARE(db.responder.texts(), QStringList());
        // t_employee holds the new code, name and department joined with slashes.
        QCOMPARE(str("select F_code || '/' || F_name || '/' || F_dept from t_employee where F_ID = ?", {id}),
                 code + "/" + name + "/" + dept);

        for (const Copy &c : copies) {
            const QString table = QLatin1String(c.table);
            const QString deptSql = c.dept ? QLatin1String(c.dept) : QStringLiteral("''");
            // Picks every row that is not the other employee's, including the extra T_DDrec row.
            // Tables without a department copy show an empty third part.
            const QString sql =
                QStringLiteral(
                    "select %1 || '/' || %2 || '/' || %3 from %4 where %1 <> 'E002' and %2 <> '李四'")
                    .arg(QLatin1String(c.code), QLatin1String(c.name), deptSql, table);
            QSqlQuery q(Database::db());
            QVERIFY(q.exec(sql));
            int rows = 0;
            while (q.next()) {
                ++rows;
                // Tables that follow must show the new values; the others still show E001/张三 with
                // no department.
                const QString expected = c.follows ? code + "/" + name + "/" + (c.dept ? dept : QString())
                                                   : QStringLiteral("E001/张三/");
                QCOMPARE(q.value(0).toString() + " in " + table, expected + " in " + table);
            }
            // Each table must have at least one row of the edited employee to check.
            QVERIFY2(rows >= 1, c.table);
            // the other employee's copies are untouched
            QCOMPARE(count(QStringLiteral("select count(*) from %1 where %2 = 'E002' and %3 = '李四'")
                               .arg(table, QLatin1String(c.code), QLatin1String(c.name))),
                     1);
        }
        // The former employer's name and department are not rewritten.
        QCOMPARE(str("select F_name || '/' || F_dept from t_gongzuoJL"), QStringLiteral("旧公司/一车间"));
        // The department history keeps its old and new values; only the code and name of that row
        // follow.
        QCOMPARE(str("select F_OLDdept || '/' || F_NewDept from T_DDrec where F_OLDdept <> ''"),
                 QStringLiteral("一车间/一车间"));
    }

    // Another workstation saved or deleted the employee while the dialog was open: the save is
    // refused with the reason, nothing of either save is lost, and the dialog offers to show the
    // other workstation's version.
    void anotherWorkstationsSaveIsKept_data() {
        QTest::addColumn<QString>("other");
        QTest::addColumn<int>("reload");
        // Answering MsgYes reloads the other workstation's version and MsgNo keeps the form. A
        // deleted row gets no question, so no answer is queued.
        QTest::newRow("changed, reloaded") << "update t_employee set F_DAcode = 'DA-9'" << int(MsgYes);
        QTest::newRow("changed, kept open") << "update t_employee set F_DAcode = 'DA-9'" << int(MsgNo);
        QTest::newRow("deleted") << "delete from t_employee" << 0;
    }
    void anotherWorkstationsSaveIsKept() {
        QFETCH(QString, other);
        QFETCH(int, reload);
        TestDb db;
        QVERIFY(db.ok());
        const qint64 id = addEmployee("E001", "张三");
        TfrmEmpEdit d;
        d.setEditMode({id}, 0);
        d.show();
        d.edtname->setText(QStringLiteral("张三丰"));
        {
            // A second connection to the same database, used as the other workstation.
            QSqlDatabase c = db.otherWorkstation(QStringLiteral("other"));
            QVERIFY(c.isOpen());
            QSqlQuery q(c);
            QVERIFY(q.exec(other));
            // The query and the handle are dropped before closeWorkstation; Qt warns when a
            // connection is removed while still in use.
            q = QSqlQuery();
            c = QSqlDatabase();
            TestDb::closeWorkstation(QStringLiteral("other"));
        }
        if (reload)
            db.responder.answers << reload;
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
        // The first message is 保存失败！, and its text field holds the reason.
        QCOMPARE(db.responder.texts().value(0), QStringLiteral("保存失败！"));
        const QString text = db.responder.messages.value(0).text;
        QVERIFY(d.isVisible());
        if (!reload) {
            // For a deleted row, the reason says it was deleted, the message is MsgError, and the
            // editor does not bring the row back.
            QVERIFY2(text.contains(QStringLiteral("已被其他用户删除")), qPrintable(text));
            QCOMPARE(db.responder.messages.value(0).kind, int(MsgError));
            QCOMPARE(count("select count(*) from t_employee"), 0);
            return;
        }
        QVERIFY2(text.contains(QStringLiteral("已被其他用户修改")), qPrintable(text));
        // For a changed row, the text ends with the question whether to reload, answered from the
        // queue.
        QVERIFY2(text.endsWith(QStringLiteral("是否重新读取这条记录？（窗口中的修改将被放弃）")),
                 qPrintable(text));
        // The other workstation's F_DAcode survives, and the typed name is not written.
        QCOMPARE(str("select F_name || F_DAcode from t_employee"), QStringLiteral("张三DA-9"));
        db.responder.clear();
        if (reload == MsgYes) {
            // the other workstation's version is shown and can be changed in turn
            QCOMPARE(d.edtname->text(), QStringLiteral("张三"));
            QCOMPARE(d.edtDAcode->text(), QStringLiteral("DA-9"));
            d.edtname->setText(QStringLiteral("张三丰"));
            QTest::mouseClick(d.okButton(), Qt::LeftButton);
            QCOMPARE(db.responder.texts(), QStringList());
            QCOMPARE(str("select F_name || F_DAcode from t_employee"), QStringLiteral("张三丰DA-9"));
        } else {
            // what was typed stays, and saving it again is still refused
            QCOMPARE(d.edtname->text(), QStringLiteral("张三丰"));
            // Declining again refuses the save once more, and the database still holds the other
            // version.
            db.responder.answers << MsgNo;
            QTest::mouseClick(d.okButton(), Qt::LeftButton);
            QCOMPARE(db.responder.texts().value(0), QStringLiteral("保存失败！"));
            QCOMPARE(str("select F_name || F_DAcode from t_employee"), QStringLiteral("张三DA-9"));
        }
    }

    void failedPropagationRollsBackEverything() {
        TestDb db;
        QVERIFY(db.ok());
        const qint64 id = addEmployee("E001", "张三");
        QVERIFY(
            TestSql::exec("insert into T_PXrec(F_empID,F_EmpCode,F_EmpName) values(?,'E001','张三')", {id}));
        QVERIFY(
            TestSql::exec("insert into wg_salaryREC(F_Month,F_Code,F_Name) values('202601','E001','张三')"));
        // failWhen arranges for updates of wg_salaryREC to fail with locked, so the copy into the
        // salary table cannot be written.
        QVERIFY(failWhen("stop_salary", "before update", "wg_salaryREC", "", "locked"));
        TfrmEmpEdit d;
        d.setEditMode({id}, 0);
        d.show();
        d.edtcode->setText("E100");
        d.edtname->setText(QStringLiteral("张三丰"));
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
        // The failure is a message of kind 3, and the dialog stays open with what was typed.
        QCOMPARE(db.responder.texts(), QStringList{QStringLiteral("保存失败，请检测数据库连接！")});
        QCOMPARE(db.responder.messages.first().kind, 3);
        QVERIFY(d.isVisible());
        // All three tables keep E001 张三: the employee row, the copy in T_PXrec and the salary row
        // are rolled back together.
        QCOMPARE(str("select F_code || F_name from t_employee"), QStringLiteral("E001张三"));
        QCOMPARE(str("select F_EmpCode || F_EmpName from T_PXrec"), QStringLiteral("E001张三"));
        QCOMPARE(str("select F_Code || F_Name from wg_salaryREC"), QStringLiteral("E001张三"));
        // once the obstacle is gone the same form saves
        QVERIFY(stopFailing("stop_salary", "wg_salaryREC"));
        db.responder.clear();
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
        QCOMPARE(db.responder.texts(), QStringList());
        // The same unchanged form then saves, and the salary copy follows.
        QCOMPARE(str("select F_Code || F_Name from wg_salaryREC"), QStringLiteral("E100张三丰"));
    }

    void photoStoredAndReloaded_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("writeFormat");
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<QByteArray>("storedFormat");
        // BMP and JPEG files are stored under their own names and formats. GIF and PNG are turned
        // into JPEG under a .jpg name, and a PNG named .jpg keeps its name but is stored as JPEG
        // bytes.
        QTest::newRow("bmp") << "face.bmp" << QByteArray("BMP") << "face.bmp" << QByteArray("bmp");
        QTest::newRow("jpeg") << "face.jpeg" << QByteArray("JPG") << "face.jpeg" << QByteArray("jpeg");
        QTest::newRow("gif") << "face.gif" << QByteArray("GIF") << "face.jpg" << QByteArray("jpeg");
        QTest::newRow("png") << "face.png" << QByteArray("PNG") << "face.jpg" << QByteArray("jpeg");
        QTest::newRow("png named jpg") << "odd.jpg" << QByteArray("PNG") << "odd.jpg" << QByteArray("jpeg");
    }
    void photoStoredAndReloaded() {
        QFETCH(QString, file);
        QFETCH(QByteArray, writeFormat);
        QFETCH(QString, storedName);
        QFETCH(QByteArray, storedFormat);
        TestDb db;
        QVERIFY(db.ok());
        const QString path = writeImage(db.dir(), file, writeFormat.constData());
        QVERIFY(!path.isEmpty());
        qint64 id = 0;
        {
            TfrmEmpEdit d;
            d.setAddMode();
            d.show();
            fillRequired(d, "E001", QStringLiteral("张三"));
            QVERIFY(d.loadPhotoFile(path));
            // photoPath is the full file chosen, while the table keeps only the file name.
            QCOMPARE(d.photoPath(), path);
            QVERIFY(!d.Image1->pixmap().isNull());
            d.continuousBox()->setChecked(false);
            QTest::mouseClick(d.okButton(), Qt::LeftButton);
            QCOMPARE(db.responder.texts(), QStringList());
            // Read inside the block, before the dialog is destroyed.
            id = d.savedId();
        }
        QVERIFY(id > 0);
        QSqlQuery q(Database::db());
        QVERIFY(
            q.exec(QStringLiteral("select F_imagePath, F_EmpImage from t_employee where F_ID = %1").arg(id)));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), storedName);
        // The stored format is sniffed from the bytes, not taken from the stored name.
        QCOMPARE(formatOf(q.value(1).toByteArray()), storedFormat);

        TfrmEmpEdit e;
        e.setEditMode({id}, 0);
        // After a reload, photoPath is the stored file name.
        QCOMPARE(e.photoPath(), storedName);
        QCOMPARE(e.photo().image.size(), QSize(40, 30));
        const QRgb topLeft = e.photo().image.pixel(5, 5);
        // JPEG is lossy, so the red corner is tested with margins instead of exact values.
        QVERIFY(qRed(topLeft) > 200 && qGreen(topLeft) < 60 && qBlue(topLeft) < 60);
        // saving again without touching the photo keeps the stored bytes as they are
        const QByteArray before = q.value(1).toByteArray();
        QTest::mouseClick(e.okButton(), Qt::LeftButton);
        QVERIFY(q.exec(QStringLiteral("select F_EmpImage from t_employee where F_ID = %1").arg(id)) &&
                q.next());
        QCOMPARE(q.value(0).toByteArray(), before);
        // 清空显示 removes it
        TfrmEmpEdit f;
        f.setEditMode({id}, 0);
        // BitBtn2 clears the photo; the save then stores an empty path and no bytes.
        QTest::mouseClick(f.BitBtn2, Qt::LeftButton);
        QTest::mouseClick(f.okButton(), Qt::LeftButton);
        QCOMPARE(str("select F_imagePath || '/' || length(coalesce(F_EmpImage, '')) from t_employee"),
                 QStringLiteral("/0"));
    }

    void unreadablePhotoRefused() {
        TestDb db;
        QVERIFY(db.ok());
        const QString good = writeImage(db.dir(), "good.bmp", "BMP");
        const QString bad = QDir(db.dir()).filePath("broken.jpg");
        QVERIFY(writeFile(bad, "this is no picture"));
        TfrmEmpEdit d;
        d.setAddMode();
        QVERIFY(d.loadPhotoFile(good));
        // A file that is no picture and a file that does not exist are each refused with one
        // message naming the path. The photo loaded before stays, with its file name.
        for (const QString &path : {bad, QDir(db.dir()).filePath("missing.png")}) {
            db.responder.clear();
            QVERIFY(!d.loadPhotoFile(path));
            QCOMPARE(db.responder.messages.size(), 1);
            QVERIFY(db.responder.messages.first().text.contains(path));
            QCOMPARE(d.photoPath(), good);
            QCOMPARE(d.photo().fileName, QStringLiteral("good.bmp"));
        }
        // Nothing is saved along the way.
        QCOMPARE(count("select count(*) from t_employee"), 0);
    }

    void photoChosenInPictureWindow() {
        TestDb db;
        QVERIFY(db.ok());
        const QString path = writeImage(db.dir(), "chosen.png", "PNG");
        TfrmEmpEdit d;
        d.setAddMode();
        d.show();
        // The picture window's file choice takes the next queued file name.
        db.responder.fileNames.enqueue(path);
        bool sawWindow = false;
        // The lambda runs in the modal picture window: 载入 loads the queued file, and 保存 hands the
        // picture back to the editor.
        whenModal<TfrmImageDisp>(
            [](TfrmImageDisp *w) {
                w->command(QStringLiteral("载入"))->trigger();
                w->command(QStringLiteral("保存"))->trigger();
            },
            &sawWindow);
        QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
        QVERIFY(sawWindow);
        QCOMPARE(d.photoPath(), path);
        // The PNG is held as JPEG, so the photo's file name becomes chosen.jpg while photoPath
        // keeps the file chosen.
        QCOMPARE(d.photo().fileName, QStringLiteral("chosen.jpg"));
        // 清空 then 保存 in the picture window removes the photo
        whenModal<TfrmImageDisp>([](TfrmImageDisp *w) {
            // The picture window opens on the photo the editor already holds, 40 by 30.
            QCOMPARE(w->picture().size(), QSize(40, 30));
            w->command(QStringLiteral("清空"))->trigger();
            w->command(QStringLiteral("保存"))->trigger();
        });
        QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
        QVERIFY(d.photo().isNull());
        QCOMPARE(d.photoPath(), QString());
    }

    void emptyDates_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("ticked");
        // Stored dates before 1901-08-14, including 1900-08-14, and text that is no date open
        // unticked; 1901-08-14 and later open ticked.
        QTest::newRow("empty date") << "1900-08-14" << false;
        QTest::newRow("day before the first real date") << "1901-08-13" << false;
        QTest::newRow("first real date") << "1901-08-14" << true;
        QTest::newRow("ordinary") << "1985-02-28" << true;
        QTest::newRow("unreadable") << "garbage" << false;
    }
    void emptyDates() {
        QFETCH(QString, stored);
        QFETCH(bool, ticked);
        TestDb db;
        QVERIFY(db.ok());
        const qint64 id = addEmployee("E001", "张三");
        QVERIFY(TestSql::exec("update t_employee set F_birthDay = ?, F_endDate = ?", {stored, stored}));
        TfrmEmpEdit d;
        d.setEditMode({id}, 0);
        QCOMPARE(d.dtpBirthday->isTicked(), ticked);
        QCOMPARE(d.dtpEndDate->isTicked(), ticked);
        // An unticked box shows today's date.
        if (!ticked)
            QCOMPARE(d.dtpBirthday->shownDate(), QDate::currentDate());
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
        // Saving writes a ticked date back unchanged and an unticked one as 1900-08-14, so
        // 1901-08-13 and garbage are replaced.
        QCOMPARE(str("select F_birthDay from t_employee"), ticked ? stored : QStringLiteral("1900-08-14"));
    }

    void freshAndEmptiedForms() {
        TestDb db;
        QVERIFY(db.ok());
        TfrmEmpEdit d;
        d.setAddMode();
        d.show();
        // every optional date starts unticked, also on the first form: no date by accident
        for (TDateTickEdit *t :
             {d.dtpBirthday, d.dtpbiYe, d.dtpBegin, d.dtpQDdate, d.dtpEndDate, d.dtpLZdate})
            QVERIFY2(!t->isTicked(), qPrintable(t->objectName()));
        // the focus waits in the first field: the code, or the name when the code is generated
        QCOMPARE(d.focusWidget(), d.cbZDEmpCode->isChecked() ? d.edtname : d.edtcode);
        // The radio groups start on male, single and uninsured.
        QVERIFY(d.rbMale->isChecked() && d.rbSingle->isChecked() && d.rbUninsured->isChecked());
        QVERIFY(d.continuousBox()->isChecked());
        // continuous add with 自动: the form empties, the next code is proposed, the name box waits
        d.cbZDEmpCode->setChecked(true);
        // Ticking 自动 proposes 001 on an empty table.
        QCOMPARE(d.edtcode->text(), QStringLiteral("001"));
        d.edtname->setText(QStringLiteral("甲"));
        d.rbFemale->setChecked(true);
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
        // 连续新增 keeps the dialog open after the save.
        QVERIFY(d.isVisible());
        // The next code is proposed, the name is emptied, the sex goes back to male, the birth
        // date is unticked and the focus is on the name.
        QCOMPARE(d.edtcode->text(), QStringLiteral("002"));
        QCOMPARE(d.edtname->text(), QString());
        QVERIFY(d.rbMale->isChecked());
        QVERIFY(!d.dtpBirthday->isTicked());
        QCOMPARE(d.focusWidget(), d.edtname);
        d.edtname->setText(QStringLiteral("乙"));
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
        QCOMPARE(count("select count(*) from t_employee where F_code in ('001','002')"), 2);
        // The first saved employee kept 女, although the form was reset after the save.
        QCOMPARE(str("select F_sex from t_employee where F_code = '001'"), QStringLiteral("女"));
        // Saves with 自动 ticked store true; the key is read here with other capitals than in
        // addStoresEveryField and is still found.
        QCOMPARE(configIni().readString("sys", "bZDcode"), QStringLiteral("true"));
    }

    // An end date before its start date is refused, naming both fields; the same day, an
    // unticked date and the leaving date of an employee who has not left pass.
    void dateOrder_data() {
        QTest::addColumn<QString>("signedOn");
        QTest::addColumn<QString>("expires");
        QTest::addColumn<QString>("hired");
        QTest::addColumn<QString>("left"); // leaving date; empty: 离职否 unticked
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // The contract end is compared with its signing date, and the leaving date with the hiring
        // date; the message quotes both dates.
        QTest::newRow("contract ends before it is signed")
            << "2024-03-01"
            << "2024-01-31"
            << ""
            << ""
            << "合同到期（2024-01-31）不能早于签订日期（2024-03-01），请重新输入！"
            << "dtpEndDate";
        QTest::newRow("contract ends the day it is signed") << "2024-03-01"
                                                            << "2024-03-01"
                                                            << ""
                                                            << ""
                                                            << ""
                                                            << "";
        // An unticked end or start date is not compared.
        QTest::newRow("contract without end") << "2024-03-01"
                                              << ""
                                              << ""
                                              << ""
                                              << ""
                                              << "";
        QTest::newRow("contract end without signing") << ""
                                                      << "2024-01-31"
                                                      << ""
                                                      << ""
                                                      << ""
                                                      << "";
        QTest::newRow("leaves before being hired")
            << ""
            << ""
            << "2020-05-01"
            << "2020-04-30"
            << "离职日期（2020-04-30）不能早于录用日期（2020-05-01），请重新输入！"
            << "dtpLZdate";
        QTest::newRow("leaves after being hired") << ""
                                                  << ""
                                                  << "2020-05-01"
                                                  << "2023-01-01"
                                                  << ""
                                                  << "";
    }
    void dateOrder() {
        QFETCH(QString, signedOn);
        QFETCH(QString, expires);
        QFETCH(QString, hired);
        QFETCH(QString, left);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        TestDb db;
        QVERIFY(db.ok());
        TfrmEmpEdit d;
        d.setAddMode();
        d.show();
        QApplication::setActiveWindow(&d);
        d.cbZDEmpCode->setChecked(false);
        fillRequired(d, "E009", QStringLiteral("王五"));
        const auto setDay = [](TDateTickEdit *box, const QString &text) {
            box->setDate(QDate::fromString(text, Qt::ISODate)); // empty text: unticked
        };
        setDay(d.dtpQDdate, signedOn);
        setDay(d.dtpEndDate, expires);
        setDay(d.dtpBegin, hired);
        // The leaving box is ticked only when a leaving date is given.
        d.cbUseFlag->setChecked(!left.isEmpty());
        setDay(d.dtpLZdate, left);
        d.continuousBox()->setChecked(false);
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
        if (message.isEmpty()) {
            QCOMPARE(db.responder.texts(), QStringList());
            QCOMPARE(count("select count(*) from t_employee"), 1);
        } else {
            QCOMPARE(db.responder.texts(), QStringList{message});
            QVERIFY(d.isVisible());
            QCOMPARE(count("select count(*) from t_employee"), 0);
            QWidget *f = QApplication::focusWidget();
            // Walks up from the focused widget, because the focus may sit on a child of the named
            // date box.
            while (f && f->objectName() != focus)
                f = f->parentWidget();
            QVERIFY2(f, qPrintable(focus));
        }
    }

    // 取消, Esc and the close button ask before a new or changed record is thrown away; an
    // untouched form closes at once. Declining keeps the dialog with what was typed.
    void discardAsks_data() {
        QTest::addColumn<bool>("add");
        QTest::addColumn<QString>("change"); // "", "name", "photo", "date"
        QTest::addColumn<QString>("how");    // "esc", "cancel", "close"
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("question");
        // The question differs for a new record and an edited one.
        const QString added = "新增的员工档案资料还没有保存，真的要放弃吗？";
        const QString edited = "员工档案资料的修改还没有保存，真的要放弃吗？";
        // Answer 1 lets the dialog close and 2 keeps it open, as the check at the end of
        // discardAsks reads them. An untouched form asks nothing.
        QTest::newRow("untouched new") << true << ""
                                       << "esc" << 1 << "";
        QTest::newRow("untouched edit") << false << ""
                                        << "esc" << 1 << "";
        QTest::newRow("new, kept") << true << "name"
                                   << "esc" << 2 << added;
        QTest::newRow("new, discarded") << true << "name"
                                        << "cancel" << 1 << added;
        QTest::newRow("new with a date") << true << "date"
                                         << "close" << 2 << added;
        QTest::newRow("changed, kept") << false << "name"
                                       << "cancel" << 2 << edited;
        QTest::newRow("changed, discarded") << false << "name"
                                            << "esc" << 1 << edited;
        // Clearing the stored photo alone counts as a change.
        QTest::newRow("photo cleared") << false << "photo"
                                       << "close" << 2 << edited;
    }
    void discardAsks() {
        QFETCH(bool, add);
        QFETCH(QString, change);
        QFETCH(QString, how);
        QFETCH(int, answer);
        QFETCH(QString, question);
        TestDb db;
        QVERIFY(db.ok());
        const qint64 id = addEmployee("E001", "张三");
        // Gives the seeded employee a stored photo, so clearing it has something to remove.
        QVERIFY(TestSql::exec("update t_employee set F_EmpImage = ?, F_imagePath = 'a.jpg'", {jpegBytes()}));
        // A snapshot of the table; no way of closing may write to it.
        const QStringList before = tableRows("t_employee");
        TfrmEmpEdit d;
        if (add)
            d.setAddMode();
        else
            d.setEditMode({id}, 0);
        d.show();
        QApplication::setActiveWindow(&d);
        if (change == "name") {
            d.edtname->setFocus();
            d.edtname->selectAll();
            typeText(d.edtname, QStringLiteral("李"));
        } else if (change == "photo") {
            QTest::mouseClick(d.BitBtn2, Qt::LeftButton);
        } else if (change == "date") {
            d.dtpBirthday->setDate(QDate(1990, 1, 2));
        }
        db.responder.answers << answer;
        if (how == "esc")
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &d, Qt::Key_Escape);
        else if (how == "cancel")
            QTest::mouseClick(d.cancelButton(), Qt::LeftButton);
        else
            d.close();
        QCOMPARE(db.responder.texts(), question.isEmpty() ? QStringList() : QStringList{question});
        const bool closed = question.isEmpty() || answer == 1;
        QCOMPARE(d.isVisible(), !closed);
        // When kept open, the dialog still shows what was typed.
        if (!closed && change == "name")
            QCOMPARE(d.edtname->text(), QStringLiteral("李"));
        QCOMPARE(tableRows("t_employee"), before);
    }

    // The navigator asks before it leaves a changed employee: no stays on it with the change,
    // yes moves on and drops the change.
    void navigatorAsksBeforeLeavingAChangedRecord() {
        TestDb db;
        QVERIFY(db.ok());
        const qint64 a = addEmployee("E001", "甲");
        const qint64 b = addEmployee("E002", "乙");
        TfrmEmpEdit d;
        d.setEditMode({a, b}, 0);
        d.show();
        // Nothing has changed, so moving to the next employee asks nothing.
        QTest::mouseClick(d.nextButton(), Qt::LeftButton); // unchanged: no question
        QCOMPARE(d.currentId(), b);
        QVERIFY(db.responder.messages.isEmpty());
        d.edtname->setText(QStringLiteral("乙二"));
        // The first question is answered 2 and stays on b with the change; the second is answered
        // 1, moves to a and drops the change.
        db.responder.answers << 2 << 1;
        QTest::mouseClick(d.firstButton(), Qt::LeftButton);
        QCOMPARE(db.responder.texts(), QStringList{"员工档案资料的修改还没有保存，真的要放弃吗？"});
        QCOMPARE(d.currentId(), b);
        QCOMPARE(d.edtname->text(), QStringLiteral("乙二"));
        QTest::mouseClick(d.firstButton(), Qt::LeftButton);
        QCOMPARE(db.responder.messages.size(), 2);
        QCOMPARE(d.currentId(), a);
        QCOMPARE(d.edtname->text(), QStringLiteral("甲"));
        // The dropped change never reached the database.
        QCOMPARE(str("select F_name from t_employee where F_ID = ?", {b}), QStringLiteral("乙"));
    }

    void autoCodeFlagReadFromConfig_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("ticked");
        QTest::newRow("true") << "bZDcode=true" << true;
        // The key matches in any letter case, and 1 counts as true.
        QTest::newRow("other case") << "BZDCODE=1" << true;
        QTest::newRow("false") << "bZDcode=false" << false;
    }
    void autoCodeFlagReadFromConfig() {
        QFETCH(QString, line);
        QFETCH(bool, ticked);
        TestDb db;
        QVERIFY(db.ok());
        addEmployee("A041", "甲");
        // Overwrites the config file with only the SYS section and the given line.
        QVERIFY(writeFile(configIni().fileName(), ("[SYS]\n" + line + "\n").toUtf8()));
        TfrmEmpEdit d;
        d.setAddMode();
        QCOMPARE(d.cbZDEmpCode->isChecked(), ticked);
        // With 自动 ticked, the code is proposed from the latest: A041 + 1 = A042.
        QCOMPARE(d.edtcode->text(), ticked ? QStringLiteral("A042") : QString());
        // The code box takes the focus only when the code is typed by hand.
        QCOMPARE(d.edtcode->focusPolicy() == Qt::StrongFocus, !ticked);
    }

    void leavingFieldsFollowTheBox() {
        TestDb db;
        QVERIFY(db.ok());
        const qint64 id = addEmployee("E001", "张三");
        QVERIFY(
            TestSql::exec("update t_employee set F_useFlag = 1, F_LZtype = '退休', F_LZdate = '2020-03-04'"));
        TfrmEmpEdit d;
        d.setEditMode({id}, 0);
        d.show();
        QVERIFY(d.cbUseFlag->isChecked());
        // A stored leaving record opens with the box ticked and the leaving fields shown.
        QVERIFY(d.cbbLZtype->isVisible() && d.dtpLZdate->isVisible() && d.edtLZmem->isVisible());
        QCOMPARE(d.cbbLZtype->currentText(), QStringLiteral("退休"));
        QCOMPARE(d.dtpLZdate->date(), QDate(2020, 3, 4));
        // Unticking hides the type, the date and the memo.
        QTest::mouseClick(d.cbUseFlag, Qt::LeftButton);
        QVERIFY(!d.cbbLZtype->isVisible() && !d.dtpLZdate->isVisible() && !d.edtLZmem->isVisible());
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
        // Saving stores F_useFlag 0 but keeps the hidden type and date.
        QCOMPARE(str("select F_useFlag || F_LZtype || F_LZdate from t_employee"),
                 QStringLiteral("0退休2020-03-04"));
    }

    void navigatorWalksTheCallersRows() {
        TestDb db;
        QVERIFY(db.ok());
        const qint64 a = addEmployee("E001", "甲");
        const qint64 b = addEmployee("E002", "乙");
        const qint64 c = addEmployee("E003", "丙");
        QVERIFY(TestSql::exec("update t_employee set F_gongZI = 12345.6789 where F_ID = ?", {a}));
        TfrmEmpEdit d;
        // The caller's keys with start index 1, so 乙 is shown first; in edit mode 连续新增 is hidden.
        d.setEditMode({a, b, c}, 1);
        d.show();
        QVERIFY(!d.continuousBox()->isVisible());
        QCOMPARE(d.edtname->text(), QStringLiteral("乙"));
        QTest::mouseClick(d.nextButton(), Qt::LeftButton);
        QCOMPARE(d.edtname->text(), QStringLiteral("丙"));
        // Next is disabled on the last key.
        QVERIFY(!d.nextButton()->isEnabled());
        QTest::mouseClick(d.firstButton(), Qt::LeftButton);
        QCOMPARE(d.edtcode->text(), QStringLiteral("E001"));
        // the change is judged against the employee now shown
        d.edtname->setText(QStringLiteral("甲二"));
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
        // The save goes to the employee now shown, a, not to the one shown when the editor opened.
        QCOMPARE(d.savedId(), a);
        QCOMPARE(str("select F_name from t_employee where F_ID = ?", {a}), QStringLiteral("甲二"));
        // the wage shown with separators reads back as the stored number
        QCOMPARE(TestSql::lookupFloat("select F_gongZI from t_employee where F_ID = ?", {a}), 12345.6789);
        // The other employees are untouched.
        QCOMPARE(str("select F_name from t_employee where F_ID = ?", {c}), QStringLiteral("丙"));
    }

    // The identity number: a wrong one is refused (with the way to save another document's
    // number), a right one gives the empty birth date and the sex; a stored number that is
    // another document's opens with the tick set and saves unchanged.
    void idNumberIsChecked_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("problem");
        // The rows cover each kind of refusal: a wrong check character (3 is expected from the
        // first 17 digits), a day that does not exist, a birth date in the future, 17 digits, and
        // a letter before the last place.
        QTest::newRow("check character")
            << "110101199003071234"
            << "身份证号“110101199003071234”的校验位不对（按前 17 位应为 3），请核对号码";
        QTest::newRow("no such day") << "110101199002301236"
                                     << "身份证号“110101199002301236”中的出生日期“19900230”不是真实的日期";
        QTest::newRow("not born yet") << "110101209912310015"
                                      << "身份证号“110101209912310015”中的出生日期“20991231”不是真实的日期";
        QTest::newRow("too short") << "11010119900307123"
                                   << "身份证号“11010119900307123”是 17 位，应为 18 位";
        QTest::newRow("letters") << "1101011990030712A" + QString("3")
                                 << "身份证号“1101011990030712A3”只能由数字组成（最后一位可以是 X）";
    }
    void idNumberIsChecked() {
        QFETCH(QString, number);
        QFETCH(QString, problem);
        TestDb db;
        QVERIFY(db.ok());
        TfrmEmpEdit d;
        d.setAddMode();
        d.show();
        fillRequired(d, "E001", QStringLiteral("张三"));
        d.continuousBox()->setChecked(false);
        d.edtSFZcode->setText(number);
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
        // The problem and the hint about 非居民身份证 come in one message.
        QCOMPARE(db.responder.texts(),
                 QStringList{problem + "。\n护照等其他证件的号码请勾选“非居民身份证”后保存。"});
        QVERIFY(d.isVisible());
        // Nothing is written on a refusal.
        QCOMPARE(count("select count(*) from t_employee"), 0);
        // another document's number
        d.cbForeignId->setChecked(true);
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
        QVERIFY(!d.isVisible());
        const qint64 id = d.savedId();
        QCOMPARE(str("select F_SFZcode from t_employee where F_code = 'E001'"), number);

        TfrmEmpEdit again;
        again.setEditMode({id}, 0);
        again.show();
        // A stored number of another document reopens with the box ticked, so the record saves
        // again without the check stopping it.
        QVERIFY(again.cbForeignId->isChecked());
        again.edtname->setText(QStringLiteral("张三丰"));
        QTest::mouseClick(again.okButton(), Qt::LeftButton);
        QCOMPARE(str("select F_name from t_employee where F_code = 'E001'"), QStringLiteral("张三丰"));
    }
    // The wage card: a number that is no bank card's is refused naming what is wrong (and how to
    // keep another card's); typed in groups it is kept as its digits; 非银联卡 keeps any number.
    void wageCardIsChecked() {
        TestDb db;
        QVERIFY(db.ok());
        TfrmEmpEdit d;
        d.setAddMode();
        d.show();
        fillRequired(d, "E001", QStringLiteral("张三"));
        d.continuousBox()->setChecked(false);
        // Spaces are dropped before the check. 6225880123456738 fails its check digit, while
        // 6225880123456783 below, the same digits with the last two swapped, passes.
        d.edtGongziCode->setText("6225 8801 2345 6738");
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
        QCOMPARE(db.responder.texts(),
                 QStringList{"工资卡号“6225880123456738”的校验位不对，可能有数字输错或前后颠倒。\n"
                             "不是银联卡的号码请勾选“非银联卡”后保存。"});
        QCOMPARE(count("select count(*) from t_employee"), 0);
        d.edtGongziCode->setText("6225-8801-2345-6783");
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
        QVERIFY(!d.isVisible());
        // Stored as the digits only, without the dashes.
        QCOMPARE(str("select F_gongziCode from t_employee where F_code = 'E001'"),
                 QString("6225880123456783"));

        TfrmEmpEdit again;
        again.setEditMode({d.savedId()}, 0);
        again.show();
        again.edtGongziCode->setText("HK-12345");
        // 非银联卡 skips the card check; the dash is still removed, and F_CardExempt stores 1.
        again.cbCardExempt->setChecked(true);
        QTest::mouseClick(again.okButton(), Qt::LeftButton);
        QCOMPARE(str("select F_gongziCode || '|' || F_CardExempt from t_employee where F_code = 'E001'"),
                 QString("HK12345|1"));
    }
    void birthDateAndSexFromTheIdNumber() {
        TestDb db;
        QVERIFY(db.ok());
        TfrmEmpEdit d;
        d.setAddMode();
        d.show();
        QApplication::setActiveWindow(&d);
        QVERIFY(d.rbMale->isChecked());
        d.edtSFZcode->setFocus();
        // A lower-case x as the last character is accepted.
        QTest::keyClicks(d.edtSFZcode, "11010519491231002x");
        // Tab leaves the box, and leaving it fills the birth date and the sex from the number.
        QTest::keyClick(d.edtSFZcode, Qt::Key_Tab);
        QCOMPARE(d.dtpBirthday->date(), QDate(1949, 12, 31));
        QVERIFY(d.rbFemale->isChecked());
        // a birth date already there is the clerk's: it stays
        d.dtpBirthday->setDate(QDate(1950, 1, 1));
        d.edtSFZcode->setText("110101199003071233");
        // setText emits no editingFinished, so the signal is emitted by hand.
        emit d.edtSFZcode->editingFinished();
        QCOMPARE(d.dtpBirthday->date(), QDate(1950, 1, 1));
        QVERIFY(d.rbFemale->isChecked());
        fillRequired(d, "E001", QStringLiteral("张三"));
        d.continuousBox()->setChecked(false);
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
        QCOMPARE(db.responder.texts(), QStringList());
        // The number is stored as typed.
        QCOMPARE(str("select F_SFZcode from t_employee where F_code = 'E001'"),
                 QString("110101199003071233"));
    }

    void quickAddClosesAfterOneSave() {
        TestDb db;
        QVERIFY(db.ok());
        TfrmEmpEdit d;
        // Quick add hides 连续新增 and the navigator and starts with the birth date unticked.
        d.setQuickAdd();
        d.show();
        QVERIFY(!d.continuousBox()->isVisible());
        QVERIFY(!d.firstButton()->isVisible());
        QVERIFY(!d.dtpBirthday->isTicked());
        fillRequired(d, "Q001", QStringLiteral("快"));
        // One save closes the dialog as accepted.
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Accepted));
        // savedId is the key of the row just written.
        QCOMPARE(str("select F_ID from t_employee where F_code = 'Q001'").toLongLong(), d.savedId());
    }
};

REGISTER_TEST(TestEmpEdit)
#include "tst_empedit.moc"
