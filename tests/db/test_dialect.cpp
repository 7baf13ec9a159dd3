// The program's Jet SQL runs on the engine: the statements the windows send,
// with TOP, ALL *, DISTINCT, DELETE *, nested joins, True/False, Chinese
// column names, LIKE and ORDER BY in pinyin order.

#include "db/dialect.h"
#include "db/engine.h"
#include "tempdb.h"

#include <QtTest>

#include <algorithm>

using namespace velmora;
using namespace velmora::test;

namespace {

// All rows, columns joined by '|', rows by ';'.
QString rows(Database &db, const QString &sql, const Params &params, bool sorted)
{
    QStringList out;
    auto rs = db.OpenRecordset(sql, params, dbReadOnly);
    for (; !rs->Eof(); rs->MoveNext()) {
        QStringList cols;
        for (int i = 0; i < rs->FieldCount(); ++i)
            cols << rs->Value(i).toString();
        out << cols.join('|');
    }
    if (sorted)
        std::sort(out.begin(), out.end());
    return out.join(';');
}

} // namespace

class TestDialect : public QObject {
    Q_OBJECT

private slots:
    void translation_data();
    void translation();
    void selects_data();
    void selects();
    void writes_data();
    void writes();
    void pinyinOrder();
};

void TestDialect::translation_data()
{
    QTest::addColumn<QString>("jet");
    QTest::addColumn<QString>("engine");

    const QString zh = QStringLiteral(" COLLATE ") + QLatin1String(kZhCollation);
    const QString key = QLatin1String(kZhSortKey);
    QTest::newRow("top") << "SELECT TOP 1 * FROM T WHERE a=?" << "SELECT * FROM T WHERE a=? LIMIT 1";
    QTest::newRow("top with order and semicolon")
        << "SELECT DISTINCT TOP 5 a FROM T ORDER BY a DESC, b;"
        << "SELECT DISTINCT a FROM T ORDER BY " + key + "(a) DESC, " + key + "(b) LIMIT 5;";
    QTest::newRow("order by column number") << "SELECT a FROM T ORDER BY 1" << "SELECT a FROM T ORDER BY 1" + zh;
    QTest::newRow("compound order by")
        << "SELECT a FROM T UNION SELECT b FROM U ORDER BY a" << "SELECT a FROM T UNION SELECT b FROM U ORDER BY a" + zh;
    QTest::newRow("delete star") << "DELETE * FROM T WHERE x=1" << "DELETE FROM T WHERE x=1";
    QTest::newRow("booleans") << "SELECT a FROM T WHERE b=True AND (c=false)" << "SELECT a FROM T WHERE b=1 AND (c=0)";
    QTest::newRow("literals and names untouched")
        << "SELECT [True], T.False FROM T WHERE s='SELECT TOP 1 True ORDER BY x' AND d='DELETE * FROM'"
        << "SELECT [True], T.False FROM T WHERE s='SELECT TOP 1 True ORDER BY x' AND d='DELETE * FROM'";
    QTest::newRow("explicit collation kept") << "SELECT a FROM T ORDER BY a COLLATE NOCASE"
                                             << "SELECT a FROM T ORDER BY a COLLATE NOCASE";
    QTest::newRow("subquery") << "SELECT a FROM T WHERE a IN (SELECT TOP 2 b FROM U ORDER BY b) ORDER BY a"
                              << "SELECT a FROM T WHERE a IN (SELECT b FROM U ORDER BY " + key + "(b) LIMIT 2) ORDER BY " + key + "(a)";
}

void TestDialect::translation()
{
    QFETCH(QString, jet);
    QFETCH(QString, engine);
    QCOMPARE(TranslateJetSql(jet).sql, engine);
}

