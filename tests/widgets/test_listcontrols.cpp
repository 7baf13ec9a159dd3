// Every implementation of IListControl keeps one contract, whatever widget
// (or none) it wraps: entries, item data, selection, search, and the click
// handling that code-set selections run.

#include "db/listcontrol.h"
#include "widgets/listcontrols.h"
#include "widgets/simplecombo.h"

#include "listsubjects.h"
#include "typing.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QTableView>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

using namespace velmora;
using namespace velmora::test;


class TestListControls : public QObject {
    Q_OBJECT
private slots:
    void keepsTheContract_data();
    void keepsTheContract();
    void simpleComboPickPutsTextInEditField();
    void typingSelectsNothing_data();
    void typingSelectsNothing();
    void userPickRunsClickHandler();
    void typeAheadPointsWithoutSelecting_data();
    void typeAheadPointsWithoutSelecting();
    void downPicksTheTypeAheadEntry();
    void compactRowsKeepEachEntryThroughEdits();
    void longListReadsRowsOnlyAsAskedFor_data();
    void longListReadsRowsOnlyAsAskedFor();
    void findReadsOnOnlyUntilAMatch_data();
    void findReadsOnOnlyUntilAMatch();
    void addedEntryStaysWhereItWasAdded_data();
    void addedEntryStaysWhereItWasAdded();
    void removingAHeldRowKeepsTheRestInOrder_data();
    void removingAHeldRowKeepsTheRestInOrder();
    void scrollingReadsTheNextRows();
    void typeAheadReadsOnOnlyUntilTheEntry_data();
    void typeAheadReadsOnOnlyUntilTheEntry();
    void copiesOfALongListReadOnTheirOwn();
};

void TestListControls::keepsTheContract_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("drop-down list") << "combo";
    QTest::newRow("drop-down combo") << "editable combo";
    QTest::newRow("list box") << "list box";
    QTest::newRow("simple combo") << "simple combo";
    QTest::newRow("list buffer") << "buffer";
}

void TestListControls::keepsTheContract()
{
    QFETCH(QString, kind);
    Subject s = make(kind);
    IListControl &l = *s.list;

    // Adding never selects, and NewIndex follows the additions.
    l.AddItem(QStringLiteral("阿莫西林"));
    QCOMPARE(l.NewIndex(), 0);
    l.SetItemData(l.NewIndex(), 42);
    l.AddItem(QStringLiteral("布洛芬"));
    QCOMPARE(l.NewIndex(), 1);
    QCOMPARE(l.ListCount(), 2);
    QCOMPARE(l.ListIndex(), -1);
    QCOMPARE(l.ItemData(0), 42);
    QCOMPARE(l.ItemData(1), 0);
    QCOMPARE(s.clicks(), 0);

    // Selecting by code runs the click handling each time, even for the same index.
    l.SetListIndex(1);
    QCOMPARE(l.ListIndex(), 1);
    QCOMPARE(l.Text(), QStringLiteral("布洛芬"));
    l.SetListIndex(1);
    QCOMPARE(s.clicks(), 2);

    // Renaming an entry keeps its place, item data and selection, runs no
    // click, and the selected entry shows its new text.
    l.SetItemData(1, 7);
    l.SetList(1, QStringLiteral("布洛芬缓释胶囊"));
    QCOMPARE(l.List(1), QStringLiteral("布洛芬缓释胶囊"));
    QCOMPARE(l.ItemData(1), 7);
    QCOMPARE(l.ListIndex(), 1);
    QCOMPARE(l.Text(), QStringLiteral("布洛芬缓释胶囊"));
    l.SetList(0, QStringLiteral("阿莫仙"));
    QCOMPARE(l.List(0), QStringLiteral("阿莫仙"));
    QCOMPARE(l.Text(), QStringLiteral("布洛芬缓释胶囊"));
    l.SetList(5, QStringLiteral("无此项"));
    QCOMPARE(l.ListCount(), 2);
    QCOMPARE(s.clicks(), 2);

    // Removing an earlier entry shifts the selection; removing the selected one clears it.
    l.RemoveItem(0);
    QCOMPARE(l.ListIndex(), 0);
    QCOMPARE(l.List(0), QStringLiteral("布洛芬缓释胶囊"));
    QCOMPARE(l.ItemData(0), 7);
    l.RemoveItem(0);
    QCOMPARE(l.ListIndex(), -1);
    QCOMPARE(l.ListCount(), 0);

    // Bulk replacement: entries and item data in order, nothing selected, no
    // text left from the selection before, no click.
    l.ReplaceAll({{QStringLiteral("甲"), 7}, {QString(), 8}, {QStringLiteral("丙"), 9}});
    l.SetListIndex(2);
    const int before = s.clicks();
    l.ReplaceAll({{QStringLiteral("Abc"), 7}, {QString(), 8}, {QStringLiteral("abc"), 9}, {QStringLiteral("abc"), 10}});
    QCOMPARE(l.ListCount(), 4);
    QCOMPARE(l.List(1), QString());
    QCOMPARE(l.ItemData(2), 9);
    QCOMPARE(l.ListIndex(), -1);
    QCOMPARE(l.Text(), QString());
    QCOMPARE(s.clicks(), before);

    // Exact search: letter case counts, the first of equal entries wins, a
    // prefix is no match.
    QCOMPARE(l.FindExact(QStringLiteral("abc")), 2);
    QCOMPARE(l.FindExact(QStringLiteral("Abc")), 0);
    QCOMPARE(l.FindExact(QString()), 1);
    QCOMPARE(l.FindExact(QStringLiteral("ab")), -1);
    QCOMPARE(l.FindExact(QStringLiteral("ABC")), -1);

    // Out-of-range reads are harmless; a selection past the end selects nothing.
    QCOMPARE(l.ItemData(99), 0);
    QCOMPARE(l.List(-1), QString());
    l.SetListIndex(99);
    QCOMPARE(l.ListIndex(), -1);

    l.Clear();
    QCOMPARE(l.ListCount(), 0);
    QCOMPARE(l.ListIndex(), -1);
    QCOMPARE(l.FindExact(QStringLiteral("abc")), -1);
}

