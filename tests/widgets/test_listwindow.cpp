// A long list that starts at an entry (the current product deep in a million)
// holds the rows around it; the rows before it are read only when something
// needs them, and come in above the rows held without moving what is shown
// or selected.

#include "listsubjects.h"

#include <QScrollBar>
#include <QTableView>
#include <QtTest>

using namespace velmora;
using namespace velmora::test;

namespace {

constexpr int kFirst = 60000; // the first entry held: the rest before it is still to be read

// A shown simple combo holding 400 entries from kFirst on, the 31st selected;
// before counts the rows read before them.
struct ShownWindow {
    SimpleCombo combo;
    std::shared_ptr<int> before = std::make_shared<int>(0);
    std::shared_ptr<int> after = std::make_shared<int>(0);
    bool show()
    {
        if (!showSmall(combo))
            return false;
        combo.ReplaceRows(numberedRowsFrom(kFirst, 400, kLong, before, after));
        combo.SetListIndex(30);
        return true;
    }
};

} // namespace

class TestListWindow : public QObject {
    Q_OBJECT
private slots:
    void findsReadTheRowsBeforeOnlyWhenNeeded_data();
    void findsReadTheRowsBeforeOnlyWhenNeeded();
    void selectionAndAddedEntryFollowTheRowsBefore_data() { addWidgetKinds(); }
    void selectionAndAddedEntryFollowTheRowsBefore();
    void reachingTheTopReadsTheRowsBefore();
    void homeGoesToTheFirstEntry();
    void addedEntryStaysInView();
};

void TestListWindow::findsReadTheRowsBeforeOnlyWhenNeeded_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("find"); // by "data", "text" (the first match) or "count"
    QTest::addColumn<int>("sought");
    QTest::addColumn<bool>("readsBefore");
    QTest::addColumn<bool>("readsAfter");
    QTest::newRow("item data held") << "simple combo" << "data" << kFirst + 7 << false << false;
    QTest::newRow("item data after those held") << "list box" << "data" << kFirst + 3000 << false << true;
    QTest::newRow("item data before those held") << "combo" << "data" << 123 << true << true;
    QTest::newRow("text held: an earlier entry may have it") << "simple combo" << "text" << kFirst + 7 << true
                                                             << false;
    QTest::newRow("count") << "list box" << "count" << 0 << true << true;
    QTest::newRow("no list: whole at once") << "buffer" << "data" << kFirst + 7 << true << true;
}

// Looking for an id among the rows held reads nothing; a text search wants the
// first match, so it reads the rows before first. Whatever was read, the
// entries stand in order and the index found is the entry's place among them.
void TestListWindow::findsReadTheRowsBeforeOnlyWhenNeeded()
{
    QFETCH(QString, kind);
    QFETCH(QString, find);
    QFETCH(int, sought);
    QFETCH(bool, readsBefore);
    QFETCH(bool, readsAfter);
    Subject s = make(kind);
    IListControl &l = *s.list;
    auto before = std::make_shared<int>(0);
    auto after = std::make_shared<int>(0);
    l.ReplaceRows(numberedRowsFrom(kFirst, kHeld, kLong, before, after));

    int found = -1;
    if (find == "data")
        found = l.FindItemData(sought);
    else if (find == "text")
        found = l.FindExact(numberedName(sought));
    else
        QCOMPARE(l.ListCount(), kLong);
    QCOMPARE(*before > 0, readsBefore);
    QCOMPARE(*after > 0, readsAfter);
    if (readsBefore)
        QCOMPARE(*before, kFirst); // all of them, once each
    const ListRows &rows = *l.Rows();
    const int shift = readsBefore ? 0 : kFirst;
    QCOMPARE(firstMismatch(rows, 0, rows.size(), shift), -1);
    if (find != "count") {
        QCOMPARE(found, sought - shift);
        QCOMPARE(l.ItemData(found), sought);
        QCOMPARE(l.List(found), numberedName(sought));
    }
}

