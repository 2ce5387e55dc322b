/*
 * The import wizard dialog and the table model behind its result page. TfrmExcelImport shows one
 * of four pages at a time and moves on only when the current page's work succeeds: openWorkbook
 * reads the sheet names, loadSheet reads one sheet on a worker thread, fillMapping,
 * updateMappingNotes and takeMapping pair the kind's fields with the sheet's headings,
 * buildPreview converts and checks the rows into m_batch, and finish writes them.
 * ImportPreviewModel holds a pointer to that same m_batch, so cell edits on the result page go
 * straight into it. While m_busy is set, goNext and goBack do nothing and reject only sets
 * m_cancel, which the progress callbacks of the read and the conversion poll to stop early.
 * m_sheetKey and m_mappingKey decide whether the mapping page keeps earlier choices or starts
 * again from the kind's default.
 */
#include "importwizard.h"

#include "core/appfolders.h"
#include "core/dbgrid.h"
#include "core/gridtools.h"
#include "core/messages.h"
#include "core/prompter.h"
#include "core/waitcursor.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

using excelimport::ImportBatch;
using excelimport::MappingRow;

// --- the preview model -----------------------------------------------------------------------

ImportPreviewModel::ImportPreviewModel(ImportBatch *batch, QObject *parent)
    : QAbstractTableModel(parent), m_batch(batch) {}

// Nothing happens between the two calls because the batch has already been changed elsewhere
// (convert, setValues, removeRows); the reset makes every attached view read the counts and all
// cells again.
void ImportPreviewModel::reload() {
    beginResetModel();
    endResetModel();
}

int ImportPreviewModel::rowCount(const QModelIndex &parent) const {
    // A flat table: only the invisible root has rows; the row count comes from the batch and the
    // column count from the batch's field list.
    return parent.isValid() ? 0 : m_batch->rowCount();
}

int ImportPreviewModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_batch->fields().size());
}

// Both colours also mark rows on the mapping page, where the acceptable colour flags mappings that
// lose data or would stop the import.
QColor ImportPreviewModel::faultColor() {
    return QColor(255, 190, 190);
}

QColor ImportPreviewModel::acceptableColor() {
    return QColor(255, 236, 160);
}

QVariant ImportPreviewModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid())
        return QVariant();
    // Display and Edit both return the batch's value, so a cell editor opens with the current
    // text. A cell with a fault is yellow when the fault is marked acceptable and red otherwise,
    // with the fault's reason as its tool tip; a cell without a fault keeps the view's default
    // look.
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return m_batch->value(index.row(), index.column());
    case Qt::BackgroundRole:
        if (const excelimport::Fault *f = m_batch->fault(index.row(), index.column()))
            return f->acceptable ? acceptableColor() : faultColor();
        return QVariant();
    case Qt::ToolTipRole:
        if (const excelimport::Fault *f = m_batch->fault(index.row(), index.column()))
            return f->reason;
        return QVariant();
    }
    return QVariant();
}

QVariant ImportPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Columns are headed by the field captions; rows are labelled with sheetRow, the row's number
    // in the worksheet, which is what the count text above the grid tells the clerk.
    if (role == Qt::DisplayRole)
        return orientation == Qt::Horizontal ? QVariant(m_batch->caption(section))
                                             : QVariant(m_batch->sheetRow(section));
    if (role == Qt::TextAlignmentRole && orientation == Qt::Horizontal)
        return int(Qt::AlignCenter);
    return QVariant();
}

Qt::ItemFlags ImportPreviewModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return QAbstractTableModel::flags(index);
    // Every valid cell can be edited in place.
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

bool ImportPreviewModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    // A value that differs only in surrounding spaces from the current one (" 12 " over "12")
    // counts as accepted, but it leaves the batch untouched and emits no change, so nothing is
    // checked or repainted again.
    if (value.toString().trimmed() == m_batch->value(index.row(), index.column()))
        return true;
    m_batch->setValue(index.row(), index.column(), value.toString());
    // a change may end or begin a fault in other rows too (a duplicate key)
    emit dataChanged(this->index(0, 0), this->index(rowCount() - 1, columnCount() - 1));
    return true;
}

