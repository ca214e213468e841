/*
 * Drives three database servers through tovakctl and direct libpq queries. Two depot databases
 * publish their tables, and a head office database subscribes to each into a schema of its own.
 * The cases stop and start servers to check that the head office copy catches up. The slots build
 * on each other in order: initTestCase creates the databases, publishAndAdd sets up publishing and
 * subscriptions, later slots add stock and stop servers, and removeDepot takes D02 away last.
 * converged compares a fingerprint of each depot with its head office schema until they match or
 * time runs out.
 */
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QtTest>

#include <libpq-fe.h>

#include "support/tovakctl.h"

using namespace tovak;
using namespace tovak::test;

// Two depots and a head office on their own clusters (started by tools/test), stopped and
// started here as a depot's or the head office's server goes away and comes back.
namespace {

// One server from TOVAK_TEST_CLUSTERS: its data directory, which is passed to the cluster tool,
// and the port used for connections.
struct Cluster {
    QString dir;
    int port = 0;
};

// Parses space-separated "dir:port" entries, taking the port after the last colon so a directory
// may contain colons. For example, "/tmp/a:5433" gives dir /tmp/a and port 5433. The list order
// fixes the roles: indexes 0 and 1 are depots and 2 is the head office.
QList<Cluster> clusters()
{
    QList<Cluster> out;
    for (const QString& c :
         qEnvironmentVariable("TOVAK_TEST_CLUSTERS").split(QLatin1Char(' '), Qt::SkipEmptyParts))
        out.append({c.section(QLatin1Char(':'), 0, -2), c.section(QLatin1Char(':'), -1).toInt()});
    return out;
}

// Runs the tool named by TOVAK_PG_CLUSTER with a verb such as start, stop or status and the
// cluster's directory. Returns true only on exit code 0; QProcess::execute returns a negative
// value when the tool cannot run.
bool pgCluster(const QString& command, const Cluster& c)
{
    return QProcess::execute(qEnvironmentVariable("TOVAK_PG_CLUSTER"), {command, c.dir}) == 0;
}

// The first value of the statement's first row, as the cluster's superuser; a failure is the
// server's text after "ERROR:".
QString scalar(const Cluster& c, const QString& db, const QString& sql)
{
    // Opens a fresh connection over TCP on every call, with a five-second connect timeout, so a
    // stopped server yields an error text instead of a hang.
    const QByteArray info = QStringLiteral(
                                "host=127.0.0.1 port=%1 dbname=%2 user=postgres "
                                "connect_timeout=5")
                                .arg(c.port)
                                .arg(db)
                                .toUtf8();
    PGconn* pg = PQconnectdb(info.constData());
    QString out;
    // A failed connection still needs the PQfinish below, which is why there is no early return
    // here.
    if (PQstatus(pg) != CONNECTION_OK) {
        out = QStringLiteral("ERROR: ") + QString::fromUtf8(PQerrorMessage(pg));
    } else {
        PGresult* r = PQexec(pg, sql.toUtf8().constData());
        const ExecStatusType s = PQresultStatus(r);
        // Row-returning queries and plain commands both count as success. A command, or a query
        // with no rows, returns the empty string, which callers compare with QString(); a NULL
        // first value also reads as empty.
        if (s != PGRES_TUPLES_OK && s != PGRES_COMMAND_OK)
            out = QStringLiteral("ERROR: ") + QString::fromUtf8(PQerrorMessage(pg));
        else if (PQntuples(r) > 0)
            out = QString::fromUtf8(PQgetvalue(r, 0, 0));
        PQclear(r);
    }
    PQfinish(pg);
    return out;
}

// tovakctl arguments naming the cluster's port, the database and the postgres user; they are
// always the last arguments, with the user name at the end.
QStringList on(const Cluster& c, const QString& db)
{
    return {QStringLiteral("--host"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
            QString::number(c.port),  QStringLiteral("--dbname"),  db,
            QStringLiteral("--user"), QStringLiteral("postgres")};
}

// The same database names are used on both depots and at the head office.
const QString kDepotDb = QStringLiteral("depot");
const QString kHeadOfficeDb = QStringLiteral("ho");
// Replication role passwords fed to tovakctl on standard input, one per depot, each ending in a
// newline as typed input would.
const QByteArray kRolePassword[] = {"depot-one-replicates\n", "depot-two-replicates\n"};

// What must be equal at the depot and in its copy at the head office: rows and quantities of
// the movements, balances and week openings, the products, the system date.
QString fingerprint(const Cluster& c, const QString& db, const QString& schema)
{
    // With a schema, each table name gets that schema and a dot as a prefix, so the same query
    // reads a depot's own tables or their copy at the head office. An empty schema reads through
    // the search path.
    const QString in = schema.isEmpty() ? QString() : schema + QLatin1Char('.');
    // The parts are joined by '|'. If the connection or query fails, the ERROR text comes back
    // instead, and converged never counts that as a match.
    return scalar(
        c, db,
        QStringLiteral("SELECT concat_ws('|', (SELECT count(*) || ':' || coalesce(sum(trn_small), "
                       "0) FROM %1\"AA02c\"), (SELECT count(*) || ':' || coalesce(sum(bal_qty), 0) "
                       "FROM %1\"AA01a\"), (SELECT count(*) || ':' || coalesce(sum(bal_qty), 0) "
                       "FROM %1\"AA03a\"), (SELECT count(*) FROM %1mst_product), (SELECT "
                       "max(sys_date)::text FROM %1setting_system))")
            .arg(in));
}

// Movements saved one transaction each, as fast as the server takes them.
QByteArray loadScript(const QString& tag, int rows)
{
    QByteArray script;
    // trn_no is tag/i, unique per row, so later queries can select a load with LIKE 'TAG/%'. The
    // quantity i % 7 + 1 runs 2 to 7 and then 1: row 6 gets 7 and row 7 gets 1.
    for (int i = 1; i <= rows; ++i)
        script += QStringLiteral(
                      "INSERT INTO \"AA02c\" (trn_wh_code, trn_no, trn_type, trn_date, "
                      "trn_prd_code, trn_small, trn_seq) VALUES ('GD01', '%1/%2', "
                      "'IN', current_date, 'P10001', %3, 1);\n")
                      .arg(tag)
                      .arg(i)
                      .arg(i % 7 + 1)
                      .toUtf8();
    return script;
}

}  // namespace

class tst_HeadOffice : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void publishAndAdd();
    void refusals();
    void replicationRoleOnlyReads();
    void mutationEqualsTheDepots();
    void exportCombines();
    void depotStoppedWhileSaving();
    void weeklyClosingArrivesWhole();
    void headOfficeAway();
    void lostSlotResynced();
    void schemaVersionsCompared();
    void removeDepot();

private:
    bool converged(int depot, int seconds = 60);
    // The connection text the head office uses to reach a depot as tovak_headoffice. It carries no
    // password, which arrives separately on standard input; refusals shows that add-depot rejects
    // a password inside this text.
    QString conninfo(int depot) const
    {
        return QStringLiteral("host=127.0.0.1 port=%1 dbname=depot user=tovak_headoffice")
            .arg(m_clusters[depot].port);
    }
    // Arguments for the head office database on the third cluster; depot(d) gives those for depot
    // 0 or 1.
    QStringList ho() const { return on(m_clusters[2], kHeadOfficeDb); }
    QStringList depot(int d) const { return on(m_clusters[d], kDepotDb); }
    QList<Cluster> m_clusters;
    // Depot 0's system date as text, read once in initTestCase and used as both ends of the
    // mutation span.
    QString m_today;
};

