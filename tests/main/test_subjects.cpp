// Subject tabs and their value lists in both modes, the product lookup, and
// the editing panels of the 代理商 and 其它 tabs.

#include "mainfixture.h"
#include "typing.h"

#include <QtTest>

using namespace velmora;
using namespace velmora::test;

// Checks how frmMain's value list cboSubject is filled for each subject tab, mode and language,
// and how picking an entry moves the current product held in Module1's glProID, glCommNameID and
// glManuID. Each test builds a MainFixture, which gives a window f.w over the sample data (or,
// with false, an empty database), a handle f.db for changing rows and tables behind the window's
// back, and a message recorder f.msgs. Helpers PickProduct, Entries, ItemDatas and TypeText drive
// and read the window. Several tests drop the connection or rename tables to check that a failed
// read says why and leaves nothing of the previous record on show.
class TestSubjects : public QObject {
    Q_OBJECT
private slots:
    void tabListsPerModeAndLanguage_data();
    void tabListsPerModeAndLanguage();
    void agencyTabLoadsContactsOfTheChosenAgent();
    void otherTabShowsSectionsOfTheChosenForm();
    void pickingAProductMakesItCurrentInBothModes_data();
    void pickingAProductMakesItCurrentInBothModes();
    void pickingAnEnglishNameKeepsTheProduct();
    void vanishedProductIsReportedAndRemoved();
    void languageOptionRefillsTheTabAndMimsOptionOnlyTheCategories();
    void emptyDatabaseShowsEmptyLists();
    void picksWithoutAConnectionEmptyTheEditors();
    void failedAgentLookupSavesNoContactsOfTheAgentBefore();
    void unreadableProductShowsNothingOfTheProductBefore_data();
    void unreadableProductShowsNothingOfTheProductBefore();
    void unreadableListLeavesNoEntriesOfTheTabBefore();
    void typeAheadPointsAtAnEntryInBothModes_data();
    void typeAheadPointsAtAnEntryInBothModes();
};

void TestSubjects::tabListsPerModeAndLanguage_data()
{
    QTest::addColumn<bool>("query");
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("english");
    QTest::addColumn<int>("product");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QList<qint32>>("data");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("saveCaption");

    // The save caption depends on tab and mode: 修改 on tabs 1 to 4 and 保存 on the agency and
    // sections tabs in maintenance mode, and 修改 on every tab in query mode.
    const QString edit = QStringLiteral("修改(&S)");
    const QString save = QStringLiteral("保存(&S)");
    const QStringList names = {QStringLiteral("阿莫仙"), QStringLiteral("芬必得"), QStringLiteral("维生素C片")};
    using L = QList<qint32>;
    // Item data is a row id where the list stands for records. 0 marks entries with no id of their
    // own, e.g. product 2's English names and the query-mode lists of common names and
    // manufacturers.
    QTest::newRow("maintenance names, current product selected") << false << 1 << false << 2 << names << L{1, 2, 3} << 1 << edit;
    QTest::newRow("maintenance English names of the product") << false << 1 << true << 2 << QStringList{"Fenbid", "Ibuprofen"} << L{0, 0} << 0 << edit;
    QTest::newRow("maintenance common name") << false << 2 << false << 1 << QStringList{"阿莫西林"} << L{1} << 0 << edit;
    QTest::newRow("maintenance without common name") << false << 2 << false << 3 << QStringList{} << L{} << -1 << edit;
    QTest::newRow("maintenance Chinese categories") << false << 3 << false << 1 << QStringList{"抗生素"} << L{1} << 0 << edit;
    // 抗生素 carries id 1 but Antibiotics carries id 2, so category ids differ between the two
    // languages.
    QTest::newRow("maintenance English categories") << false << 3 << true << 1 << QStringList{"Antibiotics"} << L{2} << 0 << edit;
    QTest::newRow("maintenance manufacturer") << false << 4 << false << 2 << QStringList{"中美史克"} << L{2} << 0 << edit;
    QTest::newRow("maintenance without manufacturer") << false << 4 << false << 3 << QStringList{} << L{} << -1 << edit;
    QTest::newRow("maintenance agents") << false << 5 << false << 1 << QStringList{"康达医药"} << L{1} << 0 << save;
    QTest::newRow("maintenance without agents") << false << 5 << false << 3 << QStringList{} << L{} << -1 << save;
    // The sections tab lists the 11 captions of kSectionCaptions, each with data 0.
    QTest::newRow("maintenance sections") << false << 6 << false << 1 << QStringList(kSectionCaptions) << L(11, 0) << 0 << save;
    QTest::newRow("query names, current product selected") << true << 1 << false << 2 << names << L{1, 2, 3} << 1 << edit;
    // In query mode the name tab still lists only the current product's English names, here
    // product 1's single Amoxil, while the other query tabs list every record.
    QTest::newRow("query English names of the product") << true << 1 << true << 1 << QStringList{"Amoxil"} << L{0} << 0 << edit;
    QTest::newRow("query all common names") << true << 2 << false << 1 << QStringList{"阿莫西林", "布洛芬"} << L{0, 0} << 0 << edit;
    QTest::newRow("query all Chinese categories") << true << 3 << false << 1 << QStringList{"解热镇痛药", "抗生素"} << L{3, 1} << 0 << edit;
    QTest::newRow("query all English categories") << true << 3 << true << 1 << QStringList{"Antibiotics"} << L{2} << 0 << edit;
    QTest::newRow("query all manufacturers") << true << 4 << false << 3 << QStringList{"华北制药", "中美史克"} << L{0, 0} << 0 << edit;
    QTest::newRow("query all agents") << true << 5 << false << 3 << QStringList{"康达医药", "远华代理"} << L{1, 2} << 0 << edit;
    // The result tab stays empty, with nothing selected, until a query has run.
    QTest::newRow("query result before any query") << true << 6 << false << 1 << QStringList{} << L{} << -1 << edit;
}

