/*
 * Wraps one libpq connection for the server backend. Before each statement, ensureUsable refuses a
 * closed connection or one whose transaction was lost, and otherwise reconnects a dropped one and
 * applies the session settings again. exec sends parameters as text or as binary bytea. fail turns
 * each failed result into a DbError whose kind tells callers what happened. value converts text
 * results by their type OID. close resets transactionDepth and transactionLost and empties the
 * per-table cache that tableInfo fills.
 */
#include "pg_connection.h"

#include "likematch.h"
#include "location.h"

#include <vector>

namespace velmora::pg {

namespace {

// OIDs of the server's built-in types the results use.
constexpr Oid kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700,
              kFloat8 = 701, kNumeric = 1700;

// How long a statement waits for a row another workstation has locked.
constexpr int kLockTimeoutSeconds = 5;

[[noreturn]] void fail(ErrorKind kind, const QString &text)
{
    throw DbError(kind, text);
}

// Takes the result's primary message, or the connection's last error when there is no result or no
// such field, and never returns empty text.
QString serverMessage(const PGresult *r, PGconn *conn)
{
    const char *primary = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const QString text = QString::fromUtf8(primary ? primary : PQerrorMessage(conn)).trimmed();
    return text.isEmpty() ? QStringLiteral("未知错误") : text;
}

// Why a connection could not be made, from libpq's message (in the server's
// English: the messages carry no error code before the connection is up).
[[noreturn]] void failToConnect(PGconn *conn, const QString &shown, const QString &lead = QString())
{
    const QString detail = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    const QString lower = detail.toLower();
    // Login failures are recognised first, including an unknown role, then a missing database.
    // Anything else counts as an unreachable server, with libpq's own text appended.
    if (PQconnectionNeedsPassword(conn) || lower.contains(QLatin1String("password authentication failed"))
        || lower.contains(QLatin1String("no password supplied"))
        || lower.contains(QLatin1String("authentication failed"))
        || (lower.contains(QLatin1String("role \"")) && lower.contains(QLatin1String("does not exist"))))
        fail(ErrorKind::AuthFailed,
             lead + QStringLiteral("数据库服务器拒绝了登录:用户名或密码不正确(或没有提供密码)。"
                                   "请检查设置中的用户名和数据库密码:%1")
                        .arg(shown));
    if (lower.contains(QLatin1String("database \"")) && lower.contains(QLatin1String("does not exist")))
        fail(ErrorKind::FileMissing, lead + QStringLiteral("数据库服务器上没有这个数据库:%1").arg(shown));
    fail(ErrorKind::Unreachable,
         lead + QStringLiteral("无法连接数据库服务器(服务器没有运行、地址或端口不对,或网络不通):%1\n%2")
                    .arg(shown, detail));
}

// The text form of a value for the server; bytes go in binary.
QByteArray textOf(const QVariant &v)
{
    // Doubles go with 17 significant digits so they come back bit for bit: 0.1 goes as
    // 0.10000000000000001. Booleans go as 1 and 0.
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? "1" : "0";
    case QMetaType::Double:
    case QMetaType::Float:
        return QByteArray::number(v.toDouble(), 'g', 17);
    default:
        return v.toString().toUtf8();
    }
}

} // namespace

Connection::Connection(const QString &uri, const QString &password)
    : uri_(uri.trimmed().toUtf8()), password_(password), shown_(ShownLocation(uri.trimmed()))
{
    connect();
}

Connection::~Connection()
{
    close();
}

void Connection::connect()
{
    const QByteArray password = password_.toUtf8();
    // Later keywords win: the URI may set its own timeout, never the encoding;
    // an explicit password wins over one in the URI.
    std::vector<const char *> keys{"connect_timeout", "fallback_application_name", "dbname", "client_encoding"};
    std::vector<const char *> values{"10", "velmora", uri_.constData(), "UTF8"};
    if (!password_.isEmpty()) {
        keys.push_back("password");
        values.push_back(password.constData());
    }
    // Both arrays end with a null entry. expand_dbname 1 below makes libpq read the URI passed as
    // dbname as its own set of keywords.
    keys.push_back(nullptr);
    values.push_back(nullptr);
    conn_ = PQconnectdbParams(keys.data(), values.data(), 1);
    if (!conn_)
        pg::fail(ErrorKind::Other, QStringLiteral("无法为数据库连接分配内存。"));
    if (PQstatus(conn_) != CONNECTION_OK) {
        // conn_ is cleared first so this object never keeps a failed handle. The guard frees the
        // handle only after failToConnect, which always throws, has read its message.
        PGconn *broken = conn_;
        conn_ = nullptr;
        struct Finish {
            PGconn *c;
            ~Finish() { PQfinish(c); }
        } finish{broken};
        failToConnect(broken, shown_);
    }
    // If setting up the session fails, the connection is closed rather than left without its lock
    // timeout or LISTEN.
    try {
        afterConnect();
    } catch (...) {
        close();
        throw;
    }
}

