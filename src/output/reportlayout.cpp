/*
 * Reads a report layout from a JSON file, checks it against what the print engine understands, and
 * installs the layouts that ship with the program into the Report folder. Reader walks the JSON
 * and records only the first mistake, with file and position, while still filling in defaults so
 * loading can continue. After all parts are read, checkLines tests every brace field in the texts,
 * and the column widths are measured against the page; the layout is handed out only when no
 * mistake was found. fieldsNeeded lists every data field a loaded layout reads, and
 * InstallShippedLayouts copies shipped files while leaving alone any copy a depot has changed.
 */
#include "reportlayout.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>

#include <cstdio>

#include "shared/paths.h"

namespace tovak {

namespace {

// The fields in braces of a line's text.
const QRegularExpression& placeholder()
{
    // Matches "{kind}" or "{kind:name}": "{sum:qty}" captures kind "sum" and name "qty"; "{page}"
    // captures kind "page" and an empty name.
    static const QRegularExpression p(QStringLiteral("\\{(\\w+)(?::(\\w+))?\\}"));
    return p;
}

// Reads one layout, collecting the first mistake with where it stands.
class Reader {
public:
    explicit Reader(const QString& path) : m_path(path) {}

    QString error() const { return m_error; }
    bool failed() const { return !m_error.isEmpty(); }

    void fail(const QString& where, const QString& what)
    {
        // Only the first mistake is kept, prefixed as "path: where: what"; later ones are dropped.
        if (m_error.isEmpty())
            m_error = QStringLiteral("%1: %2: %3").arg(m_path, where, what);
    }

    // Only the keys the engine knows.
    void keys(const QJsonObject& o, const QStringList& known, const QString& where)
    {
        // Each unknown key is reported together with the list of keys allowed at that place.
        for (auto it = o.begin(); it != o.end(); ++it)
            if (!known.contains(it.key()))
                fail(where, QStringLiteral("unknown key \"%1\" (known: %2)")
                                .arg(it.key(), known.join(QStringLiteral(", "))));
    }

    // One of the names, without regard to case.
    int choice(const QJsonValue& v, const QStringList& names, int fallback, const QString& where)
    {
        // A missing value takes the fallback silently; a value that is present must be a string
        // equal to one of the names.
        if (v.isUndefined())
            return fallback;
        for (int i = 0; i < names.size(); ++i)
            if (v.isString() && v.toString().compare(names[i], Qt::CaseInsensitive) == 0)
                return i;
        fail(where, QStringLiteral("%1 is not one of %2")
                        .arg(valueText(v), names.join(QStringLiteral(", "))));
        return fallback;
    }

    double number(const QJsonValue& v, double fallback, const QString& where, double min = 0)
    {
        if (v.isUndefined())
            return fallback;
        // The value must lie strictly above min, so with the default 0 a size or width of 0 is
        // refused and the fallback is used.
        if (!v.isDouble() || v.toDouble() <= min) {
            fail(where, QStringLiteral("%1 is not a number above %2").arg(valueText(v)).arg(min));
            return fallback;
        }
        return v.toDouble();
    }

    bool flag(const QJsonValue& v, const QString& where)
    {
        if (v.isUndefined())
            return false;
        // The value is still returned after a mistake, so the caller gets false for a non-bool.
        if (!v.isBool())
            fail(where, QStringLiteral("%1 is not true or false").arg(valueText(v)));
        return v.toBool();
    }

    QString text(const QJsonValue& v, const QString& where)
    {
        if (v.isUndefined())
            return {};
        if (!v.isString())
            fail(where, QStringLiteral("%1 is not a text").arg(valueText(v)));
        return v.toString();
    }

