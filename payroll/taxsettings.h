#pragma once
#include "core/dberror.h"
#include "core/money.h"
#include "core/notice.h"

#include <QList>
#include <QString>

// The company's settings of social insurance, the housing fund and income tax withholding
// (社保与个税设置): what the formula functions rate(), sibase(), fundbase(), siround(),
// basicytd() and taxytd() read. Kept in sys_Insure, sys_TaxRate and SysInfo.F_BasicDeduct.

// One insurance kind (养老, 医疗, 失业, 住房公积金 and the kinds the company adds).
struct InsuranceKind {
    QString name;
    Money employeeRate;    // per cent of the base the employee pays (8 for 8 %)
    Money employerRate;    // per cent of the base the employer pays
    Money lower, upper;    // the limits of the base; 0 for none
    int places = 2;        // an amount is rounded to the fen (2), the jiao (1) or the yuan (0)
    bool roundUp = false;  // any remainder carries (进位) instead of half up (四舍五入)
    bool fundBase = false; // the base is the housing fund base, not the social insurance base
};

// One bracket of the annual table: the cumulative taxable income up to upTo (0 for the last
// bracket, which has no upper limit) is taxed at rate per cent less the quick deduction.
struct TaxBracket {
    Money upTo;
    Money rate;
    Money quick;
};

struct TaxSettings {
    QList<InsuranceKind> kinds;
    Money basicDeduction; // a month's basic deduction (基本减除费用)
    QList<TaxBracket> brackets;

    // The settings a new database starts with: the four kinds at common rates without limits,
    // 5,000 yuan a month and the bracket table in force since 2019.
    static TaxSettings delivered();
    // The kind of that name (after trimming, without regard to case); nullptr when there is none.
    const InsuranceKind *kind(const QString &name) const;
    // The kind sibase() without an argument reads (the first on the social insurance base) and
    // the one fundbase() reads (the first on the housing fund base); nullptr when there is none.
    const InsuranceKind *firstKind(bool fundBase) const;
    // The kinds' names joined by 、, for messages.
    QString kindNames() const;
    // Why these settings cannot be kept, naming the kind or bracket and the field; empty when
    // they can: a name missing or twice, a rate outside 0–100 %, a lower limit over the upper,
    // a negative amount, no bracket, brackets that do not rise or a quick deduction that does not
    // join them, a last bracket with an upper limit.
    QString problem() const;
    // The tax on a cumulative taxable income by the bracket table, exact, never below 0.
    Decimal taxOn(const Decimal &income) const;
};

// The company's settings as stored; the delivered ones with *error set when they cannot be
// read.
TaxSettings readTaxSettings(DbError *error);
// Replaces the stored settings by settings in one transaction; an empty notice when written,
// else the problem (nothing written) or the database's cause.
Notice saveTaxSettings(const TaxSettings &settings);
