#include "goodfixture.h"

#include "core/database.h"
#include "core/report.h"
#include "payroll/productquery.h"
#include "payroll/productstore.h"
#include "support/testdb.h"
#include "support/testregistry.h"
#include "support/testsql.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <memory>

QStringList processRows() {
    QList<QVariantList> rows;
    if (!Db::readAll(
             QStringLiteral("select F_GoodName, F_gxCode, F_Name, F_Price, F_Code from wg_WorkingProduct "
                            "order by F_ID"),
             {}, &rows)
             .ok)
        return {QStringLiteral("<failed>")};
    QStringList out;
    for (const QVariantList &r : rows)
        out << QStringLiteral("%1/%2/%3/%4/%5")
                   .arg(r.value(0).toString(), r.value(1).toString(), r.value(2).toString(),
                        Money::fromVariant(r.value(3)).value_or(Money::invalid()).toString(4),
                        r.value(4).toString());
    return out;
}

namespace {

Money money(const QString &text) {
    const std::optional<Money> m = Money::parse(text);
    if (!m)
        qFatal("not an amount: %s", qPrintable(text));
    return *m;
}

goods::Process process(const QString &good, const QString &code, const QString &name, const QString &price) {
    goods::Process p;
    p.goodName = good;
    p.gxCode = code;
    p.name = name;
    p.price = money(price);
    p.unit = QStringLiteral("件");
    return p;
}

// The codes a statement lists, in its order.
QStringList codesOf(const SqlPart &q) {
    QList<QVariantList> rows;
    QStringList fields;
    if (!Db::readAll(q.sql, q.binds, &rows, &fields).ok)
        return {QStringLiteral("<failed>")};
    const int at = int(fields.indexOf(QStringLiteral("F_gxCode")));
    QStringList out;
    for (const QVariantList &r : rows)
        out << r.value(at).toString();
    return out;
}

} // namespace

// The statements of the products window and its assistant, without a window.
class TestGoodsQuery : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db;

    // Products and processes with decoys for every filter: codes that hold the text further in,
    // a stopped process, a price of 0, texts with the like wildcards in them.
    void fixture() {
        QVERIFY(addProcessRow("衬衫", "A01", "裁剪", "1.25", "上衣", "XL") > 0);
        QVERIFY(addProcessRow("衬衫", "A02", "车缝", "2.5", "上衣", "L") > 0);
        QVERIFY(addProcessRow("裤子", "B01", "车缝裤腰", "1.25", "下装", "32") > 0);
        QVERIFY(addProcessRow("裤子", "B02", "熨烫", "0.8", "下装", "32", true) > 0);
        QVERIFY(addProcessRow("外套XA", "XA01", "10%_折扣工", "3", "外衣", "上3") > 0);
        QVERIFY(addProcessRow("外套XA", "XA02", "10x折扣工", "0", "外衣", "M") > 0);
        QVERIFY(addProcessRow("", "Z01", "没有产品", "1.25") > 0);
    }

