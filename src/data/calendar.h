#pragma once

#include <QDate>
#include <QList>

#include "data/outcome.h"

namespace tovak {

// The operational calendar: Monday-to-Sunday weeks of an international (ISO) year, with
// the local period week, month and year each week belongs to.
enum class CalendarScheme {
    FourFourFive,  // every quarter 4, 4 and 5 weeks; a 53rd week joins the last month
    Iso,           // a week belongs to the month of its Thursday
};

struct CalendarWeek {
    QDate startDate;
    QDate endDate;
    int localPeriodWeek = 0;
    int localPeriodMonth = 0;
    int localPeriodYear = 0;
    int internationalWeek = 0;
    bool closingReport = false;  // the last week of a local month
};

// The weeks of the international years fromYear .. fromYear+years-1, in order.
QList<CalendarWeek> GenerateCalendar(int fromYear, int years, CalendarScheme scheme);

// Writes the weeks into setting_calendar on the open connection, replacing weeks with
// the same start date; the caller holds the transaction.
Outcome WriteCalendarWeeks(const QList<CalendarWeek>& weeks);
// The same in a transaction of its own; refused when weeks of those years exist already,
// unless they are to be replaced.
Outcome SaveCalendar(const QList<CalendarWeek>& weeks, bool replace = false);

}  // namespace tovak
