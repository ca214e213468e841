/*
 * Readers for test results: a file's raw bytes, and a PDF's text as the external pdftotext tool
 * extracts it.
 */
#include "readers.h"

#include <QFile>
#include <QProcess>

namespace tovak::test {

QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString PdfText(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace tovak::test
