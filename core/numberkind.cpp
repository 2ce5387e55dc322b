#include "numberkind.h"

#include "session.h"

QString numberFormat(NumberKind kind) {
    switch (kind) {
    case NumberKind::Amount:
        return session().FmtAmount;
    case NumberKind::Price:
        return session().FmtPrice;
    case NumberKind::Total:
        return session().FmtTotal;
    case NumberKind::None:
        break;
    }
    return QString();
}
