// The two modes, the keys of the main window and closing it.

#include "about/frmhelp.h"
#include "input/inputseam.h"
#include "mainfixture.h"

#include <QApplication>
#include <QDialog>
#include <QtTest>

using namespace velmora;
using namespace velmora::test;

namespace {

// Answers every input request with Cancel and counts them, so a command that
// a key presses never waits for a dialog.
struct CancelInputs {
    // Installs a runner that returns a default InputAnswer for every request and keeps whatever
    // runner was set before, so the destructor can put it back.
    CancelInputs()
    {
        // The lambda captures this, so the object must outlive the runner. Declaring it after
        // MainFixture means it is destroyed, and the previous runner restored, before the fixture
        // goes.
        previous = SetInputRunner([this](const InputRequest &) {
            ++asked;
            return InputAnswer{};
        });
    }
    ~CancelInputs() { SetInputRunner(previous); }
    // Tests compare this against zero to prove that no command reached a dialog.
    int asked = 0;
    InputRunner previous;
};

// Keys and access keys reach a window only once it is active. A failing QVERIFY here returns from
// this helper only, and the caller goes on.
void showActive(frmMain &w)
{
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

// What the window shows of the current product: the same in both modes.
QStringList displayed(const frmMain &w)
{
    // Lists are joined with '|', so each list compares as one string. The ids come from the
    // Module1 globals, not from the controls, so a mode switch that keeps the text but changes the
    // current record still differs.
    return {QString::number(Module1::glProID), QString::number(Module1::glCommNameID),
            QString::number(Module1::glManuID), w.txtProName->text(), w.txtCommName->text(),
            w.txtManufacturer->text(), Entries(*w.lstENameList).join(u'|'), Entries(*w.lstMIMSList).join(u'|'),
            w.cboTypeList->Text(), w.cboDetailList->Text(), w.txtDetail->toPlainText()};
}

// Everything the left column shows in maintenance mode.
QStringList leftColumn(const frmMain &w)
{
    // Covers entries, index, text, the Save caption, the dosage form list, the section text and
    // every agent box. The item data ids are appended last, so a refill in the same order with
    // other ids still differs.
    QStringList out = {Entries(*w.cboSubject).join(u'|'), QString::number(w.cboSubject->ListIndex()),
                       w.cboSubject->Text(), w.cmdSave->text(), Entries(*w.cboVelTypeList).join(u'|'),
                       QString::number(w.cboVelTypeList->ListIndex()), w.txtComment->toPlainText()};
    for (QLineEdit *box : w.txtAgecy)
        out << box->text();
    for (qint32 data : ItemDatas(*w.cboSubject))
        out << QString::number(data);
    return out;
}

} // namespace

// Each slot builds its own MainFixture, so no state carries from one test to the next.
class TestModes : public QObject {
    Q_OBJECT
private slots:
    void modeSwitchSetsCommandsAndKeepsTabAndProduct();
    void modeAndLanguageRoundTripsRestoreEveryTab_data();
    void modeAndLanguageRoundTripsRestoreEveryTab();
    void ctrlTabCyclesSubjectTabs_data();
    void ctrlTabCyclesSubjectTabs();
    void clickingATabFillsItOnce();
    void escPressesSaveOnlyWhileEnabled();
    void enterPressesNoButton();
    void accessKeysPressOnlyEnabledCommands_data();
    void accessKeysPressOnlyEnabledCommands();
    void helpOpensFromF1AndTheButtonAndClosesWithTheWindow();
    void aboutButtonOpensTheAboutBox();
    void closingReleasesTheDatabaseAndClosesOtherWindows_data();
    void closingReleasesTheDatabaseAndClosesOtherWindows();
};

void TestModes::modeSwitchSetsCommandsAndKeepsTabAndProduct()
{
    MainFixture f;
    frmMain &w = *f.w;
    // Product 2 on the MIMS tab, then switch to query mode: the commands follow the mode while the
    // tab and the current product stay.
    PickProduct(w, 2);
    w.SelectSubjectTab(kTabMIMS);
    w.optAction[1]->setChecked(true);
    // The strip's indices start at 0 while the code's tab numbers start at 1, so index 5 is tab 6,
    // whose caption changes with the mode.
    QCOMPARE(w.tbsSubject->tabText(5), QStringLiteral("查询结果"));
    QVERIFY(!w.cmdAdd->isEnabled() && !w.cmdDel->isEnabled() && !w.cmdSave->isEnabled());
    QVERIFY(w.cmdQuery->isEnabled());
    QCOMPARE(w.SubjectTab(), int(kTabMIMS));
    QCOMPARE(Entries(*w.cboSubject), (QStringList{"解热镇痛药", "抗生素"})); // every category in query mode

    w.optAction[0]->setChecked(true);
    QCOMPARE(w.tbsSubject->tabText(5), QStringLiteral("其它"));
    QVERIFY(w.cmdAdd->isEnabled() && w.cmdDel->isEnabled() && w.cmdSave->isEnabled());
    QVERIFY(!w.cmdQuery->isEnabled());
    QCOMPARE(w.SubjectTab(), int(kTabMIMS));
    QCOMPARE(Entries(*w.cboSubject), QStringList{"解热镇痛药"}); // the product's own again
    QCOMPARE(Module1::glProID, 2);
    QCOMPARE(w.txtProName->text(), QStringLiteral("芬必得"));
    for (QPushButton *b : {w.cmdClear, w.cmdCompress, w.cmdAbout, w.cmdHelp, w.cmdClose})
        QVERIFY(b->isEnabled());
}

// One row per tab number from kTabVelName to kTabResult, each in both languages, for example "tab
// 3 English".
void TestModes::modeAndLanguageRoundTripsRestoreEveryTab_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("english");
    for (int tab = kTabVelName; tab <= kTabResult; ++tab)
        for (bool english : {false, true})
            QTest::addRow("tab %d %s", tab, english ? "English" : "Chinese") << tab << english;
}

