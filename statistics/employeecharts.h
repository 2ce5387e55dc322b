#pragma once
#include "personstats.h"

#include <QDialog>

class DBGridEh;
class QCheckBox;
class QChart;
class QChartView;
class QLabel;
class QListWidget;
class QPainter;
class QPieSeries;
class QPushButton;
class QStackedWidget;
class QStatusBar;
class QTabWidget;
class TPeriodPicker;

// 员工统计信息分析图表 (command 212): the number of employees per value of one attribute, hired
// within the period, as a pie chart whose slices read value, count and share, and as a list
// with its total. A value nobody has makes no slice; a statistic over no employees shows a
// message in place of the chart. 打印 prints the chart (or the list on its tab); 导出 writes the
// chart as a PNG picture or a PDF file.
class TfrmCltStatCx : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCltStatCx(QWidget *parent = nullptr);

    // Builds the statistic of the selected entry; false when the employees cannot be read.
    bool build();
    // The categories shown now.
    const QList<stats::ChartSlice> &slices() const { return m_slices; }
    // The chart as a picture or a PDF page (by the file's suffix, .png or .pdf). False after a
    // message when there is no chart or the file cannot be written.
    bool exportChart(const QString &fileName);
    void printChart();
    void exportChartAs();

    QListWidget *ListBox1;
    TPeriodPicker *period;
    QCheckBox *CheckBox1;
    QPushButton *btnPrint, *btnExport;
    QTabWidget *PageControl1;
    QChartView *DBChart1;
    QChart *chart;
    QPieSeries *series;
    QLabel *lblNoData;
    DBGridEh *grid;
    QStatusBar *statusBar;
    QLabel *lblTotal;

private:
    void paintChart(QPainter *painter, const QRectF &target);
    QStackedWidget *m_chartStack;
    QList<stats::ChartSlice> m_slices;
};
