#pragma once

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <vector>

#include "data/outcome.h"
#include "reports/mutation.h"
#include "reports/stockonhand.h"

// The head office over many depots: each depot publishes its movements, balances, week
// openings, masters, company and calendar; the head office subscribes to every depot into a
// schema of that depot's own (logical replication of PostgreSQL) and reads them all at once.
namespace tovak {

inline constexpr char kPublication[] = "tovak_headoffice";
inline constexpr char kHeadOfficeSchema[] = "headoffice";

// The tables a depot publishes; not the accounts (password hashes), the counters, the
// opname's and the take-overs' working lines.
QStringList PublishedTables();

// A depot ID is its default company's ID: letters, digits, - and _, at most 20.
bool IsValidDepotId(const QString& id);
// "depot_" and the ID in small letters: the schema of the depot's tables, at the depot once
// published and at the head office.
QString DepotSchema(const QString& id);

// At the depot, by a superuser, once: moves the tables into the depot's schema (the database's
// search path follows), makes the login role that may only replicate and read the published
// tables, and the publication. Refused when the server does not write logical WAL or the
// depot has no default company; done with a note when the WAL a dead head office may hold
// back is unbounded.
struct PublishOptions {
    QString role;
    QString password;
};
Outcome PublishDepot(const PublishOptions& options);

// At the head office, on the head office's database.
Outcome InitHeadOffice();
// Whether this database is a head office's; nothing when the test failed.
std::optional<bool> IsHeadOffice();
// The depots added, by ID.
Outcome HeadOfficeDepots(QStringList* ids);

struct DepotLink {
    QString id;
    QString conninfo;  // libpq's key=value form, without the password
    QString password;
};
// Checks the depot (its company is the ID, it publishes, its schema is not newer than this
// program's), makes its tables in its schema from the same migrations and subscribes.
Outcome AddDepot(const DepotLink& link);
// Drops the subscription (and its slot at the depot when the depot answers) and the depot's
// tables here.
Outcome RemoveDepot(const QString& id);
// Subscribes anew from an empty copy: for a depot whose slot was lost.
Outcome ResyncDepot(const QString& id);

struct DepotStatus {
    QString id;
    QString state;         // streaming, copying, not connected, disabled
    QString slot;          // the slot's WAL state at the depot, "lost" when it was lost
    QString lastReceived;  // the last message from the depot, or empty
    qint64 lagBytes = -1;  // -1: the depot did not answer
    double lagSeconds = -1;
    int headOfficeVersion = 0, depotVersion = 0;  // schema versions; 0 unknown
    QString problem;                              // what to do, when anything
    QList<QPair<QString, qint64>> rows;           // per published table, here
};
Outcome ReadHeadOfficeStatus(std::vector<DepotStatus>* depots);

// 'db upgrade' at a head office: every depot's tables, then the views.
Outcome UpgradeHeadOffice();

// The reports over the chosen depots (empty: all), each depot's rules checked on its own data.
struct DepotMutationRow {
    QString depot;
    MutationRow row;
};
struct HeadOfficeMutationResult {
    Outcome outcome;
    QStringList openingMissing;  // depots whose first week has no opening
    std::vector<DepotMutationRow> rows;
};
HeadOfficeMutationResult HeadOfficeMutation(const QDate& from, const QDate& to,
                                            const QStringList& depots);

struct DepotStockRow {
    QString depot;
    StockOnHandRow row;
};
Outcome HeadOfficeStockOnHand(const StockOnHandQuery& query, const QStringList& depots,
                              std::vector<DepotStockRow>* rows);

}  // namespace tovak
