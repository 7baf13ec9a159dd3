// Compacting the database file in place with a backup beside it.

#include "db/compact.h"
#include "db/filllist.h"
#include "db/fulltext.h"
#include "db/module1.h"
#include "tempdb.h"
#include "testfiles.h"

#include <QtTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace velmora;
using namespace velmora::test;

namespace {

const QString kDone = QStringLiteral("压缩完毕!");

// Thrown by FailingFileOps in place of a step, as if the process were killed there.
struct Killed {};

// File operations that fail where a test says. A rule is "rename <from> <to>",
// "copy <from> <to>", "link <from> <to>", "remove <path>" or "hide <path>" (reported missing
// once), with paths given by their file-name ending; "rename .tmp .mdb" fails renaming
// velmo.tmp to velmo.mdb. "kill:" before the operation stops the run there, leaving the files.
class FailingFileOps : public FileOps {
public:
    explicit FailingFileOps(QStringList rules) : rules_(std::move(rules)) {}

    bool exists(const QString &path) override
    {
        if (take(QStringLiteral("hide"), path))
            return false;
        return FileOps::exists(path);
    }
    bool remove(const QString &path) override
    {
        return !matches(QStringLiteral("remove"), path) && FileOps::remove(path);
    }
    bool rename(const QString &from, const QString &to) override
    {
        return !matches(QStringLiteral("rename"), from, to) && FileOps::rename(from, to);
    }
    bool copy(const QString &from, const QString &to) override
    {
        return !matches(QStringLiteral("copy"), from, to) && FileOps::copy(from, to);
    }
    bool link(const QString &from, const QString &to) override
    {
        return !matches(QStringLiteral("link"), from, to) && FileOps::link(from, to);
    }

private:
    bool matches(const QString &op, const QString &a, const QString &b = QString()) const
    {
        for (const QString &rule : rules_) {
            const QStringList p = rule.split(' ');
            const bool kill = p[0] == QStringLiteral("kill:") + op;
            if ((p[0] == op || kill) && a.endsWith(p[1]) && (p.size() < 3 || b.endsWith(p[2]))) {
                if (kill)
                    throw Killed{};
                return true;
            }
        }
        return false;
    }
    bool take(const QString &op, const QString &path)
    {
        for (int i = 0; i < rules_.size(); ++i) {
            const QStringList p = rules_[i].split(' ');
            if (p[0] == op && path.endsWith(p[1])) {
                rules_.removeAt(i);
                return true;
            }
        }
        return false;
    }
    QStringList rules_;
};

QStringList productNames(Database &db)
{
    QStringList names;
    auto rs = db.OpenRecordset("SELECT ProductName FROM ProductName ORDER BY Pro_ID", {}, dbReadOnly);
    for (; !rs->Eof(); rs->MoveNext())
        names << rs->Value(0).toString();
    return names;
}

// Every row of every table with its rowid, one line per row.
QStringList allRows(Database &db)
{
    QStringList rows;
    for (const QString &table : db.TableDefs()) {
        auto rs = db.OpenRecordset(QStringLiteral("SELECT rowid, * FROM [%1] ORDER BY rowid").arg(table), {},
                                   dbReadOnly);
        for (; !rs->Eof(); rs->MoveNext()) {
            QStringList values{table};
            for (int i = 0; i < rs->FieldCount(); ++i)
                values << (rs->Value(i).isNull() ? QStringLiteral("<null>") : rs->Value(i).toString());
            rows << values.join(u'|');
        }
    }
    return rows;
}

} // namespace

class TestCompact : public QObject {
    Q_OBJECT

private slots:
    void compactsAndKeepsBackup();
    void secondCompactionReplacesBackup();
    void convertsAFileOfEarlierPageSize();
    void failureLeavesDatabaseInPlace_data();
    void failureLeavesDatabaseInPlace();
    void killedRunLeavesACompleteDatabase_data();
    void killedRunLeavesACompleteDatabase();
    void writerRacingTheCopyLosesNothing();
    void keepsModeAndOwner();
    void deletedFileComesBackFromTheOpenConnection();
    void refusesFileNamedLikeItsWorkFiles_data();
    void refusesFileNamedLikeItsWorkFiles();
};

