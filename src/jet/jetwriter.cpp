#include "jetwriter.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace tovak {

namespace {

constexpr int kPage = 4096;
constexpr int kUsagePage = 1;    // the rows of every table's page maps
constexpr int kCatalogPage = 2;  // the catalog's definition, where readers look for it first
// A page map's bitmap kept in its row up to this size; a larger table gets map pages of its own.
constexpr int kInlineMapBytes = 256;
constexpr int kPagesPerMapPage = (kPage - 4) * 8;
constexpr size_t kMaxColumns = 255;

// Column types beyond those of the tables we export, for the system tables.
constexpr unsigned char kBoolean = 0x01;
constexpr unsigned char kByte = 0x02;
constexpr unsigned char kInteger = 0x03;
constexpr unsigned char kLong = static_cast<unsigned char>(JetType::Long);
constexpr unsigned char kDouble = static_cast<unsigned char>(JetType::Double);
constexpr unsigned char kDateTime = static_cast<unsigned char>(JetType::DateTime);
constexpr unsigned char kBinary = 0x09;
constexpr unsigned char kText = static_cast<unsigned char>(JetType::Text);
constexpr unsigned char kOle = 0x0B;
constexpr unsigned char kMemo = 0x0C;
constexpr unsigned char kDecimal = static_cast<unsigned char>(JetType::Decimal);

using Page = std::array<unsigned char, kPage>;

void put16(unsigned char* at, unsigned v)
{
    at[0] = static_cast<unsigned char>(v & 0xFF);
    at[1] = static_cast<unsigned char>((v >> 8) & 0xFF);
}

void put32(unsigned char* at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
}

void putDouble(unsigned char* at, double v)
{
    quint64 bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 8; ++i)
        at[i] = static_cast<unsigned char>((bits >> (8 * i)) & 0xFF);
}

// The header of the first page is masked with RC4 under a key every Jet file shares.
void rc4(unsigned char* data, int length)
{
    const unsigned char key[4] = {0xC7, 0xDA, 0x39, 0x6B};
    unsigned char s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = static_cast<unsigned char>(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + key[i % 4]) & 0xFF;
        std::swap(s[i], s[j]);
    }
    for (int n = 0, i = 0, j = 0; n < length; ++n) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        data[n] ^= s[(s[i] + s[j]) & 0xFF];
    }
}

struct ColumnDef {
    QString name;
    unsigned char type = kText;
    int length = 0;  // characters of a text or bytes of a binary column
    int precision = 0, scale = 0;
};

// A column as the definition page and the rows lay it out.
struct Layout {
    ColumnDef def;
    int length = 0;  // bytes: the fixed size, or the most a text takes
    bool fixed = false;
    int fixedOffset = 0;  // within the fixed part
    int varIndex = 0;     // among the variable columns
};

// Bytes in the row's fixed part, or -1 for a column of the variable part. A yes/no column
// lives in the null mask alone.
int fixedSize(unsigned char type)
{
    switch (type) {
    case kBoolean:
        return 0;
    case kByte:
        return 1;
    case kInteger:
        return 2;
    case kLong:
        return 4;
    case kDouble:
    case kDateTime:
        return 8;
    case kDecimal:
        return 17;
    default:
        return -1;
    }
}

struct TableLayout {
    QString name;
    bool system = false;
    std::vector<Layout> columns;
    int fixedBytes = 0;
    int varCount = 0;
    std::vector<QByteArray> rows;  // encoded
    int tdefPage = 0;
    std::vector<int> dataPages;
    int usedRow = 0, freeRow = 0;  // rows of the usage page
};

TableLayout layoutOf(const QString& name, const std::vector<ColumnDef>& columns,
                     bool system = false)
{
    TableLayout t;
    t.name = name;
    t.system = system;
    for (const ColumnDef& def : columns) {
        Layout c;
        c.def = def;
        const int size = fixedSize(def.type);
        c.fixed = size >= 0;
        if (c.fixed) {
            c.length = size;
            c.fixedOffset = t.fixedBytes;
            t.fixedBytes += size;
        } else {
            c.length = def.type == kText ? def.length * 2 : def.length;
            c.varIndex = t.varCount++;
        }
        t.columns.push_back(c);
    }
    return t;
}

