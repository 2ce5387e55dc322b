/*
 * Declares the window classes for commands 401 to 404 and 309. Each constructor takes only an
 * optional parent, which is the form the opener template in statisticscommands.cpp uses to build a
 * window.
 */
#pragma once
#include "statwindow.h"
#include "totalstatwindow.h"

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

// 生产计件汇总统计列表 (command 402).
class TFrmSCJJtotalTJ : public TStatTotalWindow {
    Q_OBJECT
public:
    explicit TFrmSCJJtotalTJ(QWidget *parent = nullptr);
};

// 生产计时明细统计列表 (command 403).
class TfrmSCJSdetailTJ : public TStatWindow {
    Q_OBJECT
public:
    explicit TfrmSCJSdetailTJ(QWidget *parent = nullptr);
};

// 生产计时汇总统计列表 (command 404).
class TFrmSCJStotalTJ : public TStatTotalWindow {
    Q_OBJECT
public:
    explicit TFrmSCJStotalTJ(QWidget *parent = nullptr);
};
