#pragma once
#include "ustatwindow.h"

// 生产计件明细统计列表 (command 401).
class TfrmSCJJdetailTJ : public TStatWindow {
    Q_OBJECT
public:
    explicit TfrmSCJJdetailTJ(QWidget *parent = nullptr);
};

// 产品工序明细统计表 (command 309); 导出 writes an Excel workbook.
class TfrmGoodDetailTJ : public TStatWindow {
    Q_OBJECT
public:
    explicit TfrmGoodDetailTJ(QWidget *parent = nullptr);

protected:
    void exportList() override;
};
