#pragma once
#include "statdesc.h"

#include "core/dberror.h"

// The total statistics windows (piece-rate and time-rate totals) list the matching records in
// their first mode; in every other mode they list one total row per group, with the average
// unit price of its group, read straight from the records. A TotalsDesc tells the records'
// statement, the filters and the modes; TotalsBuilder runs it.
namespace stats {

// A total mode of the radio group.
struct TotalMode {
    QString caption;     // as the radio button reads it ("工    种")
    QStringList groupBy; // columns a total row keeps (empty: the records themselves)
    QStringList removed; // grid fields the mode leaves empty
    // The caption without its blanks, as titles and report variables use it ("工种").
    QString text() const;
};

// Everything that tells one totals window from the other.
struct TotalsDesc {
    StatDesc stat; // the window; its filters name the source columns with their table prefixes
    // The matching records as rows of the list: each column with the expression of the records
    // that fills it, and the source ("from … where (1=1) ") that the department restriction,
    // the period and the filters follow.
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

// The total rows of a mode: F_datetime, the group's columns, then F_Amount, F_Price and
// F_totalprice, in the order of the groups.
struct TotalRows {
    QStringList fields;
    QList<QVariantList> rows;
};

// The statements of a totals window and the reading of its total rows.
class TotalsBuilder {
public:
    explicit TotalsBuilder(const TotalsDesc &desc) : m_desc(&desc) {}

    // The matching records as rows of the list, every value bound: the list of mode 0.
    SqlPart records(const FilterValues &values) const;
    // One row per group of the mode over the matching records: F_datetime (the day in a mode
    // by day, else "2008-08-14"), the group's columns, its quantity's sum (F_Amount), 0 in the
    // place of the average price (F_Price) and its amount's sum (F_totalprice), ordered as the
    // groups; empty for mode 0.
    SqlPart aggregate(int mode, const FilterValues &values) const;
    // The total rows of the mode, read once through aggregate(): the sums as amounts of four
    // places and the average unit price (amount ÷ quantity, the amount when the quantity sums
    // to 0) rounded once, half to even, to four places. Numbers are doubles where a double
    // holds them exactly, else their decimal text. Nothing for mode 0. A sum or price out of
    // the money range fails with "合计超出金额的范围…"; on any failure out is left empty.
    DbError read(int mode, const FilterValues &values, TotalRows *out) const;

private:
    const TotalsDesc *m_desc;
};

// 生产计件汇总统计列表 (command 402): piece-rate records totalled by day, employee, product or
// process, product and process from the current process definition.
const TotalsDesc &pieceTotalsDesc();

} // namespace stats
