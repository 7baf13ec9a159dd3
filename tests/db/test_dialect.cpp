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
    // Each value goes through QVariant::toString, so a Null becomes an empty field; one Null row
    // therefore shows as an empty entry, as pinyinOrder expects.
    QStringList out;
    auto rs = db.OpenRecordset(sql, params, dbReadOnly);
    for (; !rs->Eof(); rs->MoveNext()) {
        QStringList cols;
        for (int i = 0; i < rs->FieldCount(); ++i)
            cols << rs->Value(i).toString();
        out << cols.join('|');
    }
    // Sorting compares the joined row texts, so two results with the same rows in a different
    // order compare equal; this is used only where the SQL has no ORDER BY.
    if (sorted)
        std::sort(out.begin(), out.end());
    return out.join(';');
}

// Each data-driven case is added once per storage, and storageName gives the row-name prefix.
const Storage kStorages[] = {Storage::File, Storage::Server};

const char *storageName(Storage storage)
{
    return storage == Storage::File ? "file" : "server";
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
    void serverTranslation_data();
    void serverTranslation();
    void pinyinOrder_data();
    void pinyinOrder();
    void storagesAgreeOnLikeAndOrder();
};

// Checks the text produced for the file target. Plain ORDER BY terms are wrapped in the sort-key
// function, while column numbers and ORDER BY after a UNION get the collation suffix instead. TOP
// n moves to a LIMIT n at the end.
void TestDialect::translation_data()
{
    QTest::addColumn<QString>("jet");
    QTest::addColumn<QString>("engine");

    // Built from the dialect's own constants, so the expectations follow any change to the
    // collation or key function names.
    const QString zh = QStringLiteral(" COLLATE ") + QLatin1String(kZhCollation);
    const QString key = QLatin1String(kZhSortKey);
    QTest::newRow("top") << "SELECT TOP 1 * FROM T WHERE a=?" << "SELECT * FROM T WHERE a=? LIMIT 1";
    // DISTINCT stays, TOP 5 leaves the select list, each ORDER BY term is wrapped with DESC kept
    // after the call, and LIMIT 5 goes before the trailing semicolon.
    QTest::newRow("top with order and semicolon")
        << "SELECT DISTINCT TOP 5 a FROM T ORDER BY a DESC, b;"
        << "SELECT DISTINCT a FROM T ORDER BY " + key + "(a) DESC, " + key + "(b) LIMIT 5;";
    QTest::newRow("order by column number") << "SELECT a FROM T ORDER BY 1" << "SELECT a FROM T ORDER BY 1" + zh;
    QTest::newRow("compound order by")
        << "SELECT a FROM T UNION SELECT b FROM U ORDER BY a" << "SELECT a FROM T UNION SELECT b FROM U ORDER BY a" + zh;
    QTest::newRow("delete star") << "DELETE * FROM T WHERE x=1" << "DELETE FROM T WHERE x=1";
    QTest::newRow("booleans") << "SELECT a FROM T WHERE b=True AND (c=false)" << "SELECT a FROM T WHERE b=1 AND (c=0)";
    // TOP, True, ORDER BY and DELETE * inside string literals, and True or False used as bracketed
    // or qualified names, must come out unchanged.
    QTest::newRow("literals and names untouched")
        << "SELECT [True], T.False FROM T WHERE s='SELECT TOP 1 True ORDER BY x' AND d='DELETE * FROM'"
        << "SELECT [True], T.False FROM T WHERE s='SELECT TOP 1 True ORDER BY x' AND d='DELETE * FROM'";
    // A stored sort key sorts by its bytes, so its index can serve the order.
    QTest::newRow("stored sort key left to its index")
        << "SELECT a FROM T ORDER BY NameKey, T.NameKey DESC, lower(NameKey)"
        << "SELECT a FROM T ORDER BY NameKey, T.NameKey DESC, " + key + "(lower(NameKey))";
    QTest::newRow("explicit collation kept") << "SELECT a FROM T ORDER BY a COLLATE NOCASE"
                                             << "SELECT a FROM T ORDER BY a COLLATE NOCASE";
    // The subquery gets its own LIMIT inside its parentheses, and the outer ORDER BY is wrapped
    // separately.
    QTest::newRow("subquery") << "SELECT a FROM T WHERE a IN (SELECT TOP 2 b FROM U ORDER BY b) ORDER BY a"
                              << "SELECT a FROM T WHERE a IN (SELECT b FROM U ORDER BY " + key + "(b) LIMIT 2) ORDER BY " + key + "(a)";
}

