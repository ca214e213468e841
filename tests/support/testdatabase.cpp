#include "testdatabase.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtGlobal>

#include <atomic>

namespace tovak::test {

namespace {

QString requireEnv(const char* name)
{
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

bool AdminExec(const QString& sql, const QString& dbName)
{
    const QString name = QStringLiteral("tovak_test_admin_") + dbName;
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::contains(name)
                              ? QSqlDatabase::database(name)
                              : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        const ConnectionParams p = ServerParams(dbName);
        db.setHostName(p.host);
        db.setPort(p.port);
        db.setUserName(p.user);
        db.setDatabaseName(p.dbName);
        if (!db.isOpen() && !db.open())
            qWarning("admin connection failed: %s", qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        ok = q.exec(sql);
        if (!ok)
            qWarning("admin statement failed: %s: %s", qPrintable(sql),
                     qPrintable(q.lastError().text()));
    }
    return ok;
}

TestDatabase::TestDatabase(Kind kind)
{
    static std::atomic<int> counter{0};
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