void TestSubjects::tabListsPerModeAndLanguage()
{
    QFETCH(bool, query);
    QFETCH(int, tab);
    QFETCH(bool, english);
    QFETCH(int, product);
    QFETCH(QStringList, entries);
    QFETCH(QList<qint32>, data);
    QFETCH(int, selected);
    QFETCH(QString, saveCaption);

    MainFixture f;
    frmMain &w = *f.w;
    // PickProduct makes the product current first, so the tab lists that depend on it are filled
    // for this product; mode and language are then set before the tab is chosen.
    PickProduct(w, product);
    QCOMPARE(Module1::glProID, product);
    if (english)
        w.optLanguage[1]->setChecked(true);
    if (query)
        w.optAction[1]->setChecked(true);
    w.SelectSubjectTab(tab);

    // Entries and ItemDatas read the list's texts and item data in order; a ListIndex of -1 means
    // no entry is selected.
    QCOMPARE(Entries(*w.cboSubject), entries);
    QCOMPARE(ItemDatas(*w.cboSubject), data);
    QCOMPARE(w.cboSubject->ListIndex(), selected);
    QCOMPARE(w.cmdSave->text(), saveCaption);
    // A tab change never changes the current product by itself.
    QCOMPARE(Module1::glProID, product);
    QCOMPARE(f.msgs.count(), 0);
}

void TestSubjects::agencyTabLoadsContactsOfTheChosenAgent()
{
    MainFixture f;
    frmMain &w = *f.w;
    // Product 1's agent contacts in txtAgecy order, matching the lblInfo(0) to (4) captions.
    const QStringList full = {"王明", "北京市海淀区学院路1号", "010-62345678", "191-2345", "13901234567"};
    auto contacts = [&w] {
        QStringList out;
        for (QLineEdit *box : w.txtAgecy)
            out << box->text();
        return out;
    };

    // Product 1 is current on a fresh fixture and its agent is selected on entering the tab, so
    // the boxes fill without a further pick.
    w.SelectSubjectTab(kTabAgency);
    QCOMPARE(contacts(), full);

    // An agent whose contact columns are all Null empties the boxes.
    PickProduct(w, 2);
    w.SelectSubjectTab(kTabAgency);
    QCOMPARE(Entries(*w.cboSubject), QStringList{"远华代理"});
    QCOMPARE(contacts(), QStringList(5, QString()));

    // A product without agents empties them too.
    PickProduct(w, 1);
    w.SelectSubjectTab(kTabAgency);
    // Product 1 is shown first, so the empty boxes after product 3 are shown to come from its
    // empty list, not to be left over from product 2's agent.
    QCOMPARE(contacts(), full);
    PickProduct(w, 3);
    w.SelectSubjectTab(kTabAgency);
    QCOMPARE(w.cboSubject->ListCount(), 0);
    QCOMPARE(contacts(), QStringList(5, QString()));
}