// --- the window ------------------------------------------------------------------------------

TfrmExcelImport::TfrmExcelImport(int kind, QWidget *parent) : QDialog(parent), m_kind(kind), m_batch(kind) {
    // Builds the four pages inside one tab widget; setStep later keeps only the current tab
    // visible, so the pages can only be reached through 上一步 and 下一步.
    setWindowTitle(QStringLiteral("Excel 数据导入"));
    resize(820, 560);

    tabs = new QTabWidget(this);

    // step 0: the sample and the workbook
    auto *page0 = new QWidget;
    auto *g0 = new QGridLayout(page0);
    auto *welcome = new QLabel(QStringLiteral("欢迎使用澜禾数据导入向导"));
    QFont big = welcome->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    welcome->setFont(big);
    welcome->setAlignment(Qt::AlignCenter);
    auto *what = new QLabel(QStringLiteral("本次导入：%1").arg(excelimport::kindTitle(kind)));
    what->setAlignment(Qt::AlignCenter);
    // The sample's full path is only shown here; the button next to it opens the file.
    edtSample = new QLineEdit(samplePath());
    edtSample->setReadOnly(true);
    btnOpenSample = new QPushButton(QStringLiteral("打开"));
    edtFile = new QLineEdit;
    btnChooseFile = new QPushButton(QStringLiteral("打开"));
    auto *hint =
        new QLabel(QStringLiteral("可导入 Excel 工作簿（.xls、.xlsx）和 CSV 文件（.csv）。工作表的第一行"
                                  "应为各列的名称，例子文件列出了本系统默认对应的名称。"));
    hint->setWordWrap(true);
    g0->addWidget(welcome, 0, 0, 1, 3);
    g0->addWidget(what, 1, 0, 1, 3);
    g0->addWidget(new QLabel(QStringLiteral("例子文件：")), 2, 0);
    g0->addWidget(edtSample, 2, 1);
    g0->addWidget(btnOpenSample, 2, 2);
    g0->addWidget(new QLabel(QStringLiteral("导入文件：")), 3, 0);
    g0->addWidget(edtFile, 3, 1);
    g0->addWidget(btnChooseFile, 3, 2);
    g0->addWidget(hint, 4, 0, 1, 3);
    // Rows 0 and 5 share the spare height in the ratio 2 to 3, so the form sits slightly above the
    // middle of the page, and column 1 (the two path fields) takes the spare width.
    g0->setRowStretch(0, 2);
    g0->setRowStretch(5, 3);
    g0->setColumnStretch(1, 1);
    tabs->addTab(page0, QStringLiteral(" 数据准备 "));

    // step 1: a sheet of the workbook
    auto *page1 = new QWidget;
    auto *v1 = new QVBoxLayout(page1);
    auto *h1 = new QHBoxLayout;
    cbbSheet = new QComboBox;
    cbbSheet->setMinimumWidth(200);
    h1->addWidget(new QLabel(QStringLiteral("请选择一个表名：")));
    h1->addWidget(cbbSheet);
    h1->addStretch();
    gridSheet = new DBGridEh;
    gridSheet->setTitleSorting(false);
    v1->addLayout(h1);
    v1->addWidget(gridSheet);
    tabs->addTab(page1, QStringLiteral(" 源 文 件 "));

    // step 2: the mapping
    auto *page2 = new QWidget;
    auto *h2 = new QHBoxLayout(page2);
    // Three columns: the field caption, a choice box placed as a cell widget by fillMapping, and a
    // note that updateMappingNotes fills in.
    gridMapping = new QTableWidget(0, 3);
    gridMapping->setHorizontalHeaderLabels(
        {QStringLiteral("源字段名"), QStringLiteral("对应的Excel字段"), QStringLiteral("提示")});
    gridMapping->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    gridMapping->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Interactive);
    gridMapping->setColumnWidth(1, 180);
    gridMapping->horizontalHeader()->setStretchLastSection(true);
    gridMapping->verticalHeader()->setVisible(false);
    gridMapping->setSelectionMode(QAbstractItemView::SingleSelection);
    auto *explain = new QLabel(
        QStringLiteral("<p><b>源字段名</b><br>是指在本系统资料中显示的字段名称（中文）</p>"
                       "<p><b>对应的Excel字段</b><br>是指在Excel表格中显示的第一行名称（中文）</p>"
                       "<p>请从对应的Excel字段列表中选择相对应的项目来，匹配源字段；若没有对应的源字段，"
                       "请把该源字段清为空白即可。</p>"));
    explain->setWordWrap(true);
    explain->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    explain->setMaximumWidth(260);
    h2->addWidget(gridMapping, 1);
    h2->addWidget(explain);
    tabs->addTab(page2, QStringLiteral(" 对应字段 "));

    // step 3: the converted rows
    auto *page3 = new QWidget;
    auto *v3 = new QVBoxLayout(page3);
    lblResult = new QLabel;
    lblResult->setWordWrap(true);
    gridResult = new QTableView;
    // The model is parented to the dialog but is deleted explicitly in the destructor, so it never
    // outlives m_batch.
    resultModel = new ImportPreviewModel(&m_batch, this);
    gridResult->setModel(resultModel);
    gridResult->setSelectionMode(QAbstractItemView::ExtendedSelection);
    gridResult->setSelectionBehavior(QAbstractItemView::SelectItems);
    gridResult->horizontalHeader()->setDefaultSectionSize(75);
    gridResult->verticalHeader()->setDefaultSectionSize(gridResult->fontMetrics().height() + 6);
    gridResult->setContextMenuPolicy(Qt::CustomContextMenu);
    v3->addWidget(lblResult);
    v3->addWidget(gridResult);
    tabs->addTab(page3, QStringLiteral(" 结果预览 "));

    progressBar = new QProgressBar;
    // The bar counts in thousandths, the unit readSheet reports and the one buildPreview computes
    // from done and total.
    progressBar->setRange(0, 1000);
    progressBar->setValue(0);
    progressBar->setTextVisible(false);
    btnPrev = new QPushButton(QStringLiteral("上一步"));
    btnNext = new QPushButton(QStringLiteral("下一步"));
    btnCancel = new QPushButton(QStringLiteral("取  消"));
    btnNext->setDefault(true);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(progressBar, 1);
    bottom->addWidget(btnPrev);
    bottom->addWidget(btnNext);
    bottom->addWidget(btnCancel);
    auto *root = new QVBoxLayout(this);
    root->addWidget(tabs, 1);
    root->addLayout(bottom);

    connect(btnPrev, &QPushButton::clicked, this, &TfrmExcelImport::goBack);
    connect(btnNext, &QPushButton::clicked, this, &TfrmExcelImport::goNext);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmExcelImport::reject);
    connect(btnOpenSample, &QPushButton::clicked, this, &TfrmExcelImport::openSample);
    connect(btnChooseFile, &QPushButton::clicked, this, &TfrmExcelImport::chooseFile);
    // activated fires only when the user picks an item (even the same one again), not for
    // setCurrentIndex, which is why openWorkbook calls loadSheet(0) itself.
    connect(cbbSheet, QOverload<int>::of(&QComboBox::activated), this, [this](int i) { loadSheet(i); });
    // the counts above the preview follow every edit of a cell
    connect(resultModel, &QAbstractItemModel::dataChanged, this, [this] { showResultCounts(); });
    // The menu is built on the stack for each request and exec blocks until an entry is chosen or
    // the menu is dismissed.
    connect(gridResult, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("批量修改当前所选列"), this, &TfrmExcelImport::batchEditSelected);
        menu.addAction(QStringLiteral("删除当前指定所选行"), this, &TfrmExcelImport::deleteSelected);
        menu.exec(gridResult->viewport()->mapToGlobal(pos));
    });

    setStep(0);
}

