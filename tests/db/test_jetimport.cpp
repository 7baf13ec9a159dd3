// Bringing a catalogue across from an old Jet file: every row and value, the
// AutoNumber counters, the report of inconsistent rows, and failures that leave nothing behind.

#include "db/jetimport.h"
#include "db/jetreader.h"
#include "db/schema.h"
#include "jetfixture.h"

#include <QDir>
#include <QtTest>

using namespace velmora;
using namespace velmora::test;

namespace {

// Passed to every import, and the imported file is opened with it through OpenDatabase.
const QString kPassword = QStringLiteral("TESTPWD");
const QString kCatalogue = QStringLiteral("jet4-catalogue.mdb");

// Runs the import and returns the error it throws (empty when it succeeded).
QString importError(const QString &from, const QString &to)
{
    // Only DbError is caught; any other exception reaches the test framework.
    try {
        ImportJetFile(from, to, kPassword);
    } catch (const DbError &e) {
        return e.description();
    }
    // An empty string means the import succeeded.
    return {};
}

} // namespace

class TestJetImport : public QObject {
    Q_OBJECT
private slots:
    void importsEveryRowAndValue();
    void newIdsNeverReuseAnOldOne();
    void reportsInconsistentRowsAndImportsThemAsTheyAre();
    void failureLeavesNothingBehind_data();
    void failureLeavesNothingBehind();
    void fullDiskLeavesNothingBehind();
};

