/*
 * Wraps one libpq connection that every function here shares through a global session and a
 * last-error record. A statement's '?' placeholders are numbered to $1, $2, ..., and its values
 * are bound as text parameters with server type identifiers. It then runs plainly, as a kept
 * prepared plan inside a KeepPlans scope, from an answer a ReadAhead sent earlier, or pipelined
 * with a deferred BEGIN. DbTransaction defers BEGIN to the first statement and nests through
 * savepoints, CopyStream streams COPY rows, and RowSet turns result text into typed values.
 * OpenConnection comes first; afterwards ready() reconnects once when no transaction is under way,
 * and each failure is kept for LastDbError.
 */
#include "database.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <libpq-fe.h>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

namespace tovak {

namespace {

// Type identifiers of the server's built-in types.
enum : Oid {
    kBoolOid = 16,
    kInt8Oid = 20,
    kInt2Oid = 21,
    kInt4Oid = 23,
    kOidOid = 26,
    kFloat4Oid = 700,
    kFloat8Oid = 701,
    kDateOid = 1082,
    kTimeOid = 1083,
    kTimestampOid = 1114,
    kTimestampTzOid = 1184,
    kNumericOid = 1700,
    kTextArrayOid = 1009,
};

// Used whenever the server gives no message, so a remembered error is never empty.
const QString kLostText = QStringLiteral("The connection to the server is lost.");

// A Result owns its PGresult and frees it with PQclear when it goes out of scope.
struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// The single session behind every call in this file. A new server session clears its plans and
// waiting answers; CloseConnection clears its transaction state.
struct DbSession {
    PGconn* pg = nullptr;
    // 1 is the outer BEGIN; each level above it is a savepoint.
    int depth = 0;              // open transaction levels
    int keepPlans = 0;          // open KeepPlans scopes
    // Set by the outer DbTransaction so that BEGIN goes in the same round trip as the first
    // statement; cleared when it is sent or the transaction ends.
    bool beginPending = false;  // a transaction's BEGIN waits for its first statement
    // The statements prepared on this connection, by text and value types.
    std::unordered_map<std::string, std::string> prepared;
    // Never reset, so each name tovak_plan1, tovak_plan2, ... is used once per process.
    int plansNamed = 0;  // the names given, each once, a plan sent with others too
    // The statements as sent, '?' numbered: the same ones come again and again (every save,
    // every list), each is numbered once.
    struct Numbered {
        QByteArray text;
        int placeholders = 0;
    };
    QHash<QString, Numbered> numbered;
    // The answers of reads sent ahead, not taken yet, by text and values.
    std::unordered_multimap<std::string, Result> ahead;
};
DbSession gDb;
// Kept until the next failure or ClearDbError overwrites it; a success leaves it as it was.
DbError gLastError;

bool connectionBad()
{
    return !gDb.pg || PQstatus(gDb.pg) == CONNECTION_BAD;
}

void setError(const QString& description, const QString& number, bool lost)
{
    gLastError.description = description.isEmpty() ? kLostText : description;
    gLastError.number = number;
    gLastError.connectionLost = lost;
}

// The server's words for a failed call: the message and its detail, never empty.
void rememberFailure(const PGresult* r)
{
    const bool lost = connectionBad();
    QString text;
    QString state;
    if (r) {
        text = QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY));
        const QString detail = QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_DETAIL));
        if (!text.isEmpty() && !detail.isEmpty())
            text += QLatin1Char('\n') + detail;
        state = QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE));
    }
    if (text.isEmpty() && gDb.pg)
        text = QString::fromUtf8(PQerrorMessage(gDb.pg)).trimmed();
    // A missing SQLSTATE becomes 08006 when the connection is gone and 0 otherwise.
    if (state.isEmpty())
        state = lost ? QStringLiteral("08006") : QStringLiteral("0");
    setError(text, state, lost);
}

// A new server session: it knows none of the plans kept or answers sent ahead before. A
// depot published for its head office keeps its tables in a schema of its own; a database
// restored from its backup finds them without the database's search path.
bool startSession(PGconn* pg)
{
    gDb.prepared.clear();
    gDb.ahead.clear();
    // The search path is set only when schema_migrations is not visible on it and exactly one
    // schema has such a table; otherwise the query returns no row and still succeeds. Only a
    // failing query returns false.
    const Result r(
        PQexec(pg,
               "SELECT set_config('search_path', quote_ident(s), false) FROM (SELECT "
               "min(n.nspname) AS s FROM pg_class c JOIN pg_namespace n ON n.oid = "
               "c.relnamespace WHERE c.relname = 'schema_migrations' AND c.relkind = 'r' "
               "HAVING count(*) = 1) t WHERE to_regclass('schema_migrations') IS NULL"));
    return r && PQresultStatus(r.get()) == PGRES_TUPLES_OK;
}

// Before each action: a connection the server dropped is opened again once with the same
// values, unless a transaction was under way (its work is gone and must fail).
bool ready()
{
    if (!gDb.pg) {
        setError(QStringLiteral("There is no connection to the database."), QStringLiteral("08003"),
                 true);
        return false;
    }
    if (PQstatus(gDb.pg) != CONNECTION_BAD)
        return true;
    // Inside a transaction the server has lost the work, so reconnecting would let later
    // statements run outside it.
    if (gDb.depth > 0) {
        setError(kLostText, QStringLiteral("08006"), true);
        return false;
    }
    // PQreset reopens with the same parameters, and the new session needs its search path set
    // again.
    PQreset(gDb.pg);
    if (PQstatus(gDb.pg) == CONNECTION_OK && startSession(gDb.pg))
        return true;
    setError(QString::fromUtf8(PQerrorMessage(gDb.pg)).trimmed(), QStringLiteral("08006"), true);
    return false;
}

// Parallel vectors with one entry per value: its text form, its type identifier (0 lets the server
// infer it) and whether it is NULL.
struct Bound {
    std::vector<QByteArray> data;
    std::vector<Oid> types;
    std::vector<bool> nulls;
};

// Unsigned and 64-bit integers go as int8, since an unsigned 32-bit value can exceed int4. QString
// and unknown kinds give 0, and a Decimal gives numeric.
Oid typeOf(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        return kBoolOid;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
        return kInt4Oid;
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        return kInt8Oid;
    case QMetaType::Double:
    case QMetaType::Float:
        return kFloat8Oid;
    case QMetaType::QDate:
        return kDateOid;
    case QMetaType::QDateTime:
        return kTimestampOid;
    case QMetaType::QStringList:
        return kTextArrayOid;
    default:
        return v.typeId() == qMetaTypeId<Decimal>() ? Oid(kNumericOid) : Oid(0);
    }
}