void TestListControls::simpleComboPickPutsTextInEditField()
{
    SimpleCombo combo;
    combo.ReplaceAll({{QStringLiteral("片剂"), 1}, {QStringLiteral("注射剂"), 2}});
    combo.SetListIndex(1);
    QCOMPARE(combo.edit()->text(), QStringLiteral("注射剂"));
    combo.Clear();
    QCOMPARE(combo.Text(), QString());
}

void TestListControls::typingSelectsNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("simple combo") << "simple combo";
    QTest::newRow("editable combo") << "editable combo";
}

// Text typed over the selected entry leaves no entry selected, so a command
// never acts on the entry the text replaced; a pick selects again.
void TestListControls::typingSelectsNothing()
{
    QFETCH(QString, kind);
    Subject s = make(kind);
    s.owner->show();
    s.list->ReplaceAll({{QStringLiteral("abc"), 1}, {QStringLiteral("def"), 2}});
    s.list->SetListIndex(0);
    QCOMPARE(s.list->ListIndex(), 0);
    QLineEdit *edit = s.owner->findChild<QLineEdit *>();
    QVERIFY(edit);
    edit->setFocus();
    edit->end(false);
    QTest::keyClicks(edit, "x");
    QCOMPARE(s.list->ListIndex(), -1);
    QCOMPARE(s.list->Text(), QStringLiteral("abcx"));
    s.list->SetListIndex(1);
    QCOMPARE(s.list->ListIndex(), 1);
    QCOMPARE(s.list->Text(), QStringLiteral("def"));
}

void TestListControls::userPickRunsClickHandler()
{
    SimpleCombo combo;
    combo.resize(200, 200);
    combo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&combo));
    int clicks = 0, dbl = 0;
    combo.setOnClick([&] { ++clicks; });
    combo.setOnDblClick([&] { ++dbl; });
    combo.ReplaceAll({{QStringLiteral("one"), 1}, {QStringLiteral("two"), 2}});
    const QRect r = combo.view()->visualRect(combo.model()->index(1));
    QTest::mouseClick(combo.view()->viewport(), Qt::LeftButton, {}, r.center());
    QCOMPARE(combo.ListIndex(), 1);
    QCOMPARE(combo.Text(), QStringLiteral("two"));
    QCOMPARE(clicks, 1);
    QTest::mouseDClick(combo.view()->viewport(), Qt::LeftButton, {}, r.center());
    QCOMPARE(dbl, 1);

    // Only the user's own moves are picks: the row Qt makes current when an
    // entry goes, or when the list gets the focus, runs no click.
    clicks = 0;
    combo.RemoveItem(1);
    QCOMPARE(clicks, 0);
    QCOMPARE(combo.ListIndex(), -1);
    combo.edit()->setFocus();
    combo.edit()->setText(QStringLiteral("typed"));
    combo.view()->setFocus(Qt::TabFocusReason);
    QCOMPARE(clicks, 0);
    QCOMPARE(combo.ListIndex(), -1);
    QCOMPARE(combo.Text(), QStringLiteral("typed"));
    QTest::keyClick(combo.view(), Qt::Key_Down); // the first key moves to an entry and picks it
    QCOMPARE(clicks, 1);
    QCOMPARE(combo.ListIndex(), 0);
    QCOMPARE(combo.Text(), QStringLiteral("one"));

    QComboBox box;
    ComboList list(&box);
    int comboClicks = 0;
    list.setOnClick([&] { ++comboClicks; });
    list.ReplaceAll({{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}});
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QTest::keyClick(&box, Qt::Key_Down); // a keyboard pick in the closed drop-down
    QCOMPARE(comboClicks, 1);
    QCOMPARE(list.ListIndex(), 0);
}


