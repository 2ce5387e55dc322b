/*
 * Tests the report layer from template to printed page. renderReportText fills a template written
 * in mustache-style tags from a ReportData of named data sets, and asks a ReportValues callback
 * for the window's variables. PrintReport and DesignReport locate a .fr3 template in the report
 * folder. Their faults reach the TestDb responder as messages, while their dialogs go to a runner
 * that init replaces. With that runner no dialog is shown; it records each dialog's class and
 * captures what a preview would display. The page checks run ReportPages, which lays the report
 * out and paints it, and TfrmReportPreview with its PreviewPageStrip geometry, zoom, printing, and
 * the progress and cancel path of a long task. The last test renders each template installed
 * beside the program.
 */
#include "core/database.h"
#include "core/dbgridmodel.h"
#include "core/longtask.h"
#include "core/report.h"
#include "core/reportdesigner.h"
#include "core/reportpageview.h"
#include "core/reportpreview.h"
#include "core/session.h"
#include "support/files.h"
#include "support/modal.h"
#include "support/testdb.h"
#include "support/testregistry.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QProgressDialog>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

namespace {

// Piece-rate rows and a product list: the two data sets most templates are written for.
ReportData sampleData() {
    // The main set has five fields. Its second row holds the 1900-08-14 date, which valueTexts
    // expects to print as empty, and a null memo. F_gz119 sums to 1234.56 + 1005.0 = 2239.56.
    ReportDataSet dm(
        QStringLiteral("frxDM"),
        {QStringLiteral("F_code"), QStringLiteral("F_name"), QStringLiteral("F_gz119"),
         QStringLiteral("F_date"), QStringLiteral("F_mem")},
        {{QStringLiteral("001"), QStringLiteral("张三"), 1234.56, QStringLiteral("2024-03-05"),
          QStringLiteral("夜班")},
         {QStringLiteral("002"), QStringLiteral("李四"), 1005.0, QStringLiteral("1900-08-14"), QVariant()}});
    // A detail set of three rows, used by the Count, price and first/last row cases.
    ReportDataSet dd(
        QStringLiteral("frxDD"), {QStringLiteral("F_gxName"), QStringLiteral("F_price")},
        {{QStringLiteral("裁剪"), 0.35}, {QStringLiteral("缝纫"), 1.2}, {QStringLiteral("包装"), 0.05}});
    // The set handed to the constructor is the main set; add appends further sets after it.
    ReportData data(dm);
    data.add(dd);
    return data;
}

// A window's answers: its period caption and one variable of its own.
QVariant windowValues(const QString &name) {
    // Names are compared exactly here. windowAnswersVariables shows that the renderer asks for
    // "memoDate" even when a template writes "memodate".
    if (name == QLatin1String("memoDate"))
        return QStringLiteral("生产日期：自 2024年03月01日 至 2024年03月31日");
    if (name == QLatin1String("memoCaption"))
        return QStringLiteral("按员工");
    // An invalid QVariant means the window has no value, so the renderer falls back to its
    // defaults or to empty text.
    return QVariant();
}

// A report of count pages reading 第1张 … 第count张, and a last page reading 完.
QString numberedPages(int count) {
    // Gives count + 1 pages in all: numberedPages(20) lays out as 21 pages and numberedPages(11)
    // as 12.
    QString html = QStringLiteral("<html><body>");
    for (int i = 1; i <= count; ++i)
        html += QStringLiteral("<p style=\"page-break-after: always\">第%1张</p>").arg(i);
    return html + QStringLiteral("<p>完</p></body></html>");
}

} // namespace

class TestReport : public QObject {
    Q_OBJECT
private:
    // One temporary folder for the whole test object; init makes it the report folder, so
    // templates written into it are the ones PrintReport finds.
    QTemporaryDir m_qr;
    QList<QString> m_dialogs; // class names of the dialogs the layer ran
    // Filled by the dialog runner from the last preview it was handed; only the HTML is cleared in
    // init.
    QString m_previewHtml;
    QString m_previewPath;
    QPageLayout m_previewLayout;

private slots:
    void init() {
        // Every template lookup in a test goes to the temporary folder unless the test sets
        // another folder.
        setReportFolder(m_qr.path());
        m_dialogs.clear();
        m_previewHtml.clear();
        // The runner takes the place of showing a modal dialog, so no window blocks the test. It
        // records the dialog's class name. For a preview it also keeps the rendered HTML, the
        // template path and the printer's page layout.
        setReportDialogRunner([this](QDialog *dlg) {
            m_dialogs << QString::fromLatin1(dlg->metaObject()->className());
            if (auto *p = qobject_cast<TfrmReportPreview *>(dlg)) {
                m_previewHtml = p->html();
                m_previewPath = p->templatePath();
                m_previewLayout = p->printer()->pageLayout();
            }
        });
    }
    void cleanup() {
        // An empty runner and an empty folder restore the program's own behaviour. With an empty
        // folder, templates come from the Qr folder beside the executable, as
        // resumeOnePagePerEmployee and installedTemplatesRender rely on.
        setReportDialogRunner({});
        setReportFolder(QString());
    }

