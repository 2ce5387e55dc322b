#include "piecefixtures.h"

#include "core/database.h"
#include "core/session.h"
#include "payroll/piecerecords.h"
#include "support/tablerows.h"
#include "support/testdb.h"
#include "support/testregistry.h"
#include "support/testsql.h"

#include <QSqlQuery>
#include <QTest>
#include <memory>

using namespace piecefix;
using prodlist::ProdListFilter;
using prodlist::ProdListQuery;

namespace {

// The production order numbers a statement lists, in its order.
QStringList ordersOf(const SqlPart &q) {
    QSqlQuery query(Database::db());
    if (!TestSql::open(q.sql, query, q.binds))
        return {QStringLiteral("<failed>")};
    QStringList out;
    while (query.next())
        out << query.value(QStringLiteral("F_ShengChanCode")).toString();
    return out;
}

// The first field of every row, sorted: the cases compare which rows, not their order.
QStringList sortedFirstColumn(const SqlPart &q) {
    QStringList out = firstColumn(q);
    out.sort();
    return out;
}

std::optional<QDate> day(const QString &text) {
    if (text.isEmpty())
        return std::nullopt;
    return QDate::fromString(text, Qt::ISODate);
}

} // namespace

// The statements of the piece-rate list, called without a window.
class TestPieceList : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db;
    ProdListQuery query{piece::listDesc()};

    // Five records over three days; the order numbers name them.
    void fiveRecords() {
        employee("E1", "张三", "一车间");
        employee("E2", "李四", "二车间");
        record("2024-03-01", "E2", "李四", "衬衫", "01", "1", "1",
               {{"F_ShengChanCode", "A"}, {"F_Dept", "二车间"}});
        record("2024-03-01", "E1", "张三", "衬衫", "01", "1", "1",
               {{"F_ShengChanCode", "B"}, {"F_Dept", "一车间"}});
        record("2024-03-02", "E1", "张三", "裤子", "02", "1", "1",
               {{"F_ShengChanCode", "C"}, {"F_Dept", "一车间"}});
        // an imported record may carry a time of day
        record("2024-03-03 17:30:00", "E2", "李四", "裤子", "02", "1", "1",
               {{"F_ShengChanCode", "D"}, {"F_Dept", "二车间"}});
        record("2024-03-04", "E1", "张三", "衬衫", "01", "1", "1",
               {{"F_ShengChanCode", "E"}, {"F_Dept", "一车间"}});
    }

