// Message boxes without a dialog: the default answer and handler replacement.

#include "db/msgbox.h"

#include <QtTest>

using namespace velmora;

// Checks MsgBox without showing a dialog. With no handler installed it answers with the style's
// default button. SetMsgBoxHandler swaps in a callback and returns the one it replaced, so a test
// can put the old one back.
class TestMsgBox : public QObject {
    Q_OBJECT

private slots:
    void defaultHandlerAnswersDefaultButton_data();
    void defaultHandlerAnswersDefaultButton();
    void handlerIsReplacedAndRestored();
};

void TestMsgBox::defaultHandlerAnswersDefaultButton_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("answer");
    QTest::newRow("OK only") << int(vbOKOnly) << int(vbOK);
    QTest::newRow("exclamation") << int(vbExclamation) << int(vbOK);
    QTest::newRow("Yes/No") << int(vbYesNo | vbQuestion) << int(vbYes);
    // vbDefaultButton2 makes the second button of Yes/No the default, so the expected answer moves
    // from Yes to No.
    QTest::newRow("Yes/No, No is the default") << int(vbYesNo | vbQuestion | vbDefaultButton2) << int(vbNo);
}

void TestMsgBox::defaultHandlerAnswersDefaultButton()
{
    QFETCH(int, style);
    QFETCH(int, answer);
    // Passing nullptr reinstates the default answer, so a handler left installed elsewhere cannot
    // decide these rows.
    SetMsgBoxHandler(nullptr);
    QCOMPARE(MsgBox(QStringLiteral("对不起!"), style), answer);
}

void TestMsgBox::handlerIsReplacedAndRestored()
{
    QStringList seen;
    const MsgBoxHandler before = SetMsgBoxHandler([&](const QString &prompt, int style, const QString &title) {
        seen << QStringLiteral("%1|%2|%3").arg(prompt).arg(style).arg(title);
        return int(vbNo);
    });
    QVERIFY(!before); // the default was in place

    QCOMPARE(MsgBox(QStringLiteral("确定吗?"), vbYesNo | vbQuestion), int(vbNo));
    // The handler receives the style as a plain int (vbYesNo | vbQuestion gives 36) and a title
    // MsgBox fills in when the caller gives none.
    QCOMPARE(seen, QStringList{QStringLiteral("确定吗?|36|Qorvin药品信息管理")});

    // Restoring the empty handler hands back the lambda, whose capture of seen must not outlive
    // this scope.
    const MsgBoxHandler mine = SetMsgBoxHandler(before);
    QVERIFY(bool(mine));
    QCOMPARE(MsgBox(QStringLiteral("确定吗?"), vbYesNo | vbQuestion), int(vbYes));
    // The replaced lambda is no longer called.
    QCOMPARE(seen.size(), 1);
}

QTEST_GUILESS_MAIN(TestMsgBox)
#include "test_msgbox.moc"
