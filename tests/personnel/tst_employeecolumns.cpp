/*
 * Checks that every column of t_employee travels through the employee editor and back. The value
 * tables give each column two different values, one for an add and one for an edit. fillForm puts
 * a round's values into the editor's controls, and Ctrl+S saves them. checkStored then reads each
 * column back by SQL. The columns the editor does not own are written by direct SQL between the
 * two rounds, and they must come through the edit unchanged. Two further tests check that
 * employeeTable() matches the real table and that the value tables name every described column
 * exactly once.
 */
#include "core/database.h"
#include "core/datetickedit.h"
#include "personnel/employeeeditor.h"
#include "personnel/employeestore.h"
#include "personnel/personneltables.h"
#include "support/files.h"
#include "support/testdb.h"
#include "support/testregistry.h"
#include "support/testsql.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSet>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The columns of t_employee the editor writes, with a distinct value for each in two rounds
// (an add, then an edit of the same employee). Yes/no reads 1 or 0.
struct FormValue {
    const char *column;
    const char *first;
    const char *second;
};
// Each column's first value differs from its second, so the round-2 check shows that the edit
// really wrote the column. F_mem1 keeps a newline and spaces at its ends, so the memo must be
// stored untrimmed. F_gongZI carries four decimals, which are compared as numbers.
const FormValue kFormValues[] = {
    {"F_code", "E0417", "E0418"},
    {"F_name", "名字甲", "名字乙"},
    {"F_dept", "部门甲", "部门乙"},
    {"F_sex", "女", "男"},
    {"F_duty", "职务甲", "职务乙"},
    {"F_IFhun", "是", "否"},
    {"F_minzu", "民族甲", "民族乙"},
    {"F_jiguan", "籍贯甲", "籍贯乙"},
    {"F_birthDay", "1985-03-04", "1986-04-05"},
    {"F_xueli", "学历甲", "学历乙"},
    {"F_xueliLB", "类别甲", "类别乙"},
    {"F_jishuZC", "职称甲", "职称乙"},
    {"F_xuexiao", "学校甲", "学校乙"},
    {"F_zhuanye", "专业甲", "专业乙"},
    {"F_biyeDate", "2007-07-01", "2008-08-02"},
    {"F_homePhone", "0571-1111", "0571-1112"},
    {"F_movePhone", "139-2222", "139-2223"},
    {"F_address", "地址甲", "地址乙"},
    {"F_SFZcode", "110101199003071233", "11010519491231002X"},
    {"F_beginDate", "2010-02-03", "2011-03-04"},
    {"F_laiyuan", "来源甲", "来源乙"},
    {"F_gongziCode", "6222021001123456789", "6225880123456783"},
    {"F_mem1", "简历甲\n第二行 ", " 简历乙"},
    {"F_mem2", "备注甲", "备注乙"},
    {"F_useFlag", "1", "0"},
    {"F_ZZmianmao", "面貌甲", "面貌乙"},
    {"F_PYxingshi", "形式甲", "形式乙"},
    {"F_gongZI", "2345.6789", "12.5"},
    {"F_LZtype", "退休", "辞退"},
    {"F_LZdate", "2020-12-31", "2021-01-30"},
    {"F_LZmem", "离职说明甲", "离职说明乙"},
    {"F_QDdate", "2011-04-05", "2012-05-06"},
    {"F_HTqixian", "有", "无"},
    {"F_endDate", "2026-06-07", "2027-07-08"},
    {"F_CBflag", "否", "是"},
    {"F_DAcode", "DA-5555", "DA-5556"},
    {"F_IDType", "港澳居民居住证", "居民身份证"},
    {"F_SIBase", "4321.5", "6543.21"},
    {"F_FundBase", "3000", "7000.5"},
    {"F_FundFlag", "1", "0"},
    {"F_Tax60k", "0", "1"},
    {"F_CardExempt", "0", "1"},
};
// The photo columns, written from the picture loaded.
const char *const kPhotoColumns[] = {"F_imagePath", "F_EmpImage"};
// The columns other windows write (or nobody): an edit in the editor leaves them alone.
const FormValue kOtherValues[] = {
    {"F_deptID", "0", "77"},
    {"F_yangbaoCode", "", "养老-1"},
    {"F_yibaoCode", "", "医保-2"},
    {"F_mem3", "", "备用三"},
    {"F_mem4", "", "备用四"},
    {"F_mem5", "", "备用五"},
    {"F_OperName", "", "操作员"},
    {"F_bxBeginDate", "1900-08-14", "2019-01-02"},
    {"F_bxEndDate", "1900-08-14", "2029-01-02"},
    {"F_bxMem", "", "保险备注"},
};