private slots:
    void init() {
        db = std::make_unique<TestDb>();
        QVERIFY(db->ok());
    }
    void cleanup() { db.reset(); }

    // Every query type looks in its own column and matches as it should; the condition holds
    // for empty content too, and stopped processes stay out until "包含已停用".
    void filters_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<QStringList>("codes");    // every listed product's processes
        QTest::addColumn<QStringList>("products"); // the product list
        // by product, then F_Code
        const QStringList all{"XA01", "XA02", "A01", "A02", "B01"};
        const QStringList allProducts{"外套XA", "衬衫", "裤子"};
        QTest::newRow("no query type") << int(goods::NoQuery) << "x" << false << all << allProducts;
        QTest::newRow("no query type, 包含已停用")
            << int(goods::NoQuery) << "" << true << QStringList{"XA01", "XA02", "A01", "A02", "B01", "B02"}
            << allProducts;
        QTest::newRow("code begins with, any case")
            << int(goods::ByCode) << " a0 " << false << QStringList{"A01", "A02"} << QStringList{"衬衫"};
        QTest::newRow("code, empty content") << int(goods::ByCode) << "" << false << all << allProducts;
        QTest::newRow("name contains") << int(goods::ByName) << "车缝" << false << QStringList{"A02", "B01"}
                                       << QStringList{"衬衫", "裤子"};
        QTest::newRow("name, wildcards as typed")
            << int(goods::ByName) << "%_" << false << QStringList{"XA01"} << QStringList{"外套XA"};
        QTest::newRow("name of a stopped process")
            << int(goods::ByName) << "熨烫" << false << QStringList{} << QStringList{};
        QTest::newRow("name of a stopped process, 包含已停用")
            << int(goods::ByName) << "熨烫" << true << QStringList{"B02"} << QStringList{"裤子"};
        QTest::newRow("product begins with")
            << int(goods::ByGoodName) << "衬" << false << QStringList{"A01", "A02"} << QStringList{"衬衫"};
        QTest::newRow("product, not further in")
            << int(goods::ByGoodName) << "XA" << false << QStringList{} << QStringList{};
        QTest::newRow("type begins with")
            << int(goods::ByType) << "下" << true << QStringList{"B01", "B02"} << QStringList{"裤子"};
        QTest::newRow("specification begins with")
            << int(goods::ByGuige) << "3" << false << QStringList{"B01"} << QStringList{"裤子"};
        QTest::newRow("price exactly") << int(goods::ByPrice) << "1.25" << false << QStringList{"A01", "B01"}
                                       << QStringList{"衬衫", "裤子"};
        QTest::newRow("price with separators")
            << int(goods::ByPrice) << "￥2.50" << false << QStringList{"A02"} << QStringList{"衬衫"};
        QTest::newRow("price, empty content is 0")
            << int(goods::ByPrice) << "" << false << QStringList{"XA02"} << QStringList{"外套XA"};
        QTest::newRow("price that is no amount")
            << int(goods::ByPrice) << "1.2.3" << true << QStringList{} << QStringList{};
    }
    void filters() {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(bool, stopped);
        QFETCH(QStringList, codes);
        QFETCH(QStringList, products);
        fixture();
        goods::Filter f;
        f.kind = kind;
        f.text = text;
        f.includeStopped = stopped;
        QCOMPARE(codesOf(goods::allProcessesQuery(f)), codes);
        QStringList names = column(goods::productsQuery(f).sql, goods::productsQuery(f).binds);
        names.sort(); // the window shows them in Chinese order
        QStringList expected = products;
        expected.sort();
        QCOMPARE(names, expected);
        // the process list of one product applies the same filter
        QStringList ofShirt;
        for (const QString &c : codes)
            if (c.startsWith(QLatin1Char('A')))
                ofShirt << c;
        QCOMPARE(codesOf(goods::processesQuery(f, "衬衫")), ofShirt);
        QVERIFY(codesOf(goods::processesQuery(f, QString())).isEmpty());
        QVERIFY(db->responder.messages.isEmpty());
    }

    // The assistant lists every process, by F_Code, except those recorded as used; its filters
    // add up.
    void assistantList() {
        fixture();
        const qint64 b02 = TestSql::lookupInt("select F_ID from wg_WorkingProduct where F_gxCode = 'B02'");
        // by F_Code: the product name, then the code
        QCOMPARE(codesOf(goods::assistantQuery({})),
                 QStringList({"Z01", "XA01", "XA02", "A01", "A02", "B01", "B02"}));
        QVERIFY(TestSql::exec("insert into tempWageItem (F_Code) values (?)", {QString::number(b02)}));
        goods::AssistantFilter f;
        f.goodName = "裤子";
        QCOMPARE(codesOf(goods::assistantQuery(f)), QStringList{"B01"});
        f = {};
        f.gxCode = "xa";
        f.type = "外";
        QCOMPARE(codesOf(goods::assistantQuery(f)), QStringList({"XA01", "XA02"}));
        QVERIFY(goods::clearAssistantPicks());
        f = {};
        f.goodName = "裤子";
        QCOMPARE(codesOf(goods::assistantQuery(f)), QStringList({"B01", "B02"}));
    }
};

// Writing processes: the editor's checks and saves, the delete, the copy and the assistant.
class TestGoodsStore : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db;