TfrmExcelImport::~TfrmExcelImport() {
    // the preview shows the batch, which goes before the widgets do
    gridResult->setModel(nullptr);
    delete resultModel;
}

QString TfrmExcelImport::samplePath() const {
    // The sample lives in the application's share folder under the name sampleName gives for this
    // kind.
    return QDir(appfolders::folders().share).filePath(excelimport::sampleName(m_kind));
}

QComboBox *TfrmExcelImport::mappingBox(int row) const {
    // Null when the row has no cell widget or its widget is not a choice box.
    return qobject_cast<QComboBox *>(gridMapping->cellWidget(row, 1));
}

// Hides every tab but the current one, disables 上一步 on the first page, renames 下一步 to 完成 on the
// last page, and empties the bar only when going back to the start.
void TfrmExcelImport::setStep(int step) {
    m_step = step;
    for (int i = 0; i < tabs->count(); ++i)
        tabs->setTabVisible(i, i == step);
    tabs->setCurrentIndex(step);
    btnPrev->setEnabled(step > 0);
    if (step == 0)
        progressBar->setValue(0);
    btnNext->setText(step == 3 ? QStringLiteral("完成") : QStringLiteral("下一步"));
}

void TfrmExcelImport::openSample() {
    const QString path = samplePath();
    // Checked first so a missing sample gives a clear message; openUrl hands the file to the
    // program the system has registered for it.
    if (!QFileInfo::exists(path)) {
        ShowMess(QStringLiteral("例子Excel文件不存在，请检查！"), MsgInfo);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void TfrmExcelImport::chooseFile() {
    // The dialog starts in the home folder when the field is empty, otherwise in the folder of the
    // typed path ("D:/data/a.xlsx" starts in "D:/data").
    const QString start =
        edtFile->text().trimmed().isEmpty() ? QDir::homePath() : QFileInfo(edtFile->text().trimmed()).path();
    const QString name = prompter().openFileName(
        this, QStringLiteral("请选择excel源文件"), start,
        QStringLiteral("Excel文件(*.xls *.xlsx *.csv);;Excel 97-2003 工作簿(*.xls);;Excel 工作簿(*.xlsx);;"
                       "CSV 文件(*.csv);;所有文件(*)"));
    // An empty name, as returned when the dialog is cancelled, leaves the field as it was.
    if (!name.isEmpty())
        edtFile->setText(name);
}

// QDialog routes Esc and the window's close button through reject too, so while work runs any of
// them only asks that work to stop.
void TfrmExcelImport::reject() {
    if (m_busy) {
        // 取  消 while a sheet is read or converted stops that work; the window stays
        m_cancel = true;
        return;
    }
    QDialog::reject();
}

void TfrmExcelImport::goBack() {
    // Ignored while a read or conversion runs, and on the first page.
    if (m_busy || m_step == 0)
        return;
    // the choices made on the mapping page stay for the next visit
    if (m_step == 2)
        for (int i = 0; i < m_mapping.size(); ++i)
            if (QComboBox *box = mappingBox(i))
                m_mapping[i].sheetColumn = box->currentText();
    setStep(m_step - 1);
}

// Each case advances only when its step succeeds; failures have already shown their message and
// leave the page as it is.
void TfrmExcelImport::goNext() {
    if (m_busy)
        return;
    switch (m_step) {
    case 0:
        // openWorkbook has already switched to page 1 so the sheet loads with its progress in
        // view; the second setStep(1) changes nothing.
        if (openWorkbook())
            setStep(1);
        break;
    case 1:
        // Covers a sheet that failed to load or was cancelled, which leaves the page open with
        // nothing usable.
        if (!m_sheetLoaded) {
            ShowMess(QStringLiteral("请先选择一个有标题行的工作表！"), MsgInfo);
            return;
        }
        fillMapping();
        setStep(2);
        break;
    case 2:
        if (takeMapping() && buildPreview())
            setStep(3);
        break;
    case 3:
        finish();
        break;
    }
}

// Reads only the sheet names at first; a failure leaves m_file and the previous sheet untouched.
// The choice box is refilled before loadSheet(0) because loadSheet reads m_file. It returns true
// even when that first sheet fails, and m_sheetLoaded then keeps page 1 from moving on.
bool TfrmExcelImport::openWorkbook() {
    const QString file = edtFile->text().trimmed();
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        ShowMess(QStringLiteral("请选择要导入的excel源文件！"), MsgInfo);
        return false;
    }
    QStringList names;
    const importfile::Result r = importfile::sheetNames(file, &names);
    if (!r.ok()) {
        ShowMess(r.message, MsgWarning);
        return false;
    }
    m_file = file;
    m_sheetLoaded = false;
    m_sheet = importfile::Sheet{};
    gridSheet->setRows({}, {});
    cbbSheet->clear();
    cbbSheet->addItems(names);
    cbbSheet->setCurrentIndex(0);
    setStep(1);
    loadSheet(0);
    return true;
}

bool TfrmExcelImport::loadSheet(int index) {
    // Clears the loaded flag first, so every failure path below leaves it false.
    m_sheetLoaded = false;
    m_busy = true;
    m_cancel = false;
    btnPrev->setEnabled(false);
    btnNext->setEnabled(false);
    progressBar->setValue(0);
    WaitCursor wait;

    // the sheet is read on a thread of its own; this one keeps the window painted and reads 取  消
    importfile::Sheet sheet;
    importfile::Result result;
    std::atomic<int> permille{0};
    const QString file = m_file;
    QThread *reader = QThread::create([&] {
        // The callback runs on the reader thread: it only stores the progress in an atomic and
        // returns false once 取  消 has set m_cancel, which tells readSheet to stop.
        result = importfile::readSheet(file, index, &sheet, [&](int done) {
            permille = done;
            return !m_cancel.load();
        });
    });
    QEventLoop loop;
    QTimer tick;
    // Widgets are touched only on this thread; the timer copies the stored progress to the bar
    // every 50 ms while the local event loop keeps the window painted and answering.
    connect(&tick, &QTimer::timeout, this, [&] { progressBar->setValue(permille.load()); });
    // Connected before start, so a read that ends at once still quits the loop.
    connect(reader, &QThread::finished, &loop, &QEventLoop::quit);
    tick.start(50);
    reader->start();
    loop.exec();
    // finished is emitted while the thread is still ending; wait makes sure it has fully stopped
    // before the QThread object is deleted.
    reader->wait();
    delete reader;
    tick.stop();
    // Restores the cursor before any message box appears.
    wait.release();

    m_busy = false;
    btnNext->setEnabled(true);
    btnPrev->setEnabled(m_step > 0);
    progressBar->setValue(result.ok() ? 1000 : 0);
    if (!result.ok()) {
        gridSheet->setRows({}, {});
        // A cancelled read is reported as information, any other failure as a warning; the sheet
        // grid is emptied either way.
        ShowMess(result.message, result.status == importfile::Status::Cancelled ? MsgInfo : MsgWarning);
        return false;
    }
    m_sheet = std::move(sheet);
    // The file name and sheet index joined by a newline, e.g. "C:/in.xlsx\n0"; fillMapping
    // compares it with m_mappingKey.
    m_sheetKey = m_file + QLatin1Char('\n') + QString::number(index);
    // columns 75 pixels wide, wider where the heading or the first rows need it (dates, codes)
    QList<GridColumn> columns;
    const QFontMetrics fm = gridSheet->fontMetrics();
    for (int c = 0; c < m_sheet.headers.size(); ++c) {
        // Width is the heading plus 16 or the widest of the first 50 cells plus 12, bounded to
        // 75..220 pixels: a 40-pixel heading with a 100-pixel date gives 112, and a 300-pixel text
        // gives 220. Each row is expected to have a cell for every heading.
        int width = fm.horizontalAdvance(m_sheet.headers.at(c)) + 16;
        for (int r = 0; r < qMin<qsizetype>(50, m_sheet.rows.size()); ++r)
            width = qMax(width, fm.horizontalAdvance(m_sheet.rows.at(r).at(c)) + 12);
        columns << GridColumn(m_sheet.headers.at(c), m_sheet.headers.at(c), qBound(75, width, 220));
    }
    QList<QVariantList> rows;
    rows.reserve(m_sheet.rows.size());
    // The grid takes QVariant rows, so every cell text is wrapped as one.
    for (const QStringList &r : m_sheet.rows) {
        QVariantList v;
        v.reserve(r.size());
        for (const QString &c : r)
            v << c;
        rows << v;
    }
    gridSheet->setColumns(columns);
    gridSheet->setRows(m_sheet.headers, rows);
    m_sheetLoaded = true;
    return true;
}

void TfrmExcelImport::fillMapping() {
    // The kind's default mapping is read from the database once per dialog; on failure the error
    // is shown and the grid is left unfilled.
    if (!m_mappingLoaded) {
        DbError error;
        if (!excelimport::loadMapping(m_kind, &m_defaultMapping, &error)) {
            ShowDbError(QStringLiteral("打开操作失败，请检查数据连接... "), error);
            return;
        }
        m_mappingLoaded = true;
    }
    // another file or sheet starts from the default mapping; the same one keeps the choices made
    if (m_mappingKey != m_sheetKey) {
        m_mapping = m_defaultMapping;
        m_mappingKey = m_sheetKey;
    }
    gridMapping->setRowCount(int(m_mapping.size()));
    for (int i = 0; i < m_mapping.size(); ++i) {
        const MappingRow &m = m_mapping.at(i);
        auto *name = new QTableWidgetItem(m.caption);
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        gridMapping->setItem(i, 0, name);
        auto *note = new QTableWidgetItem;
        note->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        gridMapping->setItem(i, 2, note);
        auto *box = new QComboBox;
        // Item 0 is the empty choice, so headings sit one place further on: with headings
        // "姓名","部门" a default of "部门" (index 1) selects item 2, and a heading the sheet lacks
        // (index -1) selects item 0.
        box->addItem(QString());
        box->addItems(m_sheet.headers);
        // a heading the sheet does not have is no choice: the row starts cleared, and its note
        // says so
        const int at = int(m_sheet.headers.indexOf(m.sheetColumn));
        box->setCurrentIndex(at < 0 ? 0 : at + 1);
        gridMapping->setCellWidget(i, 1, box);
        // Any change recomputes the notes of every row, because whether a missing field is filled
        // from other columns depends on all choices together.
        connect(box, &QComboBox::currentIndexChanged, this, &TfrmExcelImport::updateMappingNotes);
    }
    updateMappingNotes();
}

// First collects the fields that have a column chosen, then writes each row's note. An unchosen
// required field always gets a note, naming the missing default heading when there is one; an
// unchosen optional field gets one only when its default heading is missing from the sheet, saying
// it will be empty or what filledFrom says fills it.
void TfrmExcelImport::updateMappingNotes() {
    QStringList mapped;
    for (int i = 0; i < m_mapping.size(); ++i)
        if (QComboBox *box = mappingBox(i); box && box->currentIndex() > 0)
            mapped << m_mapping.at(i).field;
    for (int i = 0; i < m_mapping.size() && i < gridMapping->rowCount(); ++i) {
        const QComboBox *box = mappingBox(i);
        QTableWidgetItem *note = gridMapping->item(i, 2);
        if (!box || !note)
            continue;
        const QString field = m_mapping.at(i).field;
        // the heading the kind's default looks for, when the sheet does not have it
        const QString byDefault =
            i < m_defaultMapping.size() ? m_defaultMapping.at(i).sheetColumn : QString();
        const QString wanted = m_sheet.headers.contains(byDefault) ? QString() : byDefault;
        const bool required = excelimport::isRequiredField(m_kind, field);
        const QString filled = excelimport::filledFrom(m_kind, field, mapped);
        QString text;
        if (box->currentIndex() <= 0 && required)
            text = wanted.isEmpty() ? QStringLiteral("必须导入，请选择对应的列")
                                    : QStringLiteral("表中没有“%1”列，必须导入，请选择对应的列").arg(wanted);
        else if (box->currentIndex() <= 0 && !wanted.isEmpty())
            text = QStringLiteral("表中没有“%1”列，%2")
                       .arg(wanted, filled.isEmpty() ? QStringLiteral("将导入为空") : filled);
        note->setText(text);
        note->setToolTip(text);
        // a yellow row loses data or stops the import
        const bool lost = !text.isEmpty() && (required || filled.isEmpty());
        const QBrush warn = lost ? QBrush(ImportPreviewModel::acceptableColor()) : QBrush();
        note->setBackground(warn);
        gridMapping->item(i, 0)->setBackground(warn);
    }
}

// An empty choice stores an empty column name. The batch gets the mapping and the source file, and
// mappingProblem, when it returns a message, keeps the wizard on the mapping page.
bool TfrmExcelImport::takeMapping() {
    for (int i = 0; i < m_mapping.size(); ++i)
        if (QComboBox *box = mappingBox(i))
            m_mapping[i].sheetColumn = box->currentText();
    m_batch.setMapping(m_mapping);
    m_batch.setSource(m_file);
    const QString problem = m_batch.mappingProblem(m_sheet.headers);
    if (!problem.isEmpty()) {
        ShowMess(problem, MsgWarning);
        return false;
    }
    return true;
}

// Unlike loadSheet, the conversion runs on this thread; the callback repaints and processes events
// at most every 50 ms, so 取  消 can set m_cancel, which the callback returns to stop the
// conversion.
bool TfrmExcelImport::buildPreview() {
    m_busy = true;
    m_cancel = false;
    btnPrev->setEnabled(false);
    btnNext->setEnabled(false);
    WaitCursor wait;
    QElapsedTimer paint;
    paint.start();
    const bool converted = m_batch.convert(m_sheet, [&](int done, int total) {
        if (paint.elapsed() > 50) {
            // done is widened to 64 bits before multiplying by 1000 so large counts cannot
            // overflow: 250 of 1000 rows gives 250, and a total of 0 gives 0.
            progressBar->setValue(total ? int(qint64(done) * 1000 / total) : 0);
            QCoreApplication::processEvents();
            paint.restart();
        }
        return !m_cancel.load();
    });
    DbError error;
    // The rows are checked only when conversion ran to the end.
    const bool checked = converted && m_batch.check(&error);
    wait.release();
    m_busy = false;
    btnNext->setEnabled(true);
    btnPrev->setEnabled(true);
    // Reloaded on every path so the preview always matches what is in the batch, even after a
    // cancelled or failed check.
    resultModel->reload();
    if (!converted) {
        progressBar->setValue(0);
        ShowMess(QStringLiteral("已取消转换。"), MsgInfo);
        return false;
    }
    if (!checked) {
        progressBar->setValue(0);
        ShowDbError(QStringLiteral("打开操作失败，请检查数据连接... "), error);
        return false;
    }
    progressBar->setValue(1000);
    showResultCounts();
    // The row labels are sheet row numbers, so the header is made wide enough for the last one,
    // plus a 12-pixel margin.
    gridResult->verticalHeader()->setMinimumWidth(gridResult->fontMetrics().horizontalAdvance(QString::number(
                                                      m_sheet.rowNumber(int(m_sheet.rows.size())))) +
                                                  12);
    gridResult->resizeColumnsToContents();
    // Fitted to the content, then bounded to 75..220 pixels as on the sheet page.
    for (int c = 0; c < resultModel->columnCount(); ++c)
        gridResult->setColumnWidth(c, qBound(75, gridResult->columnWidth(c), 220));
    return true;
}

void TfrmExcelImport::showResultCounts() {
    // Recounted from the batch each time; an empty batch gets only the message that there is
    // nothing to import.
    const int faulty = m_batch.faultyRows();
    const int soft = m_batch.acceptableRows();
    if (m_batch.rowCount() == 0) {
        lblResult->setText(
            QStringLiteral("工作表中没有数据行，没有可导入的数据。请选择另一个工作表或文件。"));
        return;
    }
    QString text = QStringLiteral("共 %1 行（行号为工作表中的行号）。").arg(m_batch.rowCount());
    if (faulty)
        text += QStringLiteral("其中 %1 行有错误（红色单元格，鼠标停在单元格上可看原因），请改正或删除。")
                    .arg(faulty);
    if (soft)
        text += QStringLiteral("%1 行有需要确认的地方（黄色单元格，鼠标停在单元格上可看原因），可改正，"
                               "或在“完成”时确认导入。")
                    .arg(soft);
    if (!faulty && !soft)
        text += QStringLiteral("没有发现错误，按“完成”导入。");
    text += QStringLiteral("单元格可直接修改；点左边的行号选中行后，右键菜单可批量修改或删除。");
    lblResult->setText(text);
}

QList<int> TfrmExcelImport::selectedResultRows() const {
    QList<int> rows;
    // selectedRows reports only rows whose every column is selected, as clicking a row number
    // does; rows with just some cells selected are left out. The result is sorted ascending.
    for (const QModelIndex &i : gridResult->selectionModel()->selectedRows())
        rows << i.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TfrmExcelImport::batchEditSelected() {
    const QList<int> rows = selectedResultRows();
    if (rows.isEmpty()) {
        ShowMess(QStringLiteral("请选中要更新的行，前面的固定行显示为箭头，\r表示选中行！"), MsgInfo);
        return;
    }
    // The column is that of the current cell, or the first column when there is none.
    const int column = gridResult->currentIndex().isValid() ? gridResult->currentIndex().column() : 0;
    const QString value = TDLGeditCurList::AskColumnValue(this);
    // An empty answer ends here, so this command cannot set a column to empty.
    if (value.isEmpty())
        return;
    m_batch.setValues(rows, column, value);
    resultModel->reload();
    showResultCounts();
}

void TfrmExcelImport::deleteSelected() {
    QList<int> rows = selectedResultRows();
    // With no whole row selected, the row of the current cell is deleted after its own
    // confirmation.
    if (rows.isEmpty()) {
        const QModelIndex current = gridResult->currentIndex();
        if (!current.isValid())
            return;
        if (ShowMess(QStringLiteral("真的要删除当前行吗？"), MsgQuestion) != MsgYes)
            return;
        rows << current.row();
    } else if (ShowMess(QStringLiteral("真的要删除当前选中的多行数据吗？"), MsgQuestion) != MsgYes) {
        return;
    }
    m_batch.removeRows(rows);
    resultModel->reload();
    showResultCounts();
}

// Goes through the checks in order and stays on the page at any "no": nothing importable, then
// dropping the faulty rows (10 rows with 3 faulty asks about importing the other 7), then
// accepting the yellow rows with their reasons, then fields that will be written empty.
void TfrmExcelImport::finish() {
    const int faulty = m_batch.faultyRows();
    const int soft = m_batch.acceptableRows();
    const int rows = m_batch.rowCount();
    if (rows - faulty <= 0) {
        ShowMess(rows == 0 ? QStringLiteral("没有可导入的数据！")
                           : QStringLiteral("所有行都有错误，没有可导入的数据，请改正后再导入！"),
                 MsgInfo);
        return;
    }
    if (faulty > 0 &&
        ShowMess(QStringLiteral("有 %1 行数据有错误（红色单元格）。是否放弃这些行，只导入其余的 %2 行？")
                     .arg(faulty)
                     .arg(rows - faulty),
                 MsgQuestion) != MsgYes)
        return;
    if (soft > 0 &&
        ShowMess(QStringLiteral("有 %1 行有需要确认的地方（黄色单元格）：%2。是否按提示确认导入这些行？")
                     .arg(soft)
                     .arg(m_batch.acceptableReasons().join(QStringLiteral("；"))),
                 MsgQuestion) != MsgYes)
        return;
    const QStringList empty = m_batch.fieldsWrittenEmpty(m_defaultMapping);
    if (!empty.isEmpty() &&
        ShowMess(
            QStringLiteral("以下字段在工作表中没有对应的列或整列为空，将全部导入为空：%1。\n是否继续导入？")
                .arg(empty.join(QStringLiteral("、"))),
            MsgQuestion) != MsgYes)
        return;
    DbError error;
    int written = 0;
    bool ok;
    {
        // The wait cursor is limited to the write, so it is gone before the result message
        // appears.
        WaitCursor wait;
        ok = m_batch.write(true, true, &written, &error);
    }
    if (!ok) {
        ShowDbError(QStringLiteral("导入失败，请联系管理人员....."), error);
        return;
    }
    // Kept for writtenRows; accept then closes the dialog.
    m_written = written;
    ShowMess(QStringLiteral("导入非常成功，共导入 %1 条记录，请检查资料表核对！").arg(written), MsgInfo);
    accept();
}
