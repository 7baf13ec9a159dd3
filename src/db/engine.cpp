#include "engine.h"

#include "dialect.h"
#include "namekeys.h"
#include "pg_backend.h"
#include "recordset.h"
#include "sqlcipher_backend.h"
#include "statements.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <atomic>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

namespace velmora {

DbError::DbError(ErrorKind kind, QString description)
    : kind_(kind), description_(std::move(description)), utf8_(description_.toUtf8())
{
}

QVariant Field::Value() const
{
    return rs_->Value(index_);
}

void Field::SetValue(const QVariant &value)
{
    rs_->SetValue(index_, value);
}

QString Field::Name() const
{
    return rs_->FieldName(index_);
}

Field Recordset::Fields(int index)
{
    return Field(this, index);
}

Field Recordset::Fields(const QString &name)
{
    const int index = FieldIndex(name);
    if (index < 0)
        throw DbError(ErrorKind::Sql, QStringLiteral("记录集中没有名为“%1”的字段。").arg(name));
    return Field(this, index);
}

Transaction::~Transaction()
{
    if (!done_) {
        try {
            db_.Rollback();
        } catch (const DbError &) {
            // The connection may be gone already; nothing is left to undo then.
        }
    }
}

void Database::RunBeforeCommit()
{
    if (!beforeCommit_ || inBeforeCommit_)
        return;
    inBeforeCommit_ = true;
    try {
        beforeCommit_(*this);
    } catch (...) {
        inBeforeCommit_ = false;
        throw;
    }
    inBeforeCommit_ = false;
}

void Database::RunAfterAutocommit()
{
    try {
        RunBeforeCommit();
    } catch (const DbError &) {
        // The statement itself is written; what the work would have added
        // follows with the next write.
    }
}

void Transaction::Commit()
{
    db_.CommitTrans();
    done_ = true;
}

namespace {

using backend::Connection;
using backend::Fail;
using backend::Run;
using backend::Statement;

// Writes a file's data (and its folder entry) to the disk.
void syncToDisk(const QString &path)
{
#ifdef Q_OS_UNIX
    for (const QString &p : {path, QFileInfo(path).absolutePath()}) {
        const int fd = ::open(QFile::encodeName(p).constData(), O_RDONLY);
        const bool ok = fd >= 0 && ::fsync(fd) == 0;
        if (fd >= 0)
            ::close(fd);
        if (!ok && p == path)
            Fail(ErrorKind::Io, QStringLiteral("无法把数据库副本写入磁盘:%1").arg(QDir::toNativeSeparators(path)));
    }
#else
    Q_UNUSED(path);
#endif
}

class SqlDatabase final : public Database {
public:
    SqlDatabase(std::shared_ptr<Connection> conn, QString name, QString password)
        : conn_(std::move(conn)), name_(std::move(name)), password_(std::move(password))
    {
    }
    ~SqlDatabase() override { conn_->close(); }

    std::unique_ptr<Recordset> OpenRecordset(const QString &sql, const Params &params, int options) override
    {
        conn_->ensureOpen();
        return std::make_unique<backend::SqlRecordset>(conn_, TranslateJetSql(sql), params,
                                                       (options & dbReadOnly) != 0);
    }

    long long Execute(const QString &sql, const Params &params) override
    {
        conn_->ensureOpen();
        const long long changed = Run(*conn_, TranslateJetSql(sql).sql, params);
        if (conn_->transactionDepth == 0)
            RunAfterAutocommit();
        return changed;
    }

    QStringList TableDefs() override
    {
        QStringList names;
        Statement stmt(*conn_,
                       QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"
                                      " AND substr(name, 1, 7) <> 'sqlite_'"),
                       {});
        while (stmt.step()) {
            const QString name = backend::ColumnValue(stmt.get(), 0).toString();
            // The search index's tables are the engine's business, like its own.
            if (!name.startsWith(schema::kSectionIndex))
                names.append(name);
        }
        return names;
    }

    void Close() override { conn_->close(); }
    bool IsOpen() const override { return conn_->isOpen(); }
    QString Name() const override { return name_; }
    QString Password() const override { return password_; }

    bool ReturnsRows(const QString &sql, const Params &params) override
    {
        conn_->ensureOpen();
        const Statement stmt(*conn_, TranslateJetSql(sql).sql, params);
        return sqlite3_column_count(stmt.get()) > 0;
    }

