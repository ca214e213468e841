/*
 * Turns CSV bytes into records. DecodeCsvText reads the bytes as UTF-8, falls back to Windows-1252
 * and drops a byte order mark. ScanCsv then walks the text once and hands each non-blank record to
 * a handler as views, checking that every record has as many values as the first. ParseCsv gathers
 * the records into a CsvTable whose first record is the header, ReadCsv feeds it a whole file, and
 * QuotedExcerpt shortens a value for messages.
 */
#include "csv.h"

#include <QFile>
#include <QStringDecoder>

#include <deque>

namespace tovak {

// A linear search; with duplicate names the first one wins.
int CsvTable::column(const QString& name) const
{
    for (int i = 0; i < header.size(); ++i)
        if (header[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

namespace {

// Windows-1252, the code page of the depots' older programs: Latin-1 but for 0x80-0x9F.
QString fromWindows1252(const QByteArray& bytes)
{
    static const char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString text(bytes.size(), Qt::Uninitialized);
    // One character per byte, so the text is as long as the input. A byte outside 0x80-0x9F keeps
    // its value as the code point; the others come from the 32-entry table.
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        text[i] = (b >= 0x80 && b < 0xA0) ? QChar(high[b - 0x80]) : QChar(b);
    }
    return text;
}

}  // namespace

QString DecodeCsvText(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // A single invalid UTF-8 sequence anywhere sends the whole input through Windows-1252.
    if (utf8.hasError())
        text = fromWindows1252(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

Outcome ScanCsv(const QString& text, const QString& name, const CsvRecordHandler& onRecord)
{
    QList<QStringView> record;
    // A deque keeps its elements in place as it grows, so views already in the record stay valid.
    std::deque<QString> unquoted;  // the text of quoted fields, which the views point into
    qsizetype width = -1;          // the header's values
    bool any = false;              // the record has something besides blanks
    int line = 1;
    int recordLine = 1;
    // A blank record is dropped without a check. The first record with content fixes the width
    // (the header), and every later one must match it before it reaches the handler: with a header
    // of 3 names, the line a,b is refused with 2 values for 3 fields.
    auto endRecord = [&]() -> Outcome {
        if (any) {
            if (width >= 0 && record.size() != width)
                return Outcome::refusedWith(QStringLiteral("%1, line %2: %3 values for %4 fields")
                                                .arg(name)
                                                .arg(recordLine)
                                                .arg(record.size())
                                                .arg(width));
            if (width < 0)
                width = record.size();
            if (Outcome o = onRecord(record, recordLine); !o)
                return o;
        }
        record.clear();
        if (!unquoted.empty())
            unquoted.clear();
        any = false;
        return Outcome::done();
    };
    // Field by field: a plain field is one trimmed slice of the text; a field that begins
    // with a quote runs to its closing quote, doubled quotes and line ends included, and
    // keeps what follows the closing quote up to the comma.
    const QChar* d = text.constData();
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (true) {
        qsizetype s = i;
        while (s < n && (d[s] == u' ' || d[s] == u'\t'))
            ++s;
        qsizetype e = s;
        if (s < n && d[s] == u'"') {
            any = true;
            QString field;
            for (e = s + 1;; ++e) {
                if (e >= n)
                    return Outcome::refusedWith(QStringLiteral("%1, line %2: a quote is not closed")
                                                    .arg(name)
                                                    .arg(recordLine));
                if (d[e] == u'"') {
                    if (e + 1 < n && d[e + 1] == u'"') {
                        field += u'"';
                        ++e;
                        continue;
                    }
                    break;
                }
                // Line ends inside quotes are counted too, so the next record reports the line it
                // really starts on.
                if (d[e] == u'\n')
                    ++line;
                field += d[e];
            }
            // Text after the closing quote is appended untrimmed: "ab" followed by a blank and a
            // comma yields ab with a trailing blank.
            const qsizetype after = ++e;
            while (e < n && d[e] != u',' && d[e] != u'\n' && d[e] != u'\r')
                ++e;
            field += QStringView(d + after, e - after);
            unquoted.push_back(field);
            record << QStringView(unquoted.back());
        } else {
            while (e < n && d[e] != u',' && d[e] != u'\n' && d[e] != u'\r')
                ++e;
            // Plain fields are trimmed. A line of only blanks gives one empty value and no
            // content, so it is skipped.
            const QStringView value = QStringView(d + s, e - s).trimmed();
            if (!value.isEmpty())
                any = true;
            record << value;
        }
        // A comma gives the record content even when every value is empty: a line holding one
        // comma is a record of two empty values.
        if (e < n && d[e] == u',') {
            any = true;
            i = e + 1;
            continue;
        }
        if (Outcome o = endRecord(); !o)
            return o;
        if (e >= n)
            break;
        i = e + 1;
        // CRLF is one line end; a lone CR also ends a record and counts as a line.
        if (d[e] == u'\r' && i < n && d[i] == u'\n')
            ++i;
        ++line;
        recordLine = line;
    }
    // Empty text, or text of blank lines only, never sets the width.
    if (width < 0)
        return Outcome::refusedWith(
            QStringLiteral("%1, line 1: the field names are missing").arg(name));
    return Outcome::done();
}

Outcome ParseCsv(const QByteArray& bytes, const QString& name, CsvTable* table)
{
    CsvTable t;
    const Outcome o =
        ScanCsv(DecodeCsvText(bytes), name, [&t](const QList<QStringView>& record, int line) {
            QStringList values;
            values.reserve(record.size());
            for (QStringView v : record)
                values << v.toString();
            if (t.header.isEmpty()) {
                t.header = values;
            } else {
                t.rows.push_back(values);
                t.lines.push_back(line);
            }
            return Outcome::done();
        });
    // The caller's table is replaced only on success; after a refusal it is untouched.
    if (!o)
        return o;
    // A header whose first name is empty, such as ,a, is refused like a missing header.
    if (t.header.first().isEmpty())
        return Outcome::refusedWith(
            QStringLiteral("%1, line 1: the field names are missing").arg(name));
    *table = std::move(t);
    return Outcome::done();
}

Outcome ReadCsv(const QString& path, CsvTable* table)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Outcome::failed(QStringLiteral("%1: %2").arg(path, file.errorString()));
    return ParseCsv(file.readAll(), path, table);
}

QString QuotedExcerpt(QStringView value)
{
    constexpr qsizetype kShown = 40;
    if (value.size() <= kShown)
        return QLatin1Char('"') + value.toString() + QLatin1Char('"');
    // A value of 100 characters shows its first 40, then ..., then (100 characters).
    return QStringLiteral("\"%1...\" (%2 characters)").arg(value.first(kShown)).arg(value.size());
}

}  // namespace tovak