void TestCompact::compactsAndKeepsBackup()
{
    TempDb tmp;
    const QString bak = tmp.dir() + "/velmo.bak";
    const QString work = tmp.dir() + "/velmo.tmp";
    tmp.execute("INSERT INTO ProductName (ProductName) VALUES (?)", {"已删除"});
    tmp.execute("DELETE * FROM ProductName WHERE Pro_ID=?", {4});
    writeFile(work, "left over from an interrupted run");
    tmp.install();
    const QByteArray before = fileBytes(tmp.path());

    const CompactResult r = CompactDatabaseFile(Module1::gDB, tmp.path(), tmp.password());

    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(r.message, kDone);
    QCOMPARE(fileBytes(bak), before);
    QVERIFY(!QFile::exists(work));
    QVERIFY(!QFile::exists(bak + ".old"));

    // The shared connection is open on the compacted file, which holds all data.
    QVERIFY(Module1::gDB && Module1::gDB->IsOpen());
    QCOMPARE(QFileInfo(Module1::gDB->Name()).canonicalFilePath(), QFileInfo(tmp.path()).canonicalFilePath());
    QCOMPARE(productNames(*Module1::gDB), (QStringList{"阿莫仙", "芬必得", "维生素C片"}));
    QCOMPARE(tmp.scalar("SELECT 价格 FROM DosageStyle WHERE Pro_ID=? AND 剂型=?", {1, "胶囊"}).toString(),
             QString("每盒12.50元"));
    ListBuffer list;
    FillList(list, "SELECT EName, Pro_ID FROM VelmoEName WHERE Pro_ID=?", {2});
    QCOMPARE(list.ListCount(), 2);
    // AutoNumbers carry on after the highest id ever given, even a deleted one.
    Module1::gDB->Execute("INSERT INTO ProductName (ProductName) VALUES (?)", {"新药"});
    QCOMPARE(tmp.scalar("SELECT Pro_ID FROM ProductName WHERE ProductName=?", {"新药"}).toInt(), 5);
}

void TestCompact::secondCompactionReplacesBackup()
{
    TempDb tmp;
    const QString bak = tmp.dir() + "/velmo.bak";
    tmp.install();
    QVERIFY(CompactDatabaseFile(Module1::gDB, tmp.path(), tmp.password()).ok);
    Module1::gDB->Execute("INSERT INTO CommonNames (CommonName) VALUES (?)", {"对乙酰氨基酚"});
    const QByteArray beforeSecond = fileBytes(tmp.path());

    QVERIFY(CompactDatabaseFile(Module1::gDB, tmp.path(), tmp.password()).ok);

    QCOMPARE(fileBytes(bak), beforeSecond);
    QVERIFY(!QFile::exists(bak + ".old"));
    QCOMPARE(tmp.scalar("SELECT COUNT(*) FROM CommonNames").toInt(), 3);
}

// A file with the 1 KB pages of earlier versions comes out of compaction with
// the current page size and the same rows, ids and search index.
void TestCompact::convertsAFileOfEarlierPageSize()
{
    TempDb tmp(Storage::File, true, kOldFilePageSize);
    const SearchQuery query{QStringLiteral("阿莫西林"), -1};
    QStringList rowsBefore;
    {
        auto db = tmp.open();
        PrepareSectionIndex(*db);
        QCOMPARE(FullTextSearch(*db).Count(query), 1);
        rowsBefore = allRows(*db);
    }
    tmp.install();
    QCOMPARE(Module1::gDB->FilePageSize(), kOldFilePageSize);

    const CompactResult r = CompactDatabaseFile(Module1::gDB, tmp.path(), tmp.password());

    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(Module1::gDB->FilePageSize(), kFilePageSize);
    QCOMPARE(allRows(*Module1::gDB), rowsBefore);
    QCOMPARE(FullTextSearch(*Module1::gDB).Count(query), 1);
    QVERIFY(Module1::gDB->IntegrityCheck().isEmpty());
    QCOMPARE(OpenDatabase(tmp.dir() + "/velmo.bak", tmp.password())->FilePageSize(), kOldFilePageSize);
    // The converted file is compacted again like any other.
    Module1::gDB->Execute("INSERT INTO ProductName (ProductName) VALUES (?)", {"新药"});
    QVERIFY(CompactDatabaseFile(Module1::gDB, tmp.path(), tmp.password()).ok);
    QCOMPARE(productNames(*Module1::gDB).last(), QStringLiteral("新药"));
}

void TestCompact::failureLeavesDatabaseInPlace_data()
{
    QTest::addColumn<QStringList>("rules");
    QTest::addColumn<bool>("tmpIsFolder");
    QTest::addColumn<QString>("password"); // empty: the right one
    QTest::addColumn<QString>("cause");    // a piece of the message
    QTest::addColumn<bool>("heldElsewhere"); // another connection has the file open

    QTest::newRow("folder where the copy goes") << QStringList() << true << "" << "无法删除旧的临时文件" << false;
    QTest::newRow("old copy cannot be deleted") << QStringList{"remove .tmp"} << false << ""
                                                << "无法删除旧的临时文件" << false;
    QTest::newRow("copy cannot be written") << QStringList{"hide .tmp"} << false << "" << "压缩失败:" << false;
    QTest::newRow("old backup cannot be moved") << QStringList{"rename .bak .bak.old"} << false << ""
                                                << "无法删除旧的备份文件" << false;
    QTest::newRow("backup cannot be made") << QStringList{"link .mdb .bak", "copy .mdb .bak"} << false << ""
                                           << "无法建立备份文件" << false;
    QTest::newRow("copy cannot become the database") << QStringList{"rename .tmp .mdb"} << false << ""
                                                     << "velmo.tmp" << false;
    // It would go on writing to the backup, and its changes would be lost.
    QTest::newRow("open in another program") << QStringList() << false << "" << "其他程序使用" << true;
}

