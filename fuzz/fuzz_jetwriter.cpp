// Tables made from the bytes (names, column kinds, values), written as an Access file:
// written or refused, never written past a page.
#include <QByteArray>
#include <QDate>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "jet/jetwriter.h"

namespace {

// Bytes hands out the fuzzer's input a byte at a time. Once the input runs out every read gives 0,
// so the loops that build tables still end and never read past the buffer.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool empty() const { return m_at >= m_size; }
    uint8_t byte() { return empty() ? 0 : m_data[m_at++]; }
    QString text(int most)
    {
        // The length is the first byte modulo most + 1, so 0 to most characters: byte 30 with most
        // 20 gives 30 % 21 = 9 characters.
        const int n = byte() % (most + 1);
        QString s;
        for (int i = 0; i < n; ++i)
            s += QChar(u'0' + byte() % 75);
        return s;
    }
    double number()
    {
        // The eight bytes are copied into the double's representation as they come, so NaN,
        // infinities and denormals all reach the writer.
        double d = 0;
        for (size_t i = 0; i < sizeof d; ++i)
            reinterpret_cast<uint8_t*>(&d)[i] = byte();
        return d;
    }
    qlonglong whole()
    {
        // Big-endian: the first byte read ends in the top byte. Past the end of the input the
        // lower bytes fill with zeros.
        quint64 w = 0;
        for (int i = 0; i < 8; ++i)
            w = (w << 8) | byte();
        return qlonglong(w);
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Static, so one directory serves every run, and each run overwrites the same file.
    static QTemporaryDir dir;
    Bytes in(data, size);
    QList<tovak::JetTable> tables;
    // One to three tables.
    const int tableCount = 1 + in.byte() % 3;
    for (int t = 0; t < tableCount; ++t) {
        tovak::JetTable table;
        table.name = QStringLiteral("T") + in.text(20);
        const int columns = 1 + in.byte();  // up to 256, past what a page takes
        static const tovak::JetType kinds[] = {tovak::JetType::Long, tovak::JetType::Double,
                                               tovak::JetType::DateTime, tovak::JetType::Text,
                                               tovak::JetType::Decimal};
        for (int c = 0; c < columns; ++c) {
            tovak::JetColumn col;
            col.name = QStringLiteral("C%1").arg(c) + in.text(8);
            col.type = kinds[in.byte() % 5];
            // Length comes out as 1 to 256, precision as 1 to 20 and scale as 0 to 19, each drawn
            // on its own, so scale can be larger than precision.
            col.length = 1 + in.byte();
            col.precision = 1 + in.byte() % 20;
            col.scale = in.byte() % 20;
            table.columns.append(col);
        }
        // Zero to seven rows. The loop stops once the input is empty, but a row already begun is
        // finished with zero bytes.
        const int rows = in.byte() % 8;
        for (int r = 0; r < rows && !in.empty(); ++r) {
            QVariantList row;
            for (const tovak::JetColumn& col : table.columns) {
                // The form of each value is chosen without regard to the column's kind, so a Text
                // column can get a number and a Long column a string.
                switch (in.byte() % 4) {
                case 0:
                    row << QVariant();
                    break;
                case 1:
                    row << in.number();
                    break;
                case 2:
                    // Text up to two characters longer than the column's length, so overlong
                    // values reach the writer.
                    row << in.text(col.length + 2);
                    break;
                default:
                    // DateTime columns get a date up to 255 × 97 = 24,735 days after the year 2000
                    // began. Every other kind gets a 64-bit integer.
                    row << (col.type == tovak::JetType::DateTime
                                ? QVariant(QDate(2000, 1, 1).addDays(in.byte() * 97))
                                : QVariant(in.whole()));
                }
            }
            table.rows.push_back(row);
        }
        tables << table;
    }
    // The result is ignored; only a crash or a hang counts as a finding.
    tovak::WriteJetDatabase(dir.filePath(QStringLiteral("fuzz.mdb")), tables);
    return 0;
}
