/*
 * Gives each test a PostgreSQL database of its own on the server the test environment names,
 * created from a template or empty, opened as the program's shared connection and dropped when the
 * test ends. Admin statements go over separate superuser libpq connections, cached one per
 * database; OtherComputer opens yet another, so a test can hold locks while RaceAgainst runs the
 * program's statement on a thread.
 */
#include "testdatabase.h"

#include <QCoreApplication>
#include <QtGlobal>

#include <atomic>
#include <libpq-fe.h>
#include <map>
#include <thread>

namespace tovak::test {

namespace {

QString requireEnv(const char* name)
{
    // An unset or empty variable ends the whole test binary, so no test runs against a guessed
    // server.
    const QString value = qEnvironmentVariable(name);
    if (value.isEmpty())
        qFatal("%s is not set: run the suite through tools/test, which starts the servers", name);
    return value;
}

}  // namespace

ConnectionParams ServerParams(const QString& dbName)
{
    ConnectionParams p;
    p.host = requireEnv("TOVAK_TEST_PGHOST");
    p.port = requireEnv("TOVAK_TEST_PGPORT").toInt();
    p.user = requireEnv("TOVAK_TEST_PGUSER");
    p.dbName = dbName;
    return p;
}

namespace {

PGconn* connectAsAdmin(const QString& dbName)
{
    const ConnectionParams p = ServerParams(dbName);
    const QByteArray port = QByteArray::number(p.port);
    const QByteArray host = p.host.toUtf8(), user = p.user.toUtf8(), db = p.dbName.toUtf8();
    const char* keys[] = {"host", "port", "user", "dbname", nullptr};
    const char* values[] = {host.constData(), port.constData(), user.constData(), db.constData(),
                            nullptr};
    // The last argument 0 makes libpq take dbname as a plain name, not as a connection string; a
    // failed connection is still returned, and statements on it then fail with warnings.
    PGconn* pg = PQconnectdbParams(keys, values, 0);
    if (PQstatus(pg) != CONNECTION_OK)
        qWarning("admin connection failed: %s", PQerrorMessage(pg));
    return pg;
}

bool execOn(PGconn* pg, const QString& sql)
{
    PGresult* r = PQexec(pg, sql.toUtf8().constData());
    const ExecStatusType status = PQresultStatus(r);
    const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    if (!ok)
        qWarning("admin statement failed: %s: %s", qPrintable(sql), PQerrorMessage(pg));
    PQclear(r);
    return ok;
}

}  // namespace

bool AdminExec(const QString& sql, const QString& dbName)
{
    // One superuser connection per database, apart from the program's shared one.
    static std::map<QString, PGconn*> connections;
    // A new map entry starts null, so the first use of a database name connects; a connection
    // found broken is finished and replaced.
    PGconn*& pg = connections[dbName];
    if (!pg || PQstatus(pg) != CONNECTION_OK) {
        PQfinish(pg);
        pg = connectAsAdmin(dbName);
    }
    return execOn(pg, sql);
}

QVariant Scalar(const QString& sql, const QVariantList& values)
{
    auto rs = QueryRows(sql, values);
    // Runs on the program's shared connection, not an admin one; a failed query or an empty result
    // gives an invalid QVariant.
    return rs && rs->next() ? rs->value(0) : QVariant();
}

OtherComputer::OtherComputer(const TestDatabase& db) : m_pg(connectAsAdmin(db.name())) {}

OtherComputer::~OtherComputer()
{
    PQfinish(m_pg);
}

bool OtherComputer::exec(const QString& sql)
{
    return execOn(m_pg, sql);
}

bool RaceAgainst(const std::function<bool()>& work, const std::function<void()>& meanwhile)
{
    bool result = false;
    // result is written by the thread and read only after join, which orders the two.
    std::thread program([&] { result = work(); });
    // Long enough for the program's statement to reach the server and wait there.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    meanwhile();
    program.join();
    return result;
}

TestDatabase::TestDatabase(Kind kind)
{
    static std::atomic<int> counter{0};
    // A name like t_tst_update_4242_1, from the application name, the process id and a per-process
    // counter, so parallel test binaries and several databases in one test get distinct names;
    // lowercase matches how PostgreSQL folds the unquoted name in CREATE and DROP.
    m_name = QStringLiteral("t_%1_%2_%3")
                 .arg(QCoreApplication::applicationName().toLower())
                 .arg(QCoreApplication::applicationPid())
                 .arg(++counter);
    const QString sql = kind == FromTemplate
                            ? QStringLiteral("CREATE DATABASE %1 TEMPLATE %2")
                                  .arg(m_name, requireEnv("TOVAK_TEST_TEMPLATE"))
                            : QStringLiteral("CREATE DATABASE %1 TEMPLATE template0").arg(m_name);
    if (!AdminExec(sql))
        qFatal("cannot create the test database %s", qPrintable(m_name));
}

TestDatabase::~TestDatabase()
{
    // The program's connection is closed first; WITH (FORCE) then ends any other session still
    // open on the database before dropping it.
    CloseConnection();
    AdminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
}

bool TestDatabase::connect() const
{
    QString error;
    const bool ok = OpenConnection(params(), &error);
    if (!ok)
        qWarning("cannot connect to %s: %s", qPrintable(m_name), qPrintable(error));
    return ok;
}

QString TestDatabase::serverSetting()
{
    const ConnectionParams p = ServerParams();
    return p.host + QLatin1Char(':') + QString::number(p.port);
}

}  // namespace tovak::test
