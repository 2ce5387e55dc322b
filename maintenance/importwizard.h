#pragma once
#include "importbatch.h"
#include "importreader.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <atomic>

class DBGridEh;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;
class QTableWidget;

// The preview of the converted rows: the batch's cells, a faulty cell in red (yellow when the
// clerk may accept it) with its reason as the tool tip; an edit goes into the batch, which
// checks the rows again.
class ImportPreviewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ImportPreviewModel(excelimport::ImportBatch *batch, QObject *parent = nullptr);
    // Shows the batch's rows as they are now.
    void reload();
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    static QColor faultColor();
    static QColor acceptableColor();

private:
    excelimport::ImportBatch *m_batch;
};

// "Excel 数据导入": the four-page wizard that imports employees, piece-rate records, time-rate
// records or product processes (kinds 1 to 4) from a workbook. Nothing reaches the database
// before "完成", which writes every row in one transaction.
class TfrmExcelImport : public QDialog {
    Q_OBJECT
public:
    explicit TfrmExcelImport(int kind, QWidget *parent = nullptr);
    ~TfrmExcelImport() override;

    int kind() const { return m_kind; }
    int step() const { return m_step; }
    // 下一步 (完成 on the last page) and 上一步, as their buttons do.
    void goNext();
    void goBack();
    // Loads sheet number index of the workbook into the sheet preview (in the background, with
    // the progress bar); false after a message when it cannot be read.
    bool loadSheet(int index);
    // The grid's pop-up commands on the result page.
    void batchEditSelected();
    void deleteSelected();
    // Opens the kind's sample workbook with its registered program.
    void openSample();
    // Asks for the workbook to import.
    void chooseFile();

    // The full name of the kind's sample workbook beside the program.
    QString samplePath() const;
    const importfile::Sheet &sheet() const { return m_sheet; }
    excelimport::ImportBatch &batch() { return m_batch; }
    // The rows written by "完成" (those not left blank).
    int writtenRows() const { return m_written; }

    QTabWidget *tabs;
    QLineEdit *edtSample;
    QPushButton *btnOpenSample;
    QLineEdit *edtFile;
    QPushButton *btnChooseFile;
    QComboBox *cbbSheet;
    DBGridEh *gridSheet;
    QTableWidget *gridMapping;
    QTableView *gridResult;
    QLabel *lblResult;
    QProgressBar *progressBar;
    QPushButton *btnPrev;
    QPushButton *btnNext;
    QPushButton *btnCancel;
    ImportPreviewModel *resultModel;

    // The choice box of mapping row i (its first item is the empty choice).
    QComboBox *mappingBox(int row) const;

public slots:
    void reject() override;

private:
    void setStep(int step);
    bool openWorkbook();
    void fillMapping();
    // The mapping page's notes: headings the sheet lacks, required columns not chosen, what the
    // import fills in their place.
    void updateMappingNotes();
    bool takeMapping();
    bool buildPreview();
    void finish();
    void showResultCounts();
    QList<int> selectedResultRows() const;

    int m_kind;
    int m_step = 0;
    QString m_file;
    importfile::Sheet m_sheet;
    bool m_sheetLoaded = false;
    QList<excelimport::MappingRow> m_mapping;        // the choices for the sheet shown
    QList<excelimport::MappingRow> m_defaultMapping; // the kind's default headings
    bool m_mappingLoaded = false;
    QString m_sheetKey;   // the file and sheet shown
    QString m_mappingKey; // the file and sheet m_mapping was made for
    excelimport::ImportBatch m_batch;
    int m_written = 0;
    bool m_busy = false;
    std::atomic<bool> m_cancel{false};
};
