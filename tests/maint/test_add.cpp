// 新增 on every tab and language: rows written, list, display, current ids,
// refusals, the case-insensitive link through the real dialog, rollback.

#include "maintfixture.h"

using namespace velmora;
using namespace velmora::test;

namespace {
const QString kNoProduct = QStringLiteral("对不起!您必须先指定商品名!");
const QString kAlready = QStringLiteral("对不起!您输入的信息已经存在!");
} // namespace

class TestAdd : public QObject {
    Q_OBJECT
private slots:
    void adds_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("id");        // the dialog's lResultID
        QTest::addColumn<QString>("key");   // subject key asked for
        QTest::addColumn<QString>("check"); // a count that must be 1 afterwards
        QTest::addColumn<QVariantList>("params");
        QTest::addColumn<int>("delta");     // rows added over all tables
        QTest::addColumn<QString>("list");  // cboSubject, or cboVelType on tab 6
        QTest::addColumn<QString>("display");
        QTest::addColumn<QList<int>>("ids"); // glProID, glCommNameID, glManuID; -1: the new row's id

        const QString nameLink = QStringLiteral(
            "SELECT COUNT(*) FROM ProductName INNER JOIN %1 ON ProductName.%2=%1.%2 WHERE Pro_ID=1 AND %1.%3=?");
        const QString kindLink = QStringLiteral(
            "SELECT COUNT(*) FROM VelmoKinds INNER JOIN KindsTable ON VelmoKinds.MIMSKind_ID=KindsTable.MIMSKind_ID"
            " WHERE Pro_ID=1 AND VelmoKinds=? AND LanguageE=?");
        const QString agentLink = QStringLiteral(
            "SELECT COUNT(*) FROM VelAgencies INNER JOIN AgentCompany ON VelAgencies.Agen_ID=AgentCompany.Agen_ID"
            " WHERE Pro_ID=1 AND AgentCompany=?");

