// The display column: names, categories, forms, manufacturer and the two
// detail pages, for full, partial and missing data.

#include "main/agentblock.h"
#include "mainfixture.h"

#include <QtTest>

using namespace velmora;
using namespace velmora::test;

namespace {

// Builds the expected agent text: five lines, each label followed by the value at its index, or by
// nothing once the list runs out, since value() gives an empty string past the end. For example,
// agentBlock({}) gives "业务代理:\n地址:\n电话:\n传呼:\n手机:". Lines are joined by '\n' because shown() drops
// the '\r'.
QString agentBlock(const QStringList &values)
{
    const QStringList labels = {"业务代理:", "地址:", "电话:", "传呼:", "手机:"};
    QStringList lines;
    for (int i = 0; i < 5; ++i)
        lines << labels[i] + values.value(i);
    return lines.join(QLatin1Char('\n'));
}

// The detail box holds lines ended by CRLF, as AgentContactBlock's test shows. Removing every '\r'
// lets expectations be written with plain '\n'.
QString shown(const QPlainTextEdit *box)
{
    return box->toPlainText().remove(QLatin1Char('\r'));
}

} // namespace

// Each slot builds its own fixture, and so its own temporary database, so edits made in one slot
// never reach another.
class TestDisplay : public QObject {
    Q_OBJECT
private slots:
    void productColumn_data();
    void productColumn();
    void agentContactBlockJoinsFiveLinesWithCrLf();
    void sectionPageFollowsFormAndSection();
    void productWithoutFormsShowsCaptionsButNoText();
    void noProductEmptiesTheColumnAndKeepsThePage();
    void unknownProductShowsOnlyWhatItsOtherIdsName();
    void sectionLookupFailureIsReportedAndKeepsTheText();
    void formNameWithQuoteReadsNormally();
    void longNamesShowTheirBeginning();
    void noConnectionKeepsTheColumnAndReportsSectionChoices();
};

void TestDisplay::productColumn_data()
{
    QTest::addColumn<int>("product");
    QTest::addColumn<QStringList>("texts"); // trade name, common name, manufacturer
    QTest::addColumn<QStringList>("enames");
    QTest::addColumn<QStringList>("categories");
    QTest::addColumn<QStringList>("forms");
    QTest::addColumn<QStringList>("agents");
    QTest::addColumn<QString>("detail");
    // Product 1 has everything: two forms, one agent with all five contact fields filled, and the
    // first agent's block shown on the agency page.
    QTest::newRow("full product") << 1 << QStringList{"阿莫仙", "阿莫西林", "华北制药"} << QStringList{"Amoxil"}
                                  << QStringList{"抗生素"} << QStringList{"胶囊", "片剂"} << QStringList{"康达医药"}
                                  << agentBlock({"王明", "北京市海淀区学院路1号", "010-62345678", "191-2345", "13901234567"});
    // Product 2's agent exists but all its contact fields are Null, so every label stays with
    // nothing after it.
    QTest::newRow("agent with all-Null contacts")
        << 2 << QStringList{"芬必得", "布洛芬", "中美史克"} << QStringList{"Fenbid", "Ibuprofen"}
        << QStringList{"解热镇痛药"} << QStringList{"缓释胶囊"} << QStringList{"远华代理"} << agentBlock({});
    // Product 3 has only a trade name: the missing texts are empty strings and every list is
    // empty, so no agent is chosen and the detail box stays empty.
    QTest::newRow("no common name, manufacturer, forms or agents")
        << 3 << QStringList{"维生素C片", "", ""} << QStringList{} << QStringList{} << QStringList{} << QStringList{}
        << QString();
}