// Polls every 100 ms until depot d matches schema depot_d0<d+1> at the head office; d = 1, for
// example, compares cluster 1 with depot_d02. Two equal ERROR texts do not count. After the given
// seconds it logs both last fingerprints and returns false.
bool tst_HeadOffice::converged(int d, int seconds)
{
    QElapsedTimer clock;
    clock.start();
    QString here, there;
    while (clock.elapsed() < seconds * 1000) {
        here = fingerprint(m_clusters[d], kDepotDb, {});
        there = fingerprint(m_clusters[2], kHeadOfficeDb, QStringLiteral("depot_d0%1").arg(d + 1));
        if (here == there && !here.startsWith(QLatin1String("ERROR")))
            return true;
        QThread::msleep(100);
    }
    qWarning("depot %d: %s, head office: %s", d + 1, qPrintable(here), qPrintable(there));
    return false;
}

void tst_HeadOffice::initTestCase()
{
    m_clusters = clusters();
    QCOMPARE(m_clusters.size(), 3);
    for (int d = 0; d < 2; ++d) {
        const Cluster& c = m_clusters[d];
        QCOMPARE(scalar(c, QStringLiteral("postgres"), "CREATE DATABASE depot"), QString());
        QCOMPARE(
            RunTovakctl(QStringList{"db", "init", "--admin", "ADMIN"} + depot(d), "ADMINPASSWORD\n")
                .exitCode,
            0);
        QCOMPARE(RunTovakctl(QStringList{"demo-data"} + depot(d)).exitCode, 0);
        // A dead head office may cost a depot this much WAL and no more.
        QCOMPARE(scalar(c, kDepotDb, "ALTER SYSTEM SET max_slot_wal_keep_size = '32MB'"),
                 QString());
        // pg_reload_conf applies the ALTER SYSTEM value without a restart; "t" is its true result
        // as text.
        QCOMPARE(scalar(c, kDepotDb, "SELECT pg_reload_conf()"), QStringLiteral("t"));
    }
    // Makes D02 the default company on the second depot, so that database reports itself as D02;
    // refusals depends on this when D03 is tried against it.
    QCOMPARE(scalar(m_clusters[1], kDepotDb,
                    "UPDATE mst_company SET company_default = (company_id = 'D02')"),
             QString());
    m_today = scalar(m_clusters[0], kDepotDb, "SELECT sys_date FROM setting_system");
    QCOMPARE(scalar(m_clusters[2], QStringLiteral("postgres"), "CREATE DATABASE ho"), QString());
}