void TestSubjects::otherTabShowsSectionsOfTheChosenForm()
{
    MainFixture f;
    frmMain &w = *f.w;
    // The 其它 tab lists the product's dosage forms in cboVelTypeList and the section captions in
    // cboSubject. With one form and one section chosen, txtComment shows that pair's text.
    w.SelectSubjectTab(kTabResult);
    QCOMPARE(Entries(*w.cboVelTypeList), (QStringList{"胶囊", "片剂"}));
    QCOMPARE(w.cboVelTypeList->ListIndex(), 0);
    QCOMPARE(w.cboSubject->List(w.cboSubject->ListIndex()), QStringLiteral("成份"));
    QCOMPARE(w.txtComment->toPlainText(), QStringLiteral("阿莫西林 0.25g"));

    // Choosing a section by its caption's position in kSectionCaptions reloads txtComment for the
    // same form.
    w.cboSubject->SetListIndex(int(kSectionCaptions.indexOf(QStringLiteral("适应症"))));
    QCOMPARE(w.txtComment->toPlainText(), QStringLiteral("敏感菌所致的感染"));
    // Another form shows its own text of the selected section: Null reads as empty.
    w.cboVelTypeList->SetListIndex(1);
    QCOMPARE(w.txtComment->toPlainText(), QString());
    w.cboVelTypeList->SetListIndex(0);
    QCOMPARE(w.txtComment->toPlainText(), QStringLiteral("敏感菌所致的感染"));

    // A product without dosage forms: no forms, the captions, an empty editor.
    PickProduct(w, 3);
    w.SelectSubjectTab(kTabResult);
    QCOMPARE(w.cboVelTypeList->ListCount(), 0);
    QCOMPARE(Entries(*w.cboSubject), QStringList(kSectionCaptions));
    QCOMPARE(w.txtComment->toPlainText(), QString());
}

void TestSubjects::pickingAProductMakesItCurrentInBothModes_data()
{
    QTest::addColumn<bool>("query");
    QTest::newRow("maintenance") << false;
    QTest::newRow("query") << true;
}

void TestSubjects::pickingAProductMakesItCurrentInBothModes()
{
    QFETCH(bool, query);
    MainFixture f;
    frmMain &w = *f.w;
    if (query)
        w.optAction[1]->setChecked(true);
    // Index 1 in name order is product 2; picking it also sets the common name and manufacturer
    // ids of that product.
    w.cboSubject->SetListIndex(1);
    QCOMPARE(Module1::glProID, 2);
    QCOMPARE(Module1::glCommNameID, 2);
    QCOMPARE(Module1::glManuID, 2);
    QCOMPARE(w.txtProName->text(), QStringLiteral("芬必得"));
    QCOMPARE(w.txtManufacturer->text(), QStringLiteral("中美史克"));
    // A product without common name and manufacturer sets both ids to 0.
    w.cboSubject->SetListIndex(2);
    QCOMPARE(Module1::glProID, 3);
    QCOMPARE(Module1::glCommNameID, 0);
    QCOMPARE(Module1::glManuID, 0);
}

void TestSubjects::pickingAnEnglishNameKeepsTheProduct()
{
    // Each mode gets a fresh fixture, so choices made in the first pass do not carry over.
    for (bool query : {false, true}) {
        MainFixture f;
        frmMain &w = *f.w;
        PickProduct(w, 2);
        if (query)
            w.optAction[1]->setChecked(true);
        w.optLanguage[1]->setChecked(true);
        // With English on, index 1 is product 2's second English name; its item data is 0, as the
        // list table shows, and the current product stays 2.
        w.cboSubject->SetListIndex(1);
        QCOMPARE(w.cboSubject->Text(), QStringLiteral("Ibuprofen"));
        QCOMPARE(Module1::glProID, 2);
        QCOMPARE(w.txtProName->text(), QStringLiteral("芬必得"));
    }
}

void TestSubjects::vanishedProductIsReportedAndRemoved()
{
    MainFixture f;
    frmMain &w = *f.w;
    // The row is deleted behind the window's back, so the list still shows it when the pick is
    // made.
    f.db.execute(QStringLiteral("DELETE FROM ProductName WHERE Pro_ID=?"), {2});
    w.cboSubject->SetListIndex(1);

    QCOMPARE(f.msgs.count(), 1);
    QCOMPARE(f.msgs.last().prompt, QStringLiteral("对不起!数据库中找不到指定的商品名信息!"));
    QCOMPARE(f.msgs.last().style, int(vbOKOnly));
    QCOMPARE(f.msgs.last().title, kAppTitle);
    // The vanished entry is taken out of the list, leaving products 1 and 3.
    QCOMPARE(Entries(*w.cboSubject), (QStringList{"阿莫仙", "维生素C片"}));
    // No product is current afterwards: nothing of the previous product stays
    // on show, and the commands have no product to write rows for.
    QCOMPARE(Module1::glProID, 0);
    QCOMPARE(Module1::glCommNameID, 0);
    QCOMPARE(Module1::glManuID, 0);
    QCOMPARE(w.txtProName->text(), QString());
    QCOMPARE(w.txtCommName->text(), QString());
    QCOMPARE(w.txtManufacturer->text(), QString());
    QCOMPARE(Entries(*w.lstENameList), QStringList{});
}

