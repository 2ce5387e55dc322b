/*
 * A dialog that counts employees per value of one attribute and shows the counts as a pie chart
 * and as a list. Choosing an entry, changing the hire-date period or toggling the left-employee
 * box each call build, which gets the counts from stats::chartSlices and keeps them in m_slices.
 * From these it refills the grid, the pie series, the chart title and the status-bar total.
 * Printing and exporting refuse while m_slices is empty and otherwise render the chart view as it
 * stands, so they show whatever the last build produced, or print the list when its tab is
 * current.
 */
#include "employeecharts.h"

#include "core/dbgrid.h"
#include "core/gridprint.h"
#include "core/messages.h"
#include "core/periodpicker.h"
#include "core/prompter.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLegend>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>

namespace {
// The fixed part of the chart title: build puts the chosen statistic's caption and a '/' before
// it, and exportChartAs suggests the part before the '/' as the file name.
const QString kChartTitle = QStringLiteral("员工统计分析直方图");
// More slices than this cannot carry their labels beside them without overlapping.
constexpr int kMaxSliceLabels = 12;
} // namespace

TfrmCltStatCx::TfrmCltStatCx(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfrmCltStatCx"));
    setWindowTitle(QStringLiteral("员工统计信息分析图表"));
    setSizeGripEnabled(true);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 0);
    auto *split = new QSplitter(this);
    outer->addWidget(split, 1);

    auto *left = new QWidget(split);
    auto *ll = new QVBoxLayout(left);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->addWidget(new QLabel(QStringLiteral("统计方式"), left));
    ListBox1 = new QListWidget(left);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    for (const stats::ChartStat &s : stats::chartStats())
        ListBox1->addItem(s.caption);
    ll->addWidget(ListBox1, 1);

    auto *right = new QWidget(split);
    auto *rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout;
    period = new TPeriodPicker(QStringLiteral("录用日期"), right);
    const QDate today = QDate::currentDate();
    // The period starts at the first of the current month and ends today.
    period->setPeriod(QDate(today.year(), today.month(), 1), today, true);
    CheckBox1 = new QCheckBox(QStringLiteral("包含已离职"), right);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    btnPrint =
        new QPushButton(QIcon::fromTheme(QStringLiteral("document-print")), QStringLiteral("打印"), right);
    btnExport =
        new QPushButton(QIcon::fromTheme(QStringLiteral("document-export")), QStringLiteral("导出"), right);
    bar->addWidget(period);
    bar->addWidget(CheckBox1);
    bar->addStretch(1);
    bar->addWidget(btnPrint);
    bar->addWidget(btnExport);
    rl->addLayout(bar);

    PageControl1 = new QTabWidget(right);
    chart = new QChart;
    chart->setTitle(kChartTitle);
    // each slice carries its own label; with too many slices for that the legend names them
    chart->legend()->setAlignment(Qt::AlignRight);
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);
    series = new QPieSeries(chart);
    chart->addSeries(series);
    DBChart1 = new QChartView(chart);
    DBChart1->setObjectName(QStringLiteral("DBChart1"));
    DBChart1->setRenderHint(QPainter::Antialiasing);
    lblNoData = new QLabel(QStringLiteral("所选范围内没有员工，没有可显示的图表。"));
    lblNoData->setObjectName(QStringLiteral("lblNoData"));
    lblNoData->setAlignment(Qt::AlignCenter);
    // build switches this stack between the chart view and the no-data label.
    m_chartStack = new QStackedWidget;
    m_chartStack->addWidget(DBChart1);
    m_chartStack->addWidget(lblNoData);
    PageControl1->addTab(m_chartStack, QStringLiteral(" 图表显示 "));

    grid = new DBGridEh;
    grid->setObjectName(QStringLiteral("DBGridEh1"));
    // The first column starts with the first statistic's caption, and build replaces it with the
    // caption of the chosen statistic each time; the quantity column's footer sums the counts.
    GridColumn name(QStringLiteral("F_name"), stats::chartStats().first().caption, 160);
    name.footerType = FooterKind::StaticText;
    name.footerValue = QStringLiteral("合    计");
    GridColumn num(QStringLiteral("F_num"), QStringLiteral("数量"), 80);
    num.footerType = FooterKind::Sum;
    grid->setColumns({name, num});
    PageControl1->addTab(grid, QStringLiteral(" 列表显示 "));
    rl->addWidget(PageControl1, 1);
    split->setStretchFactor(1, 1);
    split->setSizes({130, 620});

    statusBar = new QStatusBar(this);
    statusBar->setSizeGripEnabled(false);
    lblTotal = new QLabel(statusBar);
    statusBar->addWidget(lblTotal, 1);
    statusBar->addPermanentWidget(new QLabel(QStringLiteral("澜禾软件  员工统计分析 "), statusBar));
    outer->addWidget(statusBar);

    // Every change of entry, period or check box rebuilds at once; the dialog has no separate
    // query button.
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this] { build(); });
    connect(period, &TPeriodPicker::changed, this, [this] { build(); });
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { build(); });
    connect(btnPrint, &QPushButton::clicked, this, &TfrmCltStatCx::printChart);
    connect(btnExport, &QPushButton::clicked, this, &TfrmCltStatCx::exportChartAs);
    // Set only after the connections, so the row change from none to the first entry builds the
    // first statistic as the dialog opens.
    ListBox1->setCurrentRow(0);
    resize(780, 520);
}