void TestDialect::translation()
{
    QFETCH(QString, jet);
    QFETCH(QString, engine);
    // Only the SQL text is compared; the file target does not use the LIKE parameter list.
    QCOMPARE(TranslateJetSql(jet).sql, engine);
}

// Every statement runs on a fresh copy of the sample data described in tempdb.h, once per storage,
// and its rows are compared as text.
void TestDialect::selects_data()
{
    QTest::addColumn<Storage>("storage");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<Params>("params");
    QTest::addColumn<bool>("sorted"); // statements without ORDER BY: compare as a set
    QTest::addColumn<QString>("expected");
    // The row name is formatted as storage: case, for example server: top 1.
    const auto add = [](const char *name, const QString &sql, const Params &params, bool sorted, const QString &expected) {
        for (const Storage storage : kStorages)
            QTest::addRow("%s: %s", storageName(storage), name) << storage << sql << params << sorted << expected;
    };

    // Lists of values, ordered.
    add("trade names", "SELECT ProductName,Pro_ID FROM ProductName ORDER BY ProductName", Params{},
        false, QStringLiteral("阿莫仙|1;芬必得|2;维生素C片|3"));
    add("english names of a product", "SELECT EName FROM VelmoEName WHERE Pro_ID=? ORDER BY EName ",
        Params{2}, false, "Fenbid;Ibuprofen");
    // Pinyin order puts kind 3 before kind 1, and LanguageE=False keeps only the two Chinese
    // kinds.
    add("chinese kinds", "SELECT VelmoKinds,MIMSKind_ID FROM KindsTable WHERE LanguageE=False ORDER BY VelmoKinds ",
        Params{}, false, QStringLiteral("解热镇痛药|3;抗生素|1"));
    add("english kinds", "SELECT VelmoKinds,MIMSKind_ID FROM KindsTable WHERE LanguageE=True ORDER BY VelmoKinds",
        Params{}, false, "Antibiotics|2");
    // DISTINCT folds product 1's two forms and product 2's one into three names, listed in pinyin
    // order.
    add("distinct forms", QStringLiteral("SELECT DISTINCT 剂型 FROM DosageStyle ORDER BY 剂型"), Params{},
        false, QStringLiteral("缓释胶囊;胶囊;片剂"));
    add("forms of a product", QStringLiteral("SELECT 剂型 FROM DosageStyle WHERE Pro_ID=? ORDER BY 剂型"),
        Params{1}, false, QStringLiteral("胶囊;片剂"));
    // One row.
    add("top 1", "SELECT TOP 1 CommonName,CommName_ID FROM CommonNames WHERE CommName_ID=?", Params{2},
        false, QStringLiteral("布洛芬|2"));
    // Pro_ID>1 matches 2 and 3; ORDER BY Pro_ID with TOP 1 keeps only 2.
    add("top 1 of many", "SELECT TOP 1 ProductName FROM ProductName WHERE Pro_ID>? ORDER BY Pro_ID",
        Params{1}, false, QStringLiteral("芬必得"));
    // ALL * returns VelmoEName's columns in table order, id then name.
    add("all star", "SELECT ALL * FROM VelmoEName WHERE Pro_ID=?", Params{1}, false,
        QStringLiteral("1|Amoxil"));
    add("chinese columns", QStringLiteral("SELECT TOP 1 业务代理, 手机 FROM AgentCompany WHERE Agen_ID=?"),
        Params{1}, false, QStringLiteral("王明|13901234567"));
    // Joins of the maintenance lists and the display.
    add("kinds of a product",
       "SELECT KindsTable.VelmoKinds,VelmoKinds.MIMSKind_ID FROM VelmoKinds INNER JOIN KindsTable"
           " ON VelmoKinds.MIMSKind_ID = KindsTable.MIMSKind_ID WHERE (((VelmoKinds.Pro_ID)=?) AND ((KindsTable.LanguageE)=True));",
        Params{1}, false, "Antibiotics|2");
    // Product 2 links only agent 2, whose contact columns are Null but are not selected here.
    add("agents of a product",
       "SELECT AgentCompany.AgentCompany, VelAgencies.Agen_ID FROM VelAgencies INNER JOIN AgentCompany ON VelAgencies.Agen_ID"
           " = AgentCompany.Agen_ID WHERE (((VelAgencies.Pro_ID)=?));",
        Params{2}, false, QStringLiteral("远华代理|2"));
    // The queries, with their exact blanks.
    add("query trade name", "SELECT ProductName,Pro_ID FROM ProductName WHERE ProductName LIKE ?",
        Params{QStringLiteral("*c*")}, true, QStringLiteral("维生素C片|3"));
    // The pattern *i* matches Amoxil, Fenbid and Ibuprofen; DISTINCT folds product 2's two English
    // names into a single row.
    add("query english name",
       "SELECT DISTINCT ProductName.ProductName, ProductName.Pro_ID FROM VelmoEName INNER JOIN ProductName ON"
           " VelmoEName.Pro_ID = ProductName.Pro_ID WHERE (((VelmoEName.EName) LIKE ?));",
        Params{"*i*"}, true, QStringLiteral("芬必得|2;阿莫仙|1"));
    add("query common name",
       "SELECT ProductName.ProductName, ProductName.Pro_ID FROM CommonNames INNER JOIN ProductName ON"
           " CommonNames.CommName_ID = ProductName.CommName_ID WHERE (((CommonNames.CommonName) LIKE ?));",
        Params{QStringLiteral("布*")}, true, QStringLiteral("芬必得|2"));
    // %1 takes False or True; the parenthesised nested join is the form the program's windows
    // send.
    const QString mims = "SELECT DISTINCT ProductName.ProductName, ProductName.Pro_ID FROM (ProductName INNER JOIN VelmoKinds"
                         " ON ProductName.Pro_ID = VelmoKinds.Pro_ID) INNER JOIN KindsTable ON VelmoKinds.MIMSKind_ID ="
                         " KindsTable.MIMSKind_ID WHERE (((KindsTable.VelmoKinds)LIKE ?) AND ((KindsTable.LanguageE)=%1));";
    // The pattern * matches every Chinese kind: kind 1 links product 1 and kind 3 links product 2.
    add("query chinese kind", mims.arg("False"), Params{"*"}, true,
        QStringLiteral("芬必得|2;阿莫仙|1"));
    // ANTI* matching Antibiotics checks that LIKE ignores letter case; kind 2 is linked only to
    // product 1.
    add("query english kind", mims.arg("True"), Params{"ANTI*"}, true, QStringLiteral("阿莫仙|1"));
    // LIKE? written without a space must still be recognised as a LIKE with a parameter.
    add("query manufacturer",
       "SELECT ProductName.ProductName, ProductName.Pro_ID FROM ProductName INNER JOIN Manufacturer ON"
           " ProductName.Manu_ID = Manufacturer.Manu_ID WHERE (((Manufacturer.Manufacturer)LIKE?));",
        Params{QStringLiteral("华北*")}, true, QStringLiteral("阿莫仙|1"));
    // The pattern *代理 matches only agent 2's name, and agent 2 is linked only to product 2.
    add("query agent",
       "SELECT DISTINCT ProductName.ProductName, ProductName.Pro_ID FROM (ProductName INNER JOIN VelAgencies ON"
           " ProductName.Pro_ID = VelAgencies.Pro_ID) INNER JOIN AgentCompany ON VelAgencies.Agen_ID = AgentCompany.Agen_ID"
           " WHERE (((AgentCompany.AgentCompany) LIKE ?));",
        Params{QStringLiteral("*代理")}, true, QStringLiteral("芬必得|2"));
}