bool isKnownType(const QVariant& v)
{
    // An invalid QVariant, sent as NULL, and a QString have no type identifier but are still
    // accepted.
    const int id = v.typeId();
    return id == QMetaType::UnknownType || id == QMetaType::QString || typeOf(v) != 0;
}

// Only the value kinds the layer knows reach the server; anything else is refused here.
bool bindValue(const QVariant& v, Bound* out, QString* error)
{
    if (!isKnownType(v)) {
        *error = QStringLiteral("A value of type %1 cannot be sent to the database.")
                     .arg(QString::fromLatin1(v.typeName()));
        return false;
    }
    const Oid type = typeOf(v);
    QByteArray text;
    bool isNull = v.isNull();
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        isNull = true;
        break;
    case QMetaType::QString: {
        const QString s = v.toString();
        // libpq takes each value as a NUL-terminated C string, so a NUL inside would cut the text
        // short; it is refused instead.
        if (s.contains(QChar(u'\0'))) {
            *error = QStringLiteral("A text with a NUL character cannot be saved.");
            return false;
        }
        text = s.toUtf8();
        break;
    }
    case QMetaType::Bool:
        text = v.toBool() ? "t" : "f";
        break;
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong n = v.toULongLong();
        // int8 is signed: values above the largest qlonglong are refused, not wrapped.
        if (n > static_cast<qulonglong>(std::numeric_limits<qlonglong>::max())) {
            *error = QStringLiteral("The number %1 is too large.").arg(n);
            return false;
        }
        text = QByteArray::number(n);
        break;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (!isNull && !std::isfinite(d)) {
            *error = QStringLiteral("A number that is not finite cannot be saved.");
            return false;
        }
        // 17 significant digits let the server read back exactly the same double.
        text = QByteArray::number(d, 'g', 17);
        break;
    }
    case QMetaType::QDate:
        // An invalid date or date-time goes as NULL rather than as empty text.
        isNull = isNull || !v.toDate().isValid();
        text = v.toDate().toString(Qt::ISODate).toLatin1();
        break;
    case QMetaType::QDateTime:
        isNull = isNull || !v.toDateTime().isValid();
        // Written without a zone, to milliseconds, and typed as timestamp.
        text = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
        break;
    case QMetaType::QStringList: {
        // An array literal: every element quoted, a null QString as NULL; written straight
        // as UTF-8, for the documents that send their lines as arrays.
        const QStringList items = v.toStringList();
        text.reserve(2 + items.size() * 12);
        text += '{';
        // Items x"y and a null string become {"x\"y",NULL}. Escaping works byte by byte on the
        // UTF-8, whose multibyte sequences never contain a backslash or quote byte.
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (i > 0)
                text += ',';
            const QString& item = items[i];
            if (item.isNull()) {
                text += "NULL";
                continue;
            }
            if (item.contains(QChar(u'\0'))) {
                *error = QStringLiteral("A text with a NUL character cannot be saved.");
                return false;
            }
            text += '"';
            const QByteArray utf8 = item.toUtf8();
            for (const char c : utf8) {
                if (c == '\\' || c == '"')
                    text += '\\';
                text += c;
            }
            text += '"';
        }
        text += '}';
        break;
    }
    default:
        if (type == kNumericOid) {
            // The text must be an optional minus, digits and an optional fraction: -12.50 passes,
            // while 1e3, .5 and +1 are refused.
            static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
            const QString s = v.value<Decimal>().text.trimmed();
            if (!number.match(s).hasMatch()) {
                *error = QStringLiteral("'%1' is not a decimal number.").arg(s);
                return false;
            }
            text = s.toLatin1();
        } else {
            // Int, Short, UShort, LongLong and Long land here and go as their decimal text.
            text = QByteArray::number(v.toLongLong());
        }
        break;
    }
    // Pushed only after every check passes, so the three vectors stay the same length.
    out->types.push_back(type);
    out->data.push_back(text);
    out->nulls.push_back(isNull);
    return true;
}

// Declared ahead for flushBegin, which sends a pending BEGIN through it.
bool control(const char* sql, const char* expectedTag, bool remember);

// A statement ready to go: its text numbered, its values bound, and its kept plan.
struct Call {
    QByteArray text;
    Bound bound;
    // Pointers into bound.data, null for NULL values; they live as long as the Call.
    std::vector<const char*> values;
    std::string key, name;  // by text and value types; the name empty when not kept
    bool prepare = false;   // kept, and to be prepared now
    // The text, the value types and the values: what a read sent ahead is known by.
    std::string ahead() const
    {
        // Each value adds a marker byte, 1 for NULL and 2 otherwise, then its text, so the values
        // ab,c and a,bc give different keys.
        std::string k = key.empty() ? std::string(text.constData(), size_t(text.size())) : key;
        for (size_t i = 0; i < bound.data.size(); ++i) {
            k += bound.nulls[i] ? '\1' : '\2';
            k.append(bound.data[i].constData(), size_t(bound.data[i].size()));
        }
        return k;
    }
};

// Numbers, binds and names a statement; false with the error remembered.
bool makeCall(const QString& sql, const QVariantList& values, Call* call)
{
    // Numbering is cached by the original text; once 512 texts are cached, the cache starts over.
    auto found = gDb.numbered.constFind(sql);
    if (found == gDb.numbered.cend()) {
        if (gDb.numbered.size() >= 512)
            gDb.numbered.clear();
        DbSession::Numbered n;
        n.text = NumberPlaceholders(sql, &n.placeholders).toUtf8();
        found = gDb.numbered.insert(sql, n);
    }
    call->text = found->text;
    // A count mismatch is remembered as 07001 and a value that cannot be bound as 22023; in either
    // case nothing is sent.
    if (found->placeholders != values.size()) {
        setError(QStringLiteral("The statement has %1 placeholders for %2 values.")
                     .arg(found->placeholders)
                     .arg(values.size()),
                 QStringLiteral("07001"), false);
        return false;
    }
    call->bound.data.reserve(values.size());
    for (const QVariant& v : values) {
        QString error;
        if (!bindValue(v, &call->bound, &error)) {
            setError(error, QStringLiteral("22023"), false);
            return false;
        }
    }
    // Built only after every value is bound, so each pointer refers to its value's final storage.
    for (size_t i = 0; i < call->bound.data.size(); ++i)
        call->values.push_back(call->bound.nulls[i] ? nullptr : call->bound.data[i].constData());
    if (gDb.keepPlans > 0) {
        // Parsed and planned once per connection; then only executed.
        call->key.assign(call->text.constData(), size_t(call->text.size()));
        call->key.append(reinterpret_cast<const char*>(call->bound.types.data()),
                         call->bound.types.size() * sizeof(Oid));
        const auto kept = gDb.prepared.find(call->key);
        // An unknown key gets the next name and is prepared before it runs; a known key reuses its
        // plan.
        call->prepare = kept == gDb.prepared.end();
        call->name = call->prepare ? "tovak_plan" + std::to_string(++gDb.plansNamed) : kept->second;
    }
    return true;
}

