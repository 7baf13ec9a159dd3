// The input dialog: lists per subject, preselection, OK/Cancel/close results,
// letter case beyond ASCII, and the real modal dialog behind RunInput.

#include "db/engine.h"
#include "db/module1.h"
#include "input/frminput.h"
#include "input/inputseam.h"
#include "inputdriver.h"
#include "msgboxrecorder.h"
#include "tempdb.h"
#include "widgets/simplecombo.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace velmora;

namespace {

struct Entry {
    QString text;
    qint32 id;
};
using Entries = QList<Entry>;

Entries entriesOf(const SimpleCombo &c)
{
    Entries out;
    for (int i = 0; i < c.ListCount(); ++i)
        out.append({c.List(i), c.ItemData(i)});
    return out;
}

QString describe(const Entries &es)
{
    QStringList parts;
    for (const Entry &e : es)
        parts << QStringLiteral("%1=%2").arg(e.text).arg(e.id);
    return parts.join(QLatin1Char('|'));
}

} // namespace

class TestFrmInput : public QObject {
    Q_OBJECT

private:
    test::TempDb db_{false};
    qint32 ids_[16] = {};

    // Inserts one row and returns the table's newest id.
    qint32 insert(const QString &sql, const Params &params)
    {
        Module1::gDB->Execute(sql, params);
        const QString table = sql.section(QLatin1Char(' '), 2, 2);
        auto rs = Module1::gDB->OpenRecordset(QStringLiteral("SELECT * FROM %1").arg(table));
        const QString key = rs->FieldName(0);
        rs = Module1::gDB->OpenRecordset(QStringLiteral("SELECT MAX(%1) FROM %2").arg(key, table));
        return rs->Value(0).toInt();
    }

    std::unique_ptr<frmInput> open(const QString &key, bool create, const QString &current = {})
    {
        auto dlg = std::make_unique<frmInput>();
        dlg->bCreate = create;
        dlg->sResult = current;
        dlg->sComment = key;
        dlg->LoadAvailable();
        return dlg;
    }

private slots:
    void initTestCase()
    {
        db_.install();
        const QString pn = QStringLiteral("INSERT INTO ProductName (ProductName) VALUES (?)");
        ids_[0] = insert(pn, {QStringLiteral("阿司匹林")});
        ids_[1] = insert(pn, {QStringLiteral("Élan")});
        ids_[2] = insert(pn, {QStringLiteral("Élan")}); // two products of one name
        ids_[3] = insert(pn, {QStringLiteral("ΟΔΟΣ")});
        const QString cn = QStringLiteral("INSERT INTO CommonNames (CommonName) VALUES (?)");
        ids_[4] = insert(cn, {QStringLiteral("aspirin")});
        const QString kt = QStringLiteral("INSERT INTO KindsTable (VelmoKinds,LanguageE) VALUES (?,?)");
        ids_[5] = insert(kt, {QStringLiteral("镇痛药"), 0});
        ids_[6] = insert(kt, {QStringLiteral("Analgesics"), 1});
        ids_[7] = insert(QStringLiteral("INSERT INTO Manufacturer (Manufacturer) VALUES (?)"),
                         {QStringLiteral("拜耳")});
        ids_[8] = insert(QStringLiteral("INSERT INTO AgentCompany (AgentCompany) VALUES (?)"),
                         {QStringLiteral("O'Neil & Co")});
        const QString en = QStringLiteral("INSERT INTO VelmoEName (Pro_ID,EName) VALUES (?,?)");
        insert(en, {ids_[0], QStringLiteral("Aspirin")});
        insert(en, {ids_[1], QStringLiteral("Aspirin")});
        insert(en, {ids_[1], QStringLiteral("Elan")});
        const QString ds = QStringLiteral("INSERT INTO DosageStyle (Pro_ID,剂型) VALUES (?,?)");
        insert(ds, {ids_[0], QStringLiteral("片剂")});
        insert(ds, {ids_[1], QStringLiteral("片剂")});
    }

    // Each key (in any letter case) gives its prompt, caption and the stored values.
    void subjects_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("create");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("entries"); // text=id|...