void TestJetImport::importsEveryRowAndValue()
{
    const ExpectedCatalogue expected = ReadExpectedRows(QStringLiteral("jet4-catalogue.rows.txt"));
    // The expected file has one entry per data table.
    QCOMPARE(expected.rows.size(), kDataTables.size());
    // The fixture carries a memo longer than libmdb's default 16 KB buffer.
    qsizetype longest = 0;
    for (const QString &row : expected.rows.value(QStringLiteral("DosageStyle")))
        for (const QString &cell : row.split(QLatin1Char('\t')))
            longest = std::max(longest, cell.toUtf8().size());
    // Fails if the fixture no longer exceeds the 16 KB buffer, which would stop the long memo case
    // from being tested.
    QVERIFY(longest > 16384);

    QTemporaryDir dir;
    const QString dest = dir.filePath(QStringLiteral("velmo.mdb"));
    const QByteArray before = FileBytes(JetFixture(kCatalogue));
    const JetImportResult result = ImportJetFile(JetFixture(kCatalogue), dest, kPassword);
    // The import must not change the source file by a single byte.
    QCOMPARE(FileBytes(JetFixture(kCatalogue)), before);
    // Only the new file remains in the directory, with no temporary or journal files left beside
    // it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("velmo.mdb")});

    std::unique_ptr<Database> db = OpenDatabase(dest, kPassword);
    // result.tables follows kDataTables order, and every table's read and written counts equal its
    // expected rows.
    QCOMPARE(result.tables.size(), kDataTables.size());
    for (int i = 0; i < kDataTables.size(); ++i) {
        const QString table = kDataTables[i];
        const QStringList rows = expected.rows.value(table);
        QCOMPARE(result.tables[i].table, table);
        QCOMPARE(result.tables[i].read, qint64(rows.size()));
        QCOMPARE(result.tables[i].written, qint64(rows.size()));
        const QStringList stored = StoredRows(*db, table);
        QCOMPARE(stored.size(), rows.size());
        // Compared row by row, so a failure names the first row that differs.
        for (int r = 0; r < rows.size(); ++r)
            QCOMPARE(stored[r], rows[r]);
    }
    // Null and empty text stay apart, and LanguageE is a number the program compares with True.
    QCOMPARE(db->OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM VelmoEName WHERE EName IS NULL"))->Value(0).toInt(), 1);
    QCOMPARE(db->OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM VelmoEName WHERE EName=''"))->Value(0).toInt(), 1);
    QCOMPARE(db->OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM KindsTable WHERE LanguageE=True"))->Value(0).toInt(), 3);
}

void TestJetImport::newIdsNeverReuseAnOldOne()
{
    const ExpectedCatalogue expected = ReadExpectedRows(QStringLiteral("jet4-catalogue.rows.txt"));
    QTemporaryDir dir;
    const QString dest = dir.filePath(QStringLiteral("velmo.mdb"));
    ImportJetFile(JetFixture(kCatalogue), dest, kPassword);
    std::unique_ptr<Database> db = OpenDatabase(dest, kPassword);
    // Products 9 and 10, common name 6 were deleted last in the old file.
    QVERIFY(expected.lastIds.value(QStringLiteral("ProductName")) == 10);
    QVERIFY(expected.lastIds.value(QStringLiteral("CommonNames")) == 6);
    const struct {
        const char *table, *key, *column;
    } keyed[] = {{"ProductName", "Pro_ID", "ProductName"}, {"CommonNames", "CommName_ID", "CommonName"},
                 {"Manufacturer", "Manu_ID", "Manufacturer"}, {"KindsTable", "MIMSKind_ID", "VelmoKinds"},
                 {"AgentCompany", "Agen_ID", "AgentCompany"}};
    for (const auto &k : keyed) {
        const QString table = QString::fromUtf8(k.table);
        std::unique_ptr<Recordset> rs = db->OpenRecordset(QStringLiteral("SELECT * FROM %1").arg(table));
        rs->AddNew();
        // The id is read right after AddNew, before Update, so the counter has already given the
        // new row its key.
        const qint64 id = rs->Fields(QString::fromUtf8(k.key)).Value().toLongLong();
        // Each table's text column is set so the new row can be saved.
        rs->Fields(QString::fromUtf8(k.column)).SetValue(QStringLiteral("新"));
        rs->Update();
        QVERIFY2(id == expected.lastIds.value(table) + 1, qPrintable(QStringLiteral("%1 new id %2").arg(table).arg(id)));
    }
}

void TestJetImport::reportsInconsistentRowsAndImportsThemAsTheyAre()
{
    QTemporaryDir dir;
    const JetImportResult result = ImportJetFile(JetFixture(kCatalogue), dir.filePath(QStringLiteral("v.mdb")), kPassword);
    // The whole list is compared in order. Pro_ID 3's Null Manu_ID is reported as stored as 0, and
    // the other entries name links to rows that do not exist.
    const QStringList expected = {
        QStringLiteral("ProductName (Pro_ID=3, ProductName=“维生素C片”): Manu_ID 为 Null,已存为 0(无)"),
        QStringLiteral("ProductName (Pro_ID=7, ProductName=“孤儿药”): 所链接的通用名不存在(CommName_ID=4)"),
        QStringLiteral("ProductName (Pro_ID=7, ProductName=“孤儿药”): 所链接的制造商不存在(Manu_ID=9)"),
        QStringLiteral("VelmoKinds (Pro_ID=6, MIMSKind_ID=1): 所链接的药品不存在(Pro_ID=6)"),
        QStringLiteral("VelmoKinds (Pro_ID=3, MIMSKind_ID=99): 所链接的MIMS分类不存在(MIMSKind_ID=99)"),
        QStringLiteral("VelAgencies (Pro_ID=3, Agen_ID=7): 所链接的代理商不存在(Agen_ID=7)"),
        QStringLiteral("VelmoEName (Pro_ID=4, EName=“Ghost”): 所链接的药品不存在(Pro_ID=4)"),
        QStringLiteral("DosageStyle (Pro_ID=6, 剂型=“注射剂”): 所链接的药品不存在(Pro_ID=6)"),
    };
    QCOMPARE(result.inconsistencies, expected);
}

void TestJetImport::failureLeavesNothingBehind_data()
{
    QTest::addColumn<QString>("source"); // a fixture, or how to spoil the catalogue fixture
    QTest::addColumn<QString>("message");
    // Dropping the last 1000 bytes ends the file inside a page.
    QTest::newRow("cut inside a page") << QStringLiteral("cut:-1000") << QStringLiteral("被截断");
    // Cut to whole 4096-byte pages at about half the size. For example, 409600 bytes would become
    // 204800, which is reported as damaged rather than truncated.
    QTest::newRow("cut to half its pages") << QStringLiteral("cut:half") << QStringLiteral("已损坏");
    QTest::newRow("no tables of ours") << QStringLiteral("jet4-foreign.mdb") << QStringLiteral("没有本程序的数据表");
    // Text repeated 500 times, so the file is not merely too short to read.
    QTest::newRow("not a Jet file") << QStringLiteral("text") << QStringLiteral("不是旧版 Access (Jet) 数据库");
    QTest::newRow("missing") << QStringLiteral("none") << QStringLiteral("找不到旧数据库文件");
    // The destination already holds "mine", and the import must leave it untouched.
    QTest::newRow("destination exists") << QStringLiteral("dest-taken") << QStringLiteral("目标文件已存在");
}

void TestJetImport::failureLeavesNothingBehind()
{
    QFETCH(QString, source);
    QFETCH(QString, message);
    QTemporaryDir in, out;
    // Not const, because a named fixture replaces the temporary file as the source.
    QString from = in.filePath(QStringLiteral("old.mdb"));
    const QString to = out.filePath(QStringLiteral("velmo.mdb"));
    const QByteArray bytes = FileBytes(JetFixture(kCatalogue));
    QFile f(from);
    QVERIFY(f.open(QIODevice::WriteOnly));
    if (source == QLatin1String("cut:-1000"))
        f.write(bytes.left(bytes.size() - 1000));
    else if (source == QLatin1String("cut:half"))
        f.write(bytes.left(bytes.size() / 2 / 4096 * 4096));
    else if (source == QLatin1String("text"))
        f.write(QByteArray("Pro_ID,ProductName\n1,阿莫仙\n").repeated(500));
    else if (source == QLatin1String("dest-taken")) {
        f.write(bytes);
        QFile taken(to);
        QVERIFY(taken.open(QIODevice::WriteOnly));
        taken.write("mine");
    } else if (source == QLatin1String("none"))
        f.remove();
    else
        from = JetFixture(source);
    f.close();
    // The listing is empty, except in the dest-taken case, where it holds the existing file.
    const QStringList before = QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const QByteArray sourceBefore = FileBytes(from);

    const QString error = importError(from, to);
    QVERIFY2(error.contains(message), qPrintable(error));
    // A failed import must add no file to the destination directory and must leave the source
    // bytes as they were.
    QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    QCOMPARE(FileBytes(from), sourceBefore);
    // The file that was already at the destination keeps its own contents.
    if (source == QLatin1String("dest-taken")) {
        QFile taken(to);
        QVERIFY(taken.open(QIODevice::ReadOnly));
        QCOMPARE(taken.readAll(), QByteArray("mine"));
    }
}

void TestJetImport::fullDiskLeavesNothingBehind()
{
    QTemporaryDir out;
    const QString to = out.filePath(QStringLiteral("velmo.mdb"));
    QString error;
    {
        // The limit lives only in this block, so the retry below runs without it.
        FileSizeLimit limit(32 * 1024); // the imported catalogue needs more
        error = importError(JetFixture(kCatalogue), to);
    }
    // Either message is accepted for a write refused by the size limit.
    QVERIFY2(error.contains(QStringLiteral("磁盘空间不足")) || error.contains(QStringLiteral("读写数据库文件失败")),
             qPrintable(error));
    QVERIFY(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    // The same import goes through once there is room.
    QVERIFY(importError(JetFixture(kCatalogue), to).isEmpty());
}

QTEST_GUILESS_MAIN(TestJetImport)
#include "test_jetimport.moc"
