// Starting on an old Jet file: the offer to convert it, through the real start-up and window.

#include "app/jetconvert.h"
#include "app/startup.h"
#include "db/module1.h"
#include "jetfixture.h"
#include "main/frmmain.h"
#include "msgboxrecorder.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QtTest>

using namespace velmora;
using namespace velmora::test;

namespace {

// init exports this as VELMORA_DB_PASSWORD before each test and cleanup unsets it afterwards.
const QString kPassword = QStringLiteral("CONVERTPW");

// Lists every name in the folder, hidden ones included, sorted by name through QDir's default
// sorting, so a comparison also catches any leftover temporary file.
QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// A program folder whose velmo.mdb is a copy of a Jet fixture.
struct JetFolder {
    // dir is declared first, so the temporary folder exists before mdb and kept take paths inside
    // it; the fixture's bytes are kept in jet for later comparison.
    explicit JetFolder(const QString &fixture = QStringLiteral("jet4-catalogue.mdb"))
        : jet(FileBytes(JetFixture(fixture))), mdb(dir.filePath(QStringLiteral("velmo.mdb"))),
          kept(dir.filePath(QStringLiteral("velmo.jet.mdb")))
    {
        QFile f(mdb);
        if (f.open(QIODevice::WriteOnly))
            f.write(jet);
    }
    QTemporaryDir dir;
    QByteArray jet;
    // kept is where conversion should leave the untouched original.
    QString mdb, kept;
};

} // namespace

class TestJetConvert : public QObject {
    Q_OBJECT
private slots:
    void init() { qputenv("VELMORA_DB_PASSWORD", kPassword.toUtf8()); }
    // Module1::Reset runs after each test because the checks read Module1 globals such as gDB.
    void cleanup()
    {
        qunsetenv("VELMORA_DB_PASSWORD");
        Module1::Reset();
    }

    void yesConvertsKeepsTheOriginalAndOpensTheCatalogue();
    void noEndsWithTheRefusalAndChangesNothing();
    void failedConversionExplainsAndKeepsTheOriginal_data();
    void failedConversionExplainsAndKeepsTheOriginal();
};

void TestJetConvert::yesConvertsKeepsTheOriginalAndOpensTheCatalogue()
{
    JetFolder folder;
    MsgBoxRecorder msgs;
    // Yes answers the conversion question and OK the completion report.
    msgs.answers = {vbYes, vbOK};
    // The QPointer clears itself once the window is destroyed, which lets the QTRY_VERIFY after
    // closing wait for it.
    QPointer<frmMain> w = SubMain(folder.dir.path());
    QVERIFY(w);
    QVERIFY(w->isVisible());

    QCOMPARE(msgs.count(), 2);
    QCOMPARE(msgs.shown[0].style, int(vbYesNo | vbQuestion));
    QCOMPARE(msgs.shown[0].title, QStringLiteral("Qorvin药品信息管理"));
    QVERIFY(msgs.shown[0].prompt.contains(QStringLiteral("是否现在把它转换为本程序的格式")));
    QVERIFY(msgs.shown[0].prompt.contains(QStringLiteral("velmo.jet.mdb")));
    QCOMPARE(msgs.shown[1].icon(), int(vbInformation));
    QVERIFY(msgs.shown[1].prompt.startsWith(QStringLiteral("转换完毕!")));
    QVERIFY(msgs.shown[1].prompt.contains(QStringLiteral("发现 8 处不一致的数据")));

    // The original sits unchanged beside the new catalogue, which the window shows.
    QCOMPARE(FileBytes(folder.kept), folder.jet);
    // Exactly the kept original and the new catalogue remain, in name order.
    QCOMPARE(entries(folder.dir.path()), (QStringList{QStringLiteral("velmo.jet.mdb"), QStringLiteral("velmo.mdb")}));
    const ExpectedCatalogue expected = ReadExpectedRows(QStringLiteral("jet4-catalogue.rows.txt"));
    QCOMPARE(StoredRows(*Module1::gDB, QStringLiteral("DosageStyle")), expected.rows.value(QStringLiteral("DosageStyle")));
    QCOMPARE(w->cboSubject->ListCount(), expected.rows.value(QStringLiteral("ProductName")).size());
    QVERIFY(Module1::glProID != 0);
    QCOMPARE(w->txtProName->text(), w->cboSubject->List(0));

    w->cmdClose_Click();
    // QTRY_VERIFY keeps processing events until the pointer clears, since the window may be
    // destroyed after the click returns.
    QTRY_VERIFY(!w);
    // The next start opens the converted file without asking.
    msgs.shown.clear();
    // A second start on the converted folder must show no box at all.
    w = SubMain(folder.dir.path());
    QVERIFY(w);
    QCOMPARE(msgs.count(), 0);
    w->cmdClose_Click();
    QTRY_VERIFY(!w);
}