void TestDisplay::productColumn()
{
    QFETCH(int, product);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, enames);
    QFETCH(QStringList, categories);
    QFETCH(QStringList, forms);
    QFETCH(QStringList, agents);
    QFETCH(QString, detail);

    MainFixture f;
    frmMain &w = *f.w;
    // The window loads showing product 1, so product 1 is reached through product 2; then the pick
    // below is a real change and reloads the whole column.
    PickProduct(w, product == 1 ? 2 : 1); // start from another product
    PickProduct(w, product);
    QCOMPARE((QStringList{w.txtProName->text(), w.txtCommName->text(), w.txtManufacturer->text()}), texts);
    QCOMPARE(Entries(*w.lstENameList), enames);
    QCOMPARE(Entries(*w.lstMIMSList), categories);
    QCOMPARE(Entries(*w.cboTypeList), forms);
    // The first form is chosen when there is one; with no forms the index stays at -1.
    QCOMPARE(w.cboTypeList->ListIndex(), forms.isEmpty() ? -1 : 0);
    QCOMPARE(w.DetailPage(), int(kPageAgency));
    QCOMPARE(Entries(*w.cboDetailList), agents);
    QCOMPARE(w.cboDetailList->ListIndex(), agents.isEmpty() ? -1 : 0);
    QCOMPARE(shown(w.txtDetail), detail);
    // Missing data is shown as empty, never reported.
    QCOMPARE(f.msgs.count(), 0);
}

void TestDisplay::agentContactBlockJoinsFiveLinesWithCrLf()
{
    // No window here: AgentContactBlock is read straight off a recordset of a fresh connection.
    TempDb db;
    auto conn = db.open();
    auto rs = conn->OpenRecordset(QStringLiteral("SELECT TOP 1 * FROM AgentCompany WHERE Agen_ID=?"), {1});
    // No separator follows the last line.
    QCOMPARE(AgentContactBlock(*rs), QStringLiteral("业务代理:王明\r\n地址:北京市海淀区学院路1号\r\n电话:010-62345678\r\n"
                                                    "传呼:191-2345\r\n手机:13901234567"));
    rs = conn->OpenRecordset(QStringLiteral("SELECT TOP 1 * FROM AgentCompany WHERE Agen_ID=?"), {2});
    QCOMPARE(AgentContactBlock(*rs), QStringLiteral("业务代理:\r\n地址:\r\n电话:\r\n传呼:\r\n手机:"));
}

void TestDisplay::sectionPageFollowsFormAndSection()
{
    MainFixture f;
    frmMain &w = *f.w;
    w.SelectDetailPage(kPageOther);
    // Product 1 is current and its first form is chosen, so the first section shows that form's
    // text.
    QCOMPARE(Entries(*w.cboDetailList), QStringList(kSectionCaptions)); // unsorted: starts at 成份
    QCOMPARE(w.cboDetailList->ListIndex(), 0);
    QCOMPARE(shown(w.txtDetail), QStringLiteral("阿莫西林 0.25g"));

    // The list keeps the caption order, so a caption's index in kSectionCaptions is also its list
    // index.
    const int price = int(kSectionCaptions.indexOf(QStringLiteral("价格")));
    w.cboDetailList->SetListIndex(price);
    QCOMPARE(shown(w.txtDetail), QStringLiteral("每盒12.50元"));
    w.cboDetailList->SetListIndex(int(kSectionCaptions.indexOf(QStringLiteral("禁忌")))); // Null section
    QCOMPARE(shown(w.txtDetail), QString());

    // Another form waits for the next choice of a section.
    w.cboDetailList->SetListIndex(price);
    w.cboTypeList->SetListIndex(1); // 片剂, all sections Null
    QCOMPARE(shown(w.txtDetail), QStringLiteral("每盒12.50元"));
    // Choosing the same index again still reads the section, now from 片剂, whose sections are all
    // Null.
    w.cboDetailList->SetListIndex(price);
    QCOMPARE(shown(w.txtDetail), QString());

    // A new product starts the page at its first section of its first form.
    PickProduct(w, 2);
    // Changing the product keeps the page the user had chosen.
    QCOMPARE(w.DetailPage(), int(kPageOther));
    QCOMPARE(w.cboDetailList->ListIndex(), 0);
    QCOMPARE(shown(w.txtDetail), QStringLiteral("布洛芬 0.3g"));

    // Back on the agent page, the first agent is shown.
    w.SelectDetailPage(kPageAgency);
    QCOMPARE(Entries(*w.cboDetailList), QStringList{"远华代理"});
    QCOMPARE(shown(w.txtDetail), agentBlock({}));
}

