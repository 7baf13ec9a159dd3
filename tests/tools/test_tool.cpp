// The velmora-db program, run as a separate process the way a user runs it.

#include "db/engine.h"
#include "db/schema.h"
#include "pdftext.h"
#include "tempdb.h"
#include "toolrun.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmora;
using namespace velmora::test;

namespace {

// Drives the velmora-db program as a separate process for each of its commands and checks exit
// codes, printed output and the files left behind. Most tests run it through RunTool and inspect
// the result by opening the file directly with OpenDatabase; the rekey tests start the program
// with QProcess so they can write the passwords to its standard input. The dir_ folder lives as
// long as the test object, so tests that name the same file in it reuse that file across their
// data rows, while tests that need a folder of their own make a QTemporaryDir. kDemoMark is the
// text each demo composition starts with.
const QString kDemoMark = QStringLiteral("【演示数据,不可作为用药依据】");

} // namespace

class TestTool : public QObject {
    Q_OBJECT

private slots:
    void createsEmptyDatabase();
    void createRefusesExistingFile_data();
    void createRefusesExistingFile();
    void demoCatalogueIsCompleteAndMarked();
    void sqlSelectPrintsRowsWithBoundValues();
    void sqlUpdatePrintsChangedRows();
    void failuresChangeNoFile_data();
    void failuresChangeNoFile();
    void wrongPasswordIsReportedWithoutPassword();
    void compactKeepsDataAndBackup_data();
    void compactKeepsDataAndBackup();
    void checkReportsDamage();
    void passwordSources_data();
    void passwordSources();
    void rekeyChangesThePassword();
    void rekeyRefusesWithoutChange_data();
    void rekeyRefusesWithoutChange();
    void searchPrintsOneLinePerSection();
    void searchFollowsSqlWritesAndReindex();
    void searchRefusesBadInput_data();
    void searchRefusesBadInput();
    void pdfWritesTheMonograph();
    void pdfFailsLeavingNothing_data();
    void pdfFailsLeavingNothing();
    void helpDescribesCommands();
    void badUsage_data();
    void badUsage();

private:
    // dir_ is shared by all test functions of the object, so each function uses its own file names
    // in it.
    QTemporaryDir dir_;
    QString path(const QString &name) const { return dir_.filePath(name); }
};

void TestTool::createsEmptyDatabase()
{
    const QString file = path(QStringLiteral("empty.mdb"));
    // create without --demo must give every data table and no rows.
    const ToolRun run = RunTool({QStringLiteral("create"), file});
    QCOMPARE(run.code, 0);
    QVERIFY(run.err.isEmpty());

    auto db = OpenDatabase(file, kPassword);
    QStringList tables = db->TableDefs();
    // Both lists are sorted before comparing, so the order in which TableDefs returns the tables
    // does not matter.
    QStringList expected = kDataTables;
    tables.sort();
    expected.sort();
    QCOMPARE(tables, expected);
    for (const QString &table : kDataTables)
        QCOMPARE(Count(*db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)), 0);
    // The connection is closed before the tool runs check on the same file.
    db->Close();

    const ToolRun check = RunTool({QStringLiteral("check"), file});
    QCOMPARE(check.code, 0);
    QCOMPARE(check.out, QStringLiteral("ok\n"));
}

void TestTool::createRefusesExistingFile_data()
{
    QTest::addColumn<bool>("demo");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("plain, text file") << false << QByteArray("precious notes\n");
    QTest::newRow("demo, empty file") << true << QByteArray();
}

void TestTool::createRefusesExistingFile()
{
    QFETCH(bool, demo);
    QFETCH(QByteArray, content);
    // The name differs between the two data rows, so neither row sees the other's file.
    const QString file = path(QStringLiteral("taken-%1.mdb").arg(demo));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QStringList args{QStringLiteral("create")};
    if (demo)
        args << QStringLiteral("--demo");
    // << appends the file after the optional --demo, so the file is always the last argument.
    const ToolRun run = RunTool(args << file);
    VERIFY_FAILED(run);
    // Bytes and size are both compared; the empty-file row checks that a zero-length file is also
    // refused and kept.
    QCOMPARE(FileBytes(file), content);
    QCOMPARE(QFileInfo(file).size(), qint64(content.size()));
}

