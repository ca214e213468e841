#include "database.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

#include <libpq-fe.h>

#include "app/messages.h"

namespace tovak {

namespace {

DbError gLastError;

bool connectionIsBad(const QSqlDatabase& db)
{
    if (!db.isOpen() || !db.driver())
        return true;
    const QVariant handle = db.driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "PGconn*") == 0) {
        PGconn* conn = *static_cast<PGconn* const*>(handle.data());
        return !conn || PQstatus(conn) == CONNECTION_BAD;
    }
    return false;
}

void remember(const QSqlError& error, const QSqlDatabase& db)
{
    gLastError.description =
        error.databaseText().isEmpty() ? error.text() : error.databaseText().trimmed();
    gLastError.number = error.nativeErrorCode();
    gLastError.connectionLost = error.type() == QSqlError::ConnectionError || connectionIsBad(db);
    if (gLastError.number.isEmpty())
        gLastError.number =
            gLastError.connectionLost ? QStringLiteral("08006") : QStringLiteral("0");
}

bool prepareAndExec(QSqlQuery& query, const QString& sql, const QVariantList& values)
{
    if (values.isEmpty())
        return query.exec(sql);
    if (!query.prepare(sql))
        return false;
    for (const QVariant& v : values)
        query.addBindValue(v);
    return query.exec();
}

}  // namespace

ServerAddress ParseServer(const QString& server)
{
    ServerAddress out;
    QString text = server.trimmed();
    if (text.startsWith(QLatin1Char('['))) {
        const int close = text.indexOf(QLatin1Char(']'));
        if (close > 0) {
            out.host = text.mid(1, close - 1);
            const QString rest = text.mid(close + 1);
            if (rest.startsWith(QLatin1Char(':'))) {
                bool ok = false;
                const int port = rest.mid(1).toInt(&ok);
                if (ok && port > 0 && port < 65536)
                    out.port = port;
            }
            return out;
        }
    }
    const int colon = text.lastIndexOf(QLatin1Char(':'));
    // A bare IPv6 address has several colons and no port.
    if (colon > 0 && text.indexOf(QLatin1Char(':')) == colon) {
        bool ok = false;
        const int port = text.mid(colon + 1).toInt(&ok);
        if (ok && port > 0 && port < 65536) {
            out.host = text.left(colon);
            out.port = port;
            return out;
        }
    }
    out.host = text;
    return out;
}

bool OpenConnection(const ConnectionParams& params, QString* error)
{
    CloseConnection();
    QSqlDatabase db =
        QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QLatin1String(kConnectionName));
    if (!params.host.isEmpty())
        db.setHostName(params.host);
    if (params.port > 0)
        db.setPort(params.port);
    if (!params.dbName.isEmpty())
        db.setDatabaseName(params.dbName);
    if (!params.user.isEmpty())
        db.setUserName(params.user);
    if (!params.password.isEmpty())
        db.setPassword(params.password);
    db.setConnectOptions(QStringLiteral("connect_timeout=10;application_name=tovak"));
    if (db.open())
        return true;
    const QSqlError e = db.lastError();
    if (error)
        *error = e.databaseText().isEmpty() ? e.text() : e.databaseText().trimmed();
    remember(e, db);
    return false;
}

QSqlDatabase Connection()
{
    return QSqlDatabase::database(QLatin1String(kConnectionName), false);
}

bool IsConnected()
{
    return QSqlDatabase::contains(QLatin1String(kConnectionName)) && Connection().isOpen();
}

