/*
 * Registers each payroll command window with the caller's add callback, pairing a command code
 * with a function that opens that window over the owner. Most codes hand over a static execute or
 * an opener function directly. The wage item window is built here as a local dialog, placed and
 * run modally. Codes 303 and 304 open the same record window, once for deductions and once for
 * allowances.
 */
#include "payrollcommands.h"

#include "bankformatswindow.h"
#include "cashdistribution.h"
#include "deductionlist.h"
#include "itemizeddeductionlist.h"
#include "monthwagewindow.h"
#include "piecerecordlist.h"
#include "productprocesses.h"
#include "taxsettingswindow.h"
#include "timerecordlist.h"
#include "wageitemswindow.h"
#include "worktypelist.h"

#include "core/windowplacement.h"

namespace payroll {

void registerCommands(const std::function<void(const QString &code, Opener opener)> &add) {
    // The dialog lives on the stack, so it must run modally with exec; DispFormPos places it
    // before it shows.
    add(QStringLiteral("307"), [](QWidget *owner) {
        TFrmWageItemGl w(owner);
        DispFormPos(&w, PlaceDialog);
        w.exec();
    });
    add(QStringLiteral("308"), [](QWidget *owner) { TFrmGoodMan::execute(owner); });
    add(QStringLiteral("301"), OpenPieceRecords);
    add(QStringLiteral("105"), TfrmGZtypeSET::execute);
    add(QStringLiteral("107"), TfrmTaxSettings::execute);
    add(QStringLiteral("108"), TfrmBankFormats::execute);
    add(QStringLiteral("310"), TfrmSpecialDeductions::execute);
    add(QStringLiteral("302"), OpenTimeRecords);
    add(QStringLiteral("303"),
        [](QWidget *owner) { TFrmEnterMan::execute(enterrecords::deductionKind(), owner); });
    add(QStringLiteral("305"), TFrmMonthWageGl::execute);
    add(QStringLiteral("306"), TFrmWagePutOutGl::execute);
    add(QStringLiteral("304"),
        [](QWidget *owner) { TFrmEnterMan::execute(enterrecords::allowanceKind(), owner); });
}

} // namespace payroll
