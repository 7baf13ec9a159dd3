// The engine layer on both storages: reading and writing rows through
// recordsets, AutoNumber keys, bound parameters, transactions, a closed
// connection, the integrity check and the errors a statement gets.

#include "db/engine.h"
#include "enginetest.h"
#include "tempdb.h"

#include <QtTest>

#include <functional>

using namespace velmora;
using namespace velmora::test;

class TestEngineRows : public QObject {
    Q_OBJECT

private slots:
    void nullIsNotEmptyText_data() { backends(); }
    void nullIsNotEmptyText();
    void fieldsByNameAndPosition_data() { backends(); }
    void fieldsByNameAndPosition();
    void autoNumberReadableAfterAddNewAndNeverReused_data() { backends(); }
    void autoNumberReadableAfterAddNewAndNeverReused();
    void keyHighWaterMarks_data() { backends(); }
    void keyHighWaterMarks();
    void returnsRowsWithoutRunning_data() { backends(); }
    void returnsRowsWithoutRunning();
    void linkTableAddNewInsertsOnUpdate_data() { backends(); }
    void linkTableAddNewInsertsOnUpdate();
    void editUpdatesOnlyTheCurrentRow_data() { backends(); }
    void editUpdatesOnlyTheCurrentRow();
    void readOnlyRecordsetRefusesEdits_data() { backends(); }
    void readOnlyRecordsetRefusesEdits();
    void quotesAreBoundNotSpliced_data() { backends(); }
    void quotesAreBoundNotSpliced();
    void transactionsRollBack_data() { backends(); }
    void transactionsRollBack();
    void closedConnectionRefusesWork_data() { backends(); }
    void closedConnectionRefusesWork();
    void integrityCheckOfASoundFile_data() { backends(); }
    void integrityCheckOfASoundFile();
    void sqlErrorsNameTheCause_data() { backends(); }
    void sqlErrorsNameTheCause();
};

void TestEngineRows::nullIsNotEmptyText()
{
    TempDb t(storage());
    auto db = t.open();
    // Binds an empty string, not Null, for 地址 and leaves 电话 unset, so the read below must tell the
    // two apart: the empty text stays a non-null QVariant holding an empty string, while the unset
    // column reads as null.
    db->Execute("INSERT INTO AgentCompany (AgentCompany, 地址) VALUES (?, ?)", {QStringLiteral("空白公司"), QString("")});
    auto rs = db->OpenRecordset("SELECT TOP 1 * FROM AgentCompany WHERE AgentCompany=?", {QStringLiteral("空白公司")},
                                dbReadOnly);
    QVERIFY(!rs->Eof());
    const QVariant address = rs->Fields(QStringLiteral("地址")).Value();
    const QVariant phone = rs->Fields(QStringLiteral("电话")).Value();
    QVERIFY(!address.isNull());
    QCOMPARE(address.toString(), QString());
    QVERIFY(phone.isNull());
    // Integers come back as integers.
    QCOMPARE(rs->Fields("Agen_ID").Value().typeId(), int(QMetaType::LongLong));
}

void TestEngineRows::fieldsByNameAndPosition()
{
    TempDb t(storage());
    auto db = t.open();
    auto rs = db->OpenRecordset("SELECT TOP 1 * FROM AgentCompany WHERE Agen_ID=1");
    // The hidden row tracking column of an updatable recordset does not show;
    // the name's pinyin key columns come last.
    QCOMPARE(rs->FieldCount(), 10);
    // Positions are zero-based, so with 10 fields the last index is 9, and CodeFixed sits there.
    QCOMPARE(rs->FieldName(9), QStringLiteral("CodeFixed"));
    QCOMPARE(rs->FieldName(2), QStringLiteral("业务代理"));
    QCOMPARE(rs->FieldIndex(QStringLiteral("手机")), 6);
    // FieldIndex ignores case: the lower-case "agentcompany" still finds column 1.
    QCOMPARE(rs->FieldIndex("agentcompany"), 1);
    // An unknown name gives -1 from FieldIndex, while Fields with the same name throws DbError
    // instead; Value(10) is one past the last index 9 and throws too.
    QCOMPARE(rs->FieldIndex(QStringLiteral("没有")), -1);
    QCOMPARE(rs->Fields(QStringLiteral("业务代理")).Value().toString(), QStringLiteral("王明"));
    QCOMPARE(rs->Fields(1).Value().toString(), QStringLiteral("康达医药"));
    QVERIFY_THROWS_EXCEPTION(DbError, rs->Fields(QStringLiteral("没有")));
    QVERIFY_THROWS_EXCEPTION(DbError, rs->Value(10));
    // TOP 1 yields a single row, so one MoveNext reaches Eof, and any field read after that
    // throws.
    rs->MoveNext();
    QVERIFY(rs->Eof());
    QVERIFY_THROWS_EXCEPTION(DbError, rs->Value(0));
}

