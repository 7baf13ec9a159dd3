// LIKE as the program's queries use it: the whole value, Jet wildcards,
// letter case ignored in every alphabet, invalid patterns reported.

#include "db/engine.h"
#include "db/likematch.h"
#include "tempdb.h"

#include <QtTest>

using namespace velmora;
using namespace velmora::test;

class TestLike : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void rules_data();
    void rules();
    void prefixRanges_data();
    void prefixRanges();
    void inQueries_data() { backends(); }
    void inQueries();
    void invalidPatternInAQueryIsAnSqlError_data() { backends(); }
    void invalidPatternInAQueryIsAnSqlError();

private:
    static void backends()
    {
        QTest::addColumn<Storage>("storage");
        QTest::newRow("file") << Storage::File;
        QTest::newRow("server") << Storage::Server;
    }

    // Every rule is also checked in a statement on both storages.
    std::unique_ptr<TempDb> dbs_[2];
    std::unique_ptr<Database> conns_[2];
};

void TestLike::initTestCase()
{
    for (int i = 0; i < 2; ++i) {
        dbs_[i] = std::make_unique<TempDb>(i == 0 ? Storage::File : Storage::Server, false);
        conns_[i] = dbs_[i]->open();
    }
}

// expected: "yes" match, "no" no match, "error" the pattern is refused
void TestLike::rules_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    auto row = [](const char *pattern, const char *value, const char *expected) {
        QTest::addRow("%s ~ %s", pattern, value) << QString::fromUtf8(pattern) << QString::fromUtf8(value)
                                                 << QString::fromLatin1(expected);
    };
    // The pattern covers the whole value.
    row("abc", "abc", "yes");
    row("abc", "abcd", "no");
    row("bc", "abc", "no");
    row("", "", "yes");
    row("", "a", "no");
    // '*' any run, '?' exactly one character (a Chinese character is one).
    row("a*", "abc", "yes");
    row("*c", "abc", "yes");
    row("*", "", "yes");
    row("a*c", "ac", "yes");
    row("a*c", "abxbc", "yes");
    row("a*c", "abcd", "no");
    row("*ana*", "banana", "yes");
    row("*x*y", "axbxcy", "yes");
    row("阿?西林", "阿莫西林", "yes");
    row("?", "药", "yes");
    row("??", "药", "no");
    row("*西林", "阿莫西林", "yes");
    // Chinese characters and digits with '*' only at the ends.
    row("*西林*", "阿莫西林胶囊", "yes");
    row("*西林*", "西林", "yes");
    row("*西林*", "阿莫西", "no");
    row("*西林*", "西药林", "no");
    row("阿莫*", "阿莫", "yes");
    row("阿莫*", "阿阿莫", "no");
    row("*霉素", "红霉素片", "no");
    row("*霉素", "霉素", "yes");
    row("西林", "西林", "yes");
    row("西林", "西林 ", "no");
    row("*12*", "a123", "yes");
    row("*12*", "1x2", "no");
    row("*阿*", "", "no");
    // '#' one digit 0-9.
    row("#", "7", "yes");
    row("#", "x", "no");
    row("a##", "a12", "yes");
    row("#", "\xEF\xBC\x91", "no"); // fullwidth 1
    // Groups.
    row("[abc]", "b", "yes");
    row("[abc]", "d", "no");
    row("[a-c]x", "Bx", "yes");
    row("[A-C]x", "bx", "yes");
    row("[!a-c]", "d", "yes");
    row("[!a-c]", "B", "no");
    row("[-a]", "-", "yes");
    row("[a-]", "-", "yes");
    row("[!-]", "-", "no");
    row("[]", "a", "no");
    row("[]", "", "no");
    row("[*]", "*", "yes");
    row("[*]", "x", "no");
    row("[?]x", "?x", "yes");
    row("[?]x", "ax", "no");
    row("[#]", "#", "yes");
    row("[[]", "[", "yes");
    row("[一-龥]", "药", "yes"); // ranges go by code point
    row("[a-z]", "药", "no");
    // SQL's own wildcards and '!' / ']' outside a group are plain characters.
    row("100%", "100%", "yes");
    row("100%", "1000", "no");
    row("a_b", "a_b", "yes");
    row("a_b", "axb", "no");
    row("!a", "!a", "yes");
    row("a]", "a]", "yes");
    // Letter case in every alphabet.
    row("ABC", "abc", "yes");
    row("amoxil", "AMOXIL", "yes");
    row("\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89", "yes");                  // été / ÉTÉ
    row("\xCE\xA3\xCE\xB9\xCE\xB3\xCE\xBC\xCE\xB1", "\xCF\x83\xCE\xB9\xCE\xB3\xCE\xBC\xCE\xB1", "yes"); // Σιγμα / σιγμα
    row("\xD0\x9F\xD0\xA0\xD0\x98*", "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", "yes");        // ПРИ* / привет
    row("[\xD0\xB0-\xD1\x8F]", "\xD0\x96", "yes"); // [а-я] / Ж
    row("e", "\xC3\xA9", "no");                      // e is not é
    // Invalid patterns.
    row("[z-a]", "a", "error");
    row("[abc", "a", "error");
    row("a[", "a[", "error");
    row("[!", "a", "error");
}

