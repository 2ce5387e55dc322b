/*
 * Implements a generic editor for one kind of employee sub-record, driven by a subrec::Record.
 * makeControl builds one control per Field and binds it to its column in m_form. The List variant
 * lets the operator name the employee by code or through the picker. The Tab variant, run by
 * RunTabEditor from the archive, is fixed to one employee set by setArchiveEmployee and shows that
 * employee's summary beside the form. loadRecord and clearForNew fill the form and keep m_asRead.
 * validate checks the input in a fixed order. save assembles a TableRow with the employee's
 * columns and passes it with m_asRead to subrec::saveRecord.
 */
#include "subrecordeditor.h"

#include "archivequery.h"
#include "employeepicker.h"
#include "personneltables.h"

#include "core/dataservices.h"
#include "core/datetickedit.h"
#include "core/dbaccess.h"
#include "core/dberror.h"
#include "core/deptrestriction.h"
#include "core/emptydate.h"
#include "core/gridexport.h"
#include "core/messages.h"
#include "core/numberformat.h"
#include "core/prompter.h"
#include "core/session.h"
#include "core/transaction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

using subrec::Field;
using subrec::FieldKind;

namespace {

// Lists the distinct non-empty names in t_code of one type. The bound value is the field's
// codeKind, and the result fills a choice combo when it gets focus.
const char *const kCodeKindSql = "select distinct F_name from t_code where (F_name <> '') and F_type = ?";
// Shared by the money binding and by clearForNew's zero text, so a new record's zero has the same
// form as a loaded amount.
const char *const kMoneyFormat = ",0.00##";

// A field's label as a message names it: "考核成绩" for "考核成绩：".
QString fieldName(const Field &f) {
    // Removes the full-width colon and every ASCII space, so "部    门：" becomes "部门".
    QString name = f.label;
    name.remove(QStringLiteral("：")).remove(QLatin1Char(' '));
    return name;
}

bool isWholeNumber(const QString &text) {
    // Accepts one to nine digits only: "-3", "12.5" and " 7" fail. The largest value, 999999999,
    // stays below the 32-bit int limit.
    static const QRegularExpression re(QStringLiteral("^[0-9]{1,9}$"));
    return re.match(text).hasMatch();
}

} // namespace

