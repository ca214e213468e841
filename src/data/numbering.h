#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

#include "data/outcome.h"

// Document numbers: a counter row per kind of document in setting_number, claimed with
// an optimistic update so that several computers never use one number twice.
namespace tovak {

// The counters db init creates.
inline constexpr int kFirstCounter = 100;
inline constexpr int kLastCounter = 111;

class cNumber {
public:
    double Seq_Number = 0;  // the next number as last computed
    QVariant Time_Stamp;    // the stamp read with it; null when the row has none
    bool Found = false;     // whether the last read found the counter row

    // "/" + depot code (or "QRL") + "/" + two-digit year + "/" + the number with at least
    // seven digits. Reads the counter; changes nothing, so a screen may show it as a
    // forecast. A missing row keeps the previous values.
    QString GenerateNumber(int code);
};

cNumber& gNumber();

// Raises the counter when it still holds the stamp read by GenerateNumber, inside the
// caller's transaction; true when this claim took exactly the forecast number. On false
// the caller's save fails (and its rollback undoes any raise).
bool ClaimNumber(int code, const cNumber& number = gNumber());
// The same with the claim's clock given.
bool ClaimNumber(int code, const cNumber& number, const QDateTime& now);
// The stamp a claim at that time writes: date and time, "-", this computer's name.
QString ClaimStamp(const QDateTime& now);

// The yearly reset of every counter, inside the closing's transaction.
Outcome ResetNumberCounters();

}  // namespace tovak
