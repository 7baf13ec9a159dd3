// 更正拼音码: the user corrects a name's pinyin code from the value list's
// context menu; the corrected code is kept, found by queries and type-ahead,
// and an emptied code goes back to the computed one.

#include "maintfixture.h"
#include "maint/namecode.h"

#include <QAction>
#include <QtTest>

#include <optional>

using namespace velmora;
using namespace velmora::test;

namespace {

// Answers the code prompts from a queue (nothing: cancelled) and records what was asked.
struct ScriptedCodes {
    ScriptedCodes()
    {
        previous = SetCodeAsker([this](const QString &name, const QString &code) -> std::optional<QString> {
            asked << name + QLatin1Char('=') + code;
            if (answers.isEmpty())
                return std::nullopt;
            return answers.takeFirst();
        });
    }
    ~ScriptedCodes() { SetCodeAsker(previous); }

    QStringList answers;
    QStringList asked;
    CodeAsker previous;
};

} // namespace

class TestNameCode : public QObject {
    Q_OBJECT
private slots:
    void correctedCodeIsKeptAndFound();
    void invalidCodeIsAskedAgainAndEmptyCodeGoesBack();
    void listsWithoutCodesAreRefused_data();
    void listsWithoutCodesAreRefused();
};

// A product whose reading the user holds wrong gets its own code: stored
// beside the name, kept through later writes and a reopen, shown to
// type-ahead and found by a code query, with the entry still selected.
void TestNameCode::correctedCodeIsKeptAndFound()
{
    MaintFixture f;
    f.db.execute(QStringLiteral("INSERT INTO ProductName (Pro_ID, ProductName) VALUES (?, ?)"),
                 {5, QStringLiteral("长春新碱")});
    ScriptedCodes codes;
    codes.answers << QStringLiteral(" ZCXJ ");
    f.show(kTabVelName);
    f.w->RefreshSubjectList();
    SelectEntry(*f.w->cboSubject, QStringLiteral("长春新碱"));
    f.w->mnuNameCode->trigger();

    QCOMPARE(codes.asked, QStringList{"长春新碱=ccxj"});
    QCOMPARE(f.msgs.count(), 0);
    QCOMPARE(f.value(QStringLiteral("SELECT CodeFixed FROM ProductName WHERE Pro_ID=5")), QStringLiteral("zcxj"));
    QCOMPARE(f.w->cboSubject->Text(), QStringLiteral("长春新碱"));
    QCOMPARE(Module1::glProID, 5);

    // Kept through another write and a reopen; the computed code stays beside it.
    f.db.execute(QStringLiteral("INSERT INTO ProductName (Pro_ID, ProductName) VALUES (?, ?)"),
                 {6, QStringLiteral("重组人胰岛素")});
    f.w.reset();
    f.db.install();
    f.w = std::make_unique<frmMain>();
    f.w->Form_Load();
    QCOMPARE(f.value(QStringLiteral("SELECT CodeFixed FROM ProductName WHERE Pro_ID=5")), QStringLiteral("zcxj"));
    QCOMPARE(f.value(QStringLiteral("SELECT NameCode FROM ProductName WHERE Pro_ID=5")), QStringLiteral("ccxj"));

    f.w->optAction[1]->setChecked(true);
    f.show(kTabVelName);
    f.w->cboSubject->edit()->selectAll();
    QTest::keyClicks(f.w->cboSubject->edit(), "zcx");
    QCOMPARE(f.w->cboSubject->List(f.w->cboSubject->TypeAheadIndex()), QStringLiteral("长春新碱"));
    f.w->cmdQuery->click();
    QCOMPARE(Entries(*f.w->cboSubject), QStringList{"长春新碱"});
    QCOMPARE(f.msgs.count(), 0);
}

// A code of other characters is refused with a message and asked again with
// what was typed; cancelling then stores nothing. An emptied code removes the
// correction. Other tabs' names take codes too.
void TestNameCode::invalidCodeIsAskedAgainAndEmptyCodeGoesBack()
{
    MaintFixture f;
    ScriptedCodes codes;
    const QString fixed = QStringLiteral("SELECT CodeFixed FROM Manufacturer WHERE Manufacturer='中美史克'");
    f.w->optAction[1]->setChecked(true);
    f.show(kTabManufacturer);
    SelectEntry(*f.w->cboSubject, QStringLiteral("中美史克"));

    codes.answers << QStringLiteral("zm-sk"); // then cancelled
    f.w->mnuNameCode->trigger();
    QCOMPARE(codes.asked, (QStringList{"中美史克=zmsk", "中美史克=zm-sk"}));
    QCOMPARE(Shown(f.msgs), QStringLiteral("拼音码只能由字母和数字组成。 / %1").arg(kFailure));
    QCOMPARE(f.value(fixed), QString());

    codes.answers << QStringLiteral("zs");
    f.w->mnuNameCode->trigger();
    QCOMPARE(f.value(fixed), QStringLiteral("zs"));
    QCOMPARE(f.w->cboSubject->Text(), QStringLiteral("中美史克"));
    QCOMPARE(f.w->cboSubject->List(f.w->cboSubject->ListIndex()), QStringLiteral("中美史克"));

    codes.answers << QString();
    f.w->mnuNameCode->trigger();
    QCOMPARE(codes.asked.last(), QStringLiteral("中美史克=zs"));
    QCOMPARE(f.value(fixed), QString());
    QCOMPARE(f.msgs.count(), 1);
}

void TestNameCode::listsWithoutCodesAreRefused_data()
{
    QTest::addColumn<bool>("query");
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("english");
    QTest::addColumn<bool>("select");
    QTest::addColumn<QString>("message");
    const QString noCodes = QStringLiteral("只有中文名称有拼音码：请在商品名、通用名、中文分类、生产厂家或代理商列表中选择。");
    QTest::newRow("English names") << false << 1 << true << true << noCodes;
    QTest::newRow("English categories") << true << 3 << true << true << noCodes;
    QTest::newRow("sections of tab 6") << false << 6 << false << true << noCodes;
    QTest::newRow("nothing selected") << true << 2 << false << false
                                      << QStringLiteral("请先在列表中选择要更正拼音码的名称。");
}

// Lists without pinyin codes, or no entry selected: a message, nothing asked or stored.
void TestNameCode::listsWithoutCodesAreRefused()
{
    QFETCH(bool, query);
    QFETCH(int, tab);
    QFETCH(bool, english);
    QFETCH(bool, select);
    QFETCH(QString, message);
    MaintFixture f;
    ScriptedCodes codes;
    codes.answers << QStringLiteral("abc");
    f.w->optAction[query ? 1 : 0]->setChecked(true);
    f.show(tab, english);
    QVERIFY(f.w->cboSubject->ListCount() > 0);
    if (select)
        f.w->cboSubject->SetListIndex(0);
    else
        QTest::keyClicks(f.w->cboSubject->edit(), "x"); // typing leaves nothing selected
    f.w->mnuNameCode->trigger();
    QCOMPARE(Shown(f.msgs), QStringLiteral("%1 / %2").arg(message).arg(kInfo));
    QVERIFY(codes.asked.isEmpty());
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM ProductName WHERE CodeFixed IS NOT NULL")), 0);
}

QTEST_MAIN(TestNameCode)
#include "test_namecode.moc"
