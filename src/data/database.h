#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>

// The one database session of the program. Every value reaches the server as a bound
// parameter; callers build conditions from fixed column names and '?' placeholders.
namespace tovak {

inline constexpr char kConnectionName[] = "tovak";

struct ServerAddress {
    QString host;
    int port = -1;  // -1: the driver's default port
};
// "host", "host:port" or "[v6address]:port".
ServerAddress ParseServer(const QString& server);

struct ConnectionParams {
    QString host;  // empty: libpq's default (PGHOST or the local socket)
    int port = -1;
    QString dbName;
    QString user;
    QString password;  // empty: libpq's own sources (PGPASSWORD, the password file)
};

// Opens the shared connection anew; false with the server's text when that failed.
bool OpenConnection(const ConnectionParams& params, QString* error);
QSqlDatabase Connection();
bool IsConnected();
void CloseConnection();

// The current error, as the error boxes show it.
struct DbError {
    QString description;
    QString number;
    bool connectionLost = false;
    bool isSet() const { return !description.isEmpty(); }
    // The description, " [", the number and "]".
    QString text() const;
};
DbError LastDbError();
void ClearDbError();

struct ExecResult {
    bool ok = false;
    int rowsAffected = 0;
    QString error;  // the server's description when not ok
};

// Runs one statement; a failure is returned to the caller, nothing is shown.
ExecResult RunSQL(const QString& sql, const QVariantList& values = {});

// A static, read-only row set read by column name.
class RowSet {
public:
    explicit RowSet(QSqlQuery query);
    bool next() { return m_query.next(); }
    bool first() { return m_query.first(); }
    bool isEmpty() const { return m_size == 0; }
    int size() const { return m_size; }
    QVariant value(const QString& name) const { return m_query.value(name); }
    QVariant value(int index) const { return m_query.value(index); }
    QSqlRecord record() const { return m_query.record(); }

private:
    QSqlQuery m_query;
    int m_size = 0;
};

// Opens a row set; on failure shows the error (two boxes when the connection is gone)
// and returns nothing.
std::optional<RowSet> OpenRowSet(const QString& sql, const QVariantList& values = {});

// " SELECT field FROM table WHERE condition LIMIT 1" finds a row. Any failure shows the
// error box and reads as false. Table and field are fixed names, never typed text.
bool RecordExists(const QString& table, const QString& field, const QString& condition,
                  const QVariantList& values = {});

// The error box: the current error's description, " [", its number, "]"; then clears it.
void ShowErrorBox();
void ShowInfo(const QString& prompt, const QString& title);
void ShowNoTemplate();

// A statement with its values to bind.
struct Statement {
    QString sql;
    QVariantList values;
};

// The statement with its values written in as literals, escaped by the driver. Only for
// statements the server cannot prepare (CREATE TABLE ... AS); everything else binds.
QString InlineValues(const Statement& statement);

// The write convention of every save: the statements in one transaction; on error roll
// back, show the server's description in a plain box and return false.
bool WriteInTransaction(const QList<Statement>& statements);
inline bool WriteInTransaction(const QString& sql, const QVariantList& values = {})
{
    return WriteInTransaction(QList<Statement>{{sql, values}});
}

// Rolls back when it leaves scope uncommitted.
class DbTransaction {
public:
    DbTransaction();
    ~DbTransaction();
    DbTransaction(const DbTransaction&) = delete;
    DbTransaction& operator=(const DbTransaction&) = delete;
    bool isActive() const { return m_active; }
    bool commit();
    void rollback();

private:
    bool m_active = false;
};

}  // namespace tovak
