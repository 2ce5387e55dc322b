/*
 * Maps each statistics command code to an opener for its window, and registerCommands hands each
 * code and opener pair to the caller's add function. It keeps no table of its own, so what happens
 * with a duplicate code is up to the caller. Each opener builds its window on the stack under the
 * given owner, places it and runs it modally, so the window is destroyed as soon as exec returns.
 */
#include "statisticscommands.h"

#include "birthdayreminder.h"
#include "contractreminder.h"
#include "dailysettlement.h"
#include "employeecharts.h"
#include "employeestats.h"
#include "insurancestats.h"
#include "resignationstats.h"
#include "statwindows.h"
#include "wagestatswindow.h"

#include "core/windowplacement.h"

namespace statistics {

namespace {

// A statistics window is placed as a list window, shown modally and freed when it closes.
template <class Window> Opener opener(FormPlace place = PlaceList) {
    // The placement is captured by value, so each opener keeps the place chosen when it was
    // registered.
    return [place](QWidget *owner) {
        Window w(owner);
        DispFormPos(&w, place);
        w.exec();
    };
}

} // namespace

void registerCommands(const std::function<void(const QString &code, Opener opener)> &add) {
    add(QStringLiteral("401"), opener<TfrmSCJJdetailTJ>());
    add(QStringLiteral("309"), opener<TfrmGoodDetailTJ>());
    add(QStringLiteral("402"), opener<TFrmSCJJtotalTJ>());
    add(QStringLiteral("403"), opener<TfrmSCJSdetailTJ>());
    add(QStringLiteral("404"), opener<TFrmSCJStotalTJ>());
    add(QStringLiteral("413"), opener<TfrmGZrijieDetailTJ>());
    add(QStringLiteral("414"), opener<TfrmGZrijieTotalTJ>());
    add(QStringLiteral("405"), opener<TFrmGZHSdetailTJ>());
    add(QStringLiteral("406"), opener<TfrmGZHStotalTJ>());
    add(QStringLiteral("407"), opener<TfrmYGGZtotalTJ>());
    add(QStringLiteral("408"), opener<TfrmBMGZtotalTJ>());
    add(QStringLiteral("409"), opener<TfrmYGNBtotalTJ>());
    add(QStringLiteral("410"), opener<TfrmBMNBtotalTJ>());
    add(QStringLiteral("411"), opener<TfrmYGTZtotalTJ>());
    add(QStringLiteral("412"), opener<TfrmBMTZtotalTJ>());
    add(QStringLiteral("208"), opener<TfrmBXdetailTJ>());
    add(QStringLiteral("209"), opener<TfrmLZdetailTJ>());
    add(QStringLiteral("212"), opener<TfrmCltStatCx>());
    // Commands 213 and 215 are the only ones placed as dialogs; every other window is placed as a
    // list.
    add(QStringLiteral("213"), opener<TfrmAwokeGl>(PlaceDialog));
    add(QStringLiteral("214"), opener<TfrmEmpDetailTJ>());
    add(QStringLiteral("215"), opener<TfrmHTawokeGL>(PlaceDialog));
}

} // namespace statistics
