#pragma once

#include <QDate>

#include <optional>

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

std::optional<PeriodKey> PeriodOf(const QDate& date);

}  // namespace tovak
