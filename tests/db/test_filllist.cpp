// Filling lists from statements on the shared connection.

#include "db/filllist.h"
#include "db/module1.h"
#include "db/msgbox.h"
#include "msgboxrecorder.h"
#include "tempdb.h"

#include <QtTest>

using namespace velmora;
using namespace velmora::test;

Q_DECLARE_METATYPE(Params)

namespace {

ListBuffer listWithOldEntries()
{
    ListBuffer list;
    list.ReplaceAll({{QStringLiteral("旧项目一"), 11, {}}, {QStringLiteral("旧项目二"), 12, {}}});
    return list;
}

QStringList texts(const ListBuffer &list)
{
    QStringList out;
    for (const ListEntry &e : list.entries())
        out << e.text;
    return out;
}

QList<int> itemData(const ListBuffer &list)
{
    QList<int> out;
    for (const ListEntry &e : list.entries())
        out << e.data;
    return out;
}

// The engine's own description of a statement's failure.
QString engineError(const QString &sql)
{
    try {
        Module1::gDB->OpenRecordset(sql, {}, dbReadOnly);
    } catch (const DbError &e) {
        return e.description();
    }
    return QString();
}

} // namespace

class TestFillList : public QObject {
    Q_OBJECT

private slots:
    void fillsFromRows_data();
    void fillsFromRows();
    void rejectedStatementKeepsOldEntries_data();
    void rejectedStatementKeepsOldEntries();
    void badIdStopsAndKeepsRowsBefore_data();
    void badIdStopsAndKeepsRowsBefore();
    void noConnectionIsReported();
    void listReadAgainOnlyWhileNothingChanged_data();
    void listReadAgainOnlyWhileNothingChanged();
    void longListReadInBatchesIsWhole_data();
    void longListReadInBatchesIsWhole();
};

void TestFillList::fillsFromRows_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<Params>("params");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<int>>("data");

    QTest::newRow("no rows clears the list")
        << "SELECT ProductName, Pro_ID FROM ProductName WHERE Pro_ID=?" << Params{999}
        << QStringList() << QList<int>();
    QTest::newRow("one column leaves item data 0")
        << "SELECT ProductName FROM ProductName WHERE Pro_ID<>? ORDER BY Pro_ID" << Params{0}
        << QStringList{"阿莫仙", "芬必得", "维生素C片"} << QList<int>{0, 0, 0};
    QTest::newRow("second column is item data")
        << "SELECT EName, Pro_ID FROM VelmoEName ORDER BY EName" << Params()
        << QStringList{"Amoxil", "Fenbid", "Ibuprofen"} << QList<int>{1, 2, 2};
    QTest::newRow("Null text gives an empty entry")
        << "SELECT 业务代理, Agen_ID FROM AgentCompany ORDER BY Agen_ID" << Params()
        << QStringList{"王明", ""} << QList<int>{1, 2};
    QTest::newRow("number gives its decimal text")
        << "SELECT Manu_ID, Pro_ID FROM ProductName ORDER BY Pro_ID" << Params()
        << QStringList{"1", "2", "0"} << QList<int>{1, 2, 3};
    QTest::newRow("columns after the second are ignored")
        << "SELECT 剂型, Pro_ID, 成份 FROM DosageStyle WHERE Pro_ID=?" << Params{2}
        << QStringList{"缓释胶囊"} << QList<int>{2};
}

void TestFillList::fillsFromRows()
{
    QFETCH(QString, sql);
    QFETCH(Params, params);
    QFETCH(QStringList, texts);
    QFETCH(QList<int>, data);

    TempDb db;
    db.install();
    MsgBoxRecorder boxes;
    ListBuffer list = listWithOldEntries();

    FillList(list, sql, params);

    QCOMPARE(boxes.count(), 0);
    QCOMPARE(::texts(list), texts);
    QCOMPARE(::itemData(list), data);
    QCOMPARE(list.ListIndex(), -1);
}