void TestEngineRows::autoNumberReadableAfterAddNewAndNeverReused()
{
    TempDb t(storage());
    auto db = t.open();
    // The helper reads Pro_ID between AddNew and Update: the AutoNumber is already readable while
    // the new row is unsaved, and that id is what the helper returns.
    auto addProduct = [&](const QString &name) {
        auto rs = db->OpenRecordset("SELECT TOP 1 ProductName,Pro_ID FROM ProductName");
        rs->AddNew();
        rs->Fields("ProductName").SetValue(name);
        const qint32 id = rs->Fields("Pro_ID").Value().toInt();
        rs->Update();
        rs->Close();
        return id;
    };
    const qint32 a = addProduct(QStringLiteral("新药甲"));
    // The sample table holds ids up to 3 (keyHighWaterMarks sees LastKey 3), so the first new id
    // must lie above it.
    QVERIFY(a > 3);
    QCOMPARE(column(*db, "SELECT ProductName FROM ProductName WHERE Pro_ID=?", {a}), QStringList{QStringLiteral("新药甲")});
    const qint32 b = addProduct(QStringLiteral("新药乙"));
    QCOMPARE(b, a + 1);

    // Deleting the highest row does not free its id, nor does an AddNew left unsaved.
    db->Execute("DELETE * FROM ProductName WHERE Pro_ID=?", {b});
    {
        auto rs = db->OpenRecordset("SELECT TOP 1 * FROM ProductName");
        rs->AddNew();
        // The deleted id b is not handed out again: the unsaved row gets b + 1.
        QCOMPARE(rs->Fields("Pro_ID").Value().toInt(), b + 1);
        rs->Close();
    }
    const qint32 c = addProduct(QStringLiteral("新药丙"));
    // The unsaved AddNew above used up b + 1, so the next saved row gets b + 2; for example, a 4
    // and b 5 give 6 unsaved and c 7.
    QCOMPARE(c, b + 2);
    QCOMPARE(column(*db, "SELECT ProductName FROM ProductName WHERE Pro_ID=?", {c}), QStringList{QStringLiteral("新药丙")});

    // New columns not set take their defaults, never Null.
    auto rs = db->OpenRecordset("SELECT ALL * FROM ProductName WHERE Pro_ID=?", {c});
    // addProduct never sets CommName_ID, yet it reads as the 64-bit integer 0, not null.
    QCOMPARE(rs->Fields("CommName_ID").Value(), QVariant(qlonglong(0)));

    // The ids stay after reopening.
    db->Close();
    // A fresh connection on the same file continues at c + 1, so the high mark survives the
    // reopen.
    db = t.open();
    QCOMPARE(addProduct(QStringLiteral("新药丁")), c + 1);
}

// The highest key handed out follows explicit ids, is raised (never lowered)
// by ReserveKeys, and the next AddNew goes on from it. A table without an
// AutoNumber has none to raise.
void TestEngineRows::keyHighWaterMarks()
{
    TempDb t(storage());
    auto db = t.open();
    QCOMPARE(db->LastKey("ProductName"), 3);
    db->Execute("INSERT INTO ProductName (Pro_ID, ProductName) VALUES (?, ?)", {40, QStringLiteral("带编号")});
    // The explicit Pro_ID 40 lifts the mark from 3 to 40, though no AutoNumber was drawn.
    QCOMPARE(db->LastKey("ProductName"), 40);
    db->ReserveKeys("ProductName", 100);
    db->ReserveKeys("ProductName", 50);
    QCOMPARE(db->LastKey("ProductName"), 100);
    QCOMPARE(db->LastKey("CommonNames"), 2);
    QCOMPARE(db->LastKey("VelmoKinds"), 0);
    db->ReserveKeys("VelmoKinds", 100);
    QCOMPARE(db->LastKey("VelmoKinds"), 0);
    // Even with every row deleted, the next AddNew below draws 101, one above the reserved 100.
    db->Execute("DELETE * FROM ProductName");
    auto rs = db->OpenRecordset("SELECT TOP 1 * FROM ProductName");
    rs->AddNew();
    QCOMPARE(rs->Fields("Pro_ID").Value().toInt(), 101);
    rs->Update();
    QCOMPARE(db->LastKey("ProductName"), 101);
}

