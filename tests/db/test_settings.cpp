// Where the database is and which password opens it: the program's own folder
// when it holds the database or velmora.ini, else the user's data and config folders.

#include "db/engine.h"
#include "db/settings.h"
#include "tempdb.h"

#include <QtTest>

using namespace velmora;
using velmora::test::TempDb;

class TestSettings : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void precedence_data();
    void precedence();
    void userFoldersAreTheProgramsStandardFolders();
    void missingDatabaseNamesEveryPlaceSearched();

private:
    static void writeFile(const QString &path, const QByteArray &content);

    QTemporaryDir home_; // stands in for the user's home: XDG data and config folders
    QString dataDir_;
    QString configDir_;
};

void TestSettings::writeFile(const QString &path, const QByteArray &content)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

void TestSettings::initTestCase()
{
    QVERIFY(home_.isValid());
    qputenv("XDG_DATA_HOME", home_.filePath("data").toUtf8());
    qputenv("XDG_CONFIG_HOME", home_.filePath("config").toUtf8());
    dataDir_ = home_.filePath("data/Velmora");
    configDir_ = home_.filePath("config/Velmora");
}

void TestSettings::cleanup()
{
    qunsetenv("VELMORA_DB");
    qunsetenv("VELMORA_DB_PASSWORD");
    QDir(home_.path()).removeRecursively();
    QVERIFY(QDir().mkpath(home_.path()));
}

void TestSettings::precedence_data()
{
    // "@" stands for the program's folder, "~" for the working folder, "%" for the
    // user's data folder. An empty ini text means no such file.
    QTest::addColumn<bool>("mdbBesideProgram");
    QTest::addColumn<QString>("programIni");
    QTest::addColumn<QString>("userIni");
    QTest::addColumn<QString>("envPath");
    QTest::addColumn<QString>("envPassword");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("searched"); // both default places were looked in

    const QString userIni = QStringLiteral("[Database]\nPath=user.mdb\nPassword=USERPW\n");

    // The program beside its database: the user's folders play no part.
    QTest::newRow("beside program: velmo.mdb there") << true << "" << userIni << "" << ""
                                                     << "@/velmo.mdb" << "VMTRQLX" << false;
    QTest::newRow("beside program: ini without the keys")
        << false << "[Other]\nPath=x.mdb\nPassword=X\n" << userIni << "" << "" << "@/velmo.mdb" << "VMTRQLX" << false;
    QTest::newRow("beside program: ini, relative path")
        << false << "[Database]\nPath=data/药品.mdb\nPassword=INIPW\n" << "" << "" << ""
        << "@/data/药品.mdb" << "INIPW" << false;
    QTest::newRow("beside program: ini, absolute path")
        << true << "[Database]\nPath=/srv/velmora/v.mdb\n" << "" << "" << "" << "/srv/velmora/v.mdb" << "VMTRQLX"
        << false;
    QTest::newRow("beside program: ini, empty password keeps the default")
        << true << "[Database]\nPassword=\n" << "" << "" << "" << "@/velmo.mdb" << "VMTRQLX" << false;
    QTest::newRow("beside program: environment over ini")
        << true << "[Database]\nPath=ini.mdb\nPassword=INIPW\n" << "" << "/tmp/env.mdb" << "ENVPW"
        << "/tmp/env.mdb" << "ENVPW" << false;
    QTest::newRow("environment, relative path") << true << "" << "" << "rel/env.mdb" << "" << "~/rel/env.mdb"
                                                << "VMTRQLX" << false;

    // An installed program: nothing of ours beside it.
    QTest::newRow("installed: defaults") << false << "" << "" << "" << "" << "%/velmo.mdb" << "VMTRQLX" << true;
    QTest::newRow("installed: the user's ini names file and password")
        << false << "" << "[Database]\nPath=药品.mdb\nPassword=USERPW\n" << "" << "" << "%/药品.mdb" << "USERPW" << false;
    QTest::newRow("installed: environment for the file, the user's ini for the password")
        << false << "" << userIni << "/tmp/env.mdb" << "" << "/tmp/env.mdb" << "USERPW" << false;
    QTest::newRow("installed: environment over the user's ini")
        << false << "" << userIni << "" << "ENVPW" << "%/user.mdb" << "ENVPW" << false;

    // A server's URI is kept as written, wherever it comes from.
    QTest::newRow("server: the ini's URI")
        << false << "" << "[Database]\nPath=postgresql://db.example:5432/velmora?sslmode=require\n" << "" << ""
        << "postgresql://db.example:5432/velmora?sslmode=require" << "VMTRQLX" << false;
    QTest::newRow("server: the environment's URI over the ini's path")
        << true << "[Database]\nPath=ini.mdb\n" << "" << " postgres://db.example/velmora" << "ENVPW"
        << "postgres://db.example/velmora" << "ENVPW" << false;
}