void Connection::afterConnect()
{
    // Sent through execScript because PQexec takes both statements at once. The timeout turns long
    // waits for locked rows into SQLSTATE 55P03, which fail reports as InUse.
    execScript(QStringLiteral("SET lock_timeout = '%1s'; LISTEN %2").arg(kLockTimeoutSeconds).arg(QLatin1String(kChangeChannel)));
}

void Connection::close()
{
    if (conn_)
        PQfinish(conn_);
    conn_ = nullptr;
    transactionDepth = 0;
    transactionLost = false;
    tables_.clear();
}

void Connection::ensureUsable()
{
    if (!conn_)
        pg::fail(ErrorKind::Closed, QStringLiteral("数据库连接已经关闭,无法再访问数据库。"));
    // A transaction lost with the connection is refused before any reconnect, so work cannot carry
    // on in a new session as if the undone transaction still held.
    if (transactionLost)
        pg::fail(ErrorKind::ConnectionLost,
             QStringLiteral("与数据库服务器的连接在事务进行中断开了,这个事务的修改都没有写入数据库。请重新操作。"));
    if (PQstatus(conn_) == CONNECTION_OK)
        return;
    // PQreset reconnects with the same parameters. The table cache is dropped, and afterConnect
    // runs again because the lock timeout and LISTEN belonged to the old session.
    PQreset(conn_);
    tables_.clear();
    if (PQstatus(conn_) != CONNECTION_OK)
        failToConnect(conn_, shown_, QStringLiteral("与数据库服务器的连接已经断开,重新连接失败。"));
    afterConnect();
}

void Connection::fail(const PGresult *r)
{
    const QString message = serverMessage(r, conn_);
    // The connection's state is checked before the SQLSTATE, since a dropped connection gives
    // none. Inside a transaction, the lost flag makes ensureUsable refuse work until the rollbacks
    // bring the depth back to zero.
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        if (transactionDepth > 0) {
            transactionLost = true;
            pg::fail(ErrorKind::ConnectionLost,
                     QStringLiteral("与数据库服务器的连接在事务进行中断开了,这个事务的修改都没有写入数据库。"
                                    "下一次操作时会重新连接:%1")
                         .arg(shown_));
        }
        pg::fail(ErrorKind::ConnectionLost,
                 QStringLiteral("与数据库服务器的连接断开了,操作没有完成。下一次操作时会重新连接:%1").arg(shown_));
    }
    const QString state = QString::fromLatin1(r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr);
    if (state == QLatin1String("55P03"))
        pg::fail(ErrorKind::InUse, QStringLiteral("另一台工作站正在修改这些记录,等候 %1 秒后仍未结束,"
                                                  "操作未能完成,请稍后再试。")
                                       .arg(kLockTimeoutSeconds));
    if (state == QLatin1String("40001") || state == QLatin1String("40P01"))
        pg::fail(ErrorKind::InUse,
                 QStringLiteral("另一台工作站同时在修改同样的记录,操作未能完成,修改没有保存,请再试一次。"));
    if (state == QLatin1String("25P02"))
        pg::fail(ErrorKind::Other, QStringLiteral("事务已因先前的错误而撤销,修改没有保存。"));
    if (state == QLatin1String("53100"))
        pg::fail(ErrorKind::Io, QStringLiteral("数据库服务器的磁盘空间不足,操作未能完成。"));
    if (state == QLatin1String("42601") && message.contains(QLatin1String("multiple commands")))
        pg::fail(ErrorKind::Sql, QStringLiteral("SQL 语句执行失败:一次只能执行一条语句。"));
    if (state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P")))
        pg::fail(ErrorKind::ConnectionLost,
                 QStringLiteral("与数据库服务器的连接出了问题,操作没有完成:%1").arg(message));
    pg::fail(ErrorKind::Sql, QStringLiteral("SQL 语句执行失败:%1").arg(message));
}

Result Connection::exec(const QString &sql, const Params &params, const QList<int> &likeParams)
{
    ensureUsable();
    const int n = int(params.size());
    std::vector<QByteArray> texts;
    // texts holds the bytes that values points at. It is sized once so those bytes stay in place
    // until PQexecParams returns.
    texts.resize(size_t(n));
    std::vector<const char *> values(size_t(n), nullptr);
    std::vector<int> lengths(size_t(n), 0), formats(size_t(n), 0);
    std::vector<Oid> types(size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        const QVariant &v = params[i];
        if (v.isNull())
            continue;
        // A LIKE parameter is compiled into the text of a regular expression. A pattern that does
        // not compile fails as Sql before anything is sent.
        if (likeParams.contains(i)) {
            LikePattern pattern;
            QString error;
            if (!pattern.compile(v.toString(), &error))
                pg::fail(ErrorKind::Sql, error);
            texts[size_t(i)] = pattern.toRegex().toUtf8();
        } else if (v.typeId() == QMetaType::QByteArray) {
            texts[size_t(i)] = v.toByteArray();
            formats[size_t(i)] = 1;
            types[size_t(i)] = kBytea;
        } else {
            texts[size_t(i)] = textOf(v);
        }
        values[size_t(i)] = texts[size_t(i)].constData();
        lengths[size_t(i)] = int(texts[size_t(i)].size());
    }
    const QByteArray text = sql.toUtf8();
    // The last argument asks for every result column in text form, which value parses.
    Result r(PQexecParams(conn_, text.constData(), n, types.data(), values.data(), lengths.data(), formats.data(), 0));
    const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        fail(r.get());
    return r;
}

