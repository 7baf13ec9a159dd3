// The engine layer's database files: opening them and the errors a user reads
// when one cannot be opened, either page size and a new password, the
// encrypted copy, other connections holding the file, and what a file's
// permissions, a swapped file and a read-only mount do to writes.

#include "db/engine.h"
#include "enginetest.h"
#include "tempdb.h"
#include "testfiles.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

#include <chrono>
#include <functional>
#include <thread>

using namespace velmora;
using namespace velmora::test;

namespace {

// Runs statements in the stock sqlcipher shell on a file with pages of
// pageSize, the key passed on stdin.
QString sqlcipherShell(const QString &file, const QString &password, const QString &statements,
                       int pageSize = kFilePageSize)
{
    QProcess shell;
    shell.start(QStringLiteral("sqlcipher"), {file});
    if (!shell.waitForStarted())
        return QStringLiteral("<sqlcipher did not start>");
    // The page size is not in the file: the shell is told it after the key.
    shell.write(QStringLiteral("PRAGMA key='%1';\nPRAGMA cipher_page_size = %2;\n%3\n")
                    .arg(password)
                    .arg(pageSize)
                    .arg(statements)
                    .toUtf8());
    shell.closeWriteChannel();
    shell.waitForFinished();
    return QString::fromUtf8(shell.readAllStandardOutput() + shell.readAllStandardError()).trimmed();
}

} // namespace

// QtTest runs each private slot as a test. A slot ending in _data supplies rows to the slot of the
// same name, which runs once per row and reads the row through QFETCH.
class TestEngineFiles : public QObject {
    Q_OBJECT

private slots:
    void openFailures_data();
    void openFailures();
    void openNeverCreatesAFile();
    void filesOfEitherPageSize_data();
    void filesOfEitherPageSize();
    void fileInUse();
    // The rows come from backends(), and createRefusesAnExistingFile reads the row it is run for
    // through storage().
    void createRefusesAnExistingFile_data() { backends(); }
    void createRefusesAnExistingFile();
    void exportCopyKeepsDataKeyAndAutoNumbers();
    void exportCopyFailuresLeaveNoFile();
    void fileHeldAloneOnlyWhenNoConnectionIsOpen();
    void writeTransactionWaitsForAnotherWriter();
    void writeToAFileSwappedAwayIsNotCalledReadOnly();
    void newFilesAreReadableByTheirOwnerOnly();
    void readOnlyMountIsSaidSo();
};

// openFailures uses one value of BadFile per row to choose what to put at the path before opening
// it. Q_DECLARE_METATYPE below lets the enum be a QTest column.
enum class BadFile {
    Missing, WrongPassword, PlainSqlite, JetFile, AceFile, Empty, Truncated, TruncatedAtPage, RandomBytes, RandomPages,
    Folder, ForeignApplication
};
Q_DECLARE_METATYPE(BadFile)

void TestEngineFiles::openFailures_data()
{
    // Each row pairs a file to build with the ErrorKind the DbError must carry and a phrase its
    // description must contain.
    QTest::addColumn<BadFile>("file");
    QTest::addColumn<ErrorKind>("kind");
    QTest::addColumn<QString>("cause"); // words the message must contain

    QTest::newRow("missing") << BadFile::Missing << ErrorKind::FileMissing << QStringLiteral("找不到");
    QTest::newRow("wrong password") << BadFile::WrongPassword << ErrorKind::WrongPassword << QStringLiteral("密码不正确");
    QTest::newRow("plain sqlite") << BadFile::PlainSqlite << ErrorKind::NotADatabase << QStringLiteral("未加密");
    QTest::newRow("jet") << BadFile::JetFile << ErrorKind::JetFile << QStringLiteral("Access");
    // Jet and ACE files are told apart only by their signature, and both are reported as
    // ErrorKind::JetFile.
    QTest::newRow("ace") << BadFile::AceFile << ErrorKind::JetFile << QStringLiteral("Access");
    QTest::newRow("empty") << BadFile::Empty << ErrorKind::NotADatabase << QStringLiteral("空的");
    QTest::newRow("truncated") << BadFile::Truncated << ErrorKind::Damaged << QStringLiteral("截断");
    QTest::newRow("truncated at a page") << BadFile::TruncatedAtPage << ErrorKind::Damaged << QStringLiteral("损坏");
    QTest::newRow("random bytes") << BadFile::RandomBytes << ErrorKind::Damaged << QStringLiteral("损坏");
    // Without the key a foreign file of whole pages cannot be told from a locked one.
    QTest::newRow("random whole pages") << BadFile::RandomPages << ErrorKind::WrongPassword
                                        << QStringLiteral("不是本程序的数据库");
    QTest::newRow("folder") << BadFile::Folder << ErrorKind::NotADatabase << QStringLiteral("文件夹");
    // Opens with the password, but another program's mark is in its header.
    QTest::newRow("another program's file") << BadFile::ForeignApplication << ErrorKind::NotADatabase
                                            << QStringLiteral("不是本程序的数据库");
}

