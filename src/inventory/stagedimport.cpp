#include "stagedimport.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

#include "data/csv.h"
#include "data/database.h"
#include "shared/session.h"

namespace tovak {

namespace {

enum class Kind { Key, Text, Date, Number, Small16, Boolean };

struct Field {
    const char* name;
    Kind kind;
    int length = 20;  // of a text
};

// The file's columns as the Part lists them, with the table's lengths.
const QList<Field>& fieldsOf(StagedKind kind)
{
    static const QList<Field> dop{
        {"trn_no", Kind::Key},          {"trn_mp_code", Kind::Text},
        {"trn_con", Kind::Text},        {"trn_creg_code", Kind::Text},
        {"trn_da_date", Kind::Date},    {"trn_date", Kind::Date},
        {"trn_prd_code", Kind::Key},    {"trn_reff", Kind::Text, 50},
        {"trn_remarks", Kind::Text},    {"trn_small", Kind::Number},
        {"trn_truck_no", Kind::Text},   {"trn_netto", Kind::Number},
        {"trn_wh_code", Kind::Key},     {"trn_payment", Kind::Boolean},
        {"trn_bns", Kind::Small16}};
    static const QList<Field> srl{
        {"trn_wh_code", Kind::Key},     {"trn_no", Kind::Key},
        {"trn_mp_code", Kind::Text},    {"trn_con", Kind::Text},
        {"trn_creg_code", Kind::Text},  {"trn_da_date", Kind::Date},
        {"trn_date", Kind::Date},       {"trn_seq", Kind::Small16},
        {"trn_prd_code", Kind::Key},    {"trn_reff", Kind::Text, 50},
        {"trn_remarks", Kind::Text},    {"trn_small", Kind::Number},
        {"trn_truck_no", Kind::Text}};
    return kind == StagedKind::Dop ? dop : srl;
}

QDate parseDate(const QString& text)
{
    static const QRegularExpression dmy(QStringLiteral("^(\\d{1,2})[/.-](\\d{1,2})[/.-](\\d{4})$"));
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    if (const auto m = iso.match(text); m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (const auto m = dmy.match(text); m.hasMatch())
        return QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    return {};
}

// The value a field becomes as COPY text; a reason when it cannot be taken.
QString valueOf(const Field& f, const QString& raw, QString* reason)
{
    const QString text = raw.trimmed();
    if (text.isEmpty()) {
        // The Part's defaults for an empty field.
        switch (f.kind) {
        case Kind::Key:
            *reason = QStringLiteral("empty");
            return {};
        case Kind::Text:
            return QStringLiteral("0");
        case Kind::Date:
            return QStringLiteral("1899-12-30");
        case Kind::Number:
        case Kind::Small16:
            return QStringLiteral("0");
        case Kind::Boolean:
            return QStringLiteral("f");
        }
    }
    switch (f.kind) {
    case Kind::Key:
    case Kind::Text:
        // Codes are kept exactly as written, leading zeros and all.
        if (raw.size() > f.length)
            *reason = QStringLiteral("\"%1\" is longer than %2 characters").arg(raw).arg(f.length);
        return raw;
    case Kind::Date: {
        const QDate d = parseDate(text);
        if (!d.isValid())
            *reason = QStringLiteral("\"%1\" is not a date (day/month/year or year-month-day)")
                          .arg(text);
        return d.toString(Qt::ISODate);
    }
    case Kind::Number: {
        static const QRegularExpression plain(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
        if (!plain.match(text).hasMatch())
            *reason = QStringLiteral("\"%1\" is not a number").arg(text);
        return text;
    }
    case Kind::Small16: {
        bool ok = false;
        const int n = text.toInt(&ok);
        if (!ok || n < -32768 || n > 32767)
            *reason = QStringLiteral("\"%1\" is not a whole number of -32768 to 32767").arg(text);
        return QString::number(n);
    }
    case Kind::Boolean: {
        static const QStringList yes{"true", "1", "-1", "yes", "y"};
        static const QStringList no{"false", "0", "no", "n"};
        if (yes.contains(text, Qt::CaseInsensitive))
            return QStringLiteral("t");
        if (!no.contains(text, Qt::CaseInsensitive))
            *reason = QStringLiteral("\"%1\" is not true or false").arg(text);
        return QStringLiteral("f");
    }
    }
    return {};
}

QString tableOf(StagedKind kind)
{
    return kind == StagedKind::Dop ? QStringLiteral("\"AA02f\"") : QStringLiteral("\"AA02h\"");
}

}  // namespace

StagedImport ImportStagedFile(StagedKind kind, const QString& path, bool checkOnly)
{
    const QString file = QFileInfo(path).fileName();
    CsvTable csv;
    if (const Outcome o = ReadCsv(path, &csv); !o)
        return {o};
    const QList<Field>& fields = fieldsOf(kind);
    QList<int> at;
    for (const Field& f : fields) {
        const int column = csv.column(QLatin1String(f.name));
        if (column < 0)
            return {Outcome::refusedWith(QStringLiteral("%1:1: %2: the column is missing")
                                             .arg(file, QLatin1String(f.name)))};
        at << column;
    }
    int numberField = -1, productField = -1;
    for (int i = 0; i < fields.size(); ++i) {
        if (qstrcmp(fields[i].name, "trn_no") == 0)
            numberField = i;
        if (qstrcmp(fields[i].name, "trn_prd_code") == 0)
            productField = i;
    }

    std::vector<QStringList> rows;
    rows.reserve(csv.rows.size());
    QStringList documents;
    QSet<QString> seen;
    for (size_t r = 0; r < csv.rows.size(); ++r) {
        QStringList row;
        for (int i = 0; i < fields.size(); ++i) {
            QString reason;
            row << valueOf(fields[i], csv.rows[r][at[i]], &reason);
            if (!reason.isEmpty())
                return {Outcome::refusedWith(QStringLiteral("%1:%2: %3: %4")
                                                 .arg(file)
                                                 .arg(csv.lines[r])
                                                 .arg(QLatin1String(fields[i].name), reason))};
        }
        if (!seen.contains(row[numberField])) {
            seen.insert(row[numberField]);
            documents << row[numberField];
        }
        rows.push_back(row);
    }
    StagedImport result{Outcome::done(), int(rows.size()), documents, {}};
    if (checkOnly)
        return result;

    DbTransaction tx;
    if (!tx.isActive())
        return {Outcome::failed(LastDbError().description)};
    // The documents' pending lines first, so a take-over under way finishes before the
    // check for what it took.
    if (!RunSQL(QStringLiteral("DELETE FROM ") + tableOf(kind) +
                    QStringLiteral(" WHERE trn_no = ANY(?)"),
                {documents})
             .ok)
        return {Outcome::failed(LastDbError().description)};
    auto taken = QueryRows(QStringLiteral("SELECT DISTINCT trn_ori, trn_prd_code FROM \"AA02c\" "
                                          "WHERE trn_ori = ANY(?) AND trn_doc_code = ?"),
                           {documents, StagedDocCode(kind)});
    if (!taken)
        return {Outcome::failed(LastDbError().description)};
    QSet<QString> takenOver;
    while (taken->next())
        takenOver.insert(taken->value(0).toString() + QLatin1Char('\t') + taken->value(1).toString());
    std::vector<QStringList> load;
    load.reserve(rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        const QStringList& row = rows[r];
        if (takenOver.contains(row[numberField] + QLatin1Char('\t') + row[productField])) {
            result.dropped << QStringLiteral("%1:%2: %3 %4: product %5 was taken over already; "
                                             "the line is left out")
                                  .arg(file)
                                  .arg(csv.lines[r])
                                  .arg(StagedName(kind), row[numberField], row[productField]);
            continue;
        }
        QStringList values = row;
        values << session().gUserCode << QDateTime::currentDateTime().toString(Qt::ISODate)
               << ComputerName();
        load.push_back(values);
    }
    QStringList columns;
    for (const Field& f : fields)
        columns << QLatin1String(f.name);
    columns << QStringLiteral("ins_user") << QStringLiteral("ins_date") << QStringLiteral("ins_comp");
    if (!CopyRows(tableOf(kind), columns, load) || !tx.commit())
        return {Outcome::failed(LastDbError().description)};
    result.lines = int(load.size());
    return result;
}

}  // namespace tovak