void TestSubjects::languageOptionRefillsTheTabAndMimsOptionOnlyTheCategories()
{
    MainFixture f;
    frmMain &w = *f.w;
    // The MIMS tab's value list follows optLanguage, while lstMIMSList in the product panel
    // follows optMIMS alone; each option is checked against both lists in turn.
    w.SelectSubjectTab(kTabMIMS);
    QCOMPARE(Entries(*w.cboSubject), QStringList{"抗生素"});
    w.optLanguage[1]->setChecked(true);
    QCOMPARE(Entries(*w.cboSubject), QStringList{"Antibiotics"});
    QCOMPARE(Entries(*w.lstMIMSList), QStringList{"抗生素"}); // follows optMIMS only

    w.optMIMS[1]->setChecked(true);
    QCOMPARE(Entries(*w.lstMIMSList), QStringList{"Antibiotics"});
    QCOMPARE(Entries(*w.cboSubject), QStringList{"Antibiotics"});
    w.optMIMS[0]->setChecked(true);
    QCOMPARE(Entries(*w.lstMIMSList), QStringList{"抗生素"});
}

void TestSubjects::emptyDatabaseShowsEmptyLists()
{
    // MainFixture(false) gives a database whose lists are all empty, as the checks below show.
    MainFixture f(false);
    frmMain &w = *f.w;
    QCOMPARE(w.cboSubject->ListCount(), 0);
    QCOMPARE(Module1::glProID, 0);
    QCOMPARE(w.txtProName->text(), QString());
    // The tabs from kTabCommName to kTabAgency are stepped through as integers, so their constants
    // run consecutively.
    for (int tab = kTabCommName; tab <= kTabAgency; ++tab) {
        w.SelectSubjectTab(tab);
        QCOMPARE(w.cboSubject->ListCount(), 0);
    }
    w.SelectSubjectTab(kTabResult);
    QCOMPARE(w.cboVelTypeList->ListCount(), 0);
    QCOMPARE(w.txtComment->toPlainText(), QString());
    QCOMPARE(f.msgs.count(), 0);
}

void TestSubjects::picksWithoutAConnectionEmptyTheEditors()
{
    // A compaction whose reopening failed leaves no connection: a pick says
    // so, and the editing panel shows no record's text instead of the one
    // before, with no entry selected for 保存 to write to.
    MainFixture f;
    frmMain &w = *f.w;
    w.SelectSubjectTab(kTabAgency);
    QVERIFY(!w.txtAgecy[0]->text().isEmpty());
    // Resetting gDB leaves the window open with no connection.
    Module1::gDB.reset();
    w.cboSubject->SetListIndex(0);
    QCOMPARE(f.msgs.count(), 1);
    QCOMPARE(f.msgs.last().prompt, QStringLiteral("无法读取所选代理商的联系信息:\r\n数据库没有打开。"));
    // Each read failure is reported OK-only with the exclamation icon; its text is a fixed
    // lead-in, then CR LF, then the reason.
    QCOMPARE(f.msgs.last().style, int(vbOKOnly | vbExclamation));
    for (QLineEdit *box : w.txtAgecy)
        QCOMPARE(box->text(), QString());
    // ListIndex -1 leaves no agent selected, so 保存 has no entry to write the empty boxes to.
    QCOMPARE(w.cboSubject->ListIndex(), -1);

    // f.db.open() gives a new connection to the module, so the sections tab can fill before the
    // connection is dropped again.
    Module1::gDB = f.db.open();
    w.SelectSubjectTab(kTabResult);
    QVERIFY(!w.txtComment->toPlainText().isEmpty());
    Module1::gDB.reset();
    f.msgs.clear();
    w.cboVelTypeList->SetListIndex(1);
    QCOMPARE(f.msgs.count(), 1);
    QCOMPARE(f.msgs.last().prompt, QStringLiteral("无法读取所选剂型的内容:\r\n数据库没有打开。"));
    QCOMPARE(w.txtComment->toPlainText(), QString());
    QCOMPARE(w.cboSubject->ListIndex(), -1);
}