    Qt::Alignment align(const QJsonValue& v, const QString& where)
    {
        static const Qt::Alignment values[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
        // choice always returns a valid index or the fallback 0, so the array is never read out of
        // range.
        return values[choice(
            v, {QStringLiteral("left"), QStringLiteral("center"), QStringLiteral("right")}, 0,
            where)];
    }

    QList<ReportLine> lines(const QJsonValue& value, const QString& where)
    {
        QList<ReportLine> out;
        if (value.isUndefined())
            return out;
        // A value that is not an array is reported, and toArray then gives an empty list, so no
        // lines are read.
        if (!value.isArray())
            fail(where, QStringLiteral("a list of lines is expected"));
        int n = 0;
        for (const QJsonValue& v : value.toArray()) {
            const QString at = QStringLiteral("%1, line %2").arg(where).arg(++n);
            ReportLine line;
            // A plain string is a left-aligned line with that text and every other setting at its
            // default.
            if (v.isString()) {
                line.text = v.toString();
            } else if (v.isObject()) {
                const QJsonObject o = v.toObject();
                keys(o,
                     {QStringLiteral("text"), QStringLiteral("align"), QStringLiteral("bold"),
                      QStringLiteral("size"), QStringLiteral("cells")},
                     at);
                line.text = text(o.value(QLatin1String("text")), at);
                line.align = align(o.value(QLatin1String("align")), at);
                line.bold = flag(o.value(QLatin1String("bold")), at);
                // A missing size stays 0.
                line.size = number(o.value(QLatin1String("size")), 0, at);
                const QJsonValue cells = o.value(QLatin1String("cells"));
                if (!cells.isUndefined() && !cells.isObject())
                    fail(at, QStringLiteral("cells name columns with their texts"));
                // A non-object cells value is reported and then read as an empty object, so no
                // cells are added.
                const QJsonObject c = cells.toObject();
                for (auto it = c.begin(); it != c.end(); ++it)
                    line.cells.append({it.key(), text(it.value(), at)});
            } else {
                fail(at, QStringLiteral("a line is a text or an object"));
            }
            out.append(line);
        }
        return out;
    }

    static QString valueText(const QJsonValue& v)
    {
        if (v.isString())
            return QLatin1Char('"') + v.toString() + QLatin1Char('"');
        // The value is wrapped in a one-element array so any JSON type can be written: 3 becomes
        // "[3]", then the brackets are cut off to give "3".
        return QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact))
            .mid(1)
            .chopped(1);
    }

private:
    QString m_path;
    QString m_error;
};

// The line of a byte offset, for the author of a broken file.
int lineAt(const QByteArray& text, int offset)
{
    return static_cast<int>(text.left(offset).count('\n')) + 1;
}

bool isDateFormat(const QString& format)
{
    // Accepts only date and time letters with separators, and at least one of d, M or y:
    // "dd/MM/yyyy" passes, while "HH:mm" and "#,##0" do not.
    static const QRegularExpression date(
        QStringLiteral("^[dMyHhmsAap/.:\\- ]*[dMy][dMyHhmsAap/.:\\- ]*$"));
    return date.match(format).hasMatch();
}

// Every field in braces is one the engine knows; a sum names a summed column; a cell names
// a column.
void checkLines(Reader& r, const ReportLayout& layout, const QList<ReportLine>& list,
                const QString& where)
{
    static const QStringList kinds{
        QStringLiteral("field"),   QStringLiteral("sum"),   QStringLiteral("count"),
        QStringLiteral("page"),    QStringLiteral("pages"), QStringLiteral("printed"),
        QStringLiteral("company"), QStringLiteral("depot"), QStringLiteral("period")};
    auto check = [&](const QString& text) {
        auto it = placeholder().globalMatch(text);
        while (it.hasNext()) {
            const auto m = it.next();
            const QString kind = m.captured(1);
            const QString name = m.captured(2);
            // Unknown kinds are refused first; field and sum then require a name; only a sum's
            // name is checked against the columns.
            if (!kinds.contains(kind)) {
                r.fail(where, QStringLiteral("{%1} is not a field of the engine (known: %2)")
                                  .arg(kind, kinds.join(QStringLiteral(", "))));
            } else if ((kind == QLatin1String("field") || kind == QLatin1String("sum")) &&
                       name.isEmpty()) {
                r.fail(where, QStringLiteral("{%1} needs a name: {%1:NAME}").arg(kind));
            } else if (kind == QLatin1String("sum")) {
                // A sum must name a column that both shows the field and has sum set.
                const bool summed = std::any_of(
                    layout.columns.begin(), layout.columns.end(),
                    [&name](const ReportColumn& c) { return c.field == name && c.sum; });
                if (!summed)
                    r.fail(where, QStringLiteral("{sum:%1} sums a field that no column with "
                                                 "\"sum\": true shows")
                                      .arg(name));
            }
        }
    };
    for (const ReportLine& l : list) {
        check(l.text);
        for (const ReportCell& c : l.cells) {
            check(c.text);
            // A cell must name the field of a column, since it is placed under that column.
            if (std::none_of(layout.columns.begin(), layout.columns.end(),
                             [&c](const ReportColumn& col) { return col.field == c.field; }))
                r.fail(where, QStringLiteral("the cell %1 is not a column").arg(c.field));
        }
    }
}

}  // namespace

QPageLayout ReportLayout::pageLayout() const
{
    // Size, orientation and margins are all taken in millimetres.
    return QPageLayout(QPageSize(pageSize), orientation, margins, QPageLayout::Millimeter);
}

