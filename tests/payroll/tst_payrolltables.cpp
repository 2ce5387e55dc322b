#include "core/database.h"
#include "core/dbaccess.h"
#include "core/sqldialect.h"
#include "payroll/payrolltables.h"
#include "support/testdb.h"
#include "support/testregistry.h"
#include "support/testsql.h"

#include <QTest>

namespace {

// The kind of value a column holds, as either engine declares it: "key" the counter key,
// "text" text of any length (dates included: they are stored as text), "int" whole numbers and
// yes/no, "num" exact decimals (prices, quantities, amounts).
QString kindOf(const QString &declared, bool key) {
    const QString t = declared.toLower();
    if (key)
        return QStringLiteral("key");
    if (t.contains(QLatin1String("int")))
        return QStringLiteral("int");
    if (t.contains(QLatin1String("real")) || t.contains(QLatin1String("numeric")))
        return QStringLiteral("num");
    if (t.contains(QLatin1String("text")) || t.contains(QLatin1String("char")))
        return QStringLiteral("text");
    return declared;
}

// "name:kind" for every column of table, in the table's order.
QStringList columnsOf(const QString &table) {
    QList<QVariantList> rows;
    if (!Db::readAll(Database::dialect().tableColumns(table), {}, &rows).ok)
        return {QStringLiteral("unreadable")};
    QStringList out;
    for (const QVariantList &r : rows)
        out << r.value(0).toString().toLower() + QLatin1Char(':') +
                   kindOf(r.value(1).toString(), r.value(2).toInt() != 0);
    return out;
}

QStringList expected(const QString &cells) {
    QStringList out;
    for (const QString &c : cells.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        out << c.toLower();
    return out;
}

QString wageItemColumns() {
    QString s;
    for (int group : {100, 200, 300})
        for (int i = 0; i < 20; ++i)
            s += QStringLiteral(" F_gz%1:num").arg(group + i);
    for (int i = 0; i < 10; ++i)
        s += QStringLiteral(" F_gzt%1:text").arg(i, 2, 10, QLatin1Char('0'));
    return s;
}

} // namespace

class TestPayrollTables : public QObject {
    Q_OBJECT
private slots:
    // Every payroll table has exactly the columns of the payroll's data model, of the kind it
    // names, on either engine. Dates are text "yyyy-MM-dd"; numbers with decimals are exact.
    void columns_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("columns");
        QTest::newRow("Sys_wgcols")
            << "Sys_wgcols"
            << "F_ID:key F_tblName:text F_code:text F_name:text F_flag:int "
               "F_expression:text F_width:int F_readonly:int F_order:int F_Alignment:int "
               "F_i:int F_caluOrder:int F_visible:int F_fed:int";
        QTest::newRow("wg_Month")
            << "wg_Month"
            << "F_ID:key F_Year:int F_Month:int F_TableName:text F_cnTitle:text "
               "F_CreateTime:text F_Creater:text F_begDate:text F_endDate:text F_TaxMonth:text "
               "F_Closed:int F_ClosedBy:text F_ClosedAt:text F_BankFile:text";
        QTest::newRow("wg_salaryREC")
            << "wg_salaryREC"
            << "F_ID:key F_Month:text F_Code:text F_Name:text F_Dept:text F_Bank:text" + wageItemColumns();
        QTest::newRow("wg_WorkingProduct")
            << "wg_WorkingProduct"
            << "F_ID:key F_Code:text F_Name:text F_GoodName:text F_gxCode:text "
               "F_spec:text F_type:text F_unit:text F_Price:num F_Mem:text "
               "F_UseFlag:int";
        QTest::newRow("wg_ShengChanRec")
            << "wg_ShengChanRec"
            << "F_ID:key F_DateTime:text F_ShengChanCode:text F_EmpCode:text F_EmpName:text F_Dept:text "
               "F_gxID:int F_gxCode:text F_Name:text F_goodName:text F_type:text F_spec:text F_unit:text "
               "F_Amount:num F_Price:num F_TotalPrice:num F_EditDate:text F_Mem:text F_bank:text";
        QTest::newRow("wg_ShengChanJSrec")
            << "wg_ShengChanJSrec"
            << "F_ID:key F_SCdate:text F_shengchanCode:text F_EmpCode:text F_empName:text F_Dept:text "
               "F_GZtype:text F_JSunit:text F_JSprice:num F_amount:num F_totalprice:num F_memo1:text "
               "F_editdate:text";
        QTest::newRow("wg_EnterOut")
            << "wg_EnterOut"
            << "F_ID:key F_Code:text F_Name:text F_Itemcode:text F_ItemName:text "
               "F_Type:text F_EditDate:text F_MakeDate:text F_Maker:text F_OperName:text "
               "F_OperFlag:int F_Price:num F_Mem:text";
        QTest::newRow("T_GZtype") << "T_GZtype"
                                  << "F_ID:key F_code:text F_name:text F_price:num F_unit:text F_memo1:text";
    }
    void columns() {
        QFETCH(QString, table);
        QFETCH(QString, columns);
        TestDb db;
        QVERIFY(db.ok());
        QCOMPARE(columnsOf(table), expected(columns));
    }

    // The descriptions the windows and stores write through name only columns the tables have.
    void descriptionsMatchTheSchema() {
        TestDb db;
        QVERIFY(db.ok());
        for (const TableDesc *desc :
             {&processTable(), &pieceRecordTable(), &timeRecordTable(), &workTypeTable()}) {
            QStringList names;
            for (const QString &c : columnsOf(desc->table()))
                names << c.section(QLatin1Char(':'), 0, 0);
            QCOMPARE(names.value(0), desc->key().toLower());
            for (const QString &c : desc->names())
                QVERIFY2(names.contains(c.toLower()), qPrintable(desc->table() + QLatin1Char('.') + c));
            QCOMPARE(desc->count(), names.size() - 1);
        }
    }

    // The keys the payroll relies on are unique on either engine: a month's table, an item of an
    // item set, a work type's name, a process code under one product.
    void uniqueKeys_data() {
        QTest::addColumn<QString>("insert");
        QTest::newRow("month key") << "insert into wg_Month(F_TableName) values ('202601')";
        QTest::newRow("item of a set")
            << "insert into Sys_wgcols(F_tblName, F_code) values ('202601', 'f_gz100')";
        QTest::newRow("work type name") << "insert into T_GZtype(F_name) values ('焊工')";
        QTest::newRow("process of a product") << "insert into wg_WorkingProduct(F_GoodName, F_gxCode, "
                                                 "F_Code) values ('机箱', 'A01', '机箱A01')";
    }
    void uniqueKeys() {
        QFETCH(QString, insert);
        TestDb db;
        QVERIFY(db.ok());
        QVERIFY(TestSql::exec(insert));
        const Db::Result again = Db::exec(insert);
        QVERIFY(!again.ok);
        QCOMPARE(int(again.error.kind), int(DbError::Conflict));
    }
};

REGISTER_TEST(TestPayrollTables)
#include "tst_payrolltables.moc"
