#pragma once
#include "subrecords.h"

#include "core/editdialog.h"
#include "core/formbinding.h"

#include <QList>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

// The edit dialog of every employee sub-record, driven by the record's description
// (subrec::Record): its fields, their columns and lookups, the checks before saving and the
// record's own steps (a transfer moves the employee, a contract counts its months).
//
// The list editor (opened from a sub-record list) names the employee in the dialog: a code
// typed into "员工编号" and Enter, or the selection dialog behind the search button. The tab
// editor (opened from the archive's tabs) belongs to the archive's current employee, whose
// summary it shows beside the fields. Either writes the record's columns through the table's
// description in one transaction; an edit is refused when another workstation saved or deleted
// the record since it was loaded.
class TfrmSubRecEdit : public TEditDialog {
    Q_OBJECT
public:
    enum class Variant { List, Tab };

    TfrmSubRecEdit(const subrec::Record &record, Variant variant, QWidget *parent = nullptr);
    ~TfrmSubRecEdit() override;

    const subrec::Record &record() const { return *m_record; }
    Variant variant() const { return m_variant; }

    // Tab editor: the employee the records belong to (before the mode is set).
    void setArchiveEmployee(qint64 employeeId);
    // List editor: names the employee with this code as Enter in the code box does: the code,
    // name and department boxes and the record's copies of the employee are filled. False, with
    // the boxes as they were, when no single employee has that code.
    bool nameEmployee(const QString &code);
    // List editor: the selection dialog with the code box's text; names the employee chosen.
    void findEmployee();
    // The employee the record belongs to; -1 while none is named.
    qint64 employeeId() const { return m_employeeId; }

    // The control that shows a column; nullptr when the dialog has none.
    QWidget *control(const QString &column) const;
    const FormBinding &form() const { return m_form; }

    // The contract's file: "请选择文件" puts the chosen path into the box; "打开" opens it.
    void chooseFile();
    void openFile();

    QLineEdit *edtCode = nullptr; // the employee (list editor)
    QToolButton *sbFind = nullptr;
    QLineEdit *edtName = nullptr;
    QLineEdit *edtDept = nullptr;
    QPlainTextEdit *memList = nullptr; // the employee's summary (tab editor)

protected:
    void loadRecord(qint64 id) override;
    void clearForNew() override;
    bool validate() override;
    qint64 save(Transaction &t) override;
    bool enterKey(QWidget *focus) override;
    bool isModified() const override;
    void markUnmodified() override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *makeControl(const subrec::Field &f, QWidget *parent);
    void buildEmployeeBoxes(class QGridLayout *grid, int *row);
    // Fills the record's copies of the employee into the form's fields.
    void copyEmployee(bool onlyIntoEmpty);
    void clearEmployee();
    void updateMonths();
    // The employee's value of a column of t_employee as text ("" for the empty date).
    QString employeeText(const QString &column) const;
    QString codeText() const;

    const subrec::Record *m_record;
    Variant m_variant;
    FormBinding m_form;
    TableRow m_asRead;   // the record as loaded, to refuse overwriting another's save
    TableRow m_employee; // the employee named (list) or the archive's (tab)
    qint64 m_employeeId = -1;
    QList<QComboBox *> m_deptCombos;
    QString m_unchangedCode;
    bool m_loading = false;
    bool m_shownOnce = false;
};

// The archive's tab editors (TfrmHRMman::setTabEditor): the record of the tab in add mode, or
// in edit mode on rowId with the navigator over the employee's rows of that tab. True when a
// record was saved.
bool RunTabEditor(QWidget *owner, int tab, bool add, qint64 employeeId, qint64 rowId);
