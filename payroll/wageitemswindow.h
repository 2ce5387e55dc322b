#pragma once
#include "wageitemdraft.h"

#include "core/report.h"

#include <QDialog>
#include <QList>

class DBGridEh;
class QAbstractButton;
class QButtonGroup;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
struct GridRowChange;

// The wage item window "自定义工资栏目": the template items in four tabs by kind (payable,
// deduction, neither, text), each a grid of code, in-use flag, name, formula and read-only flag,
// the rows of items in use in red. Changes are kept in the window until "!工资表启用此设置"
// writes them all; closing the window drops them. The formula cell opens the formula editor;
// a formula with a fault is refused and never written, one that reads an item calculated later
// or reads in a circle is written once the clerk keeps it. "恢复默认" restores the delivered
// item set, "!设置公式计算次序" opens the order dialog, and the list of items in use is printed
// through the template frGongzixiangmu. Changing the items needs "修  改".
class TFrmWageItemGl : public QDialog {
    Q_OBJECT
public:
    explicit TFrmWageItemGl(QWidget *parent = nullptr);

    // The template of the item list.
    static QString reportTemplateName() { return QStringLiteral("frGongzixiangmu"); }
    // The item kind (F_i) shown by each tab, in tab order: payable, deduction, neither, text.
    static int kindOfTab(int tab);
    static int tabOfKind(int kind);

    DBGridEh *grid(int tab) const { return m_grids.value(tab); }
    int currentTab() const;
    // Shows the tab at index and checks its entry of "项目分类".
    void showTab(int index);
    WageItemDraft &draft() { return m_draft; }
    // Shows the tab of an item and makes its row current.
    void selectItem(const QString &code);

    // --- commands ---
    // "恢复默认": asks, restores the delivered item set and reads it again (pending changes go).
    void restoreDefaults();
    // "设置工资项目表": the report designer on the item list.
    void designReport();
    // "打印工资项目表": the preview of the item list.
    void printReport();
    // "!设置公式计算次序": the order dialog.
    void openOrderDialog();
    // "!工资表启用此设置": checks the pending changes, asks, writes them and closes the window.
    // False when nothing was written.
    bool applyChanges();
    // Opens the formula editor on an item; typed is appended to its formula (a character typed
    // on the cell). The formula kept there becomes a pending change.
    void editFormula(const QString &code, const QString &typed = QString());

    // The items in use as read, by display order, with the caption of their kind (F_kindName):
    // the data of the item list. False with *error when the database cannot be read.
    static bool readReportData(ReportData *data, DbError *error);

    QButtonGroup *rgKinds = nullptr;
    QList<QRadioButton *> kindButtons;
    QPushButton *btnRestore = nullptr;
    QLabel *lblNote = nullptr;
    QTabWidget *tabs = nullptr;
    QLabel *lblBottomNote = nullptr;
    QPushButton *btnDesign = nullptr;
    QPushButton *btnPrint = nullptr;
    QPushButton *btnOrder = nullptr;
    QPushButton *btnApply = nullptr;

private:
    // After the settings were applied: offers to give them also to a month that exists (the
    // newest by default), its amounts untouched.
    void offerToMonth();
    // Posts what the grids hold and fills them again from the draft, keeping their current rows.
    void showRows();
    bool writeBack(const GridRowChange &change);
    void postGrids();
    bool reload();

    WageItemDraft m_draft;
    QList<DBGridEh *> m_grids;
};
