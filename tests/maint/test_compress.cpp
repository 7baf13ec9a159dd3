// 压缩 from the button: the file is compacted with a backup and browsing and
// editing go on; a failure leaves the database open under its own name.

#include "maintfixture.h"
#include "../main/decorateddb.h"

#include "db/msgbox.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

using namespace velmora;
using namespace velmora::test;

class TestCompress : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { qunsetenv("VELMORA_DB_PASSWORD"); }

    // A database on a server compacts itself: the button says so, touches no
    // file and keeps the connection.
    void serverDatabaseIsLeftToTheServer()
    {
        MaintFixture fx;
        const DecoratedDb *server = DecorateConnection(Storage::Server);
        const QStringList files = QDir(fx.db.dir()).entryList(QDir::Files);
        const QDateTime modified = QFileInfo(fx.db.path()).lastModified();
        fx.w->cmdCompress->click();

        QCOMPARE(Shown(fx.msgs), QStringLiteral("数据库在服务器上,由服务器自行整理空间,无需在本程序中压缩。 / %1")
                                     .arg(vbOKOnly | vbInformation));
        QCOMPARE(QDir(fx.db.dir()).entryList(QDir::Files), files);
        QCOMPARE(QFileInfo(fx.db.path()).lastModified(), modified);
        QCOMPARE(Module1::gDB.get(), server);
        QVERIFY(Module1::gDB->IsOpen());
        fx.pick(2);
        QCOMPARE(fx.w->txtProName->text(), QStringLiteral("芬必得"));
    }

    void compactsThenBrowsesAndEdits()
    {
        MaintFixture fx;
        const QString path = QFileInfo(fx.db.path()).absoluteFilePath();
        fx.w->cmdCompress->click();

        QCOMPARE(Shown(fx.msgs), QStringLiteral("压缩完毕! / %1").arg(vbOKOnly | vbInformation));
        QVERIFY(QFileInfo::exists(fx.db.dir() + "/velmo.bak"));
        QVERIFY(!QFileInfo::exists(fx.db.dir() + "/velmo.tmp"));
        QVERIFY(Module1::gDB && Module1::gDB->IsOpen());
        QCOMPARE(QFileInfo(Module1::gDB->Name()).absoluteFilePath(), path);

        // The lists still show what they showed; browsing and editing work on the new file.
        QCOMPARE(Joined(*fx.w->cboSubject), QStringLiteral("阿莫仙|芬必得|维生素C片"));
        fx.pick(2);
        QCOMPARE(fx.w->txtCommName->text(), QStringLiteral("布洛芬"));
        fx.show(1, true);
        fx.input.answers = {InputAnswer{"Brufen", 0}};
        fx.w->cmdAdd->click();
        QCOMPARE(fx.count("SELECT COUNT(*) FROM VelmoEName WHERE Pro_ID=2 AND EName=?", {"Brufen"}), 1);
        QCOMPARE(fx.w->cboSubject->Text(), QStringLiteral("Brufen"));
    }

    // The password stays with the connection: a setting changed mid-session
    // does not stop the open database from being compacted and reopened.
    void compactsWithThePasswordItWasOpenedWith()
    {
        MaintFixture fx;
        qputenv("VELMORA_DB_PASSWORD", "WRONGPW");
        fx.w->cmdCompress->click();

        QCOMPARE(Shown(fx.msgs), QStringLiteral("压缩完毕! / %1").arg(vbOKOnly | vbInformation));
        QVERIFY(Module1::gDB && Module1::gDB->IsOpen());
        QCOMPARE(fx.count("SELECT COUNT(*) FROM ProductName"), 3);
    }

    void failureKeepsTheDatabaseOpen()
    {
        MaintFixture fx;
        const QString path = QFileInfo(fx.db.path()).absoluteFilePath();
        // A folder where the work copy goes stops the compaction before it starts.
        QVERIFY(QDir(fx.db.dir()).mkdir("velmo.tmp"));
        fx.w->cmdCompress->click();

        QCOMPARE(fx.msgs.count(), 1);
        QCOMPARE(fx.msgs.last().style, vbOKOnly | vbInformation);
        QVERIFY2(fx.msgs.last().prompt.startsWith(QStringLiteral("压缩失败:")), qPrintable(fx.msgs.last().prompt));
        QVERIFY(!fx.msgs.last().prompt.contains(TempDb::kPassword));
        QVERIFY(Module1::gDB && Module1::gDB->IsOpen());
        QCOMPARE(QFileInfo(Module1::gDB->Name()).absoluteFilePath(), path);
        QVERIFY(!QFileInfo::exists(fx.db.dir() + "/velmo.bak"));

        fx.pick(3);
        QCOMPARE(fx.w->txtProName->text(), QStringLiteral("维生素C片"));
        QCOMPARE(fx.count("SELECT COUNT(*) FROM ProductName"), 3);
    }
};

QTEST_MAIN(TestCompress)
#include "test_compress.moc"
