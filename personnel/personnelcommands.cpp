#include "personnelcommands.h"

#include "employeearchive.h"
#include "subrecordeditor.h"
#include "subrecordlist.h"
#include "subrecords.h"

#include "core/emppicker.h"
#include "core/windowplacement.h"
#include "employeepicker.h"

namespace personnel {

void registerCommands(const std::function<void(const QString &code, Opener opener)> &add) {
    // the employee pickers of every window choose with the employee selection dialog
    setEmployeeChooser([](QWidget *owner, const QString &code) { return SelectEmployee(owner, code); });
    add(QStringLiteral("201"), [](QWidget *owner) {
        TfrmHRMman w(owner);
        DispFormPos(&w, PlaceList);
        w.exec();
    });
    // the sub-record lists, and the editors of the archive's tabs
    for (const subrec::ListMember &m : subrec::listMembers())
        add(m.command, [command = m.command](QWidget *owner) { RunSubRecList(owner, command); });
    TfrmHRMman::setTabEditor(&RunTabEditor);
}

} // namespace personnel
