#pragma once
#include "statdesc.h"

#include "core/dberror.h"

// The total statistics windows (piece-rate and time-rate totals) list the matching records in
// their first mode; in every other mode they fill the connection's scratch table
// tempShengchanRec with one total row per group, with the average unit price of its group. A
// TotalsDesc tells the records' statement, the filters and the modes; TotalsBuilder runs it.
namespace stats {

// A total mode of the radio group.
struct TotalMode {
    QString caption;     // as the radio button reads it ("工    种")
    QStringList groupBy; // scratch columns a total row keeps (empty: the copied records)
    QStringList removed; // grid fields the mode leaves empty
    // The caption without its blanks, as titles and report variables use it ("工种").
    QString text() const;
};

// Everything that tells one totals window from the other.
struct TotalsDesc {
    StatDesc stat; // the window; its filters name the source columns with their table prefixes
    // The matching records as rows of the scratch table: each scratch column with the
    // expression of the records that fills it, and the source ("from … where (1=1) ") that the
    // department restriction, the period and the filters follow.
    struct Fill {
        QString column, expr;
    };
    QList<Fill> copyFill;
    QString copyFrom;
    // "select <expr> as <column>, … <copyFrom>".
    QString copySelect() const;
    QList<TotalMode> modes; // mode 0 first
    QString printTitle;     // the grid print's title before "(按<mode>)"
    QString exportTitle;    // the export title before "(按<mode>)表"
};

// The statements of a totals window and the build of its scratch table.
class TotalsBuilder {
public:
    explicit TotalsBuilder(const TotalsDesc &desc) : m_desc(&desc) {}

    // The matching records as rows of the scratch table (F_flag 0), every value bound: the list
    // of mode 0, read straight from the records.
    SqlPart records(const FilterValues &values) const;
    // One row per group of the mode over the matching records: the group's columns and its
    // quantity and amount sums (sq, sa), ordered as the groups; empty for mode 0. The groups are
    // summed straight from the records, never from a copy of them.
    SqlPart aggregate(int mode, const FilterValues &values) const;
    // The total rows of the mode as aggregate() groups them, in the order of totalsInto()'s
    // scratch columns (F_flag 1): sums rounded to four places and the average unit price (amount
    // ÷ quantity, the amount when the quantity is 0, rounded once, half to even, to four places)
    // worked out set-wise in whole ten-thousandths, exact on both engines. A rare group whose
    // amount or quantity reaches 9 000 000 万 keeps its sums and price 0 here;
    // finishLargeTotals() finishes it. Empty for mode 0.
    SqlPart totals(int mode, const FilterValues &values) const;
    // "tempShengchanRec (<columns>)" that totals() fills.
    QString totalsInto(int mode) const;
    // Empties tempShengchanRec and fills it with the total rows of the mode, with their average
    // unit price (amount ÷ quantity, the amount when the quantity sums to 0, rounded once, half
    // to even, to four places); mode 0 builds nothing. One transaction: on failure the table
    // keeps what it held before and the error is returned.
    DbError build(int mode, const FilterValues &values) const;

private:
    // "select <date> as F_datetime, <group columns>, <sums> from (<matching records>) src group by …",
    // then "order by …" the same columns when ordered.
    SqlPart grouped(int mode, const QString &sums, const FilterValues &values, bool ordered = true) const;
    const TotalsDesc *m_desc;
};

// Finishes the total rows of tempShengchanRec whose amount or quantity is too large for the
// set-wise average of TotalsBuilder::totals: sums rounded to four places and the average unit
// price computed one by one with the money type.
DbError finishLargeTotals();

// 生产计件汇总统计列表 (command 402): piece-rate records totalled by day, employee, product or
// process, product and process from the current process definition.
const TotalsDesc &pieceTotalsDesc();

} // namespace stats
