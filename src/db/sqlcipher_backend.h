#pragma once
// The SQLCipher connection behind Database and Recordset: RAII handles for the
// connection and its prepared statements, error mapping and the functions the
// program's dialect needs (pinyin collation, LIKE with the program's wildcards).

#include "engine.h"

#include <sqlite3.h>

#include <unicode/ucol.h>

#include <memory>
#include <unordered_set>

namespace velmora::backend {

// Marks files made by this program (the header's application id).
constexpr int kApplicationId = 0x564D4F31;

// Something that holds a prepared statement of a connection and must let it go
// when the connection closes first.
class StatementOwner {
public:
    virtual ~StatementOwner() = default;
    virtual void connectionClosing() = 0;
};

class Connection {
public:
    // Takes over holdFd, the hold on the file (see FileUse); -1 for none.
    Connection(sqlite3 *db, QString path, int holdFd);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    sqlite3 *handle() const { return db_; }
    bool isOpen() const { return db_ != nullptr; }
    const QString &path() const { return path_; }
    // Throws DbError(Closed) when the connection was closed.
    void ensureOpen() const;
    // Finalizes every statement still held and closes the connection; idempotent.
    void close();

    void attach(StatementOwner *owner) { owners_.insert(owner); }
    void detach(StatementOwner *owner) { owners_.erase(owner); }

    // Throws DbError(InUse) when the file at the connection's path is no longer
    // the one it holds (it was replaced between taking the hold and opening).
    void checkHoldsItsFile() const;

    int transactionDepth = 0;
    int pageSize = 0; // the file's cipher page size, found when opening
    UCollator *collator = nullptr; // Simplified Chinese (pinyin) order, see ZhSortKey

private:
    sqlite3 *db_;
    QString path_;
    int holdFd_ = -1;
    std::unordered_set<StatementOwner *> owners_;
};

// Throws the DbError that fits an engine result code, with the engine's detail.
[[noreturn]] void ThrowEngineError(sqlite3 *db, int rc);
// Throws DbError(kind) with the given text.
[[noreturn]] void Fail(ErrorKind kind, const QString &description);

// One prepared statement with its values bound; finalized by the destructor.
class Statement {
public:
    Statement(Connection &conn, const QString &sql, const Params &params);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // Steps once: true on a row, false when done; throws DbError on failure.
    bool step();
    sqlite3_stmt *get() const { return stmt_; }
    void finalize();

private:
    Connection &conn_;
    sqlite3_stmt *stmt_ = nullptr;
};

// Runs a statement to its end and returns the rows changed.
long long Run(Connection &conn, const QString &sql, const Params &params = {});

// Reads column i of the statement's current row (text as QString, integers as qlonglong).
QVariant ColumnValue(sqlite3_stmt *stmt, int i);

// Opens (or, with create, makes with pages of createPageSize, kFilePageSize or
// kOldFilePageSize) an encrypted database file and sets it up. An existing file
// is read with either page size.
std::shared_ptr<Connection> OpenConnection(const QString &path, const QString &password, bool create,
                                           FileUse use, int createPageSize = kFilePageSize);

// Sets the cipher (and so the engine's) page size of a database of the
// connection ("main" or an attached name) before its first read or write.
void SetPageSize(Connection &conn, const char *database, int pageSize);

// Throws DbError(Io) saying why a file (what: "数据库文件", "数据库副本") could
// not be created at path, from the system's error number.
[[noreturn]] void FailCreate(const QString &path, int error, const QString &what);
// Creates a new file readable and writable by its owner only and returns its
// descriptor (-1 where there are none); throws as FailCreate.
int CreateOwnerOnlyFile(const QString &path, const QString &what);

// The reason a write to the file at path was refused as read-only, in a sentence
// for the user: a read-only mount, or no permission.
QString ReadOnlyCause(const QString &path);

} // namespace velmora::backend
