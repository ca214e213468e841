// An Access file read as the reader process reads it. libmdb's own crashes show here; the
// program keeps them in the tovak-jetread process.
#include <QByteArray>

#include <cstddef>
#include <cstdint>

#include "jet/jetlibmdb.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    tovak::ReadJetTableWithLibmdb({}, bytes, QStringLiteral("fuzz.mdb"), QStringLiteral("Mutation"),
                                  {QStringLiteral("wh_code"), QStringLiteral("qty_e")});
    return 0;
}