void TestEngineRows::returnsRowsWithoutRunning()
{
    TempDb t(storage());
    auto db = t.open();
    // ReturnsRows classes a statement without running it: the DELETE below is judged but not
    // executed, which the count of 3 confirms, and an unknown column still throws.
    QVERIFY(db->ReturnsRows("SELECT * FROM ProductName WHERE Pro_ID=?", {1}));
    QVERIFY(db->ReturnsRows("  select TOP 1 ProductName FROM ProductName"));
    QVERIFY(!db->ReturnsRows("DELETE * FROM ProductName WHERE Pro_ID=?", {1}));
    QVERIFY_THROWS_EXCEPTION(DbError, db->ReturnsRows("SELECT NoSuchColumn FROM ProductName"));
    QCOMPARE(column(*db, "SELECT count(*) FROM ProductName"), QStringList{"3"});
}

void TestEngineRows::linkTableAddNewInsertsOnUpdate()
{
    TempDb t(storage());
    auto db = t.open();
    // The recordset starts empty (Eof), yet AddNew still works on it.
    auto rs = db->OpenRecordset("SELECT TOP 1 * FROM VelmoKinds WHERE Pro_ID=?", {3});
    QVERIFY(rs->Eof());
    rs->AddNew();
    rs->Fields("MIMSKind_ID").SetValue(3);
    rs->Fields("Pro_ID").SetValue(3);
    // Nothing reaches the table while fields are only set: the row appears only after Update.
    QCOMPARE(column(*db, "SELECT MIMSKind_ID FROM VelmoKinds WHERE Pro_ID=3"), QStringList());
    rs->Update();
    rs->Close();
    QCOMPARE(column(*db, "SELECT MIMSKind_ID FROM VelmoKinds WHERE Pro_ID=3"), QStringList{"3"});
}

void TestEngineRows::editUpdatesOnlyTheCurrentRow()
{
    TempDb t(storage());
    auto db = t.open();
    // A table without key: the row is found by its rowid, so the twin row stays.
    db->Execute("INSERT INTO VelmoEName (Pro_ID, EName) VALUES (?, ?)", {3, "Same"});
    db->Execute("INSERT INTO VelmoEName (Pro_ID, EName) VALUES (?, ?)", {3, "Same"});
    auto rs = db->OpenRecordset("SELECT TOP 1 * FROM VelmoEName WHERE Pro_ID=? AND EName=?", {3, "Same"});
    rs->Edit();
    rs->Fields("EName").SetValue("Changed");
    // The new value reads back both before Update and after it.
    QCOMPARE(rs->Fields("EName").Value().toString(), QStringLiteral("Changed"));
    rs->Update();
    QCOMPARE(rs->Fields("EName").Value().toString(), QStringLiteral("Changed"));
    rs->Close();
    // The ordered result shows exactly one twin changed and the other left as "Same".
    QCOMPARE(column(*db, "SELECT EName FROM VelmoEName WHERE Pro_ID=3 ORDER BY EName"),
             (QStringList{"Changed", "Same"}));

    // Chinese column, other columns untouched.
    auto ds = db->OpenRecordset(QStringLiteral("SELECT TOP 1 * FROM DosageStyle WHERE Pro_ID=? AND 剂型=?"),
                                {1, QStringLiteral("胶囊")});
    // 成份 is read before the edit so the check below can prove that writing 禁忌 left it unchanged.
    const QString composition = ds->Fields(QStringLiteral("成份")).Value().toString();
    ds->Edit();
    ds->Fields(QStringLiteral("禁忌")).SetValue(QStringLiteral("孕妇禁用"));
    ds->Update();
    ds->Close();
    auto check = db->OpenRecordset(QStringLiteral("SELECT TOP 1 * FROM DosageStyle WHERE Pro_ID=1 AND 剂型=?"),
                                   {QStringLiteral("胶囊")}, dbReadOnly);
    QCOMPARE(check->Fields(QStringLiteral("禁忌")).Value().toString(), QStringLiteral("孕妇禁用"));
    QCOMPARE(check->Fields(QStringLiteral("成份")).Value().toString(), composition);

    // Edit without a current row, Update without Edit.
    auto none = db->OpenRecordset("SELECT TOP 1 * FROM VelmoEName WHERE Pro_ID=?", {999});
    // Pro_ID 999 matches no row, so there is nothing current to edit, save or set.
    QVERIFY_THROWS_EXCEPTION(DbError, none->Edit());
    QVERIFY_THROWS_EXCEPTION(DbError, none->Update());
    QVERIFY_THROWS_EXCEPTION(DbError, none->SetValue(0, 1));
}

