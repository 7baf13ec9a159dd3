// 删除 on every tab: the confirmation, rows removed, list, display, current
// ids; refusals; all-or-nothing product deletion; quoted values.

#include "maintfixture.h"

using namespace velmora;
using namespace velmora::test;

namespace {
// The message-box style of the delete confirmation.
const int kAsk = vbYesNo | vbQuestion;

// Expected confirmation: the question, a CRLF, the selected entry in brackets, then the style.
QString confirmation(const QString &entry)
{
    return QStringLiteral("您确实想删除指定的记录吗?\r\n[%1] / %2").arg(entry).arg(kAsk);
}

// kTabResult edits cboVelTypeList and every other tab edits cboSubject, both seen through
// IListControl.
IListControl &listOf(frmMain &w, int tab)
{
    return tab == kTabResult ? static_cast<IListControl &>(*w.cboVelTypeList)
                             : static_cast<IListControl &>(*w.cboSubject);
}

// Product 2 shares product 1's common name, manufacturer, kinds, agent,
// English name and dosage form: deleting product 1's rows or links must leave
// all of them to product 2.
const char *const kSharedWithProduct2[] = {
    "UPDATE ProductName SET CommName_ID=1, Manu_ID=1 WHERE Pro_ID=2",
    "INSERT INTO VelmoKinds (Pro_ID,MIMSKind_ID) VALUES (2,1)",
    "INSERT INTO VelmoKinds (Pro_ID,MIMSKind_ID) VALUES (2,2)",
    "INSERT INTO VelAgencies (Pro_ID,Agen_ID) VALUES (2,1)",
    "INSERT INTO VelmoEName (Pro_ID,EName) VALUES (2,'Amoxil')",
    "INSERT INTO DosageStyle (Pro_ID,剂型,成份) VALUES (2,'胶囊','x')",
};

// Every row of the nine tables that is not one of product 1's own, sorted.
QString rowsNotOfProduct1()
{
    // A predicate returning true excludes the row. A row is excluded only when its table has a
    // Pro_ID column equal to 1, so tables without Pro_ID are kept whole.
    return TableRows([](const QString &, Recordset &rs) {
        const int pro = rs.FieldIndex(QStringLiteral("Pro_ID"));
        return pro >= 0 && rs.Value(pro).toInt() == 1;
    });
}

// Counts product 1's rows in its five tables as one number: 7 in the fixture's data, as
// productDeletedWhollyOrNotAtAll expects, and 0 once the product is deleted.
const char *kProductRows = "SELECT (SELECT COUNT(*) FROM VelAgencies WHERE Pro_ID=1)"
                           "+(SELECT COUNT(*) FROM VelmoEName WHERE Pro_ID=1)"
                           "+(SELECT COUNT(*) FROM VelmoKinds WHERE Pro_ID=1)"
                           "+(SELECT COUNT(*) FROM DosageStyle WHERE Pro_ID=1)"
                           "+(SELECT COUNT(*) FROM ProductName WHERE Pro_ID=1)";
} // namespace

// Covers what 删除 removes on each tab, when it refuses, and what the list, display and current ids
// show afterwards.
class TestDelete : public QObject {
    Q_OBJECT
private slots:
    void deletes_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("expect");
        // Change in fx.totalRows(): 0 means only a link column was cleared, not a row removed.
        QTest::addColumn<int>("delta"); // rows over all tables
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("display");
        // Expected glProID, glCommNameID and glManuID, in that order.
        QTest::addColumn<QList<int>>("ids");

