// The CSV reader on any bytes: a table or a refusal, never a crash or a hang.
#include <QByteArray>

#include <cstddef>
#include <cstdint>

#include "data/csv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    tovak::CsvTable table;
    const tovak::Outcome whole = tovak::ParseCsv(bytes, QStringLiteral("fuzz.csv"), &table);
    if (whole)
        for (const QStringList& row : table.rows)
            if (row.size() != table.header.size())
                __builtin_trap();  // every row has as many values as the header
    int records = 0;
    tovak::ScanCsv(tovak::DecodeCsvText(bytes), QStringLiteral("fuzz.csv"),
                   [&records](const QList<QStringView>&, int) {
                       ++records;
                       return tovak::Outcome::done();
                   });
    return 0;
}
