// The installed program: `cmake --install` into a temporary prefix puts the program,
// the tool, the .desktop file, the icons and the metainfo where a Debian desktop
// looks for them, and the installed program starts on its database wherever it is
// (beside it, in the user's data folder, named by VELMORA_DB). `cpack` makes a .deb
// that depends on the Debian runtime packages.

#include <QImage>
#include <QProcess>
#include <QtTest>

class TestInstall : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void installsTheFilesWhereADesktopLooks();
    void desktopFileAndMetainfoValidate();
    void installedProgramStartsOnItsDatabase_data();
    void installedProgramStartsOnItsDatabase();
    void packageDependsOnTheRuntimePackages();

private:
    struct Run {
        int status = -1;
        QString output;
    };
    // Runs a program to its end (at most two minutes) in env.
    static Run run(const QString &program, const QStringList &args,
                   const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment());
    QString installed(const QString &relative) const { return prefix_.filePath(relative); }

    QTemporaryDir prefix_;
    const QString appId_ = QStringLiteral(VELMORA_APP_ID);
};

TestInstall::Run TestInstall::run(const QString &program, const QStringList &args, const QProcessEnvironment &env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    Run r;
    if (!p.waitForStarted()) {
        r.output = program + QStringLiteral(": ") + p.errorString();
        return r;
    }
    const bool ended = p.waitForFinished(120000);
    if (!ended) {
        p.kill();
        p.waitForFinished();
    }
    r.output = QString::fromUtf8(p.readAll());
    if (!ended)
        r.output.prepend(program + QStringLiteral(" did not end within two minutes\n"));
    else if (p.exitStatus() == QProcess::NormalExit)
        r.status = p.exitCode();
    return r;
}

void TestInstall::initTestCase()
{
    QVERIFY(prefix_.isValid());
    const Run r = run(QStringLiteral(VELMORA_CMAKE),
                      {QStringLiteral("--install"), QStringLiteral(VELMORA_BUILD_DIR), QStringLiteral("--prefix"),
                       prefix_.path()});
    QVERIFY2(r.status == 0, qPrintable(r.output));
}

void TestInstall::installsTheFilesWhereADesktopLooks()
{
    for (const char *program : {"bin/velmora", "bin/velmora-db"}) {
        const QFileInfo info(installed(QString::fromLatin1(program)));
        QVERIFY2(info.isFile() && info.isExecutable(), program);
    }
    // Nothing but the two programs in the program's folder: no database beside them.
    QCOMPARE(QDir(installed("bin")).entryList(QDir::Files), QStringList({"velmora", "velmora-db"}));

    QFile desktop(installed("share/applications/" + appId_ + ".desktop"));
    QVERIFY(desktop.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(desktop.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : {QStringLiteral("Name=Qorvin药品信息管理"), QStringLiteral("Exec=velmora"),
                                QStringLiteral("Icon=") + appId_, QStringLiteral("Categories=Office;MedicalSoftware;")})
        QVERIFY2(lines.contains(line), qPrintable(line));
    const QStringList comment = lines.filter(QRegularExpression(QStringLiteral("^Comment=\\p{Han}")));
    QCOMPARE(comment.size(), 1);

    // The icon theme's sizes, each a PNG of its size named as the .desktop file says.
    for (int size : {16, 24, 32, 48, 64, 128}) {
        const QString file = installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(appId_));
        QImage image;
        QVERIFY2(image.load(file, "PNG"), qPrintable(file));
        QCOMPARE(image.size(), QSize(size, size));
        // Drawn, not blank: the green square's corner is transparent, its middle opaque.
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(size / 2, size / 2)), 255);
    }
    QVERIFY(QFileInfo::exists(installed("share/metainfo/" + appId_ + ".metainfo.xml")));
}

