// The names' stored pinyin keys and codes: upgrade of a file of the previous
// version, rows written without keys, corrected codes, and products found by
// pinyin code, on both storages where the server takes part.

#include "jetfixture.h"
#include "pgserver.h"
#include "tempdb.h"
#include "db/codesearch.h"
#include "db/filllist.h"
#include "db/listcontrol.h"
#include "db/module1.h"
#include "db/namekeys.h"
#include "db/pinyin.h"
#include "db/schema.h"
#include "db/statements.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmora;
using namespace velmora::test;

namespace {

// A demo catalogue made by the version before the keys (user_version 1),
// with 重组人胰岛素 added and a manufacturer whose name is Null.
const QString kPreviousVersion = QStringLiteral("velmo-v1.mdb");

QVariant scalar(Database &db, const QString &sql, const Params &params = {})
{
    auto rs = db.OpenRecordset(sql, params, dbReadOnly);
    return rs->Eof() ? QVariant() : rs->Value(0);
}

// Every name row whose stored key or code is not what ReadName gives, as
// "table: name"; empty when all are right.
QStringList wrongKeys(Database &db)
{
    QStringList wrong;
    for (const NameColumn &c : NameColumns()) {
        auto rs = db.OpenRecordset(QStringLiteral("SELECT %1, NameKey, NameCode FROM %2").arg(c.column, c.table), {},
                                   dbReadOnly);
        for (; !rs->Eof(); rs->MoveNext()) {
            const QVariant name = rs->Value(0);
            const QByteArray key = rs->Value(1).toByteArray();
            if (name.isNull() ? key != QByteArray(1, '\0')
                              : (key != ReadName(name.toString()).sortKey
                                 || rs->Value(2).toString() != ReadName(name.toString()).code))
                wrong << c.table + QStringLiteral(": ") + name.toString();
        }
    }
    return wrong;
}

// A new database on the server with the schema and the sample rows; its name.
QString sampleServerDatabase(PgServer &server)
{
    const QString name = server.newDatabase();
    auto db = CreateDatabase(server.uri(name), QString());
    CreateSchema(*db);
    InsertSampleData(*db);
    return name;
}

QStringList listed(const QString &sql, const Params &params = {})
{
    ListBuffer list;
    FillList(list, sql, params);
    QStringList texts;
    for (const ListEntry &e : list.entries())
        texts << e.text;
    return texts;
}

void backends()
{
    QTest::addColumn<Storage>("storage");
    QTest::newRow("file") << Storage::File;
    QTest::newRow("server") << Storage::Server;
}

} // namespace

class TestNameKeys : public QObject {
    Q_OBJECT

private slots:
    void upgradesPreviousVersionInPlace();
    void failedUpgradeLeavesFileAsItWas();
    void upgradesPreviousServerDatabase();
    void serverGivesKeysInBatches();
    void rowsWithoutKeysGetThemOnNextWriteAndOpen_data() { backends(); }
    void rowsWithoutKeysGetThemOnNextWriteAndOpen();
    void correctedCodeIsKeptUntilRenamed_data() { backends(); }
    void correctedCodeIsKeptUntilRenamed();
    void productsByCode_data();
    void productsByCode();
};

void TestNameKeys::upgradesPreviousVersionInPlace()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("velmo.mdb"));
    QVERIFY(QFile::copy(JetFixture(kPreviousVersion), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);

    auto db = OpenDatabase(path, TempDb::kPassword);
    QCOMPARE(scalar(*db, QStringLiteral("PRAGMA user_version")).toInt(), kNameKeyVersion);
    QCOMPARE(wrongKeys(*db), QStringList());
    QCOMPARE(scalar(*db, QStringLiteral("SELECT count(*) FROM ProductName")).toInt(), 23);
    // The full-text index survives the upgrade.
    QVERIFY(scalar(*db, QStringLiteral("SELECT count(*) FROM SectionIndex_docs")).toInt() > 0);

    // The trade names come in the order of their keys, 重组 under C.
    Module1::gDB = std::move(db);
    const QStringList names = listed(schema::kAllProducts);
    QCOMPARE(names.size(), 23);
    QStringList byKey = names;
    std::sort(byKey.begin(), byKey.end(),
              [](const QString &a, const QString &b) { return ReadName(a).sortKey < ReadName(b).sortKey; });
    QCOMPARE(names, byKey);
    QVERIFY(names.contains(QStringLiteral("重组人胰岛素")));
    QVERIFY(ReadName(QStringLiteral("重组人胰岛素")).code.startsWith(QLatin1Char('c')));
    Module1::gDB.reset();

    // Opening again changes nothing.
    const QByteArray upgraded = FileBytes(path);
    OpenDatabase(path, TempDb::kPassword).reset();
    QCOMPARE(FileBytes(path), upgraded);
}

