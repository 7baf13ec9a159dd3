// A catalogue longer than the rows a list shows at once: the trade-name list
// holds its first rows (or those around the current product) and reads on as
// needed, and adding, deleting,
// renaming, picking by type-ahead and switching tabs work on it as on a short
// list, without reading it whole. A query matching most of it shows its
// results the same way.

#include "maintfixture.h"

#include "../common/typing.h"
#include "db/filllist.h"
#include "db/statements.h"

#include <QTableView>

using namespace velmora;
using namespace velmora::test;

namespace {

const int kAdded = 1000; // products added to the sample ones; the list shows a few hundred at first

QString productName(int i)
{
    return QStringLiteral("药品%1").arg(i, 4, 10, QLatin1Char('0'));
}

// The trade names as the database orders them: what the list holds once read whole.
QStringList storedNames(MaintFixture &fx)
{
    return fx.values(schema::kAllProducts, {}, QLatin1Char('\n')).split(QLatin1Char('\n'));
}

int rowsHeld(const MaintFixture &fx)
{
    return fx.w->cboSubject->model()->rowCount();
}

void addProducts()
{
    Database &db = *Module1::gDB;
    db.BeginTrans();
    for (int i = 0; i < kAdded; ++i)
        db.Execute(QStringLiteral("INSERT INTO ProductName (ProductName) VALUES (?)"), {productName(i)});
    db.CommitTrans();
}

// The trade-name tab filled afresh, as on a first visit.
void refill(MaintFixture &fx)
{
    ForgetListFills();
    fx.show(kTabCommName);
    fx.show(kTabVelName);
}

} // namespace

class TestLongList : public QObject {
    Q_OBJECT

private slots:
    void editsOnAListStillBeingRead();
    void queryResultsReadAsNeeded();
};

void TestLongList::editsOnAListStillBeingRead()
{
    MaintFixture fx;
    addProducts();
    SimpleCombo &list = *fx.w->cboSubject;
    const int total = int(fx.count(QStringLiteral("SELECT COUNT(*) FROM ProductName")));

    // Added while the list is still being read: selected and current, after
    // the rows held then, where it stays once the list is read whole.
    refill(fx);
    const int held = rowsHeld(fx);
    QVERIFY(held < total);
    const QStringList before = storedNames(fx);
    const int addedAt = int(before.indexOf(list.List(0))) + held; // in the whole list
    fx.input.answers = {InputAnswer{QStringLiteral("新药甲"), 0}};
    fx.w->cmdAdd->click();
    QCOMPARE(Shown(fx.msgs), QString());
    const qint32 added = fx.newest("Pro_ID", "ProductName");
    QCOMPARE(Module1::glProID, added);
    QCOMPARE(list.Text(), QStringLiteral("新药甲"));
    QCOMPARE(list.ItemData(list.ListIndex()), added);
    QVERIFY(rowsHeld(fx) < total);
    QStringList expected = before;
    expected.insert(addedAt, QStringLiteral("新药甲"));
    QCOMPARE(Entries(list), expected);
    QCOMPARE(list.ListIndex(), addedAt);

    // Deleted from the rows read so far: gone from the list, which reads on
    // without a gap or a repeat.
    refill(fx);
    const QString doomed = productName(5);
    const qint32 doomedId = qint32(fx.count(QStringLiteral("SELECT Pro_ID FROM ProductName WHERE ProductName=?"), {doomed}));
    const int at = list.FindExact(doomed);
    QVERIFY(at >= 0 && at < rowsHeld(fx));
    list.SetListIndex(at);
    QCOMPARE(Module1::glProID, doomedId);
    fx.msgs.clear();
    fx.w->cmdDel->click();
    QCOMPARE(fx.count(QStringLiteral("SELECT COUNT(*) FROM ProductName WHERE Pro_ID=?"), {doomedId}), 0);
    QVERIFY(rowsHeld(fx) < total);
    QCOMPARE(list.FindItemData(doomedId), -1);
    QCOMPARE(Entries(list), storedNames(fx));

    // Renamed while the list is still being read: to a new name it changes
    // in place; to a name further down than the rows read it is refused.
    refill(fx);
    list.SetListIndex(list.FindExact(productName(7)));
    const qint32 renamed = Module1::glProID;
    fx.msgs.clear();
    fx.input.answers = {InputAnswer{productName(kAdded - 1), 0}};
    fx.w->cmdSave->click();
    QCOMPARE(Shown(fx.msgs), QStringLiteral("对不起!您输入的信息已经存在! / %1").arg(kInfo));
    QCOMPARE(fx.value(QStringLiteral("SELECT ProductName FROM ProductName WHERE Pro_ID=?"), {renamed}), productName(7));
    fx.msgs.clear();
    fx.input.answers = {InputAnswer{QStringLiteral("药品改名"), 0}};
    fx.w->cmdSave->click();
    QCOMPARE(Shown(fx.msgs), QString());
    QCOMPARE(fx.value(QStringLiteral("SELECT ProductName FROM ProductName WHERE Pro_ID=?"), {renamed}), QStringLiteral("药品改名"));
    QCOMPARE(list.Text(), QStringLiteral("药品改名"));
    QCOMPARE(list.ItemData(list.ListIndex()), renamed);
    QVERIFY(rowsHeld(fx) < total);

    // A product deep in the list picked by type-ahead stays selected when the
    // user comes back to the tab.
    refill(fx);
    const QString deep = productName(kAdded - 10);
    list.edit()->setFocus();
    list.edit()->selectAll(); // typed over the current product's name
    TypeText(list.edit(), deep);
    QTest::keyClick(list.edit(), Qt::Key_Down);
    QCOMPARE(list.Text(), deep);
    const qint32 deepId = Module1::glProID;
    QCOMPARE(fx.value(QStringLiteral("SELECT ProductName FROM ProductName WHERE Pro_ID=?"), {deepId}), deep);
    for (const bool afresh : {false, true}) {
        if (afresh)
            ForgetListFills();
        fx.show(kTabManufacturer);
        fx.show(kTabVelName);
        QVERIFY(list.ListIndex() >= 0);
        QCOMPARE(list.ItemData(list.ListIndex()), deepId);
        QCOMPARE(list.Text(), deep);
        // Read afresh (always on a server, which keeps no fills), the list
        // starts near the product, not at the top, where type-ahead had read
        // on up to it.
        const bool read = afresh || Module1::gDB->Kind() == Storage::Server;
        QCOMPARE(list.Rows()->hasBefore(), read);
        QCOMPARE(rowsHeld(fx) < total, read);
    }

    // Deleted where the list starts near it: the list is read again from
    // the top and its first entry becomes current, as after any delete.
    fx.msgs.clear();
    fx.w->cmdDel->click();
    QCOMPARE(fx.count(QStringLiteral("SELECT COUNT(*) FROM ProductName WHERE Pro_ID=?"), {deepId}), 0);
    const QString first = storedNames(fx).constFirst();
    QCOMPARE(list.ListIndex(), 0);
    QCOMPARE(list.Text(), first);
    QCOMPARE(fx.value(QStringLiteral("SELECT ProductName FROM ProductName WHERE Pro_ID=?"), {Module1::glProID}), first);
    QVERIFY(!list.Rows()->hasBefore());
    QVERIFY(rowsHeld(fx) < total);
    QCOMPARE(Entries(list), storedNames(fx));
}