void TestDialect::selects_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<Params>("params");
    QTest::addColumn<bool>("sorted"); // statements without ORDER BY: compare as a set
    QTest::addColumn<QString>("expected");

    // Lists of values, ordered.
    QTest::newRow("trade names") << "SELECT ProductName,Pro_ID FROM ProductName ORDER BY ProductName" << Params{}
                                 << false << QStringLiteral("阿莫仙|1;芬必得|2;维生素C片|3");
    QTest::newRow("english names of a product") << "SELECT EName FROM VelmoEName WHERE Pro_ID=? ORDER BY EName "
                                                << Params{2} << false << "Fenbid;Ibuprofen";
    QTest::newRow("chinese kinds") << "SELECT VelmoKinds,MIMSKind_ID FROM KindsTable WHERE LanguageE=False ORDER BY VelmoKinds "
                                   << Params{} << false << QStringLiteral("解热镇痛药|3;抗生素|1");
    QTest::newRow("english kinds") << "SELECT VelmoKinds,MIMSKind_ID FROM KindsTable WHERE LanguageE=True ORDER BY VelmoKinds"
                                   << Params{} << false << "Antibiotics|2";
    QTest::newRow("distinct forms") << QStringLiteral("SELECT DISTINCT 剂型 FROM DosageStyle ORDER BY 剂型") << Params{}
                                    << false << QStringLiteral("缓释胶囊;胶囊;片剂");
    QTest::newRow("forms of a product") << QStringLiteral("SELECT 剂型 FROM DosageStyle WHERE Pro_ID=? ORDER BY 剂型")
                                        << Params{1} << false << QStringLiteral("胶囊;片剂");
    // One row.
    QTest::newRow("top 1") << "SELECT TOP 1 CommonName,CommName_ID FROM CommonNames WHERE CommName_ID=?" << Params{2}
                           << false << QStringLiteral("布洛芬|2");
    QTest::newRow("top 1 of many") << "SELECT TOP 1 ProductName FROM ProductName WHERE Pro_ID>? ORDER BY Pro_ID"
                                   << Params{1} << false << QStringLiteral("芬必得");
    QTest::newRow("all star") << "SELECT ALL * FROM ProductName WHERE Pro_ID=?" << Params{2} << false
                              << QStringLiteral("2|芬必得|2|2");
    QTest::newRow("chinese columns") << QStringLiteral("SELECT TOP 1 业务代理, 手机 FROM AgentCompany WHERE Agen_ID=?")
                                     << Params{1} << false << QStringLiteral("王明|13901234567");
    // Joins of the maintenance lists and the display.
    QTest::newRow("kinds of a product")
        << "SELECT KindsTable.VelmoKinds,VelmoKinds.MIMSKind_ID FROM VelmoKinds INNER JOIN KindsTable"
           " ON VelmoKinds.MIMSKind_ID = KindsTable.MIMSKind_ID WHERE (((VelmoKinds.Pro_ID)=?) AND ((KindsTable.LanguageE)=True));"
        << Params{1} << false << "Antibiotics|2";
    QTest::newRow("agents of a product")
        << "SELECT AgentCompany.AgentCompany, VelAgencies.Agen_ID FROM VelAgencies INNER JOIN AgentCompany ON VelAgencies.Agen_ID"
           " = AgentCompany.Agen_ID WHERE (((VelAgencies.Pro_ID)=?));"
        << Params{2} << false << QStringLiteral("远华代理|2");
    // The queries, with their exact blanks.
    QTest::newRow("query trade name") << "SELECT ProductName,Pro_ID FROM ProductName WHERE ProductName LIKE ?"
                                      << Params{QStringLiteral("*c*")} << true << QStringLiteral("维生素C片|3");
    QTest::newRow("query english name")
        << "SELECT DISTINCT ProductName.ProductName, ProductName.Pro_ID FROM VelmoEName INNER JOIN ProductName ON"
           " VelmoEName.Pro_ID = ProductName.Pro_ID WHERE (((VelmoEName.EName) LIKE ?));"
        << Params{"*i*"} << true << QStringLiteral("芬必得|2;阿莫仙|1");
    QTest::newRow("query common name")
        << "SELECT ProductName.ProductName, ProductName.Pro_ID FROM CommonNames INNER JOIN ProductName ON"
           " CommonNames.CommName_ID = ProductName.CommName_ID WHERE (((CommonNames.CommonName) LIKE ?));"
        << Params{QStringLiteral("布*")} << true << QStringLiteral("芬必得|2");
    const QString mims = "SELECT DISTINCT ProductName.ProductName, ProductName.Pro_ID FROM (ProductName INNER JOIN VelmoKinds"
                         " ON ProductName.Pro_ID = VelmoKinds.Pro_ID) INNER JOIN KindsTable ON VelmoKinds.MIMSKind_ID ="
                         " KindsTable.MIMSKind_ID WHERE (((KindsTable.VelmoKinds)LIKE ?) AND ((KindsTable.LanguageE)=%1));";
    QTest::newRow("query chinese kind") << mims.arg("False") << Params{"*"} << true
                                        << QStringLiteral("芬必得|2;阿莫仙|1");
    QTest::newRow("query english kind") << mims.arg("True") << Params{"ANTI*"} << true << QStringLiteral("阿莫仙|1");
    QTest::newRow("query manufacturer")
        << "SELECT ProductName.ProductName, ProductName.Pro_ID FROM ProductName INNER JOIN Manufacturer ON"
           " ProductName.Manu_ID = Manufacturer.Manu_ID WHERE (((Manufacturer.Manufacturer)LIKE?));"
        << Params{QStringLiteral("华北*")} << true << QStringLiteral("阿莫仙|1");
    QTest::newRow("query agent")
        << "SELECT DISTINCT ProductName.ProductName, ProductName.Pro_ID FROM (ProductName INNER JOIN VelAgencies ON"
           " ProductName.Pro_ID = VelAgencies.Pro_ID) INNER JOIN AgentCompany ON VelAgencies.Agen_ID = AgentCompany.Agen_ID"
           " WHERE (((AgentCompany.AgentCompany) LIKE ?));"
        << Params{QStringLiteral("*代理")} << true << QStringLiteral("芬必得|2");
}