private slots:
    void init() {
        db = std::make_unique<TestDb>();
        QVERIFY(db->ok());
    }
    void cleanup() { db.reset(); }

    // A process code is unique over all products, compared without regard to case on both
    // engines; a process that keeps its own code is accepted, also when a copy under another
    // product shares it.
    void processCodeUniqueness() {
        const qint64 a01 = addProcessRow("衬衫", "A01", "裁剪", "1");
        QVERIFY(a01 > 0);
        goods::Refusal r;
        for (const QString &code : QStringList{"A01", "a01", " A01 "}) {
            QCOMPARE(goods::addProcess(process("裤子", code, "裁剪", "1"), &r), qint64(-1));
            QCOMPARE(r.text, QString("工序编码重复，请重新输入！"));
            QCOMPARE(r.field, goods::Field::Code);
        }
        QCOMPARE(processRows(), QStringList{"衬衫/A01/裁剪/1.0000/衬衫A01"});

        // kept code: accepted, also after a copy shares it under another product
        QVERIFY(addProcessRow("衬衫2", "A01", "裁剪", "1") > 0);
        goods::Process asRead;
        QVERIFY(goods::loadProcess(a01, &asRead));
        goods::Process changed = asRead;
        changed.name = "  精裁 ";
        changed.price = money("1.5");
        QVERIFY2(goods::updateProcess(changed, asRead, &r), qPrintable(r.text));
        // a changed code is checked like a new one
        goods::Process other = changed;
        QVERIFY(goods::loadProcess(a01, &asRead));
        QVERIFY(addProcessRow("裤子", "B01", "车缝", "2") > 0);
        other.gxCode = "b01";
        QVERIFY(!goods::updateProcess(other, asRead, &r));
        QCOMPARE(r.text, QString("工序编码重复，请重新输入！"));
        QCOMPARE(processRows(), QStringList({"衬衫/A01/精裁/1.5000/衬衫A01", "衬衫2/A01/裁剪/1.0000/衬衫2A01",
                                             "裤子/B01/车缝/2.0000/裤子B01"}));
    }

    // The editor's other checks, and what is stored: texts trimmed, F_Code composed, the price
    // rounded half to even to four places.
    void addChecksAndStores_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("good");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("refusal"); // empty: saved
        QTest::addColumn<QString>("stored");
        QTest::newRow("saved") << " C01 "
                               << " 衬衫 "
                               << "1.23445"
                               << ""
                               << "衬衫/C01/工序/1.2344/衬衫C01";
        QTest::newRow("half to even upwards") << "C01"
                                              << "衬衫"
                                              << "0.00015"
                                              << ""
                                              << "衬衫/C01/工序/0.0002/衬衫C01";
        QTest::newRow("blank code") << "  "
                                    << "衬衫"
                                    << "1"
                                    << "当前工序编码不能为空！"
                                    << "";
        QTest::newRow("blank product") << "C01"
                                       << " "
                                       << "1"
                                       << "当前产品名称不能为空！"
                                       << "";
        QTest::newRow("negative price") << "C01"
                                        << "衬衫"
                                        << "-0.01"
                                        << "单价不能为负数，请重新输入！"
                                        << "";
    }
    void addChecksAndStores() {
        QFETCH(QString, code);
        QFETCH(QString, good);
        QFETCH(QString, price);
        QFETCH(QString, refusal);
        QFETCH(QString, stored);
        goods::Refusal r;
        const qint64 id = goods::addProcess(process(good, code, " 工序 ", price), &r);
        QCOMPARE(r.text, refusal);
        QCOMPARE(id > 0, refusal.isEmpty());
        QCOMPARE(processRows(), stored.isEmpty() ? QStringList{} : QStringList{stored});
    }

    // The price box's text: blank and non-numbers are refused with a clear message.
    void priceText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("amount");
        QTest::newRow("plain") << "12.5"
                               << ""
                               << "12.5000";
        QTest::newRow("display format") << "1,234.50"
                                        << ""
                                        << "1234.5000";
        QTest::newRow("currency sign") << "￥0.125"
                                       << ""
                                       << "0.1250";
        QTest::newRow("more places") << "0.12345"
                                     << ""
                                     << "0.1234";
        QTest::newRow("blank") << "  "
                               << "单价不能为空，请输入！"
                               << "";
        QTest::newRow("letters") << "12a"
                                 << "单价必须是数字，请重新输入！"
                                 << "";
        QTest::newRow("two points") << "1.2.3"
                                    << "单价必须是数字，请重新输入！"
                                    << "";
        QTest::newRow("negative") << "-1"
                                  << "单价不能为负数，请重新输入！"
                                  << "";
    }
    void priceText() {
        QFETCH(QString, text);
        QFETCH(QString, refusal);
        QFETCH(QString, amount);
        QString why;
        const std::optional<Money> m = goods::parsePrice(text, &why);
        QCOMPARE(why, refusal);
        QCOMPARE(m ? m->toString(4) : QString(), amount);
    }

    // An edit over a process another workstation saved or deleted since it was read is refused
    // and writes nothing.
    void editRefusesOverwritingAnotherSave_data() {
        QTest::addColumn<QString>("other");
        QTest::addColumn<int>("kind");
        QTest::newRow("changed") << "update wg_WorkingProduct set F_Price = 9" << int(DbError::Stale);
        QTest::newRow("deleted") << "delete from wg_WorkingProduct" << int(DbError::Vanished);
    }
    void editRefusesOverwritingAnotherSave() {
        QFETCH(QString, other);
        QFETCH(int, kind);
        const qint64 id = addProcessRow("衬衫", "A01", "裁剪", "1");
        goods::Process asRead;
        QVERIFY(goods::loadProcess(id, &asRead));
        QVERIFY(TestSql::exec(other));
        const QStringList before = processRows();
        goods::Process p = asRead;
        p.name = "改名";
        Db::clearLastError();
        QVERIFY(!goods::updateProcess(p, asRead));
        QCOMPARE(int(Db::lastError().kind), kind);
        QCOMPARE(processRows(), before);
    }

    // The delete removes the one process, also the last of its product; a failure keeps it.
    void deleteOneProcess() {
        const qint64 a = addProcessRow("衬衫", "A01", "裁剪", "1");
        addProcessRow("衬衫", "A02", "车缝", "2");
        QVERIFY(goods::deleteProcess(a));
        QCOMPARE(processRows(), QStringList{"衬衫/A02/车缝/2.0000/衬衫A02"});
        QVERIFY(failWhen("no_del", "before delete", "wg_WorkingProduct", "", "refused"));
        const qint64 b = TestSql::lookupInt("select F_ID from wg_WorkingProduct");
        Db::clearLastError();
        QVERIFY(!goods::deleteProcess(b));
        QVERIFY(Db::lastError().isError());
        QCOMPARE(processRows(), QStringList{"衬衫/A02/车缝/2.0000/衬衫A02"});
    }

    // The copy writes all rows or none: a name that exists, a row without code, two rows with one
    // code and a row the database refuses each leave the table as it was, and the refusal names
    // the row.
    void copyRules_data() {
        QTest::addColumn<QString>("newName");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("fail"); // a code the database refuses
        QTest::addColumn<QStringList>("says");
        QTest::addColumn<int>("row");
        QTest::newRow("existing product")
            << "衬衫" << QStringList{"N1"} << "" << QStringList{"该产品已经存在，请重新输入！"} << -1;
        QTest::newRow("existing product, other case")
            << "SHIRT" << QStringList{"N1"} << "" << QStringList{"该产品已经存在，请重新输入！"} << -1;
        QTest::newRow("blank name") << "  " << QStringList{"N1"} << "" << QStringList{"请填写新的产品名称！"}
                                    << -1;
        QTest::newRow("row without code")
            << "新品" << QStringList{"N1", " ", "N3"} << ""
            << QStringList{"第 2 行工序", "当前工序编号不能为空！", "没有复制任何工序"} << 1;
        QTest::newRow("one code twice") << "新品" << QStringList{"N1", "N2", "n1"} << ""
                                        << QStringList{"第 3 行工序“n1 工序3”", "与第 1 行重复"} << 2;
        QTest::newRow("refused by the database")
            << "新品" << QStringList{"N1", "N2", "N3"} << "N2"
            << QStringList{"第 2 行工序“N2 工序2”", "没有复制任何工序"} << 1;
    }
    void copyRules() {
        QFETCH(QString, newName);
        QFETCH(QStringList, codes);
        QFETCH(QString, fail);
        QFETCH(QStringList, says);
        QFETCH(int, row);
        addProcessRow("衬衫", "A01", "裁剪", "1");
        addProcessRow("shirt", "S01", "cut", "1");
        if (!fail.isEmpty())
            QVERIFY(failWhen("no_copy", "before insert", "wg_WorkingProduct",
                             QStringLiteral("new.F_gxCode = '%1'").arg(fail), "refused"));
        QList<goods::Process> rows;
        for (int i = 0; i < codes.size(); ++i)
            rows << process("x", codes.at(i), QStringLiteral("工序%1").arg(i + 1), "1");
        const QStringList before = processRows();
        const goods::CopyResult r = goods::copyProcesses(rows, newName);
        QVERIFY(!r.ok());
        QCOMPARE(r.copied, 0);
        for (const QString &s : says)
            QVERIFY2(r.refusal.text.contains(s), qPrintable(r.refusal.text));
        QCOMPARE(r.refusal.row, row);
        QCOMPARE(processRows(), before);
    }

    // A copy that goes through: every row under the new name with its own values, F_Code
    // composed, the code reused beside the source product; the source stays as it was.
    void copyWritesEveryRow() {
        addProcessRow("衬衫", "A01", "裁剪", "1.25", "上衣", "XL", true, "件", "先裁");
        addProcessRow("衬衫", "A02", "车缝", "2.5");
        QList<goods::Process> rows;
        QVERIFY(goods::copySource("衬衫", &rows));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).guige, QString("XL"));
        QCOMPARE(rows.at(0).mem, QString("先裁"));
        rows[1].price = money("2.6");
        rows << process("x", "A03", "熨烫", "0.3");
        const goods::CopyResult r = goods::copyProcesses(rows, " 衬衫二 ");
        QVERIFY2(r.ok(), qPrintable(r.refusal.text));
        QCOMPARE(r.copied, 3);
        QCOMPARE(processRows(),
                 QStringList({"衬衫/A01/裁剪/1.2500/衬衫A01", "衬衫/A02/车缝/2.5000/衬衫A02",
                              "衬衫二/A01/裁剪/1.2500/衬衫二A01", "衬衫二/A02/车缝/2.6000/衬衫二A02",
                              "衬衫二/A03/熨烫/0.3000/衬衫二A03"}));
        // a copy is in use whatever its source was; type, specification and remarks come along
        QCOMPARE(
            column("select F_type || F_spec || F_Mem from wg_WorkingProduct where F_Code = ?", {"衬衫二A01"}),
            QStringList{"上衣XL先裁"});
        QCOMPARE(TestSql::lookupInt("select count(*) from wg_WorkingProduct where F_UseFlag = 1"), 1);
    }

    // The assistant appends a copy of the picked process to the named product and records the
    // pick; a product that has the code already, and a blank name, write nothing.
    void assistantAppends() {
        const qint64 a01 = addProcessRow("衬衫", "A01", "裁剪", "1.25", "上衣", "XL", false, "件", "备注");
        const qint64 b01 = addProcessRow("裤子", "a01", "裁裤", "2");
        QCOMPARE(goods::appendPicked(a01, "  ").outcome, goods::AppendOutcome::NoName);
        const goods::AppendResult r = goods::appendPicked(a01, " 新品 ");
        QCOMPARE(r.outcome, goods::AppendOutcome::Appended);
        QCOMPARE(
            column(
                "select F_Code || '|' || F_type || F_spec || F_unit || '|' || F_Mem from wg_WorkingProduct "
                "where F_ID = ?",
                {r.id}),
            QStringList{"新品A01|上衣XL件|"});
        QCOMPARE(column("select F_Code from tempWageItem"), QStringList{QString::number(a01)});
        const QStringList before = processRows();
        QCOMPARE(goods::appendPicked(b01, "新品").outcome, goods::AppendOutcome::Duplicate);
        QCOMPARE(processRows(), before);
        QCOMPARE(column("select F_Code from tempWageItem"), QStringList{QString::number(a01)});
    }
};

