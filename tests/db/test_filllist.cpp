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
    void longListStartsAtAnEntry_data();
    void longListStartsAtAnEntry();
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

namespace {

const QString kKeyOrder = QStringLiteral("SELECT ProductName,Pro_ID,coalesce(CodeFixed,NameCode) FROM ProductName ORDER BY NameKey");
// The names in the byte order of their own index (a file's query results).
const QString kNameOrder = QStringLiteral(
    "SELECT ProductName,Pro_ID,coalesce(CodeFixed,NameCode) FROM ProductName WHERE ProductName LIKE '*' ORDER BY ProductName COLLATE BINARY");

// 1,200 products besides the samples: runs of one name, 350 of 阿莫西林
// across the first batch's edge and 40 of 头孢拉定 further on; and, when
// asked, one row another program wrote without its key.
void addLongList(TempDb &db, bool rowWithoutKey)
{
    Database &gdb = *Module1::gDB;
    gdb.BeginTrans();
    for (int i = 0; i < 1200; ++i) {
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
}

// What one statement reads at once: the texts in order, and "text|code|id"
// of every row sorted (equal names may come in another order on the server).
struct WholeList {
    QStringList texts, rows;
};

WholeList readAtOnce(const QString &sql)
{
    WholeList whole;
    auto rs = Module1::gDB->OpenRecordset(sql, {}, dbReadOnly);
    for (; !rs->Eof(); rs->MoveNext()) {
        whole.texts << rs->Value(0).toString();
        whole.rows << QStringLiteral("%1|%2|%3").arg(rs->Value(0).toString(), rs->Value(2).toString()).arg(rs->Value(1).toInt());
    }
    whole.rows.sort();
    return whole;
}

WholeList entriesOf(const ListRows &rows)
{
    WholeList list;
    for (int i = 0; i < rows.size(); ++i) {
        list.texts << rows.text(i).toString();
        list.rows << QStringLiteral("%1|%2|%3").arg(rows.text(i).toString(), rows.code(i).toString()).arg(rows.data(i));
    }
    list.rows.sort();
    return list;
}

// A database holding the long list, and the list as one statement reads it.
struct LongList {
    TempDb db;
    WholeList expected;
    LongList(Storage storage, bool rowWithoutKey, const QString &sql = kKeyOrder) : db(storage)
    {
        db.install();
        addLongList(db, rowWithoutKey);
        expected = readAtOnce(sql);
    }
};

// A list without a widget that keeps the rows as FillList gave them, before
// reading them whole.
class GivenRows : public ListBuffer {
public:
    void ReplaceRows(ListRows rows) override
    {
        given = rows;
        ListBuffer::ReplaceRows(std::move(rows));
    }
    ListRows given;
};

} // namespace

void TestFillList::longListReadInBatchesIsWhole_data()
{
    QTest::addColumn<Storage>("storage");
    QTest::addColumn<bool>("rowWithoutKey"); // a row another program wrote, not yet given its key
    QTest::addColumn<QString>("sql");
    QTest::newRow("file") << Storage::File << false << kKeyOrder;
    QTest::newRow("file, a row without key") << Storage::File << true << kKeyOrder;
    QTest::newRow("server") << Storage::Server << false << kKeyOrder;
    QTest::newRow("server, a row without key") << Storage::Server << true << kKeyOrder;
    QTest::newRow("file, names in byte order") << Storage::File << false << kNameOrder;
    QTest::newRow("file, names in byte order, a row without key") << Storage::File << true << kNameOrder;
}

// A list longer than a screen comes in batches that go on after the last key
// read: read whole, it holds every row once, in the order of the statement,
// also where a run of equal names crosses the batches' edges. A row without
// a name key has no place in the name-key order: that list is read at once.
void TestFillList::longListReadInBatchesIsWhole()
{
    QFETCH(Storage, storage);
    QFETCH(bool, rowWithoutKey);
    QFETCH(QString, sql);
    LongList fixture(storage, rowWithoutKey, sql);
    const WholeList &expected = fixture.expected;
    MsgBoxRecorder boxes;
    QCOMPARE(expected.texts.size(), rowWithoutKey ? 1204 : 1203); // with the three sample products

    GivenRows list;
    QVERIFY(FillList(list, sql));
    QCOMPARE(boxes.count(), 0);
    const bool atOnce = rowWithoutKey && sql == kKeyOrder;
    QCOMPARE(list.given.size() < expected.texts.size(), !atOnce);
    QCOMPARE(list.given.hasMore(), !atOnce);
    const WholeList got = entriesOf(*list.Rows());
    QCOMPARE(got.texts, expected.texts);
    QCOMPARE(got.rows, expected.rows);
    if (rowWithoutKey && sql == kKeyOrder)
        QCOMPARE(list.List(0), QStringLiteral("未编码"));
    Module1::Reset();
}

void TestFillList::longListStartsAtAnEntry_data()
{
    QTest::addColumn<Storage>("storage");
    QTest::addColumn<QString>("entry"); // the name of the product the list starts at
    QTest::addColumn<bool>("rowWithoutKey");
    for (const Storage storage : {Storage::File, Storage::Server}) {
        const char *where = storage == Storage::File ? "file" : "server";
        for (const char *entry : {"阿莫仙", "阿莫西林", "头孢拉定", "药品0500", "药品0699"})
            QTest::addRow("%s, %s", where, entry) << storage << QString::fromUtf8(entry) << false;
    }
    QTest::newRow("file, a row without key") << Storage::File << QStringLiteral("药品0500") << true;
}

// Filled to start at a product, the list holds the rows from that product's
// name on and those just before; the rest, read in small steps both ways
// (across runs of equal names), make up the whole list in order. A row
// without key has no place to start from: the list is read whole.
void TestFillList::longListStartsAtAnEntry()
{
    QFETCH(Storage, storage);
    QFETCH(QString, entry);
    QFETCH(bool, rowWithoutKey);
    LongList fixture(storage, rowWithoutKey);
    const WholeList &expected = fixture.expected;
    MsgBoxRecorder boxes;
    auto rs = Module1::gDB->OpenRecordset(QStringLiteral("SELECT Pro_ID FROM ProductName WHERE ProductName=? ORDER BY Pro_ID DESC"),
                                          {entry}, dbReadOnly);
    const qint32 id = rs->Value(0).toInt();
    rs->Close();

    GivenRows list;
    QVERIFY(FillList(list, kKeyOrder, {}, id));
    QCOMPARE(boxes.count(), 0);
    ListRows rows = list.given;
    if (rowWithoutKey) {
        QVERIFY(rows.complete());
        QCOMPARE(entriesOf(rows).texts, expected.texts);
        return;
    }
    const int at = expected.texts.indexOf(entry); // where the product's name begins
    QVERIFY(FindRow(rows, [id](const ListRows &r, int i) { return r.data(i) == id; }) >= 0);
    QCOMPARE(rows.hasBefore(), at > 100);
    QCOMPARE(rows.hasMore(), expected.texts.size() - at > 300 + 350);
    const int first = at - FindRow(rows, [&](const ListRows &r, int i) { return r.text(i) == entry; });
    QCOMPARE(entriesOf(rows).texts, expected.texts.mid(first, rows.size()));
    while (rows.hasBefore())
        rows.insertBefore(rows.readBefore(70));
    while (rows.hasMore())
        rows.insertRead(rows.readMore(70));
    const WholeList got = entriesOf(rows);
    QCOMPARE(got.texts, expected.texts);
    QCOMPARE(got.rows, expected.rows);
    QCOMPARE(list.ListCount(), expected.texts.size());
    Module1::Reset();
}

QTEST_GUILESS_MAIN(TestFillList)
#include "test_filllist.moc"
