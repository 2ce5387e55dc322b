#pragma once
#include "statdesc.h"

// The descriptions of the production statistics windows over the piece-rate records and the
// product processes.
namespace stats {

// 生产计件明细统计列表 (command 401): the piece-rate records of a period, filtered.
const StatDesc &pieceDetailDesc();
// 产品工序明细统计表 (command 309): the product processes with their piece prices.
const StatDesc &goodDetailDesc();

} // namespace stats
