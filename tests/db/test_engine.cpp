// The engine layer: opening files, reading and writing rows, transactions,
// the encrypted copy and the errors a user gets to read.

#include "db/engine.h"
#include "tempdb.h"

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
    // The database file is the shell's only argument; the key and the statements go in on stdin,
    // so the password is not part of the command line.
    QProcess shell;
    shell.start(QStringLiteral("sqlcipher"), {file});
    // A missing binary gives a marker string instead of an exception, so the caller's comparison
    // fails and prints the mismatch.
    if (!shell.waitForStarted())
        return QStringLiteral("<sqlcipher did not start>");
    // The page size is not in the file: the shell is told it after the key.
    shell.write(QStringLiteral("PRAGMA key='%1';\nPRAGMA cipher_page_size = %2;\n%3\n")
                    .arg(password)
                    .arg(pageSize)
                    .arg(statements)
                    .toUtf8());
    // Closing stdin ends the shell's input, so it exits after the last statement and
    // waitForFinished returns without waiting out its timeout.
    shell.closeWriteChannel();
    shell.waitForFinished();
    // Standard error is joined to standard output so messages such as "not a database" can be
    // searched in one string. Trimming drops the trailing newline, so a single count compares
    // equal to e.g. "4".
    return QString::fromUtf8(shell.readAllStandardOutput() + shell.readAllStandardError()).trimmed();
}

// Collects column 0 of every row of a read-only query as strings, in row order. No rows gives an
// empty list, which tests compare with QStringList().
QStringList column(Database &db, const QString &sql, const Params &params = {})
{
    QStringList values;
    auto rs = db.OpenRecordset(sql, params, dbReadOnly);
    for (; !rs->Eof(); rs->MoveNext())
        values << rs->Value(0).toString();
    return values;
}

// Returns an empty array when the file cannot be opened, so before/after byte comparisons also
// notice a file that disappeared.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// WriteOnly truncates an existing file, so the file holds exactly these bytes afterwards; an empty
// array leaves a zero-length file.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The behaviour tests below run on both storages: a row "file" and a row "server".
void backends()
{
    // Each row carries one Storage value; a test whose _data slot calls this runs once per row,
    // under the row names "file" and "server".
    QTest::addColumn<Storage>("storage");
    QTest::newRow("file") << Storage::File;
    QTest::newRow("server") << Storage::Server;
}

// QFETCH looks the column up by name in the current data row, so this only works inside a test
// whose _data slot called backends().
Storage storage()
{
    QFETCH(Storage, storage);
    return storage;
}

} // namespace

// Qt Test runs each private slot as a test; a slot named X_data supplies rows to X, and X is run
// once per row.
class TestEngine : public QObject {
    Q_OBJECT

private slots:
    void nullIsNotEmptyText_data() { backends(); }
    void nullIsNotEmptyText();
    void fieldsByNameAndPosition_data() { backends(); }
    void fieldsByNameAndPosition();
    void autoNumberReadableAfterAddNewAndNeverReused_data() { backends(); }
    void autoNumberReadableAfterAddNewAndNeverReused();
    void keyHighWaterMarks_data() { backends(); }
    void keyHighWaterMarks();
    void returnsRowsWithoutRunning_data() { backends(); }
    void returnsRowsWithoutRunning();
    void linkTableAddNewInsertsOnUpdate_data() { backends(); }
    void linkTableAddNewInsertsOnUpdate();
    void editUpdatesOnlyTheCurrentRow_data() { backends(); }
    void editUpdatesOnlyTheCurrentRow();
    void readOnlyRecordsetRefusesEdits_data() { backends(); }
    void readOnlyRecordsetRefusesEdits();
    void quotesAreBoundNotSpliced_data() { backends(); }
    void quotesAreBoundNotSpliced();
    void transactionsRollBack_data() { backends(); }
    void transactionsRollBack();
    void closedConnectionRefusesWork_data() { backends(); }
    void closedConnectionRefusesWork();
    void openFailures_data();
    void openFailures();
    void openNeverCreatesAFile();
    void filesOfEitherPageSize_data();
    void filesOfEitherPageSize();
    void fileInUse();
    void createRefusesAnExistingFile_data() { backends(); }
    void createRefusesAnExistingFile();
    void exportCopyKeepsDataKeyAndAutoNumbers();
    void exportCopyFailuresLeaveNoFile();
    void integrityCheckOfASoundFile_data() { backends(); }
    void integrityCheckOfASoundFile();
    void sqlErrorsNameTheCause_data() { backends(); }
    void sqlErrorsNameTheCause();
    void fileHeldAloneOnlyWhenNoConnectionIsOpen();
    void writeTransactionWaitsForAnotherWriter();
    void writeToAFileSwappedAwayIsNotCalledReadOnly();
    void newFilesAreReadableByTheirOwnerOnly();
    void readOnlyMountIsSaidSo();
};

// Empty text and Null must stay apart: the address is bound as QString(""), a non-null empty
// string, while the phone column is never set.
void TestEngine::nullIsNotEmptyText()
{
    TempDb t(storage());
    auto db = t.open();
    db->Execute("INSERT INTO AgentCompany (AgentCompany, 地址) VALUES (?, ?)", {QStringLiteral("空白公司"), QString("")});
    auto rs = db->OpenRecordset("SELECT TOP 1 * FROM AgentCompany WHERE AgentCompany=?", {QStringLiteral("空白公司")},
                                dbReadOnly);
    QVERIFY(!rs->Eof());
    const QVariant address = rs->Fields(QStringLiteral("地址")).Value();
    const QVariant phone = rs->Fields(QStringLiteral("电话")).Value();
    // The address must read back as non-null even though its text is empty.
    QVERIFY(!address.isNull());
    QCOMPARE(address.toString(), QString());
    // The unset phone column comes back as a null QVariant, not as an empty string.
    QVERIFY(phone.isNull());
    // Integers come back as integers.
    QCOMPARE(rs->Fields("Agen_ID").Value().typeId(), int(QMetaType::LongLong));
}