void TestTool::demoCatalogueIsCompleteAndMarked()
{
    const QString file = path(QStringLiteral("demo.mdb"));
    const ToolRun run = RunTool({QStringLiteral("create"), QStringLiteral("--demo"), file});
    QCOMPARE(run.code, 0);
    const ToolRun check = RunTool({QStringLiteral("check"), file});
    QCOMPARE(check.out, QStringLiteral("ok\n"));

    auto db = OpenDatabase(file, kPassword);
    // The demo catalogue needs at least 20 products, and each of the listed names must be present
    // exactly once.
    QVERIFY(Count(*db, QStringLiteral("SELECT COUNT(*) FROM ProductName")) >= 20);
    for (const char *name : {"阿莫西林", "布洛芬", "对乙酰氨基酚", "二甲双胍", "维生素C"})
        QCOMPARE(Count(*db, QStringLiteral("SELECT COUNT(*) FROM ProductName WHERE ProductName=?"),
                       {QString::fromUtf8(name)}),
                 1);

    // Every product is fully linked: common name, maker, 1-3 English names,
    // categories in both languages, agents and 1-3 dosage forms.
    auto products = db->OpenRecordset(QStringLiteral("SELECT Pro_ID,CommName_ID,Manu_ID,ProductName FROM ProductName"),
                                       {}, dbReadOnly);
    // Value(1) and Value(2) are CommName_ID and Manu_ID in the order of the SELECT; a count of
    // exactly 1 rules out both a dangling and a duplicated id.
    for (; !products->Eof(); products->MoveNext()) {
        const qint32 id = products->Value(0).toInt();
        const QByteArray name = products->Value(3).toString().toUtf8();
        QVERIFY2(Count(*db, QStringLiteral("SELECT COUNT(*) FROM CommonNames WHERE CommName_ID=?"),
                       {products->Value(1)}) == 1, name);
        QVERIFY2(Count(*db, QStringLiteral("SELECT COUNT(*) FROM Manufacturer WHERE Manu_ID=?"),
                       {products->Value(2)}) == 1, name);
        const auto names = Count(*db, QStringLiteral("SELECT COUNT(*) FROM VelmoEName WHERE Pro_ID=?"), {id});
        QVERIFY2(names >= 1 && names <= 3, name);
        // LanguageE is compared with the literals False and True, so each product needs at least
        // one category of each language.
        for (const QString &lang : {QStringLiteral("False"), QStringLiteral("True")})
            QVERIFY2(Count(*db, QStringLiteral("SELECT COUNT(*) FROM VelmoKinds INNER JOIN KindsTable ON "
                                               "VelmoKinds.MIMSKind_ID=KindsTable.MIMSKind_ID "
                                               "WHERE VelmoKinds.Pro_ID=? AND KindsTable.LanguageE=%1").arg(lang),
                           {id}) >= 1, name);
        QVERIFY2(Count(*db, QStringLiteral("SELECT COUNT(*) FROM VelAgencies WHERE Pro_ID=?"), {id}) >= 1, name);
        const auto forms = Count(*db, QStringLiteral("SELECT COUNT(*) FROM DosageStyle WHERE Pro_ID=?"), {id});
        QVERIFY2(forms >= 1 && forms <= 3, name);
    }

    // Every dosage form has all eleven sections, and its composition carries the demo mark.
    auto forms = db->OpenRecordset(QStringLiteral("SELECT * FROM DosageStyle"), {}, dbReadOnly);
    for (; !forms->Eof(); forms->MoveNext()) {
        // Each caption is used as a DosageStyle column name; trimming makes a section of only
        // whitespace count as empty.
        for (const QString &caption : kSectionCaptions)
            QVERIFY2(!forms->Fields(caption).Value().toString().trimmed().isEmpty(), qPrintable(caption));
        QVERIFY(forms->Fields(QStringLiteral("成份")).Value().toString().startsWith(kDemoMark));
    }

    // Shared values are stored once and linked many times.
    QCOMPARE(Count(*db, QStringLiteral("SELECT COUNT(*) FROM KindsTable WHERE VelmoKinds=?"),
                   {QStringLiteral("Antibiotics")}), 1);
    QVERIFY(Count(*db, QStringLiteral("SELECT COUNT(*) FROM VelmoKinds INNER JOIN KindsTable ON "
                                      "VelmoKinds.MIMSKind_ID=KindsTable.MIMSKind_ID WHERE VelmoKinds=?"),
                  {QStringLiteral("抗生素")}) >= 2);
    // Fewer makers and common names than products means at least one maker and one common name are
    // shared.
    QVERIFY(Count(*db, QStringLiteral("SELECT COUNT(*) FROM Manufacturer")) <
            Count(*db, QStringLiteral("SELECT COUNT(*) FROM ProductName")));
    QVERIFY(Count(*db, QStringLiteral("SELECT COUNT(*) FROM CommonNames")) <
            Count(*db, QStringLiteral("SELECT COUNT(*) FROM ProductName")));

    // One agent has no contact data at all; the others have theirs.
    QCOMPARE(Count(*db, QStringLiteral("SELECT COUNT(*) FROM AgentCompany WHERE 业务代理 IS NULL AND 地址 IS NULL "
                                       "AND 电话 IS NULL AND 传呼 IS NULL AND 手机 IS NULL")), 1);
    QVERIFY(Count(*db, QStringLiteral("SELECT COUNT(*) FROM AgentCompany WHERE 电话 IS NOT NULL")) >= 3);
}