void TestJetConvert::noEndsWithTheRefusalAndChangesNothing()
{
    JetFolder folder;
    MsgBoxRecorder msgs;
    msgs.answers = {vbNo};
    // Answering No makes SubMain return no window, after a second box explaining the refusal.
    QCOMPARE(SubMain(folder.dir.path()), nullptr);
    QCOMPARE(msgs.count(), 2);
    QCOMPARE(msgs.shown[0].style, int(vbYesNo | vbQuestion));
    QCOMPARE(msgs.shown[1].icon(), int(vbExclamation));
    QVERIFY(msgs.shown[1].prompt.contains(QStringLiteral("旧版 Access (Jet) 数据库")));
    QVERIFY(!Module1::gDB);
    // No top-level window may be left showing after the refusal.
    for (QWidget *top : QApplication::topLevelWidgets())
        QVERIFY(!top->isVisible());
    QCOMPARE(entries(folder.dir.path()), QStringList{QStringLiteral("velmo.mdb")});
    QCOMPARE(FileBytes(folder.mdb), folder.jet);
}

void TestJetConvert::failedConversionExplainsAndKeepsTheOriginal_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("message");
    // The first two rows share a fixture; the test function tells them apart by data tag.
    QTest::newRow("original kept before") << QStringLiteral("jet4-catalogue.mdb") << QStringLiteral("velmo.jet.mdb 已经存在");
    QTest::newRow("no room") << QStringLiteral("jet4-catalogue.mdb") << QStringLiteral("旧数据库未能转换,原文件没有改动");
    QTest::newRow("no tables of ours") << QStringLiteral("jet4-foreign.mdb") << QStringLiteral("没有本程序的数据表");
}

void TestJetConvert::failedConversionExplainsAndKeepsTheOriginal()
{
    QFETCH(QString, fixture);
    QFETCH(QString, message);
    JetFolder folder(fixture);
    // The tag must match the newRow name exactly.
    const bool keptBefore = QTest::currentDataTag() == QLatin1String("original kept before");
    if (keptBefore) {
        QFile f(folder.kept);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("an older original");
    }
    // The folder's names are captured before the start so a failed conversion can be shown to
    // leave no new file.
    const QStringList before = entries(folder.dir.path());

    MsgBoxRecorder msgs;
    msgs.answers = {vbYes};
    frmMain *w = nullptr;
    {
        // The limit applies only while SubMain runs; leaving the block lifts it before the checks.
        std::unique_ptr<FileSizeLimit> full;
        if (QTest::currentDataTag() == QLatin1String("no room"))
            full = std::make_unique<FileSizeLimit>(32 * 1024);
        w = SubMain(folder.dir.path());
    }
    QCOMPARE(w, nullptr);
    // Two boxes: the question answered Yes, then the failure explanation.
    QCOMPARE(msgs.count(), 2);
    QCOMPARE(msgs.last().icon(), int(vbExclamation));
    // On failure the actual prompt is printed.
    QVERIFY2(msgs.last().prompt.contains(message), qPrintable(msgs.last().prompt));
    QVERIFY(!Module1::gDB);
    QCOMPARE(entries(folder.dir.path()), before);
    QCOMPARE(FileBytes(folder.mdb), folder.jet);
    // An existing velmo.jet.mdb must not be overwritten.
    if (keptBefore)
        QCOMPARE(FileBytes(folder.kept), QByteArray("an older original"));
}

QTEST_MAIN(TestJetConvert)
#include "test_jetconvert.moc"
