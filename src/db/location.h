#pragma once
// How a database location is shown: a server URI may hold a password, which
// never stands in a message.

#include <QString>
#include <QStringList>

namespace velmora {

// A location as messages show it: a file path as given; a server URI without
// any password in it (user:password@ or a password= parameter).
QString ShownLocation(const QString &location);

// The passwords a server URI holds, as written and percent-decoded (none for a file).
QStringList PasswordsInLocation(const QString &location);

} // namespace velmora
