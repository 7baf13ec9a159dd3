#pragma once
// The database engine layer: the operations the program needs from its database,
// in the shape the rest of the program calls them (open, recordsets, statements).
// Nothing here names the storage library, so another backend can stand behind it.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <exception>
#include <functional>
#include <memory>

namespace velmora {

// Values bound, in order, to the '?' placeholders of a statement.
// A null QVariant() binds SQL Null; QString binds text; integers bind integers.
using Params = QVariantList;

enum class ErrorKind {
    FileMissing,   // the database file does not exist
    WrongPassword, // the file is one of ours but the password does not open it
    NotADatabase,  // the file is not a database of this program
    JetFile,       // an old Jet/Access file
    InUse,         // locked by another program
    Damaged,       // corrupt or truncated file
    Sql,           // the engine rejected a statement
    Io,            // file system failure
    Closed,        // the connection is closed
    Unreachable,   // the database server cannot be reached
    AuthFailed,    // the server refused the user name or password
    ConnectionLost, // the connection to the server broke off
    Other
};

// Where a database lives: a file of its own, or a database server.
enum class Storage { File, Server };

// True when the location names a database server (a postgresql:// or
// postgres:// connection URI) instead of a file.
bool IsServerLocation(const QString &location);

// Every failing engine operation throws a DbError whose description is a
// clear Chinese sentence fit to show to the user as it stands.
class DbError : public std::exception {
public:
    DbError(ErrorKind kind, QString description);
    ErrorKind kind() const { return kind_; }
    const QString &description() const { return description_; }
    const char *what() const noexcept override { return utf8_.constData(); }

private:
    ErrorKind kind_;
    QString description_;
    QByteArray utf8_;
};

// OpenRecordset option: the recordset will not be edited.
constexpr int dbReadOnly = 4;

class Recordset;

// One column of the current row, by position; a light handle into its recordset.
class Field {
public:
    Field(Recordset *rs, int index) : rs_(rs), index_(index) {}
    QVariant Value() const;                // null QVariant for SQL Null
    void SetValue(const QVariant &value);  // between AddNew/Edit and Update
    QString Name() const;

private:
    Recordset *rs_;
    int index_;
};

// The rows of one SELECT. Opened at the first row (or at EOF when there is none).
// An updatable recordset (opened without dbReadOnly on one table) also takes
// AddNew/Edit, SetValue and Update. Resources are freed by Close or the destructor.
class Recordset {
public:
    virtual ~Recordset() = default;

    // DAO's EOF; named Eof because EOF is a macro of the C library.
    virtual bool Eof() const = 0;
    virtual void MoveNext() = 0;

    virtual int FieldCount() const = 0;
    virtual QString FieldName(int index) const = 0;
    // Index of a column by name (names may be Chinese), -1 when there is none.
    virtual int FieldIndex(const QString &name) const = 0;
    virtual QVariant Value(int index) const = 0;
    virtual void SetValue(int index, const QVariant &value) = 0;

    // Starts a new row. For a table with an AutoNumber key, the new id can be
    // read from the key field right away and is the id the row keeps.
    virtual void AddNew() = 0;
    virtual void Edit() = 0;
    virtual void Update() = 0;
    virtual void Close() = 0;

    Field Fields(int index);
    Field Fields(const QString &name); // throws DbError for an unknown column
};

class Database {
public:
    virtual ~Database() = default;

    // Runs a SELECT of the program's dialect (see docs/ARCHITECTURE.md).
    virtual std::unique_ptr<Recordset> OpenRecordset(const QString &sql, const Params &params = {},
                                                     int options = 0) = 0;
    // Runs a DELETE, UPDATE or INSERT; returns the number of rows changed.
    virtual long long Execute(const QString &sql, const Params &params = {}) = 0;
    // Names of the program's tables (no engine-internal ones, nor the full-text
    // index's tables, see fulltext.h).
    virtual QStringList TableDefs() = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // The file the connection was opened on.
    virtual QString Name() const = 0;
    // The password the connection was opened with (for opening the same
    // database again, as compaction does); never put it in a message.
    virtual QString Password() const = 0;
    // True when the statement gives rows (a SELECT, WITH ... SELECT, VALUES,
    // PRAGMA ...); it is prepared, not run.
    virtual bool ReturnsRows(const QString &sql, const Params &params = {}) = 0;

    virtual void BeginTrans() = 0;
    virtual void CommitTrans() = 0;
    virtual void Rollback() = 0;