// Days since 30 December 1899, the time as the fraction of a day.
double jetDate(const QVariant& v)
{
    static const QDate epoch(1899, 12, 30);
    if (v.metaType().id() == QMetaType::QDate)
        return double(epoch.daysTo(v.toDate()));
    const QDateTime when = v.toDateTime();
    return double(epoch.daysTo(when.date())) + when.time().msecsSinceStartOfDay() / 86400000.0;
}

// The digits of a number exactly as written: a double by its shortest text that reads back
// as the same double, whole numbers and text as they are. False when it is no number.
bool decimalDigits(const QVariant& v, bool* negative, QString* whole, QString* fraction)
{
    QString text;
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (!std::isfinite(d))
            return false;
        text = QString::number(d, 'f', QLocale::FloatingPointShortest);
        break;
    }
    default:
        text = v.toString().trimmed();
    }
    *negative = text.startsWith(u'-');
    if (*negative || text.startsWith(u'+'))
        text.remove(0, 1);
    const qsizetype point = text.indexOf(u'.');
    *whole = point < 0 ? text : text.left(point);
    *fraction = point < 0 ? QString() : text.mid(point + 1);
    const auto digitsOnly = [](const QString& s) {
        return std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    return !(whole->isEmpty() && fraction->isEmpty()) && digitsOnly(*whole) &&
           digitsOnly(*fraction);
}

// A decimal: a sign byte, then the scaled whole number as four 32-bit words, the most
// significant first, each least significant byte first. Taken digit by digit, so every
// number of up to 18 digits is kept exactly; refused when it would have to be rounded or
// has more digits than the column.
Outcome putDecimal(unsigned char* at, const QVariant& v, const ColumnDef& def)
{
    bool negative = false;
    QString whole, fraction;
    if (!decimalDigits(v, &negative, &whole, &fraction))
        return Outcome::refusedWith(
            QStringLiteral("takes numbers only: %1.").arg(v.toString().left(40)));
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    if (fraction.size() > def.scale)
        return Outcome::refusedWith(QStringLiteral("takes at most %1 digits after the point: %2.")
                                        .arg(def.scale)
                                        .arg(v.toString().left(40)));
    QString digits = whole + fraction.leftJustified(def.scale, u'0');
    while (digits.size() > 1 && digits.startsWith(u'0'))
        digits.remove(0, 1);
    if (digits.size() > def.precision)
        return Outcome::refusedWith(
            QStringLiteral("takes numbers of at most %1 digits.").arg(def.precision));
    const quint64 magnitude = digits.toULongLong();  // at most 18 digits: below 2^63
    at[0] = negative && magnitude != 0 ? 0x80 : 0x00;
    std::memset(at + 1, 0, 16);
    put32(at + 9, quint32(magnitude >> 32));
    put32(at + 13, quint32(magnitude & 0xFFFFFFFFu));
    return Outcome::done();
}