// Looks up columns of the same single row by name and by position. Positions count from 0, so the
// last of 10 columns is 9.
void TestEngine::fieldsByNameAndPosition()
{
    TempDb t(storage());
    auto db = t.open();
    auto rs = db->OpenRecordset("SELECT TOP 1 * FROM AgentCompany WHERE Agen_ID=1");
    // The hidden row tracking column of an updatable recordset does not show;
    // the name's pinyin key columns come last.
    QCOMPARE(rs->FieldCount(), 10);
    QCOMPARE(rs->FieldName(9), QStringLiteral("CodeFixed"));
    QCOMPARE(rs->FieldName(2), QStringLiteral("业务代理"));
    QCOMPARE(rs->FieldIndex(QStringLiteral("手机")), 6);
    // Name lookup ignores case: "agentcompany" finds the column at index 1.
    QCOMPARE(rs->FieldIndex("agentcompany"), 1);
    // An unknown name gives -1 from FieldIndex, while Fields with the same name throws (checked
    // below).
    QCOMPARE(rs->FieldIndex(QStringLiteral("没有")), -1);
    QCOMPARE(rs->Fields(QStringLiteral("业务代理")).Value().toString(), QStringLiteral("王明"));
    QCOMPARE(rs->Fields(1).Value().toString(), QStringLiteral("康达医药"));
    QVERIFY_THROWS_EXCEPTION(DbError, rs->Fields(QStringLiteral("没有")));
    // Index 10 equals FieldCount, one past the last column, so reading it must throw.
    QVERIFY_THROWS_EXCEPTION(DbError, rs->Value(10));
    rs->MoveNext();
    QVERIFY(rs->Eof());
    // After MoveNext past the only row, Eof is true and reading even column 0 throws instead of
    // returning the old row's value.
    QVERIFY_THROWS_EXCEPTION(DbError, rs->Value(0));
}

// Reads an AutoNumber straight after AddNew, before Update, and checks that ids are never handed
// out twice.
void TestEngine::autoNumberReadableAfterAddNewAndNeverReused()
{
    TempDb t(storage());
    auto db = t.open();
    // The recordset is opened only to get an updatable cursor on the table. The AutoNumber is
    // filled in at AddNew, which is why Pro_ID can be read before Update saves the row.
    auto addProduct = [&](const QString &name) {
        auto rs = db->OpenRecordset("SELECT TOP 1 ProductName,Pro_ID FROM ProductName");
        rs->AddNew();
        rs->Fields("ProductName").SetValue(name);
        const qint32 id = rs->Fields("Pro_ID").Value().toInt();
        rs->Update();
        rs->Close();
        return id;
    };
    const qint32 a = addProduct(QStringLiteral("新药甲"));
    // The seed table holds three products (LastKey is 3 in keyHighWaterMarks), so the first new id
    // must be above 3.
    QVERIFY(a > 3);
    QCOMPARE(column(*db, "SELECT ProductName FROM ProductName WHERE Pro_ID=?", {a}), QStringList{QStringLiteral("新药甲")});
    const qint32 b = addProduct(QStringLiteral("新药乙"));
    // Consecutive saved rows get consecutive ids: b = a + 1.
    QCOMPARE(b, a + 1);

    // Deleting the highest row does not free its id, nor does an AddNew left unsaved.
    db->Execute("DELETE * FROM ProductName WHERE Pro_ID=?", {b});
    {
        // This AddNew takes b + 1 and the recordset is closed without Update. That id is consumed
        // anyway, so the next saved product gets b + 2 although the row with b was deleted.
        auto rs = db->OpenRecordset("SELECT TOP 1 * FROM ProductName");
        rs->AddNew();
        QCOMPARE(rs->Fields("Pro_ID").Value().toInt(), b + 1);
        rs->Close();
    }
    const qint32 c = addProduct(QStringLiteral("新药丙"));
    QCOMPARE(c, b + 2);
    QCOMPARE(column(*db, "SELECT ProductName FROM ProductName WHERE Pro_ID=?", {c}), QStringList{QStringLiteral("新药丙")});

    // New columns not set take their defaults, never Null.
    auto rs = db->OpenRecordset("SELECT ALL * FROM ProductName WHERE Pro_ID=?", {c});
    // addProduct set only ProductName. Reading qlonglong 0 shows that the column default was
    // applied and that it reads back as an integer.
    QCOMPARE(rs->Fields("CommName_ID").Value(), QVariant(qlonglong(0)));

    // The ids stay after reopening.
    db->Close();
    // A fresh connection continues at c + 1, so the counter is kept in the file, not in the
    // connection.
    db = t.open();
    QCOMPARE(addProduct(QStringLiteral("新药丁")), c + 1);
}