void tst_HeadOffice::cleanupTestCase()
{
    // A test that failed half-way leaves no server stopped for tools/test to find.
    for (const Cluster& c : m_clusters)
        if (!pgCluster(QStringLiteral("status"), c))
            pgCluster(QStringLiteral("start"), c);
}

void tst_HeadOffice::publishAndAdd()
{
    for (int d = 0; d < 2; ++d) {
        // Publishing reads the role password from standard input and reports the number of tables,
        // the depot's schema and the role.
        const CtlRun published =
            RunTovakctl(QStringList{"headoffice", "publish"} + depot(d), kRolePassword[d]);
        QCOMPARE(published.exitCode, 0);
        QVERIFY2(published.out.contains(QStringLiteral("Depot D0%1 publishes 29 tables from schema "
                                                       "depot_d0%1 to role tovak_headoffice")
                                            .arg(d + 1)),
                 qPrintable(published.out));
    }
    // The depot's program finds its tables in their new schema.
    QCOMPARE(scalar(m_clusters[0], kDepotDb, "SELECT current_schema()"), "depot_d01");
    // A stock post after publishing shows that the program still writes through the new schema.
    QCOMPARE(
        RunTovakctl(QStringList{"stock", "post", "--as", "ADMIN", "--doc", "PDR", "--wh", "GD01",
                                "--code", "P001", "--product", "P10001", "--qty", "3"} +
                    depot(0))
            .exitCode,
        0);

    // A depot restored from its backup lacks the database's search path: the program and the
    // head office find its tables all the same.
    QCOMPARE(scalar(m_clusters[1], kDepotDb, "ALTER DATABASE depot RESET search_path"), QString());
    QCOMPARE(RunTovakctl(QStringList{"soh"} + depot(1)).exitCode, 0);

    // The head office database is prepared before any depot is added.
    QCOMPARE(RunTovakctl(QStringList{"headoffice", "init"} + ho()).exitCode, 0);
    for (int d = 0; d < 2; ++d) {
        // Each add-depot gets the depot's connection text and the matching role password on
        // standard input.
        const CtlRun added =
            RunTovakctl(QStringList{"headoffice", "add-depot", QStringLiteral("D0%1").arg(d + 1),
                                    "--conninfo", conninfo(d)} +
                            ho(),
                        kRolePassword[d]);
        QVERIFY2(added.exitCode == 0, qPrintable(added.err));
    }
    // Sets the search path again on depot 2 for the later slots.
    QCOMPARE(scalar(m_clusters[1], kDepotDb, "ALTER DATABASE depot SET search_path = depot_d02"),
             QString());
    QVERIFY(converged(0));
    QVERIFY(converged(1));
    // status must report both depots as streaming, at the same schema version as the head office.
    const CtlRun status = RunTovakctl(QStringList{"headoffice", "status"} + ho());
    QCOMPARE(status.exitCode, 0);
    QVERIFY2(status.out.contains("depot D01: streaming") &&
                 status.out.contains("depot D02: streaming") &&
                 status.out.contains("schema version 9 here, 9 at the depot"),
             qPrintable(status.out));
    // The password travels to the server only; nothing prints it.
    QVERIFY(!status.out.contains("replicates") && !status.err.contains("replicates"));
}

