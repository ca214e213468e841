#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

#include "data/outcome.h"
#include "jet/jetwriter.h"

// The product master a new depot receives from the distributor as an Access file whose
// first 32 bytes are masked.
namespace tovak {

// "Invalid File Import, Please Contact your IT. Thank's"
QString InvalidImportFileText();

// The file's bytes with the standard Jet header restored, the file itself untouched; refused
// with InvalidImportFileText() when it is missing, not whole pages, a plain (unmasked) Access
// file, or does not hold the table MasterProduct.
Outcome ReadMaskedMasterFile(const QString& path, QByteArray* restored);

struct MasterImport {
    Outcome outcome;
    int rows = 0;  // rows of the file
    int newProducts = 0, updatedProducts = 0;
    int newPrincipals = 0, newGroups = 0, newBrands = 0, newPackages = 0;
    QStringList repeats{};  // "Row N: item code X repeats row M; the first row is taken"
};

// The columns of MasterProduct as Access lays the distributor's file out (texts of up to 255
// characters), in the file's order, for whoever writes such a file.
QList<JetColumn> MasterProductFileColumns();

// "N rows: N new products, N updated, N new principals, N new groups, N new brands, N new
// packages"
QString MasterImportSummary(const MasterImport& done);

// Reads MasterProduct whole and checks every row before anything changes: a value that does
// not fit its column, an item code a code box cannot type or that clashes with another once
// upper-cased, contents that are empty, 0, negative or not whole refuse the file, naming row
// and column. Then in one transaction existing products take the file's name, barcode,
// principal code and measures, and principals, groups, brands, packages and products that do
// not exist yet are made (empty codes make nothing; for a repeated code the first row counts).
// dryRun: stops after the checks, counting what would be made. progress(done, total) is
// called while the rows are checked.
MasterImport ImportMasterFile(const QString& path, bool dryRun = false,
                              const std::function<void(int, int)>& progress = {});

}  // namespace tovak