namespace {

// A list in pinyin order with codes, long enough to scroll.
std::vector<ListEntry> drugList()
{
    std::vector<ListEntry> rows = {
        {QStringLiteral("Aspirin"), 1, {}},
        {QStringLiteral("阿莫西林"), 2, QStringLiteral("amxl")},
        {QStringLiteral("阿奇霉素"), 3, QStringLiteral("aqms")},
    };
    for (int i = 0; i < 60; ++i)
        rows.push_back({QStringLiteral("青霉素%1").arg(i, 2, 10, QLatin1Char('0')), 10 + i, QStringLiteral("qms%1").arg(i)});
    rows.push_back({QStringLiteral("头孢克洛"), 90, QStringLiteral("tbkl")});
    rows.push_back({QStringLiteral("头孢拉定"), 91, QStringLiteral("tbld")});
    rows.push_back({QStringLiteral("维生素B12"), 92, QStringLiteral("wssb12")});
    return rows;
}

} // namespace

void TestListControls::typeAheadPointsWithoutSelecting_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected"); // the entry pointed at; empty for none
    QTest::newRow("code") << "amxl" << "阿莫西林";
    QTest::newRow("code prefix, first in list order") << "tb" << "头孢克洛";
    QTest::newRow("code in capitals") << "TBL" << "头孢拉定";
    QTest::newRow("code with digits") << "wssb1" << "维生素B12";
    QTest::newRow("text") << "阿奇" << "阿奇霉素";
    QTest::newRow("text, letter case ignored") << "asp" << "Aspirin";
    QTest::newRow("a letter: text or code, whichever comes first") << "a" << "Aspirin";
    QTest::newRow("leading space") << " 头孢拉" << "头孢拉定";
    QTest::newRow("no entry") << "zz" << "";
    QTest::newRow("wildcard is no prefix") << "头*" << "";
}

// Typing in the edit field brings the first entry whose text or 拼音码 begins
// with the typed text into view, highlighted; nothing gets selected, no click
// runs, and the typed text stays what the commands read.
void TestListControls::typeAheadPointsWithoutSelecting()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    SimpleCombo combo;
    QVERIFY(showSmall(combo));
    combo.ReplaceAll(drugList());
    combo.SetListIndex(0);
    int clicks = 0;
    combo.setOnClick([&] { ++clicks; });
    combo.edit()->setFocus();
    combo.edit()->selectAll();
    TypeText(combo.edit(), typed);

    QCOMPARE(combo.Text(), typed);
    QCOMPARE(combo.ListIndex(), -1);
    QCOMPARE(clicks, 0);
    const int row = combo.TypeAheadIndex();
    QCOMPARE(row < 0 ? QString() : combo.List(row), expected);
    if (row < 0)
        return;
    const QModelIndex idx = combo.model()->index(row);
    QVERIFY(combo.view()->viewport()->rect().contains(combo.view()->visualRect(idx)));
    QVERIFY(idx.data(Qt::BackgroundRole).isValid());
    QVERIFY(!combo.model()->index(row == 0 ? 1 : 0).data(Qt::BackgroundRole).isValid());
}