void tst_HeadOffice::refusals()
{
    struct Case {
        QString id, conninfo, expected;
    };
    // Every case must exit 3 with its message. The IDs cover one already added, one that differs
    // from the database's own depot, a connection text holding a password, and a character outside
    // the allowed set.
    const QList<Case> cases{
        {"D01", conninfo(0), "Depot D01 is already added."},
        {"D03", conninfo(1), "That database is depot D02, not D03"},
        {"D02", conninfo(1) + " password=depot-two-replicates",
         "The connection text holds a password"},
        {"D0;1", conninfo(1), "A depot ID takes letters, digits, - and _"},
    };
    for (const Case& c : cases) {
        const CtlRun run = RunTovakctl(
            QStringList{"headoffice", "add-depot", c.id, "--conninfo", c.conninfo} + ho(),
            kRolePassword[1]);
        QCOMPARE(run.exitCode, 3);
        QVERIFY2(run.err.contains(c.expected), qPrintable(run.err));
    }
    // A short password for publish, and head office commands aimed at a depot database, are also
    // refused with exit code 3.
    const CtlRun weak = RunTovakctl(QStringList{"headoffice", "publish"} + depot(0), "short\n");
    QCOMPARE(weak.exitCode, 3);
    const CtlRun notHeadOffice = RunTovakctl(QStringList{"headoffice", "status"} + depot(0));
    QCOMPARE(notHeadOffice.exitCode, 3);
    QCOMPARE(RunTovakctl(QStringList{"headoffice", "init"} + depot(0)).exitCode, 3);
}