// Finds the column by a linear search over the given table. A round of 1 gives the first value and
// any other round gives the second. A column not in the table yields a null QString rather than a
// failure.
QString valueOf(const FormValue *table, int size, const char *column, int round) {
    for (int i = 0; i < size; ++i)
        if (qstrcmp(table[i].column, column) == 0)
            return QString::fromUtf8(round == 1 ? table[i].first : table[i].second);
    return QString();
}

// Puts the round's values into the form, each into the control that shows its column.
void fillForm(TfrmEmpEdit &d, int round) {
    // The array's element count, so the lookup covers the whole table.
    const int n = int(sizeof(kFormValues) / sizeof(kFormValues[0]));
    const auto v = [&](const char *column) { return valueOf(kFormValues, n, column, round); };
    // Parses the value as an ISO date (yyyy-MM-dd); a value that doesn't parse gives an invalid
    // QDate.
    const auto day = [&](const char *column) { return QDate::fromString(v(column), Qt::ISODate); };
    // Radio pairs are chosen by comparing against one literal. For example, F_sex "男" checks
    // rbMale and anything else checks rbFemale, so rounds 1 and 2 exercise both buttons of each
    // pair. The yes/no check boxes are checked only for the text "1".
    d.edtcode->setText(v("F_code"));
    d.edtname->setText(v("F_name"));
    d.cbbDept->setEditText(v("F_dept"));
    (v("F_sex") == QStringLiteral("男") ? d.rbMale : d.rbFemale)->setChecked(true);
    d.cbbduty->setEditText(v("F_duty"));
    (v("F_IFhun") == QStringLiteral("是") ? d.rbMarried : d.rbSingle)->setChecked(true);
    d.cbbminzu->setEditText(v("F_minzu"));
    d.edtjiguan->setText(v("F_jiguan"));
    d.dtpBirthday->setDate(day("F_birthDay"));
    d.cbbXueli->setEditText(v("F_xueli"));
    d.cbbXueliLB->setEditText(v("F_xueliLB"));
    d.cbbJishuZC->setEditText(v("F_jishuZC"));
    d.edtXuexiao->setText(v("F_xuexiao"));
    d.edtZhuanye->setText(v("F_zhuanye"));
    d.dtpbiYe->setDate(day("F_biyeDate"));
    d.edthomephone->setText(v("F_homePhone"));
    d.edtmovePhone->setText(v("F_movePhone"));
    d.edtAddress->setText(v("F_address"));
    d.edtSFZcode->setText(v("F_SFZcode"));
    d.dtpBegin->setDate(day("F_beginDate"));
    d.cbbLaiyuan->setEditText(v("F_laiyuan"));
    d.edtGongziCode->setText(v("F_gongziCode"));
    d.Memo1->setPlainText(v("F_mem1"));
    d.Memo2->setPlainText(v("F_mem2"));
    d.cbUseFlag->setChecked(v("F_useFlag") == QStringLiteral("1"));
    d.cbbZZmianmao->setEditText(v("F_ZZmianmao"));
    d.cbbPYxingshi->setEditText(v("F_PYxingshi"));
    d.ceGongZi->setText(v("F_gongZI"));
    d.cbbLZtype->setEditText(v("F_LZtype"));
    d.dtpLZdate->setDate(day("F_LZdate"));
    d.edtLZmem->setText(v("F_LZmem"));
    d.dtpQDdate->setDate(day("F_QDdate"));
    d.cbbHTqixian->setEditText(v("F_HTqixian"));
    d.dtpEndDate->setDate(day("F_endDate"));
    (v("F_CBflag") == QStringLiteral("是") ? d.rbInsured : d.rbUninsured)->setChecked(true);
    d.edtDAcode->setText(v("F_DAcode"));
    // This combo uses setCurrentText rather than setEditText like the others. On a non-editable
    // QComboBox, setCurrentText selects the matching item, so both ID type values must be among
    // its items for the round to take effect.
    d.cbbIDType->setCurrentText(v("F_IDType"));
    d.ceSIBase->setText(v("F_SIBase"));
    d.ceFundBase->setText(v("F_FundBase"));
    d.cbFundFlag->setChecked(v("F_FundFlag") == QStringLiteral("1"));
    d.cbTax60k->setChecked(v("F_Tax60k") == QStringLiteral("1"));
    d.cbCardExempt->setChecked(v("F_CardExempt") == QStringLiteral("1"));
}

// True for a money column of the archive, compared as numbers (SQLite keeps them as REAL).
bool isMoneyColumn(const char *column) {
    // indexOf gives a negative index for a name that isn't described, such as the F_ID key, so
    // such a column counts as not money.
    const int i = employeeTable().indexOf(QLatin1String(column));
    return i >= 0 && employeeTable().column(i).type == ColumnType::Money;
}

