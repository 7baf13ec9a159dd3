// Start-up of the program and the main window's controls.

#include "app/startup.h"
#include "db/settings.h"
#include "mainfixture.h"
#include "pgserver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QTableView>
#include <QLabel>
#include <QTabBar>
#include <QtTest>

using namespace velmora;
using namespace velmora::test;

// Drives start-up through SubMain and inspects either the frmMain window it returns, or the single
// message box and absent window when start-up refuses. Each start-up test builds a TempDb or a
// temporary folder and records message boxes with MsgBoxRecorder. The password reaches start-up
// through the VELMORA_DB_PASSWORD environment variable, which init sets and cleanup clears around
// every test function. Tests that get a window close it with cmdClose_Click, wait for the QPointer
// to clear, then call Module1::Reset. The control tests build frmMain directly with no database
// and find widgets by object name.
class TestStartup : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function, so start-up sees the sample database's password unless a
    // test replaces or removes it, as the failure and server tests do.
    void init() { qputenv("VELMORA_DB_PASSWORD", TempDb::kPassword.toUtf8()); }
    void cleanup() { qunsetenv("VELMORA_DB_PASSWORD"); }

    void startsInMaintenanceModeShowingTheFirstProduct();
    void failedStartShowsTheReasonAndNoWindow_data();
    void failedStartShowsTheReasonAndNoWindow();
    void leftoverWorkCopyIsExplained();
    void startsOnTheServerTheSettingsName();
    void controlsCarryTheirNamesAndCaptions_data();
    void controlsCarryTheirNamesAndCaptions();
    void unlabelledAndLabelledControlsHaveAccessibleNames_data();
    void unlabelledAndLabelledControlsHaveAccessibleNames();
    void tabStripsHaveTheirTabsAndKeys();
};

void TestStartup::startsInMaintenanceModeShowingTheFirstProduct()
{
    TempDb db;
    MsgBoxRecorder msgs;
    // SubMain takes the folder holding the database and returns the shown window, or null when
    // start-up fails. The QPointer turns null once the window deletes itself, which the close step
    // below relies on.
    QPointer<frmMain> w = SubMain(db.dir());
    QVERIFY(w);
    QVERIFY(w->isVisible());
    QCOMPARE(w->windowTitle(), QStringLiteral("Qorvin药品信息管理"));
    QVERIFY(!w->windowIcon().isNull());
    // A fresh start is in maintenance mode (optAction 0) with Chinese names (optLanguage 0), where
    // 查询 is off while 新增, 删除 and 保存 are on.
    QVERIFY(w->optAction[0]->isChecked());
    QVERIFY(!w->optAction[1]->isChecked());
    QCOMPARE(w->tbsSubject->tabText(5), QStringLiteral("其它"));
    // SubjectTab counts from 1, so 1 is the trade-name tab at index 0 of tbsSubject; the sixth
    // tab, at index 5, reads 其它.
    QCOMPARE(w->SubjectTab(), 1);
    QVERIFY(w->optLanguage[0]->isChecked());
    QVERIFY(w->cmdAdd->isEnabled() && w->cmdDel->isEnabled() && w->cmdSave->isEnabled());
    QVERIFY(!w->cmdQuery->isEnabled());
    for (QAbstractButton *b : {w->cmdClear, w->cmdCompress, w->cmdAbout, w->cmdHelp, w->cmdClose})
        QVERIFY(b->isEnabled());
    // The first product in name order is current and shown.
    QCOMPARE(Module1::glProID, 1);
    QCOMPARE(Module1::glCommNameID, 1);
    QCOMPARE(Module1::glManuID, 1);
    QCOMPARE(w->cboSubject->ListIndex(), 0);
    QCOMPARE(w->txtProName->text(), QStringLiteral("阿莫仙"));
    // The save button reads 修改 here; the subject tests show it turning to 保存 on the agency and
    // sections tabs in maintenance mode.
    QCOMPARE(w->cmdSave->text(), QStringLiteral("修改(&S)"));
    QCOMPARE(msgs.count(), 0);

    // Closing releases the connection, and the window deletes itself.
    w->cmdClose_Click();
    // cmdClose_Click drops Module1::gDB at once, but the window is deleted later, so QTRY_VERIFY
    // spins the event loop until the QPointer clears.
    QVERIFY(!Module1::gDB);
    QTRY_VERIFY(!w);
    // Called only after the window is gone, so later tests in this process do not start with this
    // one's module state.
    Module1::Reset();
}

