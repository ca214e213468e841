#include "jetwriter.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSaveFile>
#include <QVarLengthArray>

#include <array>
#include <cmath>
#include <cstring>

namespace tovak {

namespace {

constexpr int kPage = 4096;
constexpr int kUsagePage = 1;    // the rows of every table's page maps
constexpr int kCatalogPage = 2;  // the catalog's definition, where readers look for it first
constexpr unsigned char kOle = 0x0B;
constexpr unsigned char kInteger = 0x03;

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

// A column as the definition page and the rows lay it out.
struct Layout {
    QString name;
    unsigned char type = 0;
    int length = 0;  // bytes: the fixed size, or the most a text takes
    bool fixed = false;
    int fixedOffset = 0;  // within the fixed part
    int varIndex = 0;     // among the variable columns
};

int fixedSize(unsigned char type)
{
    switch (type) {
    case kInteger:
        return 2;
    case static_cast<unsigned char>(JetType::Long):
        return 4;
    case static_cast<unsigned char>(JetType::Double):
    case static_cast<unsigned char>(JetType::DateTime):
        return 8;
    default:
        return 0;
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

TableLayout layoutOf(const QString& name,
                     const std::vector<std::pair<QString, std::pair<unsigned char, int>>>& columns)
{
    TableLayout t;
    t.name = name;
    for (const auto& [colName, typeLength] : columns) {
        Layout c;
        c.name = colName;
        c.type = typeLength.first;
        c.fixed = fixedSize(c.type) > 0;
        if (c.fixed) {
            c.length = fixedSize(c.type);
            c.fixedOffset = t.fixedBytes;
            t.fixedBytes += c.length;
        } else {
            c.length = typeLength.second;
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
        const QVariant& v = values[i];
        if (!c.fixed)
            varStart[c.varIndex] = int(row.size());
        if (v.isNull())
            continue;
        mask[i / 8] = static_cast<unsigned char>(mask[i / 8] | (1 << (i % 8)));
        auto* at = reinterpret_cast<unsigned char*>(row.data()) + 2 + c.fixedOffset;
        switch (c.type) {
        case kInteger:
            put16(at, unsigned(v.toInt()) & 0xFFFF);
            break;
        case static_cast<unsigned char>(JetType::Long): {
            bool ok = false;
            const qlonglong whole = v.toLongLong(&ok);
            if (!ok || whole < INT32_MIN || whole > INT32_MAX)
                return Outcome::refusedWith(
                    QStringLiteral("%1 of %2 takes whole numbers up to 2147483647.")
                        .arg(c.name, t.name));
            put32(at, quint32(qint32(whole)));
            break;
        }
        case static_cast<unsigned char>(JetType::Double): {
            const double d = v.toDouble();
            if (!std::isfinite(d))
                return Outcome::refusedWith(
                    QStringLiteral("%1 of %2 takes finite numbers only.").arg(c.name, t.name));
            putDouble(at, d);
            break;
        }
        case static_cast<unsigned char>(JetType::DateTime):
            putDouble(at, jetDate(v));
            break;
        case static_cast<unsigned char>(JetType::Text): {
            // Uncompressed UCS-2, as every reader takes it.
            const QString text = v.toString();
            if (text.size() * 2 > c.length)
                return Outcome::refusedWith(
                    QStringLiteral("%1 of %2 takes at most %3 characters: \"%4\".")
                        .arg(c.name, t.name)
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
                QStringLiteral("%1 of %2 holds nothing yet.").arg(c.name, t.name));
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
        p[at] = c.type;
        put16(&p[at + 5], i);
        put16(&p[at + 7], c.fixed ? 0 : unsigned(c.varIndex));
        put16(&p[at + 9], i);
        if (c.type == static_cast<unsigned char>(JetType::Text)) {
            put16(&p[at + 11], 0x409);  // general sort order
            put16(&p[at + 13], 0x0100);
        }
        p[at + 15] = (c.fixed ? 0x01 : 0x00) | 0x02;
        put16(&p[at + 21], c.fixed ? unsigned(c.fixedOffset) : 0);
        put16(&p[at + 23], unsigned(c.length));
        at += 25;
    }
    for (const Layout& c : t.columns) {
        put16(&p[at], unsigned(c.name.size() * 2));
        at += 2;
        for (QChar ch : c.name) {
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

// A map of the pages a table owns: type 0, starting at page 0, one bit a page.
QByteArray usageMap(const std::vector<int>& pages, int pageCount)
{
    QByteArray map(5 + (pageCount + 7) / 8, '\0');
    for (int page : pages)
        map[5 + page / 8] = char(map[5 + page / 8] | (1 << (page % 8)));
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

}  // namespace

Outcome WriteJetDatabase(const QString& path, const QList<JetTable>& tables)
{
    // The catalog first, then each table; every table's definition page, then its rows.
    std::vector<TableLayout> layouts;
    layouts.push_back(
        layoutOf(QStringLiteral("MSysObjects"),
                 {{QStringLiteral("Id"), {static_cast<unsigned char>(JetType::Long), 0}},
                  {QStringLiteral("ParentId"), {static_cast<unsigned char>(JetType::Long), 0}},
                  {QStringLiteral("Name"), {static_cast<unsigned char>(JetType::Text), 510}},
                  {QStringLiteral("Type"), {kInteger, 0}},
                  {QStringLiteral("Flags"), {static_cast<unsigned char>(JetType::Long), 0}},
                  {QStringLiteral("LvProp"), {kOle, 0}}}));
    layouts[0].system = true;
    for (const JetTable& t : tables) {
        std::vector<std::pair<QString, std::pair<unsigned char, int>>> cols;
        for (const JetColumn& c : t.columns)
            cols.push_back(
                {c.name,
                 {static_cast<unsigned char>(c.type), c.type == JetType::Text ? c.length * 2 : 0}});
        TableLayout l = layoutOf(t.name, cols);
        l.rows.reserve(t.rows.size());
        for (const QVariantList& values : t.rows) {
            QByteArray row;
            if (const Outcome o = encodeRow(l, values, &row); !o)
                return o;
            l.rows.push_back(row);
        }
        layouts.push_back(std::move(l));
    }
    // Pages: 0 the header, 1 the page maps, 2 the catalog's definition, then data.
    int next = 3;
    auto placeRows = [&next](TableLayout& l) {
        int used = kPage;
        for (size_t i = 0; i < l.rows.size(); ++i) {
            const int need = int(l.rows[i].size()) + 2;
            if (l.dataPages.empty() || used + need > kPage - 14) {
                l.dataPages.push_back(next++);
                used = 0;
            }
            used += need;
        }
    };
    layouts[0].tdefPage = kCatalogPage;
    for (size_t i = 1; i < layouts.size(); ++i)
        layouts[i].tdefPage = next++;
    // The catalog's own rows: the tables it lists, and itself.
    {
        TableLayout& catalog = layouts[0];
        std::vector<QVariantList> entries{{kCatalogPage, 0x0F000001, QStringLiteral("MSysObjects"),
                                           1, qlonglong(0x80000002u) - (qlonglong(1) << 32),
                                           QVariant()}};
        for (size_t i = 1; i < layouts.size(); ++i)
            entries.push_back({layouts[i].tdefPage, 0x0F000001, layouts[i].name, 1, 0, QVariant()});
        for (const QVariantList& e : entries) {
            QByteArray row;
            if (const Outcome o = encodeRow(catalog, e, &row); !o)
                return o;
            catalog.rows.push_back(row);
        }
    }
    for (TableLayout& l : layouts)
        placeRows(l);
    const int pageCount = next;
    std::vector<QByteArray> mapRows;
    for (TableLayout& l : layouts) {
        l.usedRow = int(mapRows.size());
        mapRows.push_back(usageMap(l.dataPages, pageCount));
        l.freeRow = int(mapRows.size());
        mapRows.push_back(usageMap({}, pageCount));
    }
    int mapBytes = 0;
    for (const QByteArray& r : mapRows)
        mapBytes += int(r.size()) + 2;
    if (mapBytes > kPage - 14)
        return Outcome::refusedWith(QStringLiteral("The database would hold too many pages."));

    std::vector<Page> pages(static_cast<size_t>(pageCount));
    pages[0] = headerPage();
    pages[kUsagePage] = dataPage(0, mapRows);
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