// One row: the column count, the fixed part, the variable part, its end and offsets (last
// first), their count and the mask of columns that are not null.
Outcome encodeRow(const TableLayout& t, const QVariantList& values, QByteArray* out)
{
    const int n = int(t.columns.size());
    if (values.size() != n)
        return Outcome::refusedWith(QStringLiteral("A row of %1 has %2 values for %3 columns.")
                                        .arg(t.name)
                                        .arg(values.size())
                                        .arg(n));
    const int varBase = 2 + t.fixedBytes;
    QByteArray& row = *out;
    row.clear();
    row.resize(varBase, '\0');
    put16(reinterpret_cast<unsigned char*>(row.data()), unsigned(n));
    QVarLengthArray<int, 32> varStart(t.varCount);
    QVarLengthArray<unsigned char, 8> mask((n + 7) / 8);
    std::fill(mask.begin(), mask.end(), 0);
    for (int i = 0; i < n; ++i) {
        const Layout& c = t.columns[size_t(i)];
        const QString& name = c.def.name;
        const QVariant& v = values[i];
        if (!c.fixed)
            varStart[c.varIndex] = int(row.size());
        if (v.isNull())
            continue;
        mask[i / 8] = static_cast<unsigned char>(mask[i / 8] | (1 << (i % 8)));
        auto* at = reinterpret_cast<unsigned char*>(row.data()) + 2 + c.fixedOffset;
        switch (c.def.type) {
        case kInteger:
            put16(at, unsigned(v.toInt()) & 0xFFFF);
            break;
        case kLong: {
            bool ok = false;
            const qlonglong whole = v.toLongLong(&ok);
            if (!ok || whole < INT32_MIN || whole > INT32_MAX)
                return Outcome::refusedWith(
                    QStringLiteral("%1 of %2 takes whole numbers up to 2147483647.")
                        .arg(name, t.name));
            put32(at, quint32(qint32(whole)));
            break;
        }
        case kDouble: {
            const double d = v.toDouble();
            if (!std::isfinite(d))
                return Outcome::refusedWith(
                    QStringLiteral("%1 of %2 takes finite numbers only.").arg(name, t.name));
            putDouble(at, d);
            break;
        }
        case kDateTime:
            putDouble(at, jetDate(v));
            break;
        case kDecimal:
            if (const Outcome o = putDecimal(at, v, c.def); !o)
                return Outcome::refusedWith(
                    QStringLiteral("%1 of %2 %3").arg(name, t.name, o.message));
            break;
        case kText: {
            // Uncompressed UCS-2, as every reader takes it.
            const QString text = v.toString();
            if (text.size() * 2 > c.length)
                return Outcome::refusedWith(
                    QStringLiteral("%1 of %2 takes at most %3 characters: \"%4\".")
                        .arg(name, t.name)
                        .arg(c.length / 2)
                        .arg(text));
            const qsizetype from = row.size();
            row.resize(from + text.size() * 2);
            auto* to = reinterpret_cast<unsigned char*>(row.data()) + from;
            for (QChar ch : text) {
                put16(to, ch.unicode());
                to += 2;
            }
            break;
        }
        default:
            return Outcome::refusedWith(
                QStringLiteral("%1 of %2 holds nothing yet.").arg(name, t.name));
        }
    }
    if (t.varCount > 0) {
        const qsizetype from = row.size();
        row.resize(from + 2 * (t.varCount + 2));
        auto* p = reinterpret_cast<unsigned char*>(row.data()) + from;
        put16(p, unsigned(from));  // the end of the variable part
        for (int j = t.varCount - 1, k = 1; j >= 0; --j, ++k)
            put16(p + 2 * k, unsigned(varStart[j]));
        put16(p + 2 * (t.varCount + 1), unsigned(t.varCount));
    }
    row.append(reinterpret_cast<const char*>(mask.data()), mask.size());
    if (row.size() > kPage - 16)
        return Outcome::refusedWith(
            QStringLiteral("A row of %1 is longer than a page.").arg(t.name));
    return Outcome::done();
}

// A page of rows, the first one at the page's end.
Page dataPage(int tdefPage, const std::vector<QByteArray>& rows)
{
    Page p{};
    p[0] = 0x01;
    p[1] = 0x01;
    put32(&p[4], quint32(tdefPage));
    put16(&p[12], unsigned(rows.size()));
    int end = kPage;
    for (size_t i = 0; i < rows.size(); ++i) {
        const int start = end - int(rows[i].size());
        std::memcpy(&p[size_t(start)], rows[i].constData(), size_t(rows[i].size()));
        put16(&p[14 + 2 * i], unsigned(start));
        end = start;
    }
    put16(&p[2], unsigned(end - (14 + 2 * int(rows.size()))));
    return p;
}

// The bytes of a table's definition: its head, 25 a column, each name in UCS-2 after its
// length, and the end mark. It must fit its one page.
int definitionBytes(const TableLayout& t)
{
    int bytes = 63 + 2;
    for (const Layout& c : t.columns)
        bytes += 25 + 2 + int(c.def.name.size()) * 2;
    return bytes;
}