void TestDisplay::productWithoutFormsShowsCaptionsButNoText()
{
    MainFixture f;
    frmMain &w = *f.w;
    w.SelectDetailPage(kPageOther);
    PickProduct(w, 3);
    // All 11 section captions are listed even without a form; each choice shows nothing and raises
    // no message.
    QCOMPARE(w.cboDetailList->ListCount(), 11);
    for (int i = 0; i < 11; ++i) {
        w.cboDetailList->SetListIndex(i);
        QCOMPARE(shown(w.txtDetail), QString());
    }
    QCOMPARE(f.msgs.count(), 0);
}

void TestDisplay::noProductEmptiesTheColumnAndKeepsThePage()
{
    MainFixture f;
    frmMain &w = *f.w;
    w.SelectDetailPage(kPageOther);
    QVERIFY(!w.txtManufacturer->text().isEmpty()); // the first product has a manufacturer
    // Clearing the product does not refresh the display by itself; LoadProductInfo then reads the
    // cleared state.
    Module1::ClearProduct();
    w.LoadProductInfo();
    QCOMPARE(w.txtProName->text(), QString());
    QCOMPARE(w.txtCommName->text(), QString());
    QCOMPARE(w.txtManufacturer->text(), QString());
    // Counts cannot be negative, so a sum of 0 means each of the four lists is empty.
    QCOMPARE(w.lstENameList->ListCount() + w.lstMIMSList->ListCount() + w.cboTypeList->ListCount()
                 + w.cboDetailList->ListCount(),
             0);
    QCOMPARE(shown(w.txtDetail), QString());
    QCOMPARE(w.DetailPage(), int(kPageOther));
}

void TestDisplay::unknownProductShowsOnlyWhatItsOtherIdsName()
{
    MainFixture f;
    frmMain &w = *f.w;
    // Id 99 has no product row, yet the common name and manufacturer are still looked up and
    // shown, while the trade name and every list stay empty.
    Module1::SetProduct(99, 2, 2);
    w.LoadProductInfo();
    QCOMPARE(w.txtProName->text(), QString());
    QCOMPARE(w.txtCommName->text(), QStringLiteral("布洛芬"));
    QCOMPARE(w.txtManufacturer->text(), QStringLiteral("中美史克"));
    QCOMPARE(w.lstENameList->ListCount() + w.lstMIMSList->ListCount() + w.cboTypeList->ListCount()
                 + w.cboDetailList->ListCount(),
             0);
    QCOMPARE(f.msgs.count(), 0);
}

void TestDisplay::sectionLookupFailureIsReportedAndKeepsTheText()
{
    MainFixture f;
    frmMain &w = *f.w;
    w.SelectDetailPage(kPageOther);
    // A caption that is not a real section makes the lookup fail: one message is shown, and the
    // text of the previous section stays.
    w.cboDetailList->AddItem(QStringLiteral("不是栏目"));
    w.cboDetailList->SetListIndex(w.cboDetailList->NewIndex());
    QCOMPARE(f.msgs.count(), 1);
    QCOMPARE(f.msgs.last().icon(), int(vbExclamation)); // every failure has the one icon
    QCOMPARE(f.msgs.last().title, kAppTitle);
    QVERIFY(!f.msgs.last().prompt.isEmpty());
    QCOMPARE(shown(w.txtDetail), QStringLiteral("阿莫西林 0.25g"));
}

