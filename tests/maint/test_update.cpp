// 修改 / 保存 on every tab and language: rows changed, list, display, current
// ids, messages, the kind link of the selected entry, stored values picked in
// another letter case, quotes, long texts, failures undone, the real dialog.

#include "maintfixture.h"

#include <QRegularExpression>

using namespace velmora;
using namespace velmora::test;

namespace {
// The product's kind links as "id:language" in id order.
const char *kKindLinks =
    "SELECT VelmoKinds.MIMSKind_ID || ':' || LanguageE FROM VelmoKinds"
    " INNER JOIN KindsTable ON VelmoKinds.MIMSKind_ID=KindsTable.MIMSKind_ID WHERE Pro_ID=1"
    " ORDER BY VelmoKinds.MIMSKind_ID";
} // namespace

// Each slot named with a _data companion runs once per row that the companion adds, and every case
// builds its own MaintFixture before acting, so a row's database changes stay with that row. The
// cases all go through cmdSave and then compare messages, stored rows, the subject list, the
// display and the current ids.
class TestUpdate : public QObject {
    Q_OBJECT
private slots:
    // Tabs 1 to 4: the value is changed through the dialog.
    void changes_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("entry");  // selected before the click
        QTest::addColumn<QString>("answer");
        // Id returned with the answer: a nonzero id stands for a stored value picked in the
        // dialog, and changes() then expects the list entry to carry it. Zero stands for typed
        // text, whose id is taken as the newest row of the tab's value table.
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("key");
        // A query whose rows fx.values joins with commas (as the expected strings show); it is
        // compared with expect after the save.
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("expect"); // the check's value afterwards
        QTest::addColumn<int>("delta");      // rows added over all tables
        // The subject list's entries afterwards, joined with '|'.
        QTest::addColumn<QString>("list");
        // Passed to DisplayMismatch as "control=text"; an empty mismatch means the display agrees.
        QTest::addColumn<QString>("display");
        QTest::addColumn<QList<int>>("ids"); // glProID, glCommNameID, glManuID; -1: the new row's id