// The column is spliced in with arg because a placeholder cannot name a column. The names come
// only from this file's tables, and the row id is bound.
QString storedText(qint64 id, const char *column) {
    return TestSql::lookupStr(
        QStringLiteral("select %1 from t_employee where F_ID = ?").arg(QLatin1String(column)), {id});
}

// Reads through a plain QSqlQuery so a blob comes back as raw bytes. A failed exec or a missing
// row returns the marker "<no row>", which will not equal a picture file's contents, so the
// comparison fails visibly.
QByteArray storedBytes(qint64 id, const char *column) {
    QSqlQuery q(Database::db());
    q.prepare(QStringLiteral("select %1 from t_employee where F_ID = ?").arg(QLatin1String(column)));
    q.addBindValue(id);
    return q.exec() && q.next() ? q.value(0).toByteArray() : QByteArray("<no row>");
}

// Compares every column of a table of values with what the row id stores.
void checkStored(qint64 id, const FormValue *table, int size, int round) {
    for (int i = 0; i < size; ++i) {
        const char *column = table[i].column;
        const QString expected = QString::fromUtf8(round == 1 ? table[i].first : table[i].second);
        const QString actual = storedText(id, column);
        // Money is compared as doubles because the text forms of an equal number can differ, for
        // example "3000" against "3000.0". Every other column must match its text exactly,
        // including case and spaces.
        if (isMoneyColumn(column))
            QVERIFY2(actual.toDouble() == expected.toDouble(), column);
        else
            QVERIFY2(
                actual == expected,
                qPrintable(
                    QStringLiteral("%1: %2 instead of %3").arg(QLatin1String(column), actual, expected)));
    }
}

// Saves a solid 24×16 picture under the given name in the test database's folder. It returns the
// full path, or an empty string if saving fails, which the caller checks. The names used contain
// non-ASCII characters.
QString writePicture(const QString &dir, const QString &name, const char *format, QColor colour) {
    QImage img(24, 16, QImage::Format_RGB32);
    img.fill(colour);
    const QString path = QDir(dir).filePath(name);
    return img.save(path, format) ? path : QString();
}

// Counts passed to checkStored along with the tables.
constexpr int kFormCount = int(sizeof(kFormValues) / sizeof(kFormValues[0]));
constexpr int kOtherCount = int(sizeof(kOtherValues) / sizeof(kOtherValues[0]));

} // namespace

class TestEmployeeColumns : public QObject {
    Q_OBJECT
private slots:
    // The description holds the columns of the table, in its order, with kinds that fit.
    void descriptionMatchesTheTable() {
        TestDb db;
        QVERIFY(db.ok());
        const QSqlRecord r = Database::db().record(QStringLiteral("t_employee"));
        QStringList names;
        for (int i = 0; i < r.count(); ++i)
            names << r.fieldName(i).toLower(); // a server reports unquoted names in lower case
        // employeeTable().names() leaves out the key, so F_ID is put in front. Both lists are
        // lowered and compared in order, so the description must follow the table's column order.
        QStringList described = QStringList{"F_ID"} + employeeTable().names();
        for (QString &n : described)
            n = n.toLower();
        QCOMPARE(names, described);
        for (const ColumnDesc &c : employeeTable().columns()) {
            // QSqlRecord looks fields up without regard to case, so the described spelling also
            // finds a lower-cased server name.
            const int type = r.field(c.name).metaType().id();
            bool fits = false;
            // Text, Memo and Date must all come back as strings, which means dates are kept as
            // text. Integer and YesNo accept either int width, depending on the driver. The switch
            // has no default, so a column type not handled here leaves fits false and fails.
            switch (c.type) {
            case ColumnType::Text:
            case ColumnType::Memo:
            case ColumnType::Date:
                fits = type == QMetaType::QString;
                break;
            case ColumnType::Integer:
            case ColumnType::YesNo:
                fits = type == QMetaType::Int || type == QMetaType::LongLong;
                break;
            case ColumnType::Money:
                fits = type == QMetaType::Double;
                break;
            case ColumnType::Blob:
                fits = type == QMetaType::QByteArray;
                break;
            }
            QVERIFY2(fits, qPrintable(c.name));
        }
    }

    // The test's tables name every described column exactly once.
    void testCoversEveryColumn() {
        QStringList listed;
        for (const FormValue &v : kFormValues)
            listed << QLatin1String(v.column);
        for (const char *c : kPhotoColumns)
            listed << QLatin1String(c);
        for (const FormValue &v : kOtherValues)
            listed << QLatin1String(v.column);
        // If the set is smaller than the list, some column is named twice.
        QCOMPARE(QSet<QString>(listed.begin(), listed.end()).size(), listed.size());
        QStringList described = employeeTable().names();
        listed.sort();
        described.sort();
        // Both lists are sorted, so equality means no described column is missing from the tables
        // and no extra one is listed.
        QCOMPARE(listed, described);
    }