bool succeeded(const Result& answer)
{
    // A missing result counts as a fatal error, and an empty query counts as success.
    const ExecStatusType status = answer ? PQresultStatus(answer.get()) : PGRES_FATAL_ERROR;
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY;
}

// Sends the calls in one pipeline, after the transaction's BEGIN when it waits: one round
// trip for all. Each call's answer comes back in *answers: its result, the failed
// preparation in its place, or null when the server skipped it after an earlier failure.
// False, with the error remembered and no answer kept, when the BEGIN failed or the
// connection broke.
bool sendTogether(std::vector<Call>& calls, std::vector<Result>* answers)
{
    const bool begin = gDb.beginPending;
    gDb.beginPending = false;
    PGconn* pg = gDb.pg;
    answers->clear();
    if (PQenterPipelineMode(pg) != 1) {
        setError(QString::fromUtf8(PQerrorMessage(pg)).trimmed(), QStringLiteral("08000"), false);
        return false;
    }
    // For each call its PREPARE goes first when needed, then its execution; one failed send stops
    // every later send.
    bool sent =
        !begin || PQsendQueryParams(pg, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
    for (const Call& c : calls) {
        const int count = int(c.bound.data.size());
        if (sent && c.prepare)
            sent = PQsendPrepare(pg, c.name.c_str(), c.text.constData(), count,
                                 c.bound.types.data()) == 1;
        if (sent)
            sent = c.name.empty()
                       ? PQsendQueryParams(pg, c.text.constData(), count, c.bound.types.data(),
                                           c.values.data(), nullptr, nullptr, 0) == 1
                       : PQsendQueryPrepared(pg, c.name.c_str(), count, c.values.data(), nullptr,
                                             nullptr, 0) == 1;
    }
    sent = sent && PQpipelineSync(pg) == 1;
    // One answer a command, in the order sent, each ended by a null result; then the sync.
    auto next = [&]() -> Result {
        Result answer(sent ? PQgetResult(pg) : nullptr);
        if (!answer)
            sent = false;
        while (answer && Result(PQgetResult(pg))) {
        }
        return answer;
    };
    // A PGRES_PIPELINE_ABORTED result means the server skipped the command after an earlier error
    // in the same pipeline.
    auto skipped = [](const Result& answer) {
        return answer && PQresultStatus(answer.get()) == PGRES_PIPELINE_ABORTED;
    };
    Result begun = begin ? next() : nullptr;
    for (Call& c : calls) {
        Result made = c.prepare ? next() : nullptr;
        // A plan is recorded only when the server accepted its PREPARE.
        if (c.prepare && succeeded(made))
            gDb.prepared.emplace(c.key, c.name);
        c.prepare = false;
        Result answer = next();
        // When the PREPARE failed, its error replaces the execution's answer, so the caller sees
        // the real cause.
        if (made && !succeeded(made) && !skipped(made))
            answer = std::move(made);  // the statement was skipped for it
        // Skipped commands come back as null answers and failed ones as their error results; the
        // caller judges each.
        answers->push_back(skipped(answer) ? nullptr : std::move(answer));
    }
    if (sent) {
        const Result sync(PQgetResult(pg));
        // The sync's result must close the pipeline; anything else means the reading went astray.
        sent = sync && PQresultStatus(sync.get()) == PGRES_PIPELINE_SYNC;
    }
    if (PQexitPipelineMode(pg) != 1) {
        // Whatever is left is read off, so the connection takes plain statements again.
        while (Result(PQgetResult(pg))) {
        }
        PQexitPipelineMode(pg);
    }
    // Success needs the whole exchange and, when one was sent, the BEGIN. A failed statement still
    // gives a true return, with its error in its answer.
    if (sent && (!begin || succeeded(begun)))
        return true;
    answers->clear();
    // With everything sent, the BEGIN itself failed; otherwise the connection's own message is
    // kept, marked lost when the connection is bad.
    if (sent)
        rememberFailure(begun.get());
    else
        setError(QString::fromUtf8(PQerrorMessage(pg)).trimmed(), QStringLiteral("08006"),
                 PQstatus(pg) == CONNECTION_BAD);
    return false;
}

// A BEGIN still waiting is sent on its own, before what cannot go with it.
bool flushBegin()
{
    if (!gDb.beginPending)
        return true;
    gDb.beginPending = false;
    return control("BEGIN", nullptr, true);
}

// The answer of a call: the result, or null with the failure remembered.
Result answered(Result answer)
{
    if (succeeded(answer))
        return answer;
    rememberFailure(answer.get());
    return nullptr;
}

// Runs one statement with its values as protocol parameters. Null when it failed; the
// failure is remembered.
Result execute(const QString& sql, const QVariantList& values)
{
    // A dropped connection is reopened here when no transaction is open.
    if (!ready())
        return nullptr;
    std::vector<Call> calls(1);
    Call& call = calls.front();
    if (!makeCall(sql, values, &call))
        return nullptr;
    // A read sent ahead has its answer waiting.
    if (!gDb.ahead.empty()) {
        const auto waiting = gDb.ahead.find(call.ahead());
        if (waiting != gDb.ahead.end()) {
            Result answer = std::move(waiting->second);
            gDb.ahead.erase(waiting);
            return answered(std::move(answer));
        }
    }
    // The pending BEGIN and this statement go together in one pipeline.
    if (gDb.beginPending) {
        std::vector<Result> answers;
        if (!sendTogether(calls, &answers))
            return nullptr;
        return answered(std::move(answers.front()));
    }
    const int count = int(call.bound.data.size());
    // Prepared on its own first; the plan is kept only when the server accepted it.
    if (call.prepare) {
        const Result made(PQprepare(gDb.pg, call.name.c_str(), call.text.constData(), count,
                                    call.bound.types.data()));
        if (!succeeded(made)) {
            rememberFailure(made.get());
            return nullptr;
        }
        gDb.prepared.emplace(call.key, call.name);
    }
    return answered(
        Result(call.name.empty()
                   ? PQexecParams(gDb.pg, call.text.constData(), count, call.bound.types.data(),
                                  call.values.data(), nullptr, nullptr, 0)
                   : PQexecPrepared(gDb.pg, call.name.c_str(), count, call.values.data(), nullptr,
                                    nullptr, 0)));
}

// Transaction control; errors are kept only when asked, so a rollback never hides the
// error that caused it.
bool control(const char* sql, const char* expectedTag, bool remember)
{
    // No reconnection here: a transaction on a dropped connection is already lost.
    if (!gDb.pg || PQstatus(gDb.pg) == CONNECTION_BAD) {
        if (remember)
            setError(kLostText, QStringLiteral("08006"), true);
        return false;
    }
    Result r(PQexec(gDb.pg, sql));
    // expectedTag checks the command tag, since COMMIT in an aborted transaction succeeds with the
    // tag ROLLBACK; with remember set, that case is kept as 40000.
    const bool ok = r && PQresultStatus(r.get()) == PGRES_COMMAND_OK &&
                    (!expectedTag || qstrcmp(PQcmdStatus(r.get()), expectedTag) == 0);
    if (!ok && remember) {
        if (r && PQresultStatus(r.get()) == PGRES_COMMAND_OK)
            setError(QStringLiteral("The server rolled the transaction back."),
                     QStringLiteral("40000"), false);
        else
            rememberFailure(r.get());
    }
    return ok;
}

QByteArray savepointName(int level)
{
    // Level 2 gives tovak_sp2 and so on: one savepoint name per nesting level.
    return "tovak_sp" + QByteArray::number(level);
}

enum class Kind { Text, Bool, Int, Long, Double, Date, Time, DateTime, DateTimeTz };

// numeric is read as a double; any type not listed arrives as text.
Kind kindOf(Oid type)
{
    switch (type) {
    case kBoolOid:
        return Kind::Bool;
    case kInt2Oid:
    case kInt4Oid:
    case kOidOid:
        return Kind::Int;
    case kInt8Oid:
        return Kind::Long;
    case kFloat4Oid:
    case kFloat8Oid:
    case kNumericOid:
        return Kind::Double;
    case kDateOid:
        return Kind::Date;
    case kTimeOid:
        return Kind::Time;
    case kTimestampOid:
        return Kind::DateTime;
    case kTimestampTzOid:
        return Kind::DateTimeTz;
    default:
        return Kind::Text;
    }
}

// Gives a NULL value the variant type of its column.
QMetaType metaTypeOf(Kind kind)
{
    switch (kind) {
    case Kind::Bool:
        return QMetaType::fromType<bool>();
    case Kind::Int:
        return QMetaType::fromType<int>();
    case Kind::Long:
        return QMetaType::fromType<qlonglong>();
    case Kind::Double:
        return QMetaType::fromType<double>();
    case Kind::Date:
        return QMetaType::fromType<QDate>();
    case Kind::Time:
        return QMetaType::fromType<QTime>();
    case Kind::DateTime:
    case Kind::DateTimeTz:
        return QMetaType::fromType<QDateTime>();
    default:
        return QMetaType::fromType<QString>();
    }
}

// "HH:mm:ss[.ffffff]" as the server writes times.
QTime parseTime(QByteArrayView text)
{
    if (text.size() < 8)
        return {};
    int ms = 0;
    // Fraction digits beyond three are dropped and fewer are padded: 12:30:45.5 gives 500 ms, and
    // 12:30:45.123456 gives 123.
    if (text.size() > 9 && text[8] == '.') {
        QByteArray digits = text.sliced(9).first(qMin<qsizetype>(3, text.size() - 9)).toByteArray();
        while (digits.size() < 3)
            digits.append('0');
        ms = digits.toInt();
    }
    return QTime(text.first(2).toByteArray().toInt(), text.sliced(3, 2).toByteArray().toInt(),
                 text.sliced(6, 2).toByteArray().toInt(), ms);
}

// "yyyy-MM-dd HH:mm:ss[.ffffff][+HH[:MM]]" with DateStyle ISO.
QDateTime parseDateTime(QByteArrayView text, bool withZone)
{
    if (text.size() < 19)
        return {};
    const QDate date = QDate::fromString(QString::fromLatin1(text.first(10)), Qt::ISODate);
    // Skips the separator after the date. The zone sign is searched for only after the eight
    // characters of HH:mm:ss.
    QByteArrayView rest = text.sliced(11);
    qsizetype zoneAt = -1;
    if (withZone) {
        for (qsizetype i = 8; i < rest.size(); ++i)
            if (rest[i] == '+' || rest[i] == '-') {
                zoneAt = i;
                break;
            }
    }
    const QTime time = parseTime(zoneAt < 0 ? rest : rest.first(zoneAt));
    if (zoneAt < 0)
        return QDateTime(date, time);
    const QByteArrayView zone = rest.sliced(zoneAt + 1);
    // +05:30 gives 5*3600 + 30*60 = 19800 seconds, and -03 gives -10800; the result is then turned
    // into local time.
    int offset = zone.first(qMin<qsizetype>(2, zone.size())).toByteArray().toInt() * 3600;
    if (zone.size() >= 5)
        offset += zone.sliced(3, 2).toByteArray().toInt() * 60;
    if (rest[zoneAt] == '-')
        offset = -offset;
    return QDateTime(date, time, Qt::OffsetFromUTC, offset).toLocalTime();
}

// The server's ISO date (DateStyle=ISO) read without a detour through text objects: reports
// read tens of thousands of them.
QDate isoDateOf(QByteArrayView text)
{
    auto digits = [&text](int from, int count) {
        int v = 0;
        for (int i = from; i < from + count; ++i) {
            const char c = text[i];
            if (c < '0' || c > '9')
                return -1;
            v = v * 10 + (c - '0');
        }
        return v;
    };
    // Fast path for exactly ten characters yyyy-MM-dd with digits in every numeric place; a
    // non-digit or any other form goes to Qt's ISO parser. Out-of-range fields give an invalid
    // date.
    if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
        const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
        if (y >= 0 && m >= 0 && d >= 0)
            return QDate(y, m, d);
    }
    return QDate::fromString(QString::fromLatin1(text), Qt::ISODate);
}