void TestEngineRows::readOnlyRecordsetRefusesEdits()
{
    TempDb t(storage());
    auto db = t.open();
    // dbReadOnly makes AddNew fail as well as Edit.
    auto ro = db->OpenRecordset("SELECT TOP 1 * FROM ProductName", {}, dbReadOnly);
    QVERIFY_THROWS_EXCEPTION(DbError, ro->Edit());
    QVERIFY_THROWS_EXCEPTION(DbError, ro->AddNew());
    // A join is not updatable either.
    auto join = db->OpenRecordset("SELECT ProductName.ProductName, CommonNames.CommonName FROM CommonNames"
                                  " INNER JOIN ProductName ON CommonNames.CommName_ID = ProductName.CommName_ID");
    // The join still reads its two selected columns; only editing is refused.
    QCOMPARE(join->FieldCount(), 2);
    QVERIFY_THROWS_EXCEPTION(DbError, join->Edit());
}

void TestEngineRows::quotesAreBoundNotSpliced()
{
    TempDb t(storage());
    auto db = t.open();
    // The value holds single quotes and an OR clause; bound as a parameter, it is stored and
    // matched as plain text.
    const QString tricky = QStringLiteral("O'Brien's 药' OR '1'='1");
    db->Execute("INSERT INTO VelmoEName (Pro_ID, EName) VALUES (?, ?)", {1, tricky});
    QCOMPARE(column(*db, "SELECT EName FROM VelmoEName WHERE Pro_ID=? AND EName=?", {1, tricky}), QStringList{tricky});
    // Here * is the LIKE wildcard, so "O'Brien*" matches the stored value by its prefix.
    QCOMPARE(column(*db, "SELECT EName FROM VelmoEName WHERE EName LIKE ?", {QStringLiteral("O'Brien*")}),
             QStringList{tricky});
    // Execute returns the number of affected rows as a 64-bit value: exactly the one row inserted
    // above.
    QCOMPARE(db->Execute("DELETE * FROM VelmoEName WHERE Pro_ID=? AND EName=?", {1, tricky}), 1LL);
    QCOMPARE(column(*db, "SELECT EName FROM VelmoEName WHERE Pro_ID=1"), QStringList{"Amoxil"});
    // A second statement after the first is refused, not run.
    QVERIFY_THROWS_EXCEPTION(DbError, db->Execute("DELETE * FROM VelmoEName WHERE Pro_ID=1; DELETE * FROM ProductName"));
    // A count still at 3 shows that neither statement of the refused pair ran.
    QCOMPARE(column(*db, "SELECT count(*) FROM ProductName"), QStringList{"3"});
}

void TestEngineRows::transactionsRollBack()
{
    TempDb t(storage());
    auto db = t.open();
    {
        // The guard rolls back on leaving its scope without Commit, which brings the three rows
        // back.
        Transaction tr(*db);
        db->Execute("DELETE * FROM VelmoEName");
        QCOMPARE(column(*db, "SELECT count(*) FROM VelmoEName"), QStringList{"0"});
    } // not committed
    QCOMPARE(column(*db, "SELECT count(*) FROM VelmoEName"), QStringList{"3"});

    // Nested levels: the inner Rollback undoes only the delete-all, and the outer CommitTrans
    // keeps the Pro_ID=1 delete, leaving Fenbid and Ibuprofen.
    db->BeginTrans();
    db->Execute("DELETE * FROM VelmoEName WHERE Pro_ID=1");
    db->BeginTrans();
    db->Execute("DELETE * FROM VelmoEName");
    db->Rollback(); // inner level only
    db->CommitTrans();
    QCOMPARE(column(*db, "SELECT EName FROM VelmoEName ORDER BY EName"), (QStringList{"Fenbid", "Ibuprofen"}));

    {
        Transaction tr(*db);
        db->Execute("DELETE * FROM VelmoEName");
        // Commit inside the scope makes the delete last when tr is destroyed.
        tr.Commit();
    }
    QCOMPARE(column(*db, "SELECT count(*) FROM VelmoEName"), QStringList{"0"});
    // With no transaction open, both CommitTrans and Rollback throw.
    QVERIFY_THROWS_EXCEPTION(DbError, db->CommitTrans());
    QVERIFY_THROWS_EXCEPTION(DbError, db->Rollback());
}