void TestModes::modeAndLanguageRoundTripsRestoreEveryTab()
{
    QFETCH(int, tab);
    QFETCH(bool, english);
    MainFixture f;
    frmMain &w = *f.w;
    PickProduct(w, 1);
    if (english)
        w.optLanguage[1]->setChecked(true);
    w.SelectSubjectTab(tab);
    const QStringList shown = displayed(w);
    const QStringList left = leftColumn(w);

    // To query mode and back: the product and its display stay, the tab is filled as before.
    w.optAction[1]->setChecked(true);
    QCOMPARE(w.SubjectTab(), tab);
    QCOMPARE(displayed(w), shown);
    w.optAction[0]->setChecked(true);
    QCOMPARE(displayed(w), shown);
    QCOMPARE(leftColumn(w), left);

    // To the other language and back likewise.
    w.optLanguage[english ? 0 : 1]->setChecked(true);
    QCOMPARE(displayed(w), shown);
    w.optLanguage[english ? 1 : 0]->setChecked(true);
    QCOMPARE(displayed(w), shown);
    QCOMPARE(leftColumn(w), left);
    // No message box may appear during any of the four switches.
    QCOMPARE(f.msgs.count(), 0);
}

// Key and modifiers are stored as int and cast back to Qt::Key and Qt::KeyboardModifiers when
// used. The focus column holds an object name that findChild looks up, such as "txtAgecy(2)".
void TestModes::ctrlTabCyclesSubjectTabs_data()
{
    QTest::addColumn<bool>("maintenance");
    QTest::addColumn<QString>("focus"); // the control that has the focus
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("to");
    const QString list = QStringLiteral("cboSubject");
    const int ctrl = int(Qt::ControlModifier);
    QTest::newRow("Ctrl+Tab on the last tab wraps") << false << list << 6 << int(Qt::Key_Tab) << ctrl << 1;
    QTest::newRow("Ctrl+Tab moves on") << false << list << 3 << int(Qt::Key_Tab) << ctrl << 4;
    QTest::newRow("Ctrl+Shift+Tab does nothing")
        << false << list << 3 << int(Qt::Key_Backtab) << int(Qt::ControlModifier | Qt::ShiftModifier) << 3;
    QTest::newRow("Tab alone does nothing") << false << list << 3 << int(Qt::Key_Tab) << int(Qt::NoModifier) << 3;
    QTest::newRow("Ctrl+Alt+Tab does nothing")
        << false << list << 3 << int(Qt::Key_Tab) << int(Qt::ControlModifier | Qt::AltModifier) << 3;
    // From editors the tab change hides, in maintenance mode.
    QTest::newRow("Ctrl+Tab from the section editor")
        << true << QStringLiteral("txtComment") << 6 << int(Qt::Key_Tab) << ctrl << 1;
    QTest::newRow("Ctrl+Tab from an agent contact box")
        << true << QStringLiteral("txtAgecy(2)") << 5 << int(Qt::Key_Tab) << ctrl << 6;
    QTest::newRow("Ctrl+Tab from the dosage form box")
        << true << QStringLiteral("cboVelType") << 6 << int(Qt::Key_Tab) << ctrl << 1;
}