void Connection::execScript(const QString &sql)
{
    // Checks only for a closed connection, without ensureUsable's reconnect. Unlike exec, PQexec
    // takes several statements separated by semicolons.
    if (!conn_)
        pg::fail(ErrorKind::Closed, QStringLiteral("数据库连接已经关闭,无法再访问数据库。"));
    const QByteArray text = sql.toUtf8();
    Result r(PQexec(conn_, text.constData()));
    const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        fail(r.get());
}

bool Connection::returnsRows(const QString &sql, int paramCount)
{
    ensureUsable();
    const QByteArray text = sql.toUtf8();
    // Prepares and describes the unnamed statement without running it. An UPDATE describes no
    // columns and gives false; a SELECT gives true.
    Result prepared(PQprepare(conn_, "", text.constData(), paramCount, nullptr));
    if (!prepared || PQresultStatus(prepared.get()) != PGRES_COMMAND_OK)
        fail(prepared.get());
    Result described(PQdescribePrepared(conn_, ""));
    if (!described || PQresultStatus(described.get()) != PGRES_COMMAND_OK)
        fail(described.get());
    return PQnfields(described.get()) > 0;
}

// Parses the text form by the column's type OID. A bool becomes 1 or 0. A whole numeric like 42
// becomes an integer, while 12.50 fails toLongLong and becomes the double 12.5. Types not listed
// come back as UTF-8 text.
QVariant Connection::value(const PGresult *r, int row, int column)
{
    if (PQgetisnull(r, row, column))
        return QVariant();
    const char *text = PQgetvalue(r, row, column);
    const int length = PQgetlength(r, row, column);
    switch (PQftype(r, column)) {
    case kBool:
        return QVariant(qlonglong(text[0] == 't' ? 1 : 0));
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
        return QVariant(QByteArray::fromRawData(text, length).toLongLong());
    case kFloat4:
    case kFloat8:
        return QVariant(QByteArray::fromRawData(text, length).toDouble());
    case kNumeric: {
        const QByteArray digits = QByteArray::fromRawData(text, length);
        bool whole = false;
        const qlonglong n = digits.toLongLong(&whole);
        return whole ? QVariant(n) : QVariant(digits.toDouble());
    }
    case kBytea: {
        size_t size = 0;
        unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(text), &size);
        const QByteArray out(reinterpret_cast<const char *>(bytes), qsizetype(size));
        PQfreemem(bytes);
        return QVariant(out);
    }
    default:
        return QVariant(QString::fromUtf8(text, length));
    }
}

const TableInfo &Connection::tableInfo(const QString &table)
{
    // Looked up by the exact relation name and cached until close or reconnect. A table that is
    // not there is cached too, with no columns, key or sequence.
    const auto found = tables_.constFind(table);
    if (found != tables_.constEnd())
        return *found;
    TableInfo info;
    info.name = table;
    Result r = exec(QStringLiteral("SELECT c.oid, a.attnum, a.attname, a.attidentity <> '',"
                                   " CASE WHEN a.attidentity <> '' THEN pg_get_serial_sequence(quote_ident(c.relname), a.attname) END"
                                   " FROM pg_class c JOIN pg_attribute a ON a.attrelid = c.oid"
                                   " WHERE c.relname = $1 AND c.relkind IN ('r', 'p') AND pg_table_is_visible(c.oid)"
                                   " AND a.attnum > 0 AND NOT a.attisdropped"),
                    {table});
    for (int row = 0; row < PQntuples(r.get()); ++row) {
        info.oid = Oid(value(r.get(), row, 0).toLongLong());
        const QString column = value(r.get(), row, 2).toString();
        info.columns.insert(value(r.get(), row, 1).toInt(), column);
        if (value(r.get(), row, 3).toInt()) {
            info.key = column;
            info.sequence = value(r.get(), row, 4).toString();
        }
    }
    return *tables_.insert(table, info);
}

QString Connection::canonicalName(const QString &serverName)
{
    // Gives the schema's spelling of a server name, or the name unchanged when SchemaSpellings has
    // none for it.
    return SchemaSpellings().value(serverName, serverName);
}

} // namespace velmora::pg
