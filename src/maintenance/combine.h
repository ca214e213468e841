#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <vector>

#include "data/outcome.h"

// Several depots' mutation exports for one span of days combined into one Access file for
// the head office.
namespace tovak {

inline constexpr char kCombineFileName[] = "Combine_WH.Mdb";

// The mutation files of a folder: "*.mdb" with "MUTATION" in the name, any case, but not the
// combine file itself; by name.
QStringList ListMutationFiles(const QString& folder);

struct Combine {
    Outcome outcome;
    QString path{};
    int inputRows = 0;  // Mutation_Temp
    int rows = 0;       // Mutation
};

// Reads the table Mutation of every file and writes `output` with Mutation_Temp (every row as
// read) and Mutation (equal rows of one depot summed), replacing an older file only once the
// new one is complete. Each row keeps its depot, so two depots' warehouses of one code stay
// apart. Refused, with nothing written: no file, a file that cannot be read (named), first or
// last days that differ, two files of one depot.
Combine CombineMutationFiles(const QString& folder, const QStringList& files,
                             const QString& output);
// The same from rows already read, each as the export's columns: warehouse, first day, last
// day, product, the two contents, ending, depot.
Combine CombineMutationRows(std::vector<QVariantList> rows, const QString& output);

}  // namespace tovak
