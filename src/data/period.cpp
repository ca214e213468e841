/*
 * Looks up operational calendar weeks in setting_calendar, either by a date or by period year,
 * month and week. Both queries share one column list and feed periodFrom, which sorts each result
 * into failed, refused or done.
 */
#include "period.h"

#include "data/database.h"

namespace tovak {

QString DateNotInCalendarText()
{
    return QStringLiteral("Date not found at Calendar Operational");
}

namespace {

PeriodOfDate periodFrom(std::optional<RowSet> rs, const QString& missing)
{
    // No row set means the query itself failed; the database's error text becomes the failure
    // message.
    if (!rs)
        return {Outcome::failed(LastDbError().description), {}};
    if (!rs->next())
        return {Outcome::refusedWith(missing), {}};
    return {Outcome::done(),
            PeriodKey{rs->value(0).toInt(), rs->value(1).toInt(), rs->value(2).toInt(),
                      rs->value(3).toDate(), rs->value(4).toDate()}};
}

const char kWeekColumns[] =
    "SELECT localperiodyear, localperiodmonth, localperiodweek, "
    "startdate, enddate FROM setting_calendar WHERE ";

}  // namespace

PeriodOfDate PeriodOf(const QDate& date)
{
    // The date is bound twice, once for each edge of the week.
    return periodFrom(QueryRows(QLatin1String(kWeekColumns) +
                                    QStringLiteral("startdate <= ? AND enddate >= ? LIMIT 1"),
                                {date, date}),
                      DateNotInCalendarText());
}

PeriodOfDate PeriodOfWeek(int year, int month, int week)
{
    // If several rows share the key, the one with the earliest start date is taken.
    return periodFrom(
        QueryRows(QLatin1String(kWeekColumns) +
                      QStringLiteral("localperiodyear = ? AND localperiodmonth = ? AND "
                                     "localperiodweek = ? ORDER BY startdate LIMIT 1"),
                  {year, month, week}),
        QStringLiteral("Month %1, week %2 of %3 is not in the operational calendar.")
            .arg(month)
            .arg(week)
            .arg(year));
}

}  // namespace tovak
