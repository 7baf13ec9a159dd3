// Two workstations on one catalogue: a change made elsewhere between loading
// (or the dialog) and saving is refused, not overwritten, and the window shows
// the stored value; the same user saving twice goes through; a record deleted
// elsewhere is reported in plain words, with the lists read again.
//
// The other workstation is MainFixture::otherWorkstation(), a second
// connection to the same catalogue; the statements are plain SQL that any
// backend runs.

#include "maintfixture.h"

using namespace velmora;
using namespace velmora::test;

namespace {

// Expected text of the refusal shown when the stored value changed under the user, in the same
// "prompt / style" form that the tests build from the last message box before comparing.
const QString kChanged = QStringLiteral("该记录已被其他用户修改,现在显示的是最新内容。您的修改没有保存,请确认后重新修改。 / %1")
                             .arg(kInfo);

// Builds an expected message in the "prompt / style" form with the kInfo style, reading the prompt
// from a UTF-8 literal so that the Chinese text compares equal to the QString prompt.
QString info(const char *text)
{
    return QStringLiteral("%1 / %2").arg(QString::fromUtf8(text)).arg(kInfo);
}

// Picks the list a tab edits, so that the tests can read its entries the same way on every tab.
IListControl &listOf(frmMain &w, int tab)
{
    // kTabResult uses cboVelTypeList and every other tab uses cboSubject; both sides are cast to
    // IListControl so the conditional has one type and returns a reference, not a copy.
    return tab == kTabResult ? static_cast<IListControl &>(*w.cboVelTypeList)
                             : static_cast<IListControl &>(*w.cboSubject);
}

// Types into the editing panel of tab 5 (the phone box) or 6 (the section text).
void typeIntoEditor(frmMain &w, int tab, const QString &text)
{
    // kTabAgency gets the text in txtAgecy[2], and any other tab gets it in txtComment.
    if (tab == kTabAgency)
        w.txtAgecy[2]->setText(text);
    else
        w.txtComment->setPlainText(text);
}

// Maps the data's command column to a button.
QPushButton *button(frmMain &w, const QString &command)
{
    // "add" gives cmdAdd, "delete" gives cmdDel, and any other string, including "save", gives
    // cmdSave.
    return command == QLatin1String("add") ? w.cmdAdd : command == QLatin1String("delete") ? w.cmdDel : w.cmdSave;
}

// The other workstation deletes product 1 with everything that is its own.
const QStringList kProduct1Deleted = {
    "DELETE FROM VelAgencies WHERE Pro_ID=1", "DELETE FROM VelmoEName WHERE Pro_ID=1",
    "DELETE FROM VelmoKinds WHERE Pro_ID=1", "DELETE FROM DosageStyle WHERE Pro_ID=1",
    "DELETE FROM ProductName WHERE Pro_ID=1"};

} // namespace

