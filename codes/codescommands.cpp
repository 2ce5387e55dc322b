/*
 * Registers two commands with add, "101" and "104", each opener building its dialog on the given
 * owner and running it modally with exec().
 */
#include "codescommands.h"

#include "companyinfo.h"
#include "optionnames.h"

namespace codes {

void registerCommands(const std::function<void(const QString &code, Opener opener)> &add) {
    add(QStringLiteral("101"), [](QWidget *owner) {
        TFrmUserInfo w(owner);
        w.exec();
    });
    add(QStringLiteral("104"), [](QWidget *owner) {
        TFrmCodeMan w(owner);
        w.exec();
    });
}

} // namespace codes