void TestModes::ctrlTabCyclesSubjectTabs()
{
    QFETCH(bool, maintenance);
    QFETCH(QString, focus);
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, to);
    MainFixture f;
    frmMain &w = *f.w;
    if (!maintenance)
        w.optAction[1]->setChecked(true);
    w.SelectSubjectTab(from);
    showActive(w);
    auto *control = w.findChild<QWidget *>(focus);
    QVERIFY(control);
    control->setFocus();
    // A composite control such as the list may hand focus to an inner editor, so focus on any
    // descendant counts.
    QTRY_VERIFY(control->hasFocus() || control->isAncestorOf(QApplication::focusWidget()));

    // Each fill of the value list is one model reset: a tab change refills it once.
    QSignalSpy fills(w.cboSubject->model(), &QAbstractItemModel::modelReset);
    // The key goes to whatever widget actually holds focus, following the route a user's key
    // takes.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(w.SubjectTab(), to);
    // A key that leaves the tab where it is must not refill the list at all, for example Tab alone
    // on tab 3.
    QCOMPARE(fills.count(), from == to ? 0 : 1);
}

void TestModes::clickingATabFillsItOnce()
{
    MainFixture f;
    frmMain &w = *f.w;
    w.optAction[1]->setChecked(true);
    showActive(w);
    QSignalSpy fills(w.cboSubject->model(), &QAbstractItemModel::modelReset);
    // tabRect takes a 0-based index, hence kTabManufacturer - 1. In query mode the list then holds
    // every manufacturer.
    QTest::mouseClick(w.tbsSubject, Qt::LeftButton, {}, w.tbsSubject->tabRect(kTabManufacturer - 1).center());
    QCOMPARE(w.SubjectTab(), int(kTabManufacturer));
    QCOMPARE(fills.count(), 1);
    QCOMPARE(Entries(*w.cboSubject), (QStringList{"华北制药", "中美史克"}));

    // The detail page strip likewise.
    QTest::mouseClick(w.tbsDetail, Qt::LeftButton, {}, w.tbsDetail->tabRect(kPageOther - 1).center());
    QCOMPARE(w.DetailPage(), int(kPageOther));
    QCOMPARE(w.cboDetailList->ListCount(), 11);
}

void TestModes::escPressesSaveOnlyWhileEnabled()
{
    MainFixture f;
    // Save opens an input request; CancelInputs answers it at once, so the key press returns.
    CancelInputs inputs;
    frmMain &w = *f.w;
    showActive(w);
    w.cboSubject->edit()->setFocus();
    QSignalSpy saved(w.cmdSave, &QPushButton::clicked);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(saved.count(), 1);

    // In query mode Save is disabled, so a second Esc leaves the count at one.
    w.optAction[1]->setChecked(true);
    w.cboSubject->edit()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(saved.count(), 1);
}

void TestModes::enterPressesNoButton()
{
    MainFixture f;
    CancelInputs inputs;
    frmMain &w = *f.w;
    showActive(w);
    QList<QSignalSpy *> spies;
    // Every push button of the window is spied on, so a press of any of them is caught.
    for (QPushButton *b : w.findChildren<QPushButton *>())
        spies << new QSignalSpy(b, &QPushButton::clicked);
    for (QWidget *focus : {static_cast<QWidget *>(w.cboSubject->edit()), static_cast<QWidget *>(w.cmdAdd),
                           static_cast<QWidget *>(w.txtProName)}) {
        focus->setFocus();
        // The fallback to focus keeps keyClick from receiving a null widget if nothing holds
        // focus.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : focus, Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : focus, Qt::Key_Enter);
    }
    for (QSignalSpy *spy : spies)
        QCOMPARE(spy->count(), 0);
    // Zero requests proves that no command started even without a visible click.
    QCOMPARE(inputs.asked, 0);
    qDeleteAll(spies);
}

void TestModes::accessKeysPressOnlyEnabledCommands_data()
{
    QTest::addColumn<bool>("query");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("pressed"); // the button the key presses, "" for none
    QTest::newRow("Alt+S in maintenance mode") << false << int(Qt::Key_S) << QStringLiteral("cmdSave");
    QTest::newRow("Alt+S in query mode") << true << int(Qt::Key_S) << QString();
    QTest::newRow("Alt+Q in query mode") << true << int(Qt::Key_Q) << QStringLiteral("cmdQuery");
    QTest::newRow("Alt+Q in maintenance mode") << false << int(Qt::Key_Q) << QString();
    // 新增 is disabled in query mode, so 关于 alone carries the key A.
    QTest::newRow("Alt+A in query mode") << true << int(Qt::Key_A) << QStringLiteral("cmdAbout");
    // Both enabled: the key moves the focus between them and presses neither.
    QTest::newRow("Alt+A in maintenance mode") << false << int(Qt::Key_A) << QString();
}