void TestLike::rules()
{
    QFETCH(QString, pattern);
    QFETCH(QString, value);
    QFETCH(QString, expected);

    LikePattern p;
    QString error;
    const bool compiled = p.compile(pattern, &error);
    if (expected == QLatin1String("error")) {
        QVERIFY(!compiled);
        QVERIFY2(error.contains(QStringLiteral("通配符模式无效")) && error.contains(pattern), qPrintable(error));
        return;
    }
    QVERIFY2(compiled, qPrintable(error));
    QCOMPARE(p.matches(value), expected == QLatin1String("yes"));
    // A value the pattern matches lies in the pattern's prefix range, if it has one.
    if (const auto range = LiteralPrefixRange(pattern); range && p.matches(value)) {
        QVERIFY(value.toUtf8() >= range->low.toUtf8());
        QVERIFY(value.toUtf8() < range->high.toUtf8());
    }
    // The file's matcher and the server's regular expression agree.
    for (auto &db : conns_) {
        auto rs = db->OpenRecordset("SELECT ? LIKE ?", {value, pattern}, dbReadOnly);
        QCOMPARE(rs->Value(0).toInt(), expected == QLatin1String("yes") ? 1 : 0);
    }
}

void TestLike::inQueries()
{
    QFETCH(Storage, storage);
    TempDb t(storage);
    auto db = t.open();
    auto names = [&](const QVariant &pattern) {
        QStringList out;
        auto rs = db->OpenRecordset("SELECT ProductName FROM ProductName WHERE ProductName LIKE ? ORDER BY Pro_ID",
                                    {pattern}, dbReadOnly);
        for (; !rs->Eof(); rs->MoveNext())
            out << rs->Value(0).toString();
        return out;
    };
    QCOMPARE(names(QStringLiteral("维生素c*")), QStringList{QStringLiteral("维生素C片")});
    QCOMPARE(names(QStringLiteral("*")).size(), 3);
    QCOMPARE(names(QStringLiteral("%")), QStringList());
    QCOMPARE(names(QStringLiteral("???")), (QStringList{QStringLiteral("阿莫仙"), QStringLiteral("芬必得")}));
    QCOMPARE(names(QVariant()), QStringList()); // Null pattern matches nothing

    // A Null value gives Null, not a match; the same holds for NOT LIKE.
    auto rs = db->OpenRecordset("SELECT Null LIKE '*', 'x' LIKE Null, 'x' LIKE 'X'", {}, dbReadOnly);
    QVERIFY(rs->Value(0).isNull());
    QVERIFY(rs->Value(1).isNull());
    QCOMPARE(rs->Value(2).toInt(), 1);
}

void TestLike::invalidPatternInAQueryIsAnSqlError()
{
    QFETCH(Storage, storage);
    TempDb t(storage);
    auto db = t.open();
    for (const QString &pattern : {QStringLiteral("[z-a]*"), QStringLiteral("*[abc")}) {
        try {
            auto rs = db->OpenRecordset("SELECT ProductName,Pro_ID FROM ProductName WHERE ProductName LIKE ?",
                                        {pattern}, dbReadOnly);
            while (!rs->Eof())
                rs->MoveNext();
            QFAIL("an invalid pattern was accepted");
        } catch (const DbError &e) {
            QCOMPARE(e.kind(), ErrorKind::Sql);
            QVERIFY2(e.description().startsWith(QStringLiteral("查询条件中的通配符模式无效")), qPrintable(e.description()));
        }
    }
    // The connection goes on working.
    auto rs = db->OpenRecordset("SELECT count(*) FROM ProductName WHERE ProductName LIKE ?", {"*"}, dbReadOnly);
    QCOMPARE(rs->Value(0).toInt(), 3);
}

void TestLike::prefixRanges_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("low"); // empty: no range
    QTest::addColumn<QString>("high");
    QTest::newRow("Chinese prefix") << "阿莫*" << "阿莫" << "阿莬";
    QTest::newRow("whole value") << "阿莫仙" << "阿莫仙" << "阿莫仚";
    QTest::newRow("digits") << "12*" << "12" << "13";
    QTest::newRow("up to a letter") << "维生素C*" << "维生素" << "维生紡";
    QTest::newRow("up to a wildcard") << "头?孢*" << "头" << "夵";
    QTest::newRow("a letter first") << "abc*" << "" << "";
    QTest::newRow("a wildcard first") << "*西林*" << "" << "";
    QTest::newRow("a set first") << "[阿]*" << "" << "";
    QTest::newRow("full-width digit") << "１*" << "" << "";
}

// Which patterns get a range for the index, and which range.
void TestLike::prefixRanges()
{
    QFETCH(QString, pattern);
    QFETCH(QString, low);
    QFETCH(QString, high);
    const auto range = LiteralPrefixRange(pattern);
    QCOMPARE(range.has_value(), !low.isEmpty());
    if (range) {
        QCOMPARE(range->low, low);
        QCOMPARE(range->high, high);
    }
}

QTEST_GUILESS_MAIN(TestLike)
#include "test_like.moc"