Page definitionPage(const TableLayout& t)
{
    Page p{};
    p[0] = 0x02;
    p[1] = 0x01;
    put32(&p[16], quint32(t.rows.size()));
    p[40] = t.system ? 0x53 : 0x4E;
    const unsigned n = unsigned(t.columns.size());
    put16(&p[41], n);
    put16(&p[43], unsigned(t.varCount));
    put16(&p[45], n);
    put32(&p[55], quint32((kUsagePage << 8) | t.usedRow));
    put32(&p[59], quint32((kUsagePage << 8) | t.freeRow));
    size_t at = 63;
    for (unsigned i = 0; i < n; ++i) {
        const Layout& c = t.columns[i];
        p[at] = c.def.type;
        put16(&p[at + 5], i);
        put16(&p[at + 7], c.fixed ? 0 : unsigned(c.varIndex));
        put16(&p[at + 9], i);
        if (c.def.type == kText || c.def.type == kMemo) {
            put16(&p[at + 11], 0x409);  // general sort order
            put16(&p[at + 13], 0x0100);
        } else if (c.def.type == kDecimal) {
            p[at + 11] = static_cast<unsigned char>(c.def.precision);
            p[at + 12] = static_cast<unsigned char>(c.def.scale);
        }
        p[at + 15] = (c.fixed ? 0x01 : 0x00) | 0x02;
        put16(&p[at + 21], c.fixed ? unsigned(c.fixedOffset) : 0);
        put16(&p[at + 23], unsigned(c.length));
        at += 25;
    }
    for (const Layout& c : t.columns) {
        put16(&p[at], unsigned(c.def.name.size() * 2));
        at += 2;
        for (QChar ch : c.def.name) {
            put16(&p[at], ch.unicode());
            at += 2;
        }
    }
    put16(&p[at], 0xFFFF);  // no column has pages of its own
    at += 2;
    put32(&p[8], quint32(at - 8));
    put16(&p[2], unsigned(kPage - int(at) - 8));
    return p;
}

// The map of the pages a table owns. A small table's bitmap starts at its first page and
// stays in the row (type 0); a large one lists map pages that each hold the bits of
// 32,736 pages (type 1), so a file is not limited to what one row can map.
QByteArray usageMap(const std::vector<int>& pages, int* next,
                    std::vector<std::pair<int, Page>>* mapPages)
{
    const int first = pages.empty() ? 0 : pages.front();
    const int last = pages.empty() ? -1 : pages.back();
    const int inlineBytes = (last - first + 8) / 8;
    if (inlineBytes <= kInlineMapBytes) {
        QByteArray map(5 + inlineBytes, '\0');
        map[0] = 0x00;
        put32(reinterpret_cast<unsigned char*>(map.data()) + 1, quint32(first));
        for (int page : pages)
            map[5 + (page - first) / 8] =
                char(map[5 + (page - first) / 8] | (1 << ((page - first) % 8)));
        return map;
    }
    const int count = last / kPagesPerMapPage + 1;
    QByteArray map(1 + 4 * count, '\0');
    map[0] = 0x01;
    int slot = -1;
    for (int page : pages) {
        if (page / kPagesPerMapPage != slot) {
            slot = page / kPagesPerMapPage;
            Page bits{};
            bits[0] = 0x05;
            bits[1] = 0x01;
            mapPages->push_back({*next, bits});
            put32(reinterpret_cast<unsigned char*>(map.data()) + 1 + 4 * slot, quint32((*next)++));
        }
        const int bit = page % kPagesPerMapPage;
        Page& bits = mapPages->back().second;
        bits[size_t(4 + bit / 8)] =
            static_cast<unsigned char>(bits[size_t(4 + bit / 8)] | (1 << (bit % 8)));
    }
    return map;
}

Page headerPage()
{
    Page p{};
    const unsigned char start[] = {0x00, 0x01, 0x00, 0x00, 'S',  't',  'a',  'n',
                                   'd',  'a',  'r',  'd',  ' ',  'J',  'e',  't',
                                   ' ',  'D',  'B',  0x00, 0x01, 0x00, 0x00, 0x00};
    std::memcpy(p.data(), start, sizeof start);
    // The masked part: code page 1252 and the general sort order, no key, no password,
    // created now. Its first bytes are those every Access 2000 file starts with.
    unsigned char plain[128] = {};
    const unsigned char access[8] = {0xB5, 0x6E, 0x03, 0x62, 0x60, 0x09, 0xC2, 0x55};
    unsigned char stream[8] = {};
    rc4(stream, 8);  // the key stream itself
    for (int i = 0; i < 8; ++i)
        plain[i] = access[i] ^ stream[i];
    put16(plain + (0x3C - 0x18), 1252);
    put16(plain + (0x6E - 0x18), 0x409);
    putDouble(plain + (0x72 - 0x18), jetDate(QDateTime::currentDateTime()));
    rc4(plain, 128);
    std::memcpy(&p[0x18], plain, 128);
    return p;
}