// The highest key handed out follows explicit ids, is raised (never lowered)
// by ReserveKeys, and the next AddNew goes on from it. A table without an
// AutoNumber has none to raise.
void TestEngine::keyHighWaterMarks()
{
    // Seed state: ProductName's highest id is 3, CommonNames' is 2.
    TempDb t(storage());
    auto db = t.open();
    QCOMPARE(db->LastKey("ProductName"), 3);
    // An explicit id of 40 raises the mark to 40 without any AddNew.
    db->Execute("INSERT INTO ProductName (Pro_ID, ProductName) VALUES (?, ?)", {40, QStringLiteral("带编号")});
    QCOMPARE(db->LastKey("ProductName"), 40);
    // ReserveKeys keeps the larger value: after 100 and then 50 the mark stays at 100.
    db->ReserveKeys("ProductName", 100);
    db->ReserveKeys("ProductName", 50);
    QCOMPARE(db->LastKey("ProductName"), 100);
    QCOMPARE(db->LastKey("CommonNames"), 2);
    // VelmoKinds has no AutoNumber, so LastKey reports 0 and ReserveKeys leaves it at 0.
    QCOMPARE(db->LastKey("VelmoKinds"), 0);
    db->ReserveKeys("VelmoKinds", 100);
    QCOMPARE(db->LastKey("VelmoKinds"), 0);
    // Emptying the table does not lower the mark: the next AddNew gives 100 + 1 = 101, and saving
    // it moves LastKey to 101.
    db->Execute("DELETE * FROM ProductName");
    auto rs = db->OpenRecordset("SELECT TOP 1 * FROM ProductName");
    rs->AddNew();
    QCOMPARE(rs->Fields("Pro_ID").Value().toInt(), 101);
    rs->Update();
    QCOMPARE(db->LastKey("ProductName"), 101);
}

// ReturnsRows tells whether a statement yields rows without running it.
void TestEngine::returnsRowsWithoutRunning()
{
    TempDb t(storage());
    auto db = t.open();
    QVERIFY(db->ReturnsRows("SELECT * FROM ProductName WHERE Pro_ID=?", {1}));
    // Leading spaces and lower-case select still count as a query.
    QVERIFY(db->ReturnsRows("  select TOP 1 ProductName FROM ProductName"));
    QVERIFY(!db->ReturnsRows("DELETE * FROM ProductName WHERE Pro_ID=?", {1}));
    // A bad column still throws, so the statement is compiled even though it is not run.
    QVERIFY_THROWS_EXCEPTION(DbError, db->ReturnsRows("SELECT NoSuchColumn FROM ProductName"));
    // The count is still 3, so the DELETE tested above was only classified, never executed.
    QCOMPARE(column(*db, "SELECT count(*) FROM ProductName"), QStringList{"3"});
}

// VelmoKinds is a link table with no AutoNumber. The recordset starts empty (Eof) and AddNew still
// works on it.
void TestEngine::linkTableAddNewInsertsOnUpdate()
{
    TempDb t(storage());
    auto db = t.open();
    auto rs = db->OpenRecordset("SELECT TOP 1 * FROM VelmoKinds WHERE Pro_ID=?", {3});
    QVERIFY(rs->Eof());
    rs->AddNew();
    rs->Fields("MIMSKind_ID").SetValue(3);
    rs->Fields("Pro_ID").SetValue(3);
    // Values set after AddNew are held in the recordset only: the table has no such row until
    // Update.
    QCOMPARE(column(*db, "SELECT MIMSKind_ID FROM VelmoKinds WHERE Pro_ID=3"), QStringList());
    rs->Update();
    rs->Close();
    QCOMPARE(column(*db, "SELECT MIMSKind_ID FROM VelmoKinds WHERE Pro_ID=3"), QStringList{"3"});
}

// Edit and Update change exactly the row the recordset is on.
void TestEngine::editUpdatesOnlyTheCurrentRow()
{
    TempDb t(storage());
    auto db = t.open();
    // A table without key: the row is found by its rowid, so the twin row stays.
    db->Execute("INSERT INTO VelmoEName (Pro_ID, EName) VALUES (?, ?)", {3, "Same"});
    db->Execute("INSERT INTO VelmoEName (Pro_ID, EName) VALUES (?, ?)", {3, "Same"});
    auto rs = db->OpenRecordset("SELECT TOP 1 * FROM VelmoEName WHERE Pro_ID=? AND EName=?", {3, "Same"});
    rs->Edit();
    rs->Fields("EName").SetValue("Changed");
    QCOMPARE(rs->Fields("EName").Value().toString(), QStringLiteral("Changed"));
    rs->Update();
    QCOMPARE(rs->Fields("EName").Value().toString(), QStringLiteral("Changed"));
    rs->Close();
    // The ordered result shows one row changed and its twin kept.
    QCOMPARE(column(*db, "SELECT EName FROM VelmoEName WHERE Pro_ID=3 ORDER BY EName"),
             (QStringList{"Changed", "Same"}));

    // Chinese column, other columns untouched.
    auto ds = db->OpenRecordset(QStringLiteral("SELECT TOP 1 * FROM DosageStyle WHERE Pro_ID=? AND 剂型=?"),
                                {1, QStringLiteral("胶囊")});
    // The composition is read before the edit so the check below proves Update wrote only the
    // column that was set.
    const QString composition = ds->Fields(QStringLiteral("成份")).Value().toString();
    ds->Edit();
    ds->Fields(QStringLiteral("禁忌")).SetValue(QStringLiteral("孕妇禁用"));
    ds->Update();
    ds->Close();
    auto check = db->OpenRecordset(QStringLiteral("SELECT TOP 1 * FROM DosageStyle WHERE Pro_ID=1 AND 剂型=?"),
                                   {QStringLiteral("胶囊")}, dbReadOnly);
    QCOMPARE(check->Fields(QStringLiteral("禁忌")).Value().toString(), QStringLiteral("孕妇禁用"));
    QCOMPARE(check->Fields(QStringLiteral("成份")).Value().toString(), composition);

    // Edit without a current row, Update without Edit.
    auto none = db->OpenRecordset("SELECT TOP 1 * FROM VelmoEName WHERE Pro_ID=?", {999});
    // Pro_ID 999 is absent, so the recordset has no current row. Edit, Update without Edit and
    // SetValue all throw.
    QVERIFY_THROWS_EXCEPTION(DbError, none->Edit());
    QVERIFY_THROWS_EXCEPTION(DbError, none->Update());
    QVERIFY_THROWS_EXCEPTION(DbError, none->SetValue(0, 1));
}

