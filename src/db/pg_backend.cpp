#include "pg_backend.h"

#include "dialect.h"
#include "pg_connection.h"
#include "pg_recordset.h"
#include "schema.h"

namespace velmora::pg {

namespace {

[[noreturn]] void fail(ErrorKind kind, const QString &text)
{
    throw DbError(kind, text);
}

class PgDatabase final : public Database {
public:
    explicit PgDatabase(std::shared_ptr<Connection> conn) : conn_(std::move(conn)) {}
    ~PgDatabase() override { conn_->close(); }

    Connection &connection() { return *conn_; }

    std::unique_ptr<Recordset> OpenRecordset(const QString &sql, const Params &params, int options) override
    {
        const Translation t = translate(sql, params);
        if ((options & dbReadOnly) == 0 && !t.table.isEmpty()) {
            if (Result r = tryUpdatable(t, params))
                return std::make_unique<PgRecordset>(conn_, t, std::move(r), true);
        }
        return std::make_unique<PgRecordset>(conn_, t, run(t, t.sql, params), false);
    }

    long long Execute(const QString &sql, const Params &params) override
    {
        const Translation t = translate(sql, params);
        Result r = run(t, t.sql, params);
        const long long changed = QByteArray(PQcmdTuples(r.get())).toLongLong();
        if (conn_->transactionDepth == 0)
            RunAfterAutocommit();
        return changed;
    }

    QStringList TableDefs() override
    {
        Result r = conn_->exec(QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = current_schema()"
                                              " ORDER BY tablename"));
        QStringList names;
        for (int row = 0; row < PQntuples(r.get()); ++row)
            names << Connection::canonicalName(Connection::value(r.get(), row, 0).toString());
        return names;
    }

    void Close() override { conn_->close(); }
    bool IsOpen() const override { return conn_->isOpen(); }
    QString Name() const override { return conn_->shownName(); }
    QString Password() const override { return conn_->password(); }

    bool ReturnsRows(const QString &sql, const Params &params) override
    {
        const Translation t = translate(sql, params);
        return conn_->returnsRows(t.sql, t.paramCount);
    }

    // The outer level is a transaction, inner levels are savepoints. A
    // statement that fails inside a transaction spoils it up to its innermost
    // savepoint: rolling back that level recovers, committing is refused.
    void BeginTrans() override
    {
        conn_->ensureUsable();
        const int depth = conn_->transactionDepth;
        conn_->exec(depth == 0 ? QStringLiteral("BEGIN") : QStringLiteral("SAVEPOINT velmora_t%1").arg(depth));
        ++conn_->transactionDepth;
    }

