#pragma once
#include "piecerecords.h"
#include "recordlistwindow.h"

class QAction;
class QWidget;

// "员工生产计件管理": the piece-rate production records, with the production-record list's
// filters, side list and commands, the editor TFrmSCJJcountEdit, and "刷新", which reprices the
// listed records at their processes' current unit prices.
class TFrmSCJJcountGl : public TFrmProdRecordList {
    Q_OBJECT
public:
    explicit TFrmSCJJcountGl(QWidget *parent = nullptr);

    // "刷新": reprices the listed records (refused without "修  改"), reopens the list on the
    // same record and tells how many records were repriced and how many were left because their
    // process no longer exists. The result of the repricing (not ok when nothing was done).
    piece::RepriceResult repriceList();

    QAction *actRefresh = nullptr;

protected:
    TEditDialog *createEditor() override;
    QString deleteQuestion() const override;
};

// Opens the piece-rate list over owner (main command 301).
void OpenPieceRecords(QWidget *owner);
