#pragma once
#include "core/editdialog.h"
#include "core/formbinding.h"
#include "employeestore.h"

#include <QList>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QTabWidget;
class TDateTickEdit;

// The employee editor "员工档案资料": adds or edits one employee of t_employee with its photo,
// contract summary and leaving data. It generates codes on request ("自动"), refuses duplicate
// codes and names, and when an employee's code, name or department changes carries the change
// into the copies in the sub-record and payroll tables, all in one transaction.
class TfrmEmpEdit : public TEditDialog {
    Q_OBJECT
public:
    explicit TfrmEmpEdit(QWidget *parent = nullptr);
    ~TfrmEmpEdit() override;

    // Opened from the employee selection dialog: no "连续新增", no navigator, an empty form;
    // the dialog closes after one save.
    void setQuickAdd();
    bool isQuickAdd() const { return m_quickAdd; }

    // Puts a newly generated code into the code box; false (after a message) when none can be
    // generated, "自动" is then unticked.
    bool generateCode();
    // Loads the photo from a picture file; on failure says so and keeps the current photo.
    bool loadPhotoFile(const QString &path);
    // Fills the birth date and the sex from a valid identity number while the birth date is
    // empty (when the number box is left).
    void takeFromIdNumber();
    // "清空显示": no photo, no photo path.
    void clearPhoto();
    // "载入图片" (also a double-click on the photo): the picture window chooses the photo file.
    void choosePhoto();
    empstore::Photo photo() const { return m_photo; }
    QString photoPath() const { return m_photoPath; }

    // The state the "自动" box starts with in a new add dialog: the last add's choice, also kept
    // in config.ini ([sys] bZDcode) across program runs.
    static bool rememberedAutoCode();

    // The form's values as they would be saved: the columns of t_employee the editor writes.
    empstore::Employee formValues() const;
    // The controls and their columns.
    const FormBinding &form() const { return m_form; }

    QTabWidget *tabs;
    QLineEdit *edtcode;
    QCheckBox *cbZDEmpCode;
    QLineEdit *edtname;
    QComboBox *cbbDept;
    QComboBox *cbbduty;
    QRadioButton *rbMale, *rbFemale;
    QRadioButton *rbMarried, *rbSingle;
    QRadioButton *rbInsured, *rbUninsured;
    QComboBox *cbbXueliLB, *cbbXueli, *cbbJishuZC;
    QLineEdit *edtXuexiao, *edtZhuanye;
    TDateTickEdit *dtpbiYe;
    QLineEdit *edtjiguan;
    QComboBox *cbbminzu;
    QLineEdit *edthomephone, *edtmovePhone, *edtAddress;
    TDateTickEdit *dtpBirthday;
    QLineEdit *edtSFZcode;
    QCheckBox *cbForeignId;  // the number is another document's: no identity-number check
    QCheckBox *cbCardExempt; // the wage card is no UnionPay card: no card-number check
    TDateTickEdit *dtpBegin;
    QComboBox *cbbLaiyuan;
    QLineEdit *edtGongziCode;
    QComboBox *cbbZZmianmao, *cbbPYxingshi;
    QLineEdit *ceGongZi;
    QLineEdit *edtDAcode;
    TDateTickEdit *dtpQDdate;
    QComboBox *cbbHTqixian;
    TDateTickEdit *dtpEndDate;
    // 社保与个税
    QComboBox *cbbIDType;             // 证件类型
    QLineEdit *ceSIBase, *ceFundBase; // social insurance and housing fund base
    QCheckBox *cbFundFlag, *cbTax60k;
    QPlainTextEdit *Memo1, *Memo2;
    QCheckBox *cbUseFlag;
    QComboBox *cbbLZtype;
    TDateTickEdit *dtpLZdate;
    QLineEdit *edtLZmem;
    QLabel *Image1;
    QPushButton *BitBtn1, *BitBtn2;
    QCheckBox *CheckBox2;

protected:
    void loadRecord(qint64 id) override;
    void clearForNew() override;
    bool validate() override;
    qint64 save(Transaction &t) override;
    void focusFirstField() override;
    bool isModified() const override;
    void markUnmodified() override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setPhoto(const empstore::Photo &photo, const QString &path);
    void showLeavingFields();
    void afterSave();
    FormBinding m_form;
    QList<QWidget *> m_leaving;
    bool m_quickAdd = false;
    bool m_shownOnce = false;
    empstore::Photo m_photo;
    QByteArray m_unchangedPhoto;
    QString m_photoPath;
    QString m_loadedCode, m_loadedName, m_loadedDept;
    empstore::Employee m_asRead; // the stored record as loaded, to refuse overwriting another's save
};

// Opens the editor for a new employee (add) or for the row at index with the navigator over
// rows (edit). The key of the last employee saved; 0 when nothing was saved.
qint64 RunEmpEdit(QWidget *owner, bool add, const NeighbourSource &rows, int index);
// Opens the editor in quick-add mode for the employee selection dialog. The new employee's
// key; 0 when nothing was saved.
qint64 RunEmpQuickAdd(QWidget *owner);