// The system tables as a new Access database holds them, empty but for the catalog.
std::vector<TableLayout> systemTables()
{
    std::vector<TableLayout> tables;
    tables.push_back(layoutOf(QStringLiteral("MSysObjects"),
                              {{QStringLiteral("Connect"), kMemo},
                               {QStringLiteral("Database"), kMemo},
                               {QStringLiteral("DateCreate"), kDateTime},
                               {QStringLiteral("DateUpdate"), kDateTime},
                               {QStringLiteral("Flags"), kLong},
                               {QStringLiteral("ForeignName"), kText, 255},
                               {QStringLiteral("Id"), kLong},
                               {QStringLiteral("Lv"), kOle},
                               {QStringLiteral("LvExtra"), kOle},
                               {QStringLiteral("LvModule"), kOle},
                               {QStringLiteral("LvProp"), kOle},
                               {QStringLiteral("Name"), kText, 255},
                               {QStringLiteral("Owner"), kBinary, 255},
                               {QStringLiteral("ParentId"), kLong},
                               {QStringLiteral("RmtInfoLong"), kOle},
                               {QStringLiteral("RmtInfoShort"), kBinary, 255},
                               {QStringLiteral("Type"), kInteger}},
                              true));
    tables.push_back(layoutOf(QStringLiteral("MSysACEs"),
                              {{QStringLiteral("ACM"), kLong},
                               {QStringLiteral("FInheritable"), kBoolean},
                               {QStringLiteral("ObjectId"), kLong},
                               {QStringLiteral("SID"), kBinary, 255}},
                              true));
    tables.push_back(layoutOf(QStringLiteral("MSysQueries"),
                              {{QStringLiteral("Attribute"), kByte},
                               {QStringLiteral("Expression"), kMemo},
                               {QStringLiteral("Flag"), kInteger},
                               {QStringLiteral("LvExtra"), kOle},
                               {QStringLiteral("Name1"), kText, 255},
                               {QStringLiteral("Name2"), kText, 255},
                               {QStringLiteral("ObjectId"), kLong},
                               {QStringLiteral("Order"), kBinary, 255}},
                              true));
    tables.push_back(layoutOf(QStringLiteral("MSysRelationships"),
                              {{QStringLiteral("ccolumn"), kLong},
                               {QStringLiteral("grbit"), kLong},
                               {QStringLiteral("icolumn"), kLong},
                               {QStringLiteral("szColumn"), kText, 255},
                               {QStringLiteral("szObject"), kText, 255},
                               {QStringLiteral("szReferencedColumn"), kText, 255},
                               {QStringLiteral("szReferencedObject"), kText, 255},
                               {QStringLiteral("szRelationship"), kText, 255}},
                              true));
    return tables;
}

}  // namespace

