/*
 * Builds the operational calendar of Monday-to-Sunday weeks and stores it in setting_calendar.
 * GenerateCalendar walks each ISO year from its first Monday, gives every week a local month under
 * the chosen scheme, numbers the weeks within each month and flags the last week of every local
 * month and of every year for the closing report. SaveCalendar works in one transaction: it
 * refuses years already stored unless replacing, refuses any change to a week up to the system
 * date, then upserts the weeks through WriteCalendarWeeks and commits. A refusal or failure leaves
 * the transaction to roll back when it goes out of scope.
 */
#include "calendar.h"

#include <QHash>

#include "data/database.h"

namespace tovak {

namespace {

// Monday of international week 1: the week that holds 4 January.
QDate firstMonday(int isoYear)
{
    const QDate jan4(isoYear, 1, 4);
    // Qt numbers Monday 1 to Sunday 7, so stepping back dayOfWeek-1 days lands on that week's
    // Monday: when 4 January is a Thursday (4), the Monday is three days earlier, 1 January.
    return jan4.addDays(1 - jan4.dayOfWeek());
}

int weeksInIsoYear(int isoYear)
{
    // Consecutive first Mondays are 364 or 371 days apart, which gives 52 or 53 weeks.
    return firstMonday(isoYear).daysTo(firstMonday(isoYear + 1)) / 7;
}

int monthOfWeek445(int week)
{
    static const int pattern[3] = {4, 4, 5};
    int month = 1;
    int last = 0;
    // Months end at cumulative weeks 4, 8, 13, 17, 21, 26, ..., 52: week 13 falls in month 3 and
    // week 14 in month 4. Only a 53rd week passes every bound.
    for (; month <= 12; ++month) {
        last += pattern[(month - 1) % 3];
        if (week <= last)
            return month;
    }
    return 12;  // the 53rd week
}

}  // namespace

QList<CalendarWeek> GenerateCalendar(int fromYear, int years, CalendarScheme scheme)
{
    QList<CalendarWeek> out;
    for (int year = fromYear; year < fromYear + years; ++year) {
        const QDate monday = firstMonday(year);
        const int count = weeksInIsoYear(year);
        // Reset for every year, so the first week of each year always starts at local week 1.
        int previousMonth = 0;
        int weekInMonth = 0;
        for (int w = 1; w <= count; ++w) {
            CalendarWeek week;
            week.startDate = monday.addDays(7 * (w - 1));
            week.endDate = week.startDate.addDays(6);
            week.internationalWeek = w;
            week.localPeriodYear = year;
            // The ISO scheme takes the month of the week's Thursday (start plus three days); week
            // 1 holds 4 January, so its Thursday always lies in January. In both schemes
            // localPeriodYear is the ISO year.
            week.localPeriodMonth = scheme == CalendarScheme::Iso
                                        ? week.startDate.addDays(3).month()
                                        : monthOfWeek445(w);
            weekInMonth = week.localPeriodMonth == previousMonth ? weekInMonth + 1 : 1;
            previousMonth = week.localPeriodMonth;
            week.localPeriodWeek = weekInMonth;
            // A change of month closes the week before. The year check keeps a year's first week
            // from touching the previous year's last week, which was already flagged when that
            // year ended.
            if (!out.isEmpty() && out.last().localPeriodYear == year &&
                out.last().localPeriodMonth != week.localPeriodMonth)
                out.last().closingReport = true;
            out.append(week);
        }
        // The last week of a year always closes, a 53rd week included. The list cannot be empty
        // here, since every year adds at least 52 weeks.
        out.last().closingReport = true;
    }
    return out;
}

Outcome WriteCalendarWeeks(const QList<CalendarWeek>& weeks)
{
    const QString sql = QStringLiteral(
        "INSERT INTO setting_calendar (startdate, enddate, localperiodweek, "
        "localperiodmonth, localperiodyear, internationalweek, closingreport) "
        "VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (startdate) DO UPDATE SET "
        "enddate = EXCLUDED.enddate, localperiodweek = EXCLUDED.localperiodweek, "
        "localperiodmonth = EXCLUDED.localperiodmonth, "
        "localperiodyear = EXCLUDED.localperiodyear, "
        "internationalweek = EXCLUDED.internationalweek, "
        "closingreport = EXCLUDED.closingreport");
    // One upsert per week, keyed on its start date. The first failure ends the loop; the weeks
    // already written are kept or undone by the caller's transaction.
    for (const CalendarWeek& w : weeks) {
        const ExecResult r =
            RunSQL(sql, {w.startDate, w.endDate, w.localPeriodWeek, w.localPeriodMonth,
                         w.localPeriodYear, w.internationalWeek, w.closingReport});
        if (!r.ok)
            return Outcome::failed(r.error);
    }
    return Outcome::done(QStringLiteral("%1 weeks written").arg(weeks.size()));
}

namespace {

// The weeks up to the system week hold the stock's snapshots under their period keys: a
// week there that would change is refused, whatever else is replaced. The settings row is
// held so that a closing cannot move the date meanwhile.
Outcome refuseChangedPast(const QList<CalendarWeek>& weeks)
{
    auto sys =
        QueryRows(QStringLiteral("SELECT sys_date FROM setting_system WHERE sys_auth='P' "
                                 "FOR SHARE"));
    if (!sys)
        return DbFailure();
    // next() must run first to put the cursor on the row read below. Weeks are expected in
    // ascending order, as GenerateCalendar makes them, so when the first starts after the system
    // date none of them is in the past.
    if (!sys->next() || weeks.isEmpty() || weeks.first().startDate > sys->value(0).toDate())
        return Outcome::done();  // no system date yet, or only weeks to come
    const QDate today = sys->value(0).toDate();
    auto rs = QueryRows(QStringLiteral("SELECT startdate, enddate, localperiodweek, "
                                       "localperiodmonth, localperiodyear, internationalweek, "
                                       "closingreport FROM setting_calendar WHERE startdate "
                                       "BETWEEN ? AND ?"),
                        {weeks.first().startDate, today});
    if (!rs)
        return DbFailure();
    QHash<QDate, CalendarWeek> stored;
    while (rs->next())
        stored.insert(rs->date(0),
                      {rs->date(0), rs->date(1), rs->value(2).toInt(), rs->value(3).toInt(),
                       rs->value(4).toInt(), rs->value(5).toInt(), rs->value(6).toBool()});
    // A week that is not stored yet is new and allowed; a stored one must match in every field,
    // closing flag included. The loop stops at the first week after the system date.
    for (const CalendarWeek& w : weeks) {
        if (w.startDate > today)
            break;
        const auto old = stored.constFind(w.startDate);
        if (old == stored.cend())
            continue;
        if (old->endDate != w.endDate || old->localPeriodWeek != w.localPeriodWeek ||
            old->localPeriodMonth != w.localPeriodMonth ||
            old->localPeriodYear != w.localPeriodYear ||
            old->internationalWeek != w.internationalWeek || old->closingReport != w.closingReport)
            return Outcome::refusedWith(
                QStringLiteral("The week of %1 would change, but the weeks up to the system date "
                               "%2 hold the stock's periods and are never rewritten; generate "
                               "from a later year.")
                    .arg(w.startDate.toString(QStringLiteral("dd/MM/yyyy")),
                         today.toString(QStringLiteral("dd/MM/yyyy"))));
    }
    return Outcome::done();
}

}  // namespace

Outcome SaveCalendar(const QList<CalendarWeek>& weeks, bool replace)
{
    DbTransaction tx;
    if (!tx.isActive())
        return DbFailure();
    // Rewriting a year that has weeks can move past periods: only when asked for.
    if (!replace && !weeks.isEmpty()) {
        // Any stored week between the first and last new start dates counts; the refusal lists
        // each distinct local period year found, in ascending order.
        auto rs = QueryRows(QStringLiteral("SELECT DISTINCT localperiodyear FROM setting_calendar "
                                           "WHERE startdate BETWEEN ? AND ? ORDER BY 1"),
                            {weeks.first().startDate, weeks.last().startDate});
        if (!rs)
            return DbFailure();
        QStringList years;
        while (rs->next())
            years << rs->value(0).toString();
        if (!years.isEmpty())
            return Outcome::refusedWith(
                QStringLiteral("The calendar already holds weeks of %1; add --replace to write "
                               "them anew.")
                    .arg(years.join(QStringLiteral(", "))));
    }
    // This check also runs with replace, so --replace can rewrite future weeks but never alter a
    // week up to the system date.
    if (Outcome r = refuseChangedPast(weeks); !r)
        return r;
    if (Outcome r = WriteCalendarWeeks(weeks); !r)
        return r;
    if (!tx.commit())
        return DbFailure();
    return Outcome::done(QStringLiteral("%1 weeks written").arg(weeks.size()));
}

}  // namespace tovak