void TestStartup::failedStartShowsTheReasonAndNoWindow_data()
{
    QTest::addColumn<QString>("content"); // "" = no file at all
    QTest::addColumn<QString>("password");
    QTest::addColumn<QStringList>("said"); // pieces of the message; none: the engine's reason as it stands
    // Rows with an empty said list compare the box text word for word with the DbError text that
    // OpenConfiguredDatabase throws for the same folder. Rows with pieces only require each piece
    // to appear somewhere in the message.
    QTest::newRow("missing file") << QString() << TempDb::kPassword << QStringList();
    QTest::newRow("wrong password") << QStringLiteral("<db>") << QStringLiteral("WRONG") << QStringList();
    QTest::newRow("not a database") << QStringLiteral("just some text, not a database") << TempDb::kPassword
                                    << QStringList();
    // <bare> is a database made with the right password that holds only a Notes table, so it opens
    // but must be refused as not the program's own.
    QTest::newRow("right password, not our tables") << QStringLiteral("<bare>") << TempDb::kPassword
                                                    << QStringList{QStringLiteral("不是本程序的数据库")};
    // A compaction of an earlier version was cut off between its two renames.
    QTest::newRow("only the backup and work copy left")
        << QStringLiteral("<interrupted>") << TempDb::kPassword
        << QStringList{QStringLiteral("找不到"), QStringLiteral("velmo.bak"), QStringLiteral("改名为"),
                       QStringLiteral("velmo.tmp")};
}

void TestStartup::failedStartShowsTheReasonAndNoWindow()
{
    QFETCH(QString, content);
    QFETCH(QString, password);
    QFETCH(QStringList, said);
    TempDb sample;
    QTemporaryDir dir;
    // velmo.mdb is the file start-up looks for; the <interrupted> row leaves it absent and
    // supplies only velmo.bak and velmo.tmp.
    const QString file = dir.filePath(QStringLiteral("velmo.mdb"));
    if (content == QLatin1String("<db>")) {
        QVERIFY(QFile::copy(sample.path(), file));
    } else if (content == QLatin1String("<bare>")) {
        auto db = CreateDatabase(file, password);
        db->Execute(QStringLiteral("CREATE TABLE Notes (Note TEXT)"));
        db->Close();
    } else if (content == QLatin1String("<interrupted>")) {
        QVERIFY(QFile::copy(sample.path(), dir.filePath(QStringLiteral("velmo.bak"))));
        QVERIFY(QFile::copy(sample.path(), dir.filePath(QStringLiteral("velmo.tmp"))));
    } else if (!content.isEmpty()) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content.toUtf8().repeated(200));
    }
    // Set after the sample was built, so only the start-up below sees this row's password,
    // including WRONG.
    qputenv("VELMORA_DB_PASSWORD", password.toUtf8());

    QString expected;
    // With no pieces given, the expected text is whatever the opening code itself throws, so the
    // comparison does not depend on the engine's wording.
    if (said.isEmpty()) {
        try {
            // LoadDbSettings reads the folder's settings and OpenConfiguredDatabase must throw
            // DbError; reaching QFAIL means the database opened.
            OpenConfiguredDatabase(LoadDbSettings(dir.path()));
            QFAIL("the database opened");
        } catch (const DbError &e) {
            expected = e.description();
        }
        QVERIFY(!expected.isEmpty());
    }
    // With no velmo.mdb beside the program the user's data folder is searched too.
    if (content.isEmpty())
        QVERIFY2(expected.contains(UserDataDir()), qPrintable(expected));

    MsgBoxRecorder msgs;
    // A failed start returns null and shows exactly one box.
    QCOMPARE(SubMain(dir.path()), nullptr);
    QCOMPARE(msgs.count(), 1);
    if (said.isEmpty())
        QCOMPARE(msgs.last().prompt, expected);
    for (const QString &piece : said)
        QVERIFY2(msgs.last().prompt.contains(piece), qPrintable(msgs.last().prompt));
    // Whatever the failure, the password must not be echoed into the message.
    QVERIFY(!msgs.last().prompt.contains(password));
    QCOMPARE(msgs.last().icon(), int(vbExclamation));
    QCOMPARE(msgs.last().title, QStringLiteral("Qorvin药品信息管理"));
    QVERIFY(!Module1::gDB);
    // Every top-level widget must be hidden after a failed start; the object name in the failure
    // text identifies one that is not.
    for (QWidget *top : QApplication::topLevelWidgets())
        QVERIFY2(!top->isVisible(), qPrintable(top->objectName()));
    // The program never creates its database.
    QCOMPARE(QFile::exists(file), !content.isEmpty() && content != QLatin1String("<interrupted>"));
}

