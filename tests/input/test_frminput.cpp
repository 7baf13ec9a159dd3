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
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <memory>

using namespace velmora;

namespace {

// One list entry as SimpleCombo reports it: the shown text and the id kept in its item data.
struct Entry {
    QString text;
    qint32 id;
};
using Entries = QList<Entry>;

// Reads the combo's entries in the order they are shown, through List and ItemData.
Entries entriesOf(const SimpleCombo &c)
{
    Entries out;
    for (int i = 0; i < c.ListCount(); ++i)
        out.append({c.List(i), c.ItemData(i)});
    return out;
}

// Joins the entries as "text=id|…", the form subjects_data writes, so a failed comparison prints
// both lists readably. For example, {aspirin, 4} gives "aspirin=4".
QString describe(const Entries &es)
{
    QStringList parts;
    for (const Entry &e : es)
        parts << QStringLiteral("%1=%2").arg(e.text).arg(e.id);
    return parts.join(QLatin1Char('|'));
}

// An empty database of its own for one test; the shared one is back afterwards.
class OwnDb {
public:
    // Installs a new empty TempDb as the program's database for the length of one test. The
    // destructor frees it and installs the shared one again, so later tests find the rows of
    // initTestCase.
    explicit OwnDb(test::TempDb &shared) : shared_(shared), own_(std::make_unique<test::TempDb>(false))
    {
        own_->install();
    }
    ~OwnDb()
    {
        // The test's own database goes first; only then is the shared one installed again.
        own_.reset();
        shared_.install();
    }

private:
    test::TempDb &shared_;
    std::unique_ptr<test::TempDb> own_;
};

} // namespace

// db_ is shared by all slots and filled once in initTestCase. ids_ keeps the ids those rows
// actually got, so expectations hold whatever numbers the engine hands out.
class TestFrmInput : public QObject {
    Q_OBJECT

private:
    test::TempDb db_{false};
    // Only slots 0 to 9 are filled; the rest stay 0.
    qint32 ids_[16] = {};

    // Inserts one row and returns the table's newest id.
    qint32 insert(const QString &sql, const Params &params)
    {
        Module1::gDB->Execute(sql, params);
        // The table is the third space-separated word, so "INSERT INTO CommonNames (CommonName) …"
        // gives "CommonNames". This needs single spaces between the first words. The MAX of the
        // first column is the newest id only while ids only grow. For VelmoEName and DosageStyle
        // it is a Pro_ID, and callers ignore it.
        const QString table = sql.section(QLatin1Char(' '), 2, 2);
        auto rs = Module1::gDB->OpenRecordset(QStringLiteral("SELECT * FROM %1").arg(table));
        const QString key = rs->FieldName(0);
        rs = Module1::gDB->OpenRecordset(QStringLiteral("SELECT MAX(%1) FROM %2").arg(key, table));
        return rs->Value(0).toInt();
    }