QVariant convert(const char* s, int length, Kind kind)
{
    const QByteArrayView text(s, length);
    switch (kind) {
    case Kind::Bool:
        // Booleans arrive as t or f; numbers that fail to parse give 0.
        return length > 0 && s[0] == 't';
    case Kind::Int:
        return text.toInt();
    case Kind::Long:
        return text.toLongLong();
    case Kind::Double:
        return text.toDouble();
    case Kind::Date:
        return isoDateOf(text);
    case Kind::Time:
        return parseTime(text);
    case Kind::DateTime:
        return parseDateTime(text, false);
    case Kind::DateTimeTz:
        return parseDateTime(text, true);
    default:
        return QString::fromUtf8(s, length);
    }
}

// Tells whether an E before a quote, or the character before a $, belongs to an identifier.
bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

}  // namespace

// Shared by all copies of a RowSet, which read the same result.
struct RowSet::Data {
    Result result;
    std::vector<Kind> kinds;
    QStringList names;
};

namespace {

// Column kinds and names are worked out once here rather than for every value read.
std::optional<RowSet> rows(Result r)
{
    auto data = std::make_shared<RowSet::Data>();
    const int columns = PQnfields(r.get());
    data->kinds.reserve(static_cast<size_t>(columns));
    for (int i = 0; i < columns; ++i) {
        data->kinds.push_back(kindOf(PQftype(r.get(), i)));
        data->names.append(QString::fromUtf8(PQfname(r.get(), i)));
    }
    data->result = std::move(r);
    return RowSet(std::move(data));
}

}  // namespace

