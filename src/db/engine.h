#pragma once
// The database engine layer: the operations the program needs from its database,
// in the shape the rest of the program calls them (open, recordsets, statements).
// Nothing here names the storage library, so another backend can stand behind it.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <exception>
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
    Other
};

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
    // Names of the program's tables (no engine-internal ones).
    virtual QStringList TableDefs() = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // The file the connection was opened on.
    virtual QString Name() const = 0;

    virtual void BeginTrans() = 0;
    virtual void CommitTrans() = 0;
    virtual void Rollback() = 0;

    // Writes a compacted copy of the whole database, encrypted with the same
    // password, to a new file (which must not exist) and syncs it to disk.
    virtual void ExportCopy(const QString &destPath) = 0;
    // The engine's integrity check: empty when the file is sound.
    virtual QStringList IntegrityCheck() = 0;
};

// Opens an existing database file; never creates one. Throws DbError.
std::unique_ptr<Database> OpenDatabase(const QString &path, const QString &password);

// Creates a new, empty, encrypted database file; refuses an existing file.
// Only the command-line tool and tests create databases.
std::unique_ptr<Database> CreateDatabase(const QString &path, const QString &password);

// Takes a database file for this process alone while it is replaced on disk.
// Every open connection keeps a shared hold on its file, so this throws
// DbError(InUse) while any connection, of this or another program, has the
// file open. Released by the destructor. A missing file needs no hold.
class ExclusiveFileUse {
public:
    explicit ExclusiveFileUse(const QString &path);
    ~ExclusiveFileUse();
    ExclusiveFileUse(const ExclusiveFileUse &) = delete;
    ExclusiveFileUse &operator=(const ExclusiveFileUse &) = delete;

private:
    int fd_ = -1;
};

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