    // Sets what LoadAvailable reads (add or change mode, the current value, the subject key) and
    // loads the list without showing the dialog.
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
    // The order of these inserts fixes which slot of ids_ each row gets; the #n placeholders in
    // the data rows refer to these slots.
    void initTestCase()
    {
        db_.install();
        const QString pn = QStringLiteral("INSERT INTO ProductName (ProductName) VALUES (?)");
        ids_[0] = insert(pn, {QStringLiteral("阿司匹林")});
        ids_[1] = insert(pn, {QStringLiteral("Élan")});
        // A second product with the same name checks that a match takes the first entry's id.
        ids_[2] = insert(pn, {QStringLiteral("Élan")}); // two products of one name
        ids_[3] = insert(pn, {QStringLiteral("ΟΔΟΣ")});
        const QString cn = QStringLiteral("INSERT INTO CommonNames (CommonName) VALUES (?)");
        ids_[4] = insert(cn, {QStringLiteral("aspirin")});
        const QString kt = QStringLiteral("INSERT INTO KindsTable (VelmoKinds,LanguageE) VALUES (?,?)");
        // LanguageE 0 marks a Chinese kind, 1 an English one; the MIMS_C and MIMS_E rows each
        // expect only their own kind.
        ids_[5] = insert(kt, {QStringLiteral("镇痛药"), 0});
        ids_[6] = insert(kt, {QStringLiteral("Analgesics"), 1});
        ids_[7] = insert(QStringLiteral("INSERT INTO Manufacturer (Manufacturer) VALUES (?)"),
                         {QStringLiteral("拜耳")});
        ids_[8] = insert(QStringLiteral("INSERT INTO AgentCompany (AgentCompany) VALUES (?)"),
                         {QStringLiteral("O'Neil & Co")});
        // The subjects row expects this full-width name listed before 拜耳.
        ids_[9] = insert(QStringLiteral("INSERT INTO Manufacturer (Manufacturer) VALUES (?)"),
                         {QStringLiteral("ＢＡＹＥＲ")}); // full-width Latin
        const QString en = QStringLiteral("INSERT INTO VelmoEName (Pro_ID,EName) VALUES (?,?)");
        // Aspirin is stored twice and Elan once, so the EName list must show each name once, as
        // "Aspirin=0|Elan=0".
        insert(en, {ids_[0], QStringLiteral("Aspirin")});
        insert(en, {ids_[1], QStringLiteral("Aspirin")});
        insert(en, {ids_[1], QStringLiteral("Elan")});
        const QString ds = QStringLiteral("INSERT INTO DosageStyle (Pro_ID,剂型) VALUES (?,?)");
        // The dosage form 片剂 is stored for two products but is expected as one entry.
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
            QStringLiteral("ＢＡＹＥＲ=#9|拜耳=#7"));
        row("Agent", QStringLiteral("Agent"), false, upd, QStringLiteral("请输入或选择代理商"),
            QStringLiteral("O'Neil & Co=#8"));
        row("VelStyle distinct, no ids", QStringLiteral("velstyle"), true, add, QStringLiteral("请输入或选择剂型"),
            QStringLiteral("片剂=0"));
        // An unknown key leaves the design's caption and prompt and loads an empty list.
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
        // The expected product list is read from the database with the same ORDER BY, so the test
        // does not hang on how the engine collates Élan, ΟΔΟΣ and Chinese names.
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
        // Counting down from 15 keeps "#1" from eating the start of "#10". Going up, "#15" would
        // become the id of slot 1 followed by "5".
        for (int n = 15; n >= 0; --n)
            expected.replace(QStringLiteral("#%1").arg(n), QString::number(ids_[n]));

