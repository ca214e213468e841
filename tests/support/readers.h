#pragma once

#include <QByteArray>
#include <QString>

namespace tovak::test {

// A file's bytes as they are on disk; empty when it cannot be read.
QByteArray contentOf(const QString& path);

// What an independent reader finds in a PDF we wrote: its text as pdftotext lays it out.
QString PdfText(const QString& path);

}  // namespace tovak::test
