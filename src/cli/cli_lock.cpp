/*
 * Sets, clears or reports the database-wide maintenance lock kept in the system settings record,
 * as the three subcommands of lock. Each subcommand passes its own verb to lockTo. lockTo
 * connects, reads the record, writes the flag only for on and off, and prints the state the record
 * then holds.
 */
#include "cli.h"
#include "data/system.h"

namespace tovak::cli {

namespace {

int lockTo(const QStringList& args, const QString& verb, const QString& description)
{
    return connectedCommand(
        args, {QStringLiteral("lock ") + verb, QStringLiteral("[connection options]"), description},
        [&verb] {
            cSystem& system = gSystem();
            // The read has to come first, because the row check and the status answer below both
            // look at fields of the record.
            if (const Outcome read = system.Rec_Get(); !read) {
                err(read.message);
                return kFailed;
            }
            // An invalid Date_System is taken as the sign that the settings row is missing, so
            // nothing is saved into a row that is not there.
            if (!system.Date_System.isValid()) {
                err(QStringLiteral("this database has no system settings row"));
                return kFailed;
            }
            if (verb != QLatin1String("status")) {
                // Any verb but on clears the flag; here that can only be off.
                system.Lock_System = verb == QLatin1String("on");
                if (const Outcome saved = system.Rec_Save(); !saved) {
                    err(QStringLiteral("the lock flag was not saved: ") + saved.message);
                    // A save that a rule refuses gives the refused exit code; any other failure
                    // gives the failed one.
                    return saved.refused ? kRefused : kFailed;
                }
            }
            out(system.Lock_System ? QStringLiteral("locked") : QStringLiteral("unlocked"));
            return kDone;
        });
}

}  // namespace

int lockCommand(const QStringList& args)
{
    const QString what =
        QStringLiteral("While the lock is set, every computer refuses every command but Exit.");
    return dispatch(
        args, QStringLiteral("The lock of the database for maintenance. ") + what,
        {{QStringLiteral("on"), QStringLiteral("lock the database"),
          [what](const QStringList& a) {
              return lockTo(a, QStringLiteral("on"), QStringLiteral("Locks the database. ") + what);
          }},
         {QStringLiteral("off"), QStringLiteral("unlock the database"),
          [](const QStringList& a) {
              return lockTo(a, QStringLiteral("off"),
                            QStringLiteral("Unlocks the database for every computer."));
          }},
         {QStringLiteral("status"), QStringLiteral("say whether the database is locked"),
          [](const QStringList& a) {
              return lockTo(a, QStringLiteral("status"),
                            QStringLiteral("Says whether the database is locked."));
          }}});
}

}  // namespace tovak::cli