    // A commit that fails leaves the level open: the caller rolls it back
    // (as Transaction does), which always ends it.
    void CommitTrans() override
    {
        const int depth = conn_->transactionDepth;
        if (depth == 0) {
            conn_->ensureUsable();
            fail(ErrorKind::Other, QStringLiteral("没有正在进行的事务,无法提交。"));
        }
        conn_->ensureUsable(); // refuses a transaction lost with the connection
        if (PQtransactionStatus(conn_->handle()) == PQTRANS_INERROR && depth == 1) {
            conn_->exec(QStringLiteral("ROLLBACK"));
            conn_->transactionDepth = 0;
            fail(ErrorKind::Other, QStringLiteral("事务已因先前的错误而撤销,修改没有保存。"));
        }
        if (depth == 1)
            RunBeforeCommit();
        try {
            conn_->exec(depth == 1 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE velmora_t%1").arg(depth - 1));
        } catch (const DbError &e) {
            // The connection broke off during the commit itself: the server may
            // or may not have committed before it went.
            if (e.kind() == ErrorKind::ConnectionLost && depth == 1)
                fail(ErrorKind::ConnectionLost,
                     QStringLiteral("提交修改时与数据库服务器的连接断开了,无法确定修改是否已经保存,"
                                    "请稍后重新查看这些记录:%1")
                         .arg(conn_->shownName()));
            throw;
        }
        --conn_->transactionDepth;
    }

    // Ends the innermost level. A transaction lost with the connection is
    // already undone on the server: its levels end without a word to it.
    void Rollback() override
    {
        const int depth = conn_->transactionDepth;
        if (conn_->transactionLost && depth > 0) {
            endLostLevel();
            return;
        }
        conn_->ensureUsable();
        if (depth == 0)
            fail(ErrorKind::Other, QStringLiteral("没有正在进行的事务,无法撤销。"));
        try {
            if (depth == 1) {
                conn_->exec(QStringLiteral("ROLLBACK"));
            } else {
                conn_->exec(QStringLiteral("ROLLBACK TO velmora_t%1").arg(depth - 1));
                conn_->exec(QStringLiteral("RELEASE velmora_t%1").arg(depth - 1));
            }
        } catch (const DbError &e) {
            if (e.kind() != ErrorKind::ConnectionLost)
                throw;
            // Lost just now: nothing of the transaction was written.
            conn_->transactionLost = depth > 1;
        }
        --conn_->transactionDepth;
    }

    void ExportCopy(const QString &) override
    {
        conn_->ensureUsable();
        fail(ErrorKind::Other, QStringLiteral("数据库在数据库服务器上,不能在本机复制或压缩:"
                                              "服务器会自己整理和回收存储空间,不需要压缩。"));
    }

    // The server checks its own storage; here: the connection works and the
    // program's tables are there.
    QStringList IntegrityCheck() override
    {
        QStringList problems;
        for (const QString &table : MissingTables(*this))
            problems << QStringLiteral("缺少数据表 %1").arg(table);
        return problems;
    }

    void ChangePassword(const QString &) override
    {
        conn_->ensureUsable();
        fail(ErrorKind::Other, QStringLiteral("数据库在数据库服务器上,登录密码由服务器管理,"
                                              "请由服务器管理员在服务器上更改。"));
    }

    Storage Kind() const override { return Storage::Server; }

    qint64 LastKey(const QString &table) override
    {
        const QString sequence = sequenceOf(table);
        if (sequence.isEmpty())
            return 0;
        Result r = conn_->exec(
            QStringLiteral("SELECT CASE WHEN is_called THEN last_value ELSE 0 END FROM %1").arg(sequence));
        return Connection::value(r.get(), 0, 0).toLongLong();
    }

    void ReserveKeys(const QString &table, qint64 lastKey) override
    {
        const QString sequence = sequenceOf(table);
        if (sequence.isEmpty())
            return;
        conn_->exec(QStringLiteral("SELECT setval($1::regclass, $2) FROM %1 WHERE $2 > CASE WHEN is_called"
                                   " THEN last_value ELSE 0 END")
                        .arg(sequence),
                    {sequence, lastKey});
    }

    int ChangeNoticeSocket() const override { return conn_->isOpen() ? PQsocket(conn_->handle()) : -1; }

    bool TakeChangeNotices() override
    {
        if (!conn_->isOpen())
            return false;
        PGconn *c = conn_->handle();
        PQconsumeInput(c);
        bool others = false;
        while (PGnotify *notice = PQnotifies(c)) {
            others = others || notice->be_pid != PQbackendPID(c);
            PQfreemem(notice);
        }
        return others;
    }

private:
    // Runs a translated statement. The server's messages name columns and
    // tables in its lower case: they are given the statement's spelling back.
    Result run(const Translation &t, const QString &sql, const Params &params)
    {
        try {
            return conn_->exec(sql, params, t.likeParams);
        } catch (const DbError &e) {
            if (e.kind() != ErrorKind::Sql)
                throw;
            QString text = e.description();
            for (auto s = t.spellings.constBegin(); s != t.spellings.constEnd(); ++s) {
                if (s.key() != s.value())
                    text.replace(QLatin1Char('"') + s.key() + QLatin1Char('"'), QLatin1Char('"') + s.value() + QLatin1Char('"'));
            }
            throw DbError(ErrorKind::Sql, text);
        }
    }

    Translation translate(const QString &sql, const Params &params)
    {
        conn_->ensureUsable();
        Translation t = TranslateJetSql(sql, SqlTarget::Server);
        if (!t.error.isEmpty())
            fail(ErrorKind::Sql, t.error);
        if (t.paramCount != params.size())
            fail(ErrorKind::Sql, QStringLiteral("SQL 语句执行失败:语句需要 %1 个参数值,却提供了 %2 个。")
                                     .arg(t.paramCount)
                                     .arg(params.size()));
        return t;
    }

    // The rows with their ctid, locked inside a transaction (FOR UPDATE), so a
    // read-compare-write in one transaction cannot lose another workstation's
    // update. Null when the statement cannot be read that way.
    Result tryUpdatable(const Translation &t, const Params &params)
    {
        QString sql = t.sqlWithRowid.trimmed();
        while (sql.endsWith(QLatin1Char(';')))
            sql.chop(1);
        const bool inTransaction = conn_->transactionDepth > 0;
        if (!inTransaction) {
            try {
                return run(t, sql, params);
            } catch (const DbError &e) {
                if (e.kind() != ErrorKind::Sql)
                    throw;
                return nullptr;
            }
        }
        // A failed statement would spoil the transaction: try it in a savepoint.
        conn_->exec(QStringLiteral("SAVEPOINT velmora_rs"));
        try {
            Result r = run(t, sql + QStringLiteral(" FOR UPDATE"), params);
            conn_->exec(QStringLiteral("RELEASE velmora_rs"));
            return r;
        } catch (const DbError &e) {
            if (e.kind() != ErrorKind::Sql)
                throw;
            conn_->exec(QStringLiteral("ROLLBACK TO velmora_rs"));
            conn_->exec(QStringLiteral("RELEASE velmora_rs"));
            return nullptr;
        }
    }

    // A level of a transaction lost with the connection ends without a word to
    // the server; with the last one the next call may reconnect.
    void endLostLevel()
    {
        if (--conn_->transactionDepth == 0)
            conn_->transactionLost = false;
    }

    // The sequence of a table's AutoNumber; empty without one.
    QString sequenceOf(const QString &table)
    {
        conn_->ensureUsable();
        QString name = table;
        for (QChar &c : name) {
            if (c >= u'A' && c <= u'Z')
                c = QChar(c.unicode() + 32);
        }
        return conn_->tableInfo(name).sequence;
    }

    std::shared_ptr<Connection> conn_;
};

// A text array literal of the values: each quoted, with its quotes and
// backslashes escaped.
QString textArray(const QStringList &values)
{
    QString out = QStringLiteral("{");
    for (const QString &value : values) {
        if (out.size() > 1)
            out += QLatin1Char(',');
        out += QLatin1Char('"');
        for (const QChar ch : value) {
            if (ch == u'"' || ch == u'\\')
                out += QLatin1Char('\\');
            out += ch;
        }
        out += QLatin1Char('"');
    }
    return out + QLatin1Char('}');
}

bool hasAnyTable(Connection &conn, const QStringList &tables)
{
    QStringList names;
    for (const QString &t : tables)
        names << t.toLower();
    Result r = conn.exec(QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = current_schema()"
                                        " AND tablename = ANY($1::text[])"),
                         {textArray(names)});
    return Connection::value(r.get(), 0, 0).toLongLong() > 0;
}

} // namespace