// Replaces each '?' outside string literals, quoted identifiers, comments and dollar-quoted bodies
// with $1, $2, ... in order, and copies those runs unchanged. SELECT ? WHERE a = '?' AND b = ?
// becomes SELECT $1 WHERE a = '?' AND b = $2 with a count of 2.
QString NumberPlaceholders(const QString& sql, int* count)
{
    static const QRegularExpression dollarTag(QStringLiteral("\\G\\$([A-Za-z_][A-Za-z0-9_]*)?\\$"));
    QString out;
    out.reserve(sql.size() + 16);
    int n = 0;
    const qsizetype size = sql.size();
    // The index of the last character of the next closing delimiter, or the last index of the text
    // when it never closes.
    auto until = [&](qsizetype from, QStringView what) {
        const qsizetype at = sql.indexOf(what, from);
        return at < 0 ? size - 1 : at + what.size() - 1;
    };
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = sql.at(i);
        const QChar next = i + 1 < size ? sql.at(i + 1) : QChar();
        const QChar before = i > 0 ? sql.at(i - 1) : QChar();
        qsizetype end = -1;  // the last character of a quoted or commented run
        if (c == u'\'') {
            // E'...' takes backslash escapes; '' is a quote in both kinds.
            const bool escapes =
                (before == u'E' || before == u'e') && (i < 2 || !isIdentChar(sql.at(i - 2)));
            end = i + 1;
            // Outside E strings a backslash is literal, in line with the
            // standard_conforming_strings=on that OpenConnection sets.
            for (; end < size; ++end) {
                if (escapes && sql.at(end) == u'\\')
                    ++end;
                else if (sql.at(end) == u'\'' && end + 1 < size && sql.at(end + 1) == u'\'')
                    ++end;
                else if (sql.at(end) == u'\'')
                    break;
            }
        } else if (c == u'"') {
            end = until(i + 1, u"\"");
        } else if (c == u'-' && next == u'-') {
            end = until(i, u"\n");
        } else if (c == u'/' && next == u'*') {
            int nesting = 0;
            for (end = i; end + 1 < size; ++end) {
                if (sql.at(end) == u'/' && sql.at(end + 1) == u'*') {
                    ++nesting;
                    ++end;
                } else if (sql.at(end) == u'*' && sql.at(end + 1) == u'/') {
                    ++end;
                    if (--nesting == 0)
                        break;
                }
            }
        } else if (c == u'$' && !isIdentChar(before)) {
            // Only $$, or $tag$ with a tag that starts with a letter or underscore, opens a body,
            // and the body runs to the same tag again; $1 opens nothing.
            const auto m = dollarTag.match(sql, i);
            if (m.hasMatch())
                end = until(i + m.capturedLength(), m.capturedView(0));
        }
        if (end >= 0) {
            // An unclosed run is copied through to the end of the text.
            end = qMin(end, size - 1);
            out += QStringView(sql).sliced(i, end - i + 1);
            i = end;
        } else if (c == u'?') {
            out += u'$' + QString::number(++n);
        } else {
            out += c;
        }
    }
    // count may be null when only the text is wanted.
    if (count)
        *count = n;
    return out;
}

// db:5433 gives host db and port 5433, and [::1]:5433 gives host ::1 and port 5433; ::1 has
// several colons and is all host.
ServerAddress ParseServer(const QString& server)
{
    ServerAddress out;
    const QString text = server.trimmed();
    auto takePort = [&out](const QString& port) {
        out.port = ParsePort(port);
        out.portValid = out.port > 0;
    };
    if (text.startsWith(QLatin1Char('['))) {
        const int close = text.indexOf(QLatin1Char(']'));
        if (close > 0) {
            out.host = text.mid(1, close - 1);
            const QString rest = text.mid(close + 1);
            // Nothing after the bracket keeps the port valid; anything other than a colon, as in
            // [::1]x, makes it invalid.
            if (rest.startsWith(QLatin1Char(':')))
                takePort(rest.mid(1));
            else
                out.portValid = rest.isEmpty();
            return out;
        }
    }
    const int colon = text.lastIndexOf(QLatin1Char(':'));
    // A bare IPv6 address has several colons and no port.
    if (colon >= 0 && text.indexOf(QLatin1Char(':')) == colon) {
        out.host = text.left(colon);
        takePort(text.mid(colon + 1));
        return out;
    }
    out.host = text;
    return out;
}

int ParsePort(const QString& text)
{
    // One to five digits within 1 to 65535: 0, 99999 and +5 all give -1.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    if (!digits.match(text).hasMatch())
        return -1;
    const int port = text.toInt();
    return port >= 1 && port <= 65535 ? port : -1;
}