        auto row = [](const char *name, const QString &key, bool create, const QString &title,
                      const QString &prompt, const QString &entries) {
            QTest::newRow(name) << key << create << title << prompt << entries;
        };
        const QString add = QStringLiteral("新增项目输入"), upd = QStringLiteral("更新项目输入");
        // ids are filled in by the test (placeholders #n = ids_[n])
        row("ProName", QStringLiteral("ProName"), true, add, QStringLiteral("请输入或选择商品名:"), "#products");
        row("proname lower case", QStringLiteral("proname"), false, upd, QStringLiteral("请输入或选择商品名:"),
            "#products");
        row("CommName", QStringLiteral("CommName"), true, add, QStringLiteral("请输入或选择通用名"),
            QStringLiteral("aspirin=#4"));
        row("EName distinct, no ids", QStringLiteral("EName"), true, add, QStringLiteral("请输入或选择英文名"),
            QStringLiteral("Aspirin=0|Elan=0"));
        row("MIMS_C", QStringLiteral("MIMS_C"), true, add, QStringLiteral("请输入或选择MIMS分类名(中文)"),
            QStringLiteral("镇痛药=#5"));
        row("mims_e", QStringLiteral("mims_e"), true, add, QStringLiteral("请输入或选择MIMS分类名(英文)"),
            QStringLiteral("Analgesics=#6"));
        row("Manufacturer", QStringLiteral("MANUFACTURER"), true, add, QStringLiteral("请输入或选择制造商名"),
            QStringLiteral("拜耳=#7"));
        row("Agent", QStringLiteral("Agent"), false, upd, QStringLiteral("请输入或选择代理商"),
            QStringLiteral("O'Neil & Co=#8"));
        row("VelStyle distinct, no ids", QStringLiteral("velstyle"), true, add, QStringLiteral("请输入或选择剂型"),
            QStringLiteral("片剂=0"));
        row("unknown key keeps the design", QStringLiteral("Nothing"), true, QStringLiteral("新增输入"),
            QStringLiteral("请选择或输入商品名:"), QString());
    }
    void subjects()
    {
        QFETCH(QString, key);
        QFETCH(bool, create);
        QFETCH(QString, title);
        QFETCH(QString, prompt);
        QFETCH(QString, entries);

        QString expected = entries;
        if (expected == QLatin1String("#products")) {
            // Sorted by the database; two products of one name both appear.
            auto rs = Module1::gDB->OpenRecordset(
                QStringLiteral("SELECT ProductName,Pro_ID FROM ProductName ORDER BY ProductName"));
            QStringList parts;
            for (; !rs->Eof(); rs->MoveNext())
                parts << QStringLiteral("%1=%2").arg(rs->Value(0).toString()).arg(rs->Value(1).toInt());
            QCOMPARE(parts.size(), 4);
            expected = parts.join(QLatin1Char('|'));
        }
        for (int n = 15; n >= 0; --n)
            expected.replace(QStringLiteral("#%1").arg(n), QString::number(ids_[n]));

        test::MsgBoxRecorder msgs;
        auto dlg = open(key, create);
        QCOMPARE(dlg->windowTitle(), title);
        QCOMPARE(dlg->lblTip->text(), prompt);
        QCOMPARE(describe(entriesOf(*dlg->cboInput)), expected);
        QCOMPARE(dlg->cboInput->ListIndex(), -1); // nothing preselected
        QCOMPARE(dlg->cboInput->Text(), QString());
        QCOMPARE(dlg->lResultID, 0);
        QCOMPARE(msgs.count(), 0);
    }

    // Change mode preselects the first entry equal to the current value, ignoring case.
    void preselection_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("create");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("shown"); // the stored text selected; empty: nothing

        QTest::newRow("exact") << "CommName" << false << "aspirin" << "aspirin";
        QTest::newRow("other ASCII case") << "CommName" << false << "ASPIRIN" << "aspirin";
        QTest::newRow("accented, other case, first of two") << "ProName" << false << "élan" << "Élan";
        QTest::newRow("Greek with final sigma") << "ProName" << false << "οδος" << "ΟΔΟΣ";
        QTest::newRow("not stored: nothing selected") << "CommName" << false << "ibuprofen" << "";
        QTest::newRow("add mode preselects nothing") << "CommName" << true << "aspirin" << "";
    }
    void preselection()
    {
        QFETCH(QString, key);
        QFETCH(bool, create);
        QFETCH(QString, current);
        QFETCH(QString, shown);

        auto dlg = open(key, create, current);
        int first = -1;
        for (int i = 0; i < dlg->cboInput->ListCount() && first < 0 && !shown.isEmpty(); ++i)
            if (dlg->cboInput->List(i) == shown)
                first = i;
        QVERIFY(shown.isEmpty() || first >= 0);
        QCOMPARE(dlg->cboInput->ListIndex(), first);
        QCOMPARE(dlg->cboInput->Text(), shown);
        // OK right away returns the preselected value with its id.
        dlg->OKButton_Click();
        QCOMPARE(dlg->sResult, shown);
        QCOMPARE(dlg->lResultID, first < 0 ? 0 : dlg->cboInput->ItemData(first));
    }

    // OK trims, keeps the text as typed and takes the id of the first entry equal to it.
    void okResult_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("idSlot"); // index into ids_, -1 for 0

        QTest::newRow("new value") << "CommName" << "ibuprofen" << "ibuprofen" << -1;
        QTest::newRow("stored value") << "CommName" << "aspirin" << "aspirin" << 4;
        QTest::newRow("other case, trimmed, as typed") << "CommName" << "  AsPiRiN  " << "AsPiRiN" << 4;
        QTest::newRow("quote, other case") << "Agent" << "o'neil & CO" << "o'neil & CO" << 8;
        QTest::newRow("Greek other case") << "ProName" << "οδος" << "οδος" << 3;
        QTest::newRow("inner spaces stay") << "Manufacturer" << " 拜 耳 " << "拜 耳" << -1;
        QTest::newRow("blank is empty") << "CommName" << "   " << "" << -1;
        QTest::newRow("empty") << "CommName" << "" << "" << -1;
        QTest::newRow("EName never has an id") << "EName" << "aspirin" << "aspirin" << -1;
        QTest::newRow("VelStyle never has an id") << "VelStyle" << "片剂" << "片剂" << -1;
    }
    void okResult()
    {
        QFETCH(QString, key);
        QFETCH(QString, typed);
        QFETCH(QString, result);
        QFETCH(int, idSlot);

        auto dlg = open(key, true);
        dlg->cboInput->SetText(typed);
        dlg->OKButton_Click();
        QCOMPARE(dlg->sResult, result);
        QCOMPARE(dlg->lResultID, idSlot < 0 ? 0 : ids_[idSlot]);
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
    }

    void duplicateNamesGiveTheFirstId()
    {
        auto dlg = open(QStringLiteral("ProName"), true);
        dlg->cboInput->SetText(QStringLiteral("ÉLAN"));
        dlg->OKButton_Click();
        int first = -1;
        for (int i = 0; i < dlg->cboInput->ListCount() && first < 0; ++i)
            if (dlg->cboInput->List(i) == QStringLiteral("Élan"))
                first = i;
        QVERIFY(first >= 0);
        QCOMPARE(dlg->lResultID, dlg->cboInput->ItemData(first));
        QCOMPARE(dlg->sResult, QStringLiteral("ÉLAN"));
    }

    // Cancel empties sResult and keeps lResultID; double click needs a text.
    void cancelAndDoubleClick()
    {
        auto dlg = open(QStringLiteral("CommName"), false, QStringLiteral("aspirin"));
        dlg->lResultID = 77;
        dlg->CancelButton_Click();
        QCOMPARE(dlg->sResult, QString());
        QCOMPARE(dlg->lResultID, 77);

        auto empty = open(QStringLiteral("CommName"), true);
        empty->cboInput_DblClick();
        QCOMPARE(empty->result(), int(QDialog::Rejected)); // nothing happened
        QCOMPARE(empty->sResult, QString());

        auto picked = open(QStringLiteral("CommName"), true);
        picked->cboInput->SetListIndex(0);
        picked->cboInput_DblClick();
        QCOMPARE(picked->sResult, QStringLiteral("aspirin"));
        QCOMPARE(picked->lResultID, ids_[4]);
    }

    void designAndAccessibility()
    {
        frmInput dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("新增输入"));
        QCOMPARE(dlg.OKButton->text(), QStringLiteral("确定(&Y)"));
        QCOMPARE(dlg.CancelButton->text(), QStringLiteral("取消(&C)"));
        QVERIFY(dlg.OKButton->isDefault());
        QCOMPARE(dlg.cboInput->accessibleName(), QStringLiteral("输入值"));
        QCOMPARE(dlg.findChild<SimpleCombo *>(QStringLiteral("cboInput")), dlg.cboInput);
        QCOMPARE(dlg.findChild<QLabel *>(QStringLiteral("lblTip")), dlg.lblTip);
        QCOMPARE(dlg.findChild<QPushButton *>(QStringLiteral("OKButton")), dlg.OKButton);
        QCOMPARE(dlg.findChild<QPushButton *>(QStringLiteral("CancelButton")), dlg.CancelButton);
        QCOMPARE(dlg.minimumSize(), dlg.maximumSize()); // fixed size
        QVERIFY(!(dlg.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    }

    // The real dialog behind RunInput: Enter, Esc, the close box and a double click.
    void realDialog_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("create");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("idSlot");

        QTest::newRow("Enter confirms typed text") << "enter" << true << "ASPIRIN" << 4;
        QTest::newRow("Esc cancels") << "esc" << false << "" << -1;
        QTest::newRow("Esc in the list cancels") << "esc-list" << false << "" << -1;
        QTest::newRow("Enter on the Cancel button cancels") << "enter-cancel" << false << "" << -1;
        QTest::newRow("Enter in the list confirms the entry") << "enter-list" << true << "aspirin" << 4;
        QTest::newRow("close box keeps the preset value") << "close" << false << "aspirin" << -1;
        QTest::newRow("close box when adding is empty") << "close" << true << "" << -1;
        QTest::newRow("double click on an entry confirms it") << "dblclick" << true << "aspirin" << 4;
        QTest::newRow("OK button on the preselected value") << "ok" << false << "aspirin" << 4;
    }
    void realDialog()
    {
        QFETCH(QString, how);
        QFETCH(bool, create);
        QFETCH(QString, result);
        QFETCH(int, idSlot);

        bool seen = false, leftOpen = false;
        test::WhenInputOpens([&](frmInput *dlg) {
            seen = true;
            QCOMPARE(dlg->windowTitle(), create ? QStringLiteral("新增项目输入") : QStringLiteral("更新项目输入"));
            QVERIFY(QTest::qWaitForWindowActive(dlg));
            QCOMPARE(QApplication::focusWidget(), dlg->cboInput->edit()); // typing goes to the edit field
            if (how == QLatin1String("enter")) {
                dlg->cboInput->edit()->setText(QStringLiteral("ASPIRIN"));
                QTest::keyClick(dlg->cboInput->edit(), Qt::Key_Return);
            } else if (how == QLatin1String("esc")) {
                QTest::keyClick(dlg->cboInput->edit(), Qt::Key_Escape);
            } else if (how == QLatin1String("esc-list")) {
                dlg->cboInput->view()->setFocus();
                QTest::keyClick(dlg->cboInput->view(), Qt::Key_Escape);
            } else if (how == QLatin1String("enter-cancel")) {
                dlg->CancelButton->setFocus();
                QTest::keyClick(dlg->CancelButton, Qt::Key_Return);
            } else if (how == QLatin1String("enter-list")) {
                QListView *view = dlg->cboInput->view();
                view->setFocus();
                QTest::keyClick(view, Qt::Key_Down); // onto the first entry
                QTest::keyClick(view, Qt::Key_Return);
            } else if (how == QLatin1String("close")) {
                dlg->close();
            } else if (how == QLatin1String("dblclick")) {
                QListView *view = dlg->cboInput->view();
                const QRect r = view->visualRect(view->model()->index(0, 0));
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
                QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, r.center());
            } else {
                QTest::mouseClick(dlg->OKButton, Qt::LeftButton);
            }
        }, leftOpen);
        const InputAnswer a = RunInput({create, QStringLiteral("CommName"), QStringLiteral("aspirin")});
        QVERIFY(seen);
        QVERIFY2(!leftOpen, "the dialog did not close");
        QCOMPARE(a.sResult, result);
        QCOMPARE(a.lResultID, idSlot < 0 ? 0 : ids_[idSlot]);
        QVERIFY(!QApplication::activeModalWidget());
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY2(!qobject_cast<frmInput *>(w), "the dialog was not deleted after use");
    }

    void runnerCanBeReplaced()
    {
        InputRequest seen;
        InputRunner previous = SetInputRunner([&](const InputRequest &r) {
            seen = r;
            return InputAnswer{QStringLiteral("x"), 5};
        });
        const InputAnswer a = RunInput({false, QStringLiteral("Agent"), QStringLiteral("old")});
        SetInputRunner(previous);
        QCOMPARE(a.sResult, QStringLiteral("x"));
        QCOMPARE(a.lResultID, 5);
        QCOMPARE(seen.sComment, QStringLiteral("Agent"));
        QCOMPARE(seen.sResult, QStringLiteral("old"));
        QVERIFY(!seen.bCreate);
    }
};

QTEST_MAIN(TestFrmInput)
#include "test_frminput.moc"