// Each slot builds a fresh MaintFixture, and a second connection from otherWorkstation() writes
// between the user's loading and clicking.
class TestConcurrency : public QObject {
    Q_OBJECT
private slots:
    // The other workstation changes what the user saw: while the dialog is up
    // (tabs 1 to 4), or after the panel was loaded (tabs 5 and 6).
    void lostUpdateRefused_data()
    {
        // Chooses the button through button(). It also decides whether an input dialog is expected
        // (only for non-delete commands) and how many message boxes appear: delete shows its
        // confirmation first.
        QTest::addColumn<QString>("command"); // "save", "delete" or "add"
        // Passed to fx.pick before the tab is shown. The current product id must still equal it
        // after the refusal.
        QTest::addColumn<int>("pick");        // product made current first
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("typed");   // into the editing panel (tabs 5, 6)
        // Given to the input dialog together with id as its only InputAnswer. It is ignored on
        // tabs that open no dialog.
        QTest::addColumn<QString>("answer");  // the dialog's
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("elsewhere"); // the other workstation's statement
        QTest::addColumn<QString>("message");
        // A query read through fx.value after the click. Its result must equal expect, which
        // proves that the other workstation's value survived.
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("expect");  // the other workstation's value, kept
        QTest::addColumn<QString>("list");
        // A "control=value;..." spec for DisplayMismatch; an empty mismatch means every named
        // control shows that value.
        QTest::addColumn<QString>("display"); // the stored value shown

        // The other workstation renames product 1 while the dialog is open. The name list is read
        // again, so it shows the new name in place of 阿莫仙.
        QTest::newRow("修改 1 中文: renamed elsewhere")
            << "save" << 1 << 1 << false << "" << "阿莫仙胶囊" << 0
            << "UPDATE ProductName SET ProductName='阿莫仙新' WHERE Pro_ID=1" << kChanged
            << "SELECT ProductName FROM ProductName WHERE Pro_ID=1" << "阿莫仙新" << "阿莫仙新|芬必得|维生素C片"
            << "txtProName=阿莫仙新";
        // In English mode the refusal is the name-not-found message with plain vbOKOnly style,
        // because the English name the user had loaded no longer exists after the other update.
        QTest::newRow("修改 1 英文: renamed elsewhere")
            << "save" << 1 << 1 << true << "" << "Amoxil 500" << 0
            << "UPDATE VelmoEName SET EName='Amoxil X' WHERE Pro_ID=1"
            << QStringLiteral("对不起!数据库中找不到指定的英文名! / %1").arg(vbOKOnly)
            << "SELECT EName FROM VelmoEName WHERE Pro_ID=1" << "Amoxil X" << "Amoxil X"
            << "lstEName=Amoxil X";
        QTest::newRow("修改 2: common name re-pointed elsewhere")
            << "save" << 1 << 2 << false << "" << "阿莫西林钠" << 0
            << "UPDATE ProductName SET CommName_ID=2 WHERE Pro_ID=1" << kChanged
            << "SELECT CommName_ID FROM ProductName WHERE Pro_ID=1" << "2" << "布洛芬" << "txtCommName=布洛芬";
        // Product 1 is linked to kinds 1 and 2, so the check excludes kind 2 to read the link that
        // the other workstation moved from 1 to 3.
        QTest::newRow("修改 3: kind link re-pointed elsewhere")
            << "save" << 1 << 3 << false << "" << "抗菌药" << 0
            << "UPDATE VelmoKinds SET MIMSKind_ID=3 WHERE Pro_ID=1 AND MIMSKind_ID=1"
            << info("对不起!数据库中找不到该商品的这个MIMS分类!")
            << "SELECT MIMSKind_ID FROM VelmoKinds WHERE Pro_ID=1 AND MIMSKind_ID<>2" << "3" << "解热镇痛药"
            << "lstMIMS=解热镇痛药";
        QTest::newRow("修改 4: manufacturer re-pointed elsewhere")
            << "save" << 1 << 4 << false << "" << "拜耳" << 0
            << "UPDATE ProductName SET Manu_ID=2 WHERE Pro_ID=1" << kChanged
            << "SELECT Manu_ID FROM ProductName WHERE Pro_ID=1" << "2" << "中美史克" << "txtManufacturer=中美史克";
        QTest::newRow("保存 5: contacts changed elsewhere")
            << "save" << 1 << 5 << false << "010-11111111" << "" << 0
            << "UPDATE AgentCompany SET 电话='010-99999999' WHERE Agen_ID=1" << kChanged
            << "SELECT 电话 FROM AgentCompany WHERE Agen_ID=1" << "010-99999999" << "康达医药"
            << "txtAgecy(0)=王明;txtAgecy(2)=010-99999999";
        // Product 2's agent starts with no phone; a value filled in elsewhere still counts as a
        // change, so the user's "021-1" is refused.
        QTest::newRow("保存 5: an empty contact filled elsewhere")
            << "save" << 2 << 5 << false << "021-1" << "" << 0
            << "UPDATE AgentCompany SET 电话='021-2' WHERE Agen_ID=2" << kChanged
            << "SELECT 电话 FROM AgentCompany WHERE Agen_ID=2" << "021-2" << "远华代理" << "txtAgecy(2)=021-2";
        QTest::newRow("保存 6: section changed elsewhere")
            << "save" << 1 << 6 << false << "我的修改" << "" << 0
            << "UPDATE DosageStyle SET 成份='阿莫西林 0.5g' WHERE Pro_ID=1 AND 剂型='胶囊'" << kChanged
            << "SELECT 成份 FROM DosageStyle WHERE Pro_ID=1 AND 剂型='胶囊'" << "阿莫西林 0.5g" << "胶囊|片剂"
            << "txtComment=阿莫西林 0.5g";
        // Delete asks no input dialog, so the other update runs before the click; the refusal
        // follows the confirmation box.
        QTest::newRow("删除 2: common name re-pointed elsewhere")
            << "delete" << 1 << 2 << false << "" << "" << 0
            << "UPDATE ProductName SET CommName_ID=2 WHERE Pro_ID=1" << kChanged
            << "SELECT CommName_ID FROM ProductName WHERE Pro_ID=1" << "2" << "布洛芬" << "txtCommName=布洛芬";
        // An add on tab 4 for product 3 is refused when another workstation gives the product a
        // manufacturer while the dialog is open.
        QTest::newRow("新增 4: manufacturer set elsewhere")
            << "add" << 3 << 4 << false << "" << "拜耳" << 0
            << "UPDATE ProductName SET Manu_ID=2 WHERE Pro_ID=3" << kChanged
            << "SELECT Manu_ID FROM ProductName WHERE Pro_ID=3" << "2" << "中美史克" << "txtManufacturer=中美史克";
        // Both sides link product 2 to kind 2. The other workstation's insert lands first, so the
        // user's add reports a duplicate and the check count stays 1, with no second link row.
        QTest::newRow("新增 3: the same kind linked elsewhere")
            << "add" << 2 << 3 << true << "" << "Antibiotics" << 2
            << "INSERT INTO VelmoKinds (Pro_ID,MIMSKind_ID) VALUES (2,2)" << info("对不起!您输入的信息已经存在!")
            << "SELECT COUNT(*) FROM VelmoKinds WHERE Pro_ID=2 AND MIMSKind_ID=2" << "1" << "Antibiotics"
            << "lstMIMS=解热镇痛药";
    }
    // Drives one row: the user picks and shows a tab, the other workstation writes at the right
    // moment, the user clicks, and the test checks that nothing was written and the display was
    // refreshed.
    void lostUpdateRefused()
    {
        QFETCH(QString, command);
        QFETCH(int, pick);
        QFETCH(int, tab);
        QFETCH(bool, english);
        QFETCH(QString, typed);
        QFETCH(QString, answer);
        QFETCH(int, id);
        QFETCH(QString, elsewhere);
        QFETCH(QString, message);
        QFETCH(QString, check);
        QFETCH(QString, expect);
        QFETCH(QString, list);
        QFETCH(QString, display);

        MaintFixture fx;
        fx.pick(pick);
        fx.show(tab, english);
        if (!typed.isEmpty())
            typeIntoEditor(*fx.w, tab, typed);
        // A second connection to the same catalogue. The unique_ptr closes it when the slot ends.
        const std::unique_ptr<Database> other = fx.otherWorkstation();
        // Stays -1 until change runs. After the click it must still equal the row total taken
        // right after the other workstation's statement, so any row the click wrote makes the
        // comparison fail.
        qlonglong rows = -1;
        const auto change = [&] {
            other->Execute(elsewhere);
            rows = fx.totalRows();
        };
        // Only add and save on tabs up to kTabManufacturer open an input dialog. For those, the
        // other write runs from inside the dialog through whileAsked, which places it between the
        // read and the save; in every other case it runs before the click.
        const bool asks = command != QLatin1String("delete") && tab <= kTabManufacturer;
        if (asks)
            fx.input.whileAsked = change;
        else
            change();
        // Clears messages shown while setting up, so the counts below see only the click's
        // messages.
        fx.msgs.clear();
        fx.input.answers = {InputAnswer{answer, id}};
        button(*fx.w, command)->click();

        QCOMPARE(fx.input.asked.size(), asks ? 1 : 0);
        // Delete shows its confirmation first; the refusal is the second and last message.
        QCOMPARE(fx.msgs.count(), command == QLatin1String("delete") ? 2 : 1); // after the confirmation
        QCOMPARE(QStringLiteral("%1 / %2").arg(fx.msgs.last().prompt).arg(fx.msgs.last().style), message);
        QCOMPARE(fx.totalRows(), rows); // nothing written, no new value row either
        QCOMPARE(fx.value(check), expect);
        QCOMPARE(Joined(listOf(*fx.w, tab)), list);
        const QString mismatch = DisplayMismatch(*fx.w, display);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        // A refused change must not move the current product.
        QCOMPARE(Module1::glProID, pick);
    }