    // Each template piece over the sample data, as the report shows it.
    void render_data() {
        QTest::addColumn<QString>("tmpl");
        QTest::addColumn<QString>("expected");
        // _line numbers the rows of a section from 1.
        QTest::newRow("rows and fields") << "{{#frxDM}}[{{_line}} {{F_code}} {{F_name}}]{{/frxDM}}"
                                         << "[1 001 张三][2 002 李四]";
        QTest::newRow("second data set") << "{{#frxDD}}{{F_gxName}}={{F_price}};{{/frxDD}}"
                                         << "裁剪=0.35;缝纫=1.2;包装=0.05;";
        // Set and field names are matched without regard to case.
        QTest::newRow("field names ignore case") << "{{#FRXdm}}{{f_CODE}},{{/FRXdm}}"
                                                 << "001,002,";
        QTest::newRow("window variables") << "{{memoDate}}|{{memoCaption}}"
                                          << "生产日期：自 2024年03月01日 至 2024年03月31日|按员工";
        // Without a window answer, sCurKHname comes from session().CompanyName, which render sets.
        QTest::newRow("company name from the session") << "{{sCurKHname}}"
                                                       << "蓝河制衣厂";
        // A variable inside a section is filled once per row, so three detail rows repeat it three
        // times.
        QTest::newRow("variable inside rows") << "{{#frxDD}}{{memoCaption}}{{/frxDD}}"
                                              << "按员工按员工按员工";
        // An unknown name prints as empty and is not an error.
        QTest::newRow("unknown variable is empty") << "[{{noSuchThing}}]"
                                                   << "[]";
        // MoneyMinToBig used as a section converts what its content renders to, here each row's
        // F_gz119.
        QTest::newRow("capitals of a field")
            << "{{#frxDM}}{{#MoneyMinToBig}}{{F_gz119}}{{/MoneyMinToBig}};{{/frxDM}}"
            << "壹千贰佰叁拾肆元伍角陆分;壹千零佰零拾伍元整;";
        QTest::newRow("capitals ignore case") << "{{#moneymintobig}}10.5{{/moneymintobig}}"
                                              << "壹拾零元伍角零分";
        // Content that is not a number passes through unchanged.
        QTest::newRow("capitals of a text leave it") << "{{#MoneyMinToBig}}abc{{/MoneyMinToBig}}"
                                                     << "abc";
        // FmtTotal formats its content with the session's total pattern; the default gives 1005 as
        // 1,005.00.
        QTest::newRow("money format") << "{{#frxDM}}{{#FmtTotal}}{{F_gz119}}{{/FmtTotal}};{{/frxDM}}"
                                      << "1,234.56;1,005.00;";
        // Sum takes "set.field" and Count a set name: 1234.56 + 1005.0 = 2239.56, and frxDD has
        // three rows.
        QTest::newRow("sum and count") << "{{#Sum}}frxDM.F_gz119{{/Sum}}/{{#Count}}frxDD{{/Count}}"
                                       << "2239.56/3";
        // A set that is absent gives 0 for both Sum and Count rather than an error.
        QTest::newRow("sets the window did not hand over")
            << "{{#Sum}}frxDetail2.F_x{{/Sum}}/{{#Count}}frxDetail2{{/Count}}"
            << "0/0";
        // _first and _last are true on the first and last row; the inverted ^_last puts a comma
        // after every row but the last.
        QTest::newRow("first and last row")
            << "{{#frxDD}}{{#_first}}<{{/_first}}{{F_gxName}}{{^_last}},{{/_last}}{{/frxDD}}>"
            << "<裁剪,缝纫,包装>";
        // A bare field name in Sum refers to the main set, and the sum 2239.56 is then written in
        // capitals.
        QTest::newRow("sum of the main set in capitals")
            << "{{#MoneyMinToBig}}{{#Sum}}F_gz119{{/Sum}}{{/MoneyMinToBig}}"
            << "贰千贰佰叁拾玖元伍角陆分";
        // The placeholder date 1900-08-14 and a null memo both print as nothing.
        QTest::newRow("empty date and empty memo print nothing")
            << "{{#frxDM}}<{{F_date}}|{{F_mem}}>{{/frxDM}}"
            << "<2024-03-05|夜班><|>";
        // An empty field counts as false, so its section is skipped and its inverted section
        // shown.
        QTest::newRow("section over an empty field is skipped")
            << "{{#frxDM}}{{#F_mem}}备注：{{F_mem}}{{/F_mem}}{{^F_mem}}无{{/F_mem}};{{/frxDM}}"
            << "备注：夜班;无;";
        // A set not in the data has no rows, so only the inverted section prints.
        QTest::newRow("no rows") << "{{#frxDetail1}}x{{/frxDetail1}}{{^frxDetail1}}无数据{{/frxDetail1}}"
                                 << "无数据";
    }
    void render() {
        QFETCH(QString, tmpl);
        QFETCH(QString, expected);
        session().CompanyName = QStringLiteral("蓝河制衣厂");
        // Set to a non-empty text so the check below proves that a successful render clears the
        // error.
        QString error = QStringLiteral("stale");
        const QString html = renderReportText(tmpl, sampleData(), windowValues, &error);
        QCOMPARE(error, QString());
        QCOMPARE(html, expected);
    }

    // The window is asked by name, once per rendering, and its answer wins over the defaults.
    void windowAnswersVariables() {
        session().CompanyName = QStringLiteral("蓝河制衣厂");
        QStringList asked;
        // Records every name the renderer asks the window for, in order.
        const ReportValues values = [&asked](const QString &name) -> QVariant {
            asked << name;
            if (name == QLatin1String("sCurKHname"))
                return QStringLiteral("分厂");
            return QVariant();
        };
        // Over two rows the template asks sCurKHname and memodate twice and then Date once. The
        // window's "分厂" overrides the company name on both rows, memoDate gets no answer and
        // prints as empty, and Date falls back to today as yyyy-MM-dd.
        const QString html =
            renderReportText(QStringLiteral("{{#frxDM}}{{sCurKHname}}{{memodate}}{{/frxDM}}{{Date}}"),
                             sampleData(), values, nullptr);
        QCOMPARE(html,
                 QStringLiteral("分厂分厂") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        // memodate reaches the window in its usual spelling
        QCOMPARE(asked, (QStringList{QStringLiteral("sCurKHname"), QStringLiteral("memoDate"),
                                     QStringLiteral("Date")}));
        // Without a window, memoDate defaults to an empty string, which is a valid value, while
        // memoCaption has no value at all.
        QCOMPARE(reportVariable({}, QStringLiteral("memoDate")), QVariant(QString()));
        QVERIFY(!reportVariable({}, QStringLiteral("memoCaption")).isValid());
    }

    // Typed values reach the page as typed: HTML characters are escaped, memo lines kept.
    void fieldTextIsEscaped() {
        // A name with quote, angle brackets, ampersand and double quotes, and a memo with a
        // newline.
        ReportDataSet dm(QStringLiteral("frxDM"), {QStringLiteral("F_name"), QStringLiteral("F_mem")},
                         {{QStringLiteral("O'Brien <b>&\"x\""), QStringLiteral("第一行\n第二行")}});
        const QString html = renderReportText(
            QStringLiteral("<html><body>{{#frxDM}}<p>{{F_name}}</p><p>{{F_mem}}</p>{{/frxDM}}</body></html>"),
            dm, {}, nullptr);
        // The double-mustache tag escapes the apostrophe as &#39; as well as <, >, & and the
        // double quote.
        QVERIFY2(html.contains(QStringLiteral("O&#39;Brien &lt;b&gt;&amp;&quot;x&quot;")), qPrintable(html));
        QVERIFY(!html.contains(QStringLiteral("<b>")));
        QTextDocument doc;
        // Loads the rendered HTML as the report shows it, so the plain text must read as the typed
        // values again.
        setReportDocument(&doc, html);
        const QString shown = doc.toPlainText();
        QVERIFY2(shown.contains(QStringLiteral("O'Brien <b>&\"x\"")), qPrintable(shown));
        // The newline may come back as a Unicode line separator or as a plain newline; either
        // keeps the two memo lines apart.
        QVERIFY2(shown.contains(QStringLiteral("第一行\u2028第二行")) ||
                     shown.contains(QStringLiteral("第一行\n第二行")),
                 qPrintable(shown));
        // the triple mustache passes HTML on for templates that need it
        QCOMPARE(renderReportText(QStringLiteral("{{#frxDM}}{{{F_name}}}{{/frxDM}}"), dm, {}, nullptr),
                 QStringLiteral("O'Brien <b>&\"x\""));
    }

    // A linked detail set lists, inside each master row, only the rows of that master (matched
    // without regard to case), numbered within the row; outside the master it lists every row.
    void linkedDetailNestsInItsMaster() {
        // Three masters: "Shirt" has two details differing only in case, "裤子" has one, "帽" has
        // none, and "袜" has a detail but no master.
        ReportData data(
            ReportDataSet(QStringLiteral("frxDM"), {QStringLiteral("F_GoodName")},
                          {{QStringLiteral("Shirt")}, {QStringLiteral("裤子")}, {QStringLiteral("帽")}}));
        data.add(ReportDataSet(QStringLiteral("frxDD"),
                               {QStringLiteral("F_GoodName"), QStringLiteral("F_Name")},
                               {{QStringLiteral("裤子"), QStringLiteral("裁裤")},
                                {QStringLiteral("shirt"), QStringLiteral("裁衣")},
                                {QStringLiteral("SHIRT"), QStringLiteral("缝衣")},
                                {QStringLiteral("袜"), QStringLiteral("织袜")}}));
        // The arguments name the detail set, the master set and the linking field, each given here
        // in a different case than the data uses.
        data.link(QStringLiteral("FRXDD"), QStringLiteral("frxdm"), QStringLiteral("f_goodname"));
        QString error;
        const QString html = renderReportText(
            QStringLiteral(
                "{{#frxDM}}{{F_GoodName}}:{{#frxDD}}{{_line}}{{F_Name}}{{^_last}},{{/_last}}{{/frxDD}}"
                "{{^frxDD}}-{{/frxDD}};{{/frxDM}}|{{#frxDD}}{{F_Name}}{{/frxDD}}|{{#Count}}frxDD{{/Count}}"),
            data, {}, &error);
        QCOMPARE(error, QString());
        // Inside "Shirt" the details "shirt" and "SHIRT" number 1 and 2, "帽" prints the inverted
        // "-", and outside the master all four details print in their own order. Count counts all
        // four.
        QCOMPARE(html, QStringLiteral("Shirt:1裁衣,2缝衣;裤子:1裁裤;帽:-;|裁裤裁衣缝衣织袜|4"));
    }

    void valueTexts_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        // Doubles print as their shortest decimal: 1005.0 as 1005, and 0.1 + 0.2 as 0.3.
        QTest::newRow("money") << QVariant(1234.5) << "1234.5";
        QTest::newRow("whole number double") << QVariant(1005.0) << "1005";
        QTest::newRow("float noise") << QVariant(0.1 + 0.2) << "0.3";
        QTest::newRow("negative") << QVariant(-12.25) << "-12.25";
        QTest::newRow("integer") << QVariant(42) << "42";
        QTest::newRow("null") << QVariant() << "";
        // 1900-08-14 as text, with or without a time, or as a QDate, prints as empty; other dates
        // print as yyyy-MM-dd.
        QTest::newRow("empty date text") << QVariant(QStringLiteral("1900-08-14")) << "";
        QTest::newRow("empty timestamp") << QVariant(QStringLiteral("1900-08-14 00:00:00")) << "";
        QTest::newRow("real date") << QVariant(QStringLiteral("2024-03-05")) << "2024-03-05";
        // Text stays text, so leading zeros are kept.
        QTest::newRow("text looking like a number") << QVariant(QStringLiteral("0001")) << "0001";
        QTest::newRow("date value") << QVariant(QDate(2024, 3, 5)) << "2024-03-05";
        QTest::newRow("old date value") << QVariant(QDate(1900, 8, 14)) << "";
        // Byte arrays such as picture data print as nothing.
        QTest::newRow("picture") << QVariant(QByteArray("\xFF\xD8\xFF")) << "";
    }
    void valueTexts() {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(reportValueText(value), text);
    }

