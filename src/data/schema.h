#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include "data/calendar.h"
#include "data/outcome.h"

// Creating, upgrading and describing the TOVAK database on the open connection.
namespace tovak {

struct Migration {
    int version = 0;
    QString name;
    QString sql;
};

// The migrations shipped with this program, in order.
QList<Migration> ShippedMigrations();
int LatestSchemaVersion();

struct SchemaStatus {
    bool hasSchema = false;  // the version table exists
    int version = 0;
    QString sysVer;
    QDate systemDate;
    bool locked = false;
};
Outcome ReadSchemaStatus(SchemaStatus* status);

struct InitOptions {
    QString adminCode;
    QString adminName;
    QString adminPassword;
    QDate today;  // the first system date; also picks the calendar years
    CalendarScheme scheme = CalendarScheme::FourFourFive;
};
// Refuses a database that already holds tables or views.
Outcome InitDatabase(const InitOptions& options);
// The tables alone, in the first schema of the search path: the version table when it is
// missing, then the migrations it lacks (a head office's copy of a depot's tables).
Outcome MigrateTables();
// Applies the migrations a database lacks and records this program's version in it.
Outcome UpgradeDatabase();

// An account code as the code filter lets it through: letters and digits, at most 20.
bool IsValidUserCode(const QString& code);

// Loads the demo depot: company, warehouses, principals, products, customers and
// opening stock for the current period.
Outcome LoadDemoData();

}  // namespace tovak