std::unique_ptr<Database> OpenServerDatabase(const QString &uri, const QString &password, bool create)
{
    auto conn = std::make_shared<Connection>(uri, password);
    const bool ours = hasAnyTable(*conn, kDataTables);
    if (create) {
        // Chinese text and the ICU collation need a UTF-8 database.
        Result encoding = conn->exec(QStringLiteral("SELECT pg_encoding_to_char(encoding) FROM pg_database"
                                                    " WHERE datname = current_database()"));
        if (Connection::value(encoding.get(), 0, 0).toString() != QLatin1String("UTF8"))
            fail(ErrorKind::Other, QStringLiteral("该数据库的字符编码不是 UTF8,不能存放本程序的数据;"
                                                  "请让服务器管理员以 ENCODING 'UTF8' 新建数据库:%1")
                                       .arg(conn->shownName()));
    }
    if (create && ours)
        fail(ErrorKind::Other,
             QStringLiteral("该数据库中已经有本程序的数据表,不能在这里新建数据库:%1").arg(conn->shownName()));
    if (!create && !ours)
        fail(ErrorKind::NotADatabase,
             QStringLiteral("该数据库中没有本程序的数据表,不是本程序的数据库:%1").arg(conn->shownName()));
    return std::make_unique<PgDatabase>(std::move(conn));
}

namespace {

Connection &serverConnection(Database &db)
{
    auto *server = dynamic_cast<PgDatabase *>(&db);
    if (!server)
        fail(ErrorKind::Other, QStringLiteral("不是数据库服务器上的数据库。"));
    server->connection().ensureUsable();
    return server->connection();
}

} // namespace

void CreateServerSchema(Database &db)
{
    CreateServerSchema(serverConnection(db));
}

void AddServerNameKeys(Database &db)
{
    AddServerNameKeys(serverConnection(db));
}

void ForServerNamesWithoutKeys(Database &db, const QString &table, const QString &column, int batch,
                               const std::function<void(const QVariantList &names)> &give)
{
    // One cursor reads the names once, as they stood when it was opened; a
    // statement per batch would scan the table again for every batch.
    Connection &conn = serverConnection(db);
    conn.exec(QStringLiteral("DECLARE velmora_unkeyed NO SCROLL CURSOR FOR"
                             " SELECT DISTINCT %2 FROM %1 WHERE NameKey IS NULL")
                  .arg(table, column));
    const QString fetch = QStringLiteral("FETCH FORWARD %1 FROM velmora_unkeyed").arg(batch);
    for (;;) {
        Result r = conn.exec(fetch);
        QVariantList names;
        for (int row = 0; row < PQntuples(r.get()); ++row)
            names << Connection::value(r.get(), row, 0);
        if (names.isEmpty())
            break;
        give(names);
    }
    conn.exec(QStringLiteral("CLOSE velmora_unkeyed"));
}

void SetServerNameKeys(Database &db, const QString &table, const QString &column, const QStringList &names,
                       const QList<QByteArray> &keys, const QStringList &codes)
{
    // One statement for a whole batch instead of a round trip per name: the
    // names, keys (as hex) and codes go as three arrays read side by side.
    QStringList hexKeys;
    for (const QByteArray &key : keys)
        hexKeys << QString::fromLatin1(key.toHex());
    const QString sql = QStringLiteral("UPDATE %1 AS t SET NameKey = decode(v.k, 'hex'), NameCode = v.c"
                                       " FROM unnest($1::text[], $2::text[], $3::text[]) AS v(n, k, c)"
                                       " WHERE t.%2 = v.n AND t.NameKey IS NULL")
                            .arg(table, column);
    serverConnection(db).exec(sql, {textArray(names), textArray(hexKeys), textArray(codes)});
}

} // namespace velmora::pg
