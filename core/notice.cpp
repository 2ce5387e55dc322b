#include "notice.h"

void showNotice(const Notice &notice) {
    if (notice.isEmpty())
        return;
    if (notice.cause.isError())
        ShowDbError(notice.text, notice.cause);
    else
        ShowMess(notice.text, notice.kind);
}