        QTest::newRow("1 中文: new product, no common name or manufacturer shown")
            << 1 << false << "新药X" << 0 << "ProName"
            << "SELECT COUNT(*) FROM ProductName WHERE ProductName=? AND CommName_ID=0 AND Manu_ID=0"
            << QVariantList{"新药X"} << 1 << "阿莫仙|芬必得|维生素C片|新药X"
            << "txtProName=新药X;txtCommName=;txtManufacturer=;lstEName=;cboType=" << QList<int>{-1, 0, 0};
        QTest::newRow("1 英文: English name of the product")
            << 1 << true << "Amoxicillin" << 0 << "EName"
            << "SELECT COUNT(*) FROM VelmoEName WHERE Pro_ID=1 AND EName=?" << QVariantList{"Amoxicillin"} << 1
            << "Amoxil|Amoxicillin" << "lstEName=Amoxicillin|Amoxil;txtProName=阿莫仙" << QList<int>{1, 1, 1};
        QTest::newRow("1 英文: differs only in case, passes the exact test")
            << 1 << true << "AMOXIL" << 0 << "EName"
            << "SELECT COUNT(*) FROM VelmoEName WHERE Pro_ID=1 AND EName=?" << QVariantList{"AMOXIL"} << 1
            << "Amoxil|AMOXIL" << "" << QList<int>{1, 1, 1};
        QTest::newRow("2: new common name replaces the link")
            << 2 << false << "阿莫西林钠" << 0 << "CommName"
            << nameLink.arg("CommonNames", "CommName_ID", "CommonName") << QVariantList{"阿莫西林钠"} << 1
            << "阿莫西林钠" << "txtCommName=阿莫西林钠" << QList<int>{1, -1, 1};
        QTest::newRow("2: stored common name, no new row")
            << 2 << true << "布洛芬" << 2 << "CommName" << nameLink.arg("CommonNames", "CommName_ID", "CommonName")
            << QVariantList{"布洛芬"} << 0 << "布洛芬" << "txtCommName=布洛芬" << QList<int>{1, 2, 1};
        QTest::newRow("3 中文: new kind stored as Chinese")
            << 3 << false << "抗菌药" << 0 << "MIMS_C" << kindLink << QVariantList{"抗菌药", 0} << 2
            << "抗生素|抗菌药" << "lstMIMS=抗生素|抗菌药" << QList<int>{1, 1, 1};
        QTest::newRow("3 英文: new kind stored as English")
            << 3 << true << "Penicillins" << 0 << "MIMS_E" << kindLink << QVariantList{"Penicillins", 1} << 2
            << "Antibiotics|Penicillins" << "lstMIMS=抗生素" << QList<int>{1, 1, 1};
        QTest::newRow("3 中文: stored kind, link only")
            << 3 << false << "解热镇痛药" << 3 << "MIMS_C" << kindLink << QVariantList{"解热镇痛药", 0} << 1
            << "抗生素|解热镇痛药" << "lstMIMS=抗生素|解热镇痛药" << QList<int>{1, 1, 1};
        QTest::newRow("4: new manufacturer replaces the link")
            << 4 << false << "拜耳" << 0 << "Manufacturer"
            << nameLink.arg("Manufacturer", "Manu_ID", "Manufacturer") << QVariantList{"拜耳"} << 1 << "拜耳"
            << "txtManufacturer=拜耳" << QList<int>{1, 1, -1};
        const QString longName = QString(600, QChar(u'药'));
        QTest::newRow("4: a very long manufacturer name is stored whole")
            << 4 << false << longName << 0 << "Manufacturer"
            << nameLink.arg("Manufacturer", "Manu_ID", "Manufacturer") << QVariantList{longName} << 1 << longName
            << "txtManufacturer=" + longName << QList<int>{1, 1, -1};
        QTest::newRow("5: new agent with a quote in its name")
            << 5 << false << "O'Brien医药" << 0 << "Agent" << agentLink << QVariantList{"O'Brien医药"} << 2
            << "康达医药|O'Brien医药" << "txtAgecy(0)=;txtAgecy(4)=" << QList<int>{1, 1, 1};
        QTest::newRow("5: stored agent, link only, its contacts shown")
            << 5 << true << "远华代理" << 2 << "Agent" << agentLink << QVariantList{"远华代理"} << 1
            << "康达医药|远华代理" << "txtAgecy(0)=;txtAgecy(1)=" << QList<int>{1, 1, 1};
        QTest::newRow("6: dosage form appended, not sorted")
            << 6 << false << "滴剂" << 0 << "VelStyle"
            << "SELECT COUNT(*) FROM DosageStyle WHERE Pro_ID=1 AND 剂型=? AND 成份 IS NULL" << QVariantList{"滴剂"}
            << 1 << "胶囊|片剂|滴剂" << "cboType=滴剂|胶囊|片剂;txtComment=" << QList<int>{1, 1, 1};
    }
    void adds()
    {
        QFETCH(int, tab);
        QFETCH(bool, english);
        QFETCH(QString, text);
        QFETCH(int, id);
        QFETCH(QString, key);
        QFETCH(QString, check);
        QFETCH(QVariantList, params);
        QFETCH(int, delta);
        QFETCH(QString, list);
        QFETCH(QString, display);
        QFETCH(QList<int>, ids);

        MaintFixture fx;
        fx.show(tab, english);
        const qlonglong before = fx.totalRows();
        fx.input.answers = {InputAnswer{text, id}};
        fx.w->cmdAdd->click();

        QCOMPARE(Shown(fx.msgs), QString());
        QCOMPARE(fx.input.asked.size(), 1);
        QCOMPARE(SubjectKey(fx.input.asked[0].subject), key);
        QVERIFY(fx.input.asked[0].bCreate);
        QVERIFY(fx.input.asked[0].sResult.isEmpty()); // nothing preset
        QCOMPARE(fx.count(check, params), 1);
        QCOMPARE(fx.totalRows() - before, qlonglong(delta));

        const IListControl &shown = tab == 6 ? static_cast<const IListControl &>(*fx.w->cboVelTypeList)
                                             : static_cast<const IListControl &>(*fx.w->cboSubject);
        QCOMPARE(Joined(shown), list);
        QCOMPARE(shown.List(shown.ListIndex()), text); // the new entry is selected
        if (tab == 6)
            QCOMPARE(fx.w->cboSubject->ListCount(), 11); // the section captions stay
        const QString mismatch = DisplayMismatch(*fx.w, display);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));

        const qint32 expected[3] = {
            ids[0] < 0 ? fx.newest("Pro_ID", "ProductName") : ids[0],
            ids[1] < 0 ? fx.newest("CommName_ID", "CommonNames") : ids[1],
            ids[2] < 0 ? fx.newest("Manu_ID", "Manufacturer") : ids[2],
        };
        QCOMPARE(Module1::glProID, expected[0]);
        QCOMPARE(Module1::glCommNameID, expected[1]);
        QCOMPARE(Module1::glManuID, expected[2]);

        // The new entry carries the id of its record (none for English names
        // and dosage forms): deleting or changing it works on that record.
        const char *const keys[7][2] = {{}, {"Pro_ID", "ProductName"}, {"CommName_ID", "CommonNames"},
                                        {"MIMSKind_ID", "KindsTable"}, {"Manu_ID", "Manufacturer"},
                                        {"Agen_ID", "AgentCompany"}, {}};
        const qint32 entryId = (tab == 1 && english) || tab == 6 ? 0 : id != 0 ? id : fx.newest(keys[tab][0], keys[tab][1]);
        QCOMPARE(shown.ItemData(shown.ListIndex()), entryId);
    }

    void refusals_data()
    {
        QTest::addColumn<bool>("empty"); // on an empty database: no current product
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("id");        // the scripted dialog's lResultID
        QTest::addColumn<QString>("dialog"); // "": scripted; else typed into the real dialog, then this button
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("message");

        for (int tab = 2; tab <= 6; ++tab)
            QTest::addRow("tab %d without a product: before the dialog", tab)
                << true << QStringList() << tab << false << "X" << 0 << "" << false << kNoProduct;
        QTest::newRow("1 英文 without a product: after the dialog")
            << true << QStringList() << 1 << true << "X" << 0 << "" << true << "对不起!您必须先指定药品的商品名!";
        QTest::newRow("cancelled") << false << QStringList() << 3 << false << "" << 0 << "" << true << "";
        QTest::newRow("Cancel pressed after typing")
            << false << QStringList() << 6 << false << "滴剂" << 0 << "cancel" << true << "";
        QTest::newRow("blank confirmed") << false << QStringList() << 1 << true << " \t " << 0 << "ok" << true << "";
        QTest::newRow("duplicate product") << false << QStringList() << 1 << false << "芬必得" << 0 << "" << true << kAlready;
        QTest::newRow("duplicate agent") << false << QStringList() << 5 << false << "康达医药" << 0 << "" << true << kAlready;
        QTest::newRow("duplicate dosage form")
            << false << QStringList() << 6 << false << "片剂" << 0 << "" << true << kAlready;

        // Typed in another letter case, the dialog matches the value the
        // product already has: it is not linked a second time.
        QTest::newRow("kind the product has, other case")
            << false << QStringList() << 3 << true << "antibiotics" << 0 << "ok" << true << kAlready;
        QTest::newRow("common name the product has, other case")
            << false << QStringList{"UPDATE CommonNames SET CommonName='Amoxicillin' WHERE CommName_ID=1"} << 2
            << false << "AMOXICILLIN" << 0 << "ok" << true << kAlready;
        QTest::newRow("manufacturer the product has, other case")
            << false << QStringList{"UPDATE Manufacturer SET Manufacturer='NCPC' WHERE Manu_ID=1"} << 4 << false
            << "ncpc" << 0 << "ok" << true << kAlready;
        QTest::newRow("agent the product has, other case")
            << false << QStringList{"UPDATE AgentCompany SET AgentCompany='Zuellig Pharma' WHERE Agen_ID=1"} << 5
            << false << "zuellig PHARMA" << 0 << "ok" << true << kAlready;
    }
    void refusals()
    {
        QFETCH(bool, empty);
        QFETCH(QStringList, setup);
        QFETCH(int, tab);
        QFETCH(bool, english);
        QFETCH(QString, answer);
        QFETCH(int, id);
        QFETCH(QString, dialog);
        QFETCH(bool, asked);
        QFETCH(QString, message);

        MaintFixture fx(!empty);
        for (const QString &sql : setup)
            fx.db.execute(sql);
        fx.show(tab, english);
        const qlonglong before = fx.totalRows();
        const QString listBefore = Joined(*fx.w->cboSubject) + "/" + Joined(*fx.w->cboVelTypeList);
        bool leftOpen = false;
        if (dialog.isEmpty()) {
            fx.input.answers = {InputAnswer{answer, id}};
        } else {
            WhenInputOpens([&](frmInput *dlg) {
                dlg->cboInput->edit()->setText(answer);
                QTest::mouseClick(dialog == "ok" ? dlg->OKButton : dlg->CancelButton, Qt::LeftButton);
            }, leftOpen);
        }
        fx.w->cmdAdd->click();

        QVERIFY(!leftOpen);
        QCOMPARE(fx.input.asked.size(), asked ? 1 : 0);
        QCOMPARE(Shown(fx.msgs), message.isEmpty() ? QString() : QStringLiteral("%1 / %2").arg(message).arg(kInfo));
        QCOMPARE(fx.totalRows(), before);
        QCOMPARE(Joined(*fx.w->cboSubject) + "/" + Joined(*fx.w->cboVelTypeList), listBefore);
    }

    // The current product was deleted elsewhere meanwhile: nothing is added
    // to it (no value row either), the message says so, no product is
    // current any more and the lists show what is stored.
    void productRowGone_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("message");
        QTest::newRow("1 英文") << 1 << true << "对不起!找不到该药品信息!";
        QTest::newRow("2") << 2 << false << "对不起!指定商品名信息丢失!";
        QTest::newRow("3 中文") << 3 << false << "对不起!找不到该药品信息!";
        QTest::newRow("3 英文") << 3 << true << "对不起!找不到该药品信息!";
        QTest::newRow("4") << 4 << false << "对不起!数据库中找不到指定商品名!";
        QTest::newRow("5") << 5 << false << "对不起!找不到该药品信息!";
        QTest::newRow("6") << 6 << false << "对不起!找不到该药品信息!";
    }
    void productRowGone()
    {
        QFETCH(int, tab);
        QFETCH(bool, english);
        QFETCH(QString, message);

        MaintFixture fx;
        fx.show(tab, english);
        fx.db.execute("DELETE FROM ProductName WHERE Pro_ID=1");
        const qlonglong before = fx.totalRows();
        fx.input.answers = {InputAnswer{"新值", 0}};
        fx.w->cmdAdd->click();

        QCOMPARE(Shown(fx.msgs), QStringLiteral("%1 / %2").arg(message).arg(kInfo));
        QCOMPARE(fx.totalRows(), before);
        QCOMPARE(Module1::glProID, 0);
        QCOMPARE(Joined(tab == 6 ? static_cast<IListControl &>(*fx.w->cboVelTypeList) : *fx.w->cboSubject), QString());
        const QString mismatch = DisplayMismatch(*fx.w, "txtProName=;txtCommName=;txtManufacturer=;lstEName=");
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }

    // The real dialog links a text differing in case to the stored kind.
    void caseInsensitiveLinkThroughTheDialog()
    {
        MaintFixture fx;
        fx.pick(2);
        fx.show(3, true); // 芬必得 has no English kind yet
        const qlonglong kinds = fx.count("SELECT COUNT(*) FROM KindsTable");
        bool leftOpen = false;
        WhenInputOpens([](frmInput *dlg) {
            QCOMPARE(dlg->windowTitle(), QStringLiteral("新增项目输入"));
            QCOMPARE(dlg->lblTip->text(), QStringLiteral("请输入或选择MIMS分类名(英文)"));
            dlg->cboInput->edit()->setText(QStringLiteral(" ANTIBIOTICS "));
            QTest::mouseClick(dlg->OKButton, Qt::LeftButton);
        }, leftOpen);
        fx.w->cmdAdd->click();

        QVERIFY(!leftOpen);
        QCOMPARE(Shown(fx.msgs), QString());
        QCOMPARE(fx.count("SELECT COUNT(*) FROM KindsTable"), kinds);
        QCOMPARE(fx.count("SELECT COUNT(*) FROM VelmoKinds WHERE Pro_ID=2 AND MIMSKind_ID=2"), 1);
        QCOMPARE(Joined(*fx.w->cboSubject), QStringLiteral("ANTIBIOTICS")); // as typed
        QCOMPARE(fx.w->cboSubject->ItemData(0), 2);
    }

    // A failing write undoes the whole command: no orphan value row is left
    // behind, and the lists and the current ids stay as they were.
    void failureRollsBack_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("write"); // the write that fails
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("answer");

        QTest::newRow("1 中文: the product row") << 1 << "INSERT" << "ProductName" << "新药X";
        QTest::newRow("2: the product's link after a new name") << 2 << "UPDATE" << "ProductName" << "阿莫西林钠";
        QTest::newRow("3: the link after a new kind") << 3 << "INSERT" << "VelmoKinds" << "抗菌药";
        QTest::newRow("4: the product's link after a new name") << 4 << "UPDATE" << "ProductName" << "拜耳";
        QTest::newRow("5: the link after a new agent") << 5 << "INSERT" << "VelAgencies" << "新代理";
        QTest::newRow("6: the dosage form row") << 6 << "INSERT" << "DosageStyle" << "滴剂";
    }
    void failureRollsBack()
    {
        QFETCH(int, tab);
        QFETCH(QString, write);
        QFETCH(QString, table);
        QFETCH(QString, answer);

        MaintFixture fx;
        FailWrites(fx.db, write, table, "写入被拒绝");
        fx.show(tab);
        const qlonglong before = fx.totalRows();
        const QString listsBefore = Joined(*fx.w->cboSubject) + "/" + Joined(*fx.w->cboVelTypeList);
        const QList<qint32> idsBefore = {Module1::glProID, Module1::glCommNameID, Module1::glManuID};
        fx.input.answers = {InputAnswer{answer, 0}};
        fx.w->cmdAdd->click();

        QCOMPARE(fx.msgs.count(), 1);
        QCOMPARE(fx.msgs.last().style, kFailure);
        QVERIFY2(fx.msgs.last().prompt.contains("写入被拒绝"), qPrintable(fx.msgs.last().prompt));
        QCOMPARE(fx.totalRows(), before);
        QCOMPARE(Joined(*fx.w->cboSubject) + "/" + Joined(*fx.w->cboVelTypeList), listsBefore);
        QCOMPARE((QList<qint32>{Module1::glProID, Module1::glCommNameID, Module1::glManuID}), idsBefore);
    }

};

QTEST_MAIN(TestAdd)
#include "test_add.moc"