// Down in the edit field picks the entry type-ahead points at; emptying the
// field, or a new fill, points at none.
void TestListControls::downPicksTheTypeAheadEntry()
{
    SimpleCombo combo;
    QVERIFY(showSmall(combo));
    combo.ReplaceAll(drugList());
    int clicks = 0;
    combo.setOnClick([&] { ++clicks; });
    combo.edit()->setFocus();
    QTest::keyClicks(combo.edit(), "tbl");
    QTest::keyClick(combo.edit(), Qt::Key_Down);
    QCOMPARE(clicks, 1);
    QCOMPARE(combo.Text(), QStringLiteral("头孢拉定"));
    QCOMPARE(combo.ItemData(combo.ListIndex()), 91);
    QCOMPARE(combo.TypeAheadIndex(), -1);

    combo.edit()->selectAll();
    QTest::keyClicks(combo.edit(), "q");
    QCOMPARE(combo.List(combo.TypeAheadIndex()), QStringLiteral("青霉素00"));
    QTest::keyClick(combo.edit(), Qt::Key_Backspace);
    QCOMPARE(combo.TypeAheadIndex(), -1);
    QTest::keyClick(combo.edit(), Qt::Key_Down); // nothing pointed at: no pick
    QCOMPARE(clicks, 1);
    QTest::keyClicks(combo.edit(), "q");
    combo.ReplaceAll(drugList());
    QCOMPARE(combo.TypeAheadIndex(), -1);
}

// The compact entries keep every entry's text, code and item data apart
// through changes of text, item data and removals.
void TestListControls::compactRowsKeepEachEntryThroughEdits()
{
    ListRows rows(drugList());
    const int n = rows.size();
    rows.setText(1, QStringLiteral("阿莫西林胶囊"));
    rows.setData(2, 300);
    rows.remove(0);
    rows.append(QString(), 5, QStringLiteral("x"));
    QCOMPARE(rows.size(), n);
    QCOMPARE(rows.text(0), QStringLiteral("阿莫西林胶囊"));
    QCOMPARE(rows.code(0), QStringLiteral("amxl"));
    QCOMPARE(rows.data(0), 2);
    QCOMPARE(rows.text(1), QStringLiteral("阿奇霉素"));
    QCOMPARE(rows.code(1), QStringLiteral("aqms"));
    QCOMPARE(rows.data(1), 300);
    QCOMPARE(rows.text(n - 2), QStringLiteral("维生素B12"));
    QCOMPARE(rows.code(n - 2), QStringLiteral("wssb12"));
    QVERIFY(rows.text(n - 1).isEmpty());
    QCOMPARE(rows.code(n - 1), QStringLiteral("x"));
    QCOMPARE(FindRow(rows, TypeAheadMatch(QStringLiteral("amxl"))), 0);
    QCOMPARE(FindRow(rows, [](const ListRows &r, int i) { return r.text(i) == QStringLiteral("阿奇霉素"); }), 1);
    for (int i = n - 1; i >= 0; --i)
        rows.remove(i);
    QVERIFY(rows.empty());
}


void TestListControls::longListReadsRowsOnlyAsAskedFor_data() { addWidgetKinds(); }

// A long list shows its first rows at once; an index past them reads on up to
// it, ListCount reads it whole.
void TestListControls::longListReadsRowsOnlyAsAskedFor()
{
    QFETCH(QString, kind);
    Subject s = make(kind);
    IListControl &l = *s.list;
    auto handed = std::make_shared<int>(0);
    l.ReplaceRows(numberedRows(kHeld, kLong, handed));
    QCOMPARE(modelOf(s)->rowCount(), kHeld);
    QVERIFY(!l.IsEmpty());
    QCOMPARE(l.List(kHeld - 1), numberedName(kHeld - 1));
    QCOMPARE(*handed, 0);

    QCOMPARE(l.ItemData(3000), 3000);
    QCOMPARE(l.List(3000), numberedName(3000));
    QVERIFY(modelOf(s)->rowCount() > 3000);
    QVERIFY(*handed < kLong / 2);
    QCOMPARE(firstMismatch(modelOf(s)->rows(), 0, modelOf(s)->rowCount()), -1);
    l.SetListIndex(4000);
    QCOMPARE(l.ListIndex(), 4000);
    QCOMPARE(l.Text(), numberedName(4000));
    QVERIFY(*handed < kLong / 2);

    // Past the end: empty text and item data 0, once every row is read.
    QCOMPARE(l.List(kLong), QString());
    QCOMPARE(l.ItemData(kLong + 5), 0);
    QCOMPARE(*handed, kLong - kHeld);
    QCOMPARE(l.ListCount(), kLong);
    QCOMPARE(l.List(kLong - 1), numberedName(kLong - 1));
    QCOMPARE(l.List(-1), QString());

    // Filled with no rows held: emptiness reads no further than the first row.
    l.ReplaceRows(numberedRows(0, kLong, handed));
    *handed = 0;
    QVERIFY(!l.IsEmpty());
    QVERIFY(*handed > 0 && *handed < kLong / 2);
    QCOMPARE(l.List(0), numberedName(0));
    l.ReplaceRows(numberedRows(0, 0, handed));
    QVERIFY(l.IsEmpty());
    QCOMPARE(l.ListCount(), 0);
}