void TestTool::sqlSelectPrintsRowsWithBoundValues()
{
    const QString file = path(QStringLiteral("select.mdb"));
    {
        auto db = CreateDatabase(file, kPassword);
        CreateSchema(*db);
        // The values carry a single and a double quote, a Null, a newline and a tab, which the
        // cases below expect to see printed back.
        db->Execute(QStringLiteral("INSERT INTO AgentCompany (AgentCompany,业务代理,电话) VALUES (?,?,?)"),
                    {QStringLiteral("O'Neil \"医药\""), QVariant(), QStringLiteral("555-0100")});
        db->Execute(QStringLiteral("INSERT INTO AgentCompany (AgentCompany,业务代理,电话) VALUES (?,?,?)"),
                    {QStringLiteral("两行\n公司"), QStringLiteral("甲\t乙"), QVariant()});
        // "007" is inserted first and gets Pro_ID 1, "7" gets Pro_ID 2; the cases rely on this
        // order.
        db->Execute(QStringLiteral("INSERT INTO ProductName (ProductName) VALUES (?)"), {QStringLiteral("007")});
        db->Execute(QStringLiteral("INSERT INTO ProductName (ProductName) VALUES (?)"), {QStringLiteral("7")});
        db->Close();
    }
    const QString sql = QStringLiteral("sql");
    struct Case {
        QStringList args;
        QString out;
    };
    // Each case gives the arguments after "sql FILE" and the exact standard output: columns
    // separated by tabs, one line per row, nothing at all for no rows. For example "Pro_ID=?" with
    // "2" binds the integer 2 and prints 7, while "007" stays text and finds Pro_ID 1.
    const QList<Case> cases = {
        // A quote in a bound value is data; Null prints as an empty column.
        {{QStringLiteral("SELECT AgentCompany,业务代理,电话 FROM AgentCompany WHERE AgentCompany=?"),
          QStringLiteral("O'Neil \"医药\"")},
         QStringLiteral("O'Neil \"医药\"\t\t555-0100\n")},
        // Tabs and line breaks inside values keep one row on one line.
        {{QStringLiteral("SELECT AgentCompany,业务代理,电话 FROM AgentCompany WHERE 电话 IS NULL")},
         QStringLiteral("两行\\n公司\t甲\\t乙\t\n")},
        // An integer binds as a number (also where no column type converts it),
        // a leading zero keeps the value text.
        {{QStringLiteral("SELECT ProductName FROM ProductName WHERE Pro_ID=?"), QStringLiteral("2")},
         QStringLiteral("7\n")},
        {{QStringLiteral("SELECT ProductName FROM ProductName WHERE Pro_ID-1=?"), QStringLiteral("1")},
         QStringLiteral("7\n")},
        {{QStringLiteral("SELECT Pro_ID FROM ProductName WHERE ProductName=?"), QStringLiteral("007")},
         QStringLiteral("1\n")},
        {{QStringLiteral("SELECT ProductName FROM ProductName WHERE Pro_ID=?"), QStringLiteral("99")}, QString()},
        {{QStringLiteral("SELECT ProductName,Pro_ID FROM ProductName ORDER BY Pro_ID")},
         QStringLiteral("007\t1\n7\t2\n")},
        // A comment before the SELECT still prints its rows.
        {{QStringLiteral("-- newest first\n/* products */ SELECT ProductName FROM ProductName ORDER BY Pro_ID DESC")},
         QStringLiteral("7\n007\n")},
        // Whatever gives rows prints them, however it begins; a comment after the end is no statement.
        {{QStringLiteral("WITH p AS (SELECT ProductName FROM ProductName) SELECT count(*) FROM p")},
         QStringLiteral("2\n")},
        {{QStringLiteral("VALUES (1, 'a'), (2, 'b')")}, QStringLiteral("1\ta\n2\tb\n")},
        {{QStringLiteral("SELECT ProductName FROM ProductName WHERE Pro_ID=?; -- the first one"), QStringLiteral("1")},
         QStringLiteral("007\n")},
        // Only text that reads back the same as an integer binds as one.
        {{QStringLiteral("SELECT typeof(?), ?, typeof(?), typeof(?)"), QStringLiteral("-0"), QStringLiteral("-0"),
          QStringLiteral("+5"), QStringLiteral("-12")},
         QStringLiteral("text\t-0\ttext\tinteger\n")},
    };
    for (const Case &c : cases) {
        // The statement and its values follow the command and the file, one argument each.
        const ToolRun run = RunTool(QStringList{sql, file} + c.args);
        // The error text is compared first, so a failing case shows the tool's message.
        QCOMPARE(run.err, QString());
        QCOMPARE(run.code, 0);
        QCOMPARE(run.out, c.out);
    }
}

void TestTool::sqlUpdatePrintsChangedRows()
{
    const QString file = path(QStringLiteral("update.mdb"));
    QCOMPARE(RunTool({QStringLiteral("create"), QStringLiteral("--demo"), file}).code, 0);
    qlonglong antibiotics = 0;
    {
        auto db = OpenDatabase(file, kPassword);
        // LIKE uses * as its wildcard here; at least two matches are required, so the update
        // changes more than one row.
        antibiotics = Count(*db, QStringLiteral("SELECT COUNT(*) FROM ProductName WHERE ProductName LIKE ?"),
                            {QStringLiteral("头孢*")});
    }
    QVERIFY(antibiotics >= 2);
    const ToolRun run = RunTool({QStringLiteral("sql"), file,
                                 QStringLiteral("UPDATE ProductName SET Manu_ID=? WHERE ProductName LIKE ?"),
                                 QStringLiteral("0"), QStringLiteral("头孢*")});
    QCOMPARE(run.code, 0);
    // For a statement that returns no rows, sql prints the number of rows it changed.
    QCOMPARE(run.out, QString::number(antibiotics) + QLatin1Char('\n'));

    auto db = OpenDatabase(file, kPassword);
    // The value "0" was bound as a number, so Manu_ID=0 finds exactly the updated rows.
    QCOMPARE(Count(*db, QStringLiteral("SELECT COUNT(*) FROM ProductName WHERE Manu_ID=0")), antibiotics);
    // The value looks like a quote that ends the statement and starts a comment; bound as data it
    // matches nothing, so 0 rows change.
    const ToolRun none = RunTool({QStringLiteral("sql"), file,
                                  QStringLiteral("DELETE FROM VelmoEName WHERE EName=?"), QStringLiteral("x'; --")});
    QCOMPARE(none.out, QStringLiteral("0\n"));
}