        // No message box may appear while the dialog loads.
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
        QTest::newRow("full-width Latin") << "Manufacturer" << false << "ｂａｙｅｒ" << "ＢＡＹＥＲ";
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
        // Finds the first list index whose text equals the expected one exactly; for the two Élan
        // products that is the first of the two.
        for (int i = 0; i < dlg->cboInput->ListCount() && first < 0 && !shown.isEmpty(); ++i)
            if (dlg->cboInput->List(i) == shown)
                first = i;
        // A non-empty expected text must be in the list, or the index check below would prove
        // nothing.
        QVERIFY(shown.isEmpty() || first >= 0);
        QCOMPARE(dlg->cboInput->ListIndex(), first);
        QCOMPARE(dlg->cboInput->Text(), shown);
        // OK right away returns the preselected value with its id.
        dlg->OKButton_Click();
        QCOMPARE(dlg->sResult, shown);
        // OK straight away takes the id from the item data of the preselected entry, or 0 when
        // nothing was selected.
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
        // The result keeps the letters as typed, while the id comes from a match that ignores
        // case.
        QTest::newRow("other case, trimmed, as typed") << "CommName" << "  AsPiRiN  " << "AsPiRiN" << 4;
        QTest::newRow("quote, other case") << "Agent" << "o'neil & CO" << "o'neil & CO" << 8;
        QTest::newRow("Greek other case") << "ProName" << "οδος" << "οδος" << 3;
        QTest::newRow("full-width Latin other case") << "Manufacturer" << "ｂａｙｅｒ" << "ｂａｙｅｒ" << 9;
        // U+3000 and a tab are trimmed as well, not only ASCII spaces.
        QTest::newRow("ideographic space and tab trimmed") << "CommName" << "\u3000aspirin\t" << "aspirin" << 4;
        // Only the ends are trimmed. "拜 耳" then differs from the stored 拜耳, so no id.
        QTest::newRow("inner spaces stay") << "Manufacturer" << " 拜 耳 " << "拜 耳" << -1;
        QTest::newRow("blank is empty") << "CommName" << "   " << "" << -1;
        QTest::newRow("empty") << "CommName" << "" << "" << -1;
        // These lists hold distinct texts with id 0, so even a matching text gives 0.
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
        // OK also accepts the dialog.
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
    }

    void duplicateNamesGiveTheFirstId()
    {
        auto dlg = open(QStringLiteral("ProName"), true);
        // All capitals match both Élan products; the id must be that of the first one in the list.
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
        // A non-zero id shows whether Cancel touches lResultID.
        dlg->lResultID = 77;
        dlg->CancelButton_Click();
        QCOMPARE(dlg->sResult, QString());
        QCOMPARE(dlg->lResultID, 77);

        auto empty = open(QStringLiteral("CommName"), true);
        // With nothing selected and no text, a double click must neither accept the dialog nor set
        // a result.
        empty->cboInput_DblClick();
        QCOMPARE(empty->result(), int(QDialog::Rejected)); // nothing happened
        QCOMPARE(empty->sResult, QString());

        auto picked = open(QStringLiteral("CommName"), true);
        // aspirin is the only common name stored, so index 0 is its entry.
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
        QCOMPARE(dlg.cboInput->edit()->accessibleName(), QStringLiteral("输入值"));
        QCOMPARE(dlg.lblTip->buddy(), dlg.cboInput);
        QCOMPARE(dlg.findChild<SimpleCombo *>(QStringLiteral("cboInput")), dlg.cboInput);
        QCOMPARE(dlg.findChild<QLabel *>(QStringLiteral("lblTip")), dlg.lblTip);
        QCOMPARE(dlg.findChild<QPushButton *>(QStringLiteral("OKButton")), dlg.OKButton);
        QCOMPARE(dlg.findChild<QPushButton *>(QStringLiteral("CancelButton")), dlg.CancelButton);
        // Equal minimum and maximum sizes mean the user cannot resize the dialog.
        QCOMPARE(dlg.minimumSize(), dlg.maximumSize()); // fixed size
        QVERIFY(!(dlg.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));

        // Tab goes from the value (its edit field, then its list) to OK, to Cancel and back.
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        // The list ends with the edit field again, so the fourth Tab checks that focus wraps
        // round.
        QWidget *order[] = {dlg.cboInput->edit(), dlg.cboInput->view(), dlg.OKButton, dlg.CancelButton,
                            dlg.cboInput->edit()};
        QCOMPARE(QApplication::focusWidget(), order[0]);
        for (int i = 1; i < 5; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), order[i]);
        }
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
        QTest::newRow("Esc on the Cancel button cancels") << "esc-cancel" << false << "" << -1;
        QTest::newRow("Esc on the OK button cancels") << "esc-ok" << false << "" << -1;
        QTest::newRow("Enter on the OK button confirms") << "enter-ok" << false << "aspirin" << 4;
        QTest::newRow("Chinese by input method, then Enter") << "ime" << true << "布洛芬" << -1;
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
        // The answer runs on a zero timer, that is, inside the modal loop RunInput starts below.
        // seen proves it ran, and leftOpen records that it had to close the dialog itself.
        test::WhenInputOpens([&](frmInput *dlg) {
            seen = true;
            QCOMPARE(dlg->windowTitle(), create ? QStringLiteral("新增项目输入") : QStringLiteral("更新项目输入"));
            QVERIFY(QTest::qWaitForWindowActive(dlg));
            QCOMPARE(QApplication::focusWidget(), dlg->cboInput->edit()); // typing goes to the edit field
            // A fresh dialog: no id, and only the preset value (change mode) in the edit field.
            QCOMPARE(dlg->lResultID, 0);
            QCOMPARE(dlg->cboInput->Text(), create ? QString() : QStringLiteral("aspirin"));
            if (how == QLatin1String("enter")) {
                // The text is set in a case other than the stored one: the result keeps "ASPIRIN"
                // and the id is aspirin's.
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
            } else if (how == QLatin1String("esc-cancel") || how == QLatin1String("esc-ok")
                       || how == QLatin1String("enter-ok")) {
                // On the OK button Esc still cancels, while Return confirms.
                QPushButton *b = how == QLatin1String("esc-cancel") ? dlg->CancelButton : dlg->OKButton;
                b->setFocus();
                QTest::keyClick(b, how.startsWith(QLatin1String("esc")) ? Qt::Key_Escape : Qt::Key_Return);
            } else if (how == QLatin1String("ime")) {
                // Only a commit string is sent, as an input method does when a word is chosen;
                // then the keypad Enter key must confirm it.
                QInputMethodEvent commit;
                commit.setCommitString(QStringLiteral("布洛芬"));
                QApplication::sendEvent(dlg->cboInput->edit(), &commit);
                QCOMPARE(dlg->cboInput->Text(), QStringLiteral("布洛芬"));
                QTest::keyClick(dlg->cboInput->edit(), Qt::Key_Enter);
            } else if (how == QLatin1String("enter-list")) {
                QTableView *view = dlg->cboInput->view();
                view->setFocus();
                // Down moves from no selection onto the first entry, aspirin.
                QTest::keyClick(view, Qt::Key_Down); // onto the first entry
                QTest::keyClick(view, Qt::Key_Return);
            } else if (how == QLatin1String("close")) {
                // The close box returns the preset value in change mode and empty text when
                // adding, with id 0 either way, as the data rows expect.
                dlg->close();
            } else if (how == QLatin1String("dblclick")) {
                QTableView *view = dlg->cboInput->view();
                const QRect r = view->visualRect(view->model()->index(0, 0));
                // The first click selects the entry, and the double click on it confirms it.
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
                QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, r.center());
            } else {
                QTest::mouseClick(dlg->OKButton, Qt::LeftButton);
            }
        }, leftOpen);
        const InputAnswer a = RunInput({create, Subject::CommName, QStringLiteral("aspirin")});
        QVERIFY(seen);
        QVERIFY2(!leftOpen, "the dialog did not close");
        QCOMPARE(a.sResult, result);
        QCOMPARE(a.lResultID, idSlot < 0 ? 0 : ids_[idSlot]);
        // After RunInput returns, no modal widget is left and no frmInput remains among the
        // top-level widgets.
        QVERIFY(!QApplication::activeModalWidget());
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY2(!qobject_cast<frmInput *>(w), "the dialog was not deleted after use");
    }

    // Lists of no, one and very many entries: all are offered in the database's
    // order, change mode shows the current value (scrolled into view), OK
    // finds the id of the entry typed.
    void listSizes_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("empty") << 0;
        QTest::newRow("one") << 1;
        QTest::newRow("very many") << 5000;
    }
    void listSizes()
    {
        QFETCH(int, count);
        const OwnDb own(db_);
        {
            // 5000 inserts run in one transaction. The numbers are zero-padded to five digits, as
            // in "Maker 00042", so text order equals numeric order.
            Transaction t(*Module1::gDB);
            for (int i = 0; i < count; ++i)
                Module1::gDB->Execute(QStringLiteral("INSERT INTO Manufacturer (Manufacturer) VALUES (?)"),
                                      {QStringLiteral("Maker %1").arg(i, 5, 10, QLatin1Char('0'))});
            t.Commit();
        }
        Entries stored;
        auto rs = Module1::gDB->OpenRecordset(
            QStringLiteral("SELECT Manufacturer,Manu_ID FROM Manufacturer ORDER BY Manufacturer"));
        for (; !rs->Eof(); rs->MoveNext())
            stored.append({rs->Value(0).toString(), rs->Value(1).toInt()});
        QCOMPARE(stored.size(), count);

        // With no rows this name is not stored, so nothing can be preselected and count - 1 gives
        // the expected index of -1.
        const QString last = count ? stored.last().text : QStringLiteral("Maker 00000");
        // The current value goes in upper case; preselection ignores case and must still land on
        // the last entry.
        auto dlg = open(QStringLiteral("Manufacturer"), false, last.toUpper());
        QCOMPARE(describe(entriesOf(*dlg->cboInput)), describe(stored));
        QCOMPARE(dlg->cboInput->ListIndex(), count - 1);
        QCOMPARE(dlg->cboInput->Text(), count ? last : QString());
        dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
        if (count) {
            QTableView *view = dlg->cboInput->view();
            // Only after showing the dialog can the view report whether the last row is scrolled
            // into view.
            const QRect shown = view->visualRect(view->model()->index(count - 1, 0));
            QVERIFY2(view->viewport()->rect().contains(shown), "the preselected entry is out of view");
        }
        // The text is trimmed to "maker 00000", which matches the first entry when case is
        // ignored, so the result is its id, or 0 when the list is empty.
        dlg->cboInput->SetText(QStringLiteral(" maker 00000 "));
        dlg->OKButton_Click();
        QCOMPARE(dlg->sResult, QStringLiteral("maker 00000"));
        QCOMPARE(dlg->lResultID, count ? stored.first().id : 0);
    }

    // Typing neither narrows the list nor completes the text; it only
    // leaves no entry selected. Typed into the list, it goes to the edit field.
    void typingKeepsTheList()
    {
        auto dlg = open(QStringLiteral("ProName"), false, QStringLiteral("Élan"));
        dlg->show();
        QVERIFY(QTest::qWaitForWindowActive(dlg.get()));
        const QString before = describe(entriesOf(*dlg->cboInput));
        QLineEdit *edit = dlg->cboInput->edit();
        edit->clear();
        QTest::keyClicks(edit, QStringLiteral("El"));
        QCOMPARE(edit->text(), QStringLiteral("El"));
        // No selected text after typing means nothing was completed after the cursor.
        QCOMPARE(edit->selectedText(), QString());
        QCOMPARE(describe(entriesOf(*dlg->cboInput)), before);
        for (int i = 0; i < dlg->cboInput->ListCount(); ++i)
            QVERIFY(!dlg->cboInput->view()->isRowHidden(i));
        QCOMPARE(dlg->cboInput->ListIndex(), -1);

        // Typing after a pick in the list replaces the picked text in the edit
        // field; the list does not jump to an entry starting with the letters.
        QTableView *view = dlg->cboInput->view();
        // Clicking the first entry selects it and puts focus on the list.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(0, 0)).center());
        QCOMPARE(dlg->cboInput->ListIndex(), 0);
        QCOMPARE(QApplication::focusWidget(), view);
        // Letters typed into the list move focus to the edit field and replace the picked text
        // there; the selection is dropped.
        QTest::keyClicks(view, QStringLiteral("El"));
        QCOMPARE(edit->text(), QStringLiteral("El"));
        QCOMPARE(QApplication::focusWidget(), edit);
        QCOMPARE(dlg->cboInput->ListIndex(), -1);
        QCOMPARE(describe(entriesOf(*dlg->cboInput)), before);

        // So does Chinese from an input method.
        view->setFocus();
        // Home selects the first entry again, so the input method's commit has a selection to
        // drop.
        QTest::keyClick(view, Qt::Key_Home);
        QCOMPARE(dlg->cboInput->ListIndex(), 0);
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("芬必得"));
        QApplication::sendEvent(view, &commit);
        QCOMPARE(edit->text(), QStringLiteral("芬必得"));
        QCOMPARE(dlg->cboInput->ListIndex(), -1);

        // 芬必得 is not among the shared database's products, so Return confirms it with id 0.
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(dlg->sResult, QStringLiteral("芬必得"));
        QCOMPARE(dlg->lResultID, 0);
    }

    // A list statement that fails is reported once; the dialog is still
    // prepared for its subject, with an empty list.
    void failingListQuery()
    {
        const OwnDb own(db_);
        // With the table gone, the statement that loads the Agent list fails.
        Module1::gDB->Execute(QStringLiteral("DROP TABLE AgentCompany"));
        test::MsgBoxRecorder msgs;
        auto dlg = open(QStringLiteral("Agent"), false, QStringLiteral("康达医药"));
        QCOMPARE(msgs.count(), 1);
        QCOMPARE(msgs.last().icon(), int(vbExclamation));
        QCOMPARE(dlg->windowTitle(), QStringLiteral("更新项目输入"));
        QCOMPARE(dlg->lblTip->text(), QStringLiteral("请输入或选择代理商"));
        QCOMPARE(dlg->cboInput->ListCount(), 0);
        // Even the current value 康达医药 is not put into the edit field.
        QCOMPARE(dlg->cboInput->Text(), QString());
    }

    // The prompt, the list and the buttons keep clear of each other and show
    // their whole captions, at the design font and at a large one.
    void nothingClips_data()
    {
        QTest::addColumn<int>("pixelSize"); // 0: the application's font
        QTest::addColumn<QString>("key");
        QTest::newRow("design font, longest prompt") << 0 << "MIMS_E";
        QTest::newRow("large font, trade name") << 28 << "ProName";
        QTest::newRow("large font, longest prompt") << 28 << "MIMS_C";
    }
    void nothingClips()
    {
        QFETCH(int, pixelSize);
        QFETCH(QString, key);
        frmInput dlg;
        if (pixelSize > 0) {
            QFont f = dlg.font();
            f.setPixelSize(pixelSize);
            dlg.setFont(f);
        }
        dlg.bCreate = true;
        dlg.sComment = key;
        dlg.LoadAvailable();
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // Never smaller than designed: 6990 x 4305 twips.
        QVERIFY(dlg.width() >= 6990 * dlg.logicalDpiX() / 1440);
        QVERIFY(dlg.height() >= 4305 * dlg.logicalDpiY() / 1440);
        const QRect client = dlg.rect();
        const QSize promptNeeds = dlg.lblTip->fontMetrics().size(0, dlg.lblTip->text());
        QVERIFY2(dlg.lblTip->width() >= promptNeeds.width() && dlg.lblTip->height() >= promptNeeds.height(),
                 "the prompt is cut off");
        for (QPushButton *b : {dlg.OKButton, dlg.CancelButton}) {
            // TextShowMnemonic leaves the & out of the measured width. Greater, not equal, leaves
            // room for the button's frame.
            const QSize needs = b->fontMetrics().size(Qt::TextShowMnemonic, b->text());
            QVERIFY2(b->width() > needs.width() && b->height() > needs.height(), qPrintable(b->text()));
        }
        const QList<QWidget *> parts{dlg.lblTip, dlg.cboInput, dlg.OKButton, dlg.CancelButton};
        // Every part must lie inside the client area, and no two parts may overlap.
        for (int i = 0; i < parts.size(); ++i) {
            QVERIFY2(client.contains(parts[i]->geometry()), qPrintable(parts[i]->objectName()));
            for (int j = i + 1; j < parts.size(); ++j)
                QVERIFY2(!parts[i]->geometry().intersects(parts[j]->geometry()),
                         qPrintable(parts[i]->objectName() + QLatin1Char('/') + parts[j]->objectName()));
        }
        // The edit field may not be squeezed below the height its size hint asks for.
        QVERIFY(dlg.cboInput->edit()->height() >= dlg.cboInput->edit()->sizeHint().height());
    }

    // The dialog belongs to the window it was opened from and opens centred on it.
    void centredOnTheOwner()
    {
        QWidget owner;
        owner.setGeometry(100, 80, 900, 640);
        owner.show();
        // The owner must be the active window before RunInput, since the test expects the dialog
        // to take it as parent.
        QVERIFY(QTest::qWaitForWindowActive(&owner));
        bool leftOpen = false;
        QPoint centre;
        QWidget *parent = nullptr;
        test::WhenInputOpens([&](frmInput *dlg) {
            parent = dlg->parentWidget();
            centre = dlg->frameGeometry().center();
            QVERIFY(dlg->isModal());
            dlg->CancelButton->click();
        }, leftOpen);
        RunInput({true, Subject::Agent, QString()});
        QVERIFY(!leftOpen);
        QCOMPARE(parent, &owner);
        // A few pixels of leeway allow for rounding when centring the frame.
        QVERIFY2((centre - owner.frameGeometry().center()).manhattanLength() <= 4,
                 qPrintable(QStringLiteral("centre %1,%2").arg(centre.x()).arg(centre.y())));
    }

    void runnerCanBeReplaced()
    {
        InputRequest seen;
        // SetInputRunner hands back the runner it replaced. It is put back before any check, since
        // a failing QCOMPARE returns at once and would otherwise leave the stub in place for later
        // tests.
        InputRunner previous = SetInputRunner([&](const InputRequest &r) {
            seen = r;
            return InputAnswer{QStringLiteral("x"), 5};
        });
        const InputAnswer a = RunInput({false, Subject::Agent, QStringLiteral("old")});
        SetInputRunner(previous);
        QCOMPARE(a.sResult, QStringLiteral("x"));
        QCOMPARE(a.lResultID, 5);
        QCOMPARE(seen.subject, Subject::Agent);
        QCOMPARE(seen.sResult, QStringLiteral("old"));
        QVERIFY(!seen.bCreate);
    }
};

// QTEST_MAIN rather than the GUI-less form, because the dialogs need a QApplication.
QTEST_MAIN(TestFrmInput)
#include "test_frminput.moc"