void TestListControls::findReadsOnOnlyUntilAMatch_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("byData"); // FindItemData, else FindExact
    QTest::addColumn<int>("sought");  // the numbered entry sought; kLong and on are not in the list
    QTest::addColumn<int>("readsAtMost");
    QTest::newRow("text far down") << "simple combo" << false << 30042 << kLong / 2;
    QTest::newRow("item data far down") << "list box" << true << 30042 << kLong / 2;
    QTest::newRow("text among the rows held") << "combo" << false << 7 << 0;
    QTest::newRow("missing text") << "simple combo" << false << kLong << kLong;
    QTest::newRow("missing item data") << "list box" << true << kLong << kLong;
}

void TestListControls::findReadsOnOnlyUntilAMatch()
{
    QFETCH(QString, kind);
    QFETCH(bool, byData);
    QFETCH(int, sought);
    QFETCH(int, readsAtMost);
    Subject s = make(kind);
    auto handed = std::make_shared<int>(0);
    s.list->ReplaceRows(numberedRows(kHeld, kLong, handed));
    const int found = byData ? s.list->FindItemData(sought) : s.list->FindExact(numberedName(sought));
    QVERIFY(*handed <= readsAtMost);
    if (sought >= kLong) {
        QCOMPARE(found, -1);
        QCOMPARE(*handed, kLong - kHeld);
        return;
    }
    QCOMPARE(found, sought);
    QCOMPARE(s.list->List(found), numberedName(sought));
    QCOMPARE(s.list->ItemData(found), sought);
}

void TestListControls::addedEntryStaysWhereItWasAdded_data() { addWidgetKinds(); }

// An entry added to a list still being read goes after the rows held and
// stays there: rows read later come after it, and NewIndex and the selection
// stay on it.
void TestListControls::addedEntryStaysWhereItWasAdded()
{
    QFETCH(QString, kind);
    Subject s = make(kind);
    IListControl &l = *s.list;
    auto handed = std::make_shared<int>(0);
    l.ReplaceRows(numberedRows(kHeld, kShort, handed));
    const QString added = QStringLiteral("新增药品");
    l.AddItem(added);
    QCOMPARE(l.NewIndex(), kHeld);
    l.SetItemData(l.NewIndex(), -7);
    l.SetListIndex(l.NewIndex());
    QVERIFY(!modelOf(s)->rows().complete());

    QCOMPARE(l.ItemData(kHeld + 100), kHeld + 99); // reads rows in after it
    for (int i : {kHeld, l.NewIndex(), l.ListIndex(), l.FindExact(added)}) {
        QCOMPARE(i, kHeld);
        QCOMPARE(l.List(i), added);
        QCOMPARE(l.ItemData(i), -7);
    }
    QCOMPARE(l.Text(), added);
    QCOMPARE(l.ListCount(), kShort + 1);
    const ListRows &rows = modelOf(s)->rows();
    QCOMPARE(firstMismatch(rows, 0, kHeld), -1);
    QCOMPARE(firstMismatch(rows, kHeld + 1, kShort + 1, -1), -1);
    QCOMPARE(l.ListIndex(), kHeld);
}

void TestListControls::removingAHeldRowKeepsTheRestInOrder_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("removed");
    QTest::addColumn<int>("selected"); // -1 for none
    QTest::newRow("first row, selection after it") << "simple combo" << 0 << 40;
    QTest::newRow("last row held, selection before it") << "list box" << kHeld - 1 << 40;
    QTest::newRow("no selection") << "combo" << 10 << -1;
}

