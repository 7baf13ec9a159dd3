// Where the database is and which password opens it.

#include "db/settings.h"

#include <QtTest>

using namespace velmora;

class TestSettings : public QObject {
    Q_OBJECT

private slots:
    void precedence_data();
    void precedence();
};

void TestSettings::precedence_data()
{
    // "@" stands for the program's folder, "~" for the working folder.
    QTest::addColumn<QString>("envPath");
    QTest::addColumn<QString>("envPassword");
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("password");

    QTest::newRow("defaults") << "" << "" << "" << "@/velmo.mdb" << "VMTRQLX";
    QTest::newRow("ini without the keys") << "" << "" << "[Other]\nPath=x.mdb\nPassword=X\n"
                                          << "@/velmo.mdb" << "VMTRQLX";
    QTest::newRow("ini, relative path") << "" << "" << "[Database]\nPath=data/药品.mdb\nPassword=INIPW\n"
                                        << "@/data/药品.mdb" << "INIPW";
    QTest::newRow("ini, absolute path") << "" << "" << "[Database]\nPath=/srv/velmora/v.mdb\n"
                                        << "/srv/velmora/v.mdb" << "VMTRQLX";
    QTest::newRow("ini, empty password keeps the default")
        << "" << "" << "[Database]\nPassword=\n" << "@/velmo.mdb" << "VMTRQLX";
    QTest::newRow("environment over ini") << "/tmp/env.mdb" << "ENVPW"
                                          << "[Database]\nPath=ini.mdb\nPassword=INIPW\n"
                                          << "/tmp/env.mdb" << "ENVPW";
    QTest::newRow("environment, relative path") << "rel/env.mdb" << "" << "" << "~/rel/env.mdb"
                                                << "VMTRQLX";
}

void TestSettings::precedence()
{
    QFETCH(QString, envPath);
    QFETCH(QString, envPassword);
    QFETCH(QString, ini);
    QFETCH(QString, path);
    QFETCH(QString, password);

    QTemporaryDir programDir;
    QVERIFY(programDir.isValid());
    if (!ini.isEmpty()) {
        QFile file(programDir.filePath("velmora.ini"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ini.toUtf8());
    }
    // Set but empty counts as not set.
    qputenv("VELMORA_DB", envPath.toUtf8());
    qputenv("VELMORA_DB_PASSWORD", envPassword.toUtf8());

    const DbSettings s = LoadDbSettings(programDir.path());

    qunsetenv("VELMORA_DB");
    qunsetenv("VELMORA_DB_PASSWORD");
    path.replace(QLatin1String("@"), programDir.path()).replace(QLatin1String("~"), QDir::currentPath());
    QCOMPARE(s.path, path);
    QCOMPARE(s.password, password);
}

QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
