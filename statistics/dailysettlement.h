#pragma once
#include "dailysettlementstats.h"
#include "statwindow.h"

class DBGridEh;
class QDateEdit;
class QRadioButton;
class QWidget;

// The two daily settlement windows: the period by dates (自 … 至 …) or by month, the department
// box, and a result built in tempRiJie before it opens. A build that fails says so and shows no
// result. After a query the first status panel shows "当天日期：" and the last day.
class TRiJieWindow : public TStatWindow {
    Q_OBJECT
public:
    TRiJieWindow(const stats::StatDesc &desc, stats::RiJieBuilder::Kind kind, QWidget *parent = nullptr);

    // The period and department as the panel shows them.
    stats::RiJiePeriod settlementPeriod() const;

    QRadioButton *rbDate = nullptr;
    QRadioButton *rbMonth = nullptr;
    QWidget *pDate = nullptr;
    QWidget *pMonth = nullptr;
    QDateEdit *dtpFromDate = nullptr;
    QDateEdit *dtpToDate = nullptr;
    QDateEdit *dtpMonth = nullptr;

protected:
    bool prepareQuery() override;
    SqlPart buildQuery() const override;
    // memoDate ("日期：自 … 至…") and memoDept (the department box).
    QVariant windowValue(const QString &name) const override;
    // The period of the result on screen (of the panel before the first query).
    stats::RiJiePeriod shownPeriod() const { return m_queried ? m_lastPeriod : settlementPeriod(); }
    // Runs before tempRiJie is emptied: grids over it or over the records let their rows go.
    virtual void releaseRows() {}

private:
    stats::RiJieBuilder::Kind m_kind;
    stats::RiJiePeriod m_lastPeriod;
    bool m_queried = false;
};

// 员工工资日结统计表 (command 413).
class TfrmGZrijieDetailTJ : public TRiJieWindow {
    Q_OBJECT
public:
    explicit TfrmGZrijieDetailTJ(QWidget *parent = nullptr);
};

// 员工工资日结汇总统计 (command 414): the employees at the left, the chosen employee's piece-rate
// (DBGridEh2) and time-rate records (DBGridEh3) at the right. 打印 and 设置 offer four reports.
class TfrmGZrijieTotalTJ : public TRiJieWindow {
    Q_OBJECT
public:
    explicit TfrmGZrijieTotalTJ(QWidget *parent = nullptr);

    // The reports of 打印 and 设置, in menu order.
    enum Report { Detailed, List, PieceRecords, TimeRecords };
    static QString reportTemplate(Report report);
    // The data the template of a report is given.
    ReportData reportData(Report report) const;

    DBGridEh *DBGridEh2 = nullptr;
    DBGridEh *DBGridEh3 = nullptr;

protected:
    void openList() override;
    void printList() override;
    void designReport() override;
    void releaseRows() override;

private:
    void showRecords();
    void runReport(Report report, bool design);
};