void TestSubjects::failedAgentLookupSavesNoContactsOfTheAgentBefore()
{
    // Product 1 gets a second agent, one whose contact columns are Null.
    MainFixture f;
    frmMain &w = *f.w;
    // The added link places agent 2 after 康达医药 in product 1's agency list.
    f.db.execute(QStringLiteral("INSERT INTO VelAgencies (Pro_ID, Agen_ID) VALUES (1, 2)"));
    w.SelectSubjectTab(kTabAgency);
    QCOMPARE(Entries(*w.cboSubject), (QStringList{"康达医药", "远华代理"}));
    QCOMPARE(w.txtAgecy[0]->text(), QStringLiteral("王明"));

    // Another program holds the table away while the second agent is picked.
    f.db.execute(QStringLiteral("ALTER TABLE AgentCompany RENAME TO AgentCompanyAway"));
    w.cboSubject->SetListIndex(1);
    QCOMPARE(f.msgs.count(), 1);
    QCOMPARE(f.msgs.last().icon(), int(vbExclamation));
    QVERIFY(f.msgs.last().prompt.startsWith(QStringLiteral("无法读取所选代理商的联系信息:\r\nSQL 语句执行失败")));
    for (QLineEdit *box : w.txtAgecy)
        QCOMPARE(box->text(), QString());

    // Back in place, 保存 must not give the second agent the first one's contacts.
    f.db.execute(QStringLiteral("ALTER TABLE AgentCompanyAway RENAME TO AgentCompany"));
    // scalar returns an invalid QVariant for Null, so each of agent 2's five contact columns must
    // still be Null after 保存.
    w.cmdSave->click();
    for (const char *column : {"业务代理", "地址", "电话", "传呼", "手机"})
        QCOMPARE(f.db.scalar(QStringLiteral("SELECT %1 FROM AgentCompany WHERE Agen_ID=2").arg(QString::fromUtf8(column))),
                 QVariant());
}

void TestSubjects::unreadableProductShowsNothingOfTheProductBefore_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QList<qint32>>("ids");
    QTest::addColumn<QString>("failed");
    using L = QList<qint32>;
    // The product row itself: no product is current, none of the ids of the one before stays.
    QTest::newRow("product row") << "ProductName" << L{0, 0, 0} << "无法读取所选商品的信息:";
    // Its names: the product is current, its column shows nothing of product 1's.
    QTest::newRow("common name") << "CommonNames" << L{2, 2, 2} << "无法读取当前商品的名称:";
    // The common name and manufacturer rows share one lead-in message.
    QTest::newRow("manufacturer") << "Manufacturer" << L{2, 2, 2} << "无法读取当前商品的名称:";
}

void TestSubjects::unreadableProductShowsNothingOfTheProductBefore()
{
    QFETCH(QString, table);
    QFETCH(QList<qint32>, ids);
    QFETCH(QString, failed);
    MainFixture f;
    frmMain &w = *f.w;
    QCOMPARE(w.txtCommName->text(), QStringLiteral("阿莫西林"));
    // Renaming the table to Away makes every query on it fail, which the SQL error text in the
    // message shows.
    f.db.execute(QStringLiteral("ALTER TABLE %1 RENAME TO Away").arg(table));
    w.cboSubject->SetListIndex(1);

    QCOMPARE(f.msgs.count(), 1);
    QCOMPARE(f.msgs.last().style, int(vbOKOnly | vbExclamation));
    QCOMPARE(f.msgs.last().title, kAppTitle);
    QVERIFY2(f.msgs.last().prompt.startsWith(failed + QStringLiteral("\r\nSQL 语句执行失败")),
             qPrintable(f.msgs.last().prompt));
    // ids holds glProID, glCommNameID and glManuID in that order; e.g. a failed common name read
    // still leaves product 2 current, with common name and manufacturer ids 2 and 2.
    QCOMPARE((QList<qint32>{Module1::glProID, Module1::glCommNameID, Module1::glManuID}), ids);
    for (QLineEdit *box : {w.txtProName, w.txtCommName, w.txtManufacturer})
        QCOMPARE(box->text(), QString());
    // The sum is 0 only when all three product panel lists are empty.
    QCOMPARE(w.lstENameList->ListCount() + w.lstMIMSList->ListCount() + w.cboTypeList->ListCount(), 0);
}