Outcome WriteJetDatabase(const QString& path, const QList<JetTable>& tables)
{
    // The system tables first, then each table; every table's definition page, then its rows.
    std::vector<TableLayout> layouts = systemTables();
    const size_t systemCount = layouts.size();
    for (const JetTable& t : tables) {
        std::vector<ColumnDef> defs;
        for (const JetColumn& c : t.columns) {
            if (c.type == JetType::Decimal &&
                (c.precision < 1 || c.precision > 18 || c.scale < 0 || c.scale > c.precision))
                return Outcome::refusedWith(
                    QStringLiteral(
                        "%1 of %2 needs 1 to 18 digits with at most as many after the point.")
                        .arg(c.name, t.name));
            defs.push_back(
                {c.name, static_cast<unsigned char>(c.type), c.length, c.precision, c.scale});
        }
        TableLayout l = layoutOf(t.name, defs);
        if (defs.size() > kMaxColumns || definitionBytes(l) > kPage)
            return Outcome::refusedWith(
                QStringLiteral("The table %1 has too many columns for an Access file (at most %2, "
                               "and their names on one page).")
                    .arg(t.name)
                    .arg(kMaxColumns));
        l.rows.reserve(t.rows.size());
        for (const QVariantList& values : t.rows) {
            QByteArray row;
            if (const Outcome o = encodeRow(l, values, &row); !o)
                return o;
            l.rows.push_back(row);
        }
        layouts.push_back(std::move(l));
    }
    // Each table has two rows on the page of page maps, addressed by one byte.
    if (layouts.size() * 2 > 256)
        return Outcome::refusedWith(QStringLiteral("An Access file written here holds at most %1 "
                                                   "tables.")
                                        .arg(128 - systemCount));
    // Pages: 0 the header, 1 the page maps, 2 the catalog's definition, then the other
    // definitions, then data, then the map pages of large tables.
    int next = 3;
    layouts[0].tdefPage = kCatalogPage;
    for (size_t i = 1; i < layouts.size(); ++i)
        layouts[i].tdefPage = next++;
    // The catalog's rows: the containers Access keeps, the system tables, the tables.
    {
        constexpr qint32 kRoot = 0x0F000000, kTables = 0x0F000001, kDatabases = 0x0F000002,
                         kRelationships = 0x0F000003, kMSysDb = 0x0F000004;
        constexpr qlonglong kSystemFlags = qlonglong(qint32(0x80000002u));
        const QDateTime now = QDateTime::currentDateTime();
        TableLayout& catalog = layouts[0];
        auto add = [&](qint32 id, qint32 parent, const QString& name, int type, qlonglong flags) {
            const QVariant none;
            QByteArray row;
            const Outcome o = encodeRow(catalog,
                                        {none, none, now, now, flags, none, id, none, none, none,
                                         none, name, none, parent, none, none, type},
                                        &row);
            catalog.rows.push_back(row);
            return o;
        };
        Outcome o =
            add(kTables, kRoot, QStringLiteral("Tables"), 3, qlonglong(qint32(0x80000000u)));
        if (o)
            o = add(kDatabases, kRoot, QStringLiteral("Databases"), 3,
                    qlonglong(qint32(0x80000000u)));
        if (o)
            o = add(kRelationships, kRoot, QStringLiteral("Relationships"), 3,
                    qlonglong(qint32(0x80000000u)));
        if (o)
            o = add(kMSysDb, kDatabases, QStringLiteral("MSysDb"), 2,
                    qlonglong(qint32(0x80000000u)));
        for (size_t i = 0; o && i < layouts.size(); ++i)
            o = add(layouts[i].tdefPage, kTables, layouts[i].name, 1,
                    i < systemCount ? kSystemFlags : 0);
        if (!o)
            return o;
    }
    for (TableLayout& l : layouts) {
        int used = kPage;
        for (const QByteArray& row : l.rows) {
            const int need = int(row.size()) + 2;
            if (l.dataPages.empty() || used + need > kPage - 14) {
                l.dataPages.push_back(next++);
                used = 0;
            }
            used += need;
        }
    }
    std::vector<QByteArray> mapRows;
    std::vector<std::pair<int, Page>> mapPages;
    const QByteArray noFreeSpace(5, '\0');
    for (TableLayout& l : layouts) {
        l.usedRow = int(mapRows.size());
        mapRows.push_back(usageMap(l.dataPages, &next, &mapPages));
        l.freeRow = int(mapRows.size());
        mapRows.push_back(noFreeSpace);
    }
    int mapBytes = 0;
    for (const QByteArray& r : mapRows)
        mapBytes += int(r.size()) + 2;
    if (mapBytes > kPage - 14)
        return Outcome::refusedWith(QStringLiteral("The database would hold too many tables."));

    std::vector<Page> pages(static_cast<size_t>(next));
    pages[0] = headerPage();
    pages[kUsagePage] = dataPage(0, mapRows);
    for (const auto& [number, page] : mapPages)
        pages[size_t(number)] = page;
    for (const TableLayout& l : layouts) {
        pages[size_t(l.tdefPage)] = definitionPage(l);
        size_t row = 0;
        for (int page : l.dataPages) {
            std::vector<QByteArray> on;
            int used = 0;
            while (row < l.rows.size() && used + int(l.rows[row].size()) + 2 <= kPage - 14) {
                used += int(l.rows[row].size()) + 2;
                on.push_back(l.rows[row++]);
            }
            pages[size_t(page)] = dataPage(l.tdefPage, on);
        }
    }

    // Written under a temporary name that does not end in ".Mdb", put in place when complete.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Outcome::failed(QStringLiteral("%1: %2").arg(path, file.errorString()));
    for (const Page& p : pages)
        if (file.write(reinterpret_cast<const char*>(p.data()), kPage) != kPage)
            return Outcome::failed(QStringLiteral("%1: %2").arg(path, file.errorString()));
    if (!file.commit())
        return Outcome::failed(QStringLiteral("%1: %2").arg(path, file.errorString()));
    return Outcome::done();
}

}  // namespace tovak
