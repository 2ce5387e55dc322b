/*
 * Each production statistics window passes its description to its base, and the totals windows
 * derive from TStatTotalWindow. Only 产品工序明细统计表 adds behaviour: a multi-select row grid and an
 * Excel export.
 */
#include "statwindows.h"

#include "piecestats.h"
#include "timestats.h"

#include "core/dbgrid.h"
#include "core/gridexport.h"

TfrmSCJJdetailTJ::TfrmSCJJdetailTJ(QWidget *parent) : TStatWindow(stats::pieceDetailDesc(), parent) {}

TfrmGoodDetailTJ::TfrmGoodDetailTJ(QWidget *parent) : TStatWindow(stats::goodDetailDesc(), parent) {
    grid()->setRowSelect(true);
    grid()->setMultiSelect(true);
}

// Like the base, it exports only once a query has opened a result.
void TfrmGoodDetailTJ::exportList() {
    if (hasResult())
        ExportGridToExcel(grid(), QStringLiteral("产品工序明细统计"), true);
}

TFrmSCJJtotalTJ::TFrmSCJJtotalTJ(QWidget *parent) : TStatTotalWindow(stats::pieceTotalsDesc(), parent) {}

TfrmSCJSdetailTJ::TfrmSCJSdetailTJ(QWidget *parent) : TStatWindow(stats::timeDetailDesc(), parent) {}

TFrmSCJStotalTJ::TFrmSCJStotalTJ(QWidget *parent) : TStatTotalWindow(stats::timeTotalsDesc(), parent) {}