void TestEngine::readOnlyRecordsetRefusesEdits()
{
    TempDb t(storage());
    auto db = t.open();
    // dbReadOnly makes Edit and AddNew throw even on a single table that could otherwise be
    // updated.
    auto ro = db->OpenRecordset("SELECT TOP 1 * FROM ProductName", {}, dbReadOnly);
    QVERIFY_THROWS_EXCEPTION(DbError, ro->Edit());
    QVERIFY_THROWS_EXCEPTION(DbError, ro->AddNew());
    // A join is not updatable either.
    auto join = db->OpenRecordset("SELECT ProductName.ProductName, CommonNames.CommonName FROM CommonNames"
                                  " INNER JOIN ProductName ON CommonNames.CommName_ID = ProductName.CommName_ID");
    // The join is opened without dbReadOnly and reads both columns; it is refused only at Edit.
    QCOMPARE(join->FieldCount(), 2);
    QVERIFY_THROWS_EXCEPTION(DbError, join->Edit());
}

// Checks that parameter values are bound, never pasted into the SQL text.
void TestEngine::quotesAreBoundNotSpliced()
{
    TempDb t(storage());
    auto db = t.open();
    // The value holds quotes and an OR clause. Pasted into SQL it would break the statement or
    // widen the WHERE; bound, it matches only itself.
    const QString tricky = QStringLiteral("O'Brien's 药' OR '1'='1");
    db->Execute("INSERT INTO VelmoEName (Pro_ID, EName) VALUES (?, ?)", {1, tricky});
    QCOMPARE(column(*db, "SELECT EName FROM VelmoEName WHERE Pro_ID=? AND EName=?", {1, tricky}), QStringList{tricky});
    // LIKE takes * as its wildcard here, and the quote inside the bound pattern is matched
    // literally.
    QCOMPARE(column(*db, "SELECT EName FROM VelmoEName WHERE EName LIKE ?", {QStringLiteral("O'Brien*")}),
             QStringList{tricky});
    // Execute returns the affected row count as a long long; exactly 1 shows that only the tricky
    // row matched.
    QCOMPARE(db->Execute("DELETE * FROM VelmoEName WHERE Pro_ID=? AND EName=?", {1, tricky}), 1LL);
    // Only the seed row for Pro_ID 1 is left.
    QCOMPARE(column(*db, "SELECT EName FROM VelmoEName WHERE Pro_ID=1"), QStringList{"Amoxil"});
    // A second statement after the first is refused, not run.
    QVERIFY_THROWS_EXCEPTION(DbError, db->Execute("DELETE * FROM VelmoEName WHERE Pro_ID=1; DELETE * FROM ProductName"));
    // ProductName still has its 3 rows, so the second statement never ran.
    QCOMPARE(column(*db, "SELECT count(*) FROM ProductName"), QStringList{"3"});
}

void TestEngine::transactionsRollBack()
{
    TempDb t(storage());
    auto db = t.open();
    {
        // Inside the guard the same connection already sees its own delete (count 0).
        Transaction tr(*db);
        db->Execute("DELETE * FROM VelmoEName");
        QCOMPARE(column(*db, "SELECT count(*) FROM VelmoEName"), QStringList{"0"});
    } // not committed
    // Leaving the scope without Commit rolled the delete back: the 3 seed rows are back.
    QCOMPARE(column(*db, "SELECT count(*) FROM VelmoEName"), QStringList{"3"});

    // Nested levels: the inner Rollback undoes only the inner delete of all rows. The outer commit
    // keeps the delete of Pro_ID 1, leaving two names.
    db->BeginTrans();
    db->Execute("DELETE * FROM VelmoEName WHERE Pro_ID=1");
    db->BeginTrans();
    db->Execute("DELETE * FROM VelmoEName");
    db->Rollback(); // inner level only
    db->CommitTrans();
    QCOMPARE(column(*db, "SELECT EName FROM VelmoEName ORDER BY EName"), (QStringList{"Fenbid", "Ibuprofen"}));

    {
        Transaction tr(*db);
        db->Execute("DELETE * FROM VelmoEName");
        // Commit before the guard is destroyed keeps the delete.
        tr.Commit();
    }
    QCOMPARE(column(*db, "SELECT count(*) FROM VelmoEName"), QStringList{"0"});
    // No transaction is open now, so both CommitTrans and Rollback throw.
    QVERIFY_THROWS_EXCEPTION(DbError, db->CommitTrans());
    QVERIFY_THROWS_EXCEPTION(DbError, db->Rollback());
}