    // Faults of a template are reported with what is wrong and where.
    void brokenTemplates_data() {
        QTest::addColumn<QString>("tmpl");
        QTest::addColumn<QString>("fault");
        QTest::newRow("unclosed section") << "<p>x</p>\n{{#frxDM}}\n{{F_code}}\n"
                                          << "段落 {{#frxDM}} 没有结束标记 {{/frxDM}}（第 2 行）";
        QTest::newRow("unopened section") << "a\nb\n{{/frxDM}}"
                                          << "结束标记 {{/frxDM}} 没有对应的开始标记（第 3 行）";
        // A tag without its closing braces is reported on the line where it starts.
        QTest::newRow("unclosed tag") << "{{F_code"
                                      << "标记缺少结束的 }}（第 1 行）";
        // Summing a field the set lacks is an error, unlike summing a set that is absent, which
        // gives 0.
        QTest::newRow("sum of a field the set lacks") << "{{#Sum}}frxDM.F_nothing{{/Sum}}"
                                                      << "Sum：数据集 frxDM 没有字段 F_nothing";
    }
    void brokenTemplates() {
        QFETCH(QString, tmpl);
        QFETCH(QString, fault);
        QString error;
        // A template with a fault renders to empty text, and error holds the message.
        QCOMPARE(renderReportText(tmpl, sampleData(), {}, &error), QString());
        QVERIFY2(error.contains(fault), qPrintable(error));

        // printed, the same fault is one error message naming the file, and no preview
        TestDb db;
        // PrintReport is given the name without folder or extension and looks for frBroken.fr3 in
        // the report folder.
        const QString path = QDir(m_qr.path()).filePath(QStringLiteral("frBroken.fr3"));
        QVERIFY(writeFile(path, tmpl.toUtf8()));
        PrintReport(QStringLiteral("frBroken"), sampleData(), {});
        // Exactly one message of kind 3, naming the full path and the fault; m_dialogs stays empty
        // because no preview is run.
        QCOMPARE(db.responder.messages.size(), 1);
        QCOMPARE(db.responder.messages.at(0).kind, 3);
        QVERIFY2(db.responder.messages.at(0).text.contains(path),
                 qPrintable(db.responder.messages.at(0).text));
        QVERIFY(db.responder.messages.at(0).text.contains(fault));
        QVERIFY(m_dialogs.isEmpty());
    }

    void missingTemplateNamesTheFile() {
        TestDb db;
        // The message names the path the template was looked for at, with .fr3 appended.
        PrintReport(QStringLiteral("frNoSuch"), sampleData(), windowValues);
        QCOMPARE(db.responder.messages.size(), 1);
        QCOMPARE(db.responder.messages.at(0).kind, 3);
        QVERIFY(db.responder.messages.at(0).text.contains(
            QDir(m_qr.path()).filePath(QStringLiteral("frNoSuch.fr3"))));
        QVERIFY(m_dialogs.isEmpty());
    }

