/*
 * Reads a report layout from a JSON file into a ReportLayout: the paper, its orientation and
 * margins, the font size, the header, summary and footer lines, the columns and the groups. A
 * missing file is refused with "Can't find template!!". An unreadable or malformed file fails with
 * its path and, for bad JSON, the line of the error. ReportFolder returns the folder the layouts
 * are read from, after copying in any built-in layout the folder lacks.
 */
#include "reportlayout.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "shared/paths.h"

namespace tovak {

namespace {

// Only the exact names "right" and "center" change the alignment. Anything else, empty included,
// stays left.
Qt::Alignment alignmentOf(const QString& name)
{
    if (name == QLatin1String("right"))
        return Qt::AlignRight;
    if (name == QLatin1String("center"))
        return Qt::AlignHCenter;
    return Qt::AlignLeft;
}

// Each entry is either a plain string, which becomes a left-aligned line with default style, or an
// object with text, align, bold and size. A missing size reads as 0, and a value that is not an
// array gives no lines.
QList<ReportLine> linesOf(const QJsonValue& value)
{
    QList<ReportLine> out;
    for (const QJsonValue& v : value.toArray()) {
        ReportLine line;
        if (v.isString()) {
            line.text = v.toString();
        } else {
            const QJsonObject o = v.toObject();
            line.text = o.value(QLatin1String("text")).toString();
            line.align = alignmentOf(o.value(QLatin1String("align")).toString());
            line.bold = o.value(QLatin1String("bold")).toBool();
            line.size = o.value(QLatin1String("size")).toDouble();
        }
        out.append(line);
    }
    return out;
}

// The line of a byte offset, for the author of a broken file.
int lineAt(const QByteArray& text, int offset)
{
    return static_cast<int>(text.left(offset).count('\n')) + 1;
}

}  // namespace

Outcome LoadReportLayout(const QString& path, ReportLayout* layout)
{
    QFile file(path);
    // A missing file is refused rather than failed, so the viewer shows it as a warning.
    if (!file.exists())
        return Outcome::refusedWith(QStringLiteral("Can't find template!!"));
    if (!file.open(QIODevice::ReadOnly))
        return Outcome::failed(QStringLiteral("%1: %2").arg(path, file.errorString()));
    const QByteArray text = file.readAll();
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        return Outcome::failed(QStringLiteral("%1, line %2: %3")
                                   .arg(path)
                                   .arg(lineAt(text, error.offset))
                                   .arg(error.errorString()));
    const QJsonObject root = doc.object();
    const QJsonArray columns = root.value(QLatin1String("columns")).toArray();
    // A root that is not an object reads as empty, so it fails here just like an empty or missing
    // columns list.
    if (!doc.isObject() || columns.isEmpty())
        return Outcome::failed(QStringLiteral("%1: a layout needs a list of columns.").arg(path));

    ReportLayout out;
    const QJsonObject page = root.value(QLatin1String("page")).toObject();
    // Sizes are matched case-sensitively. A4 is the default when none is given, HalfLetter maps to
    // Qt's Statement size, and any other name fails the load.
    const QString size = page.value(QLatin1String("size")).toString(QStringLiteral("A4"));
    if (size == QLatin1String("HalfLetter"))
        out.pageSize = QPageSize::Statement;  // 5.5 × 8.5 inches
    else if (size == QLatin1String("Letter"))
        out.pageSize = QPageSize::Letter;
    else if (size == QLatin1String("A4"))
        out.pageSize = QPageSize::A4;
    else
        return Outcome::failed(
            QStringLiteral("%1: the page size is HalfLetter, Letter or A4, not %2.").arg(path, size));
    if (page.value(QLatin1String("orientation")).toString() == QLatin1String("landscape"))
        out.orientation = QPageLayout::Landscape;
    const QJsonArray margins = page.value(QLatin1String("margins")).toArray();
    // Margins are taken only as exactly four numbers, in left, top, right, bottom order; otherwise
    // ReportLayout's own margins stay.
    if (margins.size() == 4)
        out.margins = QMarginsF(margins[0].toDouble(), margins[1].toDouble(), margins[2].toDouble(),
                                margins[3].toDouble());
    // The font size is 8 when not given.
    out.fontSize = root.value(QLatin1String("fontSize")).toDouble(8);
    out.header = linesOf(root.value(QLatin1String("header")));
    out.summary = linesOf(root.value(QLatin1String("summary")));
    out.footer = linesOf(root.value(QLatin1String("footer")));
    for (const QJsonValue& v : columns) {
        const QJsonObject o = v.toObject();
        ReportColumn c;
        c.field = o.value(QLatin1String("field")).toString();
        // A column without a heading is headed by its field name, and one without a width is 20
        // wide. A column without a field fails the whole load.
        c.heading = o.value(QLatin1String("heading")).toString(c.field);
        c.width = o.value(QLatin1String("width")).toDouble(20);
        c.align = alignmentOf(o.value(QLatin1String("align")).toString());
        c.format = o.value(QLatin1String("format")).toString();
        c.elide = o.value(QLatin1String("elide")).toBool();
        c.sum = o.value(QLatin1String("sum")).toBool();
        if (c.field.isEmpty())
            return Outcome::failed(QStringLiteral("%1: every column names its field.").arg(path));
        out.columns.append(c);
    }
    // Groups are taken in file order with their field, header and footer lines; their field is not
    // checked.
    for (const QJsonValue& v : root.value(QLatin1String("groups")).toArray()) {
        const QJsonObject o = v.toObject();
        out.groups.append({o.value(QLatin1String("field")).toString(),
                           linesOf(o.value(QLatin1String("header"))),
                           linesOf(o.value(QLatin1String("footer")))});
    }
    *layout = out;
    // *layout was written only just above, so any failure earlier leaves the caller's layout
    // unchanged.
    return Outcome::done();
}

QString ReportFolder()
{
    const QString folder = AppSubFolder(QStringLiteral("Report"));
    // The shipped layouts go in where the depot has none; a depot's own file stays.
    QDirIterator it(QStringLiteral(":/reports"));
    // Only the top level of the resource folder is walked.
    while (it.hasNext()) {
        it.next();
        const QString target = folder + QLatin1Char('/') + it.fileName();
        // A copy from the resources is read-only, so owner write permission is added. A failed
        // copy is skipped without notice.
        if (!QFile::exists(target) && QFile::copy(it.filePath(), target))
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner |
                                              QFile::ReadGroup | QFile::ReadOther);
    }
    return folder;
}

}  // namespace tovak