void TestEngine::closedConnectionRefusesWork()
{
    TempDb t(storage());
    auto db = t.open();
    // The recordset is opened before Close to show that an existing recordset also stops working
    // once its connection closes.
    auto rs = db->OpenRecordset("SELECT ProductName FROM ProductName", {}, dbReadOnly);
    QVERIFY(db->IsOpen());
    QCOMPARE(db->Name(), t.path());
    db->Close();
    // A second Close on a closed connection must not throw.
    db->Close(); // idempotent
    QVERIFY(!db->IsOpen());
    // Each operation must throw a DbError of kind Closed whose message has the closed wording.
    // Returning normally fails the test through QFAIL.
    const auto expectClosed = [](const std::function<void()> &op) {
        try {
            op();
            QFAIL("no error on a closed connection");
        } catch (const DbError &e) {
            QCOMPARE(e.kind(), ErrorKind::Closed);
            QVERIFY(e.description().contains(QStringLiteral("关闭")));
        }
    };
    expectClosed([&] { db->OpenRecordset("SELECT * FROM ProductName"); });
    expectClosed([&] { db->Execute("DELETE * FROM ProductName"); });
    expectClosed([&] { db->TableDefs(); });
    expectClosed([&] { db->BeginTrans(); });
    expectClosed([&] { rs->Value(0); });
    expectClosed([&] { rs->MoveNext(); });

    // A recordset may outlive its database object.
    auto db2 = t.open();
    auto rs2 = db2->OpenRecordset("SELECT ProductName FROM ProductName", {}, dbReadOnly);
    // Destroying the Database object closes it. The recordset that outlives it must report Closed
    // rather than touch a released connection.
    db2.reset();
    expectClosed([&] { rs2->Value(0); });
}

// Each value names one way of preparing the file at the test path before OpenDatabase is tried.
enum class BadFile {
    Missing, WrongPassword, PlainSqlite, JetFile, AceFile, Empty, Truncated, TruncatedAtPage, RandomBytes, RandomPages,
    Folder, ForeignApplication
};
Q_DECLARE_METATYPE(BadFile)

void TestEngine::openFailures_data()
{
    QTest::addColumn<BadFile>("file");
    QTest::addColumn<ErrorKind>("kind");
    // Each row gives the expected ErrorKind and a phrase the user-visible message must contain.
    QTest::addColumn<QString>("cause"); // words the message must contain

    QTest::newRow("missing") << BadFile::Missing << ErrorKind::FileMissing << QStringLiteral("找不到");
    QTest::newRow("wrong password") << BadFile::WrongPassword << ErrorKind::WrongPassword << QStringLiteral("密码不正确");
    QTest::newRow("plain sqlite") << BadFile::PlainSqlite << ErrorKind::NotADatabase << QStringLiteral("未加密");
    QTest::newRow("jet") << BadFile::JetFile << ErrorKind::JetFile << QStringLiteral("Access");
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

void TestEngine::openFailures()
{
    QFETCH(BadFile, file);
    QFETCH(ErrorKind, kind);
    QFETCH(QString, cause);

    QTemporaryDir dir;
    // The name holds a space and non-ASCII characters, so the check that the message contains the
    // path covers both.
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
        // WrongPassword writes a sound database under a different password. The other cases use
        // the test password, so only the damage or header mark added below makes them fail.
        auto db = CreateDatabase(path, file == BadFile::WrongPassword ? QStringLiteral("another-password") : password);
        db->Execute("CREATE TABLE t (a TEXT)");
        if (file == BadFile::ForeignApplication)
            db->Execute("PRAGMA application_id = 1234");
        // The 50 rows of 200 characters make the file large enough for the cuts below to remove
        // written data.
        for (int i = 0; i < 50; ++i)
            db->Execute("INSERT INTO t VALUES (?)", {QString(200, QLatin1Char('x'))});
        db->Close();
        // Truncated loses the last 700 bytes. TruncatedAtPage keeps only the first kFilePageSize
        // bytes, and the engine reports it with a different phrase.
        if (file == BadFile::Truncated)
            QVERIFY(QFile::resize(path, QFileInfo(path).size() - 700));
        if (file == BadFile::TruncatedAtPage)
            QVERIFY(QFile::resize(path, kFilePageSize));
        break;
    }
    // The stock shell gets no key here, so it writes an ordinary unencrypted SQLite file.
    case BadFile::PlainSqlite: {
        QProcess shell;
        shell.start("sqlcipher", {path});
        shell.write("CREATE TABLE t (a); INSERT INTO t VALUES (1);\n");
        shell.closeWriteChannel();
        QVERIFY(shell.waitForFinished());
        break;
    }
    case BadFile::JetFile:
    case BadFile::AceFile: {
        // A 4096-byte zero block with one of the two 15-character header strings written from byte
        // 4.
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
        // A fixed formula gives the same bytes on every run. 3000 bytes is reported as damaged;
        // 4096 bytes is handled like a locked file of whole pages.
        for (int i = 0; i < (file == BadFile::RandomPages ? 4096 : 3000); ++i)
            bytes.append(char((i * 7919 + 13) % 251));
        writeFile(path, bytes);
        break;
    }
    }
    // QFileInfo reports 0 for a missing path. What matters is that the failed open leaves the
    // value unchanged.
    const qint64 sizeBefore = QFileInfo(path).size();

    // Every row must fail. The message must give the kind, the cause and the path in native
    // separators, and must not contain the password.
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
    // Existence is unchanged too: a missing file stays missing.
    QCOMPARE(QFileInfo::exists(path), file != BadFile::Missing);
}

void TestEngine::filesOfEitherPageSize_data()
{
    QTest::addColumn<int>("pageSize");
    QTest::newRow("current pages") << kFilePageSize;
    // kOldFilePageSize is the 1 KB page size of files written earlier.
    QTest::newRow("1 KB pages of earlier versions") << kOldFilePageSize;
}