QSet<QString> ReportLayout::fieldsNeeded() const
{
    QSet<QString> need;
    auto fromLines = [&need](const QList<ReportLine>& list) {
        for (const ReportLine& l : list) {
            QStringList texts{l.text};
            for (const ReportCell& c : l.cells)
                texts << c.text;
            for (const QString& t : texts) {
                auto it = placeholder().globalMatch(t);
                while (it.hasNext()) {
                    const auto m = it.next();
                    // Only "field" placeholders name data fields; sums draw on column fields,
                    // which are added below.
                    if (m.captured(1) == QLatin1String("field"))
                        need.insert(m.captured(2));
                }
            }
        }
    };
    fromLines(header);
    fromLines(summary);
    fromLines(footer);
    for (const ReportColumn& c : columns) {
        need.insert(c.field);
        if (!c.minus.isEmpty())
            need.insert(c.minus);
        // The pack format also reads the two carton fields of the product.
        if (c.format == QLatin1String("pack")) {
            need.insert(QStringLiteral("prd_ctn1"));
            need.insert(QStringLiteral("prd_ctn2"));
        }
    }
    for (const ReportGroup& g : groups) {
        need.insert(g.field);
        fromLines(g.header);
        fromLines(g.footer);
    }
    return need;
}

Outcome LoadReportLayout(const QString& path, ReportLayout* layout)
{
    QFile file(path);
    if (!file.exists())
        return Outcome::refusedWith(QStringLiteral("Can't find template!!"));
    if (!file.open(QIODevice::ReadOnly))
        return Outcome::failed(QStringLiteral("%1: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    // JSON syntax errors report the line of the error's byte offset.
    if (error.error != QJsonParseError::NoError)
        return Outcome::failed(QStringLiteral("%1, line %2: %3")
                                   .arg(path)
                                   .arg(lineAt(bytes, error.offset))
                                   .arg(error.errorString()));
    // object() is read before the isObject check; a document that is not an object gives an empty
    // root and no columns, so the check below refuses it.
    const QJsonObject root = doc.object();
    const QJsonArray columns = root.value(QLatin1String("columns")).toArray();
    if (!doc.isObject() || columns.isEmpty())
        return Outcome::failed(QStringLiteral("%1: a layout needs a list of columns.").arg(path));

    Reader r(path);
    r.keys(root,
           {QStringLiteral("page"), QStringLiteral("fontSize"), QStringLiteral("logo"),
            QStringLiteral("header"), QStringLiteral("columns"), QStringLiteral("groups"),
            QStringLiteral("summary"), QStringLiteral("footer")},
           QStringLiteral("the layout"));
    ReportLayout out;
    const QJsonObject page = root.value(QLatin1String("page")).toObject();
    const QString pageAt = QStringLiteral("page");
    r.keys(page, {QStringLiteral("size"), QStringLiteral("orientation"), QStringLiteral("margins")},
           pageAt);
    // The names map by position: HalfLetter is Statement, Letter is Letter and A4 is A4, and the
    // fallback index 2 makes A4 the default.
    static const QPageSize::PageSizeId sizes[] = {QPageSize::Statement, QPageSize::Letter,
                                                  QPageSize::A4};
    // "HalfLetter" is 5.5 × 8.5 inches.
    out.pageSize = sizes[r.choice(
        page.value(QLatin1String("size")),
        {QStringLiteral("HalfLetter"), QStringLiteral("Letter"), QStringLiteral("A4")}, 2,
        QStringLiteral("page size"))];
    // Only "landscape", index 1, turns the page; a missing or wrong value gives portrait.
    out.orientation = r.choice(page.value(QLatin1String("orientation")),
                               {QStringLiteral("portrait"), QStringLiteral("landscape")}, 0,
                               QStringLiteral("page orientation")) == 1
                          ? QPageLayout::Landscape
                          : QPageLayout::Portrait;
    const QJsonValue margins = page.value(QLatin1String("margins"));
    if (!margins.isUndefined()) {
        const QJsonArray m = margins.toArray();
        // Exactly four numbers, none below zero, are needed; zero margins are allowed here, unlike
        // fontSize or width.
        if (m.size() != 4 || std::any_of(m.begin(), m.end(), [](const QJsonValue& v) {
                return !v.isDouble() || v.toDouble() < 0;
            }))
            r.fail(QStringLiteral("page margins"),
                   QStringLiteral("four millimetres are expected: [left, top, right, bottom]"));
        else
            out.margins =
                QMarginsF(m[0].toDouble(), m[1].toDouble(), m[2].toDouble(), m[3].toDouble());
    }
    // The font size defaults to 8 and the logo height to 12.
    out.fontSize = r.number(root.value(QLatin1String("fontSize")), 8, QStringLiteral("fontSize"));
    const QJsonValue logo = root.value(QLatin1String("logo"));
    if (!logo.isUndefined()) {
        const QJsonObject o = logo.toObject();
        r.keys(o, {QStringLiteral("file"), QStringLiteral("height")}, QStringLiteral("logo"));
        const QString name = r.text(o.value(QLatin1String("file")), QStringLiteral("logo"));
        out.logoHeight = r.number(o.value(QLatin1String("height")), 12, QStringLiteral("logo"));
        // The picture lies beside the layout, in the Report folder.
        const QString picture = QFileInfo(path).dir().filePath(name);
        // An empty file name and a picture that will not load are the same mistake.
        if (name.isEmpty() || !out.logo.load(picture))
            r.fail(QStringLiteral("logo"),
                   QStringLiteral("the picture %1 cannot be read").arg(picture));
    }
    // Header, summary and footer are read before the columns, but their brace fields are only
    // checked after the columns and groups exist.
    out.header = r.lines(root.value(QLatin1String("header")), QStringLiteral("header"));
    out.summary = r.lines(root.value(QLatin1String("summary")), QStringLiteral("summary"));
    out.footer = r.lines(root.value(QLatin1String("footer")), QStringLiteral("footer"));
    int n = 0;
    for (const QJsonValue& v : columns) {
        const QJsonObject o = v.toObject();
        ReportColumn c;
        c.field = o.value(QLatin1String("field")).toString();
        const QString at = QStringLiteral("column %1 (%2)").arg(++n).arg(c.field);
        r.keys(o,
               {QStringLiteral("field"), QStringLiteral("heading"), QStringLiteral("width"),
                QStringLiteral("align"), QStringLiteral("format"), QStringLiteral("elide"),
                QStringLiteral("sum"), QStringLiteral("absolute"), QStringLiteral("minus"),
                QStringLiteral("labels")},
               at);
        // Without a heading the column's field name is its heading.
        c.heading = o.contains(QLatin1String("heading"))
                        ? r.text(o.value(QLatin1String("heading")), at)
                        : c.field;
        // The default width is 20 millimetres.
        c.width = r.number(o.value(QLatin1String("width")), 20, at);
        c.align = r.align(o.value(QLatin1String("align")), at);
        c.format = r.text(o.value(QLatin1String("format")), at);
        c.elide = r.flag(o.value(QLatin1String("elide")), at);
        c.sum = r.flag(o.value(QLatin1String("sum")), at);
        c.absolute = r.flag(o.value(QLatin1String("absolute")), at);
        c.minus = r.text(o.value(QLatin1String("minus")), at);
        const QJsonObject labels = o.value(QLatin1String("labels")).toObject();
        for (auto it = labels.begin(); it != labels.end(); ++it)
            c.labels.append({it.key(), r.text(it.value(), at)});
        if (c.field.isEmpty())
            r.fail(at, QStringLiteral("every column names its field"));
        static const QStringList numbers{QStringLiteral("#,##0"), QStringLiteral("#,##0.00"),
                                         QStringLiteral("pack")};
        // An empty format is allowed; otherwise it must be one of the three number formats or a
        // date format.
        if (!c.format.isEmpty() && !numbers.contains(c.format) && !isDateFormat(c.format))
            r.fail(at, QStringLiteral("the format \"%1\" is not #,##0, #,##0.00, pack or a date "
                                      "format such as dd/MM/yyyy")
                           .arg(c.format));
        out.columns.append(c);
    }
    n = 0;
    for (const QJsonValue& v : root.value(QLatin1String("groups")).toArray()) {
        const QJsonObject o = v.toObject();
        const QString at = QStringLiteral("group %1").arg(++n);
        r.keys(o,
               {QStringLiteral("field"), QStringLiteral("header"), QStringLiteral("footer"),
                QStringLiteral("newPage"), QStringLiteral("repeatHeader")},
               at);
        ReportGroup g;
        g.field = r.text(o.value(QLatin1String("field")), at);
        if (g.field.isEmpty())
            r.fail(at, QStringLiteral("a group names its field"));
        g.header = r.lines(o.value(QLatin1String("header")), at + QStringLiteral(" header"));
        g.footer = r.lines(o.value(QLatin1String("footer")), at + QStringLiteral(" footer"));
        g.newPage = r.flag(o.value(QLatin1String("newPage")), at);
        g.repeatHeader = r.flag(o.value(QLatin1String("repeatHeader")), at);
        out.groups.append(g);
    }
    // Checking runs on the finished layout, so sums and cells are matched against all columns.
    checkLines(r, out, out.header, QStringLiteral("header"));
    checkLines(r, out, out.summary, QStringLiteral("summary"));
    checkLines(r, out, out.footer, QStringLiteral("footer"));
    for (const ReportGroup& g : out.groups) {
        checkLines(r, out, g.header, QStringLiteral("group %1 header").arg(g.field));
        checkLines(r, out, g.footer, QStringLiteral("group %1 footer").arg(g.field));
    }
    // Columns that do not fit the paper would fall off its edge.
    double width = 0;
    for (const ReportColumn& c : out.columns)
        width += c.width;
    // The printable width is the page width minus left and right margins; 0.01 mm is allowed over
    // it for rounding.
    const double printable = out.pageLayout().paintRect(QPageLayout::Millimeter).width();
    if (width > printable + 0.01)
        r.fail(QStringLiteral("columns"),
               QStringLiteral("the columns are %1 mm wide; the printable width of the page is "
                              "%2 mm")
                   .arg(width, 0, 'f', 1)
                   .arg(printable, 0, 'f', 1));
    // A layout with any mistake is not written to the caller; *layout keeps its old value.
    if (r.failed())
        return Outcome::failed(r.error());
    *layout = out;
    return Outcome::done();
}

namespace {

QByteArray hashOf(const QString& path)
{
    QFile f(path);
    // An unreadable file gives an empty hash.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    // The hash is kept as hexadecimal text, the form stored in the record file.
    return h.result().toHex();
}

}  // namespace

void InstallShippedLayouts(const QString& shippedFolder, const QString& folder)
{
    // ".shipped": one line per layout this program put in, its name and content's hash.
    const QString record = folder + QStringLiteral("/.shipped");
    QHash<QString, QByteArray> shipped;
    QFile in(record);
    if (in.open(QIODevice::ReadOnly))
        while (!in.atEnd()) {
            // Lines without exactly one space between name and hash are skipped.
            const QList<QByteArray> parts = in.readLine().trimmed().split(' ');
            if (parts.size() == 2)
                shipped.insert(QString::fromUtf8(parts[0]), parts[1]);
        }
    in.close();
    bool changed = false;
    // Each shipped file is considered against the copy of the same name in the target folder.
    QDirIterator it(shippedFolder);
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        const QString target = folder + QLatin1Char('/') + name;
        const QByteArray ours = hashOf(it.filePath());
        if (QFile::exists(target)) {
            // Only a copy still as shipped is ours to renew; anything else is the depot's.
            const QByteArray theirs = hashOf(target);
            // An existing copy is left when it already equals the shipped file, or when it differs
            // from the hash recorded at the last install, that is when it was edited; a copy with
            // no record differs from the empty recorded value and is also left alone.
            if (theirs == ours || theirs != shipped.value(name))
                continue;
        }
        // Written beside and renamed over, so the folder never holds half a layout.
        const QString fresh = target + QStringLiteral(".new");
        QFile::remove(fresh);
        // A failed copy skips this layout and keeps the old one.
        if (!QFile::copy(it.filePath(), fresh))
            continue;
        // The new file is made writable by its owner and readable by everyone, whatever
        // permissions the shipped file had.
        QFile::setPermissions(
            fresh, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        if (std::rename(QFile::encodeName(fresh).constData(),
                        QFile::encodeName(target).constData()) != 0) {
            // When the rename fails the new file is removed, the old layout stays, and the record
            // is not updated for it.
            QFile::remove(fresh);
            continue;
        }
        // The record now holds the hash of what was installed, so the next run can tell whether it
        // was edited.
        shipped.insert(name, ours);
        changed = true;
    }
    // The record file is written only when a layout was installed.
    if (!changed)
        return;
    QSaveFile out(record);
    if (!out.open(QIODevice::WriteOnly))
        return;
    for (auto i = shipped.cbegin(); i != shipped.cend(); ++i)
        out.write(i.key().toUtf8() + ' ' + i.value() + '\n');
    // QSaveFile replaces the record only at commit, so a failed write leaves the previous record.
    out.commit();
}

QString ReportFolder()
{
    const QString folder = AppSubFolder(QStringLiteral("Report"));
    // Every call installs any newly shipped layouts before the folder is handed out.
    InstallShippedLayouts(QStringLiteral(":/reports"), folder);
    return folder;
}

}  // namespace tovak
