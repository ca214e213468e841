/*
 * Sets up, upgrades and seeds a PostgreSQL database from numbered SQL migrations shipped as
 * resources. ShippedMigrations reads the scripts. applyMigrations runs those above the version
 * recorded in schema_migrations and records each one. InitDatabase and UpgradeDatabase wrap that
 * in a DbTransaction with their own checks around it. InitDatabase also takes a transaction-scoped
 * advisory lock and writes the system row, the document counters, two years of calendar weeks and
 * the administrator. Every step reports through an Outcome, and the first failure is returned at
 * once.
 */
#include "schema.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include "data/database.h"
#include "data/numbering.h"
#include "shared/passwordhash.h"
#include "shared/session.h"

namespace tovak {

namespace {

QString readResource(const QString& path)
{
    QFile f(path);
    // An unreadable resource gives an empty text, which LoadDemoData takes as a missing script.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// Runs a script of several statements (no values to bind).
Outcome runScript(const QString& sql, const QString& what)
{
    const ExecResult r = RunScript(sql);
    // The label goes before the server's text, so the message tells which script failed.
    return r.ok ? Outcome::done() : Outcome::failed(what + QStringLiteral(": ") + r.error);
}

Outcome run(const QString& sql, const QVariantList& values)
{
    const ExecResult r = RunSQL(sql, values);
    return r.ok ? Outcome::done() : Outcome::failed(r.error);
}

bool tableExists(const QString& name)
{
    // to_regclass gives NULL for a name that is no relation, and a failed query also reads as
    // absent.
    auto rs = QueryRows(QStringLiteral("SELECT to_regclass(?) IS NOT NULL"), {name});
    return rs && rs->next() && rs->value(0).toBool();
}

bool systemRowExists()
{
    auto rs = QueryRows(QStringLiteral("SELECT 1 FROM setting_system WHERE sys_auth = 'P'"));
    return rs && rs->next();
}

int currentVersion()
{
    auto rs = QueryRows(QStringLiteral("SELECT coalesce(max(version), 0) FROM schema_migrations"));
    // coalesce turns an empty table into 0. A failed read also gives 0, which UpgradeDatabase
    // refuses.
    return rs && rs->next() ? rs->value(0).toInt() : 0;
}

Outcome applyMigrations(int fromVersion)
{
    for (const Migration& m : ShippedMigrations()) {
        // Scripts at or below the recorded version are skipped: starting from 3 with scripts 1 to
        // 5, only 4 and 5 run, in version order.
        if (m.version <= fromVersion)
            continue;
        if (Outcome o = runScript(m.sql, m.name); !o)
            return o;
        // The version row is written right after its script, so the recorded version advances with
        // each applied step.
        if (Outcome o = run(QStringLiteral("INSERT INTO schema_migrations (version, name) "
                                           "VALUES (?, ?)"),
                            {m.version, m.name});
            !o)
            return o;
    }
    return Outcome::done();
}

// The advisory lock key of 'db init' ("TOVAK" in hexadecimal letters).
constexpr qlonglong kInitLock = 0x544F56414B;

const char kVersionTable[] =
    "CREATE TABLE schema_migrations (version integer PRIMARY KEY, name text NOT NULL, "
    "applied_at timestamptz NOT NULL DEFAULT now())";

}  // namespace

QList<Migration> ShippedMigrations()
{
    QList<Migration> out;
    // A file such as 0004_add_index.sql gives version 4 and keeps its whole file name as the
    // migration's name; non-matching files are ignored.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{4})_(.+)\\.sql$"));
    QDirIterator it(QStringLiteral(":/db/migrations"));
    while (it.hasNext()) {
        it.next();
        const auto match = pattern.match(it.fileName());
        if (!match.hasMatch())
            continue;
        out.append({match.captured(1).toInt(), it.fileName(), readResource(it.filePath())});
    }
    // Sorted by version, because the directory iterator promises no order.
    std::sort(out.begin(), out.end(),
              [](const Migration& a, const Migration& b) { return a.version < b.version; });
    return out;
}

int LatestSchemaVersion()
{
    const QList<Migration> all = ShippedMigrations();
    return all.isEmpty() ? 0 : all.last().version;
}

Outcome ReadSchemaStatus(SchemaStatus* status)
{
    *status = {};
    status->hasSchema = tableExists(QStringLiteral("schema_migrations"));
    if (!status->hasSchema)
        return Outcome::failed(QStringLiteral("This database holds no TOVAK schema."));
    status->version = currentVersion();
    if (auto rs = QueryRows(QStringLiteral("SELECT sys_ver, sys_date, sys_lock FROM "
                                           "setting_system WHERE sys_auth='P'"));
        rs && rs->next()) {
        status->sysVer = rs->value(0).toString();
        status->systemDate = rs->value(1).toDate();
        status->locked = rs->value(2).toBool();
    }
    return Outcome::done();
}

bool IsValidUserCode(const QString& code)
{
    // 1 to 20 ASCII capitals or digits: ADMIN1 passes, while "admin" and 21-character codes do
    // not.
    static const QRegularExpression valid(QStringLiteral("^[A-Z0-9]{1,20}$"));
    return valid.match(code).hasMatch();
}

Outcome InitDatabase(const InitOptions& o)
{
    // Options are checked and the password hashed before any database work, so bad input touches
    // nothing.
    if (!IsValidUserCode(o.adminCode))
        return Outcome::failed(
            QStringLiteral("The administrator code must be 1 to 20 capital letters or digits."));
    if (o.adminPassword.isEmpty() || o.adminPassword.size() > 20)
        return Outcome::failed(
            QStringLiteral("The administrator password must have 1 to 20 characters."));

    const QString hash = HashPassword(o.adminPassword);
    if (hash.isEmpty())
        return Outcome::failed(QStringLiteral("The password could not be hashed."));

    DbTransaction tx;
    if (!tx.isActive())
        return DbFailure();
    // Two set-ups of one database at once: the second waits here, then finds the schema.
    auto lock = QueryRows(QStringLiteral("SELECT pg_try_advisory_xact_lock(?)"), {kInitLock});
    if (!lock || !lock->next())
        return DbFailure();
    // pg_try_advisory_xact_lock returns false while another transaction holds the key.
    // pg_advisory_xact_lock then blocks until that transaction ends and releases it.
    if (!lock->value(0).toBool()) {
        if (!QueryRows(QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {kInitLock}))
            return DbFailure();
        // If the other set-up rolled back, no schema exists and this one carries on.
        if (tableExists(QStringLiteral("schema_migrations")))
            return Outcome::refusedWith(QStringLiteral(
                "Another 'db init' set up this database at the same time; it is ready now."));
    }
    // Counts tables, views, materialized views, partitioned tables and foreign tables in the
    // current schema; any of them makes the database count as not empty.
    auto probe = QueryRows(QStringLiteral(
        "SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
        "WHERE n.nspname = current_schema() AND c.relkind IN ('r','v','m','p','f')"));
    if (!probe || !probe->next())
        return DbFailure();
    if (probe->value(0).toInt() > 0) {
        // A newer schema gets its own message, so the user is told to use a newer program instead
        // of another database.
        if (tableExists(QStringLiteral("schema_migrations")) &&
            currentVersion() > LatestSchemaVersion())
            return Outcome::failed(QStringLiteral(
                "This database has a newer TOVAK schema than this program knows; use a "
                "newer tovakctl."));
        return Outcome::refusedWith(QStringLiteral(
            "The database is not empty. 'db init' only sets up an empty database; use "
            "'db upgrade' for an existing TOVAK database."));
    }

    // The version table comes first, because applyMigrations records each script in it.
    if (Outcome r = runScript(QLatin1String(kVersionTable), QStringLiteral("version table")); !r)
        return r;
    if (Outcome r = applyMigrations(0); !r)
        return r;

    const QString user = o.adminCode;
    const QString comp = ComputerName();
    if (Outcome r =
            run(QStringLiteral("INSERT INTO setting_system (sys_auth, sys_date, sys_lock, "
                               "sys_inventory, sys_def_tax, sys_ver, ins_user, ins_date, ins_comp) "
                               "VALUES ('P', ?, false, 0, 10, ?, ?, now(), ?)"),
                {o.today, ProgramVersionText(), user, comp});
        !r)
        return r;

    // Every counter starts with a stamp, as a claim compares it.
    const QString stamp = ClaimStamp(QDateTime::currentDateTime());
    // One row per counter from kFirstCounter to kLastCounter, 12 in all, each starting at 0.
    for (int code = kFirstCounter; code <= kLastCounter; ++code) {
        if (Outcome r = run(QStringLiteral("INSERT INTO setting_number (code, seq_number, "
                                           "upd_date) VALUES (?, 0, ?)"),
                            {code, stamp});
            !r)
            return r;
    }

    // The current international year and the next; late December may already belong
    // to next year's first week.
    const int isoYear = [&] {
        int y = 0;
        // weekNumber reports the ISO week-numbering year through its out parameter; near a year's
        // edge this can differ from the date's calendar year.
        o.today.weekNumber(&y);
        return y;
    }();
    // Weeks for two years are generated from that year, in the scheme the caller chose.
    if (Outcome r = WriteCalendarWeeks(GenerateCalendar(isoYear, 2, o.scheme)); !r)
        return r;

    if (Outcome r = run(QStringLiteral("INSERT INTO mst_user_id (uid_code, uid_name, uid_pass, "
                                       "uid_privileges, uid_super, ins_user, ins_date, ins_comp) "
                                       "VALUES (?, ?, ?, '', true, ?, now(), ?)"),
                        {o.adminCode, o.adminName, hash, user, comp});
        !r)
        return r;

    // The commit makes the whole set-up visible at once, and the advisory lock ends with the
    // transaction.
    if (!tx.commit())
        return DbFailure();
    return Outcome::done(
        QStringLiteral("Database set up at schema version %1.").arg(LatestSchemaVersion()));
}

Outcome MigrateTables()
{
    // Unlike UpgradeDatabase, this creates the version table when it is missing and opens no
    // transaction of its own.
    if (!tableExists(QStringLiteral("schema_migrations")))
        if (Outcome r = runScript(QLatin1String(kVersionTable), QStringLiteral("version table"));
            !r)
            return r;
    return applyMigrations(currentVersion());
}

Outcome UpgradeDatabase()
{
    if (!tableExists(QStringLiteral("schema_migrations")))
        return Outcome::failed(
            QStringLiteral("This database holds no TOVAK schema; set it up with 'db init'."));
    const int from = currentVersion();
    const int latest = LatestSchemaVersion();
    // A database whose set-up is incomplete is not repaired by guessing what it lacks.
    if (from == 0)
        return Outcome::failed(QStringLiteral(
            "The schema version table of this database is empty: it was not set up by 'db "
            "init' or its version rows were deleted. Nothing was changed; restore it from a "
            "backup or set up an empty database with 'db init'."));
    // The system row is checked only for a version this program knows; a newer schema falls
    // through to the next message instead.
    if (from <= latest && !systemRowExists())
        return Outcome::failed(QStringLiteral(
            "This database has no system settings row (setting_system, sys_auth 'P'), which "
            "every computer reads at start-up. Nothing was changed; restore it from a backup."));
    if (from > latest)
        return Outcome::failed(
            QStringLiteral("This database has schema version %1, newer than the %2 this "
                           "program knows; use a newer tovakctl.")
                .arg(from)
                .arg(latest));
    DbTransaction tx;
    if (!tx.isActive())
        return DbFailure();
    if (Outcome r = applyMigrations(from); !r)
        return r;
    // sys_ver is written even when no script ran, so it names the program that last ran the
    // upgrade.
    if (Outcome r = run(QStringLiteral("UPDATE setting_system SET sys_ver = ? "
                                       "WHERE sys_auth = 'P'"),
                        {ProgramVersionText()});
        !r)
        return r;
    if (!tx.commit())
        return DbFailure();
    return Outcome::done(
        from == latest
            ? QStringLiteral("Schema version %1 is current.").arg(latest)
            : QStringLiteral("Schema upgraded from version %1 to %2.").arg(from).arg(latest));
}

Outcome LoadDemoData()
{
    const QString sql = readResource(QStringLiteral(":/db/demo/demo.sql"));
    if (sql.isEmpty())
        return Outcome::failed(QStringLiteral("The demo data script is missing."));
    if (!tableExists(QStringLiteral("schema_migrations")))
        return Outcome::failed(
            QStringLiteral("This database holds no TOVAK schema; set it up with 'db init' first."));
    // Demo data is refused as soon as any company row exists.
    if (auto rs = QueryRows(QStringLiteral("SELECT 1 FROM mst_company LIMIT 1")); rs && rs->next())
        return Outcome::failed(
            QStringLiteral("This database already holds company data; "
                           "demo data goes into a new database only."));
    DbTransaction tx;
    if (!tx.isActive())
        return DbFailure();
    if (Outcome r = runScript(sql, QStringLiteral("demo data")); !r)
        return r;
    if (!tx.commit())
        return DbFailure();
    return Outcome::done(QStringLiteral("Demo data loaded."));
}

}  // namespace tovak