// Files of either page size open, read, write and change their password; a
// wrong password is told as such, and trying it (with both sizes) writes nothing.
void TestEngine::filesOfEitherPageSize()
{
    QFETCH(int, pageSize);
    // The test file is built with the page size of the current row.
    TempDb t(Storage::File, true, pageSize);
    const QString newPassword = QStringLiteral("New-Pw-7");
    const QStringList names{QStringLiteral("阿莫仙"), QStringLiteral("芬必得"), QStringLiteral("维生素C片")};
    // Compares the whole file before and after the attempt, so a failed open must not have written
    // a single byte.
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
        // Opening and reading alone also leave the bytes unchanged.
        const QByteArray before = fileBytes(t.path());
        auto db = t.open();
        QCOMPARE(db->FilePageSize(), pageSize);
        QCOMPARE(column(*db, "SELECT ProductName FROM ProductName ORDER BY Pro_ID"), names);
        QCOMPARE(fileBytes(t.path()), before);
        // The new row gets Pro_ID 4, which the UPDATE after the password change targets. The final
        // listing shows the updated name, so writes under the new key reach the file.
        db->Execute("INSERT INTO ProductName (ProductName) VALUES (?)", {QStringLiteral("新药")});
        db->ChangePassword(newPassword);
        db->Execute("UPDATE ProductName SET ProductName = ? WHERE Pro_ID = 4", {QStringLiteral("新药片")});
    }
    // The password the file was created with is now the wrong one.
    wrongPassword(t.password());
    auto db = OpenDatabase(t.path(), newPassword);
    QCOMPARE(db->FilePageSize(), pageSize);
    QCOMPARE(column(*db, "SELECT ProductName FROM ProductName ORDER BY Pro_ID"), names + QStringList{"新药片"});
    QVERIFY(db->IntegrityCheck().isEmpty());
    db->Close();
    // The stock shell reads it when told the page size after the key.
    QCOMPARE(sqlcipherShell(t.path(), newPassword, "SELECT count(*) FROM ProductName;", pageSize), QStringLiteral("4"));
}

void TestEngine::openNeverCreatesAFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("velmo.mdb");
    // Opening a missing path throws. The empty directory listing shows that no journal or other
    // side file was left either.
    QVERIFY_THROWS_EXCEPTION(DbError, OpenDatabase(path, "pw"));
    QVERIFY(!QFileInfo::exists(path));
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

void TestEngine::fileInUse()
{
    TempDb t;
    // Another connection keeps the file locked for itself.
    auto holder = t.open();
    // Exclusive locking takes hold only at the first write, hence the UPDATE that sets a column to
    // its own value.
    holder->Execute("PRAGMA locking_mode = EXCLUSIVE");
    holder->Execute("UPDATE ProductName SET ProductName=ProductName WHERE Pro_ID=1");
    try {
        // A second connection must now fail with InUse and the in-use wording.
        OpenDatabase(t.path(), t.password());
        QFAIL("opened a locked file");
    } catch (const DbError &e) {
        QCOMPARE(e.kind(), ErrorKind::InUse);
        QVERIFY2(e.description().contains(QStringLiteral("其他程序使用")), qPrintable(e.description()));
    }
    holder->Close();
    // After the holder closes, the file opens and reads its 3 rows again.
    QCOMPARE(t.scalar("SELECT count(*) FROM ProductName").toInt(), 3);
}

void TestEngine::createRefusesAnExistingFile()
{
    TempDb t(storage());
    const qint64 size = QFileInfo(t.path()).size();
    // Creating over an existing file throws, and its size and data stay as they were.
    QVERIFY_THROWS_EXCEPTION(DbError, CreateDatabase(t.path(), t.password()));
    QCOMPARE(QFileInfo(t.path()).size(), size);
    QCOMPARE(t.scalar("SELECT count(*) FROM ProductName").toInt(), 3);
}

void TestEngine::exportCopyKeepsDataKeyAndAutoNumbers()
{
    TempDb t;
    // The copy's name has non-ASCII characters and an apostrophe.
    const QString copy = t.dir() + QStringLiteral("/副本's copy.tmp");
    qint32 deletedId = 0;
    {
        auto db = t.open();
        auto rs = db->OpenRecordset("SELECT TOP 1 ProductName,Pro_ID FROM ProductName");
        rs->AddNew();
        rs->Fields("ProductName").SetValue(QStringLiteral("将被删除"));
        // This id is handed out and then deleted, so it is the highest id ever used but is not in
        // the table.
        deletedId = rs->Fields("Pro_ID").Value().toInt();
        rs->Update();
        rs->Close();
        db->Execute("DELETE * FROM ProductName WHERE Pro_ID=?", {deletedId});
        db->ExportCopy(copy);
        // Exporting does not close the source connection.
        QVERIFY(db->IsOpen());
    }
    auto db = OpenDatabase(copy, t.password());
    QCOMPARE(db->FilePageSize(), kFilePageSize);
    QCOMPARE(column(*db, "SELECT ProductName FROM ProductName ORDER BY Pro_ID"),
             (QStringList{QStringLiteral("阿莫仙"), QStringLiteral("芬必得"), QStringLiteral("维生素C片")}));
    // The copy lists the same tables as the source opened anew.
    QCOMPARE(db->TableDefs(), OpenDatabase(t.path(), t.password())->TableDefs());
    QVERIFY(db->IntegrityCheck().isEmpty());
    auto rs = db->OpenRecordset("SELECT TOP 1 * FROM ProductName");
    rs->AddNew();
    // The copy's next AutoNumber is deletedId + 1, so the mark travels with the copy even though
    // that row was gone.
    QCOMPARE(rs->Fields("Pro_ID").Value().toInt(), deletedId + 1);
    rs->Close();
    db->Close();

    // The stock shell reads the copy with the password, indexes included, and not without it.
    const QString out = sqlcipherShell(copy, t.password(),
                                       "SELECT count(*) FROM ProductName;"
                                       "SELECT count(*) FROM sqlite_master WHERE type='index';");
    // The shell prints each result on its own line: 3 products, then the number of indexes, which
    // must equal the source's count.
    QCOMPARE(out, QStringLiteral("3\n") + QString::number(column(*OpenDatabase(t.path(), t.password()),
                                                                 "SELECT count(*) FROM sqlite_master WHERE type='index'")
                                                              .value(0)
                                                              .toInt()));
    // The index count must be above 0, so the equality above cannot hold just because both files
    // lack indexes.
    QVERIFY(out.split('\n').value(1).toInt() > 0);
    // With a wrong key the shell cannot read the copy and reports "not a database".
    QVERIFY(sqlcipherShell(copy, "wrong", "SELECT count(*) FROM ProductName;").contains("not a database"));
}