// The results of a trade-name query that matches a thousand products: on a
// file they are read as the list needs them; they start at the current
// product, selected, when it is one of them, and at the first result
// otherwise. Read whole, they are the query's rows in the order it gives them.
void TestLongList::queryResultsReadAsNeeded()
{
    MaintFixture fx;
    addProducts();
    SimpleCombo &list = *fx.w->cboSubject;
    const QString pattern = QStringLiteral("药品*");
    const QStringList results =
        fx.values(QStringLiteral("SELECT ProductName FROM ProductName WHERE ProductName LIKE ?"), {pattern},
                  QLatin1Char('\n'))
            .split(QLatin1Char('\n'));
    QCOMPARE(results.size(), kAdded);
    const bool file = Module1::gDB->Kind() == Storage::File;
    const auto query = [&] {
        fx.w->optAction[1]->setChecked(true);
        fx.show(kTabVelName);
        list.edit()->setText(pattern);
        fx.w->cmdQuery->click();
        QCOMPARE(fx.w->SubjectTab(), kTabResult);
    };

    const QString deep = productName(kAdded - 20);
    const qint32 deepId = qint32(fx.count(QStringLiteral("SELECT Pro_ID FROM ProductName WHERE ProductName=?"), {deep}));
    fx.w->optAction[0]->setChecked(true);
    fx.pick(deepId);
    query();
    QCOMPARE(Shown(fx.msgs), QString());
    QCOMPARE(Module1::glProID, deepId);
    QCOMPARE(list.Text(), deep);
    QCOMPARE(list.ItemData(list.ListIndex()), deepId);
    QCOMPARE(list.Rows()->hasBefore(), file);
    QCOMPARE(rowsHeld(fx) < kAdded, file);
    QCOMPARE(Entries(list), results);

    // Not among the results: none selected, and they are not read whole to learn it.
    fx.w->optAction[0]->setChecked(true);
    fx.pick(1);
    QVERIFY(!list.Text().startsWith(QStringLiteral("药品")));
    query();
    QCOMPARE(Module1::glProID, 1);
    QCOMPARE(list.ListIndex(), -1);
    QVERIFY(!list.Rows()->hasBefore());
    QCOMPARE(rowsHeld(fx) < kAdded, file);
    QCOMPARE(list.List(0), results.constFirst());
    QCOMPARE(Entries(list), results);
}

QTEST_MAIN(TestLongList)
#include "test_longlist.moc"