void TestDisplay::formNameWithQuoteReadsNormally()
{
    MainFixture f;
    // The quote is passed as a parameter. Both the detail page and the result tab's editor must
    // find the section through this form name.
    f.db.execute(QStringLiteral("INSERT INTO DosageStyle (Pro_ID, 剂型, 成份) VALUES (?, ?, ?)"),
                 {3, QStringLiteral("O'Brien片"), QStringLiteral("含引号的剂型")});
    frmMain &w = *f.w;
    w.SelectDetailPage(kPageOther);
    PickProduct(w, 3);
    QCOMPARE(shown(w.txtDetail), QStringLiteral("含引号的剂型"));
    w.SelectSubjectTab(kTabResult); // the editor reads it the same way
    QCOMPARE(w.txtComment->toPlainText(), QStringLiteral("含引号的剂型"));
    QCOMPARE(f.msgs.count(), 0);
}

void TestDisplay::longNamesShowTheirBeginning()
{
    MainFixture f;
    // 12 Chinese characters plus 40 'X' make a name wider than the boxes; the check below confirms
    // this against each box's real width.
    const QString longName = QStringLiteral("中美天津史克制药有限公司") + QString(40, QLatin1Char('X'));
    f.db.execute(QStringLiteral("UPDATE ProductName SET ProductName=? WHERE Pro_ID=?"), {longName, 2});
    f.db.execute(QStringLiteral("UPDATE CommonNames SET CommonName=? WHERE CommName_ID=?"), {longName, 2});
    f.db.execute(QStringLiteral("UPDATE Manufacturer SET Manufacturer=? WHERE Manu_ID=?"), {longName, 2});
    frmMain &w = *f.w;
    // The window is shown so that the boxes have their laid-out widths before the check.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    PickProduct(w, 2);
    for (QLineEdit *box : {w.txtProName, w.txtCommName, w.txtManufacturer}) {
        QCOMPARE(box->text(), longName);
        QVERIFY(box->fontMetrics().horizontalAdvance(longName) > box->width());
        // The box scrolls to keep its cursor in view: at 0 the name's start is shown.
        QCOMPARE(box->cursorPosition(), 0);
    }
}

void TestDisplay::noConnectionKeepsTheColumnAndReportsSectionChoices()
{
    // A compaction whose reopening failed leaves no connection.
    MainFixture f;
    frmMain &w = *f.w;
    w.SelectDetailPage(kPageOther);
    const QString section = shown(w.txtDetail);
    QVERIFY(!section.isEmpty());
    // Dropping the global connection leaves the window as it is, with gDB empty.
    Module1::gDB.reset();

    // Choosing a section now reports "数据库没有打开。" once and leaves the text it had.
    w.cboDetailList->SetListIndex(1);
    QCOMPARE(f.msgs.count(), 1);
    QCOMPARE(f.msgs.last().icon(), int(vbExclamation)); // every failure has the one icon
    QCOMPARE(f.msgs.last().prompt, QStringLiteral("数据库没有打开。"));
    QCOMPARE(shown(w.txtDetail), section);

    // A refresh keeps the names; the lists report that they cannot be read.
    f.msgs.clear();
    // The names stay as they were, not cleared; every list that tries to load reports the missing
    // connection.
    w.LoadProductInfo();
    QCOMPARE(w.txtProName->text(), QStringLiteral("阿莫仙"));
    QCOMPARE(w.txtCommName->text(), QStringLiteral("阿莫西林"));
    QCOMPARE(w.txtManufacturer->text(), QStringLiteral("华北制药"));
    QVERIFY(f.msgs.count() > 0);
    for (const ShownMessage &m : f.msgs.shown)
        QVERIFY2(m.prompt.contains(QStringLiteral("数据库没有打开")), qPrintable(m.prompt));
}

// QTEST_MAIN creates the application and runs each private slot. The moc include is needed because
// Q_OBJECT is declared in this .cpp.
QTEST_MAIN(TestDisplay)
#include "test_display.moc"
