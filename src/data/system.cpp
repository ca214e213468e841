/*
 * Reads and writes the single settings row whose sys_auth is 'P', and looks up the calendar week
 * that holds a given date. gSystem keeps one shared cSystem: Rec_Get and CheckDatabaseOpen fill
 * it, and Rec_Save writes it back through the staging builders. HoldSettingsRow and HoldImport
 * take a row lock and an advisory lock, both lasting until the caller's transaction ends, so they
 * must run inside a transaction.
 */
#include "system.h"

#include <QLocale>

#include "data/database.h"
#include "data/formatting.h"
#include "data/staging.h"

namespace tovak {

namespace {

// A week matches when its start is on or before the date and its end is on or after it, both
// bounds inclusive. The callers read columns by position, so the order of the select list must
// stay as it is.
const QString kWeekQuery = QStringLiteral(
    "SELECT startdate, enddate, localperiodweek, localperiodmonth,internationalweek,"
    "closingreport,localperiodyear From setting_calendar where startdate <=? and enddate>=?");

const TableLayout& systemLayout()
{
    // sys_ver is not in the layout, so a save never writes it. No field is nullable, so each of
    // the five must be set before a save.
    static const TableLayout layout{
        QStringLiteral("setting_system"),
        QList<FieldDef>{{QStringLiteral("sys_auth"), FieldType::Text, 1},
                        {QStringLiteral("sys_date"), FieldType::Date, 0},
                        {QStringLiteral("sys_lock"), FieldType::Bool, 0},
                        {QStringLiteral("sys_inventory"), FieldType::Int32, 0},
                        {QStringLiteral("sys_def_tax"), FieldType::Int16, 0}} +
            TableLayout::auditFields()};
    return layout;
}

QString textOrEmpty(const QVariant& v)
{
    // A NULL audit column becomes an empty string; any other value goes through DisplayText.
    return v.isNull() ? QString() : DisplayText(v);
}

}  // namespace

cSystem& gSystem()
{
    static cSystem system;
    return system;
}

Outcome cSystem::Rec_Get()
{
    // LIMIT 1 makes the read take a single 'P' row.
    auto rs = QueryRows(QStringLiteral(
        "Select sys_date, sys_lock, sys_inventory,sys_def_tax,sys_ver, ins_user, ins_date, "
        "ins_comp, upd_user, upd_date, upd_comp FROM setting_system WHERE sys_auth='P' "
        "LIMIT 1"));
    if (!rs)
        return DbFailure();
    if (rs->next()) {
        Date_System = rs->value(QStringLiteral("sys_date")).toDate();
        Lock_System = rs->value(QStringLiteral("sys_lock")).toBool();
        Inv_System = static_cast<qint16>(rs->value(QStringLiteral("sys_inventory")).toInt());
        Tax_Default = static_cast<qint16>(rs->value(QStringLiteral("sys_def_tax")).toInt());
        TOVAK_Ver = rs->value(QStringLiteral("sys_ver")).toString();
        Ins_User = textOrEmpty(rs->value(QStringLiteral("ins_user")));
        Ins_Date = textOrEmpty(rs->value(QStringLiteral("ins_date")));
        Ins_Comp = textOrEmpty(rs->value(QStringLiteral("ins_comp")));
        Upd_User = textOrEmpty(rs->value(QStringLiteral("upd_user")));
        Upd_Date = textOrEmpty(rs->value(QStringLiteral("upd_date")));
        Upd_Comp = textOrEmpty(rs->value(QStringLiteral("upd_comp")));
    }
    // The week is looked up even when no settings row was read, using the Date_System kept from
    // before.
    auto week = QueryRows(kWeekQuery, {Date_System, Date_System});
    if (!week)
        return DbFailure();
    // When no week matches, the previous system-week values stay in place.
    if (week->next()) {
        Date_Start_System = week->value(0).toDate();
        Date_End_System = week->value(1).toDate();
        Week_System = static_cast<qint16>(week->value(2).toInt());
        Month_System = static_cast<qint16>(week->value(3).toInt());
        Int_Week_System = static_cast<qint16>(week->value(4).toInt());
        Closing = week->value(5).toBool();
        Year_Period = static_cast<qint16>(week->value(6).toInt());
    }
    return Outcome::done();
}

Found cSystem::Rec_Get_Period(const QDate& date)
{
    auto rs = QueryRows(kWeekQuery, {date, date});
    if (!rs)
        return {DbFailure()};
    // When no week holds the date, the result is not found and the period fields are left
    // unchanged.
    if (!rs->next())
        return {};
    Date_Start = rs->value(0).toDate();
    Date_End = rs->value(1).toDate();
    Week_Period = static_cast<qint16>(rs->value(2).toInt());
    Month_Period = static_cast<qint16>(rs->value(3).toInt());
    Int_Week = static_cast<qint16>(rs->value(4).toInt());
    // Year_Period is also written by Rec_Get, so whichever of the two calls ran last decides its
    // value.
    Year_Period = static_cast<qint16>(rs->value(6).toInt());
    return {Outcome::done(), true};
}

Outcome cSystem::Rec_Save()
{
    StagedRecord r(systemLayout());
    // 'P' is both the value of sys_auth and the save's key, so the row is updated when it exists
    // and inserted otherwise.
    r.set(QStringLiteral("sys_auth"), QStringLiteral("P"));
    r.set(QStringLiteral("sys_date"), Date_System);
    r.set(QStringLiteral("sys_lock"), Lock_System);
    r.set(QStringLiteral("sys_inventory"), Inv_System);
    r.set(QStringLiteral("sys_def_tax"), Tax_Default);
    return SaveStaged(r, QStringLiteral("sys_auth"), QStringLiteral("P"));
}

QString CalendarWarning(const QDate& systemDate)
{
    auto rs = QueryRows(QStringLiteral("SELECT max(enddate) FROM setting_calendar"));
    // A failed or empty read gives no warning.
    if (!rs || !rs->next())
        return {};
    const QDate end = rs->value(0).toDate();
    // With a system date of 1 March, a calendar ending on 29 March or later gives no warning,
    // while one ending on 28 March warns. max() over an empty table is NULL, which reads as an
    // invalid date and is shown as "(no weeks)".
    if (end.isValid() && end >= systemDate.addDays(28))
        return {};
    return QStringLiteral(
               "The operational calendar ends on %1. Ask your administrator to "
               "extend it with 'tovakctl calendar generate'.")
        .arg(end.isValid() ? QLocale(QLocale::English).toString(end, QStringLiteral("dd MMMM yyyy"))
                           : QStringLiteral("(no weeks)"));
}

QString DatabaseLockedText()
{
    return QStringLiteral("Connection database is locking by Administrator! Try again later");
}

Outcome HoldSettingsRow(QDate* today)
{
    // FOR SHARE keeps other transactions from changing the row or locking it for update until this
    // transaction ends.
    auto sys =
        QueryRows(QStringLiteral("SELECT sys_date, sys_lock FROM setting_system WHERE "
                                 "sys_auth='P' FOR SHARE"));
    if (!sys)
        return DbFailure();
    if (!sys->next())
        return Outcome::failed(QStringLiteral("The system settings row is missing."));
    // The lock flag is checked only after the row is held, so it cannot change between the check
    // and the caller's writes.
    if (sys->value(1).toBool())
        return Outcome::refusedWith(DatabaseLockedText());
    *today = sys->value(0).toDate();
    return Outcome::done();
}

Outcome HoldImport(ImportKind kind)
{
    QDate today;
    if (const Outcome o = HoldSettingsRow(&today); !o)
        return o;
    // The first key marks the lock as an import's among the server's advisory locks.
    constexpr int kImportLocks = 0x544f5649;
    // The transaction-scoped advisory lock on the pair of import key and kind makes a second
    // import of the same kind wait until this transaction ends. Imports of different kinds do not
    // wait for each other.
    if (!RunSQL(QStringLiteral("SELECT pg_advisory_xact_lock(?, ?)"), {kImportLocks, int(kind)}).ok)
        return DbFailure();
    return Outcome::done();
}

Outcome CheckDatabaseOpen()
{
    cSystem& system = gSystem();
    if (Outcome read = system.Rec_Get(); !read)
        return read;
    // Rec_Get has just refreshed the shared settings, so the flag tested here is the one in the
    // database now.
    return system.Lock_System ? Outcome::refusedWith(DatabaseLockedText()) : Outcome::done();
}

}  // namespace tovak
