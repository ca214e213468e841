#pragma once

#include <QString>

#include <functional>

#include "data/database.h"

namespace tovak::test {

// The test server started by tools/test; a test run without it fails at once.
ConnectionParams ServerParams(const QString& dbName = QStringLiteral("postgres"));
// Runs a statement as the server's superuser on the given database.
bool AdminExec(const QString& sql, const QString& dbName = QStringLiteral("postgres"));

// The first value of the statement's first row on the program's connection; invalid when
// there is none.
QVariant Scalar(const QString& sql, const QVariantList& values = {});

// A database of its own for a test, cloned from the template (schema and seed rows) or
// empty, opened as the program's shared connection and dropped afterwards.
class TestDatabase {
public:
    enum Kind { FromTemplate, Empty };
    explicit TestDatabase(Kind kind = FromTemplate);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    QString name() const { return m_name; }
    ConnectionParams params() const { return ServerParams(m_name); }
    // Opens the program's shared connection on this database.
    bool connect() const;
    // "127.0.0.1:port", as a server setting of the settings store.
    static QString serverSetting();

private:
    QString m_name;
};

// Another computer on the same database: a connection of its own, which can keep a
// transaction open while the program works.
class OtherComputer {
public:
    explicit OtherComputer(const TestDatabase& db);
    ~OtherComputer();
    OtherComputer(const OtherComputer&) = delete;
    OtherComputer& operator=(const OtherComputer&) = delete;
    bool exec(const QString& sql);

private:
    struct pg_conn* m_pg = nullptr;
};

// Runs the work on a thread of its own (the program's side of a race), then the steps here
// while it waits, and returns the work's result once it has ended.
bool RaceAgainst(const std::function<bool()>& work, const std::function<void()>& meanwhile);

}  // namespace tovak::test
