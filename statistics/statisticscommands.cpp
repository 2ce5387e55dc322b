#include "statisticscommands.h"

#include "ufrmrijie.h"
#include "ufrmwagestats.h"
#include "ustatwindows.h"

#include "core/keltrin.h"

namespace statistics {

namespace {

// A statistics window is placed as a list window, shown modally and freed when it closes.
template <class Window> Opener opener() {
    return [](QWidget *owner) {
        Window w(owner);
        DispFormPos(&w, PlaceList);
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
}

} // namespace statistics
