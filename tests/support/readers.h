#pragma once

#include <QString>

namespace tovak::test {

// What an independent reader finds in a PDF we wrote: its text as pdftotext lays it out.
QString PdfText(const QString& path);

}  // namespace tovak::test