    // The outer level is a transaction, inner levels are savepoints. The
    // transaction takes the write lock at once, so it waits (up to the busy
    // timeout) for another writer to finish; one that began by reading could
    // only fail at its first write.
    void BeginTrans() override
    {
        conn_->ensureOpen();
        const int depth = conn_->transactionDepth;
        Run(*conn_, depth == 0 ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("SAVEPOINT velmora_t%1").arg(depth));
        ++conn_->transactionDepth;
    }

    void CommitTrans() override
    {
        conn_->ensureOpen();
        const int depth = conn_->transactionDepth;
        if (depth == 0)
            Fail(ErrorKind::Other, QStringLiteral("没有正在进行的事务,无法提交。"));
        if (depth == 1 && sqlite3_get_autocommit(conn_->handle())) {
            // The engine already ended the transaction after an error.
            conn_->transactionDepth = 0;
            Fail(ErrorKind::Other, QStringLiteral("事务已因先前的错误而撤销,修改没有保存。"));
        }
        if (depth == 1)
            RunBeforeCommit();
        Run(*conn_, depth == 1 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE velmora_t%1").arg(depth - 1));
        --conn_->transactionDepth;
    }

    void Rollback() override
    {
        conn_->ensureOpen();
        const int depth = conn_->transactionDepth;
        if (depth == 0)
            Fail(ErrorKind::Other, QStringLiteral("没有正在进行的事务,无法撤销。"));
        if (depth == 1) {
            if (!sqlite3_get_autocommit(conn_->handle()))
                Run(*conn_, QStringLiteral("ROLLBACK"));
        } else {
            Run(*conn_, QStringLiteral("ROLLBACK TO velmora_t%1").arg(depth - 1));
            Run(*conn_, QStringLiteral("RELEASE velmora_t%1").arg(depth - 1));
        }
        --conn_->transactionDepth;
    }

    void ExportCopy(const QString &destPath) override
    {
        conn_->ensureOpen();
        if (conn_->transactionDepth > 0)
            Fail(ErrorKind::Other, QStringLiteral("事务尚未结束,不能复制数据库。"));
        const QString shownDest = QDir::toNativeSeparators(destPath);
        // The connection opens files without creating them, and so does ATTACH:
        // the empty copy is made here, refusing any file already there.
        if (QFileInfo(destPath).exists() || QFileInfo(destPath).isSymLink())
            Fail(ErrorKind::Io, QStringLiteral("目标文件已经存在,不能覆盖:%1").arg(shownDest));
        const int fd = backend::CreateOwnerOnlyFile(destPath, QStringLiteral("数据库副本"));
#ifdef Q_OS_UNIX
        if (fd >= 0)
            ::close(fd);
#endif

        bool attached = false;
        try {
            // Attached without a key, the copy takes the key of this database.
            Run(*conn_, QStringLiteral("ATTACH DATABASE ? AS velmora_export"), {destPath});
            attached = true;
            // Before its first page is written: the copy gets the current page
            // size whatever the file's own, so compaction converts old files.
            backend::SetPageSize(*conn_, "velmora_export", kFilePageSize);
            // The copy is a new file that is synced, checked and only then swapped in,
            // so it needs no journal; a large cache keeps index building in memory.
            Run(*conn_, QStringLiteral("PRAGMA velmora_export.journal_mode = OFF"));
            Run(*conn_, QStringLiteral("PRAGMA velmora_export.synchronous = OFF"));
            Run(*conn_, QStringLiteral("PRAGMA velmora_export.cache_size = -131072"));
            Run(*conn_, QStringLiteral("SELECT sqlcipher_export('velmora_export')"));
            // The export copies the data, not the header's application id.
            Run(*conn_, QStringLiteral("PRAGMA velmora_export.application_id = %1").arg(backend::kApplicationId));
            Run(*conn_, QStringLiteral("DETACH DATABASE velmora_export"));
            attached = false;
            syncToDisk(destPath);
        } catch (...) {
            if (attached) {
                try {
                    Run(*conn_, QStringLiteral("DETACH DATABASE velmora_export"));
                } catch (const DbError &) {
                }
            }
            QFile::remove(destPath);
            QFile::remove(destPath + QStringLiteral("-journal"));
            throw;
        }
    }

    QStringList IntegrityCheck() override
    {
        QStringList problems;
        Statement stmt(*conn_, QStringLiteral("PRAGMA integrity_check"), {});
        while (stmt.step())
            problems.append(backend::ColumnValue(stmt.get(), 0).toString());
        if (problems == QStringList{QStringLiteral("ok")})
            problems.clear();
        return problems;
    }

    void ChangePassword(const QString &newPassword) override
    {
        conn_->ensureOpen();
        if (conn_->transactionDepth > 0)
            Fail(ErrorKind::Other, QStringLiteral("事务尚未结束,不能更改数据库密码。"));
        if (newPassword.isEmpty())
            Fail(ErrorKind::Other, QStringLiteral("新密码不能为空。"));
        const QByteArray key = newPassword.toUtf8();
        const int rc = sqlite3_rekey(conn_->handle(), key.constData(), int(key.size()));
        if (rc != SQLITE_OK)
            backend::ThrowEngineError(conn_->handle(), rc);
        password_ = newPassword;
    }

    Storage Kind() const override { return Storage::File; }
    int FilePageSize() const override { return conn_->pageSize; }

    QString DataMark() override
    {
        if (!conn_->isOpen() || conn_->transactionDepth > 0)
            return {};
        // This connection's own writes, and the commits of every other one.
        Statement version(*conn_, QStringLiteral("PRAGMA data_version"), {});
        version.step();
        return QStringLiteral("%1:%2:%3")
            .arg(serial_)
            .arg(sqlite3_total_changes(conn_->handle()))
            .arg(sqlite3_column_int64(version.get(), 0));
    }

    qint64 LastKey(const QString &table) override
    {
        conn_->ensureOpen();
        if (!hasAutoNumber(table))
            return 0;
        Statement stmt(*conn_, QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ? COLLATE NOCASE"), {table});
        return stmt.step() ? backend::ColumnValue(stmt.get(), 0).toLongLong() : 0;
    }

    void ReserveKeys(const QString &table, qint64 lastKey) override
    {
        conn_->ensureOpen();
        if (!hasAutoNumber(table) || lastKey <= LastKey(table))
            return;
        if (Run(*conn_, QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = ? COLLATE NOCASE"),
                {lastKey, table}) == 0)
            Run(*conn_, QStringLiteral("INSERT INTO sqlite_sequence(name, seq) VALUES (?, ?)"), {table, lastKey});
    }

private:
    // Whether the table's key is an AutoNumber (its rowid, declared
    // AUTOINCREMENT); false for a table that does not exist.
    bool hasAutoNumber(const QString &table)
    {
        const QByteArray name = table.toUtf8();
        int autoIncrement = 0;
        return sqlite3_table_column_metadata(conn_->handle(), "main", name.constData(), "rowid", nullptr, nullptr,
                                             nullptr, nullptr, &autoIncrement)
                   == SQLITE_OK
               && autoIncrement != 0;
    }

    std::shared_ptr<Connection> conn_;
    QString name_;
    QString password_;
    // Tells this connection's marks from those of connections before it.
    const quint64 serial_ = nextSerial();
    static quint64 nextSerial()
    {
        static std::atomic<quint64> last{0};
        return ++last;
    }
};

} // namespace

bool IsServerLocation(const QString &location)
{
    const QString l = location.trimmed();
    return l.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
           || l.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

std::unique_ptr<Database> OpenDatabase(const QString &path, const QString &password, FileUse use)
{
    std::unique_ptr<Database> db =
        IsServerLocation(path)
            ? pg::OpenServerDatabase(path, password, false)
            : std::make_unique<SqlDatabase>(backend::OpenConnection(path, password, false, use), path, password);
    // A database of the previous version is upgraded here, and every write of
    // this connection keeps the names' pinyin keys up to date.
    PrepareNameKeys(*db);
    return db;
}

std::unique_ptr<Database> CreateDatabase(const QString &path, const QString &password, int pageSize)
{
    if (IsServerLocation(path))
        return pg::OpenServerDatabase(path, password, true);
    return std::make_unique<SqlDatabase>(backend::OpenConnection(path, password, true, FileUse::Shared, pageSize),
                                         path, password);
}

void DisableCoreDumps()
{
#ifdef Q_OS_UNIX
    const struct rlimit none {0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
#endif
#ifdef Q_OS_LINUX
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
}

} // namespace velmora
