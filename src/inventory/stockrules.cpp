/*
 * Checks the header and lines of a stock document against the master tables and builds the reads
 * those checks run. CounterpartRead, DocumentWarehouseRead and StockProductsRead only build
 * statements; CheckCounterpart, CheckDocumentWarehouse and ReadStockProducts run them and turn the
 * rows into an Outcome: done, refused with the screen's text, or a database failure.
 * HoldBusinessDay locks the settings row shared and finds the calendar week of the business date.
 * CheckStockProduct resolves a typed code or barcode. SmallestUnits converts a package quantity to
 * the smallest package. The expiry and supervisor checks decide when a receipt needs a super
 * user's authorisation.
 */
#include "stockrules.h"

#include <algorithm>
#include <cmath>

#include "data/database.h"
#include "data/formatting.h"
#include "data/system.h"

namespace tovak {

namespace {

// The other warehouse's condition by document: vehicles for loading and returns, secondary
// warehouses for "WTL", any for "TRAN", buildings for the rest ("STL" moves between
// buildings only).
QString otherWarehouseCondition(const QString& doc)
{
    // The text is appended after an existing WHERE clause, so each non-empty result starts with
    // AND. "TRAN" adds nothing, so any warehouse other than the own one qualifies.
    if (doc == QLatin1String("SLD") || doc == QLatin1String("SRD"))
        return QStringLiteral(" AND wh_tipe=false");
    if (doc == QLatin1String("TRAN"))
        return {};
    if (doc == QLatin1String("WTL"))
        return QStringLiteral(" AND wh_second=true");
    return QStringLiteral(" AND wh_tipe=true");
}

// The first row of a lookup by code, as "not found", "found" or a failed read.
struct LookedUp {
    // False when the read failed; found and values mean nothing then.
    bool ok = true;
    bool found = false;
    QVariantList values;
};

// Only the first row is read; values hold every column of that row, in select order.
LookedUp lookUp(const QString& sql, const QVariantList& values)
{
    auto rs = QueryRows(sql, values);
    // A failed read is kept apart from "not found", so callers can report DbFailure instead of a
    // refusal.
    if (!rs)
        return {false, false, {}};
    LookedUp f;
    if (rs->next()) {
        f.found = true;
        for (int i = 0; i < rs->columnCount(); ++i)
            f.values << rs->value(i);
    }
    return f;
}

// A refusal with the given text, an empty caption and the last flag false.
CounterpartCheck notFound(const QString& text)
{
    return {Outcome::refusedWith(text), {}, {}, false};
}

// The row of a counterpart by its code, described as the caption beside the code box shows
// it: "name - address" (two columns) or "name - number - plate" (three, a warehouse).
CounterpartCheck described(const Statement& read, const QString& missing,
                           QVariantList* row = nullptr)
{
    // row is filled only when the code is found, so a caller may index it only after a done
    // outcome.
    const LookedUp f = lookUp(read.sql, read.values);
    if (!f.ok)
        return {DbFailure(), {}, {}, false};
    if (!f.found)
        return notFound(missing);
    if (row)
        *row = f.values;
    QStringList parts;
    // At most three columns make the caption. The fourth warehouse column (wh_distric) stays out
    // of it and reaches the caller only through row, e.g. "Main - 01 - AB123".
    for (int i = 0; i < qMin<int>(f.values.size(), 3); ++i)
        parts << f.values[i].toString();
    return {Outcome::done(), parts.join(QStringLiteral(" - ")), {}, false};
}

}  // namespace

// The own warehouse is a bound parameter. For "WTL" the SQL reads "... where wh_code<>? AND
// wh_second=true order by wh_code".
Statement OtherWarehouseLookup(const QString& doc, const QString& ownWarehouse)
{
    return {QStringLiteral("Select wh_code as \"Code\", wh_name as \"Name\" from mst_warehouse "
                           "where wh_code<>?") +
                otherWarehouseCondition(doc) + QStringLiteral(" order by wh_code"),
            {ownWarehouse}};
}

QString UnregisteredCustomerText(const QString& code)
{
    return QStringLiteral("Customer %1 is not registered.").arg(code);
}

QString SameWarehouseText()
{
    return QStringLiteral("Warehouse code must be different form warehouse source!!");
}

QString CodeNotVerifiedText(StockSource source)
{
    return StockSourceButton(source) + QStringLiteral(" code not verified!!");
}

namespace {

// An internal document names a company of the group ("STII", or its reversal); any other
// names an internal vehicle.
bool internalCompany(const StockHeader& h, const QString& originDoc)
{
    // A "TRAN" counts as a company document only when it reverses an "STII"; any other "TRAN"
    // looks up a vehicle warehouse.
    return h.docCode == QLatin1String("STII") ||
           (h.docCode == QLatin1String("TRAN") && originDoc == QLatin1String("STII"));
}

}  // namespace

std::optional<Statement> CounterpartRead(const StockHeader& h, const QString& originDoc)
{
    const QString& code = h.code;
    // A blank or whitespace-only code yields no read for every source.
    if (code.trimmed().isEmpty())
        return std::nullopt;
    const QString& doc = h.docCode;
    switch (h.source) {
    case StockSource::Principal:
        return Statement{QStringLiteral("SELECT coalesce(princ_name, ''), coalesce(princ_addr1, "
                                        "'') FROM mst_principal WHERE princ_code=?"),
                         {code}};
    case StockSource::Customer:
        // The customer read only tests that the code exists; it selects no caption columns.
        return Statement{QStringLiteral("SELECT 1 FROM mst_cust_reg WHERE creg_code=?"), {code}};
    case StockSource::WriteOff:
    // These sources have no table behind them, so nothing is read.
    case StockSource::Sample:
        return std::nullopt;
    case StockSource::OtherWarehouse:
        // Here nullopt means "same as the own warehouse", not "nothing to read"; CheckCounterpart
        // turns it into SameWarehouseText.
        if (code == h.warehouse)
            return std::nullopt;
        return Statement{QStringLiteral("SELECT coalesce(wh_name, ''), coalesce(wh_seq_no, ''), "
                                        "coalesce(wh_pol_no, ''), coalesce(wh_distric, '') "
                                        "FROM mst_warehouse WHERE wh_code=?") +
                             otherWarehouseCondition(doc),
                         {code}};
    case StockSource::Internal:
        // The group's companies, excluding the default company (presumably the own one); otherwise
        // a vehicle (wh_tipe=false) that is marked wh_stio.
        if (internalCompany(h, originDoc))
            return Statement{QStringLiteral("SELECT coalesce(company_name, ''), "
                                            "coalesce(company_addr1, '') FROM mst_company WHERE "
                                            "company_code=? AND company_default=false"),
                             {code}};
        return Statement{QStringLiteral("SELECT coalesce(wh_name, ''), coalesce(wh_seq_no, ''), "
                                        "coalesce(wh_pol_no, '') FROM mst_warehouse WHERE "
                                        "wh_code=? AND wh_tipe=false AND wh_stio=true"),
                         {code}};
    }
    return std::nullopt;
}

CounterpartCheck CheckCounterpart(const StockHeader& h, const QString& originDoc)
{
    const QString& code = h.code;
    // This runs before the read, so the dereferences of read below never meet the blank-code
    // nullopt.
    if (code.trimmed().isEmpty())
        return notFound(CodeNotVerifiedText(h.source));
    // For Principal, Customer and Internal with a non-blank code, CounterpartRead always returns a
    // statement, so *read is valid there.
    const std::optional<Statement> read = CounterpartRead(h, originDoc);
    switch (h.source) {
    case StockSource::Principal:
        return described(*read, QStringLiteral("Principal Code not found!"));
    case StockSource::Customer: {
        const LookedUp c = lookUp(read->sql, read->values);
        if (!c.ok)
            return {DbFailure(), {}, {}, false};
        // A missing customer passes when the header allows unregistered customers. Otherwise the
        // refusal sets the last flag true, which no other refusal here does.
        if (!c.found && !h.unregisteredCustomer)
            return {Outcome::refusedWith(UnregisteredCustomerText(code)), {}, {}, true};
        // A customer has no caption columns, so the source's button text stands in for a name.
        return {Outcome::done(), StockSourceButton(h.source), {}, false};
    }
    case StockSource::WriteOff:
    case StockSource::Sample:
        return {Outcome::done(), StockSourceButton(h.source), {}, false};
    case StockSource::OtherWarehouse: {
        // read is empty only when the code equals the document's own warehouse.
        if (!read)
            return notFound(SameWarehouseText());
        QVariantList w;
        CounterpartCheck c = described(*read, QStringLiteral("Warehouse Code not found!"), &w);
        if (!c.outcome)
            return c;
        // w has four columns only after a found row, which a done outcome guarantees; the fourth,
        // wh_distric, goes to company.
        c.company = w[3].toString();
        return c;
    }
    case StockSource::Internal:
        return described(*read, internalCompany(h, originDoc)
                                    ? QStringLiteral("Company Internal Code not found!")
                                    : QStringLiteral("Warehouse Code not found!"));
    }
    // Reached only for a source value outside the cases above.
    return notFound(CodeNotVerifiedText(h.source));
}

std::optional<Statement> DocumentWarehouseRead(const StockHeader& h)
{
    // An unknown document code gives no read, which CheckDocumentWarehouse refuses as "There is no
    // document".
    const StockDocumentKind* doc = FindStockDocument(h.docCode);
    if (!doc)
        return std::nullopt;
    // The document's own warehouse list, as the screen offers it.
    return Statement{QStringLiteral("SELECT 1 FROM (") + doc->warehouses +
                         QStringLiteral(") w WHERE w.wh_code = ?"),
                     {h.warehouse}};
}

Outcome CheckDocumentWarehouse(const StockHeader& h)
{
    const std::optional<Statement> read = DocumentWarehouseRead(h);
    if (!read)
        return Outcome::refusedWith(QStringLiteral("There is no document %1.").arg(h.docCode));
    const LookedUp w = lookUp(read->sql, read->values);
    if (!w.ok)
        return DbFailure();
    if (!w.found)
        return Outcome::refusedWith(h.warehouse + QStringLiteral(" code not verified!!"));
    return Outcome::done();
}

// FOR SHARE OF s holds the settings row until the caller's transaction ends, so the date and lock
// flag cannot change mid-save. The LEFT JOIN keeps the settings row when no calendar week contains
// sys_date; the week columns are then null. Only the row with sys_auth 'P' is read.
BusinessDay HoldBusinessDay()
{
    // The settings row held and its week read in one round trip.
    auto rs = QueryRows(QStringLiteral(
        "SELECT s.sys_date, s.sys_lock, c.localperiodyear, c.localperiodmonth, "
        "c.localperiodweek, c.startdate, c.enddate FROM setting_system s LEFT JOIN LATERAL "
        "(SELECT * FROM setting_calendar WHERE startdate <= s.sys_date AND enddate >= "
        "s.sys_date LIMIT 1) c ON true WHERE s.sys_auth = 'P' FOR SHARE OF s"));
    if (!rs)
        return {DbFailure(), {}, {}};
    if (!rs->next())
        return {Outcome::failed(QStringLiteral("The system settings row is missing.")), {}, {}};
    // The lock flag is checked before the calendar, and that refusal returns no date.
    if (rs->value(1).toBool())
        return {Outcome::refusedWith(DatabaseLockedText()), {}, {}};
    const QDate today = rs->date(0);
    // A date outside the calendar is refused, but today is still returned, unlike the lock
    // refusal.
    if (rs->value(2).isNull())
        return {Outcome::refusedWith(DateNotInCalendarText()), today, {}};
    return {Outcome::done(), today,
            PeriodKey{rs->value(2).toInt(), rs->value(3).toInt(), rs->value(4).toInt(), rs->date(5),
                      rs->date(6)}};
}

// The whole code list is one array parameter for ANY, so one statement serves any number of codes.
Statement StockProductsRead(const StockHeader& h, const QStringList& codes)
{
    Statement read{QStringLiteral("SELECT prd_code, coalesce(prd_name, ''), coalesce(prd_barcode, "
                                  "''), coalesce(prd_pack1, ''), coalesce(prd_pack2, ''), "
                                  "coalesce(prd_pack3, ''), coalesce(prd_ctn1, 0), "
                                  "coalesce(prd_ctn2, 0), coalesce(lock_days, 0) FROM mst_product "
                                  "WHERE prd_code = ANY(?)"),
                   {codes}};
    // For a principal source, only that principal's products qualify; other sources accept any
    // product.
    if (h.source == StockSource::Principal) {
        read.sql += QStringLiteral(" AND prd_princ_code=?");
        read.values << h.code;
    }
    return read;
}

Outcome ReadStockProducts(const StockHeader& h, const QStringList& codes,
                          QHash<QString, StockProduct>* products)
{
    const Statement read = StockProductsRead(h, codes);
    auto rs = QueryRows(read.sql, read.values);
    if (!rs)
        return DbFailure();
    // The map is cleared only after a successful read; on failure it keeps what it held.
    products->clear();
    // Keyed by prd_code; a requested code that did not qualify is simply absent.
    while (rs->next())
        products->insert(
            rs->value(0).toString(),
            {rs->value(0).toString(),
             rs->value(1).toString(),
             rs->value(2).toString(),
             {rs->value(3).toString(), rs->value(4).toString(), rs->value(5).toString()},
             rs->value(6).toDouble(),
             rs->value(7).toDouble(),
             rs->value(8).toInt()});
    return Outcome::done();
}

Outcome CheckStockProduct(const StockHeader& h, const QString& typed, StockProduct* product)
{
    QHash<QString, StockProduct> found;
    if (const Outcome o = ReadStockProducts(h, {typed}, &found); !o)
        return o;
    if (found.contains(typed)) {
        *product = found.value(typed);
        return Outcome::done();
    }
    // Not a product of this document by its code: the product's barcode as a scanner types
    // it, or a product of another principal.
    auto rs = QueryRows(QStringLiteral("SELECT prd_code, coalesce(prd_princ_code, ''), "
                                       "prd_code = ? FROM mst_product WHERE prd_code = ? OR "
                                       "(prd_barcode = ? AND prd_barcode <> '') "
                                       "ORDER BY prd_code = ? DESC, prd_code LIMIT 4"),
                        {typed, typed, typed, typed});
    if (!rs)
        return DbFailure();
    QStringList codes, principals;
    bool byCode = false;
    while (rs->next()) {
        // Any row matched by code means the code exists but failed the principal filter of the
        // first read; that row is codes.first().
        byCode = byCode || rs->value(2).toBool();
        codes << rs->value(0).toString();
        principals << rs->value(1).toString();
    }
    auto otherPrincipal = [&h](const QString& code, const QString& principal) {
        return Outcome::refusedWith(
            QStringLiteral("The product %1 belongs to principal %2, not "
                           "to %3.")
                .arg(code, principal.isEmpty() ? QStringLiteral("(none)") : principal, h.code));
    };
    // Nothing matched by code or barcode. All-digit input, such as a scanned barcode, gets a
    // second sentence naming it.
    if (codes.isEmpty()) {
        const bool digits = !typed.isEmpty() && std::all_of(typed.begin(), typed.end(),
                                                            [](QChar c) { return c.isDigit(); });
        return Outcome::refusedWith(
            digits ? ProductNotFoundText() +
                         QStringLiteral(" No product has the code or barcode %1.").arg(typed)
                   : ProductNotFoundText());
    }
    // The first read filtered only by code and principal, so an existing code that it missed
    // belongs to another principal.
    if (byCode)
        return otherPrincipal(codes.first(), principals.first());
    // Several products share the barcode, so none is picked.
    if (codes.size() > 1)
        return Outcome::refusedWith(
            QStringLiteral("The barcode %1 belongs to more than one product: %2. Type the "
                           "product code.")
                .arg(typed, codes.join(QStringLiteral(", "))));
    // A single barcode match is read again through the document's filter; if it is absent, its
    // principal differs.
    if (const Outcome o = ReadStockProducts(h, codes, &found); !o)
        return o;
    if (!found.contains(codes.first()))
        return otherPrincipal(codes.first(), principals.first());
    *product = found.value(codes.first());
    return Outcome::done();
}

QString ProductNotFoundText()
{
    return QStringLiteral("Product Code not found!");
}

// The factor is ctn1*ctn2 for level 1, ctn2 for level 2 and 1 for level 3. With ctn1=12 and
// ctn2=10, 3 of level 1 give 360.
Outcome SmallestUnits(const StockProduct& p, int level, double qty, double* small, bool count)
{
    if (level < 1 || level > 3)
        return Outcome::refusedWith(QStringLiteral("The package level must be 1, 2 or 3."));
    // A package without a content above 0 would turn the quantity into nothing, or an
    // issue into a receipt.
    if ((level == 1 && !(p.ctn1 > 0 && p.ctn2 > 0)) || (level == 2 && !(p.ctn2 > 0)))
        return Outcome::refusedWith(
            QStringLiteral("The product %1 has no content above 0 for the package %2; set its "
                           "contents in the product master first.")
                .arg(p.code, p.packs[level - 1]));
    // count allows 0, for a stock count; NaN, infinity, negatives and fractions are refused either
    // way.
    if (!std::isfinite(qty) || qty < 0 || (qty == 0 && !count) || qty != std::floor(qty))
        return Outcome::refusedWith(
            count ? QStringLiteral("The count must be a whole number, 0 or more.")
                  : QStringLiteral("The quantity must be a whole number above 0."));
    const double factor = level == 1 ? p.ctn1 * p.ctn2 : level == 2 ? p.ctn2 : 1;
    *small = qty * factor;
    // The product can overflow what a line holds even when qty itself passed; the refusal states
    // the bound.
    if (!IsCountable(*small))
        return Outcome::refusedWith(QStringLiteral(
            "The quantity is too large: a line holds less than 1,000,000,000,000,000 of the "
            "smallest package."));
    return Outcome::done();
}

bool ExpiryNeedsAuthorisation(const QString& docCode, const StockProduct& product,
                              const QDate& today, const QDate& expiry)
{
    // Only a "PDR" of a product with positive lockDays can need authorisation.
    if (docCode != QLatin1String("PDR") || product.lockDays <= 0)
        return false;
    // With lockDays 30, an expiry 29 days from today needs authorisation, one 30 days away does
    // not, and a missing expiry always does.
    return !expiry.isValid() || expiry < today.addDays(product.lockDays);
}

QString ExpiryRefusedText(const StockProduct& product, const QDate& today)
{
    // The date shown is the earliest expiry accepted without authorisation.
    return QStringLiteral(
               "Product %1 must keep %2 days: an expiry date from %3 on, or a "
               "supervisor's authorisation, is needed.")
        .arg(product.code)
        .arg(product.lockDays)
        .arg(today.addDays(product.lockDays).toString(QStringLiteral("dd/MM/yyyy")));
}

// Only the uid_super flag is read; an unknown user is refused the same way as one who is not a
// super user.
Outcome CheckSupervisor(const QString& user)
{
    const LookedUp a =
        lookUp(QStringLiteral("SELECT uid_super FROM mst_user_id WHERE uid_code=?"), {user});
    if (!a.ok)
        return DbFailure();
    if (!a.found || !a.values[0].toBool())
        return Outcome::refusedWith(
            QStringLiteral("Must Administrator to authorization this Procedure!!"));
    return Outcome::done();
}

}  // namespace tovak