void TestFillList::rejectedStatementKeepsOldEntries_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("syntax error") << "SELEC ProductName FROM ProductName";
    QTest::newRow("unknown table") << "SELECT Name FROM NoSuchTable";
    QTest::newRow("unknown column") << "SELECT NoSuchColumn, Pro_ID FROM ProductName";
}

void TestFillList::rejectedStatementKeepsOldEntries()
{
    QFETCH(QString, sql);
    TempDb db;
    db.install();
    const QString expected = engineError(sql);
    QVERIFY(!expected.isEmpty());

    MsgBoxRecorder boxes;
    ListBuffer list = listWithOldEntries();
    FillList(list, sql);

    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().prompt, expected);
    QCOMPARE(boxes.last().icon(), int(vbExclamation));
    QCOMPARE(boxes.last().title, kAppTitle);
    QCOMPARE(texts(list), (QStringList{"旧项目一", "旧项目二"}));
    QCOMPARE(itemData(list), (QList<int>{11, 12}));
}

void TestFillList::badIdStopsAndKeepsRowsBefore_data()
{
    QTest::addColumn<QVariant>("badId");
    QTest::newRow("Null id") << QVariant();
    QTest::newRow("text id") << QVariant(QStringLiteral("abc"));
    QTest::newRow("id beyond 32 bits") << QVariant(qlonglong(5000000000LL));
}

void TestFillList::badIdStopsAndKeepsRowsBefore()
{
    QFETCH(QVariant, badId);
    TempDb db;
    db.execute("INSERT INTO VelmoEName (Pro_ID, EName) VALUES (?, ?)", {badId, "Zzz"});
    db.execute("INSERT INTO VelmoEName (Pro_ID, EName) VALUES (?, ?)", {3, "Zzzz"});
    db.install();

    MsgBoxRecorder boxes;
    ListBuffer list = listWithOldEntries();
    FillList(list, "SELECT EName, Pro_ID FROM VelmoEName ORDER BY EName");

    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().icon(), int(vbExclamation));
    QVERIFY(!boxes.last().prompt.isEmpty());
    // The rows read before the bad one are in the list; the rest is not.
    QCOMPARE(texts(list), (QStringList{"Amoxil", "Fenbid", "Ibuprofen"}));
    QCOMPARE(itemData(list), (QList<int>{1, 2, 2}));
}

void TestFillList::noConnectionIsReported()
{
    TempDb db;
    for (bool closed : {false, true}) {
        Module1::Reset();
        if (closed) {
            db.install();
            Module1::gDB->Close();
        }
        MsgBoxRecorder boxes;
        ListBuffer list = listWithOldEntries();
        FillList(list, "SELECT ProductName, Pro_ID FROM ProductName");
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().icon(), int(vbExclamation));
        QCOMPARE(list.ListCount(), 2);
    }
    Module1::Reset();
}

void TestFillList::listReadAgainOnlyWhileNothingChanged_data()
{
    QTest::addColumn<QString>("change"); // what happens between two fills of one statement
    QTest::addColumn<bool>("reused");
    QTest::newRow("nothing") << "nothing" << true;
    QTest::newRow("a write of this connection") << "own write" << false;
    QTest::newRow("a write of another connection") << "other write" << false;
    QTest::newRow("a write rolled back") << "rolled back" << false;
    QTest::newRow("filled inside a transaction") << "in transaction" << false;
    QTest::newRow("the connection opened again") << "reopened" << false;
}

