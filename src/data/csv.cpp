#include "csv.h"

#include <QFile>
#include <QStringDecoder>

namespace tovak {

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
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        text[i] = (b >= 0x80 && b < 0xA0) ? QChar(high[b - 0x80]) : QChar(b);
    }
    return text;
}

}  // namespace

Outcome ParseCsv(const QByteArray& bytes, const QString& name, CsvTable* table)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = fromWindows1252(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    CsvTable t;
    QStringList record;
    QString field;
    bool quoted = false;     // inside a quoted field
    bool wasQuoted = false;  // the field began with a quote: its blanks are its own
    bool any = false;        // the record has something besides blanks
    int line = 1;
    int recordLine = 1;
    auto endField = [&] {
        record << (wasQuoted ? field : field.trimmed());
        field.clear();
        wasQuoted = false;
    };
    auto endRecord = [&]() -> Outcome {
        endField();
        if (any) {
            if (t.header.isEmpty()) {
                t.header = record;
            } else if (record.size() != t.header.size()) {
                return Outcome::refusedWith(QStringLiteral("%1, line %2: %3 values for %4 fields")
                                                .arg(name)
                                                .arg(recordLine)
                                                .arg(record.size())
                                                .arg(t.header.size()));
            } else {
                t.rows.push_back(record);
                t.lines.push_back(recordLine);
            }
        }
        record.clear();
        any = false;
        return Outcome::done();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (c == u'\n')
                    ++line;
                field += c;
            }
            continue;
        }
        if (c == u'"' && field.trimmed().isEmpty()) {
            quoted = true;
            wasQuoted = true;
            any = true;
            field.clear();
        } else if (c == u',') {
            any = true;
            endField();
        } else if (c == u'\n' || c == u'\r') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            if (Outcome o = endRecord(); !o)
                return o;
            ++line;
            recordLine = line;
        } else {
            if (!c.isSpace())
                any = true;
            field += c;
        }
    }
    if (quoted)
        return Outcome::refusedWith(
            QStringLiteral("%1, line %2: a quote is not closed").arg(name).arg(recordLine));
    if (Outcome o = endRecord(); !o)
        return o;
    if (t.header.isEmpty() || t.header.first().isEmpty())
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

}  // namespace tovak