void TestDialect::selects()
{
    QFETCH(QString, sql);
    QFETCH(Params, params);
    QFETCH(bool, sorted);
    QFETCH(QString, expected);

    TempDb t;
    auto db = t.open();
    QCOMPARE(rows(*db, sql, params, sorted), expected);
}

void TestDialect::writes_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<Params>("params");
    QTest::addColumn<long long>("changed");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("expected");

    QTest::newRow("delete star one link") << "DELETE * FROM VelmoKinds WHERE Pro_ID=? AND MIMSKind_ID=?" << Params{1, 2}
                                          << 1LL << "SELECT MIMSKind_ID FROM VelmoKinds ORDER BY MIMSKind_ID" << "1;3";
    QTest::newRow("delete star chinese column") << QStringLiteral("DELETE * FROM DosageStyle WHERE Pro_ID=? AND 剂型=?")
                                                << Params{1, QStringLiteral("片剂")} << 1LL
                                                << "SELECT count(*) FROM DosageStyle" << "2";
    QTest::newRow("delete star whole table") << "DELETE * FROM VelmoEName" << Params{} << 3LL
                                             << "SELECT count(*) FROM VelmoEName" << "0";
    QTest::newRow("update set") << "UPDATE ProductName SET CommName_ID=0 WHERE Pro_ID=?" << Params{1} << 1LL
                                << "SELECT CommName_ID, Manu_ID FROM ProductName WHERE Pro_ID=1" << "0|1";
    QTest::newRow("update set blanks") << "UPDATE ProductName SET Manu_ID = 0 WHERE Pro_ID=?" << Params{2} << 1LL
                                       << "SELECT CommName_ID, Manu_ID FROM ProductName WHERE Pro_ID=2" << "2|0";
    QTest::newRow("update with boolean") << "UPDATE KindsTable SET LanguageE=True WHERE LanguageE=False" << Params{}
                                         << 2LL << "SELECT count(*) FROM KindsTable WHERE LanguageE=True" << "3";
}

void TestDialect::writes()
{
    QFETCH(QString, sql);
    QFETCH(Params, params);
    QFETCH(long long, changed);
    QFETCH(QString, check);
    QFETCH(QString, expected);

    TempDb t;
    auto db = t.open();
    QCOMPARE(db->Execute(sql, params), changed);
    QCOMPARE(rows(*db, check, {}, false), expected);
}

void TestDialect::pinyinOrder()
{
    TempDb t(false);
    auto db = t.open();
    // Stored in an order that is neither pinyin nor code point order. Digits
    // and Latin come before Chinese, letter case aside.
    const QStringList stored = {QStringLiteral("硝苯地平"), QStringLiteral("对乙酰氨基酚"), QStringLiteral("维生素C"),
                                QStringLiteral("阿莫西林"), QStringLiteral("头孢克肟"),   QStringLiteral("布洛芬"),
                                QStringLiteral("Suspension"), QStringLiteral("aerosol"), QStringLiteral("5%葡萄糖")};
    for (const QString &name : stored)
        db->Execute("INSERT INTO CommonNames (CommonName) VALUES (?)", {name});
    const QString expected =
        QStringLiteral("5%葡萄糖;aerosol;Suspension;阿莫西林;布洛芬;对乙酰氨基酚;头孢克肟;维生素C;硝苯地平");
    QCOMPARE(rows(*db, "SELECT CommonName FROM CommonNames ORDER BY CommonName", {}, false), expected);
    QStringList reversed = expected.split(';');
    std::reverse(reversed.begin(), reversed.end());
    QCOMPARE(rows(*db, "SELECT CommonName FROM CommonNames ORDER BY CommonName DESC", {}, false), reversed.join(';'));
    // The collation (used where a sort key cannot be) sorts the same way.
    QCOMPARE(rows(*db, "SELECT CommonName FROM CommonNames ORDER BY 1", {}, false), expected);
    // Null sorts first, as with any ORDER BY, and DISTINCT lists keep the order.
    db->Execute("INSERT INTO CommonNames (CommonName) VALUES (NULL)");
    db->Execute("INSERT INTO CommonNames (CommonName) VALUES (?)", {QStringLiteral("布洛芬")});
    QCOMPARE(rows(*db, "SELECT DISTINCT CommonName FROM CommonNames ORDER BY CommonName", {}, false),
             ";" + expected);
}

QTEST_GUILESS_MAIN(TestDialect)
#include "test_dialect.moc"
