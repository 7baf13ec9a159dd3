#pragma once
// What every velmora-db command shares: writing results and failures, the
// password setting, and how a database location is shown to the user.

#include <QString>
#include <QStringList>

#include "db/location.h"

#include <cstdio>

namespace velmora::tool {

// Writes text as UTF-8, as it stands.
void Print(FILE *stream, const QString &text);

// A failure: one line on stderr (line breaks become spaces), exit code 1.
// Every location named by HideSecretsOf is shown without its password.
int Fail(QString message);

// The password for a database location: for a file the setting's
// (VELMORA_DB_PASSWORD, else velmora.ini, else the built-in default); for a
// server only one set in VELMORA_DB_PASSWORD or velmora.ini, else none, so
// that the server's client library looks in PGPASSWORD and ~/.pgpass.
QString PasswordFor(const QString &location);

// True when something (a file, folder or link, even a dangling one) is at path.
bool PathTaken(const QString &path);

// A database file and the engine's side files beside it.
QStringList EngineFiles(const QString &path);

// Removes the files a failed run created, and no other.
void RemoveCreated(const QStringList &created);

// Registers the command line's server URIs: Fail replaces each of them, and
// the password in it, by the shown form in every message.
void HideSecretsOf(const QStringList &args);

} // namespace velmora::tool