// Builds the row's file and notes its size, then expects OpenDatabase to throw. It checks the
// error and then that the file is untouched.
void TestEngineFiles::openFailures()
{
    QFETCH(BadFile, file);
    QFETCH(ErrorKind, kind);
    QFETCH(QString, cause);

    QTemporaryDir dir;
    // The file name holds non-ASCII characters and a space, and the message must carry the whole
    // path in native form.
    const QString path = dir.filePath(QStringLiteral("数据 库.mdb"));
    const QString password = QStringLiteral("Secret-Pw-42");
    switch (file) {
    case BadFile::Missing:
        break;
    case BadFile::Folder:
        QVERIFY(QDir().mkpath(path));
        break;
    case BadFile::WrongPassword:
    case BadFile::Truncated:
    case BadFile::TruncatedAtPage:
    case BadFile::ForeignApplication: {
        // Only the wrong-password row is created with a key other than the one opened with below.
        // The damaged and foreign rows share the key, so they fail for their content and not for
        // the key.
        auto db = CreateDatabase(path, file == BadFile::WrongPassword ? QStringLiteral("another-password") : password);
        db->Execute("CREATE TABLE t (a TEXT)");
        if (file == BadFile::ForeignApplication)
            db->Execute("PRAGMA application_id = 1234");
        // 50 rows of 200 characters, about 10,000 bytes of text, make the file long enough for the
        // cuts below to remove stored data.
        for (int i = 0; i < 50; ++i)
            db->Execute("INSERT INTO t VALUES (?)", {QString(200, QLatin1Char('x'))});
        db->Close();
        if (file == BadFile::Truncated)
            QVERIFY(QFile::resize(path, QFileInfo(path).size() - 700));
        if (file == BadFile::TruncatedAtPage)
            QVERIFY(QFile::resize(path, kFilePageSize));
        break;
    }
    case BadFile::PlainSqlite: {
        // The shell is given no key, so sqlcipher writes an ordinary unencrypted SQLite file,
        // which the engine must name as unencrypted.
        QProcess shell;
        shell.start("sqlcipher", {path});
        shell.write("CREATE TABLE t (a); INSERT INTO t VALUES (1);\n");
        shell.closeWriteChannel();
        QVERIFY(shell.waitForFinished());
        break;
    }
    case BadFile::JetFile:
    case BadFile::AceFile: {
        // The file is 4096 zero bytes with a 15-byte signature written at offset 4. Both signature
        // strings are 15 bytes long, so the replace does not change the length.
        QByteArray bytes(4096, '\0');
        bytes.replace(4, 15, file == BadFile::JetFile ? "Standard Jet DB" : "Standard ACE DB");
        writeFile(path, bytes);
        break;
    }
    case BadFile::Empty:
        writeFile(path, QByteArray());
        break;
    case BadFile::RandomBytes:
    case BadFile::RandomPages: {
        QByteArray bytes;
        // The pattern is fixed, so every run writes the same bytes: 4096 of them for the
        // whole-pages row and 3000 for the odd-length row.
        for (int i = 0; i < (file == BadFile::RandomPages ? 4096 : 3000); ++i)
            bytes.append(char((i * 7919 + 13) % 251));
        writeFile(path, bytes);
        break;
    }
    }
    // For the missing row this is 0 both before and after. Whether a file appeared is then caught
    // by the exists check at the end.
    const qint64 sizeBefore = QFileInfo(path).size();

    // Any return from OpenDatabase fails the row. The catch checks the kind, the cause, the path
    // and that the password never shows in the message.
    try {
        OpenDatabase(path, password);
        QFAIL("the file opened");
    } catch (const DbError &e) {
        QCOMPARE(e.kind(), kind);
        QVERIFY2(e.description().contains(cause), qPrintable(e.description()));
        QVERIFY2(e.description().contains(QDir::toNativeSeparators(path)), qPrintable(e.description()));
        QVERIFY(!e.description().contains(password));
    }
    // The file is left as it was (an empty file is not turned into a database).
    QCOMPARE(QFileInfo(path).size(), sizeBefore);
    // Only the missing row ends with nothing at the path; a folder counts as existing.
    QCOMPARE(QFileInfo::exists(path), file != BadFile::Missing);
}

