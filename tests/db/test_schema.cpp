// The tables the program works on, as a new database gets them.

#include "db/schema.h"
#include "tempdb.h"

#include <QtTest>

using namespace velmora;
using namespace velmora::test;

// Each slot builds its own temporary database, so no test sees rows another left behind. The slots
// rely on TempDb(false) starting with empty tables, since ids count from 1 below, and on the
// default TempDb holding rows, since the shell test finds product names in it.
class TestSchema : public QObject {
    Q_OBJECT

private slots:
    void tablesAndColumns_data();
    void tablesAndColumns();
    void newRowsGetDefaults();
    void autoNumbersAreNeverReused();
    void failedCreationLeavesNoTable();
    void plainShellReadsTheFile();
};

// Each row names one table and its columns in exactly the order a SELECT * reports them, so a
// reordered column fails as surely as a missing one.
void TestSchema::tablesAndColumns_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");

    QTest::newRow("ProductName") << "ProductName"
                                 << QStringList{"Pro_ID", "ProductName", "CommName_ID", "Manu_ID"};
    QTest::newRow("CommonNames") << "CommonNames" << QStringList{"CommName_ID", "CommonName"};
    QTest::newRow("Manufacturer") << "Manufacturer" << QStringList{"Manu_ID", "Manufacturer"};
    QTest::newRow("KindsTable") << "KindsTable" << QStringList{"MIMSKind_ID", "VelmoKinds", "LanguageE"};
    QTest::newRow("VelmoKinds") << "VelmoKinds" << QStringList{"Pro_ID", "MIMSKind_ID"};
    QTest::newRow("AgentCompany") << "AgentCompany"
                                  << QStringList{"Agen_ID", "AgentCompany", "业务代理", "地址", "电话",
                                                 "传呼", "手机"};
    QTest::newRow("VelAgencies") << "VelAgencies" << QStringList{"Pro_ID", "Agen_ID"};
    QTest::newRow("VelmoEName") << "VelmoEName" << QStringList{"Pro_ID", "EName"};
    QTest::newRow("DosageStyle") << "DosageStyle"
                                 << QStringList{"Pro_ID", "剂型", "成份", "适应症", "用量用法", "禁忌",
                                                "注意事项", "不良反应", "药物相互作用", "包装", "价格",
                                                "储藏", "理化特性"};
}

void TestSchema::tablesAndColumns()
{
    QFETCH(QString, table);
    QFETCH(QStringList, columns);

    TempDb tmp(false);
    auto db = tmp.open();
    QStringList tables = db->TableDefs();
    tables.sort();
    QStringList expectedTables = kDataTables;
    expectedTables.sort();
    // Both lists are sorted, so the check does not depend on the order the engine reports tables
    // in. Whichever row runs, an extra or a missing table fails it.
    QCOMPARE(tables, expectedTables);

    // The field order of SELECT * is the table's column order. On a new database the recordset has
    // no rows, which the Eof check at the end confirms.
    auto rs = db->OpenRecordset("SELECT * FROM " + table, {}, dbReadOnly);
    QStringList got;
    for (int i = 0; i < rs->FieldCount(); ++i)
        got << rs->FieldName(i);
    QCOMPARE(got, columns);
    QVERIFY(rs->Eof());
}

void TestSchema::newRowsGetDefaults()
{
    TempDb tmp(false);
    // The inserts name only the columns a caller would fill; every other column takes what the
    // table itself gives it. The DosageStyle row is given Pro_ID 1 directly.
    tmp.execute("INSERT INTO ProductName (ProductName) VALUES (?)", {"新药"});
    tmp.execute("INSERT INTO KindsTable (VelmoKinds) VALUES (?)", {"抗生素"});
    tmp.execute("INSERT INTO AgentCompany (AgentCompany) VALUES (?)", {"代理一"});
    tmp.execute("INSERT INTO DosageStyle (Pro_ID, 剂型) VALUES (?, ?)", {1, "片剂"});

    // A product stored with its name only has no common name and no manufacturer: 0, never Null.
    QCOMPARE(tmp.scalar("SELECT CommName_ID FROM ProductName").toInt(), 0);
    QVERIFY(!tmp.scalar("SELECT CommName_ID FROM ProductName").isNull());
    QCOMPARE(tmp.scalar("SELECT Manu_ID FROM ProductName").toInt(), 0);
    QVERIFY(!tmp.scalar("SELECT Manu_ID FROM ProductName").isNull());
    QCOMPARE(tmp.scalar("SELECT LanguageE FROM KindsTable").toInt(), 0);
    // LanguageE must read as 0 and also match =False, so the default is stored as a value the
    // engine treats as False.
    QCOMPARE(tmp.scalar("SELECT COUNT(*) FROM KindsTable WHERE LanguageE=False").toInt(), 1);
    // Text columns left out stay Null, unlike the id columns of ProductName, which become 0.
    QVERIFY(tmp.scalar("SELECT 业务代理 FROM AgentCompany").isNull());
    QVERIFY(tmp.scalar("SELECT 手机 FROM AgentCompany").isNull());
    QVERIFY(tmp.scalar("SELECT 理化特性 FROM DosageStyle").isNull());
}