void TestCompact::failureLeavesDatabaseInPlace()
{
    QFETCH(QStringList, rules);
    QFETCH(bool, tmpIsFolder);
    QFETCH(QString, password);
    QFETCH(QString, cause);
    QFETCH(bool, heldElsewhere);

    TempDb tmp;
    const QString bak = tmp.dir() + "/velmo.bak";
    const QString work = tmp.dir() + "/velmo.tmp";
    writeFile(bak, "backup of an earlier compaction");
    if (tmpIsFolder)
        QVERIFY(QDir(tmp.dir()).mkdir("velmo.tmp"));
    else if (rules.contains("hide .tmp") || rules.contains("remove .tmp"))
        writeFile(work, "in the way");
    tmp.install();
    const QByteArray before = fileBytes(tmp.path());
    FailingFileOps ops(rules);
    const QString usedPassword = password.isEmpty() ? tmp.password() : password;
    std::unique_ptr<Database> other = heldElsewhere ? tmp.open() : nullptr;

    const CompactResult r = CompactDatabaseFile(Module1::gDB, tmp.path(), usedPassword, &ops);

    QVERIFY(!r.ok);
    QVERIFY2(r.message.startsWith("压缩失败:") && r.message.contains(cause), qPrintable(r.message));
    QVERIFY(!r.message.contains(usedPassword));
    QCOMPARE(fileBytes(tmp.path()), before);
    QCOMPARE(fileBytes(bak), QByteArray("backup of an earlier compaction"));
    QVERIFY(!QFile::exists(bak + ".old"));
    if (tmpIsFolder)
        QVERIFY(QFileInfo(work).isDir());
    else if (!rules.contains("remove .tmp"))
        QVERIFY(!QFile::exists(work));

    QVERIFY(Module1::gDB && Module1::gDB->IsOpen());
    QCOMPARE(productNames(*Module1::gDB), (QStringList{"阿莫仙", "芬必得", "维生素C片"}));
    if (other) {
        // Both connections still work on the one file.
        other->Execute("INSERT INTO CommonNames (CommonName) VALUES (?)", {"对乙酰氨基酚"});
        QCOMPARE(tmp.scalar("SELECT count(*) FROM CommonNames").toInt(), 3);
    }
}

void TestCompact::killedRunLeavesACompleteDatabase_data()
{
    QTest::addColumn<QString>("rule");
    QTest::newRow("while making the backup") << "kill:link .mdb .bak";
    QTest::newRow("between backup and swap") << "kill:rename .tmp .mdb";
    QTest::newRow("before the old backup is removed") << "kill:remove .bak.old";
}

// Whatever step a kill or power cut interrupts, the database's name holds a
// complete database, and what is left beside it is recognised.
void TestCompact::killedRunLeavesACompleteDatabase()
{
    QFETCH(QString, rule);
    TempDb tmp;
    writeFile(tmp.dir() + "/velmo.bak", "backup of an earlier compaction");
    tmp.install();
    FailingFileOps ops({rule});

    QVERIFY_THROWS_EXCEPTION(Killed, CompactDatabaseFile(Module1::gDB, tmp.path(), tmp.password(), &ops));
    Module1::Reset();

    std::unique_ptr<Database> db = OpenDatabase(tmp.path(), tmp.password());
    QCOMPARE(productNames(*db), (QStringList{"阿莫仙", "芬必得", "维生素C片"}));
    QVERIFY(db->IntegrityCheck().isEmpty());
    db->Close();
    if (QFile::exists(tmp.dir() + "/velmo.tmp")) {
        const QString said = DescribeCompactionLeftovers(tmp.path());
        QVERIFY2(said.contains("velmo.tmp") && said.contains("完好"), qPrintable(said));
    }
    // The next run cleans up and succeeds.
    std::unique_ptr<Database> next;
    const CompactResult r = CompactDatabaseFile(next, tmp.path(), tmp.password());
    QVERIFY2(r.ok, qPrintable(r.message));
    QVERIFY(!QFile::exists(tmp.dir() + "/velmo.tmp"));
    QVERIFY(DescribeCompactionLeftovers(tmp.path()).isEmpty());
}

