#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

#include "data/outcome.h"

// Document numbers: a counter row per kind of document in setting_number. The number's
// year is the period year of the system date, the same year whose change resets the
// counters, so no number is issued twice.
namespace tovak {

// The counters db init creates.
inline constexpr int kFirstCounter = 100;
inline constexpr int kLastCounter = 111;

class cNumber {
public:
    double Seq_Number = 0;  // the next number as last computed
    QVariant Time_Stamp;    // the stamp read with it; null when the row has none
    bool Found = false;     // whether the last read found the counter row

    // "/" + depot code (or "QRL") + "/" + two-digit period year + "/" + the number with at
    // least seven digits. Reads the counter; changes nothing, so a screen may show it as a
    // forecast (another computer may take it first). A missing row keeps the previous values.
    QString GenerateNumber(int code);
};

cNumber& gNumber();

// "/" + depot code + "/" + the last two digits of the period year + "/" + the sequence.
QString FormatNumber(const QString& depotCode, int periodYear, double sequence);

// The number a document takes: prefix + FormatNumber of the counter raised by one.
struct ClaimedNumber {
    Outcome outcome;
    QString number;
};
// Raises the counter and takes its new value, inside the caller's transaction. The counter
// row stays locked until that transaction ends, so a second computer claiming the same
// counter waits and then takes the next number; a claim never fails because another
// computer was quicker. Failed when the counter row is missing or a read failed.
ClaimedNumber ClaimNumber(int code, const QString& prefix, int periodYear,
                          const QDateTime& now = QDateTime::currentDateTime());
// The stamp a claim at that time writes: date and time, "-", this computer's name.
QString ClaimStamp(const QDateTime& now);

// The yearly reset of every counter, inside the closing's transaction.
Outcome ResetNumberCounters();

}  // namespace tovak