void TestEngineRows::closedConnectionRefusesWork()
{
    TempDb t(storage());
    auto db = t.open();
    // rs is opened before Close; afterwards it too refuses Value and MoveNext with kind Closed.
    auto rs = db->OpenRecordset("SELECT ProductName FROM ProductName", {}, dbReadOnly);
    QVERIFY(db->IsOpen());
    QCOMPARE(db->Name(), t.path());
    db->Close();
    db->Close(); // idempotent
    QVERIFY(!db->IsOpen());
    // Passes only if op throws a DbError of kind Closed whose description contains 关闭; an op that
    // returns normally fails the test.
    const auto expectClosed = [](const std::function<void()> &op) {
        try {
            op();
            QFAIL("no error on a closed connection");
        } catch (const DbError &e) {
            QCOMPARE(e.kind(), ErrorKind::Closed);
            QVERIFY(e.description().contains(QStringLiteral("关闭")));
        }
    };
    expectClosed([&] { db->OpenRecordset("SELECT * FROM ProductName"); });
    expectClosed([&] { db->Execute("DELETE * FROM ProductName"); });
    expectClosed([&] { db->TableDefs(); });
    expectClosed([&] { db->BeginTrans(); });
    expectClosed([&] { rs->Value(0); });
    expectClosed([&] { rs->MoveNext(); });

    // A recordset may outlive its database object.
    auto db2 = t.open();
    auto rs2 = db2->OpenRecordset("SELECT ProductName FROM ProductName", {}, dbReadOnly);
    // Destroying db2 ends its connection, but rs2 can still be called and reports Closed.
    db2.reset();
    expectClosed([&] { rs2->Value(0); });
}

void TestEngineRows::integrityCheckOfASoundFile()
{
    TempDb t(storage());
    auto db = t.open();
    // An empty list from IntegrityCheck means the check found no problem.
    QCOMPARE(db->IntegrityCheck(), QStringList());
    QCOMPARE(db->TableDefs().size(), 9);
    // TableDefs lists only the nine user tables: none carries SQLite's internal sqlite_ prefix.
    for (const QString &name : db->TableDefs())
        QVERIFY(!name.startsWith("sqlite_"));
}

void TestEngineRows::sqlErrorsNameTheCause()
{
    TempDb t(storage());
    auto db = t.open();
    try {
        // An unknown column gives kind Sql, a description opening with a fixed prefix, and the
        // column's name.
        db->OpenRecordset("SELECT NoSuchColumn FROM ProductName", {}, dbReadOnly);
        QFAIL("no error");
    } catch (const DbError &e) {
        QCOMPARE(e.kind(), ErrorKind::Sql);
        QVERIFY2(e.description().startsWith(QStringLiteral("SQL 语句执行失败")), qPrintable(e.description()));
        QVERIFY(e.description().contains("NoSuchColumn"));
    }
    try {
        // Two placeholders but only one bound value: this is also reported as kind Sql.
        db->Execute("UPDATE ProductName SET ProductName=? WHERE Pro_ID=?", {QStringLiteral("少一个参数")});
        QFAIL("no error");
    } catch (const DbError &e) {
        QCOMPARE(e.kind(), ErrorKind::Sql);
    }
    if (t.storage() == Storage::Server)
        return;
    // A write to a file that cannot be written says so, in words a user reads.
    db->Execute("PRAGMA query_only = ON");
    try {
        db->Execute("UPDATE ProductName SET ProductName=? WHERE Pro_ID=?", {QStringLiteral("新名"), 1});
        QFAIL("no error");
    } catch (const DbError &e) {
        QCOMPARE(e.kind(), ErrorKind::Io);
        QVERIFY2(e.description().contains(QStringLiteral("只读")), qPrintable(e.description()));
        QVERIFY2(e.description().contains(QDir::toNativeSeparators(t.path())), qPrintable(e.description()));
    }
}

// Runs the tests without a GUI application; the moc include supplies the meta code for the
// Q_OBJECT class declared in this .cpp.
QTEST_GUILESS_MAIN(TestEngineRows)
#include "test_engine_rows.moc"
