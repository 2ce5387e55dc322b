#pragma once
#include "statdesc.h"

#include "core/dberror.h"

#include <QList>
#include <QString>

// The personnel statistics over the employee archive: the contract-expiry reminder, the
// insurance and resignation lists, the archive statistics and the chart of one attribute.
namespace stats {

// 员工合同到期提醒统计表 (command 215): contracts ending within the period.
const StatDesc &contractReminderDesc();
// 员工保险管理 (command 208): the insured employees.
const StatDesc &insuranceDesc();
// 员工离职管理 (command 209): the employees who have left.
const StatDesc &resignationDesc();
// 员工档案查询统计列表 (command 214).
const StatDesc &empDetailDesc();

// The insurance list: the description's statement with the state of the radio group
// "RadioGroup1" ("0" 正常 in service, "1" 离职 left, "2" 全部 all; anything else as 正常).
SqlPart insuranceList(const FilterValues &values);
// The archive statistics: the description's statement with the box 离职否 "cbbLZflag"
// (是: left, 否: in service, blank: all).
SqlPart empDetailList(const FilterValues &values);

// One statistic of the chart window: the list entry and the column counted.
struct ChartStat {
    QString caption; // "技术职称", "部    门", …
    QString column;  // "F_jishuZC", …
};
// The twelve statistics of the chart window, in list order.
const QList<ChartStat> &chartStats();

// One category of a chart: the attribute value and its number of employees (never 0).
struct ChartSlice {
    QString name;
    int count = 0;
};
// The employees the operator may see, hired within the period (an open bound: from the empty
// date, or to 3000-08-14, so that employees without a hire date count), those who have left only
// with includeLeft, counted per value of the statistic's column; the largest first, then by
// value. False with *error when they cannot be read.
bool chartSlices(const ChartStat &stat, const std::optional<QDate> &from, const std::optional<QDate> &to,
                 bool includeLeft, QList<ChartSlice> *slices, DbError *error = nullptr);
// The label of a slice: the value ("未填写" for a blank one), the count and its share of total
// with one decimal: "本科 3人 (37.5%)".
QString sliceLabel(const ChartSlice &slice, int total);

} // namespace stats
