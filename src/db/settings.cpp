#include "settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace velmora {

namespace {
const char kDefaultPassword[] = "VMTRQLX";
const char kDefaultFileName[] = "velmo.mdb";
} // namespace

DbSettings LoadDbSettings(const QString &programDir)
{
    const QDir dir(programDir);
    const QSettings ini(dir.filePath(QStringLiteral("velmora.ini")), QSettings::IniFormat);

    DbSettings s;

    // A path from the environment is taken as given (relative to the working
    // folder); one from the ini file or the default names a file in the program's folder.
    const QString envPath = qEnvironmentVariable("VELMORA_DB");
    if (!envPath.isEmpty()) {
        s.path = QFileInfo(envPath).absoluteFilePath();
    } else {
        QString path = ini.value(QStringLiteral("Database/Path")).toString();
        if (path.isEmpty())
            path = QString::fromLatin1(kDefaultFileName);
        s.path = QDir::cleanPath(dir.absoluteFilePath(path));
    }

    s.password = qEnvironmentVariable("VELMORA_DB_PASSWORD");
    if (s.password.isEmpty())
        s.password = ini.value(QStringLiteral("Database/Password")).toString();
    if (s.password.isEmpty())
        s.password = QString::fromLatin1(kDefaultPassword);
    return s;
}

} // namespace velmora