bool OpenConnection(const ConnectionParams& params, QString* error)
{
    // Any earlier connection is closed first, along with its transaction state.
    CloseConnection();
    // The date and time parsers here expect DateStyle ISO, and NumberPlaceholders expects
    // standard_conforming_strings=on for plain strings.
    QList<QPair<QByteArray, QByteArray>> options{
        {"connect_timeout", "10"},
        {"application_name", "tovak"},
        {"client_encoding", "UTF8"},
        // The server checks every few seconds that a client is still there, in a long
        // statement and between statements, so a computer that died holding stock locks
        // lets go of them within seconds.
        {"options",
         "-c DateStyle=ISO,YMD -c standard_conforming_strings=on -c client_min_messages=warning "
         "-c client_connection_check_interval=5000 -c tcp_keepalives_idle=10 "
         "-c tcp_keepalives_interval=5 -c tcp_keepalives_count=3"},
        // A server that stops answering is noticed instead of freezing the window.
        {"keepalives", "1"},
        {"keepalives_idle", "30"},
        {"keepalives_interval", "10"},
        {"keepalives_count", "3"},
        {"tcp_user_timeout", "60000"},
    };
    // Empty or zero parameters are left out, so libpq's own defaults apply.
    if (!params.host.isEmpty())
        options.append({"host", params.host.toUtf8()});
    if (params.port > 0)
        options.append({"port", QByteArray::number(params.port)});
    if (!params.dbName.isEmpty())
        options.append({"dbname", params.dbName.toUtf8()});
    if (!params.user.isEmpty())
        options.append({"user", params.user.toUtf8()});
    if (!params.password.isEmpty())
        options.append({"password", params.password.toUtf8()});
    std::vector<const char*> keys;
    std::vector<const char*> values;
    // keys and values point into options, which outlives the connect call; both arrays end with
    // the null entry libpq requires.
    for (const auto& [key, value] : options) {
        keys.push_back(key.constData());
        values.push_back(value.constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    PGconn* pg = PQconnectdbParams(keys.data(), values.data(), 0);
    // A new connection starts with no transaction and no pending BEGIN; startSession has already
    // dropped the old plans and answers.
    if (pg && PQstatus(pg) == CONNECTION_OK) {
        if (startSession(pg)) {
            gDb.pg = pg;
            gDb.depth = 0;
            gDb.beginPending = false;
            return true;
        }
    }
    QString text = pg ? QString::fromUtf8(PQerrorMessage(pg)).trimmed() : QString();
    if (text.isEmpty())
        text = QStringLiteral("The database server could not be reached.");
    // On failure the connection object is freed, the error is kept as 08001 and the session is
    // left without a connection.
    PQfinish(pg);
    setError(text, QStringLiteral("08001"), true);
    if (error)
        *error = text;
    return false;
}

bool IsConnected()
{
    // Unlike the calls that run statements, this never tries to reconnect.
    return gDb.pg && PQstatus(gDb.pg) == CONNECTION_OK;
}

ReadAhead::ReadAhead(const QList<Statement>& reads)
{
    // A BEGIN still waiting goes with the first statement that runs, as ever: a failed one
    // must fail that statement.
    if (!ready() || gDb.beginPending)
        return;
    // If any statement cannot be built, nothing is sent at all.
    std::vector<Call> calls(size_t(reads.size()));
    for (qsizetype i = 0; i < reads.size(); ++i)
        if (!makeCall(reads[i].sql, reads[i].values, &calls[size_t(i)]))
            return;  // it fails when it runs
    std::vector<Result> answers;
    if (!sendTogether(calls, &answers))
        return;
    // Only answers the server gave are kept, each under the key execute computes for the same text
    // and values; a skipped read simply runs when it is asked for.
    for (size_t i = 0; i < calls.size(); ++i)
        if (answers[i])
            gDb.ahead.emplace(calls[i].ahead(), std::move(answers[i]));
}

ReadAhead::~ReadAhead()
{
    // Answers not taken by the end of the scope are dropped.
    gDb.ahead.clear();
}

KeepPlans::KeepPlans()
{
    // A counter, so nested scopes keep plans until the outermost one ends.
    ++gDb.keepPlans;
}

KeepPlans::~KeepPlans()
{
    --gDb.keepPlans;
}

// Forgets the pending BEGIN, the waiting answers and the transaction depth; kept plans are dropped
// when the next session starts.
void CloseConnection()
{
    gDb.beginPending = false;
    gDb.ahead.clear();
    if (gDb.pg)
        PQfinish(gDb.pg);
    gDb.pg = nullptr;
    gDb.depth = 0;
}

pg_conn* NativeConnection()
{
    // Whoever talks to the connection directly finds its transaction begun.
    flushBegin();
    // Null when no connection is open.
    return gDb.pg;
}

// Appends one value in COPY text format, with NULL written as \N; the column tabs and line ends
// are the caller's.
void AppendCopyValue(QByteArray* to, QStringView value, bool null)
{
    if (null) {
        *to += "\\N";
        return;
    }
    auto escaped = [to](char c) {
        switch (c) {
        case '\\':
            *to += "\\\\";
            break;
        case '\t':
            *to += "\\t";
            break;
        case '\n':
            *to += "\\n";
            break;
        case '\r':
            *to += "\\r";
            break;
        default:
            *to += c;
        }
    };
    // Plain ASCII without tabs, line ends or backslashes, the common case, copied at once.
    const bool plain = std::all_of(value.begin(), value.end(), [](QChar c) {
        return c.unicode() < 0x80 && c != u'\\' && c != u'\t' && c != u'\n' && c != u'\r';
    });
    // On the slow path a tab inside a value is written as a backslash and t, and non-ASCII text
    // goes byte by byte as UTF-8, whose multibyte bytes never need escaping.
    if (plain) {
        const qsizetype at = to->size();
        to->resize(at + value.size());
        char* p = to->data() + at;
        for (QChar c : value)
            *p++ = char(c.unicode());
        return;
    }
    for (const char c : value.toUtf8())
        escaped(c);
}

CopyStream::CopyStream(const QString& table, const QStringList& columns)
{
    // COPY needs the transaction begun, so a pending BEGIN goes first; table and columns go into
    // the command as given.
    if (!ready() || !flushBegin())
        return;
    PGresult* started =
        PQexec(gDb.pg, (QStringLiteral("COPY ") + table + QStringLiteral(" (") +
                        columns.join(QStringLiteral(", ")) + QStringLiteral(") FROM STDIN"))
                           .toUtf8()
                           .constData());
    // Only a COPY_IN answer opens the stream; otherwise its failure is kept and every later send
    // returns false.
    m_open = PQresultStatus(started) == PGRES_COPY_IN;
    if (!m_open)
        rememberFailure(started);
    PQclear(started);
}

CopyStream::~CopyStream()
{
    // A stream that was never finished is abandoned, and the server then fails the COPY.
    if (m_open)
        end("the load was abandoned");
}

bool CopyStream::send(const QByteArray& rows)
{
    constexpr qsizetype kChunk = 1 << 20;
    // Sent in slices of 1 MiB; after a failed slice nothing more is sent, and send returns false
    // from then on.
    for (qsizetype at = 0; m_open && m_sent && at < rows.size(); at += kChunk)
        m_sent = PQputCopyData(gDb.pg, rows.constData() + at,
                               int(std::min(kChunk, rows.size() - at))) == 1;
    return m_open && m_sent;
}

bool CopyStream::end(const char* abandon)
{
    if (!m_open)
        return false;
    m_open = false;
    // A failed send ends the COPY with an error message even on finish, so the server rejects the
    // load.
    const bool ended = PQputCopyEnd(gDb.pg, m_sent ? abandon : "the rows could not be sent") == 1;
    bool ok = m_sent && ended && !abandon;
    bool remembered = false;
    // Results are read to the end so that the connection takes commands again. Only a finish keeps
    // the first error; an abandon leaves the remembered error as it was.
    while (PGresult* r = PQgetResult(gDb.pg)) {
        if (PQresultStatus(r) != PGRES_COMMAND_OK && !abandon && !remembered) {
            rememberFailure(r);
            remembered = true;
            ok = false;
        }
        PQclear(r);
    }
    // A finish that failed without a server error keeps the connection's message.
    if (!ok && !abandon && !remembered)
        rememberFailure(nullptr);
    return ok;
}

bool CopyStream::finish()
{
    return end(nullptr);
}

void CopyStream::abandon()
{
    end("the load was abandoned");
}

QString DbError::text() const
{
    return description + QStringLiteral(" [") + number + QStringLiteral("]");
}

DbError LastDbError()
{
    return gLastError;
}

bool LastErrorIsRetryable()
{
    // The deadlock (40P01) and serialization failure (40001) codes: the whole transaction may be
    // run again.
    return gLastError.number == QLatin1String("40P01") ||
           gLastError.number == QLatin1String("40001");
}

void ClearDbError()
{
    gLastError = {};
}

ExecResult RunSQL(const QString& sql, const QVariantList& values)
{
    ExecResult out;
    const Result r = execute(sql, values);
    if (!r) {
        out.error = gLastError.description;
        return out;
    }
    out.ok = true;
    // Commands without a row count give 0.
    out.rowsAffected = QByteArray(PQcmdTuples(r.get())).toInt();
    return out;
}

ExecResult RunScript(const QString& sql)
{
    ExecResult out;
    if (!ready()) {
        out.error = gLastError.description;
        return out;
    }
    if (!flushBegin()) {
        out.error = gLastError.description;
        return out;
    }
    // Sent as one simple query without parameters, so the text may hold several statements and its
    // '?' are not numbered.
    const Result r(PQexec(gDb.pg, sql.toUtf8().constData()));
    const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_EMPTY_QUERY) {
        rememberFailure(r.get());
        out.error = gLastError.description;
        return out;
    }
    out.ok = true;
    return out;
}

RowSet::RowSet(std::shared_ptr<const Data> data) : m_data(std::move(data))
{
    m_rows = PQntuples(m_data->result.get());
    m_columns = PQnfields(m_data->result.get());
}

bool RowSet::next()
{
    // Once past the last row, the cursor stays there and keeps answering false.
    if (m_row >= m_rows)
        return false;
    return ++m_row < m_rows;
}

bool RowSet::first()
{
    // Rewinds to row 0; false on an empty result.
    m_row = 0;
    return m_rows > 0;
}

bool RowSet::seek(int row)
{
    // A row out of range puts the cursor past the end, where every value reads as empty.
    m_row = row >= 0 && row < m_rows ? row : m_rows;
    return m_row < m_rows;
}

QString RowSet::columnName(int column) const
{
    return m_data->names.value(column);
}

int RowSet::indexOf(const QString& name) const
{
    // An exact, case-sensitive match; -1 when missing, which value(name) turns into an empty
    // QVariant.
    return static_cast<int>(m_data->names.indexOf(name));
}

bool RowSet::isNumericColumn(int column) const
{
    if (column < 0 || column >= m_columns)
        return false;
    const Kind k = m_data->kinds[static_cast<size_t>(column)];
    // numeric columns count too, since they are read as doubles.
    return k == Kind::Int || k == Kind::Long || k == Kind::Double;
}

QString RowSet::columnTypeName(int column) const
{
    if (column < 0 || column >= m_columns)
        return {};
    switch (m_data->kinds[static_cast<size_t>(column)]) {
    case Kind::Bool:
        return QStringLiteral("Boolean");
    case Kind::Int:
    case Kind::Long:
    case Kind::Double:
        return QStringLiteral("Number");
    case Kind::Date:
        return QStringLiteral("Date");
    case Kind::Time:
        return QStringLiteral("Time");
    case Kind::DateTime:
    case Kind::DateTimeTz:
        return QStringLiteral("DateTime");
    default:
        return QStringLiteral("String");
    }
}

int RowSet::columnLength(int column) const
{
    if (column < 0 || column >= m_columns ||
        m_data->kinds[static_cast<size_t>(column)] != Kind::Text)
        return 0;
    // The type modifier of varchar(n) and char(n) is n plus the four bytes of its header.
    const int modifier = PQfmod(m_data->result.get(), column);
    // varchar(20) has modifier 24 and gives 20; text without a modifier (-1) gives 0.
    return modifier > 4 ? modifier - 4 : 0;
}

QVariant RowSet::value(const QString& name) const
{
    return value(indexOf(name));
}

QVariant RowSet::value(int column) const
{
    if (column < 0 || column >= m_columns || m_row < 0 || m_row >= m_rows)
        return {};
    PGresult* r = m_data->result.get();
    const Kind kind = m_data->kinds[static_cast<size_t>(column)];
    // A NULL gives a null QVariant of the column's type, unlike the invalid QVariant of a cell out
    // of range.
    if (PQgetisnull(r, m_row, column))
        return QVariant(metaTypeOf(kind));
    return convert(PQgetvalue(r, m_row, column), PQgetlength(r, m_row, column), kind);
}

QString RowSet::text(int column) const
{
    if (column < 0 || column >= m_columns || m_row < 0 || m_row >= m_rows)
        return {};
    PGresult* r = m_data->result.get();
    // The server's raw text, without conversion.
    return QString::fromUtf8(PQgetvalue(r, m_row, column), PQgetlength(r, m_row, column));
}

double RowSet::number(int column) const
{
    if (column < 0 || column >= m_columns || m_row < 0 || m_row >= m_rows)
        return 0;
    PGresult* r = m_data->result.get();
    // Text that is not a number reads as 0.
    return QByteArrayView(PQgetvalue(r, m_row, column), PQgetlength(r, m_row, column)).toDouble();
}

QDate RowSet::date(int column) const
{
    if (column < 0 || column >= m_columns || m_row < 0 || m_row >= m_rows)
        return {};
    PGresult* r = m_data->result.get();
    if (PQgetisnull(r, m_row, column))
        return {};
    return isoDateOf(QByteArrayView(PQgetvalue(r, m_row, column), PQgetlength(r, m_row, column)));
}

std::optional<RowSet> QueryRows(const QString& sql, const QVariantList& values)
{
    // nullopt on failure with the error in LastDbError; a query with no rows still gives a RowSet.
    Result r = execute(sql, values);
    if (!r)
        return std::nullopt;
    return rows(std::move(r));
}

Outcome DbFailure()
{
    return Outcome::failed(gLastError.description);
}

std::optional<bool> CheckRecordExists(const QString& table, const QString& field,
                                      const QString& condition, const QVariantList& values)
{
    // Only the values are bound; table, field and condition go into the text as given.
    const QString sql = QStringLiteral(" SELECT ") + field + QStringLiteral(" FROM ") + table +
                        QStringLiteral(" WHERE ") + condition + QStringLiteral(" LIMIT 1");
    const Result r = execute(sql, values);
    if (!r)
        return std::nullopt;
    // nullopt reports a failed query, and false reports a missing record.
    return PQntuples(r.get()) > 0;
}

Outcome WriteInTransaction(const QList<Statement>& statements)
{
    DbTransaction tx;
    bool ok = tx.isActive();
    // Stops at the first failing statement. Its error is taken before the rollback, which keeps no
    // errors of its own. With no statements nothing is sent at all.
    for (const Statement& s : statements) {
        if (!ok)
            break;
        ok = RunSQL(s.sql, s.values).ok;
    }
    if (ok && tx.commit())
        return Outcome::done();
    const Outcome failure = DbFailure();
    tx.rollback();
    return failure;
}

DbTransaction::DbTransaction()
{
    if (!ready())
        return;
    const int level = gDb.depth + 1;
    if (level == 1) {
        // The outer level only marks BEGIN as pending; it is sent with the first statement.
        gDb.beginPending = true;
    } else if (!flushBegin() ||
               !control(("SAVEPOINT " + savepointName(level)).constData(), nullptr, true)) {
        // On failure the object stays inactive and the depth unchanged, so commit returns false.
        return;
    }
    m_active = true;
    m_level = level;
    gDb.depth = level;
}

DbTransaction::~DbTransaction()
{
    // A transaction not committed is undone when it goes out of scope.
    rollback();
}

bool DbTransaction::commit()
{
    if (!m_active)
        return false;
    // Transactions must end innermost first.
    Q_ASSERT(m_level == gDb.depth);
    m_active = false;
    // The depth drops before the server answers, so a failed COMMIT still leaves this level
    // closed.
    gDb.depth = m_level - 1;
    // COMMIT of a failed transaction answers "ROLLBACK": that is no success.
    if (m_level == 1) {
        if (gDb.beginPending) {  // nothing ran in it
            gDb.beginPending = false;
            return true;
        }
        return control("COMMIT", "COMMIT", true);
    }
    // An inner level releases its savepoint, so its work stays in the outer transaction.
    return control(("RELEASE SAVEPOINT " + savepointName(m_level)).constData(), nullptr, true);
}

bool DbTransaction::commitWith(const Statement& last)
{
    if (!m_active)
        return false;
    // Inner levels, or a connection that needs reopening, take the two-step path.
    if (m_level != 1 || !ready())
        return RunSQL(last.sql, last.values).ok && commit();
    std::vector<Call> calls(2);
    if (!makeCall(last.sql, last.values, &calls[0]))
        return false;
    // COMMIT has no values and no plan name, so it goes as a plain parameterised query right after
    // the statement, in the same round trip as any pending BEGIN.
    calls[1].text = "COMMIT";
    // Marked ended before sending, so the destructor never rolls back a second time.
    m_active = false;
    gDb.depth = 0;
    std::vector<Result> answers;
    if (!sendTogether(calls, &answers)) {
        // ROLLBACK without keeping its errors, so the error of the send stays the one reported.
        control("ROLLBACK", nullptr, false);
        return false;
    }
    if (!succeeded(answers[0])) {
        // The COMMIT was skipped: the failed transaction is ended here.
        rememberFailure(answers[0].get());
        control("ROLLBACK", nullptr, false);
        return false;
    }
    // COMMIT of a failed transaction answers "ROLLBACK": that is no success.
    const Result& done = answers[1];
    if (succeeded(done) && qstrcmp(PQcmdStatus(done.get()), "COMMIT") == 0)
        return true;
    if (succeeded(done))
        setError(QStringLiteral("The server rolled the transaction back."), QStringLiteral("40000"),
                 false);
    else
        rememberFailure(done.get());
    return false;
}

void DbTransaction::rollback()
{
    if (!m_active)
        return;
    m_active = false;
    gDb.depth = m_level - 1;
    // A BEGIN never sent leaves nothing to undo on the server.
    if (m_level == 1) {
        if (gDb.beginPending)
            gDb.beginPending = false;
        else
            control("ROLLBACK", nullptr, false);
        return;
    }
    const QByteArray name = savepointName(m_level);
    // Rolls back to the savepoint and releases it in one simple query, so the outer transaction
    // carries on without it.
    control(("ROLLBACK TO SAVEPOINT " + name + "; RELEASE SAVEPOINT " + name).constData(), nullptr,
            false);
}

}  // namespace tovak