// m_form and m_asRead are both built on the record's table description. m_employee starts as an
// empty employee row until an employee is named or set.
TfrmSubRecEdit::TfrmSubRecEdit(const subrec::Record &record, Variant variant, QWidget *parent)
    : TEditDialog(record.recordName, parent), m_record(&record), m_variant(variant), m_form(record.desc()),
      m_asRead(record.desc()), m_employee(employeeTable()) {
    setObjectName(variant == Variant::List ? record.listEditorName : record.tabEditorName);
    auto *outer = new QHBoxLayout(body());
    outer->setContentsMargins(0, 0, 0, 0);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    outer->addLayout(grid, 1);
    int row = 0;
    // In the List variant the code, name and department boxes take the first rows, and row comes
    // back advanced past them.
    if (m_variant == Variant::List)
        buildEmployeeBoxes(grid, &row);

    // short fields two to a row; memos, files and the first of a pair of dates start a row of their own
    int col = 0;
    // Advances only from a half-filled row. After a wide field row has already moved on with col
    // at 0, so two wide fields in a row leave no empty line between them.
    const auto newRow = [&] {
        if (col != 0) {
            col = 0;
            ++row;
        }
    };
    // For example, fields Line A, Line B, Memo M, Line C starting at row r: A goes in columns 0
    // and 1 and col becomes 1. B goes in columns 2 and 3, col reaches 2 and the row moves to r +
    // 1. M spans columns 1 to 3 of row r + 1 and the row moves to r + 2. C starts row r + 2.
    for (const Field &f : record.fields) {
        // A List-only field gets no control and no binding in the Tab variant. The later loops
        // over record.fields therefore skip fields whose control is missing.
        if (f.listOnly && m_variant == Variant::Tab)
            continue;
        QWidget *w = makeControl(f, body());
        const bool wide = f.kind == FieldKind::Memo || f.kind == FieldKind::File;
        if (wide)
            newRow();
        // Check boxes carry their own caption, so they take only the control column and leave the
        // label column empty.
        if (f.kind == FieldKind::YesNo || f.kind == FieldKind::Flag) {
            grid->addWidget(w, row, col * 2 + 1);
        } else {
            auto *label = new QLabel(f.label, body());
            label->setBuddy(w);
            grid->addWidget(label, row, col * 2, f.kind == FieldKind::Memo ? Qt::AlignTop : Qt::Alignment());
            grid->addWidget(w, row, col * 2 + 1, 1, wide ? 3 : 1);
        }
        if (wide) {
            ++row;
            continue;
        }
        if (++col >= 2)
            newRow();
    }
    // Only the control columns 1 and 3 widen. The row after the last one takes any extra height,
    // so the fields stay packed at the top.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(row + 1, 1);

    if (m_variant == Variant::Tab) {
        memList = new QPlainTextEdit(body());
        memList->setObjectName(QStringLiteral("memList"));
        memList->setReadOnly(true);
        memList->setFocusPolicy(Qt::NoFocus);
        memList->setFixedWidth(220);
        // Tall enough for 21 lines of the employee summary plus 12 pixels of frame.
        memList->setMinimumHeight(memList->fontMetrics().lineSpacing() * 21 + 12); // the whole summary
        outer->addWidget(memList);
    }
    // Registers each pair of dates that must be in order. validate later asks
    // m_form.checkDateOrder for the first pair that breaks this.
    for (const subrec::DateOrder &o : record.dateOrder)
        m_form.dateOrder(o.from, o.fromLabel, o.to, o.toLabel);
    // Recomputes the months column when either date's tick box or date changes. Only controls that
    // really are TDateTickEdit get connected.
    if (!record.monthsColumn.isEmpty()) {
        for (const QString &c : {record.monthsFrom, record.monthsTo}) {
            if (auto *d = qobject_cast<TDateTickEdit *>(control(c))) {
                connect(d->tickBox(), &QCheckBox::toggled, this, &TfrmSubRecEdit::updateMonths);
                connect(d->dateEdit(), &QDateEdit::dateChanged, this, &TfrmSubRecEdit::updateMonths);
            }
        }
    }
    // The Tab variant is wider to hold the 220-pixel summary beside the form.
    resize(m_variant == Variant::Tab ? 820 : 640, sizeHint().height());
}

TfrmSubRecEdit::~TfrmSubRecEdit() = default;

