#pragma once
#include "subrecords.h"

#include "core/listwindow.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QToolButton;
class TDateTickEdit;
class TPeriodPicker;

// The list window of one kind of employee sub-record across all employees (contracts,
// training, assessments, transfers, rewards and penalties, salary adjustments, residence
// permits, family-planning certificates), driven by the member's description
// (subrec::ListMember): its query and period, quick search (a text box, or a drop-down for the
// kinds chosen from a list), value list or status filter, grid columns, delete question,
// report template and export name. Records are added and edited in the record's list editor.
class TfrmSubRecList : public TListWindow {
    Q_OBJECT
public:
    explicit TfrmSubRecList(const subrec::ListMember &member, QWidget *parent = nullptr);
    ~TfrmSubRecList() override;

    const subrec::ListMember &member() const { return *m_member; }

    QComboBox *ComboBox1 = nullptr;  // 查询类型
    QLineEdit *Edit1 = nullptr;      // 查询内容, typed
    QComboBox *ComboBox2 = nullptr;  // 查询内容, chosen from a list
    TPeriodPicker *period = nullptr; // the period bar; the two date boxes below are its own
    TDateTickEdit *dtpFromDate = nullptr;
    TDateTickEdit *dtpToDate = nullptr;
    QRadioButton *rbNormal = nullptr; // 正常 (status filter)
    QRadioButton *rbLeft = nullptr;   // 离职
    QRadioButton *rbAll = nullptr;    // 全部
    QPushButton *btnFind = nullptr;   // 查询
    QToolButton *SpeedButton2 = nullptr;
    QTableWidget *vleList = nullptr; // the value list (members that have one)
    QComboBox *cbbListType = nullptr;
    QPushButton *Button1 = nullptr; // 刷新列表

    // The filters as they stand.
    subrec::ListFilter filter() const;
    // Refills the value list for the chosen attribute ("全部" selected) and reloads the list once.
    void refillValueList();
    // The report variables: memoDate (the period with the member's word) and sCurKHname.
    QVariant reportValue(const QString &name) const override;

protected:
    SqlPart buildQuery() const override;
    void openList() override;
    void addRecord() override;
    void editRecord() override;
    QString deleteQuestion() const override;
    QString recordTable() const override { return m_member->table; }
    bool enterKey(QWidget *focus) override;

private:
    void buildFilterArea();
    void buildSidePanel();
    void searchKindChanged();
    void refresh();

    const subrec::ListMember *m_member;
    QButtonGroup *m_status = nullptr;
    bool m_filling = false;
};

// Opens the list window of a command (202–207, 210, 211) over owner; false for another command.
bool RunSubRecList(QWidget *owner, const QString &command);