void TestTool::failuresChangeNoFile_data()
{
    // args holds "@" where the target path goes; file is the name created in a fresh folder.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("file");
    // What is at the file's place: none, database, held database, bare database (no tables of
    // the program), text, folder.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("cause"); // a piece of the message
    const QString missing = QStringLiteral("missing.mdb");
    // compact is shared by several rows, each with "@" as its only file.
    const QStringList compact{QStringLiteral("compact"), QStringLiteral("@")};
    QTest::newRow("sql on missing file") << QStringList{QStringLiteral("sql"), QStringLiteral("@"),
                                                        QStringLiteral("SELECT * FROM ProductName")}
                                         << missing << "none" << QStringLiteral("找不到");
    QTest::newRow("check on missing file") << QStringList{QStringLiteral("check"), QStringLiteral("@")} << missing
                                           << "none" << QStringLiteral("找不到");
    QTest::newRow("compact on missing file") << compact << missing << "none" << QStringLiteral("找不到");
    // The folder "nowhere" is never created, so the new file cannot be made there.
    QTest::newRow("create in missing folder") << QStringList{QStringLiteral("create"), QStringLiteral("--demo"),
                                                             QStringLiteral("@")}
                                              << QStringLiteral("nowhere/new.mdb") << "none"
                                              << QStringLiteral("无法创建数据库文件");
    // The folder name holds a space and non-ASCII text; the message must mention a folder.
    QTest::newRow("create where a folder is") << QStringList{QStringLiteral("create"), QStringLiteral("@")}
                                              << QStringLiteral("数据 库.mdb") << "folder"
                                              << QStringLiteral("文件夹");
    QTest::newRow("statement the engine rejects")
        << QStringList{QStringLiteral("sql"), QStringLiteral("@"), QStringLiteral("SELEC * FROM ProductName")}
        << QStringLiteral("fail.mdb") << "database" << QStringLiteral("SELEC");
    QTest::newRow("unknown table") << QStringList{QStringLiteral("sql"), QStringLiteral("@"),
                                                  QStringLiteral("DELETE FROM NoSuchTable")}
                                   << QStringLiteral("fail.mdb") << "database" << QStringLiteral("NoSuchTable");
    QTest::newRow("check a text file") << QStringList{QStringLiteral("check"), QStringLiteral("@")}
                                       << QStringLiteral("notes.txt") << "text" << QStringLiteral("不是本程序的数据库");
    QTest::newRow("compact a text file") << compact << QStringLiteral("notes.txt") << "text"
                                         << QStringLiteral("不是本程序的数据库");
    // A work copy cut off by a kill may pass the engine's check.
    QTest::newRow("check a compaction's work copy") << QStringList{QStringLiteral("check"), QStringLiteral("@")}
                                                    << QStringLiteral("velmo.tmp") << "database"
                                                    << QStringLiteral("临时副本");
    // The bare database has only a one-column ProductName table, so check must name a missing
    // table such as CommonNames.
    QTest::newRow("check a database without the tables") << QStringList{QStringLiteral("check"), QStringLiteral("@")}
                                                         << QStringLiteral("bare.mdb") << "bare database"
                                                         << QStringLiteral("CommonNames");
    // That program would go on writing to the backup.
    QTest::newRow("compact a file open elsewhere") << compact << QStringLiteral("velmo.mdb") << "held database"
                                                   << QStringLiteral("其他程序使用");
}

void TestTool::failuresChangeNoFile()
{
    QFETCH(QStringList, args);
    QFETCH(QString, file);
    QFETCH(QString, setup);
    QFETCH(QString, cause);
    QTemporaryDir dir;
    const QString target = dir.filePath(file);
    std::unique_ptr<Database> holder;
    // The bare case is tested first, since "bare database" also ends in "database" and would
    // otherwise take the next branch.
    if (setup == QLatin1String("bare database")) {
        auto db = CreateDatabase(target, kPassword);
        db->Execute(QStringLiteral("CREATE TABLE ProductName (ProductName TEXT)"));
        db->Close();
    } else if (setup.endsWith(QLatin1String("database"))) {
        QCOMPARE(RunTool({QStringLiteral("create"), QStringLiteral("--demo"), target}).code, 0);
        // holder keeps its own connection open while the tool runs and is checked after it.
        if (setup.startsWith(QLatin1String("held")))
            holder = OpenDatabase(target, kPassword);
    } else if (setup == QLatin1String("text")) {
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a database, just a note\n");
    } else if (setup == QLatin1String("folder")) {
        QVERIFY(QDir(dir.path()).mkdir(file));
    }
    // The listing and the bytes are taken after setup, so only the tool's own changes show.
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // For "none" and "folder", whatever FileBytes gives for the target is compared the same way
    // after the run.
    const QByteArray bytes = FileBytes(target);
    const QString products = QStringLiteral("SELECT count(*) FROM ProductName");
    // The product count through the held connection is taken before the run and compared after it.
    const qlonglong productsBefore = holder ? Count(*holder, products) : 0;
    // replaceInStrings changes "@" wherever it appears inside an argument; no other argument in
    // the rows contains it.
    args.replaceInStrings(QStringLiteral("@"), target);

    const ToolRun run = RunTool(args);
    VERIFY_FAILED(run);
    QVERIFY2(run.err.contains(cause), qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    // The target exists afterwards exactly when the setup made something there.
    QCOMPARE(QFileInfo::exists(target), setup != QLatin1String("none"));
    QCOMPARE(FileBytes(target), bytes);
    if (holder) {
        QVERIFY(productsBefore > 0);
        QCOMPARE(Count(*holder, products), productsBefore);
    }
}

void TestTool::wrongPasswordIsReportedWithoutPassword()
{
    const QString file = path(QStringLiteral("locked.mdb"));
    QCOMPARE(RunTool({QStringLiteral("create"), QStringLiteral("--demo"), file}).code, 0);
    const QString wrong = QStringLiteral("NotThePw-42");
    QString expected;
    // The expected text is the engine's own wrong-password description, which the tool must print
    // as its first error line.
    try {
        OpenDatabase(file, wrong);
    } catch (const DbError &e) {
        QCOMPARE(e.kind(), ErrorKind::WrongPassword);
        expected = e.description();
    }
    QVERIFY(!expected.isEmpty());

    // sql, check and compact each get the wrong password and must fail the same way.
    for (const QStringList &args : {QStringList{QStringLiteral("sql"), file, QStringLiteral("SELECT * FROM ProductName")},
                                    QStringList{QStringLiteral("check"), file},
                                    QStringList{QStringLiteral("compact"), file}}) {
        const ToolRun run = RunTool(args, wrong);
        VERIFY_FAILED(run);
        QCOMPARE(run.errLines().first(), expected);
        // Neither the wrong password nor the configured one may appear in any output.
        for (const QString &secret : {wrong, kPassword}) {
            QVERIFY(!run.out.contains(secret));
            QVERIFY(!run.err.contains(secret));
        }
    }
    // compact refused before making a backup, so no locked.bak exists.
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("locked.bak"))));
    // check with the configured password still passes, so the failed runs left the file usable.
    QCOMPARE(RunTool({QStringLiteral("check"), file}).out, QStringLiteral("ok\n"));
}

void TestTool::compactKeepsDataAndBackup_data()
{
    QTest::addColumn<bool>("oldPages");
    QTest::newRow("made by create") << false;
    // 1 KB pages, as earlier versions made files: converted by the compaction.
    QTest::newRow("1 KB pages") << true;
}