// A postgresql:// URI as the database setting: the window opens on the server,
// with no password sent (the test server's superuser needs none); a database
// missing there is told as such, not as a file looked for in folders.
void TestStartup::startsOnTheServerTheSettingsName()
{
    // Removes the password that init set, so start-up must connect without one.
    qunsetenv("VELMORA_DB_PASSWORD");
    TempDb db(Storage::Server);
    QTemporaryDir dir;
    // Writes Database/Path into velmora.ini in the temporary folder. QSettings writes the file
    // when ini is destroyed at the end of the lambda, before SubMain reads it.
    const auto setPath = [&](const QString &path) {
        QSettings ini(dir.filePath(QStringLiteral("velmora.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Database/Path"), path);
    };
    setPath(db.path());
    MsgBoxRecorder msgs;
    QPointer<frmMain> w = SubMain(dir.path());
    QVERIFY(w);
    QCOMPARE(msgs.count(), 0);
    // Db() reports the storage kind of the open connection, which shows the URI was used rather
    // than a file.
    QCOMPARE(Module1::Db().Kind(), Storage::Server);
    QCOMPARE(w->txtProName->text(), QStringLiteral("阿莫仙"));
    w->cmdClose_Click();
    QTRY_VERIFY(!w);
    Module1::Reset();

    // Same folder and recorder as before: the URI now names a catalogue the server lacks, so msgs
    // goes from 0 to 1.
    setPath(PgServer::instance().uri(QStringLiteral("no_such_catalogue")));
    QCOMPARE(SubMain(dir.path()), nullptr);
    QCOMPARE(msgs.count(), 1);
    QVERIFY2(msgs.last().prompt.contains(QStringLiteral("没有这个数据库")), qPrintable(msgs.last().prompt));
    // The message must not speak of velmo.mdb, the file name used for folder searches.
    QVERIFY2(!msgs.last().prompt.contains(QStringLiteral("velmo.mdb")), qPrintable(msgs.last().prompt));
    QVERIFY(!Module1::gDB);
}

// A work copy left by a compaction that was cut off is named, and the program
// goes on with the database, which is whole.
void TestStartup::leftoverWorkCopyIsExplained()
{
    TempDb db;
    {
        // A partial velmo.tmp beside a whole velmo.mdb. The inner block closes the file before
        // start-up looks at it.
        QFile f(db.dir() + QStringLiteral("/velmo.tmp"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("part of a copy");
    }
    MsgBoxRecorder msgs;
    QPointer<frmMain> w = SubMain(db.dir());
    QVERIFY(w);
    // One box, with the information icon rather than a warning, and the window still opens.
    QCOMPARE(msgs.count(), 1);
    QVERIFY2(msgs.last().prompt.contains(QStringLiteral("velmo.tmp")) && msgs.last().prompt.contains(QStringLiteral("完好")),
             qPrintable(msgs.last().prompt));
    QCOMPARE(msgs.last().icon(), int(vbInformation));
    w->cmdClose_Click();
    QTRY_VERIFY(!w);
    Module1::Reset();
}

void TestStartup::controlsCarryTheirNamesAndCaptions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    // Indexed names such as optAction(0) are object names in their own right and are found whole
    // by findChild; &A and similar mark the access key.
    const char *const rows[][2] = {
        {"optAction(0)", "药品维护"}, {"optAction(1)", "药品查询"},  {"optLanguage(0)", "中文"},
        {"optLanguage(1)", "英文"},   {"optMIMS(0)", "中文"},       {"optMIMS(1)", "英文"},
        {"lblInfo(0)", "业务代理:"},  {"lblInfo(1)", "地址:"},       {"lblInfo(2)", "电话:"},
        {"lblInfo(3)", "传呼:"},      {"lblInfo(4)", "手机:"},       {"lblInfo(5)", "剂型:"},
        {"lblLabel(0)", "商品名:"},   {"lblLabel(1)", "通用名:"},    {"lblLabel(2)", "英文名:"},
        {"lblLabel(3)", "MIMS分类:"}, {"lblLabel(4)", "剂型:"},      {"lblLabel(5)", "制造商:"},
        {"cmdAdd", "新增(&A)"},       {"cmdDel", "删除(&D)"},        {"cmdQuery", "查询(&Q)"},
        {"cmdClose", "关闭(&C)"},     {"cmdClear", "清空(&E)"},      {"cmdCompress", "压缩(&P)"},
        {"cmdAbout", "关于(&A)"},     {"cmdHelp", "帮助(&H)"},
    };
    for (const auto &row : rows)
        QTest::newRow(row[0]) << QString::fromUtf8(row[0]) << QString::fromUtf8(row[1]);
}

void TestStartup::controlsCarryTheirNamesAndCaptions()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    frmMain w; // no database needed to build the window
    // findChild searches the whole widget tree by object name. Buttons and labels both expose a
    // text property, so one check serves every row.
    QObject *control = w.findChild<QObject *>(name);
    QVERIFY2(control, qPrintable(name));
    QCOMPARE(control->property("text").toString(), caption);
    // Only push buttons are checked for default status; option buttons and labels skip this step.
    if (auto *b = qobject_cast<QPushButton *>(control))
        QVERIFY(!b->autoDefault() && !b->isDefault());
}

void TestStartup::unlabelledAndLabelledControlsHaveAccessibleNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("accessible");
    // Labelled controls carry their label's caption without the colon, e.g. lblLabel(0) 商品名: gives
    // txtProName 商品名 and lblInfo(4) 手机: gives txtAgecy(4) 手机. Unlabelled ones such as cboSubject
    // and txtComment carry names of their own.
    const char *const rows[][2] = {
        {"cboSubject", "值列表"},     {"cboDetail", "详细项目"},   {"txtDetail", "详细内容"},
        {"txtComment", "内容编辑"},   {"cboVelType", "剂型列表"},  {"txtAgecy(0)", "业务代理"},
        {"txtAgecy(4)", "手机"},      {"txtProName", "商品名"},    {"lstMIMS", "MIMS分类"},
        {"cboType", "剂型"},          {"txtManufacturer", "制造商"},
    };
    for (const auto &row : rows)
        QTest::newRow(row[0]) << QString::fromUtf8(row[0]) << QString::fromUtf8(row[1]);
}