// Rows read in before those held move the selected entry and the entry added
// last down with them.
void TestListWindow::selectionAndAddedEntryFollowTheRowsBefore()
{
    QFETCH(QString, kind);
    Subject s = make(kind);
    IListControl &l = *s.list;
    auto before = std::make_shared<int>(0);
    auto after = std::make_shared<int>(0);
    l.ReplaceRows(numberedRowsFrom(kFirst, kHeld, kShort + kFirst, before, after));
    l.SetListIndex(3);
    l.AddItem(QStringLiteral("新增"));
    QCOMPARE(*before, 0);

    QCOMPARE(l.ListCount(), kShort + kFirst + 1);
    QCOMPARE(l.ListIndex(), kFirst + 3);
    QCOMPARE(l.ItemData(l.ListIndex()), kFirst + 3);
    const int added = kFirst + kHeld; // after the rows held when it was added
    QCOMPARE(l.NewIndex(), added);
    QCOMPARE(l.List(added), QStringLiteral("新增"));
    QCOMPARE(firstMismatch(*l.Rows(), 0, added), -1);
    QCOMPARE(firstMismatch(*l.Rows(), added + 1, kShort + kFirst + 1, -1), -1);
}

// Scrolled to its top, the list reads rows before those held; the entries on
// screen stay on screen, the selection stays on its entry.
void TestListWindow::reachingTheTopReadsTheRowsBefore()
{
    ShownWindow w;
    QVERIFY(w.show());
    SimpleCombo &combo = w.combo;
    const std::shared_ptr<int> &before = w.before;
    QCoreApplication::processEvents();
    QCOMPARE(*before, 0); // the selected entry shown at once: nothing read above it
    QTableView *view = combo.view();
    QVERIFY(view->verticalScrollBar()->value() > 0);
    view->scrollToTop();
    QTRY_VERIFY(*before > 0);
    QVERIFY(*before < kFirst);
    QCOMPARE(combo.ListIndex(), *before + 30);
    QCOMPARE(combo.Text(), numberedName(kFirst + 30));
    QCOMPARE(firstMismatch(*combo.Rows(), 0, combo.model()->rowCount(), kFirst - *before), -1);
    QCoreApplication::processEvents();
    const QModelIndex top = view->indexAt(QPoint(1, 1));
    QCOMPARE(top.data().toString(), numberedName(kFirst)); // the row that was on top still is
    QVERIFY(view->verticalScrollBar()->value() > 0);
}

// Home in the list goes to the list's first entry, not the first held.
void TestListWindow::homeGoesToTheFirstEntry()
{
    ShownWindow w;
    QVERIFY(w.show());
    SimpleCombo &combo = w.combo;
    const std::shared_ptr<int> &before = w.before;
    combo.view()->setFocus();
    QTest::keyClick(combo.view(), Qt::Key_Home);
    QCOMPARE(*before, kFirst);
    QCOMPARE(combo.ListIndex(), 0);
    QCOMPARE(combo.Text(), numberedName(0));
}

// An entry added to a list still being read, selected, stays in view when
// the view reads the next rows on reaching the end.
void TestListWindow::addedEntryStaysInView()
{
    SimpleCombo combo;
    QVERIFY(showSmall(combo));
    auto after = std::make_shared<int>(0);
    combo.ReplaceRows(numberedRows(kHeld, kLong, after));
    combo.AddItem(QStringLiteral("新增"));
    combo.SetListIndex(combo.NewIndex());
    QTRY_VERIFY(*after > 0); // the view read on at the end
    QTableView *view = combo.view();
    const QRect shown = view->visualRect(combo.model()->index(combo.ListIndex()));
    QVERIFY(view->viewport()->rect().contains(shown));
    QCOMPARE(combo.ListIndex(), kHeld);
    QCOMPARE(combo.Text(), QStringLiteral("新增"));
}

QTEST_MAIN(TestListWindow)
#include "test_listwindow.moc"