void TestTool::compactKeepsDataAndBackup()
{
    QFETCH(bool, oldPages);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("velmo.mdb"));
    if (oldPages) {
        // Created directly through the engine with kOldFilePageSize, filled with the schema and
        // sample data without running the tool.
        auto db = CreateDatabase(file, kPassword, kOldFilePageSize);
        CreateSchema(*db);
        InsertSampleData(*db);
    } else {
        QCOMPARE(RunTool({QStringLiteral("create"), QStringLiteral("--demo"), file}).code, 0);
        // A file from create starts with kFilePageSize, so this row shows compact keeps it.
        QCOMPARE(OpenDatabase(file, kPassword)->FilePageSize(), kFilePageSize);
    }
    const QString listing = QStringLiteral("SELECT ProductName,Pro_ID,CommName_ID,Manu_ID FROM ProductName ORDER BY Pro_ID");
    const QString forms = QStringLiteral("SELECT Pro_ID,剂型,成份,理化特性 FROM DosageStyle ORDER BY Pro_ID,剂型");
    // Both listings are printed by the tool before compaction and compared with its output
    // afterwards.
    const QString productsBefore = RunTool({QStringLiteral("sql"), file, listing}).out;
    const QString formsBefore = RunTool({QStringLiteral("sql"), file, forms}).out;
    // The original bytes must reappear unchanged in velmo.bak, which takes the database's base
    // name.
    const QByteArray original = FileBytes(file);
    QVERIFY(!productsBefore.isEmpty());

    const ToolRun run = RunTool({QStringLiteral("compact"), file});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.code, 0);
    QCOMPARE(run.out, QStringLiteral("压缩完毕!\n"));
    QCOMPARE(FileBytes(dir.filePath(QStringLiteral("velmo.bak"))), original);
    // The work copy velmo.tmp is gone after success.
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("velmo.tmp"))));
    QCOMPARE(RunTool({QStringLiteral("sql"), file, listing}).out, productsBefore);
    QCOMPARE(RunTool({QStringLiteral("sql"), file, forms}).out, formsBefore);
    QCOMPARE(RunTool({QStringLiteral("check"), file}).out, QStringLiteral("ok\n"));
    // Both rows end with kFilePageSize, so the 1 KB file is converted and the current one kept.
    QCOMPARE(OpenDatabase(file, kPassword)->FilePageSize(), kFilePageSize);
}

void TestTool::checkReportsDamage()
{
    const QString file = path(QStringLiteral("damaged.mdb"));
    QCOMPARE(RunTool({QStringLiteral("create"), QStringLiteral("--demo"), file}).code, 0);
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Seeks to halfway, rounded down to a multiple of 1024, plus 100; for a 409600-byte file
        // that is 204800 + 100 = 204900, where 64 zero bytes are written.
        QVERIFY(f.seek(f.size() / 2 / 1024 * 1024 + 100));
        f.write(QByteArray(64, '\0'));
    }
    const ToolRun run = RunTool({QStringLiteral("check"), file});
    VERIFY_FAILED(run);
    // check must fail with a message about damage and print nothing to standard output.
    QVERIFY2(run.err.contains(QStringLiteral("损坏")), qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
}

// The password comes from the environment, else from velmora.ini beside the
// program, else the built-in default; none of them is passed on the command line.
void TestTool::passwordSources_data()
{
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QString>("expected");
    QTest::newRow("environment wins") << "Env-Pw" << "[Database]\nPassword=Ini-Pw\n" << "Env-Pw";
    QTest::newRow("ini file") << "" << "[Database]\nPassword=Ini-Pw\n" << "Ini-Pw";
    // A Database section without a Password key falls back to the built-in default, just like no
    // ini.
    QTest::newRow("ini without password") << "" << "[Database]\nPath=other.mdb\n" << "VMTRQLX";
    QTest::newRow("built-in default") << "" << "" << "VMTRQLX";
}

void TestTool::passwordSources()
{
    QFETCH(QString, environment);
    QFETCH(QString, ini);
    QFETCH(QString, expected);
    QTemporaryDir programDir;
    // ToolWithIni gives a program path whose folder holds the ini text; an empty result means it
    // could not be set up.
    const QString program = ToolWithIni(programDir.path(), ini.toUtf8());
    QVERIFY(!program.isEmpty());
    const QString file = programDir.filePath(QStringLiteral("pw.mdb"));
    const ToolRun run = RunTool({QStringLiteral("create"), file}, environment, {}, program);
    QCOMPARE(run.code, 0);
    // The password in use must never be printed.
    QVERIFY(!run.out.contains(expected));
    try {
        // Opening with the expected password must succeed; otherwise the engine's message becomes
        // the failure.
        OpenDatabase(file, expected)->Close();
    } catch (const DbError &e) {
        QFAIL(qPrintable(e.description()));
    }
    // check with the same password sources opens the file again.
    QCOMPARE(RunTool({QStringLiteral("check"), file}, environment, {}, program).out, QStringLiteral("ok\n"));
}

