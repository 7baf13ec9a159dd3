// Compacting the database file in place with a backup beside it.

#include "db/compact.h"
#include "db/filllist.h"
#include "db/module1.h"
#include "tempdb.h"

#include <QtTest>

using namespace velmora;
using namespace velmora::test;

namespace {

const QString kDone = QStringLiteral("压缩完毕!");

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// File operations that fail where a test says. A rule is "rename <from> <to>",
// "copy <from> <to>", "remove <path>" or "hide <path>" (reported missing once), with paths given by
// their file-name ending; "rename .tmp .mdb" fails renaming velmo.tmp to velmo.mdb.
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

private:
    bool matches(const QString &op, const QString &a, const QString &b = QString()) const
    {
        for (const QString &rule : rules_) {
            const QStringList p = rule.split(' ');
            if (p[0] == op && a.endsWith(p[1]) && (p.size() < 3 || b.endsWith(p[2])))
                return true;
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

} // namespace

class TestCompact : public QObject {
    Q_OBJECT

private slots:
    void compactsAndKeepsBackup();
    void secondCompactionReplacesBackup();
    void failureLeavesDatabaseInPlace_data();
    void failureLeavesDatabaseInPlace();
    void unrestorableNameKeepsDataReachable_data();
    void unrestorableNameKeepsDataReachable();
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
    const QByteArray before = contents(tmp.path());

    const CompactResult r = CompactDatabaseFile(Module1::gDB, tmp.path(), tmp.password());

    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(r.message, kDone);
    QCOMPARE(contents(bak), before);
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
    const QByteArray beforeSecond = contents(tmp.path());

    QVERIFY(CompactDatabaseFile(Module1::gDB, tmp.path(), tmp.password()).ok);

    QCOMPARE(contents(bak), beforeSecond);
    QVERIFY(!QFile::exists(bak + ".old"));
    QCOMPARE(tmp.scalar("SELECT COUNT(*) FROM CommonNames").toInt(), 3);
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
    QTest::newRow("database cannot become the backup") << QStringList{"rename .mdb .bak"} << false << ""
                                                       << "velmo.mdb" << false;
    QTest::newRow("copy cannot become the database") << QStringList{"rename .tmp .mdb"} << false << ""
                                                     << "velmo.tmp" << false;
    // It would go on writing to the backup, and its changes would be lost.
    QTest::newRow("open in another program") << QStringList() << false << "" << "其他程序使用" << true;
    QTest::newRow("wrong password") << QStringList() << false << "WRONGPW" << "压缩失败:" << false;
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
    const QByteArray before = contents(tmp.path());
    FailingFileOps ops(rules);
    const QString usedPassword = password.isEmpty() ? tmp.password() : password;
    std::unique_ptr<Database> other = heldElsewhere ? tmp.open() : nullptr;

    const CompactResult r = CompactDatabaseFile(Module1::gDB, tmp.path(), usedPassword, &ops);

    QVERIFY(!r.ok);
    QVERIFY2(r.message.startsWith("压缩失败:") && r.message.contains(cause), qPrintable(r.message));
    QVERIFY(!r.message.contains(usedPassword));
    QCOMPARE(contents(tmp.path()), before);
    QCOMPARE(contents(bak), QByteArray("backup of an earlier compaction"));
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

void TestCompact::unrestorableNameKeepsDataReachable_data()
{
    QTest::addColumn<QStringList>("rules");
    QTest::addColumn<bool>("underOwnName");
    // Neither the copy nor the original can be renamed to the database's name.
    const QStringList noRename{"rename .tmp .mdb", "rename .bak .mdb"};
    QTest::newRow("copied back to its name") << noRename << true;
    QTest::newRow("not even copied back") << (noRename + QStringList{"copy .bak .mdb"}) << false;
}

void TestCompact::unrestorableNameKeepsDataReachable()
{
    QFETCH(QStringList, rules);
    QFETCH(bool, underOwnName);
    TempDb tmp;
    const QString bak = tmp.dir() + "/velmo.bak";
    tmp.install();
    const QByteArray before = contents(tmp.path());
    FailingFileOps ops(rules);

    const CompactResult r = CompactDatabaseFile(Module1::gDB, tmp.path(), tmp.password(), &ops);

    QVERIFY(!r.ok);
    QCOMPARE(contents(bak), before);
    QVERIFY(Module1::gDB && Module1::gDB->IsOpen());
    QCOMPARE(productNames(*Module1::gDB), (QStringList{"阿莫仙", "芬必得", "维生素C片"}));
    if (underOwnName) {
        QCOMPARE(contents(tmp.path()), before);
        QCOMPARE(QFileInfo(Module1::gDB->Name()).absoluteFilePath(), QFileInfo(tmp.path()).absoluteFilePath());
        QVERIFY(!QFile::exists(tmp.dir() + "/velmo.tmp"));
    } else {
        // Where the data is now is said in the message.
        QVERIFY2(r.message.contains(QDir::toNativeSeparators(bak)), qPrintable(r.message));
    }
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
    QCOMPARE(contents(bak), QByteArray("backup of an earlier compaction"));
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
    const QByteArray before = contents(path);
    std::unique_ptr<Database> db = OpenDatabase(path, tmp.password());

    const CompactResult r = CompactDatabaseFile(db, path, tmp.password());

    QVERIFY(!r.ok);
    QVERIFY2(r.message.contains(name), qPrintable(r.message));
    QCOMPARE(contents(path), before);
    QVERIFY(db && db->IsOpen());
}

QTEST_GUILESS_MAIN(TestCompact)
#include "test_compact.moc"