    // A distinct value in every column through the editor: the form's values go through the
    // store into the database and each comes back from its own column; loading shows each in
    // its own control; an edit writes the editor's columns and leaves the others alone.
    void everyColumnThroughTheEditor() {
        TestDb db;
        QVERIFY(db.ok());
        // A red BMP for the add and a blue JPG for the edit have different bytes, so the blob
        // check tells the two rounds apart.
        const QString bmp = writePicture(db.dir(), "甲.bmp", "BMP", Qt::red);
        const QString jpg = writePicture(db.dir(), "乙.jpg", "JPG", Qt::blue);
        QVERIFY(!bmp.isEmpty() && !jpg.isEmpty());

        qint64 id = 0;
        {
            // The scope destroys the add dialog before the stored row is checked and before the
            // edit dialog opens.
            TfrmEmpEdit d;
            d.setAddMode();
            d.show();
            fillForm(d, 1);
            QVERIFY(d.loadPhotoFile(bmp));
            d.continuousBox()->setChecked(false);
            QTest::keyClick(&d, Qt::Key_S, Qt::ControlModifier);
            // An empty list of responder texts means the save raised no message box, neither a
            // warning nor an error.
            QCOMPARE(db.responder.texts(), QStringList());
            id = d.savedId();
            QVERIFY(id > 0);
        }
        // After the add, the other columns must still hold their round-1 values, which are the
        // table's defaults: empty text, 0 and the date 1900-08-14.
        checkStored(id, kFormValues, kFormCount, 1);
        QCOMPARE(storedText(id, "F_imagePath"), QStringLiteral("甲.bmp"));
        QCOMPARE(storedBytes(id, "F_EmpImage"), readFile(bmp));
        checkStored(id, kOtherValues, kOtherCount, 1); // the table's defaults

        // what other windows wrote
        for (const FormValue &v : kOtherValues)
            QVERIFY(TestSql::exec(
                QStringLiteral("update t_employee set %1 = ? where F_ID = ?").arg(QLatin1String(v.column)),
                {QString::fromUtf8(v.second), id}));

        TfrmEmpEdit e;
        e.setEditMode({id}, 0);
        e.show();
        // loading: every control shows its own column's value
        const empstore::Employee shown = e.formValues();
        // Each loaded control value goes through storedValue for its column's type and is compared
        // in that stored form. This is the same form the round-1 values take in the database.
        for (const FormValue &v : kFormValues) {
            const int i = employeeTable().indexOf(QLatin1String(v.column));
            const QVariant stored =
                TableDesc::storedValue(employeeTable().column(i).type, shown.value(v.column));
            if (isMoneyColumn(v.column))
                QCOMPARE(stored.toDouble(), QString::fromUtf8(v.first).toDouble());
            else
                QVERIFY2(stored.toString() == QString::fromUtf8(v.first), v.column);
        }
        QCOMPARE(e.photoPath(), QStringLiteral("甲.bmp"));

        fillForm(e, 2);
        // Takes a screenshot only when the environment variable is set. Tab 0 is restored
        // afterwards, so the save below runs in the same state either way.
        if (const QString shots = qEnvironmentVariable("LANHE_TEST_SHOTS"); !shots.isEmpty()) {
            e.tabs->setCurrentIndex(1);
            e.grab().save(shots + "/TfrmEmpEdit_tax.png");
            e.tabs->setCurrentIndex(0);
        }
        QVERIFY(e.loadPhotoFile(jpg));
        QTest::keyClick(&e, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(db.responder.texts(), QStringList());
        // The same id comes back and the row count below is 1, so the edit updated the row in
        // place.
        QCOMPARE(e.savedId(), id);
        checkStored(id, kFormValues, kFormCount, 2);
        QCOMPARE(storedText(id, "F_imagePath"), QStringLiteral("乙.jpg"));
        QCOMPARE(storedBytes(id, "F_EmpImage"), readFile(jpg));
        // The other columns still hold the values written by SQL, so saving the edit left them
        // untouched.
        checkStored(id, kOtherValues, kOtherCount, 2);
        QCOMPARE(TestSql::lookupInt(QStringLiteral("select count(*) from t_employee")), 1);
    }
};

// Registers the class with the test runner. The moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
REGISTER_TEST(TestEmployeeColumns)
#include "tst_employeecolumns.moc"
