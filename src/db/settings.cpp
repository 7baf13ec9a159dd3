#include "settings.h"

#include "engine.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace velmora {

namespace {
const char kDefaultPassword[] = "VMTRQLX";
const char kDefaultFileName[] = "velmo.mdb";
const char kIniFileName[] = "velmora.ini";
// The program's application name: its folders under the user's data and config
// folders carry it (QStandardPaths' AppDataLocation of the program). Named here
// so the tool and tests find the same folders as the program.
const char kAppFolder[] = "Velmora";

QString userDir(QStandardPaths::StandardLocation base)
{
    return QDir(QStandardPaths::writableLocation(base)).filePath(QString::fromLatin1(kAppFolder));
}
} // namespace

QString UserDataDir() { return userDir(QStandardPaths::GenericDataLocation); }
QString UserConfigDir() { return userDir(QStandardPaths::GenericConfigLocation); }

DbSettings LoadDbSettings(const QString &programDir)
{
    const QString defaultName = QString::fromLatin1(kDefaultFileName);
    const QString iniName = QString::fromLatin1(kIniFileName);
    const QDir programFolder(programDir);
    const bool homeIsProgramFolder =
        QFileInfo::exists(programFolder.filePath(iniName)) || QFileInfo::exists(programFolder.filePath(defaultName));
    const QDir home(homeIsProgramFolder ? programFolder.absolutePath() : UserDataDir());

    DbSettings s;
    s.iniPath = homeIsProgramFolder ? programFolder.absoluteFilePath(iniName) : QDir(UserConfigDir()).filePath(iniName);
    const QSettings ini(s.iniPath, QSettings::IniFormat);

    // A path from the environment is taken as given (relative to the working
    // folder); one from the ini file or the default names a file in the home folder.
    const QString envPath = qEnvironmentVariable("VELMORA_DB");
    const QString iniPath = ini.value(QStringLiteral("Database/Path")).toString();
    if (IsServerLocation(envPath)) {
        s.path = envPath.trimmed();
    } else if (envPath.isEmpty() && IsServerLocation(iniPath)) {
        s.path = iniPath.trimmed();
    } else if (!envPath.isEmpty()) {
        s.path = QFileInfo(envPath).absoluteFilePath();
    } else {
        QString path = iniPath;
        if (path.isEmpty()) {
            path = defaultName;
            if (!homeIsProgramFolder)
                s.searched = QStringList{QDir::cleanPath(programFolder.absoluteFilePath(defaultName)),
                                         QDir::cleanPath(home.absoluteFilePath(defaultName))};
        }
        s.path = QDir::cleanPath(home.absoluteFilePath(path));
    }

    s.password = qEnvironmentVariable("VELMORA_DB_PASSWORD");
    if (s.password.isEmpty())
        s.password = ini.value(QStringLiteral("Database/Password")).toString();
    s.passwordSet = !s.password.isEmpty();
    if (s.password.isEmpty())
        s.password = QString::fromLatin1(kDefaultPassword);
    return s;
}

std::unique_ptr<Database> OpenConfiguredDatabase(const DbSettings &settings)
{
    // The built-in password is the file's; a server gets only one set explicitly.
    if (IsServerLocation(settings.path))
        return OpenDatabase(settings.path, settings.passwordSet ? settings.password : QString());
    try {
        return OpenDatabase(settings.path, settings.password);
    } catch (const DbError &e) {
        if (e.kind() != ErrorKind::FileMissing || settings.searched.isEmpty())
            throw;
        QString places;
        for (const QString &place : settings.searched)
            places += QStringLiteral("\n  ") + QDir::toNativeSeparators(place);
        throw DbError(ErrorKind::FileMissing,
                      QStringLiteral("找不到数据库文件。已查找以下位置:%1\n"
                                     "请把数据库文件 velmo.mdb 放入文件夹 %2,"
                                     "或在 %3 的 [Database] 节中用 Path= 指定它的位置。")
                          .arg(places, QDir::toNativeSeparators(QFileInfo(settings.path).absolutePath()),
                               QDir::toNativeSeparators(settings.iniPath)));
    }
}

} // namespace velmora