        // Renaming updates the product's own row, so delta is 0 and the new name keeps the first
        // place in the Pro_ID order.
        QTest::newRow("1 中文: product renamed in place")
            << 1 << false << "阿莫仙" << "阿莫仙胶囊" << 0 << "ProName"
            << "SELECT ProductName FROM ProductName ORDER BY Pro_ID" << "阿莫仙胶囊,芬必得,维生素C片" << 0
            << "阿莫仙胶囊|芬必得|维生素C片" << "txtProName=阿莫仙胶囊" << QList<int>{1, 1, 1};
        QTest::newRow("1 英文: English name renamed")
            << 1 << true << "Amoxil" << "Amoxil 500" << 0 << "EName"
            << "SELECT EName FROM VelmoEName WHERE Pro_ID=1" << "Amoxil 500" << 0 << "Amoxil 500"
            << "lstEName=Amoxil 500" << QList<int>{1, 1, 1};
        // A typed common name adds one CommonNames row; ids[1] of -1 makes changes() expect
        // glCommNameID to be that newest row's id.
        QTest::newRow("2: new common name")
            << 2 << false << "阿莫西林" << "阿莫西林钠" << 0 << "CommName"
            << "SELECT CommonName FROM ProductName INNER JOIN CommonNames"
               " ON ProductName.CommName_ID=CommonNames.CommName_ID WHERE Pro_ID=1"
            << "阿莫西林钠" << 1 << "阿莫西林钠" << "txtCommName=阿莫西林钠" << QList<int>{1, -1, 1};
        // Picking stored common name 2 only re-points the product: the check reads CommName_ID 2
        // and no row is added.
        QTest::newRow("2: stored common name, no new row")
            << 2 << false << "阿莫西林" << "布洛芬" << 2 << "CommName"
            << "SELECT CommName_ID FROM ProductName WHERE Pro_ID=1" << "2" << 0 << "布洛芬" << "txtCommName=布洛芬"
            << QList<int>{1, 2, 1};
        // The product starts with links "1:0,2:1" (kind 1 Chinese, kind 2 English). Re-pointing
        // the selected Chinese link from kind 1 to stored kind 3 gives "2:1,3:0".
        QTest::newRow("3 中文: to a stored kind")
            << 3 << false << "抗生素" << "解热镇痛药" << 3 << "MIMS_C" << kKindLinks << "2:1,3:0" << 0
            << "解热镇痛药" << "lstMIMS=解热镇痛药" << QList<int>{1, 1, 1};
        // The typed kind is added as kind 4 with LanguageE 0 because the Chinese list was shown,
        // so the links read "2:1,4:0" and delta is 1.
        QTest::newRow("3 中文: new kind stored as Chinese")
            << 3 << false << "抗生素" << "抗菌药" << 0 << "MIMS_C" << kKindLinks << "2:1,4:0" << 1 << "抗菌药"
            << "lstMIMS=抗菌药" << QList<int>{1, 1, 1};
        // The product's first link is the Chinese one: only the selected English link may change.
        QTest::newRow("3 英文: new kind re-points the selected link only")
            << 3 << true << "Antibiotics" << "Penicillins" << 0 << "MIMS_E" << kKindLinks << "1:0,4:1" << 1
            << "Penicillins" << "lstMIMS=抗生素" << QList<int>{1, 1, 1};
        // ids[2] of -1: glManuID must become the id of the manufacturer row this save added.
        QTest::newRow("4: new manufacturer")
            << 4 << false << "华北制药" << "拜耳" << 0 << "Manufacturer"
            << "SELECT Manufacturer FROM ProductName INNER JOIN Manufacturer"
               " ON ProductName.Manu_ID=Manufacturer.Manu_ID WHERE Pro_ID=1"
            << "拜耳" << 1 << "拜耳" << "txtManufacturer=拜耳" << QList<int>{1, 1, -1};
    }
    // Selects the row's entry, queues one answer, clicks 修改 and checks every effect of the single
    // dialog round.
    void changes()
    {
        QFETCH(int, tab);
        QFETCH(bool, english);
        QFETCH(QString, entry);
        QFETCH(QString, answer);
        QFETCH(int, id);
        QFETCH(QString, key);
        QFETCH(QString, check);
        QFETCH(QString, expect);
        QFETCH(int, delta);
        QFETCH(QString, list);
        QFETCH(QString, display);
        QFETCH(QList<int>, ids);

        MaintFixture fx;
        fx.show(tab, english);
        SelectEntry(*fx.w->cboSubject, entry);
        // Counted after selecting and before the click, so the difference counts only rows the
        // save added.
        const qlonglong before = fx.totalRows();
        fx.input.answers = {InputAnswer{answer, id}};
        fx.w->cmdSave->click();

        QCOMPARE(Shown(fx.msgs), QString());
        // Exactly one prompt, asked about the selected entry and in change mode (bCreate false).
        QCOMPARE(fx.input.asked.size(), 1);
        QCOMPARE(SubjectKey(fx.input.asked[0].subject), key);
        QCOMPARE(fx.input.asked[0].sResult, entry);
        QVERIFY(!fx.input.asked[0].bCreate);
        QCOMPARE(fx.values(check), expect);
        QCOMPARE(fx.totalRows() - before, qlonglong(delta));
        QCOMPARE(Joined(*fx.w->cboSubject), list);
        // The edit field shows the answer, not the old entry text.
        QCOMPARE(fx.w->cboSubject->Text(), answer);
        const QString mismatch = DisplayMismatch(*fx.w, display);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        if (tab > 1) // the entry carries the id of the value it now stands for
            QCOMPARE(fx.w->cboSubject->ItemData(fx.w->cboSubject->ListIndex()),
                     id         ? id
                     : tab == 2 ? fx.newest("CommName_ID", "CommonNames")
                     : tab == 3 ? fx.newest("MIMSKind_ID", "KindsTable")
                                : fx.newest("Manu_ID", "Manufacturer"));
        QCOMPARE(Module1::glProID, ids[0]);
        // A -1 in ids stands for the id of the newest row, resolved only after the save.
        QCOMPARE(Module1::glCommNameID, ids[1] < 0 ? fx.newest("CommName_ID", "CommonNames") : ids[1]);
        QCOMPARE(Module1::glManuID, ids[2] < 0 ? fx.newest("Manu_ID", "Manufacturer") : ids[2]);
    }

    // Messages, refusals and the cases where nothing happens.
    void messages_data()
    {
        QTest::addColumn<bool>("empty");   // on an empty database: no current product
        QTest::addColumn<int>("pick");     // product to make current first (0: keep)
        QTest::addColumn<QString>("behind"); // a change made behind the window's back
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("message"); // "text / style", empty for none
        QTest::addColumn<int>("delta");
        QTest::addColumn<QString>("list");    // cboSubject afterwards; "=" unchanged

        // Tabs 2 to 4 give this text before the dialog opens; tab 1 asks first and answers with
        // texts of its own.
        const QString noProduct = QStringLiteral("对不起!您必须先指定商品名! / %1").arg(kInfo);
        // One row per tab, all on the empty database, with asked false because the refusal comes
        // before the dialog.
        for (int tab = 2; tab <= 4; ++tab)
            QTest::addRow("tab %d without a product: before the dialog", tab)
                << true << 0 << "" << tab << false << "X" << false << noProduct << 0 << "=";
        // Tab 1 opens the dialog even without a product and refuses only afterwards; the English
        // and Chinese lists use different texts.
        QTest::newRow("1 英文 without a product: after the dialog")
            << true << 0 << "" << 1 << true << "X" << true
            << QStringLiteral("对不起!您必须先指定药品的商品名! / %1").arg(kInfo) << 0 << "=";
        QTest::newRow("1 中文 without a product: after the dialog")
            << true << 0 << "" << 1 << false << "X" << true << QStringLiteral("对不起!找不到该药品信息! / %1").arg(kInfo)
            << 0 << "=";
        // An empty answer is the cancelled case: no message, no row, list unchanged.
        QTest::newRow("cancelled") << false << 0 << "" << 2 << false << "" << true << "" << 0 << "=";
        // Answering with the entry's own text is no change and shows nothing.
        QTest::newRow("unchanged text: silent") << false << 0 << "" << 1 << false << "阿莫仙" << true << "" << 0 << "=";
        QTest::newRow("another entry's text")
            << false << 0 << "" << 1 << false << "芬必得" << true
            << QStringLiteral("对不起!您输入的信息已经存在! / %1").arg(kInfo) << 0 << "=";
        // A row gone meanwhile: nothing is stored, the message says so and
        // the list shows what is stored now.
        QTest::newRow("English name gone: no icon")
            << false << 0 << "DELETE FROM VelmoEName WHERE Pro_ID=1" << 1 << true << "Amoxil 500" << true
            << QStringLiteral("对不起!数据库中找不到指定的英文名! / %1").arg(vbOKOnly) << 0 << "";
        // With the product row deleted behind the window, the save shows a message, stores
        // nothing, and the list it then shows is empty.
        QTest::newRow("2: product row gone: nothing stored")
            << false << 0 << "DELETE FROM ProductName WHERE Pro_ID=1" << 2 << false << "阿莫西林钠" << true
            << QStringLiteral("对不起!指定商品名信息丢失! / %1").arg(kInfo) << 0 << "";
        QTest::newRow("4: product row gone: nothing stored")
            << false << 0 << "DELETE FROM ProductName WHERE Pro_ID=1" << 4 << false << "拜耳" << true
            << QStringLiteral("对不起!数据库中找不到指定商品名! / %1").arg(kInfo) << 0 << "";
        // Kind link 1 is removed behind the window, so re-pointing it finds nothing and says so.
        QTest::newRow("3: kind link gone: nothing stored, and said")
            << false << 0 << "DELETE FROM VelmoKinds WHERE Pro_ID=1 AND MIMSKind_ID=1" << 3 << false << "抗菌药"
            << true << QStringLiteral("对不起!数据库中找不到该商品的这个MIMS分类! / %1").arg(kInfo) << 0 << "";
        // Product 3 is made current first; the refusal to save without a dosage form comes before
        // any dialog.
        QTest::newRow("6: no dosage form")
            << false << 3 << "" << 6 << false << "" << false << QStringLiteral("对不起!请先添加剂型! / %1").arg(kInfo)
            << 0 << "=";
        // Tab 5 with product 3 current: no dialog, no message, no change.
        QTest::newRow("5: no agent: nothing at all") << false << 3 << "" << 5 << false << "" << false << "" << 0 << "=";
    }
    void messages()
    {
        QFETCH(bool, empty);
        QFETCH(int, pick);
        QFETCH(QString, behind);
        QFETCH(int, tab);
        QFETCH(bool, english);
        QFETCH(QString, answer);
        QFETCH(bool, asked);
        QFETCH(QString, message);
        QFETCH(int, delta);
        QFETCH(QString, list);

        // The empty rows pass false, giving the cases where no product is current.
        MaintFixture fx(!empty);
        if (pick)
            fx.pick(pick);
        fx.show(tab, english);
        // Run straight on the database after the tab is shown, so the window still lists what was
        // there before.
        if (!behind.isEmpty())
            Module1::gDB->Execute(behind);
        // Taken after the change behind the window's back, so "=" means the save left the list as
        // the window last showed it.
        const QString listBefore = Joined(*fx.w->cboSubject);
        const qlonglong before = fx.totalRows();
        // Cleared so that only messages from the save itself are compared.
        fx.msgs.clear();
        fx.input.answers = {InputAnswer{answer, 0}};
        fx.w->cmdSave->click();

        QCOMPARE(fx.input.asked.size(), asked ? 1 : 0);
        QCOMPARE(Shown(fx.msgs), message);
        // Every box shown carries the application's title, whatever its text.
        for (const ShownMessage &m : fx.msgs.shown)
            QCOMPARE(m.title, QStringLiteral("Qorvin药品信息管理"));
        QCOMPARE(fx.totalRows() - before, qlonglong(delta));
        // "=" stands for the list as it was before the click; any other value is the exact list
        // expected.
        QCOMPARE(Joined(*fx.w->cboSubject), list == QLatin1String("=") ? listBefore : list);
    }

    // Values on the edges: a stored value picked in another letter case is
    // that value (the product's own ends silently, another entry's is
    // refused), a kind's namesake in the other language keeps its display
    // entry, and quotes and wildcards are plain characters.
    void edgeValues_data()
    {
        QTest::addColumn<QStringList>("setup"); // run before the tab is shown
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("answer");
        // The id returned with the answer: the stored value the answer was picked as.
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("expect");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("display");

        const QString productCommonName =
            "SELECT CommonName FROM ProductName INNER JOIN CommonNames"
            " ON ProductName.CommName_ID=CommonNames.CommName_ID WHERE Pro_ID=1";
        const QString productManufacturer =
            "SELECT Manufacturer FROM ProductName INNER JOIN Manufacturer"
            " ON ProductName.Manu_ID=Manufacturer.Manu_ID WHERE Pro_ID=1";
        const QString englishNames =
            "SELECT EName FROM VelmoEName WHERE Pro_ID=1 ORDER BY EName";
        // The picked id 1 is the product's own common name, so the upper-case answer changes
        // nothing, adds no row and shows no message; the stored text keeps its case.
        QTest::newRow("2: own common name in another case: unchanged")
            << QStringList{"UPDATE CommonNames SET CommonName='Amoxicillin' WHERE CommName_ID=1"} << 2 << false
            << "Amoxicillin" << "AMOXICILLIN" << 1 << "" << productCommonName << "Amoxicillin" << "Amoxicillin"
            << "txtCommName=Amoxicillin";
        QTest::newRow("4: own manufacturer in another case: unchanged")
            << QStringList{"UPDATE Manufacturer SET Manufacturer='NCPC' WHERE Manu_ID=1"} << 4 << false << "NCPC"
            << "ncpc" << 1 << "" << productManufacturer << "NCPC" << "NCPC" << "txtManufacturer=NCPC";
        // Kind 2 is the product's own English kind, so the links stay "1:0,2:1".
        QTest::newRow("3 英文: own kind in another case: unchanged")
            << QStringList() << 3 << true << "Antibiotics" << "ANTIBIOTICS" << 2 << "" << kKindLinks << "1:0,2:1"
            << "Antibiotics" << "lstMIMS=抗生素";
        // Setup renames kind 3 to Beta and links the product to it; picking it as BETA for the
        // Chinese entry is refused, leaving the three links as they were.
        QTest::newRow("3 中文: another linked kind in another case: refused, no second link")
            << QStringList{"UPDATE KindsTable SET VelmoKinds='Beta' WHERE MIMSKind_ID=3",
                           "INSERT INTO VelmoKinds (Pro_ID,MIMSKind_ID) VALUES (1,3)"}
            << 3 << false << "抗生素" << "BETA" << 3 << QStringLiteral("对不起!您输入的信息已经存在! / %1").arg(kInfo)
            << kKindLinks << "1:0,2:1,3:0" << "抗生素|Beta" << "lstMIMS=抗生素|Beta";
        // Kind 1 now shares the English name, yet the display keeps showing it after the English
        // link moves from kind 2 to kind 4.
        QTest::newRow("3 英文: the Chinese namesake shown in the display stays")
            << QStringList{"UPDATE KindsTable SET VelmoKinds='Antibiotics' WHERE MIMSKind_ID=1",
                           "INSERT INTO KindsTable (MIMSKind_ID,VelmoKinds,LanguageE) VALUES (4,'Penicillins',1)"}
            << 3 << true << "Antibiotics" << "Penicillins" << 4 << "" << kKindLinks << "1:0,4:1" << "Penicillins"
            << "lstMIMS=Antibiotics";
        // The old name holds %, _ and *, yet only that row is renamed and Amoxil is left as it
        // was.
        QTest::newRow("1 英文: an old name with wildcards changes only its own row")
            << QStringList{"INSERT INTO VelmoEName (Pro_ID,EName) VALUES (1,'Amox%_*')"} << 1 << true << "Amox%_*"
            << "Amox 250" << 0 << "" << englishNames << "Amox 250,Amoxil" << "Amox 250|Amoxil"
            << "lstEName=Amox 250|Amoxil";
        // Unlike tabs 2 to 4, the English name typed in another case (id 0) is stored as the new
        // name.
        QTest::newRow("1 英文: own name in another case is renamed")
            << QStringList() << 1 << true << "Amoxil" << "AMOXIL" << 0 << "" << englishNames << "AMOXIL" << "AMOXIL"
            << "lstEName=AMOXIL";
        // Product 2's name Fenbid picked as FENBID still becomes a new name for product 1, so both
        // spellings are stored.
        QTest::newRow("1 中文: another product's name in another case is a new name")
            << QStringList{"UPDATE ProductName SET ProductName='Fenbid' WHERE Pro_ID=2"} << 1 << false << "阿莫仙"
            << "FENBID" << 2 << "" << "SELECT ProductName FROM ProductName ORDER BY Pro_ID"
            << "FENBID,Fenbid,维生素C片" << "Fenbid|FENBID|维生素C片" << "txtProName=FENBID";
        // The text is stored and shown exactly as typed, quotes and pattern characters included.
        QTest::newRow("1 中文: quotes and wildcards stored as typed")
            << QStringList() << 1 << false << "阿莫仙" << "阿莫仙' OR '1'='1 %_*?[a]" << 0 << ""
            << "SELECT ProductName FROM ProductName WHERE Pro_ID=1" << "阿莫仙' OR '1'='1 %_*?[a]"
            << "阿莫仙' OR '1'='1 %_*?[a]|芬必得|维生素C片" << "txtProName=阿莫仙' OR '1'='1 %_*?[a]";
    }
    void edgeValues()
    {
        QFETCH(QStringList, setup);
        QFETCH(int, tab);
        QFETCH(bool, english);
        QFETCH(QString, entry);
        QFETCH(QString, answer);
        QFETCH(int, id);
        QFETCH(QString, message);
        QFETCH(QString, check);
        QFETCH(QString, expect);
        QFETCH(QString, list);
        QFETCH(QString, display);

        MaintFixture fx;
        // Applied before LoadProductInfo so the window reads the changed rows.
        for (const QString &sql : setup)
            Module1::gDB->Execute(sql);
        fx.w->LoadProductInfo();
        fx.show(tab, english);
        SelectEntry(*fx.w->cboSubject, entry);
        const qlonglong before = fx.totalRows();
        fx.msgs.clear();
        fx.input.answers = {InputAnswer{answer, id}};
        fx.w->cmdSave->click();

        QCOMPARE(Shown(fx.msgs), message);
        QCOMPARE(fx.values(check), expect);
        // No case in this table adds a row, the refused one included.
        QCOMPARE(fx.totalRows(), before);
        QCOMPARE(Joined(*fx.w->cboSubject), list);
        const QString mismatch = DisplayMismatch(*fx.w, display);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        // None of these saves changes the current product, common name or manufacturer id.
        QCOMPARE((QList<qint32>{Module1::glProID, Module1::glCommNameID, Module1::glManuID}), (QList<qint32>{1, 1, 1}));
    }

    // A write that fails part-way is undone whole: no new value row is left
    // behind, the lists, the display and the current ids stay as they were.
    void failureLeavesNothing_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("locked"); // table whose updates fail
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("expect");
        QTest::addColumn<QString>("display");

        // The product rename itself is the UPDATE that fails.
        QTest::newRow("1 中文: rename") << 1 << "ProductName" << "阿莫仙胶囊"
                                        << "SELECT ProductName FROM ProductName WHERE Pro_ID=1" << "阿莫仙"
                                        << "txtProName=阿莫仙";
        // Only the ProductName update fails, so totalRows staying equal shows the new CommonNames
        // row was undone too.
        QTest::newRow("2: new common name") << 2 << "ProductName" << "阿莫西林钠"
                                            << "SELECT CommName_ID FROM ProductName WHERE Pro_ID=1" << "1"
                                            << "txtCommName=阿莫西林";
        // The re-pointed kind link is the failing update; the links stay "1:0,2:1".
        QTest::newRow("3: new kind") << 3 << "VelmoKinds" << "抗菌药" << kKindLinks << "1:0,2:1" << "lstMIMS=抗生素";
        QTest::newRow("4: new manufacturer") << 4 << "ProductName" << "拜耳"
                                             << "SELECT Manu_ID FROM ProductName WHERE Pro_ID=1" << "1"
                                             << "txtManufacturer=华北制药";
    }
    void failureLeavesNothing()
    {
        QFETCH(int, tab);
        QFETCH(QString, locked);
        QFETCH(QString, answer);
        QFETCH(QString, check);
        QFETCH(QString, expect);
        QFETCH(QString, display);

        MaintFixture fx;
        // Makes UPDATE statements on the named table fail with the text 记录被锁定, which the one
        // message shown must contain.
        FailWrites(fx.db, "UPDATE", locked, "记录被锁定");
        fx.show(tab);
        const QString listBefore = Joined(*fx.w->cboSubject);
        const qlonglong before = fx.totalRows();
        fx.msgs.clear();
        fx.input.answers = {InputAnswer{answer, 0}};
        fx.w->cmdSave->click();

        // A single message in failure style, with no further box after it.
        QCOMPARE(fx.msgs.count(), 1);
        QCOMPARE(fx.msgs.last().style, kFailure);
        QVERIFY2(fx.msgs.last().prompt.contains("记录被锁定"), qPrintable(fx.msgs.last().prompt));
        // Equal row counts show that the whole write was rolled back.
        QCOMPARE(fx.totalRows(), before);
        QCOMPARE(fx.values(check), expect);
        QCOMPARE(Joined(*fx.w->cboSubject), listBefore);
        const QString mismatch = DisplayMismatch(*fx.w, display);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        QCOMPARE((QList<qint32>{Module1::glProID, Module1::glCommNameID, Module1::glManuID}), (QList<qint32>{1, 1, 1}));
    }

    // The list shows the product's value afterwards also when no entry was
    // selected: none stored yet, or text typed over the entry.
    void listFollowsWithoutSelection_data()
    {
        QTest::addColumn<int>("pick");
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("typed"); // text typed into the edit field first
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("display");

        const QString manufacturer = QStringLiteral(
            "SELECT Manufacturer FROM ProductName INNER JOIN Manufacturer ON ProductName.Manu_ID=Manufacturer.Manu_ID"
            " WHERE Pro_ID=%1");
        // Product 3 has no manufacturer, so nothing in the list is selected when 修改 is clicked.
        QTest::newRow("4: product without a manufacturer")
            << 3 << 4 << false << "拜耳" << manufacturer.arg(3) << "拜耳" << "txtManufacturer=拜耳";
        // Typing a character clears the selection while the product keeps its manufacturer.
        QTest::newRow("4: text typed over the manufacturer")
            << 1 << 4 << true << "拜耳" << manufacturer.arg(1) << "拜耳" << "txtManufacturer=拜耳";
        QTest::newRow("2: text typed over the common name")
            << 1 << 2 << true << "阿莫西林钠"
            << "SELECT CommonName FROM ProductName INNER JOIN CommonNames"
               " ON ProductName.CommName_ID=CommonNames.CommName_ID WHERE Pro_ID=1"
            << "阿莫西林钠" << "txtCommName=阿莫西林钠";
        QTest::newRow("1 中文: text typed over the product list")
            << 1 << 1 << true << "阿莫仙胶囊" << "SELECT ProductName FROM ProductName WHERE Pro_ID=1"
            << "阿莫仙胶囊|芬必得|维生素C片" << "txtProName=阿莫仙胶囊";
    }
    void listFollowsWithoutSelection()
    {
        QFETCH(int, pick);
        QFETCH(int, tab);
        QFETCH(bool, typed);
        QFETCH(QString, answer);
        QFETCH(QString, check);
        QFETCH(QString, list);
        QFETCH(QString, display);

        MaintFixture fx;
        fx.pick(pick);
        fx.show(tab);
        if (typed)
            QTest::keyClicks(fx.w->cboSubject->edit(), "x");
        // A precondition of every row: nothing in the list is selected.
        QCOMPARE(fx.w->cboSubject->ListIndex(), -1);
        fx.msgs.clear();
        fx.input.answers = {InputAnswer{answer, 0}};
        fx.w->cmdSave->click();

        QCOMPARE(Shown(fx.msgs), QString());
        QCOMPARE(fx.value(check), answer);
        QCOMPARE(Joined(*fx.w->cboSubject), list);
        // After the save the list holds the answer and it is the selected entry.
        QCOMPARE(fx.w->cboSubject->List(fx.w->cboSubject->ListIndex()), answer);
        QCOMPARE(fx.w->cboSubject->Text(), answer);
        // On tab 1 the entry carries the product's id; on tabs 2 and 4 the list holds just the one
        // entry, which carries the current value id.
        if (tab == 1)
            QCOMPARE(fx.w->cboSubject->ItemData(fx.w->cboSubject->ListIndex()), pick);
        else
            QCOMPARE(fx.w->cboSubject->ItemData(0), tab == 2 ? Module1::glCommNameID : Module1::glManuID);
        QCOMPARE(Module1::glProID, pick);
        const QString mismatch = DisplayMismatch(*fx.w, display);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }

    // Tab 5: the agent's contact fields, trimmed, on the company itself; the
    // display's contact block of that agent shows them at once.
    void savesAgentContacts()
    {
        MaintFixture fx;
        // Puts the agent page in the display first, so the check at the end can read its contact
        // block.
        fx.w->SelectDetailPage(kPageAgency);
        QCOMPARE(fx.w->cboDetailList->Text(), QStringLiteral("康达医药"));
        fx.show(5);
        // Five contact fields with outer spaces, an inner space and an empty third field; each is
        // stored trimmed and the inner space is kept.
        const QString typed[5] = {" 李四 ", "上海 市", "", " 021-1 ", "138"};
        for (int i = 0; i < 5; ++i)
            fx.w->txtAgecy[i]->setText(typed[i]);
        fx.w->cmdSave->click();
        QCOMPARE(Shown(fx.msgs), QString());
        // Tab 5 saves straight from the fields, without the input dialog.
        QCOMPARE(fx.input.asked.size(), 0);
        QCOMPARE(fx.value("SELECT 业务代理||'|'||地址||'|'||电话||'|'||传呼||'|'||手机 FROM AgentCompany WHERE Agen_ID=1"),
                 QStringLiteral("李四|上海 市||021-1|138"));
        // Split on any line ending, so the comparison holds whichever line breaks the display
        // uses.
        QCOMPARE(fx.w->txtDetail->toPlainText().split(QRegularExpression("\r?\n|\r")),
                 (QStringList{"业务代理:李四", "地址:上海 市", "电话:", "传呼:021-1", "手机:138"}));
    }

    // Tab 6: the selected section of the selected form, trimmed, whatever its
    // length and characters; a quote in the form's name is no problem. The
    // display's section text of that form shows it at once.
    void savesSection_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain form") << "片剂" << "  成人一次1片。\n儿童减半。  ";
        // Only the form's name carries the quote; the section text matches the plain row.
        QTest::newRow("form with a quote") << "Children's syrup" << "  成人一次1片。\n儿童减半。  ";
        QTest::newRow("quotes and wildcards") << "片剂" << "\t50%_折扣 'x' * ? [a] \"b\" --; \n";
        // A leading space followed by 20000 copies of a line that holds quotes and wildcards; only
        // the ends are trimmed.
        QTest::newRow("very long text") << "胶囊" << QString(" ") + QStringLiteral("每次0.5g,一日3次;'%_*?\n").repeated(20000);
    }
    void savesSection()
    {
        QFETCH(QString, form);
        QFETCH(QString, text);
        MaintFixture fx;
        // A second dosage form for product 1, whose name holds a quote.
        Module1::gDB->Execute("INSERT INTO DosageStyle (Pro_ID,剂型) VALUES (1,?)", {"Children's syrup"});
        // Reloaded so that the new form appears in the window's lists.
        fx.w->LoadProductInfo();
        // The display is set to the same form and section, so the saved text must show there at
        // once.
        fx.w->SelectDetailPage(kPageOther);
        SelectEntry(*fx.w->cboTypeList, form);
        SelectEntry(*fx.w->cboDetailList, QStringLiteral("适应症"));
        fx.show(6);
        // Tab 6 is given the same form and the 适应症 section to save.
        SelectEntry(*fx.w->cboVelTypeList, form);
        SelectEntry(*fx.w->cboSubject, QStringLiteral("适应症"));
        fx.w->txtComment->setPlainText(text);
        const qlonglong before = fx.totalRows();
        fx.w->cmdSave->click();
        QCOMPARE(Shown(fx.msgs), QString());
        const QString saved = text.trimmed();
        QCOMPARE(fx.value("SELECT 适应症 FROM DosageStyle WHERE Pro_ID=1 AND 剂型=?", {form}), saved);
        // Exactly one row holds the text, so no other form's section was written.
        QCOMPARE(fx.count("SELECT COUNT(*) FROM DosageStyle WHERE 适应症=?", {saved}), 1);
        QCOMPARE(fx.totalRows(), before);
        QCOMPARE(fx.w->txtDetail->toPlainText(), saved);
    }

    // Quotes and SQL-looking text are names like any other.
    void renamesQuotedEnglishName()
    {
        MaintFixture fx;
        // Added so that a quoted English name can be selected and renamed.
        Module1::gDB->Execute("INSERT INTO VelmoEName (Pro_ID,EName) VALUES (1,?)", {"Parkinson's"});
        fx.w->LoadProductInfo();
        fx.show(1, true);
        SelectEntry(*fx.w->cboSubject, QStringLiteral("Parkinson's"));
        fx.input.answers = {InputAnswer{"O'Neil's' OR '1'='1", 0}};
        fx.w->cmdSave->click();
        QCOMPARE(Shown(fx.msgs), QString());
        // Both English names are stored, ordered by name, the new one exactly as typed.
        QCOMPARE(fx.values("SELECT EName FROM VelmoEName WHERE Pro_ID=1 ORDER BY EName", {}, QLatin1Char('|')),
                 QStringLiteral("Amoxil|O'Neil's' OR '1'='1"));
        // The window's English-name list shows the new name too.
        QVERIFY(Joined(*fx.w->lstENameList).contains(QStringLiteral("O'Neil's' OR '1'='1")));
    }

    // The real dialog in change mode preselects the value and returns the new
    // one; cancelling it, confirming blanks or the preselected value, or
    // closing it changes nothing and says nothing.
    void throughTheDialog_data()
    {
        // "-" leaves the preselected text; any other value replaces it.
        QTest::addColumn<QString>("typed"); // put into the edit field; "-": left as preselected
        QTest::addColumn<QString>("how");   // "ok", "esc" or "close"
        QTest::addColumn<QString>("links");
        QTest::addColumn<QString>("list");
        QTest::newRow("a new kind") << "Penicillins" << "ok" << "1:0,4:1" << "Penicillins";
        // Only spaces counts as no value: nothing is stored and no message is shown.
        QTest::newRow("only spaces") << "   " << "ok" << "1:0,2:1" << "Antibiotics";
        QTest::newRow("preselected value confirmed") << "-" << "ok" << "1:0,2:1" << "Antibiotics";
        // Own kind in another case with outer spaces is the preselected value again, so the links
        // stay.
        QTest::newRow("own kind in another case") << " ANTIBIOTICS " << "ok" << "1:0,2:1" << "Antibiotics";
        QTest::newRow("Esc") << "Penicillins" << "esc" << "1:0,2:1" << "Antibiotics";
        QTest::newRow("close box") << "Penicillins" << "close" << "1:0,2:1" << "Antibiotics";
    }
    void throughTheDialog()
    {
        QFETCH(QString, typed);
        QFETCH(QString, how);
        QFETCH(QString, links);
        QFETCH(QString, list);
        MaintFixture fx;
        fx.show(3, true);
        const qlonglong before = fx.totalRows();
        bool leftOpen = false;
        // Runs when the real frmInput opens; leftOpen is handed to the helper, and the check after
        // the click requires the dialog to have closed.
        WhenInputOpens([&](frmInput *dlg) {
            QCOMPARE(dlg->windowTitle(), QStringLiteral("更新项目输入"));
            QCOMPARE(dlg->lblTip->text(), QStringLiteral("请输入或选择MIMS分类名(英文)"));
            // The dialog opens preselected with the selected entry's text.
            QCOMPARE(dlg->cboInput->Text(), QStringLiteral("Antibiotics"));
            if (typed != QLatin1String("-"))
                dlg->cboInput->edit()->setText(typed);
            if (how == QLatin1String("close"))
                dlg->close();
            else
                QTest::keyClick(dlg->cboInput->edit(), how == QLatin1String("esc") ? Qt::Key_Escape : Qt::Key_Return);
        }, leftOpen);
        fx.w->cmdSave->click();
        QVERIFY(!leftOpen);
        QCOMPARE(Shown(fx.msgs), QString());
        QCOMPARE(fx.values(kKindLinks), links);
        // Only the row that adds kind 4 adds a row.
        QCOMPARE(fx.totalRows() - before, qlonglong(links == QLatin1String("1:0,4:1") ? 1 : 0));
        QCOMPARE(Joined(*fx.w->cboSubject), list);
    }
};

// Builds main() running every slot; the moc include is needed because the Q_OBJECT class is
// defined in this .cpp.
QTEST_MAIN(TestUpdate)
#include "test_update.moc"