void TestEngine::exportCopyFailuresLeaveNoFile()
{
    TempDb t;
    const QString target = t.dir() + "/exists.tmp";
    writeFile(target, "keep me");
    auto db = t.open();
    // An existing target is refused, and its "keep me" content is untouched.
    QVERIFY_THROWS_EXCEPTION(DbError, db->ExportCopy(target));
    QFile f(target);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("keep me"));

    // A failing copy (no such folder) leaves nothing behind and the connection usable.
    const QString nowhere = t.dir() + "/no/such/dir/copy.tmp";
    // A failed copy into a missing folder leaves no file and keeps the connection usable.
    QVERIFY_THROWS_EXCEPTION(DbError, db->ExportCopy(nowhere));
    QVERIFY(!QFileInfo::exists(nowhere));
    // Inside a transaction the copy is refused and no file is made.
    db->BeginTrans();
    QVERIFY_THROWS_EXCEPTION(DbError, db->ExportCopy(t.dir() + "/intrans.tmp"));
    QVERIFY(!QFileInfo::exists(t.dir() + "/intrans.tmp"));
    // The rollback leaves the 3 seed rows.
    db->Rollback();
    QCOMPARE(column(*db, "SELECT count(*) FROM ProductName"), QStringList{"3"});

    // The source cannot be read while another connection locks it: the copy begun is removed.
    auto holder = t.open();
    holder->Execute("PRAGMA locking_mode = EXCLUSIVE");
    holder->Execute("UPDATE ProductName SET ProductName=ProductName WHERE Pro_ID=1");
    const QString locked = t.dir() + "/locked.tmp";
    try {
        db->ExportCopy(locked);
        QFAIL("copied a locked file");
    } catch (const DbError &e) {
        // QVERIFY2 prints the message if the kind is not InUse.
        QVERIFY2(e.kind() == ErrorKind::InUse, qPrintable(e.description()));
    }
    // The copy already begun is removed when reading the source fails.
    QVERIFY(!QFileInfo::exists(locked));
    holder->Close();
    // With the lock released, the same target name can be used and the copy opens with the same
    // password.
    db->ExportCopy(locked);
    QCOMPARE(column(*OpenDatabase(locked, t.password()), "SELECT count(*) FROM ProductName"), QStringList{"3"});
}

void TestEngine::integrityCheckOfASoundFile()
{
    TempDb t(storage());
    auto db = t.open();
    QCOMPARE(db->IntegrityCheck(), QStringList());
    // The seed database has 9 tables; SQLite's internal sqlite_ tables are never listed.
    QCOMPARE(db->TableDefs().size(), 9);
    for (const QString &name : db->TableDefs())
        QVERIFY(!name.startsWith("sqlite_"));
}

void TestEngine::sqlErrorsNameTheCause()
{
    TempDb t(storage());
    auto db = t.open();
    try {
        db->OpenRecordset("SELECT NoSuchColumn FROM ProductName", {}, dbReadOnly);
        QFAIL("no error");
    } catch (const DbError &e) {
        QCOMPARE(e.kind(), ErrorKind::Sql);
        // The message starts with the fixed SQL-failure prefix and names the offending column.
        QVERIFY2(e.description().startsWith(QStringLiteral("SQL 语句执行失败")), qPrintable(e.description()));
        QVERIFY(e.description().contains("NoSuchColumn"));
    }
    try {
        // The statement has two placeholders but only one value is given, which is also reported
        // as an Sql error.
        db->Execute("UPDATE ProductName SET ProductName=? WHERE Pro_ID=?", {QStringLiteral("少一个参数")});
        QFAIL("no error");
    } catch (const DbError &e) {
        QCOMPARE(e.kind(), ErrorKind::Sql);
    }
    // The rest of the test runs only on the file storage.
    if (t.storage() == Storage::Server)
        return;
    // A write to a file that cannot be written says so, in words a user reads.
    db->Execute("PRAGMA query_only = ON");
    // With query_only on, the write fails as an Io error. The message has the read-only wording
    // and the file's native path.
    try {
        db->Execute("UPDATE ProductName SET ProductName=? WHERE Pro_ID=?", {QStringLiteral("新名"), 1});
        QFAIL("no error");
    } catch (const DbError &e) {
        QCOMPARE(e.kind(), ErrorKind::Io);
        QVERIFY2(e.description().contains(QStringLiteral("只读")), qPrintable(e.description()));
        QVERIFY2(e.description().contains(QDir::toNativeSeparators(t.path())), qPrintable(e.description()));
    }
}

