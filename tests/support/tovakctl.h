#pragma once

#include <QProcessEnvironment>
#include <QStringList>

#include "data/database.h"

namespace tovak::test {

struct CtlRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs tovakctl with the input on its standard input, in this process's environment unless
// another is given.
CtlRun RunTovakctl(const QStringList& args, const QByteArray& input = {},
                   const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());
// --host, --port, --dbname and --user of the database.
QStringList ConnectionArgs(const ConnectionParams& p);

}  // namespace tovak::test