// The shipped template over a small fixture: each product with its own processes.
class TestGoodsReport : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db;

private slots:
    void init() {
        db = std::make_unique<TestDb>();
        QVERIFY(db->ok());
    }
    void cleanup() {
        setReportFolder(QString());
        db.reset();
    }

    void templateRenders() {
        addProcessRow("衬衫", "A01", "裁<剪>", "1.25", "上衣", "XL");
        addProcessRow("衬衫", "A02", "车缝", "2.5");
        addProcessRow("裤子", "B01", "熨烫", "0.125");
        addProcessRow("裤子", "B02", "停用的", "9", "", "", true);
        ReportData data;
        QVERIFY(goods::processReport({}, {"裤子", "衬衫"}, &data));
        QCOMPARE(data.mainRowCount(), 2);
        QCOMPARE(data.find("frxDD")->rowCount(), 3);
        setReportFolder(QDir(QCoreApplication::applicationDirPath()).filePath("Qr"));
        const QString path = reportTemplatePath("frGongXuLeiBiao");
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        QString error;
        const QString html = renderReport(path, data, {}, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // the products in the window's order, each followed by its own processes only
        const QStringList order{"产品名称：裤子", "熨烫",         "0.13", "工价合计",
                                "产品名称：衬衫", "裁&lt;剪&gt;", "车缝", "3.75"};
        int at = 0;
        for (const QString &s : order) {
            const int next = html.indexOf(s, at);
            QVERIFY2(next >= 0, qPrintable(s));
            at = next + 1;
        }
        QCOMPARE(html.count("产品名称："), 2);
        QVERIFY(!html.contains("停用的"));
        QVERIFY(html.contains("产品 2 个，工序 3 道"));
        QVERIFY(html.contains("（1 道工序）"));
        QVERIFY(html.contains("（2 道工序）"));
    }
};

REGISTER_TEST(TestGoodsQuery)
REGISTER_TEST(TestGoodsStore)
REGISTER_TEST(TestGoodsReport)
#include "tst_goods.moc"