// The passwords come from standard input, never the command line; the tool
// writes no core dump while it holds them.
void TestTool::rekeyChangesThePassword()
{
    const QString file = path(QStringLiteral("rekey.mdb"));
    QCOMPARE(RunTool({QStringLiteral("create"), QStringLiteral("--demo"), file}).code, 0);
    const QString newPassword = QStringLiteral("Site-Own-Pw-9");

    QProcess p;
    // Started directly, not through RunTool, so the test can wait before writing the passwords to
    // standard input.
    p.start(kTool, {QStringLiteral("rekey"), file});
    QVERIFY(p.waitForStarted());
#ifdef Q_OS_LINUX
    // Waiting for the passwords, the process already has no core dumps.
    QString limits;
    // Polls /proc for up to 100 rounds of 50 ms, about five seconds, until the soft and hard core
    // limits are both 0; the passwords are written only after this, so the limit is in place
    // before any password arrives.
    for (int i = 0; i < 100 && !limits.contains(QRegularExpression(QStringLiteral("Max core file size +0 +0"))); ++i) {
        QTest::qWait(50);
        QFile f(QStringLiteral("/proc/%1/limits").arg(p.processId()));
        if (f.open(QIODevice::ReadOnly))
            limits = QString::fromLatin1(f.readAll());
    }
    QVERIFY2(limits.contains(QRegularExpression(QStringLiteral("Max core file size +0 +0"))), qPrintable(limits));
#endif
    // The old password on the first line, the new on the second; closing the channel ends the
    // input.
    p.write((kPassword + QLatin1Char('\n') + newPassword + QLatin1Char('\n')).toUtf8());
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    QCOMPARE(p.exitCode(), 0);
    QVERIFY(!out.contains(newPassword) && !out.contains(kPassword));

    // The new password opens the file, and the old one is now refused as incorrect.
    QCOMPARE(RunTool({QStringLiteral("check"), file}, newPassword).out, QStringLiteral("ok\n"));
    const ToolRun old = RunTool({QStringLiteral("check"), file}, kPassword);
    VERIFY_FAILED(old);
    QVERIFY2(old.err.contains(QStringLiteral("密码不正确")), qPrintable(old.err));
}

void TestTool::rekeyRefusesWithoutChange_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("heldElsewhere");
    QTest::addColumn<QString>("cause");
    // Each row gives what is written to standard input, whether another connection holds the file,
    // and a piece of the message.
    QTest::newRow("wrong old password") << "Not-It\nNew-Pw\n" << false << QStringLiteral("密码不正确");
    // Only the old password line arrives before end of input, so no new password is read.
    QTest::newRow("no new password") << kPassword + "\n" << false << QStringLiteral("没有读到");
    QTest::newRow("empty new password") << kPassword + "\n\n" << false << QStringLiteral("不能为空");
    // Its connections would fail with the old password.
    QTest::newRow("open elsewhere") << kPassword + "\nNew-Pw\n" << true << QStringLiteral("其他程序使用");
}

void TestTool::rekeyRefusesWithoutChange()
{
    QFETCH(QString, input);
    QFETCH(bool, heldElsewhere);
    QFETCH(QString, cause);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("velmo.mdb"));
    QCOMPARE(RunTool({QStringLiteral("create"), file}).code, 0);
    const QByteArray before = FileBytes(file);
    // holder stays open during the tool's run only for the held row.
    std::unique_ptr<Database> holder = heldElsewhere ? OpenDatabase(file, kPassword) : nullptr;

    QProcess p;
    p.start(kTool, {QStringLiteral("rekey"), file});
    p.write(input.toUtf8());
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 1);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(err.contains(cause), qPrintable(err));
    // In every refused case the file's bytes are unchanged.
    QCOMPARE(FileBytes(file), before);
    // The connection is dropped before check, so check opens a file that nobody else holds.
    holder.reset();
    QCOMPARE(RunTool({QStringLiteral("check"), file}).out, QStringLiteral("ok\n"));
}

// The hits of the demo catalogue as the tool prints them, with the scan's count beside.
void TestTool::searchPrintsOneLinePerSection()
{
    const QString file = path(QStringLiteral("search.mdb"));
    QCOMPARE(RunTool({QStringLiteral("create"), QStringLiteral("--demo"), file}).code, 0);

    // Two words must both occur in the same section for it to be a hit.
    const ToolRun all = RunTool({QStringLiteral("search"), file, QStringLiteral("孕妇 禁用")});
    QCOMPARE(all.code, 0);
    QVERIFY(all.err.isEmpty());
    const QStringList lines = all.out.split(u'\n', Qt::SkipEmptyParts);
    auto db = OpenDatabase(file, kPassword);
    QStringList scanned;
    // One condition per section caption, both words with * wildcards; each matching form and
    // section is one expected line, so a form matching in two sections counts twice.
    for (const QString &caption : kSectionCaptions)
        scanned << QStringLiteral("(%1 LIKE '*孕妇*' AND %1 LIKE '*禁用*')").arg(caption);
    // Each section is a line of its own: count the sections the scan finds.
    qlonglong expected = 0;
    for (const QString &condition : scanned)
        expected += Count(*db, QStringLiteral("SELECT count(*) FROM DosageStyle WHERE ") + condition);
    QVERIFY(expected > 0);
    QCOMPARE(lines.size(), int(expected));
    for (const QString &line : lines) {
        // Each line has four tab-separated fields: Pro_ID, dosage form, section caption and text.
        const QStringList fields = line.split(u'\t');
        QCOMPARE(fields.size(), 4);
        // The Pro_ID and form pair must name exactly one DosageStyle row.
        QVERIFY2(Count(*db, QStringLiteral("SELECT count(*) FROM DosageStyle WHERE Pro_ID = ? AND 剂型 = ?"),
                       {fields[0].toLongLong(), fields[1]}) == 1, qPrintable(line));
        QVERIFY(kSectionCaptions.contains(fields[2]));
        // The printed text must hold at least one of the two words.
        QVERIFY2(fields[3].contains(QStringLiteral("孕妇")) || fields[3].contains(QStringLiteral("禁用")), qPrintable(line));
    }
    db->Close();

    // --section limits hits to the one named section, so the third field of each line is that
    // caption.
    const ToolRun one = RunTool({QStringLiteral("search"), file, QStringLiteral("孕妇"), QStringLiteral("--section"),
                                 QStringLiteral("禁忌")});
    QCOMPARE(one.code, 0);
    QVERIFY(!one.out.isEmpty());
    for (const QString &line : one.out.split(u'\n', Qt::SkipEmptyParts))
        QCOMPARE(line.split(u'\t').value(2), QStringLiteral("禁忌"));
}

