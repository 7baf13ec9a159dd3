// 清空: asked first (No by default), all nine tables in one transaction, other
// tables untouched, the lists and the display empty, and adding afterwards.

#include "maintfixture.h"

#include "db/msgbox.h"

using namespace velmora;
using namespace velmora::test;

namespace {
const QString kQuestion = QStringLiteral("您确实想清空数据库中的全部记录吗?此操作不能撤销! / %1")
                              .arg(vbYesNo | vbQuestion | vbDefaultButton2);
} // namespace

class TestClear : public QObject {
    Q_OBJECT
private slots:
    void clears_data()
    {
        QTest::addColumn<bool>("query");
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QList<int>>("answers"); // none queued: the default button
        QTest::addColumn<bool>("emptied");

        QTest::newRow("No keeps everything") << false << 1 << false << QList<int>{vbNo} << false;
        QTest::newRow("the default answer is No") << false << 1 << false << QList<int>{} << false;
        QTest::newRow("Yes on tab 1") << false << 1 << false << QList<int>{vbYes} << true;
        QTest::newRow("Yes on tab 1, English names") << false << 1 << true << QList<int>{vbYes} << true;
        QTest::newRow("Yes on tab 2") << false << 2 << false << QList<int>{vbYes} << true;
        QTest::newRow("Yes on tab 3") << false << 3 << false << QList<int>{vbYes} << true;
        QTest::newRow("Yes on tab 3, English") << false << 3 << true << QList<int>{vbYes} << true;
        QTest::newRow("Yes on tab 4") << false << 4 << false << QList<int>{vbYes} << true;
        QTest::newRow("Yes on tab 5") << false << 5 << false << QList<int>{vbYes} << true;
        QTest::newRow("Yes on tab 6") << false << 6 << false << QList<int>{vbYes} << true;
        QTest::newRow("query mode: No") << true << 4 << false << QList<int>{vbNo} << false;
        QTest::newRow("query mode: all values") << true << 4 << false << QList<int>{vbYes} << true;
        QTest::newRow("query mode: kinds in English") << true << 3 << true << QList<int>{vbYes} << true;
        QTest::newRow("query mode: the last query's result") << true << 6 << false << QList<int>{vbYes} << true;
    }
    void clears()
    {
        QFETCH(bool, query);
        QFETCH(int, tab);
        QFETCH(bool, english);
        QFETCH(QList<int>, answers);
        QFETCH(bool, emptied);

        MaintFixture fx;
        Module1::gDB->Execute("CREATE TABLE Notes (Note TEXT)");
        Module1::gDB->Execute("INSERT INTO Notes (Note) VALUES (?)", {"不属于药品数据"});
        if (query) {
            fx.w->optAction[1]->setChecked(true);
            if (tab == kTabResult) { // the result of a query for a manufacturer
                fx.show(kTabManufacturer);
                fx.w->cboSubject->edit()->setText(QStringLiteral("华北制药"));
                fx.w->cmdQuery->click();
                QCOMPARE(Joined(*fx.w->cboSubject), QStringLiteral("阿莫仙"));
            }
        }
        fx.show(tab, english);
        QVERIFY(fx.w->cboSubject->ListCount() > 0);
        const qlonglong before = fx.totalRows();
        const QString listBefore = Joined(*fx.w->cboSubject);
        fx.msgs.clear();
        fx.msgs.answers = answers;
        fx.w->cmdClear->click();

        QCOMPARE(Shown(fx.msgs), kQuestion);
        QCOMPARE(fx.msgs.last().title, kAppTitle);
        QCOMPARE(fx.count("SELECT COUNT(*) FROM Notes"), 1);
        if (!emptied) {
            QCOMPARE(fx.totalRows(), before);
            QCOMPARE(Joined(*fx.w->cboSubject), listBefore);
            QCOMPARE(Module1::glProID, 1);
            return;
        }
        QCOMPARE(fx.totalRows(), 0);
        QCOMPARE(fx.w->cboVelTypeList->ListCount(), 0);
        const bool sections = tab == kTabResult && !query; // tab 6 lists the section captions
        QCOMPARE(fx.w->cboSubject->ListCount(), sections ? 11 : 0);
        QCOMPARE(fx.w->cboSubject->Text(), sections ? QStringLiteral("成份") : QString());
        QCOMPARE(Module1::glProID, 0);
        QCOMPARE(Module1::glCommNameID, 0);
        QCOMPARE(Module1::glManuID, 0);
        const QString mismatch = DisplayMismatch(
            *fx.w, "txtProName=;txtCommName=;txtManufacturer=;lstEName=;lstMIMS=;cboType=;txtDetail=;txtComment=;"
                   "txtAgecy(0)=;txtAgecy(1)=");
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }

    // A refused delete empties nothing: the nine tables stand or fall together.
    // The refusal comes from the table emptied last, after all the others.
    void failureEmptiesNothing()
    {
        MaintFixture fx;
        QStringList order;
        for (const QString &table : Module1::gDB->TableDefs())
            if (kDataTables.contains(table))
                order << table;
        QCOMPARE(order.size(), 9);
        FailWrites(fx.db, "DELETE", order.last(), "代理关系被锁定");
        const qlonglong before = fx.totalRows();
        fx.msgs.answers = {vbYes};
        fx.w->cmdClear->click();

        QCOMPARE(fx.msgs.count(), 2);
        QCOMPARE(fx.msgs.shown[1].style, kFailure);
        QVERIFY(fx.msgs.shown[1].prompt.contains("代理关系被锁定"));
        QCOMPARE(fx.totalRows(), before);
        QCOMPARE(fx.w->cboSubject->ListCount(), 3);
    }

    void emptyDatabase()
    {
        MaintFixture fx(false);
        fx.msgs.answers = {vbYes};
        fx.w->cmdClear->click();
        QCOMPARE(Shown(fx.msgs), kQuestion);
        QCOMPARE(fx.totalRows(), 0);
    }

    // After emptying, a new product and its common name are added from scratch,
    // under ids that were never given before.
    void emptyThenAdd()
    {
        MaintFixture fx;
        const qint32 lastProduct = fx.newest("Pro_ID", "ProductName");
        const qint32 lastCommonName = fx.newest("CommName_ID", "CommonNames");
        fx.msgs.answers = {vbYes};
        fx.w->cmdClear->click();
        fx.input.answers = {InputAnswer{"新药", 0}, InputAnswer{"新通用名", 0}};
        fx.w->cmdAdd->click();
        fx.show(2);
        fx.w->cmdAdd->click();

        QCOMPARE(Shown(fx.msgs), kQuestion);
        QCOMPARE(fx.count("SELECT COUNT(*) FROM ProductName"), 1);
        QCOMPARE(fx.value("SELECT CommonName FROM ProductName INNER JOIN CommonNames"
                          " ON ProductName.CommName_ID=CommonNames.CommName_ID WHERE ProductName=?",
                          {"新药"}),
                 QStringLiteral("新通用名"));
        QCOMPARE(Module1::glProID, qint32(fx.count("SELECT Pro_ID FROM ProductName")));
        QVERIFY2(Module1::glProID > lastProduct, qPrintable(QString::number(Module1::glProID)));
        QVERIFY(fx.count("SELECT CommName_ID FROM CommonNames") > lastCommonName);
        QCOMPARE(Module1::glCommNameID, qint32(fx.count("SELECT CommName_ID FROM CommonNames")));
        QCOMPARE(fx.w->txtProName->text(), QStringLiteral("新药"));
        QCOMPARE(fx.w->txtCommName->text(), QStringLiteral("新通用名"));
    }
};

QTEST_MAIN(TestClear)
#include "test_clear.moc"