void TestInstall::desktopFileAndMetainfoValidate()
{
    const QString desktop = installed("share/applications/" + appId_ + ".desktop");
    const QString metainfo = installed("share/metainfo/" + appId_ + ".metainfo.xml");
    Run r = run(QStringLiteral("desktop-file-validate"), {desktop});
    QVERIFY2(r.status == 0, qPrintable(r.output));
    QVERIFY2(!r.output.contains(QLatin1String("error")), qPrintable(r.output));
    r = run(QStringLiteral("appstreamcli"), {QStringLiteral("validate"), QStringLiteral("--no-net"), metainfo});
    QVERIFY2(r.status == 0, qPrintable(r.output));
    // The whole tree: the metainfo's launchable names the installed .desktop file.
    r = run(QStringLiteral("appstreamcli"), {QStringLiteral("validate-tree"), QStringLiteral("--no-net"), prefix_.path()});
    QVERIFY2(r.status == 0, qPrintable(r.output));
}

void TestInstall::installedProgramStartsOnItsDatabase_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("in the user's data folder") << "data";
    QTest::newRow("beside the program") << "beside";
    QTest::newRow("named by VELMORA_DB") << "env";
}

void TestInstall::installedProgramStartsOnItsDatabase()
{
    QFETCH(QString, where);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.remove("VELMORA_DB");
    env.remove("VELMORA_DB_PASSWORD");

    QString file;
    if (where == QLatin1String("data")) {
        file = home.filePath("data/Velmora/velmo.mdb");
    } else if (where == QLatin1String("beside")) {
        file = installed("bin/velmo.mdb");
    } else {
        file = home.filePath("elsewhere/药品.mdb");
        env.insert("VELMORA_DB", file);
    }
    QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
    const QString tool = installed("bin/velmora-db");
    Run r = run(tool, {"create", "--demo", file}, env);
    QVERIFY2(r.status == 0, qPrintable(r.output));
    r = run(tool, {"check", file}, env);
    QVERIFY2(r.status == 0 && r.output.trimmed() == QLatin1String("ok"), qPrintable(r.output));

    // Exit status 0 after the window was shown and closed; a database it could
    // not open would have ended it with 1 (or left it waiting on the message).
    r = run(installed("bin/velmora"), {"--quit-after", "300"}, env);
    QFile::remove(installed("bin/velmo.mdb"));
    QVERIFY2(r.status == 0, qPrintable(r.output));
    // Nothing was created in the places it did not use.
    if (where != QLatin1String("data"))
        QVERIFY(!QFileInfo::exists(home.filePath("data/Velmora/velmo.mdb")));
}

void TestInstall::packageDependsOnTheRuntimePackages()
{
    QTemporaryDir out;
    QVERIFY(out.isValid());
    const QString cpack = QFileInfo(QStringLiteral(VELMORA_CMAKE)).absoluteDir().filePath("cpack");
    Run r = run(cpack, {"--config", QStringLiteral(VELMORA_BUILD_DIR "/CPackConfig.cmake"), "-G", "DEB", "-B", out.path()});
    QVERIFY2(r.status == 0, qPrintable(r.output));
    const QStringList debs = QDir(out.path()).entryList({"velmora_*.deb"}, QDir::Files);
    QCOMPARE(debs.size(), 1);
    const QString deb = out.filePath(debs.first());

    r = run("dpkg-deb", {"--field", deb, "Depends"});
    QVERIFY2(r.status == 0, qPrintable(r.output));
    for (const char *package :
         {"libqt6widgets6", "libqt6gui6", "libqt6core6", "libsqlcipher0", "libicu", "fonts-wqy-microhei", "qt6-qpa-plugins"})
        QVERIFY2(r.output.contains(QLatin1String(package)), qPrintable(QLatin1String(package) + ": " + r.output));

    r = run("dpkg-deb", {"--contents", deb});
    QVERIFY2(r.status == 0, qPrintable(r.output));
    for (const QString &file : {QStringLiteral("./usr/bin/velmora"), QStringLiteral("./usr/bin/velmora-db"),
                                "./usr/share/applications/" + appId_ + ".desktop",
                                "./usr/share/metainfo/" + appId_ + ".metainfo.xml",
                                "./usr/share/icons/hicolor/48x48/apps/" + appId_ + ".png"})
        QVERIFY2(r.output.contains(file + QLatin1Char('\n')), qPrintable(file));
}

QTEST_GUILESS_MAIN(TestInstall)
#include "test_install.moc"