// Each row builds its own database, so no case sees another case's writes.
void TestDialect::selects()
{
    QFETCH(QString, sql);
    QFETCH(Params, params);
    QFETCH(bool, sorted);
    QFETCH(QString, expected);
    QFETCH(Storage, storage);

    TempDb t(storage);
    auto db = t.open();
    QCOMPARE(rows(*db, sql, params, sorted), expected);
}

// changed is the affected-row count that Execute returns; check is a read run afterwards on the
// same connection.
void TestDialect::writes_data()
{
    QTest::addColumn<Storage>("storage");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<Params>("params");
    QTest::addColumn<long long>("changed");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("expected");
    const auto add = [](const char *name, const QString &sql, const Params &params, long long changed,
                        const QString &check, const QString &expected) {
        for (const Storage storage : kStorages)
            QTest::addRow("%s: %s", storageName(storage), name) << storage << sql << params << changed << check << expected;
    };

    // Removing link (1, 2) leaves kinds 1 and 3, as the check's ORDER BY lists them.
    add("delete star one link", "DELETE * FROM VelmoKinds WHERE Pro_ID=? AND MIMSKind_ID=?", Params{1, 2},
        1LL, "SELECT MIMSKind_ID FROM VelmoKinds ORDER BY MIMSKind_ID", "1;3");
    // DosageStyle starts with three rows; deleting product 1's 片剂 row leaves two.
    add("delete star chinese column", QStringLiteral("DELETE * FROM DosageStyle WHERE Pro_ID=? AND 剂型=?"),
        Params{1, QStringLiteral("片剂")}, 1LL,
        "SELECT count(*) FROM DosageStyle", "2");
    // The sample data has three English names (Amoxil, Fenbid and Ibuprofen), so a DELETE * with
    // no WHERE reports 3.
    add("delete star whole table", "DELETE * FROM VelmoEName", Params{}, 3LL,
        "SELECT count(*) FROM VelmoEName", "0");
    add("update set", "UPDATE ProductName SET CommName_ID=0 WHERE Pro_ID=?", Params{1}, 1LL,
        "SELECT CommName_ID, Manu_ID FROM ProductName WHERE Pro_ID=1", "0|1");
    add("update set blanks", "UPDATE ProductName SET Manu_ID = 0 WHERE Pro_ID=?", Params{2}, 1LL,
        "SELECT CommName_ID, Manu_ID FROM ProductName WHERE Pro_ID=2", "2|0");
    // Kinds 1 and 3 are False, so two rows change and all three are True afterwards.
    add("update with boolean", "UPDATE KindsTable SET LanguageE=True WHERE LanguageE=False", Params{},
        2LL, "SELECT count(*) FROM KindsTable WHERE LanguageE=True", "3");
}