void tst_HeadOffice::replicationRoleOnlyReads()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // libpq reads PGPASSWORD for tovakctl's connection; trimmed() drops the newline meant for
    // standard input.
    env.insert(QStringLiteral("PGPASSWORD"), QString::fromUtf8(kRolePassword[0]).trimmed());
    QStringList as = depot(0);
    // The user name is the last connection argument, so replacing it logs in as tovak_headoffice
    // instead of postgres.
    as.last() = QStringLiteral("tovak_headoffice");
    // Not a program login: the accounts are not its to read.
    const CtlRun post =
        RunTovakctl(QStringList{"stock", "post", "--as", "ADMIN", "--doc", "PDR", "--wh", "GD01",
                                "--code", "P001", "--product", "P10001", "--qty", "1"} +
                        as,
                    {}, env);
    QCOMPARE(post.exitCode, 1);
    QVERIFY2(post.err.contains("permission denied for table mst_user_id"), qPrintable(post.err));
    // Locking the system must fail for this role too.
    const CtlRun system = RunTovakctl(QStringList{"lock", "on", "--as", "ADMIN"} + as, {}, env);
    QVERIFY(system.exitCode != 0);
    // "f" means the role is not a superuser, cannot create roles or databases, and does have
    // replication.
    QCOMPARE(scalar(m_clusters[0], kDepotDb,
                    "SELECT rolsuper OR rolcreaterole OR rolcreatedb OR NOT rolreplication FROM "
                    "pg_roles WHERE rolname = 'tovak_headoffice'"),
             QStringLiteral("f"));
    // It reads what is published and writes nothing.
    QCOMPARE(scalar(m_clusters[0], kDepotDb,
                    "SELECT concat_ws(' ', has_table_privilege('tovak_headoffice', '\"AA02c\"', "
                    "'SELECT'), has_table_privilege('tovak_headoffice', '\"AA02c\"', 'INSERT'), "
                    "has_table_privilege('tovak_headoffice', '\"AA01a\"', 'UPDATE'), "
                    "has_table_privilege('tovak_headoffice', 'mst_user_id', 'SELECT'), "
                    "has_table_privilege('tovak_headoffice', 'setting_number', 'SELECT'))"),
             QStringLiteral("t f f f f"));
}

void tst_HeadOffice::mutationEqualsTheDepots()
{
    // Posts two products on each depot. product[1] picks the code: "P10002" has '1' there and
    // takes P001, while "P20001" takes P002.
    for (int d = 0; d < 2; ++d)
        for (const char* product : {"P10002", "P20001"})
            QCOMPARE(
                RunTovakctl(QStringList{"stock", "post", "--as", "ADMIN", "--doc", "PRN", "--wh",
                                        "GD01", "--code", product[1] == '1' ? "P001" : "P002",
                                        "--product", product, "--qty", "2"} +
                            depot(d))
                    .exitCode,
                0);
    QVERIFY(converged(0));
    QVERIFY(converged(1));
    // The same single day serves as both start and end.
    const QStringList span{"--from", m_today, "--to", m_today};
    QString combined;
    for (int d = 0; d < 2; ++d) {
        const CtlRun own = RunTovakctl(QStringList{"mutation"} + span + depot(d));
        QCOMPARE(own.exitCode, 0);
        // The head office report for one depot, with the ID given in lower case here.
        const CtlRun there = RunTovakctl(
            QStringList{"headoffice", "mutation", "--depot", QStringLiteral("d0%1").arg(d + 1)} +
            span + ho());
        QCOMPARE(there.exitCode, 0);
        // Row for row the depot's own statement, with the depot first.
        QStringList lines = there.out.split(QLatin1Char('\n'));
        // section('\t', 1) keeps everything after the first tab, so a line "D01\t..." keeps only
        // "...".
        for (QString& line : lines)
            line = line.section(QLatin1Char('\t'), 1);
        QCOMPARE(lines.join(QLatin1Char('\n')), own.out);
        // The report must be long, not just the lines for the posts above, and must include both
        // new products.
        QVERIFY(own.out.count(QLatin1Char('\n')) > 300);
        QVERIFY(own.out.contains("P10002") && own.out.contains("P20001"));
        // Everything after the first line of each per-depot report, appended in depot order, must
        // equal the same part of the all-depot report.
        combined += there.out.section(QLatin1Char('\n'), 1);
    }
    const CtlRun all = RunTovakctl(QStringList{"headoffice", "mutation"} + span + ho());
    QCOMPARE(all.exitCode, 0);
    QCOMPARE(all.out.section(QLatin1Char('\n'), 1), combined);

    // The head office stock-on-hand for D02, with the depot column stripped, must equal the
    // depot's own report.
    const CtlRun soh = RunTovakctl(QStringList{"headoffice", "soh", "--depot", "D02"} + ho());
    QCOMPARE(soh.exitCode, 0);
    QStringList lines = soh.out.split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = line.section(QLatin1Char('\t'), 1);
    QCOMPARE(lines.join(QLatin1Char('\n')), RunTovakctl(QStringList{"soh"} + depot(1)).out);
    // An ID that was never added exits 3 with a message naming it.
    const CtlRun unknown = RunTovakctl(QStringList{"headoffice", "soh", "--depot", "D09"} + ho());
    QCOMPARE(unknown.exitCode, 3);
    QVERIFY(unknown.err.contains("Depot D09 is not added."));
}

