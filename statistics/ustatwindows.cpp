/*
 * Constructs the piece-rate detail and product-process detail windows from their descriptions; the
 * latter selects many rows and exports its grid to Excel.
 */
#include "ustatwindows.h"

#include "piecestats.h"

#include "core/dbgrid.h"
#include "core/gridexport.h"

TfrmSCJJdetailTJ::TfrmSCJJdetailTJ(QWidget *parent) : TStatWindow(stats::pieceDetailDesc(), parent) {}

TfrmGoodDetailTJ::TfrmGoodDetailTJ(QWidget *parent) : TStatWindow(stats::goodDetailDesc(), parent) {
    grid()->setRowSelect(true);
    grid()->setMultiSelect(true);
}

void TfrmGoodDetailTJ::exportList() {
    if (hasResult())
        ExportGridToExcel(grid(), QStringLiteral("产品工序明细统计"), true);
}