void TestDialect::writes()
{
    QFETCH(QString, sql);
    QFETCH(Params, params);
    QFETCH(long long, changed);
    QFETCH(QString, check);
    QFETCH(QString, expected);
    QFETCH(Storage, storage);

    TempDb t(storage);
    auto db = t.open();
    QCOMPARE(db->Execute(sql, params), changed);
    QCOMPARE(rows(*db, check, {}, false), expected);
}

// Server target: each ? becomes a numbered $n, and DESC gets NULLS LAST while ascending terms get
// NULLS FIRST, so Null comes first either way. LIKE becomes a ~ regex match, and likeParams lists
// which parameters are patterns.
void TestDialect::serverTranslation_data()
{
    QTest::addColumn<QString>("jet");
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QList<int>>("likeParams");

    QTest::newRow("values and null places")
        << "SELECT TOP 1 a FROM T WHERE b=? AND c=? ORDER BY a DESC, b;"
        << "SELECT a FROM T WHERE b=$1 AND c=$2 ORDER BY a DESC NULLS LAST, b NULLS FIRST LIMIT 1;" << QList<int>{};
    // The parameters count from 0: x=? is 0, a LIKE ? is 1 and b NOT LIKE? is 2, so likeParams is
    // {1, 2} while the SQL names them $2 and $3.
    QTest::newRow("like values") << "SELECT a FROM T WHERE x=? AND a LIKE ? OR b NOT LIKE?"
                                 << "SELECT a FROM T WHERE x=$1 AND a ~ $2::text OR b !~$3::text" << QList<int>{1, 2};
    // A literal pattern is turned into an anchored regex in place: A matches either case and ?
    // matches any one character.
    QTest::newRow("like literal") << "SELECT 'ab' LIKE 'A?'"
                                  << "SELECT 'ab' ~ '^[Aa].$'::text" << QList<int>{};
    // Bracketed, backquoted and double-quoted names are all lowered and double-quoted, the same as
    // unquoted names; 剂型 has no letter case and stays as written.
    QTest::newRow("quoted names fold as plain ones") << "SELECT [Pro_ID], `EName`, \"剂型\" FROM [VelmoEName]"
                                                     << "SELECT \"pro_id\", \"ename\", \"剂型\" FROM \"velmoename\""
                                                     << QList<int>{};
    // ?, LIKE, doubled quotes and [y] inside a string literal are left as they are.
    QTest::newRow("strings untouched") << "SELECT a FROM T WHERE s='? LIKE ''x'' ORDER BY [y]'"
                                       << "SELECT a FROM T WHERE s='? LIKE ''x'' ORDER BY [y]'" << QList<int>{};
}