    // The same user changing the same value twice in a row, with another
    // workstation writing another record in between: both changes are stored.
    void sameUserTwice_data()
    {
        // Tabs up to kTabManufacturer are edited through the dialog, and later tabs through the
        // panel.
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QStringList>("values"); // dialog answers, or text typed into the panel
        // Dialog ids paired with values. A nonzero id picks an existing entry, as the second step
        // of rows 2 to 4 does.
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("expect");

        QTest::newRow("1 中文") << 1 << false << QStringList{"阿莫仙胶囊", "阿莫仙片"} << QList<int>{0, 0}
                              << "SELECT ProductName FROM ProductName WHERE Pro_ID=1" << "阿莫仙片";
        QTest::newRow("1 英文") << 1 << true << QStringList{"Amoxil 1", "Amoxil 2"} << QList<int>{0, 0}
                              << "SELECT EName FROM VelmoEName WHERE Pro_ID=1" << "Amoxil 2";
        QTest::newRow("2") << 2 << false << QStringList{"阿莫西林钠", "布洛芬"} << QList<int>{0, 2}
                           << "SELECT CommName_ID FROM ProductName WHERE Pro_ID=1" << "2";
        QTest::newRow("3") << 3 << false << QStringList{"抗菌药", "解热镇痛药"} << QList<int>{0, 3}
                           << "SELECT MIMSKind_ID FROM VelmoKinds WHERE Pro_ID=1 AND MIMSKind_ID<>2" << "3";
        QTest::newRow("4") << 4 << false << QStringList{"拜耳", "中美史克"} << QList<int>{0, 2}
                           << "SELECT Manu_ID FROM ProductName WHERE Pro_ID=1" << "2";
        // The first phone is padded with spaces. The second save must still go through after the
        // first one stored that value.
        QTest::newRow("5") << 5 << false << QStringList{" 010-1 ", "010-2"} << QList<int>{0, 0}
                           << "SELECT 电话 FROM AgentCompany WHERE Agen_ID=1" << "010-2";
        QTest::newRow("6") << 6 << false << QStringList{"第一次 ", "第二次"} << QList<int>{0, 0}
                           << "SELECT 成份 FROM DosageStyle WHERE Pro_ID=1 AND 剂型='胶囊'" << "第二次";
    }
    // Saves twice. After each save, a write to product 2 by the other workstation changes another
    // record, which must not make the user's own second save look like a conflict.
    void sameUserTwice()
    {
        QFETCH(int, tab);
        QFETCH(bool, english);
        QFETCH(QStringList, values);
        QFETCH(QList<int>, ids);
        QFETCH(QString, check);
        QFETCH(QString, expect);

        MaintFixture fx;
        fx.show(tab, english);
        const std::unique_ptr<Database> other = fx.otherWorkstation();
        for (int i = 0; i < 2; ++i) {
            if (tab >= kTabAgency)
                typeIntoEditor(*fx.w, tab, values[i]);
            else
                fx.input.answers = {InputAnswer{values[i], ids[i]}};
            fx.w->cmdSave->click();
            // Appends '*' to product 2's name with SQL's || operator, so every iteration changes
            // the stored row.
            other->Execute("UPDATE ProductName SET ProductName=ProductName||'*' WHERE Pro_ID=2");
        }
        // An empty Shown means no message box appeared for either save.
        QCOMPARE(Shown(fx.msgs), QString());
        QCOMPARE(fx.value(check), expect);
    }