private slots:
    void init() {
        db = std::make_unique<TestDb>();
        QVERIFY(db->ok());
    }
    void cleanup() { db.reset(); }

    // An unticked date does not filter; a ticked to-date takes its whole day; the list goes by
    // date, then employee code, then entry.
    void dateRange_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("orders");
        QTest::newRow("no date ticked") << ""
                                        << "" << QStringList{"B", "A", "C", "D", "E"};
        QTest::newRow("only the from-date") << "2024-03-02"
                                            << "" << QStringList{"C", "D", "E"};
        QTest::newRow("only the to-date") << ""
                                          << "2024-03-02" << QStringList{"B", "A", "C"};
        QTest::newRow("one day with a time of day") << "2024-03-03"
                                                    << "2024-03-03" << QStringList{"D"};
        QTest::newRow("both") << "2024-03-01"
                              << "2024-03-03" << QStringList{"B", "A", "C", "D"};
        QTest::newRow("from after to") << "2024-03-04"
                                       << "2024-03-01" << QStringList{};
    }
    void dateRange() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, orders);
        fiveRecords();
        ProdListFilter f;
        f.from = day(from);
        f.to = day(to);
        QCOMPARE(ordersOf(query.list(f)), orders);
        QVERIFY(db->responder.messages.isEmpty());
    }

    // Each query type looks in its own column only: a decoy holds the text in every other
    // column. "生产单号" matches from the start, the others anywhere; typed %, _ and ' are plain.
    void queryTypeLooksInItsColumn_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("prefixOnly");
        const QList<prodlist::QueryKind> &kinds = piece::listDesc().queryKinds;
        QCOMPARE(kinds.size(), 6);
        QStringList captions;
        for (int k = 0; k < kinds.size(); ++k) {
            captions << kinds.at(k).caption;
            QTest::newRow(qPrintable(kinds.at(k).caption))
                << k << kinds.at(k).column << (kinds.at(k).match == SqlPart::Match::StartsWith);
        }
        QCOMPARE(captions,
                 QStringList({"生产单号", "工序编号", "产品规格", "产品名称", "员工姓名", "备    注"}));
    }
    void queryTypeLooksInItsColumn() {
        QFETCH(int, kind);
        QFETCH(QString, column);
        QFETCH(bool, prefixOnly);
        const QString needle = QStringLiteral("O'针%_");
        const QStringList columns{"F_ShengChanCode", "F_gxCode",  "F_spec",
                                  "F_goodName",      "F_EmpName", "F_Mem"};
        QVariantMap decoy;
        for (const QString &c : columns)
            if (c != column)
                decoy.insert(c, needle);
        decoy.insert("F_ShengChanCode", column == "F_ShengChanCode" ? QStringLiteral("decoy") : needle);
        record("2024-03-01", "E1", "甲", "g", "x", "1", "1", decoy);
        record("2024-03-01", "E2", "乙", "g", "x", "1", "1",
               {{column, needle + "后"},
                {"F_ShengChanCode", column == "F_ShengChanCode" ? needle + "后" : "start"}});
        record("2024-03-01", "E3", "丙", "g", "x", "1", "1",
               {{column, "前" + needle},
                {"F_ShengChanCode", column == "F_ShengChanCode" ? "前" + needle : "middle"}});
        // % and _ match only themselves
        record("2024-03-01", "E4", "丁", "g", "x", "1", "1",
               {{column, "O'针xy"}, {"F_ShengChanCode", column == "F_ShengChanCode" ? "O'针xy" : "plain"}});
        ProdListFilter f;
        f.queryKind = kind;
        f.queryText = "  " + needle + " ";
        const QStringList found = ordersOf(query.list(f));
        if (prefixOnly)
            QCOMPARE(found, QStringList{needle + "后"});
        else
            QCOMPARE(found, QStringList({"start", "middle"}));
    }

    // A query type with empty content still adds its condition, which every record meets (no
    // column holds "no value"); no query type adds nothing.
    void queryTypeWithEmptyContent() {
        fiveRecords();
        record("2024-03-05", "E1", "张三", "衬衫", "01", "1", "1", {{"F_ShengChanCode", "F"}, {"F_Mem", ""}});
        ProdListFilter f;
        f.queryKind = 5;
        QCOMPARE(query.queryCondition(5, "  ").binds, QVariantList{"%%"});
        QCOMPARE(ordersOf(query.list(f)).size(), 6);
        QVERIFY(query.queryCondition(-1, "x").isEmpty());
        QVERIFY(query.queryCondition(6, "x").isEmpty());
    }

    // Each side-list kind offers the distinct non-empty values of its column (the employee names
    // only of employees in service) and filters the list by the chosen value.
    void sideListKinds_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("valueTitle");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("orders");
        QTest::newRow("员工姓名") << 0 << "员工姓名" << QStringList{"张三", "李四"} << "李四"
                                  << QStringList{"A", "D"};
        QTest::newRow("部    门") << 1 << "班    组" << QStringList{"一车间", "二车间", "离职组"} << "一车间"
                                  << QStringList{"B", "C", "E"};
        QTest::newRow("工序名称") << 2 << "工序名称" << QStringList{"衬衫01", "裤子02"} << "裤子02"
                                  << QStringList{"C", "D", "X"};
        QTest::newRow("产品名称") << 3 << "产品名称" << QStringList{"衬衫", "裤子"} << "衬衫"
                                  << QStringList{"B", "A", "E"};
        QTest::newRow("产品类型") << 4 << "产品类型" << QStringList{"上衣"} << "上衣" << QStringList{"B"};
    }
    void sideListKinds() {
        QFETCH(int, kind);
        QFETCH(QString, valueTitle);
        QFETCH(QStringList, values);
        QFETCH(QString, value);
        QFETCH(QStringList, orders);
        fiveRecords();
        QVERIFY(TestSql::exec("update wg_ShengChanRec set F_type = '上衣' where F_ShengChanCode = 'B'"));
        // a record of an employee who has left, without a product
        employee("E9", "王五", "离职组", true);
        record("2024-03-09", "E9", "王五", "", "02", "1", "1",
               {{"F_ShengChanCode", "X"}, {"F_Dept", "离职组"}, {"F_Name", "裤子02"}});
        const prodlist::SideKind &k = piece::listDesc().sideKinds.at(kind);
        QCOMPARE(k.valueTitle, valueTitle);
        QStringList expected = values;
        expected.sort();
        QCOMPARE(sortedFirstColumn(query.sideValues(kind)), expected);
        ProdListFilter f;
        f.sideKind = kind;
        f.side = value;
        QCOMPARE(ordersOf(query.list(f)), orders);
        QVERIFY(query.sideValues(5).isEmpty());
    }

    // The side list shows a value once whatever its case, in Chinese order.
    void sideValuesOnceInChineseOrder() {
        record("2024-03-01", "E1", "甲", "g", "1", "1", "1", {{"F_Name", "Cut"}});
        record("2024-03-01", "E1", "甲", "g", "2", "1", "1", {{"F_Name", "CUT"}});
        record("2024-03-01", "E1", "甲", "g", "3", "1", "1", {{"F_Name", "张"}});
        record("2024-03-01", "E1", "甲", "g", "4", "1", "1", {{"F_Name", "李"}});
        bool ok = false;
        const QStringList values = query.readSideValues(2, &ok);
        QVERIFY(ok);
        QCOMPARE(values.size(), 3);
        QCOMPARE(values.filter("cut", Qt::CaseInsensitive).size(), 1);
        QVERIFY(values.indexOf("李") >= 0 && values.indexOf("李") < values.indexOf("张"));
    }

    // The operator's department restriction narrows the list and the side list alike.
    void deptRestriction_data() {
        QTest::addColumn<int>("flag");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QStringList>("orders");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("all") << 0 << "" << QStringList{"B", "A", "C", "D", "E"}
                             << QStringList{"张三", "李四"};
        QTest::newRow("own") << 1 << "二车间" << QStringList{"A", "D"} << QStringList{"李四"};
        QTest::newRow("listed") << 2 << "'一车间','O''Neil'" << QStringList{"B", "C", "E"}
                                << QStringList{"张三"};
    }
    void deptRestriction() {
        QFETCH(int, flag);
        QFETCH(QString, scope);
        QFETCH(QStringList, orders);
        QFETCH(QStringList, names);
        fiveRecords();
        session().CurDeptFlag = flag;
        session().CurDeptScope = scope;
        QCOMPARE(ordersOf(query.list(ProdListFilter())), orders);
        QCOMPARE(sortedFirstColumn(query.sideValues(0)), names);
    }
};

REGISTER_TEST(TestPieceList)
#include "tst_piecelist.moc"