void CloseConnection()
{
    if (!QSqlDatabase::contains(QLatin1String(kConnectionName)))
        return;
    {
        QSqlDatabase db = Connection();
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(QLatin1String(kConnectionName));
}

QString DbError::text() const
{
    return description + QStringLiteral(" [") + number + QStringLiteral("]");
}

DbError LastDbError()
{
    return gLastError;
}

void ClearDbError()
{
    gLastError = {};
}

ExecResult RunSQL(const QString& sql, const QVariantList& values)
{
    ExecResult out;
    QSqlDatabase db = Connection();
    QSqlQuery query(db);
    if (!prepareAndExec(query, sql, values)) {
        remember(query.lastError(), db);
        out.error = gLastError.description;
        return out;
    }
    out.ok = true;
    out.rowsAffected = qMax(0, query.numRowsAffected());
    return out;
}

RowSet::RowSet(QSqlQuery query) : m_query(std::move(query))
{
    m_size = qMax(0, m_query.size());
}

std::optional<RowSet> OpenRowSet(const QString& sql, const QVariantList& values)
{
    QSqlDatabase db = Connection();
    QSqlQuery query(db);
    query.setForwardOnly(false);
    if (!prepareAndExec(query, sql, values)) {
        remember(query.lastError(), db);
        if (gLastError.connectionLost) {
            messages().show(QString(),
                            gLastError.description +
                                QStringLiteral(" Or Connection to Server is Closed!!") +
                                QLatin1Char('\n') + QStringLiteral("QXD will be done."),
                            MsgIcon::Critical);
        }
        messages().show(QString(), gLastError.description, MsgIcon::Critical);
        return std::nullopt;
    }
    return RowSet(std::move(query));
}

bool RecordExists(const QString& table, const QString& field, const QString& condition,
                  const QVariantList& values)
{
    const QString sql = QStringLiteral(" SELECT ") + field + QStringLiteral(" FROM ") + table +
                        QStringLiteral(" WHERE ") + condition + QStringLiteral(" LIMIT 1");
    QSqlDatabase db = Connection();
    QSqlQuery query(db);
    if (!prepareAndExec(query, sql, values)) {
        remember(query.lastError(), db);
        ShowErrorBox();
        return false;
    }
    return query.next();
}

void ShowErrorBox()
{
    messages().show(kTitleError, gLastError.text(), MsgIcon::Critical);
    ClearDbError();
}

void ShowInfo(const QString& prompt, const QString& title)
{
    messages().show(title, prompt, MsgIcon::Information);
}

void ShowNoTemplate()
{
    messages().show(kTitleInfo, QStringLiteral("Can't find template!!"), MsgIcon::Warning);
}

QString InlineValues(const Statement& statement)
{
    QSqlDatabase db = Connection();
    QString out;
    out.reserve(statement.sql.size() + 16 * statement.values.size());
    int next = 0;
    QChar quote;  // inside '...' or "..." a question mark is text
    for (QChar c : statement.sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'?' && next < statement.values.size()) {
            const QVariant& v = statement.values.at(next++);
            QSqlField field(QString(), v.metaType());
            field.setValue(v);
            out += db.driver()->formatValue(field);
            continue;
        }
        out += c;
    }
    return out;
}

bool WriteInTransaction(const QList<Statement>& statements)
{
    DbTransaction tx;
    QString error = tx.isActive() ? QString() : LastDbError().description;
    for (const Statement& s : statements) {
        if (!error.isEmpty())
            break;
        const ExecResult r = RunSQL(s.sql, s.values);
        if (!r.ok)
            error = r.error;
    }
    if (error.isEmpty() && !tx.commit())
        error = LastDbError().description;
    if (error.isEmpty())
        return true;
    tx.rollback();
    messages().show(QString(), error, MsgIcon::None);
    return false;
}

DbTransaction::DbTransaction()
{
    QSqlDatabase db = Connection();
    m_active = db.transaction();
    if (!m_active)
        remember(db.lastError(), db);
}

DbTransaction::~DbTransaction()
{
    rollback();
}

bool DbTransaction::commit()
{
    if (!m_active)
        return false;
    QSqlDatabase db = Connection();
    if (!db.commit()) {
        remember(db.lastError(), db);
        return false;
    }
    m_active = false;
    return true;
}

void DbTransaction::rollback()
{
    if (!m_active)
        return;
    Connection().rollback();
    m_active = false;
}

}  // namespace tovak