void TestNameKeys::failedUpgradeLeavesFileAsItWas()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("velmo.mdb"));
    QVERIFY(QFile::copy(JetFixture(kPreviousVersion), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    // What the file holds, read by a client that changes nothing.
    const QString contents = QStringLiteral(
        "PRAGMA user_version; SELECT name, sql FROM sqlite_master ORDER BY name;"
        " SELECT * FROM ProductName; SELECT * FROM CommonNames; SELECT * FROM Manufacturer;"
        " SELECT * FROM KindsTable; SELECT * FROM AgentCompany; SELECT * FROM DosageStyle;");
    const QString before = RunPlainShell(path, TempDb::kPassword, contents, kOldFilePageSize);
    if (before.isEmpty())
        return;
    QVERIFY(before.startsWith(QStringLiteral("1\n")));
    {
        // The upgrade's new indexes cannot grow the file: the disk is full.
        FileSizeLimit limit(rlim_t(QFileInfo(path).size()));
        QVERIFY_THROWS_EXCEPTION(DbError, OpenDatabase(path, TempDb::kPassword));
    }
    QCOMPARE(RunPlainShell(path, TempDb::kPassword, contents, kOldFilePageSize), before);
    auto db = OpenDatabase(path, TempDb::kPassword);
    QCOMPARE(wrongKeys(*db), QStringList());
}

void TestNameKeys::upgradesPreviousServerDatabase()
{
    // A server database of the previous version: the same tables without the keys.
    PgServer &server = PgServer::instance();
    const QString name = sampleServerDatabase(server);
    QString downgrade;
    for (const NameColumn &c : NameColumns())
        downgrade += QStringLiteral("DROP TRIGGER velmora_renamed ON %1;"
                                    " ALTER TABLE %1 DROP COLUMN NameKey, DROP COLUMN NameCode, DROP COLUMN CodeFixed;")
                         .arg(c.table);
    server.admin(downgrade, name);

    auto db = OpenDatabase(server.uri(name), QString());
    QCOMPARE(wrongKeys(*db), QStringList());
    Module1::gDB = std::move(db);
    QCOMPARE(listed(schema::kAllProducts),
             (QStringList{QStringLiteral("阿莫仙"), QStringLiteral("芬必得"), QStringLiteral("维生素C片")}));
    // Renaming on the upgraded database drops the old key at once.
    server.admin(QStringLiteral("UPDATE ProductName SET ProductName='川贝枇杷膏' WHERE Pro_ID=1"), name);
    QVERIFY(scalar(*Module1::gDB, QStringLiteral("SELECT NameKey FROM ProductName WHERE Pro_ID=1")).isNull());
    Module1::gDB.reset();
}

void TestNameKeys::serverGivesKeysInBatches()
{
    // Without keys on a server: more names than one batch gives, many of them
    // twice, a Null, and names with the characters an array literal escapes.
    PgServer &server = PgServer::instance();
    const QString name = sampleServerDatabase(server);
    QString strip;
    for (const NameColumn &c : NameColumns())
        strip += QStringLiteral(" UPDATE %1 SET NameKey = NULL, NameCode = NULL;").arg(c.table);
    server.admin(QStringLiteral("INSERT INTO ProductName (ProductName, CommName_ID, Manu_ID)"
                                " SELECT '头孢' || (i % 1500), 1, 1 FROM generate_series(1, 2600) i;"
                                " INSERT INTO Manufacturer (Manufacturer) VALUES (NULL), (NULL),"
                                " ('\"重庆\"药业,{一}\\二'), ('\"重庆\"药业,{一}\\二'), ('长春 , 药业');")
                     + strip,
                 name);

    auto db = OpenDatabase(server.uri(name), QString());
    QCOMPARE(wrongKeys(*db), QStringList());
    QCOMPARE(scalar(*db, QStringLiteral("SELECT count(*) FROM ProductName")).toInt(), 2603);
    QCOMPARE(scalar(*db, QStringLiteral("SELECT count(*) FROM Manufacturer WHERE Manufacturer=?"),
                    {QStringLiteral("\"重庆\"药业,{一}\\二")})
                 .toInt(),
             2);
}

void TestNameKeys::rowsWithoutKeysGetThemOnNextWriteAndOpen()
{
    QFETCH(Storage, storage);
    TempDb tmp(storage);
    // Another tool writes without keys: a connection that does not make them.
    auto other = tmp.open();
    other->SetBeforeCommit({});
    other->Execute(QStringLiteral("INSERT INTO ProductName (ProductName) VALUES (?)"), {QStringLiteral("长春新碱")});
    other->Execute(QStringLiteral("UPDATE CommonNames SET CommonName=? WHERE CommName_ID=2"),
                   {QStringLiteral("重组人胰岛素")});
    QVERIFY(scalar(*other, QStringLiteral("SELECT NameKey FROM ProductName WHERE ProductName=?"),
                   {QStringLiteral("长春新碱")})
                .isNull());
    // The rename dropped the old key at once (a trigger): no stale order.
    QVERIFY(scalar(*other, QStringLiteral("SELECT NameKey FROM CommonNames WHERE CommName_ID=2")).isNull());

    // Still listed, before the others.
    Module1::gDB = std::move(other);
    QCOMPARE(listed(schema::kAllProducts).value(0), QStringLiteral("长春新碱"));
    Module1::gDB.reset();

    // The program's next write gives them their keys, whatever it wrote.
    auto db = tmp.open();
    QCOMPARE(wrongKeys(*db), QStringList()); // opening did
    auto again = tmp.open();
    again->SetBeforeCommit({});
    again->Execute(QStringLiteral("UPDATE Manufacturer SET Manufacturer=? WHERE Manu_ID=1"), {QStringLiteral("长春长生")});
    QCOMPARE(wrongKeys(*db).size(), 1);
    db->Execute(QStringLiteral("UPDATE VelmoEName SET EName=? WHERE EName=?"), {QStringLiteral("Amoxicillin"),
                                                                                 QStringLiteral("Amoxil")});
    QCOMPARE(wrongKeys(*db), QStringList());
    {
        Transaction t(*again);
        again->Execute(QStringLiteral("UPDATE AgentCompany SET AgentCompany=? WHERE Agen_ID=1"), {QStringLiteral("重庆药友")});
        t.Commit();
    }
    Transaction t(*db);
    db->Execute(QStringLiteral("DELETE FROM VelmoEName WHERE Pro_ID=1"));
    t.Commit();
    QCOMPARE(wrongKeys(*db), QStringList());
    QCOMPARE(scalar(*db, QStringLiteral("SELECT NameCode FROM AgentCompany WHERE Agen_ID=1")).toString(),
             ReadName(QStringLiteral("重庆药友")).code);
}

void TestNameKeys::correctedCodeIsKeptUntilRenamed()
{
    QFETCH(Storage, storage);
    TempDb tmp(storage);
    tmp.install();
    Database &db = *Module1::gDB;
    const NameColumn &trade = *NameColumnOf(QStringLiteral("ProductName"));

    CorrectNameCode(db, trade, QStringLiteral("芬必得"), QStringLiteral(" FBDX "));
    QCOMPARE(scalar(db, QStringLiteral("SELECT coalesce(CodeFixed,NameCode) FROM ProductName WHERE Pro_ID=2")).toString(),
             QStringLiteral("fbdx"));
    // Kept through other writes, found by the corrected and the computed code.
    db.Execute(QStringLiteral("UPDATE ProductName SET Manu_ID=1 WHERE Pro_ID=2"));
    for (const QString &code : {QStringLiteral("fbdx"), QStringLiteral("fbd")}) {
        const QuerySql q = ProductsByCode(CodeSubject::TradeName, code);
        QCOMPARE(listed(q.sql, q.params), QStringList{QStringLiteral("芬必得")});
    }

    try {
        CorrectNameCode(db, trade, QStringLiteral("芬必得"), QStringLiteral("fb*"));
        QFAIL("a code with a wildcard was stored");
    } catch (const DbError &e) {
        QCOMPARE(e.description(), QStringLiteral("拼音码只能由字母和数字组成。"));
    }
    QCOMPARE(scalar(db, QStringLiteral("SELECT CodeFixed FROM ProductName WHERE Pro_ID=2")).toString(),
             QStringLiteral("fbdx"));

    // A new name has a new code; the correction was of the old one.
    db.Execute(QStringLiteral("UPDATE ProductName SET ProductName=? WHERE Pro_ID=2"), {QStringLiteral("芬必得胶囊")});
    QVERIFY(scalar(db, QStringLiteral("SELECT CodeFixed FROM ProductName WHERE Pro_ID=2")).isNull());
    QCOMPARE(scalar(db, QStringLiteral("SELECT NameCode FROM ProductName WHERE Pro_ID=2")).toString(),
             QStringLiteral("fbdjn"));

    // An empty correction goes back to the computed code.
    CorrectNameCode(db, trade, QStringLiteral("芬必得胶囊"), QStringLiteral("xyz"));
    CorrectNameCode(db, trade, QStringLiteral("芬必得胶囊"), QString());
    QVERIFY(scalar(db, QStringLiteral("SELECT CodeFixed FROM ProductName WHERE Pro_ID=2")).isNull());
}

void TestNameKeys::productsByCode_data()
{
    QTest::addColumn<Storage>("storage");
    QTest::addColumn<CodeSubject>("subject");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("products");

    const struct {
        const char *name;
        CodeSubject subject;
        const char *text;
        QStringList products;
    } cases[] = {
        {"trade name prefix", CodeSubject::TradeName, "am", {"阿莫仙"}},
        {"upper case", CodeSubject::TradeName, "AMX", {"阿莫仙"}},
        {"latin and digits kept", CodeSubject::TradeName, "wssc", {"维生素C片"}},
        {"longer than the code", CodeSubject::TradeName, "amxx", {}},
        {"common name", CodeSubject::CommonName, "amxl", {"阿莫仙"}},
        {"chinese kind", CodeSubject::ChineseKind, "jr", {"芬必得"}},
        {"english kind is no code", CodeSubject::ChineseKind, "anti", {}},
        {"manufacturer", CodeSubject::Manufacturer, "zmsk", {"芬必得"}},
        {"agent", CodeSubject::Agent, "kd", {"阿莫仙"}},
        // A value spelled in Latin letters is found as LIKE finds it, and by prefix.
        {"latin name", CodeSubject::TradeName, "Vitamin", {"VITAMIN", "vitamin b"}},
        {"in pinyin order, polyphones by phrase", CodeSubject::TradeName, "c",
         {"草珊瑚含片", "长春新碱", "重组人胰岛素", "川贝枇杷膏"}},
        {"polyphone read by phrase", CodeSubject::TradeName, "czr", {"重组人胰岛素"}},
    };
    for (const Storage storage : {Storage::File, Storage::Server})
        for (const auto &c : cases)
            QTest::addRow("%s: %s", storage == Storage::File ? "file" : "server", c.name)
                << storage << c.subject << QString::fromUtf8(c.text) << c.products;
}

void TestNameKeys::productsByCode()
{
    QFETCH(Storage, storage);
    QFETCH(CodeSubject, subject);
    QFETCH(QString, text);
    QFETCH(QStringList, products);

    TempDb tmp(storage);
    tmp.install();
    for (const char *name : {"川贝枇杷膏", "vitamin b", "重组人胰岛素", "VITAMIN", "长春新碱", "草珊瑚含片"})
        Module1::gDB->Execute(QStringLiteral("INSERT INTO ProductName (ProductName) VALUES (?)"), {QString::fromUtf8(name)});
    QVERIFY(IsPinyinCode(text));
    const QuerySql q = ProductsByCode(subject, text);
    QCOMPARE(listed(q.sql, q.params), products);
}

QTEST_GUILESS_MAIN(TestNameKeys)
#include "test_namekeys.moc"
