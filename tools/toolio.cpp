#include "toolio.h"

#include "db/engine.h"
#include "db/location.h"
#include "db/settings.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>

namespace velmora::tool {

namespace {

// The URIs of the command line and their shown forms, and the passwords they hold.
QList<QPair<QString, QString>> gHiddenUris;
QStringList gHiddenPasswords;

} // namespace

void Print(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

int Fail(QString message)
{
    for (const auto &uri : gHiddenUris)
        message.replace(uri.first, uri.second);
    // Whatever still holds a password (a message quoting part of a URI, say) loses it too.
    for (const QString &password : gHiddenPasswords)
        message.replace(password, QLatin1String("***"));
    message.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::fflush(stdout);
    Print(stderr, message.trimmed() + QLatin1Char('\n'));
    return 1;
}

QString PasswordFor(const QString &location)
{
    const DbSettings settings = LoadDbSettings(QCoreApplication::applicationDirPath());
    // The built-in default belongs to the files.
    return IsServerLocation(location) && !settings.passwordSet ? QString() : settings.password;
}

bool PathTaken(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

QStringList EngineFiles(const QString &path)
{
    QStringList files;
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        files << path + QLatin1String(suffix);
    return files;
}

void RemoveCreated(const QStringList &created)
{
    for (const QString &file : created)
        QFile::remove(file);
}

void HideSecretsOf(const QStringList &args)
{
    for (const QString &arg : args) {
        if (!IsServerLocation(arg))
            continue;
        gHiddenUris.append({arg, ShownLocation(arg)});
        gHiddenPasswords << PasswordsInLocation(arg);
    }
}

} // namespace velmora::tool