    // The record (or the whole product) was deleted elsewhere before the
    // click: a message in plain words, never an engine error; nothing is
    // written and the list shows what is stored.
    void deletedElsewhere_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QStringList>("elsewhere");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("list");
        // Expected current product id after the refusal; 0 means no product is current.
        QTest::addColumn<int>("product"); // current afterwards

        // The message used whenever product 1 itself is gone.
        const QString productGone = info("对不起!找不到该药品信息!");
        // After product 1 is gone, the name list is read again and product 2 becomes current.
        QTest::newRow("修改 1 中文") << "save" << 1 << false << kProduct1Deleted << productGone
                                   << "芬必得|维生素C片" << 2;
        QTest::newRow("修改 1 英文") << "save" << 1 << true << kProduct1Deleted << productGone << "" << 0;
        QTest::newRow("修改 2") << "save" << 2 << false << kProduct1Deleted << info("对不起!指定商品名信息丢失!") << ""
                              << 0;
        QTest::newRow("修改 3") << "save" << 3 << false << kProduct1Deleted << productGone << "" << 0;
        QTest::newRow("修改 4") << "save" << 4 << false << kProduct1Deleted
                              << info("对不起!数据库中找不到指定商品名!") << "" << 0;
        // Only the agent company row is removed, so product 1 stays current.
        QTest::newRow("保存 5: agent company gone")
            << "save" << 5 << false << QStringList{"DELETE FROM AgentCompany WHERE Agen_ID=1"}
            << info("对不起!数据库中找不到该代理商!") << "" << 1;
        QTest::newRow("保存 6: product gone") << "save" << 6 << false << kProduct1Deleted << productGone << "" << 0;
        // The remaining 片剂 form is still listed after the refusal.
        QTest::newRow("保存 6: dosage form gone")
            << "save" << 6 << false << QStringList{"DELETE FROM DosageStyle WHERE Pro_ID=1 AND 剂型='胶囊'"}
            << info("对不起!数据库中找不到该剂型!") << "片剂" << 1;
        QTest::newRow("删除 1 中文") << "delete" << 1 << false << kProduct1Deleted << productGone
                                   << "芬必得|维生素C片" << 2;
        // Only the English name is removed; the reply uses plain vbOKOnly style, not kInfo.
        QTest::newRow("删除 1 英文: the name gone")
            << "delete" << 1 << true << QStringList{"DELETE FROM VelmoEName WHERE Pro_ID=1"}
            << QStringLiteral("对不起!数据库中找不到指定的英文名! / %1").arg(vbOKOnly) << "" << 1;
        QTest::newRow("删除 2: product gone") << "delete" << 2 << false << kProduct1Deleted << productGone << "" << 0;
        QTest::newRow("删除 3: kind link gone")
            << "delete" << 3 << false << QStringList{"DELETE FROM VelmoKinds WHERE Pro_ID=1 AND MIMSKind_ID=1"}
            << info("对不起!数据库中找不到该商品的这个MIMS分类!") << "" << 1;
        QTest::newRow("删除 5: agent link gone")
            << "delete" << 5 << false << QStringList{"DELETE FROM VelAgencies WHERE Pro_ID=1"}
            << info("对不起!数据库中找不到该代理商!") << "" << 1;
        QTest::newRow("删除 6: dosage form gone")
            << "delete" << 6 << false << QStringList{"DELETE FROM DosageStyle WHERE Pro_ID=1 AND 剂型='胶囊'"}
            << info("对不起!数据库中找不到该剂型!") << "片剂" << 1;
    }
    // Runs the other workstation's statements first, then the click, and checks the message, the
    // unchanged tables, the list and the current product.
    void deletedElsewhere()
    {
        QFETCH(QString, command);
        QFETCH(int, tab);
        QFETCH(bool, english);
        QFETCH(QStringList, elsewhere);
        QFETCH(QString, message);
        QFETCH(QString, list);
        QFETCH(int, product);

        MaintFixture fx;
        fx.show(tab, english);
        const std::unique_ptr<Database> other = fx.otherWorkstation();
        for (const QString &sql : elsewhere)
            other->Execute(sql);
        // A predicate that returns false for every row excludes none, so this snapshots every
        // stored row after the other workstation's deletions.
        const QString stored = TableRows([](const QString &, Recordset &) { return false; });
        fx.msgs.clear();
        // Only the tabs that open a dialog read this answer.
        fx.input.answers = {InputAnswer{"新值", 0}};
        button(*fx.w, command)->click();

        QCOMPARE(fx.msgs.count(), command == QLatin1String("delete") ? 2 : 1);
        QCOMPARE(QStringLiteral("%1 / %2").arg(fx.msgs.last().prompt).arg(fx.msgs.last().style), message);
        // An identical snapshot proves the click wrote nothing.
        QCOMPARE(TableRows([](const QString &, Recordset &) { return false; }), stored);
        QCOMPARE(Joined(listOf(*fx.w, tab)), list);
        QCOMPARE(Module1::glProID, product);
        // With no current product, the name, common name, manufacturer and English-name controls
        // must all be empty.
        if (product == 0) {
            const QString mismatch = DisplayMismatch(*fx.w, "txtProName=;txtCommName=;txtManufacturer=;lstEName=");
            QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        }
    }
};

// Generates the main() that runs every private slot of TestConcurrency in order.
QTEST_MAIN(TestConcurrency)
#include "test_concurrency.moc"
