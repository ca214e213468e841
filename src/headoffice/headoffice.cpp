/*
 * Links a head office database to depot databases through PostgreSQL logical replication. On a
 * depot, PublishDepot moves the tables into a schema named after the company ID, gives the head
 * office a replication role, and publishes the tables in PublishedTables. At the head office,
 * InitHeadOffice creates the headoffice.depot register. AddDepot checks the depot over a separate
 * libpq connection, builds and empties a copy schema, registers it, rebuilds the union views and
 * the mutation function, and then subscribes. Removes, resyncs and upgrades change the register
 * and schemas under one advisory transaction lock. The reports switch the shared connection's
 * search_path to each depot's schema for their checks and set it back to the head office's before
 * querying the views.
 */
#include "headoffice.h"

#include <QRegularExpression>
#include <QThread>

#include <functional>
#include <libpq-fe.h>
#include <memory>
#include <optional>

#include "data/database.h"
#include "data/schema.h"

namespace tovak {

namespace {

// Add, remove, resync and upgrade of one head office wait for each other ("TOVAKHO").
constexpr qlonglong kHeadOfficeLock = 0x544F56414B484F;

// Names we make ourselves (checked codes, fixed names), quoted for a statement.
QString ident(const QString& name)
{
    // Inner quotes are doubled, so a"b becomes "a""b". Quoting also keeps case, so ident("AA02c")
    // names a table spelled exactly AA02c rather than aa02c.
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// A text as an SQL literal, quoted by libpq for the open connection.
std::optional<QString> literal(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // The text goes through the shared connection's encoding. A null answer, for example on a text
    // that is not valid in that encoding, becomes nullopt. The quoted copy is freed as soon as it
    // has been copied.
    char* quoted = PQescapeLiteral(NativeConnection(), utf8.constData(), size_t(utf8.size()));
    if (!quoted)
        return std::nullopt;
    const QString out = QString::fromUtf8(quoted);
    PQfreemem(quoted);
    return out;
}

Outcome exec(const QString& sql, const QVariantList& values = {})
{
    const ExecResult r = RunSQL(sql, values);
    return r.ok ? Outcome::done() : Outcome::failed(r.error);
}

Outcome useSchema(const QString& schema)
{
    // With false, the setting lasts for the rest of the session rather than the transaction, so
    // every later unqualified name on the shared connection resolves in this schema until the next
    // call.
    return exec(QStringLiteral("SELECT set_config('search_path', ?, false)"), {ident(schema)});
}

Outcome lockHeadOffice()
{
    // pg_advisory_xact_lock waits until no other transaction holds the key and is released at
    // commit or rollback, so it is taken inside a transaction.
    return exec(QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {kHeadOfficeLock});
}

QString slotOf(const QString& id)
{
    // "JKT-01" becomes "tovak_ho_jkt_01". This is the subscription's name and, by PostgreSQL's
    // default, also the name of its slot at the depot.
    return QStringLiteral("tovak_ho_") + id.toLower().replace(QLatin1Char('-'), QLatin1Char('_'));
}

std::optional<QString> queryText(const QString& sql, const QVariantList& values = {})
{
    auto rs = QueryRows(sql, values);
    if (!rs)
        return std::nullopt;
    // nullopt means the query failed. An empty text means either no row or an empty first value,
    // and callers cannot tell those two apart.
    return rs->next() ? rs->text(0) : QString();
}

// A libpq conninfo value in single quotes.
QString conninfoValue(const QString& value)
{
    QString out = value;
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

// A connection of this program to a depot, apart from the shared one.
class DepotConnection {
public:
    explicit DepotConnection(const QString& conninfo)
    {
        const QByteArray text =
            QStringLiteral("connect_timeout=10 application_name=tovak_headoffice %1")
                .arg(conninfo)
                .toUtf8();
        // Failed connections still give a PGconn here, which holds the error, so ok() and error()
        // are read rather than the pointer alone.
        m_pg = PQconnectdb(text.constData());
    }
    ~DepotConnection() { PQfinish(m_pg); }
    DepotConnection(const DepotConnection&) = delete;
    DepotConnection& operator=(const DepotConnection&) = delete;

    bool ok() const { return m_pg && PQstatus(m_pg) == CONNECTION_OK; }
    QString error() const
    {
        return m_pg ? QString::fromUtf8(PQerrorMessage(m_pg)).trimmed() : QString();
    }
    // The first row's values as text (null as empty); nothing when the statement failed.
    std::optional<QStringList> row(const QString& sql, const QStringList& values = {})
    {
        // All the byte arrays are made before any pointer is taken, so the vector never grows
        // under pointers already handed out.
        std::vector<QByteArray> bytes;
        std::vector<const char*> params;
        for (const QString& v : values)
            bytes.push_back(v.toUtf8());
        for (const QByteArray& b : bytes)
            params.push_back(b.constData());
        // Values go as text parameters $1, $2, … and the result comes back as text. The unique_ptr
        // clears it on every return.
        std::unique_ptr<PGresult, decltype(&PQclear)> r(
            PQexecParams(m_pg, sql.toUtf8().constData(), int(params.size()), nullptr, params.data(),
                         nullptr, nullptr, 0),
            &PQclear);
        const ExecStatusType status = PQresultStatus(r.get());
        // A command without rows also counts as success and gives an empty list, as does a query
        // that finds no row.
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
            return std::nullopt;
        QStringList out;
        if (PQntuples(r.get()) > 0)
            for (int c = 0; c < PQnfields(r.get()); ++c)
                out << QString::fromUtf8(PQgetvalue(r.get(), 0, c));
        return out;
    }

private:
    PGconn* m_pg = nullptr;
};

// found is true only when the depot's row was read, and only then do schema and subscription hold
// its values.
struct Registered {
    Outcome outcome;
    bool found = false;
    QString schema{}, subscription{};
};

Registered registered(const QString& id)
{
    // IDs match regardless of case; AddDepot stores them upper-cased.
    auto rs = QueryRows(QStringLiteral("SELECT schema_name, subscription FROM headoffice.depot "
                                       "WHERE upper(depot_id) = upper(?)"),
                        {id});
    // Three results: a failed query, a refusal when the ID is not registered, or done with the
    // row.
    if (!rs)
        return {DbFailure()};
    if (!rs->next())
        return {Outcome::refusedWith(QStringLiteral("Depot %1 is not added.").arg(id))};
    return {Outcome::done(), true, rs->text(0), rs->text(1)};
}

Outcome needHeadOffice()
{
    // nullopt means the check itself failed, which is reported as the database failure.
    const std::optional<bool> ho = IsHeadOffice();
    if (!ho)
        return DbFailure();
    if (!*ho)
        return Outcome::refusedWith(QStringLiteral(
            "This database is not a head office's; set it up with 'headoffice init'."));
    return Outcome::done();
}

// A depot added to this head office, by ID.
Registered addedDepot(const QString& id)
{
    if (Outcome o = needHeadOffice(); !o)
        return {o};
    return registered(id);
}

// The work in a transaction that holds the head office's lock: adds, removals, resyncs and
// upgrades one after the other.
Outcome lockedChange(const std::function<Outcome()>& work)
{
    // The commit is reached only when the lock and the work both succeed. Taking the lock before
    // the work means it sees what a finished rival change committed.
    DbTransaction tx;
    if (!tx.isActive())
        return DbFailure();
    if (Outcome r = lockHeadOffice(); !r)
        return r;
    if (Outcome r = work(); !r)
        return r;
    return tx.commit() ? Outcome::done() : DbFailure();
}

// Empties the depot's copy of the published tables, before a copy from the depot.
Outcome emptyCopy(const QString& schema)
{
    QStringList tables;
    for (const QString& t : PublishedTables())
        tables << ident(schema) + QLatin1Char('.') + ident(t);
    // Emptied in one TRUNCATE, for example TRUNCATE "depot_jkt"."AA02c", "depot_jkt"."AA01a", … A
    // subscription's first copy inserts the depot's rows without clearing, so rows left here would
    // sit beside them.
    return exec(QStringLiteral("TRUNCATE ") + tables.join(QStringLiteral(", ")));
}

// The views and the mutation function over every depot added, made anew.
Outcome rebuildViews()
{
    // Each pair is a view under headoffice and the depot table it unions.
    static const QList<QPair<QString, QString>> views{
        {QStringLiteral("movements"), QStringLiteral("AA02c")},
        {QStringLiteral("balances"), QStringLiteral("AA01a")},
        {QStringLiteral("week_openings"), QStringLiteral("AA03a")},
        {QStringLiteral("calendar"), QStringLiteral("setting_calendar")},
        {QStringLiteral("stock_on_hand"), QStringLiteral("v_end_wh1")},
        {QStringLiteral("stock_on_hand_week"), QStringLiteral("v_end_wh2")},
    };
    QStringList drop;
    for (const auto& v : views)
        drop << QStringLiteral("headoffice.") + v.first;
    // The views and the function go first, so a depot removed from the register disappears from
    // them. When no depot is left, they stay dropped.
    if (Outcome o = exec(QStringLiteral("DROP VIEW IF EXISTS ") + drop.join(QStringLiteral(", ")));
        !o)
        return o;
    if (Outcome o = exec(QStringLiteral("DROP FUNCTION IF EXISTS headoffice.mutation(date, date)"));
        !o)
        return o;
    auto rs = QueryRows(
        QStringLiteral("SELECT depot_id, schema_name FROM headoffice.depot ORDER BY depot_id"));
    if (!rs)
        return DbFailure();
    QList<QPair<QString, QString>> depots;
    while (rs->next())
        depots.append({rs->text(0), rs->text(1)});
    if (depots.isEmpty())
        return Outcome::done();

    // For depots A and B, balances becomes SELECT 'A'::varchar(20) AS depot, t.* FROM
    // "depot_a"."AA01a" t UNION ALL the same for B. UNION ALL needs each depot's table to have the
    // same columns in the same order.
    for (const auto& [view, source] : views) {
        QStringList parts;
        for (const auto& [id, schema] : depots) {
            const std::optional<QString> depot = literal(id);
            if (!depot)
                return DbFailure();
            parts << QStringLiteral("SELECT %1::varchar(20) AS depot, t.* FROM %2.%3 t")
                         .arg(*depot, ident(schema), ident(source));
        }
        if (Outcome o = exec(QStringLiteral("CREATE VIEW headoffice.%1 AS ").arg(view) +
                             parts.join(QStringLiteral(" UNION ALL ")));
            !o)
            return o;
    }

    // Each depot's mutation is the statement the depot runs itself, over its own calendar.
    QStringList parts;
    for (const auto& [id, schema] : depots) {
        const std::optional<QString> depot = literal(id);
        if (!depot)
            return DbFailure();
        // %1 is the calendar column and %2 the depot's schema. The subquery takes the calendar row
        // whose start and end dates hold first_day, the function's first argument.
        const QString week = QStringLiteral(
            "(SELECT %1 FROM %2.setting_calendar WHERE startdate <= first_day AND "
            "enddate >= first_day LIMIT 1)");
        const QString in = ident(schema);
        // The period values, dates, warehouse and principal are handed over as SQL text, so they
        // refer to the function's arguments and the depot's own calendar instead of fixed values.
        const QString core =
            MutationStatement(in, {.year = week.arg(QStringLiteral("localperiodyear"), in),
                                   .month = week.arg(QStringLiteral("localperiodmonth"), in),
                                   .week = week.arg(QStringLiteral("localperiodweek"), in),
                                   .weekStart = week.arg(QStringLiteral("startdate"), in),
                                   .from = QStringLiteral("first_day"),
                                   .to = QStringLiteral("last_day"),
                                   .warehouse = QStringLiteral("''"),
                                   .principal = QStringLiteral("''")});
        // The alias list names the columns of each depot's statement by position, and the casts
        // give every depot's part the same types. Their order must follow the RETURNS TABLE list
        // below.
        parts << QStringLiteral(
                     "SELECT %1::varchar(20), m.wh::varchar, m.prd::varchar, m.pc::varchar, "
                     "m.pn::varchar, m.gn::varchar, m.bn::varchar, m.nm::varchar, m.p1::varchar, "
                     "m.p2::varchar, m.p3::varchar, m.c1::float8, m.c2::float8, m.b::float8, "
                     "m.i::float8, m.o::float8 FROM (%2) AS m(wh, prd, pc, pn, gn, bn, nm, p1, "
                     "p2, p3, c1, c2, b, i, o)")
                     .arg(*depot, core);
    }
    // Dollar quoting lets the body keep its own quotes without escaping.
    return exec(
        QStringLiteral(
            "CREATE FUNCTION headoffice.mutation(first_day date, last_day date) RETURNS TABLE "
            "(depot varchar, wh_code varchar, prd_code varchar, princ_code varchar, princ_name "
            "varchar, pgr_name varchar, pbr_name varchar, prd_name varchar, prd_pack1 varchar, "
            "prd_pack2 varchar, prd_pack3 varchar, prd_ctn1 float8, prd_ctn2 float8, qty_b "
            "float8, qty_i float8, qty_o float8) LANGUAGE sql STABLE AS $mutation$ ") +
        parts.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" $mutation$"));
}

// Connection text of the subscription: the depot's conninfo and the password.
QString withPassword(const QString& conninfo, const QString& password)
{
    // For example, "host=d1 dbname=w" with password x'y gives "host=d1 dbname=w password='x\'y'".
    return conninfo + QStringLiteral(" password=") + conninfoValue(password);
}

Outcome subscribe(const QString& id, const QString& conninfo)
{
    // CREATE SUBSCRIPTION takes its connection as a literal, not a bind parameter, so the whole
    // text is quoted by libpq.
    const std::optional<QString> connection = literal(conninfo);
    if (!connection)
        return DbFailure();
    return exec(QStringLiteral("CREATE SUBSCRIPTION %1 CONNECTION %2 PUBLICATION %3")
                    .arg(ident(slotOf(id)), *connection, ident(QLatin1String(kPublication))));
}

// The subscription dropped; its slot at the depot too when the depot answers (else said).
Outcome unsubscribe(const QString& subscription, QString* note)
{
    const std::optional<QString> exists = queryText(
        QStringLiteral("SELECT count(*) FROM pg_subscription WHERE subname = ?"), {subscription});
    if (!exists)
        return DbFailure();
    // No subscription of that name means nothing to drop, and it counts as done.
    if (*exists == QLatin1String("0"))
        return Outcome::done();
    // The subscription is disabled first. DROP SUBSCRIPTION with a slot name contacts the depot to
    // drop the slot there. When that fails, slot_name = NONE detaches the slot, so the second drop
    // works without the depot, and the note tells the user what is left.
    if (Outcome o = exec(QStringLiteral("ALTER SUBSCRIPTION %1 DISABLE").arg(ident(subscription)));
        !o)
        return o;
    if (exec(QStringLiteral("DROP SUBSCRIPTION %1").arg(ident(subscription))))
        return Outcome::done();
    *note = QStringLiteral(
                " The depot did not answer, so its slot stays: drop it there with SELECT "
                "pg_drop_replication_slot('%1'); until then it keeps WAL for the head office.")
                .arg(subscription);
    if (Outcome o = exec(QStringLiteral("ALTER SUBSCRIPTION %1 SET (slot_name = NONE)")
                             .arg(ident(subscription)));
        !o)
        return o;
    return exec(QStringLiteral("DROP SUBSCRIPTION %1").arg(ident(subscription)));
}

// The depot's schema version as the head office's copy of its tables has it.
int copyVersion(const QString& schema)
{
    // A failed query, an empty table and a missing table all read as version 0.
    const std::optional<QString> v =
        queryText(QStringLiteral("SELECT coalesce(max(version), 0) FROM %1.schema_migrations")
                      .arg(ident(schema)));
    return v ? v->toInt() : 0;
}

// Each chosen depot's rule checked on its own tables; the search path is the head office's
// again afterwards.
template <typename Check>
Outcome checkEachDepot(const QStringList& chosen, QStringList* depots, Check check)
{
    if (Outcome o = needHeadOffice(); !o)
        return o;
    QStringList all;
    if (Outcome o = HeadOfficeDepots(&all); !o)
        return o;
    if (all.isEmpty())
        return Outcome::refusedWith(QStringLiteral("No depot is added to this head office."));
    // Every chosen ID must be registered, compared regardless of case. An empty choice means every
    // depot.
    for (const QString& id : chosen) {
        bool known = false;
        for (const QString& a : all)
            known = known || a.compare(id, Qt::CaseInsensitive) == 0;
        if (!known)
            return Outcome::refusedWith(QStringLiteral("Depot %1 is not added.").arg(id));
    }
    *depots = chosen.isEmpty() ? all : chosen;
    Outcome result = Outcome::done();
    for (const QString& id : *depots) {
        // The search path points at the depot's schema, so the check's unqualified queries read
        // that depot's tables. The loop stops at the first failure, and only the check's own
        // message is prefixed with the depot.
        if (result = useSchema(DepotSchema(id)); !result)
            break;
        if (result = check(id); !result) {
            result.message = QStringLiteral("Depot %1: ").arg(id) + result.message;
            break;
        }
    }
    // The path is reset even after a failure. A failed reset is returned in place of the check's
    // result.
    if (Outcome o = useSchema(QLatin1String(kHeadOfficeSchema)); !o)
        return o;
    return result;
}

// " AND depot IN (?, ...)" with the depots as values.
QString depotCondition(const QStringList& depots, QVariantList* values)
{
    // Marks are positional, so the IDs go after the values already in the list. For from, to and
    // depots A, B the values are {from, to, A, B} and the text is " AND upper(depot) IN (upper(?),
    // upper(?))".
    QStringList marks;
    for (const QString& d : depots) {
        marks << QStringLiteral("upper(?)");
        *values << d;
    }
    return QStringLiteral(" AND upper(depot) IN (%1)").arg(marks.join(QStringLiteral(", ")));
}

}  // namespace

QStringList PublishedTables()
{
    // This one list drives the publication, the grants, the copy's TRUNCATE and the status row
    // counts.
    return {QStringLiteral("AA02c"),
            QStringLiteral("AA01a"),
            QStringLiteral("AA03a"),
            QStringLiteral("setting_system"),
            QStringLiteral("setting_calendar"),
            QStringLiteral("mst_company"),
            QStringLiteral("mst_warehouse"),
            QStringLiteral("mst_product"),
            QStringLiteral("mst_product_brand"),
            QStringLiteral("mst_product_group"),
            QStringLiteral("mst_package"),
            QStringLiteral("mst_price_buying"),
            QStringLiteral("mst_remarks"),
            QStringLiteral("mst_principal"),
            QStringLiteral("mst_principal_tax"),
            QStringLiteral("mst_principal_bank"),
            QStringLiteral("mst_principal_bg"),
            QStringLiteral("mst_principal_tax_list"),
            QStringLiteral("mst_principal_bank_list"),
            QStringLiteral("mst_principal_bg_list"),
            QStringLiteral("mst_regency"),
            QStringLiteral("mst_distric"),
            QStringLiteral("mst_sub_distric"),
            QStringLiteral("mst_zip"),
            QStringLiteral("mst_cust_type"),
            QStringLiteral("mst_cust_group"),
            QStringLiteral("mst_cust_tax"),
            QStringLiteral("mst_cust_reg"),
            QStringLiteral("mst_cust_bank")};
}

bool IsValidDepotId(const QString& id)
{
    // One to 20 characters, the width of depot_id.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{1,20}$"));
    return plain.match(id).hasMatch();
}

QString DepotSchema(const QString& id)
{
    // "JKT-01" gives "depot_jkt-01". The hyphen needs the quoting that ident adds wherever the
    // schema is named.
    return QStringLiteral("depot_") + id.toLower();
}

Outcome PublishDepot(const PublishOptions& o)
{
    // Small letters only, at most 63 characters, so the quoted and unquoted spellings of the role
    // are the same name.
    static const QRegularExpression roleName(QStringLiteral("^[a-z_][a-z0-9_]{0,62}$"));
    if (!roleName.match(o.role).hasMatch())
        return Outcome::refusedWith(
            QStringLiteral("The role name takes small letters, digits and _, and starts with a "
                           "letter or _."));
    if (o.password.size() < 12)
        return Outcome::refusedWith(
            QStringLiteral("The head office's password needs at least 12 characters."));
    const std::optional<QString> wal = queryText(QStringLiteral("SHOW wal_level"));
    if (!wal)
        return DbFailure();
    if (*wal != QLatin1String("logical"))
        return Outcome::refusedWith(
            QStringLiteral("This server writes %1 WAL; the head office needs logical. Set "
                           "wal_level = logical in its postgresql.conf (or ALTER SYSTEM SET "
                           "wal_level = logical) and restart the server: the setting takes "
                           "effect only at a restart.")
                .arg(*wal));
    // A null ID, or no default company, gives an empty text and is refused like an empty ID.
    const std::optional<QString> company = queryText(
        QStringLiteral("SELECT coalesce(company_id, '') FROM mst_company WHERE company_default"));
    if (!company)
        return DbFailure();
    if (company->isEmpty() || !IsValidDepotId(*company))
        return Outcome::refusedWith(
            QStringLiteral("The default company's ID \"%1\" names the depot at the head office; "
                           "set it in the company master first (letters, digits, - and _).")
                .arg(*company));
    const QString schema = DepotSchema(*company);

    // Moving the tables, setting up the role and publishing all share one transaction under the
    // lock.
    DbTransaction tx;
    if (!tx.isActive())
        return DbFailure();
    if (Outcome r = lockHeadOffice(); !r)
        return r;
    // to_regclass resolves by the current search path, so this is the schema where
    // schema_migrations is found now.
    const std::optional<QString> current = queryText(QStringLiteral(
        "SELECT n.nspname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE "
        "c.oid = to_regclass('schema_migrations')"));
    if (!current)
        return DbFailure();
    // Equal means a repeat publish and nothing moves. public means the first publish and
    // everything moves. Any other schema is refused.
    if (*current != schema) {
        if (*current != QLatin1String("public"))
            return Outcome::refusedWith(
                QStringLiteral("The depot's tables are in schema %1, not %2: the default "
                               "company's ID changed since the depot was published.")
                    .arg(*current, schema));
        // Every relation of ours moves; sequences that belong to a column move with it.
        auto rs = QueryRows(QStringLiteral(
            "SELECT c.relname, c.relkind FROM pg_class c JOIN pg_namespace n ON n.oid = "
            "c.relnamespace WHERE n.nspname = 'public' AND c.relkind IN ('r','p','v','m','f','S') "
            "AND NOT EXISTS (SELECT 1 FROM pg_depend d WHERE d.classid = 'pg_class'::regclass "
            "AND d.objid = c.oid AND d.deptype IN ('a','i','e')) ORDER BY c.relkind, c.relname"));
        if (!rs)
            return DbFailure();
        // Without IF NOT EXISTS, a schema of that name that is already there stops the publish.
        if (Outcome r = exec(QStringLiteral("CREATE SCHEMA %1").arg(ident(schema))); !r)
            return r;
        static const QHash<QString, QString> kinds{
            {QStringLiteral("r"), QStringLiteral("TABLE")},
            {QStringLiteral("p"), QStringLiteral("TABLE")},
            {QStringLiteral("v"), QStringLiteral("VIEW")},
            {QStringLiteral("m"), QStringLiteral("MATERIALIZED VIEW")},
            {QStringLiteral("f"), QStringLiteral("FOREIGN TABLE")},
            {QStringLiteral("S"), QStringLiteral("SEQUENCE")}};
        while (rs->next())
            if (Outcome r =
                    exec(QStringLiteral("ALTER %1 public.%2 SET SCHEMA %3")
                             .arg(kinds.value(rs->text(1)), ident(rs->text(0)), ident(schema)));
                !r)
                return r;
        const std::optional<QString> database =
            queryText(QStringLiteral("SELECT current_database()"));
        if (!database)
            return DbFailure();
        // Later sessions of the database find the moved tables by their plain names, and useSchema
        // does the same for this session.
        if (Outcome r = exec(QStringLiteral("ALTER DATABASE %1 SET search_path = %2")
                                 .arg(ident(*database), ident(schema)));
            !r)
            return r;
        if (Outcome r = useSchema(schema); !r)
            return r;
    }

    // The head office's role: it may replicate and read what is published, nothing more.
    auto role =
        QueryRows(QStringLiteral("SELECT rolsuper OR rolname = current_user OR EXISTS (SELECT 1 "
                                 "FROM pg_class WHERE relowner = r.oid) FROM pg_roles r WHERE "
                                 "rolname = ?"),
                  {o.role});
    if (!role)
        return DbFailure();
    const bool exists = role->next();
    if (exists && role->value(0).toBool())
        return Outcome::refusedWith(
            QStringLiteral("%1 owns or runs the depot's tables; the head office gets a role of "
                           "its own.")
                .arg(o.role));
    // The server is given the password's SCRAM verifier, never the password itself.
    char* verifier = PQencryptPasswordConn(NativeConnection(), o.password.toUtf8().constData(),
                                           o.role.toUtf8().constData(), "scram-sha-256");
    if (!verifier)
        return Outcome::failed(QString::fromUtf8(PQerrorMessage(NativeConnection())).trimmed());
    const std::optional<QString> secret = literal(QString::fromUtf8(verifier));
    PQfreemem(verifier);
    if (!secret)
        return DbFailure();
    // A repeat publish with an existing role resets its password and attributes to these.
    if (Outcome r = exec(QStringLiteral("%1 ROLE %2 WITH LOGIN REPLICATION NOSUPERUSER "
                                        "NOCREATEDB NOCREATEROLE NOINHERIT PASSWORD %3")
                             .arg(exists ? QStringLiteral("ALTER") : QStringLiteral("CREATE"),
                                  ident(o.role), *secret));
        !r)
        return r;
    QStringList tables;
    for (const QString& t : PublishedTables())
        tables << ident(schema) + QLatin1Char('.') + ident(t);
    const QString list = tables.join(QStringLiteral(", "));
    // REVOKE comes first, so tables that are no longer published lose SELECT. schema_migrations is
    // granted too, because AddDepot reads the depot's version through this role.
    const QList<QString> grants{
        QStringLiteral("REVOKE ALL ON ALL TABLES IN SCHEMA %1 FROM %2")
            .arg(ident(schema), ident(o.role)),
        QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(ident(schema), ident(o.role)),
        QStringLiteral("GRANT SELECT ON %1, %2.schema_migrations TO %3")
            .arg(list, ident(schema), ident(o.role))};
    for (const QString& sql : grants)
        if (Outcome r = exec(sql); !r)
            return r;
    const std::optional<QString> published = queryText(
        QStringLiteral("SELECT count(*) FROM pg_publication WHERE pubname = ?"), {kPublication});
    if (!published)
        return DbFailure();
    // The first publish creates the publication FOR these tables. Later ones SET the list, which
    // replaces the tables published before.
    if (Outcome r = exec(QStringLiteral("%1 PUBLICATION %2 %3 TABLE %4")
                             .arg(*published == QLatin1String("0") ? QStringLiteral("CREATE")
                                                                   : QStringLiteral("ALTER"),
                                  ident(QLatin1String(kPublication)),
                                  *published == QLatin1String("0") ? QStringLiteral("FOR")
                                                                   : QStringLiteral("SET"),
                                  list));
        !r)
        return r;
    if (!tx.commit())
        return DbFailure();

    QString text = QStringLiteral("Depot %1 publishes %2 tables from schema %3 to role %4.")
                       .arg(*company)
                       .arg(tables.size())
                       .arg(schema, o.role);
    // Read after the commit. A failed read only leaves out the warning.
    const std::optional<QString> keep = queryText(QStringLiteral("SHOW max_slot_wal_keep_size"));
    if (keep && *keep == QLatin1String("-1"))
        text += QStringLiteral(
            " max_slot_wal_keep_size is unbounded: a head office that stays away keeps WAL on "
            "this server's disk without end; set it (for example ALTER SYSTEM SET "
            "max_slot_wal_keep_size = '10GB' and reload).");
    return Outcome::done(text);
}

std::optional<bool> IsHeadOffice()
{
    // nullopt means the query failed or gave no row.
    auto rs = QueryRows(QStringLiteral("SELECT to_regclass('headoffice.depot') IS NOT NULL"));
    if (!rs || !rs->next())
        return std::nullopt;
    return rs->value(0).toBool();
}

Outcome InitHeadOffice()
{
    // PostgreSQL writes a true boolean as "t". A database where schema_migrations is found on its
    // path holds a depot's tables.
    const std::optional<QString> tovak =
        queryText(QStringLiteral("SELECT to_regclass('schema_migrations') IS NOT NULL"));
    if (!tovak)
        return DbFailure();
    if (*tovak == QLatin1String("t"))
        return Outcome::refusedWith(
            QStringLiteral("This database holds a depot's tables; a head office has a database "
                           "of its own."));
    // IF NOT EXISTS lets init run again on a set-up head office.
    const Outcome o = WriteInTransaction(
        {{QStringLiteral("CREATE SCHEMA IF NOT EXISTS headoffice"), {}},
         {QStringLiteral("CREATE TABLE IF NOT EXISTS headoffice.depot (depot_id varchar(20) "
                         "PRIMARY KEY, schema_name text NOT NULL UNIQUE, subscription text NOT "
                         "NULL UNIQUE, added_at timestamptz NOT NULL DEFAULT now())"),
          {}}});
    if (!o)
        return o;
    return Outcome::done(
        QStringLiteral("Head office set up; add each depot with 'headoffice add-depot'."));
}

Outcome HeadOfficeDepots(QStringList* ids)
{
    // Cleared first, so a failed query leaves the list empty.
    ids->clear();
    auto rs = QueryRows(QStringLiteral("SELECT depot_id FROM headoffice.depot ORDER BY depot_id"));
    if (!rs)
        return DbFailure();
    while (rs->next())
        *ids << rs->text(0);
    return Outcome::done();
}

Outcome AddDepot(const DepotLink& link)
{
    if (!IsValidDepotId(link.id))
        return Outcome::refusedWith(
            QStringLiteral("A depot ID takes letters, digits, - and _, at most 20."));
    // The password comes apart, never in a connection text that a command line shows.
    char* error = nullptr;
    // The parsed options end at a null keyword, and val is set only for keywords the text gives.
    PQconninfoOption* options = PQconninfoParse(link.conninfo.toUtf8().constData(), &error);
    if (!options) {
        const QString why = error ? QString::fromUtf8(error).trimmed() : QString();
        PQfreemem(error);
        return Outcome::refusedWith(QStringLiteral("The connection text cannot be read: ") + why);
    }
    bool hasPassword = false;
    for (PQconninfoOption* opt = options; opt->keyword; ++opt)
        hasPassword = hasPassword || (qstrcmp(opt->keyword, "password") == 0 && opt->val);
    PQconninfoFree(options);
    if (hasPassword)
        return Outcome::refusedWith(QStringLiteral(
            "The connection text holds a password; give it on standard input instead."));
    if (Outcome o = needHeadOffice(); !o)
        return o;
    // A refusal here means the depot is not registered yet, which is what an add needs. Only a
    // failed query stops it.
    const Registered known = registered(link.id);
    if (!known.outcome.ok && !known.outcome.refused)
        return known.outcome;
    if (known.found)
        return Outcome::refusedWith(QStringLiteral("Depot %1 is already added.").arg(link.id));

    const QString conninfo = withPassword(link.conninfo, link.password);
    {
        // The depot connection lives in this block, so it is closed before any change at the head
        // office.
        DepotConnection depot(conninfo);
        if (!depot.ok())
            return Outcome::failed(QStringLiteral("The depot does not answer: ") + depot.error());
        // The depot's schema is found by its tables, not by the role's search path.
        const std::optional<QStringList> where =
            depot.row(QStringLiteral("SELECT string_agg(n.nspname, ' '), (SELECT count(*) FROM "
                                     "pg_publication WHERE pubname = $1) FROM pg_class c JOIN "
                                     "pg_namespace n ON n.oid = c.relnamespace WHERE c.relname = "
                                     "'schema_migrations' AND c.relkind = 'r'"),
                      {QLatin1String(kPublication)});
        if (!where || where->size() < 2 || where->at(0).isEmpty() ||
            where->at(0).contains(QLatin1Char(' ')) || where->at(1) == QLatin1String("0"))
            return Outcome::refusedWith(
                QStringLiteral("That database has not published for the head office%1; run "
                               "'tovakctl headoffice publish' there first.")
                    .arg(where ? QString() : QStringLiteral(" (%1)").arg(depot.error())));
        const QString in = ident(where->at(0));
        // The company and version are read by schema-qualified names, so the depot role's search
        // path plays no part.
        const std::optional<QStringList> facts = depot.row(
            QStringLiteral("SELECT (SELECT company_id FROM %1.mst_company WHERE company_default "
                           "LIMIT 1), (SELECT max(version) FROM %1.schema_migrations)")
                .arg(in));
        if (!facts || facts->size() < 2)
            return Outcome::refusedWith(
                QStringLiteral("That database has not published for the head office (%1); run "
                               "'tovakctl headoffice publish' there first.")
                    .arg(depot.error()));
        const QString company = facts->at(0).trimmed();
        if (company.compare(link.id, Qt::CaseInsensitive) != 0)
            return Outcome::refusedWith(
                QStringLiteral("That database is depot %1, not %2: a depot is added under its "
                               "own company ID.")
                    .arg(company.isEmpty() ? QStringLiteral("without a company") : company,
                         link.id));
        // The copy is built in DepotSchema(id), so the depot's schema must carry that very name.
        if (where->at(0) != DepotSchema(link.id))
            return Outcome::refusedWith(
                QStringLiteral("Depot %1 keeps its tables in %2, not %3: its company ID changed "
                               "after it published; publish it again.")
                    .arg(link.id, where->at(0), DepotSchema(link.id)));
        // Only a newer depot is refused. An older one is added, and the status later shows the
        // version difference.
        if (facts->at(1).toInt() > LatestSchemaVersion())
            return Outcome::refusedWith(
                QStringLiteral("Depot %1 has schema version %2, newer than the %3 of this "
                               "program: upgrade the head office first.")
                    .arg(link.id, facts->at(1))
                    .arg(LatestSchemaVersion()));
    }

    const QString schema = DepotSchema(link.id);
    // The register is checked again under the lock. The copy schema, its migrated tables and the
    // register row are committed together or not at all, with the ID stored upper-cased.
    if (Outcome r = lockedChange([&] {
            // A second add of the same depot at the same time finds the first one's row.
            if (registered(link.id).found)
                return Outcome::refusedWith(
                    QStringLiteral("Depot %1 is already added.").arg(link.id));
            if (Outcome r = exec(QStringLiteral("CREATE SCHEMA %1").arg(ident(schema))); !r)
                return r;
            if (Outcome r = useSchema(schema); !r)
                return r;
            if (Outcome r = MigrateTables(); !r)
                return r;
            if (Outcome r = emptyCopy(schema); !r)
                return r;
            if (Outcome r = useSchema(QLatin1String(kHeadOfficeSchema)); !r)
                return r;
            if (Outcome r = exec(QStringLiteral("INSERT INTO headoffice.depot (depot_id, "
                                                "schema_name, subscription) VALUES (?, ?, ?)"),
                                 {link.id.toUpper(), schema, slotOf(link.id)});
                !r)
                return r;
            return rebuildViews();
        });
        !r)
        return r;
    // Outside a transaction: the subscription makes its slot at the depot.
    if (Outcome r = subscribe(link.id, conninfo); !r) {
        QString ignored;
        unsubscribe(slotOf(link.id), &ignored);
        lockedChange([&] {
            if (Outcome o = exec(QStringLiteral("DELETE FROM headoffice.depot WHERE depot_id = ?"),
                                 {link.id.toUpper()});
                !o)
                return o;
            if (Outcome o =
                    exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(ident(schema)));
                !o)
                return o;
            return rebuildViews();
        });
        return r;
    }
    return Outcome::done(
        QStringLiteral("Depot %1 added: its tables are copied into %2 and then kept up.")
            .arg(link.id.toUpper(), schema));
}

Outcome RemoveDepot(const QString& id)
{
    const Registered known = addedDepot(id);
    if (!known.found)
        return known.outcome;
    QString note;
    // The subscription is dropped before the locked transaction because a drop that removes the
    // depot's slot cannot run inside a transaction block.
    if (Outcome o = unsubscribe(known.subscription, &note); !o)
        return o;
    if (Outcome o = lockedChange([&] {
            // CASCADE also drops the union views built on this schema. rebuildViews then makes
            // them again over the depots left.
            if (Outcome r = exec(
                    QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(ident(known.schema)));
                !r)
                return r;
            if (Outcome r = exec(QStringLiteral("DELETE FROM headoffice.depot WHERE "
                                                "upper(depot_id) = upper(?)"),
                                 {id});
                !r)
                return r;
            return rebuildViews();
        });
        !o)
        return o;
    return Outcome::done(QStringLiteral("Depot %1 removed.").arg(id.toUpper()) + note);
}

namespace {

// What is left to do once a resync has dropped the old subscription and then failed: the
// connection went with it, so the depot is added anew.
QString stranded(const QString& id)
{
    return QStringLiteral(
               " The old subscription is dropped: run 'tovakctl headoffice "
               "remove-depot %1' and 'tovakctl headoffice add-depot %1' again.")
        .arg(id.toUpper());
}

}  // namespace

Outcome ResyncDepot(const QString& id)
{
    const Registered known = addedDepot(id);
    if (!known.found)
        return known.outcome;
    // The connection text the subscription was created with, including the password that AddDepot
    // appended. No subscription row gives an empty text.
    const std::optional<QString> conninfo =
        queryText(QStringLiteral("SELECT subconninfo FROM pg_subscription WHERE subname = ?"),
                  {known.subscription});
    if (!conninfo)
        return DbFailure();
    if (conninfo->isEmpty())
        return Outcome::failed(
            QStringLiteral("Depot %1 has no subscription left; remove it and add it again.")
                .arg(id));
    // The depot must answer before anything is dropped: a resync starts from its slot.
    DepotConnection depot(*conninfo);
    if (!depot.ok())
        return Outcome::failed(
            QStringLiteral("Depot %1 does not answer, nothing was changed: ").arg(id) +
            depot.error());
    // The slot is detached before the drop, so the drop does not touch the depot. The slot is
    // dropped below over the depot connection, since creating the new subscription would fail
    // while a slot of the same name is still there.
    for (const QString& sql : {QStringLiteral("ALTER SUBSCRIPTION %1 DISABLE"),
                               QStringLiteral("ALTER SUBSCRIPTION %1 SET (slot_name = NONE)"),
                               QStringLiteral("DROP SUBSCRIPTION %1")})
        if (Outcome r = exec(sql.arg(ident(known.subscription))); !r)
            return r;
    // The old slot is let go by its sender a moment after the subscription stops.
    for (int tries = 0;; ++tries) {
        const std::optional<QStringList> dropped = depot.row(
            QStringLiteral("SELECT pg_drop_replication_slot(slot_name) FROM pg_replication_slots "
                           "WHERE slot_name = $1"),
            {known.subscription});
        if (dropped)
            break;
        if (tries == 50)
            return Outcome::failed(QStringLiteral("The depot's old slot could not be dropped: ") +
                                   depot.error() + stranded(id));
        QThread::msleep(200);
    }
    // The copy is emptied under the lock, so the new subscription's first copy starts from empty
    // tables.
    if (Outcome r = lockedChange([&] { return emptyCopy(known.schema); }); !r)
        return Outcome::failed(r.message + stranded(id));
    if (Outcome r = subscribe(id, *conninfo); !r)
        return Outcome::failed(r.message + stranded(id));
    return Outcome::done(QStringLiteral("Depot %1 is copied anew from the depot and then kept up.")
                             .arg(id.toUpper()));
}

Outcome ReadHeadOfficeStatus(std::vector<DepotStatus>* depots)
{
    depots->clear();
    if (Outcome o = needHeadOffice(); !o)
        return o;
    // The LEFT JOINs keep a registered depot without a subscription, with nulls. st.relid IS NULL
    // picks the main apply worker, not the table-copy workers. The count gives the tables not yet
    // in the ready state.
    auto rs = QueryRows(QStringLiteral(
        "SELECT d.depot_id, d.schema_name, d.subscription, s.subenabled, st.pid IS NOT NULL, "
        "to_char(st.last_msg_receipt_time, 'YYYY-MM-DD HH24:MI:SS'), s.subconninfo, (SELECT "
        "count(*) FROM pg_subscription_rel r WHERE r.srsubid = s.oid AND r.srsubstate <> 'r') "
        "FROM headoffice.depot d LEFT JOIN pg_subscription s ON s.subname = d.subscription LEFT "
        "JOIN pg_stat_subscription st ON st.subid = s.oid AND st.relid IS NULL ORDER BY "
        "d.depot_id"));
    if (!rs)
        return DbFailure();
    struct Link {
        QString conninfo;
    };
    std::vector<Link> links;
    QStringList schemas;
    while (rs->next()) {
        DepotStatus& d = depots->emplace_back();
        d.id = rs->text(0);
        const QString schema = rs->text(1);
        schemas << schema;
        d.slot = rs->text(2);
        // The first match wins: no subscription, then disabled, then any table still copying, then
        // a running worker meaning streaming, and otherwise not connected.
        if (rs->value(3).isNull())
            d.state = QStringLiteral("no subscription");
        else if (!rs->value(3).toBool())
            d.state = QStringLiteral("disabled");
        else if (rs->value(7).toInt() > 0)
            d.state = QStringLiteral("copying");
        else if (rs->value(4).toBool())
            d.state = QStringLiteral("streaming");
        else
            d.state = QStringLiteral("not connected");
        d.lastReceived = rs->text(5);
        // links and schemas are filled in the same order as depots, so index i refers to the same
        // depot in all three in the loop below.
        links.push_back({rs->text(6)});
        d.headOfficeVersion = copyVersion(schema);
        for (const QString& t : PublishedTables()) {
            const std::optional<QString> n = queryText(
                QStringLiteral("SELECT count(*) FROM %1.%2").arg(ident(schema), ident(t)));
            // One failed count stops the whole status with depots only partly filled.
            if (!n)
                return DbFailure();
            d.rows.append({t, n->toLongLong()});
        }
    }
    for (size_t i = 0; i < depots->size(); ++i) {
        DepotStatus& d = (*depots)[i];
        // Until here slot holds the subscription name. It is cleared and then set from the depot's
        // answer, so a depot without a connection text or that does not answer shows an empty
        // slot.
        const QString slot = d.slot;
        d.slot.clear();
        if (links[i].conninfo.isEmpty())
            continue;
        DepotConnection depot(links[i].conninfo);
        if (!depot.ok()) {
            d.problem = QStringLiteral("the depot does not answer: ") + depot.error();
            continue;
        }
        // Selecting from (SELECT 1) keeps one row even when the slot is missing, which gives an
        // empty wal_status and then "missing". The byte lag is the depot's current WAL position
        // minus what the head office confirmed, and the replay lag is found by the subscription's
        // application name.
        const std::optional<QStringList> facts = depot.row(
            QStringLiteral("SELECT (SELECT max(version) FROM %1.schema_migrations), "
                           "pg_wal_lsn_diff(pg_current_wal_lsn(), s.confirmed_flush_lsn), "
                           "coalesce(s.wal_status, ''), (SELECT extract(epoch FROM replay_lag) "
                           "FROM pg_stat_replication WHERE application_name = $1 LIMIT 1) FROM "
                           "(SELECT 1) one LEFT JOIN pg_replication_slots s ON s.slot_name = $1")
                .arg(ident(schemas.at(qsizetype(i)))),
            {slot});
        if (!facts || facts->size() < 4) {
            d.problem = QStringLiteral("the depot does not answer: ") + depot.error();
            continue;
        }
        d.depotVersion = facts->at(0).toInt();
        d.slot = facts->at(2).isEmpty() ? QStringLiteral("missing") : facts->at(2);
        // A negative byte difference counts as 0. With no replay lag reported, the seconds become
        // 0 only when no bytes are behind, and otherwise stay as they were.
        if (!facts->at(1).isEmpty())
            d.lagBytes = qMax<qint64>(0, facts->at(1).toLongLong());
        if (!facts->at(3).isEmpty())
            d.lagSeconds = facts->at(3).toDouble();
        else if (d.lagBytes == 0)
            d.lagSeconds = 0;
        // A lost or missing slot is reported in place of a version difference. For version 5 at
        // the depot and 4 here, the advice is to upgrade here.
        if (d.slot == QLatin1String("lost") || d.slot == QLatin1String("missing"))
            d.problem = QStringLiteral(
                            "the slot at the depot is %1: run 'tovakctl headoffice "
                            "resync %2'")
                            .arg(d.slot, d.id);
        else if (d.depotVersion != d.headOfficeVersion)
            d.problem =
                QStringLiteral(
                    "schema version %1 at the depot, %2 here: run 'tovakctl "
                    "db upgrade' %3")
                    .arg(d.depotVersion)
                    .arg(d.headOfficeVersion)
                    .arg(d.depotVersion > d.headOfficeVersion ? QStringLiteral("here")
                                                              : QStringLiteral("at the depot"));
    }
    return Outcome::done();
}

Outcome UpgradeHeadOffice()
{
    // The IDs are read before the lock. Each depot's copy is migrated with the search path on its
    // schema, then the path goes back and the views are rebuilt, all in one committed transaction.
    QStringList ids;
    if (Outcome o = HeadOfficeDepots(&ids); !o)
        return o;
    const Outcome upgraded = lockedChange([&] {
        for (const QString& id : ids) {
            if (Outcome r = useSchema(DepotSchema(id)); !r)
                return r;
            if (Outcome r = MigrateTables(); !r)
                return Outcome::failed(QStringLiteral("Depot %1: ").arg(id) + r.message);
        }
        if (Outcome r = useSchema(QLatin1String(kHeadOfficeSchema)); !r)
            return r;
        return rebuildViews();
    });
    if (!upgraded)
        return upgraded;
    // For 3 depots at version 7 this says "The tables of 3 depots are at schema version 7."
    return Outcome::done(QStringLiteral("The tables of %1 depots are at schema version %2.")
                             .arg(ids.size())
                             .arg(LatestSchemaVersion()));
}

HeadOfficeMutationResult HeadOfficeMutation(const QDate& from, const QDate& to,
                                            const QStringList& chosen)
{
    HeadOfficeMutationResult result;
    QStringList depots;
    result.outcome = checkEachDepot(chosen, &depots, [&](const QString& id) {
        PeriodKey week;
        bool missing = false;
        // A depot whose check passes but reports a missing opening is listed in openingMissing,
        // and the report still goes ahead.
        const Outcome o = CheckMutationSpan({.from = from, .to = to}, &week, &missing);
        if (o && missing)
            result.openingMissing << id;
        return o;
    });
    if (!result.outcome)
        return result;
    QVariantList values{from, to};
    // WHERE true lets the depot condition start with AND. depots is the list actually checked,
    // every depot when none was chosen.
    auto rs = QueryRows(QStringLiteral("SELECT * FROM headoffice.mutation(?, ?) WHERE true") +
                            depotCondition(depots, &values) +
                            QStringLiteral(" ORDER BY depot, wh_code, princ_code, prd_code"),
                        values);
    if (!rs) {
        result.outcome = DbFailure();
        return result;
    }
    result.rows.reserve(size_t(rs->size()));
    while (rs->next())
        result.rows.push_back({rs->text(0), MutationRowAt(*rs, 1)});
    return result;
}

Outcome HeadOfficeStockOnHand(const StockOnHandQuery& q, const QStringList& chosen,
                              std::vector<DepotStockRow>* rows)
{
    rows->clear();
    QStringList depots;
    if (Outcome o = checkEachDepot(chosen, &depots,
                                   [&](const QString&) { return CheckStockOnHandWeek(q); });
        !o)
        return o;
    // Selects the depot column first, from the union views instead of a single depot's tables, and
    // then keeps only the checked depots.
    Statement s = StockOnHandStatement(q, QStringLiteral("depot, ") + kStockOnHandColumns,
                                       QStringLiteral("headoffice.stock_on_hand"),
                                       QStringLiteral("headoffice.stock_on_hand_week"));
    s.sql += depotCondition(depots, &s.values) +
             QStringLiteral(" ORDER BY depot, bal_wh_code, princ_code, bal_prd_code");
    auto rs = QueryRows(s.sql, s.values);
    if (!rs)
        return DbFailure();
    rows->reserve(size_t(rs->size()));
    while (rs->next())
        rows->push_back({rs->text(0), StockOnHandRowAt(*rs, 1)});
    return Outcome::done();
}

}  // namespace tovak
