// A report layout file: loaded or refused.
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

#include "reports/reportlayout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One static directory serves every run. The input goes to a file because LoadReportLayout
    // reads from a path.
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fuzz.rpt"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    f.write(reinterpret_cast<const char*>(data), qint64(size));
    f.close();
    tovak::ReportLayout layout;
    // The result is ignored; only crashes count.
    tovak::LoadReportLayout(path, &layout);
    return 0;
}
