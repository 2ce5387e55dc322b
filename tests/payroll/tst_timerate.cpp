#include "piecefixtures.h"

#include "core/datetickedit.h"
#include "core/dbgrid.h"
#include "core/periodpicker.h"
#include "core/report.h"
#include "core/session.h"
#include "payroll/timerecordeditor.h"
#include "payroll/timerecordlist.h"
#include "payroll/timerecords.h"
#include "payroll/wagemonth.h"
#include "support/modal.h"
#include "support/testdb.h"
#include "support/testregistry.h"
#include "support/testsql.h"
#include "support/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <memory>

using namespace piecefix;

namespace {

const QString kToday = QDate::currentDate().toString(Qt::ISODate);
// The period a record list opens on before there is a wage table: last month and this one.
const QDate kListFrom = QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1).addMonths(-1);
const QDate kListTo =
    QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1).addMonths(1).addDays(-1);

qint64 workType(const QString &name, const QString &price, const QString &unit) {
    return insert("T_GZtype",
                  {{"F_name", name}, {"F_price", Money::parse(price)->toSqlValue()}, {"F_unit", unit}});
}

// A time-rate record as an import or another workstation leaves it.
qint64 timeRecord(const QString &date, const QString &code, const QString &name, const QString &dept,
                  const QString &type, const QString &time, const QString &price, const QString &amount,
                  const QVariantMap &more = {}) {
    QVariantMap v{{"F_SCdate", date},
                  {"F_EmpCode", code},
                  {"F_empName", name},
                  {"F_Dept", dept},
                  {"F_GZtype", type},
                  {"F_amount", Money::parse(time)->toSqlValue()},
                  {"F_JSprice", Money::parse(price)->toSqlValue()},
                  {"F_totalprice", Money::parse(amount)->toSqlValue()}};
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        v.insert(it.key(), it.value());
    return insert("wg_ShengChanJSrec", v);
}

// A form for employee E1 and work type 电工 that can be saved.
timerate::Form goodForm() {
    timerate::Form f;
    f.date = QDate(2024, 3, 5);
    f.orderNo = " JS-1 ";
    f.empCode = "E1";
    f.workType = "电工";
    f.timeText = "7.5";
    f.memo = " 加班 ";
    return f;
}

QStringList column(DBGridEh *g, const QString &field) {
    g->fetchAll();
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r)
        out << g->value(r, field).toString();
    return out;
}

QStringList sideValues(QTableWidget *t) {
    QStringList out;
    for (int r = 0; r < t->rowCount(); ++r)
        out << t->item(r, 1)->text();
    return out;
}

class TimeWindow : public TFrmSCJScountGL {
public:
    using TFrmSCJScountGL::reportValue;
};

} // namespace

// The time-rate records: checking and saving a record, the editor, the list window "员工计时工资
// 管理" and the monthly recalculation over the saved records.
class TestTimeRate : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db;