void TestEngineFiles::filesOfEitherPageSize_data()
{
    QTest::addColumn<int>("pageSize");
    QTest::newRow("current pages") << kFilePageSize;
    QTest::newRow("1 KB pages of earlier versions") << kOldFilePageSize;
}

// Files of either page size open, read, write and change their password; a
// wrong password is told as such, and trying it (with both sizes) writes nothing.
void TestEngineFiles::filesOfEitherPageSize()
{
    QFETCH(int, pageSize);
    // TempDb builds its file with the row's page size, so both sizes pass through the same steps
    // below.
    TempDb t(Storage::File, true, pageSize);
    const QString newPassword = QStringLiteral("New-Pw-7");
    const QStringList names{QStringLiteral("阿莫仙"), QStringLiteral("芬必得"), QStringLiteral("维生素C片")};
    // Snapshots the file's bytes and opens with the given password. It requires WrongPassword and
    // then requires identical bytes, so a failed open writes nothing.
    const auto wrongPassword = [&](const QString &password) {
        const QByteArray before = fileBytes(t.path());
        try {
            OpenDatabase(t.path(), password);
            QFAIL("opened with a wrong password");
        } catch (const DbError &e) {
            QCOMPARE(e.kind(), ErrorKind::WrongPassword);
            QVERIFY2(e.description().contains(QStringLiteral("密码不正确")), qPrintable(e.description()));
        }
        QCOMPARE(fileBytes(t.path()), before);
    };
    wrongPassword(QStringLiteral("wrong"));
    {
        const QByteArray before = fileBytes(t.path());
        auto db = t.open();
        QCOMPARE(db->FilePageSize(), pageSize);
        QCOMPARE(column(*db, "SELECT ProductName FROM ProductName ORDER BY Pro_ID"), names);
        QCOMPARE(fileBytes(t.path()), before);
        db->Execute("INSERT INTO ProductName (ProductName) VALUES (?)", {QStringLiteral("新药")});
        // Done in the middle of the edits, so the insert is made under the old key and the update
        // under the new one, on the same connection.
        db->ChangePassword(newPassword);
        db->Execute("UPDATE ProductName SET ProductName = ? WHERE Pro_ID = 4", {QStringLiteral("新药片")});
    }
    // After ChangePassword the password the file was made with is the wrong one, and trying it
    // must still leave the bytes alone.
    wrongPassword(t.password());
    auto db = OpenDatabase(t.path(), newPassword);
    QCOMPARE(db->FilePageSize(), pageSize);
    // The file starts with three names, so the inserted row is Pro_ID 4. It appears here under the
    // name given after the password change.
    QCOMPARE(column(*db, "SELECT ProductName FROM ProductName ORDER BY Pro_ID"), names + QStringList{"新药片"});
    QVERIFY(db->IntegrityCheck().isEmpty());
    db->Close();
    // The stock shell reads it when told the page size after the key.
    QCOMPARE(sqlcipherShell(t.path(), newPassword, "SELECT count(*) FROM ProductName;", pageSize), QStringLiteral("4"));
}

void TestEngineFiles::openNeverCreatesAFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("velmo.mdb");
    // The open must fail, and the directory must stay empty: no database, journal or other entry
    // is left behind.
    QVERIFY_THROWS_EXCEPTION(DbError, OpenDatabase(path, "pw"));
    QVERIFY(!QFileInfo::exists(path));
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

void TestEngineFiles::fileInUse()
{
    TempDb t;
    // Another connection keeps the file locked for itself.
    auto holder = t.open();
    // In EXCLUSIVE mode a connection keeps its locks once it has taken them. The no-op UPDATE
    // takes the write lock, which the holder then keeps until it closes.
    holder->Execute("PRAGMA locking_mode = EXCLUSIVE");
    holder->Execute("UPDATE ProductName SET ProductName=ProductName WHERE Pro_ID=1");
    try {
        OpenDatabase(t.path(), t.password());
        QFAIL("opened a locked file");
    } catch (const DbError &e) {
        QCOMPARE(e.kind(), ErrorKind::InUse);
        QVERIFY2(e.description().contains(QStringLiteral("其他程序使用")), qPrintable(e.description()));
    }
    holder->Close();
    // After the holder closes, the failed open has left the three rows intact.
    QCOMPARE(t.scalar("SELECT count(*) FROM ProductName").toInt(), 3);
}

