#pragma once
// The PostgreSQL connection behind the server backend: connecting with the
// settings' URI, running statements with bound values, turning the server's
// failures into DbError, and reconnecting after the connection broke off.

#include "engine.h"

#include <libpq-fe.h>

#include <QHash>

#include <memory>

namespace velmora::pg {

// The channel every connection listens on; the tables' triggers notify it.
inline constexpr const char kChangeChannel[] = "velmora_changes";

struct ResultDeleter {
    void operator()(PGresult *r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// What the writes of an updatable recordset need to know about a table.
struct TableInfo {
    Oid oid = 0;
    QString name;                 // as the server knows it (lower case)
    QHash<int, QString> columns;  // column number -> name on the server
    QString key;                  // the AutoNumber (identity) column, or empty
    QString sequence;             // its sequence
};

class Connection {
public:
    // Connects; throws DbError naming the cause (unreachable, authentication,
    // database missing). An empty password leaves it to libpq's own sources.
    Connection(const QString &uri, const QString &password);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    bool isOpen() const { return conn_ != nullptr; }
    void close();
    // Throws DbError(Closed) on a closed connection; inside a transaction whose
    // connection broke off, DbError(ConnectionLost); outside one, reconnects
    // first when the connection broke off.
    void ensureUsable();

    // Runs one statement with values bound ('$1', ...): those at likeParams
    // are LIKE patterns, bound as their regular expressions. Throws DbError.
    Result exec(const QString &sql, const Params &params = {}, const QList<int> &likeParams = {});
    // Runs statements of the program's own (no values) as one simple query.
    void execScript(const QString &sql);
    // Prepares a statement without running it and tells whether it gives rows.
    bool returnsRows(const QString &sql, int paramCount);

    // Reads a value of a result as the file backend gives it (integers as
    // qlonglong, true/false as 1/0, Null as a null QVariant).
    static QVariant value(const PGresult *r, int row, int column);

    const TableInfo &tableInfo(const QString &table);
    // The name of a column as the schema spells it, given the server's (lower case) name.
    static QString canonicalName(const QString &serverName);

    // The location shown in messages: the URI without any password.
    const QString &shownName() const { return shown_; }
    const QString &password() const { return password_; }
    PGconn *handle() const { return conn_; }
    int transactionDepth = 0;
    // The connection broke off inside a transaction: every call is refused
    // until the caller has ended (rolled back) all its levels.
    bool transactionLost = false;

    // Throws the DbError for a failed result.
    [[noreturn]] void fail(const PGresult *r);

private:
    void connect();
    void afterConnect();

    PGconn *conn_ = nullptr;
    QByteArray uri_;
    QString password_;
    QString shown_;
    QHash<QString, TableInfo> tables_;
};

// The schema's tables, columns, indexes, sequences and triggers on the server;
// in the caller's transaction.
void CreateServerSchema(Connection &conn);
void AddServerNameKeys(Connection &conn);
// The column names of the schema, by their lower case.
const QHash<QString, QString> &SchemaSpellings();

} // namespace velmora::pg
