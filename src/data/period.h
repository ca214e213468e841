#pragma once

#include <QDate>

#include "data/outcome.h"

namespace tovak {

// The period a date belongs to: the calendar week that holds it, with that week's local
// period year, month and week. The closing writes the opening snapshot under this key and
// every stock question reads it under the same key, also in a week that crosses a year end.
struct PeriodKey {
    int year = 0;
    int month = 0;
    int week = 0;
    QDate start;  // the week's first day: movements count from here
    QDate end;
};

// The week of a date. Refused with "Date not found at Calendar Operational" when the
// calendar has no week for it; failed with the server's text when the calendar could not
// be read, so a broken connection is never taken for a missing week.
struct PeriodOfDate {
    Outcome outcome;
    PeriodKey key;
    explicit operator bool() const { return outcome.ok; }
    const PeriodKey* operator->() const { return &key; }
    const PeriodKey& operator*() const { return key; }
};

PeriodOfDate PeriodOf(const QDate& date);
// The calendar week of a period year, month and week; refused when the calendar has none.
PeriodOfDate PeriodOfWeek(int year, int month, int week);

// "Date not found at Calendar Operational"
QString DateNotInCalendarText();

}  // namespace tovak