void TestEngineFiles::createRefusesAnExistingFile()
{
    TempDb t(storage());
    const qint64 size = QFileInfo(t.path()).size();
    // Creating over an existing file must throw and leave its size and rows unchanged.
    QVERIFY_THROWS_EXCEPTION(DbError, CreateDatabase(t.path(), t.password()));
    QCOMPARE(QFileInfo(t.path()).size(), size);
    QCOMPARE(t.scalar("SELECT count(*) FROM ProductName").toInt(), 3);
}

void TestEngineFiles::exportCopyKeepsDataKeyAndAutoNumbers()
{
    TempDb t;
    // The copy's name holds non-ASCII characters and an apostrophe, and the export must write to
    // exactly that name.
    const QString copy = t.dir() + QStringLiteral("/副本's copy.tmp");
    qint32 deletedId = 0;
    {
        auto db = t.open();
        // AddNew gives the new row its Pro_ID before Update, so deletedId is read here. Deleting
        // the row then leaves deletedId as the highest number used but held by no row.
        auto rs = db->OpenRecordset("SELECT TOP 1 ProductName,Pro_ID FROM ProductName");
        rs->AddNew();
        rs->Fields("ProductName").SetValue(QStringLiteral("将被删除"));
        deletedId = rs->Fields("Pro_ID").Value().toInt();
        rs->Update();
        rs->Close();
        db->Execute("DELETE * FROM ProductName WHERE Pro_ID=?", {deletedId});
        db->ExportCopy(copy);
        QVERIFY(db->IsOpen());
    }
    auto db = OpenDatabase(copy, t.password());
    QCOMPARE(db->FilePageSize(), kFilePageSize);
    QCOMPARE(column(*db, "SELECT ProductName FROM ProductName ORDER BY Pro_ID"),
             (QStringList{QStringLiteral("阿莫仙"), QStringLiteral("芬必得"), QStringLiteral("维生素C片")}));
    // The copy must carry the same table definitions as the source.
    QCOMPARE(db->TableDefs(), OpenDatabase(t.path(), t.password())->TableDefs());
    QVERIFY(db->IntegrityCheck().isEmpty());
    auto rs = db->OpenRecordset("SELECT TOP 1 * FROM ProductName");
    rs->AddNew();
    // The next new row in the copy gets deletedId + 1. This shows the export kept the autonumber
    // counter and not just the remaining rows.
    QCOMPARE(rs->Fields("Pro_ID").Value().toInt(), deletedId + 1);
    rs->Close();
    db->Close();

    // The stock shell reads the copy with the password, indexes included, and not without it.
    const QString out = sqlcipherShell(copy, t.password(),
                                       "SELECT count(*) FROM ProductName;"
                                       "SELECT count(*) FROM sqlite_master WHERE type='index';");
    // The shell's output must be "3" followed by the source's index count, which is read through
    // the engine on the original file.
    QCOMPARE(out, QStringLiteral("3\n") + QString::number(column(*OpenDatabase(t.path(), t.password()),
                                                                 "SELECT count(*) FROM sqlite_master WHERE type='index'")
                                                              .value(0)
                                                              .toInt()));
    // The index count must be above zero, so the comparison above cannot pass with no indexes on
    // either side.
    QVERIFY(out.split('\n').value(1).toInt() > 0);
    // Without the right key the stock shell refuses the copy as not a database.
    QVERIFY(sqlcipherShell(copy, "wrong", "SELECT count(*) FROM ProductName;").contains("not a database"));
}

