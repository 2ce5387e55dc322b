/*
 * Drives the sub-record editor TfrmSubRecEdit for each sub-record table, in its list variant (the
 * employee named by code) or its tab variant (the archive's employee), and reads back what it
 * stored. A case table gives each table's controls, with their columns and two rounds of values,
 * plus the columns the dialog fills itself from the employee or today's date. fill() puts a round
 * into the controls by object name, Ctrl+S or the OK button saves, and checkStored() compares
 * every column with the round. Further tests cover refused input, edits over another workstation's
 * change, transfers that move the employee, continuous add, the employee selection dialog, and
 * editors opened from the archive window and the list window.
 */
#include "core/datetickedit.h"
#include "core/dbgrid.h"
#include "core/messages.h"
#include "core/money.h"
#include "core/session.h"
#include "personnel/archivequery.h"
#include "personnel/employeearchive.h"
#include "personnel/employeepicker.h"
#include "personnel/personneltables.h"
#include "personnel/subrecordeditor.h"
#include "personnel/subrecordlist.h"
#include "personnel/subrecords.h"
#include "subrecfixture.h"
#include "support/modal.h"
#include "support/testdb.h"
#include "support/testregistry.h"
#include "support/testsql.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <memory>

using namespace subrecfixture;

namespace {

// A distinct value for every column an editor shows, in two rounds (an add, then an edit of
// the same record), each put into the control of that name. Check boxes read "1" or "0"; on a
// text column "1|有证" means ticked, stored as 有证. <file1> and <file2> are files that exist.
struct FormValue {
    // Object name of the control in the dialog, looked up with findChild.
    const char *object;
    // Column the control's value is saved in.
    const char *column;
    // Value for the add round (round 1); the edit round uses second, which differs, so a column
    // the edit leaves unwritten still holds the first value and fails the check.
    const char *first;
    const char *second;
};
// The columns the dialog writes itself: the employee's key, code, name and department, or the
// day of entry.
struct Derived {
    // Column the dialog fills without a control of its own.
    const char *column;
    const char *what; // "id", "code", "name", "dept", "today"
};
// One sub-record table's case. testCoversEveryColumn requires its values and derived columns
// together to name each column of the table exactly once.
struct RecordCase {
    const char *table;
    QList<FormValue> values;
    QList<Derived> derived;
};

// Built once as a function-local static and shared by the data function, recordCase() and the
// coverage test.
const QList<RecordCase> &recordCases() {
    // Several values test exact storage: '描述甲\n第二行 ' keeps a newline and a trailing space and '
    // 描述乙' a leading space, so any trimming or loss of lines fails the exact comparison.
    // "1234.5678" checks four decimals of an amount, and "1|有证" means a ticked box stored as 有证.
    static const QList<RecordCase> list = {
        {"t_gongzuoJL",
         {{"dtpfromdate", "F_fromDate", "2001-02-03", "2002-03-04"},
          {"dtptoDate", "F_toDate", "2003-04-05", "2004-05-06"},
          {"edtname", "F_name", "公司甲", "公司乙"},
          {"cbbhangye", "F_hangye", "行业甲", "行业乙"},
          {"cbbtype", "F_type", "性质甲", "性质乙"},
          {"cbbDept", "F_dept", "部门丙", "部门丁"},
          {"cbbduty", "F_duty", "职位甲", "职位乙"},
          {"mem", "F_mem", "描述甲\n第二行 ", " 描述乙"}},
         {{"F_empID", "id"}}},
        {"T_PXrec",
         {{"dtpfromdate", "F_fromDate", "2005-01-02", "2005-02-03"},
          {"dtptoDate", "F_toDate", "2005-03-04", "2005-04-05"},
          {"edtname", "F_name", "机构甲", "机构乙"},
          {"edtaddress", "F_address", "地点甲", "地点乙"},
          {"cbbKecheng", "F_kecheng", "项目甲", "项目乙"},
          {"cbbZhengshu", "F_zhengshu", "证书甲", "证书乙"},
          {"mem", "F_mem", "培训描述甲", "培训描述乙"}},
         {{"F_empID", "id"}, {"F_EmpCode", "code"}, {"F_EmpName", "name"}, {"F_EmpDept", "dept"}}},
        {"T_DDrec",
         {{"dtpDDdate", "F_DDdate", "2010-06-07", "2011-07-08"},
          {"edtOLDdept", "F_OLDdept", "原部门甲", "原部门乙"},
          {"edtOLDduty", "F_OLDduty", "原职务甲", "原职务乙"},
          {"edtOLDdacode", "F_OLDdaCode", "原档案甲", "原档案乙"},
          {"cbbNewDept", "F_NewDept", "新部门甲", "新部门乙"},
          {"cbbNewDuty", "F_NewDuty", "新职务甲", "新职务乙"},
          {"edtDAcode", "F_DAcode", "新档案甲", "新档案乙"},
          {"cbbPZemp", "F_PZemp", "批准甲", "批准乙"},
          {"cbUseFlag", "F_useFlag", "1", "0"},
          {"Memo1", "F_Memo1", "原因甲", "原因乙"},
          {"Memo2", "F_Memo2", "备注甲", "备注乙"}},
         {{"F_empID", "id"}, {"F_code", "code"}, {"F_name", "name"}, {"F_editDate", "today"}}},
        {"t_KHrec",
         {{"dtpKHdate", "F_KHdate", "2012-01-02", "2013-02-03"},
          {"cbbKHtype", "F_KHtype", "类型甲", "类型乙"},
          {"cbbKHqixian", "F_KHqixian", "期限甲", "期限乙"},
          {"cbbKHtime", "F_KHtime", "时间甲", "时间乙"},
          {"rceKHcj", "F_KHcj", "87", "3"},
          {"cbbKHdj", "F_KHdj", "等级甲", "等级乙"},
          {"cbbPJemp", "F_PJemp", "评价人甲", "评价人乙"},
          {"Memo1", "F_Memo1", "评价甲", "评价乙"},
          {"Memo2", "F_Memo2", "考评备注甲", "考评备注乙"}},
         {{"F_empID", "id"}, {"F_code", "code"}, {"F_name", "name"}, {"F_dept", "dept"}}},
        {"T_HTrec",
         {{"edtHTcode", "F_HTcode", "HT-甲", "HT-乙"},
          {"edtHTname", "F_HTname", "合同甲", "合同乙"},
          {"dtpHTdate", "F_HTdate", "2007-12-20", "2008-12-21"},
          {"cbbHTtype", "F_HTtype", "类型甲", "类型乙"},
          {"dtpBeginDate", "F_beginDate", "2008-01-01", "2009-01-02"},
          {"dtpEndDate", "F_endDate", "2010-12-31", "2011-12-30"},
          {"edtYFamount", "F_YFamount", "40", "7"},
          {"cbbHTstatus", "F_HTstatus", "状态甲", "状态乙"},
          {"cbbPZemp", "F_PZemp", "批准甲", "批准乙"},
          {"cbUseFlag", "F_useFlag", "1", "0"},
          {"edtFilePath", "F_FilePath", "<file1>", "<file2>"},
          {"Memo1", "F_Memo1", "内容甲", "内容乙"},
          {"Memo2", "F_Memo2", "合同备注甲", "合同备注乙"}},
         {{"F_empID", "id"},
          {"F_code", "code"},
          {"F_name", "name"},
          {"F_dept", "dept"},
          {"F_editDate", "today"}}},
        {"T_TXrec",
         {{"dtpTXdate", "F_TXdate", "2014-03-04", "2015-04-05"},
          {"cbbReason", "F_reason", "理由甲", "理由乙"},
          {"ceBeginPrice", "F_beginPrice", "1234.5678", "88.5"},
          {"ceEndPrice", "F_endPrice", "2345.6789", "99"},
          {"cbbPZemp", "F_PZemp", "批准甲", "批准乙"},
          {"Memo1", "F_memo1", "调薪备注甲", "调薪备注乙"}},
         {{"F_empID", "id"}, {"F_code", "code"}, {"F_name", "name"}, {"F_dept", "dept"}}},
        {"T_QCrec",
         {{"dtpQCdate", "F_QCdate", "2016-05-06", "2017-06-07"},
          {"cbbQCitem", "F_QCitem", "项目甲", "项目乙"},
          {"cbbQCtype", "F_QCtype", "类型甲", "类型乙"},
          {"cbbPZdept", "F_PZdept", "奖惩部门甲", "奖惩部门乙"},
          {"cbbPZemp", "F_PZemp", "批准甲", "批准乙"},
          {"dtpCXdate", "F_CXdate", "2018-07-08", "2019-08-09"},
          {"Memo1", "F_Memo1", "内容甲", "内容乙"},
          {"Memo2", "F_Memo2", "原因甲", "原因乙"},
          {"Memo3", "F_Memo3", "备注甲", "备注乙"},
          {"Memo4", "F_Memo4", "撤消甲", "撤消乙"}},
         {{"F_empID", "id"}, {"F_code", "code"}, {"F_name", "name"}, {"F_dept", "dept"}}},
        {"t_ZJZrec",
         {{"dtpEditDate", "F_editDate", "2020-01-02", "2020-02-03"},
          {"edtSex", "F_Sex", "女", "男"},
          {"edtJiguan", "F_jiguan", "籍贯甲", "籍贯乙"},
          {"edtBeginDate", "F_beginDate", "2019-03-04", "2019-04-05"},
          {"edtAddress", "F_address", "地址甲", "地址乙"},
          {"edtGScode", "F_GScode", "GS-甲", "GS-乙"},
          {"edtGSname", "F_GSname", "公司甲", "公司乙"},
          {"dtpQZdate", "F_QZdate", "2020-05-06", "2020-06-07"},
          {"dtpDQdate", "F_DQdate", "2021-07-08", "2021-08-09"},
          {"cbIFyou", "F_IFyou", "0|无", "1|有证"},
          {"Memo1", "F_Memo1", "暂住备注甲", "暂住备注乙"}},
         {{"F_empID", "id"}, {"F_code", "code"}, {"F_name", "name"}}},
        {"t_JSZrec",
         {{"dtpEditDate", "F_editDate", "2022-01-02", "2022-02-03"},
          {"edtIFhun", "F_IFhun", "是", "否"},
          {"edtJiguan", "F_jiguan", "籍贯甲", "籍贯乙"},
          {"edtBeginDate", "F_beginDate", "2018-03-04", "2018-04-05"},
          {"edtAddress", "F_Address", "地址甲", "地址乙"},
          {"dtpQZdate", "F_QZdate", "2022-05-06", "2022-06-07"},
          {"dtpDQdate", "F_DQdate", "2023-07-08", "2023-08-09"},
          {"cbIFnei", "F_IFnei", "1|省内", "0|省外"},
          {"cbIFyou", "F_IFyou", "0|无", "1|有证"},
          {"cbbJieYu", "F_jieyu", "措施甲", "措施乙"},
          {"dtpJSdate1", "F_JSdate1", "2022-09-10", "2022-10-11"},
          {"dtpJSdate2", "F_JSdate2", "2022-11-12", "2022-12-13"},
          {"Memo1", "F_memo1", "子女甲", "子女乙"},
          {"Memo2", "F_memo2", "计生备注甲", "计生备注乙"}},
         {{"F_empID", "id"}, {"F_code", "code"}, {"F_name", "name"}}},
    };
    return list;
}

// Searches by the exact, case-sensitive table name. An unknown name ends the whole run through
// qFatal, so no invalid reference is ever returned.
const RecordCase &recordCase(const QString &table) {
    for (const RecordCase &c : recordCases())
        if (QLatin1String(c.table) == table)
            return c;
    qFatal("no case for %s", qPrintable(table));
}

// A value as the control shows it ("1|有证" shows "1") and as the column stores it.
QString shownPart(const QString &v) {
    // Text before the first '|', or the whole value when it has none: "1|有证" gives "1", "公司甲"
    // gives "公司甲".
    return v.section(QLatin1Char('|'), 0, 0);
}
QString storedPart(const QString &v) {
    // Text after the first '|', later '|' included, or the whole value when it has none: "0|无"
    // gives "无", "2024-01-02" stays "2024-01-02".
    return v.contains(QLatin1Char('|')) ? v.section(QLatin1Char('|'), 1) : v;
}

// Dispatches on the control's class. A date is parsed as ISO, and text that does not parse sets an
// invalid QDate. A check box is ticked only by exactly "1". A combo box gets its edit text set
// rather than an item chosen, so values absent from its list still go in. A widget of any other
// class is left as it is.
void setControl(QWidget *w, const QString &value) {
    if (auto *d = qobject_cast<TDateTickEdit *>(w))
        d->setDate(QDate::fromString(value, Qt::ISODate));
    else if (auto *c = qobject_cast<QCheckBox *>(w))
        c->setChecked(value == QLatin1String("1"));
    else if (auto *cb = qobject_cast<QComboBox *>(w))
        cb->setEditText(value);
    else if (auto *m = qobject_cast<QPlainTextEdit *>(w))
        m->setPlainText(value);
    else if (auto *e = qobject_cast<QLineEdit *>(w))
        e->setText(value);
}

// The reverse of setControl: an invalid date reads as an empty string, and a check box as "1" or
// "0". A null widget, which findChild returns when no control has the name, falls through every
// qobject_cast and reads "<no control>".
QString controlText(QWidget *w) {
    if (auto *d = qobject_cast<TDateTickEdit *>(w))
        return d->date().isValid() ? d->date().toString(Qt::ISODate) : QString();
    if (auto *c = qobject_cast<QCheckBox *>(w))
        return c->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (auto *cb = qobject_cast<QComboBox *>(w))
        return cb->currentText();
    if (auto *m = qobject_cast<QPlainTextEdit *>(w))
        return m->toPlainText();
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    return QStringLiteral("<no control>");
}

// Columns whose name ends in "Price" (F_beginPrice, F_endPrice) are compared as parsed amounts,
// not as text.
bool isMoney(const char *column) {
    return QByteArray(column).endsWith("Price");
}

// An employee made for a test, with the code, name and department that checkStored expects in the
// derived columns.
struct Emp {
    qint64 id;
    QString code, name, dept;
};

} // namespace

