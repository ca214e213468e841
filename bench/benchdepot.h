#pragma once

#include <cstdio>

#include "data/database.h"
#include "data/schema.h"

// The shared connection from libpq's environment (PGHOST, PGPORT, PGUSER, PGDATABASE).
inline bool ConnectFromEnvironment()
{
    QString error;
    if (tovak::OpenConnection({}, &error))
        return true;
    std::fprintf(stderr, "cannot connect: %s\n", qPrintable(error));
    return false;
}

// The TOVAK schema in the benchmark's database, set up on first use.
inline bool EnsureSchema()
{
    tovak::SchemaStatus status;
    if (tovak::ReadSchemaStatus(&status))
        return true;
    tovak::InitOptions o;
    o.adminCode = QStringLiteral("BENCH");
    o.adminName = QStringLiteral("Bench");
    o.adminPassword = QStringLiteral("bench");
    o.today = QDate::currentDate();
    if (const tovak::Outcome r = tovak::InitDatabase(o); !r) {
        std::fprintf(stderr, "cannot set up: %s\n", qPrintable(r.message));
        return false;
    }
    return true;
}
