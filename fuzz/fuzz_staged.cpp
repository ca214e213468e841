// A DOP or SRL file through every check of the import (checking only: no database).
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

#include "inventory/stagedimport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fuzz.csv"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    f.write(reinterpret_cast<const char*>(data) + 1, qint64(size - 1));
    f.close();
    const tovak::StagedKind kind = data[0] & 1 ? tovak::StagedKind::Srl : tovak::StagedKind::Dop;
    const tovak::StagedImport checked = tovak::ImportStagedFile(kind, path, true);
    if (!checked.outcome && !checked.outcome.refused)
        __builtin_trap();  // a file's fault is a refusal; only reading the file may fail
    return 0;
}
