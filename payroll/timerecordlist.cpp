/*
 * Time-rate record list window: the production-record list base set up from timerate::listDesc(),
 * with its own editor and delete question.
 */
#include "timerecordlist.h"

#include "timerecordeditor.h"
#include "timerecords.h"

#include "core/dbgrid.h"
#include "core/windowplacement.h"

#include <QLabel>

TFrmSCJScountGL::TFrmSCJScountGL(QWidget *parent) : TFrmProdRecordList(timerate::listDesc(), parent) {
    statusPanel(3)->setText(QStringLiteral("澜禾软件  生产计时  "));
}

TEditDialog *TFrmSCJScountGL::createEditor() {
    return new TFrmSCJScountEdit(this);
}

QString TFrmSCJScountGL::deleteQuestion() const {
    return QStringLiteral("真的要删除员工“%1”的当前计时记录吗？")
        .arg(grid()->currentValue(QStringLiteral("F_empName")).toString());
}

// Runs the list modally; the window is placed by the list placement and destroyed when exec
// returns.
void OpenTimeRecords(QWidget *owner) {
    TFrmSCJScountGL w(owner);
    DispFormPos(&w, PlaceList);
    w.exec();
}
