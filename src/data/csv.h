#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include "data/outcome.h"

// The one CSV reader of the system: commas, fields in double quotes with doubled quotes
// inside, CRLF or LF line ends, UTF-8 with or without a byte order mark (text that is not
// UTF-8 is read as Windows-1252, as the depots' older programs write it), a first line of
// field names. Values stay text: what a field means is the reader's caller's business.
namespace tovak {

struct CsvTable {
    QStringList header;             // as written, trimmed
    std::vector<QStringList> rows;  // every row has as many values as the header
    std::vector<int> lines;         // the line of the file each row starts on

    // The position of a field by its name, without regard to case; -1 when missing.
    int column(const QString& name) const;
};

// Reads the whole text. Blank lines are passed over. Refused, naming the line, when a
// quote is not closed or a row has more or fewer values than the header; failed when the
// file cannot be read.
Outcome ParseCsv(const QByteArray& bytes, const QString& name, CsvTable* table);

// The same reading without a table, for files of many lines: the text (UTF-8 or
// Windows-1252, the byte order mark taken off), then each record, the field names first, as
// views that live until the handler returns, with the line it starts on. A handler's refusal
// ends the reading with it.
using CsvRecordHandler = std::function<Outcome(const QList<QStringView>& record, int line)>;
QString DecodeCsvText(const QByteArray& bytes);
Outcome ScanCsv(const QString& text, const QString& name, const CsvRecordHandler& onRecord);
Outcome ReadCsv(const QString& path, CsvTable* table);

// A value of a file quoted for a refusal: at most a few dozen characters, with "..." and
// the full length when it was longer, so a huge field never fills a message.
QString QuotedExcerpt(QStringView value);

}  // namespace tovak
