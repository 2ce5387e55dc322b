#pragma once
#include "totalstats.h"

// The descriptions of the time-rate statistics windows over wg_ShengChanJSrec.
namespace stats {

// 生产计时明细统计列表 (command 403): the time-rate records of a period, filtered.
const StatDesc &timeDetailDesc();
// 生产计时汇总统计列表 (command 404): the time-rate records totalled by day, employee,
// production order or work type, never mixing time units.
const TotalsDesc &timeTotalsDesc();

} // namespace stats