// Removing a row held reads nothing on; the rows read afterwards follow on
// without a gap or a row twice, and the selection stays on its entry.
void TestListControls::removingAHeldRowKeepsTheRestInOrder()
{
    QFETCH(QString, kind);
    QFETCH(int, removed);
    QFETCH(int, selected);
    Subject s = make(kind);
    IListControl &l = *s.list;
    auto handed = std::make_shared<int>(0);
    l.ReplaceRows(numberedRows(kHeld, kShort, handed));
    if (selected >= 0)
        l.SetListIndex(selected);
    l.RemoveItem(removed);
    QCOMPARE(*handed, 0);
    QCOMPARE(modelOf(s)->rowCount(), kHeld - 1);
    const int selectedNow = selected < 0 ? -1 : (selected > removed ? selected - 1 : selected);
    QCOMPARE(l.ListIndex(), selectedNow);

    QCOMPARE(l.ListCount(), kShort - 1);
    const ListRows &rows = modelOf(s)->rows();
    QCOMPARE(firstMismatch(rows, 0, removed), -1);
    QCOMPARE(firstMismatch(rows, removed, rows.size(), 1), -1);
    QCOMPARE(l.FindItemData(removed), -1);
    QCOMPARE(l.ListIndex(), selectedNow);
    if (selected >= 0)
        QCOMPARE(l.ItemData(l.ListIndex()), selected);
}

// Scrolling the list to the end of the rows read reads the next rows in order.
void TestListControls::scrollingReadsTheNextRows()
{
    SimpleCombo combo;
    QVERIFY(showSmall(combo));
    auto handed = std::make_shared<int>(0);
    combo.ReplaceRows(numberedRows(kHeld, kShort, handed));
    QCoreApplication::processEvents();
    ListModel *model = combo.model();
    const int before = model->rowCount();
    QVERIFY(before < kShort);

    combo.view()->scrollToBottom();
    QTRY_VERIFY(model->rowCount() > before);
    QVERIFY(model->rowCount() < kShort);
    QCOMPARE(firstMismatch(model->rows(), 0, model->rowCount()), -1);

    for (int i = 0; i < kShort && model->canFetchMore({}); ++i) {
        combo.view()->scrollToBottom();
        QCoreApplication::processEvents();
    }
    QVERIFY(!model->canFetchMore({}));
    QCOMPARE(model->rowCount(), kShort);
    QCOMPARE(firstMismatch(model->rows(), 0, kShort), -1);
}

void TestListControls::typeAheadReadsOnOnlyUntilTheEntry_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("expected"); // -1 for none
    QTest::addColumn<int>("readsAtMost");
    QTest::newRow("text far down") << numberedName(30042) << 30042 << kLong / 2;
    QTest::newRow("code far down, in capitals") << "MC030042" << 30042 << kLong / 2;
    QTest::newRow("text among the rows held") << numberedName(42) << 42 << 0;
    QTest::newRow("no entry") << "zz" << -1 << kLong;
}

void TestListControls::typeAheadReadsOnOnlyUntilTheEntry()
{
    QFETCH(QString, typed);
    QFETCH(int, expected);
    QFETCH(int, readsAtMost);
    SimpleCombo combo;
    QVERIFY(showSmall(combo));
    auto handed = std::make_shared<int>(0);
    combo.ReplaceRows(numberedRows(kHeld, kLong, handed));
    combo.edit()->setFocus();
    TypeText(combo.edit(), typed);
    QCOMPARE(combo.TypeAheadIndex(), expected);
    QCOMPARE(combo.ListIndex(), -1);
    QVERIFY(*handed <= readsAtMost);
    if (expected >= 0)
        QCOMPARE(combo.List(expected), numberedName(expected));
    else
        QCOMPARE(*handed, kLong - kHeld);
}

// Copies of a list still being read each read the rest themselves, from where
// the original had got to, and keep the entries added before the copy where
// they were.
void TestListControls::copiesOfALongListReadOnTheirOwn()
{
    auto handed = std::make_shared<int>(0);
    ListRows rows = numberedRows(kHeld, kShort, handed);
    rows.insertRead(rows.readMore(100));
    rows.append(u"新增", -1);
    ListRows copied(rows);
    ListRows assigned;
    assigned = rows;

    copied.readAll();
    QVERIFY(copied.complete());
    QCOMPARE(copied.size(), kShort + 1);
    QVERIFY(!rows.complete());
    QCOMPARE(rows.size(), kHeld + 101);
    const int added = kHeld + 100;
    for (ListRows *list : {&copied, &rows, &assigned}) {
        list->readAll();
        QCOMPARE(list->size(), kShort + 1);
        QCOMPARE(firstMismatch(*list, 0, added), -1);
        QCOMPARE(list->text(added), u"新增");
        QCOMPARE(list->data(added), -1);
        QCOMPARE(firstMismatch(*list, added + 1, kShort + 1, -1), -1);
    }
}

QTEST_MAIN(TestListControls)
#include "test_listcontrols.moc"
