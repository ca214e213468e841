#pragma once

#include <QDate>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <optional>
#include <vector>

#include "data/outcome.h"

struct pg_conn;

// The one database session of the program, on libpq. Every value reaches the server as a
// protocol parameter; callers build conditions from fixed column names and '?' placeholders.
// A QStringList goes as a text array (a null QString as NULL), for the statements that
// write a whole document at once; the statement casts it where it needs numbers or dates.
namespace tovak {

// An exact decimal value for a numeric column, as text ("-12.50").
struct Decimal {
    QString text;
};

struct ServerAddress {
    QString host;
    int port = -1;          // -1: the driver's default port
    bool portValid = true;  // false when ":port" was given but is not 1-65535
};
// "host", "host:port" or "[v6address]:port".
ServerAddress ParseServer(const QString& server);
// A port number 1-65535, or -1.
int ParsePort(const QString& text);

struct ConnectionParams {
    QString host;  // empty: libpq's default (PGHOST or the local socket)
    int port = -1;
    QString dbName;
    QString user;
    QString password;  // empty: libpq's own sources (PGPASSWORD, the password file)
};

// Opens the shared connection anew; false with the server's text when that failed.
bool OpenConnection(const ConnectionParams& params, QString* error);
bool IsConnected();
void CloseConnection();
// The native handle of the shared connection (COPY and the like); null when closed.
pg_conn* NativeConnection();
// Loads rows into a table with COPY on the shared connection, inside the caller's transaction
// when one is open, while the caller still reads them: the rows in COPY's text format, values
// apart by tabs, rows ended by line ends, each value written by AppendCopyValue (NULL, or the
// text exactly as given). finish() is false, with LastDbError(), when the server refused a row
// or the connection failed; a stream neither finished nor abandoned is abandoned when it goes,
// which fails the transaction.
class CopyStream {
public:
    CopyStream(const QString& table, const QStringList& columns);
    ~CopyStream();
    CopyStream(const CopyStream&) = delete;
    CopyStream& operator=(const CopyStream&) = delete;
    bool isOpen() const { return m_open; }
    bool send(const QByteArray& rows);  // whole rows only
    bool finish();
    void abandon();

private:
    bool end(const char* abandon);
    bool m_open = false;
    bool m_sent = true;
};
void AppendCopyValue(QByteArray* to, QStringView value, bool null = false);

// The current error, as the error boxes show it.
struct DbError {
    QString description;
    QString number;  // the SQLSTATE
    bool connectionLost = false;
    bool isSet() const { return !description.isEmpty(); }
    // The description, " [", the number and "]".
    QString text() const;
};
DbError LastDbError();
void ClearDbError();
// The last error was a deadlock or a serialization failure: the server chose this
// transaction as the victim, and the whole unit of work may be tried again.
bool LastErrorIsRetryable();

struct ExecResult {
    bool ok = false;
    int rowsAffected = 0;
    QString error;  // the server's description when not ok
};

// Runs one statement; a failure is returned to the caller, nothing is shown.
ExecResult RunSQL(const QString& sql, const QVariantList& values = {});
// Runs a script of several statements without values (migrations, demo data).
ExecResult RunScript(const QString& sql);

// A static, read-only row set. Values come typed by their column: whole numbers as int or
// qlonglong, floating and numeric columns as double, dates, date-times, booleans, text.
class RowSet {
public:
    bool next();
    bool first();
    bool seek(int row);  // false, on no row, when there is no such row
    bool isEmpty() const { return m_rows == 0; }
    int size() const { return m_rows; }
    int columnCount() const { return m_columns; }
    QString columnName(int column) const;
    int indexOf(const QString& name) const;  // -1 when there is no such column
    bool isNumericColumn(int column) const;
    // "String", "Number", "Boolean", "Date", "Time" or "DateTime".
    QString columnTypeName(int column) const;
    // The declared length of a text column (varchar(n) gives n); 0 where there is none.
    int columnLength(int column) const;
    QVariant value(const QString& name) const;
    QVariant value(int column) const;
    // The same without a QVariant, for reads of many rows: the text (empty for null), the
    // number of a numeric column (0 for null) and the date of a date column (invalid for null).
    QString text(int column) const;
    double number(int column) const;
    QDate date(int column) const;

    struct Data;  // the server's result with its column kinds
    explicit RowSet(std::shared_ptr<const Data> data);

private:
    std::shared_ptr<const Data> m_data;
    int m_rows = 0;
    int m_columns = 0;
    int m_row = -1;
};

// Opens a row set; nothing when the statement failed, and LastDbError() tells why. The core
// turns that into its Outcome (DbFailure()); screens use OpenRowSet, which shows it.
std::optional<RowSet> QueryRows(const QString& sql, const QVariantList& values = {});
// The last error as the core's failure: its description.
Outcome DbFailure();

// " SELECT field FROM table WHERE condition LIMIT 1" finds a row: nothing when the test
// failed (no proof either way), else whether a row was found. Table and field are fixed
// names, never typed text.
std::optional<bool> CheckRecordExists(const QString& table, const QString& field,
                                      const QString& condition, const QVariantList& values = {});

// A statement with its values to bind.
struct Statement {
    QString sql;
    QVariantList values;
};

// Statements sent ahead together, in one round trip: while one lives, a run of one of them
// (the same text and values) takes its answer instead of asking the server again. For reads
// that do not depend on one another, such as a save's checks, whose rules still run them in
// their own order. Answers not taken are dropped when it goes; one at a time.
class ReadAhead {
public:
    explicit ReadAhead(const QList<Statement>& reads);
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;
};

// The write convention of every save: the statements in one transaction; on error roll
// back and return the server's description. Inside an open DbTransaction the statements run
// under a savepoint of it.
Outcome WriteInTransaction(const QList<Statement>& statements);
inline Outcome WriteInTransaction(const QString& sql, const QVariantList& values = {})
{
    return WriteInTransaction(QList<Statement>{{sql, values}});
}

// While one is alive, every statement run on the shared connection is prepared there once
// and then only executed: for the hot paths (a document's save) whose statements repeat.
// Reports stay planned per run, for their values.
class KeepPlans {
public:
    KeepPlans();
    ~KeepPlans();
    KeepPlans(const KeepPlans&) = delete;
    KeepPlans& operator=(const KeepPlans&) = delete;
};

// Rolls back when it leaves scope uncommitted. Nested guards are savepoints of the outer
// transaction; only the outermost commit ends it.
class DbTransaction {
public:
    DbTransaction();
    ~DbTransaction();
    DbTransaction(const DbTransaction&) = delete;
    DbTransaction& operator=(const DbTransaction&) = delete;
    bool isActive() const { return m_active; }
    bool commit();
    // Runs the transaction's last statement and commits it, in one round trip for the
    // outermost transaction; false, with the statement's or the COMMIT's error, when either
    // failed (the transaction is then rolled back).
    bool commitWith(const Statement& last);
    void rollback();

private:
    bool m_active = false;
    int m_level = 0;  // 1 for the outermost transaction
};

// '?' placeholders outside quotes, identifiers, comments and dollar-quoted text become
// $1, $2, ...; the count of them goes to *count.
QString NumberPlaceholders(const QString& sql, int* count);

}  // namespace tovak

Q_DECLARE_METATYPE(tovak::Decimal)