        // The product's 7 rows go, and product 2 becomes current. Through kSharedWithProduct2 it
        // keeps common name 1 and manufacturer 1, hence the ids 2, 1, 1.
        QTest::newRow("1 中文: the product with all its rows, values stay")
            << 1 << false << "阿莫仙" << kProductRows << "0" << -7 << "芬必得|维生素C片"
            << "txtProName=芬必得;txtCommName=阿莫西林;txtManufacturer=华北制药;lstEName=Amoxil|Fenbid|Ibuprofen"
            << QList<int>{2, 1, 1};
        QTest::newRow("1 英文: one English name")
            << 1 << true << "Amoxil" << "SELECT COUNT(*) FROM VelmoEName WHERE Pro_ID=1" << "0" << -1 << ""
            << "lstEName=;txtProName=阿莫仙" << QList<int>{1, 1, 1};
        // The common-name id of product 1 becomes 0 while its row stays, so delta is 0 and
        // glCommNameID becomes 0.
        QTest::newRow("2: the common-name link only")
            << 2 << false << "阿莫西林" << "SELECT CommName_ID FROM ProductName WHERE Pro_ID=1" << "0" << 0 << ""
            << "txtCommName=;txtProName=阿莫仙" << QList<int>{1, 0, 1};
        // Product 1 has kinds 1 and 2; removing 抗生素 leaves kind 2, while the English row below
        // removes Antibiotics and leaves kind 1.
        QTest::newRow("3: one kind link")
            << 3 << false << "抗生素" << "SELECT MIMSKind_ID FROM VelmoKinds WHERE Pro_ID=1" << "2"
            << -1 << "" << "lstMIMS=" << QList<int>{1, 1, 1};
        QTest::newRow("3 英文: one kind link")
            << 3 << true << "Antibiotics" << "SELECT MIMSKind_ID FROM VelmoKinds WHERE Pro_ID=1" << "1"
            << -1 << "" << "lstMIMS=抗生素" << QList<int>{1, 1, 1};
        QTest::newRow("4: the manufacturer link only")
            << 4 << false << "华北制药" << "SELECT Manu_ID FROM ProductName WHERE Pro_ID=1" << "0" << 0 << ""
            << "txtManufacturer=;txtCommName=阿莫西林" << QList<int>{1, 1, 0};
        QTest::newRow("5: one agent link")
            << 5 << false << "康达医药" << "SELECT COUNT(*) FROM VelAgencies WHERE Pro_ID=1" << "0" << -1 << ""
            << "txtProName=阿莫仙" << QList<int>{1, 1, 1};
        // 胶囊 goes with its sections, and the remaining 片剂 becomes the selected form.
        QTest::newRow("6: one dosage form with its sections")
            << 6 << false << "胶囊" << "SELECT 剂型 FROM DosageStyle WHERE Pro_ID=1" << "片剂" << -1
            << "片剂" << "cboType=片剂" << QList<int>{1, 1, 1};
    }
    // Adds product 2's shared rows before showing the tab, so the snapshot of rows not of product
    // 1 proves that none of those shared rows are deleted.
    void deletes()
    {
        QFETCH(int, tab);
        QFETCH(bool, english);
        QFETCH(QString, entry);
        QFETCH(QString, check);
        QFETCH(QString, expect);
        QFETCH(int, delta);
        QFETCH(QString, list);
        QFETCH(QString, display);
        QFETCH(QList<int>, ids);

        MaintFixture fx;
        for (const char *sql : kSharedWithProduct2)
            Module1::gDB->Execute(QString::fromUtf8(sql));
        fx.show(tab, english);
        IListControl &shown = listOf(*fx.w, tab);
        SelectEntry(shown, entry);
        const qlonglong before = fx.totalRows();
        // Taken after the selection and before the click.
        const QString others = rowsNotOfProduct1();
        fx.msgs.clear();
        fx.w->cmdDel->click();

        QCOMPARE(Shown(fx.msgs), confirmation(entry));
        QCOMPARE(fx.msgs.last().title, kAppTitle);
        QCOMPARE(fx.values(check), expect);
        QCOMPARE(fx.totalRows() - before, qlonglong(delta));
        QCOMPARE(rowsNotOfProduct1(), others);
        QCOMPARE(Joined(shown), list);
        // The first remaining entry is selected; with none left the edit field
        // does not keep the deleted entry's text either.
        QCOMPARE(shown.ListIndex(), list.isEmpty() ? -1 : 0);
        // Section 0 is the first entry, or an empty string when the list is empty.
        QCOMPARE(shown.Text(), list.section(QLatin1Char('|'), 0, 0));
        const QString mismatch = DisplayMismatch(*fx.w, display);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        QCOMPARE(Module1::glProID, ids[0]);
        QCOMPARE(Module1::glCommNameID, ids[1]);
        QCOMPARE(Module1::glManuID, ids[2]);
    }

    // Each row must end with no row removed, the same list and display, and the same current ids.
    void refusals_data()
    {
        QTest::addColumn<int>("pick");
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("typed"); // text typed into the edit field: nothing selected
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("message");

        const QString none = QStringLiteral("对不起!没有可删除的记录! / %1").arg(kInfo);
        // Product 3 has no common name, so tab 2's list is empty.
        QTest::newRow("empty list") << 3 << 2 << false << int(vbYes) << none;
        // Product 3 on tab 6: its dosage-form list is empty even though sections are listed.
        QTest::newRow("tab 6: no dosage form, though sections are listed") << 3 << 6 << false << int(vbYes) << none;
        QTest::newRow("nothing selected")
            << 1 << 1 << true << int(vbYes) << QStringLiteral("对不起!请先指定要删除的记录! / %1").arg(kInfo);
        QTest::newRow("tab 6: a dosage form typed over the selected one")
            << 1 << 6 << true << int(vbYes) << QStringLiteral("对不起!请先指定要删除的记录! / %1").arg(kInfo);
        // The confirmation appears; answering vbNo leaves everything as it was.
        QTest::newRow("answer No") << 1 << 5 << false << int(vbNo) << confirmation(QStringLiteral("康达医药"));
        QTest::newRow("answer No on tab 2") << 1 << 2 << false << int(vbNo) << confirmation(QStringLiteral("阿莫西林"));
        QTest::newRow("answer No on tab 1") << 2 << 1 << false << int(vbNo) << confirmation(QStringLiteral("芬必得"));
    }
    void refusals()
    {
        QFETCH(int, pick);
        QFETCH(int, tab);
        QFETCH(bool, typed);
        QFETCH(int, answer);
        QFETCH(QString, message);

        MaintFixture fx;
        fx.pick(pick);
        fx.show(tab);
        if (typed) // into the list's own edit field
            QTest::keyClicks(tab == kTabResult ? fx.w->cboVelType->lineEdit() : fx.w->cboSubject->edit(), "x");
        const QString listBefore = Joined(listOf(*fx.w, tab));
        const qlonglong before = fx.totalRows();
        const QList<qint32> ids = {Module1::glProID, Module1::glCommNameID, Module1::glManuID};
        // Joins the three name boxes and two lists with '/' so one comparison covers the whole
        // display.
        const auto display = [&] {
            return QStringList{fx.w->txtProName->text(), fx.w->txtCommName->text(), fx.w->txtManufacturer->text(),
                               Joined(*fx.w->lstMIMSList), Joined(*fx.w->cboTypeList)}
                .join(QLatin1Char('/'));
        };
        const QString shows = display();
        fx.msgs.clear();
        // The answer to the confirmation, used only by rows that reach it.
        fx.msgs.answers = {answer};
        fx.w->cmdDel->click();

        QCOMPARE(Shown(fx.msgs), message);
        QCOMPARE(fx.totalRows(), before);
        QCOMPARE(Joined(listOf(*fx.w, tab)), listBefore);
        QCOMPARE(Module1::glProID, pick);
        QCOMPARE((QList<qint32>{Module1::glProID, Module1::glCommNameID, Module1::glManuID}), ids);
        QCOMPARE(display(), shows);
    }

    // A failure part-way through a product's rows leaves every row in place
    // and says why; the list and the display stay as they were.
    void productDeletedWhollyOrNotAtAll()
    {
        MaintFixture fx;
        // Makes deleting from ProductName fail with the text 商品被锁定, so the failure happens inside
        // the product's deletion.
        FailWrites(fx.db, "DELETE", "ProductName", "商品被锁定");
        fx.show(1);
        const qlonglong before = fx.totalRows();
        fx.msgs.clear();
        fx.w->cmdDel->click();

        // The confirmation, then a kFailure message that carries the failure text.
        QCOMPARE(fx.msgs.count(), 2);
        QCOMPARE(fx.msgs.shown[1].style, kFailure);
        QVERIFY2(fx.msgs.shown[1].prompt.contains("商品被锁定"), qPrintable(fx.msgs.shown[1].prompt));
        QCOMPARE(fx.totalRows(), before);
        // All 7 of product 1's rows are back, including those in tables other than ProductName.
        QCOMPARE(fx.value(kProductRows), QStringLiteral("7"));
        QCOMPARE(Joined(*fx.w->cboSubject), QStringLiteral("阿莫仙|芬必得|维生素C片"));
        QCOMPARE(Module1::glProID, 1);
        QCOMPARE(fx.w->txtProName->text(), QStringLiteral("阿莫仙"));
    }

    // Quotes and SQL-looking text delete exactly their own row.
    void quotedValues_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("insert");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");

        QTest::newRow("English name") << 1 << true << "INSERT INTO VelmoEName (Pro_ID,EName) VALUES (?,?)"
                                      << "x' OR '1'='1" << "VelmoEName" << "EName";
        QTest::newRow("dosage form") << 6 << false << "INSERT INTO DosageStyle (Pro_ID,剂型) VALUES (?,?)"
                                     << "Children's syrup" << "DosageStyle" << "剂型";
    }
    void quotedValues()
    {
        QFETCH(int, tab);
        QFETCH(bool, english);
        QFETCH(QString, insert);
        QFETCH(QString, value);
        QFETCH(QString, table);
        QFETCH(QString, column);

        MaintFixture fx;
        // The values are bound as parameters, so their quotes are stored as typed.
        Module1::gDB->Execute(insert, {1, value});
        Module1::gDB->Execute(insert, {2, value}); // another product's row of the same text stays
        const QString rows = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Pro_ID=?").arg(table);
        const QString same = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Pro_ID=? AND %2=?").arg(table, column);
        // Product 1's row count before the delete.
        const qlonglong product1 = fx.count(rows, {1});
        fx.show(tab, english);
        SelectEntry(listOf(*fx.w, tab), value);
        fx.msgs.clear();
        fx.w->cmdDel->click();

        QCOMPARE(Shown(fx.msgs), confirmation(value));
        QCOMPARE(fx.count(same, {1, value}), 0);
        QCOMPARE(fx.count(rows, {1}), product1 - 1);
        // Product 2's row with the same text must survive.
        QCOMPARE(fx.count(same, {2, value}), 1);
    }

    // Every entry that stood for the deleted rows leaves the list, and the edit
    // boxes do not keep the texts of a deleted agent or dosage form.
    void listAndBoxesFollow_data()
    {
        QTest::addColumn<int>("pick");
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("insert"); // a second row of the same value, for product pick
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("check");  // rows left, must be 0
        QTest::addColumn<QString>("boxes");  // the edit boxes afterwards

        // All five agent boxes empty.
        const QString noAgent = "txtAgecy(0)=;txtAgecy(1)=;txtAgecy(2)=;txtAgecy(3)=;txtAgecy(4)=";
        QTest::newRow("5: the last agent, its contacts leave the boxes")
            << 1 << 5 << false << "" << "康达医药" << "SELECT COUNT(*) FROM VelAgencies WHERE Pro_ID=1" << noAgent;
        // The agent linked twice appears twice in the list; one delete removes both links.
        QTest::newRow("5: an agent linked twice")
            << 1 << 5 << false << "INSERT INTO VelAgencies (Pro_ID,Agen_ID) VALUES (1,1)" << "康达医药"
            << "SELECT COUNT(*) FROM VelAgencies WHERE Pro_ID=1" << noAgent;
        QTest::newRow("6: the last dosage form, its section leaves the box")
            << 2 << 6 << false << "" << "缓释胶囊" << "SELECT COUNT(*) FROM DosageStyle WHERE Pro_ID=2"
            << "txtComment=";
        QTest::newRow("6: a dosage form stored twice")
            << 2 << 6 << false << "INSERT INTO DosageStyle (Pro_ID,剂型,成份) VALUES (2,'缓释胶囊','x')" << "缓释胶囊"
            << "SELECT COUNT(*) FROM DosageStyle WHERE Pro_ID=2" << "txtComment=";
        QTest::newRow("1 英文: an English name stored twice")
            << 1 << 1 << true << "INSERT INTO VelmoEName (Pro_ID,EName) VALUES (1,'Amoxil')" << "Amoxil"
            << "SELECT COUNT(*) FROM VelmoEName WHERE Pro_ID=1" << "lstEName=";
        QTest::newRow("3: a kind linked twice")
            << 1 << 3 << false << "INSERT INTO VelmoKinds (Pro_ID,MIMSKind_ID) VALUES (1,1)" << "抗生素"
            << "SELECT COUNT(*) FROM VelmoKinds WHERE Pro_ID=1 AND MIMSKind_ID=1" << "lstMIMS=";
    }
    void listAndBoxesFollow()
    {
        QFETCH(int, pick);
        QFETCH(int, tab);
        QFETCH(bool, english);
        QFETCH(QString, insert);
        QFETCH(QString, entry);
        QFETCH(QString, check);
        QFETCH(QString, boxes);

        MaintFixture fx;
        if (!insert.isEmpty())
            Module1::gDB->Execute(insert);
        fx.pick(pick);
        fx.show(tab, english);
        IListControl &shown = listOf(*fx.w, tab);
        // Precondition: the entry is listed once, or twice when a duplicate row was inserted.
        QCOMPARE(Entries(shown).count(entry), insert.isEmpty() ? 1 : 2);
        SelectEntry(shown, entry);
        // The boxes differ from the expected empty state before the delete, so the check after it
        // means something.
        QVERIFY(!DisplayMismatch(*fx.w, boxes).isEmpty()); // the boxes show the entry's texts before
        fx.msgs.clear();
        fx.w->cmdDel->click();

        QCOMPARE(Shown(fx.msgs), confirmation(entry));
        QCOMPARE(fx.count(check), 0);
        // Every entry for the deleted rows is gone, and the list has no selection.
        QCOMPARE(Joined(shown), QString());
        QCOMPARE(shown.ListIndex(), -1);
        const QString mismatch = DisplayMismatch(*fx.w, boxes);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        QCOMPARE(Module1::glProID, pick);
    }

    // Deleting the only product leaves no current product and an empty display.
    void lastProduct()
    {
        // The counts below need the fixture to start with no product rows: after adding one and
        // deleting it, ProductName holds 0.
        MaintFixture fx(false);
        // Answers the add dialog; the new product becomes current with a nonzero id.
        fx.input.answers = {InputAnswer{"唯一药品", 0}};
        fx.w->cmdAdd->click();
        QVERIFY(Module1::glProID != 0);
        fx.w->cmdDel->click();

        QCOMPARE(Shown(fx.msgs), confirmation(QStringLiteral("唯一药品")));
        QCOMPARE(fx.count("SELECT COUNT(*) FROM ProductName"), 0);
        QCOMPARE(fx.w->cboSubject->ListCount(), 0);
        QCOMPARE(fx.w->cboSubject->Text(), QString()); // the deleted name does not stay in the edit field
        QCOMPARE(Module1::glProID, 0);
        QCOMPARE(fx.w->txtProName->text(), QString());
    }
};

// Generates the main() that runs every private slot of TestDelete in order.
QTEST_MAIN(TestDelete)
#include "test_delete.moc"