void TestEngineFiles::exportCopyFailuresLeaveNoFile()
{
    TempDb t;
    const QString target = t.dir() + "/exists.tmp";
    writeFile(target, "keep me");
    auto db = t.open();
    // An export onto an existing file must throw and leave that file's content exactly as written.
    QVERIFY_THROWS_EXCEPTION(DbError, db->ExportCopy(target));
    QFile f(target);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("keep me"));

    // A failing copy (no such folder) leaves nothing behind and the connection usable.
    const QString nowhere = t.dir() + "/no/such/dir/copy.tmp";
    QVERIFY_THROWS_EXCEPTION(DbError, db->ExportCopy(nowhere));
    QVERIFY(!QFileInfo::exists(nowhere));
    // Inside a transaction the copy is refused and no file is made.
    db->BeginTrans();
    QVERIFY_THROWS_EXCEPTION(DbError, db->ExportCopy(t.dir() + "/intrans.tmp"));
    QVERIFY(!QFileInfo::exists(t.dir() + "/intrans.tmp"));
    db->Rollback();
    QCOMPARE(column(*db, "SELECT count(*) FROM ProductName"), QStringList{"3"});

    // The source cannot be read while another connection locks it: the copy begun is removed.
    auto holder = t.open();
    // Same hold as in fileInUse: the holder keeps the write lock, so the source cannot be read for
    // the copy.
    holder->Execute("PRAGMA locking_mode = EXCLUSIVE");
    holder->Execute("UPDATE ProductName SET ProductName=ProductName WHERE Pro_ID=1");
    const QString locked = t.dir() + "/locked.tmp";
    try {
        db->ExportCopy(locked);
        QFAIL("copied a locked file");
    } catch (const DbError &e) {
        QVERIFY2(e.kind() == ErrorKind::InUse, qPrintable(e.description()));
    }
    QVERIFY(!QFileInfo::exists(locked));
    holder->Close();
    // With the holder closed, exporting to the same name succeeds, because the failed attempt
    // removed its partial file.
    db->ExportCopy(locked);
    QCOMPARE(column(*OpenDatabase(locked, t.password()), "SELECT count(*) FROM ProductName"), QStringList{"3"});
}

void TestEngineFiles::fileHeldAloneOnlyWhenNoConnectionIsOpen()
{
    TempDb t;
    auto other = t.open();
    try {
        // FileUse::Alone must be refused while any other connection has the file open, and the
        // message names the path.
        OpenDatabase(t.path(), t.password(), FileUse::Alone);
        QFAIL("took a file that a connection has open");
    } catch (const DbError &e) {
        QCOMPARE(e.kind(), ErrorKind::InUse);
        QVERIFY2(e.description().contains(QDir::toNativeSeparators(t.path())), qPrintable(e.description()));
    }
    other->Close();
    {
        auto alone = OpenDatabase(t.path(), t.password(), FileUse::Alone);
        QCOMPARE(column(*alone, "SELECT count(*) FROM ProductName"), QStringList{"3"});
        // While it is held alone, no connection opens it.
        try {
            OpenDatabase(t.path(), t.password());
            QFAIL("opened a file held alone");
        } catch (const DbError &e) {
            QCOMPARE(e.kind(), ErrorKind::InUse);
        }
    }
    // Once the alone connection is closed, ordinary opens work again.
    QCOMPARE(column(*t.open(), "SELECT count(*) FROM ProductName"), QStringList{"3"});
}

// Another workstation holds the write lock: an edit waits for it up to the busy
// timeout instead of failing at its first write, and past the timeout it says who is in the way.
void TestEngineFiles::writeTransactionWaitsForAnotherWriter()
{
    TempDb t;
    auto other = t.open();
    auto db = t.open();
    // Reads and then writes row 1 inside a Transaction, committing at the end, so the write lock
    // is needed only at the UPDATE.
    const auto edit = [&] {
        Transaction tr(*db);
        QCOMPARE(column(*db, "SELECT ProductName FROM ProductName WHERE Pro_ID=1"), QStringList{"阿莫仙"});
        db->Execute("UPDATE ProductName SET ProductName=? WHERE Pro_ID=1", {QStringLiteral("阿莫仙胶囊")});
        tr.Commit();
    };

    // The no-op UPDATE in an open transaction gives the other connection the write lock until it
    // commits.
    other->BeginTrans();
    other->Execute("UPDATE CommonNames SET CommonName=CommonName WHERE CommName_ID=1");
    // Commits after 300 ms, so edit can only succeed by waiting at least that long for the lock.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other->CommitTrans();
    });
    try {
        edit();
    } catch (const DbError &e) {
        // Joining before QFAIL is needed because QFAIL returns from the function, and destroying a
        // std::thread that is still joinable calls std::terminate.
        release.join();
        QFAIL(qPrintable(e.description()));
    }
    release.join();
    QCOMPARE(t.scalar("SELECT ProductName FROM ProductName WHERE Pro_ID=1").toString(), QStringLiteral("阿莫仙胶囊"));

    // This time the lock is kept until after the attempt, so the write waits out the whole busy
    // timeout and must throw InUse.
    other->BeginTrans();
    other->Execute("UPDATE CommonNames SET CommonName=CommonName WHERE CommName_ID=1");
    try {
        Transaction tr(*db);
        db->Execute("UPDATE ProductName SET ProductName=? WHERE Pro_ID=1", {QStringLiteral("不会保存")});
        QFAIL("wrote past another writer's lock");
    } catch (const DbError &e) {
        QCOMPARE(e.kind(), ErrorKind::InUse);
        QVERIFY2(e.description().contains(QStringLiteral("另一台工作站或其他程序正在写入")), qPrintable(e.description()));
    }
    // Releasing the lock leaves the name from the first edit; the rejected write saved nothing.
    other->Rollback();
    QCOMPARE(t.scalar("SELECT ProductName FROM ProductName WHERE Pro_ID=1").toString(), QStringLiteral("阿莫仙胶囊"));
}

