#include "jetlibmdb.h"

#include <QDateTime>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <mdbtools.h>
#include <memory>

#if defined(__unix__)
#include <locale.h>
#endif

namespace tovak {

namespace {

constexpr size_t kBindSize = 16384;

// libmdb prints numbers with the thread's locale; this thread reads them as C numbers while
// the table is read.
class CNumbers {
public:
    CNumbers()
    {
#if defined(__unix__)
        c_ = newlocale(LC_NUMERIC_MASK, "C", nullptr);
        if (c_)
            previous_ = uselocale(c_);
#endif
    }
    ~CNumbers()
    {
#if defined(__unix__)
        if (c_) {
            uselocale(previous_);
            freelocale(c_);
        }
#endif
    }
    CNumbers(const CNumbers&) = delete;
    CNumbers& operator=(const CNumbers&) = delete;

private:
#if defined(__unix__)
    locale_t c_ = nullptr;
    locale_t previous_ = nullptr;
#endif
};

// The value of a column as libmdb prints it; false when the text is not of the column's kind
// (a date libmdb cannot print comes as nothing, or as text that is no date).
bool valueOf(int type, bool null, const char* text, int length, QVariant* value)
{
    *value = QVariant();
    if (null)
        return true;
    const QString s = QString::fromUtf8(text, std::max(length, 0));
    switch (type) {
    case MDB_TEXT:
    case MDB_MEMO:
        *value = s;
        return true;
    case MDB_DATETIME: {
        const QDateTime when = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        *value = when;
        return when.isValid();
    }
    case MDB_BOOL:
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT:
    case MDB_MONEY:
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_NUMERIC: {
        bool ok = false;
        const double d = s.toDouble(&ok);
        *value = d;
        return ok && std::isfinite(d);
    }
    default:
        *value = s;
        return true;
    }
}

}  // namespace

namespace {

// The table's rows from an open file, named as the file in the messages.
JetRead readTable(MdbHandle* handle, const QString& file, const QString& table,
                  const QStringList& columns)
{
    auto refused = [&file](const QString& why) {
        return JetRead{Outcome::refusedWith(file + QStringLiteral(": ") + why), {}};
    };
    std::unique_ptr<MdbHandle, void (*)(MdbHandle*)> mdb(handle, mdb_close);
    if (!mdb)
        return refused(QStringLiteral("not an Access database, or damaged."));
    mdb_set_date_fmt(mdb.get(), "%Y-%m-%d %H:%M:%S");
    mdb_set_bind_size(mdb.get(), kBindSize);
    if (!mdb_read_catalog(mdb.get(), MDB_TABLE))
        return refused(QStringLiteral("its list of tables cannot be read; the file is damaged."));
    QByteArray name = table.toUtf8();
    std::unique_ptr<MdbTableDef, void (*)(MdbTableDef*)> def(
        mdb_read_table_by_name(mdb.get(), name.data(), MDB_TABLE), mdb_free_tabledef);
    if (!def)
        return refused(QStringLiteral("it has no table %1.").arg(table));
    if (!mdb_read_columns(def.get()) || !def->columns)
        return refused(
            QStringLiteral("the columns of %1 cannot be read; the file is damaged.").arg(table));

    const int wanted = int(columns.size());
    std::vector<std::vector<char>> buffers(size_t(wanted), std::vector<char>(kBindSize + 1));
    std::vector<int> lengths(size_t(wanted), 0);
    std::vector<int> types(size_t(wanted), 0);
    std::vector<const MdbColumn*> bound(size_t(wanted), nullptr);
    for (int w = 0; w < wanted; ++w) {
        int found = -1;
        for (unsigned i = 0; i < def->columns->len; ++i) {
            const auto* col = static_cast<MdbColumn*>(g_ptr_array_index(def->columns, i));
            if (QString::fromUtf8(col->name).compare(columns[w], Qt::CaseInsensitive) == 0) {
                found = int(i);
                types[size_t(w)] = col->col_type;
                bound[size_t(w)] = col;
            }
        }
        if (found < 0)
            return refused(QStringLiteral("the table %1 has no column %2.").arg(table, columns[w]));
        if (mdb_bind_column(def.get(), found + 1, buffers[size_t(w)].data(), &lengths[size_t(w)]) ==
            -1)
            return refused(QStringLiteral("the column %1 cannot be read.").arg(columns[w]));
    }

    JetRead read;
    const CNumbers cNumbers;
    mdb_rewind_table(def.get());
    while (mdb_fetch_row(def.get())) {
        QVariantList row;
        row.reserve(wanted);
        for (int w = 0; w < wanted; ++w) {
            QVariant value;
            // The raw length of the value on its page is 0 for NULL (a yes/no column keeps
            // its value there instead, and is never NULL).
            const bool null = types[size_t(w)] != MDB_BOOL && bound[size_t(w)]->cur_value_len == 0;
            if (!valueOf(types[size_t(w)], null, buffers[size_t(w)].data(), lengths[size_t(w)],
                         &value))
                return refused(QStringLiteral("row %1, column %2: the value cannot be read as "
                                              "its column's kind; the file is damaged.")
                                   .arg(read.rows.size() + 1)
                                   .arg(columns[w]));
            row.append(value);
        }
        read.rows.push_back(std::move(row));
    }
    // The definition counts the rows; fewer read means pages were lost.
    if (read.rows.size() != size_t(def->num_rows))
        return refused(QStringLiteral("%1 of the %2 rows of %3 could be read; the file is damaged.")
                           .arg(read.rows.size())
                           .arg(def->num_rows)
                           .arg(table));
    return read;
}

}  // namespace

JetRead ReadJetTableWithLibmdb(const QString& path, QByteArray bytes, const QString& name,
                               const QString& table, const QStringList& columns)
{
    if (!path.isEmpty())
        return readTable(mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS), name, table,
                         columns);
    // libmdb reads the bytes where they are; they stay here until it is done.
    return readTable(mdb_open_buffer(bytes.data(), size_t(bytes.size()), MDB_NOFLAGS), name, table,
                     columns);
}

}  // namespace tovak
