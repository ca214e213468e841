/*
 * Serializes the request to the reader process and its answer back, always with the Qt 6.0
 * QDataStream format so both processes use the same byte layout. An answer is the outcome's three
 * fields, a row count, each row as a QVariantList, then an end mark. Decoding accepts it only when
 * the mark is read intact and nothing follows it.
 */
#include "jetprotocol.h"

#include <QDataStream>
#include <QIODevice>

namespace tovak {

namespace {

// Marks a whole answer: one cut short lacks its end.
constexpr quint32 kAnswerEnd = 0x4a455444;

}  // namespace

QByteArray EncodeJetRequest(const JetRequest& r)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << r.name << r.path << r.bytes << r.table << r.columns;
    return data;
}

bool DecodeJetRequest(const QByteArray& data, JetRequest* r)
{
    QDataStream in(data);
    in.setVersion(QDataStream::Qt_6_0);
    in >> r->name >> r->path >> r->bytes >> r->table >> r->columns;
    return in.status() == QDataStream::Ok;
}

QByteArray EncodeJetAnswer(const JetRead& read)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << read.outcome.ok << read.outcome.refused << read.outcome.message
        << quint64(read.rows.size());
    for (const QVariantList& row : read.rows)
        out << row;
    out << kAnswerEnd;
    return data;
}

bool DecodeJetAnswer(const QByteArray& data, JetRead* read)
{
    QDataStream in(data);
    in.setVersion(QDataStream::Qt_6_0);
    quint64 rows = 0;
    in >> read->outcome.ok >> read->outcome.refused >> read->outcome.message >> rows;
    // Every encoded row takes at least one byte, so a larger count is corrupt; refusing it stops
    // reserve() from allocating for a bogus count.
    if (in.status() != QDataStream::Ok || rows > quint64(data.size()))
        return false;
    read->rows.clear();
    read->rows.reserve(size_t(rows));
    // Stops at the first stream error; the status check at the end then rejects the answer.
    for (quint64 i = 0; i < rows && in.status() == QDataStream::Ok; ++i) {
        QVariantList row;
        in >> row;
        read->rows.push_back(std::move(row));
    }
    quint32 end = 0;
    in >> end;
    return in.status() == QDataStream::Ok && end == kAnswerEnd && in.atEnd();
}

}  // namespace tovak
