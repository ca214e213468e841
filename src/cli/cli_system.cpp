/*
 * Moves the depot's system date through "system date", the only subcommand systemCommand
 * dispatches. It reads the stored system record and plans the move with CheckDateMove. A move that
 * closes a week needs --closing-ok. The backup, when made, comes before SaveSystemSettings, so a
 * failed backup leaves the date unchanged. The save reports the move it made, and that report
 * drives the closing line and the confirmation message.
 */
#include "cli.h"
#include "data/system.h"
#include "inventory/closing.h"
#include "maintenance/backup.h"

namespace tovak::cli {

namespace {

int date(const QStringList& args)
{
    const CommandHelp help{
        QStringLiteral("system date"),
        QStringLiteral("YYYY-MM-DD [--closing-ok] [--backup|--no-backup] [connection options]"),
        QStringLiteral("Moves the system date by the rules of the settings screen: within its "
                       "week, or into the next week, which closes the week (the opening "
                       "snapshot of the new week; in a new period year the document counters "
                       "start again). Never backwards and never two weeks or more. Exit 3 when "
                       "a rule refuses, also when the move closes and --closing-ok is not given.")};
    return connectedCommandWith(
        args, help,
        {{QStringLiteral("closing-ok"),
          QStringLiteral("Agree to the closing when the new date is in the next week.")},
         {QStringLiteral("backup"),
          QStringLiteral(
              "Back the database up first, as 'tovakctl backup' does (named as a "
              "closing backup before a monthly closing); the date stays when it fails. A "
              "move that makes a monthly closing backs up without being asked.")},
         {QStringLiteral("no-backup"),
          QStringLiteral("Move the date without a backup, also before a monthly closing.")}},
        [&help](const QCommandLineParser& parser) {
            const QStringList given = parser.positionalArguments();
            // A missing or malformed date gives the same usage error.
            const std::optional<QDate> parsed = isoDate(given.value(0));
            if (!parsed)
                return usageError(QStringLiteral("system date needs a date as YYYY-MM-DD"),
                                  help.command);
            const QDate to = *parsed;
            cSystem& system = gSystem();
            // The record is read first because the change must carry the stored lock, tax and
            // inventory settings, and because the plan starts from its Date_System.
            if (const Outcome read = system.Rec_Get(); !read) {
                err(read.message);
                return kFailed;
            }
            // Only the date differs from the stored settings; the other fields are copied
            // unchanged.
            SystemSettingsChange change;
            change.date = to;
            change.lock = system.Lock_System;
            change.tax = system.Tax_Default;
            change.inventory = system.Inv_System;
            change.closingAgreed = parser.isSet(QStringLiteral("closing-ok"));
            const bool backup = parser.isSet(QStringLiteral("backup"));
            const bool noBackup = parser.isSet(QStringLiteral("no-backup"));
            // Giving both flags is wrong usage, and this is caught before any planning.
            if (backup && noBackup)
                return usageError(QStringLiteral("--backup and --no-backup exclude each other"),
                                  help.command);
            // Planning comes before any backup, so a move that a rule refuses writes no backup.
            const DateMove planned = CheckDateMove(system.Date_System, to);
            if (!planned.outcome)
                return report(planned.outcome);
            // A closing without --closing-ok is refused here, while nothing has been written yet.
            if (planned.closing && !change.closingAgreed)
                return report(ClosingNotAgreed(to));
            // As on the settings screen, a monthly closing is backed up first.
            if (backup || (!noBackup && planned.closing && planned.monthly)) {
                // planned.monthly is passed so the backup can be named as a closing backup.
                const Outcome backedUp = RunBackup(DefaultBackupOptions(planned.monthly));
                if (!backedUp)
                    return report(backedUp);
                out(backedUp.message);
            }
            // The save fills move with what it did; its target supplies the month, week and year
            // printed below.
            DateMove move;
            const Outcome saved = SaveSystemSettings(change, &move);
            if (!saved)
                return report(saved);
            if (move.closing)
                out(move.monthly ? QStringLiteral("Closing Montlhy")
                                 : QStringLiteral("Closing Weekly"));
            // The date is printed day first, so 2026-12-07 shows as 07/12/2026.
            out(QStringLiteral("OK. The system date is %1 (month %2, week %3, year %4).")
                    .arg(to.toString(QStringLiteral("dd/MM/yyyy")))
                    .arg(move.target.month)
                    .arg(move.target.week)
                    .arg(move.target.year));
            return kDone;
        },
        1);
}

}  // namespace

// dispatch chooses among the listed subcommands by the word after "system"; only "date" exists.
int systemCommand(const QStringList& args)
{
    return dispatch(args, QStringLiteral("The system date of the depot."),
                    {{QStringLiteral("date"),
                      QStringLiteral("move the system date, closing the week when due"), date}});
}

}  // namespace tovak::cli
