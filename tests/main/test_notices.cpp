// Other workstations' changes reach the window: on a change notice it reads
// its lists and the current product again, keeping the selected entry, text
// typed into the value list and an editing panel with unsaved changes; a
// notice during a command waits for it; switching tab or product reads the
// database anyway.
//
// The connection is the program's own, decorated to deliver notices through a
// socket pair (DecoratedDb); the other workstation is a second connection.

#include "../maint/maintfixture.h"
#include "decorateddb.h"

using namespace velmora;
using namespace velmora::test;

namespace {

// The window with its connection delivering notices, and another workstation.
struct NoticeFixture : MaintFixture {
    NoticeFixture()
    {
        notices = DecorateConnection();
        w->WatchChangeNotices();
        other = otherWorkstation();
    }
    // The other workstation commits statements and the notice arrives.
    void elsewhere(const QStringList &statements)
    {
        for (const QString &sql : statements)
            other->Execute(sql);
        notices->Notify();
    }

    DecoratedDb *notices = nullptr;
    std::unique_ptr<Database> other;
};

const QString kNewForm = QStringLiteral("INSERT INTO DosageStyle (Pro_ID,剂型) VALUES (1,'颗粒')");

} // namespace

class TestNotices : public QObject {
    Q_OBJECT
private slots:
    // The list, the current product's display and its links follow; the
    // selected entry stays selected (by id, though its text changed).
    void refreshesKeepingTheSelection()
    {
        NoticeFixture fx;
        fx.pick(1);
        fx.elsewhere({"UPDATE ProductName SET ProductName='阿莫仙新', Manu_ID=2 WHERE Pro_ID=1",
                      "INSERT INTO ProductName (ProductName) VALUES ('洛索洛芬')",
                      "INSERT INTO VelmoEName (Pro_ID,EName) VALUES (1,'Amoxicillin')"});

        QTRY_COMPARE(Joined(*fx.w->cboSubject), QStringLiteral("阿莫仙新|芬必得|洛索洛芬|维生素C片"));
        QCOMPARE(fx.w->cboSubject->ItemData(fx.w->cboSubject->ListIndex()), 1);
        QCOMPARE(fx.w->cboSubject->Text(), QStringLiteral("阿莫仙新"));
        QCOMPARE((QList<qint32>{Module1::glProID, Module1::glCommNameID, Module1::glManuID}), (QList<qint32>{1, 1, 2}));
        const QString mismatch =
            DisplayMismatch(*fx.w, "txtProName=阿莫仙新;txtManufacturer=中美史克;lstEName=Amoxicillin|Amoxil");
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        QCOMPARE(Shown(fx.msgs), QString());
    }

    // The display column keeps the dosage form and the section or agent the
    // user chose there.
    void displayKeepsItsChoices()
    {
        NoticeFixture fx;
        fx.w->SelectDetailPage(kPageOther);
        SelectEntry(*fx.w->cboTypeList, QStringLiteral("片剂"));
        SelectEntry(*fx.w->cboDetailList, QStringLiteral("适应症"));
        fx.elsewhere({kNewForm, "UPDATE DosageStyle SET 适应症='新的适应症' WHERE Pro_ID=1 AND 剂型='片剂'"});

        QTRY_COMPARE(Joined(*fx.w->cboTypeList), QStringLiteral("胶囊|颗粒|片剂"));
        QCOMPARE(fx.w->cboTypeList->Text(), QStringLiteral("片剂"));
        QCOMPARE(fx.w->cboDetailList->Text(), QStringLiteral("适应症"));
        QCOMPARE(fx.w->txtDetail->toPlainText(), QStringLiteral("新的适应症"));
    }

    // Text typed into the value list's edit field (a name over an entry, a
    // query pattern) stays, with nothing selected.
    void typedTextStays_data()
    {
        QTest::addColumn<bool>("query");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<QString>("list");
        QTest::newRow("maintenance, 商品名")
            << false << 1 << "INSERT INTO ProductName (ProductName) VALUES ('洛索洛芬')"
            << "阿莫仙|芬必得|洛索洛芬|维生素C片";
        QTest::newRow("query, 制造商")
            << true << 4 << "INSERT INTO Manufacturer (Manufacturer) VALUES ('拜耳')" << "拜耳|华北制药|中美史克";
    }
    void typedTextStays()
    {
        QFETCH(bool, query);
        QFETCH(int, tab);
        QFETCH(QString, elsewhere);
        QFETCH(QString, list);

        NoticeFixture fx;
        fx.w->optAction[query ? 1 : 0]->setChecked(true);
        fx.show(tab);
        fx.w->cboSubject->edit()->selectAll();
        QTest::keyClicks(fx.w->cboSubject->edit(), "Ab*");
        QCOMPARE(fx.w->cboSubject->Text(), QStringLiteral("Ab*"));
        fx.elsewhere({elsewhere});

        QTRY_COMPARE(Joined(*fx.w->cboSubject), list);
        QCOMPARE(fx.w->cboSubject->Text(), QStringLiteral("Ab*"));
        QCOMPARE(fx.w->cboSubject->ListIndex(), -1);
    }