void tst_HeadOffice::exportCombines()
{
    const CtlRun done = RunTovakctl(
        QStringList{"headoffice", "mutation", "--from", m_today, "--to", m_today, "--export"} +
        ho());
    QCOMPARE(done.exitCode, 0);
    // The export prints the path of the file it wrote.
    const QString path = done.out.trimmed();
    QVERIFY(path.endsWith("/Export/Combine_WH.Mdb"));
    QProcess reader;
    // An external reader dumps the file's Mutation table as text lines.
    reader.start(QStringLiteral("mdb-export"), {path, QStringLiteral("Mutation")});
    QVERIFY(reader.waitForFinished(30000));
    // Empty lines are dropped. One line is subtracted on each side of the count below, and the
    // expected total is twice depot 0's row count, one set of rows per depot.
    const QStringList rows =
        QString::fromUtf8(reader.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // Each depot's rows under its own ID: two depots' GD01 stay apart.
    QCOMPARE(
        rows.size() - 1,
        2 * (RunTovakctl(QStringList{"mutation", "--from", m_today, "--to", m_today} + depot(0))
                 .out.count('\n') -
             1));
    // Each depot's rows carry its own quoted ID.
    QVERIFY(rows.filter("\"D01\"").size() > 300 && rows.filter("\"D02\"").size() > 300);
}

void tst_HeadOffice::depotStoppedWhileSaving()
{
    // The depot's server goes down in the middle of many small saves.
    QProcess saver;
    // Feeds the load script to psql on depot 0 through the cluster tool, so saves are still in
    // flight when the server stops.
    saver.start(qEnvironmentVariable("TOVAK_PG_CLUSTER"),
                {QStringLiteral("psql"), m_clusters[0].dir, QStringLiteral("-d"), kDepotDb});
    QVERIFY(saver.waitForStarted());
    saver.write(loadScript(QStringLiteral("STOP"), 20000));
    saver.closeWriteChannel();
    QTest::qWait(700);  // the script flows to the saver meanwhile
    QVERIFY(pgCluster(QStringLiteral("stop"), m_clusters[0]));
    // psql ends once its server goes away.
    QVERIFY(saver.waitForFinished(30000));
    QVERIFY(pgCluster(QStringLiteral("start"), m_clusters[0]));
    const int saved =
        scalar(m_clusters[0], kDepotDb, "SELECT count(*) FROM \"AA02c\" WHERE trn_no LIKE 'STOP/%'")
            .toInt();
    // Some but not all of the 20000 rows committed, so the stop landed in the middle of the load.
    QVERIFY2(saved > 0 && saved < 20000, qPrintable(QString::number(saved)));
    // Changed after its restart, then the head office catches up.
    QCOMPARE(scalar(m_clusters[0], kDepotDb,
                    "UPDATE \"AA02c\" SET trn_small = trn_small + 1 WHERE trn_no LIKE 'STOP/%'"),
             QString());
    // Matching here also proves that the rows saved before the stop, with their later change,
    // reached the head office.
    QVERIFY(converged(0));
}

void tst_HeadOffice::weeklyClosingArrivesWhole()
{
    // The first calendar week that starts after depot 2's system date.
    const QString monday =
        scalar(m_clusters[1], kDepotDb,
               "SELECT min(startdate) FROM setting_calendar WHERE startdate > (SELECT sys_date "
               "FROM setting_system)");
    // Counts week-opening balances whose year, month and week match the calendar week that starts
    // at %2. %1 is the schema prefix, empty for the depot itself.
    const QString week = QStringLiteral(
        "SELECT count(*) FROM %1\"AA03a\" a JOIN %1setting_calendar c ON c.startdate = '%2' AND "
        "a.bal_year = c.localperiodyear AND a.bal_month = c.localperiodmonth AND a.bal_week = "
        "c.localperiodweek");
    // No openings for that week exist at the head office before the date moves.
    QCOMPARE(scalar(m_clusters[2], kHeadOfficeDb, week.arg("depot_d02.", monday)), "0");
    // Moving depot 2's system date to that Monday, with closing allowed and no backup, writes the
    // new week's openings.
    QCOMPARE(
        RunTovakctl(QStringList{"system", "date", monday, "--closing-ok", "--no-backup"} + depot(1))
            .exitCode,
        0);
    // The depot now holds more than 300 openings for the new week.
    const QString closed = scalar(m_clusters[1], kDepotDb, week.arg(QString(), monday));
    QVERIFY(closed.toInt() > 300);
    // Seen at the head office, the new week's openings are none or all of them.
    QElapsedTimer clock;
    clock.start();
    QString seen;
    // Polls with no pause for up to 30 seconds. Any reading between 0 and the full count fails at
    // once.
    while (seen != closed && clock.elapsed() < 30000) {
        seen = scalar(m_clusters[2], kHeadOfficeDb, week.arg("depot_d02.", monday));
        QVERIFY2(seen == "0" || seen == closed, qPrintable(seen));
    }
    QVERIFY(converged(1));
}

void tst_HeadOffice::headOfficeAway()
{
    // With the head office down, depot 0 saves a stock post and depot 1 runs 2000 one-row commits,
    // and both must succeed.
    QVERIFY(pgCluster(QStringLiteral("stop"), m_clusters[2]));
    QCOMPARE(
        RunTovakctl(QStringList{"stock", "post", "--as", "ADMIN", "--doc", "PDR", "--wh", "GD01",
                                "--code", "P001", "--product", "P10003", "--qty", "4"} +
                    depot(0))
            .exitCode,
        0);
    QProcess saver;
    saver.start(qEnvironmentVariable("TOVAK_PG_CLUSTER"),
                {QStringLiteral("psql"), m_clusters[1].dir, QStringLiteral("-d"), kDepotDb});
    QVERIFY(saver.waitForStarted());
    saver.write(loadScript(QStringLiteral("AWAY"), 2000));
    saver.closeWriteChannel();
    QVERIFY(saver.waitForFinished(60000));
    QCOMPARE(saver.exitCode(), 0);
    // Once the head office is back, both copies must catch up.
    QVERIFY(pgCluster(QStringLiteral("start"), m_clusters[2]));
    QVERIFY(converged(0));
    QVERIFY(converged(1));
}

void tst_HeadOffice::lostSlotResynced()
{
    QVERIFY(pgCluster(QStringLiteral("stop"), m_clusters[2]));
    // More WAL than a head office may hold back: the depot lets the slot go.
    for (int i = 0; i < 4; ++i)
        QVERIFY(!scalar(m_clusters[0], kDepotDb,
                        "SELECT pg_logical_emit_message(false, 'tovak', 'filler'), "
                        "pg_switch_wal()")
                     .startsWith("ERROR"));
    // Each earlier pass emits a logical message and switches to a new WAL segment, so the WAL held
    // for the slot grows past the 32MB limit set in initTestCase. The checkpoint removes old WAL,
    // after which the slot shows as lost.
    QCOMPARE(scalar(m_clusters[0], kDepotDb, "CHECKPOINT"), QString());
    QCOMPARE(scalar(m_clusters[0], kDepotDb,
                    "SELECT wal_status FROM pg_replication_slots WHERE slot_name = 'tovak_ho_d01'"),
             QStringLiteral("lost"));
    // A row written after the slot is lost, which only a resync can bring to the head office.
    QCOMPARE(scalar(m_clusters[0], kDepotDb,
                    "INSERT INTO \"AA02c\" (trn_wh_code, trn_no, trn_type, trn_date, "
                    "trn_prd_code, trn_small, trn_seq) VALUES ('GD01', 'LOST/1', 'IN', "
                    "current_date, 'P10001', 5, 1)"),
             QString());
    QVERIFY(pgCluster(QStringLiteral("start"), m_clusters[2]));
    const CtlRun status = RunTovakctl(QStringList{"headoffice", "status"} + ho());
    // status exits 1 and names the resync command for D01.
    QCOMPARE(status.exitCode, 1);
    QVERIFY2(status.err.contains("depot D01: the slot at the depot is lost: run 'tovakctl "
                                 "headoffice resync D01'"),
             qPrintable(status.err));
    // After the resync the copy matches again and status is back to exit code 0.
    const CtlRun resync = RunTovakctl(QStringList{"headoffice", "resync", "D01"} + ho());
    QVERIFY2(resync.exitCode == 0, qPrintable(resync.err));
    QVERIFY(converged(0));
    QCOMPARE(RunTovakctl(QStringList{"headoffice", "status"} + ho()).exitCode, 0);
}

void tst_HeadOffice::schemaVersionsCompared()
{
    // A made-up later migration at depot 2 makes the versions differ, so status exits 1 and asks
    // for an upgrade at the head office.
    QCOMPARE(scalar(m_clusters[1], kDepotDb,
                    "INSERT INTO schema_migrations (version, name) VALUES (99, 'later.sql')"),
             QString());
    const CtlRun status = RunTovakctl(QStringList{"headoffice", "status"} + ho());
    QCOMPARE(status.exitCode, 1);
    QVERIFY2(status.err.contains("depot D02: schema version 99 at the depot, 9 here: run "
                                 "'tovakctl db upgrade' here"),
             qPrintable(status.err));
    // Removes that row again, so the upgrade below finds both depots at version 9.
    QCOMPARE(scalar(m_clusters[1], kDepotDb, "DELETE FROM schema_migrations WHERE version = 99"),
             QString());
    // The head office's upgrade goes over every depot's tables.
    const CtlRun upgraded = RunTovakctl(QStringList{"db", "upgrade"} + ho());
    QCOMPARE(upgraded.exitCode, 0);
    QVERIFY2(upgraded.out.contains("The tables of 2 depots are at schema version 9."),
             qPrintable(upgraded.out));
}

void tst_HeadOffice::removeDepot()
{
    // Removing D02 must drop its schema and subscription at the head office and its replication
    // slot at the depot.
    const CtlRun removed = RunTovakctl(QStringList{"headoffice", "remove-depot", "D02"} + ho());
    QVERIFY2(removed.exitCode == 0, qPrintable(removed.err));
    QCOMPARE(scalar(m_clusters[2], kHeadOfficeDb,
                    "SELECT to_regnamespace('depot_d02') IS NULL AND NOT EXISTS (SELECT 1 FROM "
                    "pg_subscription WHERE subname = 'tovak_ho_d02')"),
             QStringLiteral("t"));
    QCOMPARE(scalar(m_clusters[1], kDepotDb,
                    "SELECT count(*) FROM pg_replication_slots WHERE slot_name = 'tovak_ho_d02'"),
             QStringLiteral("0"));
    // The head office stock-on-hand then lists D01 lines only; the newline before each ID matches
    // the start of a line.
    const CtlRun soh = RunTovakctl(QStringList{"headoffice", "soh"} + ho());
    QCOMPARE(soh.exitCode, 0);
    QVERIFY(soh.out.contains("\nD01\t") && !soh.out.contains("\nD02\t"));
}

QTEST_GUILESS_MAIN(tst_HeadOffice)
#include "tst_headoffice.moc"