void TestEngineFiles::writeToAFileSwappedAwayIsNotCalledReadOnly()
{
    TempDb t;
    TempDb replacement;
    auto db = t.open();
    // The second database is first moved beside the open one under a temporary name.
    QVERIFY(QFile::rename(replacement.path(), t.path() + ".new"));
    // ::rename replaces an existing target, which QFile::rename refuses to do. The connection
    // keeps the file it had open while the path now names the replacement.
    QVERIFY(::rename(QFile::encodeName(t.path() + ".new").constData(), QFile::encodeName(t.path()).constData()) == 0);
    try {
        db->Execute("UPDATE ProductName SET ProductName=? WHERE Pro_ID=1", {QStringLiteral("新名")});
        QFAIL("wrote to a file that is no longer the database");
    } catch (const DbError &e) {
        QVERIFY2(e.description().contains(QStringLiteral("移走")), qPrintable(e.description()));
        QVERIFY2(!e.description().contains(QStringLiteral("只读")), qPrintable(e.description()));
    }
}

void TestEngineFiles::newFilesAreReadableByTheirOwnerOnly()
{
    TempDb t; // made by CreateDatabase
    const QString copy = t.dir() + "/copy.tmp";
    t.open()->ExportCopy(copy);
    // Both the created file and the exported copy are checked.
    for (const QString &file : {t.path(), copy})
        QCOMPARE(QFileInfo(file).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner);
}

// A file on a read-only mount: writing to it, and making a copy beside it, say
// that the disk is mounted read-only rather than blaming permissions.
void TestEngineFiles::readOnlyMountIsSaidSo()
{
#ifndef Q_OS_LINUX
    QSKIP("mounts a file system");
#else
    QTemporaryDir dir;
    const QString mountPoint = dir.path();
    // A small tmpfs gives a mount that can be remounted read-only. A nonzero exit from mount, as
    // when not run as root, skips the test.
    if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=4m", "velmora-test", mountPoint}) != 0)
        QSKIP("mounting needs root");
    // The destructor unmounts on every exit from here, including QFAIL and QSKIP returns. It runs
    // before dir's destructor, so the folder is removed only after the unmount.
    struct Unmount {
        QString path;
        ~Unmount() { QProcess::execute("umount", {path}); }
    } unmount{mountPoint};
    const QString file = mountPoint + "/velmo.mdb";
    {
        auto db = CreateDatabase(file, "pw");
        db->Execute("CREATE TABLE t (a TEXT)");
        db->Close();
    }
    // Remounting read-only keeps the file readable, so the open below succeeds and only writes
    // fail.
    QCOMPARE(QProcess::execute("mount", {"-o", "remount,ro", mountPoint}), 0);

    auto db = OpenDatabase(file, "pw");
    // Runs op and requires an Io error whose message names the read-only mount and does not
    // mention permissions.
    const auto expectReadOnlyMount = [](const std::function<void()> &op) {
        try {
            op();
            QFAIL("wrote to a read-only mount");
        } catch (const DbError &e) {
            QCOMPARE(e.kind(), ErrorKind::Io);
            QVERIFY2(e.description().contains(QStringLiteral("只读挂载")), qPrintable(e.description()));
            QVERIFY2(!e.description().contains(QStringLiteral("权限")), qPrintable(e.description()));
        }
    };
    expectReadOnlyMount([&] { db->Execute("INSERT INTO t VALUES (?)", {QStringLiteral("x")}); });
    // The copy is made beside the file on the same read-only mount.
    expectReadOnlyMount([&] { db->ExportCopy(mountPoint + "/velmo.tmp"); });
    db->Close();
#endif
}

// Runs the tests without a GUI application. The .moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestEngineFiles)
#include "test_engine_files.moc"
