#pragma once

#include <QDate>

#include "data/outcome.h"
#include "data/period.h"

namespace tovak {

// What moving the system date from one day to another means for the periods.
struct DateMove {
    Outcome outcome;       // refused with the settings screen's message when not allowed
    PeriodKey target;      // the week of the new date
    bool closing = false;  // the date enters the next week: the opening snapshot is due
    bool monthly = false;  // the week left ends a reporting period (a backup comes first)
    bool newYear = false;  // the period year changes: the document counters start again
};

// The date may stay in its week or enter the next one; a move of two weeks or more would
// skip a closing. Weeks are counted in the calendar, so a year end is no exception.
DateMove CheckDateMove(const QDate& from, const QDate& to);

// The refusal of a move that closes the week without the user's yes.
Outcome ClosingNotAgreed(const QDate& to);

// Replaces the period's opening snapshot with the balance table as it stands, inside the
// caller's transaction. Every balance row is copied, zero and negative ones too.
bool CloseStockPeriod(const PeriodKey& period);

struct SystemSettingsChange {
    QDate date;
    bool lock = false;
    qint16 tax = 0;
    qint16 inventory = 0;        // 0 first in first out, 1 last in first out
    bool closingAgreed = false;  // the user said yes to closing, if the move closes
};

// Saves the settings row with its new system date. A move into the next week takes the
// snapshot and, into a new period year, resets the document counters, all in the same
// transaction with the settings row locked: a line saved meanwhile on another computer
// lands either before the snapshot in the old week or after the date moved. The move is
// checked again against the date found under the lock, so two computers cannot both close.
Outcome SaveSystemSettings(const SystemSettingsChange& change, DateMove* done = nullptr);

}  // namespace tovak