    // Files this program cannot use are refused with a message naming them, never rendered.
    void unusableFiles_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("fault");
        // Bytes that are not valid UTF-8, followed by a tag.
        QTest::newRow("not UTF-8") << QByteArray("\xC9\xFA\xB2\xFA{{memoDate}}") << "UTF-8";
        // An XML file whose root element is TfrxReport is refused as belonging to another report
        // program.
        QTest::newRow("other engine")
            << QByteArray("<?xml version=\"1.0\"?>\n<TfrxReport Version=\"4\">") << "其他报表程序";
    }
    void unusableFiles() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, fault);
        TestDb db;
        const QString path = QDir(m_qr.path()).filePath(QStringLiteral("frOld.fr3"));
        QVERIFY(writeFile(path, bytes));
        // Printing and designing each refuse the file with their own message, so two messages are
        // expected.
        PrintReport(QStringLiteral("frOld"), sampleData(), {});
        DesignReport(QStringLiteral("frOld"), sampleData(), {});
        QCOMPARE(db.responder.messages.size(), 2);
        for (const auto &m : db.responder.messages) {
            QCOMPARE(m.kind, 3);
            QVERIFY2(m.text.contains(path) && m.text.contains(fault), qPrintable(m.text));
        }
        QVERIFY(m_dialogs.isEmpty());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Refusing the file leaves it on disk byte for byte as written.
        QCOMPARE(f.readAll(), bytes);
    }

    void emptyDataSetPrintsNothing_data() {
        QTest::addColumn<bool>("templateExists");
        QTest::newRow("template present") << true;
        QTest::newRow("template missing") << false;
    }
    void emptyDataSetPrintsNothing() {
        QFETCH(bool, templateExists);
        TestDb db;
        if (templateExists)
            QVERIFY(writeFile(QDir(m_qr.path()).filePath(QStringLiteral("frEmpty.fr3")),
                              "{{#frxDM}}{{F_code}}{{/frxDM}}"));
        // The main set has a column but no rows, and the detail set added next has rows. Only the
        // main set's rows decide whether anything prints.
        ReportData data(ReportDataSet(QStringLiteral("frxDM"), {QStringLiteral("F_code")}));
        data.add(sampleData().sets().at(1)); // a detail set with rows does not count
        PrintReport(QStringLiteral("frEmpty"), data, windowValues);
        // Empty ReportData has no main set at all.
        PrintReport(QStringLiteral("frEmpty"), ReportData(), windowValues);
        // Even when the template is missing, nothing is said, so an empty main set ends the print
        // before any missing-template message.
        QVERIFY(db.responder.messages.isEmpty());
        QVERIFY(m_dialogs.isEmpty());
    }

    // A report with rows is rendered into the preview on the page its template asks for.
    void printShowsPreview() {
        TestDb db;
        session().CompanyName = QStringLiteral("蓝河制衣厂");
        const QString path = QDir(m_qr.path()).filePath(QStringLiteral("frSCJJtotalTJ.fr3"));
        // The meta tags give content before or after name, with either quote style; one margin
        // value applies to every side.
        QVERIFY(writeFile(
            path,
            "<html><head><meta content=\"landscape\" name=\"page-orientation\">"
            "<meta name='page-margins' content='15'></head><body>"
            "<h2>{{sCurKHname}}</h2><p>{{memoDate}}</p>{{#frxDM}}<p>{{F_name}}</p>{{/frxDM}}</body></html>"));
        // the window may spell the name in another case and with the extension
        PrintReport(QStringLiteral("frSCJJTotalTj.fr3"), sampleData(), windowValues);
        // No message, and exactly one dialog: the preview.
        QVERIFY(db.responder.messages.isEmpty());
        QCOMPARE(m_dialogs, QList<QString>{QStringLiteral("TfrmReportPreview")});
        // The name is matched to the file as written on disk, despite its different case and the
        // ".fr3" already given.
        QCOMPARE(m_previewPath, path);
        QVERIFY(m_previewHtml.contains(QStringLiteral("<h2>蓝河制衣厂</h2>")));
        QVERIFY(m_previewHtml.contains(QStringLiteral("<p>张三</p><p>李四</p>")));
        QCOMPARE(m_previewLayout.orientation(), QPageLayout::Landscape);
        // The page size is not set in the template, so the default A4 is kept.
        QCOMPARE(m_previewLayout.pageSize().id(), QPageSize::A4);
        QCOMPARE(m_previewLayout.margins(QPageLayout::Millimeter).left(), 15.0);
    }

    void pageLayouts_data() {
        QTest::addColumn<QString>("head");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QMarginsF>("margins");
        // Without meta tags a page is A4 portrait with 10 mm margins.
        const QMarginsF ten(10, 10, 10, 10);
        QTest::newRow("defaults") << "" << int(QPageSize::A4) << int(QPageLayout::Portrait) << ten;
        // Size and orientation values are matched without regard to case.
        QTest::newRow("A3 landscape")
            << "<meta name=\"page-size\" content=\"a3\"><meta name=\"page-orientation\" "
               "content=\"Landscape\">"
            << int(QPageSize::A3) << int(QPageLayout::Landscape) << ten;
        // QMarginsF takes left, top, right, bottom, so "5 6 7 8" is read as top 5, right 6, bottom
        // 7, left 8.
        QTest::newRow("four margins")
            << "<meta name=\"page-margins\" content=\"5 6 7 8\">" << int(QPageSize::A4)
            << int(QPageLayout::Portrait) << QMarginsF(8, 5, 6, 7);
        // Values that cannot be read are ignored and the defaults kept.
        QTest::newRow("bad values keep defaults")
            << "<meta name=\"page-size\" content=\"Z9\"><meta name=\"page-margins\" content=\"abc\">"
            << int(QPageSize::A4) << int(QPageLayout::Portrait) << ten;
    }
    void pageLayouts() {
        QFETCH(QString, head);
        QFETCH(int, size);
        QFETCH(int, orientation);
        QFETCH(QMarginsF, margins);
        const QPageLayout layout =
            reportPageLayout(QStringLiteral("<html><head>%1</head><body></body></html>").arg(head));
        QCOMPARE(int(layout.pageSize().id()), size);
        QCOMPARE(int(layout.orientation()), orientation);
        QCOMPARE(layout.margins(QPageLayout::Millimeter), margins);
    }

    // A rendered report written as PDF, with the Chinese font embedded.
    void pdfExport() {
        TestDb db;
        // The page break comes after every row but the last, so the two employees give two pages.
        const QString html = renderReportText(
            QStringLiteral("<html><body><h2>{{sCurKHname}} 工资表</h2>"
                           "{{#frxDM}}<p{{^_last}} style=\"page-break-after: always\"{{/_last}}>{{F_name}} "
                           "{{#MoneyMinToBig}}{{F_gz119}}{{/MoneyMinToBig}}</p>{{/frxDM}}</body></html>"),
            sampleData(), {}, nullptr);
        QTemporaryDir out;
        // A file name in Chinese characters must be written as well.
        const QString file = out.filePath(QStringLiteral("工资表.pdf"));
        QString error;
        QVERIFY2(exportReportPdf(html, file, &error), qPrintable(error));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.size() > 1000);
        QVERIFY(bytes.startsWith("%PDF"));
        // The font's name must appear in the PDF bytes. The page count below matches "/Type /Page"
        // only when followed by a newline, carriage return or space, so the "/Type /Pages" node is
        // not counted.
        QVERIFY2(bytes.contains("NotoSansCJK"), "the Chinese text is not set in Noto Sans CJK");
        // one page per employee row (a page break after every row but the last)
        QCOMPARE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "),
                 2);

        // through the preview's own export
        TfrmReportPreview preview(QStringLiteral("frX.fr3"), html);
        // The preview offers the export as an action as well as a direct call.
        QVERIFY(preview.exportPdfAction());
        const QString second = out.filePath(QStringLiteral("second.pdf"));
        QVERIFY(preview.exportPdf(second));
        QVERIFY(QFileInfo(second).size() > 0);
        QVERIFY(db.responder.messages.isEmpty());
    }

    void pdfExportFailureNamesTheFile() {
        TestDb db;
        QTemporaryDir out;
        QVERIFY(writeFile(out.filePath(QStringLiteral("plain.txt")), "x"));
        // A path through a regular file, so the folder cannot exist and the file cannot be
        // written.
        const QString bad = out.filePath(QStringLiteral("plain.txt/report.pdf"));
        QString error;
        // exportReportPdf reports the failure through error, naming the path, and shows no
        // message.
        QVERIFY(!exportReportPdf(QStringLiteral("<p>x</p>"), bad, &error));
        QVERIFY2(error.contains(bad), qPrintable(error));
        TfrmReportPreview preview(QStringLiteral("frX.fr3"), QStringLiteral("<p>x</p>"));
        // The preview's export shows the failure as one message of kind 3 naming the path.
        QVERIFY(!preview.exportPdf(bad));
        QCOMPARE(db.responder.messages.size(), 1);
        QCOMPARE(db.responder.messages.at(0).kind, 3);
        QVERIFY(db.responder.messages.at(0).text.contains(bad));
        // the export action asks for a name and appends the extension
        const QString named = out.filePath(QStringLiteral("named"));
        // The responder answers the file dialog with the queued name and the following question
        // with the queued answer.
        db.responder.clear();
        db.responder.fileNames.enqueue(named);
        db.responder.answers.enqueue(2); // do not open it
        preview.exportPdfAction()->trigger();
        // The action appends ".pdf" to a name given without it.
        QVERIFY(QFileInfo::exists(named + QStringLiteral(".pdf")));
        QCOMPARE(db.responder.messages.size(), 1);
        QCOMPARE(db.responder.messages.at(0).kind, 1);
    }

    // Every data set source gives all of its rows with the result's column names.
    void dataSetSources() {
        TestDb db;
        QVERIFY(db.ok());
        // The temporary table lives on the test database's connection, so it must be queried
        // through Database::db().
        QSqlQuery q(Database::db());
        QVERIFY(q.exec(QStringLiteral("create temp table tRep (F_code text, F_price real)")));
        for (int i = 1; i <= 5; ++i) {
            QVERIFY(q.prepare(QStringLiteral("insert into tRep values (?, ?)")));
            q.addBindValue(QStringLiteral("00%1").arg(i));
            q.addBindValue(i * 1.5);
            QVERIFY(q.exec());
        }
        QSqlQuery sel(Database::db());
        QVERIFY(sel.exec(QStringLiteral("select F_code, F_price from tRep order by F_code")));
        // The query has already been moved two rows on, yet fromQuery must still return all five
        // rows starting at "001".
        QVERIFY(sel.next() && sel.next()); // the window already walked into the result
        const ReportDataSet set = ReportDataSet::fromQuery(sel);
        // fromQuery names the set frxDM when no name is given.
        QCOMPARE(set.name, QStringLiteral("frxDM"));
        QCOMPARE(set.columns, (QStringList{QStringLiteral("F_code"), QStringLiteral("F_price")}));
        QCOMPARE(set.rowCount(), 5);
        QCOMPARE(set.rows.first().first().toString(), QStringLiteral("001"));
        // columnIndex ignores case, so "f_PRICE" finds column 1.
        QCOMPARE(set.columnIndex(QStringLiteral("f_PRICE")), 1);

        // The columns are the union of the rows' keys in key order (b and a, then c, give a, b,
        // c), and a key a row lacks is null in that row.
        const ReportDataSet maps = ReportDataSet::fromMaps(
            {{{QStringLiteral("b"), 1}, {QStringLiteral("a"), 2}}, {{QStringLiteral("c"), 3}}}, {},
            QStringLiteral("frxDetail1"));
        QCOMPARE(maps.columns, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
        QCOMPARE(maps.rows.at(1), (QVariantList{QVariant(), QVariant(), 3}));

        // a grid's rows in the order the grid shows them
        DBGridModel model;
        model.setRows({QStringLiteral("F_code"), QStringLiteral("F_name")},
                      {{QStringLiteral("001"), QStringLiteral("甲")},
                       {QStringLiteral("003"), QStringLiteral("丙")},
                       {QStringLiteral("002"), QStringLiteral("乙")}});
        model.setSortText(QStringLiteral("F_code DESC"));
        const ReportDataSet shown = ReportDataSet::fromModel(model, QStringLiteral("frxMain"));
        QCOMPARE(shown.name, QStringLiteral("frxMain"));
        QCOMPARE(shown.columns, (QStringList{QStringLiteral("F_code"), QStringLiteral("F_name")}));
        QCOMPARE(renderReportText(QStringLiteral("{{#frxMain}}{{F_name}}{{/frxMain}}"), shown, {}, nullptr),
                 QStringLiteral("丙乙甲"));

        // frxDM always comes first, a set of the same name is replaced
        ReportData data;
        // frxDetail1 is added before frxDM, yet frxDM is moved to the front.
        data.add(maps);
        data.add(set);
        // Same name in other case, so it replaces frxDetail1 with a set of one column "x", leaving
        // two sets.
        data.add(ReportDataSet(QStringLiteral("FRXDETAIL1"), {QStringLiteral("x")}));
        QCOMPARE(data.sets().size(), 2);
        QCOMPARE(data.sets().at(0).name, QStringLiteral("frxDM"));
        QCOMPARE(data.find(QStringLiteral("frxdetail1"))->columns, QStringList{QStringLiteral("x")});
        // mainRowCount counts the rows of frxDM, five here.
        QCOMPARE(data.mainRowCount(), 5);
    }

    // The shipped résumé prints one employee per page: each page starts with the title and ends
    // with the print date, also for an employee with a long résumé text.
    // The page number line under each page keeps its 9 points on a device of any resolution
    // (a 300 dpi PDF or printer as on the 96 dpi screen).
    void pageFooterKeepsItsSize_data() {
        QTest::addColumn<int>("dpi");
        QTest::newRow("96 dpi") << 96;
        QTest::newRow("300 dpi") << 300;
    }
    void pageFooterKeepsItsSize() {
        QFETCH(int, dpi);
        const QString html = QStringLiteral("<html><body><p>正文</p></body></html>");
        // The body has no meta tags, so the default A4 layout is used.
        const QPageLayout layout = reportPageLayout(html);
        ReportPages pages;
        QVERIFY(pages.layout(html, layout));
        // The image is as large as the page's paint rectangle at this resolution, and its dots per
        // metre follow the dpi (300 / 0.0254 ≈ 11811), so fonts are drawn at their real size.
        const QRect paper = layout.paintRectPixels(dpi);
        QImage image(paper.size(), QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(dpi / 0.0254));
        image.setDotsPerMeterY(qRound(dpi / 0.0254));
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            // Painting page 1 at the given dpi, inside its own scope so the painter ends before
            // the image is read.
            pages.paintPage(&painter, 1, dpi);
        }
        // A row counts as inked if any pixel in it is darker than mid grey.
        auto inked = [&image](int y) {
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    return true;
            return false;
        };
        // the page number line is the lowest ink on the page
        int bottom = image.height() - 1;
        // Finds the lowest inked row, then climbs to the top of that band of ink, which is the
        // page number line.
        while (bottom > 0 && !inked(bottom))
            --bottom;
        int top = bottom;
        while (top > 0 && inked(top - 1))
            --top;
        // One 9-point em at this dpi: 9 / 72 * 96 = 12 px, or 37.5 px at 300 dpi. The line's ink
        // must lie between half an em and 1.3 em high.
        const double em = 9.0 / 72.0 * dpi;
        const int height = bottom - top + 1;
        QVERIFY2(height >= em * 0.5 && height <= em * 1.3,
                 qPrintable(QStringLiteral("%1 px for an em of %2 px").arg(height).arg(em)));
    }

    void resumeOnePagePerEmployee() {
        TestDb db;
        // An empty folder makes the lookup use the Qr folder beside the executable, where
        // frHrmMan.fr3 is installed.
        setReportFolder(QString());
        const QString path = QDir(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Qr")))
                                 .filePath(QStringLiteral("frHrmMan.fr3"));
        const QStringList cols{QStringLiteral("F_code"), QStringLiteral("F_name"), QStringLiteral("F_dept"),
                               QStringLiteral("F_mem1")};
        // The sentence repeated six times makes a long résumé text for two of the three employees.
        const QString longText =
            QStringLiteral("2001年至2010年在本市服装厂工作，负责裁剪与缝纫。").repeated(6);
        ReportDataSet dm(
            QStringLiteral("frxDM"), cols,
            {{QStringLiteral("001"), QStringLiteral("张三"), QStringLiteral("车间一"), longText},
             {QStringLiteral("002"), QStringLiteral("李四"), QStringLiteral("车间二"), QString()},
             {QStringLiteral("003"), QStringLiteral("王五"), QStringLiteral("车间三"), longText}});
        QString error;
        const QString html = renderReport(path, ReportData(dm), {}, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        ReportPages pages;
        QVERIFY(pages.layout(html, reportPageLayout(html)));
        // Three employees give exactly three pages, even with the long texts.
        QCOMPARE(pages.pageCount(), 3);
        const QStringList names{QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五")};
        for (int page = 1; page <= 3; ++page) {
            const QString text = pages.pageText(page);
            QVERIFY2(text.startsWith(QStringLiteral("员工档案简历")) ||
                         text.contains(QStringLiteral("员工档案简历")),
                     qPrintable(text));
            // Page n holds the n-th employee's name.
            QVERIFY2(text.contains(names.at(page - 1)), qPrintable(text));
            // Each page ends with the print date, today in ISO form.
            QVERIFY2(text.endsWith(QStringLiteral("打印日期：") + QDate::currentDate().toString(Qt::ISODate)),
                     qPrintable(text));
        }
    }

    // The preview is titled with the report's caption, and so is the PDF it suggests.
    void previewTitledWithCaption_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("caption");
        // The caption comes from the <title> when there is one, otherwise from the first <h2> with
        // its inner tags removed, otherwise from the template's file name without folder and
        // extension.
        QTest::newRow("title") << "<html><head><title>计件 明细</title></head><body><h2>x</h2></body></html>"
                               << "计件 明细";
        QTest::newRow("heading") << "<body><h2 align=\"center\">蓝河 <b>员工统计列表</b></h2></body>"
                                 << "蓝河 员工统计列表";
        QTest::newRow("none: the template's name") << "<p>x</p>"
                                                   << "frHrmMan1";
    }
    void previewTitledWithCaption() {
        QFETCH(QString, html);
        QFETCH(QString, caption);
        TfrmReportPreview preview(QStringLiteral("/q/frHrmMan1.fr3"), html);
        // The window title is 报表预览 - followed by the caption, and the suggested PDF name is the
        // caption plus ".pdf".
        QCOMPARE(preview.windowTitle(), QStringLiteral("报表预览 - ") + caption);
        QCOMPARE(preview.suggestedPdfName(), caption + QStringLiteral(".pdf"));
    }

    // The strip of pages in the preview: which pages a view shows, which one it is on, the
    // zooms that fit and the zoom steps. Pages of 100 x 200 pixels at zoom 1, a gap of 12
    // around each: page n covers the rows from (n - 1) * 212 + 12 up to n * 212.
    void previewPageStrip_data() {
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("most");
        // With top 200 and height 100, rows 200 to 300 show 12 rows of page 1 (to 212) and 76 of
        // page 2 (from 224), so page 2 is most visible. A view showing only gap gives (0, -1) and
        // 0.
        QTest::newRow("the first page's top") << 0 << 100 << 1 << 1 << 1;
        QTest::newRow("only the gap above the first") << 0 << 12 << 0 << -1 << 0;
        QTest::newRow("the foot of one, most of the next") << 200 << 100 << 1 << 2 << 2;
        QTest::newRow("most of one, the top of the next") << 100 << 150 << 1 << 2 << 1;
        QTest::newRow("the gap between two") << 212 << 12 << 0 << -1 << 0;
        // From 150 to 630: 62 rows of page 1, all 200 of page 2 and 194 of page 3, so page 2 is
        // most visible.
        QTest::newRow("three at once") << 150 << 480 << 1 << 3 << 2;
        QTest::newRow("the last of sixty") << 59 * 212 << 900 << 60 << 60 << 60;
    }
    void previewPageStrip() {
        QFETCH(int, top);
        QFETCH(int, height);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(int, most);
        PreviewPageStrip strip;
        strip.setPages(60, QSizeF(100, 200));
        QCOMPARE(strip.visiblePages(top, height), std::make_pair(first, last));
        QCOMPARE(strip.mostVisiblePage(top, height), most);

        // Width 100 + 2 * 12 = 124; height is 60 pages of 212 rows plus the last gap.
        QCOMPARE(strip.contentSize(), QSize(124, 60 * 212 + 12));
        // In a 500-wide view, page 2 is centred, x = (500 - 100) / 2 = 200, and its top is 212 +
        // 12 = 224.
        QCOMPARE(strip.pageRect(2, 500), QRect(200, 224, 100, 200));
        QCOMPARE(strip.pageTop(3), 424);
        // Fitting width 224 leaves 224 - 24 = 200 for a page 100 wide, so zoom 2. Fitting a page
        // into 224 x 224 is limited by its height, 200 / 200 = 1.
        QCOMPARE(strip.fitWidthZoom(224), 2.0);
        QCOMPARE(strip.fitPageZoom(QSize(224, 224)), 1.0);
        strip.setZoom(1.5);
        QCOMPARE(strip.pageSize(), QSize(150, 300));
        // At zoom 1.5 a page with its gap takes 312 rows, so page 2 starts at 324. In a view of
        // width 0 the page sits at the gap, 12, instead of being centred.
        QCOMPARE(strip.pageRect(2, 0), QRect(12, 324, 150, 300));
        // Zooms above the limit are clamped to kMaxZoom.
        strip.setZoom(50);
        QCOMPARE(strip.zoom(), PreviewPageStrip::kMaxZoom);
        // A step goes to the next value in the step list, so 1.1 also goes to 1.25. At the ends of
        // the list (5.0 up, 0.1 down) the zoom stays as it is.
        QCOMPARE(PreviewPageStrip::zoomInStep(1.0), 1.25);
        QCOMPARE(PreviewPageStrip::zoomInStep(1.1), 1.25);
        QCOMPARE(PreviewPageStrip::zoomOutStep(1.0), 0.75);
        QCOMPARE(PreviewPageStrip::zoomOutStep(0.3), 0.25);
        QCOMPARE(PreviewPageStrip::zoomInStep(5.0), 5.0);
        QCOMPARE(PreviewPageStrip::zoomOutStep(0.1), 0.1);
    }

    // A preview of sixty pages knows them all as it opens and has painted only the page in view;
    // the tool bar and the page box go from page to page, each painted as it comes into view.
    void previewPaintsPagesInView() {
        TestDb db;
        // Sixty paragraphs, each but the last followed by a page break, give sixty pages.
        QString html = QStringLiteral("<html><head><title>月报</title></head><body>");
        for (int i = 1; i <= 60; ++i)
            html += QStringLiteral("<p%1>第%2张</p>")
                        .arg(i < 60 ? QStringLiteral(" style=\"page-break-after: always\"") : QString())
                        .arg(i);
        html += QStringLiteral("</body></html>");
        TfrmReportPreview preview(QStringLiteral("frMonth.fr3"), html);
        // A preview given only HTML has no pages until it opens, so the count is 0 before show.
        QCOMPARE(preview.pageCount(), 0); // laid out as it opens
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        ReportPageView *view = preview.pageView();
        // Waits until the first page has been painted after the window is exposed.
        QTRY_VERIFY(view->cache().rendered() > 0);
        QCOMPARE(preview.pageCount(), 60);
        QCOMPARE(view->zoomMode(), ReportPageView::ZoomMode::FitWidth);
        QCOMPARE(view->cache().rendered(), 1); // a page fitted to the width is higher than the view
        QCOMPARE(view->cache().keptPages(), QList<int>{1});
        QCOMPARE(preview.pageBox()->value(), 1);
        QCOMPARE(preview.pageBox()->maximum(), 60);
        QCOMPARE(preview.findChild<QLabel *>(QStringLiteral("pageCount"))->text().trimmed(),
                 QStringLiteral("页 共 60 页"));
        // When the environment variable names a folder, a screenshot of the preview is saved
        // there; otherwise nothing is written.
        const QString shots = qEnvironmentVariable("LANHE_TEST_SHOTS");
        if (!shots.isEmpty())
            preview.grab().save(shots + QStringLiteral("/TfrmReportPreview.png"));

        auto action = [&preview](const char *name) {
            return preview.findChild<QAction *>(QString::fromLatin1(name));
        };
        struct Step {
            // An action name to trigger, or nullptr to type a page number into the page box
            // instead.
            const char *action; // or nullptr: the page typed into the page box
            int typed;
            int page;
        };
        // Next, last, previous, typed 30, first, then previous again on page 1, where the page
        // must stay 1.
        const Step steps[] = {
            {"nextPage", 0, 2}, {"lastPage", 0, 60}, {"previousPage", 0, 59},
            {nullptr, 30, 30},  {"firstPage", 0, 1}, {"previousPage", 0, 1},
        };
        for (const Step &s : steps) {
            const QString what =
                s.action ? QString::fromLatin1(s.action) : QStringLiteral("typed %1").arg(s.typed);
            if (s.action) {
                action(s.action)->trigger();
            } else {
                QSpinBox *box = preview.pageBox();
                box->setFocus();
                // Ctrl+A selects the number already in the box, so the typed digits replace it,
                // and Return commits it.
                QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(box, QString::number(s.typed));
                QTest::keyClick(box, Qt::Key_Return);
            }
            // Waits until the cache's first kept page is the target, then checks the view, the
            // page box and the navigation actions agree.
            QTRY_VERIFY2(view->cache().keptPages().value(0) == s.page, qPrintable(what));
            QVERIFY2(view->currentPage() == s.page, qPrintable(what));
            QVERIFY2(preview.pageBox()->value() == s.page, qPrintable(what));
            // firstPage is enabled only after page 1 and nextPage only before page 60.
            QVERIFY2(action("firstPage")->isEnabled() == (s.page > 1), qPrintable(what));
            QVERIFY2(action("nextPage")->isEnabled() == (s.page < 60), qPrintable(what));
        }
        // pages 1, 2, 60, 59 and 30, each once: page 1 was still kept when it came back
        QCOMPARE(view->cache().rendered(), 5);
        // Paging through the preview must not produce any message.
        QVERIFY(db.responder.messages.isEmpty());
    }

    // Zoom: fitted to the page, a page shows whole; zoom in and out go by steps and keep the
    // page in view; a percentage typed in the box is taken; turning the paper lays the report
    // out again, painting only what shows.
    void previewZoomAndPage() {
        const QString html = numberedPages(20);
        auto pages = std::make_shared<ReportPages>();
        QVERIFY(pages->layout(html, reportPageLayout(html)));
        // A preview handed pages already laid out knows all 21 of them before it opens, unlike
        // previewPaintsPagesInView.
        TfrmReportPreview preview(QStringLiteral("frZoom.fr3"), html, nullptr, pages);
        QCOMPARE(preview.pageCount(), 21);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        ReportPageView *view = preview.pageView();
        const QSize port = view->viewport()->size();
        auto action = [&preview](const char *name) {
            return preview.findChild<QAction *>(QString::fromLatin1(name));
        };
        auto *zoomBox = preview.findChild<QComboBox *>(QStringLiteral("zoomBox"));
        // The gap around each page in pixels, used to derive the fitted sizes below.
        constexpr int gap = PreviewPageStrip::kGap;
        // fit width: the page spans the view but for its gaps
        QCOMPARE(view->strip().pageSize().width(), port.width() - 2 * gap);
        QVERIFY(action("fitWidth")->isChecked());

        action("fitPage")->trigger();
        const QSize fitted = view->strip().pageSize();
        // The fitted height may be one pixel short of the view minus both gaps, from rounding.
        QVERIFY2(fitted.height() <= port.height() - 2 * gap && fitted.height() >= port.height() - 2 * gap - 1,
                 qPrintable(QStringLiteral("%1 in %2").arg(fitted.height()).arg(port.height())));
        QVERIFY(action("fitPage")->isChecked() && !action("fitWidth")->isChecked());

        // Page 7 is made current so the zoom steps below can be checked to keep it in view.
        view->setCurrentPage(7);
        // Typing "100%" and Return sets zoom 1 and leaves both fit modes. At 96 dpi A4 is 210 /
        // 25.4 * 96 ≈ 793.7 → 794 by 297 / 25.4 * 96 ≈ 1122.5 → 1123 pixels.
        zoomBox->setCurrentText(QStringLiteral("100%"));
        QTest::keyClick(zoomBox, Qt::Key_Return);
        QCOMPARE(view->zoom(), 1.0);
        QCOMPARE(view->zoomMode(), ReportPageView::ZoomMode::Custom);
        QVERIFY(!action("fitPage")->isChecked());
        // an A4 page at its real size on a 96 dpi screen (210 x 297 mm)
        QCOMPARE(view->strip().pageSize(), QSize(794, 1123));
        // Zoom in goes 1.0 → 1.25 and updates the box text; zooming out twice goes 1.25 → 1.0 →
        // 0.75.
        action("zoomIn")->trigger();
        QCOMPARE(view->zoom(), 1.25);
        QCOMPARE(zoomBox->currentText(), QStringLiteral("125%"));
        action("zoomOut")->trigger();
        action("zoomOut")->trigger();
        QCOMPARE(view->zoom(), 0.75);
        QCOMPARE(view->currentPage(), 7);
        // A number typed without "%" is taken as a percentage. Text that is not a number is
        // refused, and the box returns to "200%".
        zoomBox->setCurrentText(QStringLiteral("200"));
        QTest::keyClick(zoomBox, Qt::Key_Return);
        QCOMPARE(view->zoom(), 2.0);
        zoomBox->setCurrentText(QStringLiteral("很大"));
        QTest::keyClick(zoomBox, Qt::Key_Return);
        QCOMPARE(view->zoom(), 2.0);
        QCOMPARE(zoomBox->currentText(), QStringLiteral("200%"));
        QCOMPARE(view->currentPage(), 7);
        // the page in view is painted at the size it shows at
        const QSize shown = view->strip().pageSize() * view->viewport()->devicePixelRatioF();
        QTRY_VERIFY(view->cache().contains(7, shown));

        // turned to landscape: laid out again on the turned paper, the view on the same page
        action("landscape")->trigger();
        // Turning the paper changes the preview printer's layout and lays the same 21 pages out
        // again on it, at zoom 2 (192 dpi).
        QCOMPARE(preview.printer()->pageLayout().orientation(), QPageLayout::Landscape);
        QCOMPARE(preview.pageCount(), 21);
        QVERIFY(pages->isLaidOut(html, preview.printer()->pageLayout()));
        // 297 / 25.4 * 192 ≈ 2245.0 and 210 / 25.4 * 192 ≈ 1587.4, so 2245 by 1587 pixels.
        QCOMPARE(view->strip().pageSize(), QSize(2245, 1587)); // 297 x 210 mm at 192 dpi
        QCOMPARE(view->currentPage(), 7);
        // The new layout empties the cache. Afterwards only the pages in view are painted, page 7
        // first and at most two in all.
        QCOMPARE(view->cache().rendered(), 0);
        QTRY_VERIFY(view->cache().keptPages().value(0) == 7);
        QVERIFY(view->cache().rendered() <= 2);
    }

    // Printing gives every page of the report, or the printer's range of them; a printer on
    // other paper gets the report laid out for its paper, the preview keeping its own.
    void previewPrintsAllPages_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("a5");
        QTest::addColumn<int>("printed");
        // 0 to 0 means no range, so all 12 pages. A range of 11 to 40 is cut to the two pages that
        // exist. An A5 printer with 5 mm margins still gets 12 pages.
        QTest::newRow("every page") << 0 << 0 << false << 12;
        QTest::newRow("pages 5 to 7") << 5 << 7 << false << 3;
        QTest::newRow("a range past the end") << 11 << 40 << false << 2;
        QTest::newRow("other paper") << 0 << 0 << true << 12;
    }
    void previewPrintsAllPages() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, a5);
        QFETCH(int, printed);
        const QString html = numberedPages(11);
        auto pages = std::make_shared<ReportPages>();
        QVERIFY(pages->layout(html, reportPageLayout(html)));
        TfrmReportPreview preview(QStringLiteral("frPrint.fr3"), html, nullptr, pages);
        QTemporaryDir out;
        const QString file = out.filePath(QStringLiteral("printed.pdf"));
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        // The printer gets the preview's own layout, unless the row asks for A5.
        printer.setPageLayout(
            a5 ? QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Portrait, QMarginsF(5, 5, 5, 5))
               : preview.printer()->pageLayout());
        // A range is set only when the row gives one; otherwise the printer prints every page.
        if (from > 0) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(from, to);
        }
        QVERIFY(preview.printTo(&printer));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // Counts page objects in the PDF as pdfExport does, so "/Type /Pages" is left out.
        QCOMPARE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "),
                 printed);
        // After printing on A5 the preview still has its 12 pages, laid out for the template's own
        // page.
        QCOMPARE(preview.pageCount(), 12);
        QVERIFY(pages->isLaidOut(html, reportPageLayout(html)));
        QVERIFY(!preview.cancelled());
    }

    // A long report shows its progress while its pages are made; "取消" stops it before the
    // preview opens, without a message. A preview handed the report without its pages (the
    // designer's) lays it out as it opens; "取消" there closes the preview.
    void longReportProgressAndCancel_data() {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("inPreview");
        QTest::newRow("runs to the end") << false << false;
        QTest::newRow("cancelled") << true << false;
        QTest::newRow("laid out by the preview") << false << true;
        QTest::newRow("cancelled in the preview") << true << true;
    }
    void longReportProgressAndCancel() {
        QFETCH(bool, cancel);
        QFETCH(bool, inPreview);
        TestDb db;
        QVERIFY(writeFile(
            QDir(m_qr.path()).filePath(QStringLiteral("frLong.fr3")),
            "<html><body><h2>长报表</h2><table border=\"0.5\" cellspacing=\"0\">"
            "<thead><tr><th>序号</th><th>姓名</th></tr></thead>"
            "{{#frxDM}}<tr><td>{{_line}}</td><td>{{F_name}}</td></tr>{{/frxDM}}</table></body></html>"));
        // 3000 rows make the report long enough for the progress dialog and give well over 40
        // preview pages.
        QList<QVariantList> rows;
        for (int i = 0; i < 3000; ++i)
            rows << QVariantList{QStringLiteral("员工%1").arg(i)};
        const ReportData data(ReportDataSet(QStringLiteral("frxDM"), {QStringLiteral("F_name")}, rows));

        // A show delay of 0 makes the progress dialog appear at once; the default of 600 is put
        // back after the run.
        LongTask::setShowDelay(0);
        int previewPages = 0;
        // This runner records the dialog, then runs it for real. A 10 ms timer waits until the
        // preview is visible, stores its page count and accepts it. The timer is local and lives
        // until exec returns.
        setReportDialogRunner([&](QDialog *dlg) {
            m_dialogs << QString::fromLatin1(dlg->metaObject()->className());
            QTimer close;
            QObject::connect(&close, &QTimer::timeout, dlg, [dlg, &previewPages] {
                if (!dlg->isVisible())
                    return;
                previewPages = qobject_cast<TfrmReportPreview *>(dlg)->pageCount();
                dlg->accept();
            });
            close.start(10);
            dlg->exec();
        });
        int maximum = 0;
        // Called when the progress dialog opens: it requires a label and presses cancel when the
        // row asks for it.
        ModalWatch<QProgressDialog> watch([&](QProgressDialog *progress) {
            maximum = progress->maximum();
            QCOMPARE(progress->labelText().isEmpty(), false);
            if (cancel)
                progress->cancel();
        });
        // In this branch the report is rendered first and handed to a preview without pages, which
        // lays it out as it opens. Cancelling there must close the preview and set cancelled().
        if (inPreview) {
            const QString path = reportTemplatePath(QStringLiteral("frLong"));
            QString error;
            const QString html = renderReport(path, data, {}, &error);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            TfrmReportPreview preview(path, html);
            QCOMPARE(preview.pageCount(), 0);
            runReportDialog(&preview);
            QCOMPARE(preview.cancelled(), cancel);
            QVERIFY(!preview.isVisible());
        } else {
            // In this branch PrintReport makes the pages itself, showing progress before any
            // preview.
            PrintReport(QStringLiteral("frLong"), data, {});
        }
        LongTask::setShowDelay(600);
        QVERIFY(watch.opened());
        QVERIFY(db.responder.messages.isEmpty());
        // A cancelled run never reports a page count from a visible preview; a finished one shows
        // one preview of more than 40 pages.
        if (cancel) {
            QCOMPARE(previewPages, 0);
        } else {
            QCOMPARE(m_dialogs, QList<QString>{QStringLiteral("TfrmReportPreview")});
            QVERIFY2(previewPages > 40, qPrintable(QString::number(previewPages)));
        }
        Q_UNUSED(maximum);
    }

    // The templates shipped with the program are installed beside it and all render.
    void installedTemplatesRender() {
        // An empty folder makes every lookup use the Qr folder beside the executable.
        setReportFolder(QString());
        const QDir qr(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Qr")));
        const QStringList files = qr.entryList({QStringLiteral("*.fr3")}, QDir::Files);
        // Requires a known template to be installed, so an empty or wrong folder fails here
        // instead of passing with no files.
        QVERIFY2(files.contains(QStringLiteral("frSCJJdetailTj.fr3")), qPrintable(qr.path()));
        for (const QString &f : files) {
            QString error;
            // Each installed template must render without a fault, even over empty data with only
            // the window's two variables.
            renderReport(qr.filePath(f), ReportData(), windowValues, &error);
            QVERIFY2(error.isEmpty(), qPrintable(error));
        }
        // reportTemplatePath ignores case and appends ".fr3" to the name it is given.
        QCOMPARE(reportTemplatePath(QStringLiteral("frscjjDETAILtj")),
                 qr.filePath(QStringLiteral("frSCJJdetailTj.fr3")));
        // The skeleton for a new template must render to some text over the sample data.
        QCOMPARE(renderReportText(reportSkeleton(), sampleData(), {}, nullptr).isEmpty(), false);
    }
};

// Adds the class to the test registry so the test runner executes it.
REGISTER_TEST(TestReport)
#include "tst_report.moc"