private slots:
    void init() {
        db = std::make_unique<TestDb>();
        QVERIFY(db->ok());
        employee("E1", "张三", "一车间");
        employee("E2", "李四", "二车间");
        employee("E9", "王离", "二车间", true);
        workType("电工", "12.35", "小时");
        workType("钳工", "100", "天");
    }
    void cleanup() { db.reset(); }

    // Bad input gets a message naming its field; nothing can be saved.
    void refusals_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("field");
        using F = timerate::Field;
        QTest::newRow("blank employee") << "empCode"
                                        << " "
                                        << "员工姓名不能为空，请输入！" << int(F::Employee);
        QTest::newRow("unknown employee")
            << "empCode"
            << "E7"
            << "员工工号“E7”在员工档案中不存在，请重新输入或选择员工！" << int(F::Employee);
        QTest::newRow("blank work type") << "workType"
                                         << ""
                                         << "工种不能为空，请选择！" << int(F::WorkType);
        QTest::newRow("unknown work type") << "workType"
                                           << "焊工"
                                           << "工种“焊工”不在工种设置中，请重新选择！" << int(F::WorkType);
        QTest::newRow("price not a number") << "price"
                                            << "十二"
                                            << "计时工价必须是数字，请重新输入！" << int(F::Price);
        QTest::newRow("blank time") << "time"
                                    << ""
                                    << "生产用时不能为空，请输入！" << int(F::Time);
        QTest::newRow("time not a number") << "time"
                                           << "7h"
                                           << "生产用时必须是数字，请重新输入！" << int(F::Time);
        QTest::newRow("negative time") << "time"
                                       << "-1"
                                       << "生产用时不能为负数，请重新输入！" << int(F::Time);
        QTest::newRow("amount not a number") << "amount"
                                             << "1,2x"
                                             << "计时金额必须是数字，请重新输入！" << int(F::Amount);
        QTest::newRow("negative amount") << "amount"
                                         << "-5"
                                         << "计时金额不能为负数，请重新输入！" << int(F::Amount);
        QTest::newRow("amount out of range")
            << "time"
            << "10000000000"
            << "计时金额超出范围，请检查生产用时和计时工价！" << int(F::Time);
    }
    void refusals() {
        QFETCH(QString, what);
        QFETCH(QString, value);
        QFETCH(QString, message);
        QFETCH(int, field);
        timerate::Form f = goodForm();
        if (what == "empCode")
            f.empCode = value;
        else if (what == "workType")
            f.workType = value;
        else if (what == "price")
            f.priceText = value;
        else if (what == "time")
            f.timeText = value;
        else
            f.amountText = value;
        const timerate::Check c = timerate::checkForSave(&f);
        QCOMPARE(c.message, message);
        QCOMPARE(int(c.field), field);
        QVERIFY(!c.dbFailed);
    }

    // A blank name takes name and department from the register; a work type without price its
    // unit and price; a blank amount is time × price, exact and rounded once half to even; an
    // amount typed over is kept. What is written is trimmed, the remarks as typed.
    void completesAndComputes_data() {
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("amountTyped");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("byHand");
        QTest::newRow("computed") << "7.5"
                                  << ""
                                  << "92.6250" << false;
        QTest::newRow("half to even") << "0.0005"
                                      << ""
                                      << "0.0062" << false;
        QTest::newRow("typed equal") << "2"
                                     << "24.70"
                                     << "24.7000" << false;
        QTest::newRow("typed over") << "7.5"
                                    << "90"
                                    << "90.0000" << true;
        QTest::newRow("zero time") << "0"
                                   << ""
                                   << "0.0000" << false;
    }
    void completesAndComputes() {
        QFETCH(QString, time);
        QFETCH(QString, amountTyped);
        QFETCH(QString, amount);
        QFETCH(bool, byHand);
        timerate::Form f = goodForm();
        f.timeText = time;
        f.amountText = amountTyped;
        const timerate::Check c = timerate::checkForSave(&f);
        QVERIFY2(c.ok(), qPrintable(c.message));
        QCOMPARE(QStringList({f.empName, f.dept, f.unit, f.priceText}),
                 QStringList({"张三", "一车间", "小时", "12.35"}));
        QCOMPARE(c.amount.toString(4), amount);
        QCOMPARE(c.byHand, byHand);
        const qint64 id = insertRow(timerate::recordOf(f, c, QDate(2024, 4, 1))).toLongLong();
        QVERIFY(id > 0);
        QCOMPARE(textOf("wg_ShengChanJSrec", "F_shengchanCode", id), QString("JS-1"));
        QCOMPARE(textOf("wg_ShengChanJSrec", "F_memo1", id), QString(" 加班 "));
        QCOMPARE(textOf("wg_ShengChanJSrec", "F_SCdate", id), QString("2024-03-05"));
        QCOMPARE(textOf("wg_ShengChanJSrec", "F_editdate", id), QString("2024-04-01"));
        QCOMPARE(moneyOf("wg_ShengChanJSrec", "F_totalprice", id), amount);
        QCOMPARE(moneyOf("wg_ShengChanJSrec", "F_JSprice", id), QString("12.3500"));
    }

    // A record keeps a work type that was deleted since it was saved; a new one may not use it.
    void deletedWorkTypeKeptOnEdit() {
        TestSql::exec("delete from T_GZtype where F_name = '钳工'");
        timerate::Form f = goodForm();
        f.workType = "钳工";
        f.unit = "天";
        f.priceText = "100";
        QCOMPARE(timerate::checkForSave(&f).field, timerate::Field::WorkType);
        const timerate::Check c = timerate::checkForSave(&f, "钳工");
        QVERIFY2(c.ok(), qPrintable(c.message));
        QCOMPARE(c.amount.toString(4), QString("750.0000"));
    }

    // The editor: Enter on the code fills the employee, choosing a work type its unit and price,
    // the amount follows time × price; typed over it is marked and saved as typed. The edit
    // mode shows the stored amount with its mark.
    void editorKeepsAnAmountTypedOver() {
        TFrmSCJScountEdit e;
        e.setAddMode();
        e.show();
        QApplication::setActiveWindow(&e);
        QCOMPARE(e.windowTitle(), QString("员工计时数据编辑 - 新增"));
        QVERIFY(e.chkKeepDate->isChecked() && !e.chkKeepEmp->isChecked() && !e.chkKeepOrder->isChecked());
        retype(e.edtEmpCode, "E2");
        e.edtEmpCode->setFocus();
        QTest::keyClick(e.edtEmpCode, Qt::Key_Return);
        QCOMPARE(e.edtEmpName->text(), QString("李四"));
        QCOMPARE(e.edtDept->text(), QString("二车间"));
        e.cbbGZtype->setFocus(); // fills the list of work types
        QCOMPARE(e.cbbGZtype->count(), 2);
        e.cbbGZtype->setEditText("钳工");
        QVERIFY(e.chooseWorkType());
        QCOMPARE(e.edtUnit->text(), QString("天"));
        QCOMPARE(e.cePrice->text(), QString("100.00"));
        retype(e.ceTime, "1.5");
        QCOMPARE(e.ceTotal->text(), QString("150.00"));
        QVERIFY(!e.lblByHand->isVisible());
        retype(e.ceTotal, "140");
        QVERIFY(e.lblByHand->isVisible());
        // a name that is no work type leaves unit and price
        e.cbbGZtype->setEditText("焊");
        QVERIFY(!e.chooseWorkType());
        QCOMPARE(e.cePrice->text(), QString("100.00"));
        e.cbbGZtype->setEditText("钳工");
        e.continuousBox()->setChecked(false);
        QVERIFY(e.saveRecord());
        const qint64 id = e.savedId();
        QCOMPARE(moneyOf("wg_ShengChanJSrec", "F_totalprice", id), QString("140.0000"));
        QCOMPARE(textOf("wg_ShengChanJSrec", "F_Dept", id), QString("二车间"));
        QCOMPARE(textOf("wg_ShengChanJSrec", "F_JSunit", id), QString("天"));

        TFrmSCJScountEdit ed;
        ed.setEditMode(QList<qint64>{id}, 0);
        ed.show();
        QCOMPARE(ed.ceTotal->text(), QString("140.00"));
        QVERIFY(ed.lblByHand->isVisible());
        QVERIFY(!ed.keepGroup->isVisible());
        // passing through the work type keeps the record's price though the work type's changed
        TestSql::exec("update T_GZtype set F_price = 120 where F_name = '钳工'");
        emit ed.cbbGZtype->lineEdit()->editingFinished();
        QCOMPARE(ed.cePrice->text(), QString("100.00"));
        retype(ed.ceTime, "2"); // a change of the time computes the amount anew
        QCOMPARE(ed.ceTotal->text(), QString("200.00"));
        QVERIFY(!ed.lblByHand->isVisible());
        // typing the work type again takes its current price
        retype(ed.cbbGZtype->lineEdit(), "钳工");
        emit ed.cbbGZtype->lineEdit()->editingFinished();
        QCOMPARE(ed.cePrice->text(), QString("120.00"));
        QCOMPARE(ed.ceTotal->text(), QString("240.00"));
        QVERIFY(ed.saveRecord());
        QCOMPARE(moneyOf("wg_ShengChanJSrec", "F_totalprice", id), QString("240.0000"));
        QCOMPARE(moneyOf("wg_ShengChanJSrec", "F_JSprice", id), QString("120.0000"));
        QVERIFY(db->responder.messages.isEmpty());
    }

    // The editor refuses a blank employee with its message and writes nothing; "连续增加"
    // keeps the ticked fields and always clears the work type and numbers.
    void editorRefusesAndContinues() {
        TFrmSCJScountEdit e;
        e.setAddMode();
        e.show();
        e.cbbGZtype->setEditText("电工");
        retype(e.ceTime, "2");
        QVERIFY(!e.saveRecord());
        QCOMPARE(db->responder.texts(), QStringList{"员工姓名不能为空，请输入！"});
        QCOMPARE(e.focusWidget(), e.edtEmpCode);
        QCOMPARE(TestSql::lookupInt("select count(*) from wg_ShengChanJSrec"), 0);

        db->responder.clear();
        e.chkKeepEmp->setChecked(true);
        e.dtpDate->setDate(QDate(2024, 3, 5));
        retype(e.edtEmpCode, "E1");
        retype(e.edtOrderNo, "JS-9");
        QVERIFY(e.saveRecord()); // name and price completed from the registers
        QCOMPARE(TestSql::lookupStr("select F_empName from wg_ShengChanJSrec"), QString("张三"));
        QCOMPARE(moneyOf("wg_ShengChanJSrec", "F_totalprice", e.savedId()), QString("24.7000"));
        QVERIFY(e.isVisible());
        QCOMPARE(e.edtEmpName->text(), QString("张三"));
        QCOMPARE(e.dtpDate->date(), QDate(2024, 3, 5));
        QCOMPARE(QStringList({e.edtOrderNo->text(), e.cbbGZtype->currentText(), e.cePrice->text(),
                              e.ceTime->text(), e.ceTotal->text()}),
                 QStringList({"", "", "", "", ""}));
    }

    // The list: today's records of the in-service employees, the query types and side-list
    // kinds of the time-rate table, the delete question, the template.
    void listFiltersAndPrints() {
        timeRecord(kToday, "E2", "李四", "二车间", "钳工", "1", "100", "100", {{"F_shengchanCode", "B-7"}});
        timeRecord(kToday, "E1", "张三", "一车间", "电工", "2", "12.35", "24.7",
                   {{"F_shengchanCode", "A-1"}, {"F_memo1", "<夜班>"}});
        timeRecord(kToday, "E9", "王离", "二车间", "电工", "1", "12.35", "12.35",
                   {{"F_shengchanCode", "XA-2"}});
        timeRecord("2024-01-02", "E1", "张三", "一车间", "电工", "1", "12.35", "12.35");
        session().CompanyName = "澜禾服装厂";
        TimeWindow w;
        w.show();
        QCOMPARE(w.windowTitle(), QString("员工计时工资管理"));
        QCOMPARE(column(w.grid(), "F_EmpCode"), QStringList({"E1", "E2", "E9"}));
        QCOMPARE(w.countLabel()->text(), QString("计时记录：3"));
        QCOMPARE(w.grid()->footerText(w.grid()->columnOf("F_totalprice")), QString("137.05"));
        QCOMPARE(w.cbbQueryType->count(), 2);
        QCOMPARE(w.cbbListType->count(), 3);
        QCOMPARE(sideValues(w.vleList), QStringList({"全  部", "李四", "张三"})); // in service only

        // the order number matches from its start, the remarks anywhere
        w.cbbQueryType->setCurrentIndex(0);
        w.edtQuery->setText("A");
        w.btnSearch->click();
        QCOMPARE(column(w.grid(), "F_shengchanCode"), QStringList{"A-1"});
        w.cbbQueryType->setCurrentIndex(1);
        w.edtQuery->setText("夜");
        w.btnSearch->click();
        QCOMPARE(column(w.grid(), "F_EmpCode"), QStringList{"E1"});
        w.cbbQueryType->setCurrentIndex(-1);
        w.btnSearch->click();

        // the work types and departments as side lists
        w.cbbListType->setCurrentIndex(1);
        QCOMPARE(w.vleList->horizontalHeaderItem(1)->text(), QString("工    种"));
        QCOMPARE(sideValues(w.vleList), QStringList({"全  部", "电工", "钳工"}));
        w.vleList->setCurrentCell(1, 1);
        QCOMPARE(column(w.grid(), "F_EmpCode"), QStringList({"E1", "E9"}));
        w.cbbListType->setCurrentIndex(2);
        QCOMPARE(w.vleList->horizontalHeaderItem(1)->text(), QString("部    门"));
        w.vleList->setCurrentCell(1, 1);
        QCOMPARE(w.vleList->item(1, 1)->text(), QString("二车间"));
        QCOMPARE(column(w.grid(), "F_EmpCode"), QStringList({"E2", "E9"}));

        // the template prints the listed records with the period and the totals
        w.vleList->setCurrentCell(0, 1);
        setReportFolder(QDir(QCoreApplication::applicationDirPath()).filePath("Qr"));
        const QString path = reportTemplatePath(w.desc().reportTemplate);
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        QString error;
        const QString html = renderReport(
            path, ReportDataSet::fromModel(*w.grid()->gridModel()),
            [&w](const QString &name) { return w.reportValue(name); }, &error);
        setReportFolder(QString());
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(html.contains("澜禾服装厂 员工生产计时统计列表"));
        QVERIFY(html.contains(PeriodCaption(kListFrom, kListTo, "生产")));
        QVERIFY(html.contains("&lt;夜班&gt;"));
        QVERIFY(html.contains(">24.70<"));
        QVERIFY(html.contains(">137.05<"));
        QVERIFY(html.contains("合计（共 3 条记录）"));
        QVERIFY(html.contains("壹佰叁拾柒元零角伍分") || html.contains("壹佰叁拾柒元零伍分"));

        // 删除 names the employee
        w.grid()->setCurrentRow(1);
        db->responder.answers.enqueue(2);
        w.triggerCommand(TListWindow::Delete);
        QCOMPARE(db->responder.texts(), QStringList{"真的要删除员工“李四”的当前计时记录吗？"});
        QCOMPARE(w.recordCount(), 3);
    }

    // The recalculation of a month sums the time-rate amounts of its period, saved through the
    // editor's checks, into the time-rate wage F_gz208; records outside the period stay out.
    void recalculationSumsIntoTimeWage() {
        const auto save = [](const QDate &date, const QString &code, const QString &type, const QString &time,
                             const QString &amountTyped) {
            timerate::Form f = goodForm();
            f.date = date;
            f.empCode = code;
            f.workType = type;
            f.timeText = time;
            f.amountText = amountTyped;
            const timerate::Check c = timerate::checkForSave(&f);
            QVERIFY2(c.ok(), qPrintable(c.message));
            QVERIFY(insertRow(timerate::recordOf(f, c, QDate(2024, 4, 1))).isValid());
        };
        save(QDate(2024, 3, 1), "E1", "电工", "7.5", "");     // 92.625
        save(QDate(2024, 3, 31), "E1", "电工", "0.1", "");    // 1.235
        save(QDate(2024, 3, 15), "E2", "钳工", "1.5", "140"); // typed over
        save(QDate(2024, 2, 29), "E1", "钳工", "1", "");      // before the period
        save(QDate(2024, 4, 1), "E2", "电工", "1", "");       // after it

        wagemonth::NewMonth nm;
        nm.key = "202403";
        nm.from = QDate(2024, 3, 1);
        nm.to = QDate(2024, 3, 31);
        nm.source = wagemonth::Source::Register;
        nm.creator = "管理员";
        const wagemonth::Created created = wagemonth::createMonth(nm);
        QVERIFY2(created.ok(), qPrintable(created.message));
        QVERIFY(wagemonth::recalculate("202403").ok);
        const auto wage = [](const QString &code) {
            const Db::Lookup l = Db::lookup(
                "select F_gz208 from wg_salaryREC where F_Month = '202403' and F_Code = ?", {code});
            return l.found() ? Money::fromVariant(l.value)->toString(4) : QString("<none>");
        };
        QCOMPARE(wage("E1"), QString("93.8600"));
        QCOMPARE(wage("E2"), QString("140.0000"));
    }
};

REGISTER_TEST(TestTimeRate)
#include "tst_timerate.moc"