// Writes through `sql` reach the search; reindex rebuilds it to the same result.
void TestTool::searchFollowsSqlWritesAndReindex()
{
    const QString file = path(QStringLiteral("follow.mdb"));
    QCOMPARE(RunTool({QStringLiteral("create"), QStringLiteral("--demo"), file}).code, 0);
    // The quoted phrase is searched as one term; at first the demo catalogue has no hit.
    const QStringList search{QStringLiteral("search"), file, QStringLiteral("\"Grapefruit juice\"")};
    QCOMPARE(RunTool(search).out, QString());
    // The stored text differs in case from the query, so the hit found next shows the search
    // ignores case.
    QCOMPARE(RunTool({QStringLiteral("sql"), file, QStringLiteral("UPDATE DosageStyle SET 储藏 = ? WHERE rowid = 1"),
                      QStringLiteral("避免与 grapefruit JUICE 同服")})
                 .code,
             0);
    const ToolRun found = RunTool(search);
    QCOMPARE(found.code, 0);
    // Exactly one line: the one row changed through sql.
    QCOMPARE(found.out.count(u'\n'), 1);
    QVERIFY2(found.out.contains(QStringLiteral("\t储藏\t避免与 grapefruit JUICE 同服\n")), qPrintable(found.out));

    const ToolRun reindex = RunTool({QStringLiteral("reindex"), file});
    QCOMPARE(reindex.code, 0);
    QVERIFY(reindex.err.isEmpty());
    // After reindex the search prints exactly the same as before it.
    QCOMPARE(RunTool(search).out, found.out);
    QCOMPARE(RunTool({QStringLiteral("check"), file}).out, QStringLiteral("ok\n"));
}

void TestTool::searchRefusesBadInput_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown section") << QStringList{QStringLiteral("孕妇"), QStringLiteral("--section"),
                                                    QStringLiteral("副作用")}
                                     << QStringLiteral("没有名为“副作用”的章节");
    QTest::newRow("unmatched quote") << QStringList{QStringLiteral("\"孕妇")} << QStringLiteral("引号不成对");
    QTest::newRow("no term") << QStringList{QStringLiteral(" ")} << QStringLiteral("检索内容不能为空");
}

void TestTool::searchRefusesBadInput()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    const QString file = path(QStringLiteral("refuse.mdb"));
    // refuse.mdb is created for the first data row and reused by the later ones, since dir_ lives
    // across rows.
    if (!QFileInfo::exists(file))
        QCOMPARE(RunTool({QStringLiteral("create"), QStringLiteral("--demo"), file}).code, 0);
    const QByteArray before = FileBytes(file);
    const ToolRun run = RunTool(QStringList{QStringLiteral("search"), file} + args);
    VERIFY_FAILED(run);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
    // A refused search leaves the file's bytes unchanged.
    QCOMPARE(FileBytes(file), before);
}

void TestTool::pdfWritesTheMonograph()
{
    const QString file = path(QStringLiteral("pdf-demo.mdb"));
    QCOMPARE(RunTool({QStringLiteral("create"), QStringLiteral("--demo"), file}).code, 0);
    QTemporaryDir out;
    const QString byName = out.filePath(QStringLiteral("by-name.pdf"));
    // No display and no platform set: the command renders off screen by itself.
    const ToolRun run = RunTool({QStringLiteral("pdf"), file, QStringLiteral("阿莫西林"), byName}, kPassword, {}, kTool,
                                {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("DISPLAY"),
                                 QStringLiteral("WAYLAND_DISPLAY")});
    QCOMPARE(run.code, 0);
    QVERIFY2(run.out.contains(QStringLiteral("阿莫西林")) && run.out.contains(byName), qPrintable(run.out));
    // The page text of the whole document, passed through Squeezed, must show the product name,
    // the capsule form with the demo-marked composition, then the granule form with its own.
    const QString text = Squeezed(PdfPages(byName).join(QString()));
    QVERIFY(InOrder(text, {QStringLiteral("阿莫西林"), QStringLiteral("剂型:胶囊剂"), QStringLiteral("成份") + kDemoMark,
                           QStringLiteral("剂型:颗粒剂"), QStringLiteral("成份") + kDemoMark}));
    // At least one font of the given name must be embedded in the PDF.
    bool embedded = false;
    for (const PdfFont &font : PdfFonts(byName))
        embedded = embedded || (font.name.contains(QLatin1String("WenQuanYiMicroHei")) && font.embedded);
    QVERIFY(embedded);

    // The same document by Pro_ID; --form keeps one form.
    const QString byId = out.filePath(QStringLiteral("by-id.pdf"));
    // Pro_ID 1 must give the same text as the product's name.
    QCOMPARE(RunTool({QStringLiteral("pdf"), file, QStringLiteral("1"), byId}).code, 0);
    QCOMPARE(Squeezed(PdfPages(byId).join(QString())), text);
    const QString oneForm = out.filePath(QStringLiteral("one-form.pdf"));
    QCOMPARE(RunTool({QStringLiteral("pdf"), file, QStringLiteral("阿莫西林"), oneForm, QStringLiteral("--form"),
                      QStringLiteral("颗粒剂")}).code, 0);
    const QString one = Squeezed(PdfPages(oneForm).join(QString()));
    QVERIFY(one.contains(QStringLiteral("剂型:颗粒剂")));
    // With --form only the granule form is printed; the capsule form is absent.
    QVERIFY(!one.contains(QStringLiteral("胶囊剂")));
}

void TestTool::pdfFailsLeavingNothing_data()
{
    QTest::addColumn<QStringList>("args"); // OUT is added; DEMO stands for the demo catalogue
    QTest::addColumn<QString>("cause");
    QTest::newRow("unknown product") << QStringList{QStringLiteral("DEMO"), QStringLiteral("不存在的药")}
                                     << QStringLiteral("找不到药品“不存在的药”");
    QTest::newRow("unknown id") << QStringList{QStringLiteral("DEMO"), QStringLiteral("9999")}
                                << QStringLiteral("找不到药品“9999”");
    QTest::newRow("form the product lacks")
        << QStringList{QStringLiteral("DEMO"), QStringLiteral("阿莫西林"), QStringLiteral("--form"), QStringLiteral("注射液")}
        << QStringLiteral("没有剂型“注射液”");
    QTest::newRow("missing database") << QStringList{QStringLiteral("missing.mdb"), QStringLiteral("1")}
                                      << QStringLiteral("missing.mdb");
}

