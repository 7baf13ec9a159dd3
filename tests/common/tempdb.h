#pragma once
// A temporary encrypted database with the program's tables, for tests.
//
// Sample data (ids as stored):
//   CommonNames   1 阿莫西林, 2 布洛芬
//   Manufacturer  1 华北制药, 2 中美史克
//   ProductName   1 阿莫仙 (common name 1, manufacturer 1)
//                 2 芬必得 (common name 2, manufacturer 2)
//                 3 维生素C片 (no common name, no manufacturer: both 0)
//   KindsTable    1 抗生素 (Chinese), 2 Antibiotics (English), 3 解热镇痛药 (Chinese)
//   VelmoKinds    product 1: kinds 1 and 2; product 2: kind 3
//   AgentCompany  1 康达医药 with all contact columns, 2 远华代理 with Null contacts
//   VelAgencies   product 1: agent 1; product 2: agent 2
//   VelmoEName    product 1: Amoxil; product 2: Fenbid, Ibuprofen
//   DosageStyle   product 1: 胶囊 (成份, 适应症 and 价格 set, the rest Null), 片剂 (all Null);
//                 product 2: 缓释胶囊 (成份 set)

#include "db/engine.h"

#include <QMetaType>
#include <QTemporaryDir>

namespace velmora::test {

class TempDb {
public:
    static const QString kPassword;

    // Creates velmo.mdb in a new temporary folder, with the tables and,
    // unless withSampleData is false, the sample rows above. With the
    // environment variable VELMORA_TEST_SERVER set, a server database instead:
    // the tests of the window run a second time so (see tests/CMakeLists.txt);
    // their fixtures write SQL both storages understand, or FailWrites.
    explicit TempDb(bool withSampleData = true);
    // The same on the given storage: a file as above (with pages of
    // filePageSize: kOldFilePageSize makes a file as earlier versions did), or a
    // new database on the tests' PostgreSQL server (see pgserver.h), opened
    // without a password.
    explicit TempDb(Storage storage, bool withSampleData = true, int filePageSize = kFilePageSize);
    ~TempDb(); // releases Module1 if it was installed there

    // A temporary folder (for a server database too).
    QString dir() const { return dir_.path(); }
    // The file, or the server database's URI.
    QString path() const { return path_; }
    QString password() const { return storage_ == Storage::File ? kPassword : QString(); }
    Storage storage() const { return storage_; }

    std::unique_ptr<Database> open() const;
    // Resets Module1 and opens this database as its gDB.
    void install();

    // One value of a statement's first row (null when there is no row),
    // read on a connection of its own.
    QVariant scalar(const QString &sql, const Params &params = {}) const;
    void execute(const QString &sql, const Params &params = {}) const;

    TempDb(const TempDb &) = delete;
    TempDb &operator=(const TempDb &) = delete;

private:
    friend void FailWrites(const TempDb &db, const QString &write, const QString &table, const QString &message);

    QTemporaryDir dir_;
    Storage storage_ = Storage::File;
    QString path_;
    QString serverDatabase_; // its name on the server
    bool installed_ = false;
};

// Inserts the sample rows described above.
void InsertSampleData(Database &db);

// From now on every write of one kind ("INSERT", "UPDATE" or "DELETE") to the
// table fails with the message, as a database refusing it would: a trigger
// raising the error, in the storage's own language. Connections already open
// see it too.
void FailWrites(const TempDb &db, const QString &write, const QString &table, const QString &message);

// Runs statements on a database file in the plain sqlcipher shell, the key
// and the file's page size given first on its standard input; returns what it
// printed, or fails the test when it wrote errors or is not installed (then
// it returns an empty text).
QString RunPlainShell(const QString &path, const QString &password, const QString &statements,
                      int pageSize = kFilePageSize);

} // namespace velmora::test

// Tests run on both storages with a data column of this type.
Q_DECLARE_METATYPE(velmora::Storage)