void TestSettings::precedence()
{
    QFETCH(bool, mdbBesideProgram);
    QFETCH(QString, programIni);
    QFETCH(QString, userIni);
    QFETCH(QString, envPath);
    QFETCH(QString, envPassword);
    QFETCH(QString, path);
    QFETCH(QString, password);
    QFETCH(bool, searched);

    QTemporaryDir programDir;
    QVERIFY(programDir.isValid());
    if (mdbBesideProgram)
        writeFile(programDir.filePath("velmo.mdb"), "not opened here");
    if (!programIni.isEmpty())
        writeFile(programDir.filePath("velmora.ini"), programIni.toUtf8());
    if (!userIni.isEmpty())
        writeFile(configDir_ + "/velmora.ini", userIni.toUtf8());
    // Set but empty counts as not set.
    qputenv("VELMORA_DB", envPath.toUtf8());
    qputenv("VELMORA_DB_PASSWORD", envPassword.toUtf8());

    const DbSettings s = LoadDbSettings(programDir.path());

    path.replace(QLatin1String("@"), programDir.path())
        .replace(QLatin1String("~"), QDir::currentPath())
        .replace(QLatin1String("%"), dataDir_);
    QCOMPARE(s.path, path);
    QCOMPARE(s.password, password);
    // Only a password that was set is given to a server.
    QCOMPARE(s.passwordSet, password != QLatin1String("VMTRQLX"));
    const QStringList places{programDir.filePath("velmo.mdb"), dataDir_ + "/velmo.mdb"};
    QCOMPARE(s.searched, searched ? places : QStringList());
    const bool installed = !mdbBesideProgram && programIni.isEmpty();
    QCOMPARE(s.iniPath, installed ? configDir_ + "/velmora.ini" : programDir.filePath("velmora.ini"));
}

void TestSettings::userFoldersAreTheProgramsStandardFolders()
{
    // The tool and the tests ask under other names; the folders stay the program's.
    const QString ownName = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QCoreApplication::setApplicationName(ownName);
    QCOMPARE(UserDataDir(), data);
    QCOMPARE(UserConfigDir(), config);
    QCOMPARE(UserDataDir(), dataDir_);
    QCOMPARE(UserConfigDir(), configDir_);
}

void TestSettings::missingDatabaseNamesEveryPlaceSearched()
{
    QTemporaryDir programDir;
    QVERIFY(programDir.isValid());
    const QString userDb = dataDir_ + "/velmo.mdb";

    // Nowhere: the message names both places and the user's ini.
    try {
        OpenConfiguredDatabase(LoadDbSettings(programDir.path()));
        QFAIL("opened a database that is nowhere");
    } catch (const DbError &e) {
        QCOMPARE(e.kind(), ErrorKind::FileMissing);
        for (const QString &place : {programDir.filePath("velmo.mdb"), userDb, configDir_ + "/velmora.ini"})
            QVERIFY2(e.description().contains(place), qPrintable(e.description()));
    }
    QVERIFY(!QFileInfo::exists(userDb)); // never created

    // In the user's data folder, opened with the password of the user's ini.
    TempDb sample;
    QVERIFY(QDir().mkpath(dataDir_));
    QVERIFY(QFile::copy(sample.path(), userDb));
    writeFile(configDir_ + "/velmora.ini", "[Database]\nPassword=" + TempDb::kPassword.toUtf8() + "\n");
    std::unique_ptr<Database> db = OpenConfiguredDatabase(LoadDbSettings(programDir.path()));
    QCOMPARE(db->Name(), userDb);
    db->Close();

    // A file a setting names is reported on its own, as the engine says it.
    const QString named = programDir.filePath("elsewhere.mdb");
    qputenv("VELMORA_DB", named.toUtf8());
    try {
        OpenConfiguredDatabase(LoadDbSettings(programDir.path()));
        QFAIL("opened a missing file");
    } catch (const DbError &e) {
        QCOMPARE(e.kind(), ErrorKind::FileMissing);
        QVERIFY2(e.description().contains(named), qPrintable(e.description()));
        QVERIFY2(!e.description().contains(userDb), qPrintable(e.description()));
    }
}

QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