void TestTool::pdfFailsLeavingNothing()
{
    QFETCH(QStringList, args);
    QFETCH(QString, cause);
    const QString demo = path(QStringLiteral("pdf-fail.mdb"));
    // The demo database is created for the first data row and reused by the later ones.
    if (!QFile::exists(demo))
        QCOMPARE(RunTool({QStringLiteral("create"), QStringLiteral("--demo"), demo}).code, 0);
    args.replaceInStrings(QStringLiteral("DEMO"), demo);
    QTemporaryDir work;
    // The output path goes in at index 2, after the database and product and before any --form;
    // e.g. {DEMO, 阿莫西林, --form, 注射液} becomes {pdf, demo path, 阿莫西林, work/out.pdf, --form, 注射液}.
    args.insert(2, QDir(work.path()).filePath(QStringLiteral("out.pdf")));
    args.prepend(QStringLiteral("pdf"));
    // work is passed for the run, so the relative missing.mdb is looked up in an empty folder.
    const ToolRun run = RunTool(args, kPassword, work.path());
    VERIFY_FAILED(run);
    QVERIFY2(run.err.contains(cause), qPrintable(run.err));
    // The failed run left no output file and nothing else in the folder.
    QVERIFY(QDir(work.path()).isEmpty());

    // An earlier file of that name stays as it was.
    const QString earlier = QDir(work.path()).filePath(QStringLiteral("out.pdf"));
    QFile f(earlier);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("earlier");
    f.close();
    VERIFY_FAILED(RunTool(args, kPassword, work.path()));
    QCOMPARE(FileBytes(earlier), QByteArray("earlier"));
    // Hidden entries count too, so a hidden work file from the second failed run would make the
    // count exceed 1.
    QCOMPARE(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 1);
}

void TestTool::helpDescribesCommands()
{
    const ToolRun run = RunTool({QStringLiteral("--help")});
    QCOMPARE(run.code, 0);
    QVERIFY(run.err.isEmpty());
    for (const char *word : {"create [--demo] DB", "sql DB STATEMENT [VALUE...]", "compact FILE", "check DB",
                             "rekey FILE", "copy SOURCE DEST", "reindex DB", "search DB QUERY [--section",
                             "pdf DB PRODUCT OUT.pdf [--form 剂型]", "postgresql://", "VELMORA_DB_PASSWORD"})
        QVERIFY2(run.out.contains(QString::fromUtf8(word)), word);
}

void TestTool::badUsage_data()
{
    QTest::addColumn<QStringList>("args");
    // Each row is an argument list the tool must refuse; none names an existing file.
    QTest::newRow("no arguments") << QStringList{};
    QTest::newRow("unknown command") << QStringList{QStringLiteral("drop"), QStringLiteral("x.mdb")};
    QTest::newRow("create without file") << QStringList{QStringLiteral("create"), QStringLiteral("--demo")};
    QTest::newRow("create with two files") << QStringList{QStringLiteral("create"), QStringLiteral("a.mdb"),
                                                          QStringLiteral("b.mdb")};
    QTest::newRow("create with unknown option") << QStringList{QStringLiteral("create"), QStringLiteral("--force"),
                                                               QStringLiteral("a.mdb")};
    QTest::newRow("sql without statement") << QStringList{QStringLiteral("sql"), QStringLiteral("a.mdb")};
    QTest::newRow("sql with blank statement") << QStringList{QStringLiteral("sql"), QStringLiteral("a.mdb"),
                                                             QStringLiteral("  ")};
    QTest::newRow("compact without file") << QStringList{QStringLiteral("compact")};
    QTest::newRow("pdf without output") << QStringList{QStringLiteral("pdf"), QStringLiteral("a.mdb"),
                                                       QStringLiteral("1")};
    QTest::newRow("pdf with unknown option") << QStringList{QStringLiteral("pdf"), QStringLiteral("a.mdb"),
                                                            QStringLiteral("1"), QStringLiteral("o.pdf"),
                                                            QStringLiteral("--all")};
    QTest::newRow("pdf form without name") << QStringList{QStringLiteral("pdf"), QStringLiteral("a.mdb"),
                                                          QStringLiteral("1"), QStringLiteral("o.pdf"),
                                                          QStringLiteral("--form")};
    QTest::newRow("check with two files") << QStringList{QStringLiteral("check"), QStringLiteral("a.mdb"),
                                                         QStringLiteral("b.mdb")};
    QTest::newRow("search without query") << QStringList{QStringLiteral("search"), QStringLiteral("a.mdb")};
    QTest::newRow("search with section but no caption")
        << QStringList{QStringLiteral("search"), QStringLiteral("a.mdb"), QStringLiteral("x"), QStringLiteral("--section")};
    QTest::newRow("reindex without file") << QStringList{QStringLiteral("reindex")};
    QTest::newRow("copy without destination") << QStringList{QStringLiteral("copy"), QStringLiteral("a.mdb")};
    QTest::newRow("copy to two places") << QStringList{QStringLiteral("copy"), QStringLiteral("a.mdb"),
                                                       QStringLiteral("b.mdb"), QStringLiteral("c.mdb")};
}

void TestTool::badUsage()
{
    QFETCH(QStringList, args);
    QTemporaryDir work;
    // Run in an empty work folder, so relative names like a.mdb resolve there.
    const ToolRun run = RunTool(args, kPassword, work.path());
    VERIFY_FAILED(run);
    // The refusal must name the program.
    QVERIFY(run.err.contains(QLatin1String("velmora-db")));
    // The folder stays empty, so no refused command created a file.
    QVERIFY(QDir(work.path()).isEmpty());
}

QTEST_GUILESS_MAIN(TestTool)
#include "test_tool.moc"
