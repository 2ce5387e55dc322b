#include "maintenancecommands.h"

#include "backupwindow.h"
#include "changelogwindow.h"
#include "clearwindow.h"
#include "compactcommand.h"
#include "importwizard.h"

#include "core/windowplacement.h"

namespace maintenance {

namespace {

// A maintenance window is a dialog centred on the main window, shown modally and freed when it
// closes.
template <class Window> Opener opener() {
    return [](QWidget *owner) {
        Window w(owner);
        CentreOnOwner(&w);
        w.exec();
    };
}

// The import window of one kind, placed as a list window and shown modally.
Opener importOpener(int kind) {
    return [kind](QWidget *owner) {
        TfrmExcelImport w(kind, owner);
        DispFormPos(&w, PlaceList);
        w.exec();
    };
}

} // namespace

void registerCommands(const std::function<void(const QString &code, Opener opener)> &add) {
    add(QStringLiteral("501"), opener<TFrmDataBack>());
    add(QStringLiteral("502"), opener<TFrmDataClear>());
    add(QStringLiteral("503"), [](QWidget *owner) { RunCompactCommand(owner); });
    add(QStringLiteral("504"), importOpener(excelimport::Employees));
    add(QStringLiteral("505"), importOpener(excelimport::PieceRecords));
    add(QStringLiteral("506"), importOpener(excelimport::TimeRecords));
    add(QStringLiteral("507"), importOpener(excelimport::Processes));
    add(QStringLiteral("508"), importOpener(excelimport::SpecialDeductions));
    add(QStringLiteral("509"), [](QWidget *owner) { TfrmChangeLog::execute(owner); });
}

} // namespace maintenance