void TestDialect::serverTranslation()
{
    QFETCH(QString, jet);
    QFETCH(QString, engine);
    QFETCH(QList<int>, likeParams);
    const Translation t = TranslateJetSql(jet, SqlTarget::Server);
    QCOMPARE(t.sql, engine);
    QCOMPARE(t.likeParams, likeParams);
}

void TestDialect::pinyinOrder_data()
{
    QTest::addColumn<Storage>("storage");
    for (const Storage storage : kStorages)
        QTest::newRow(storageName(storage)) << storage;
}

void TestDialect::pinyinOrder()
{
    QFETCH(Storage, storage);
    // Built without sample rows, so only the names inserted below are sorted.
    TempDb t(storage, false);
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
    // DESC must give exactly the ascending list reversed, with no reordering of ties.
    QCOMPARE(rows(*db, "SELECT CommonName FROM CommonNames ORDER BY CommonName DESC", {}, false), reversed.join(';'));
    // The collation (used where a sort key cannot be) sorts the same way.
    QCOMPARE(rows(*db, "SELECT CommonName FROM CommonNames ORDER BY 1", {}, false), expected);
    // Null sorts first, as with any ORDER BY, and DISTINCT lists keep the order.
    db->Execute("INSERT INTO CommonNames (CommonName) VALUES (NULL)");
    // A second 布洛芬 gives DISTINCT something to fold, and the Null row shows as the leading empty
    // entry in rows().
    db->Execute("INSERT INTO CommonNames (CommonName) VALUES (?)", {QStringLiteral("布洛芬")});
    QCOMPARE(rows(*db, "SELECT DISTINCT CommonName FROM CommonNames ORDER BY CommonName", {}, false),
             ";" + expected);
}

