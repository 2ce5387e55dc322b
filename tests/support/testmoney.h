#pragma once
#include "core/money.h"

#include <QString>
#include <optional>

// An amount written in a test as text ("12.3456", "-0.005"); a text that is no amount ends the
// test program, as it is a fault of the test.
inline Money money(const QString &text) {
    const std::optional<Money> m = Money::parse(text);
    if (!m)
        qFatal("not an amount: %s", qPrintable(text));
    return *m;
}
