#pragma once

#include <QDate>
#include <QString>

#include <vector>

#include "data/database.h"
#include "data/outcome.h"
#include "data/period.h"
#include "jet/jetwriter.h"
#include "output/reportrender.h"

// The mutation of stock over a span of days: for every warehouse and product, the opening at
// the first day, what came in, what went out and the ending.
namespace tovak {

struct MutationQuery {
    QDate from{}, to{};
    QString warehouse{};  // empty: every warehouse
    QString principal{};  // empty: every principal
};

struct MutationRow {
    QString warehouse, product, principalCode, principal, group, brand, name;
    QString packs[3];
    double ctn1 = 0, ctn2 = 0;
    double begin = 0, in = 0;
    double out = 0;  // negative, as the movement log holds it
    double ending = 0;
};

struct Mutation {
    Outcome outcome;
    PeriodKey week;  // the calendar week of the first day, whose opening the span starts from
    // That week has no opening snapshot (its closing has not run) though stock moved before
    // it: Begin holds only the week's own movements, so the screen warns and the export
    // refuses.
    bool openingMissing = false;
    std::vector<MutationRow> rows;
};

// Refused for a first day outside the calendar or in a week after the system's, and for a last
// day before the first; otherwise the first day's calendar week and whether it has an opening.
Outcome CheckMutationSpan(const MutationQuery& query, PeriodKey* week, bool* openingMissing);

// The mutation's statement over the tables of a schema (empty: those of the search path),
// unordered; its 15 columns are read by MutationRowAt. Each term is an SQL expression, "?"
// for a bound value; the week is the first day's calendar week.
struct MutationTerms {
    QString year, month, week, weekStart, from, to, warehouse, principal;
};
QString MutationStatement(const QString& schema, const MutationTerms& terms);
MutationRow MutationRowAt(const RowSet& rows, int firstColumn);

// One bound statement on the server: the first day's week opening under its period key, that
// week's movements before the first day, and the movements of the span by kind; the masters
// are joined so that a product without a group, brand or principal, or removed from the
// master, keeps its row. Refused for a first day outside the calendar or in a week after the
// system's, and for a last day before the first; failed with the server's text (no rows).
Mutation ReadMutation(const MutationQuery& query);

// The export the head office combines: "<ID>_Mutation_<yyyymmdd>_<yyyymmdd>.Mdb" in the folder,
// table Mutation, every warehouse and principal.
struct MutationExport {
    Outcome outcome;
    QString path{};
    int rows = 0;
};
// The file name of the default company's export; refused when that company or its ID is
// missing, or the ID is not a plain code (it becomes part of a file name).
Outcome MutationExportName(const QDate& from, const QDate& to, QString* name);
// The columns of the export's table `Mutation`.
QList<JetColumn> MutationExportColumns();
// Writes the export, replacing an older file of the name only once the new one is complete;
// refused when the first week has no opening snapshot (the head office would add up
// openings of 0).
MutationExport ExportMutation(const QDate& from, const QDate& to, const QString& folder);

// The rows as "mutation.rpt" reads them.
ReportData MutationReportData(const Mutation& mutation);

}  // namespace tovak
