/*
 * Checks and applies a move of the system date. CheckDateMove compares the calendar weeks of the
 * old and new dates and tells whether the move stays in its week, closes it, ends a reporting
 * period or starts a new period year. SaveSystemSettings repeats that check under a lock on the
 * settings row. For a closing it then takes the opening snapshot with CloseStockPeriod and resets
 * the document counters on a new year, all before writing the new date in the same transaction.
 */
#include "closing.h"

#include "data/database.h"
#include "data/numbering.h"
#include "inventory/trninv.h"
#include "shared/session.h"

namespace tovak {

DateMove CheckDateMove(const QDate& from, const QDate& to)
{
    ClearDbError();
    DateMove move;
    if (to < from) {
        move.outcome =
            Outcome::refusedWith(QStringLiteral("The system date cannot go back: %1 is before %2.")
                                     .arg(to.toString(QStringLiteral("dd/MM/yyyy")),
                                          from.toString(QStringLiteral("dd/MM/yyyy"))));
        return move;
    }
    const PeriodOfDate current = PeriodOf(from);
    // Moving to the same day reuses the week already read instead of looking it up a second time.
    const PeriodOfDate target = to == from ? current : PeriodOf(to);
    for (const PeriodOfDate* p : {&current, &target})
        if (!*p) {
            move.outcome = p->outcome;
            return move;
        }
    move.target = *target;
    // Staying in the same week leaves closing, monthly and newYear false.
    if (target->start == current->start)
        return move;
    // Counts the calendar weeks from the current one to the target, both included, and reads the
    // current week's closingreport flag. Example: a current week starting on the 1st and a target
    // week on the 8th give 2 rows and pass; a target week on the 15th gives 3 and is refused.
    auto rs = QueryRows(QStringLiteral("SELECT count(*), bool_or(startdate = ? AND closingreport) "
                                       "FROM setting_calendar WHERE startdate >= ? AND "
                                       "startdate <= ?"),
                        {current->start, current->start, target->start});
    if (!rs || !rs->next()) {
        move.outcome = DbFailure();
        return move;
    }
    // The week of the system date and the new one: two rows for the next week.
    if (rs->value(0).toLongLong() > 2) {
        move.outcome = Outcome::refusedWith(QStringLiteral("Can't change Date over 2 week!!"));
        return move;
    }
    move.closing = true;
    move.monthly = rs->value(1).toBool();
    // This compares the period years of the two weeks, not the calendar years of the dates.
    move.newYear = target->year != current->year;
    return move;
}

Outcome ClosingNotAgreed(const QDate& to)
{
    return Outcome::refusedWith(
        QStringLiteral("Moving the date to %1 closes the week; agree to the closing first.")
            .arg(to.toString(QStringLiteral("dd/MM/yyyy"))));
}

bool CloseStockPeriod(const PeriodKey& period)
{
    const QVariantList key{period.year, period.month, period.week};
    // The old snapshot of the period is deleted first, so taking it again replaces it rather than
    // doubling it. The insert runs only when the delete succeeded, and each copied row is stamped
    // with the period's year, month and week.
    return RunSQL(QStringLiteral("DELETE FROM %1 WHERE bal_year = ? AND bal_month = ? AND "
                                 "bal_week = ?")
                      .arg(QLatin1String(kTblYearBalance)),
                  key)
               .ok &&
           RunSQL(QStringLiteral("INSERT INTO %1 (bal_year, bal_month, bal_week, bal_wh_code, "
                                 "bal_prd_code, bal_qty) SELECT ?, ?, ?, bal_wh_code, "
                                 "bal_prd_code, bal_qty FROM %2")
                      .arg(QLatin1String(kTblYearBalance), QLatin1String(kTblBalance)),
                  key)
               .ok;
}

Outcome SaveSystemSettings(const SystemSettingsChange& change, DateMove* done)
{
    ClearDbError();
    DbTransaction tx;
    if (!tx.isActive())
        return DbFailure();
    // Line saves read the date with the row shared; holding it here makes them wait for
    // the snapshot and the new date together.
    auto sys =
        QueryRows(QStringLiteral("SELECT sys_date FROM setting_system WHERE "
                                 "sys_auth='P' FOR UPDATE"));
    // A failed query reports the server's error, while an empty result means the settings row
    // itself is absent.
    if (!sys || !sys->next())
        return Outcome::failed(sys ? QStringLiteral("The system settings row is missing.")
                                   : LastDbError().description);
    // The move is checked from the date read under the lock, not the one the screen showed, so a
    // date another computer already moved is seen here.
    const DateMove move = CheckDateMove(sys->value(0).toDate(), change.date);
    if (!move.outcome)
        return move.outcome;
    if (move.closing && !change.closingAgreed)
        return ClosingNotAgreed(change.date);
    // The snapshot is taken for the week being entered, before the date itself changes.
    if (move.closing && !CloseStockPeriod(move.target))
        return DbFailure();
    if (move.closing && move.newYear) {
        const Outcome reset = ResetNumberCounters();
        if (!reset)
            return reset;
    }
    const ExecResult saved = RunSQL(
        QStringLiteral("UPDATE setting_system SET sys_date = ?, sys_lock = ?, sys_inventory = ?, "
                       "sys_def_tax = ?, upd_user = ?, upd_date = now(), upd_comp = ? WHERE "
                       "sys_auth = 'P'"),
        {change.date, change.lock, int(change.inventory), int(change.tax), session().gUserCode,
         ComputerName()});
    if (!saved.ok)
        return Outcome::failed(saved.error);
    if (!tx.commit())
        return DbFailure();
    // done is filled only after the commit succeeded.
    if (done)
        *done = move;
    return Outcome::done();
}

}  // namespace tovak
