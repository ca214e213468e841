/*
 * Imports the distributor's product master from a masked Access file into the master tables.
 * ReadMaskedMasterFile restores the header in a copy of the bytes and probes for the MasterProduct
 * table. ImportMasterFile then reads every column that fields() lists, checks each row and turns
 * it into tab-separated COPY text before touching the database. In one transaction it takes the
 * import hold, loads that text into a temporary table with a seq identity column, and counts what
 * would change. Unless this is a dry run, it then runs the update and insert steps in a fixed
 * order. The order of fields() fixes the columns read from the file, the order of the values in
 * each row, and the COPY target list.
 */
#include "masterimport.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cmath>

#include "data/csv.h"
#include "data/database.h"
#include "data/staging.h"
#include "data/system.h"
#include "data/worktables.h"
#include "jet/jetreader.h"
#include "shared/session.h"

namespace tovak {

namespace {

// Page size the masked file is measured in; it must be one or more whole pages of this size.
constexpr int kPage = 4096;

// The first 32 bytes of a standard Jet 4 database.
const unsigned char kJetHeader[32] = {
    0x00, 0x01, 0x00, 0x00, 0x53, 0x74, 0x61, 0x6E, 0x64, 0x61, 0x72, 0x64, 0x20, 0x4A, 0x65, 0x74,
    0x20, 0x44, 0x42, 0x00, 0x01, 0x00, 0x00, 0x00, 0xB5, 0x6E, 0x03, 0x62, 0x60, 0x09, 0xC2, 0x55};

// Code and Text are trimmed, upper-cased strings up to length. Measure is a finite number of 0 or
// more, with NULL read as 0. Content is a whole number from 1 to 1e9.
enum class Kind { Code, Text, Measure, Content };

// upper defaults to true and no entry in fields() sets it, so every text column is upper-cased;
// length is used only by Code and Text.
struct Field {
    const char* column;  // in MasterProduct
    const char* target;  // in the staging table
    Kind kind;
    int length = 0;  // of a text
    bool upper = true;
};

// The file's columns as the staging table takes them, at the master tables' widths.
const QList<Field>& fields()
{
    // Entry 0 must stay the item code: ImportMasterFile reads values[0] as the code and compares
    // field addresses against fields()[0]. The function-local static is built once and returned by
    // reference, so those addresses are stable.
    static const QList<Field> list{{"ItemCode", "prd_code", Kind::Code, 20},
                                   {"Description", "prd_name", Kind::Text, 100},
                                   {"Principal", "prd_princ_code", Kind::Code, 20},
                                   {"PrincipalName", "prd_princ_name", Kind::Text, 60},
                                   {"PrincipalAddress1", "prd_princ_addr1", Kind::Text, 100},
                                   {"PrincipalAddress2", "prd_princ_addr2", Kind::Text, 100},
                                   {"PrincipalCity", "prd_princ_city", Kind::Text, 50},
                                   {"Group", "prd_pgr_code", Kind::Code, 20},
                                   {"GroupName", "prd_pgr_name", Kind::Text, 60},
                                   {"wh_brand_code", "prd_pbr_code", Kind::Code, 20},
                                   {"wh_brand_name", "prd_pbr_name", Kind::Text, 60},
                                   {"wh_buffer", "prd_buffer", Kind::Measure},
                                   {"wh_pack1", "prd_pack1", Kind::Code, 20},
                                   {"wh_pack2", "prd_pack2", Kind::Code, 20},
                                   {"wh_pack3", "prd_pack3", Kind::Code, 20},
                                   {"wh_ctn1", "prd_ctn1", Kind::Content},
                                   {"wh_ctn2", "prd_ctn2", Kind::Content},
                                   {"wh_weight", "prd_weight", Kind::Measure},
                                   {"wh_length", "prd_length", Kind::Measure},
                                   {"wh_width", "prd_width", Kind::Measure},
                                   {"wh_height", "prd_height", Kind::Measure},
                                   {"wh_barcode", "prd_barcode", Kind::Text, 20},
                                   {"wh_princ_ori", "prd_code_ori", Kind::Text, 30}};
    return list;
}

// What a code box lets through: capitals and digits.
bool typableCode(const QString& code)
{
    // An empty string passes, but the caller refuses empty codes first. Lowercase letters fail,
    // but the caller upper-cases before this check. Letters outside A–Z, accented capitals
    // included, are refused.
    return std::all_of(code.begin(), code.end(), [](QChar c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
    });
}

QString numberText(double v)
{
    // Fifteen significant digits in 'g' form, so 2.5 becomes "2.5" and 1e9 becomes "1000000000".
    return QString::number(v, 'g', 15);
}

}  // namespace

QString InvalidImportFileText()
{
    return QStringLiteral("Invalid File Import, Please Contact your IT. Thank's");
}

QList<JetColumn> MasterProductFileColumns()
{
    QList<JetColumn> columns;
    for (const Field& f : fields()) {
        // Code and Text fields become 255-wide Jet text; Measure and Content become Double with
        // width 0, in fields() order.
        const bool text = f.kind == Kind::Code || f.kind == Kind::Text;
        columns.append(
            {QLatin1String(f.column), text ? JetType::Text : JetType::Double, text ? 255 : 0});
    }
    return columns;
}

QString MasterImportSummary(const MasterImport& d)
{
    // Counts follow the MasterImport fields with rows first; repeats are not part of the summary.
    return QStringLiteral(
               "%1 rows: %2 new products, %3 updated, %4 new principals, %5 new groups, "
               "%6 new brands, %7 new packages")
        .arg(d.rows)
        .arg(d.newProducts)
        .arg(d.updatedProducts)
        .arg(d.newPrincipals)
        .arg(d.newGroups)
        .arg(d.newBrands)
        .arg(d.newPackages);
}

Outcome ReadMaskedMasterFile(const QString& path, QByteArray* restored)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Outcome::refusedWith(InvalidImportFileText());
    // The whole file is read into memory. An empty or short file, or one that is not a multiple of
    // kPage bytes, fails the size test that follows.
    const QByteArray bytes = file.readAll();
    // A masked file is whole pages, and its fifth byte is not the "S" of "Standard Jet DB".
    if (bytes.size() < kPage || bytes.size() % kPage != 0 || bytes[4] == 'S')
        return Outcome::refusedWith(InvalidImportFileText());
    // The header is restored in a copy, so the file on disk is never written. Only the first 32
    // bytes are overwritten.
    QByteArray copy = bytes;
    std::memcpy(copy.data(), kJetHeader, sizeof kJetHeader);
    // Trial read of only the ItemCode column. Any failure, a missing MasterProduct table included,
    // is reported with the same invalid-file text rather than the reader's own message.
    const JetRead probe =
        ReadJetTableFrom(copy, QFileInfo(path).fileName(), QStringLiteral("MasterProduct"),
                         {QStringLiteral("ItemCode")});
    // restored is assigned only after the probe succeeds, so on any refusal the caller's array is
    // left as it was.
    if (!probe.outcome)
        return Outcome::refusedWith(InvalidImportFileText());
    *restored = copy;
    return Outcome::done();
}

