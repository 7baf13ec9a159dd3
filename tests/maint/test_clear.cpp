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
        QTest::addColumn<int>("tab");
        QTest::addColumn<QList<int>>("answers"); // none queued: the default button
        QTest::addColumn<bool>("emptied");

        QTest::newRow("No keeps everything") << 1 << QList<int>{vbNo} << false;
        QTest::newRow("the default answer is No") << 1 << QList<int>{} << false;
        QTest::newRow("Yes on tab 1") << 1 << QList<int>{vbYes} << true;
        QTest::newRow("Yes on tab 3") << 3 << QList<int>{vbYes} << true;
        QTest::newRow("Yes on tab 5") << 5 << QList<int>{vbYes} << true;
        QTest::newRow("Yes on tab 6") << 6 << QList<int>{vbYes} << true;
    }
    void clears()
    {
        QFETCH(int, tab);
        QFETCH(QList<int>, answers);
        QFETCH(bool, emptied);

        MaintFixture fx;
        Module1::gDB->Execute("CREATE TABLE Notes (Note TEXT)");
        Module1::gDB->Execute("INSERT INTO Notes (Note) VALUES (?)", {"不属于药品数据"});
        fx.show(tab);
        const qlonglong before = fx.totalRows();
        const QString listBefore = Joined(*fx.w->cboSubject);
        fx.msgs.clear();
        fx.msgs.answers = answers;
        fx.w->cmdClear->click();

        QCOMPARE(Shown(fx.msgs), kQuestion);
        QCOMPARE(fx.count("SELECT COUNT(*) FROM Notes"), 1);
        if (!emptied) {
            QCOMPARE(fx.totalRows(), before);
            QCOMPARE(Joined(*fx.w->cboSubject), listBefore);
            QCOMPARE(Module1::glProID, 1);
            return;
        }
        QCOMPARE(fx.totalRows(), 0);
        QCOMPARE(fx.w->cboVelTypeList->ListCount(), 0);
        QCOMPARE(fx.w->cboSubject->ListCount(), tab == 6 ? 11 : 0); // tab 6 lists the section captions
        QCOMPARE(Module1::glProID, 0);
        const QString mismatch =
            DisplayMismatch(*fx.w, "txtProName=;txtCommName=;lstEName=;lstMIMS=;cboType=");
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }

    // A refused delete empties nothing: the nine tables stand or fall together.
    void failureEmptiesNothing()
    {
        MaintFixture fx;
        fx.db.execute("CREATE TRIGGER keep_agents BEFORE DELETE ON VelAgencies"
                      " BEGIN SELECT RAISE(ABORT, '代理关系被锁定'); END");
        const qlonglong before = fx.totalRows();
        fx.msgs.answers = {vbYes};
        fx.w->cmdClear->click();

        QCOMPARE(fx.msgs.count(), 2);
        QCOMPARE(fx.msgs.shown[1].style, vbOKOnly | vbInformation);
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

    // After emptying, a new product and its common name are added from scratch.
    void emptyThenAdd()
    {
        MaintFixture fx;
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
        QCOMPARE(fx.w->txtProName->text(), QStringLiteral("新药"));
        QCOMPARE(fx.w->txtCommName->text(), QStringLiteral("新通用名"));
    }
};

QTEST_MAIN(TestClear)
#include "test_clear.moc"
