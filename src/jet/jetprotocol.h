#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "jet/jetreader.h"

// What the program and its Access file reader process (tovak-jetread) say to each other:
// the request on the reader's standard input, the answer on its standard output.
namespace tovak {

inline constexpr char kJetReaderName[] = "tovak-jetread";
// The reader's processor time; the program waits twice that on the clock.
inline constexpr int kJetReaderSeconds = 60;
// The reader's address space: a depot's files are some megabytes, libmdb's loops on a
// damaged one grow without end.
inline constexpr qint64 kJetReaderMemory = qint64(2) << 30;

struct JetRequest {
    QString name;  // the file as messages name it
    QString path;  // empty: the bytes are given
    QByteArray bytes;
    QString table;
    QStringList columns;
};

QByteArray EncodeJetRequest(const JetRequest& request);
bool DecodeJetRequest(const QByteArray& data, JetRequest* request);
QByteArray EncodeJetAnswer(const JetRead& read);
// False when the answer is cut short or not one (the reader died while writing it).
bool DecodeJetAnswer(const QByteArray& data, JetRead* read);

}  // namespace tovak