void TestStartup::unlabelledAndLabelledControlsHaveAccessibleNames()
{
    QFETCH(QString, name);
    QFETCH(QString, accessible);
    frmMain w;
    auto *control = w.findChild<QWidget *>(name);
    QVERIFY2(control, qPrintable(name));
    QCOMPARE(control->accessibleName(), accessible);
    // What takes the focus, and every part a reader can move into, carries the name too.
    QWidget *focused = control;
    // Follows focusProxy links to the end, however many there are, so the widget that finally
    // holds the focus must repeat the name.
    while (focused->focusProxy())
        focused = focused->focusProxy();
    QCOMPARE(focused->accessibleName(), accessible);
    // Only the value list also has its drop-down view checked.
    if (control == w.cboSubject)
        QCOMPARE(w.cboSubject->view()->accessibleName(), accessible);
}

void TestStartup::tabStripsHaveTheirTabsAndKeys()
{
    frmMain w;
    const QStringList captions = {QStringLiteral("商品名"), QStringLiteral("通用名"), QStringLiteral("MIMS分类"),
                                  QStringLiteral("制造商"), QStringLiteral("代理商")};
    const QStringList keys = {QStringLiteral("VelName"), QStringLiteral("CommName"), QStringLiteral("MIMS"),
                              QStringLiteral("Manufacturer"), QStringLiteral("Agency"), QStringLiteral("Result")};
    // Six tabs but five captions: the sixth caption was checked at start-up as 其它, while its data
    // key Result is checked here with the others.
    QCOMPARE(w.tbsSubject->count(), 6);
    for (int i = 0; i < 6; ++i) {
        if (i < 5)
            QCOMPARE(w.tbsSubject->tabText(i), captions[i]);
        QCOMPARE(w.tbsSubject->tabData(i).toString(), keys[i]);
    }
    QCOMPARE(w.tbsDetail->count(), 2);
    QCOMPARE(w.tbsDetail->tabText(0), QStringLiteral("代理商"));
    QCOMPARE(w.tbsDetail->tabText(1), QStringLiteral("其它信息"));
    // A fresh window starts on detail page 1.
    QCOMPARE(w.DetailPage(), 1);
    // These widgets need only exist under their object names; their content is not examined.
    for (const char *name : {"Picture1", "Picture2", "Picture3", "picVelType", "picAgency", "tbsSubject",
                             "tbsDetail", "txtCommName", "lstEName"})
        QVERIFY2(w.findChild<QWidget *>(QLatin1String(name)), name);
}

// QTEST_MAIN builds the application and runs every private slot. The moc include supplies
// Q_OBJECT's generated code for a class declared in a .cpp file.
QTEST_MAIN(TestStartup)
#include "test_startup.moc"
