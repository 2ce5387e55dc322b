/*
 * Builds the piece-rate list window on the production-record list base, supplies its editor and
 * delete question, and adds the "刷新" command. "刷新" runs repriceList, which needs edit permission
 * and reprices the records the current query selects. It then reopens the list on the record that
 * was current and reports the counts, as a warning when any record was skipped. OpenPieceRecords
 * shows the window modally.
 */
#include "piecerecordlist.h"

#include "piecerecordeditor.h"

#include "core/dbgrid.h"
#include "core/messages.h"
#include "core/permission.h"
#include "core/waitcursor.h"
#include "core/windowplacement.h"

#include "core/dberror.h"

#include <QAction>
#include <QLabel>

TFrmSCJJcountGl::TFrmSCJJcountGl(QWidget *parent) : TFrmProdRecordList(piece::listDesc(), parent) {
    actRefresh = addCommand(QStringLiteral("刷新"), QStringLiteral("view-refresh"), Print);
    actRefresh->setToolTip(QStringLiteral("按工序的现行单价重新计算所列记录的单价和金额"));
    // The command follows the edit permission; repriceList checks the permission again before
    // doing anything.
    enableForPermission(actRefresh, Permission::Edit);
    connect(actRefresh, &QAction::triggered, this, [this] { repriceList(); });
    statusPanel(3)->setText(QStringLiteral("澜禾软件  生产计件  "));
}

TEditDialog *TFrmSCJJcountGl::createEditor() {
    return new TFrmSCJJcountEdit(this);
}

QString TFrmSCJJcountGl::deleteQuestion() const {
    return QStringLiteral("真的要删除员工“%1”的当前计件记录“%2”吗？")
        .arg(grid()->currentValue(QStringLiteral("F_EmpName")).toString(),
             grid()->currentValue(QStringLiteral("F_Name")).toString());
}

piece::RepriceResult TFrmSCJJcountGl::repriceList() {
    piece::RepriceResult result;
    // Without permission or with an empty list, the default result (ok false, all counts zero) is
    // returned and nothing is read.
    if (!requirePermission(Permission::Edit) || recordCount() == 0)
        return result;
    // The current key is taken before repricing so that refreshList can land on the same record
    // afterwards.
    const qint64 keep = currentId();
    {
        // The block ends the wait cursor before any message box appears.
        WaitCursor wait;
        result = piece::repriceListed(buildQuery());
    }
    // On failure the list is not refreshed.
    if (!result.ok) {
        ShowDbError(QStringLiteral("刷新计件单价失败，记录没有改变。"), result.error);
        return result;
    }
    refreshList(keep);
    QString text =
        QStringLiteral("按工序的现行单价刷新了所列的 %1 条计件记录，其中 %2 条的单价和金额已更新。")
            .arg(result.listed)
            .arg(result.changed);
    if (result.missing > 0)
        text += QStringLiteral(
                    "\n有 %1 条记录的工序（工序编号和产品名称）已不存在，这些记录的单价和金额没有改变。")
                    .arg(result.missing);
    if (result.outOfRange > 0)
        text += QStringLiteral("\n有 %1 条记录按现行单价计算的金额超出范围，这些记录没有改变。")
                    .arg(result.outOfRange);
    // For example, listed 10, changed 7, missing 2 and outOfRange 0 gives the main line plus the
    // missing line, shown as a warning.
    ShowMess(text, result.missing > 0 || result.outOfRange > 0 ? MsgWarning : MsgInfo);
    return result;
}

void OpenPieceRecords(QWidget *owner) {
    TFrmSCJJcountGl w(owner);
    DispFormPos(&w, PlaceList);
    w.exec();
}
