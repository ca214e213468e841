#include "period.h"

#include "data/database.h"

namespace tovak {

QString DateNotInCalendarText()
{
    return QStringLiteral("Date not found at Calendar Operational");
}

PeriodOfDate PeriodOf(const QDate& date)
{
    auto rs = QueryRows(QStringLiteral("SELECT localperiodyear, localperiodmonth, "
                                       "localperiodweek, startdate, enddate FROM "
                                       "setting_calendar WHERE startdate <= ? AND enddate >= ? "
                                       "LIMIT 1"),
                        {date, date});
    if (!rs)
        return {Outcome::failed(LastDbError().description), {}};
    if (!rs->next())
        return {Outcome::refusedWith(DateNotInCalendarText()), {}};
    return {Outcome::done(),
            PeriodKey{rs->value(0).toInt(), rs->value(1).toInt(), rs->value(2).toInt(),
                      rs->value(3).toDate(), rs->value(4).toDate()}};
}

}  // namespace tovak