MasterImport ImportMasterFile(const QString& path, bool dryRun,
                              const std::function<void(int, int)>& progress)
{
    QByteArray bytes;
    // The file is read and probed again here; the bytes from a previous call are not reused.
    if (const Outcome o = ReadMaskedMasterFile(path, &bytes); !o)
        return {o};
    QStringList columns;
    for (const Field& f : fields())
        columns << QLatin1String(f.column);
    // Columns are requested by name in fields() order, so values[i] in each row lines up with
    // fields()[i].
    const JetRead read = ReadJetTableFrom(bytes, QFileInfo(path).fileName(),
                                          QStringLiteral("MasterProduct"), columns);
    if (!read.outcome)
        return {read.outcome};

    MasterImport result;
    // rows counts every row of the file, repeats that are skipped later included.
    result.rows = int(read.rows.size());
    // Messages number rows from 1, so index 0 reports as "Row 1". The returned MasterImport
    // carries only the refusal, and all its counts stay 0.
    auto refuse = [](size_t row, const Field& f, const QString& why) {
        return MasterImport{Outcome::refusedWith(
            QStringLiteral("Row %1, %2: %3").arg(row + 1).arg(QLatin1String(f.column), why))};
    };
    // Every row checked and turned into COPY's text first; nothing changes before.
    QByteArray data;
    QHash<QString, size_t> firstOf;   // item code as written → its row
    QHash<QString, QString> spelled;  // upper-cased code → as written first
    // The same user and computer go at the end of every COPY line, as ins_user and ins_comp.
    const QString user = session().gUserCode, computer = ComputerName();
    for (size_t r = 0; r < read.rows.size(); ++r) {
        const QVariantList& values = read.rows[r];
        // The code is trimmed before the repeat check and before upper-casing, so " A1 " and "A1"
        // are the same written code.
        const QString written = values[0].toString().trimmed();
        const QString code = written.toUpper();
        const Field& codeField = fields()[0];
        if (code.isEmpty())
            return refuse(r, codeField, QStringLiteral("the item code is empty"));
        // An exact repeat is noted and skipped without being checked or copied. For example, "A1"
        // at indexes 0 and 3 adds "Row 4: item code A1 repeats row 1; …".
        if (firstOf.contains(written)) {
            result.repeats << QStringLiteral(
                                  "Row %1: item code %2 repeats row %3; the first row "
                                  "is taken")
                                  .arg(r + 1)
                                  .arg(written)
                                  .arg(firstOf.value(written) + 1);
            continue;
        }
        // Reached only when the written form differs from an earlier one that upper-cases the
        // same: "AB1" after "ab1" refuses the whole file, naming the earlier row.
        if (spelled.contains(code))
            return refuse(r, codeField,
                          QStringLiteral("the item code %1 is %2 of row %3 once in capitals")
                              .arg(written, code)
                              .arg(firstOf.value(spelled.value(code)) + 1));
        firstOf.insert(written, r);
        spelled.insert(code, written);
        // Fields are written in fields() order and separated by tabs, with no tab before the
        // first.
        for (qsizetype i = 0; i < fields().size(); ++i) {
            const Field& f = fields()[i];
            const QVariant& v = values[i];
            if (i > 0)
                data += '\t';
            switch (f.kind) {
            case Kind::Code:
            case Kind::Text: {
                QString text = v.toString().trimmed();
                if (f.upper)
                    text = text.toUpper();
                // Length is checked after trimming and upper-casing. A 21-character item code
                // against width 20 refuses, quoting an excerpt.
                if (text.size() > f.length)
                    return refuse(r, f,
                                  QStringLiteral("%1 is longer than %2 characters")
                                      .arg(QuotedExcerpt(text))
                                      .arg(f.length));
                // A NUL character refuses the row; it is not stripped.
                if (text.contains(QChar(0)))
                    return refuse(
                        r, f, QStringLiteral("%1 holds a NUL character").arg(QuotedExcerpt(text)));
                // Only item codes are typed into code boxes; the distributor's other codes
                // ("BTL-600") are taken as they come.
                if (&f == &codeField && !typableCode(text))
                    return refuse(r, f,
                                  QStringLiteral("%1 holds characters a code box "
                                                 "cannot take (capitals and digits only)")
                                      .arg(QuotedExcerpt(text)));
                AppendCopyValue(&data, text);
                break;
            }
            case Kind::Measure: {
                // A NULL measure is written as 0. NaN, infinity or a negative value refuses the
                // file.
                const double d = v.isNull() ? 0 : v.toDouble();
                if (!std::isfinite(d) || d < 0)
                    return refuse(r, f, QStringLiteral("%1 is not a measure").arg(v.toString()));
                data += numberText(d).toLatin1();
                break;
            }
            case Kind::Content: {
                const double d = v.isNull() ? 0 : v.toDouble();
                // The test is written as !(d >= 1) so that NaN also refuses. Both 0 and NULL (read
                // as 0) fail it, 2.5 fails the floor test, and values above 1e9 fail the upper
                // bound. 12 passes and is written as "12".
                if (!(d >= 1) || d != std::floor(d) || d > 1e9)
                    return refuse(r, f,
                                  QStringLiteral("the content %1 is not a whole number "
                                                 "above 0")
                                      .arg(v.isNull() ? QStringLiteral("(empty)") : v.toString()));
                data += numberText(d).toLatin1();
                break;
            }
            }
        }
        // Two extra columns follow the fields, matching ins_user and ins_comp, which are appended
        // after the field targets.
        data += '\t';
        AppendCopyValue(&data, user);
        data += '\t';
        AppendCopyValue(&data, computer);
        data += '\n';
        // Progress fires after rows 1, 501, 1001 and so on, and after the last row. A repeated row
        // skips this call through continue, even when it is the last.
        if (progress && (r % 500 == 0 || r + 1 == read.rows.size()))
            progress(int(r + 1), result.rows);
    }

    // Every return from here until commit, the dry run included, leaves the transaction
    // uncommitted.
    DbTransaction tx;
    if (!tx.isActive())
        return {DbFailure()};
    // A second import waits here, then counts what the first left.
    if (const Outcome o = HoldImport(ImportKind::Master); !o)
        return {o};
    // The temporary table is created, filled and dropped inside this transaction.
    const QString t = MakeTempName(QStringLiteral("temp_master"));
    QStringList targets;
    for (const Field& f : fields())
        targets << QLatin1String(f.target);
    // The targets end with ins_user and ins_comp, matching the two values appended to each line.
    targets << QStringLiteral("ins_user") << QStringLiteral("ins_comp");
    // seq is added after the table is made and is not a COPY target, so it numbers rows in the
    // order they were sent. ORDER BY seq later relies on this to let the first row win.
    if (!RunSQL(ProductImportTableText(t)).ok ||
        !RunSQL(QStringLiteral("ALTER TABLE ") + t +
                QStringLiteral(" ADD COLUMN seq bigint GENERATED ALWAYS AS IDENTITY"))
             .ok)
        return {DbFailure()};
    CopyStream copy(t, targets);
    // All lines are sent in one call; a failed send or finish abandons the import.
    if (!copy.send(data) || !copy.finish())
        return {DbFailure()};

    // Counted before anything is made, so a dry run tells the same.
    auto count = [&t](const QString& sql, int* into) {
        // Every %1 in the SQL becomes the temporary name. A failed query or an empty result fails
        // the whole counting stage.
        auto rs = QueryRows(sql.arg(t));
        if (!rs || !rs->next())
            return false;
        *into = rs->value(0).toInt();
        return true;
    };
    // UNION, not UNION ALL, so a package code used in several rows or pack slots is counted once.
    const QString packs = QStringLiteral(
        "(SELECT prd_pack1 AS c FROM %1 UNION SELECT prd_pack2 FROM %1 UNION SELECT prd_pack3 FROM "
        "%1)");
    // Counts are taken against the master tables before any step runs. Products split by whether
    // prd_code already exists, and empty codes are left out of the principal, group, brand and
    // package counts.
    if (!count(QStringLiteral("SELECT count(*) FROM %1 s WHERE EXISTS (SELECT 1 FROM mst_product "
                              "p WHERE p.prd_code = s.prd_code)"),
               &result.updatedProducts) ||
        !count(QStringLiteral("SELECT count(*) FROM %1 s WHERE NOT EXISTS (SELECT 1 FROM "
                              "mst_product p WHERE p.prd_code = s.prd_code)"),
               &result.newProducts) ||
        !count(QStringLiteral("SELECT count(DISTINCT prd_princ_code) FROM %1 s WHERE "
                              "prd_princ_code <> '' AND NOT EXISTS (SELECT 1 FROM mst_principal "
                              "p WHERE p.princ_code = s.prd_princ_code)"),
               &result.newPrincipals) ||
        !count(QStringLiteral("SELECT count(DISTINCT prd_pgr_code) FROM %1 s WHERE prd_pgr_code "
                              "<> '' AND NOT EXISTS (SELECT 1 FROM mst_product_group g WHERE "
                              "g.pgr_code = s.prd_pgr_code)"),
               &result.newGroups) ||
        !count(QStringLiteral("SELECT count(DISTINCT prd_pbr_code) FROM %1 s WHERE prd_pbr_code "
                              "<> '' AND NOT EXISTS (SELECT 1 FROM mst_product_brand b WHERE "
                              "b.pbr_code = s.prd_pbr_code)"),
               &result.newBrands) ||
        !count(QStringLiteral("SELECT count(*) FROM ") + packs +
                   QStringLiteral(" k WHERE c <> '' AND NOT EXISTS (SELECT 1 FROM mst_package p "
                                  "WHERE p.pack_code = k.c)"),
               &result.newPackages))
        return {DbFailure()};
    // A dry run returns these estimates; the steps below would replace them with actual row
    // counts.
    if (dryRun)
        return result;  // the transaction and its table are rolled back

    // Existing products first, then what does not exist yet; for a code given twice with
    // other names the first row counts.
    const QList<QString> steps{
        QStringLiteral("UPDATE mst_product p SET prd_name = s.prd_name, prd_barcode = "
                       "s.prd_barcode, prd_code_ori = s.prd_code_ori, prd_weight = s.prd_weight, "
                       "prd_length = s.prd_length, prd_width = s.prd_width, prd_height = "
                       "s.prd_height, upd_user = s.ins_user, upd_date = now(), upd_comp = "
                       "s.ins_comp FROM %1 s WHERE p.prd_code = s.prd_code"),
        QStringLiteral("INSERT INTO mst_principal (princ_code, princ_name, princ_addr1, "
                       "princ_addr2, princ_city, ins_user, ins_date, ins_comp) SELECT DISTINCT ON "
                       "(prd_princ_code) prd_princ_code, prd_princ_name, prd_princ_addr1, "
                       "prd_princ_addr2, prd_princ_city, ins_user, now(), ins_comp FROM %1 s "
                       "WHERE prd_princ_code <> '' AND NOT EXISTS (SELECT 1 FROM mst_principal p "
                       "WHERE p.princ_code = s.prd_princ_code) ORDER BY prd_princ_code, seq"),
        QStringLiteral("INSERT INTO mst_product_group (pgr_code, pgr_name, pgr_desc, pgr_status, "
                       "ins_user, ins_date, ins_comp) SELECT DISTINCT ON (prd_pgr_code) "
                       "prd_pgr_code, prd_pgr_name, prd_pgr_name, false, ins_user, now(), ins_comp "
                       "FROM %1 s WHERE prd_pgr_code <> '' AND NOT EXISTS (SELECT 1 FROM "
                       "mst_product_group g WHERE g.pgr_code = s.prd_pgr_code) ORDER BY "
                       "prd_pgr_code, seq"),
        QStringLiteral("INSERT INTO mst_product_brand (pbr_code, pbr_name, pbr_desc, ins_user, "
                       "ins_date, ins_comp) SELECT DISTINCT ON (prd_pbr_code) prd_pbr_code, "
                       "prd_pbr_name, prd_pbr_name, ins_user, now(), ins_comp FROM %1 s WHERE "
                       "prd_pbr_code <> '' AND NOT EXISTS (SELECT 1 FROM mst_product_brand b "
                       "WHERE b.pbr_code = s.prd_pbr_code) ORDER BY prd_pbr_code, seq"),
        QStringLiteral("INSERT INTO mst_package (pack_code, pack_name, pack_desc, ins_user, "
                       "ins_date, ins_comp) SELECT DISTINCT ON (c) c, c, c, u, now(), w FROM "
                       "(SELECT prd_pack1 AS c, ins_user AS u, ins_comp AS w FROM %1 UNION ALL "
                       "SELECT prd_pack2, ins_user, ins_comp FROM %1 UNION ALL SELECT prd_pack3, "
                       "ins_user, ins_comp FROM %1) k WHERE c <> '' AND NOT EXISTS (SELECT 1 FROM "
                       "mst_package p WHERE p.pack_code = k.c) ORDER BY c"),
        QStringLiteral("INSERT INTO mst_product (prd_code, prd_name, prd_princ_code, "
                       "prd_pgr_code, prd_pbr_code, prd_buffer, prd_barcode, prd_pack1, "
                       "prd_pack2, prd_pack3, prd_ctn1, prd_ctn2, prd_weight, prd_length, "
                       "prd_width, prd_height, prd_code_ori, ins_user, ins_date, ins_comp) "
                       "SELECT prd_code, prd_name, prd_princ_code, prd_pgr_code, prd_pbr_code, "
                       "prd_buffer, prd_barcode, prd_pack1, prd_pack2, prd_pack3, prd_ctn1, "
                       "prd_ctn2, prd_weight, prd_length, prd_width, prd_height, prd_code_ori, "
                       "ins_user, now(), ins_comp FROM %1 s WHERE NOT EXISTS (SELECT 1 FROM "
                       "mst_product p WHERE p.prd_code = s.prd_code) ORDER BY seq")};
    // What is reported is what each step wrote.
    int* const written[] = {&result.updatedProducts, &result.newPrincipals, &result.newGroups,
                            &result.newBrands,       &result.newPackages,   &result.newProducts};
    // steps and written pair up by index, so both lists must keep the same order. The update runs
    // first, so products inserted later are not counted as updated, and products are inserted
    // last. DISTINCT ON with ORDER BY code, seq keeps the first row's names for each new code.
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const ExecResult r = RunSQL(steps[i].arg(t));
        // A failed step returns its own error and nothing is committed.
        if (!r.ok)
            return {Outcome::failed(r.error)};
        *written[i] = r.rowsAffected;
    }
    // The temporary table is dropped before commit; a failure in either is reported as a database
    // failure.
    if (!RunSQL(QStringLiteral("DROP TABLE ") + t).ok || !tx.commit())
        return {DbFailure()};
    return result;
}

}  // namespace tovak