void TestModes::accessKeysPressOnlyEnabledCommands()
{
    QFETCH(bool, query);
    QFETCH(int, key);
    QFETCH(QString, pressed);
    MainFixture f;
    CancelInputs inputs;
    frmMain &w = *f.w;
    if (query)
        w.optAction[1]->setChecked(true);
    showActive(w);
    // A command that opens a modal window (关于) finds it closed at once.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    closer.start(10);
    QMap<QString, QSignalSpy *> spies;
    for (QPushButton *b : w.findChildren<QPushButton *>())
        spies.insert(b->objectName(), new QSignalSpy(b, &QPushButton::clicked));
    w.cboSubject->edit()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::AltModifier);
    QTest::qWait(300); // a button pressed by its access key reports the click after a short animation
    // The named button must be clicked exactly once and every other button not at all; an empty
    // name requires zero clicks everywhere.
    for (auto it = spies.cbegin(); it != spies.cend(); ++it)
        QVERIFY2(it.value()->count() == (it.key() == pressed ? 1 : 0), qPrintable(it.key()));
    // When two enabled buttons share the key, focus must end on one of them.
    if (key == Qt::Key_A && pressed.isEmpty())
        QVERIFY(QApplication::focusWidget() == w.cmdAdd || QApplication::focusWidget() == w.cmdAbout);
    qDeleteAll(spies);
}

void TestModes::helpOpensFromF1AndTheButtonAndClosesWithTheWindow()
{
    MainFixture f;
    frmMain &w = *f.w;
    showActive(w);
    w.cboSubject->edit()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    // The help window is looked up as a child of the main window. The QPointer becomes null if it
    // is deleted.
    QPointer<frmHelp> help = w.findChild<frmHelp *>();
    QVERIFY(help && help->isVisible());
    help->close();
    // The button must show the same instance again, since help is not re-fetched here.
    w.cmdHelp->click();
    QVERIFY(help->isVisible());

    w.cmdClose_Click();
    // Either outcome passes: the help window deleted or merely hidden.
    QVERIFY(!help || !help->isVisible());
}

void TestModes::aboutButtonOpensTheAboutBox()
{
    MainFixture f;
    frmMain &w = *f.w;
    w.show();
    QString shown;
    // click() blocks while the modal box runs, so this zero-delay timer fires inside its event
    // loop. It records the class name with its namespace and closes the box.
    QTimer::singleShot(0, [&shown] {
        if (QWidget *box = QApplication::activeModalWidget()) {
            shown = QString::fromLatin1(box->metaObject()->className());
            box->close();
        }
    });
    w.cmdAbout->click();
    QCOMPARE(shown, QStringLiteral("velmora::frmAbout"));
}

void TestModes::closingReleasesTheDatabaseAndClosesOtherWindows_data()
{
    QTest::addColumn<bool>("databaseAlreadyClosed");
    QTest::newRow("open database") << false;
    QTest::newRow("database closed before") << true; // e.g. after a failed compaction
}

void TestModes::closingReleasesTheDatabaseAndClosesOtherWindows()
{
    QFETCH(bool, databaseAlreadyClosed);
    MainFixture f;
    frmMain &w = *f.w;
    w.show();
    // A dialog that is still loaded but hidden, and one that is showing.
    QPointer<QDialog> hidden = new QDialog;
    hidden->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QDialog> showing = new QDialog;
    showing->setAttribute(Qt::WA_DeleteOnClose);
    showing->show();
    // Closing the database first checks that shutdown copes with a connection that is already
    // closed.
    if (databaseAlreadyClosed)
        Module1::gDB->Close();

    w.cmdClose->click();
    QVERIFY(!w.isVisible());
    QVERIFY(!Module1::gDB);
    // QTRY_VERIFY waits, because delete-on-close deletes the dialogs later, not at once.
    QTRY_VERIFY(!hidden && !showing);
    QCOMPARE(f.msgs.count(), 0);
}

// QTEST_MAIN supplies main with a QApplication and runs every private slot. The moc include is
// needed because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestModes)
#include "test_modes.moc"
