/*
 * Edits bank transfer formats. The list on the left picks a format, and the right side shows its
 * settings and columns. Delivered formats are read-only; company formats can be changed, copied
 * into a new one, saved or deleted. m_formats holds the formats in list order, and m_id is the id
 * of the format in the form, with 0 for one not yet saved. formFormat reads the widgets back into
 * a Format for save and moveColumn. Saving and deleting both end in reload, which rebuilds the
 * list and shows one format.
 */
#include "bankformatswindow.h"

#include "core/enternavigation.h"
#include "core/messages.h"
#include "core/windowplacement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace banktransfer;

namespace {

// These are the column positions in tblColumns; ColCount gives the table its width.
enum { ColField, ColTitle, ColWidth, ColAlign, ColText, ColCount };

} // namespace

TfrmBankFormats::TfrmBankFormats(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmBankFormats"));
    setWindowTitle(QStringLiteral("银行代发格式"));
    lstFormats = new QListWidget(this);
    lstFormats->setObjectName(QStringLiteral("lstFormats"));
    lstFormats->setMaximumWidth(200);

    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    cbbKind = new QComboBox(this);
    cbbKind->setObjectName(QStringLiteral("cbbKind"));
    // The entry order must match FileKind, because showFormat and formFormat convert between index
    // and kind directly. The same holds for cbbTotal and TotalAt.
    cbbKind->addItems({QStringLiteral("Excel 工作簿 (.xlsx)"), QStringLiteral("逗号分隔 (.csv)"),
                       QStringLiteral("定长文本 (.txt)")});
    cbbEncoding = new QComboBox(this);
    cbbEncoding->setObjectName(QStringLiteral("cbbEncoding"));
    // showFormat selects the encoding by text. An encoding not in this list leaves the current
    // choice unchanged.
    cbbEncoding->addItems({QStringLiteral("GB18030"), QStringLiteral("UTF-8")});
    cbHeader = new QCheckBox(QStringLiteral("第一行为标题行"), this);
    cbHeader->setObjectName(QStringLiteral("cbHeader"));
    cbbTotal = new QComboBox(this);
    cbbTotal->setObjectName(QStringLiteral("cbbTotal"));
    cbbTotal->addItems(
        {QStringLiteral("无"), QStringLiteral("首行（笔数、金额）"), QStringLiteral("末行（笔数、金额）")});
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("格式名称："), edtName);
    form->addRow(QStringLiteral("文件类型："), cbbKind);
    form->addRow(QStringLiteral("文本编码："), cbbEncoding);
    form->addRow(QString(), cbHeader);
    form->addRow(QStringLiteral("合 计 行："), cbbTotal);

    tblColumns = new QTableWidget(0, ColCount, this);
    tblColumns->setObjectName(QStringLiteral("tblColumns"));
    tblColumns->setHorizontalHeaderLabels({QStringLiteral("内容"), QStringLiteral("标题"),
                                           QStringLiteral("宽度(字节)"), QStringLiteral("对齐"),
                                           QStringLiteral("固定文本")});
    tblColumns->horizontalHeader()->setStretchLastSection(true);
    tblColumns->verticalHeader()->setVisible(false);
    btnAddColumn = new QPushButton(QStringLiteral("加列"), this);
    btnRemoveColumn = new QPushButton(QStringLiteral("删列"), this);
    btnUp = new QPushButton(QStringLiteral("上移"), this);
    btnDown = new QPushButton(QStringLiteral("下移"), this);
    auto *columnButtons = new QHBoxLayout;
    for (QPushButton *b : {btnAddColumn, btnRemoveColumn, btnUp, btnDown}) {
        b->setAutoDefault(false);
        columnButtons->addWidget(b);
    }
    columnButtons->addStretch(1);
    auto *note =
        new QLabel(QStringLiteral("金额写成两位小数、不带千分位；定长文本的宽度按所选编码的字节计算，"
                                  "中文姓名在 GB18030 中每个字占 2 个字节。"),
                   this);
    note->setWordWrap(true);

    auto *right = new QVBoxLayout;
    right->addLayout(form);
    right->addWidget(tblColumns, 1);
    right->addLayout(columnButtons);
    right->addWidget(note);

    btnNew = new QPushButton(QStringLiteral("新增"), this);
    btnSave = new QPushButton(QStringLiteral("保存"), this);
    btnDelete = new QPushButton(QStringLiteral("删除"), this);
    btnClose = new QPushButton(QStringLiteral("关闭"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *b : {btnNew, btnSave, btnDelete, btnClose}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    auto *top = new QHBoxLayout;
    top->addWidget(lstFormats);
    top->addLayout(right, 1);
    auto *main = new QVBoxLayout(this);
    main->addLayout(top, 1);
    main->addLayout(buttons);

    connect(lstFormats, &QListWidget::currentRowChanged, this, [this](int row) { showFormat(row); });
    // a workbook has no text encoding and always its header row
    connect(cbbKind, &QComboBox::currentIndexChanged, this, [this] { setEditable(edtName->isEnabled()); });
    connect(btnAddColumn, &QPushButton::clicked, this, [this] {
        // A new column starts as a Fixed field, with the other values at Column's defaults.
        Column c;
        c.field = Field::Fixed;
        addColumnRow(c);
    });
    connect(btnRemoveColumn, &QPushButton::clicked, this, [this] {
        // Nothing happens when no row is selected.
        if (tblColumns->currentRow() >= 0)
            tblColumns->removeRow(tblColumns->currentRow());
    });
    connect(btnUp, &QPushButton::clicked, this, [this] { moveColumn(-1); });
    connect(btnDown, &QPushButton::clicked, this, [this] { moveColumn(1); });
    connect(btnNew, &QPushButton::clicked, this, [this] {
        // a new format starts as a copy of the one shown
        m_id = 0;
        edtName->setText(edtName->text() + QStringLiteral("（副本）"));
        // The list loses its selection without emitting currentRowChanged, so showFormat does not
        // run.
        lstFormats->blockSignals(true);
        lstFormats->setCurrentRow(-1);
        lstFormats->blockSignals(false);
        setEditable(true);
        edtName->setFocus();
        edtName->selectAll();
    });
    connect(btnSave, &QPushButton::clicked, this, &TfrmBankFormats::save);
    connect(btnDelete, &QPushButton::clicked, this, [this] {
        // An unsaved form has nothing in the database to delete.
        if (m_id == 0)
            return;
        if (ShowMess(QStringLiteral("真的要删除代发格式“%1”吗？").arg(edtName->text()), MsgQuestion) !=
            MsgYes)
            return;
        DbError error;
        if (!deleteFormat(m_id, &error)) {
            ShowDbError(QStringLiteral("删除失败，请检查数据连接！"), error);
            return;
        }
        // Without a name, reload selects the first format.
        reload();
    });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    new DialogKeyFilter(this, nullptr);
    resize(860, 520);
    reload();
}

// The window is modal and centred on its owner, and it is destroyed when exec returns.
void TfrmBankFormats::execute(QWidget *owner) {
    TfrmBankFormats w(owner);
    CentreOnOwner(&w);
    w.exec();
}

void TfrmBankFormats::reload(const QString &select) {
    DbError error;
    if (!loadFormats(&m_formats, &error)) {
        ShowDbError(QStringLiteral("读取代发格式失败，请检查数据连接！"), error);
        // After a failed read, the delivered presets still fill the list.
        m_formats = presets();
    }
    // Signals are blocked while the list is rebuilt, so showFormat does not fire for each item. It
    // is called directly afterwards so the form always matches the selected row.
    lstFormats->blockSignals(true);
    lstFormats->clear();
    int current = 0;
    for (int i = 0; i < m_formats.size(); ++i) {
        const Format &f = m_formats.at(i);
        lstFormats->addItem(f.delivered() ? f.name + QStringLiteral("（系统）") : f.name);
        // A format is chosen by name, and the last match wins. With no match, for example after a
        // delete, row 0 is shown.
        if (f.name == select)
            current = i;
    }
    lstFormats->blockSignals(false);
    lstFormats->setCurrentRow(current);
    showFormat(current);
}

void TfrmBankFormats::showFormat(int index) {
    // -1 from a cleared list and out-of-range rows are ignored, and the form keeps what it showed.
    if (index < 0 || index >= m_formats.size())
        return;
    const Format &f = m_formats.at(index);
    m_id = f.id;
    edtName->setText(f.name);
    cbbKind->setCurrentIndex(int(f.kind));
    cbbEncoding->setCurrentText(f.encoding);
    cbHeader->setChecked(f.header);
    cbbTotal->setCurrentIndex(int(f.total));
    // Setting the row count to 0 removes the old rows together with their cell widgets before the
    // format's columns are added.
    tblColumns->setRowCount(0);
    for (const Column &c : f.columns)
        addColumnRow(c);
    // Only formats that were not delivered can be edited.
    setEditable(!f.delivered());
}

void TfrmBankFormats::setEditable(bool on) {
    for (QWidget *w :
         std::initializer_list<QWidget *>{edtName, cbbKind, cbbEncoding, cbHeader, cbbTotal, tblColumns,
                                          btnAddColumn, btnRemoveColumn, btnUp, btnDown, btnSave})
        w->setEnabled(on);
    // Delete needs both an editable form and a saved id.
    btnDelete->setEnabled(on && m_id != 0);
    // a workbook has no text encoding and always its header row
    if (cbbKind->currentIndex() == int(FileKind::Xlsx)) {
        cbHeader->setChecked(true);
        cbHeader->setEnabled(false);
        cbbEncoding->setEnabled(false);
    }
}

void TfrmBankFormats::addColumnRow(const Column &c) {
    const int row = tblColumns->rowCount();
    tblColumns->insertRow(row);
    // After setCellWidget, the table owns the combo; formFormat later reads it back with
    // qobject_cast.
    auto *field = new QComboBox;
    field->addItems(fieldNames());
    field->setCurrentIndex(int(c.field));
    tblColumns->setCellWidget(row, ColField, field);
    tblColumns->setItem(row, ColTitle, new QTableWidgetItem(c.title));
    auto *width = new QSpinBox;
    // The width counts bytes and ranges from 0 to 200.
    width->setRange(0, 200);
    width->setValue(c.width);
    tblColumns->setCellWidget(row, ColWidth, width);
    auto *align = new QComboBox;
    align->addItems({QStringLiteral("左"), QStringLiteral("右")});
    // Index 1 means right-aligned, the same test that formFormat applies.
    align->setCurrentIndex(c.right ? 1 : 0);
    tblColumns->setCellWidget(row, ColAlign, align);
    tblColumns->setItem(row, ColText, new QTableWidgetItem(c.text));
}

void TfrmBankFormats::moveColumn(int by) {
    // The columns are read from the table, unsaved edits included, and the table is rebuilt in the
    // new order. Row 2 moved by -1 goes to row 1; row 0 moved by -1 gives -1, and nothing happens.
    const QList<Column> columns = formFormat().columns;
    const int row = tblColumns->currentRow();
    const int to = row + by;
    if (row < 0 || to < 0 || to >= columns.size())
        return;
    QList<Column> moved = columns;
    moved.move(row, to);
    tblColumns->setRowCount(0);
    for (const Column &c : std::as_const(moved))
        addColumnRow(c);
    // The moved row stays selected, so repeated clicks keep moving the same column.
    tblColumns->setCurrentCell(to, ColTitle);
}

Format TfrmBankFormats::formFormat() const {
    Format f;
    f.id = m_id;
    f.name = edtName->text().trimmed();
    // qMax turns -1 (no selection) into the first kind.
    f.kind = FileKind(qMax(0, cbbKind->currentIndex()));
    f.encoding = cbbEncoding->currentText();
    f.header = cbHeader->isChecked();
    f.total = TotalAt(qMax(0, cbbTotal->currentIndex()));
    for (int row = 0; row < tblColumns->rowCount(); ++row) {
        Column c;
        // Every row is expected to carry the widgets that addColumnRow created.
        c.field = Field(qobject_cast<QComboBox *>(tblColumns->cellWidget(row, ColField))->currentIndex());
        c.title =
            tblColumns->item(row, ColTitle) ? tblColumns->item(row, ColTitle)->text().trimmed() : QString();
        c.width = qobject_cast<QSpinBox *>(tblColumns->cellWidget(row, ColWidth))->value();
        c.right = qobject_cast<QComboBox *>(tblColumns->cellWidget(row, ColAlign))->currentIndex() == 1;
        // Fixed text is taken as typed, spaces included, while titles are trimmed.
        c.text = tblColumns->item(row, ColText) ? tblColumns->item(row, ColText)->text() : QString();
        f.columns << c;
    }
    return f;
}

bool TfrmBankFormats::save() {
    // The format is checked before anything is written to the database.
    Format f = formFormat();
    if (const QString problem = formatProblem(f); !problem.isEmpty()) {
        ShowMess(problem, MsgWarning);
        return false;
    }
    DbError error;
    if (!saveFormat(&f, &error)) {
        // An Other error shows only the database's text as a warning; other kinds get the full
        // database error message.
        if (error.kind == DbError::Other)
            ShowMess(error.databaseText, MsgWarning);
        else
            ShowDbError(QStringLiteral("保存失败，请检测数据库连接！"), error);
        return false;
    }
    // The list is reloaded and the saved format is selected by its name.
    reload(f.name);
    return true;
}