// The same names and patterns on both storages give the same LIKE hits and the
// same ORDER BY order: polyphones, letter case in several alphabets, digits,
// wildcard characters written as text, blanks, Null.
void TestDialect::storagesAgreeOnLikeAndOrder()
{
    // Names chosen to tell the two storages apart: polyphonic characters, cased letters in several
    // scripts, special case mappings, full-width forms, digit runs, Jet wildcard characters,
    // trailing blanks, an empty text, a line break and a character outside the BMP.
    const QStringList names = {
        "重庆", "长春", "长城", "银行", "行走", "音乐", "乐山", "单于", "单位", "Zoloft", "zoloft", "ÉCLAT", "éclat",
        "Ärztin", "10%葡萄糖", "5%葡萄糖", "9号", "100", "维生素B1", "维生素B12", "维生素b2", "α-干扰素", "Σigma",
        "ςigma", "ΣΙΓΜΑ", "药*星", "药?名", "50#片", "[方]", "阿莫西林", "阿莫西林 ", "", "  ", "ｆｕｌｌ", "Ｆｕｌｌ",
        "\u212Aelvin", "kelvin", "straße", "STRASSE", "İstanbul", "istanbul", "ſun", "a_b", "a\nb", "😀药"};
    // Jet patterns: # is one digit, [!...] is a negated set, and [*], [?] or [#] match those
    // characters literally. Empty, space-only and odd set patterns are included too.
    const QStringList patterns = {
        "*", "?", "??", "长*", "*行*", "z*", "Z*", "[a-z]*", "[!a-z]*", "*#", "*##*", "#*", "维生素B#", "维生素b*",
        "*[*]*", "*[?]*", "*[#]*", "[[]*", "σ*", "Σ*", "*ς*", "k*", "ｆ*", "é*", "É*", "[é]*", "*[0-9]%*", "", " ",
        "*[!一-龥]", "[一-龥]*", "s*", "S*", "ß*", "i*", "İ*", "*%*", "_*", "a_b", "a?b", "[!]*", "[]*", "*[-]*",
        "[α-ω]*", "[Α-Ω]*", "?药", "*\n*"};
    std::unique_ptr<Database> dbs[2];
    TempDb file(Storage::File, false), server(Storage::Server, false);
    dbs[0] = file.open();
    dbs[1] = server.open();
    // Both databases get the same rows in the same order, so the CommName_ID values agree between
    // them.
    for (auto &db : dbs) {
        Transaction tr(*db);
        for (const QString &name : names)
            db->Execute("INSERT INTO CommonNames (CommonName) VALUES (?)", {name});
        // The Null row makes both storages agree on how Null behaves under LIKE and NOT LIKE.
        db->Execute("INSERT INTO CommonNames (CommonName) VALUES (NULL)");
        tr.Commit();
    }
    // The file storage is the reference. For every pattern, the server must return the same ids
    // for LIKE and for NOT LIKE.
    for (const QString &pattern : patterns) {
        // Ordering by id keeps the row lists comparable between the two storages.
        const QString sql = "SELECT CommName_ID FROM CommonNames WHERE CommonName LIKE ? ORDER BY CommName_ID";
        const QString onFile = rows(*dbs[0], sql, {pattern}, false);
        QCOMPARE(rows(*dbs[1], sql, {pattern}, false), onFile);
        const QString negated = "SELECT CommName_ID FROM CommonNames WHERE CommonName NOT LIKE ? ORDER BY CommName_ID";
        QCOMPARE(rows(*dbs[1], negated, {pattern}, false), rows(*dbs[0], negated, {pattern}, false));
    }
    // A check that the comparison sees something: some patterns hit, some not.
    QCOMPARE(rows(*dbs[1], "SELECT CommonName FROM CommonNames WHERE CommonName LIKE ? ORDER BY CommName_ID",
                  {"k*"}, false),
             QStringLiteral("\u212Aelvin;kelvin"));
    // The last statement sorts ties on the name by id descending, so two storages that order equal
    // names differently still give different lists.
    for (const char *order : {"SELECT CommonName FROM CommonNames ORDER BY CommonName",
                              "SELECT CommonName FROM CommonNames ORDER BY CommonName DESC",
                              "SELECT DISTINCT CommonName FROM CommonNames ORDER BY CommonName",
                              "SELECT CommonName, CommName_ID FROM CommonNames ORDER BY 1, 2 DESC"})
        QCOMPARE(rows(*dbs[1], order, {}, false), rows(*dbs[0], order, {}, false));
}

QTEST_GUILESS_MAIN(TestDialect)
#include "test_dialect.moc"