// A list is taken again from the last fill of the same statement only while
// the database holds what it held then; any write, committed or not, by any
// connection, or a new connection, reads it afresh. A statement of random
// numbers tells a reused list from one read again.
void TestFillList::listReadAgainOnlyWhileNothingChanged()
{
    QFETCH(QString, change);
    QFETCH(bool, reused);
    TempDb db;
    db.install();
    MsgBoxRecorder boxes;
    const QString sql = QStringLiteral("SELECT abs(random()) % 1000000000 FROM CommonNames");
    ListBuffer first, second;
    if (change == QLatin1String("in transaction"))
        Module1::gDB->BeginTrans();
    FillList(first, sql);
    if (change == QLatin1String("own write"))
        Module1::gDB->Execute(QStringLiteral("UPDATE CommonNames SET CommonName=CommonName"));
    else if (change == QLatin1String("other write"))
        db.execute(QStringLiteral("UPDATE CommonNames SET CommonName=CommonName"));
    else if (change == QLatin1String("rolled back")) {
        Module1::gDB->BeginTrans();
        Module1::gDB->Execute(QStringLiteral("UPDATE CommonNames SET CommonName=CommonName"));
        Module1::gDB->Rollback();
    } else if (change == QLatin1String("in transaction"))
        Module1::gDB->CommitTrans();
    else if (change == QLatin1String("reopened"))
        db.install();
    FillList(second, sql);

    QCOMPARE(boxes.count(), 0);
    QVERIFY(!texts(first).isEmpty());
    QCOMPARE(texts(second) == texts(first), reused);
}

void TestFillList::longListReadInBatchesIsWhole_data()
{
    QTest::addColumn<Storage>("storage");
    QTest::addColumn<bool>("rowWithoutKey"); // a row another program wrote, not yet given its key
    QTest::newRow("file") << Storage::File << false;
    QTest::newRow("file, a row without key") << Storage::File << true;
    QTest::newRow("server") << Storage::Server << false;
    QTest::newRow("server, a row without key") << Storage::Server << true;
}

// A list longer than a screen comes in batches that go on after the last key
// read: read whole, it holds every row once, in the order of the statement,
// also where a run of equal names crosses the batches' edges.
void TestFillList::longListReadInBatchesIsWhole()
{
    QFETCH(Storage, storage);
    QFETCH(bool, rowWithoutKey);
    TempDb db(storage);
    db.install();
    MsgBoxRecorder boxes;
    Database &gdb = *Module1::gDB;
    gdb.BeginTrans();
    for (int i = 0; i < 1200; ++i) {
        // Runs of one name: 350 of 阿莫西林 across the first batch's edge, 40 of 头孢 further on.
        const QString name = i < 350   ? QStringLiteral("阿莫西林")
                             : i < 390 ? QStringLiteral("头孢拉定")
                                       : QStringLiteral("药品%1").arg(i % 700, 4, 10, QLatin1Char('0'));
        gdb.Execute(QStringLiteral("INSERT INTO ProductName (ProductName) VALUES (?)"), {name});
    }
    gdb.CommitTrans();
    if (rowWithoutKey) {
        auto other = db.open();
        other->SetBeforeCommit({}); // another program: it gives rows no keys
        other->Execute(QStringLiteral("INSERT INTO ProductName (ProductName) VALUES ('未编码')"));
    }

    // What one statement reads at once.
    const QString sql = QStringLiteral("SELECT ProductName,Pro_ID,coalesce(CodeFixed,NameCode) FROM ProductName ORDER BY NameKey");
    QStringList expectedTexts, expected; // the texts in order; text, code and id of each row
    {
        auto rs = gdb.OpenRecordset(sql, {}, dbReadOnly);
        for (; !rs->Eof(); rs->MoveNext()) {
            expectedTexts << rs->Value(0).toString();
            expected << QStringLiteral("%1|%2|%3").arg(rs->Value(0).toString(), rs->Value(2).toString()).arg(rs->Value(1).toInt());
        }
    }
    QCOMPARE(expectedTexts.size(), rowWithoutKey ? 1204 : 1203); // with the three sample products

    ListBuffer list;
    QVERIFY(FillList(list, sql));
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(texts(list), expectedTexts); // equal names may come in another order on the server
    QStringList got;
    for (const ListEntry &e : list.entries())
        got << QStringLiteral("%1|%2|%3").arg(e.text, e.code).arg(e.data);
    got.sort();
    expected.sort();
    QCOMPARE(got, expected);
    if (rowWithoutKey)
        QCOMPARE(list.List(0), QStringLiteral("未编码"));
    Module1::Reset();
}

QTEST_GUILESS_MAIN(TestFillList)
#include "test_filllist.moc"