class TestSubRecEdit : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> db;

    // Paths of two files that init writes into the database directory; they replace <file1> and
    // <file2>, so the contract's file path names files that exist.
    QString file1, file2;

    // Puts a round's values into the dialog's controls, found by their names.
    void fill(TfrmSubRecEdit &d, const RecordCase &c, int round) {
        for (const FormValue &v : c.values) {
            QWidget *w = d.findChild<QWidget *>(QLatin1String(v.object));
            // QVERIFY2 returns only from fill, not from its caller, so each caller checks
            // QTest::currentTestFailed right after calling fill.
            QVERIFY2(w, v.object);
            // Only the shown part goes into the control: for "1|有证" the box is ticked, and
            // checkStored later expects 有证 in the column.
            setControl(w, shownPart(value(v, round)));
        }
    }
    QString value(const FormValue &v, int round) const {
        // Round 1 takes first, and any other round takes second.
        QString s = QString::fromUtf8(round == 1 ? v.first : v.second);
        return s.replace(QLatin1String("<file1>"), file1).replace(QLatin1String("<file2>"), file2);
    }
    // Every column of the row holds its own value of the round.
    void checkStored(const RecordCase &c, qint64 id, int round, const Emp &e) {
        const QString table = QLatin1String(c.table);
        for (const FormValue &v : c.values) {
            // The column is read back from the row with this id, as text.
            const QString actual = stored(table, id, QLatin1String(v.column));
            const QString expected = storedPart(value(v, round));
            // An amount such as 88.5 is compared through Money, so a different text form of the
            // same amount passes.
            if (isMoney(v.column))
                QVERIFY2(Money::fromVariant(actual) == Money::parse(expected), v.column);
            else
                QVERIFY2(actual == expected, qPrintable(QStringLiteral("%1: %2 instead of %3")
                                                            .arg(QLatin1String(v.column), actual, expected)));
        }
        // Each derived column must hold the matching attribute of employee e. Any kind other than
        // id, code, name or dept expects today's date in ISO form.
        for (const Derived &dv : c.derived) {
            const QString what = QLatin1String(dv.what);
            const QString expected = what == "id"     ? QString::number(e.id)
                                     : what == "code" ? e.code
                                     : what == "name" ? e.name
                                     : what == "dept" ? e.dept
                                                      : QDate::currentDate().toString(Qt::ISODate);
            QCOMPARE(stored(table, id, QLatin1String(dv.column)), expected);
        }
    }

