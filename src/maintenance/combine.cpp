/*
 * Combines the Mutation tables of several Access files into one new Access file. ListMutationFiles
 * picks the candidate file names. CombineMutationFiles reads each file's Mutation table in the
 * column order of kColumns and checks that every row has one date period and that each depot comes
 * from one file. It then hands the rows to CombineMutationRows, which sums equal rows and writes
 * the raw rows as Mutation_Temp and the sums as Mutation through WriteJetDatabase.
 */
#include "combine.h"

#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QSet>

#include <map>
#include <optional>
#include <tuple>

#include "jet/jetreader.h"
#include "jet/jetwriter.h"
#include "reports/mutation.h"

namespace tovak {

namespace {

const QStringList kColumns{QStringLiteral("wh_code"),      QStringLiteral("date_period1"),
                           QStringLiteral("date_period2"), QStringLiteral("prd_code"),
                           QStringLiteral("prd_ctn1"),     QStringLiteral("prd_ctn2"),
                           QStringLiteral("qty_e"),        QStringLiteral("depo")};
// Indices into kColumns, and so into every row read; the two must keep the same order or fields
// get mixed up.
enum { kWh, kFrom, kTo, kProduct, kCtn1, kCtn2, kQty, kDepot };

// The combine file's columns: the export's, with the contents as numeric and the quantity
// named as the table asks.
QList<JetColumn> combineColumns(const QString& quantity)
{
    // The contents become decimals with 4 digits after the point; the writer refuses a decimal it
    // would have to round, so a content with more decimals makes the whole write fail.
    QList<JetColumn> columns = MutationExportColumns();
    for (JetColumn& c : columns) {
        if (c.name.startsWith(QLatin1String("prd_ctn")))
            c = {c.name, JetType::Decimal, 0, 18, 4};
        else if (c.name == QLatin1String("qty_e"))
            c.name = quantity;
    }
    return columns;
}

QString dayText(const QDate& day)
{
    // An invalid date, such as one from a NULL cell, is shown as "none" in the refusal message.
    return day.isValid() ? day.toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("none");
}

}  // namespace

QStringList ListMutationFiles(const QString& folder)
{
    QStringList files;
    const QStringList all = QDir(folder).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : all) {
        const QString upper = name.toUpper();
        // Names are compared upper-cased, and the combine file itself is left out so that a second
        // run does not read its own output.
        if (upper.endsWith(QLatin1String(".MDB")) && upper.contains(QLatin1String("MUTATION")) &&
            upper != QString::fromLatin1(kCombineFileName).toUpper())
            files << name;
    }
    return files;
}

Combine CombineMutationFiles(const QString& folder, const QStringList& files, const QString& output)
{
    if (files.isEmpty())
        return {Outcome::refusedWith(QStringLiteral("No mutation file found"))};
    JetTable temp{QStringLiteral("Mutation_Temp"), combineColumns(QStringLiteral("qty")), {}};
    // Set from the first row of the first file that has rows; every later row, in any file, must
    // match it exactly. A file with no rows is never checked.
    std::optional<std::pair<QDate, QDate>> span;  // of the first row read
    QHash<QString, QString> depotFile;            // depot, upper-cased → the file it came in
    for (const QString& file : files) {
        const JetRead read =
            ReadJetTable(QDir(folder).filePath(file), QStringLiteral("Mutation"), kColumns);
        if (!read.outcome)
            return {read.outcome};
        QSet<QString> depots;
        for (const QVariantList& row : read.rows) {
            // A NULL cell gives an invalid date, and two invalid dates compare equal, so rows
            // without a period match each other.
            const QDate from = row[kFrom].toDate(), to = row[kTo].toDate();
            if (!span)
                span = {from, to};
            if (from != span->first || to != span->second)
                return {Outcome::refusedWith(
                    QStringLiteral("Can't process with different date period!!\n%1 holds %2 - %3, "
                                   "the rows before it %4 - %5.")
                        .arg(file, dayText(from), dayText(to), dayText(span->first),
                             dayText(span->second)))};
            // Depots are gathered per file, so one file may hold many rows of a depot; the clash
            // with other files is checked only after the whole file is read.
            depots.insert(row[kDepot].toString().toUpper());
            QVariantList values = row;
            // Invalid dates are written as NULL rather than as an invalid value.
            values[kFrom] = from.isValid() ? QVariant(from) : QVariant();
            values[kTo] = to.isValid() ? QVariant(to) : QVariant();
            temp.rows.push_back(values);
        }
        for (const QString& depot : depots) {
            if (depotFile.contains(depot))
                return {Outcome::refusedWith(
                    QStringLiteral("%1 and %2 both hold the mutation of depot %3; a depot is "
                                   "combined from one file.")
                        .arg(depotFile.value(depot), file, depot))};
            depotFile.insert(depot, file);
        }
    }

    return CombineMutationRows(std::move(temp.rows), output);
}

Combine CombineMutationRows(std::vector<QVariantList> rows, const QString& output)
{
    JetTable temp{QStringLiteral("Mutation_Temp"), combineColumns(QStringLiteral("qty")),
                  std::move(rows)};
    // Equal rows of one depot summed; codes compared as Access compares them, without regard
    // to case.
    using Key = std::tuple<QString, QString, QString, qint64, qint64, double, double>;
    std::map<Key, size_t> index;
    JetTable combined{QStringLiteral("Mutation"), combineColumns(QStringLiteral("qty_e")), {}};
    for (const QVariantList& row : temp.rows) {
        // Codes are upper-cased and contents compared as doubles. Rows with quantities 3 and 2 and
        // an equal key become one row with 5, which keeps the other values of the first row.
        const Key key{row[kDepot].toString().toUpper(),
                      row[kWh].toString().toUpper(),
                      row[kProduct].toString().toUpper(),
                      row[kFrom].toDate().toJulianDay(),
                      row[kTo].toDate().toJulianDay(),
                      row[kCtn1].toDouble(),
                      row[kCtn2].toDouble()};
        // The map points each key to its row in combined.rows, so a repeated key adds to that row
        // instead of appending a new one.
        const auto [at, added] = index.emplace(key, combined.rows.size());
        if (added) {
            combined.rows.push_back(row);
            combined.rows.back()[kQty] = row[kQty].toDouble();
        } else {
            QVariant& sum = combined.rows[at->second][kQty];
            sum = sum.toDouble() + row[kQty].toDouble();
        }
    }
    // The output follows the key order of the map (depot, warehouse, product, dates, contents),
    // not the order in which rows were read.
    std::vector<QVariantList> ordered;
    ordered.reserve(combined.rows.size());
    for (const auto& entry : index)
        ordered.push_back(combined.rows[entry.second]);
    combined.rows = std::move(ordered);

    if (const Outcome o = WriteJetDatabase(output, {temp, combined}); !o)
        return {o};
    // Reports the number of rows read and the number left after summing.
    return {Outcome::done(), output, int(temp.rows.size()), int(combined.rows.size())};
}

}  // namespace tovak