    // Writes a compacted copy of the whole database, encrypted with the same
    // password, to a new file (which must not exist) and syncs it to disk.
    virtual void ExportCopy(const QString &destPath) = 0;
    // The engine's integrity check: empty when the file is sound.
    virtual QStringList IntegrityCheck() = 0;
    // Encrypts the whole file with a new password, in one transaction.
    virtual void ChangePassword(const QString &newPassword) = 0;
    // The size of the file's encrypted pages (see kFilePageSize); 0 on a server.
    virtual int FilePageSize() const { return 0; }

    virtual Storage Kind() const = 0;
    // The highest key a table's AutoNumber has handed out (0 when none), and
    // raising it (never lowering): keys copied in from elsewhere are then never
    // handed out again. A table without an AutoNumber has 0, and raising
    // does nothing.
    virtual qint64 LastKey(const QString &table) = 0;
    virtual void ReserveKeys(const QString &table, qint64 lastKey) = 0;

    // Writes committed by other connections: a descriptor that becomes
    // readable when word of one arrives (-1 when the backend sends none), and
    // reading that word: true when another connection committed a write since
    // the last call. The descriptor changes when a server connection is made
    // again after it broke off: ask for it again after a ConnectionLost error.
    virtual int ChangeNoticeSocket() const { return -1; }
    virtual bool TakeChangeNotices() { return false; }

    // A mark of what the database holds as this connection sees it: two equal
    // marks mean no write happened in between, by this connection or another.
    // Empty when that cannot be told (a server, a closed connection, an open
    // transaction, which may still roll back): then nothing read may be reused.
    virtual QString DataMark() { return {}; }

    // Work that belongs to every write: it runs before the outermost level of
    // a transaction commits (inside it) and after a statement that Execute ran
    // outside one (the schema gives new and renamed names their pinyin keys
    // this way). It never runs inside itself.
    void SetBeforeCommit(std::function<void(Database &)> work) { beforeCommit_ = std::move(work); }

protected:
    // Before a commit (a failure fails the commit), and after a statement
    // that committed on its own (a failure is left for the next write).
    void RunBeforeCommit();
    void RunAfterAutocommit();

private:
    std::function<void(Database &)> beforeCommit_;
    bool inBeforeCommit_ = false;
};

// How a connection shares its file. Every open connection keeps a hold on its
// file: a shared one lets other connections open the file too; one held alone
// is refused while any other connection, of this or another program, has the
// file open, and keeps every other connection out until it is closed
// (DbError(InUse) for them). Compaction and password changes hold the file alone.
enum class FileUse { Shared, Alone };

// The size of the encrypted pages of a database file. New files and
// compacted copies get kFilePageSize: larger pages cost less per byte to
// encrypt and copy (compaction is several times faster than with 1 KB pages)
// and a lookup still reads only a few of them. Files of earlier versions have
// kOldFilePageSize; they open as they are and are converted when compacted.
// The plain sqlcipher shell needs "PRAGMA cipher_page_size = <size>" after the
// key for a file whose pages are not 1 KB.
constexpr int kFilePageSize = 8192;
constexpr int kOldFilePageSize = 1024;

// Opens an existing database file of this program (its application id is
// checked); never creates one. A server location (IsServerLocation) opens the
// database the URI names, which must hold the program's tables; its password,
// when not empty, is given to the server apart from the URI (when empty, the
// server's client library looks in PGPASSWORD and ~/.pgpass). Throws DbError.
std::unique_ptr<Database> OpenDatabase(const QString &path, const QString &password,
                                       FileUse use = FileUse::Shared);

// Creates a new, empty, encrypted database file readable by its owner only;
// refuses an existing file. On a server location it connects to an existing
// (empty) database and refuses one that already holds the program's tables.
// Only the command-line tool and tests create databases.
// pageSize is kFilePageSize, or kOldFilePageSize for a file as earlier
// versions made them (tests).
std::unique_ptr<Database> CreateDatabase(const QString &path, const QString &password,
                                         int pageSize = kFilePageSize);

// Keeps the process from writing core dumps (and other processes of the same
// user from reading its memory): the database key is in memory while it runs.
void DisableCoreDumps();

// Runs its scope in one transaction: rolled back unless Commit() was called.
class Transaction {
public:
    explicit Transaction(Database &db) : db_(db) { db_.BeginTrans(); }
    ~Transaction();
    void Commit();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

private:
    Database &db_;
    bool done_ = false;
};

} // namespace velmora