void TestEngine::fileHeldAloneOnlyWhenNoConnectionIsOpen()
{
    TempDb t;
    auto other = t.open();
    try {
        // FileUse::Alone is refused with InUse, naming the path, while another connection has the
        // file open.
        OpenDatabase(t.path(), t.password(), FileUse::Alone);
        QFAIL("took a file that a connection has open");
    } catch (const DbError &e) {
        QCOMPARE(e.kind(), ErrorKind::InUse);
        QVERIFY2(e.description().contains(QDir::toNativeSeparators(t.path())), qPrintable(e.description()));
    }
    other->Close();
    {
        // Once the other connection is closed, Alone succeeds and reads normally.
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
    // When the Alone connection's scope ends, an ordinary open works again.
    QCOMPARE(column(*t.open(), "SELECT count(*) FROM ProductName"), QStringList{"3"});
}

// Another workstation holds the write lock: an edit waits for it up to the busy
// timeout instead of failing at its first write, and past the timeout it says who is in the way.
void TestEngine::writeTransactionWaitsForAnotherWriter()
{
    TempDb t;
    auto other = t.open();
    auto db = t.open();
    // One transaction that reads a row and then writes it.
    const auto edit = [&] {
        Transaction tr(*db);
        QCOMPARE(column(*db, "SELECT ProductName FROM ProductName WHERE Pro_ID=1"), QStringList{"阿莫仙"});
        db->Execute("UPDATE ProductName SET ProductName=? WHERE Pro_ID=1", {QStringLiteral("阿莫仙胶囊")});
        tr.Commit();
    };

    // other takes the write lock with an open transaction and a no-op UPDATE.
    other->BeginTrans();
    other->Execute("UPDATE CommonNames SET CommonName=CommonName WHERE CommName_ID=1");
    // The lock is released after 300 ms on another thread, so edit must wait for it and then
    // succeed rather than fail at once.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other->CommitTrans();
    });
    try {
        edit();
    } catch (const DbError &e) {
        // The thread is joined before QFAIL returns, because destroying a joinable std::thread
        // calls std::terminate.
        release.join();
        QFAIL(qPrintable(e.description()));
    }
    release.join();
    QCOMPARE(t.scalar("SELECT ProductName FROM ProductName WHERE Pro_ID=1").toString(), QStringLiteral("阿莫仙胶囊"));

    // This time nothing releases the lock, so the write waits out the busy timeout and fails with
    // InUse and the other-writer wording.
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
    // After the rollback, the value from the first round is still there.
    other->Rollback();
    QCOMPARE(t.scalar("SELECT ProductName FROM ProductName WHERE Pro_ID=1").toString(), QStringLiteral("阿莫仙胶囊"));
}

void TestEngine::writeToAFileSwappedAwayIsNotCalledReadOnly()
{
    TempDb t;
    TempDb replacement;
    auto db = t.open();
    // QFile::rename will not overwrite an existing target, so the replacement is first moved
    // beside the database. POSIX rename then swaps it over the open file's path.
    QVERIFY(QFile::rename(replacement.path(), t.path() + ".new"));
    QVERIFY(::rename(QFile::encodeName(t.path() + ".new").constData(), QFile::encodeName(t.path()).constData()) == 0);
    try {
        // The connection still has the original file open. The write must fail with the moved-away
        // wording, not the read-only one.
        db->Execute("UPDATE ProductName SET ProductName=? WHERE Pro_ID=1", {QStringLiteral("新名")});
        QFAIL("wrote to a file that is no longer the database");
    } catch (const DbError &e) {
        QVERIFY2(e.description().contains(QStringLiteral("移走")), qPrintable(e.description()));
        QVERIFY2(!e.description().contains(QStringLiteral("只读")), qPrintable(e.description()));
    }
}

void TestEngine::newFilesAreReadableByTheirOwnerOnly()
{
    TempDb t; // made by CreateDatabase
    const QString copy = t.dir() + "/copy.tmp";
    // The exported copy gets the same permission check as the created file.
    t.open()->ExportCopy(copy);
    // With the user bits masked out, exactly owner read and write must remain: no group, other or
    // execute bits.
    for (const QString &file : {t.path(), copy})
        QCOMPARE(QFileInfo(file).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner);
}

// A file on a read-only mount: writing to it, and making a copy beside it, say
// that the disk is mounted read-only rather than blaming permissions.
void TestEngine::readOnlyMountIsSaidSo()
{
#ifndef Q_OS_LINUX
    QSKIP("mounts a file system");
#else
    // A small tmpfs is mounted on a temporary directory. This needs root, so the test is skipped
    // otherwise.
    QTemporaryDir dir;
    const QString mountPoint = dir.path();
    if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=4m", "velmora-test", mountPoint}) != 0)
        QSKIP("mounting needs root");
    // The destructor unmounts on every way out of the block, including the early return of a
    // failed QCOMPARE, so the mount is never left in place.
    struct Unmount {
        QString path;
        ~Unmount() { QProcess::execute("umount", {path}); }
    } unmount{mountPoint};
    const QString file = mountPoint + "/velmo.mdb";
    {
        // The database is created while the mount is still writable; the remount then makes it
        // read-only.
        auto db = CreateDatabase(file, "pw");
        db->Execute("CREATE TABLE t (a TEXT)");
        db->Close();
    }
    QCOMPARE(QProcess::execute("mount", {"-o", "remount,ro", mountPoint}), 0);

    // Opening for reading still works on the read-only mount.
    auto db = OpenDatabase(file, "pw");
    // Each operation must fail as Io, use the read-only-mount wording and not mention permissions.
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
    // Making a copy beside the file fails with the same wording.
    expectReadOnlyMount([&] { db->ExportCopy(mountPoint + "/velmo.tmp"); });
    db->Close();
#endif
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication with no GUI. The .moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestEngine)
#include "test_engine.moc"