// A writer on another connection that starts while the copy is made either
// waits out the compaction or is told the file is in use; a write it was let
// make is never left behind in the backup.
void TestCompact::writerRacingTheCopyLosesNothing()
{
    // Writes one row each time the work copy is looked for: before the copy
    // starts and right after it is written.
    class RacingWriter : public FileOps {
    public:
        explicit RacingWriter(const TempDb &db) : db_(db) {}
        bool exists(const QString &path) override
        {
            if (path.endsWith(".tmp")) {
                const QString name = QStringLiteral("并发写入%1").arg(written.size() + refused.size());
                try {
                    std::unique_ptr<Database> writer = db_.open();
                    writer->Execute("INSERT INTO CommonNames (CommonName) VALUES (?)", {name});
                    writer->Close();
                    written << name;
                } catch (const DbError &e) {
                    refused << e;
                }
            }
            return FileOps::exists(path);
        }
        QStringList written;
        QList<DbError> refused;

    private:
        const TempDb &db_;
    };

    TempDb tmp;
    tmp.install();
    RacingWriter ops(tmp);

    const CompactResult r = CompactDatabaseFile(Module1::gDB, tmp.path(), tmp.password(), &ops);

    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(ops.written.size() + ops.refused.size(), 2);
    for (const DbError &e : ops.refused) {
        QCOMPARE(e.kind(), ErrorKind::InUse);
        QVERIFY2(e.description().contains("请稍后再试"), qPrintable(e.description()));
    }
    for (const QString &name : ops.written)
        QVERIFY2(tmp.scalar("SELECT count(*) FROM CommonNames WHERE CommonName=?", {name}).toInt() == 1,
                 qPrintable(name + " was lost"));
}

void TestCompact::keepsModeAndOwner()
{
#ifndef Q_OS_UNIX
    QSKIP("no owner and mode bits here");
#else
    TempDb tmp;
    const QByteArray file = QFile::encodeName(tmp.path());
    QCOMPARE(::chmod(file.constData(), 0640), 0);
    // Only root can give the file to another user; compacting as root must give it back.
    const bool root = ::geteuid() == 0;
    if (root)
        QCOMPARE(::chown(file.constData(), 4321, 4322), 0);
    struct stat before {};
    QCOMPARE(::stat(file.constData(), &before), 0);
    tmp.install();

    const CompactResult r = CompactDatabaseFile(Module1::gDB, tmp.path(), tmp.password());

    QVERIFY2(r.ok, qPrintable(r.message));
    struct stat after {}, backup {};
    QCOMPARE(::stat(file.constData(), &after), 0);
    QCOMPARE(::stat(QFile::encodeName(tmp.dir() + "/velmo.bak").constData(), &backup), 0);
    QVERIFY(after.st_ino != before.st_ino);
    QCOMPARE(after.st_mode & 07777, mode_t(0640));
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    QCOMPARE(backup.st_ino, before.st_ino); // the backup is the previous file itself
    QCOMPARE(backup.st_mode & 07777, mode_t(0640));
#endif
}

void TestCompact::deletedFileComesBackFromTheOpenConnection()
{
#ifdef Q_OS_WIN
    QSKIP("an open file cannot be deleted here");
#endif
    TempDb tmp;
    const QString bak = tmp.dir() + "/velmo.bak";
    writeFile(bak, "backup of an earlier compaction");
    tmp.install();
    QVERIFY(QFile::remove(tmp.path()));

    const CompactResult r = CompactDatabaseFile(Module1::gDB, tmp.path(), tmp.password());

    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(fileBytes(bak), QByteArray("backup of an earlier compaction"));
    QCOMPARE(tmp.scalar("SELECT count(*) FROM ProductName").toInt(), 3);
    QCOMPARE(productNames(*Module1::gDB), (QStringList{"阿莫仙", "芬必得", "维生素C片"}));
    QVERIFY(!QFile::exists(tmp.dir() + "/velmo.tmp"));
}

void TestCompact::refusesFileNamedLikeItsWorkFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("named like the work copy") << "velmo.tmp";
    QTest::newRow("named like the backup") << "velmo.bak";
}

void TestCompact::refusesFileNamedLikeItsWorkFiles()
{
    QFETCH(QString, name);
    TempDb tmp;
    const QString path = tmp.dir() + "/" + name;
    QVERIFY(QFile::rename(tmp.path(), path));
    const QByteArray before = fileBytes(path);
    std::unique_ptr<Database> db = OpenDatabase(path, tmp.password());

    const CompactResult r = CompactDatabaseFile(db, path, tmp.password());

    QVERIFY(!r.ok);
    QVERIFY2(r.message.contains(name), qPrintable(r.message));
    QCOMPARE(fileBytes(path), before);
    QVERIFY(db && db->IsOpen());
}

QTEST_GUILESS_MAIN(TestCompact)
#include "test_compact.moc"