void TfrmSubRecEdit::buildEmployeeBoxes(QGridLayout *grid, int *row) {
    edtCode = new QLineEdit(body());
    edtCode->setObjectName(m_record->codeObject);
    sbFind = new QToolButton(body());
    sbFind->setObjectName(QStringLiteral("sbFind"));
    sbFind->setIcon(QIcon::fromTheme(QStringLiteral("edit-find")));
    sbFind->setText(QStringLiteral("…"));
    sbFind->setToolTip(QStringLiteral("选择员工"));
    sbFind->setFocusPolicy(Qt::NoFocus);
    edtName = new QLineEdit(body());
    edtName->setObjectName(m_record->nameObject);
    edtDept = new QLineEdit(body());
    edtDept->setObjectName(m_record->deptObject);
    // name and department are the named employee's: they change with the code only
    for (QLineEdit *e : {edtName, edtDept}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    auto *codeBox = new QWidget(body());
    auto *l = new QHBoxLayout(codeBox);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    l->addWidget(edtCode, 1);
    l->addWidget(sbFind);
    auto *codeLabel = new QLabel(QStringLiteral("员工编号："), body());
    codeLabel->setBuddy(edtCode);
    grid->addWidget(codeLabel, *row, 0);
    grid->addWidget(codeBox, *row, 1);
    grid->addWidget(new QLabel(QStringLiteral("员工名称："), body()), *row, 2);
    grid->addWidget(edtName, *row, 3);
    ++*row;
    // Without showDept, edtDept is still created and filled, only hidden. save in the List variant
    // still writes its text to deptColumn.
    if (m_record->showDept) {
        grid->addWidget(new QLabel(QStringLiteral("部    门："), body()), *row, 0);
        grid->addWidget(edtDept, *row, 1);
        ++*row;
    } else {
        edtDept->hide();
    }
    connect(sbFind, &QToolButton::clicked, this, &TfrmSubRecEdit::findEmployee);
    // textEdited fires on the operator's typing only. The setText calls in nameEmployee and
    // loadRecord therefore do not drop the employee they have just set.
    connect(edtCode, &QLineEdit::textEdited, this, [this] {
        // another code: the employee is to be named again
        m_employeeId = -1;
        m_employee = TableRow(employeeTable());
        edtName->clear();
        edtDept->clear();
    });
}

// Each kind binds its control to f.column in m_form. Line and Whole are both plain line edits, and
// the whole-number check happens in validate.
QWidget *TfrmSubRecEdit::makeControl(const Field &f, QWidget *parent) {
    QWidget *w = nullptr;
    switch (f.kind) {
    case FieldKind::Line:
    case FieldKind::Whole:
        w = m_form.text(f.column, new QLineEdit(parent));
        break;
    case FieldKind::Choice: {
        auto *c = new QComboBox(parent);
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->addItems(f.items);
        // Department combos are collected and filled on the first show. Other combos with a
        // codeKind are filled from t_code when they get focus, with f.items passed along.
        if (f.codeKind == QLatin1String("dept")) {
            m_deptCombos << c;
        } else if (!f.codeKind.isEmpty()) {
            const QString kind = f.codeKind;
            TdmData::FillComboOnFocus(
                c, [kind] { return SqlPart().add(QString::fromLatin1(kCodeKindSql), {kind}); }, f.items);
        }
        // Adding items to the empty combo makes the first one current, so the text is cleared to
        // leave the field blank.
        c->setEditText(QString());
        w = m_form.text(f.column, c);
        break;
    }
    case FieldKind::Memo: {
        auto *m = m_form.memo(f.column, new QPlainTextEdit(parent));
        m->setTabChangesFocus(true);
        m->setFixedHeight(m->fontMetrics().lineSpacing() * 3 + 12);
        w = m;
        break;
    }
    case FieldKind::Date:
    case FieldKind::TickDate: {
        auto *d = new TDateTickEdit(parent);
        d->setTickable(f.kind == FieldKind::TickDate);
        w = m_form.date(f.column, d);
        break;
    }
    case FieldKind::YesNo:
        w = m_form.yesNo(f.column, new QCheckBox(f.label, parent));
        break;
    case FieldKind::Flag:
        // Passes the first two items, each empty when missing, and the field's default check
        // state.
        w = m_form.flag(f.column, new QCheckBox(f.label, parent), f.items.value(0), f.items.value(1),
                        f.checkedByDefault);
        break;
    case FieldKind::Money:
        w = m_form.money(f.column, new QLineEdit(parent), QString::fromLatin1(kMoneyFormat));
        static_cast<QLineEdit *>(w)->setPlaceholderText(QStringLiteral("￥0.00"));
        break;
    case FieldKind::File: {
        auto *box = new QWidget(parent);
        auto *l = new QHBoxLayout(box);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(2);
        auto *e = m_form.text(f.column, new QLineEdit(box));
        e->setObjectName(f.object);
        auto *pick = new QToolButton(box);
        pick->setObjectName(QStringLiteral("sbFile"));
        pick->setText(QStringLiteral("…"));
        pick->setToolTip(QStringLiteral("请选择文件"));
        auto *open = new QPushButton(QStringLiteral("打开"), box);
        open->setObjectName(QStringLiteral("btnOpenFile"));
        open->setAutoDefault(false);
        l->addWidget(e, 1);
        l->addWidget(pick);
        l->addWidget(open);
        connect(pick, &QToolButton::clicked, this, &TfrmSubRecEdit::chooseFile);
        connect(open, &QPushButton::clicked, this, &TfrmSubRecEdit::openFile);
        // Returns before the common setObjectName, so the object name stays on the inner line edit
        // that holds the path instead of moving to the surrounding box.
        return box;
    }
    }
    w->setObjectName(f.object);
    return w;
}

QWidget *TfrmSubRecEdit::control(const QString &column) const {
    return m_form.control(column);
}

// --- the employee ------------------------------------------------------------------------------

void TfrmSubRecEdit::setArchiveEmployee(qint64 employeeId) {
    m_employeeId = employeeId;
    m_employee = TableRow(employeeTable());
    if (!subrec::loadEmployee(employeeId, &m_employee) && Db::lastError().isError())
        ShowDbError(QStringLiteral("读取员工资料失败，请检查数据连接！"), Db::lastError());
    if (memList) {
        QVariantMap values;
        // The summary gets every employee column, each converted by TableDesc::storedValue from
        // the row's value.
        for (const ColumnDesc &c : employeeTable().columns())
            values.insert(c.name, TableDesc::storedValue(c.type, m_employee.value(c.name)));
        memList->setPlainText(hrm::employeeSummary(values));
    }
}

// Empty for a column the employee table lacks or the row does not hold. A date column gives its
// ISO form, and an invalid date gives empty text.
QString TfrmSubRecEdit::employeeText(const QString &column) const {
    const int i = employeeTable().indexOf(column);
    if (i < 0 || !m_employee.holds(column))
        return QString();
    if (employeeTable().column(i).type == ColumnType::Date) {
        const QDate d = m_employee.date(column);
        return d.isValid() ? d.toString(Qt::ISODate) : QString();
    }
    return m_employee.text(column);
}

bool TfrmSubRecEdit::nameEmployee(const QString &code) {
    // Only the List variant names employees by code. A blank code or one that matches no employee
    // changes nothing and returns false.
    if (m_variant != Variant::List || code.trimmed().isEmpty())
        return false;
    TableRow e(employeeTable());
    if (!subrec::findEmployee(code, &e))
        return false;
    m_employee = e;
    m_employeeId = e.key().toLongLong();
    edtCode->setText(m_employee.text(QStringLiteral("F_code")));
    edtName->setText(m_employee.text(QStringLiteral("F_name")));
    edtDept->setText(m_employee.text(QStringLiteral("F_dept")));
    // Overwrites every copied box, except those whose copy entry itself says to fill only empty
    // boxes.
    copyEmployee(false);
    return true;
}

void TfrmSubRecEdit::findEmployee() {
    if (m_variant != Variant::List)
        return;
    // The picker opens on the code already typed. An empty result leaves the current employee as
    // it is.
    const QString code = SelectEmployee(this, edtCode->text().trimmed()).trimmed();
    if (!code.isEmpty())
        nameEmployee(code);
}

void TfrmSubRecEdit::copyEmployee(bool onlyIntoEmpty) {
    for (const subrec::EmployeeCopy &c : m_record->copies) {
        QWidget *w = control(c.column);
        // Copies skip columns with no control in this variant and controls that are disabled.
        if (!w || !w->isEnabled())
            continue;
        const QString value = employeeText(c.employeeColumn);
        // A box is overwritten only when neither the caller nor the copy entry asks to keep typed
        // values. Otherwise only an empty box, or an invalid date, is filled.
        const bool keepTyped = onlyIntoEmpty || c.onlyIntoEmpty;
        if (auto *e = qobject_cast<QLineEdit *>(w)) {
            if (!keepTyped || e->text().trimmed().isEmpty())
                e->setText(value);
        } else if (auto *cb = qobject_cast<QComboBox *>(w)) {
            if (!keepTyped || cb->currentText().trimmed().isEmpty())
                cb->setEditText(value);
        } else if (auto *d = qobject_cast<TDateTickEdit *>(w)) {
            if (!keepTyped || !d->date().isValid())
                d->setDate(EmptyDate::fromStored(value));
        }
    }
}

void TfrmSubRecEdit::clearEmployee() {
    // In the Tab variant the archive's employee outlasts clearForNew, which then reloads that
    // employee.
    if (m_variant == Variant::Tab)
        return;
    m_employeeId = -1;
    m_employee = TableRow(employeeTable());
    edtCode->clear();
    edtName->clear();
    edtDept->clear();
}

QString TfrmSubRecEdit::codeText() const {
    // Empty in the Tab variant, which has no code box.
    return edtCode ? edtCode->text().trimmed() : QString();
}

// --- the form ----------------------------------------------------------------------------------

void TfrmSubRecEdit::loadRecord(qint64 id) {
    const TableDesc &desc = m_record->desc();
    TableRow row(desc);
    if (!subrec::loadRecord(*m_record, id, &row)) {
        ShowDbError(QStringLiteral("读取%1失败，请检查数据连接！").arg(m_record->recordName),
                    Db::lastError());
        return;
    }
    // m_loading holds off updateMonths while the bound dates are set, so the stored months value
    // is shown as loaded and not recomputed.
    m_loading = true;
    m_form.load(row);
    m_loading = false;
    m_asRead = row;
    if (m_variant == Variant::List) {
        // An id of zero or less, or a table without F_empID, leaves the employee unnamed until
        // validate names one from the code.
        m_employeeId = desc.contains(QStringLiteral("F_empID")) ? row.integer(QStringLiteral("F_empID")) : -1;
        if (m_employeeId <= 0)
            m_employeeId = -1; // a record written without the key: named again by its code on saving
        m_employee = TableRow(employeeTable());
        if (m_employeeId > 0)
            subrec::loadEmployee(m_employeeId, &m_employee);
        // Code and name come from the record's own columns. The department comes from its own
        // column when it has one, otherwise from the employee as now loaded.
        edtCode->setText(row.text(m_record->codeColumn));
        edtName->setText(row.text(m_record->nameColumn));
        edtDept->setText(m_record->deptColumn.isEmpty() ? m_employee.text(QStringLiteral("F_dept"))
                                                        : row.text(m_record->deptColumn));
    }
}

void TfrmSubRecEdit::clearForNew() {
    m_loading = true;
    m_form.clear();
    for (const Field &f : m_record->fields) {
        QWidget *w = control(f.column);
        if (!w)
            continue;
        // Whole fields start at "0" and money fields at a formatted zero amount instead of being
        // left blank.
        if (f.kind == FieldKind::Whole)
            static_cast<QLineEdit *>(w)->setText(QStringLiteral("0"));
        else if (f.kind == FieldKind::Money)
            static_cast<QLineEdit *>(w)->setText(FormatMoney(QString::fromLatin1(kMoneyFormat), Money()));
    }
    m_loading = false;
    // An empty row as read marks the record as new for saveRecord.
    m_asRead = TableRow(m_record->desc());
    clearEmployee();
    if (m_variant == Variant::Tab && m_employeeId > 0) {
        // the employee as he is now (a transfer just saved has moved him)
        setArchiveEmployee(m_employeeId);
        copyEmployee(false);
    }
}

void TfrmSubRecEdit::updateMonths() {
    if (m_loading)
        return;
    auto *from = qobject_cast<TDateTickEdit *>(control(m_record->monthsFrom));
    auto *to = qobject_cast<TDateTickEdit *>(control(m_record->monthsTo));
    auto *months = qobject_cast<QLineEdit *>(control(m_record->monthsColumn));
    // Needs all three controls and two valid dates. An unticked or unset date leaves the months
    // text as it is.
    if (!from || !to || !months || !from->date().isValid() || !to->date().isValid())
        return;
    months->setText(QString::number(subrec::wholeMonths(from->date(), to->date())));
}

bool TfrmSubRecEdit::validate() {
    const auto refuse = [](const QString &text, QWidget *focus) {
        ShowMess(text, MsgInfo);
        if (focus)
            focus->setFocus(Qt::OtherFocusReason);
        return false;
    };
    if (m_variant == Variant::List) {
        const QString code = codeText();
        // A typed code that was never confirmed is looked up now. Only a code that names no
        // employee is refused here.
        if (m_employeeId < 0 && !code.isEmpty() && !nameEmployee(code))
            return refuse(QStringLiteral("没有员工编号为“%1”的员工，请重新输入或选择员工！").arg(code),
                          edtCode);
        // Then an employee must be named and shown, whether by the code, the picker or the loaded
        // record.
        if (edtName->text().trimmed().isEmpty() || m_employeeId < 0)
            return refuse(QStringLiteral("当前员工名称不能为空！"), edtCode);
    }
    if (!m_record->requiredColumn.isEmpty()) {
        auto *e = qobject_cast<QLineEdit *>(control(m_record->requiredColumn));
        if (e && e->text().trimmed().isEmpty())
            return refuse(m_record->requiredMessage, e);
    }
    for (const Field &f : m_record->fields) {
        QWidget *w = control(f.column);
        if (!w)
            continue;
        if (f.kind == FieldKind::Whole) {
            const QString t = static_cast<QLineEdit *>(w)->text().trimmed();
            if (!t.isEmpty() && !isWholeNumber(t))
                return refuse(QStringLiteral("%1必须是整数，请重新输入！").arg(fieldName(f)), w);
        } else if (f.kind == FieldKind::Money) {
            // Every money field must parse as an amount.
            if (!FormBinding::parseAmount(static_cast<QLineEdit *>(w)->text()))
                return refuse(QStringLiteral("%1必须是金额，请重新输入！").arg(fieldName(f)), w);
        } else if (f.kind == FieldKind::File) {
            const QString path = static_cast<QLineEdit *>(w)->text().trimmed();
            // A non-empty path must name an existing file, not a folder.
            if (!path.isEmpty() && !QFileInfo(path).isFile())
                return refuse(QStringLiteral("文件“%1”不存在，请重新选择！").arg(path), w);
        }
    }
    QWidget *late = nullptr;
    // late receives the control of the date that breaks the order, and focus moves to it.
    const QString order = m_form.checkDateOrder(&late);
    if (!order.isEmpty())
        return refuse(order, late);
    return true;
}

qint64 TfrmSubRecEdit::save(Transaction &) {
    const TableDesc &desc = m_record->desc();
    TableRow row(desc);
    // Bound columns first. Then the employee key and the code, name and department columns, taken
    // from the boxes in the List variant and from the archive employee in the Tab variant.
    m_form.read(&row);
    if (desc.contains(QStringLiteral("F_empID")))
        row.set(QStringLiteral("F_empID"), m_employeeId);
    const bool list = m_variant == Variant::List;
    if (!m_record->codeColumn.isEmpty())
        row.set(m_record->codeColumn, list ? codeText() : employeeText(QStringLiteral("F_code")));
    if (!m_record->nameColumn.isEmpty())
        row.set(m_record->nameColumn,
                list ? edtName->text().trimmed() : employeeText(QStringLiteral("F_name")));
    if (!m_record->deptColumn.isEmpty())
        row.set(m_record->deptColumn,
                list ? edtDept->text().trimmed() : employeeText(QStringLiteral("F_dept")));
    // When adding, copied columns that have no box in this variant take the employee's current
    // values, and the entry date becomes today. When editing, the key becomes the current record's
    // id.
    if (isAddMode()) {
        // the copies the tab editor shows no box for: the employee as he is now
        for (const subrec::EmployeeCopy &c : m_record->copies)
            if (!control(c.column))
                row.set(c.column, employeeText(c.employeeColumn));
        if (!m_record->entryDateColumn.isEmpty())
            row.set(m_record->entryDateColumn, QDate::currentDate());
    } else {
        row.setKey(currentId());
    }
    // The result is returned unchanged, whether it is the saved row's id or saveRecord's failure
    // value.
    return subrec::saveRecord(*m_record, row, m_asRead, m_employeeId);
}

bool TfrmSubRecEdit::enterKey(QWidget *focus) {
    // Enter in the code box while no name is shown first tries the typed code, then opens the
    // picker. Only this case returns true.
    if (m_variant == Variant::List && focus == edtCode && edtName->text().trimmed().isEmpty()) {
        if (!nameEmployee(codeText()))
            findEmployee();
        return true;
    }
    return false;
}

bool TfrmSubRecEdit::isModified() const {
    // The code box is not bound to m_form, so its text is compared separately with what
    // markUnmodified kept.
    return m_form.isChanged() || (edtCode && edtCode->text() != m_unchangedCode);
}

void TfrmSubRecEdit::markUnmodified() {
    m_form.markUnchanged();
    m_unchangedCode = edtCode ? edtCode->text() : QString();
}

void TfrmSubRecEdit::chooseFile() {
    // Works only on the F_FilePath column. The dialog starts from the path already entered, and a
    // cancelled dialog changes nothing.
    auto *e = qobject_cast<QLineEdit *>(control(QStringLiteral("F_FilePath")));
    if (!e)
        return;
    const QString path = prompter().openFileName(this, QStringLiteral("请选择文件"), e->text().trimmed(),
                                                 QStringLiteral("所有文件(*.*)"));
    if (!path.isEmpty())
        e->setText(path);
}

void TfrmSubRecEdit::openFile() {
    auto *e = qobject_cast<QLineEdit *>(control(QStringLiteral("F_FilePath")));
    if (!e)
        return;
    const QString path = e->text().trimmed();
    if (path.isEmpty())
        return;
    if (!QFileInfo(path).isFile()) {
        ShowMess(QStringLiteral("文件“%1”不存在！").arg(path), MsgWarning);
        return;
    }
    // The file is checked to exist first, so a false return here is reported as no program to open
    // it.
    if (!openDocument(QUrl::fromLocalFile(path)))
        ShowMess(QStringLiteral("系统中没有可以打开文件“%1”的程序！").arg(path), MsgWarning);
}

void TfrmSubRecEdit::showEvent(QShowEvent *event) {
    // The department combos are filled once, on the first show. The text shown before filling is
    // put back unless session().CurDeptFlag is 1.
    if (!m_shownOnce) {
        m_shownOnce = true;
        // the department boxes as the operator's restriction allows, keeping the text shown
        for (QComboBox *c : std::as_const(m_deptCombos)) {
            const QString text = c->currentText();
            fillDeptCombo(c);
            if (session().CurDeptFlag != 1)
                c->setEditText(text);
        }
    }
    TEditDialog::showEvent(event);
}

// --- the archive's tabs ------------------------------------------------------------------------

bool RunTabEditor(QWidget *owner, int tab, bool add, qint64 employeeId, qint64 rowId) {
    // An index outside the archive's detail tabs opens nothing and returns false.
    if (tab < 0 || tab >= hrm::detailTabs().size())
        return false;
    TfrmSubRecEdit dialog(subrec::tabRecord(tab), TfrmSubRecEdit::Variant::Tab, owner);
    dialog.setArchiveEmployee(employeeId);
    if (add) {
        dialog.setAddMode();
    } else {
        QList<qint64> ids;
        const SqlPart q = hrm::detailQuery(tab, employeeId);
        QList<QVariantList> rows;
        QStringList fields;
        // To edit, the ids of all the employee's rows on this tab are read in query order, so the
        // dialog can step through them. The one asked for must be among them, otherwise nothing
        // opens. If the read fails, the list stays empty and the result is false.
        if (Db::readAll(q.sql, q.binds, &rows, &fields)) {
            // F_ID is found in any letter case. Without it, key is -1 and every id reads as 0.
            const int key = int(fields.indexOf(
                QRegularExpression(QStringLiteral("^F_ID$"), QRegularExpression::CaseInsensitiveOption)));
            for (const QVariantList &r : rows)
                ids << r.value(key).toLongLong();
        }
        const int index = int(ids.indexOf(rowId));
        if (index < 0)
            return false;
        dialog.setEditMode(ids, index);
    }
    dialog.exec();
    // True when at least one save succeeded while the dialog was open, even if it was then
    // cancelled.
    return dialog.saveCount() > 0;
}
