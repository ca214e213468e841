// The weekly closing over 125,000 balance rows (250 warehouses and vehicles, 500 products
// each), the whole date move beside the bare statements it runs, each the median of runs.
// Connection from libpq's environment (PGHOST, PGPORT, PGUSER, PGDATABASE).
#include <QCoreApplication>

#include <cstdio>

#include "benchdepot.h"
#include "data/database.h"
#include "inventory/closing.h"

using namespace tovak;

// Measures the weekly closing step against the plain SQL it performs, over a balance table of
// 125,000 rows. The balance table is refilled only when it does not already hold exactly that many
// rows. Each measured run first moves the system date back to the day before this week, then lets
// SaveSystemSettings move it to the week's start, so every run repeats the same closing. The bare
// version deletes the week's rows from the snapshot table and copies every balance into it, in one
// transaction.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (!ConnectFromEnvironment())
        return 1;
    if (!EnsureSchema())
        return 1;
    auto count = QueryRows(QStringLiteral("SELECT count(*) FROM \"AA01a\""));
    // A failed count query also triggers the refill. For example, w=3 and p=4 give W003, P000004
    // and the quantity 12 % 997 - 10 = 2.
    if (!(count && count->next() && count->value(0).toLongLong() == 125000) &&
        !RunScript(QStringLiteral("TRUNCATE \"AA01a\"; INSERT INTO \"AA01a\" (bal_wh_code, "
                                  "bal_prd_code, bal_qty) SELECT 'W' || lpad(w::text, 3, '0'), "
                                  "'P' || lpad(p::text, 6, '0'), (w * p) % 997 - 10 FROM "
                                  "generate_series(1, 250) w, generate_series(1, 500) p; "
                                  "ANALYZE \"AA01a\""))
             .ok) {
        std::fprintf(stderr, "cannot fill the balances: %s\n",
                     qPrintable(LastDbError().description));
        return 1;
    }
    // From the week before this one into this one, again and again.
    const PeriodOfDate week = PeriodOf(QDate::currentDate());
    if (!week) {
        std::fprintf(stderr, "this week is not in the calendar\n");
        return 1;
    }
    const QDate before = week->start.addDays(-1);
    const double core = MedianMs([&] {
        SystemSettingsChange change;
        change.date = week->start;
        change.closingAgreed = true;
        return RunSQL(QStringLiteral("UPDATE setting_system SET sys_date=?"), {before}).ok &&
               SaveSystemSettings(change);
    });
    // The period as the text "year, month, week", which matches the row tuple compared in the
    // DELETE and the leading columns of the INSERT.
    const QString key =
        QStringLiteral("%1, %2, %3").arg(week->year).arg(week->month).arg(week->week);
    const double bare = MedianMs([&] {
        return RunScript(QStringLiteral("BEGIN; DELETE FROM \"AA03a\" WHERE (bal_year, bal_month, "
                                        "bal_week) = (%1); INSERT INTO \"AA03a\" SELECT %1, "
                                        "bal_wh_code, bal_prd_code, bal_qty FROM \"AA01a\"; COMMIT")
                             .arg(key))
            .ok;
    });
    // A negative median is taken here as a failed run.
    if (core < 0 || bare < 0) {
        std::fprintf(stderr, "closing failed: %s\n", qPrintable(LastDbError().description));
        return 1;
    }
    std::printf("closing of 125000 balance rows: %.0f ms, bare statements %.0f ms (ratio %.2f)\n",
                core, bare, core / bare);
    return 0;
}