private slots:
    // Each test gets a new database. The two PDF files are written into its directory, so the
    // contract file path in the edit round names a file that exists.
    void init() {
        db = std::make_unique<TestDb>();
        QVERIFY(db->ok());
        file1 = QDir(db->dir()).filePath(QStringLiteral("合同甲.pdf"));
        file2 = QDir(db->dir()).filePath(QStringLiteral("合同乙.pdf"));
        for (const QString &f : {file1, file2}) {
            QFile out(f);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("%PDF");
        }
    }
    // The tab editor hook is a static setting of TfrmHRMman that outlives each window, so it goes
    // back to its default before the next test.
    void cleanup() {
        TfrmHRMman::setTabEditor({});
        db.reset();
    }

    // The test's tables name every column of every sub-record table once: as a field or as a
    // column the dialog writes itself.
    void testCoversEveryColumn() {
        QStringList tables;
        for (const RecordCase &c : recordCases()) {
            tables << QLatin1String(c.table);
            QStringList listed;
            for (const FormValue &v : c.values)
                listed << QLatin1String(v.column);
            for (const Derived &d : c.derived)
                listed << QLatin1String(d.column);
            // The set is smaller than the list when a column is named twice, by two controls or by
            // a control and a derived entry.
            QCOMPARE(QSet<QString>(listed.begin(), listed.end()).size(), listed.size());
            // Sorting ignores case only for the order. The names must still match exactly, so
            // F_memo1 and F_Memo1 count as different columns.
            QStringList described = subRecordTable(QLatin1String(c.table))->names();
            listed.sort(Qt::CaseInsensitive);
            described.sort(Qt::CaseInsensitive);
            QCOMPARE(listed, described);
        }
        // The number of cases must equal the number of sub-record tables, and each table must have
        // a subrec record, so a table without a case fails here.
        QCOMPARE(tables.size(), hrm::subRecordTables().size());
        for (const QString &t : hrm::subRecordTables())
            QVERIFY2(subrec::record(t), qPrintable(t));
    }

    // Each editor carries its window name, from the list window and from the archive's tabs.
    void editorsCarryTheirWindowNames() {
        // Per table: the object name of the list editor and of the tab editor. An empty name means
        // the record lacks that kind of editor, which is checked against its editors flags.
        const QList<std::tuple<QString, QString, QString>> names = {
            {"t_gongzuoJL", "", "TfrmGongzuoEdit"},
            {"T_PXrec", "TfrmPXinfoEdit", "TfrmPeixunEdit"},
            {"T_DDrec", "TfrmDDrecEdit", "TfrmDDrecEdit1"},
            {"t_KHrec", "TfrmKHinfoEdit", "TfrmKaoHeEdit"},
            {"T_HTrec", "TfrmHTinfoEdit", "TfrmHetongEdit"},
            {"T_TXrec", "TfrmTXinfoEdit", "TfrmTiaoxinEdit"},
            {"T_QCrec", "TfrmQCinfoEdit", "TfrmJiangchengEdit"},
            {"t_ZJZrec", "TfrmZJZrecEdit", ""},
            {"t_JSZrec", "TfrmJSZrecEdit", ""},
        };
        // One entry per record, so a record with no entry here fails the count.
        QCOMPARE(names.size(), subrec::records().size());
        for (const auto &[table, listName, tabName] : names) {
            const subrec::Record *rec = subrec::record(table);
            QVERIFY2(rec, qPrintable(table));
            QCOMPARE(bool(rec->editors & subrec::ListEditor), !listName.isEmpty());
            QCOMPARE(bool(rec->editors & subrec::TabEditor), !tabName.isEmpty());
            if (!listName.isEmpty())
                QCOMPARE(TfrmSubRecEdit(*rec, TfrmSubRecEdit::Variant::List).objectName(), listName);
            if (!tabName.isEmpty())
                QCOMPARE(TfrmSubRecEdit(*rec, TfrmSubRecEdit::Variant::Tab).objectName(), tabName);
        }
    }

    // A distinct value in every column of every sub-record table through the editor: an add
    // writes each into its own column, an edit loads each into its own control and writes the
    // second round's values and employee the same way.
    void everyColumnThroughTheEditor_data() {
        QTest::addColumn<QString>("table");
        for (const RecordCase &c : recordCases())
            QTest::newRow(c.table) << QString::fromLatin1(c.table);
    }
    void everyColumnThroughTheEditor() {
        QFETCH(QString, table);
        const RecordCase &c = recordCase(table);
        const subrec::Record *rec = subrec::record(table);
        QVERIFY(rec);
        // A table that has a list editor is run through the list variant; the tab variant is used
        // only for tables without one.
        const auto variant = (rec->editors & subrec::ListEditor) ? TfrmSubRecEdit::Variant::List
                                                                 : TfrmSubRecEdit::Variant::Tab;
        // Two employees with different code, name and department, so moving the record from a to b
        // in the edit round changes every derived column.
        const Emp a{addEmp("RT-A", {{"F_name", "甲员工"}, {"F_dept", "甲部门"}}), "RT-A", "甲员工", "甲部门"};
        const Emp b{addEmp("RT-B", {{"F_name", "乙员工"}, {"F_dept", "乙部门"}}), "RT-B", "乙员工", "乙部门"};

        qint64 id = 0;
        {
            TfrmSubRecEdit d(*rec, variant);
            if (variant == TfrmSubRecEdit::Variant::Tab)
                d.setArchiveEmployee(a.id);
            d.setAddMode();
            d.show();
            // In the list variant, typing the code and pressing Return looks the employee up; the
            // name and id must be filled before anything is saved.
            if (variant == TfrmSubRecEdit::Variant::List) {
                d.edtCode->setFocus();
                d.edtCode->setText(a.code);
                QTest::keyClick(d.edtCode, Qt::Key_Return);
                QCOMPARE(d.edtName->text(), a.name);
                QCOMPARE(d.employeeId(), a.id);
            }
            fill(d, c, 1);
            // A failed check inside fill only left fill, so the test stops here rather than saving
            // a half-filled form.
            if (QTest::currentTestFailed())
                return;
            // Continuous add is switched off so this save does not clear the form for another
            // record.
            d.continuousBox()->setChecked(false);
            QTest::keyClick(&d, Qt::Key_S, Qt::ControlModifier);
            // An empty list of messages means the save went through without a warning or an error.
            QCOMPARE(db->responder.texts(), QStringList());
            id = d.savedId();
            QVERIFY(id > 0);
            // Only when this environment variable names a directory: the saved record is reopened
            // in edit mode and the dialog's image is saved there under its object name.
            const QString shots = qEnvironmentVariable("LANHE_SCREENSHOTS");
            if (!shots.isEmpty()) {
                d.setEditMode({id}, 0);
                d.grab().save(QDir(shots).filePath(d.objectName() + QStringLiteral(".png")));
            }
        }
        checkStored(c, id, 1, a);
        if (QTest::currentTestFailed())
            return;

        // The edit round opens the row saved in round 1; the tab variant is given employee b as
        // the archive's current employee.
        TfrmSubRecEdit e(*rec, variant);
        if (variant == TfrmSubRecEdit::Variant::Tab)
            e.setArchiveEmployee(b.id);
        e.setEditMode({id}, 0);
        e.show();
        // Every control must show round 1's shown part. Amounts are compared after parsing, since
        // the control may format them differently from the typed text.
        for (const FormValue &v : c.values) {
            QWidget *w = e.findChild<QWidget *>(QLatin1String(v.object));
            const QString shown = controlText(w);
            const QString expected = shownPart(value(v, 1));
            if (isMoney(v.column))
                QVERIFY2(Money::parse(shown) == Money::parse(expected), qPrintable(shown));
            else
                QVERIFY2(
                    shown == expected,
                    qPrintable(QStringLiteral("%1 shows %2 instead of %3").arg(v.object, shown, expected)));
        }
        if (variant == TfrmSubRecEdit::Variant::List) {
            QCOMPARE(e.edtCode->text(), a.code);
            QCOMPARE(e.edtName->text(), a.name);
            // In the list variant the record is moved to b by code, so round 2 also checks that
            // the derived columns follow b.
            QVERIFY(e.nameEmployee(b.code));
        }
        fill(e, c, 2);
        if (QTest::currentTestFailed())
            return;
        QTest::keyClick(&e, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(db->responder.texts(), QStringList());
        // The edit saves the same row: the saved id does not change, and the table still holds a
        // single row.
        QCOMPARE(e.savedId(), id);
        checkStored(c, id, 2, b);
        QCOMPARE(count(QStringLiteral("select count(*) from %1").arg(table)), 1);
    }

    // Bad input is refused with a message and the focus on the faulty box; nothing is written,
    // the employee of a refused transfer keeps his place.
    void badInputWritesNothing_data() {
        // values holds "object=value" pairs separated by '|'. message is the one text expected,
        // and focus is the control that must hold the focus afterwards.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("values");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("blank employee") << "t_KHrec"
                                        << ""
                                        << "rceKHcj=80"
                                        << "当前员工名称不能为空！"
                                        << "edtCode";
        QTest::newRow("unknown code") << "T_DDrec"
                                      << "NOPE"
                                      << "cbbNewDept=二车间"
                                      << "没有员工编号为“NOPE”的员工，请重新输入或选择员工！"
                                      << "edtCode";
        QTest::newRow("end before start")
            << "T_HTrec"
            << "E1"
            << "dtpBeginDate=2024-05-01|dtpEndDate=2024-04-01"
            << "合同截止日期（2024-04-01）不能早于合同开始日期（2024-05-01），请重新输入！"
            << "dtpEndDate";
        QTest::newRow("certificate expiry before issue")
            << "t_ZJZrec"
            << "E1"
            << "dtpQZdate=2024-05-01|dtpDQdate=2023-05-01"
            << "到期时间（2023-05-01）不能早于取证时间（2024-05-01），请重新输入！"
            << "dtpDQdate";
        QTest::newRow("score not a number") << "t_KHrec"
                                            << "E1"
                                            << "rceKHcj=八十"
                                            << "考核成绩必须是整数，请重新输入！"
                                            << "rceKHcj";
        QTest::newRow("months not a number") << "T_HTrec"
                                             << "E1"
                                             << "edtYFamount=3.5"
                                             << "月份必须是整数，请重新输入！"
                                             << "edtYFamount";
        QTest::newRow("amount not a number") << "T_TXrec"
                                             << "E1"
                                             << "ceBeginPrice=100|ceEndPrice=12a"
                                             << "调后薪资必须是金额，请重新输入！"
                                             << "ceEndPrice";
        QTest::newRow("file that does not exist") << "T_HTrec"
                                                  << "E1"
                                                  << "edtFilePath=/没有/合同.pdf"
                                                  << "文件“/没有/合同.pdf”不存在，请重新选择！"
                                                  << "edtFilePath";
        QTest::newRow("work history without company") << "t_gongzuoJL"
                                                      << "E1"
                                                      << "cbbduty=组长"
                                                      << "公司名称不能为空！"
                                                      << "edtname";
    }
    void badInputWritesNothing() {
        QFETCH(QString, table);
        QFETCH(QString, code);
        QFETCH(QString, values);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        // E1 has a department and a duty, so a refused transfer can be seen to leave both in
        // place.
        const qint64 e1 = addEmp("E1", {{"F_dept", "一车间"}, {"F_duty", "工人"}});
        const subrec::Record *rec = subrec::record(table);
        const bool list = rec->editors & subrec::ListEditor;
        TfrmSubRecEdit d(*rec, list ? TfrmSubRecEdit::Variant::List : TfrmSubRecEdit::Variant::Tab);
        if (!list)
            d.setArchiveEmployee(e1);
        d.setAddMode();
        d.show();
        // The dialog is made the active window so the focus that the refusal moves can be read
        // through QApplication::focusWidget.
        QApplication::setActiveWindow(&d);
        // Only the list variant has a code box; the tab variant already has E1 as its employee.
        if (list)
            d.edtCode->setText(code);
        for (const QString &pair : values.split(QLatin1Char('|'))) {
            QWidget *w = d.findChild<QWidget *>(pair.section(QLatin1Char('='), 0, 0));
            QVERIFY2(w, qPrintable(pair));
            // Everything after the first '=' is the value, so a value may itself contain '='.
            setControl(w, pair.section(QLatin1Char('='), 1));
        }
        d.continuousBox()->setChecked(false);
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
        // Exactly one message, with exactly the expected text and of the info kind.
        QCOMPARE(db->responder.texts(), QStringList{message});
        QCOMPARE(db->responder.messages.first().kind, int(MsgInfo));
        QVERIFY(d.isVisible());
        QWidget *expected = d.findChild<QWidget *>(focus);
        QWidget *f = QApplication::focusWidget();
        // The focus may be on a child of the named control, such as the editor inside a combo box.
        QVERIFY2(f && (f == expected || expected->isAncestorOf(f)),
                 qPrintable(f ? f->objectName() : QStringLiteral("no focus")));
        QCOMPARE(count(QStringLiteral("select count(*) from %1").arg(table)), 0);
        // Even for the refused transfer case, the employee's department stays 一车间.
        QCOMPARE(stored("t_employee", e1, "F_dept"), QStringLiteral("一车间"));
    }

    // An edit over a record another workstation saved or deleted since it was loaded is
    // refused; the other workstation's save stays.
    void anotherWorkstationsSaveIsKept_data() {
        QTest::addColumn<QString>("other");
        QTest::addColumn<QString>("cause");
        QTest::newRow("changed") << "update t_KHrec set F_KHdj = '优'"
                                 << "已被其他用户修改";
        QTest::newRow("deleted") << "delete from t_KHrec"
                                 << "已被其他用户删除";
    }
    void anotherWorkstationsSaveIsKept() {
        QFETCH(QString, other);
        QFETCH(QString, cause);
        addEmp("E1");
        const qint64 id = addRow("t_KHrec", {{"F_code", "E1"}, {"F_KHdj", "良"}, {"F_Memo1", "原评价"}});
        TfrmSubRecEdit d(*subrec::record("t_KHrec"), TfrmSubRecEdit::Variant::List);
        d.setEditMode({id}, 0);
        d.show();
        // The dialog's edit is made before the other connection writes, so the dialog still holds
        // the row as it was loaded.
        qobject_cast<QPlainTextEdit *>(d.control("F_Memo1"))->setPlainText(QStringLiteral("新评价"));
        {
            // A second connection changes or deletes the row. The query and the local copy of the
            // connection are reset before closeWorkstation, so no handle to that connection is
            // still alive when it closes.
            QSqlDatabase c = db->otherWorkstation(QStringLiteral("other"));
            QVERIFY(c.isOpen());
            QSqlQuery q(c);
            QVERIFY(q.exec(other));
            q = QSqlQuery();
            c = QSqlDatabase();
            TestDb::closeWorkstation(QStringLiteral("other"));
        }
        db->responder.answers << MsgNo; // do not reload
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
        // The first message is the save failure, and its text must name the cause given in the
        // data row.
        QCOMPARE(db->responder.texts().value(0), QStringLiteral("保存失败！"));
        QVERIFY2(db->responder.messages.value(0).text.contains(cause),
                 qPrintable(db->responder.messages.value(0).text));
        QVERIFY(d.isVisible());
        // After an update, the other workstation's 优 stays and the dialog's 新评价 was never written;
        // after a delete, the row stays gone.
        if (other.startsWith(QLatin1String("update"))) {
            QCOMPARE(stored("t_KHrec", id, "F_KHdj"), QStringLiteral("优"));
            QCOMPARE(stored("t_KHrec", id, "F_Memo1"), QStringLiteral("原评价"));
        } else {
            QCOMPARE(count("select count(*) from t_KHrec"), 0);
        }
    }

    // A transfer moves the employee to the new department, duty and archive number, from both
    // editors, on every save; the record keeps where the employee came from; "员工离职" stays
    // in the record.
    void transferMovesTheEmployee() {
        const qint64 e = addEmp("E001", {{"F_dept", "一车间"}, {"F_duty", "工人"}, {"F_DAcode", "D1"}});
        // Reads the employee's department, duty, archive number and F_useFlag fresh on each call.
        const auto employee = [e] {
            return QStringList{stored("t_employee", e, "F_dept"), stored("t_employee", e, "F_duty"),
                               stored("t_employee", e, "F_DAcode"), stored("t_employee", e, "F_useFlag")};
        };
        const subrec::Record &rec = *subrec::record("T_DDrec");
        qint64 first = 0;
        {
            TfrmSubRecEdit d(rec, TfrmSubRecEdit::Variant::List);
            d.setAddMode();
            d.show();
            d.edtCode->setFocus();
            d.edtCode->setText("E001");
            QTest::keyClick(d.edtCode, Qt::Key_Return);
            // the employee as he is, and the new place starting as the old one
            QCOMPARE(controlText(d.control("F_OLDdept")), QStringLiteral("一车间"));
            QCOMPARE(controlText(d.control("F_OLDduty")), QStringLiteral("工人"));
            QCOMPARE(controlText(d.control("F_OLDdaCode")), QStringLiteral("D1"));
            QCOMPARE(controlText(d.control("F_NewDuty")), QStringLiteral("工人"));
            // A new department, duty and archive number, plus a ticked F_useFlag on the transfer
            // record itself.
            setControl(d.control("F_NewDept"), "二车间");
            setControl(d.control("F_NewDuty"), "组长");
            setControl(d.control("F_DAcode"), "D9");
            setControl(d.control("F_useFlag"), "1");
            d.continuousBox()->setChecked(false);
            QTest::keyClick(&d, Qt::Key_S, Qt::ControlModifier);
            QCOMPARE(db->responder.texts(), QStringList());
            first = d.savedId();
        }
        // The employee moved to the new place, while his own F_useFlag stays 0 although the
        // record's box was ticked.
        QCOMPARE(employee(), (QStringList{"二车间", "组长", "D9", "0"}));
        QCOMPARE(stored("T_DDrec", first, "F_OLDdept") + stored("T_DDrec", first, "F_OLDduty") +
                     stored("T_DDrec", first, "F_OLDdaCode"),
                 QStringLiteral("一车间工人D1"));
        // The record keeps the old place as it was when the code was entered: 一车间, 工人 and D1.
        QCOMPARE(stored("T_DDrec", first, "F_useFlag"), QStringLiteral("1"));
        {
            // editing it later writes the employee again
            TfrmSubRecEdit d(rec, TfrmSubRecEdit::Variant::List);
            // The edit opens the first record and changes only its new duty; saving it writes the
            // whole new place to the employee again.
            d.setEditMode({first}, 0);
            d.show();
            setControl(d.control("F_NewDuty"), "班长");
            QTest::keyClick(&d, Qt::Key_S, Qt::ControlModifier);
            QCOMPARE(db->responder.texts(), QStringList());
        }
        QCOMPARE(employee(), (QStringList{"二车间", "班长", "D9", "0"}));
        qint64 second = 0, third = 0;
        {
            // the tab editor takes where the employee comes from as he is now, also for the
            // next transfer of a continuous add
            TfrmSubRecEdit d(rec, TfrmSubRecEdit::Variant::Tab);
            d.setArchiveEmployee(e);
            d.setAddMode();
            d.show();
            // The tab variant has no control for the old department; the old place is taken from
            // the employee when the record is saved.
            QVERIFY(!d.control("F_OLDdept"));
            setControl(d.control("F_NewDept"), "三车间");
            setControl(d.control("F_NewDuty"), "主管");
            setControl(d.control("F_DAcode"), "D10");
            QTest::keyClick(&d, Qt::Key_S, Qt::ControlModifier);
            QCOMPARE(db->responder.texts(), QStringList());
            second = d.savedId();
            // Continuous add is on by default, so the dialog stays open after the save, and the
            // new department is still shown for the next record.
            QVERIFY(d.isVisible());
            QCOMPARE(controlText(d.control("F_NewDept")), QStringLiteral("三车间"));
            setControl(d.control("F_NewDept"), "四车间");
            QTest::keyClick(&d, Qt::Key_S, Qt::ControlModifier);
            QCOMPARE(db->responder.texts(), QStringList());
            third = d.savedId();
        }
        QCOMPARE(employee(), (QStringList{"四车间", "主管", "D10", "0"}));
        // The second record's old place is the employee's place after the earlier edit (二车间, 班长,
        // D9), and its F_empID is the archive's employee.
        QCOMPARE(stored("T_DDrec", second, "F_OLDdept") + stored("T_DDrec", second, "F_OLDduty") +
                     stored("T_DDrec", second, "F_OLDdaCode") + stored("T_DDrec", second, "F_empID"),
                 QStringLiteral("二车间班长D9") + QString::number(e));
        // The third record's old department is the second record's new department, because the
        // second save had already moved the employee.
        QCOMPARE(stored("T_DDrec", third, "F_OLDdept"), QStringLiteral("三车间"));
        {
            // an edit in the tab editor keeps the record's own history
            TfrmSubRecEdit d(rec, TfrmSubRecEdit::Variant::Tab);
            d.setArchiveEmployee(e);
            // Edit mode over the three records, starting at index 0, which is the first record.
            d.setEditMode({first, second, third}, 0);
            d.show();
            setControl(d.control("F_Memo1"), "调整");
            QTest::keyClick(&d, Qt::Key_S, Qt::ControlModifier);
            QCOMPARE(db->responder.texts(), QStringList());
        }
        // Saving the first record again does not refresh its old place from the employee.
        QCOMPARE(stored("T_DDrec", first, "F_OLDdept"), QStringLiteral("一车间"));
        // The save writes the first record's new place back to the employee, which replaces the
        // later transfer's 四车间 and D10.
        QCOMPARE(employee(), (QStringList{"二车间", "班长", "D9", "0"}));
    }

    // A transfer whose move of the employee fails is rolled back as a whole.
    void failedTransferWritesNothing() {
        const qint64 e = addEmp("E001", {{"F_dept", "一车间"}});
        // Updates of t_employee are made to fail from here until stopFailing, so the employee move
        // cannot be written.
        QVERIFY(failWhen("no_move", "before update", "t_employee", "", "refused"));
        TfrmSubRecEdit d(*subrec::record("T_DDrec"), TfrmSubRecEdit::Variant::List);
        d.setAddMode();
        d.show();
        QVERIFY(d.nameEmployee(QStringLiteral("E001")));
        setControl(d.control("F_NewDept"), "二车间");
        d.continuousBox()->setChecked(false);
        QTest::keyClick(&d, Qt::Key_S, Qt::ControlModifier);
        // The save fails with the database message, and the dialog stays open.
        QCOMPARE(db->responder.texts(), QStringList{"保存失败，请检测数据库连接！"});
        QVERIFY(d.isVisible());
        // Nothing is kept from the failed save: no transfer row exists, and the department is
        // still 一车间.
        QCOMPARE(count("select count(*) from T_DDrec"), 0);
        QCOMPARE(stored("t_employee", e, "F_dept"), QStringLiteral("一车间"));
        // stopFailing runs only when all checks above pass; after a failure, the next init starts
        // from a new database anyway.
        QVERIFY(stopFailing("no_move", "t_employee"));
    }

    // The summary of the archive's current employee beside a tab editor: labelled lines, empty
    // dates left out.
    void tabEditorShowsTheEmployeeSummary() {
        addEmp("E1", {{"F_name", "张一"},
                      {"F_dept", "生产部"},
                      {"F_birthDay", "1900-08-14"},
                      {"F_beginDate", "2020-03-01"},
                      {"F_PYxingshi", "合同工"}});
        // Tab editors opened from the archive window now run through RunTabEditor, so whenModal
        // can act on them; cleanup restores the default.
        TfrmHRMman::setTabEditor(&RunTabEditor);
        TfrmHRMman w;
        w.show();
        w.rpcList->setCurrentIndex(4); // 合同档案
        QStringList lines;
        // The handler runs when the next TfrmSubRecEdit opens modally. It copies the summary text
        // and rejects the dialog, so nothing is saved.
        whenModal<TfrmSubRecEdit>([&lines](TfrmSubRecEdit *d) {
            lines = d->memList->toPlainText().split('\n');
            d->reject();
        });
        w.tbdNew->trigger();
        QCOMPARE(lines.size(), 17);
        QCOMPARE(lines.at(0), QString());
        QCOMPARE(lines.at(1), QString("  员工编号:E1"));
        QCOMPARE(lines.at(4), QString("  员工部门:生产部"));
        QCOMPARE(lines.at(14), QString("  录用日期:2020-03-01"));
        QCOMPARE(lines.at(16), QString("  聘用形式:合同工"));
    }

    // 新增 in an archive tab adds the record for the archive's current employee, shown with his
    // summary; the contract's months follow its dates, and the stored months load back as stored.
    void tabEditorAddsForCurrentEmployee() {
        addEmp("A1", {{"F_dept", "一车间"}});
        const qint64 b = addEmp("B1", {{"F_name", "李四"}, {"F_dept", "二车间"}, {"F_sex", "女"}});
        TfrmHRMman::setTabEditor(&RunTabEditor);
        TfrmHRMman w;
        w.show();
        // The second row is B1, which the next check confirms, so the new contract must belong to
        // B1 and not to A1.
        w.grid()->setCurrentRow(1);
        QCOMPARE(w.grid()->currentValue("F_code").toString(), QStringLiteral("B1"));
        w.rpcList->setCurrentIndex(4); // 合同档案
        bool seen = false;
        whenModal<TfrmSubRecEdit>(
            [](TfrmSubRecEdit *d) {
                QVERIFY(d->memList->toPlainText().contains(QStringLiteral("  员工编号:B1")));
                QVERIFY(d->memList->toPlainText().contains(QStringLiteral("  员工部门:二车间")));
                QCOMPARE(d->windowTitle(), QStringLiteral("员工合同档案 - 新增"));
                setControl(d->control("F_HTcode"), "HT-9");
                setControl(d->control("F_beginDate"), "2008-01-01");
                setControl(d->control("F_endDate"), "2010-12-31");
                // The months are filled from the two dates without being typed; for 2008-01-01 to
                // 2010-12-31 the editor shows 35.
                QCOMPARE(controlText(d->control("F_YFamount")), QStringLiteral("35"));
                d->continuousBox()->setChecked(false);
                QTest::keyClick(d, Qt::Key_S, Qt::ControlModifier);
            },
            &seen);
        w.tbdNew->trigger();
        QVERIFY(seen);
        QCOMPARE(db->responder.texts(), QStringList());
        // The contract tab's grid shows the new record as its current row, and its id is read from
        // there.
        QCOMPARE(w.detailGrid(4)->rowCount(), 1);
        const qint64 id = w.detailGrid(4)->currentValue("F_ID").toLongLong();
        QCOMPARE(stored("T_HTrec", id, "F_empID"), QString::number(b));
        QCOMPARE(stored("T_HTrec", id, "F_code") + stored("T_HTrec", id, "F_name") +
                     stored("T_HTrec", id, "F_dept"),
                 QStringLiteral("B1李四二车间"));
        QCOMPARE(stored("T_HTrec", id, "F_YFamount"), QStringLiteral("35"));
        QCOMPARE(stored("T_HTrec", id, "F_endDate"), QStringLiteral("2010-12-31"));

        // The stored months are changed behind the editor to 40, which these dates would not give,
        // so the edit must show the stored value and not recompute it.
        QVERIFY(TestSql::exec("update T_HTrec set F_YFamount = '40'"));
        whenModal<TfrmSubRecEdit>(
            [](TfrmSubRecEdit *d) {
                QCOMPARE(d->windowTitle(), QStringLiteral("员工合同档案 - 修改"));
                QCOMPARE(controlText(d->control("F_YFamount")), QStringLiteral("40"));
                QCOMPARE(controlText(d->control("F_HTcode")), QStringLiteral("HT-9"));
                d->reject();
            },
            &seen);
        w.tbdEdit->trigger();
        QVERIFY(seen);
    }

    // "连续新增" saves and empties the form for the next record, employee included.
    void continuousAddEmptiesTheForm() {
        addEmp("E1");
        addEmp("E2");
        TfrmSubRecEdit d(*subrec::record("t_KHrec"), TfrmSubRecEdit::Variant::List);
        d.setAddMode();
        d.show();
        // In add mode the continuous box is shown and ticked by default.
        QVERIFY(d.continuousBox()->isVisible() && d.continuousBox()->isChecked());
        QCOMPARE(controlText(d.control("F_KHcj")), QStringLiteral("0"));
        for (const char *code : {"E1", "E2"}) {
            QVERIFY(d.nameEmployee(QLatin1String(code)));
            setControl(d.control("F_KHcj"), "90");
            QTest::keyClick(&d, Qt::Key_S, Qt::ControlModifier);
            QCOMPARE(db->responder.texts(), QStringList());
            QVERIFY(d.isVisible());
            // After each save the whole form is emptied, the employee included: code, name and id
            // (-1 means no employee), the score back to 0 and the date back to today.
            QVERIFY(d.edtCode->text().isEmpty());
            QVERIFY(d.edtName->text().isEmpty());
            QCOMPARE(d.employeeId(), qint64(-1));
            QCOMPARE(controlText(d.control("F_KHcj")), QStringLiteral("0"));
            QCOMPARE(controlText(d.control("F_KHdate")), QDate::currentDate().toString(Qt::ISODate));
        }
        // Two rows with score 90 for two different codes, so each save used the employee named
        // just before it.
        QCOMPARE(idsOf({"select F_ID from t_KHrec where F_KHcj = 90", {}}).size(), 2);
        QCOMPARE(count("select count(distinct F_code) from t_KHrec"), 2);
    }

    // The search button names the employee chosen in the selection dialog; Enter with a code no
    // employee has opens the selection dialog instead.
    void selectionDialogNamesTheEmployee() {
        addEmp("E1", {{"F_name", "张三"}});
        addEmp("E2", {{"F_name", "李四"}, {"F_dept", "二车间"}});
        TfrmSubRecEdit d(*subrec::record("T_TXrec"), TfrmSubRecEdit::Variant::List);
        d.setAddMode();
        d.show();
        bool seen = false;
        // The selection dialog is answered by typing E2 and pressing BitBtn1; the editor then
        // fills in E2's code, name and department.
        whenModal<TDLGempXZ>(
            [](TDLGempXZ *dlg) {
                dlg->edtCode->setText(QStringLiteral("E2"));
                dlg->BitBtn1->click();
            },
            &seen);
        d.sbFind->click();
        QVERIFY(seen);
        QCOMPARE(d.edtCode->text(), QStringLiteral("E2"));
        QCOMPARE(d.edtName->text(), QStringLiteral("李四"));
        QCOMPARE(d.edtDept->text(), QStringLiteral("二车间"));

        d.edtCode->setFocus();
        d.edtCode->clear();
        QTest::keyClicks(d.edtCode, QStringLiteral("X"));
        // Typing over the code clears the name that belonged to the previous code.
        QVERIFY(d.edtName->text().isEmpty());
        // This time the selection dialog is closed with BitBtn2, and no employee is named.
        whenModal<TDLGempXZ>([](TDLGempXZ *dlg) { dlg->BitBtn2->click(); }, &seen);
        QTest::keyClick(d.edtCode, Qt::Key_Return);
        QVERIFY(seen);
        QCOMPARE(d.employeeId(), qint64(-1));
    }

    // From the salary adjustment list: Ctrl+A adds through the list editor, the amounts are kept
    // exactly, and the list reopens on the new record; Ctrl+E edits the current row.
    void listEditorFromTheList() {
        addEmp("E1", {{"F_name", "张三"}});
        const qint64 old = addRow("T_TXrec", {{"F_code", "E1"}, {"F_TXdate", QDate::currentDate()}});
        TfrmSubRecList w(*subrec::listMember("207"));
        w.show();
        QCOMPARE(w.recordCount(), 1);
        bool seen = false;
        whenModal<TfrmSubRecEdit>(
            [](TfrmSubRecEdit *d) {
                QCOMPARE(d->windowTitle(), QStringLiteral("员工调薪 - 新增"));
                QVERIFY(d->nameEmployee(QStringLiteral("E1")));
                // The amount is typed with a currency sign and a thousands separator, and must
                // still be stored exactly as 1234.5678.
                setControl(d->control("F_beginPrice"), "￥1,234.5678");
                setControl(d->control("F_endPrice"), "2000");
                d->continuousBox()->setChecked(false);
                QTest::keyClick(d, Qt::Key_S, Qt::ControlModifier);
            },
            &seen);
        QTest::keyClick(&w, Qt::Key_A, Qt::ControlModifier);
        QVERIFY(seen);
        QCOMPARE(db->responder.texts(), QStringList());
        QCOMPARE(w.recordCount(), 2);
        // After the save the list reloads with the new record current, and its id differs from the
        // existing row's.
        const qint64 id = w.currentId();
        QVERIFY(id != old);
        QVERIFY(Money::fromVariant(stored("T_TXrec", id, "F_beginPrice")) == Money::parse("1234.5678"));
        QCOMPARE(w.grid()->currentValue("F_name").toString(), QStringLiteral("张三"));
        whenModal<TfrmSubRecEdit>(
            [id](TfrmSubRecEdit *d) {
                QCOMPARE(d->currentId(), id);
                // The edit dialog opens over the list's two rows with the new record current; its
                // prior button is enabled, so that record is not the first row.
                QCOMPARE(d->rowCount(), 2);
                QVERIFY(d->priorButton()->isEnabled());
                d->reject();
            },
            &seen);
        QTest::keyClick(&w, Qt::Key_E, Qt::ControlModifier);
        QVERIFY(seen);
    }
};

REGISTER_TEST(TestSubRecEdit)
#include "tst_subrecedit.moc"
