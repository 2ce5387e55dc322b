/*
 * Registers command codes "102" and "103" with the caller's add function; each opener runs its
 * window modally on the given owner.
 */
#include "operatorscommands.h"

#include "operatorlist.h"
#include "passwordchange.h"

namespace operators {

void registerCommands(const std::function<void(const QString &code, Opener opener)> &add) {
    add(QStringLiteral("102"), [](QWidget *owner) {
        TfrmModPass w(owner);
        w.exec();
    });
    add(QStringLiteral("103"), [](QWidget *owner) {
        TFrmOperGl w(owner);
        w.exec();
    });
}

} // namespace operators