void TestSchema::autoNumbersAreNeverReused()
{
    TempDb tmp(false);
    // Two rows go into each table, so on empty tables both hold the ids 1 and 2.
    for (const char *table : {"CommonNames (CommonName)", "Manufacturer (Manufacturer)"}) {
        const QString insert = QStringLiteral("INSERT INTO %1 VALUES (?)").arg(table);
        tmp.execute(insert, {"a"});
        tmp.execute(insert, {"b"});
    }
    // Removing "b", the highest id (2), and adding "c" must give 3, not 2: the counter goes on
    // from the highest id ever handed out, not from the current maximum.
    tmp.execute("DELETE * FROM CommonNames WHERE CommonName=?", {"b"});
    tmp.execute("INSERT INTO CommonNames (CommonName) VALUES (?)", {"c"});
    QCOMPARE(tmp.scalar("SELECT CommName_ID FROM CommonNames WHERE CommonName=?", {"c"}).toInt(), 3);
    // Each table counts on its own.
    QCOMPARE(tmp.scalar("SELECT MAX(Manu_ID) FROM Manufacturer").toInt(), 2);
}

void TestSchema::failedCreationLeavesNoTable()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("velmo.mdb");
    {
        auto db = CreateDatabase(path, TempDb::kPassword);
        // A DosageStyle table with another column already exists, so CreateSchema collides with it
        // and throws DbError.
        db->Execute("CREATE TABLE DosageStyle (x INTEGER)");
        QVERIFY_THROWS_EXCEPTION(DbError, CreateSchema(*db));
        db->Close();
    }
    auto db = OpenDatabase(path, TempDb::kPassword);
    // After the failure, only the table made beforehand is left: none of the tables CreateSchema
    // made before the collision may remain.
    QCOMPARE(db->TableDefs(), QStringList{"DosageStyle"});
}

void TestSchema::plainShellReadsTheFile()
{
    // findExecutable searches PATH; without the shell the test is skipped, not failed.
    const QString shell = QStandardPaths::findExecutable("sqlcipher");
    if (shell.isEmpty())
        QSKIP("the sqlcipher shell is not installed");
    // The default TempDb holds rows, so the queries below have names and dosage forms to print.
    TempDb tmp;
    QProcess p;
    p.start(shell, {tmp.path()});
    QVERIFY(p.waitForStarted());
    // The key goes through standard input, never the command line.
    p.write(QStringLiteral("PRAGMA key = '%1';\n"
                           "PRAGMA cipher_page_size = %2;\n"
                           "SELECT ProductName FROM ProductName ORDER BY ProductName;\n"
                           "SELECT 剂型 FROM DosageStyle WHERE Pro_ID = 1 ORDER BY 剂型;\n"
                           "PRAGMA integrity_check;\n")
                .arg(TempDb::kPassword)
                .arg(kFilePageSize)
                .toUtf8());
    // Closing standard input lets the shell reach the end of its statements and exit; without it,
    // waitForFinished would wait for input until it times out.
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished());
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(err.isEmpty(), qPrintable(err));
    // "ok" is the answer of integrity_check. The names prove that both tables decode with this key
    // and page size.
    QVERIFY2(out.contains("芬必得") && out.contains("胶囊") && out.contains("ok"), qPrintable(out));
}

QTEST_GUILESS_MAIN(TestSchema)
#include "test_schema.moc"
