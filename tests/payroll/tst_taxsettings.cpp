/*
 * Tests the company's insurance kinds, tax brackets and basic deduction: the checks that refuse a
 * changed set, the bracket tax, saving and reading back through the database, and the settings
 * window. Each check case starts from the delivered settings, changes one value and compares the
 * one problem text reported; an empty text means the set is accepted. The save and window tests
 * use their own TestDb and count rows in sys_Insure and sys_TaxRate to show that a refused save
 * writes nothing.
 */
#include "core/messages.h"
#include "payroll/taxsettings.h"
#include "payroll/taxsettingswindow.h"
#include "support/testdb.h"
#include "support/testregistry.h"
#include "support/testsql.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

// Only for fixed literals that parse, because the parsed result is dereferenced without a check.
Money money(const char *text) {
    return *Money::parse(QString::fromLatin1(text));
}

} // namespace

// The company's insurance and tax settings: what is refused, what is kept, and the window.
class TestTaxSettings : public QObject {
    Q_OBJECT
private slots:
    void problems_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("problem");
        // The delivered settings themselves must report no problem.
        QTest::newRow("delivered") << ""
                                   << "";
        QTest::newRow("rate over 100") << "rate"
                                       << "险种“养老”的个人比例应在 0 到 100（%）之间。";
        QTest::newRow("lower over upper") << "limits"
                                          << "险种“医疗”的基数下限（9000）高于上限（8000）。";
        // A name that differs only by surrounding spaces counts as a repeat.
        QTest::newRow("kind twice") << "twice"
                                    << "险种“养老”重复了。";
        // Letter case does not make names differ either; the repeat is reported under the later
        // kind's spelling.
        QTest::newRow("kind twice in another case") << "case"
                                                    << "险种“ABC”重复了。";
        // Kinds are numbered from 1 in the message, so kinds[2] is the 3rd.
        QTest::newRow("kind without name") << "unnamed"
                                           << "第3个险种没有名称。";
        QTest::newRow("brackets that do not rise")
            << "falling"
            << "税率表第3级的上限（100000）应高于上一级的上限（144000）。";
        QTest::newRow("rate that does not rise") << "flat"
                                                 << "税率表第2级的税率（3%）应高于上一级的税率（3%）。";
        // Expected quick deduction is 0 + 36000 × (10% − 3%) = 2520, from the first level's quick
        // deduction and limit and the two rates.
        QTest::newRow("quick deduction that jumps")
            << "quick"
            << "税率表第2级的速算扣除数应为 2520（上一级的速算扣除数加上一级上限乘以两级税率之差），而不是 "
               "2500。";
        // The top level is open-ended and is written with limit 0.
        QTest::newRow("last bracket with a limit") << "capped"
                                                   << "税率表第7级是最后一级，不应有上限（请填 0）。";
        QTest::newRow("negative basic deduction") << "basic"
                                                  << "每月基本减除费用不能为负数。";
    }
    void problems() {
        QFETCH(QString, change);
        QFETCH(QString, problem);
        // Indices count from 0, while the messages count levels and kinds from 1: brackets[1] is
        // level 2 and brackets[6] is level 7.
        TaxSettings s = TaxSettings::delivered();
        if (change == "rate")
            s.kinds[0].employeeRate = money("100.01");
        else if (change == "limits")
            s.kinds[1].lower = money("9000"), s.kinds[1].upper = money("8000");
        else if (change == "twice")
            s.kinds[2].name = QStringLiteral(" 养老 ");
        else if (change == "case")
            s.kinds[1].name = QStringLiteral("abc"), s.kinds[2].name = QStringLiteral("ABC");
        else if (change == "unnamed")
            s.kinds[2].name.clear();
        else if (change == "falling")
            s.brackets[2].upTo = money("100000");
        else if (change == "flat")
            s.brackets[1].rate = money("3");
        else if (change == "quick")
            s.brackets[1].quick = money("2500");
        else if (change == "capped")
            s.brackets[6].upTo = money("2000000");
        else if (change == "basic")
            s.basicDeduction = money("-1");
        QCOMPARE(s.problem(), problem);
    }

    // The bracket table's tax, exact and never below 0.
    void taxOn() {
        const TaxSettings s = TaxSettings::delivered();
        // Negative taxable income gives 0, not a negative tax.
        QCOMPARE(s.taxOn(Decimal::fromInt(-100)).toString(), QString("0"));
        // 36000 is the first level's limit: 36000 × 3% = 1080.
        QCOMPARE(s.taxOn(Decimal::fromInt(36000)).toMoney().toString(), QString("1080.0000"));
        // In the top level: 960001 × 45% − 181920 = 250080.45, kept exact to the cent.
        QCOMPARE(s.taxOn(Decimal::fromInt(960001)).toMoney().toString(), QString("250080.4500"));
    }

    // Saved and read back on the engine; a refused set writes nothing.
    void savedAndRead() {
        TestDb db;
        QVERIFY(db.ok());
        TaxSettings s = TaxSettings::delivered();
        // A fifth kind with a fractional employer rate and upper limit, one decimal place and
        // rounding up, so each field is checked after the round trip.
        s.kinds.push_back({QStringLiteral("大病医疗"), money("0"), money("1.5"), money("3000"),
                           money("25000.5"), 1, true, false});
        s.basicDeduction = money("5000");
        // An empty notice text means the set was accepted and written.
        QCOMPARE(saveTaxSettings(s).text, QString());
        DbError error;
        const TaxSettings r = readTaxSettings(&error);
        QVERIFY(!error.isError());
        // The names come back in their saved order, joined by 、.
        QCOMPARE(r.kindNames(), QString("养老、医疗、失业、住房公积金、大病医疗"));
        const InsuranceKind *k = r.kind(QStringLiteral("大病医疗"));
        QVERIFY(k);
        QCOMPARE(k->employerRate.toString(), QString("1.5000"));
        QCOMPARE(k->upper.toString(), QString("25000.5000"));
        QCOMPARE(k->places, 1);
        QVERIFY(k->roundUp && !k->fundBase);
        QVERIFY(r.kind(QStringLiteral("住房公积金"))->fundBase);
        QCOMPARE(r.brackets.size(), 7);
        QCOMPARE(r.brackets.last().quick.toString(), QString("181920.0000"));

        // Level 4 at 19% is below level 3's 20%.
        s.brackets[3].rate = money("19");
        const Notice refused = saveTaxSettings(s);
        QCOMPARE(refused.text, QString("税率表第4级的税率（19%）应高于上一级的税率（20%）。"));
        // Still the five kinds of the first save and no 19% rate: the refused set wrote to neither
        // table.
        QCOMPARE(TestSql::lookupInt("select count(*) from sys_Insure"), 5);
        QCOMPARE(TestSql::lookupInt("select count(*) from sys_TaxRate where F_Rate = 19"), 0);
    }

    // The window: a cell that is no number and a table that does not rise are named and nothing
    // is written; a good change is saved.
    void window() {
        TestDb db;
        QVERIFY(db.ok());
        TfrmTaxSettings w;
        DbError error;
        w.showSettings(readTaxSettings(&error));
        w.show();
        // The delivered set as read: four kinds, seven levels and a basic deduction of 5000.
        QCOMPARE(w.kindsTable()->rowCount(), 4);
        QCOMPARE(w.bracketsTable()->rowCount(), 7);
        QCOMPARE(w.basicDeductionEdit()->text(), QString("5000"));
        auto *save = w.findChild<QPushButton *>("btnSave");
        // Column 3 is the lower base limit. A cell that is no number is named with its kind and
        // column title, and nothing is saved.
        w.kindsTable()->item(0, 3)->setText(QStringLiteral("四千"));
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(db.responder.texts(), QStringList{"险种“养老”的“基数下限”不是数字：四千。设置未保存。"});
        w.kindsTable()->item(0, 3)->setText(QStringLiteral("4000"));
        // The lower limit is valid now, but level 2's limit below level 1's 36000 is refused in
        // turn.
        w.bracketsTable()->item(1, 0)->setText(QStringLiteral("30000"));
        db.responder.clear();
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(db.responder.texts(),
                 QStringList{"税率表第2级的上限（30000）应高于上一级的上限（36000）。设置未保存。"});
        // The valid 4000 was not written either, because the whole set was refused.
        QCOMPARE(TestSql::lookupInt("select count(*) from sys_Insure where F_Lower = 4000"), 0);
        w.bracketsTable()->item(1, 0)->setText(QStringLiteral("144000"));
        // a kind renamed leaves the delivered formulas that name it without a kind: asked first
        w.kindsTable()->item(2, 0)->setText(QStringLiteral("失业保险"));
        db.responder.clear();
        // Answering no to the question about formulas that could no longer be computed keeps the
        // old settings.
        db.responder.answers.enqueue(MsgNo);
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(db.responder.texts().size(), 1);
        QVERIFY2(db.responder.texts().first().startsWith("按新的设置，以下工资项目的公式将无法计算") &&
                     db.responder.texts().first().contains("“失业保险”（f_gz305）的公式"),
                 qPrintable(db.responder.texts().first()));
        QCOMPARE(TestSql::lookupInt("select count(*) from sys_Insure where F_Lower = 4000"), 0);
        w.kindsTable()->item(2, 0)->setText(QStringLiteral("失业"));
        db.responder.clear();
        // With the delivered name back, no formula loses its kind, so no question is asked and the
        // set is saved.
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(db.responder.texts(), QStringList());
        QCOMPARE(TestSql::lookupInt("select count(*) from sys_Insure where F_Lower = 4000"), 1);
        // A screenshot is saved only when LANHE_TEST_SHOTS names a folder.
        const QString shots = qEnvironmentVariable("LANHE_TEST_SHOTS");
        if (!shots.isEmpty())
            w.grab().save(shots + "/TfrmTaxSettings.png");
    }
};

REGISTER_TEST(TestTaxSettings)
#include "tst_taxsettings.moc"