void TestSubjects::unreadableListLeavesNoEntriesOfTheTabBefore()
{
    // The agents cannot be read: the list must not keep the common names of
    // the tab before, whose ids would be taken for agents' ids.
    MainFixture f;
    frmMain &w = *f.w;
    w.SelectSubjectTab(kTabCommName);
    QCOMPARE(Entries(*w.cboSubject), QStringList{"阿莫西林"});
    // With the table dropped, reading the agency list fails.
    f.db.execute(QStringLiteral("DROP TABLE AgentCompany"));
    f.msgs.clear();
    w.SelectSubjectTab(kTabAgency);
    QCOMPARE(f.msgs.count(), 1);
    QCOMPARE(f.msgs.last().style, int(vbExclamation));
    QCOMPARE(Entries(*w.cboSubject), QStringList{});
    for (QLineEdit *box : w.txtAgecy)
        QCOMPARE(box->text(), QString());
}

void TestSubjects::typeAheadPointsAtAnEntryInBothModes_data()
{
    QTest::addColumn<bool>("query");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pointed");    // empty: none
    QTest::addColumn<QStringList>("found"); // query mode: what the query then finds
    // Latin letters match an entry's 拼音码, e.g. fbd points at 芬必得, while Chinese text matches the
    // start of the entry text, e.g. 维生 points at 维生素C片.
    QTest::newRow("trade names by code") << false << 1 << "fbd" << "芬必得" << QStringList{};
    QTest::newRow("trade names by text") << false << 1 << "维生" << "维生素C片" << QStringList{};
    QTest::newRow("query mode, trade names") << true << 1 << "wss" << "维生素C片" << QStringList{"维生素C片"};
    QTest::newRow("query mode, common names") << true << 2 << "amx" << "阿莫西林" << QStringList{"阿莫仙"};
    QTest::newRow("query mode, manufacturers") << true << 4 << "zm" << "中美史克" << QStringList{"芬必得"};
    QTest::newRow("query mode, agents") << true << 5 << "yh" << "远华代理" << QStringList{"芬必得"};
    // Typed Chinese still points at 阿莫西林, but the query finds nothing because the typed text is
    // not read as a code.
    QTest::newRow("query mode, typed text is no code") << true << 2 << "阿莫" << "阿莫西林" << QStringList{};
    QTest::newRow("nothing begins so") << true << 1 << "xyz" << "" << QStringList{};
}

// Typing in the value list points at the first entry whose text or 拼音码
// begins with it, in either mode, and changes nothing else: no entry is
// selected, the current product stays, and the commands read the typed text.
void TestSubjects::typeAheadPointsAtAnEntryInBothModes()
{
    QFETCH(bool, query);
    QFETCH(int, tab);
    QFETCH(QString, typed);
    QFETCH(QString, pointed);
    QFETCH(QStringList, found);
    MainFixture f;
    frmMain &w = *f.w;
    // Shown and exposed so the editor can take keyboard focus for the typed keys.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.optAction[query ? 1 : 0]->setChecked(true);
    w.SelectSubjectTab(tab);
    const QString shown = w.txtProName->text();
    w.cboSubject->edit()->setFocus();
    // selectAll makes the typing replace the list's current text instead of adding to it.
    w.cboSubject->edit()->selectAll();
    TypeText(w.cboSubject->edit(), typed);

    // TypeAheadIndex gives the entry pointed at, or a negative value when no entry begins with the
    // typed text.
    const int at = w.cboSubject->TypeAheadIndex();
    QCOMPARE(at < 0 ? QString() : w.cboSubject->List(at), pointed);
    QCOMPARE(w.cboSubject->ListIndex(), -1);
    QCOMPARE(w.cboSubject->Text(), typed);
    QCOMPARE(Module1::glProID, 1);
    QCOMPARE(w.txtProName->text(), shown);
    QCOMPARE(f.msgs.count(), 0);
    if (query) {
        // The query reads what was typed, not the entry pointed at.
        w.cmdQuery->click();
        // A query switches to the result tab and lists the products that match, e.g. amx on the
        // common names tab finds 阿莫仙.
        QCOMPARE(w.SubjectTab(), int(kTabResult));
        QCOMPARE(Entries(*w.cboSubject), found);
    }
}

// Builds the application and runs each private slot, with each _data slot feeding its rows to the
// test of the same name.
QTEST_MAIN(TestSubjects)
#include "test_subjects.moc"
