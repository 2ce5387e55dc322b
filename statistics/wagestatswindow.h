#pragma once
#include "statwindow.h"
#include "wagestats.h"

class QProgressBar;
class QSpinBox;

// The base of the windows whose columns are the wage items (407, 408, 411, 412, 405): at opening
// the columns are built from the current items in use (the description's fixed columns first)
// and, where the description says so, dressed by the stored layout. A window that saves into the
// items writes captions, widths, order and alignment into the current wage items, which the
// monthly wage tables and every wage-column window build from.
class TWageColumnsWindow : public TStatWindow {
    Q_OBJECT
public:
    TWageColumnsWindow(const stats::WageColumnsDesc &desc, QWidget *parent = nullptr);
    const stats::WageColumnsDesc &wageDesc() const { return m_wage; }

protected:
    void openList() override;

private:
    void buildColumns();
    void askSaveToItems();

    const stats::WageColumnsDesc &m_wage;
};

// 员工工资汇总统计列表 (command 407).
class TfrmYGGZtotalTJ : public TWageColumnsWindow {
    Q_OBJECT
public:
    explicit TfrmYGGZtotalTJ(QWidget *parent = nullptr);
};

// 部门工资汇总统计列表 (command 408).
class TfrmBMGZtotalTJ : public TWageColumnsWindow {
    Q_OBJECT
public:
    explicit TfrmBMGZtotalTJ(QWidget *parent = nullptr);
};

// 员工工资台帐统计列表 (command 411): the name box is filled only by the picker, and 查询 needs
// an employee.
class TfrmYGTZtotalTJ : public TWageColumnsWindow {
    Q_OBJECT
public:
    explicit TfrmYGTZtotalTJ(QWidget *parent = nullptr);

protected:
    bool prepareQuery() override;
};

// 部门工资台帐统计列表 (command 412).
class TfrmBMTZtotalTJ : public TWageColumnsWindow {
    Q_OBJECT
public:
    explicit TfrmBMTZtotalTJ(QWidget *parent = nullptr);
};

// 工资核算明细统计列表 (command 405).
class TFrmGZHSdetailTJ : public TWageColumnsWindow {
    Q_OBJECT
public:
    explicit TFrmGZHSdetailTJ(QWidget *parent = nullptr);
};

// 工资核算汇总统计列表 (command 406): 查询 builds tempGZHS, then shows it.
class TfrmGZHStotalTJ : public TStatWindow {
    Q_OBJECT
public:
    explicit TfrmGZHStotalTJ(QWidget *parent = nullptr);

protected:
    bool prepareQuery() override;
    SqlPart buildQuery() const override;
};

// The annual reports: 工资年份 and 年报项目 choose one wage item through one year; 查询 builds
// tempGZNB and shows it. An empty result says in the first status panel whether the year has no
// wage table at all or no wage rows match.
class TAnnualReportWindow : public TStatWindow {
    Q_OBJECT
public:
    TAnnualReportWindow(stats::AnnualReport::Kind kind, QWidget *parent = nullptr);

    QSpinBox *rseYear = nullptr;
    QComboBox *cbbItem = nullptr;
    QProgressBar *ProgressBar1 = nullptr;

protected:
    bool prepareQuery() override;
    SqlPart buildQuery() const override;
    // The stored layout and the money formats; the department report's first footer reads "合  计".
    void openList() override;
    // memoDate ("年份：2024") and memoItem (the item's name) of the report on screen.
    QVariant windowValue(const QString &name) const override;

private:
    void showOutcome();

    stats::AnnualReport::Kind m_kind;
    int m_year = 0;
    QString m_item;
};

// 员工工资年报汇总统计列表 (command 409).
class TfrmYGNBtotalTJ : public TAnnualReportWindow {
    Q_OBJECT
public:
    explicit TfrmYGNBtotalTJ(QWidget *parent = nullptr);
};

// 部门工资年报汇总统计列表 (command 410).
class TfrmBMNBtotalTJ : public TAnnualReportWindow {
    Q_OBJECT
public:
    explicit TfrmBMNBtotalTJ(QWidget *parent = nullptr);
};
