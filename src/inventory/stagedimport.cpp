/*
 * Loads one DOP or SRL CSV file into its staging table, checking every field on the way. The
 * decoded text is scanned twice: the first pass maps the header to field positions and collects
 * the document numbers in their order of first appearance. Unless only checking, one transaction
 * then holds the import, deletes the pending lines of those documents, reads which document and
 * product pairs were taken over already, and opens a COPY. The second pass turns each record into
 * a tab-separated COPY row followed by the audit columns and sends rows in chunks; the first
 * refused field returns before the commit.
 */
#include "stagedimport.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTime>

#include <algorithm>
#include <optional>

#include "data/csv.h"
#include "data/database.h"
#include "data/system.h"
#include "data/tables.h"
#include "shared/session.h"

namespace tovak {

namespace {

// The kind decides both the default written for an empty field and how a filled one is checked in
// appendValue.
enum class Kind { Key, Text, Date, Number, Small16, Boolean };

struct Field {
    const char* name;
    Kind kind;
    // Checked only for Key and Text fields; the reference columns raise it to 50.
    int length = 20;  // of a text
};

// The columns of the distribution system's files, with the table's lengths.
const QList<Field>& fieldsOf(StagedKind kind)
{
    // The order of each list is the order of values in every COPY row, and ImportStagedFile builds
    // its column list from it, so the two cannot drift apart.
    static const QList<Field> dop{
        {"trn_no", Kind::Key},         {"trn_mp_code", Kind::Text},    {"trn_con", Kind::Text},
        {"trn_creg_code", Kind::Text}, {"trn_da_date", Kind::Date},    {"trn_date", Kind::Date},
        {"trn_prd_code", Kind::Key},   {"trn_reff", Kind::Text, 50},   {"trn_remarks", Kind::Text},
        {"trn_small", Kind::Number},   {"trn_truck_no", Kind::Text},   {"trn_netto", Kind::Number},
        {"trn_wh_code", Kind::Key},    {"trn_payment", Kind::Boolean}, {"trn_bns", Kind::Small16}};
    static const QList<Field> srl{
        {"trn_wh_code", Kind::Key},   {"trn_no", Kind::Key},         {"trn_mp_code", Kind::Text},
        {"trn_con", Kind::Text},      {"trn_creg_code", Kind::Text}, {"trn_da_date", Kind::Date},
        {"trn_date", Kind::Date},     {"trn_seq", Kind::Small16},    {"trn_prd_code", Kind::Key},
        {"trn_reff", Kind::Text, 50}, {"trn_remarks", Kind::Text},   {"trn_small", Kind::Number},
        {"trn_truck_no", Kind::Text}};
    // Any kind other than Dop takes the SRL columns.
    return kind == StagedKind::Dop ? dop : srl;
}

bool allDigits(QStringView text)
{
    // Empty text is not digits, so "" and a bare "-" both fail here.
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// A short run of digits as a number; -1 when it is not one.
int digits(QStringView text)
{
    // More than four characters is refused before the loop, so n stays small: "2026" gives 2026,
    // "12345" gives -1.
    if (text.size() > 4 || !allDigits(text))
        return -1;
    int n = 0;
    for (QChar c : text)
        n = n * 10 + (c.unicode() - u'0');
    return n;
}

// Day/month/year (with /, . or -) or year-month-day (with - or /), with or without the time
// of day that Access and spreadsheets add ("13/12/2026 00:00:00"), which is left out.
struct Day {
    int year = 0, month = 0, day = 0;  // all 0: no date
};
Day parseDate(QStringView text)
{
    // "13/12/2026 00:00:00" keeps "13/12/2026"; a space followed by anything that is not H:mm:ss
    // or H:mm makes the whole value no date.
    if (const qsizetype space = text.indexOf(u' '); space >= 0) {
        const QStringView time = text.sliced(space + 1).trimmed();
        if (!QTime::fromString(time.toString(), QStringLiteral("H:mm:ss")).isValid() &&
            !QTime::fromString(time.toString(), QStringLiteral("H:mm")).isValid())
            return {};
        text = text.first(space);
    }
    // The first separator kind present decides: slash, then point, then hyphen, so "2026-12-13"
    // splits on its hyphens.
    const qsizetype a = text.indexOf(u'/') >= 0   ? text.indexOf(u'/')
                        : text.indexOf(u'.') >= 0 ? text.indexOf(u'.')
                                                  : text.indexOf(u'-');
    if (a < 0)
        return {};
    const QChar sep = text[a];
    const qsizetype b = text.indexOf(sep, a + 1);
    // Exactly two separators of that kind: "1/2/3/4" and "1/2" are refused.
    if (b < 0 || text.indexOf(sep, b + 1) >= 0)
        return {};
    const QStringView first = text.first(a), second = text.sliced(a + 1, b - a - 1),
                      third = text.sliced(b + 1);
    int year = -1, month = -1, day = -1;
    // "2026-12-13" takes the first branch (2026, 12, 13); "13.12.2026" takes the second (day 13,
    // month 12). A two-digit year fits neither branch and stays -1.
    if (first.size() == 4 && sep != u'.' && second.size() == 2 && third.size() == 2) {
        year = digits(first);
        month = digits(second);
        day = digits(third);
    } else if (first.size() <= 2 && second.size() <= 2 && third.size() == 4) {
        year = digits(third);
        month = digits(second);
        day = digits(first);
    }
    // A part that is not digits is no date (QDate takes a negative year).
    if (year < 1 || month < 1 || day < 1 || !QDate::isValid(year, month, day))
        return {};
    return {year, month, day};
}

// A plain number: an optional minus, digits, and decimals after a point; no separators.
// Fifteen digits before the point are what a quantity column keeps exactly.
bool plainNumber(QStringView text)
{
    // Only one minus is stripped, so "--1" fails on its whole part.
    if (text.startsWith(u'-'))
        text = text.sliced(1);
    const qsizetype point = text.indexOf(u'.');
    const QStringView whole = point < 0 ? text : text.first(point);
    if (whole.size() > 15)
        return false;
    if (point < 0)
        return allDigits(text);
    // The point counts in the 16, which leaves at most 15 decimals; "1." and ".5" fail because an
    // empty part is not digits.
    return allDigits(whole) && allDigits(text.sliced(point + 1)) && text.size() - point <= 16;
}

// Appends the value a field becomes, in COPY's text format; a reason when it cannot be taken.
void appendValue(const Field& f, QStringView raw, QByteArray* data, QString* reason)
{
    // Keys and texts are checked and written from raw, so surrounding spaces are kept and count
    // toward the length; the other kinds use the trimmed text.
    const QStringView text = raw.trimmed();
    if (text.isEmpty()) {
        // What the distribution system means by an empty field.
        switch (f.kind) {
        case Kind::Key:
            *reason = QStringLiteral("empty");
            return;
        case Kind::Text:
        case Kind::Number:
        case Kind::Small16:
            *data += '0';
            return;
        case Kind::Date:
            *data += "1899-12-30";
            return;
        case Kind::Boolean:
            *data += 'f';
            return;
        }
    }
    switch (f.kind) {
    case Kind::Key:
    case Kind::Text:
        // Codes are kept exactly as written, leading zeros and all.
        if (raw.size() > f.length)
            *reason = QStringLiteral("%1 is longer than %2 characters")
                          .arg(QuotedExcerpt(raw))
                          .arg(f.length);
        else if (raw.contains(QChar(0)))
            *reason = QStringLiteral("%1 holds a NUL character").arg(QuotedExcerpt(raw));
        AppendCopyValue(data, raw);
        return;
    case Kind::Date: {
        const Day d = parseDate(text);
        if (d.year == 0) {
            *reason = QStringLiteral("%1 is not a date (day/month/year or year-month-day)")
                          .arg(QuotedExcerpt(text));
            return;
        }
        // Each digit comes from division: 2026, 12, 13 gives "2026-12-13". digits() allows at most
        // four characters, so the year never exceeds four digits.
        const int parts[3] = {d.year, d.month, d.day};
        const char iso[10] = {char('0' + parts[0] / 1000),
                              char('0' + parts[0] / 100 % 10),
                              char('0' + parts[0] / 10 % 10),
                              char('0' + parts[0] % 10),
                              '-',
                              char('0' + parts[1] / 10),
                              char('0' + parts[1] % 10),
                              '-',
                              char('0' + parts[2] / 10),
                              char('0' + parts[2] % 10)};
        data->append(iso, 10);
        return;
    }
    case Kind::Number:
        if (!plainNumber(text))
            *reason = QStringLiteral("%1 is not a number").arg(QuotedExcerpt(text));
        // The number goes to COPY as written, e.g. "-12.50" unchanged.
        AppendCopyValue(data, text);
        return;
    case Kind::Small16: {
        bool ok = false;
        // toInt accepts a sign; the bounds are those of a 16-bit column.
        const int n = text.toInt(&ok);
        if (!ok || n < -32768 || n > 32767)
            *reason = QStringLiteral("%1 is not a whole number of -32768 to 32767")
                          .arg(QuotedExcerpt(text));
        AppendCopyValue(data, text);
        return;
    }
    case Kind::Boolean: {
        // Compared without case, so "YES" is true and "-1" is true; anything else, such as
        // "maybe", is refused.
        static const QStringList yes{"true", "1", "-1", "yes", "y"};
        static const QStringList no{"false", "0", "no", "n"};
        auto among = [&text](const QStringList& words) {
            return std::any_of(words.begin(), words.end(), [&text](const QString& w) {
                return text.compare(w, Qt::CaseInsensitive) == 0;
            });
        };
        if (among(yes))
            *data += 't';
        else if (among(no))
            *data += 'f';
        else
            *reason = QStringLiteral("%1 is not true or false").arg(QuotedExcerpt(text));
        return;
    }
    }
}

}  // namespace

StagedImport ImportStagedFile(StagedKind kind, const QString& path, bool checkOnly)
{
    // Only the file name appears in line messages; the open failure names the full path.
    const QString file = QFileInfo(path).fileName();
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return {Outcome::failed(QStringLiteral("%1: %2").arg(path, in.errorString()))};
    const QList<Field>& fields = fieldsOf(kind);
    QStringList columns;
    for (const Field& f : fields)
        columns << QLatin1String(f.name);
    // Three audit columns follow the fields, filled from the audit bytes built below.
    columns << QStringLiteral("ins_user") << QStringLiteral("ins_date")
            << QStringLiteral("ins_comp");
    const QString text = DecodeCsvText(in.readAll());

    // First the columns and the documents the file carries: their pending lines give way
    // before the first of the file's lines is loaded.
    QList<qsizetype> at;  // each field's position in the file's records
    // trn_no and trn_prd_code are in both field lists, so both positions are set once the header
    // has passed.
    qsizetype numberAt = -1, productAt = -1;
    StagedImport result{Outcome::done()};
    QSet<QString> seen;
    QString lastNumber;
    // The first record seen is the header: at is empty only then.
    Outcome read = ScanCsv(text, file, [&](const QList<QStringView>& record, int) -> Outcome {
        if (at.isEmpty()) {
            for (const Field& f : fields) {
                // Names match without case; with a repeated header name the first wins, and extra
                // columns are ignored.
                const auto found = std::find_if(record.begin(), record.end(), [&f](QStringView h) {
                    return h.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0;
                });
                if (found == record.end())
                    return Outcome::refusedWith(QStringLiteral("%1:1: %2: the column is missing")
                                                    .arg(file, QLatin1String(f.name)));
                at << (found - record.begin());
                if (qstrcmp(f.name, "trn_no") == 0)
                    numberAt = at.back();
                if (qstrcmp(f.name, "trn_prd_code") == 0)
                    productAt = at.back();
            }
            return Outcome::done();
        }
        // A document's lines mostly follow one another.
        if (record[numberAt] == lastNumber)
            return Outcome::done();
        lastNumber = record[numberAt].toString();
        if (!seen.contains(lastNumber)) {
            seen.insert(lastNumber);
            result.documents << lastNumber;
        }
        return Outcome::done();
    });
    if (!read)
        return {read};

    // Left empty when only checking, so no transaction is begun and no COPY is opened.
    std::optional<DbTransaction> tx;
    QSet<QString> takenOver;  // "number<TAB>product" of lines taken over already
    std::optional<CopyStream> copy;
    if (!checkOnly) {
        if (!tx.emplace().isActive())
            return {DbFailure()};
        if (const Outcome o =
                HoldImport(kind == StagedKind::Dop ? ImportKind::Dop : ImportKind::Srl);
            !o)
            return {o};
        // A take-over under way finishes before the look, since it holds the lines deleted
        // here.
        if (!RunSQL(QStringLiteral("DELETE FROM ") + StagedTable(kind) +
                        QStringLiteral(" WHERE trn_no = ANY(?)"),
                    {result.documents})
                 .ok)
            return {DbFailure()};
        // A pair counts as taken over when a transaction row of the staged document code carries
        // the staged number as trn_ori.
        auto taken = QueryRows(QStringLiteral("SELECT DISTINCT trn_ori, trn_prd_code FROM ") +
                                   QLatin1String(kTblTransaction) +
                                   QStringLiteral(" WHERE trn_ori = ANY(?) AND trn_doc_code = ?"),
                               {result.documents, StagedDocCode(kind)});
        if (!taken)
            return {DbFailure()};
        while (taken->next())
            takenOver.insert(taken->text(0) + QLatin1Char('\t') + taken->text(1));
        copy.emplace(StagedTable(kind), columns);
        if (!copy->isOpen())
            return {DbFailure()};
    }

    // Then each line is checked and goes to the server while the next are read; a fault
    // abandons the load, and the transaction with it: nothing of the file is kept.
    QByteArray audit;  // the same for every line: who loaded it, when and where
    // Built once with one timestamp for the whole file; each value is preceded by a tab so it
    // follows the last field directly.
    for (const QString& value :
         {session().gUserCode, QDateTime::currentDateTime().toString(Qt::ISODate),
          ComputerName()}) {
        audit += '\t';
        AppendCopyValue(&audit, value);
    }
    // Rows are sent in 256 KiB chunks; the extra 4 KiB reserved lets one more row land without
    // growing the buffer.
    constexpr qsizetype kSendAt = 1 << 18;
    QByteArray data;
    data.reserve(kSendAt + (1 << 12));
    // The second pass skips the header record again.
    bool header = true;
    read = ScanCsv(text, file, [&](const QList<QStringView>& record, int line) -> Outcome {
        if (header) {
            header = false;
            return Outcome::done();
        }
        // Remembered so that a dropped line can be cut back out of the buffer.
        const qsizetype start = data.size();
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (i > 0)
                data += '\t';
            QString reason;
            appendValue(fields[i], record[at[i]], &data, &reason);
            if (!reason.isEmpty())
                return Outcome::refusedWith(QStringLiteral("%1:%2: %3: %4")
                                                .arg(file)
                                                .arg(line)
                                                .arg(QLatin1String(fields[i].name), reason));
        }
        data += audit;
        data += '\n';
        // A line is fully checked before the take-over test, so a bad field in a taken-over line
        // still refuses the file. When only checking, takenOver is empty, so lines that a load
        // would drop are counted.
        if (!takenOver.isEmpty() &&
            takenOver.contains(record[numberAt].toString() + QLatin1Char('\t') +
                               record[productAt].toString())) {
            data.truncate(start);
            result.dropped << QStringLiteral(
                                  "%1:%2: %3 %4: product %5 was taken over already; "
                                  "the line is left out")
                                  .arg(file)
                                  .arg(line)
                                  .arg(StagedName(kind), record[numberAt].toString(),
                                       record[productAt].toString());
            return Outcome::done();
        }
        // Counts only the rows kept for loading.
        ++result.lines;
        // When only checking there is no COPY, so each full chunk is just discarded.
        if (data.size() >= kSendAt) {
            if (copy && !copy->send(data))
                return DbFailure();
            data.resize(0);
        }
        return Outcome::done();
    });
    if (!read)
        return {read};
    // Documents and lines are filled, but nothing was deleted or written.
    if (checkOnly)
        return result;
    // The remainder is sent, the COPY finished and the transaction committed in that order; the
    // first failure returns before the commit.
    if (!copy->send(data) || !copy->finish() || !tx->commit())
        return {DbFailure()};
    return result;
}

}  // namespace tovak