    // An editing panel with unsaved changes keeps them, and the values they
    // were typed over: saving then finds the change made elsewhere and refuses.
    // A panel without changes shows the stored values, and saving them writes
    // nothing new.
    void editingPanel_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("typed"); // empty: nothing typed
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<QString>("shows");   // the panel after the notice
        QTest::addColumn<QString>("message"); // on saving afterwards
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("stored"); // after saving

        const QString changed = QStringLiteral("该记录已被其他用户修改,现在显示的是最新内容。您的修改没有保存,请确认后重新修改。 / %1")
                                    .arg(kInfo);
        const QString section = "UPDATE DosageStyle SET 成份='别处的修改' WHERE Pro_ID=1 AND 剂型='胶囊'";
        const QString sectionCheck = "SELECT 成份 FROM DosageStyle WHERE Pro_ID=1 AND 剂型='胶囊'";
        const QString phone = "UPDATE AgentCompany SET 电话='010-99999999' WHERE Agen_ID=1";
        const QString phoneCheck = "SELECT 电话 FROM AgentCompany WHERE Agen_ID=1";
        QTest::newRow("6 edited: kept") << 6 << "我的修改" << section << "我的修改" << changed << sectionCheck
                                        << "别处的修改";
        QTest::newRow("6 not edited: read again") << 6 << "" << section << "别处的修改" << "" << sectionCheck
                                                  << "别处的修改";
        QTest::newRow("5 edited: kept") << 5 << "010-1" << phone << "010-1" << changed << phoneCheck
                                        << "010-99999999";
        QTest::newRow("5 not edited: read again") << 5 << "" << phone << "010-99999999" << "" << phoneCheck
                                                  << "010-99999999";
    }
    void editingPanel()
    {
        QFETCH(int, tab);
        QFETCH(QString, typed);
        QFETCH(QString, elsewhere);
        QFETCH(QString, shows);
        QFETCH(QString, message);
        QFETCH(QString, check);
        QFETCH(QString, stored);

        NoticeFixture fx;
        fx.show(tab);
        const auto panel = [&] {
            return tab == kTabAgency ? fx.w->txtAgecy[2]->text() : fx.w->txtComment->toPlainText();
        };
        if (!typed.isEmpty()) {
            if (tab == kTabAgency)
                fx.w->txtAgecy[2]->setText(typed);
            else
                fx.w->txtComment->setPlainText(typed);
        }
        fx.elsewhere({kNewForm, elsewhere});

        QTRY_COMPARE(Joined(*fx.w->cboTypeList), QStringLiteral("胶囊|颗粒|片剂")); // the refresh has run
        QCOMPARE(panel(), shows);
        fx.w->cmdSave->click();
        QCOMPARE(Shown(fx.msgs), message);
        QCOMPARE(fx.value(check), stored);
        QCOMPARE(panel(), stored);
    }

    // The current product deleted elsewhere: the first remaining one becomes
    // current, as after deleting it here.
    void currentProductDeletedElsewhere()
    {
        NoticeFixture fx;
        fx.pick(1);
        fx.elsewhere({"DELETE FROM VelmoEName WHERE Pro_ID=1", "DELETE FROM ProductName WHERE Pro_ID=1"});

        QTRY_COMPARE(Joined(*fx.w->cboSubject), QStringLiteral("芬必得|维生素C片"));
        QCOMPARE(Module1::glProID, 2);
        QCOMPARE(fx.w->cboSubject->ListIndex(), 0);
        const QString mismatch = DisplayMismatch(*fx.w, "txtProName=芬必得;txtCommName=布洛芬;lstEName=Fenbid|Ibuprofen");
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        QCOMPARE(Shown(fx.msgs), QString());
    }

    // Notices that keep coming (a busy catalogue) delay the refresh only so
    // long: it happens while they still come.
    void steadyNoticesStillRefresh()
    {
        NoticeFixture fx;
        fx.elsewhere({"INSERT INTO ProductName (ProductName) VALUES ('洛索洛芬')"});
        bool refreshed = false;
        for (int i = 0; i < 40 && !refreshed; ++i) {
            QTest::qWait(100);
            refreshed = Joined(*fx.w->cboSubject).contains(QStringLiteral("洛索洛芬"));
            fx.notices->Notify();
        }
        QVERIFY(refreshed);
    }

    // A notice while a command's dialog is up waits for the command: the
    // command works on the lists it started with, the refresh follows it.
    void waitsForTheCommand()
    {
        NoticeFixture fx;
        fx.pick(2);
        QString listDuringCommand;
        fx.input.whileAsked = [&] {
            fx.elsewhere({"INSERT INTO ProductName (ProductName) VALUES ('洛索洛芬')"});
            QTest::qWait(600); // longer than the notices' settling time
            listDuringCommand = Joined(*fx.w->cboSubject);
        };
        fx.input.answers = {InputAnswer{"芬必得缓释胶囊", 0}};
        fx.w->cmdSave->click();

        QCOMPARE(listDuringCommand, QStringLiteral("阿莫仙|芬必得|维生素C片"));
        QCOMPARE(fx.value("SELECT ProductName FROM ProductName WHERE Pro_ID=2"), QStringLiteral("芬必得缓释胶囊"));
        QTRY_COMPARE(Joined(*fx.w->cboSubject), QStringLiteral("阿莫仙|芬必得缓释胶囊|洛索洛芬|维生素C片"));
        QCOMPARE(fx.w->cboSubject->ItemData(fx.w->cboSubject->ListIndex()), 2);
        QCOMPARE(Shown(fx.msgs), QString());
    }

    // A connection replaced (as compaction or a reconnection does) is watched
    // from the next command on.
    void followsAReplacedConnection()
    {
        NoticeFixture fx;
        auto replacement = std::make_unique<DecoratedDb>(fx.db.open());
        DecoratedDb *notices = replacement.get();
        Module1::gDB = std::move(replacement);
        fx.input.answers = {InputAnswer{QString(), 0}}; // a command cancelled in its dialog
        fx.w->cmdSave->click();

        fx.other->Execute("INSERT INTO ProductName (ProductName) VALUES ('洛索洛芬')");
        notices->Notify();
        QTRY_COMPARE(Joined(*fx.w->cboSubject), QStringLiteral("阿莫仙|芬必得|洛索洛芬|维生素C片"));
    }

    // Without any notice, picking a product and selecting a tab read what
    // another workstation has stored.
    void switchingReadsTheDatabase()
    {
        MaintFixture fx;
        const std::unique_ptr<Database> other = fx.otherWorkstation();
        other->Execute("UPDATE ProductName SET ProductName='芬必得胶囊', CommName_ID=1 WHERE Pro_ID=2");
        other->Execute("UPDATE AgentCompany SET 电话='010-99999999' WHERE Agen_ID=1");

        fx.pick(2);
        QCOMPARE(fx.w->txtProName->text(), QStringLiteral("芬必得胶囊"));
        QCOMPARE(fx.w->txtCommName->text(), QStringLiteral("阿莫西林"));
        fx.show(kTabCommName);
        QCOMPARE(Joined(*fx.w->cboSubject), QStringLiteral("阿莫西林"));
        fx.show(kTabVelName);
        QCOMPARE(Joined(*fx.w->cboSubject), QStringLiteral("阿莫仙|芬必得胶囊|维生素C片"));
        fx.pick(1);
        fx.show(kTabAgency);
        QCOMPARE(fx.w->txtAgecy[2]->text(), QStringLiteral("010-99999999"));
    }

    // On a server the notice is the server's own: another workstation's
    // commit reaches the window through the real connection, and its own
    // writes send none that it acts on.
    void serverNoticeReachesTheWindow()
    {
        TempDb db(Storage::Server);
        db.install();
        MsgBoxRecorder msgs;
        frmMain w;
        w.Form_Load();
        QCOMPARE(Joined(*w.cboSubject), QStringLiteral("阿莫仙|芬必得|维生素C片"));

        const std::unique_ptr<Database> other = db.open();
        other->Execute("INSERT INTO ProductName (ProductName) VALUES ('洛索洛芬')");
        QTRY_COMPARE(Joined(*w.cboSubject), QStringLiteral("阿莫仙|芬必得|洛索洛芬|维生素C片"));

        // The window's own write is not news to it: typed text stays untouched.
        Module1::Db().Execute("INSERT INTO ProductName (ProductName) VALUES ('氨溴索')");
        w.cboSubject->SetText(QStringLiteral("阿"));
        QTest::qWait(600);
        QCOMPARE(Joined(*w.cboSubject), QStringLiteral("阿莫仙|芬必得|洛索洛芬|维生素C片"));
        QCOMPARE(w.cboSubject->Text(), QStringLiteral("阿"));
        QCOMPARE(Shown(msgs), QString());
    }
};

QTEST_MAIN(TestNotices)
#include "test_notices.moc"
