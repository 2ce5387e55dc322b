#pragma once
#include <QString>

// How a grid column's numbers are shown: with the session's quantity (FmtAmount), unit price
// (FmtPrice) or money (FmtTotal) format, or as they are.
enum class NumberKind { None, Amount, Price, Total };

// The session's display format of a kind; empty for None.
QString numberFormat(NumberKind kind);