// No entry selected or a reversed period returns false before anything is cleared, so the previous
// chart and list stay as they were.
bool TfrmCltStatCx::build() {
    const int index = ListBox1->currentRow();
    if (index < 0)
        return false;
    if (period->isReversed()) {
        ShowMess(TPeriodPicker::reversedMessage(), MsgWarning);
        return false;
    }
    const stats::ChartStat &stat = stats::chartStats().at(index);
    DbError error;
    series->clear();
    grid->closeQuery();
    if (!stats::chartSlices(stat, period->from(), period->to(), CheckBox1->isChecked(), &m_slices, &error)) {
        // Clearing the slices makes printing and exporting refuse until a later build succeeds.
        m_slices.clear();
        m_chartStack->setCurrentWidget(lblNoData);
        lblTotal->clear();
        ShowDbError(QStringLiteral("打开操作失败，请检查数据连接... "), error);
        return false;
    }
    const QString caption = stat.caption;
    GridColumn first = grid->column(0);
    first.caption = caption;
    grid->setColumn(0, first);
    // The total is the sum of all counts and is used both for each slice's share and for the
    // status bar; counts 6, 3 and 1 give a total of 10 and shares of 60.0%, 30.0% and 10.0%.
    int total = 0;
    QList<QVariantList> rows;
    for (const stats::ChartSlice &s : std::as_const(m_slices)) {
        total += s.count;
        rows << QVariantList{s.name, s.count};
    }
    grid->setRows({QStringLiteral("F_name"), QStringLiteral("F_num")}, rows);
    QString plain = caption;
    // Captions padded with spaces for the list appear without them in the title.
    plain.remove(QLatin1Char(' '));
    chart->setTitle(plain + QStringLiteral("/") + kChartTitle);
    // Up to 12 slices carry their labels beside them; with 13 or more the labels are hidden and
    // the legend is shown instead.
    const bool besideSlices = m_slices.size() <= kMaxSliceLabels;
    for (const stats::ChartSlice &s : std::as_const(m_slices)) {
        QPieSlice *slice = series->append(stats::sliceLabel(s, total), s.count);
        slice->setLabelVisible(besideSlices);
    }
    chart->legend()->setVisible(!besideSlices);
    // lay the new title and legend out now, so that a picture or print taken at once shows them
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // An empty result still returns true but shows the label in place of the chart.
    m_chartStack->setCurrentWidget(m_slices.isEmpty() ? static_cast<QWidget *>(lblNoData) : DBChart1);
    lblTotal->setText(QStringLiteral("员工总数：%1").arg(total));
    return true;
}

void TfrmCltStatCx::paintChart(QPainter *painter, const QRectF &target) {
    // Renders the view widget itself, scaled to target, so the output matches what the screen
    // shows.
    DBChart1->render(painter, target);
}

bool TfrmCltStatCx::exportChart(const QString &fileName) {
    if (m_slices.isEmpty()) {
        ShowMess(QStringLiteral("所选范围内没有员工，没有可导出的图表。"), MsgInfo);
        return false;
    }
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    bool ok = false;
    // The suffix is compared in lower case, so .PDF also gives a PDF; any other suffix, or none,
    // writes PNG data under the given name.
    if (suffix == QLatin1String("pdf")) {
        QPdfWriter pdf(fileName);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageOrientation(QPageLayout::Landscape);
        // At 150 dpi on A4 landscape, pdf.width() and pdf.height() are the page's size in those
        // device pixels, and the chart is stretched to fill them.
        pdf.setResolution(150);
        pdf.setTitle(chart->title());
        QPainter painter;
        if (painter.begin(&pdf)) {
            paintChart(&painter, QRectF(0, 0, pdf.width(), pdf.height()));
            ok = painter.end();
        }
    } else {
        // At least 800 by 560 pixels, larger when the view is larger; the white fill gives the
        // picture a background in place of transparency.
        const QSize size = DBChart1->size().expandedTo(QSize(800, 560));
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        paintChart(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
        painter.end();
        ok = image.save(fileName, "PNG");
    }
    if (!ok)
        ShowMess(QStringLiteral("导出失败，文件“%1”不能写入！").arg(QDir::toNativeSeparators(fileName)),
                 MsgError);
    return ok;
}

void TfrmCltStatCx::exportChartAs() {
    if (m_slices.isEmpty()) {
        ShowMess(QStringLiteral("所选范围内没有员工，没有可导出的图表。"), MsgInfo);
        return;
    }
    // The prompter sets filter to the chosen entry; as the code reads it, 2 means the PDF entry,
    // and anything else the PNG one.
    int filter = 1;
    QString name = prompter().saveFileName(this, QStringLiteral("导出图表"),
                                           chart->title().section(QLatin1Char('/'), 0, 0),
                                           QStringLiteral("PNG 图片 (*.png);;PDF 文件 (*.pdf)"), &filter);
    if (name.isEmpty())
        return;
    // A name typed without a suffix gets the one of the chosen entry, so exportChart picks the
    // matching format.
    if (QFileInfo(name).suffix().isEmpty())
        name += filter == 2 ? QStringLiteral(".pdf") : QStringLiteral(".png");
    exportChart(name);
}

void TfrmCltStatCx::printChart() {
    if (m_slices.isEmpty()) {
        ShowMess(QStringLiteral("所选范围内没有员工，没有可打印的图表。"), MsgInfo);
        return;
    }
    // Tab 1 is the list tab, so printing there prints the grid under the chart's title.
    if (PageControl1->currentIndex() == 1) {
        PrintGrid(grid, chart->title(), 1, QStringLiteral("date"), QString(), this);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintPreviewDialog preview(&printer, this);
    preview.setWindowTitle(chart->title());
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *p) {
        QPainter painter(p);
        // The page's paint rectangle in device pixels is moved to the origin because a painter on
        // the printer already starts at that rectangle's top-left corner.
        paintChart(&painter, p->pageLayout()
                                 .paintRectPixels(p->resolution())
                                 .translated(-p->pageLayout().paintRectPixels(p->resolution()).topLeft()));
    });
    preview.exec();
}
